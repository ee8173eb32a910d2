// LINPACK LU factorisation and solves for full and band matrices, column
// oriented, on the BLAS level-1 routines of OpenBLAS. Multipliers are stored
// negated, pivots are 1-based row indices; a zero pivot is reported, not trapped.

#include <algorithm>
#include <cstddef>

#include <cblas.h>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

// First index (1-based) of the largest magnitude among x(1..n).
inline int idamax1(int n, const double* x) {
  // CBLAS returns a zero-based position, so 1 is added to match the 1-based indices used below.
  return static_cast<int>(cblas_idamax(n, x, 1)) + 1;
}

}  // namespace

extern "C" {

// On return the upper triangle holds U and the part below the diagonal the multipliers. A zero
// pivot does not stop the elimination, so info ends as the last such column; it must be 0 before
// dgesl_ divides by the diagonal.
void dgefa_(double* a, const int* lda, const int* n_arg, int* ipvt, int* info) {
  const int n = *n_arg;
  const std::ptrdiff_t ld = *lda;
  auto at = [a, ld](int i, int j) -> double& { return a[(i - 1) + (j - 1) * ld]; };
  *info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // The search starts at row k, so its result is shifted: with k = 3, a hit at position 2 means
    // row 4.
    const int l = idamax1(n - k + 1, &at(k, k)) + k - 1;
    ipvt[k - 1] = l;
    if (at(l, k) == 0.0) {
      *info = k;
      // The column is already zero from the diagonal down, so there is nothing to eliminate.
      continue;
    }
    if (l != k) std::swap(at(l, k), at(k, k));
    double t = -1.0 / at(k, k);
    cblas_dscal(n - k, t, &at(k + 1, k), 1);
    for (int j = k + 1; j <= n; ++j) {
      t = at(l, j);
      if (l != k) {
        at(l, j) = at(k, j);
        at(k, j) = t;
      }
      // Adding is right because the multipliers are negated: pivot 4 over entry 2 stores -0.5, and
      // a pivot-row entry of 6 then adds -3. Earlier multiplier columns are not interchanged,
      // which is why dgesl_ must alternate swaps and updates.
      cblas_daxpy(n - k, t, &at(k + 1, k), 1, &at(k + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (at(n, n) == 0.0) *info = n;
  }
}

void dgesl_(const double* a, const int* lda, const int* n_arg, const int* ipvt, double* b,
            const int* job) {
  const int n = *n_arg;
  const std::ptrdiff_t ld = *lda;
  auto at = [a, ld](int i, int j) { return a + (i - 1) + (j - 1) * ld; };
  if (*job == 0) {
    // L y = b, then U x = y.
    for (int k = 1; k <= n - 1; ++k) {
      const int l = ipvt[k - 1];
      const double t = b[l - 1];
      if (l != k) {
        b[l - 1] = b[k - 1];
        b[k - 1] = t;
      }
      cblas_daxpy(n - k, t, at(k + 1, k), 1, &b[k], 1);
    }
    for (int k = n; k >= 1; --k) {
      b[k - 1] = b[k - 1] / *at(k, k);
      cblas_daxpy(k - 1, -b[k - 1], at(1, k), 1, b, 1);
    }
    return;
  }
  // U^T y = b, then L^T x = y.
  for (int k = 1; k <= n; ++k) {
    const double t = cblas_ddot(k - 1, at(1, k), 1, b, 1);
    b[k - 1] = (b[k - 1] - t) / *at(k, k);
  }
  // The transposed solve undoes the forward order: the multipliers of column k act first, then its
  // interchange.
  for (int k = n - 1; k >= 1; --k) {
    b[k - 1] += cblas_ddot(n - k, at(k + 1, k), 1, &b[k], 1);
    const int l = ipvt[k - 1];
    if (l != k) std::swap(b[l - 1], b[k - 1]);
  }
}

// Matrix element (i, j) lies in band row i - j + m, so the diagonal is row m. The top ml rows take
// the fill-in from row interchanges, hence lda must be at least 2*ml + mu + 1.
void dgbfa_(double* abd, const int* lda, const int* n_arg, const int* ml_arg,
            const int* mu_arg, int* ipvt, int* info) {
  const int n = *n_arg, ml = *ml_arg, mu = *mu_arg;
  const std::ptrdiff_t ld = *lda;
  auto at = [abd, ld](int i, int j) -> double& { return abd[(i - 1) + (j - 1) * ld]; };
  const int m = ml + mu + 1;
  *info = 0;
  // Zero the fill-in of the first columns.
  const int j0 = mu + 2;
  const int j1 = std::min(n, m) - 1;
  for (int jz = j0; jz <= j1; ++jz) {
    for (int i = m + 1 - jz; i <= ml; ++i) at(i, jz) = 0.0;
  }
  int jz = j1;
  int ju = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // Each step clears the fill-in rows of one more column, before any interchange can reach it.
    jz = jz + 1;
    if (jz <= n && ml >= 1) {
      for (int i = 1; i <= ml; ++i) at(i, jz) = 0.0;
    }
    const int lm = std::min(ml, n - k);
    int l = idamax1(lm + 1, &at(m, k)) + m - 1;
    // Turns the band row into a matrix row: m = 4, k = 3, l = 5 gives row 4.
    ipvt[k - 1] = l + k - m;
    if (at(l, k) == 0.0) {
      *info = k;
      continue;
    }
    if (l != m) std::swap(at(l, k), at(m, k));
    double t = -1.0 / at(m, k);
    cblas_dscal(lm, t, &at(m + 1, k), 1);
    // ju is the last column any pivot row so far reaches; it never shrinks, since earlier
    // interchanges may have carried entries that far.
    ju = std::min(std::max(ju, mu + ipvt[k - 1]), n);
    int mm = m;
    for (int j = k + 1; j <= ju; ++j) {
      // A fixed matrix row moves up one band row with each column to the right.
      l = l - 1;
      mm = mm - 1;
      t = at(l, j);
      if (l != mm) {
        at(l, j) = at(mm, j);
        at(mm, j) = t;
      }
      cblas_daxpy(lm, t, &at(m + 1, k), 1, &at(mm + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (at(m, n) == 0.0) *info = n;
  }
}

void dgbsl_(const double* abd, const int* lda, const int* n_arg, const int* ml_arg,
            const int* mu_arg, const int* ipvt, double* b, const int* job) {
  const int n = *n_arg, ml = *ml_arg, mu = *mu_arg;
  const std::ptrdiff_t ld = *lda;
  auto at = [abd, ld](int i, int j) { return abd + (i - 1) + (j - 1) * ld; };
  const int m = mu + ml + 1;
  if (*job == 0) {
    // With ml = 0 there are no multipliers, and U alone is solved.
    if (ml != 0 && n >= 2) {
      for (int k = 1; k <= n - 1; ++k) {
        const int lm = std::min(ml, n - k);
        const int l = ipvt[k - 1];
        const double t = b[l - 1];
        if (l != k) {
          b[l - 1] = b[k - 1];
          b[k - 1] = t;
        }
        cblas_daxpy(lm, t, at(m + 1, k), 1, &b[k], 1);
      }
    }
    for (int k = n; k >= 1; --k) {
      b[k - 1] = b[k - 1] / *at(m, k);
      // Up to m - 1 entries above the diagonal count, fill-in included: m = 4, k = 2 gives lm = 1,
      // la = 3, lb = 1.
      const int lm = std::min(k, m) - 1;
      const int la = m - lm;
      const int lb = k - lm;
      cblas_daxpy(lm, -b[k - 1], at(la, k), 1, &b[lb - 1], 1);
    }
    return;
  }
  for (int k = 1; k <= n; ++k) {
    const int lm = std::min(k, m) - 1;
    const int la = m - lm;
    const int lb = k - lm;
    const double t = cblas_ddot(lm, at(la, k), 1, &b[lb - 1], 1);
    b[k - 1] = (b[k - 1] - t) / *at(m, k);
  }
  if (ml != 0 && n >= 2) {
    for (int k = n - 1; k >= 1; --k) {
      const int lm = std::min(ml, n - k);
      b[k - 1] += cblas_ddot(lm, at(m + 1, k), 1, &b[k], 1);
      const int l = ipvt[k - 1];
      if (l != k) std::swap(b[l - 1], b[k - 1]);
    }
  }
}

}  // extern "C"
