#ifndef JORVAK_BENCH_FLEXIBLEBODY_RCM_BAND_LOOP_H
#define JORVAK_BENCH_FLEXIBLEBODY_RCM_BAND_LOOP_H

// What the beams' benchmarks share: the per-element counter, and the reference of the state
// derivative: the body's element loop assembling into LAPACK's lower band storage, then
// dpbtrf and dpbtrs called directly (M·u̇ = h). Open beams only (no border rows).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "matrix/matrices.h"

extern "C" {
void dpbtrf_(const char *uplo, const int *n, const int *kd, double *ab, const int *ldab, int *info, size_t);
void dpbtrs_(const char *uplo, const int *n, const int *kd, const int *nrhs, const double *ab, const int *ldab,
             double *b, const int *ldb, int *info, size_t);
}

namespace rcm_bench {

// Counter "per element": time per evaluation and element of an n-element beam.
inline void perElement(benchmark::State &state, int n) {
  state.counters["per element"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Element k of body reads coordinates stride·k … stride·k + size − 1; kd = size − 1.
template <class Body>
void elementLoopWithLapackBand(benchmark::State &state, Jorvak::DynamicSystemSolver &sys, Body &body, int n, int size,
                               int stride) {
  const int m = body.getqSize(), kd = size - 1, ldab = kd + 1, one = 1;
  std::vector<double> ab(static_cast<size_t>(ldab) * m), rhs(m);
  talvix::Vec q(m), u(m);
  for (int i = 0; i < m; ++i) {
    q(i) = sys.getState()(i);
    u(i) = sys.getState()(m + i);
  }
  std::vector<talvix::Vec> qe(n, talvix::Vec(size)), ue(n, talvix::Vec(size));
  for (auto _ : state) {
    std::fill(ab.begin(), ab.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < size; ++i) {
        qe[k](i) = q(stride * k + i);
        ue[k](i) = u(stride * k + i);
      }
      auto &e = body.element(k);
      e.computeh(qe[k], ue[k]);
      e.computeM(qe[k]);
      const talvix::SymMat &Me = e.getM();
      const talvix::Vec &he = e.geth();
      for (int j = 0; j < size; ++j) {
        rhs[stride * k + j] += he(j);
        for (int i = j; i < size; ++i) ab[(i - j) + static_cast<size_t>(ldab) * (stride * k + j)] += Me(i, j);
      }
    }
    int info = 0;
    dpbtrf_("L", &m, &kd, ab.data(), &ldab, &info, 1);
    dpbtrs_("L", &m, &kd, &one, ab.data(), &ldab, rhs.data(), &m, &info, 1);
    benchmark::DoNotOptimize(rhs[0]);
  }
}

} // namespace rcm_bench

#endif
