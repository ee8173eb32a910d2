// Time stepping (fixed-point impact solver) against Siconos' Moreau–Jean scheme (theta 0.5,
// Lemke's LCP) with step 1e-4 and plotting off, on the same models:
// - one ball (a point) dropped from 1 m with restitution 0.5, 2 s: bounces, then rests;
// - N balls of radius 0.1 m stacked at rest on the floor (N contacts: floor and ball on ball),
//   timed over 1000 steps per iteration.
// Counters: "time_per_step" (seconds); for the stacks the top ball's sinking and the
// kernel's impact-solver iterations per step.
// The kernel's runs are repeated with the plot file written (the bodies' positions and
// velocities, the contacts' forces): second argument 1 a row every 10 steps, 0 plotting off
// (one row at the start).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "kernel/integrators/time_stepping_integrator.h"
#include "siconos_models.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"

namespace {

constexpr double h = 1e-4;

void quiet() {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Warn})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
}

void perStep(benchmark::State &state, int steps) {
  state.counters["time_per_step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

jorvak_test::EventSystem::Plotting plotting(const benchmark::State &state) {
  return state.range(1) < 0 ? jorvak_test::EventSystem::RecordRows : jorvak_test::EventSystem::PlotToFile;
}
// A row every 10 steps, or one row only.
double plotStep(const benchmark::State &state) { return state.range(1) > 0 ? 10 * h : 1e9; }

constexpr int bounceSteps = 20000;

void jorvakBouncingBall(benchmark::State &state) {
  quiet();
  jorvak_test::WorkingDirectory files; // the plot files
  for (auto _ : state) {
    state.PauseTiming();
    auto s = jorvak_test::ballsOnFloor(1, 1, 0.5, plotting(state));
    Jorvak::TimeSteppingIntegrator integ;
    integ.setSystem(s.get());
    integ.setStepSize(h);
    integ.setPlotStepSize(plotStep(state));
    integ.preIntegrate();
    state.ResumeTiming();
    integ.subIntegrate(bounceSteps * h);
    benchmark::DoNotOptimize(s->getState()(0));
    state.PauseTiming();
    integ.postIntegrate();
    s.reset();
    state.ResumeTiming();
  }
  perStep(state, bounceSteps);
}

void siconosBouncingBall(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ball = std::make_unique<jorvak_bench::SiconosBalls>(1, 0.0, 1.0, 0.5, h);
    state.ResumeTiming();
    for (int k = 0; k < bounceSteps; ++k) ball->step();
    benchmark::DoNotOptimize(ball->y(0));
    state.PauseTiming();
    ball.reset();
    state.ResumeTiming();
  }
  perStep(state, bounceSteps);
}

constexpr int stackSteps = 1000;
constexpr double radius = 0.1;

void jorvakStackedBalls(benchmark::State &state) {
  quiet();
  jorvak_test::WorkingDirectory files; // the plot files
  auto s = jorvak_test::stackedBalls(static_cast<int>(state.range(0)), radius, 0.5, plotting(state));
  Jorvak::TimeSteppingIntegrator integ;
  integ.setSystem(s.get());
  integ.setStepSize(h);
  integ.setPlotStepSize(plotStep(state));
  integ.preIntegrate();
  double t = 0;
  for (auto _ : state) {
    t += stackSteps * h;
    integ.subIntegrate(t);
  }
  integ.postIntegrate();
  const int n = static_cast<int>(state.range(0));
  // The top ball's sinking below its resting height: shows that the stack holds.
  state.counters["top_sink"] = radius + 2 * radius * (n - 1) - s->getState()(n - 1);
  // The impact solver's iterations per step: how the cost per contact grows with the stack.
  state.counters["iterations_per_step"] =
      static_cast<double>(integ.getSumIterations()) / (static_cast<double>(stackSteps) * state.iterations());
  state.counters["contacts"] = n;
  perStep(state, stackSteps);
  s.reset(); // closes the files while their directory is there
}

void siconosStackedBalls(benchmark::State &state) {
  jorvak_bench::SiconosBalls stack(static_cast<int>(state.range(0)), radius, 0.0, 0.5, h);
  for (auto _ : state)
    for (int k = 0; k < stackSteps; ++k) stack.step();
  const int n = static_cast<int>(state.range(0));
  state.counters["top_sink"] = radius + 2 * radius * (n - 1) - stack.y(n - 1);
  state.counters["contacts"] = n;
  perStep(state, stackSteps);
}

// Second argument: -1 no plot file (against Siconos), 0 plot file with one row, 1 a row every
// 10 steps.
BENCHMARK(jorvakBouncingBall)->ArgsProduct({{1}, {-1, 0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(siconosBouncingBall)->Unit(benchmark::kMillisecond);
BENCHMARK(jorvakStackedBalls)->ArgsProduct({{1, 10, 20, 50, 100, 200}, {-1}})->Unit(benchmark::kMillisecond);
BENCHMARK(jorvakStackedBalls)->ArgsProduct({{1, 10, 20, 50}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(siconosStackedBalls)->Arg(1)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
