#include "kernel/functions/polynom_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name PolynomFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PolynomFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PolynomFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PolynomFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PolynomFunction<VecV(VecV)>)

}
