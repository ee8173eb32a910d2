// Explicit Euler on x' = A·x: the steps, the plotted steps and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/integrators/explicit_euler_integrator.h"
#include "integrator_test_util.h"

using namespace Jorvak;
using namespace integrator_test;
using jorvak_test::LinearStates;

namespace {

class ExplicitEulerTest : public IntegratorTest {
 protected:
  void SetUp() override {
    IntegratorTest::SetUp();
    s = oscillatorSystem();
    integ.setSystem(s.get());
  }
  std::unique_ptr<EventSystem> s;
  ExplicitEulerIntegrator integ;
};

TEST_F(ExplicitEulerTest, StepsAreTheEulerRuleAndEveryKthIsPlotted) {
  integ.setEndTime(1);
  integ.setPlotStepSize(0.01);
  integ.integrate();
  EXPECT_EQ(integ.getStepCount(), 1000);
  // Every tenth step's start, and the end time's row after the last step.
  ASSERT_EQ(s->rows.size(), 101u);
  // The time is t0 + k·h, not a running sum of h.
  EXPECT_EQ(s->getTime(), 1.0);
  // z <- (I + hA)·z, plotted at the start of steps 1, 11, 21, ...
  const double h = 0.001;
  std::vector<double> z{1, 0.5};
  for (int k = 0; k < 1000; ++k) {
    if (k % 10 == 0) {
      const auto &row = s->rows[k / 10];
      EXPECT_NEAR(row.t, k * h, 1e-12);
      EXPECT_NEAR(row.z[0], z[0], 1e-12) << k;
      EXPECT_NEAR(row.z[1], z[1], 1e-12) << k;
    }
    z = {z[0] + h * z[1], z[1] + h * (-2 * z[0] - 0.3 * z[1])};
  }
  EXPECT_NEAR(s->getState()(0), z[0], 1e-12);
  EXPECT_NEAR(s->getState()(1), z[1], 1e-12);
  EXPECT_EQ(s->rows.back().t, 1.0);
  EXPECT_EQ(s->rows.back().z, (std::vector<double>{s->getState()(0), s->getState()(1)}));
}

// Spans of whole steps, driven piecewise as a co-simulation step does: each call takes the
// steps of its span (no extra one for the rounding of t0 + k·h) and ends on the span's end.
TEST_F(ExplicitEulerTest, PiecewiseSpansOfWholeStepsTakeThoseSteps) {
  struct Case {
    double dt, piece;
    int pieces, stepsPerPiece;
  };
  for (const Case &c : {Case{0.01, 0.1, 10, 10}, Case{0.1, 0.3, 5, 3}, Case{1e-4, 0.01, 20, 100}}) {
    auto sys = oscillatorSystem();
    ExplicitEulerIntegrator euler;
    euler.setSystem(sys.get());
    euler.setStepSize(c.dt);
    euler.setEndTime(c.piece * c.pieces);
    euler.preIntegrate();
    for (int k = 1; k <= c.pieces; ++k) {
      euler.subIntegrate(k * c.piece);
      EXPECT_EQ(euler.getStepCount(), k * c.stepsPerPiece) << "dt " << c.dt << ", piece " << k;
      EXPECT_NEAR(sys->getTime(), k * c.piece, 1e-13) << "dt " << c.dt << ", piece " << k;
    }
    euler.postIntegrate();
  }
}

TEST_F(ExplicitEulerTest, DefaultPlotStepPlotsEveryStep) {
  integ.setEndTime(0.0105);
  integ.integrate();
  EXPECT_EQ(integ.getStepCount(), 11);
  EXPECT_EQ(s->rows.size(), 12u);
}

TEST_F(ExplicitEulerTest, NoStepWhenTheSpanIsEmpty) {
  integ.setStartTime(1);
  integ.setEndTime(1);
  integ.integrate();
  EXPECT_EQ(integ.getStepCount(), 0);
  // The start is the end: its row only.
  ASSERT_EQ(s->rows.size(), 1u);
  EXPECT_EQ(s->rows[0].t, 1.0);
}

TEST_F(ExplicitEulerTest, Refusals) {
  integ.setInitialState(talvix::Vec({1, 2, 3}));
  EXPECT_EQ(errorOf([&] { integ.integrate(); }),
            "(ExplicitEulerIntegrator::integrate): size of z0 does not match, must be 2, but is 3");
  integ.setInitialState(talvix::Vec());
  const double dt = integ.getStepSize();
  EXPECT_EQ(errorOf([&] { integ.setStepSize(0); }), "stepSize must be > 0, not 0");
  EXPECT_EQ(integ.getStepSize(), dt);
  EXPECT_TRUE(s->rows.empty());
}

} // namespace
