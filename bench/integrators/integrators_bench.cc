// Cost of a wrapper per step against its code called directly, on a 10-state linear
// system (x' = A·x, a lightly damped chain of five masses) with plotting off. Both runs evaluate the same
// right-hand side (the system solver's state derivative) and take the same steps; the
// direct call asks for dense output with an output routine that does nothing, so the
// difference is what the wrapper adds: the step callback (plot grid, dense output at the
// grid times), the set-up and the restarts.
//
// Counters: "steps" of the run, "time_per_step" the run's time per step (seconds).
//
// coSimulationSpan: DOPRI5, DOP853, ODEX and RKSUITE over 100 s whole and in communication
// steps of 0.01 s (below), on the chain swinging and on the chain come to rest; coSimulationBall:
// the same codes on a bouncing ball, whole and in communication steps of 1e-2 and 1e-3 s, with
// the stop vectors counted beside the right-hand sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/boost_odeint_dos.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/odex.h"
#include "kernel/integrators/rksuite_integrator.h"
#include "testsupport/kernel_test_objects.h"

namespace {

constexpr int n = 10;
constexpr double endTime = 20;
constexpr double tol = 1e-9;

// Counts the right-hand sides and the stop vectors the system is asked for.
class CountingSystem : public Jorvak::DynamicSystemSolver {
 public:
  using DynamicSystemSolver::DynamicSystemSolver;
  void updatezd() override {
    ++evaluations;
    DynamicSystemSolver::updatezd();
  }
  void updateStopVector() override {
    ++stopVectors;
    DynamicSystemSolver::updateStopVector();
  }
  long evaluations{0};
  long stopVectors{0};
};

std::unique_ptr<CountingSystem> chainSystem(double damping = 0.02) {
  // No information or progress lines: only the integration is measured.
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  // Five masses in a chain of springs, lightly damped: x = (q, v), q' = v, v' = -K·q - 0.02·v
  // (or another damping).
  constexpr int m = n / 2;
  talvix::SqrMat A(n);
  for (int i = 0; i < m; ++i) {
    A(i, m + i) = 1;
    A(m + i, i) = -2;
    if (i > 0) A(m + i, i - 1) = 1;
    if (i + 1 < m) A(m + i, i + 1) = 1;
    A(m + i, m + i) = -damping;
  }
  talvix::Vec x0(n);
  for (int i = 0; i < m; ++i) x0(i) = 1.0 + i;
  auto s = std::make_unique<CountingSystem>("Bench");
  s->setPlotFeature(Jorvak::plotRecursive, false);
  s->setPlotFeature(Jorvak::glimra, false);
  s->addLink(new jorvak_test::LinearStates("X", A, x0));
  s->initialize();
  return s;
}

// The system's state derivative as the code's right-hand side.
void systemRhs(const int *nn, const double *t, const double *z, double *zd, double *, int *ipar) {
  Jorvak::DynamicSystemSolver *s;
  std::memcpy(&s, ipar, sizeof s);
  s->setTime(*t);
  double *state = s->getState().begin();
  for (int i = 0; i < *nn; ++i) state[i] = z[i];
  s->resetUpToDate();
  const double *d = s->evalzd().begin();
  for (int i = 0; i < *nn; ++i) zd[i] = d[i];
}

void quiet(int *, double *, double *, double *, int *, double *, int *, int *, double *, int *, int *) {}

// A Dormand-Prince code called directly with the wrapper's array sizes and dense output of
// all components; returns the number of accepted steps.
using DormandPrince = decltype(&dopri5_);
int directRun(DormandPrince code, int lwork, int liwork, Jorvak::DynamicSystemSolver &s) {
  std::vector<double> work(lwork, 0.0);
  std::vector<int> iwork(liwork, 0);
  iwork[0] = 2000000000;
  iwork[4] = n;
  double t = 0, rtol = tol, atol = tol, rpar = 0;
  std::vector<double> z(s.evalz0().begin(), s.evalz0().end());
  int ipar[2];
  Jorvak::DynamicSystemSolver *p = &s;
  std::memcpy(ipar, &p, sizeof p);
  const int nn = n, itol = 0, iout = 2;
  const double tend = endTime;
  int idid = 0;
  code(&nn, systemRhs, &t, z.data(), &tend, &rtol, &atol, &itol, quiet, &iout, work.data(), &lwork, iwork.data(),
       &liwork, &rpar, ipar, &idid);
  return iwork[18];
}

void quietOdex(int *, double *, double *, double *, int *, double *, int *, int *, int *, double *, int *, int *) {}

// ODEX called directly in the same way.
int odexDirect(Jorvak::DynamicSystemSolver &s) {
  const int lwork = 434 * n + 130, liwork = 2 * n + 78;
  std::vector<double> work(lwork, 0.0);
  std::vector<int> iwork(liwork, 0);
  iwork[0] = 2000000000;
  iwork[7] = n;
  double t = 0, h = 0, rtol = tol, atol = tol, rpar = 0;
  std::vector<double> z(s.evalz0().begin(), s.evalz0().end());
  int ipar[2];
  Jorvak::DynamicSystemSolver *p = &s;
  std::memcpy(ipar, &p, sizeof p);
  const int nn = n, itol = 0, iout = 2;
  const double tend = endTime;
  int idid = 0;
  odex_(&nn, systemRhs, &t, z.data(), &tend, &h, &rtol, &atol, &itol, quietOdex, &iout, work.data(), &lwork,
        iwork.data(), &liwork, &rpar, ipar, &idid);
  return iwork[18];
}

struct Code {
  std::function<int(Jorvak::DynamicSystemSolver &)> direct;
  std::function<std::unique_ptr<Jorvak::ExplicitDenseOutputIntegrator>()> wrapper;
};
const Code dopri5{[](Jorvak::DynamicSystemSolver &s) { return directRun(dopri5_, 26 * n + 42, 2 * n + 42, s); },
                  [] { return std::make_unique<Jorvak::DOPRI5Integrator>(); }};
const Code dop853{[](Jorvak::DynamicSystemSolver &s) { return directRun(dop853_, 38 * n + 42, 2 * n + 42, s); },
                  [] {
                    auto w = std::make_unique<Jorvak::DOP853Integrator>();
                    w->setInitialStepSize(0);  // the code's own first step, as in the direct call
                    return w;
                  }};
const Code odex{odexDirect, [] { return std::make_unique<Jorvak::ODEXIntegrator>(); }};

void setCounters(benchmark::State &state, int steps) {
  state.counters["steps"] = steps;
  state.counters["time_per_step"] = benchmark::Counter(static_cast<double>(steps) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void direct(benchmark::State &state, const Code &c) {
  auto s = chainSystem();
  int steps = 0;
  for (auto _ : state) steps = c.direct(*s);
  setCounters(state, steps);
}

// Argument: the number of plot rows after the first (1: plotting off, one grid time at the
// end; 200: a row every 0.1 s, each one set from the dense output and plotted).
void wrapped(benchmark::State &state, const Code &c) {
  auto s = chainSystem();
  const int steps = c.direct(*s);
  auto integ = c.wrapper();
  integ->setSystem(s.get());
  integ->setEndTime(endTime);
  integ->setPlotStepSize(endTime / static_cast<double>(state.range(0)));
  integ->setAbsoluteTolerance(tol);
  integ->setRelativeTolerance(tol);
  for (auto _ : state) integ->integrate();
  setCounters(state, steps);
}

BENCHMARK_CAPTURE(direct, DOPRI5, dopri5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, DOPRI5, dopri5)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(direct, DOP853, dop853)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, DOP853, dop853)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(direct, ODEX, odex)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wrapped, ODEX, odex)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

// The integrator over odeint's Dormand–Prince stepper against the DOPRI5 wrapper at the same
// tolerances, plotting off: right-hand sides of a run ("rhs") and the time per right-hand
// side ("time_per_rhs").
template <class I> void perRhs(benchmark::State &state) {
  auto s = chainSystem();
  I integ;
  integ.setSystem(s.get());
  integ.setEndTime(endTime);
  integ.setPlotStepSize(endTime);
  integ.setAbsoluteTolerance(tol);
  integ.setRelativeTolerance(tol);
  long rhs = 0;
  for (auto _ : state) {
    const long before = s->evaluations;
    integ.integrate();
    rhs = s->evaluations - before;
  }
  state.counters["rhs"] = static_cast<double>(rhs);
  state.counters["time_per_rhs"] = benchmark::Counter(static_cast<double>(rhs) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(perRhs, Jorvak::DOPRI5Integrator)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(perRhs, Jorvak::BoostOdeintDOS<Jorvak::BoostOdeintHelper::RKDOPRI5>)->Unit(benchmark::kMicrosecond);

// Each code at its default tolerances over 100 s with a row every 0.01 s, as a runner
// integrates (whole) and as a co-simulation steps it (piecewise: preIntegrate, a subIntegrate
// every 0.01 s, postIntegrate), on the chain (damping 0.02) and on the chain at rest (damping 2:
// it rests from some 20 s on). Counters: "rhs_per_s" and "time_per_s", the right-hand sides and
// the time per simulated second; piecewise time_per_s over whole time_per_s is the cost of the
// communication steps.
constexpr double span = 100, communicationStep = 0.01;

void perSimulatedSecond(benchmark::State &state, long rhs) {
  state.counters["rhs_per_s"] = static_cast<double>(rhs) / span;
  state.counters["time_per_s"] =
      benchmark::Counter(span * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using MakeIntegrator = std::unique_ptr<Jorvak::Integrator> (*)();
template <class I> std::unique_ptr<Jorvak::Integrator> makeIntegrator() { return std::make_unique<I>(); }

void coSimulationSpan(benchmark::State &state, MakeIntegrator make, bool piecewise, double damping) {
  auto s = chainSystem(damping);
  auto integ = make();
  integ->setSystem(s.get());
  integ->setEndTime(span);
  integ->setPlotStepSize(communicationStep);
  const int steps = static_cast<int>(std::lround(span / communicationStep));
  long rhs = 0;
  for (auto _ : state) {
    const long before = s->evaluations;
    if (piecewise) {
      integ->preIntegrate();
      for (int k = 1; k <= steps; ++k) integ->subIntegrate(k * communicationStep);
      integ->postIntegrate();
    } else
      integ->integrate();
    rhs = s->evaluations - before;
  }
  perSimulatedSecond(state, rhs);
}
#define JORVAK_COSIMULATION_SPAN(code, I)                                                                      \
  BENCHMARK_CAPTURE(coSimulationSpan, code##_whole, &makeIntegrator<I>, false, 0.02)                           \
      ->Unit(benchmark::kMillisecond);                                                                         \
  BENCHMARK_CAPTURE(coSimulationSpan, code##_piecewise, &makeIntegrator<I>, true, 0.02)                        \
      ->Unit(benchmark::kMillisecond);                                                                         \
  BENCHMARK_CAPTURE(coSimulationSpan, code##_whole_at_rest, &makeIntegrator<I>, false, 2.0)                    \
      ->Unit(benchmark::kMillisecond);                                                                         \
  BENCHMARK_CAPTURE(coSimulationSpan, code##_piecewise_at_rest, &makeIntegrator<I>, true, 2.0)                 \
      ->Unit(benchmark::kMillisecond)
JORVAK_COSIMULATION_SPAN(DOPRI5, Jorvak::DOPRI5Integrator);
JORVAK_COSIMULATION_SPAN(DOP853, Jorvak::DOP853Integrator);
JORVAK_COSIMULATION_SPAN(ODEX, Jorvak::ODEXIntegrator);
JORVAK_COSIMULATION_SPAN(RKSUITE, Jorvak::RKSuiteIntegrator);

// A ball dropped from 1 m bouncing with restitution 0.5 (four impacts up to 1.2 s), at the
// tolerance 1e-10, a row every 1e-3 s. Arg: the communication step in µs (0: the whole run).
// Counters per simulated second: "rhs_per_s", "sv_per_s" (stop vectors) and "time_per_s"; a
// piecewise run's over the whole run's is the cost of its communication steps.
class BallSystem : public CountingSystem {
 public:
  BallSystem() : CountingSystem("Ball") {
    setPlotFeature(Jorvak::plotRecursive, false);
    setPlotFeature(Jorvak::glimra, false);
    addLink(ball = new jorvak_test::BouncingBall("B", 1.0, 0.5));
    initialize();
  }
  void shift() override { ball->bounce(); }

 private:
  jorvak_test::BouncingBall *ball;
};

constexpr double ballSpan = 1.2;

void coSimulationBall(benchmark::State &state, MakeIntegrator make) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  const double H = 1e-6 * static_cast<double>(state.range(0));
  const int steps = H > 0 ? static_cast<int>(std::lround(ballSpan / H)) : 0;
  long rhs = 0, sv = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BallSystem s;
    auto integ = make();
    auto *dense = dynamic_cast<Jorvak::RootFindingIntegrator *>(integ.get());
    if (auto *d = dynamic_cast<Jorvak::ExplicitDenseOutputIntegrator *>(dense)) {
      d->setAbsoluteTolerance(1e-10);
      d->setRelativeTolerance(1e-10);
    } else if (auto *r = dynamic_cast<Jorvak::RKSuiteIntegrator *>(dense))
      r->setRelativeTolerance(1e-10);
    integ->setSystem(&s);
    integ->setEndTime(ballSpan);
    integ->setPlotStepSize(1e-3);
    state.ResumeTiming();
    if (steps > 0) {
      integ->preIntegrate();
      for (int k = 1; k <= steps; ++k) integ->subIntegrate(k * H);
      integ->postIntegrate();
    } else
      integ->integrate();
    rhs = s.evaluations;
    sv = s.stopVectors;
  }
  state.counters["rhs_per_s"] = static_cast<double>(rhs) / ballSpan;
  state.counters["sv_per_s"] = static_cast<double>(sv) / ballSpan;
  state.counters["time_per_s"] =
      benchmark::Counter(ballSpan * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
#define JORVAK_COSIMULATION_BALL(code, I)                                                                      \
  BENCHMARK_CAPTURE(coSimulationBall, code, &makeIntegrator<I>)                                                 \
      ->Arg(0)->Arg(10000)->Arg(1000)->ArgName("H_us")->Unit(benchmark::kMillisecond)
JORVAK_COSIMULATION_BALL(DOPRI5, Jorvak::DOPRI5Integrator);
JORVAK_COSIMULATION_BALL(DOP853, Jorvak::DOP853Integrator);
JORVAK_COSIMULATION_BALL(ODEX, Jorvak::ODEXIntegrator);
JORVAK_COSIMULATION_BALL(RKSUITE, Jorvak::RKSuiteIntegrator);

} // namespace
