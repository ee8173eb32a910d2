// The 4/3 directional control valve and the ball check valve built in code: the spool
// coordinates of the four lines, the characteristic-curve file, the refused settings, the
// check valve's geometry and its refusals of a ball too small and of plain end nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/observers/observer.h"
#include "kernel/functions/identity_function.h"
#include "kernel/functions/linear_function.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "modules/hydraulics/checkvalve.h"
#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/controlvalve43.h"
#include "modules/hydraulics/mechanical_nodes.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "visualisation/frustum.h"

using namespace JorvakHydraulics;
using hydraulics_test::SettableValue;

namespace {

// Each call of valve replaces the system and the position function, so a valve from an earlier
// call must not be used afterwards. The temporary directory matters because the curve file is
// written under a relative name.
class Valves : public jorvak_test::KernelTempDirTest {
 protected:
  // A valve of identity relAlpha in a fluid system; position is set by the test.
  Controlvalve43 *valve(const std::string &name, double offset) {
    sys = hydraulics_test::fluidSystem();
    auto *v = new Controlvalve43(name);
    v->setLength(0.01);
    v->setDiameter(0.005);
    v->setAlpha(0.7);
    v->setMinimalRelativeAlpha(1e-3);
    v->setOffset(offset);
    // With the identity the relative alpha equals the spool coordinate, so one table of expected
    // numbers serves for both.
    v->setRelativeAlphaFunction(new Jorvak::IdentityFunction<double(double)>);
    // The pointer is kept after being handed over, which lets a test move the spool without
    // building a new valve.
    position = new SettableValue(0);
    v->setPositionFunction(position);
    sys->addGroup(v);
    // The tests run a single initialisation stage themselves, so the solver has to be known before
    // it.
    sys->setDynamicSystemSolver(sys.get());
    return v;
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  SettableValue *position{nullptr};
};

TEST_F(Valves, SpoolCoordinatesOfTheFourLines) {
  auto *v = valve("V", 0.1);
  v->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
  struct Row {
    double s;
    double expected[4];  // PA, PB, AT, BT
  };
  for (const Row &r : {Row{0.3, {0.3, 0.7, 0.8, 0.4}}, Row{1.2, {1, 0, 0, 1}}, Row{-0.5, {0, 1, 1, 0}}}) {
    position->v = r.s;
    // The index runs PA, PB, AT, BT, which is not the column order of the curve file.
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(v->getAreaFunction(i)->argument(0), r.expected[i], 1e-15) << "s " << r.s << " line " << i;
      EXPECT_NEAR((*v->getAreaFunction(i))(0), r.expected[i], 1e-15) << "identity relAlpha";
    }
  }
}

TEST_F(Valves, AlphaOfTheLinesAndItsRange) {
  auto *v = valve("V", 0);
  // Reads the value back from the loss installed in the line, not from the valve. The static_cast
  // relies on the valve using this type of loss and checks nothing.
  auto alphaOf = [](ClosableRigidLine *l) {
    return static_cast<RelativeAlphaClosablePressureLoss *>(l->getClosablePressureLoss())->getAlpha();
  };
  EXPECT_EQ(alphaOf(v->getLineAT()), 0.7) << "no backflow alpha: alpha";
  // No initialisation follows, so the setter itself has to pass new values on to the lines that
  // already exist.
  v->setAlpha(0.7, 0.5);
  for (auto *l : {v->getLinePA(), v->getLinePB()}) EXPECT_EQ(alphaOf(l), 0.7);
  for (auto *l : {v->getLineAT(), v->getLineBT()}) EXPECT_EQ(alphaOf(l), 0.5);
  struct Bad {
    double alpha, back;
    const char *message;
  };
  // Each message must name the argument at fault. The nan rows matter because nan compares false
  // with everything, so a test for below 0 or above 1 alone would accept it.
  for (const Bad &b : {Bad{1.2, 0, "alpha must be in the range of 0..1!, not 1.2"},
                       Bad{-0.1, 0.5, "alpha must be in the range of 0..1!, not -0.1"},
                       Bad{0.5, 1.5, "alphaBack must be in the range of 0..1!, not 1.5"},
                       Bad{std::nan(""), 0, "alpha must be in the range of 0..1!, not nan"},
                       Bad{0.5, std::nan(""), "alphaBack must be in the range of 0..1!, not nan"}}) {
    try {
      v->setAlpha(b.alpha, b.back);
      ADD_FAILURE() << "accepted " << b.alpha;
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

// The file bears the valve's name without an extension. Its 105 lines are 5 of header and 100 of
// data, with x going from 0 to 0.99.
TEST_F(Valves, CharacteristicCurveFileOfTheValve) {
  auto *v = valve("V1", 0.1);
  v->setPrintRelativeAlphaCharacteristikCurve(true);
  v->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
  std::ifstream in("V1");
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 105u);
  EXPECT_EQ(lines[0], "#1: FunctionValue");
  EXPECT_EQ(lines[1], "#2: RelativeAlphaPA");
  EXPECT_EQ(lines[4], "#5: RelativeAlphaPB");
  // Columns are x, PA, AT, BT, PB. At x = 0 with offset 0.1, AT would be 1.1 and is limited to 1,
  // while BT is the offset itself.
  EXPECT_EQ(lines[5], "0 0 1 0.1 1");
  double x, pa, at, bt, pb;
  // All five columns are read to keep the order right, though PA and PB are not compared. At x =
  // 0.99, AT is 1 - 0.99 + 0.1 = 0.11 and BT is limited from 1.09 to 1.
  std::istringstream(lines[104]) >> x >> pa >> at >> bt >> pb;
  EXPECT_NEAR(x, 0.99, 1e-12);
  EXPECT_NEAR(at, 0.11, 1e-12);
  EXPECT_NEAR(bt, 1, 1e-12);
}

// A curve file that cannot be written whole (a full disk) is refused naming the file and the
// cause, and the file that was there stays as it was.
TEST_F(Valves, CharacteristicCurveFileThatCannotBeWrittenKeepsTheOldOne) {
  // The temporary stream is flushed and closed at the end of this statement, so the old file is
  // complete before the limit applies.
  std::ofstream("V1") << "the last run's curves\n";
  auto *v = valve("V1", 0.1);
  v->setPrintRelativeAlphaCharacteristikCurve(true);
  try {
    // Lives inside the try block, so leaving it by the exception lifts the limit before the
    // handler and the read below. The 105 lines of a curve file cannot fit into 100 bytes.
    const jorvak_test::FileSizeLimit full(100);
    ASSERT_TRUE(full.isActive());
    v->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
    ADD_FAILURE() << "a curve file cut short was accepted";
  } catch (const Jorvak::JorvakError &e) {
    // The cause is the system's text for exceeding a file size limit; a disk that is really full
    // would report another one.
    EXPECT_EQ(e.getErrorMessage(), "cannot write its characteristic-curve file 'V1': File too large.");
  }
  std::ifstream in("V1");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "the last run's curves");
}

// The file takes the valve's name: a name that is a path is refused before anything is written.
TEST_F(Valves, CurveFileNameMustBePlain) {
  // The bare .. contains no separator, so looking for a slash alone would not catch it.
  for (const char *name : {"../V1", "a/b", ".."}) {
    SCOPED_TRACE(name);
    auto *v = valve(name, 0);
    v->setPrintRelativeAlphaCharacteristikCurve(true);
    try {
      v->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
      ADD_FAILURE() << "accepted";
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find("cannot name the characteristic-curve file"), std::string::npos)
          << e.what();
    }
  }
}

// ---- Check valve --------------------------------------------------------------------------

class CheckValves : public jorvak_test::KernelTempDirTest {
 protected:
  // Builds a complete valve between two end nodes. The ball radius and the line diameter fix the
  // seat geometry, and the flag chooses between mechanical end nodes and plain ones that the valve
  // must refuse.
  Checkvalve *checkvalve(double rBall, double d, bool mechanicalNodes) {
    sys = hydraulics_test::fluidSystem();
    auto *v = new Checkvalve("CV");
    v->setLineLength(0.02);
    v->setLineDiameter(d);
    auto *law = new IdelchickCheckvalveClosablePressureLoss;
    law->setBallRadius(rBall);
    v->setLinePressureLoss(law);
    v->setLineMinimalXOpen(1e-5);
    v->setBallMass(0.01);
    v->setMaximalOpening(0.003);
    v->setSpringForceFunction(new SpringForce);
    v->setSeatContactForceLaw(new Jorvak::UnilateralConstraint);
    v->setMaximalContactForceLaw(new Jorvak::UnilateralConstraint);
    sys->addGroup(v);
    Jorvak::Link *from, *to;
    if (mechanicalNodes) {
      auto *a = new ElasticNodeMec("in");
      auto *b = new ElasticNodeMec("out");
      for (auto *n : {a, b}) {
        n->setInitialVolume(1e-6);
        n->setp0(1e5);
      }
      from = a;
      to = b;
    } else {
      from = hydraulics_test::pressureNode(*sys, "in", 1e5);
      to = new RigidNode("out");
    }
    for (auto *n : {from, to})
      if (!n->getParent()) sys->addLink(n);
    // Both branches yield hydraulic nodes, which the unchecked cast depends on. The line leaves
    // the first node and enters the second.
    static_cast<HNode *>(from)->addOutFlow(v->getLine());
    static_cast<HNode *>(to)->addInFlow(v->getLine());
    return v;
  }
  // A linear spring of stiffness 100 with damping 1, directed against both deflection and its
  // rate.
  struct SpringForce : Jorvak::Function<double(double, double)> {
    double operator()(const double &g, const double &gd) override { return -100 * g - gd; }
  };
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

// The ball of radius 0.005 rests on the edge of a bore of radius 0.003, so its centre sits at
// sqrt(0.005² - 0.003²) = 0.004. One radius below that is -0.001, one above is 0.009, and the
// opening of 0.003 comes on top for the upper stop. The inertia is that of a solid sphere, 2/5 ·
// 0.01 · 0.005² = 1e-7.
TEST_F(CheckValves, GeometryOfBallAndSeat) {
  auto *v = checkvalve(0.005, 0.006, true);
  sys->initialize();
  EXPECT_NEAR(v->getH0(), 0.004, 1e-15);
  auto positionOf = [&](Jorvak::Frame *f) { return f->evalPosition()(0); };
  auto *seat = v->getBallSeat();
  EXPECT_NEAR(positionOf(seat->getFrame("BallMount")), 0.004, 1e-15);
  EXPECT_NEAR(positionOf(seat->getFrame("ContourSeatFrame")), -0.001, 1e-15);
  EXPECT_NEAR(positionOf(seat->getFrame("SpringMount")), 0.009 + 0.003, 1e-15);
  EXPECT_NEAR(positionOf(seat->getFrame("ContourMaxOpeningFrame")), 0.009 + 0.003, 1e-15);
  EXPECT_NEAR(positionOf(v->getBall()->getFrame("LowPressureSide")), -0.001, 1e-15);
  EXPECT_NEAR(v->getBall()->getInertiaTensor()(0, 0), 1e-7, 1e-20);
  EXPECT_EQ(seat->getFrame("BallMount")->getGlimraFrame(), nullptr) << "nothing drawn without its flag";
}

TEST_F(CheckValves, FramesFlagDrawsTheMountsAndTheBall) {
  auto *v = checkvalve(0.005, 0.006, true);
  // The second argument is the frames flag and the third the arrows flag.
  v->enableGlimra(false, true, false);
  // The frames drop their drawings at plotting when the system draws nothing: looked at before.
  sys->setDynamicSystemSolver(sys.get());
  sys->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
  for (auto *f : {v->getBallSeat()->getFrame("BallMount"), v->getBallSeat()->getFrame("SpringMount"),
                  v->getBall()->getFrame("C")})
    EXPECT_NE(f->getGlimraFrame(), nullptr) << f->getName();
  EXPECT_TRUE(v->getObservers().empty()) << "observers come with the arrows flag only";
}

// Both contacts observed, and the ball's contour drawn as a frustum in the default colours;
// without the flag the contour has no drawing.
TEST_F(CheckValves, ArrowsFlagObservesBothContactsAndDrawsTheBallContour) {
  // A new valve is built for each value of the flag, so nothing drawn in the first pass can carry
  // over to the second.
  for (bool arrows : {true, false}) {
    auto *v = checkvalve(0.005, 0.006, true);
    v->enableGlimra(false, false, arrows);
    sys->setDynamicSystemSolver(sys.get());
    sys->init(Jorvak::Element::resolveStringRef, Jorvak::InitConfigSet());
    std::vector<std::string> names;
    for (auto *o : v->getObservers()) names.push_back(o->getName());
    auto *contour = static_cast<Jorvak::RigidContour *>(v->getBall()->getContour("ContourBall"));
    const auto drawing = contour->getGlimraRigidBody();
    if (!arrows) {
      EXPECT_TRUE(names.empty());
      EXPECT_EQ(drawing, nullptr);
      continue;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"MaxContactObserver", "SeatContactObserver"}));
    auto frustum = std::dynamic_pointer_cast<Glimra::Frustum>(drawing);
    // Stops here when the drawing is missing or of another type, since the lines below dereference
    // it.
    ASSERT_NE(frustum, nullptr);
    EXPECT_EQ(frustum->getDiffuseColor(), (std::vector<double>{-1, 1, 1}));
    EXPECT_EQ(frustum->getTransparency(), 0);
  }
}

// The radius 0.0029 is just under half of 0.006, so the ball would pass through the bore. The seat
// height would need the root of 0.0029² - 0.003², which is negative.
TEST_F(CheckValves, BallSmallerThanTheBoreIsRefused) {
  checkvalve(0.0029, 0.006, true);
  try {
    sys->initialize();
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("The ball radius 0.0029 m is smaller than half the line diameter 0.006 m"), std::string::npos) << m;
    EXPECT_NE(m.find("CV"), std::string::npos) << "names the valve: " << m;
  }
}

// The geometry is the valid one from the tests above, which leaves the node types as the only
// reason to refuse. The message is expected to name the inlet node.
TEST_F(CheckValves, EndNodesMustBeMechanical) {
  checkvalve(0.005, 0.006, false);
  try {
    sys->initialize();
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string(e.what()).find(
                  "Hydraulic Node \"/Link[in]\" connected to this Checkvalve has to be of Type \"HNodeMec\"!"),
              std::string::npos)
        << e.what();
  }
}

} // namespace
