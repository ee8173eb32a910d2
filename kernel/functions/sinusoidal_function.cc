#include "kernel/functions/sinusoidal_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name SinusoidalFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SinusoidalFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SinusoidalFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SinusoidalFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SinusoidalFunction<VecV(VecV)>)

}
