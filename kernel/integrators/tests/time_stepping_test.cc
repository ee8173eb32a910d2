// The kernel's time-stepping schemes (time stepping, theta, half-explicit, step-size
// controlled, quasi-static) on systems built in code: state sequences against their
// recursions, plot cadence, summaries, refused settings and the allocation-free step.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/hets2_integrator.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/quasi_static_integrator.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"
#include "kernel/numerics/epsroot.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

constexpr double g = 9.81;

// The messages of one kind that an object writes from now on.
std::shared_ptr<std::ostringstream> capture(talvix::Atom &object, talvix::Atom::MsgType type) {
  auto out = std::make_shared<std::ostringstream>();
  std::shared_ptr<bool> active;
  std::shared_ptr<std::ostream> old;
  talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(true), out);
  object.adoptMessageStreams();
  talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  return out;
}

// Whether the lines appear in text in this order.
bool inOrder(const std::string &text, const std::vector<std::string> &lines) {
  std::size_t pos = 0;
  for (const auto &l : lines) {
    pos = text.find(l, pos);
    if (pos == std::string::npos) return false;
    pos += l.size();
  }
  return true;
}

// A set-valued link with one constraint force and no gap.
class ForceWithoutGap : public jorvak_test::PlainLink {
 public:
  using PlainLink::PlainLink;
  bool isSetValued() const override { return true; }
  bool isActive() const override { return true; }
  void calclaSize(int) override { laSize = 1; }
};

class TimeSteppingTest : public IntegratorTest {
 protected:
  // The point mass at rest at height 1 (y, index 1 of the state).
  std::unique_ptr<EventSystem> ball() { return fallingPointSystem(); }
  static talvix::Vec atHeight1() { return talvix::Vec({0, 1, 0, 0, 0, 0}); }

  // Steps of 0.1 ms up to 10 s without plot rows after the first, started.
  static void startWithoutPlots(TimeSteppingIntegrator &integ, Jorvak::DynamicSystemSolver &s) {
    integ.setSystem(&s);
    integ.setEndTime(10);
    integ.setPlotStepSize(100);
    integ.setStepSize(1e-4);
    integ.preIntegrate();
  }

  template <class I>
  std::unique_ptr<I> configured(EventSystem *s, double t1, double plot, double dt) {
    auto integ = std::make_unique<I>();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(plot);
    integ->setStepSize(dt);
    integ->setInitialState(atHeight1());
    return integ;
  }
};

// Each step moves q with the old velocity, then adds −gΔt to u: after n steps
// y = 1 − gΔt²·n(n−1)/2. A plot row every ten steps shows the state before the step.
TEST_F(TimeSteppingTest, FallingBallFollowsTheRecursion) {
  auto s = ball();
  auto integ = configured<TimeSteppingIntegrator>(s.get(), 0.5, 1e-3, 1e-4);
  auto info = capture(*integ, talvix::Atom::Info);
  integ->integrate();
  EXPECT_EQ(integ->getStepCount(), 5000);
  ASSERT_EQ(s->rows.size(), 501u);
  const double dt = 1e-4;
  for (std::size_t k = 0; k < s->rows.size(); ++k) {
    const double n = 10.0 * k;
    ASSERT_NEAR(s->rows[k].z[1], 1 - g * dt * dt * n * (n - 1) / 2, 1e-12) << k;
    ASSERT_NEAR(s->rows[k].z[4], -g * dt * n, 1e-12) << k;
    ASSERT_NEAR(s->rows[k].t, 1e-3 * k, 1e-12) << k;
  }
  EXPECT_NEAR(s->rows[100].z[1], 0.95099905, 1e-12);
  EXPECT_TRUE(inOrder(info->str(), {"\n\n******************************\n", "INTEGRATION SUMMARY: \n",
                                     "End time [s]: 0.5\n", "Integration time [s]: ", "Integration steps: 5000\n",
                                     "Maximum number of iterations: 0\n", "Average number of iterations: 0\n",
                                     "******************************\n"}))
      << info->str();
}

// The steps per plot row are plotStepSize/Δt rounded; the warning comes when that misses the
// plot step by more than round-off, with the spacing the rows have.
TEST_F(TimeSteppingTest, PlotCadenceAndWarning) {
  struct Case {
    double plot, dt, t1;
    std::size_t rows;  // rows over the span
    const char *warning;  // after the quoted words; none: no warning
  } cases[] = {
      // every 3 steps: 31 steps, rows at 0, 3, ..., 27 (+30)
      {2.5e-3, 1e-3, 0.03, 10,
       " plotStepSize 0.0025 is no multiple of the step size 0.001: the rows come every 0.003 s (every 3 steps)\n"},
      {1e-4, 1e-5, 1e-3, 10, nullptr},  // every 10 steps
      {3e-4, 1e-4, 3e-3, 10, nullptr},  // 2.9999999999999996 rounds to 3
      // below Δt/2: a row before every step
      {1e-4, 1e-3, 5e-3, 5, " plotStepSize 0.0001 is no multiple of the step size 0.001: the rows come every 0.001 s (every step)\n"},
      // misses by less than Δt² (0.05 against 0.09; 0.2 against 0.25), yet by far more than round-off
      {0.35, 0.3, 1.2, 5, " plotStepSize 0.35 is no multiple of the step size 0.3: the rows come every 0.3 s (every step)\n"},
      {1.2, 0.5, 3, 4, " plotStepSize 1.2 is no multiple of the step size 0.5: the rows come every 1 s (every 2 steps)\n"},
      {0.35, 0.05, 0.7, 3, nullptr},  // 7·0.05 is 0.35000000000000003
  };
  for (const Case &c : cases) {
    auto s = ball();
    auto integ = configured<TimeSteppingIntegrator>(s.get(), c.t1, c.plot, c.dt);
    auto warn = capture(*integ, talvix::Atom::Warn);
    integ->integrate();
    const std::string quoted = "Due to the plot-Step settings it is not possible to plot exactly at the correct times.";
    if (c.warning) {
      EXPECT_NE(warn->str().find(quoted + c.warning), std::string::npos) << warn->str();
    } else {
      EXPECT_EQ(warn->str().find(quoted), std::string::npos) << warn->str();
    }
    const int every = static_cast<int>(c.plot / c.dt + 0.5);
    const int steps = integ->getStepCount();
    // The starts of the plotted steps, then the end time's row unless the last of them is
    // the end but for the rounding of the sum of the steps.
    const int lastPlotted = every == 0 ? steps - 1 : (steps - 1) / every * every;
    const std::size_t endRow = lastPlotted * c.dt < c.t1 - 1e-9 ? 1 : 0;
    EXPECT_EQ(s->rows.size(), (every == 0 ? static_cast<std::size_t>(steps)
                                          : static_cast<std::size_t>((steps - 1) / every + 1)) + endRow)
        << c.plot << " " << c.dt;
    EXPECT_NEAR(s->rows.back().t, c.t1, c.dt / 2) << c.plot << " " << c.dt;
  }
}

// Started late, a run writes a row every plot step from its start on, not at every step. At
// t0 = 1e8 a step of 0.1 ms is some 6711 roundings of t. The schemes' steps lie on the grid
// t0 + k·Δt (as a running sum, 50,000 steps of 0.1 ms from 1e6 s ended 2.7e-6 s short of the
// end time, where the last row was written): each row is on the plot grid to the rounding of
// its time, the last at the end time.
TEST_F(TimeSteppingTest, LateStartPlotsAtThePlotStep) {
  enum class Scheme { timeStepping, theta, hets2 };
  for (const double t0 : {1.0, 1e6, 1e8}) {
    for (const Scheme scheme : {Scheme::timeStepping, Scheme::theta, Scheme::hets2}) {
      auto s = ball();
      std::unique_ptr<FixedStepIntegrator> integ;
      if (scheme == Scheme::hets2)
        integ = configured<HETS2Integrator>(s.get(), t0 + 5, 1e-3, 1e-4);
      else if (scheme == Scheme::theta)
        integ = configured<ThetaTimeSteppingIntegrator>(s.get(), t0 + 5, 1e-3, 1e-4);
      else
        integ = configured<TimeSteppingIntegrator>(s.get(), t0 + 5, 1e-3, 1e-4);
      integ->setStartTime(t0);
      integ->integrate();
      const char *names[] = {"TimeStepping ", "ThetaTimeStepping ", "HETS2 "};
      const std::string which = names[static_cast<int>(scheme)] + std::to_string(t0);
      ASSERT_EQ(s->rows.size(), 5001u) << which;
      const double rounding = 8 * std::numeric_limits<double>::epsilon() * (t0 + 5);
      EXPECT_NEAR(s->rows.back().t, t0 + 5, rounding) << which;
      double worst = 0;
      for (std::size_t k = 0; k < s->rows.size(); ++k)
        worst = std::max(worst, std::fabs(s->rows[k].t - (t0 + static_cast<double>(k) * 1e-3)));
      EXPECT_LE(worst, rounding) << which;
    }
  }
}

// The processor time is that up to the last plot, also when the clock is read only at the
// last plot of each call: here every plot burns 2 ms, so the time between the last plot and
// the return of the call is small against the whole.
TEST_F(TimeSteppingTest, ProcessorTimeReachesTheLastPlotOfEachCall) {
  class SlowPlots : public jorvak_test::EventSystem {
   public:
    using EventSystem::EventSystem;
    void plot() override {
      EventSystem::plot();
      const std::clock_t start = std::clock();
      while (std::clock() - start < CLOCKS_PER_SEC / 500) {
      }
    }
  };
  auto s = std::make_unique<SlowPlots>("TS");
  talvix::Vec3 gravity;
  gravity(1) = -g;
  s->getJorvakEnvironment()->setAccelerationOfGravity(gravity);
  s->addObject(new jorvak_test::FallingPoint("P"));
  s->initialize();
  auto integ = configured<TimeSteppingIntegrator>(s.get(), 0.02, 1e-3, 1e-4);
  const std::clock_t start = std::clock();
  integ->preIntegrate();
  for (double tStop : {0.0045, 0.01, 0.02}) {
    integ->subIntegrate(tStop);
    const double spent = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LE(integ->getCpuTime(), spent + 1e-3) << tStop;
    EXPECT_GE(integ->getCpuTime(), 0.8 * spent) << tStop;
  }
  integ->postIntegrate();
  EXPECT_EQ(s->rows.size(), 21u);
}

// A plot step far beyond the step size (a quotient above the int range): the first row and
// the end time's only.
TEST_F(TimeSteppingTest, HugePlotStepPlotsOnce) {
  auto s = ball();
  configured<TimeSteppingIntegrator>(s.get(), 1e-2, 1e9, 1e-4)->integrate();
  ASSERT_EQ(s->rows.size(), 2u);
  EXPECT_NEAR(s->rows[1].t, 1e-2, 1e-4);
  auto euler = ball();
  configured<ExplicitEulerIntegrator>(euler.get(), 1e-2, 1e9, 1e-4)->integrate();
  ASSERT_EQ(euler->rows.size(), 2u);
  EXPECT_NEAR(euler->rows[1].t, 1e-2, 1e-15);
}

// Driven in pieces the integration gives the rows of one run, the end time's row written by
// postIntegrate; an end at or before the start takes no step, writes the start's row as the
// end's and reports the average 0/0.
TEST_F(TimeSteppingTest, PiecewiseAndEmptyRuns) {
  auto one = ball();
  configured<TimeSteppingIntegrator>(one.get(), 0.02, 1e-3, 1e-4)->integrate();
  auto pieces = ball();
  auto integ = configured<TimeSteppingIntegrator>(pieces.get(), 0.02, 1e-3, 1e-4);
  integ->preIntegrate();
  for (double t : {0.005, 0.0125, 0.02}) {
    integ->subIntegrate(t);
    EXPECT_EQ(pieces->getTime(), t);
  }
  integ->postIntegrate();
  ASSERT_EQ(one->rows.size(), pieces->rows.size());
  for (std::size_t k = 0; k < one->rows.size(); ++k) EXPECT_EQ(one->rows[k].z, pieces->rows[k].z) << k;
  EXPECT_NEAR(one->rows.back().t, 0.02, 1e-12);

  auto s = ball();
  auto empty = configured<TimeSteppingIntegrator>(s.get(), 0, 1e-3, 1e-4);
  auto info = capture(*empty, talvix::Atom::Info);
  empty->integrate();
  ASSERT_EQ(s->rows.size(), 1u);
  EXPECT_EQ(s->rows[0].t, 0);
  EXPECT_NE(info->str().find("Average number of iterations: -nan"), std::string::npos) << info->str();
}

// The settings no run can end with, and a given state of the wrong size, fail before the
// first row, for each fixed-step scheme.
TEST_F(TimeSteppingTest, RefusedSettings) {
  using Make = std::function<std::unique_ptr<FixedStepIntegrator>(EventSystem *, double dt)>;
  struct Scheme {
    const char *name;
    Make make;
  };
  const Scheme schemes[] = {
      {"TimeSteppingIntegrator",
       [this](EventSystem *s, double dt) { return configured<TimeSteppingIntegrator>(s, 0.01, 1e-3, dt); }},
      {"ThetaTimeSteppingIntegrator",
       [this](EventSystem *s, double dt) { return configured<ThetaTimeSteppingIntegrator>(s, 0.01, 1e-3, dt); }},
      {"HETS2Integrator",
       [this](EventSystem *s, double dt) { return configured<HETS2Integrator>(s, 0.01, 1e-3, dt); }},
      {"QuasiStaticIntegrator",
       [this](EventSystem *s, double dt) { return configured<QuasiStaticIntegrator>(s, 0.01, 1e-3, dt); }},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Scheme &scheme : schemes) {
    for (double dt : {0.0, -1e-3, nan, inf}) {
      // Refused by the setter, as when read.
      auto s = ball();
      const std::string error = errorOf([&] { scheme.make(s.get(), dt); });
      EXPECT_NE(error.find(std::isinf(dt) ? "stepSize must be finite, not inf" : "stepSize must be > 0, not "),
                std::string::npos)
          << scheme.name << " " << dt;
    }
    for (double plot : {0.0, -1.0, nan}) {
      auto s = ball();
      auto integ = scheme.make(s.get(), 1e-4);
      EXPECT_NE(errorOf([&] { integ->setPlotStepSize(plot); }).find("plotStepSize must be > 0, not "),
                std::string::npos)
          << scheme.name << " " << plot;
    }
    for (int n : {5, 7}) {
      auto s = ball();
      auto integ = scheme.make(s.get(), 1e-4);
      integ->setInitialState(talvix::Vec(n, talvix::INIT, 0.));
      EXPECT_EQ(errorOf([&] { integ->integrate(); }),
                std::string("(") + scheme.name + "::integrate): size of z0 does not match, must be 6, but is " +
                    std::to_string(n))
          << scheme.name;
      EXPECT_TRUE(s->rows.empty()) << scheme.name;
    }
  }
}

// The runner's interrupt ends each of the kernel's own schemes at its next step, with the
// rows up to there (the wrappers of the published codes: integrator_wrappers_test.cc).
TEST_F(TimeSteppingTest, InterruptEndsEachSchemeAtAStep) {
  struct Scheme {
    const char *name;
    std::function<std::unique_ptr<Jorvak::Integrator>(EventSystem *)> make;
  };
  const double plot = 0.01;
  const Scheme schemes[] = {
      {"ExplicitEuler", [&](EventSystem *s) { return configured<ExplicitEulerIntegrator>(s, 0.3, plot, 1e-4); }},
      {"ImplicitEuler", [&](EventSystem *s) { return configured<ImplicitEulerIntegrator>(s, 0.3, plot, 1e-3); }},
      {"TimeStepping", [&](EventSystem *s) { return configured<TimeSteppingIntegrator>(s, 0.3, plot, 1e-4); }},
      {"Theta", [&](EventSystem *s) { return configured<ThetaTimeSteppingIntegrator>(s, 0.3, plot, 1e-4); }},
      {"HETS2", [&](EventSystem *s) { return configured<HETS2Integrator>(s, 0.3, plot, 1e-4); }},
      {"SSC",
       [&](EventSystem *s) {
         auto integ = std::make_unique<TimeSteppingSSCIntegrator>();
         integ->setSystem(s);
         integ->setEndTime(0.3);
         integ->setPlotStepSize(plot);
         integ->setInitialStepSize(1e-4);
         integ->setMaximumStepSize(1e-3);
         integ->setInitialState(atHeight1());
         return std::unique_ptr<Jorvak::Integrator>(std::move(integ));
       }},
  };
  for (const Scheme &scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    auto s = ball();
    auto integ = scheme.make(s.get());
    testing::internal::CaptureStdout();
    expectInterruptEndsTheRun(*integ, *s, 0.1, 2.5 * plot);
    testing::internal::GetCapturedStdout();
  }
}

// No heap allocation in a step once the first steps have sized the work vectors.
TEST_F(TimeSteppingTest, StepsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto s = ball();
  // One plot row only: the test system records its rows in memory.
  auto integ = configured<TimeSteppingIntegrator>(s.get(), 10, 100, 1e-4);
  integ->preIntegrate();
  integ->subIntegrate(1e-3);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { integ->subIntegrate(0.1); }), 0);
  auto theta = ball();
  auto t = configured<ThetaTimeSteppingIntegrator>(theta.get(), 10, 100, 1e-4);
  t->preIntegrate();
  t->subIntegrate(1e-3);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { t->subIntegrate(0.1); }), 0);
  auto hets = ball();
  auto h = configured<HETS2Integrator>(hets.get(), 10, 100, 1e-4);
  h->preIntegrate();
  h->subIntegrate(1e-3);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { h->subIntegrate(0.1); }), 0);
  for (int order : {1, 2, 3}) {
    auto sscBall = ball();
    TimeSteppingSSCIntegrator ssc;
    ssc.setSystem(sscBall.get());
    ssc.setEndTime(10);
    ssc.setPlotStepSize(100);
    ssc.setInitialState(atHeight1());
    ssc.setMaximumOrder(order);
    ssc.preIntegrate();
    ssc.subIntegrate(1e-3);
    EXPECT_EQ(jorvak_test::allocationsOf([&] { ssc.subIntegrate(0.1); }), 0) << order;
  }
}

// Balls resting on the floor side by side and stacked (ball on ball contacts): every step
// solves the impacts of the closed contacts, every ball stays at its resting height, and the
// steps allocate nothing while the set of closed contacts stays.
TEST_F(TimeSteppingTest, RestingContactsHoldAndAllocateNothing) {
  const double r = 0.1;
  struct Case {
    std::string name;
    int n;
    bool stacked;
  };
  for (const Case &c : {Case{"1 ball", 1, false}, Case{"5 balls side by side", 5, false},
                        Case{"stack of 1", 1, true}, Case{"stack of 3", 3, true}, Case{"stack of 10", 10, true}}) {
    auto s = c.stacked ? jorvak_test::stackedBalls(c.n, r, 0.5) : jorvak_test::ballsOnFloor(c.n, 0, 0);
    TimeSteppingIntegrator integ;
    startWithoutPlots(integ, *s);
    integ.subIntegrate(1e-2);
    if (jorvak_test::allocationsCounted())
      EXPECT_EQ(jorvak_test::allocationsOf([&] { integ.subIntegrate(0.1); }), 0) << c.name;
    else
      integ.subIntegrate(0.1);
    EXPECT_GT(integ.getSumIterations(), 0) << c.name;
    for (int i = 0; i < c.n; ++i) {
      const double rest = c.stacked ? r + 2 * r * i : 0;
      EXPECT_NEAR(s->getState()(i), rest, 1e-9) << c.name << ", ball " << i;
      EXPECT_NEAR(s->getState()(c.n + i), 0, 1e-9) << c.name << ", ball " << i;
    }
  }
}

// The summed iteration count is 64-bit: a sum that starts just below the int range (a long
// run's) goes on past it, and the summary's average is that sum over the steps.
TEST_F(TimeSteppingTest, IterationSumGoesBeyondTheIntRange) {
  constexpr long long start = std::numeric_limits<int>::max() - 10;
  struct NearlyFull : TimeSteppingIntegrator {
    NearlyFull() { sumIterations = start; }
  };
  const auto run = [](TimeSteppingIntegrator &integ, EventSystem &s) {
    s.setUseOldla(false);  // every step iterates from zero impulses
    integ.setSystem(&s);
    integ.setEndTime(2e-2);
    integ.setPlotStepSize(100);
    integ.setStepSize(1e-3);
    integ.integrate();
  };
  auto s1 = jorvak_test::ballsOnFloor(1, 0, 0), s2 = jorvak_test::ballsOnFloor(1, 0, 0);
  TimeSteppingIntegrator fresh;
  run(fresh, *s1);
  const long long sum = fresh.getSumIterations();
  ASSERT_GT(sum, 10);
  NearlyFull nearlyFull;
  auto info = capture(nearlyFull, talvix::Atom::Info);
  run(nearlyFull, *s2);
  EXPECT_EQ(nearlyFull.getSumIterations(), start + sum);
  std::ostringstream average;
  average << "Average number of iterations: " << static_cast<double>(start + sum) / nearlyFull.getStepCount() << "\n";
  EXPECT_NE(info->str().find(average.str()), std::string::npos) << info->str();
}

// A step's impact iterations are the sweeps of its impact solution: from zero impulses every
// step of a resting stack needs at least one; started from the impulses of the step before,
// which already hold the stack, most steps need none (the averages below 1 of small stacks).
TEST_F(TimeSteppingTest, ImpactIterationsAreTheSweepsOfEachStepsSolution) {
  for (bool warmStart : {false, true}) {
    auto s = jorvak_test::stackedBalls(3, 0.1, 0);
    s->setUseOldla(warmStart);
    TimeSteppingIntegrator integ;
    startWithoutPlots(integ, *s);
    int below = 0;
    for (int k = 1; k <= 200; ++k) {
      integ.subIntegrate(k * 1e-4 - 1e-9);
      if (s->getIterI() < 1) ++below;
    }
    const double average = static_cast<double>(integ.getSumIterations()) / integ.getStepCount();
    if (warmStart) {
      EXPECT_LT(average, 1);
    } else {
      EXPECT_EQ(below, 0);
      EXPECT_GE(average, 1);
    }
  }
}

// Constant gravity: theta with θ = 1 gives u_{n+1} = u_n − gΔt and q_{n+1} = q_n + u_{n+1}Δt;
// with θ = 0 the scheme is the time-stepping one; HETS2 integrates the fall exactly.
TEST_F(TimeSteppingTest, ThetaAndHalfExplicitOnTheFall) {
  const double dt = 1e-3;
  for (double theta : {0.0, 0.5, 1.0}) {
    auto s = ball();
    auto integ = configured<ThetaTimeSteppingIntegrator>(s.get(), 0.1, 1e-2, dt);
    integ->setTheta(theta);
    integ->integrate();
    // 100 additions of 1e-3 pass 0.1: the state there is the end time's row after the grid's ten.
    ASSERT_EQ(s->rows.size(), 11u);
    EXPECT_NEAR(s->rows.back().t, 0.1, 1e-12);
    for (std::size_t k = 0; k < s->rows.size(); ++k) {
      const double n = 10.0 * k;
      // Σ (u_i + θ·du)Δt with u_i = −gΔt·i.
      const double y = 1 - g * dt * dt * (n * (n - 1) / 2 + theta * n);
      EXPECT_NEAR(s->rows[k].z[1], y, 1e-12) << theta << " " << k;
    }
  }
  auto s = ball();
  auto integ = configured<HETS2Integrator>(s.get(), 0.1, 1e-2, dt);
  auto info = capture(*integ, talvix::Atom::Info);
  integ->integrate();
  ASSERT_GE(s->rows.size(), 10u);
  for (const auto &row : s->rows) EXPECT_NEAR(row.z[1], 1 - g * row.t * row.t / 2, 1e-12) << row.t;
  EXPECT_TRUE(inOrder(info->str(), {"Integration steps: 100\n", "Fraction of impulsive integration steps: 0\n",
                                    "Maximum number of iterations: 0\n"}))
      << info->str();
}

// Step-size control on the fall: the error of the time-stepping scheme grows with the step,
// so the controller settles below the largest step; without control extrapolation of order
// 2 reproduces the exact quadratic fall.
TEST_F(TimeSteppingTest, StepSizeControlledFall) {
  auto exact = ball();
  auto integ = std::make_unique<TimeSteppingSSCIntegrator>();
  integ->setSystem(exact.get());
  integ->setEndTime(0.1);
  integ->setPlotStepSize(1e-3);
  integ->setInitialState(atHeight1());
  integ->setStepSizeControl(false);
  integ->setMaximumOrder(2);
  integ->setInitialStepSize(1e-3);
  auto info = capture(*integ, talvix::Atom::Info);
  integ->integrate();
  ASSERT_GE(exact->rows.size(), 100u);
  for (const auto &row : exact->rows) EXPECT_NEAR(row.z[1], 1 - g * row.t * row.t / 2, 1e-12) << row.t;
  EXPECT_NEAR(exact->getTime(), 0.1, 1e-15);
  EXPECT_TRUE(inOrder(info->str(), {"Summary Integration with TimeStepperSSC: \n", "Integration time:   ",
                                    "Integration steps:  100\n", "Evaluations JVK:    300   (max/Thread: 200)\n",
                                    "Steps with events: 0\n", "Integration steps order 1: 0\n",
                                    "Integration steps order 2: 100\n", "Maximum number of iterations: 0\n"}))
      << info->str();
  EXPECT_EQ(info->str().find("Refused steps"), std::string::npos);

  for (int order : {1, 2, 3}) {
    auto s = ball();
    auto c = std::make_unique<TimeSteppingSSCIntegrator>();
    c->setSystem(s.get());
    c->setEndTime(0.2);
    c->setPlotStepSize(1e-3);
    c->setInitialState(atHeight1());
    c->setMaximumOrder(order);
    c->setAbsoluteTolerance(1e-6);
    c->integrate();
    EXPECT_NEAR(s->getTime(), 0.2, 1e-14) << order;
    // Order 1 controls the local error of a first-order scheme; extrapolation of order 2
    // and above is exact for the quadratic fall.
    EXPECT_NEAR(s->rows.back().z[1], 1 - g * s->rows.back().t * s->rows.back().t / 2, order == 1 ? 1e-3 : 1e-9)
        << order;
    EXPECT_GT(c->getAcceptedSteps(), 0) << order;
  }
}

// A resting stack under the step-size control: its paths of a whole step and of half steps share
// one system, whose impact solves start from the impulses found last. Those are forces over the
// sub-step before, of another size on a path's first sub-step: taken as they are, every such
// solve of a stack of ten starts off by twice its impulses and sweeps some hundreds of times,
// where time stepping, one step after another of one size, takes none. Started from the
// impulses of their own sub-step size, the solves of the resting stack take about one sweep
// each (over the run: the first step's solve from no impulses takes some hundreds).
TEST_F(TimeSteppingTest, RestingStackUnderStepSizeControlStartsFromImpulsesOfItsSubStep) {
  for (int height : {3, 10}) {
    auto s = jorvak_test::stackedBalls(height, 0.1, 0);
    TimeSteppingSSCIntegrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(0.5);
    integ.setPlotStepSize(100);
    integ.setInitialStepSize(1e-3);
    auto info = capture(integ, talvix::Atom::Info);
    integ.integrate();
    for (int i = 0; i < height; ++i) EXPECT_NEAR(s->getState()(i), 0.1 + 0.2 * i, 1e-9) << height << ", ball " << i;
    const std::string summary = info->str(), average = "Average number of iterations: ";
    const std::size_t at = summary.find(average);
    ASSERT_NE(at, std::string::npos) << summary;
    EXPECT_LT(std::stod(summary.substr(at + average.size())), 5) << height << "\n" << summary;
  }
}

// The sub-step paths of one step and the references that run them: with three system
// instances each counts its own sub-steps.
TEST_F(TimeSteppingTest, SubStepPathsPerReference) {
  using M = TimeSteppingSSCIntegrator::Method;
  struct Case {
    M method;
    int order;
    bool control;
    int evaluations[3];
  } cases[] = {
      {M::extrapolation, 1, true, {1, 2, 0}},  {M::extrapolation, 2, true, {4, 4, 0}},
      {M::extrapolation, 3, true, {6, 5, 6}},  {M::extrapolation, 1, false, {1, 0, 0}},
      {M::extrapolation, 2, false, {1, 2, 0}}, {M::extrapolation, 3, false, {3, 3, 0}},
      {M::extrapolation, 4, false, {3, 4, 6}}, {M::embedded, 1, true, {1, 2, 0}},
      {M::embedded, 2, true, {3, 4, 0}},       {M::embeddedHigherOrder, 3, true, {3, 4, 6}},
      {M::embedded, 4, true, {6, 4, 6}},
  };
  for (const Case &c : cases) {
    auto s1 = ball(), s2 = ball(), s3 = ball();
    TimeSteppingSSCIntegrator integ;
    integ.setSystem(s1.get());
    integ.setEndTime(1e-3);
    integ.setPlotStepSize(1e-3);
    integ.setInitialState(atHeight1());
    integ.setMethod(c.method);
    integ.setMaximumOrder(c.order);
    integ.setStepSizeControl(c.control);
    integ.setInitialStepSize(1e-3);
    integ.setAbsoluteTolerance(1.0);  // every attempt passes
    integ.integrate(*s1, *s2, *s3);
    EXPECT_EQ(integ.getAcceptedSteps(), 1) << c.method << " " << c.order << " " << c.control;
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(integ.getEvaluations(r), c.evaluations[r]) << c.method << " " << c.order << " " << c.control << " " << r;
    EXPECT_NEAR(s1->rows.back().t, 1e-3, 1e-18);
  }
}

// A tolerance no step can meet: the step size halves down to the minimum, where the step is
// accepted with the warning.
TEST_F(TimeSteppingTest, MinimumStepSize) {
  auto s = ball();
  TimeSteppingSSCIntegrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(1e-3);
  integ.setPlotStepSize(1e-3);
  integ.setInitialState(atHeight1());
  integ.setInitialStepSize(1e-3);
  integ.setMinimumStepSize(1e-4);
  integ.setAbsoluteTolerance(1e-30);
  integ.setRelativeTolerance(1e-30);
  auto warn = capture(integ, talvix::Atom::Warn);
  integ.preIntegrate();
  integ.subIntegrate(2e-4);
  EXPECT_NE(warn->str().find(" TimeStepperSSC reached minimum stepsize dt= 0.0001 at t= 0\n"), std::string::npos)
      << warn->str();
  EXPECT_GE(integ.getRefusedSteps(), 4);
  EXPECT_EQ(integ.getAcceptedSteps(), 2);
}

// Under the step-size control an attempt whose impact solve gives up is refused and taken again
// smaller: the solve is on trial and says nothing, and the retry starts from the impulses it
// reached. A step taken at the minimum step size with such a solve is said by the scheme and
// counted among the steps that did not converge. A stack whose first solve, from no impulses,
// cannot converge within one sweep.
TEST_F(TimeSteppingTest, ImpactSolvesThatGiveUpRefuseTheAttemptUnsaid) {
  struct Case {
    double minimumStep;
    bool takenUnconverged;
  };
  for (const Case &c : {Case{2.5e-4, false}, Case{5e-4, true}}) {
    auto s = jorvak_test::stackedBalls(3, 0.1, 0);
    s->setMaximumNumberOfIterations(1);
    TimeSteppingSSCIntegrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1e-3);
    integ.setPlotStepSize(100);
    integ.setInitialStepSize(1e-3);
    integ.setMinimumStepSize(c.minimumStep);
    auto warn = capture(integ, talvix::Atom::Warn);
    integ.integrate();
    const std::string said = warn->str();
    EXPECT_EQ(said.find("no convergence in impact solver"), std::string::npos) << c.minimumStep << "\n" << said;
    EXPECT_EQ(said.find("No convergence despite minimum stepsize") != std::string::npos, c.takenUnconverged)
        << c.minimumStep << "\n" << said;
    // Taken unconverged, the run says once at the integrator's line when, and what it means.
    const std::string atLeastStep = " was taken at the least step size ";
    const auto first = said.find(atLeastStep);
    EXPECT_EQ(first != std::string::npos, c.takenUnconverged) << c.minimumStep << "\n" << said;
    if (first != std::string::npos) {
      EXPECT_EQ(said.find(atLeastStep, first + 1), std::string::npos) << said;
    }
    EXPECT_EQ(integ.getRefusedSteps() >= 1, !c.takenUnconverged) << c.minimumStep;
    EXPECT_EQ(s->getNonConvergence().steps >= 1, c.takenUnconverged) << c.minimumStep;
  }
}

// The error test decides over the state components: "exclude" leaves the velocities out,
// "scale" divides their absolute tolerance by the step size; a not-a-number error fails.
TEST_F(TimeSteppingTest, ErrorRatio) {
  auto s = ball();
  TimeSteppingSSCIntegrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(0);
  integ.setAbsoluteTolerance(1e-6);
  integ.setRelativeTolerance(1e-300);  // below the rounding of the absolute one: no part of the ratio
  integ.setInitialState(atHeight1());
  struct Case {
    TimeSteppingSSCIntegrator::ErrorTest test;
    talvix::Vec e;
    double r;
  } cases[] = {
      {TimeSteppingSSCIntegrator::all, talvix::Vec({0, 0, 0, 0, 0, 0}), 1e10},
      {TimeSteppingSSCIntegrator::all, talvix::Vec({0, 2e-6, 0, 0, 1e-5, 0}), 0.1},
      {TimeSteppingSSCIntegrator::exclude, talvix::Vec({0, 2e-6, 0, 0, 1e-5, 0}), 0.5},
      {TimeSteppingSSCIntegrator::scale, talvix::Vec({0, 2e-6, 0, 0, 1e-5, 0}), 0.5},  // 1e-6/1e-3 / 1e-5 = 100
      {TimeSteppingSSCIntegrator::all, talvix::Vec({0, std::nan(""), 0, 0, 0, 0}), 0},
  };
  for (const Case &c : cases) {
    integ.setErrorTest(c.test);
    integ.preIntegrate();
    EXPECT_DOUBLE_EQ(integ.calculatedtNewRel(c.e, 1e-3), c.r);
  }
}

// Unknown keywords fail before the first row, in the order method, gap control, error test.
TEST_F(TimeSteppingTest, SSCUnknownKeywords) {
  struct Case {
    const char *children;
    const char *message;
  } cases[] = {
      {"<j:method>\"extrapolation\"</j:method>\n<j:errorTest>\"relative\"</j:errorTest>",
       "(TimeSteppingSSCIntegrator::integrate): error test unknown"},
      {"<j:gapControl>\"none\"</j:gapControl>\n<j:method>\"rk\"</j:method>",
       "(TimeSteppingSSCIntegrator::integrate): method unknown"},
      {"<j:gapControl>\"none\"</j:gapControl>", "(TimeSteppingSSCIntegrator::integrate): gap control unknown"},
  };
  for (const Case &c : cases) {
    auto s = ball();
    auto integ = read<TimeSteppingSSCIntegrator>("TimeSteppingSSCIntegrator", span("0", "0.1", "1e-3") + "\n" + c.children);
    integ->setSystem(s.get());
    EXPECT_NE(errorOf([&] { integ->integrate(); }).find(c.message), std::string::npos) << c.children;
    EXPECT_TRUE(s->rows.empty());
  }
  // An empty keyword fails while reading.
  EXPECT_NE(errorOf([&] { read("TimeSteppingSSCIntegrator", span("0", "1", "1e-3") + "\n<j:method></j:method>"); })
                .find("quoted string"),
            std::string::npos);
}

// Settings read in any order; the scalar tolerance wins over the vector; tolerances are
// widened to the state size; the set-up adjusts order, minimum step and safety factor for its
// run, the settings read staying as given.
TEST_F(TimeSteppingTest, SSCSettingsAndSetUp) {
  auto s = ball();
  auto integ = read<TimeSteppingSSCIntegrator>(
      "TimeSteppingSSCIntegrator",
      span("0", "0", "1e-3") +
          "\n<j:safetyFactor>0.9</j:safetyFactor>\n<j:method>\"embedded\"</j:method>\n"
          "<j:absoluteToleranceScalar>2e-7</j:absoluteToleranceScalar>\n<j:absoluteTolerance>[1;2;3]</j:absoluteTolerance>\n"
          "<j:relativeTolerance>[1;2;3]</j:relativeTolerance>\n<j:maximumOrder>2</j:maximumOrder>");
  integ->setSystem(s.get());
  integ->integrate();
  EXPECT_EQ(integ->getAbsoluteTolerance().size(), 6);
  EXPECT_EQ(integ->getAbsoluteTolerance()(5), 2e-7);
  EXPECT_EQ(integ->getRelativeTolerance()(5), 1);
  EXPECT_DOUBLE_EQ(integ->getSafetyFactorOfRun(), std::pow(0.3, 1.0 / 3));
  EXPECT_EQ(integ->getSafetyFactor(), 0.9);
  EXPECT_EQ(integ->getMethod(), TimeSteppingSSCIntegrator::embedded);
  EXPECT_EQ(integ->getMinimumStepSize(), 4 * epsroot);

  auto s2 = ball();
  auto e5 = read<TimeSteppingSSCIntegrator>("TimeSteppingSSCIntegrator",
                                            span("0", "0", "1e-3") + "\n<j:maximumOrder>5</j:maximumOrder>");
  e5->setSystem(s2.get());
  e5->integrate();
  EXPECT_EQ(e5->getMaximumOrderOfRun(), 3);
  EXPECT_EQ(e5->getMaximumOrder(), 5);
  EXPECT_EQ(e5->getMinimumStepSize(), 6 * epsroot);  // the minimum step comes from the order before the limit
}

// A run adjusts method, order and safety factor for itself only: what a setter gave stays set,
// and a run after a setting changed between runs is the run of a fresh integrator set so. Before,
// the first run wrote its choices over the settings: a method chosen for fixed steps stayed
// extrapolation once the control was switched on, an order of 4 stayed 3 once it was switched
// off, and an extrapolation after an embedded method took the embedded method's safety factor.
TEST_F(TimeSteppingTest, SSCSettersStaySetAcrossRuns) {
  using M = TimeSteppingSSCIntegrator::Method;
  struct Settings {
    M method;
    int order;
    bool control;
    double safety;
  };
  const struct {
    const char *what;
    Settings first, second;
  } cases[] = {
      {"embedded with fixed steps, then controlled", {M::embedded, 4, false, 0.7}, {M::embedded, 4, true, 0.7}},
      {"extrapolation of order 4 controlled, then fixed", {M::extrapolation, 4, true, 0.7}, {M::extrapolation, 4, false, 0.7}},
      {"embedded, then extrapolation", {M::embedded, 2, true, 0.8}, {M::extrapolation, 2, true, 0.8}},
  };
  const auto set = [](TimeSteppingSSCIntegrator &integ, const Settings &s) {
    integ.setMethod(s.method);
    integ.setMaximumOrder(s.order);
    integ.setStepSizeControl(s.control);
    integ.setSafetyFactor(s.safety);
  };
  const auto run = [](TimeSteppingSSCIntegrator &integ, EventSystem &s) {
    s.rows.clear();
    integ.setSystem(&s);
    integ.setEndTime(0.05);
    integ.setPlotStepSize(1e-3);
    integ.setInitialState(atHeight1());
    integ.setInitialStepSize(1e-4);
    integ.setAbsoluteTolerance(1e-8);
    integ.integrate();
    return s.rows;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto freshSystem = ball(), usedSystem = ball();
    TimeSteppingSSCIntegrator fresh, used;
    set(fresh, c.second);
    const auto expected = run(fresh, *freshSystem);
    set(used, c.first);
    run(used, *usedSystem);
    EXPECT_EQ(used.getMethod(), c.first.method);
    EXPECT_EQ(used.getMaximumOrder(), c.first.order);
    EXPECT_EQ(used.getSafetyFactor(), c.first.safety);
    used.setMethod(c.second.method);
    used.setStepSizeControl(c.second.control);
    const auto rows = run(used, *usedSystem);
    EXPECT_EQ(used.getAcceptedSteps(), fresh.getAcceptedSteps());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(used.getEvaluations(r), fresh.getEvaluations(r)) << r;
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].t, expected[i].t) << i;
      for (std::size_t k = 0; k < rows[i].z.size(); ++k) ASSERT_EQ(rows[i].z[k], expected[i].z[k]) << i << ", " << k;
    }
  }
}

// An end time at or below zero ends the step loop (the bound is relative to |tStop|).
TEST_F(TimeSteppingTest, NonPositiveEndTimesEnd) {
  for (double t1 : {0.0, -0.5}) {
    auto s = ball();
    auto integ = std::make_unique<TimeSteppingSSCIntegrator>();
    integ->setSystem(s.get());
    integ->setStartTime(-1);
    integ->setEndTime(t1);
    integ->setPlotStepSize(1e-2);
    integ->setInitialState(atHeight1());
    integ->setInitialStepSize(1e-2);
    integ->setMaximumStepSize(1e-2);
    integ->integrate();
    EXPECT_NEAR(s->getTime(), t1, 1e-14) << t1;
  }
}

// Quasi-static: without forces depending on time the equilibrium stays; systems whose
// residual would read past its vectors are refused.
TEST_F(TimeSteppingTest, QuasiStaticRefusesMismatchedSizes) {
  struct Case {
    std::function<std::unique_ptr<EventSystem>()> make;
    const char *message;
  } cases[] = {
      {[this] {
         auto s = std::make_unique<EventSystem>("TS");
         s->addObject(new jorvak_test::SizedObject("S", 2, 1));
         s->initialize();
         return s;
       },
       "(QuasiStaticIntegrator::preIntegrate): the force balance needs as many generalized velocities as positions, "
       "not 1 velocities and 2 positions"},
      {[this] { return makeSystem(new ForceWithoutGap("L")); },
       "(QuasiStaticIntegrator::preIntegrate): the constraint residual needs as many gaps as constraint forces, "
       "not 0 gaps and 1 forces"},
  };
  for (const Case &c : cases) {
    auto s = c.make();
    QuasiStaticIntegrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(0.1);
    integ.setPlotStepSize(1e-2);
    EXPECT_EQ(errorOf([&] { integ.integrate(); }), c.message);
    EXPECT_TRUE(s->rows.empty());
  }
}

} // namespace
