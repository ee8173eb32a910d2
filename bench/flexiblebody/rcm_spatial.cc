// The spatial beam's state derivative per evaluation (bending correction, forces, mass matrix,
// band factor and solve), open beams and rings, N = 16 … 256, and the open beam's element
// loop with LAPACK's band Cholesky called directly. Counter "per element": time per
// evaluation and element.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/flexiblebody/rcm_band_loop.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/kernel_test_objects.h"

namespace {

struct Beam {
  jorvak_test::EventSystem sys{"S"};
  JorvakFlexibleBody::FlexibleBody1s33RCM *body{nullptr};
  Beam(bool open, int n) {
    rcm_test::setGravity(sys, 0, -9.81);
    body = rcm_test::slenderSpatialBeam(sys, open, n);
    const int m = body->getqSize();
    for (int i = 0; i < m; ++i) sys.getState()(m + i) = 0.01 * ((i * 3) % 7 - 3);
  }
};

void Evalzd(benchmark::State &state, bool open) {
  const int n = static_cast<int>(state.range(0));
  Beam b(open, n);
  for (auto _ : state) {
    b.sys.resetUpToDate();
    benchmark::DoNotOptimize(b.sys.evalzd().e(0));
  }
  rcm_bench::perElement(state, n);
}

void SpatialEvalzdOpenBeam(benchmark::State &state) { Evalzd(state, true); }
void SpatialEvalzdRing(benchmark::State &state) { Evalzd(state, false); }

// The open beam's element loop into LAPACK's lower band storage (kd = 15), then dpbtrf and
// dpbtrs.
void SpatialElementLoopWithLapackBand(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Beam b(true, n);
  rcm_bench::elementLoopWithLapackBand(state, b.sys, *b.body, n, 16, 10);
  rcm_bench::perElement(state, n);
}

} // namespace

BENCHMARK(SpatialEvalzdOpenBeam)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
BENCHMARK(SpatialElementLoopWithLapackBand)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
BENCHMARK(SpatialEvalzdRing)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
