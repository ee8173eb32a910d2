#include "kernel/core/cholesky.h"

#include <algorithm>

#include <cmath>
#include <stdexcept>
#include <string>

#include "matrix/linear_algebra_lapack.h"

namespace Jorvak {

namespace {
// Up to this order factorizeLL and solveLL work by plain loops instead of calling LAPACK:
// measured against the serial OpenBLAS, the loops win up to about order 28 (twice as fast
// at order 10), the library from there on.
constexpr int smallOrder = 24;
} // namespace

void copyLowerTriangle(talvix::SymMat &L, const talvix::SymMat &A) {
  const int n = A.size();
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) L.ej(i, j) = A.ej(i, j);
}

// A column's part becomes one memset call, whose set-up outweighs the few stores of a
// small order: there the triangle is cleared row by row (strided stores stay stores).
void clearLowerTriangle(talvix::SymMat &A) {
  const int n = A.size(), ld = A.ldim();
  double *a = A.data();
  if (n <= 8) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) a[i + j * ld] = 0;
    return;
  }
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) a[i + j * ld] = 0;
}

void clearLowerBand(talvix::SymMat &A, int p, int borderRows) {
  const int n = A.size(), ld = A.ldim();
  const int firstBorderRow = std::max(0, n - borderRows);
  double *a = A.data();
  for (int j = 0; j < n; ++j) {
    const int last = std::min(n - 1, j + p);
    for (int i = j; i <= last; ++i) a[i + j * ld] = 0;
    for (int i = std::max(last + 1, firstBorderRow); i < n; ++i) a[i + j * ld] = 0;
  }
}

namespace {
// Small blocks column by column, as LAPACK's unblocked form does, without the calls: column j
// of L from column j of A (which may be L itself: each element is read before it is written).
// The columns are too short for vector loops to pay for their set-up and overlap checks.
__attribute__((optimize("no-tree-vectorize"))) void factorizeBlock(talvix::SymMat &L, const talvix::SymMat &A, int s, int n) {
  for (int j = s; j < s + n; ++j) {
    double d = A.ej(j, j);
    for (int k = s; k < j; ++k) d -= L.ej(j, k) * L.ej(j, k);
    if (!(d > 0))
      throw std::runtime_error("Exception in facLL: dpotrf exited with info=" + std::to_string(j + 1));
    d = std::sqrt(d);
    L.ej(j, j) = d;
    const double r = 1 / d;
    for (int i = j + 1; i < s + n; ++i) {
      double v = A.ej(i, j);
      for (int k = s; k < j; ++k) v -= L.ej(i, k) * L.ej(j, k);
      L.ej(i, j) = v * r;
    }
  }
}
} // namespace

void factorizeLLBlock(talvix::SymMat &L, int s, int n) { factorizeBlock(L, L, s, n); }

void factorizeLL(talvix::SymMat &L, const talvix::SymMat &A) {
  const int n = A.size();
  if (n > 0 && n <= smallOrder) {
    factorizeBlock(L, A, 0, n);
    return;
  }
  copyLowerTriangle(L, A);
  factorizeLL(L);
}

void factorizeLL(talvix::SymMat &L) {
  const int n = L.size();
  if (n == 0) return;
  if (n <= smallOrder) {
    factorizeLLBlock(L, 0, n);
    return;
  }
  const char uplo = 'L';
  const int lda = L.ldim() > 0 ? L.ldim() : 1;
  int info = 0;
  dpotrf_(&uplo, &n, L(), &lda, &info, 1);
  if (info != 0) throw std::runtime_error("Exception in facLL: dpotrf exited with info=" + std::to_string(info));
}

// Plain loops, as for the factor: cheaper than the call at small orders.
__attribute__((optimize("no-tree-vectorize"))) void substituteLL(const talvix::SymMat &L, double *b, int n) {
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= L.ej(i, k) * b[k];
    b[i] = s / L.ej(i, i);
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= L.ej(k, i) * b[k];
    b[i] = s / L.ej(i, i);
  }
}

void solveLL(const talvix::SymMat &L, talvix::Vec &x) { solveLL(L, x()); }

void solveLL(const talvix::SymMat &L, double *x) {
  const int n = L.size();
  if (n == 0) return;
  if (n <= smallOrder) {
    substituteLL(L, x, n);
    return;
  }
  const char uplo = 'L';
  const int nrhs = 1;
  const int lda = L.ldim() > 0 ? L.ldim() : 1;
  const int ldb = n;
  int info = 0;
  dpotrs_(&uplo, &n, &nrhs, L(), &lda, x, &ldb, &info, 1);
  if (info != 0) throw std::runtime_error("Exception in slvLLFac: dpotrs exited with info=" + std::to_string(info));
}

} // namespace Jorvak
