/*
 * Factors and solves small dense systems in place, by LU with row interchanges or by Cholesky on
 * the lower triangle. The combined solvers factor first and touch b only if that returned 0;
 * whoever calls the two steps separately must make the same check, because the substitutions
 * divide by the diagonal untested.
 */
#include "matrix/linear_algebra_small.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace talvix {
namespace small {

namespace {
// j is widened before the multiplication, so the offset is not computed in int.
inline double* column(double* a, int lda, int j) { return a + static_cast<long>(j) * lda; }
inline const double* column(const double* a, int lda, int j) { return a + static_cast<long>(j) * lda; }
}  // namespace

// Example: rows (1, 2) and (3, 4) swap, giving ipiv[0] = 2, multiplier 1/3 and U(1, 1) = 2 - 4/3 =
// 2/3.
int dgetrf(int n, double* a, int lda, int* ipiv) {
  int info = 0;
  for (int j = 0; j < n; ++j) {
    double* cj = column(a, lda, j);
    int p = j;
    double largest = std::fabs(cj[j]);
    for (int i = j + 1; i < n; ++i)
      if (std::fabs(cj[i]) > largest) {
        largest = std::fabs(cj[i]);
        p = i;
      }
    ipiv[j] = p + 1;
    if (cj[p] != 0) {
      // Whole rows are swapped, earlier multipliers included, which is why dgetrs can apply all
      // interchanges before eliminating.
      if (p != j)
        for (int k = 0; k < n; ++k) std::swap(column(a, lda, k)[j], column(a, lda, k)[p]);
      // As LAPACK: a reciprocal unless the pivot is so small that it would overflow.
      if (std::fabs(cj[j]) >= DBL_MIN) {
        const double r = 1.0 / cj[j];
        for (int i = j + 1; i < n; ++i) cj[i] *= r;
      } else {
        for (int i = j + 1; i < n; ++i) cj[i] /= cj[j];
      }
    } else if (info == 0) {
      info = j + 1;
    }
    // After a zero pivot the column below is zero too, so finite entries pass through unchanged.
    for (int k = j + 1; k < n; ++k) {
      double* ck = column(a, lda, k);
      const double f = ck[j];
      for (int i = j + 1; i < n; ++i) ck[i] -= cj[i] * f;
    }
  }
  return info;
}

void dgetrs(int n, int nrhs, const double* a, int lda, const int* ipiv, double* b, int ldb) {
  for (int r = 0; r < nrhs; ++r) {
    double* x = column(b, ldb, r);
    for (int j = 0; j < n; ++j)
      if (ipiv[j] - 1 != j) std::swap(x[j], x[ipiv[j] - 1]);
    for (int j = 0; j < n; ++j) {
      const double* cj = column(a, lda, j);
      const double xj = x[j];
      for (int i = j + 1; i < n; ++i) x[i] -= xj * cj[i];
    }
    for (int j = n - 1; j >= 0; --j) {
      const double* cj = column(a, lda, j);
      x[j] /= cj[j];
      const double xj = x[j];
      for (int i = 0; i < j; ++i) x[i] -= xj * cj[i];
    }
  }
}

int dgesv(int n, int nrhs, double* a, int lda, int* ipiv, double* b, int ldb) {
  const int info = dgetrf(n, a, lda, ipiv);
  if (info == 0) dgetrs(n, nrhs, a, lda, ipiv, b, ldb);
  return info;
}

// Reads and writes only the lower triangle. Example: 4, 2, 5 gives L = 2, 1 and sqrt(5 - 1) = 2.
int dpotrf(int n, double* a, int lda) {
  for (int j = 0; j < n; ++j) {
    double* cj = column(a, lda, j);
    double ajj = cj[j];
    for (int k = 0; k < j; ++k) {
      const double ljk = column(a, lda, k)[j];
      ajj -= ljk * ljk;
    }
    if (!(ajj > 0)) {  // also NaN
      // The failed pivot is stored without its root; later columns are still unfactored.
      cj[j] = ajj;
      return j + 1;
    }
    ajj = std::sqrt(ajj);
    cj[j] = ajj;
    for (int k = 0; k < j; ++k) {
      const double* ck = column(a, lda, k);
      const double ljk = ck[j];
      for (int i = j + 1; i < n; ++i) cj[i] -= ck[i] * ljk;
    }
    const double r = 1.0 / ajj;
    for (int i = j + 1; i < n; ++i) cj[i] *= r;
  }
  return 0;
}

void dpotrs(int n, int nrhs, const double* a, int lda, double* b, int ldb) {
  for (int r = 0; r < nrhs; ++r) {
    double* x = column(b, ldb, r);
    for (int j = 0; j < n; ++j) {
      const double* cj = column(a, lda, j);
      x[j] /= cj[j];
      const double xj = x[j];
      for (int i = j + 1; i < n; ++i) x[i] -= xj * cj[i];
    }
    // Solves with the transpose of L by reading its column j as a row, so the upper triangle is
    // not needed.
    for (int j = n - 1; j >= 0; --j) {
      const double* cj = column(a, lda, j);
      double s = x[j];
      for (int i = j + 1; i < n; ++i) s -= cj[i] * x[i];
      x[j] = s / cj[j];
    }
  }
}

int dposv(int n, int nrhs, double* a, int lda, double* b, int ldb) {
  const int info = dpotrf(n, a, lda);
  if (info == 0) dpotrs(n, nrhs, a, lda, b, ldb);
  return info;
}

}  // namespace small
}  // namespace talvix
