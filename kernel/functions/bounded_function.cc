#include "kernel/functions/bounded_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name BoundedFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BoundedFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BoundedFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BoundedFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, BoundedFunction<VecV(VecV)>)

}
