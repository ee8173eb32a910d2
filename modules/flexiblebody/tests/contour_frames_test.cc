// Frames at contour parameters of beams and plates, the beam's evaluation at any parameter
// and its swept-contour rows, and the floating frame on a flexible contour against the
// rigid-offset formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "kernel/contours/contour.h"
#include "modules/flexiblebody/flexible_body_1s.h"
#include "modules/flexiblebody/floating_relative_flexible_contour_frame.h"
#include "modules/flexiblebody/tests/vectors.h"
#include "testsupport/error_text.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakFlexibleBody;
using jorvak_test::errorOf;
using talvix::SqrMat3;
using talvix::Vec3;

using flexiblebody_test::cross;
using flexiblebody_test::vec;

namespace {



// A beam whose point at s is (s, a·s², 0), its state a set by the test; counts its updates.
class ParabolaBeam : public FlexibleBody1s {
 public:
  explicit ParabolaBeam(bool open = true) : FlexibleBody1s("beam", open) {}
  // There are no elements to build. Clearing the inherited flag marks them as up to date.
  void BuildElements() override { updElements = false; }
  void GlobalVectorContribution(int, const talvix::Vec &, talvix::Vec &) override {}
  void GlobalMatrixContribution(int, const talvix::Mat &, talvix::Mat &) override {}
  void GlobalMatrixContribution(int, const talvix::SymMat &, talvix::SymMat &) override {}
  using FlexibleBody1s::updatePositions;
  using FlexibleBody1s::updateAccelerations;
  // Declaring this overload hides the base's other functions of the same name, which the using
  // declarations above make visible again.
  void updatePositions(Frame1s *frame) override {
    ++positionUpdates;
    // The parameter is read from the frame at each call, so one function serves frames at any s.
    const double s = frame->getParameter();
    frame->setPosition(vec(s, a * s * s, 0));
    frame->setOrientation(SqrMat3(talvix::EYE));
  }
  void updateAccelerations(Frame1s *frame) override {
    // No test looks at the value set here, just at the number of calls.
    ++accelerationUpdates;
    frame->setAcceleration(vec(0, 2 * a, 0));
  }
  // Draws as a swept contour of n spine points, recording the parameters sampled.
  void drawWith(int n) {
    auto spine = Glimra::ObjectFactory::create<Glimra::SpineExtrusion>();
    spine->setNumberOfSpinePoints(n);
    glimraBody = spine;
    setPlotFeature(Jorvak::glimra, true);
  }
  // Notes the parameter and leaves the evaluation to the base, which comes back to updatePositions
  // above. Drawing passes through this override too, and that is how the sampled points become
  // visible.
  Vec3 getPosition(double s) override {
    sampled.push_back(s);
    return FlexibleBody1s::getPosition(s);
  }
  double a{0};
  int positionUpdates{0}, accelerationUpdates{0};
  // Never cleared, so a test that reads it needs a new beam for each case.
  std::vector<double> sampled;
};

TEST(Frame1s, AsksItsBeamOncePerStateAndAccelerationsEveryTime) {
  ParabolaBeam beam;
  auto *f = new Frame1s("F", 2);
  beam.addFrame(f);
  beam.a = 0.5;
  // a·s² = 0.5·2² = 2. The second call is answered from the stored position, so the counter stays
  // at 1. For the same reason `a` has to be set before the first evaluation: without a reset a
  // later change would go unnoticed.
  EXPECT_EQ(f->evalPosition()(1), 2);
  EXPECT_EQ(f->evalPosition()(1), 2);
  EXPECT_EQ(beam.positionUpdates, 1);
  // Accelerations are not kept between calls: two evaluations reach the beam twice.
  f->evalAcceleration();
  f->evalAcceleration();
  EXPECT_EQ(beam.accelerationUpdates, 2);
  // ParabolaBeam overrides positions and accelerations alone. The other requests reach the base
  // class, whose refusal passes through the frame to the caller.
  EXPECT_EQ(errorOf([&] { f->evalVelocity(); }), "(FlexibleBody1s::updateVelocities): Not implemented.");
  EXPECT_EQ(errorOf([&] { f->evalJacobianOfTranslation(0); }), "(FlexibleBody1s::updateJacobians): Not implemented.");
  EXPECT_EQ(errorOf([&] { f->evalGyroscopicAccelerationOfRotation(); }),
            "(FlexibleBody1s::updateGyroscopicAccelerations): Not implemented.");
  // A frame without a parent still has its parameter, 0 by default, but has no beam to ask for a
  // position.
  Frame1s lone("L");
  EXPECT_EQ(lone.getParameter(), 0);
  EXPECT_EQ(errorOf([&] { lone.evalPosition(); }), "A Frame1s must be a frame of a beam body.");
}

TEST(FlexibleBody1s, EvaluatesAnyParameterAfresh) {
  ParabolaBeam beam;
  beam.a = 1;
  // No reset lies between the two evaluations at s = 3, yet the second sees the new `a`: 1·9 = 9,
  // then 2·9 = 18. Nothing is kept from one call to the next.
  EXPECT_EQ(beam.getPosition(3)(1), 9);
  beam.a = 2;
  EXPECT_EQ(beam.getPosition(3)(1), 18);
  EXPECT_EQ(beam.getOrientation(1)(0, 0), 1);
  EXPECT_EQ(beam.getAngles(1.0)(0), 0);
  // Two positions and one orientation make the three updates; getAngles adds none.
  EXPECT_EQ(beam.positionUpdates, 3);
}

// L = 2, 5 spine points: an open beam from 0 to L, a closed ring one spacing beyond L.
// The series exists only in a file: without one the row is refused by the drawing.
TEST(FlexibleBody1s, SweptContourSamplesTheSpinePoints) {
  struct Case {
    bool open;
    std::vector<double> s;
  };
  // The open beam divides L by n - 1 = 4, a spacing of 0.5 that ends at L. The closed ring divides
  // it by n - 2 = 3, so its fourth point lies at L = 2 and the fifth at 8/3, overlapping the start
  // of the ring.
  for (const Case &c : {Case{true, {0, 0.5, 1, 1.5, 2}}, Case{false, {0, 2.0 / 3, 4.0 / 3, 2, 8.0 / 3}}}) {
    ParabolaBeam beam(c.open);
    jorvak_test::EventSystem sys("S");  // the time of the row
    beam.setDynamicSystemSolver(&sys);
    beam.setLength(2);
    beam.drawWith(5);
    // The refusal comes when the finished row is to be appended. By then all spine points have
    // been evaluated, so the samples can be checked although plot() throws.
    EXPECT_EQ(errorOf([&] { beam.plot(); }), "can not append data to an environment object");
    ASSERT_EQ(beam.sampled.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(beam.sampled[i], c.s[i], 1e-15) << c.open;
  }
}

TEST(FlexibleBody2s, PlateFramesReachThePlate) {
  // Overrides just the building and assembly functions, so the base class answers the requests for
  // positions and accelerations.
  class Plate : public FlexibleBody2s {
   public:
    Plate() : FlexibleBody2s("plate") {}
    void BuildElements() override {}
    void GlobalVectorContribution(int, const talvix::Vec &, talvix::Vec &) override {}
    void GlobalMatrixContribution(int, const talvix::Mat &, talvix::Mat &) override {}
    void GlobalMatrixContribution(int, const talvix::SymMat &, talvix::SymMat &) override {}
  } plate;
  auto *f = new Frame2s("F");
  plate.addFrame(f);
  // The plate's own message, raised from a call on the frame, proves that the frame forwards the
  // request to its parent.
  EXPECT_EQ(errorOf([&] { f->evalPosition(); }), "(FlexibleBody2s::updatePositions): Not implemented.");
  EXPECT_EQ(errorOf([&] { f->evalAcceleration(); }), "(FlexibleBody2s::updateAccelerations): Not implemented.");
}

// Adds nothing to the fixture and just gives these tests a suite name of their own.
class ContourParameterXml : public jorvak_test::KernelTempDirTest {};

TEST_F(ContourParameterXml, ParametersAsColumnOrRow) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  // A semicolon starts a new row and a comma a new column, so the same two numbers arrive once as
  // a 2×1 and once as a 1×2 matrix.
  for (const char *text : {"[0.25;-1]", "[0.25,-1]"}) {
    Frame2s f("F");
    f.initializeUsingXML(parse("<Frame2s xmlns='" + ns + "' name='F'><parameters>" + text + "</parameters></Frame2s>"));
    EXPECT_EQ(f.getParameters()(0), 0.25) << text;
    EXPECT_EQ(f.getParameters()(1), -1) << text;
  }
  Frame2s g("G");
  // Just part of the text is compared, so whatever else the message holds may change freely.
  EXPECT_NE(errorOf([&] {
              g.initializeUsingXML(parse("<Frame2s xmlns='" + ns + "' name='G'><parameters>[1;2;3]</parameters></Frame2s>",
                                         "three.xml"));
            }).find("Two contour parameters are expected, not 3."),
            std::string::npos);
  Frame1s h("H");
  h.initializeUsingXML(parse("<Frame1s xmlns='" + ns + "' name='H'><parameter>1.5</parameter></Frame1s>", "one.xml"));
  EXPECT_EQ(h.getParameter(), 1.5);
}

// A contour turning about z with angular velocity ω_R, its point at the parameters ζ moving
// with v_R; Jacobians of one velocity: J_PR = (1, 2, 3), J_R = (0, 0, 1).
class TestContour : public Jorvak::Contour {
 public:
  TestContour() : Contour("test") {}
  Jorvak::ContactKinematics *findContactPairingWith(const std::type_info &, const std::type_info &) override {
    return nullptr;
  }
  // ζ exists on a contour frame alone, and the static cast does not check the type, so the frame
  // passed in must be one. The point is ζ itself in the x-y plane with the identity as
  // orientation, which lets offsets be compared without a rotation.
  void updatePositions(Jorvak::Frame *frame) override {
    ++positionUpdates;
    auto *f = static_cast<Jorvak::ContourFrame *>(frame);
    f->setPosition(vec(f->getZeta()(0), f->getZeta()(1), 0));
    f->setOrientation(SqrMat3(talvix::EYE));
  }
  // Constants that do not depend on ζ or on the frame's position.
  void updateVelocities(Jorvak::Frame *frame) override {
    frame->setVelocity(vR);
    frame->setAngularVelocity(wR);
  }
  void updateAccelerations(Jorvak::Frame *frame) override {
    frame->setAcceleration(aR);
    frame->setAngularAcceleration(psiR);
  }
  void updateJacobians(Jorvak::Frame *frame, int j) override {
    // One column, matching the single velocity announced by sethSize(1, j) in the fixture.
    talvix::Mat3xV JP(1), JR(1);
    JP(0, 0) = 1;
    JP(1, 0) = 2;
    JP(2, 0) = 3;
    JR(2, 0) = 1;
    frame->getJacobianOfTranslation(j) = JP;
    frame->getJacobianOfRotation(j) = JR;
  }
  // These values enter none of the expectations below.
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override {
    frame->setGyroscopicAccelerationOfTranslation(vec(0.1, 0, 0));
    frame->setGyroscopicAccelerationOfRotation(vec(0, 0.2, 0));
  }
  Vec3 vR = vec(1, -2, 0.5), wR = vec(0.3, -0.1, 2), aR = vec(0, 1, 0), psiR = vec(0.5, 0, 0);
  int positionUpdates{0};
};

// The frame's parent places it at the embedded frame's point plus r.
class Placer : public Jorvak::Element {
 public:
  Placer() : Element("placer") {}
  // Uses the same function of ζ as TestContour, so the distance between the frame and its embedded
  // frame is exactly r. Just the position is set here; velocities and Jacobians have to follow
  // from the embedded frame and r.
  void updatePositions(Jorvak::Frame *frame) override {
    auto *f = static_cast<Jorvak::ContourFrame *>(frame);
    f->setPosition(vec(f->getZeta()(0), f->getZeta()(1), 0) + r);
  }
  Vec3 r;
};

class FloatingContourFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<FloatingRelativeFlexibleContourFrame>("P", &contour);
    frame->setParent(&placer);
    // Both Jacobian indices get one column. The sizes and the parent are set before init.
    for (int j = 0; j < 2; ++j) frame->sethSize(1, j);
    frame->init(Jorvak::Element::unknownStage, Jorvak::InitConfigSet());
    frame->setZeta(talvix::Vec2({0.5, -1.5}));
  }
  TestContour contour;
  Placer placer;
  // Declared after the contour and the placer it points to, so it is destroyed before them.
  std::unique_ptr<FloatingRelativeFlexibleContourFrame> frame;
};

TEST_F(FloatingContourFrame, RigidOffsetFromTheEmbeddedFrame) {
  // The velocity needs the offset r, which needs the position. The second pass asks for the
  // velocity straight after the reset, so the frame has to fetch the position on its own.
  for (bool velocityFirst : {false, true}) {
    placer.r = vec(0.2, -0.4, 0.7);
    // Without the reset the second pass would find the results of the first and prove nothing
    // about the order of calls.
    frame->resetUpToDate();
    if (!velocityFirst) frame->evalPosition();
    const Vec3 v = frame->evalVelocity();
    const Vec3 r = placer.r;
    // With the numbers used here ω × r = (0.73, 0.19, -0.1), so the expected velocity is (1.73,
    // -1.81, 0.4).
    const Vec3 expected = contour.vR + cross(contour.wR, r);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v(i), expected(i), 1e-15) << velocityFirst;
      EXPECT_EQ(frame->evalAngularVelocity()(i), contour.wR(i));
      EXPECT_NEAR(frame->evalGlobalRelativePosition()(i), r(i), 1e-15);
    }
    const auto &JP = frame->evalJacobianOfTranslation(0);
    // J_P = J_PR − r̃·J_R with J_R = e_z: r̃·e_z = r × e_z = (r_y, −r_x, 0).
    EXPECT_NEAR(JP(0, 0), 1 - r(1), 1e-15);
    // With r = (0.2, -0.4, 0.7) the column is (1.4, 2.2, 3). The third entry stays as it is
    // because r × e_z has no z component.
    EXPECT_NEAR(JP(1, 0), 2 + r(0), 1e-15);
    EXPECT_NEAR(JP(2, 0), 3, 1e-15);
    EXPECT_EQ(frame->evalJacobianOfRotation(0)(2, 0), 1);
    const Vec3 a = frame->evalAcceleration();
    // Rigid-body formula with the Euler and centripetal terms: (0, 1, 0) + (0, -0.35, -0.2) +
    // (-0.37, 1.49, 0.13) = (-0.37, 2.14, -0.07).
    const Vec3 aExpected = contour.aR + cross(contour.psiR, r) + cross(contour.wR, cross(contour.wR, r));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), aExpected(i), 1e-15);
    // The flag stays raised after an evaluation, so accelerations are computed again on each call.
    EXPECT_TRUE(frame->getUpdateAccelerations());
  }
}

// Parameters changed later in a state leave the embedded frame where it was first computed.
TEST_F(FloatingContourFrame, EmbeddedFrameFollowsTheParametersOncePerState) {
  frame->resetUpToDate();
  // This first evaluation fixes the embedded frame at ζ = (0.5, -1.5), which the velocity below
  // then uses in spite of the new parameters.
  frame->evalPosition();
  frame->setZeta(talvix::Vec2({3, 3}));
  frame->evalVelocity();
  EXPECT_EQ(frame->getEmbeddedFrame().getPosition()(0), 0.5);
  EXPECT_EQ(contour.positionUpdates, 1);
  // The reset makes the new ζ count. Code that changes the parameters within a state must reset
  // the frame before it relies on them. The velocity alone is then enough to place the embedded
  // frame at (3, 3), with one further update of the contour.
  frame->resetUpToDate();
  frame->evalVelocity();
  EXPECT_EQ(frame->getEmbeddedFrame().getPosition()(0), 3);
  EXPECT_EQ(contour.positionUpdates, 2);
}

} // namespace
