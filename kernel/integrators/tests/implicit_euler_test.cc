// Implicit Euler on x' = A·x (full form) and on a point mass (reduced form); the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/integrators/implicit_euler_integrator.h"
#include "integrator_test_util.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

class ImplicitEulerTest : public IntegratorTest {};

// Each step solves (I - hA)·z_new = z_old; steps 1, 11, 21, ... are plotted.
TEST_F(ImplicitEulerTest, FullFormSolvesTheBackwardEulerStep) {
  auto s = oscillatorSystem();
  ImplicitEulerIntegrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(1);
  integ.setPlotStepSize(0.01);
  integ.integrate();
  EXPECT_EQ(integ.getStepCount(), 1000);
  // Every tenth step's start, and the end time's row after the last step.
  ASSERT_EQ(s->rows.size(), 101u);
  EXPECT_EQ(s->rows.back().t, 1.0);
  const double h = 0.001;
  // (I - hA) = [[1, -h], [2h, 1 + 0.3h]]
  const double a = 1, b = -h, c = 2 * h, d = 1 + 0.3 * h, det = a * d - b * c;
  std::vector<double> z{1, 0.5};
  for (int k = 0; k < 1000; ++k) {
    if (k % 10 == 0) {
      EXPECT_NEAR(s->rows[k / 10].z[0], z[0], 1e-8) << k;
      EXPECT_NEAR(s->rows[k / 10].z[1], z[1], 1e-8) << k;
    }
    z = {(d * z[0] - b * z[1]) / det, (a * z[1] - c * z[0]) / det};
  }
  EXPECT_NEAR(s->getState()(0), z[0], 1e-8);
  EXPECT_NEAR(s->getState()(1), z[1], 1e-8);
}

// A point mass: q' = u, so one reduced step gives q_new = q_old + h·u_new exactly.
TEST_F(ImplicitEulerTest, ReducedFormBuildsPositionsFromTheNewVelocities) {
  auto s = fallingPointSystem();
  ImplicitEulerIntegrator integ;
  integ.setSystem(s.get());
  integ.setReducedForm(true);
  integ.setStepSize(0.01);
  integ.setEndTime(0.01);
  integ.setInitialState(talvix::Vec({0, 1, 0, 1, 2, 0}));
  integ.integrate();
  EXPECT_EQ(integ.getStepCount(), 1);
  const talvix::Vec &z = s->getState();
  EXPECT_NEAR(z(3), 1, 1e-12);
  EXPECT_NEAR(z(4), 2 - 0.0981, 1e-10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(z(i), (i == 1 ? 1.0 : 0.0) + 0.01 * z(3 + i)) << i;
}

TEST_F(ImplicitEulerTest, Refusals) {
  // The reduced form needs as many velocities as positions.
  auto uneven = std::make_unique<EventSystem>("TS");
  uneven->addObject(new jorvak_test::SizedObject("O", 2, 1));
  uneven->initialize();
  ImplicitEulerIntegrator integ;
  integ.setSystem(uneven.get());
  integ.setReducedForm(true);
  EXPECT_EQ(errorOf([&] { integ.integrate(); }),
            "(ImplicitEulerIntegrator::preIntegrate): the reduced form needs as many generalized velocities as "
            "positions, not 1 velocities and 2 positions");
  EXPECT_TRUE(uneven->rows.empty());

  talvix::SqrMat A(1);
  A(0, 0) = std::numeric_limits<double>::quiet_NaN();
  talvix::Vec x0(1);
  x0(0) = 1;
  auto s = makeSystem(new jorvak_test::LinearStates("X", A, x0));
  integ.setSystem(s.get());
  integ.setReducedForm(false);
  integ.setInitialState(talvix::Vec({1, 2}));
  EXPECT_EQ(errorOf([&] { integ.integrate(); }),
            "(ImplicitEulerIntegrator::integrate): size of z0 does not match, must be 1, but is 2");
  EXPECT_TRUE(s->rows.empty());
  integ.setInitialState(talvix::Vec());
  // The system refuses the derivative that is not a number before the Newton iteration can.
  EXPECT_EQ(errorOf([&] { integ.integrate(); }),
            "(DynamicSystemSolver::evalzd): the state derivative is not finite at t = 0.001: zd(0) = nan, entry x 0 "
            "of /Link[X] (a mass, a force or a setting that is not finite?)");
}

// x' = −1 where x > 0, +1 elsewhere: a rate that jumps at x = 0, which the step that would take x
// across it cannot meet (each side's root lies on the other side).
class SignRate : public jorvak_test::PlainLink {
 public:
  explicit SignRate(double x0) : PlainLink("Sign") { setx0(talvix::Vec({x0})); }
  void calcxSize() override { xSize = 1; }
  void updatexd() override { xd.e(0) = x.e(0) > 0 ? -1 : 1; }
};

// A step whose Newton iteration finds no state stops at the step's start, saying how the
// iteration ended, at which entry of the state and what to set. Before, it said only
// "computation of new state failed!", with no time and no element.
TEST_F(ImplicitEulerTest, AStepWithoutASolutionStopsSayingWhenWhereAndWhatToSet) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced form" : "full form");
    auto s = makeSystem(new SignRate(1.5e-4));
    ImplicitEulerIntegrator integ;
    integ.setSystem(s.get());
    integ.setReducedForm(reduced);
    integ.setStepSize(1e-4);
    integ.setEndTime(1e-3);
    integ.setPlotStepSize(1e-4);
    try {
      integ.integrate();
      ADD_FAILURE() << "ran through";
    } catch (const IntegrationFailure &e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Integrator ImplicitEuler stopped: its Newton iteration found no state for the step from "
                           "t = 0.0001 to 0.0002 (",
                           0),
                0u)
          << text;
      EXPECT_NE(text.find("the largest at entry x 0 of /Link[Sign]); the integration reached t = 0.0001; a smaller "
                          "stepSize may let the iteration converge"),
                std::string::npos)
          << text;
    }
  }
}

TEST_F(ImplicitEulerTest, ReducedFormText) {
  for (const char *text : {"1", "true", "0", "false"})
    EXPECT_NO_THROW(read("ImplicitEulerIntegrator", span("0", "1", "1e-3") + "\n<j:stepSize>1e-3</j:stepSize>" +
                                                         "\n<j:reducedForm>" + text + "</j:reducedForm>"))
      << text;
  EXPECT_THROW(read("ImplicitEulerIntegrator", span("0", "1", "1e-3") + "\n<j:reducedForm>yes</j:reducedForm>"),
               Plexary::DOMEvalException);
}

} // namespace
