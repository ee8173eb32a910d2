#ifndef JORVAK_FLEXIBLEBODY_FFR_SMALL_PRODUCTS_H
#define JORVAK_FLEXIBLEBODY_FFR_SMALL_PRODUCTS_H

// The 3 × 3 and 3 × n products of the FFR kinematics, into fixed-size results (nothing
// allocated).

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace SmallProducts {

inline talvix::Vec3 times(const talvix::SqrMat3 &A, const talvix::Vec3 &x) {
  talvix::Vec3 y(talvix::NONINIT);
  for (int i = 0; i < 3; ++i) y(i) = A(i, 0) * x(0) + A(i, 1) * x(1) + A(i, 2) * x(2);
  return y;
}

// Aᵀ·x.
inline talvix::Vec3 transposedTimes(const talvix::SqrMat3 &A, const talvix::Vec3 &x) {
  talvix::Vec3 y(talvix::NONINIT);
  for (int i = 0; i < 3; ++i) y(i) = A(0, i) * x(0) + A(1, i) * x(1) + A(2, i) * x(2);
  return y;
}

// A 3 × n matrix times an n-vector.
template <class V>
talvix::Vec3 times(const talvix::Mat3xV &A, const V &x) {
  talvix::Vec3 y;
  for (int k = 0; k < A.cols(); ++k)
    for (int i = 0; i < 3; ++i) y(i) += A(i, k) * x(k);
  return y;
}

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c(talvix::NONINIT);
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

} // namespace SmallProducts
} // namespace JorvakFlexibleBody

#endif
