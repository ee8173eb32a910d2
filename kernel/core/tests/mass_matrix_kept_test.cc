// The solver keeps M, its factor and the joints' W between evaluations at the same time and
// positions (a difference Jacobian's velocity columns): what an evaluation gives after another
// one must be, bit for bit, what a fresh system gives at its state alone, whatever changed in
// between.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/linear_translation.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"
#include "testsupport/kinematic_test_functions.h"

using namespace Jorvak;
using talvix::SymMat3;
using talvix::Vec3;
using talvix::VecV;

namespace {

using RotationFunction = Function<talvix::RotMat3(VecV)>;

RigidBody *turningBody(const std::string &name, double mass) {
  auto *b = new RigidBody(name);
  b->setMass(mass);
  SymMat3 I;
  I(0, 0) = 0.02, I(1, 1) = 0.03, I(2, 2) = 0.04, I(1, 0) = 0.004, I(2, 1) = -0.003;
  b->setInertiaTensor(I);
  b->addFrame(new FixedRelativeFrame("K", Vec3({-0.4, 0.1, 0.05})));
  b->addFrame(new FixedRelativeFrame("T", Vec3({0.5, 0, 0.1})));
  b->setFrameForKinematics(b->getFrame("K"));
  b->setRotation(static_cast<RotationFunction *>(new bodies_test::RotationZ));
  return b;
}

// The joint's one direction: the system's axis i.
talvix::Mat3xV direction(int i) {
  talvix::Mat3xV D(1);
  D(i, 0) = 1;
  return D;
}

// Two bodies turning about parallel axes, the second's axis carried away from the first's by
// the time: M depends on the second angle and on the time, not on the first angle. Closed, a
// joint holds the second body's end T on the plane x = 0 of the system (its row of W depends on
// both angles and the time).
std::unique_ptr<DynamicSystemSolver> chainSlidingInTime(double secondMass = 0.7, bool closed = false) {
  auto sys = std::make_unique<DynamicSystemSolver>("S");
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3({0, -9.81, 0}));
  RigidBody *first = turningBody("B0", 1.3), *second = turningBody("B1", secondMass);
  second->setFrameOfReference(first->getFrame("T"));
  second->setTranslation(new LinearTranslation<double>(Vec3({0.8, 0.6, 0}), Vec3({0.1, 0, 0})));
  sys->addObject(first);
  sys->addObject(second);
  if (closed) {
    auto *joint = new Joint("J");
    joint->connect(sys->getFrameI(), second->getFrame("T"));
    joint->setForceDirection(direction(0));
    joint->setForceLaw(new BilateralConstraint);
    sys->addLink(joint);
    sys->setConstraintSolver(DynamicSystemSolver::direct);
  }
  sys->initialize();
  return sys;
}

Joint &jointOf(DynamicSystemSolver &sys) { return *static_cast<Joint *>(sys.getLinks().at(0)); }

std::vector<double> zdAt(DynamicSystemSolver &sys, double t, const std::vector<double> &z) {
  std::vector<double> zd(z.size());
  sys.evalzd(t, z.data(), zd.data());
  return zd;
}

bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

TEST(MassMatrixKept, EvaluationAfterAnotherIsThatOfAFreshSystem) {
  struct Case {
    const char *what;
    void (*change)(double &t, std::vector<double> &z);  // z: q0, q1, u0, u1
  };
  const Case cases[] = {
      {"the velocities only", [](double &, std::vector<double> &z) { z[2] += 0.3, z[3] -= 1.1; }},
      {"the time only", [](double &t, std::vector<double> &) { t += 0.05; }},
      {"the time by one unit in its last place", [](double &t, std::vector<double> &) { t = std::nextafter(t, 1.); }},
      {"the angle M depends on by one unit in its last place",
       [](double &, std::vector<double> &z) { z[1] = std::nextafter(z[1], 1.); }},
      {"the angle M does not depend on", [](double &, std::vector<double> &z) { z[0] += 0.4; }},
  };
  const double t0 = 0.37;
  const std::vector<double> z0 = {0.3, -0.9, 0.5, 2.1};
  for (const bool closed : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (closed ? ", closed by a joint" : ""));
      auto sys = chainSlidingInTime(0.7, closed);
      ASSERT_EQ(sys->getzSize(), 4);
      double t = t0;
      std::vector<double> z = z0;
      const std::vector<double> before = zdAt(*sys, t, z);
      c.change(t, z);
      const std::vector<double> after = zdAt(*sys, t, z);
      auto fresh = chainSlidingInTime(0.7, closed);
      EXPECT_TRUE(sameBits(after, zdAt(*fresh, t, z)));
      // Back at the first state, after the other.
      EXPECT_TRUE(sameBits(before, zdAt(*sys, t0, z0)));
    }
}

// A host that sets a body's mass or inertia between two evaluations at the same state (a
// binding's setter mid-run) gets the M of the body as it now is.
TEST(MassMatrixKept, AMassOrInertiaSetBetweenEvaluationsIsTheBodys) {
  const double t = 0.37;
  const std::vector<double> z = {0.3, -0.9, 0.5, 2.1};
  {
    auto sys = chainSlidingInTime();
    zdAt(*sys, t, z);
    static_cast<RigidBody *>(sys->getObjects()[1])->setMass(1.1);
    auto fresh = chainSlidingInTime(1.1);
    EXPECT_TRUE(sameBits(zdAt(*sys, t, z), zdAt(*fresh, t, z)));
  }
  {
    auto sys = chainSlidingInTime(), fresh = chainSlidingInTime();
    zdAt(*sys, t, z);
    SymMat3 I;
    I(0, 0) = 0.05, I(1, 1) = 0.06, I(2, 2) = 0.07;
    for (auto *s : {sys.get(), fresh.get()}) static_cast<RigidBody *>(s->getObjects()[1])->setInertiaTensor(I);
    EXPECT_TRUE(sameBits(zdAt(*sys, t, z), zdAt(*fresh, t, z)));
  }
}

// Likewise a joint's direction set between two evaluations at the same state: the joint's rows
// of W as they now are.
TEST(MassMatrixKept, AJointsDirectionSetBetweenEvaluationsIsTheJoints) {
  const double t = 0.37;
  const std::vector<double> z = {0.3, -0.9, 0.5, 2.1};
  auto sys = chainSlidingInTime(0.7, true), fresh = chainSlidingInTime(0.7, true);
  const std::vector<double> alongX = zdAt(*sys, t, z);
  for (auto *s : {sys.get(), fresh.get()}) jointOf(*s).setForceDirection(direction(1));
  const std::vector<double> alongY = zdAt(*sys, t, z);
  EXPECT_FALSE(sameBits(alongX, alongY));
  EXPECT_TRUE(sameBits(alongY, zdAt(*fresh, t, z)));
}

// A W formed after the positions were changed in place, from its frames' Jacobians of the
// positions before (as a projection starting on the last evaluation forms it), is not the W of
// the new positions: an evaluation there forms it again.
TEST(MassMatrixKept, AWFormedOnJacobiansOfTheLastPositionsIsNotKept) {
  const double t = 0.37;
  const std::vector<double> z0 = {0.3, -0.9, 0.5, 2.1}, z1 = {0.35, -0.8, 0.5, 2.1};
  auto sys = chainSlidingInTime(0.7, true), fresh = chainSlidingInTime(0.7, true);
  zdAt(*sys, t, z0);
  for (int i = 0; i < 4; ++i) sys->getState().e(i) = z1[static_cast<std::size_t>(i)];
  sys->updateWRef(sys->getWParent(0), 0);
  sys->evalW(0);
  EXPECT_TRUE(sameBits(zdAt(*sys, t, z1), zdAt(*fresh, t, z1)));
}
