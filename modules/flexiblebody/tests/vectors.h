/*
 * Builds three-component vectors from their coordinates and, on top of that, the right-handed
 * cross product: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1).
 */
#ifndef JORVAK_FLEXIBLEBODY_TESTS_VECTORS_H
#define JORVAK_FLEXIBLEBODY_TESTS_VECTORS_H

// Small vector helpers of the module's tests.

#include "matrix/matrices.h"

namespace flexiblebody_test {

inline talvix::Vec3 vec(double a, double b, double c) {
  talvix::Vec3 v;
  v(0) = a;
  v(1) = b;
  v(2) = c;
  return v;
}

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  return vec(a(1) * b(2) - a(2) * b(1), a(2) * b(0) - a(0) * b(2), a(0) * b(1) - a(1) * b(0));
}

} // namespace flexiblebody_test

#endif
