// The DASPK integrator on a planar rod pendulum in Cartesian coordinates (x, y, φ) held at
// its end by a joint with bilateral laws: the four formulations agree with the plain state
// equations and keep the constraint; the refusals of integrate.

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/daspk_integrator.h"
#include "kernel/links/tests/set_valued_systems.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"

namespace {

using Jorvak::DASPKIntegrator;
using Jorvak::DynamicSystemSolver;

// The rod's end P from the state (x, y, φ, ...): the joint's relative position.
double endDrift(const std::vector<double> &z) {
  const double px = z[0] - 0.5 * std::cos(z[2]), py = z[1] - 0.5 * std::sin(z[2]);
  return std::max(std::fabs(px), std::fabs(py));
}

links_test::Pendulum run(DASPKIntegrator::Formalism f, double tol, bool exclude = true) {
  links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
  DASPKIntegrator integrator;
  integrator.setSystem(p.sys.get());
  integrator.setEndTime(1.0);
  integrator.setPlotStepSize(0.1);
  integrator.setFormalism(f);
  integrator.setExcludeAlgebraicVariablesFromErrorTest(exclude);
  integrator.setAbsoluteTolerance(tol);
  integrator.setRelativeTolerance(tol);
  integrator.integrate();
  return p;
}

TEST(DaspkIntegrator, FormulationsAgreeWithTheStateEquationsAndKeepTheConstraint) {
  const links_test::Pendulum ode = run(DASPKIntegrator::ODE, 1e-10);
  ASSERT_EQ(ode.sys->rows.size(), 11u);
  struct Case {
    DASPKIntegrator::Formalism f;
    const char *name;
    double agreement, drift;
    bool exclude;
  };
  for (const Case &c : {Case{DASPKIntegrator::ODE, "ODE", 1e-6, 1e-6, true},
                        Case{DASPKIntegrator::DAE1, "DAE1", 1e-5, 1e-5, true},
                        Case{DASPKIntegrator::DAE2, "DAE2", 1e-5, 1e-6, true},
                        // Index 1: the forces may stay in the error test (not so for index 2).
                        Case{DASPKIntegrator::DAE1, "DAE1, forces in the error test", 1e-5, 1e-5, false},
                        Case{DASPKIntegrator::GGL, "GGL", 1e-5, 1e-9, true}}) {
    SCOPED_TRACE(c.name);
    const links_test::Pendulum p = run(c.f, 1e-8, c.exclude);
    ASSERT_EQ(p.sys->rows.size(), ode.sys->rows.size());
    double diff = 0, drift = 0;
    for (size_t k = 0; k < p.sys->rows.size(); ++k) {
      const auto &z = p.sys->rows[k].z;
      EXPECT_EQ(p.sys->rows[k].t, ode.sys->rows[k].t);
      for (int i = 0; i < 6; ++i) diff = std::max(diff, std::fabs(z[i] - ode.sys->rows[k].z[i]));
      drift = std::max(drift, endDrift(z));
    }
    EXPECT_LT(diff, c.agreement);
    EXPECT_LT(drift, c.drift);
    // The rod swings through: after one second it has passed the bottom.
    EXPECT_LT(p.sys->rows.back().z[2], -M_PI / 2);
  }
}

TEST(DaspkIntegrator, RefusesUnknownFormalismAndMismatchedTolerances) {
  {
    links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
    DASPKIntegrator integrator;
    integrator.setSystem(p.sys.get());
    integrator.setFormalism(DASPKIntegrator::unknown);
    EXPECT_EQ(jorvak_test::errorOf([&] { integrator.integrate(); }), "(DASPKIntegrator::integrate): formalism unknown");
  }
  {
    links_test::Pendulum p = links_test::jointPendulum(DynamicSystemSolver::direct);
    DASPKIntegrator integrator;
    integrator.setSystem(p.sys.get());
    integrator.setAbsoluteTolerance(talvix::Vec(3, talvix::INIT, 1e-6));
    EXPECT_EQ(jorvak_test::errorOf([&] { integrator.integrate(); }),
              "(DASPKIntegrator::integrate): size of aTol does not match, must be 8");
    integrator.setAbsoluteTolerance(talvix::Vec(8, talvix::INIT, 1e-6));
    EXPECT_EQ(jorvak_test::errorOf([&] { integrator.integrate(); }),
              "(DASPKIntegrator::integrate): size of rTol does not match aTol, must be 8");
  }
}

class DaspkEvents : public integrator_test::IntegratorTest {};

// Events on the code's interpolation: the ball's impacts, and a crossing inside the last
// step, which passes the end time (IDID 3): the interpolation belongs to that step's end.
TEST_F(DaspkEvents, LocatedInsideTheStepJustTaken) {
  auto *ball = new jorvak_test::BouncingBall("B", 1.0, 0.5);
  auto s = makeSystem(ball);
  s->onShift = [ball] { ball->bounce(); };
  DASPKIntegrator integrator;
  integrator.setSystem(s.get());
  integrator.setEndTime(1.0);
  integrator.setPlotStepSize(0.01);
  integrator.setFormalism(DASPKIntegrator::ODE);
  integrator.setAbsoluteTolerance(1e-9);
  integrator.setRelativeTolerance(1e-9);
  integrator.integrate();
  const double t1 = std::sqrt(2.0 / 9.81), v1 = 0.5 * 9.81 * t1;
  ASSERT_EQ(s->shiftTimes.size(), 2u);
  EXPECT_NEAR(s->shiftTimes[0], t1, 1e-7);
  EXPECT_NEAR(s->shiftTimes[1], t1 + 2 * v1 / 9.81, 1e-7);

  for (double level : {0.95, 0.999}) {
    auto c = makeSystem(new jorvak_test::LevelCrossing("L", level));
    DASPKIntegrator crossing;
    crossing.setSystem(c.get());
    crossing.setEndTime(1.0);
    crossing.setPlotStepSize(0.5);
    crossing.setFormalism(DASPKIntegrator::ODE);
    crossing.integrate();
    ASSERT_EQ(c->shiftTimes.size(), 1u);
    EXPECT_NEAR(c->shiftTimes[0], level, 1e-9);
  }
}

// A set-valued link whose constraint forces and velocity constraints differ in number.
class MismatchedConstraint : public jorvak_test::PlainLink {
 public:
  MismatchedConstraint() : PlainLink("M") {}
  bool isSetValued() const override { return true; }
  bool isActive() const override { return true; }
  void calclaSize(int) override { laSize = 2; }
  void calcgSize(int) override { gSize = 1; }
  void calcgdSize(int) override { gdSize = 1; }
};

TEST_F(DaspkEvents, RefusesFormulationsWhoseConstraintSizesDiffer) {
  for (auto f : {DASPKIntegrator::DAE2, DASPKIntegrator::GGL}) {
    talvix::SqrMat A(1);
    auto s = makeSystem(new jorvak_test::LinearStates("X", A, talvix::Vec({1.0})), new MismatchedConstraint);
    DASPKIntegrator integrator;
    integrator.setSystem(s.get());
    integrator.setFormalism(f);
    EXPECT_EQ(jorvak_test::errorOf([&] { integrator.integrate(); }),
              std::string("(DASPKIntegrator::integrate): formalism ") + (f == DASPKIntegrator::DAE2 ? "DAE2" : "GGL") +
                  " needs as many constraint forces (2) as velocity constraints (1)");
    EXPECT_TRUE(s->rows.empty()) << "refused before the first row";
  }
}

// Two balls dropped from 1 m and 2 m that stay on the floor: each impact closes a contact,
// and a constraint force joins the unknowns of the DAE2 form (4, then 5, then 6). The
// state storage, the derivative, the tolerances and the work arrays grow with them.
TEST_F(DaspkEvents, UnknownsThatGrowAtAnEventGetRoomAtTheRestart) {
  for (bool vectorTolerance : {false, true}) {
    SCOPED_TRACE(vectorTolerance ? "vector tolerances" : "scalar tolerances");
    auto balls = jorvak_test::ballsOnFloor(2, 1.0, 0.0);
    DASPKIntegrator integrator;
    std::vector<int> sizes;
    balls->onShift = [&] {
      balls->DynamicSystemSolver::shift();
      sizes.push_back(balls->getzSize() + balls->getlaSize());
    };
    integrator.setSystem(balls.get());
    integrator.setEndTime(1.0);
    integrator.setPlotStepSize(0.1);
    integrator.setFormalism(DASPKIntegrator::DAE2);
    integrator.setInitialState(talvix::Vec({1.0, 2.0, 0.0, 0.0}));
    // Vector tolerances are given for the unknowns counted at the start (all contacts).
    const int n0 = vectorTolerance ? 6 : 1;
    integrator.setAbsoluteTolerance(talvix::Vec(n0, talvix::INIT, 1e-9));
    integrator.setRelativeTolerance(talvix::Vec(n0, talvix::INIT, 1e-9));
    integrator.integrate();
    ASSERT_EQ(balls->shiftTimes.size(), 2u);
    EXPECT_NEAR(balls->shiftTimes[0], std::sqrt(2.0 / 9.81), 1e-7);
    EXPECT_NEAR(balls->shiftTimes[1], std::sqrt(4.0 / 9.81), 1e-7);
    EXPECT_EQ(sizes, (std::vector<int>{5, 6}));
    EXPECT_EQ(integrator.getSize(), 6);
    EXPECT_NEAR(balls->rows.back().t, 1.0, 1e-12);
    for (double v : balls->rows.back().z) EXPECT_NEAR(v, 0.0, 1e-7);  // at rest on the floor
  }
}

TEST_F(DaspkEvents, XMLSettings) {
  const std::string times = "<j:startTime>0</j:startTime><j:endTime>2</j:endTime><j:plotStepSize>0.1</j:plotStepSize>";
  DASPKIntegrator i;
  i.initializeUsingXML(parse("<j:DASPKIntegrator @J@>" + times +
                             "<j:absoluteTolerance>[1;2]</j:absoluteTolerance>"
                             "<j:absoluteToleranceScalar>1e-7</j:absoluteToleranceScalar>"
                             "<j:relativeTolerance>[3;4]</j:relativeTolerance>"
                             "<j:formalism>\"GGL\"</j:formalism>"
                             "<j:excludeAlgebraicVariablesFromErrorTest>0</j:excludeAlgebraicVariablesFromErrorTest>"
                             "</j:DASPKIntegrator>"));
  EXPECT_EQ(i.getFormalism(), DASPKIntegrator::GGL);
  EXPECT_FALSE(i.getExcludeAlgebraicVariablesFromErrorTest());
  ASSERT_EQ(i.getAbsoluteTolerance().size(), 1);  // the scalar form wins
  EXPECT_EQ(i.getAbsoluteTolerance().e(0), 1e-7);
  ASSERT_EQ(i.getRelativeTolerance().size(), 2);
  EXPECT_EQ(i.getRelativeTolerance().e(1), 4.0);

  // Without quotes the first and last letters go: an unknown formalism, refused by integrate.
  DASPKIntegrator unquoted;
  unquoted.initializeUsingXML(
      parse("<j:DASPKIntegrator @J@>" + times + "<j:formalism>DAE2</j:formalism></j:DASPKIntegrator>", "u.xml"));
  EXPECT_EQ(unquoted.getFormalism(), DASPKIntegrator::unknown);
  auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
  unquoted.setSystem(s.get());
  EXPECT_EQ(jorvak_test::errorOf([&] { unquoted.integrate(); }), "(DASPKIntegrator::integrate): formalism unknown");

  DASPKIntegrator tooShort;
  EXPECT_NE(jorvak_test::errorOf([&] {
              tooShort.initializeUsingXML(parse(
                  "<j:DASPKIntegrator @J@>" + times + "<j:formalism>D</j:formalism></j:DASPKIntegrator>", "s.xml"));
            }).find("formalism must be a quoted string, not 'D'"),
            std::string::npos);

  DASPKIntegrator bad;
  EXPECT_NE(jorvak_test::errorOf([&] {
              bad.initializeUsingXML(parse("<j:DASPKIntegrator @J@>" + times +
                                               "<j:excludeAlgebraicVariablesFromErrorTest>yes"
                                               "</j:excludeAlgebraicVariablesFromErrorTest></j:DASPKIntegrator>",
                                           "b.xml"));
            }),
            "");
}

// A run inside a run is refused with the guard's text; the guard is free afterwards.
TEST_F(DaspkEvents, SecondIntegrationAtATimeIsRefused) {
  auto *ball = new jorvak_test::BouncingBall("B", 1.0, 0.5);
  auto s = makeSystem(ball);
  DASPKIntegrator outer, inner;
  outer.setSystem(s.get());
  outer.setEndTime(0.5);
  outer.setPlotStepSize(0.1);
  outer.setFormalism(DASPKIntegrator::ODE);
  auto s2 = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
  inner.setSystem(s2.get());
  inner.setFormalism(DASPKIntegrator::ODE);
  s->onShift = [&] { inner.integrate(); };
  EXPECT_EQ(jorvak_test::errorOf([&] { outer.integrate(); }),
            "Only one integration with DASPKIntegrator at a time is possible.");
  EXPECT_TRUE(s2->rows.empty());
  s->onShift = [ball] { ball->bounce(); };
  EXPECT_NO_THROW(inner.integrate());
}

// Plot rows allocate nothing: a run with ten times the rows allocates as much.
TEST_F(DaspkEvents, PlotRowsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto s = quietRotation3();
  auto rows = [&](double dt) {
    DASPKIntegrator integrator;
    integrator.setSystem(s.get());
    integrator.setEndTime(1);
    integrator.setPlotStepSize(dt);
    return jorvak_test::allocationsOf([&] { integrator.integrate(); });
  };
  rows(0.1);
  EXPECT_EQ(rows(0.01), rows(0.1));
}

} // namespace
