#include "kernel/core/profile_cholesky.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Jorvak {

namespace {
// The first column of row i of A's lower triangle that is not 0 (i for a row that is 0 left
// of its diagonal); an entry that is not a number counts as non-zero.
int firstColumn(const talvix::SymMat &A, int i) {
  for (int k = 0; k < i; ++k)
    if (A.ej(i, k) != 0) return k;
  return i;
}
} // namespace

std::size_t ProfileCholesky::profileSize(const talvix::SymMat &A) {
  std::size_t s = 0;
  for (int i = 0; i < A.size(); ++i) s += static_cast<std::size_t>(i - firstColumn(A, i) + 1);
  return s;
}

// Row by row, each entry as the column-wise factorisation of the dense matrix forms it (the
// sums in ascending columns, the off-diagonal entries scaled by the reciprocal of the
// diagonal): the entries outside the profile would all be 0 there.
void ProfileCholesky::factorize(const talvix::SymMat &A) {
  const int n = A.size();
  first.resize(n);
  row.resize(n);
  std::size_t stored = 0;
  for (int i = 0; i < n; ++i) {
    first[i] = firstColumn(A, i);
    row[i] = stored - static_cast<std::size_t>(first[i]);
    stored += static_cast<std::size_t>(i - first[i] + 1);
  }
  value.assign(stored, 0.0);
  for (int i = 0; i < n; ++i) {
    double *Li = value.data() + row[i];
    for (int j = first[i]; j < i; ++j) {
      const double *Lj = value.data() + row[j];
      double v = A.ej(i, j);
      for (int k = std::max(first[i], first[j]); k < j; ++k) v -= Li[k] * Lj[k];
      Li[j] = v * (1 / Lj[j]);
    }
    double d = A.ej(i, i);
    for (int k = first[i]; k < i; ++k) d -= Li[k] * Li[k];
    if (!(d > 0)) {
      value.clear();
      first.clear();
      row.clear();
      throw std::runtime_error("Exception in facLL: dpotrf exited with info=" + std::to_string(i + 1));
    }
    Li[i] = std::sqrt(d);
  }
}

void ProfileCholesky::copyFactorTo(talvix::SymMat &L) const {
  const int n = size();
  for (int i = 0; i < n; ++i) {
    const double *Li = value.data() + row[i];
    for (int k = 0; k < first[i]; ++k) L.ej(i, k) = 0;
    for (int k = first[i]; k <= i; ++k) L.ej(i, k) = Li[k];
  }
}

// Forward by rows of L, backward by its columns (the rows of Lᵀ are L's columns, which the
// profile stores by rows: each solved entry is taken off the entries of its row).
void ProfileCholesky::solve(double *x) const {
  const int n = size();
  const double *v = value.data();
  for (int i = 0; i < n; ++i) {
    const double *Li = v + row[i];
    double s = x[i];
    for (int k = first[i]; k < i; ++k) s -= Li[k] * x[k];
    x[i] = s / Li[i];
  }
  for (int i = n - 1; i >= 0; --i) {
    const double *Li = v + row[i];
    const double xi = x[i] / Li[i];
    x[i] = xi;
    for (int k = first[i]; k < i; ++k) x[k] -= Li[k] * xi;
  }
}

} // namespace Jorvak
