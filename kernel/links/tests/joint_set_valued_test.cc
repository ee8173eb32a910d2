// Joints with set-valued laws under every constraint solver of the system solver: the rod
// pendulum against the same rod in its one generalized coordinate, the joint force, drift
// and energy, the hanging mass, and the joint's share of the iterations by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/constraints/joint_constraint.h"
#include "set_valued_systems.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Mat3xV;
using talvix::Vec;
using talvix::Vec3;

namespace {

// Kinetic plus potential energy of the rod from the state (x, y, φ, ẋ, ẏ, ω).
double energy(const std::vector<double> &z) {
  return 0.5 * (z[3] * z[3] + z[4] * z[4]) + 0.5 / 12 * z[5] * z[5] + gravity * z[1];
}

// The rod's end P from the state (x, y, φ, ...): the joint's relative position.
double endDrift(const std::vector<double> &z) {
  const double px = z[0] - 0.5 * std::cos(z[2]), py = z[1] - 0.5 * std::sin(z[2]);
  return std::max(std::fabs(px), std::fabs(py));
}

class JointSetValuedTest : public WarningsTest {};

const DynamicSystemSolver::Solver allSolvers[] = {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::GaussSeidel,
                                                  DynamicSystemSolver::rootfinding, DynamicSystemSolver::direct,
                                                  DynamicSystemSolver::directNonlinear};

// The pendulum three ways (joint, joint constraint, generalized coordinate): every solver agrees with the generalized coordinate to 1e-6 rad
// over half a period, reaches −π there, keeps the joint closed and the energy constant, and
// carries (0, m·g + m·ω²·L/2) = (0, 24.525) N at the bottom.
TEST_F(JointSetValuedTest, PendulumAgreesWithGeneralizedCoordinate) {
  const double end = period / 2, dt = end / 40;
  Pendulum ref = minimalPendulum();
  jorvak_test::runDOPRI5(*ref.sys, end, dt, 1e-10);
  ASSERT_EQ(ref.sys->rows.size(), 41u);
  EXPECT_NEAR(ref.sys->rows.back().z[0], -M_PI, 1e-6);

  // The reaction at the end from the equations of motion of the generalized coordinate:
  // the body's own inverse-kinetics joint, locking all six directions at P.
  {
    FixedRelativeFrame *end;
    Pendulum ik = rodSystem(end);
    ik.rod->setFrameForKinematics(end);
    ik.rod->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    ik.sys->addObject(ik.rod);
    ik.sys->setInverseKinetics(true);
    ik.sys->initialize();
    ik.sys->getState()(0) = ref.sys->rows[20].z[0];
    ik.sys->getState()(1) = ref.sys->rows[20].z[1];
    ik.sys->resetUpToDate();
    ik.sys->updatelaInverseKinetics();
    ASSERT_NE(ik.rod->getJoint(), nullptr);
    EXPECT_EQ(ik.rod->getJoint()->getFrame(1), ik.rod->getFrameForKinematics());
    const Vec &force = ik.rod->getJoint()->getla();
    ASSERT_EQ(force.size(), 6);
    EXPECT_NEAR(force(0), 0, 1e-4);
    EXPECT_NEAR(force(1), 24.525, 1e-4);
    for (int i = 2; i < 6; ++i) EXPECT_NEAR(force(i), 0, 1e-4) << i;
  }

  // The loop closed by a joint constraint: the rod translates in the axes of a massless
  // turning body (the one coordinate); the reaction comes from the inverse-kinetics joint the
  // constraint creates.
  {
    FixedRelativeFrame *P;
    Pendulum c = rodSystem(P);
    auto *turn = new RigidBody("Turn");
    turn->setMass(0);
    turn->setInertiaTensor(talvix::SymMat3());
    turn->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
    c.sys->addObject(turn);
    c.rod->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongAxesXY<talvix::VecV>));
    c.rod->setFrameOfReference(turn->getFrameC());
    c.sys->addObject(c.rod);
    auto *hinge = new JointConstraint("Hinge");
    hinge->addDependentRigidBodyOnSecondSide(c.rod);
    hinge->addIndependentRigidBody(turn);
    hinge->connect(c.sys->getFrameI(), P);
    hinge->setForceDirection(xyDirections());
    c.sys->addConstraint(hinge);
    c.sys->setInverseKinetics(true);
    c.sys->initialize();
    jorvak_test::runDOPRI5(*c.sys, end, dt, 1e-10);
    ASSERT_EQ(c.sys->rows.size(), ref.sys->rows.size());
    double angle = 0;
    for (size_t k = 0; k < c.sys->rows.size(); ++k)
      angle = std::max(angle, std::fabs(c.sys->rows[k].z[0] - ref.sys->rows[k].z[0]));
    EXPECT_LT(angle, 1e-6);
    c.sys->getState()(0) = ref.sys->rows[20].z[0];
    c.sys->getState()(1) = ref.sys->rows[20].z[1];
    c.sys->resetUpToDate();
    c.sys->updatelaInverseKinetics();
    // The bodies' own joints come first, the constraint's last.
    ASSERT_EQ(c.sys->getInverseKineticsLinks().size(), 3u);
    const Vec &force = hinge->getMechanicalLink()->getla();
    ASSERT_EQ(force.size(), 2);
    EXPECT_NEAR(force(0), 0, 1e-4);
    EXPECT_NEAR(force(1), 24.525, 1e-4);
  }

  for (auto solver : allSolvers) {
    SCOPED_TRACE(DynamicSystemSolver::solverName(solver));
    Pendulum p = jointPendulum(solver);
    jorvak_test::runDOPRI5(*p.sys, end, dt, 1e-10);
    ASSERT_EQ(p.sys->rows.size(), ref.sys->rows.size());
    double angle = 0, drift = 0, energyError = 0;
    const double e0 = energy(p.sys->rows[0].z);
    for (size_t k = 0; k < p.sys->rows.size(); ++k) {
      const auto &z = p.sys->rows[k].z;
      angle = std::max(angle, std::fabs(z[2] - ref.sys->rows[k].z[0]));
      drift = std::max(drift, endDrift(z));
      energyError = std::max(energyError, std::fabs(energy(z) - e0));
    }
    EXPECT_LT(angle, 1e-6);
    EXPECT_LE(drift, 1e-8);
    EXPECT_LE(energyError, 1e-8);
    EXPECT_NEAR(p.sys->rows.back().z[2], -M_PI, 1e-6);

    // The force at the bottom, in the state of the quarter period.
    const auto &quarter = p.sys->rows[20].z;
    for (int i = 0; i < 6; ++i) p.sys->getState()(i) = quarter[i];
    p.sys->resetUpToDate();
    p.sys->evalzd();
    const Vec &la = p.joint->evalla();
    EXPECT_NEAR(la(0), 0, 1e-4);
    EXPECT_NEAR(la(1), 24.525, 1e-4);
    EXPECT_EQ(warnings->str(), "");
  }
}

// A mass hanging on a joint that holds it in all three directions carries m·g in y with
// every solver, whatever force it starts from.
TEST_F(JointSetValuedTest, HangingMassCarriesWeight) {
  const double m = 2.5;
  for (auto solver : allSolvers) {
    SCOPED_TRACE(DynamicSystemSolver::solverName(solver));
    Mat3xV D(3);
    D(0, 0) = D(1, 1) = D(2, 2) = 1;
    Joint *j;
    auto sys = heldMass(m, D, solver, j);
    const Vec &zd = sys->evalzd();
    const Vec &la = sys->evalla();
    EXPECT_NEAR(la(0), 0, 1e-8);
    EXPECT_NEAR(la(1), m * gravity, 1e-8);
    EXPECT_NEAR(la(2), 0, 1e-8);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(zd(i), 0, 1e-8) << i;
  }
}

// The joint's share by hand: one bilateral direction with only its diagonal in G is solved
// exactly by one fixpoint or Gauss-Seidel step, and its relaxation factor is 1/G.
TEST_F(JointSetValuedTest, SingleDirectionStepsAreExact) {
  for (auto solver : {DynamicSystemSolver::fixedpoint, DynamicSystemSolver::GaussSeidel}) {
    Mat3xV D(1);
    D(1, 0) = 1;
    Joint *j;
    auto sys = heldMass(4, D, solver, j);
    sys->evalzd();
    EXPECT_EQ(sys->getIterC(), 1);
    EXPECT_NEAR(sys->getla()(0), 4 * gravity, 1e-12);
    EXPECT_NEAR(sys->getG()(0, 0), 0.25, 1e-15);
    if (solver == DynamicSystemSolver::fixedpoint) {
      EXPECT_NEAR(j->getrFactor()(0), 4, 1e-12);
      EXPECT_EQ(j->getrFactorUnsure()(0), 0);
    }
  }
}

} // namespace
