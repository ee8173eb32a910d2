// Law interfaces (defaults, names, refused operations) and the joint with regularized laws:
// the pendulum on a penalty joint, the law combinations, the rotational positions, the
// warnings and errors of the set-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/joint.h"
#include "kernel/utils/rotation.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Mat3xV;
using talvix::Vec;
using talvix::Vec3;

namespace {

// λ = −c·g − d·ġ.
class PenaltyLaw : public GeneralizedForceLaw {
 public:
  PenaltyLaw(double c_, double d_) : c(c_), d(d_) {}
  bool isSetValued() const override { return false; }
  double operator()(double g, double gd) override { return -c * g - d * gd; }

 private:
  double c, d;
};

// A set-valued law of the test: only its kind matters here.
class ConstraintLaw : public GeneralizedForceLaw {
 public:
  bool isSetValued() const override { return true; }
};

Mat3xV columns(std::initializer_list<Vec3> cols) {
  Mat3xV D(static_cast<int>(cols.size()));
  int c = 0;
  for (const Vec3 &v : cols) {
    for (int r = 0; r < 3; ++r) D(r, c) = v(r);
    ++c;
  }
  return D;
}

class JointTest : public WarningsTest {};

TEST_F(JointTest, LawDefaultsAndNames) {
  PenaltyLaw a(1, 0), b(1, 0);
  EXPECT_NE(a.getName(), b.getName());
  EXPECT_THAT(a.getName(), testing::MatchesRegex("Function_[0-9]+")) << "a number, no address";
  EXPECT_FALSE(a.getPlotFeature(plotRecursive));
  EXPECT_TRUE(a.isClosed(1, 0));
  EXPECT_TRUE(a.isFulfilled(0, 0, 0, 0));
  EXPECT_EQ(a.createGeneralizedImpactLaw(), nullptr);
  ConstraintLaw s;
  const std::pair<const char *, std::function<void()>> refused[] = {
      {"(GeneralizedForceLaw::project): Not implemented.", [&] { a.project(0, 0, 1); }},
      {"(GeneralizedForceLaw::diff): Not implemented.", [&] { a.diff(0, 0, 1); }},
      {"(GeneralizedForceLaw::solve): Not implemented.", [&] { a.solve(1, 0); }},
      {"(GeneralizedForceLaw::operator()): Not implemented.", [&] { s(0, 0); }},
  };
  for (const auto &[message, call] : refused) EXPECT_EQ(errorOf(call), message);
}

// The rod (m 1, L 1) hangs at one end on a joint with a penalty law in x and y; released
// horizontally it swings with the period 4·√(I/(m g L/2))·K(1/√2) = 1.9333348544 s
// (the linearised model would give 1.6379 s).
TEST_F(JointTest, RegularizedPendulumPeriod) {
  auto sys = makeSystem();
  Vec3 grav;
  grav(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  auto *rod = new RigidBody("Rod");
  rod->setMass(1);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1.0 / 12;
  rod->setInertiaTensor(I);
  rod->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongAxesXY<talvix::VecV>));
  rod->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
  rod->setGeneralizedInitialPosition(Vec({0.5, 0, 0}));
  auto *end = new FixedRelativeFrame("P", Vec3({-0.5, 0, 0}));
  rod->addFrame(end);
  sys->addObject(rod);
  auto *joint = new Joint("J");
  joint->connect(sys->getFrameI(), end);
  joint->setForceDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
  joint->setForceLaw(new PenaltyLaw(1e6, 2e3));
  sys->addLink(joint);
  sys->initialize();
  EXPECT_TRUE(joint->isSingleValued());
  EXPECT_FALSE(joint->isSetValued());
  EXPECT_EQ(joint->getlaSize(), 0);
  jorvak_test::runDOPRI5(*sys, 1.2, 1e-3, 1e-9);
  // Half the period: the angular velocity returns to zero on the other side.
  double half = 0;
  for (size_t k = 200; k < sys->rows.size(); ++k) {
    const double w0 = sys->rows[k - 1].z[5], w1 = sys->rows[k].z[5];
    if (w0 < 0 && w1 >= 0) {
      half = sys->rows[k - 1].t + (sys->rows[k].t - sys->rows[k - 1].t) * w0 / (w0 - w1);
      break;
    }
  }
  EXPECT_NEAR(2 * half, 1.9333348544, 1e-4);
  EXPECT_EQ(warnings->str(), "");
}

TEST_F(JointTest, LawCombinations) {
  const struct {
    bool forceSetValued, momentSetValued;
    bool setValued, singleValued;
    int laSize;
  } cases[] = {
      {false, false, false, true, 0},
      {true, false, true, true, 1},
      {false, true, true, true, 1},
      {true, true, true, false, 2},
  };
  for (const auto &c : cases) {
    auto sys = makeSystem();
    RigidBody *M = slider("M", 1, 1);
    sys->addObject(M);
    auto *j = new Joint("J");
    j->connect(nullptr, M->getFrameC());
    j->setForceDirection(columns({Vec3({1, 0, 0})}));
    j->setMomentDirection(columns({Vec3({0, 0, 1})}));
    j->disableAngleWarning = true;
    j->setForceLaw(c.forceSetValued ? static_cast<GeneralizedForceLaw *>(new ConstraintLaw) : new PenaltyLaw(1, 0));
    j->setMomentLaw(c.momentSetValued ? static_cast<GeneralizedForceLaw *>(new ConstraintLaw) : new PenaltyLaw(1, 0));
    sys->addLink(j);
    EXPECT_EQ(j->isSetValued(), c.setValued) << c.forceSetValued << c.momentSetValued;
    EXPECT_EQ(j->isSingleValued(), c.singleValued) << c.forceSetValued << c.momentSetValued;
    j->init(Element::preInit, InitConfigSet());
    j->calclaSize(0);
    EXPECT_EQ(j->getlaSize(), c.laSize) << c.forceSetValued << c.momentSetValued;
  }
}

// A relative rotation by α about z: sin α with small angles, α with Cardan angles.
TEST_F(JointTest, RotationalPositionAndWarnings) {
  const double alpha = 0.3;
  const std::string path = "/Link[J]";
  const struct {
    Joint::AngleMode mode;
    double expected;
    const char *warningStart;
  } cases[] = {
      {Joint::smallAngles, std::sin(alpha), ": Evaluation of generalized relative angles using 'smallAngles' is only valid"},
      {Joint::cardan, alpha, ": Evaluation of generalized relative angles using 'cardan' angles is only valid"},
  };
  for (const auto &c : cases) {
    warnings->str("");
    auto sys = makeSystem();
    auto *turned = new FixedRelativeFrame("T", Vec3(), talvix::SqrMat3({{std::cos(alpha), -std::sin(alpha), 0},
                                                                        {std::sin(alpha), std::cos(alpha), 0},
                                                                        {0, 0, 1}}));
    sys->addFrame(turned);
    auto *j = new Joint("J");
    j->connect(nullptr, turned);
    j->setMomentDirection(columns({Vec3({0, 0, 1})}));
    j->setMomentLaw(new PenaltyLaw(1, 0));
    j->setAngleMode(c.mode);
    sys->addLink(j);
    sys->initialize();
    sys->resetUpToDate();
    EXPECT_NEAR(j->evalGeneralizedRelativePosition()(0), c.expected, 1e-14);
    const std::string w = warnings->str();
    EXPECT_EQ(w.find(path + c.warningStart), 0u) << w;
    EXPECT_EQ(std::count(w.begin(), w.end(), '\n'), c.mode == Joint::cardan ? 5 : 2) << w;
  }
  EXPECT_NE(warnings->str().find("from  -90° to  +90°"), std::string::npos);
}

// Two moment directions (y and z) leave the joint free about x. Turned by α about x and tilted
// off it by ε (a small rotation about an axis in the y-z plane, in the first frame's axes), the
// rotational positions are ε whatever α: the positions whose rates are the relative angular
// velocity on the moment directions. The small-angle entries of the turned frame are ε turned
// by α (at α = 3 rad, −0.99 times ε along y): a projection stepping along the rates moved the
// positions away from the constraint.
TEST_F(JointTest, TwoMomentDirectionsMeasureTheTiltOfTheFreeAxis) {
  const Vec3 tilt({0, 2e-7, -3e-7});
  const double tiltAngle = std::sqrt(tilt(1) * tilt(1) + tilt(2) * tilt(2));
  for (double alpha : {0.3, 2.0, 3.0, -2.5}) {
    SCOPED_TRACE("turned by " + std::to_string(alpha));
    auto sys = makeSystem();
    const talvix::SqrMat3 R = RotationAboutAxis((1 / tiltAngle) * tilt, tiltAngle) *
                              RotationAboutAxis(Vec3({1, 0, 0}), alpha);
    auto *turned = new FixedRelativeFrame("T", Vec3(), R);
    sys->addFrame(turned);
    auto *j = new Joint("J");
    j->connect(nullptr, turned);
    j->setMomentDirection(columns({Vec3({0, 1, 0}), Vec3({0, 0, 1})}));
    j->setMomentLaw(new PenaltyLaw(1, 0));
    j->disableAngleWarning = true;
    sys->addLink(j);
    sys->initialize();
    sys->resetUpToDate();
    const auto &position = j->evalGeneralizedRelativePosition();
    EXPECT_NEAR(position(0), tilt(1), 1e-12);
    EXPECT_NEAR(position(1), tilt(2), 1e-12);
  }
}

TEST_F(JointTest, SetUpErrors) {
  const struct {
    const char *message;
    std::function<void(Joint *)> setUp;
  } cases[] = {
      {"No force law is given!", [](Joint *j) { j->setForceDirection(columns({Vec3({1, 0, 0})})); }},
      {"No moment law is given!", [](Joint *j) { j->setMomentDirection(columns({Vec3({0, 0, 1})})); }},
      {"Evaluation of generalized relative angles using 'cardan' angles with more than one momentDirection is not "
       "useful.\nPlease switch to 'integrateGeneralizedRelativeVelocityOfRotation' = true or use 'smallAngles' if "
       "possible.",
       [](Joint *j) {
         j->setMomentDirection(columns({Vec3({1, 0, 0}), Vec3({0, 1, 0})}));
         j->setMomentLaw(new PenaltyLaw(1, 0));
         j->setAngleMode(Joint::cardan);
         j->disableAngleWarning = true;
       }},
  };
  for (const auto &c : cases) {
    auto sys = makeSystem();
    auto *j = new Joint("J");
    auto *f = new FixedRelativeFrame("F");
    sys->addFrame(f);
    j->connect(nullptr, f);
    c.setUp(j);
    sys->addLink(j);
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), c.message);
  }
  // XML: angleMode is refused with integration, an unknown one names itself.
  const struct {
    const char *children, *message;
  } reads[] = {
      {"<j:integrateGeneralizedRelativeVelocityOfRotation>true</j:integrateGeneralizedRelativeVelocityOfRotation>"
       "<j:angleMode>\"cardan\"</j:angleMode>",
       "'angleMode' is only allowed (and used) if 'integrateGeneralizedRelativeVelocityOfRotation' is false."},
      {"<j:angleMode>\"big\"</j:angleMode>", "Unknown 'angleMode' 'big'"},
  };
  for (const auto &r : reads) {
    const std::string xml = std::string("<j:Joint name='J' @J@><j:connect ref2='x'/>") + r.children + "</j:Joint>";
    EXPECT_NE(errorOf([&] { delete ObjectFactory::createAndInit<Link>(parse(xml)); }).find(r.message),
              std::string::npos)
        << r.message;
  }
}

}  // namespace
