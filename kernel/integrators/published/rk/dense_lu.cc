/*
 * Factors a dense matrix in place with row interchanges and solves systems from the result. dec
 * must run first: sol reads its factors and pivot rows unchanged and overwrites b with the
 * solution, so one factorisation serves many right-hand sides.
 */
#include "kernel/integrators/published/rk/dense_lu.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace Jorvak {
namespace rk {

namespace {
inline std::size_t at(int i, int j, int ndim) {  // 0-based (i, j) in column storage
  // Widened before multiplying, so j * ndim cannot overflow int.
  return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(ndim);
}
}  // namespace

void dec(int n, int ndim, double* a, int* ip, int& ier) {
  ier = 0;
  ip[n - 1] = 1;
  for (int k = 0; k < n - 1; ++k) {
    int m = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[at(i, k, ndim)]) > std::fabs(a[at(m, k, ndim)])) m = i;
    ip[k] = m + 1;
    double t = a[at(m, k, ndim)];
    if (m != k) {
      ip[n - 1] = -ip[n - 1];
      a[at(m, k, ndim)] = a[at(k, k, ndim)];
      a[at(k, k, ndim)] = t;
    }
    if (t == 0.0) {
      ier = k + 1;
      ip[n - 1] = 0;
      return;
    }
    // Reciprocal once, multipliers stored negated: the solve adds where elimination subtracts.
    const double r = 1.0 / t;
    for (int i = k + 1; i < n; ++i) a[at(i, k, ndim)] = -a[at(i, k, ndim)] * r;
    for (int j = k + 1; j < n; ++j) {
      // The interchange reaches only columns right of k; multipliers of earlier stages stay where
      // they were. sol must therefore swap and eliminate stage by stage rather than apply all
      // swaps first.
      std::swap(a[at(m, j, ndim)], a[at(k, j, ndim)]);
      const double tj = a[at(k, j, ndim)];
      if (tj == 0.0) continue;
      for (int i = k + 1; i < n; ++i) a[at(i, j, ndim)] += a[at(i, k, ndim)] * tj;
    }
  }
  // The loop stops before the last pivot, so it is tested here; for n = 1 this is the only test.
  if (a[at(n - 1, n - 1, ndim)] == 0.0) {
    ier = n;
    ip[n - 1] = 0;
  }
}

void sol(int n, int ndim, const double* a, double* b, const int* ip) {
  if (n > 1) {
    for (int k = 0; k < n - 1; ++k) {
      const int m = ip[k] - 1;
      std::swap(b[m], b[k]);
      const double t = b[k];
      for (int i = k + 1; i < n; ++i) b[i] += a[at(i, k, ndim)] * t;
    }
    for (int k = n - 1; k >= 1; --k) {
      b[k] /= a[at(k, k, ndim)];
      const double t = -b[k];
      for (int i = 0; i < k; ++i) b[i] += a[at(i, k, ndim)] * t;
    }
  }
  // The first unknown has nothing above it to update, and for n = 1 this division is the whole
  // solve.
  b[0] /= a[0];
}

}  // namespace rk
}  // namespace Jorvak

extern "C" {

void dec_(const int* n, const int* ndim, double* a, int* ip, int* ier) {
  Jorvak::rk::dec(*n, *ndim, a, ip, *ier);
}

void sol_(const int* n, const int* ndim, const double* a, double* b, const int* ip) {
  Jorvak::rk::sol(*n, *ndim, a, b, ip);
}

}  // extern "C"
