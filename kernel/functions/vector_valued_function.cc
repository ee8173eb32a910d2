#include "kernel/functions/vector_valued_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name VectorValuedFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, VectorValuedFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, VectorValuedFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, VectorValuedFunction<VecV(VecV)>)

}
