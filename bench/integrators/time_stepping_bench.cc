// The time-stepping scheme per step on N point masses under gravity (no contacts),
// 10 000 steps of 0.1 ms, with plotting off (one row) or a row every 10 steps (second
// argument 1; 2: the same rows written without deflate, to tell compression from the rest).
// Counter: "time_per_step" (seconds).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"

namespace {

void timeStepping(benchmark::State &state) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Warn})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  jorvak_test::WorkingDirectory dir; // the plot file
  const int masses = static_cast<int>(state.range(0));
  const bool plotting = state.range(1) != 0;
  const bool uncompressed = state.range(1) == 2;
  constexpr int steps = 10000;
  auto s = std::make_unique<Jorvak::DynamicSystemSolver>("Bench");
  s->setPlotFeature(Jorvak::glimra, false);
  if (uncompressed) s->setCompressionLevel(0);
  talvix::Vec3 g;
  g(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(g);
  for (int i = 0; i < masses; ++i) s->addObject(new jorvak_test::FallingPoint("P" + std::to_string(i)));
  s->initialize();
  Jorvak::TimeSteppingIntegrator integ;
  integ.setSystem(s.get());
  integ.setStepSize(1e-4);
  integ.setPlotStepSize(plotting ? 1e-3 : 1e9);
  double t = 0;
  integ.preIntegrate();
  for (auto _ : state) {
    t += steps * 1e-4;
    integ.subIntegrate(t);
  }
  s.reset();
  state.counters["time_per_step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// N balls resting on the floor, each in set-valued contact with it: the impacts of N
// closed contacts solved at every step (fixed-point impact solver).
void restingBalls(benchmark::State &state) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Warn})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  constexpr int steps = 10000;
  auto s = jorvak_test::ballsOnFloor(static_cast<int>(state.range(0)), 0, 0.5);
  Jorvak::TimeSteppingIntegrator integ;
  integ.setSystem(s.get());
  integ.setStepSize(1e-4);
  integ.setPlotStepSize(1e9);
  double t = 0;
  integ.preIntegrate();
  for (auto _ : state) {
    t += steps * 1e-4;
    integ.subIntegrate(t);
  }
  state.counters["time_per_step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(restingBalls)->Arg(1)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK(timeStepping)->ArgsProduct({{1, 20, 50, 200}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

} // namespace
