// One second of the planar Cosserat ring of 64 elements, ovalling from a circle: DOPRI5 of the
// kernel against SUNDIALS CVODE (Adams, fixed point) on the same right-hand side (the system's
// state derivative), back to back at the same tolerance; then DOPRI5 on the 99.9 % reduced
// basis of an earlier run against the unreduced run (counters: the basis's size and how far
// its positions end from the unreduced run's).
//
// The ring is steel's E, G and A with ρ and I1 a thousand times steel's: EI/(ρA) and so the
// ovalling (40.06 rad/s) are steel's, while the segments' shear against their rotary inertia
// (√(G·A/(ρ·I1)), 1.1e6 rad/s for steel) drops to 1.1e3 rad/s. Steel's would hold an explicit
// method to steps near 1e-7 s: 1e7 steps for the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/environment.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "testsupport/cvode_reference.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"

namespace {

constexpr int n = 64;
constexpr double tol = 1e-6, endTime = 1, heavier = 1000;

JorvakFlexibleBody::FlexibleBody1s21Cosserat *ovallingRing() {
  auto *b = new JorvakFlexibleBody::FlexibleBody1s21Cosserat("ring", false);
  b->setNumberElements(n);
  b->setLength(2 * M_PI);
  b->setYoungsModulus(2.1e11);
  b->setShearModulus(8.1e10);
  b->setCrossSectionArea(1e-4);
  b->setDensity(heavier * 7850);
  b->setMomentsInertia(heavier * 1e-8 / 12);
  b->setCurlRadius(1);
  const double l0 = 2 * M_PI / n, r = l0 / (2 * std::sin(M_PI / n));
  talvix::Vec q0(3 * n), u0(3 * n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    q0(3 * k) = r * std::cos(a);
    q0(3 * k + 1) = r * std::sin(a);
    q0(3 * k + 2) = a + M_PI / 2 + M_PI / n;
    u0(3 * k) = 0.05 * std::cos(a);
    u0(3 * k + 1) = -0.05 * std::sin(a);
  }
  b->setq0(q0);
  b->setu0(u0);
  return b;
}

std::unique_ptr<jorvak_test::EventSystem> ringSystem(JorvakFlexibleBody::FlexibleBody1s21Cosserat *b,
                                                     const std::string &name = "S",
                                                     jorvak_test::EventSystem::Plotting plotting =
                                                         jorvak_test::EventSystem::RecordRows) {
  auto sys = std::make_unique<jorvak_test::EventSystem>(name, plotting);
  sys->addObject(b);
  sys->getJorvakEnvironment()->setAccelerationOfGravity(talvix::Vec3());
  sys->initialize();
  return sys;
}

// DOPRI5 over the second, rows every 0.1 s.
void runDopri5(Jorvak::DynamicSystemSolver &sys) {
  Jorvak::DOPRI5Integrator integ;
  integ.setSystem(&sys);
  integ.setEndTime(endTime);
  integ.setPlotStepSize(0.1);
  integ.setAbsoluteTolerance(tol);
  integ.setRelativeTolerance(tol);
  integ.integrate();
}

void BM_RingSecondDopri5(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto sys = ringSystem(ovallingRing());
    state.ResumeTiming();
    runDopri5(*sys);
  }
}

// ẏ = the system's state derivative at y.
void systemRhs(double, const double *y, double *ydot, void *data) {
  auto &sys = *static_cast<Jorvak::DynamicSystemSolver *>(data);
  talvix::Vec &z = sys.getState();
  for (int i = 0; i < z.size(); ++i) z(i) = y[i];
  sys.resetUpToDate();
  const talvix::Vec &zd = sys.evalzd();
  for (int i = 0; i < zd.size(); ++i) ydot[i] = zd(i);
}

void BM_RingSecondCvodeAdams(benchmark::State &state) {
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto sys = ringSystem(ovallingRing());
    const talvix::Vec z0(sys->evalz0());
    const std::vector<double> y0(z0.begin(), z0.end());
    jorvak_test::CvodeOptions options;
    options.bdf = false;
    options.rtol = tol;
    options.atol = {tol};
    jorvak_test::CvodeReference cvode(static_cast<int>(y0.size()), systemRhs, sys.get(), options);
    std::vector<double> touts, out(10 * y0.size());
    for (int i = 1; i <= 10; ++i) touts.push_back(0.1 * i);
    state.ResumeTiming();
    if (cvode.solve(0, y0.data(), touts.data(), 10, out.data()) != 0) state.SkipWithError("CVODE failed");
    steps = cvode.steps();
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// The reduced ring on the 99.9 % basis of an unreduced run of the same second (plotted into
// a directory of its own), and the unreduced run it stands in for.
void BM_RingSecondReducedBasis(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir("jorvak-bench-pod-");
  std::vector<double> unreducedEnd;
  {
    auto sys = ringSystem(ovallingRing(), "Earlier", jorvak_test::EventSystem::PlotToFile);
    runDopri5(*sys);
    unreducedEnd.assign(sys->getState().begin(), sys->getState().begin() + 3 * n);
  }
  std::string file = "Earlier.jvkh5";
  for (auto &e : boost::filesystem::directory_iterator("."))
    if (e.path().extension() == ".jvkh5") file = e.path().string();
  int basis = 0;
  double deviation = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto *b = ovallingRing();
    b->enablePOD(file, 0);
    const talvix::Mat &U = b->getReducedBasis();
    basis = U.cols();
    auto sys = ringSystem(b);
    state.ResumeTiming();
    runDopri5(*sys);
    state.PauseTiming();
    // How far the reduced ring's full positions end from the unreduced run's.
    deviation = 0;
    for (int i = 0; i < 3 * n; ++i) {
      double x = 0;
      for (int c = 0; c < basis; ++c) x += U(i, c) * sys->getState()(c);
      deviation = std::max(deviation, std::fabs(x - unreducedEnd[i]));
    }
    state.ResumeTiming();
  }
  state.counters["basis"] = basis;
  state.counters["max_deviation"] = deviation;
}

} // namespace

BENCHMARK(BM_RingSecondDopri5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RingSecondCvodeAdams)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RingSecondReducedBasis)->Unit(benchmark::kMillisecond)->Iterations(3);
