#include "kernel/functions/piecewise_defined_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name PiecewiseDefinedFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<double(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewiseDefinedFunction<Vec3(VecV)>)

}
