#include "kernel/functions/continued_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name ContinuedFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContinuedFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContinuedFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContinuedFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContinuedFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ContinuedFunction<Vec3(Vec2)>)

}
