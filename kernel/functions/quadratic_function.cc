#include "kernel/functions/quadratic_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name QuadraticFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, QuadraticFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, QuadraticFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, QuadraticFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, QuadraticFunction<VecV(VecV)>)

}
