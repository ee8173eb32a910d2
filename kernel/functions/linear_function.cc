#include "kernel/functions/linear_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name LinearFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, LinearFunction<VecV(VecV)>)

}
