// The link base (sizes, ranges, warm start, relaxation, the refused solver steps, the
// internal state in the state file) and the frame links (relative kinematics, force
// directions, forces, connections from XML, the frame of reference).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/contact.h"
#include "kernel/links/floating_frame_link.h"
#include "kernel/links/frame_link.h"
#include "link_test_util.h"
#include "timeseries/file.h"
#include "timeseries/group.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Vec;
using talvix::Vec3;

namespace {

// A link base with settable sizes and the views bound to vectors of the test.
class TestLink : public jorvak_test::PlainLink {
 public:
  using PlainLink::PlainLink;
  void setSizes(int g, int la, int rf, int xs) {
    gSize = g;
    laSize = la;
    rFactorSize = rf;
    xSize = xs;
  }
  void setUnsure(int i, int v) { rFactorUnsure(i) = v; }
  void makeUnsure(int n) { rFactorUnsure <<= talvix::VecInt(n); }
};

class LinkBaseTest : public jorvak_test::KernelTempDirTest {};

TEST_F(LinkBaseTest, RangesWarmStartRelaxationAndRefusedSteps) {
  TestLink l("L");
  // setgInd: Ig = [ind, ind + gSize − 1], empty for gSize 0.
  struct {
    int gSize, ind, first, last;
  } ranges[] = {{3, 5, 5, 7}, {0, 5, 5, 4}};
  for (const auto &c : ranges) {
    l.setSizes(c.gSize, 0, 0, 0);
    l.setgInd(c.ind);
    EXPECT_EQ(l.getgIndex().start(), c.first) << c.gSize;
    EXPECT_EQ(l.getgIndex().end(), c.last) << c.gSize;
  }

  // Warm start: a copy of la of the old length is not taken over after a size change.
  Vec sysla(4);
  for (int i = 0; i < 4; ++i) sysla(i) = i + 1;
  l.setSizes(0, 3, 0, 0);
  l.setlaInd(0);
  l.updatelaRef(sysla);
  l.savela();
  l.setSizes(0, 4, 0, 0);
  l.updatelaRef(sysla);
  l.initla();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.getla()(i), 0) << i;
  l.savela();
  sysla(2) = 7;
  l.initla();
  EXPECT_EQ(l.getla()(2), 0);

  // Relaxation: only flagged factors shrink by 0.9 per call.
  Vec rf(2, talvix::INIT, 1.0);
  l.setSizes(0, 0, 2, 0);
  l.setrFactorInd(0);
  l.updaterFactorRef(rf);
  l.makeUnsure(2);
  l.decreaserFactors();
  EXPECT_EQ(rf(0), 1.0);
  l.setUnsure(1, 1);
  l.decreaserFactors();
  l.decreaserFactors();
  EXPECT_EQ(rf(0), 1.0);
  EXPECT_NEAR(rf(1), 0.81, 1e-15);

  // Every solver step a link does not provide is refused with its name and the path.
  auto sys = makeSystem();
  auto *p = new TestLink("P");
  sys->addLink(p);
  const std::pair<const char *, std::function<void()>> steps[] = {
      {"solveImpactsFixpointSingle", [p] { p->solveImpactsFixpointSingle(); }},
      {"solveConstraintsFixpointSingle", [p] { p->solveConstraintsFixpointSingle(); }},
      {"solveImpactsGaussSeidel", [p] { p->solveImpactsGaussSeidel(); }},
      {"solveConstraintsGaussSeidel", [p] { p->solveConstraintsGaussSeidel(); }},
      {"solveImpactsRootFinding", [p] { p->solveImpactsRootFinding(); }},
      {"solveConstraintsRootFinding", [p] { p->solveConstraintsRootFinding(); }},
      {"jacobianConstraints", [p] { p->jacobianConstraints(); }},
      {"jacobianImpacts", [p] { p->jacobianImpacts(); }},
      {"updaterFactors", [p] { p->updaterFactors(); }},
      {"checkImpactsForTermination", [p] { p->checkImpactsForTermination(); }},
      {"checkConstraintsForTermination", [p] { p->checkConstraintsForTermination(); }},
  };
  for (const auto &[name, step] : steps) {
    try {
      step();
      ADD_FAILURE() << name << " did not fail";
    } catch (const JorvakError &e) {
      EXPECT_EQ(e.getErrorMessage(), std::string("(Link::") + name + "): Not implemented.");
      EXPECT_NE(std::string(e.what()).find(p->getPath()), std::string::npos) << e.what();
    }
  }
}

TEST_F(LinkBaseTest, InternalStateRoundTripAndWrongLength) {
  TestLink l("L");
  Vec sysx(2);
  l.setSizes(0, 0, 0, 2);
  l.setxInd(0);
  l.updatexRef(sysx);
  l.initz();  // no x0: zeros
  EXPECT_EQ(sysx(0), 0);
  sysx(0) = 1.5;
  sysx(1) = -2.5;
  {
    H5::File file("state.h5", H5::File::write);
    l.writez(&file);
  }
  ASSERT_EQ(std::system("h5dump -d /x0 state.h5 > dump.txt 2>&1"), 0);
  std::ifstream dump("dump.txt");
  const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("1.5, -2.5"), std::string::npos) << text;
  sysx.init(0);
  {
    H5::File file("state.h5", H5::File::read);
    l.readz0(&file);
  }
  l.initz();
  EXPECT_EQ(sysx(0), 1.5);
  EXPECT_EQ(sysx(1), -2.5);

  // A stored state of the wrong length is refused, x keeps its value.
  l.setx0(Vec(3, talvix::INIT, 9.0));
  EXPECT_EQ(errorOf([&] { l.initz(); }), "(Link::initz): size of x0 does not match, must be 2: the initial state given "
                                         "has 3 values, the link's state x 2.");
  EXPECT_EQ(sysx(1), -2.5);
}

// The tolerances and correction values set on a link (a contact among them, before it has single
// contacts) are refused as the system solver's reader refuses the elements of the same names,
// and the link keeps its value.
TEST_F(LinkBaseTest, TolerancesAndCorrectionValuesAreRefusedAsTheReaderRefusesThem) {
  const double nan = std::nan("");
  struct Row {
    double (Link::*set)(double);
    double (Link::*get)() const;
    double value;
    const char *message;  // empty: accepted
  };
  const Row rows[] = {
      {&Link::setGeneralizedRelativePositionTolerance, &Link::getGeneralizedRelativePositionTolerance, -1e-9,
       "generalizedRelativePositionTolerance must be > 0, not -1e-09"},
      {&Link::setGeneralizedRelativePositionTolerance, &Link::getGeneralizedRelativePositionTolerance, nan,
       "generalizedRelativePositionTolerance must be > 0, not nan"},
      {&Link::setGeneralizedRelativeVelocityTolerance, &Link::getGeneralizedRelativeVelocityTolerance, 0,
       "generalizedRelativeVelocityTolerance must be > 0, not 0"},
      {&Link::setGeneralizedRelativeVelocityTolerance, &Link::getGeneralizedRelativeVelocityTolerance, 1e-9, ""},
      {&Link::setGeneralizedRelativeAccelerationTolerance, nullptr, -1, "generalizedRelativeAccelerationTolerance must be > 0, not -1"},
      {&Link::setGeneralizedForceTolerance, nullptr, nan, "generalizedForceTolerance must be > 0, not nan"},
      {&Link::setGeneralizedImpulseTolerance, nullptr, INFINITY, "generalizedImpulseTolerance must be finite, not inf"},
      {&Link::setGeneralizedRelativePositionCorrectionValue, nullptr, 0,
       "generalizedRelativePositionCorrectionValue must be > 0, not 0: a contact that lets go"},
      {&Link::setGeneralizedRelativePositionCorrectionValue, nullptr, -2e-8,
       "generalizedRelativePositionCorrectionValue must be > 0, not -2e-08"},
      {&Link::setGeneralizedRelativeVelocityCorrectionValue, nullptr, nan,
       "generalizedRelativeVelocityCorrectionValue must be ≥ 0, not nan"},
      {&Link::setGeneralizedRelativeVelocityCorrectionValue, nullptr, 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    TestLink plain("L");
    Contact contact("C");
    for (Link *l : {static_cast<Link *>(&plain), static_cast<Link *>(&contact)}) {
      const double before = r.get ? (l->*r.get)() : 0;
      const std::string error = errorOf([&] { (l->*r.set)(r.value); });
      if (*r.message == 0) {
        EXPECT_EQ(error, "");
        if (r.get) {
          EXPECT_EQ((l->*r.get)(), r.value);
        }
        continue;
      }
      EXPECT_EQ(error.rfind(r.message, 0), 0u) << error;
      if (r.get) {
        EXPECT_EQ((l->*r.get)(), before);
      }
    }
  }
}

// A fixed frame link with one force direction and a constant generalized force.
class ConstantForceLink : public FixedFrameLink {
 public:
  ConstantForceLink(const std::string &name, double value_) : FixedFrameLink(name), value(value_) { nF = 1; }
  bool isActive() const override { return true; }
  bool gActiveChanged() override { return false; }
  bool isSingleValued() const override { return true; }
  void updatelaF() override {
    lambdaF(0) = value;
    updlaF = false;
  }

 private:
  double value;
};

class FrameLinkTest : public jorvak_test::KernelTempDirTest {};

TEST_F(FrameLinkTest, DistanceDirectionForceAndVelocity) {
  struct {
    Vec3 r2;
    double rrel;
    Vec3 DF;
  } cases[] = {
      {Vec3({3, 4, 0}), 5, Vec3({0.6, 0.8, 0})},
      {Vec3({0, 0, 0}), 0, Vec3({0, 0, 0})},
      {Vec3({1e-13, 0, 0}), 1e-13, Vec3({0, 0, 0})},  // the test is strictly greater
  };
  for (const auto &c : cases) {
    auto sys = makeSystem();
    Vec q0(3), u0(3);
    for (int i = 0; i < 3; ++i) q0(i) = c.r2(i);
    u0(0) = 1;
    RigidBody *b = freeMass("B", 1, q0, u0);
    sys->addObject(b);
    auto *l = new ConstantForceLink("L", 10);
    l->connect(sys->getFrameI(), b->getFrameC());
    sys->addLink(l);
    sys->initialize();
    sys->evalz0();
    sys->getState() = sys->evalz0();
    sys->resetUpToDate();
    EXPECT_NEAR(l->evalGeneralizedRelativePosition()(0), c.rrel, 1e-20);
    const auto &DF = l->evalGlobalForceDirection();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(DF(i, 0), c.DF(i), 1e-15);
      EXPECT_NEAR(l->evalForce(1)(i), 10 * c.DF(i), 1e-14);
      EXPECT_EQ(l->evalForce(0)(i), -l->evalForce(1)(i));
    }
    EXPECT_NEAR(l->evalGeneralizedRelativeVelocity()(0), c.DF(0), 1e-15);  // frame 2 moves at (1, 0, 0)
  }
}

}  // namespace
