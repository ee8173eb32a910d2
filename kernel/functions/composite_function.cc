#include "kernel/functions/composite_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::RotMat3;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// All rows share the element name CompositeFunction. For one wanted type the scalar
// intermediate comes first, so it wins where both could read an element.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<Vec3(double(VecV))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<Vec3(VecV(VecV))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<Vec3(double(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<Vec3(VecV(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<RotMat3(double(VecV))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<RotMat3(VecV(VecV))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<RotMat3(double(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<RotMat3(VecV(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<double(double(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<double(VecV(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<VecV(double(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<VecV(VecV(double))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<Vec3(Vec2(Vec2))>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, CompositeFunction<VecV(VecV(VecV))>)

}
