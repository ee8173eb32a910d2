#ifndef KERNEL_FUNCTIONS_KINEMATIC_KINEMATIC_ARGUMENT_H
#define KERNEL_FUNCTIONS_KINEMATIC_KINEMATIC_ARGUMENT_H

// What the kinematic functions share about their two argument variants, a vector of
// generalized positions (VecV) or one scalar (double, usually time), and about the
// derivative types that go with them.

#include <string>
#include <typeinfo>
#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {
namespace kinematic {

//! Entry i of a generalized-position vector, or the scalar itself.
inline double entry(double x, int) { return x; }
inline double entry(const talvix::VecV &x, int i) { return x.e(i); }

//! Raises "(<class>::<operation>): argument of size <n>, expected at least <m>." at f.
[[noreturn]] JORVAK_EXPORT void throwShortArgument(const Element &f, const std::type_info &type,
                                                   const char *operation, int size, int expected);

//! Refuses a vector argument shorter than the function consumes (reading past its end
//! would take whatever lies behind it); a scalar argument is always long enough.
inline void checkArgument(const Element &, double, int, const char *) {}
inline void checkArgument(const Element &f, const talvix::VecV &x, int n, const char *operation) {
  if (x.size() < n)
    throwShortArgument(f, typeid(f), operation, x.size(), n);
}

//! A constant 3-vector as the partial derivative of a Vec3 or RotMat3 with respect to an
//! argument of one entry: the Vec3 itself (scalar argument) or a 3 x 1 matrix (vector).
inline talvix::Vec3 asDerivative(const talvix::Vec3 &a, double) { return a; }
inline talvix::Mat3xV asDerivative(const talvix::Vec3 &a, const talvix::VecV &) {
  talvix::Mat3xV d(1, talvix::NONINIT);
  d.set(0, a);
  return d;
}

}
}

#endif
