// The planar beam's state derivative (mass matrix, forces, factor and solve) per evaluation,
// N = 16 … 256: open beams in band form and rings (dense by default), and for comparison
// the same element loop assembling into LAPACK band storage with dpbtrf/dpbtrs called
// directly. Counter "per element": time per evaluation and element.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/kernel_test_objects.h"

extern "C" {
void dpbtrf_(const char *uplo, const int *n, const int *kd, double *ab, const int *ldab, int *info, size_t);
void dpbtrs_(const char *uplo, const int *n, const int *kd, const int *nrhs, const double *ab, const int *ldab,
             double *b, const int *ldb, int *info, size_t);
}

namespace {

struct Beam {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  rcm_test::PlanarBeam *body;
};

Beam beam(bool open, int n) {
  Beam b{std::make_unique<jorvak_test::EventSystem>("S"), nullptr};
  rcm_test::setGravity(*b.sys, 0, -9.81);
  b.body = rcm_test::planarBeam("B", open, n, {1, 1e4, 1e-2, 1e-6, 100});
  b.sys->addObject(b.body);
  b.sys->initialize();
  // A bent, moving state.
  const int m = b.body->getqSize();
  for (int i = 0; i < m; ++i) {
    b.sys->getState()(i) = b.body->getq0()(i) + 1e-3 * ((i * 7) % 5 - 2);
    b.sys->getState()(m + i) = 0.1 * ((i * 3) % 7 - 3);
  }
  return b;
}

void perElement(benchmark::State &state, int n) {
  state.counters["per element"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Evalzd(benchmark::State &state, bool open) {
  const int n = static_cast<int>(state.range(0));
  Beam b = beam(open, n);
  for (auto _ : state) {
    b.sys->resetUpToDate();
    benchmark::DoNotOptimize(b.sys->evalzd().e(0));
  }
  perElement(state, n);
}

void EvalzdOpenBeam(benchmark::State &state) { Evalzd(state, true); }
void EvalzdRing(benchmark::State &state) { Evalzd(state, false); }

// The element loop of the open beam into LAPACK's lower band storage (kd = 7), then
// dpbtrf and dpbtrs: M·u̇ = h.
void ElementLoopWithLapackBand(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Beam b = beam(true, n);
  rcm_test::PlanarBeam &body = *b.body;
  const int m = body.getqSize(), kd = 7, ldab = kd + 1, one = 1;
  std::vector<double> ab(static_cast<size_t>(ldab) * m), rhs(m);
  talvix::Vec q(m), u(m);
  for (int i = 0; i < m; ++i) {
    q(i) = b.sys->getState()(i);
    u(i) = b.sys->getState()(m + i);
  }
  std::vector<talvix::Vec> qe(n, talvix::Vec(8)), ue(n, talvix::Vec(8));
  for (auto _ : state) {
    std::fill(ab.begin(), ab.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 8; ++i) {
        qe[k](i) = q(5 * k + i);
        ue[k](i) = u(5 * k + i);
      }
      JorvakFlexibleBody::FiniteElement1s21RCM &e = body.element(k);
      e.computeM(qe[k]);
      e.computeh(qe[k], ue[k]);
      const talvix::SymMat &Me = e.getM();
      const talvix::Vec &he = e.geth();
      for (int j = 0; j < 8; ++j) {
        rhs[5 * k + j] += he(j);
        for (int i = j; i < 8; ++i) ab[(i - j) + static_cast<size_t>(ldab) * (5 * k + j)] += Me(i, j);
      }
    }
    int info = 0;
    dpbtrf_("L", &m, &kd, ab.data(), &ldab, &info, 1);
    dpbtrs_("L", &m, &kd, &one, ab.data(), &ldab, rhs.data(), &m, &info, 1);
    benchmark::DoNotOptimize(rhs[0]);
  }
  perElement(state, n);
}

} // namespace

BENCHMARK(EvalzdOpenBeam)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(ElementLoopWithLapackBand)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(EvalzdRing)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
