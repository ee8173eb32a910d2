#ifndef JORVAK_FLEXIBLEBODY_RCM_SMALL_DENSE_H
#define JORVAK_FLEXIBLEBODY_RCM_SMALL_DENSE_H

// Small dense products of the spatial element's transformation and weight functions, on
// general matrices (rows as 1 × n matrices). Internal: not installed.

#include <initializer_list>

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace rcm_dense {

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

inline Mat mul(const Mat &A, const Mat &B) {
  Mat C(A.rows(), B.cols());
  for (int i = 0; i < A.rows(); ++i)
    for (int k = 0; k < B.cols(); ++k) {
      double v = 0;
      for (int j = 0; j < A.cols(); ++j) v += A(i, j) * B(j, k);
      C(i, k) = v;
    }
  return C;
}

inline Mat asMat(const SqrMat3 &A) {
  Mat M(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) M(i, k) = A(i, k);
  return M;
}

inline Mat asRow(const Vec3 &v) {
  Mat M(1, 3);
  for (int k = 0; k < 3; ++k) M(0, k) = v(k);
  return M;
}

inline Mat asRow(const talvix::RowVec3 &v) {
  Mat M(1, 3);
  for (int k = 0; k < 3; ++k) M(0, k) = v(k);
  return M;
}

inline Mat rows(const Mat &A, int r0, int r1) {
  Mat M(r1 - r0 + 1, A.cols());
  for (int i = r0; i <= r1; ++i)
    for (int k = 0; k < A.cols(); ++k) M(i - r0, k) = A(i, k);
  return M;
}

// a·A + b·B (same sizes).
inline Mat lin(double a, const Mat &A, double b, const Mat &B) {
  Mat C(A.rows(), A.cols());
  for (int i = 0; i < A.rows(); ++i)
    for (int k = 0; k < A.cols(); ++k) C(i, k) = a * A(i, k) + b * B(i, k);
  return C;
}

inline Mat sum(std::initializer_list<Mat> terms) {
  Mat C(terms.begin()->rows(), terms.begin()->cols());
  for (const Mat &T : terms)
    for (int i = 0; i < C.rows(); ++i)
      for (int k = 0; k < C.cols(); ++k) C(i, k) += T(i, k);
  return C;
}

inline Mat scaled(double a, const Mat &A) { return lin(a, A, 0, A); }

// The column v times the row r.
inline Mat outer(const Vec3 &v, const Mat &r) {
  Mat C(3, r.cols());
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < r.cols(); ++k) C(i, k) = v(i) * r(0, k);
  return C;
}

inline Mat transposed(const Mat &A) {
  Mat T(A.cols(), A.rows());
  for (int i = 0; i < A.rows(); ++i)
    for (int k = 0; k < A.cols(); ++k) T(k, i) = A(i, k);
  return T;
}

inline double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

inline Vec3 times(const SqrMat3 &A, const Vec3 &x) {
  Vec3 y;
  for (int i = 0; i < 3; ++i) y(i) = A(i, 0) * x(0) + A(i, 1) * x(1) + A(i, 2) * x(2);
  return y;
}

inline Vec3 part3(const Vec &v, int start) {
  Vec3 r;
  for (int k = 0; k < 3; ++k) r(k) = v(start + k);
  return r;
}


} // namespace rcm_dense
} // namespace JorvakFlexibleBody

#endif
