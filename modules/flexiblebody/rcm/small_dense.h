#ifndef JORVAK_FLEXIBLEBODY_RCM_SMALL_DENSE_H
#define JORVAK_FLEXIBLEBODY_RCM_SMALL_DENSE_H

// Small dense products of the spatial element's transformation and weight functions, on
// fixed-size matrices (rows as 1 × n matrices): every intermediate lives on the stack, so
// an element evaluation allocates nothing. Internal: not installed.

#include <cmath>
#include <utility>

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace rcm_dense {

using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

template <int R, int C> using Fix = talvix::Matrix<talvix::General, talvix::Fixed<R>, talvix::Fixed<C>, double>;

template <int R, int K, int C> inline Fix<R, C> mul(const Fix<R, K> &A, const Fix<K, C> &B) {
  Fix<R, C> P;
  for (int i = 0; i < R; ++i)
    for (int k = 0; k < C; ++k) {
      double v = 0;
      for (int j = 0; j < K; ++j) v += A.e(i, j) * B.e(j, k);
      P.e(i, k) = v;
    }
  return P;
}

inline Fix<3, 3> asMat(const SqrMat3 &A) {
  Fix<3, 3> M;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) M.e(i, k) = A(i, k);
  return M;
}

inline Fix<1, 3> asRow(const Vec3 &v) {
  Fix<1, 3> M;
  for (int k = 0; k < 3; ++k) M.e(0, k) = v(k);
  return M;
}

inline Fix<1, 3> asRow(const talvix::RowVec3 &v) {
  Fix<1, 3> M;
  for (int k = 0; k < 3; ++k) M.e(0, k) = v(k);
  return M;
}

// Rows R0 … R0 + N − 1 of A.
template <int R0, int N, int R, int C> inline Fix<N, C> rows(const Fix<R, C> &A) {
  static_assert(R0 + N <= R, "rows beyond the matrix");
  Fix<N, C> M;
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < C; ++k) M.e(i, k) = A.e(R0 + i, k);
  return M;
}

template <int R, int C> inline void addTo(Fix<R, C> &S, const Fix<R, C> &T) {
  for (int i = 0; i < R * C; ++i) S.e(i) += T.e(i);
}

template <int R, int C, class... Ts> inline Fix<R, C> sum(const Fix<R, C> &first, const Ts &...rest) {
  Fix<R, C> S(first);
  (addTo(S, rest), ...);
  return S;
}

template <int R, int C> inline Fix<R, C> scaled(double a, const Fix<R, C> &A) {
  Fix<R, C> S;
  for (int i = 0; i < R * C; ++i) S.e(i) = a * A.e(i);
  return S;
}

// The column v times the row r.
template <int C> inline Fix<3, C> outer(const Vec3 &v, const Fix<1, C> &r) {
  Fix<3, C> P;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < C; ++k) P.e(i, k) = v(i) * r.e(0, k);
  return P;
}

template <int R, int C> inline Fix<C, R> transposed(const Fix<R, C> &A) {
  Fix<C, R> T;
  for (int i = 0; i < R; ++i)
    for (int k = 0; k < C; ++k) T.e(k, i) = A.e(i, k);
  return T;
}

// LU factors with partial pivoting of the column-major N × N array a (unit L below the
// diagonal, U on and above it; piv[j] the row swapped with j). False for a zero pivot.
template <int N> inline bool luFactor(double *a, int *piv) {
  for (int j = 0; j < N; ++j) {
    int p = j;
    for (int i = j + 1; i < N; ++i)
      if (std::fabs(a[i + N * j]) > std::fabs(a[p + N * j])) p = i;
    piv[j] = p;
    if (a[p + N * j] == 0) return false;
    if (p != j)
      for (int k = 0; k < N; ++k) std::swap(a[j + N * k], a[p + N * k]);
    const double inv = 1 / a[j + N * j];
    for (int i = j + 1; i < N; ++i) a[i + N * j] *= inv;
    for (int k = j + 1; k < N; ++k) {
      const double u = a[j + N * k];
      if (u != 0)
        for (int i = j + 1; i < N; ++i) a[i + N * k] -= a[i + N * j] * u;
    }
  }
  return true;
}

// Solves with the factors of luFactor for nrhs columns of the column-major b (leading
// dimension N), in place.
template <int N> inline void luSolve(const double *a, const int *piv, int nrhs, double *b) {
  for (int c = 0; c < nrhs; ++c) {
    double *x = b + N * c;
    for (int j = 0; j < N; ++j)
      if (piv[j] != j) std::swap(x[j], x[piv[j]]);
    for (int k = 0; k < N; ++k)
      for (int i = k + 1; i < N; ++i) x[i] -= a[i + N * k] * x[k];
    for (int k = N - 1; k >= 0; --k) {
      x[k] /= a[k + N * k];
      for (int i = 0; i < k; ++i) x[i] -= a[i + N * k] * x[k];
    }
  }
}

// Factor and solve; false (b unchanged) for a singular a.
template <int N> inline bool luSolveInPlace(double *a, int nrhs, double *b) {
  int piv[N];
  if (!luFactor<N>(a, piv)) return false;
  luSolve<N>(a, piv, nrhs, b);
  return true;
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
