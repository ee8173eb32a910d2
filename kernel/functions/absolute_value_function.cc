#include "kernel/functions/absolute_value_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name AbsoluteValueFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, AbsoluteValueFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, AbsoluteValueFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, AbsoluteValueFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, AbsoluteValueFunction<VecV(VecV)>)

}
