// The integrators over the dense-output steppers of Boost odeint: where an event lies in
// its step, stepwise driving, the statistics and the settings the variants refuse (the
// scenarios every wrapper shares are integrator_wrappers_test.cc).

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/boost_odeint_dos.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/tests/integrator_test_util.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::BouncingBall;
using namespace Jorvak::BoostOdeintHelper;

namespace {

class BoostOdeintTest : public IntegratorTest {
 protected:
  template <class DOS>
  std::unique_ptr<BoostOdeintDOS<DOS>> make(EventSystem *s, double t1, double plot, double tol) {
    auto integ = std::make_unique<BoostOdeintDOS<DOS>>();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(plot);
    integ->setAbsoluteTolerance(tol);
    integ->setRelativeTolerance(tol);
    return integ;
  }
};

// The test ball's first impact, from the height 1.
const double firstImpact = std::sqrt(2 / 9.81);

// The event time is the right end of the final bracket: the sign has changed there and it
// lies inside the step (the ball is at or just below the floor, never beyond the step).
TEST_F(BoostOdeintTest, EventTimeInsideTheStep) {
  auto s = ballSystem();
  std::vector<double> heights;
  s->onShift = [&] { heights.push_back(s->getState()(0)); };
  auto integ = make<RKDOPRI5>(s.get(), 0.5, 0.01, 1e-8);
  integ->setRootFindingAccuracy(1e-3);  // wide brackets show where the event is placed
  integ->integrate();
  ASSERT_EQ(s->shiftTimes.size(), 1u);
  EXPECT_LE(heights[0], 0);
  EXPECT_GT(heights[0], -9.81 * 0.46 * 1e-3);
  EXPECT_GE(s->shiftTimes[0], firstImpact);
  EXPECT_LT(s->shiftTimes[0], firstImpact + 1e-3);
}

// Each call leaves the system at its stop time, also when plot rows lie inside its last step.
TEST_F(BoostOdeintTest, SubIntegrateEndsWithTheSystemAtTheStopTime) {
  auto s = oscillatorSystem();
  auto integ = make<RKDOPRI5>(s.get(), 1, 0.03, 1e-8);
  integ->preIntegrate();
  for (int k = 1; k <= 10; ++k) {
    integ->subIntegrate(0.1 * k);
    EXPECT_NEAR(s->getTime(), 0.1 * k, 1e-13) << k;
  }
  // The grid's rows up to 0.99, then the end time's.
  ASSERT_GE(s->rows.size(), 2u);
  EXPECT_NEAR(s->rows[s->rows.size() - 2].t, 0.99, 1e-12);
  EXPECT_EQ(s->rows.back().t, 1.0);
}

// Two calls of subIntegrate give the rows of one; a call not beyond the current time takes
// no step; statistics are printed in their order.
TEST_F(BoostOdeintTest, StepwiseDrivingAndStatistics) {
  auto one = ballSystem();
  auto a = make<RKDOPRI5>(one.get(), 1, 0.01, 1e-9);
  a->preIntegrate();
  a->subIntegrate(0.6);
  auto two = ballSystem();
  auto b = make<RKDOPRI5>(two.get(), 1, 0.01, 1e-9);
  b->preIntegrate();
  b->subIntegrate(0.3);
  const auto steps = b->getNrSteps();
  b->subIntegrate(0.3);
  EXPECT_EQ(b->getNrSteps(), steps);
  b->subIntegrate(0.6);
  ASSERT_EQ(one->rows.size(), two->rows.size());
  for (std::size_t k = 0; k < one->rows.size(); ++k) EXPECT_NEAR(one->rows[k].z[0], two->rows[k].z[0], 1e-9) << k;
  EXPECT_NEAR(two->getTime(), 0.6, 1e-15);

  auto info = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Info, std::make_shared<bool>(true), info);
  b->adoptMessageStreams();
  b->postIntegrate();
  std::ostringstream expected;
  expected << "\nIntegration statistics:\nnrSteps     = " << b->getNrSteps() << "\nnrRHS       = " << b->getNrRHS()
           << "\nnrJacs      = 0\nnrPlots     = " << b->getNrPlots() << "\nnrSVs       = " << b->getNrSVs()
           << "\nnrRoots     = 1\nnrDriftCorr = 0\n";
  EXPECT_EQ(info->str(), expected.str());
  EXPECT_EQ(b->getNrPlots(), 61u);
}

// The Euler variant steps with its initial step size and interpolates linearly between
// step ends; the Rosenbrock variant counts its Jacobians.
TEST_F(BoostOdeintTest, EulerAndRosenbrock) {
  auto s = oscillatorSystem();
  auto euler = std::make_unique<BoostOdeintDOS<Euler>>();
  euler->setSystem(s.get());
  euler->setEndTime(0.05);
  euler->setPlotStepSize(1e-2);
  euler->setInitialStepSize(1e-3);
  euler->integrate();
  EXPECT_EQ(euler->getNrSteps(), 50u);
  // x' = A·x by explicit Euler with h = 1e-3: x_{n+1} = (I + hA)·x_n.
  double x0 = 1, x1 = 0.5;
  for (int n = 1; n <= 50; ++n) {
    const double y0 = x0 + 1e-3 * x1, y1 = x1 + 1e-3 * (-2 * x0 - 0.3 * x1);
    x0 = y0;
    x1 = y1;
    if (n % 10 == 0) {
      EXPECT_NEAR(s->rows[n / 10].z[0], x0, 1e-12) << n;
    }
  }
  EXPECT_EQ(euler->getNrJacs(), 0u);

  auto r = oscillatorSystem();
  auto rb = std::make_unique<BoostOdeintDOS<Rosenbrock4>>();
  rb->setSystem(r.get());
  rb->setEndTime(1);
  rb->setPlotStepSize(0.1);
  rb->setAbsoluteTolerance(1e-9);
  rb->setRelativeTolerance(1e-9);
  rb->integrate();
  EXPECT_GT(rb->getNrJacs(), 0u);
  // The damped oscillator's exact solution at t = 1.
  const double w = std::sqrt(2 - 0.0225), d = 0.15;
  const double x = std::exp(-d) * (std::cos(w) + (0.5 + d) / w * std::sin(w));
  EXPECT_NEAR(r->rows.back().z[0], x, 1e-6);
}

// Settings the variants refuse, located at the integrator's element; a wrong initial state.
TEST_F(BoostOdeintTest, RefusedSettings) {
  struct Case {
    const char *element;
    const char *children;
    const char *message;
  } cases[] = {
      {"BoostOdeintDOS_Euler", "<j:absoluteToleranceScalar>1e-6</j:absoluteToleranceScalar>",
       "absoluteToleranceScalar element used for an fixed step-size stepper."},
      {"BoostOdeintDOS_Euler", "<j:relativeToleranceScalar>1e-6</j:relativeToleranceScalar>",
       "relativeToleranceScalar element used for an fixed step-size stepper."},
      {"BoostOdeintDOS_Euler",
       "<j:absoluteToleranceScalar>1e-6</j:absoluteToleranceScalar>\n<j:maximumStepSize>1</j:maximumStepSize>",
       "absoluteToleranceScalar element used for an fixed step-size stepper."},
      {"BoostOdeintDOS_Euler", "<j:maximumStepSize>1</j:maximumStepSize>",
       "maximumStepSize element used for an fixed step-size stepper."},
  };
  for (const Case &c : cases)
    EXPECT_NE(errorOf([&] { read(c.element, span("0", "1", "1e-3") + "\n" + c.children); }).find(c.message),
              std::string::npos)
        << c.element << " " << c.children;

  for (const char *element :
       {"BoostOdeintDOS_RKDOPRI5", "BoostOdeintDOS_BulirschStoer", "BoostOdeintDOS_Euler", "BoostOdeintDOS_Rosenbrock4"}) {
    auto s = ballSystem();
    auto integ = read(element, span("0", "1", "1e-3") +
                                   "\n<j:initialState>[1;0;0]</j:initialState>\n<j:initialStepSize>1e-3</j:initialStepSize>");
    integ->setSystem(s.get());
    EXPECT_EQ(errorOf([&] { integ->integrate(); }), "BoostOdeintDOS:: size of z0 does not match, must be 2, but is 3")
        << element;
    EXPECT_TRUE(s->rows.empty());
    EXPECT_NE(errorOf([&] { read(element, span("0", "1", "1e-3") + "\n<j:initialStepSize>-1</j:initialStepSize>"); })
                  .find("initialStepSize must be ≥ 0, not -1"),
              std::string::npos)
        << element;
  }
}

// The Euler stepper's fixed step is its initialStepSize: without one (absent, or 0 read as the
// default) its default 1e-10 would take 1e10 steps per simulated second, so a span of more
// than 1e7 such steps is refused before any row with a message that names the steps and the
// setting; a step given in either way runs, and so does the default over a short span.
TEST_F(BoostOdeintTest, EulerWithoutAStepOfItsOwnIsRefused) {
  const std::string refusal = "(BoostOdeintDOS_Euler::debugInit): the fixed step of this stepper is its initialStepSize: "
                              "its default 1e-10 would take 20000000000 steps to the end time, more than 10000000; a "
                              "larger initialStepSize takes fewer";
  for (const std::string children : {"", "\n<j:initialStepSize>0</j:initialStepSize>"}) {
    auto s = oscillatorSystem();
    auto integ = read("BoostOdeintDOS_Euler", span("0", "2", "1e-2") + children);
    integ->setSystem(s.get());
    EXPECT_EQ(errorOf([&] { integ->integrate(); }), refusal) << children;
    EXPECT_TRUE(s->rows.empty());
  }
  auto s = oscillatorSystem();
  auto integ = read("BoostOdeintDOS_Euler", span("0", "2", "1e-2") + "\n<j:initialStepSize>1e-3</j:initialStepSize>");
  integ->setSystem(s.get());
  integ->integrate();
  EXPECT_EQ(s->rows.size(), 201u);
  auto inCode = std::make_unique<BoostOdeintDOS<Euler>>();
  auto s2 = oscillatorSystem();
  inCode->setSystem(s2.get());
  inCode->setEndTime(2);
  inCode->setPlotStepSize(1e-2);
  EXPECT_EQ(errorOf([&] { inCode->integrate(); }), refusal);
  inCode->setInitialStepSize(1e-3);
  inCode->integrate();
  EXPECT_EQ(s2->rows.size(), 201u);
  // 1e-6 s: 1e4 default steps, rows every 1e-7 s.
  auto s3 = oscillatorSystem();
  auto shortSpan = read("BoostOdeintDOS_Euler", span("0", "1e-6", "1e-7"));
  shortSpan->setSystem(s3.get());
  shortSpan->integrate();
  EXPECT_EQ(s3->rows.size(), 11u);
  EXPECT_NEAR(s3->getTime(), 1e-6, 1e-15);
}

// End times at or below zero end the loop: the bounds are relative to |tStop|.
TEST_F(BoostOdeintTest, NonPositiveEndTimesEnd) {
  for (double t1 : {0.0, -0.25}) {
    auto s = oscillatorSystem();
    auto integ = make<RKDOPRI5>(s.get(), t1, 0.01, 1e-8);
    integ->setStartTime(-1);
    integ->integrate();
    EXPECT_NEAR(s->getTime(), t1, 1e-15) << t1;
  }
}

} // namespace
