// Frames: lazy evaluation and resets, relative frames following a moving reference, the
// contour frames, the XML settings and the refusal of cycles.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace Jorvak;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

// The elements of a vector or matrix, row by row, for comparisons.
template <class M>
std::vector<double> values(const M &m) {
  std::vector<double> v;
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j) v.push_back(m(i, j));
  return v;
}

// A parent that moves its frames: rotation about z at rate w with angular acceleration
// psi, origin at p moving with v and a; Jacobians of two columns; counts its calls.
class Mover : public Element {
 public:
  Mover() : Element("M") {}
  void updatePositions(Frame *f) override {
    ++positions;
    f->setPosition(p);
    f->setOrientation(A);
    if (auto *cf = dynamic_cast<ContourFrame *>(f)) cf->setZeta(Vec2({0.25, 0.5}));
  }
  void updateVelocities(Frame *f) override {
    f->setVelocity(v);
    f->setAngularVelocity(Vec3({0, 0, w}));
  }
  void updateAccelerations(Frame *f) override {
    ++accelerations;
    f->setAcceleration(a);
    f->setAngularAcceleration(Vec3({0, 0, psi}));
  }
  void updateJacobians(Frame *f, int j) override {
    Mat3xV JP(2), JR(2);
    JP(0, 0) = 1;
    JR(2, 1) = jr;
    f->setJacobianOfTranslation(JP, j);
    f->setJacobianOfRotation(JR, j);
  }
  void updateGyroscopicAccelerations(Frame *f) override {
    f->setGyroscopicAccelerationOfTranslation(Vec3({0.5, 0, 0}));
    f->setGyroscopicAccelerationOfRotation(Vec3({0, 0, 0.25}));
  }
  Vec3 p, v, a;
  SqrMat3 A{talvix::EYE};
  double w = 0, psi = 0, jr = 1;
  int positions = 0, accelerations = 0;
};

void expectNear(const Vec3 &x, const Vec3 &y, const std::string &what, double tol = 1e-14) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x(i), y(i), tol) << what << " (" << i << ")";
}

std::string errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "";
}

class FrameTest : public jorvak_test::KernelTempDirTest {};

} // namespace

TEST_F(FrameTest, PlainFrameAsksItsParentOncePerReset) {
  Mover m;
  Frame f("F");
  EXPECT_EQ(values(f.evalPosition()), values(Vec3()));  // no parent: stays at the origin
  EXPECT_EQ(values(f.evalOrientation()), values(SqrMat3(talvix::EYE)));
  f.setParent(&m);
  f.resetUpToDate();
  m.p = Vec3({1, 2, 3});
  f.setPosition(Vec3({9, 9, 9}));  // a stored value does not keep the update from running
  EXPECT_EQ(values(f.evalPosition()), values(m.p));
  m.p = Vec3({4, 5, 6});
  EXPECT_EQ(values(f.evalPosition()), values(Vec3({1, 2, 3})));  // cached until the next reset
  EXPECT_EQ(m.positions, 1);
  f.resetPositionsUpToDate();
  EXPECT_EQ(values(f.evalPosition()), values(m.p));
  EXPECT_EQ(f.evalJacobianOfTranslation(2).cols(), 2);
  f.resetJacobiansUpToDate();
  EXPECT_TRUE(f.getUpdateJacobians(0) && f.getUpdateJacobians(1) && f.getUpdateJacobians(2));
}

TEST_F(FrameTest, JacobiansAreSizedByTheBlockInTheLastStage) {
  Frame f("F");
  f.sethSize(4, 0);
  f.setPlotFeature(plotRecursive, false);
  f.init(Element::unknownStage, InitConfigSet());
  EXPECT_EQ(f.getJacobianOfTranslation(0).cols(), 4);
  EXPECT_EQ(f.getJacobianOfRotation(1).cols(), 0);
  EXPECT_EQ(f.getJacobianOfRotation(2).cols(), 0);
}

// A fixed relative frame at RrRP = (1, 0, 0) on a reference rotating about z: rigid-body
// velocity and acceleration, gyroscopic terms and Jacobian columns.
TEST_F(FrameTest, FixedRelativeFrameMovesWithItsReference) {
  Mover m;
  Frame R("R");
  R.setParent(&m);
  const double w = 2, psi = 0.5, phi = 0.3;
  m.w = w;
  m.psi = psi;
  m.p = Vec3({1, 2, 3});
  m.v = Vec3({0.1, 0.2, 0.3});
  m.A = SqrMat3({{std::cos(phi), -std::sin(phi), 0}, {std::sin(phi), std::cos(phi), 0}, {0, 0, 1}});
  FixedRelativeFrame P("P", Vec3({1, 0, 0}), SqrMat3(talvix::EYE), &R);
  P.sethSize(2);
  P.init(Element::unknownStage, InitConfigSet());
  const Vec3 r({std::cos(phi), std::sin(phi), 0});
  expectNear(P.evalPosition(), m.p + r, "position");
  expectNear(P.evalGlobalRelativePosition(), r, "WrRP");
  expectNear(P.evalVelocity(), m.v + Vec3({-w * r(1), w * r(0), 0}), "velocity");
  const Vec3 aP = Vec3({-psi * r(1), psi * r(0), 0}) - r * (w * w);
  expectNear(P.evalAcceleration(), aP, "acceleration");
  expectNear(P.evalAngularAcceleration(), Vec3({0, 0, psi}), "angular acceleration");
  expectNear(P.evalGyroscopicAccelerationOfTranslation(),
             Vec3({0.5, 0, 0}) + Vec3({-0.25 * r(1), 0.25 * r(0), 0}) - r * (w * w), "WjP");
  // Column 1 of R rotates about z: P's column is ez x r.
  const Mat3xV &JP = P.evalJacobianOfTranslation();
  EXPECT_NEAR(JP(0, 0), 1, 1e-15);
  expectNear(Vec3({JP(0, 1), JP(1, 1), JP(2, 1)}), Vec3({-r(1), r(0), 0}), "Jacobian column");
  // The fixed frame computes its accelerations once per reset.
  P.evalAcceleration();
  EXPECT_EQ(m.accelerations, 1);
}

// The angular velocity asked alone is its reference's and leaves the point's velocity to a
// later request, which then computes both; a velocity reset covers both.
TEST_F(FrameTest, AngularVelocityAloneLeavesThePointVelocityOutOfDate) {
  Mover m;
  m.v = Vec3({0.1, 0.2, 0.3});
  m.w = 2;
  Frame R("R");
  R.setParent(&m);
  FixedRelativeFrame P("P", Vec3({1, 0, 0}), SqrMat3(talvix::EYE), &R);
  P.sethSize(2);
  P.init(Element::unknownStage, InitConfigSet());
  EXPECT_EQ(values(P.evalAngularVelocity()), values(Vec3({0, 0, 2})));
  EXPECT_TRUE(P.getUpdateVelocities() && P.getUpdatePositions());
  expectNear(P.evalVelocity(), m.v + Vec3({0, 2, 0}), "velocity after the angular velocity");
  m.w = 3;
  EXPECT_EQ(values(P.evalAngularVelocity()), values(Vec3({0, 0, 2})));  // cached until a reset
  R.resetVelocitiesUpToDate();
  P.resetVelocitiesUpToDate();
  EXPECT_EQ(values(P.evalAngularVelocity()), values(Vec3({0, 0, 3})));
  R.resetUpToDate();
  P.resetUpToDate();
  m.w = 4;
  expectNear(P.evalVelocity(), m.v + Vec3({0, 4, 0}), "velocity first");
  EXPECT_EQ(values(P.evalAngularVelocity()), values(Vec3({0, 0, 4})));
}

// Along a chain of fixed relative frames of the same columns the Jacobian of rotation of
// the equations of motion is read where the chain starts, no copy: it follows that frame at
// each update, through the eval and the get accessors alike. A frame of other columns gets
// the columns both have copied; a Jacobian set by the owner is the frame's own again.
TEST_F(FrameTest, FixedFramesShareTheJacobianOfRotationOfTheirReference) {
  Mover m;
  Frame R("R");
  R.setParent(&m);
  FixedRelativeFrame A("A", Vec3({1, 0, 0}), SqrMat3(talvix::EYE), &R), P("P", Vec3({0, 1, 0}), SqrMat3(talvix::EYE), &A);
  FixedRelativeFrame W("W", Vec3({0, 0, 1}), SqrMat3(talvix::EYE), &A);
  A.sethSize(2);
  P.sethSize(2);
  W.sethSize(3);
  for (FixedRelativeFrame *f : {&A, &P, &W}) {
    f->setPlotFeature(plotRecursive, false);
    f->init(Element::unknownStage, InitConfigSet());
  }
  const Mat3xV &JR = R.evalJacobianOfRotation();
  EXPECT_EQ(&P.evalJacobianOfRotation(), &JR);
  EXPECT_EQ(values(P.evalJacobianOfTranslation()), values(Mat3xV("[1, -1; 0, 1; 0, 0]")));
  const Mat3xV &JW = W.evalJacobianOfRotation();
  EXPECT_NE(&JW, &JR);
  EXPECT_EQ(values(JW), values(Mat3xV("[0, 0, 0; 0, 0, 0; 0, 1, 0]")));
  m.jr = 2;
  for (Frame *f : {static_cast<Frame *>(&R), static_cast<Frame *>(&A), static_cast<Frame *>(&P)}) f->resetUpToDate();
  EXPECT_EQ(P.evalJacobianOfRotation()(2, 1), 2);
  EXPECT_EQ(P.getJacobianOfRotation()(2, 1), 2);
  EXPECT_EQ(static_cast<const Frame &>(P).getJacobianOfRotation()(2, 1), 2);
  EXPECT_EQ(values(P.evalJacobianOfTranslation()), values(Mat3xV("[1, -2; 0, 2; 0, 0]")));
  P.setJacobianOfRotation(Mat3xV(2));
  EXPECT_EQ(P.getJacobianOfRotation()(2, 1), 0);
  EXPECT_EQ(R.getJacobianOfRotation()(2, 1), 2);
}

// Frames at their reference's origin with its axes (a body's frame for kinematics on its
// frame Z) are passed over once the frames are initialised: a chain with such frames
// between its members moves exactly like the chain without them, the identity frames are
// not updated on the way, the others are, and an identity frame asked itself still
// follows its reference.
TEST_F(FrameTest, IdentityFramesOnAChainArePassedOver) {
  Mover m;
  m.p = Vec3({1, 2, 3});
  m.v = Vec3({0.1, 0.2, 0.3});
  m.w = 2;
  m.psi = 0.5;
  const double phi = 0.3;
  m.A = SqrMat3({{std::cos(phi), -std::sin(phi), 0}, {std::sin(phi), std::cos(phi), 0}, {0, 0, 1}});
  Frame R("R");
  R.setParent(&m);
  const SqrMat3 quarter({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}});
  const Vec3 a({1, 0, 0}), p({0, 1, 0.5});
  // R <- I1 <- I2 <- A <- I3 <- P, and R <- A' <- P' alike without the identity frames.
  FixedRelativeFrame I1("I1", Vec3(), SqrMat3(talvix::EYE), &R), I2("I2", Vec3(), SqrMat3(talvix::EYE), &I1);
  FixedRelativeFrame A("A", a, quarter, &I2), I3("I3", Vec3(), SqrMat3(talvix::EYE), &A);
  FixedRelativeFrame P("P", p, SqrMat3(talvix::EYE), &I3);
  FixedRelativeFrame A2("A'", a, quarter, &R), P2("P'", p, SqrMat3(talvix::EYE), &A2);
  for (FixedRelativeFrame *f : {&I1, &I2, &A, &I3, &P, &A2, &P2}) {
    f->sethSize(2);
    f->setPlotFeature(plotRecursive, false);
    f->init(Element::unknownStage, InitConfigSet());
  }
  EXPECT_EQ(values(P.evalPosition()), values(P2.evalPosition()));
  EXPECT_EQ(values(P.evalOrientation()), values(P2.evalOrientation()));
  EXPECT_EQ(values(P.evalVelocity()), values(P2.evalVelocity()));
  EXPECT_EQ(values(P.evalAngularVelocity()), values(P2.evalAngularVelocity()));
  EXPECT_EQ(values(P.evalAcceleration()), values(P2.evalAcceleration()));
  EXPECT_EQ(values(P.evalGyroscopicAccelerationOfTranslation()), values(P2.evalGyroscopicAccelerationOfTranslation()));
  EXPECT_EQ(values(P.evalGyroscopicAccelerationOfRotation()), values(P2.evalGyroscopicAccelerationOfRotation()));
  EXPECT_EQ(values(P.evalJacobianOfTranslation()), values(P2.evalJacobianOfTranslation()));
  EXPECT_EQ(values(P.evalJacobianOfRotation()), values(P2.evalJacobianOfRotation()));
  for (FixedRelativeFrame *f : {&I1, &I2, &I3}) {
    EXPECT_TRUE(f->getUpdatePositions() && f->getUpdateVelocities() && f->getUpdateAccelerations() &&
                f->getUpdateJacobians(0) && f->getUpdateGyroscopicAccelerations())
        << f->getName() << " was updated";
  }
  EXPECT_FALSE(A.getUpdatePositions() || A.getUpdateVelocities() || A.getUpdateJacobians(0));
  EXPECT_EQ(values(I3.evalPosition()), values(A.evalPosition()));
  EXPECT_EQ(values(I2.evalVelocity()), values(R.evalVelocity()));
  EXPECT_EQ(values(I2.evalJacobianOfTranslation()), values(R.evalJacobianOfTranslation()));
  // A frame of reference set anew is read again (here a frame with an offset of its own).
  FixedRelativeFrame B("B", Vec3({0, 0, 2}), SqrMat3(talvix::EYE), &R);
  B.sethSize(2);
  B.init(Element::unknownStage, InitConfigSet());
  I3.setFrameOfReference(&B);
  for (Frame *f : {static_cast<Frame *>(&I3), static_cast<Frame *>(&P)}) f->resetUpToDate();
  expectNear(P.evalPosition(), B.evalPosition() + P.evalGlobalRelativePosition(), "position on B");
}

TEST_F(FrameTest, DefaultFixedRelativeFrameCoincidesWithItsReference) {
  Mover m;
  m.p = Vec3({1, 2, 3});
  m.w = 1;
  Frame R("R");
  R.setParent(&m);
  FixedRelativeFrame P("P", Vec3(), SqrMat3(talvix::EYE), &R);
  EXPECT_EQ(values(P.evalPosition()), values(R.evalPosition()));
  EXPECT_EQ(values(P.evalVelocity()), values(R.evalVelocity()));
  EXPECT_EQ(values(P.evalGlobalRelativePosition()), values(Vec3()));
}

TEST_F(FrameTest, FloatingFramesRecomputeAccelerationsAtEveryEvaluation) {
  Mover m;
  Frame R("R");
  R.setParent(&m);
  FloatingRelativeFrame F("F", Vec3(), SqrMat3(talvix::EYE), &R);
  F.setParent(&m);
  m.p = Vec3({1, 0, 0});
  F.evalAcceleration();
  F.evalAngularAcceleration();
  EXPECT_EQ(m.accelerations, 1);  // R's, once: F's own update reads R's cached value
  EXPECT_TRUE(F.getUpdateAccelerations());
  FloatingRelativeContourFrame C("C", Vec3(), SqrMat3(talvix::EYE), &R);
  C.setParent(&m);
  EXPECT_EQ(values(C.getZeta()), values(Vec2()));
  EXPECT_EQ(values(C.evalZeta()), values(Vec2({0.25, 0.5})));  // the position update stores zeta
  C.getZeta(false)(0) = 0.75;  // writable by whoever places the frame
  EXPECT_EQ(C.evalEta(), 0.75);
}

TEST_F(FrameTest, FixedContourFrameKeepsItsParameters) {
  RigidContour contour("K");
  FixedContourFrame F("F", Vec2({0.1, 0.2}), &contour);
  EXPECT_EQ(F.evalEta(), 0.1);
  EXPECT_TRUE(F.getUpdatePositions());  // eval of zeta runs no update
  EXPECT_EQ(values(F.evalPosition()), values(Vec3()));  // rigid contours compute no frames
  FixedContourFrame lost("L");
  EXPECT_EQ(errorOf([&] { lost.evalPosition(); }), "(FixedContourFrame::update): frame \"L\" lies on no contour");
}

TEST_F(FrameTest, XMLSettings) {
  auto *e = parse("<j:F @J@ name=\"P\"><j:frameOfReference ref=\"../Frame[I]\"/>"
                  "<j:relativePosition>[1;2;3]</j:relativePosition>"
                  "<j:relativeOrientation>[0,-1,0;1,0,0;0,0,1]</j:relativeOrientation></j:F>");
  FixedRelativeFrame P;
  P.initializeUsingXML(e);
  EXPECT_EQ(P.getName(), "P");
  EXPECT_EQ(values(P.getRelativePosition()), values(Vec3({1, 2, 3})));
  EXPECT_EQ(P.getRelativeOrientation()(0, 1), -1);

  ContourFrame c;
  c.initializeUsingXML(parse("<j:C @J@><j:zeta>[1;2;3]</j:zeta></j:C>", "c.xml"));
  EXPECT_EQ(values(c.getZeta()), values(Vec2({1, 2})));
  ContourFrame bad;
  EXPECT_NE(errorOf([&] { bad.initializeUsingXML(parse("<j:C @J@><j:zeta>[1]</j:zeta></j:C>", "d.xml")); })
                .find("zeta needs two contour parameters (eta, xi), but has 1."),
            std::string::npos);
  EXPECT_NE(errorOf([&] { bad.initializeUsingXML(parse("<j:C @J@><j:zeta>[1;x]</j:zeta></j:C>", "e.xml")); }), "");
}

// Frames whose frames of reference come back on themselves are refused when the run
// begins, naming the frame, instead of recursing at the first update.
TEST_F(FrameTest, CycleOfFramesOfReferenceIsRefused) {
  FixedRelativeFrame A("A"), B("B"), C("C");
  A.setFrameOfReference(&B);
  B.setFrameOfReference(&C);
  C.setFrameOfReference(&B);
  A.setPlotFeature(plotRecursive, false);
  const std::string msg = errorOf([&] { A.init(Element::unknownStage, InitConfigSet()); });
  EXPECT_NE(msg.find("the frames of reference of frame \"A\" form a cycle"), std::string::npos) << msg;
  FixedRelativeFrame lone("lone");
  EXPECT_EQ(errorOf([&] { lone.evalPosition(); }),
            "(FixedRelativeFrame::update): frame \"lone\" has no frame of reference");
}

// A frame or contour asked to draw under a parent that has no group of drawings (here a
// plain element) draws nothing: no object is added, no row appended, nothing dereferenced.
TEST_F(FrameTest, DrawingWithoutAGroupOfTheParent) {
  Mover m;
  Frame f("F");
  f.setParent(&m);
  f.initializeUsingXML(parse("<j:F @J@ name=\"F\"><j:enableGlimra/></j:F>"));
  ASSERT_TRUE(f.getGlimraFrame());
  f.setPlotFeature(glimra, true);
  f.setPlotFeature(plotRecursive, false);
  f.init(Element::plotting, InitConfigSet());
  EXPECT_FALSE(f.getGlimraFrame());
  EXPECT_EQ(errorOf([&] { f.plot(); }), "");
  RigidContour c("K", &f);
  c.setParent(&m);
  c.setPlotFeature(glimra, true);
  c.setPlotFeature(plotRecursive, false);
  c.init(Element::plotting, InitConfigSet());
  EXPECT_EQ(errorOf([&] { c.plot(); }), "");
}
