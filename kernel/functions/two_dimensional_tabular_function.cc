#include "kernel/functions/two_dimensional_tabular_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec;
using talvix::VecV;

// One registration per signature, in this order; all share the element name
// TwoDimensionalTabularFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalTabularFunction<double(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalTabularFunction<VecV(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalTabularFunction<VecV(VecV, VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalTabularFunction<Vec(Vec, Vec)>)

}
