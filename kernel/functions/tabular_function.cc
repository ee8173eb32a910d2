#include "kernel/functions/tabular_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name TabularFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TabularFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TabularFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TabularFunction<VecV(VecV)>)
// Of the first of two arguments (the first flow angle of coefficients over two).
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TabularFunction<Vec3(Vec2)>)

}
