#include "kernel/functions/symbolic_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::RotMat3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// The 27 signatures, in this order; all share the element name SymbolicFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(Vec3)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(Vec)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(Vec3)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(Vec2)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec2(Vec2)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(Vec3)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec(Vec)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<RotMat3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<RotMat3(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<double(VecV, VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(Vec3, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec3(VecV, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(Vec3, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(VecV, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<VecV(VecV, VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec(Vec, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<Vec(Vec, Vec)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, SymbolicFunction<RotMat3(VecV, double)>)

}
