// The LSODI wrapper: the planar rod pendulum held by a joint in Cartesian coordinates in its
// three formulations against the state equations and DOPRI5, the tolerances it derives,
// the refusals, events, and the restarts after an event or close to a plot time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/links/contact.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "kernel/links/tests/set_valued_systems.h"

namespace {

using jorvak_test::errorOf;
using Jorvak::LSODIIntegrator;
using links_test::Pendulum;

// The rod's end P from the state (x, y, φ, ...): the joint's gap.
double endDrift(const std::vector<double> &z) {
  const double px = z[0] - 0.5 * std::cos(z[2]), py = z[1] - 0.5 * std::sin(z[2]);
  return std::max(std::fabs(px), std::fabs(py));
}

class LSODIIntegratorTest : public integrator_test::IntegratorTest {};

std::unique_ptr<LSODIIntegrator> lsodi(Jorvak::DynamicSystemSolver &sys, LSODIIntegrator::Formalism f,
                                       double end, double dt, double tol) {
  auto integrator = std::make_unique<LSODIIntegrator>();
  integrator->setSystem(&sys);
  integrator->setEndTime(end);
  integrator->setPlotStepSize(dt);
  integrator->setFormalism(f);
  integrator->setRelativeTolerance(tol);
  integrator->setAbsoluteTolerance(tol);
  return integrator;
}

const double kEnd = links_test::period / 2, kDt = kEnd / 40;

TEST_F(LSODIIntegratorTest, PendulumFormulationsAgreeWithTheStateEquationsAndKeepTheJoint) {
  Pendulum ref = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
  jorvak_test::runDOPRI5(*ref.sys, kEnd, kDt, 1e-11);
  ASSERT_EQ(ref.sys->rows.size(), 41u);

  struct Case {
    LSODIIntegrator::Formalism formalism;
    double agreement;  // positions against DOPRI5 on the state equations
    double drift;      // largest gap of the joint at the plot times
  };
  const Case cases[] = {{LSODIIntegrator::ODE, 1e-6, 1e-7},
                        {LSODIIntegrator::DAE2, 1e-6, 1e-6},
                        {LSODIIntegrator::GGL, 1e-6, 1e-8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formalism);
    Pendulum p = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
    auto integrator = lsodi(*p.sys, c.formalism, kEnd, kDt, 1e-9);
    integrator->integrate();
    ASSERT_EQ(p.sys->rows.size(), ref.sys->rows.size());
    double worst = 0, drift = 0;
    for (size_t k = 0; k < p.sys->rows.size(); ++k) {
      EXPECT_DOUBLE_EQ(p.sys->rows[k].t, ref.sys->rows[k].t);
      for (int i = 0; i < 3; ++i)
        worst = std::max(worst, std::fabs(p.sys->rows[k].z[i] - ref.sys->rows[k].z[i]));
      drift = std::max(drift, endDrift(p.sys->rows[k].z));
    }
    EXPECT_LT(worst, c.agreement);
    EXPECT_LT(drift, c.drift);
    // At the bottom the rod has turned by -π/2 from the horizontal start.
    EXPECT_NEAR(p.sys->rows.back().z[2], -M_PI, 1e-6);
    const int nz = p.sys->getzSize();
    EXPECT_EQ(integrator->getNeq(), c.formalism == LSODIIntegrator::ODE ? nz
                                    : c.formalism == LSODIIntegrator::DAE2 ? nz + 2
                                                                            : nz + 4);
  }
}

TEST_F(LSODIIntegratorTest, DefaultTolerancesLeaveTheConstraintForcesOutOfTheErrorTest) {
  struct Case {
    LSODIIntegrator::Formalism formalism;
    bool exclude;
    int aTolSize;
    bool algebraicExcluded;
  };
  // (The constraint forces of DAE2 are index-2 unknowns: in the error test they make the
  // code fail, hence the exclusion by default. Without it the state equations serve.)
  const Case cases[] = {{LSODIIntegrator::DAE2, true, 8, true},
                        {LSODIIntegrator::ODE, false, 1, false},
                        {LSODIIntegrator::ODE, true, 6, false}};
  for (const Case &c : cases) {
    Pendulum p = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
    LSODIIntegrator integrator;
    integrator.setSystem(p.sys.get());
    integrator.setEndTime(0.01);
    integrator.setPlotStepSize(0.01);
    integrator.setFormalism(c.formalism);
    integrator.setExcludeAlgebraicVariablesFromErrorTest(c.exclude);
    integrator.integrate();
    ASSERT_EQ(integrator.getAbsoluteTolerance().size(), c.aTolSize);
    EXPECT_EQ(integrator.getRelativeTolerance().size(), 1);
    EXPECT_EQ(integrator.getAbsoluteTolerance().e(0), 1e-6);
    if (c.algebraicExcluded) {
      EXPECT_EQ(integrator.getAbsoluteTolerance().e(5), 1e-6);
      EXPECT_EQ(integrator.getAbsoluteTolerance().e(6), 1e15);
      EXPECT_EQ(integrator.getAbsoluteTolerance().e(7), 1e15);
    }
  }
}

TEST_F(LSODIIntegratorTest, RefusesWhatItCannotIntegrateWithALocatedError) {
  Pendulum p = links_test::jointPendulum(Jorvak::DynamicSystemSolver::direct);
  {
    auto integrator = read<LSODIIntegrator>("LSODIIntegrator",
                                            integrator_test::span("0", "0.1", "0.01") +
                                                "\n<j:formalism>DAE2</j:formalism>");
    integrator->setSystem(p.sys.get());
    EXPECT_EQ(integrator->getFormalism(), LSODIIntegrator::unknown);  // unquoted: "AE"
    EXPECT_NE(errorOf([&] { integrator->integrate(); }).find("(LSODIIntegrator::integrate): formalism unknown"),
              std::string::npos);
    EXPECT_FALSE(Jorvak::odePackInUse);
  }
  {
    // Set in code a negative step limit is refused as the reader refuses it.
    auto integrator = read<LSODIIntegrator>("LSODIIntegrator", integrator_test::span("0", "0.1", "0.01"));
    EXPECT_EQ(errorOf([&] { integrator->setStepLimit(-1); }), "stepLimit must be ≥ 0, not -1");
  }
  {
    // A second ODEPACK integration while one runs.
    auto integrator = lsodi(*p.sys, LSODIIntegrator::ODE, 0.1, 0.01, 1e-6);
    Jorvak::odePackInUse = true;
    const std::string error = errorOf([&] { integrator->integrate(); });
    Jorvak::odePackInUse = false;
    EXPECT_NE(error.find("Only one integration with LSODARIntegrator, LSODKRIntegrator and LSODEIntegrator at a "
                         "time is possible."),
              std::string::npos)
        << error;
  }
  {
    auto integrator = lsodi(*p.sys, LSODIIntegrator::DAE2, 0.1, 0.01, 1e-6);
    integrator->setAbsoluteTolerance(talvix::Vec(3, talvix::INIT, 1e-6));
    EXPECT_NE(errorOf([&] { integrator->integrate(); })
                  .find("(LSODIIntegrator::integrate): size of aTol does not match, must be 8"),
              std::string::npos);
    EXPECT_FALSE(Jorvak::odePackInUse);
  }
}

// A block resting on the floor with Coulomb friction: counted at level 4 the contact has
// only its normal force, against a normal and a tangential velocity.
std::unique_ptr<jorvak_test::EventSystem> blockWithFriction() {
  auto s = std::make_unique<jorvak_test::EventSystem>("Block");
  talvix::Vec3 g;
  g(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(g);
  talvix::SqrMat3 turn;  // the plane's normal (its x axis) onto y
  turn(1, 0) = 1;
  turn(0, 1) = -1;
  turn(2, 2) = 1;
  auto *F = new Jorvak::FixedRelativeFrame("F", talvix::Vec3(), turn);
  s->addFrame(F);
  auto *floor = new Jorvak::Plane("Floor", F);
  s->addContour(floor);
  Jorvak::RigidBody *b = links_test::freeMass("B", 1, talvix::Vec(3, talvix::INIT, 0.), talvix::Vec(3, talvix::INIT, 0.));
  auto *p = new Jorvak::Point("P", b->getFrameC());
  b->addContour(p);
  s->addObject(b);
  auto *c = new Jorvak::Contact("Contact");
  c->connect(p, floor);
  c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
  c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0));
  c->setTangentialForceLaw(new Jorvak::PlanarCoulombFriction(0.3));
  s->addLink(c);
  s->initialize();
  return s;
}

// Constraint forces and velocity constraints of unequal numbers cannot be written in the
// DAE2 or GGL form: refused before anything runs (the ODE form has no such condition).
TEST_F(LSODIIntegratorTest, RefusesUnequalConstraintSizes) {
  for (auto f : {LSODIIntegrator::DAE2, LSODIIntegrator::GGL}) {
    SCOPED_TRACE(f);
    auto block = blockWithFriction();
    block->calclaSize(4);
    ASSERT_NE(block->getgdSize(), block->getlaSize());
    auto integrator = lsodi(*block, f, 0.1, 0.01, 1e-6);
    const std::string error = errorOf([&] { integrator->integrate(); });
    EXPECT_NE(error.find("(LSODIIntegrator::integrate): the formalism "), std::string::npos) << error;
    EXPECT_NE(error.find("needs as many constraint forces as velocity constraints (nla = " +
                         std::to_string(block->getlaSize()) + ", ngd = " + std::to_string(block->getgdSize()) +
                         ")"),
              std::string::npos)
        << error;
    EXPECT_FALSE(Jorvak::odePackInUse);
  }
}

// GGL on a block resting on the floor with friction: two velocity constraints (normal and
// tangential) but one position constraint, so W·mu takes W of the position constraints (the
// forces counted at level 5). The block stays where it is.
TEST_F(LSODIIntegratorTest, GGLWithFewerPositionThanVelocityConstraints) {
  auto block = blockWithFriction();
  auto integrator = lsodi(*block, LSODIIntegrator::GGL, 0.2, 0.05, 1e-8);
  integrator->integrate();
  ASSERT_NE(block->getgSize(), block->getgdSize());
  EXPECT_EQ(integrator->getNeq(), block->getzSize() + block->getgdSize() + block->getgSize());
  ASSERT_EQ(block->rows.size(), 5u);
  for (double v : block->rows.back().z) EXPECT_NEAR(v, 0.0, 1e-9);
}

// Two balls dropped from 1 m and 2 m that stay on the floor: each impact closes a contact,
// and a constraint force joins the unknowns of the DAE2 form (4, then 5, then 6 unknowns).
// The storage, the initial derivative, the tolerances and the work arrays grow with them.
TEST_F(LSODIIntegratorTest, UnknownsThatGrowAtAnEventGetRoomAtTheRestart) {
  auto balls = jorvak_test::ballsOnFloor(2, 1.0, 0.0);
  LSODIIntegrator integrator;
  std::vector<int> sizes;
  balls->onShift = [&] {
    balls->DynamicSystemSolver::shift();
    sizes.push_back(balls->getzSize() + balls->getlaSize());
  };
  integrator.setSystem(balls.get());
  integrator.setEndTime(1.0);
  integrator.setPlotStepSize(0.1);
  integrator.setFormalism(LSODIIntegrator::DAE2);
  integrator.setInitialState(talvix::Vec({1.0, 2.0, 0.0, 0.0}));
  integrator.setAbsoluteTolerance(1e-9);
  integrator.setRelativeTolerance(1e-9);
  integrator.integrate();
  ASSERT_EQ(balls->shiftTimes.size(), 2u);
  EXPECT_NEAR(balls->shiftTimes[0], std::sqrt(2.0 / 9.81), 1e-7);
  EXPECT_NEAR(balls->shiftTimes[1], std::sqrt(4.0 / 9.81), 1e-7);
  EXPECT_EQ(sizes, (std::vector<int>{5, 6}));
  EXPECT_EQ(integrator.getNeq(), 6);
  // At rest on the floor.
  for (double v : balls->rows.back().z) EXPECT_NEAR(v, 0.0, 1e-7);
  const talvix::Vec &aTol = integrator.getAbsoluteTolerance();
  ASSERT_EQ(aTol.size(), 6);
  EXPECT_EQ(aTol.e(3), 1e-9);
  EXPECT_EQ(aTol.e(4), 1e15);
  EXPECT_EQ(aTol.e(5), 1e15);
}

// After an event the code restarts from the system's time; when the next plot time lies
// within rounding distance of it, the code gets a later output time it accepts.
TEST_F(LSODIIntegratorTest, RestartNextToAPlotTimeGoesOn) {
  auto ball = jorvak_test::ballsOnFloor(1, 1.0, 0.5);
  ball->onShift = [&] {
    ball->DynamicSystemSolver::shift();
    ball->setTime(std::nextafter(0.5, 0.0));  // just below the grid time 0.5
  };
  auto integrator = lsodi(*ball, LSODIIntegrator::ODE, 0.6, 0.1, 1e-8);
  integrator->integrate();
  ASSERT_GE(ball->shiftTimes.size(), 1u);
  ASSERT_FALSE(ball->rows.empty());
  EXPECT_NEAR(ball->rows.back().t, 0.6, 1e-12);
  // The grid time 0.5 is shown once, after the restart.
  int at05 = 0;
  for (const auto &row : ball->rows) at05 += std::fabs(row.t - 0.5) < 1e-12;
  EXPECT_EQ(at05, 1);
}

// The bouncing balls: the events of the state equations under LSODI agree with DOPRI5.
TEST_F(LSODIIntegratorTest, EventsAgreeWithDopri5) {
  auto ref = jorvak_test::ballsOnFloor(1, 1.0, 0.5);
  jorvak_test::runDOPRI5(*ref, 1.5, 0.01, 1e-10);
  auto balls = jorvak_test::ballsOnFloor(1, 1.0, 0.5);
  auto integrator = lsodi(*balls, LSODIIntegrator::ODE, 1.5, 0.01, 1e-10);
  integrator->setRootFindingAccuracy(1e-12);
  integrator->integrate();
  ASSERT_EQ(balls->shiftTimes.size(), ref->shiftTimes.size());
  ASSERT_GT(balls->shiftTimes.size(), 0u);
  for (size_t k = 0; k < balls->shiftTimes.size(); ++k)
    EXPECT_NEAR(balls->shiftTimes[k], ref->shiftTimes[k], 1e-7) << k;
}

} // namespace
