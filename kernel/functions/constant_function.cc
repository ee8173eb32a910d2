#include "kernel/functions/constant_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name ConstantFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<double(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<VecV(VecV)>)
// Coefficients over two angles, a contour's surface (each entry a0).
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ConstantFunction<Vec3(Vec2)>)

}
