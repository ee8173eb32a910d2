// The flat form of the state derivative: equal to the element-wise evaluation (bit for bit
// along the coordinate axes, within rounding in space), the systems that have none, the
// laws and lengths changed after the start, and no allocation per evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/functions/kinematic/translation_along_fixed_axis.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_connection.h"
#include "kernel/links/spring_damper.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/test_seed.h"

using namespace Jorvak;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

using Translation = Function<Vec3(VecV)>;

std::unique_ptr<DynamicSystemSolver> emptySystem(bool lean) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  auto s = std::make_unique<DynamicSystemSolver>("S");
  s->setPlotFeature(plotRecursive, false);
  s->setPlotFeature(glimra, false);
  s->setLeanEvaluation(lean);
  return s;
}

RigidBody *body(const std::string &name, double m, Translation *f) {
  auto *b = new RigidBody(name);
  b->setMass(m);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1;
  b->setInertiaTensor(I);
  if (f) b->setTranslation(f);
  return b;
}

SpringDamper *spring(const std::string &name, Frame *from, Frame *to, double c, double d, double l0) {
  auto *l = new SpringDamper(name);
  l->setForceFunction(new LinearSpringDamperForce(c, d));
  l->setUnloadedLength(l0);
  l->connect(from, to);
  return l;
}

// The benchmark's chain: n unit masses on the x-axis, each tied to the one before (the first
// to I).
void axisChain(DynamicSystemSolver &s, int n) {
  Frame *previous = s.getFrameI();
  for (int i = 0; i < n; ++i) {
    auto *b = body("M" + std::to_string(i), 1, new TranslationAlongXAxis<VecV>);
    b->setGeneralizedInitialPosition(i + 1);
    s.addObject(b);
    s.addLink(spring("S" + std::to_string(i), previous, b->getFrameC(), 100, 0.5, 1));
    previous = b->getFrameC();
  }
}

// Masses free in space under gravity, moved relative to a turned and shifted frame of the
// system, tied by springs between frames off their centres, to a fixed frame and to each
// other; one slides along an oblique axis.
void spatialChain(DynamicSystemSolver &s) {
  s.getJorvakEnvironment()->setAccelerationOfGravity(Vec3({0.3, -9.81, 1.2}));
  talvix::SqrMat3 A;  // a turn about z by 0.4 rad
  A(0, 0) = A(1, 1) = std::cos(0.4);
  A(1, 0) = std::sin(0.4);
  A(0, 1) = -A(1, 0);
  A(2, 2) = 1;
  auto *R = new FixedRelativeFrame("R", Vec3({0.5, -0.25, 2}), A, s.getFrameI());
  s.addFrame(R);
  auto *O = new FixedRelativeFrame("O", Vec3({-1, 0.7, 0.1}), talvix::SqrMat3(talvix::EYE), R);
  s.addFrame(O);
  Frame *previous = O;
  for (int i = 0; i < 4; ++i) {
    auto *b = body("M" + std::to_string(i), 0.7 + 0.6 * i, new TranslationAlongAxesXYZ<VecV>);
    b->setFrameOfReference(R);
    b->setGeneralizedInitialPosition(Vec({1.0 + i, 0.3 * i, -0.2 * i}));
    auto *P = new FixedRelativeFrame("P", Vec3({0.1 * i, -0.2, 0.05}), talvix::SqrMat3(talvix::EYE), b->getFrameC());
    b->addFrame(P);
    s.addObject(b);
    s.addLink(spring("S" + std::to_string(i), previous, P, 50 + 10 * i, 0.3 * i, 0.8));
    previous = b->getFrameC();
  }
  auto *oblique = body("Oblique", 2.5, new TranslationAlongFixedAxis<VecV>(Vec3({0.6, 0.0, 0.8})));
  oblique->setGeneralizedInitialPosition(1.5);
  s.addObject(oblique);
  s.addLink(spring("T", previous, oblique->getFrameC(), 70, 0.2, 0.5));
  s.addLink(spring("U", s.getFrameI(), oblique->getFrameC(), 30, 0.1, 2));
}

// zd at the state z: through the system's own state, or as an integrator's right-hand side.
std::vector<double> zdThroughState(DynamicSystemSolver &s, double t, const std::vector<double> &z) {
  s.setTime(t);
  for (size_t i = 0; i < z.size(); ++i) s.getState()(static_cast<int>(i)) = z[i];
  s.resetUpToDate();
  const Vec &zd = s.evalzd();
  return std::vector<double>(zd.begin(), zd.end());
}
std::vector<double> zdAsRightHandSide(DynamicSystemSolver &s, double t, const std::vector<double> &z) {
  std::vector<double> zd(z.size());
  s.evalzd(t, z.data(), zd.data());
  return zd;
}

// Random states about the initial one.
std::vector<std::vector<double>> statesNear(DynamicSystemSolver &s, int count) {
  const Vec &z0 = s.evalz0();
  std::uniform_real_distribution<double> dq(-0.3, 0.3), du(-2, 2);
  std::vector<std::vector<double>> states;
  const int n = s.getzSize() / 2;
  for (int k = 0; k < count; ++k) {
    std::vector<double> z(z0.begin(), z0.end());
    for (int i = 0; i < n; ++i) {
      z[i] += dq(jorvak_test::randomEngine());
      z[n + i] = du(jorvak_test::randomEngine());
    }
    states.push_back(z);
  }
  return states;
}

TEST(LeanEvaluation, EqualsTheElementwiseEvaluation) {
  const struct {
    const char *what;
    std::function<void(DynamicSystemSolver &)> build;
    double tolerance;  // relative; 0: bit for bit
  } cases[] = {
      {"chain along x", [](DynamicSystemSolver &s) { axisChain(s, 7); }, 0},
      {"masses in space", spatialChain, 1e-13},
  };
  for (const auto &c : cases) {
    auto lean = emptySystem(true), plain = emptySystem(false);
    c.build(*lean);
    c.build(*plain);
    lean->initialize();
    plain->initialize();
    EXPECT_TRUE(lean->hasLeanEvaluation()) << c.what;
    EXPECT_FALSE(plain->hasLeanEvaluation()) << c.what;
    for (const auto &z : statesNear(*plain, 5)) {
      const std::vector<double> want = zdThroughState(*plain, 0.25, z);
      for (const auto &got : {zdAsRightHandSide(*lean, 0.25, z), zdThroughState(*lean, 0.25, z)})
        for (size_t i = 0; i < want.size(); ++i) {
          if (c.tolerance == 0)
            EXPECT_EQ(got[i], want[i]) << c.what << ", entry " << i;
          else
            EXPECT_NEAR(got[i], want[i], c.tolerance * (1 + std::abs(want[i]))) << c.what << ", entry " << i;
        }
    }
  }
}

// A model the flat form cannot take as a whole is named by what it has: here a set-valued
// link (a generalized connection of two masses by a bilateral constraint).
TEST(LeanEvaluation, TheRefusalSaysWhatTheModelHas) {
  auto s = emptySystem(true);
  axisChain(*s, 2);
  auto *l = new GeneralizedConnection("G");
  l->setGeneralizedForceLaw(new BilateralConstraint);
  l->connect(static_cast<RigidBody *>(s->getObjects()[0]), static_cast<RigidBody *>(s->getObjects()[1]));
  s->addLink(l);
  s->initialize();
  EXPECT_FALSE(s->hasLeanEvaluation());
  EXPECT_EQ(s->getFlatFormRefusal(), "the model has set-valued links, which the flat form does not take");
}

// Elements the flat form does not know keep the element-wise evaluation; the right-hand side
// then sets the system's state.
TEST(LeanEvaluation, SystemsWithoutTheFlatForm) {
  const struct {
    const char *what;
    std::function<void(DynamicSystemSolver &)> build;
  } cases[] = {
      {"a rotating body",
       [](DynamicSystemSolver &s) {
         axisChain(s, 2);
         auto *b = body("Turning", 1, nullptr);
         b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutZAxis<VecV>));
         s.addObject(b);
       }},
      {"a body moved by another body",
       [](DynamicSystemSolver &s) {
         axisChain(s, 2);
         auto *b = body("Rider", 1, new TranslationAlongYAxis<VecV>);
         b->setFrameOfReference(static_cast<RigidBody *>(s.getObjects()[0])->getFrameC());
         s.addObject(b);
       }},
      {"a directional spring-damper",
       [](DynamicSystemSolver &s) {
         axisChain(s, 2);
         auto *l = new DirectionalSpringDamper("D");
         l->setForceFunction(new LinearSpringDamperForce(10, 1));
         l->setUnloadedLength(0.5);
         l->setForceDirection(Vec3({1, 0, 0}));
         l->connect(s.getFrameI(), static_cast<RigidBody *>(s.getObjects()[1])->getFrameC());
         s.addLink(l);
       }},
  };
  for (const auto &c : cases) {
    auto s = emptySystem(true);
    c.build(*s);
    s->initialize();
    EXPECT_FALSE(s->hasLeanEvaluation()) << c.what;
    const std::vector<double> z(s->evalz0().begin(), s->evalz0().end());
    const std::vector<double> want = zdThroughState(*s, 0.5, z);
    std::vector<double> shifted(z);
    shifted[0] += 0.5;
    zdAsRightHandSide(*s, 0.5, shifted);
    EXPECT_EQ(s->getState()(0), shifted[0]) << c.what;
    EXPECT_EQ(zdAsRightHandSide(*s, 0.5, z), want) << c.what;
  }
}

// The laws and unloaded lengths are read at every evaluation; the system's own state stays.
TEST(LeanEvaluation, FollowsLawsChangedAfterTheStartAndLeavesTheState) {
  auto lean = emptySystem(true), plain = emptySystem(false);
  axisChain(*lean, 3);
  axisChain(*plain, 3);
  lean->initialize();
  plain->initialize();
  const std::vector<double> z = statesNear(*plain, 1)[0];
  const std::vector<double> before = zdAsRightHandSide(*lean, 0, z);
  for (auto *s : {lean.get(), plain.get()}) {
    auto *l0 = static_cast<SpringDamper *>(s->getLinks()[0]);
    auto *l2 = static_cast<SpringDamper *>(s->getLinks()[2]);
    l0->setForceFunction(new LinearSpringDamperForce(300, 2));
    static_cast<LinearSpringDamperForce *>(l2->getForceFunction())->setParameters(20, 0);
    l2->setUnloadedLength(0.25);
  }
  const std::vector<double> stateBefore(lean->getState().begin(), lean->getState().end());
  const std::vector<double> after = zdAsRightHandSide(*lean, 0, z);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, zdThroughState(*plain, 0, z));
  lean->evalzd(1, z.data(), std::vector<double>(z.size()).data());
  EXPECT_EQ(std::vector<double>(lean->getState().begin(), lean->getState().end()), stateBefore);
}

TEST(LeanEvaluation, EvaluationAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  auto s = emptySystem(true);
  axisChain(*s, 20);
  s->initialize();
  ASSERT_TRUE(s->hasLeanEvaluation());
  std::vector<double> z(s->evalz0().begin(), s->evalz0().end()), zd(z.size());
  s->evalzd(0, z.data(), zd.data());
  const long n = jorvak_test::allocationsOf([&] {
    for (int k = 0; k < 10; ++k) {
      z[0] += 0.01;
      s->evalzd(0, z.data(), zd.data());
      s->getState()(1) += 0.01;
      s->resetUpToDate();
      s->evalzd();
    }
  });
  EXPECT_EQ(n, 0);
}

} // namespace
