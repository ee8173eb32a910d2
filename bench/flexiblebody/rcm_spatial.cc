// The spatial beam's state derivative per evaluation (bending correction, forces, mass matrix,
// band factor and solve), open beams and rings, N = 16 … 256. Counter "per element": time
// per evaluation and element.
#include <benchmark/benchmark.h>

#include <memory>

#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"
#include "modules/flexiblebody/rcm/tests/beam_models.h"
#include "testsupport/kernel_test_objects.h"

namespace {

void Evalzd(benchmark::State &state, bool open) {
  const int n = static_cast<int>(state.range(0));
  jorvak_test::EventSystem sys("S");
  rcm_test::setGravity(sys, 0, -9.81);
  auto *b = new JorvakFlexibleBody::FlexibleBody1s33RCM("B", open);
  b->setNumberElements(n);
  const double L = 1;
  b->setLength(L);
  b->setYoungsModulus(1e6);
  b->setShearModulus(4e5);
  b->setDensity(1000);
  b->setCrossSectionArea(1e-4);
  talvix::Vec3 I;
  I(0) = I(1) = 1e-9;
  I(2) = 2e-9;
  b->setMomentOfInertia(I);
  talvix::Vec q(b->getqSize());
  const double R = L / (2 * M_PI);
  for (int k = 0; k < n + (open ? 1 : 0); ++k) {
    if (open) {
      q(10 * k) = k * L / n;
    } else {
      const double phi = 2 * M_PI * k / n;
      q(10 * k) = R * std::cos(phi);
      q(10 * k + 1) = R * std::sin(phi);
      q(10 * k + 5) = phi + M_PI / 2;
    }
  }
  b->setq0(q);
  sys.addObject(b);
  sys.initialize();
  sys.initz();
  const int m = b->getqSize();
  for (int i = 0; i < m; ++i) sys.getState()(m + i) = 0.01 * ((i * 3) % 7 - 3);
  for (auto _ : state) {
    sys.resetUpToDate();
    benchmark::DoNotOptimize(sys.evalzd().e(0));
  }
  state.counters["per element"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SpatialEvalzdOpenBeam(benchmark::State &state) { Evalzd(state, true); }
void SpatialEvalzdRing(benchmark::State &state) { Evalzd(state, false); }

} // namespace

BENCHMARK(SpatialEvalzdOpenBeam)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
BENCHMARK(SpatialEvalzdRing)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMillisecond);
