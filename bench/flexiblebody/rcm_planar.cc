// The planar beam's state derivative (mass matrix, forces, factor and solve) per evaluation,
// N = 16 … 256: open beams and rings in band form (rings also on the kernel's dense path, to
// N = 128), and for comparison the same element loop assembling into LAPACK band storage
// with dpbtrf/dpbtrs called directly. Counter "per element": time per evaluation and element.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/flexiblebody/rcm_band_loop.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/kernel_test_objects.h"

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

void Evalzd(benchmark::State &state, bool open, bool dense = false) {
  const int n = static_cast<int>(state.range(0));
  Beam b = beam(open, n);
  if (dense) b.body->useDenseMassMatrix();
  for (auto _ : state) {
    b.sys->resetUpToDate();
    benchmark::DoNotOptimize(b.sys->evalzd().e(0));
  }
  rcm_bench::perElement(state, n);
}

void EvalzdOpenBeam(benchmark::State &state) { Evalzd(state, true); }
void EvalzdRing(benchmark::State &state) { Evalzd(state, false); }
void EvalzdRingDense(benchmark::State &state) { Evalzd(state, false, true); }

// The element loop of the open beam into LAPACK's lower band storage (kd = 7), then
// dpbtrf and dpbtrs: M·u̇ = h.
void ElementLoopWithLapackBand(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Beam b = beam(true, n);
  rcm_bench::elementLoopWithLapackBand(state, *b.sys, *b.body, n, 8, 5);
  rcm_bench::perElement(state, n);
}

} // namespace

BENCHMARK(EvalzdOpenBeam)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(ElementLoopWithLapackBand)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(EvalzdRing)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(EvalzdRingDense)->RangeMultiplier(2)->Range(16, 128)->Unit(benchmark::kMicrosecond);
