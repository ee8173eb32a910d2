// The system solver's settings around the constraint and impact solution (iteration limits,
// stopping, relaxation levels, the impact refusal of directNonlinear), the storage of the
// sparse G, the projections onto the constraints and the contact-matrix dump.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <boost/filesystem.hpp>

#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/constant_function.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/links/contact.h"
#include "kernel/links/generalized_friction.h"
#include "set_valued_systems.h"

using namespace Jorvak;
using namespace links_test;

namespace {

class ConstraintSolverTest : public WarningsTest {
 protected:
  int count(const std::string &text) const {
    const std::string w = warnings->str();
    int n = 0;
    for (size_t p = w.find(text); p != std::string::npos; p = w.find(text, p + 1)) ++n;
    return n;
  }
};

// Force directions x and (x + y)/√2, 45° apart: both carry the weight and G has
// off-diagonal entries, so the fixpoint and Gauss-Seidel sweeps need some dozens of
// iterations. The forces are (−m·g, √2·m·g).
Mat3xV slantedDirections() {
  Mat3xV D(2);
  D(0, 0) = 1;
  D(0, 1) = D(1, 1) = std::sqrt(0.5);
  return D;
}

TEST_F(ConstraintSolverTest, IterationLimitWarnsOrStops) {
  const struct {
    bool stop;
    const char *error;
  } cases[] = {{false, ""}, {true, "Maximum number of iterations reached in constraint solver"}};
  for (const auto &c : cases) {
    warnings->str("");
    Joint *j;
    auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, [&](DynamicSystemSolver &s) {
      s.setMaximumNumberOfIterations(0);
      s.setStopIfNoConvergence(c.stop);
    });
    EXPECT_EQ(errorOf([&] { sys->evalzd(); }), c.error);
    EXPECT_EQ(count("Iterations: 1\n"), 1);
    EXPECT_EQ(count("Error: no convergence in constraint solver (t=0).\n"), 1);
    EXPECT_EQ(count("Anyway, continuing integration...\n"), c.stop ? 0 : 1);
  }
}

// The held mass in lengths of l (its gravity 9.81·l, the unit's metres per second squared) at the
// default acceleration tolerance 1e-12: its forces and accelerations grow with l, and so do the
// round-offs of the residual the fixed point sums, beyond the tolerance between x1e2 and x1e4.
// There the run names the tolerance, the joint and the least value that serves, which then
// serves; where too few iterations leave the forces short of it, the run names the joint its
// forces leave unmet, at its line.
TEST_F(ConstraintSolverTest, AccelerationToleranceBelowTheRoundingIsSaid) {
  const std::string tolerance = "generalizedRelativeAccelerationTolerance 1e-12";
  const struct {
    double length;
    int iterations;
    bool converges, belowRounding;
  } cases[] = {{1, 10000, true, false}, {1e2, 10000, true, false}, {1e4, 10000, false, true},
               {1e4, 3, false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE("length x" + std::to_string(c.length) + ", " + std::to_string(c.iterations) + " iterations");
    warnings->str("");
    const auto scaled = [&](DynamicSystemSolver &s) {
      s.getJorvakEnvironment()->setAccelerationOfGravity(talvix::Vec3({0, -9.81 * c.length, 0}));
      s.setMaximumNumberOfIterations(c.iterations);
    };
    Joint *j;
    auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, scaled);
    sys->evalzd();
    EXPECT_EQ(count("Error: no convergence in constraint solver (t=0)"), c.converges ? 0 : 1) << warnings->str();
    EXPECT_EQ(count(tolerance), c.belowRounding ? 1 : 0) << warnings->str();
    // Given up for another reason, the run names the links it leaves unmet, once a run.
    const bool unmetSaid = !c.converges && !c.belowRounding;
    if (unmetSaid) sys->evalzd();
    EXPECT_EQ(count("do not meet the laws of " + j->getPath() + " within its iterations"), unmetSaid ? 1 : 0)
        << warnings->str();
    EXPECT_EQ(count("(At Jorvak element " + j->getPath() + ")"), c.converges ? 0 : 1) << warnings->str();
    if (!c.belowRounding) continue;
    EXPECT_EQ(count("the accelerations of " + j->getPath() + " at t=0 can meet"), 1) << warnings->str();
    const std::string least = "The least value that serves there is ";
    const std::string w = warnings->str();
    ASSERT_NE(w.find(least), std::string::npos) << w;
    const double serves = std::stod(w.substr(w.find(least) + least.size()));
    EXPECT_GT(serves, 1e-12);
    EXPECT_LT(serves, 1e-12 * c.length);  // a few round-offs of terms of 10·l
    warnings->str("");
    auto eased = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, [&](DynamicSystemSolver &s) {
      scaled(s);
      s.setGeneralizedRelativeAccelerationTolerance(serves);
    });
    eased->evalzd();
    EXPECT_EQ(count("no convergence"), 0) << warnings->str();
    EXPECT_NEAR(eased->getla()(0), -9.81 * c.length, 1e-12 * c.length);
  }
}

// At the start, where the system has a contact that may open, a solve that does not converge
// is refused, and the refusal names the tolerance where the rounding is what keeps it from
// converging: the held mass at lengths x1e4 beside a body resting on the floor.
TEST_F(ConstraintSolverTest, AToleranceBelowTheRoundingAtTheStartIsRefusedNamingIt) {
  Joint *j;
  auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, [](DynamicSystemSolver &s) {
    s.getJorvakEnvironment()->setAccelerationOfGravity(talvix::Vec3({0, -9.81e4, 0}));
    auto *floor = new Plane("Floor", jorvak_test::addFloorFrame(s));
    s.addContour(floor);
    auto *resting = new RigidBody("Resting");
    resting->setMass(1);
    resting->setInertiaTensor(unitInertia());
    resting->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongYAxis<talvix::VecV>));
    auto *point = new Point("P", resting->getFrameC());
    resting->addContour(point);
    s.addObject(resting);
    auto *c = new Contact("C");
    c->connect(floor, point);
    c->setNormalForceLaw(new UnilateralConstraint);
    s.addLink(c);
  });
  const std::string error = errorOf([&] { sys->evalzd(); });
  EXPECT_NE(error.find("The constraint solver did not converge at the start (t=0, 10001 iterations): "
                       "generalizedRelativeAccelerationTolerance 1e-12 is finer than the rounding of the "
                       "accelerations of " + j->getPath() + " at t=0 can meet"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("The least value that serves there is "), std::string::npos) << error;
}

// A run that went on past steps that did not converge ends with one warning that says so:
// how many steps, the first and last time, and the switch that stops at the first instead.
// A run whose every step converged says nothing.
TEST_F(ConstraintSolverTest, EndOfTheRunSaysHowManyStepsDidNotConverge) {
  const std::string summary = "The results are not valid where the constraints were not met: ";
  for (int limit : {0, 10000}) {
    warnings->str("");
    Joint *j;
    auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j,
                        [&](DynamicSystemSolver &s) { s.setMaximumNumberOfIterations(limit); });
    ExplicitEulerIntegrator euler;
    euler.setSystem(sys.get());
    euler.setStepSize(0.25);
    euler.setPlotStepSize(0.25);
    euler.setEndTime(0.5);
    euler.execute();
    if (limit > 0) {
      EXPECT_EQ(count(summary), 0) << warnings->str();
      continue;
    }
    EXPECT_EQ(count(summary), 1) << warnings->str();
    EXPECT_EQ(sys->getNonConvergence().steps, 2);
    EXPECT_EQ(count(summary + "2 steps from t = 0 to t = 0.25 did not converge"), 1) << warnings->str();
    EXPECT_EQ(count("Set stopIfNoConvergence to true (default false) to stop at the first such step.\n"), 1);
  }
}

// A run that ends early (here a failure after its steps, as a full disk at the end) gives the same
// one warning before the failure goes on to the caller; a later call says nothing more.
TEST_F(ConstraintSolverTest, EarlyEndSaysHowManyStepsDidNotConverge) {
  struct FailingAtTheEnd : ExplicitEulerIntegrator {
    void postIntegrate() override { throw std::runtime_error("the disk is full"); }
  };
  Joint *j;
  auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j,
                      [&](DynamicSystemSolver &s) { s.setMaximumNumberOfIterations(0); });
  FailingAtTheEnd euler;
  euler.setSystem(sys.get());
  euler.setStepSize(0.25);
  euler.setPlotStepSize(0.25);
  euler.setEndTime(0.5);
  EXPECT_EQ(errorOf([&] { euler.execute(); }), "the disk is full");
  const std::string summary = "The results are not valid where the constraints were not met: 2 steps from t = 0 to "
                              "t = 0.25 did not converge";
  EXPECT_EQ(count(summary), 1) << warnings->str();
  sys->warnOfNonConvergence();
  EXPECT_EQ(count(summary), 1) << warnings->str();
}

// The linear strategy is not counted: a limit of 0 passes without a message.
TEST_F(ConstraintSolverTest, DirectStrategyIsNotChecked) {
  Joint *j;
  auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::direct, j, [](DynamicSystemSolver &s) {
    s.setMaximumNumberOfIterations(0);
    s.setStopIfNoConvergence(true);
  });
  sys->evalzd();
  EXPECT_EQ(sys->getIterC(), 1);
  EXPECT_EQ(warnings->str(), "");
}

TEST_F(ConstraintSolverTest, DecreaseLevelsAndHighIterations) {
  Joint *j;
  auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, [](DynamicSystemSolver &s) {
    s.setDecreaseLevels(talvix::VecInt({5, 10}));
    s.setHighNumberOfIterations(12);
  });
  sys->evalzd();
  const int n = sys->getIterC();
  ASSERT_GT(n, 12);
  EXPECT_EQ(count("decreasing r-factors at iter = "), 2);
  EXPECT_EQ(count("decreasing r-factors at iter = 6\n"), 1);
  EXPECT_EQ(count("decreasing r-factors at iter = 11\n"), 1);
  EXPECT_EQ(count("high number of iterations in constraint solver: " + std::to_string(n) + "\n"), 1);
  EXPECT_NEAR(sys->evalla()(0), -9.81, 1e-8);
  EXPECT_NEAR(sys->evalla()(1), std::sqrt(2) * 9.81, 1e-8);
}

// Termination tests only after the thresholds and then after every sweep: the count is the
// first sweep above the last threshold at which the laws hold, never fewer sweeps.
TEST_F(ConstraintSolverTest, CheckTermLevelsDelayTheTest) {
  int every = 0;
  for (bool delayed : {false, true}) {
    Joint *j;
    auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::GaussSeidel, j, [&](DynamicSystemSolver &s) {
      if (delayed) s.setCheckTermLevels(talvix::VecInt({every + 20}));
    });
    sys->evalzd();
    if (!delayed)
      every = sys->getIterC();
    else
      EXPECT_EQ(sys->getIterC(), every + 21);
  }
  EXPECT_GT(every, 1);
}

// Every iterative strategy and the Newton matrix by differences reach the same forces.
TEST_F(ConstraintSolverTest, StrategiesAgreeOnCoupledDirections) {
  const struct {
    DynamicSystemSolver::Solver solver;
    bool numJac;
  } cases[] = {{DynamicSystemSolver::fixedpoint, false}, {DynamicSystemSolver::GaussSeidel, false},
               {DynamicSystemSolver::rootfinding, false}, {DynamicSystemSolver::rootfinding, true},
               {DynamicSystemSolver::direct, false},      {DynamicSystemSolver::directNonlinear, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(DynamicSystemSolver::solverName(c.solver) + (c.numJac ? " numJac" : ""));
    Joint *j;
    auto sys = heldMass(2, slantedDirections(), c.solver, j,
                        [&](DynamicSystemSolver &s) { s.setNumericalJacobian(c.numJac); });
    const talvix::Vec &zd = sys->evalzd();
    EXPECT_NEAR(sys->getla()(0), -2 * 9.81, 1e-8);
    EXPECT_NEAR(sys->getla()(1), 2 * std::sqrt(2) * 9.81, 1e-8);
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(zd(i), 0, 1e-8);
  }
}

TEST_F(ConstraintSolverTest, NonlinearImpactSolverFailsAtTheImpact) {
  Joint *j;
  auto sys = heldMass(1, xyDirections(), DynamicSystemSolver::direct, j,
                      [](DynamicSystemSolver &s) { s.setImpactSolver(DynamicSystemSolver::directNonlinear); });
  sys->setRootID(3);
  try {
    sys->DynamicSystemSolver::shift();
    FAIL() << "no error";
  } catch (const JorvakError &) {
    FAIL() << "the element's error instead of the plain one";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "impact solver of type nonlinear equation is not implemented!");
  }
}

// Every other impact solver locks the joint: the velocity into the joint is taken out.
TEST_F(ConstraintSolverTest, ImpactLocksTheJoint) {
  for (auto solver : {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::GaussSeidel,
                      DynamicSystemSolver::rootfinding, DynamicSystemSolver::direct}) {
    SCOPED_TRACE(DynamicSystemSolver::solverName(solver));
    Joint *j;
    auto sys = heldMass(2, xyDirections(), DynamicSystemSolver::direct, j,
                        [&](DynamicSystemSolver &s) { s.setImpactSolver(solver); });
    talvix::Vec &z = sys->getState();
    z(3) = 1.5;
    z(4) = -2;
    z(5) = 0.25;
    sys->resetUpToDate();
    sys->setRootID(3);
    sys->DynamicSystemSolver::shift();
    EXPECT_EQ(sys->getRootID(), 0);
    EXPECT_NEAR(z(3), 0, 1e-9);
    EXPECT_NEAR(z(4), 0, 1e-9);
    EXPECT_NEAR(z(5), 0.25, 1e-12);
    EXPECT_NEAR(sys->getLa()(0), -3, 1e-8);
    EXPECT_NEAR(sys->getLa()(1), 4, 1e-8);
  }
}

// A displaced pendulum is projected back onto its joint, positions to 1e-12 and the
// velocities along the joint to zero, in the metric of the mass matrix.
TEST_F(ConstraintSolverTest, ProjectionCloses) {
  for (bool fullUpdate : {false, true}) {
    Pendulum p = jointPendulum(DynamicSystemSolver::direct);
    talvix::Vec &z = p.sys->getState();
    z(0) += 0.01;
    z(1) -= 0.02;
    z(2) = 0.3;
    z(3) = 0.5;
    z(4) = 1;
    z(5) = -2;
    p.sys->resetUpToDate();
    EXPECT_TRUE(p.sys->positionDriftCompensationNeeded(1e-3));
    p.sys->projectGeneralizedPositions(3, fullUpdate);
    p.sys->projectGeneralizedVelocities(3);
    p.sys->resetUpToDate();
    EXPECT_FALSE(p.sys->positionDriftCompensationNeeded(1e-12));
    EXPECT_FALSE(p.sys->velocityDriftCompensationNeeded(1e-12));
    const double px = z(0) - 0.5 * std::cos(z(2)), py = z(1) - 0.5 * std::sin(z(2));
    EXPECT_LT(std::max(std::fabs(px), std::fabs(py)), 1e-12);
  }
  Pendulum p = jointPendulum(DynamicSystemSolver::direct);
  for (int mode : {0, 4})
    EXPECT_EQ(errorOf([&] { p.sys->projectGeneralizedPositions(mode); }), "Internal error");
  EXPECT_EQ(errorOf([&] { p.sys->projectGeneralizedVelocities(0); }), "Internal error");
}

// A drift within the projection's tolerance stays where the projection is asked only to meet
// it, and is taken to the rounding where asked (a passage's approach): the tolerance is in the
// model's lengths, so that in millimetres a drift of 1e-12 stood as a hundred times the drift
// the loop bore in metres, and turned a four-bar off its motion near its passage.
TEST_F(ConstraintSolverTest, ProjectionToTheRoundingTakesADriftWithinTheTolerance) {
  for (bool toRounding : {false, true}) {
    SCOPED_TRACE(toRounding ? "to the rounding" : "to the tolerance");
    Pendulum p = jointPendulum(DynamicSystemSolver::direct);
    p.sys->setProjectionTolerance(1e-6);
    talvix::Vec &z = p.sys->getState();
    z(2) = 0.3;
    z(0) = 0.5 * std::cos(z(2)) + 1e-8;
    z(1) = 0.5 * std::sin(z(2)) - 2e-8;
    p.sys->resetUpToDate();
    p.sys->projectGeneralizedPositions(3, true, toRounding);
    p.sys->resetUpToDate();
    const double px = z(0) - 0.5 * std::cos(z(2)), py = z(1) - 0.5 * std::sin(z(2));
    const double drift = std::max(std::fabs(px), std::fabs(py));
    if (toRounding)
      EXPECT_LT(drift, 1e-14);
    else
      EXPECT_GT(drift, 1e-9);
  }
}

// A state that left the finite numbers (a diverged step or projection) is refused by both
// projections, naming the links they project onto and the time: a NaN gap once counted as met.
TEST_F(ConstraintSolverTest, ProjectionsRefuseAStateThatIsNotFinite) {
  for (bool positions : {true, false}) {
    Pendulum p = jointPendulum(DynamicSystemSolver::direct);
    talvix::Vec &z = p.sys->getState();
    z(positions ? 2 : 5) = std::nan("");
    p.sys->resetUpToDate();
    const std::string error = errorOf([&] {
      if (positions)
        p.sys->projectGeneralizedPositions(2, false);
      else
        p.sys->projectGeneralizedVelocities(2);
    });
    const std::string kind = positions ? "positions" : "velocities";
    EXPECT_NE(error.find("The projection of the generalized " + kind + " at t = 0"), std::string::npos) << error;
    EXPECT_NE(error.find("\"" + p.joint->getPath() + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("not finite"), std::string::npos) << error;
  }
}

const char *const dumpTitles[] = {"constraint functions g",
                                  "mass matrix M",
                                  "generalized force vector h",
                                  "generalized force directions W",
                                  "generalized force directions V",
                                  "mass action matrix G",
                                  "vector wb",
                                  "constraint velocities gp",
                                  "non-holonomic part in gp; bc",
                                  "non-holonomic part in gp; bi",
                                  "Lagrange multipliers la",
                                  "Lagrange multipliers La"};

// A stop on non-convergence with dropContactInfo writes the twelve sections in order.
TEST_F(ConstraintSolverTest, DumpBeforeStopping) {
  Joint *j;
  auto sys = heldMass(1, slantedDirections(), DynamicSystemSolver::fixedpoint, j, [](DynamicSystemSolver &s) {
    s.setMaximumNumberOfIterations(3);
    s.setStopIfNoConvergence(true, true);
  });
  EXPECT_EQ(errorOf([&] { sys->evalzd(); }), "Maximum number of iterations reached in constraint solver");
  std::ifstream in("dump_matrices.asc");
  ASSERT_TRUE(in.good());
  std::string line;
  size_t next = 0;
  while (std::getline(in, line))
    if (next < std::size(dumpTitles) && line == dumpTitles[next]) ++next;
  EXPECT_EQ(next, std::size(dumpTitles));
}

// A dump file that cannot be written is named in a warning; nothing else happens.
TEST_F(ConstraintSolverTest, UnwritableDumpIsReported) {
  Joint *j;
  auto sys = heldMass(1, xyDirections(), DynamicSystemSolver::direct, j);
  boost::filesystem::create_directory("dump_matrices.asc");
  sys->dropContactMatrices();
  EXPECT_NE(warnings->str().find("'dump_matrices.asc'"), std::string::npos) << warnings->str();
}

// The sparse copy of G: the diagonal first in every row (also a zero one), then the other
// entries above 1e-16 in column order. With the size rule of a fill ratio the reserve can
// be too small once G fills up at the same size: it is reserved anew, never overrun.
TEST_F(ConstraintSolverTest, SparseGLayoutAndReserve) {
  for (bool checkSize : {true, false}) {
    SCOPED_TRACE(checkSize);
    Pendulum p = jointPendulum(DynamicSystemSolver::direct, [&](DynamicSystemSolver &s) {
      if (!checkSize) s.setLimitGSize(1);
    });
    talvix::Vec &z = p.sys->getState();
    for (double phi : {0.0, 0.3}) {
      z(2) = phi;
      p.sys->resetUpToDate();
      const talvix::SqrMat &G = p.sys->evalG();
      const talvix::SparseMat &Gs = p.sys->evalGs();
      const int *I = Gs.Ip(), *J = Gs.Jp();
      const int stored = phi == 0 ? 2 : 4;
      EXPECT_EQ(I[2], stored);
      EXPECT_GE(Gs.nonZeroElements(), stored);
      for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(J[I[i]], i);
        for (int q = I[i]; q < I[i + 1]; ++q) EXPECT_EQ(Gs()[q], G(i, J[q]));
      }
    }
  }
}

} // namespace

namespace {

// The event shift on a slider (m 1, v0 2) braked by set-valued Coulomb friction (μ 0.3,
// normal force 9.81): the integrator stops where the velocity reaches zero, at v0/(μ·N) =
// 0.6795786612 s; the shift makes the friction stick and the slider stays at rest at
// v0²/(2·μ·N) from there on.
TEST_F(ConstraintSolverTest, FrictionSticksAtTheStop) {
  const double mu = 0.3, N = 9.81, v0 = 2;
  auto sys = makeSystem();
  RigidBody *M = slider("M", 1, 0, v0);
  sys->addObject(M);
  auto *f = new GeneralizedFriction("F");
  f->setGeneralizedFrictionForceLaw(new PlanarCoulombFriction(mu));
  f->setGeneralizedFrictionImpactLaw(new PlanarCoulombImpact(mu));
  f->setGeneralizedNormalForceFunction(new ConstantFunction<double(double)>(N));
  f->connect(M);
  sys->addLink(f);
  jorvak_test::EventSystem *s = sys.get();
  sys->onShift = [s] { s->DynamicSystemSolver::shift(); };
  sys->initialize();
  jorvak_test::runDOPRI5(*sys, 1, 0.125, 1e-10);
  ASSERT_EQ(sys->shiftTimes.size(), 1u);
  EXPECT_NEAR(sys->shiftTimes[0], 0.6795786612, 1e-8);
  EXPECT_NEAR(sys->rows.back().z[1], 0, 1e-8);
  EXPECT_NEAR(sys->rows.back().z[0], v0 * v0 / (2 * mu * N), 1e-8);
}

} // namespace
