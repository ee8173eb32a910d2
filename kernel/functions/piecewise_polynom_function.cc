#include "kernel/functions/piecewise_polynom_function.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

// One registration per signature, in this order; all share the element name
// PiecewisePolynomFunction.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<VecV(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<Vec3(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<double(double)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<VecV(VecV)>)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<Vec3(VecV)>)
// Of the first of two arguments (the first flow angle of coefficients over two).
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, PiecewisePolynomFunction<Vec3(Vec2)>)

}
