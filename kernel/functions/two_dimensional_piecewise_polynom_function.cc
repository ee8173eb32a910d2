#include "kernel/functions/two_dimensional_piecewise_polynom_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::VecV;

// One registration per signature, in this order; all share the element name
// TwoDimensionalPiecewisePolynomFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalPiecewisePolynomFunction<double(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalPiecewisePolynomFunction<VecV(double, double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TwoDimensionalPiecewisePolynomFunction<VecV(VecV, VecV)>)

}
