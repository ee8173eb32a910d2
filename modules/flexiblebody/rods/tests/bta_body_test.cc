// The bending-torsion beam body: sizes and element lookup, its linear modes against a numpy
// assembly, the banded mass factor, its contour-parameter frames in a turned frame of
// reference, its refusals, and its reading from XML with located errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/environment.h"
#include "kernel/utils/rotation.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/rods/flexible_body_1s23_bta.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"
#include "visualisation/spine_extrusion.h"
#include "xmlhelper/namespaces.h"

using JorvakFlexibleBody::FlexibleBody1s23BTA;
using JorvakFlexibleBody::Frame1s;
using jorvak_test::errorOf;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace {

// The beam of the example: steel, 1 m, 1 cm², square section.
FlexibleBody1s23BTA *exampleBeam(int n = 8) {
  // The 1 cm square section gives a^4/12 = 1e-8/12 for each bending axis and the sum of both,
  // 1e-8/6, about the beam's axis. The caller holds a raw pointer until it hands the body to a
  // system or a smart pointer.
  auto *b = new FlexibleBody1s23BTA("beam");
  b->setNumberElements(n);
  b->setLength(1);
  b->setYoungsModulus(2.1e11);
  b->setShearModulus(8.1e10);
  b->setDensity(7850);
  b->setCrossSectionArea(1e-4);
  b->setMomentsInertia(1e-8 / 12, 1e-8 / 12, 1e-8 / 6);
  return b;
}

// Puts a beam into a small system and sets its state directly, so the tests evaluate single
// quantities without a time integration.
class BtaBodyTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A frame given here must really be a FixedRelativeFrame, since the cast is unchecked. The tests
  // pass raw pointers and keep using them only while the returned system lives.
  std::unique_ptr<jorvak_test::EventSystem> systemWith(FlexibleBody1s23BTA *body, Jorvak::Frame *R = nullptr) {
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    if (R) {
      sys->addFrame(static_cast<Jorvak::FixedRelativeFrame *>(R));
      body->setFrameOfReference(R);
    }
    sys->addObject(body);
    return sys;
  }
  // z holds the positions followed by the velocities, 2n entries for a beam with n positions.
  // Without the reset, the quantities evaluated for the previous state would be returned again.
  static void setState(Jorvak::DynamicSystemSolver &sys, const Vec &z) {
    for (int i = 0; i < z.size(); ++i) sys.getState()(i) = z(i);
    sys.resetUpToDate();
  }
};

TEST_F(BtaBodyTest, SizesAndElementLookup) {
  // Four elements have five nodes, and five coordinates per node give 25.
  std::unique_ptr<FlexibleBody1s23BTA> b(exampleBeam(4));
  EXPECT_EQ(b->getqSize(), 25);
  EXPECT_EQ(b->getuSize(0), 25);
  // The pointer is released because the body is now held by the system; the test fetches it again
  // from the object list below.
  auto sys = systemWith(b.release());
  sys->initialize();
  auto *beam = static_cast<FlexibleBody1s23BTA *>(sys->getObjects()[0]);
  const double l0 = 0.25;
  // With l0 = 0.25, s = 0.6 lies 0.1 behind the start of element 2 (0.6 / 0.25 = 2.4). The beam's
  // end belongs to the last element with the full local length, not to an element 4. A slightly
  // negative s stays in element 0 with a negative local coordinate.
  const struct {
    double s, sLocal;
    int element;
  } cases[] = {{0, 0, 0}, {1, l0, 3}, {0.6, 0.1, 2}, {-0.1, -0.1, 0}};
  for (const auto &c : cases) {
    double sLocal;
    int i;
    beam->BuildElement(c.s, sLocal, i);
    EXPECT_EQ(i, c.element) << c.s;
    EXPECT_NEAR(sLocal, c.sLocal, 1e-15) << c.s;
  }
  EXPECT_NE(errorOf([] { FlexibleBody1s23BTA("b").setNumberElements(0); }).find("numberOfElements must be ≥ 1, not 0"),
            std::string::npos);
}

TEST_F(BtaBodyTest, LinearModesAreThoseOfTheHermiteBeamWithLinearTorsion) {
  auto *b = exampleBeam();
  auto sys = systemWith(b);
  sys->initialize();
  const int n = b->getqSize();
  setState(*sys, Vec(2 * n));
  // A copy, because the mass matrix is needed at rest while the loop below moves the state.
  const talvix::SymMat M(b->evalM());
  // K = −∂h/∂q at rest by central differences (h is linear there up to second order).
  talvix::SymMat K(n);
  const double d = 1e-7;
  // Each pass displaces one coordinate by +d and -d with all velocities zero, so damping does not
  // enter. hp has to be a copy, as the second evaluation replaces the body's h. Only entries with
  // i ≤ k are filled, which is enough for a symmetric matrix.
  for (int k = 0; k < n; ++k) {
    Vec z(2 * n);
    z(k) = d;
    setState(*sys, z);
    const Vec hp(b->evalh());
    z(k) = -d;
    setState(*sys, z);
    const Vec hm(b->evalh());
    for (int i = 0; i <= k; ++i) K(k, i) = -(hp(i) - hm(i)) / (2 * d);
  }
  talvix::SqrMat V;
  Vec w;
  // Solves K v = w M v, so each w is a squared angular frequency; the comparison below takes the
  // root.
  ASSERT_EQ(talvix::eigvec(K, M, V, w), 0);
  // The arguments are the number of elements, length, E, G, density, area, the bending moment of
  // inertia and the polar one. They repeat the values of exampleBeam and must change together with
  // them.
  const auto ref = jorvak_test::pythonLines(BTA_MODES_SCRIPT, {"8", "1", "2.1e11", "8.1e10", "7850", "1e-4",
                                                               "8.333333333333333e-10", "1.6666666666666667e-09"});
  ASSERT_EQ(static_cast<int>(ref.size()), n);
  // The free beam has five motions without strain: two translations across the axis, two tilts and
  // the spin about the axis. Their w is zero up to rounding and difference errors, which may make
  // it slightly negative, so no root is taken. The first elastic value is about 334² = 1.1e5.
  for (int i = 0; i < 5; ++i) EXPECT_LT(std::fabs(w(i)), 1e-2) << "rigid mode " << i;
  std::vector<double> omega;
  // Index i also counts the rigid modes, so the reference must list them too and in the same
  // ascending order.
  for (int i = 5; i < n; ++i) {
    omega.push_back(std::sqrt(w(i)));
    EXPECT_NEAR(omega.back(), std::stod(ref[i][0]), 1e-6 * std::stod(ref[i][0])) << "mode " << i;
  }
  // The first bending pairs and the first torsion mode.
  for (double f : {334.079, 921.364, 1808.999}) {
    // The square section is equally stiff in both planes, so each bending frequency must appear
    // exactly twice.
    const int pairs = static_cast<int>(std::count_if(omega.begin(), omega.end(), [&](double x) { return std::fabs(x - f) < 1e-3; }));
    EXPECT_EQ(pairs, 2) << f;
  }
  // A continuous free bar would have π·sqrt(G/ρ)/L, about 10091.5 rad/s. Eight elements with
  // linear twist and a consistent mass matrix raise this to 10156.5, so the number depends on the
  // mesh.
  EXPECT_TRUE(std::any_of(omega.begin(), omega.end(), [](double x) { return std::fabs(x - 10156.50) < 5e-3; }));
}

TEST_F(BtaBodyTest, BandedFactorOfTheDeformedMassMatrix) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  auto *b = exampleBeam();
  auto sys = systemWith(b);
  sys->initialize();
  // An element couples two neighbouring nodes, that is ten consecutive coordinates, whose first
  // and last are nine apart.
  EXPECT_EQ(b->getMassMatrixHalfBandwidth(), 9);
  const int n = b->getqSize();
  std::uniform_real_distribution<double> d(-0.05, 0.05);
  Vec z(2 * n);
  // A deformed state fills in couplings between twist and deflection that vanish at rest, so the
  // factor is tested on more than the simple blocks.
  for (int i = 0; i < 2 * n; ++i) z(i) = d(jorvak_test::randomEngine());
  setState(*sys, z);
  const talvix::SymMat M(b->evalM());
  const talvix::SymMat &LL = b->evalLLM();
  for (int i = 0; i < n; ++i)
    for (int k = 0; k <= i; ++k) {
      // Entry (i, k) of L·Lᵀ. With k ≤ i the sum ends at k, because L is zero above its diagonal.
      // The tolerance is relative to the row's diagonal entry, since displacement, slope and twist
      // entries differ widely in size.
      double v = 0;
      for (int m = 0; m <= k; ++m) v += LL.ej(i, m) * LL.ej(k, m);
      EXPECT_NEAR(v, M(i, k), 1e-12 * M(i, i)) << i << ", " << k;
    }
}

TEST_F(BtaBodyTest, ContourFramesInATurnedFrameOfReference) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  Vec3 rR;
  rR(0) = 0.3;
  rR(1) = -0.2;
  rR(2) = 1.1;
  const SqrMat3 Q = Jorvak::BasicRotAKIz(0.4) * Jorvak::BasicRotAKIx(-0.7);
  auto *R = new Jorvak::FixedRelativeFrame("R", rR, Q);
  auto *b = exampleBeam(4);
  // With four elements, s = 0.6 falls into element 2 at 0.1 / 0.25 = 0.4 of its length, away from
  // the nodes, so interpolation is exercised.
  auto *tip = new Frame1s("tip", 1.0), *mid = new Frame1s("mid", 0.6);
  b->addFrame(tip);
  b->addFrame(mid);
  auto sys = systemWith(b, R);
  sys->initialize();
  const int n = b->getqSize();
  setState(*sys, Vec(2 * n));
  const Vec3 rTip = tip->evalPosition();
  // The straight beam runs along the first axis of its frame of reference; at length 1 the offset
  // is the first column of Q.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(rTip(i), rR(i) + Q(i, 0), 1e-15);
  // Twist only: Q times the turn about x by the interpolated angle.
  Vec z(2 * n);
  z(10) = 0.2;  // φ at node 2 (s = 0.5)
  z(15) = 0.6;  // φ at node 3 (s = 0.75)
  setState(*sys, z);
  // The twist at the frame is 0.2 + 0.4·(0.6 − 0.2) = 0.36. The argument is negated because
  // BasicRotAKIx turns against the beam's positive φ.
  const SqrMat3 A = mid->evalOrientation(), Ref = Q * Jorvak::BasicRotAKIx(-(0.2 + 0.4 * 0.4));
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(A(i, k), Ref(i, k), 1e-14);
  // At a random bounded state: the Jacobian of translation is the derivative of the
  // position, and the velocity is J·u.
  std::uniform_real_distribution<double> d(-0.01, 0.01);
  for (int i = 0; i < 2 * n; ++i) z(i) = d(jorvak_test::randomEngine());
  setState(*sys, z);
  // J and v are kept as values of this state; the difference loop below changes the state
  // repeatedly.
  const talvix::Mat3xV J = mid->evalJacobianOfTranslation();
  const Vec3 v = mid->evalVelocity();
  for (int r = 0; r < 3; ++r) {
    double Ju = 0;
    for (int k = 0; k < n; ++k) Ju += J(r, k) * z(n + k);
    EXPECT_NEAR(v(r), Ju, 1e-14);
  }
  // Displaces one position at a time and starts again from the unchanged z, so errors do not build
  // up from one column to the next.
  for (int k = 0; k < n; ++k) {
    Vec zp = z, zm = z;
    zp(k) += 1e-7;
    zm(k) -= 1e-7;
    setState(*sys, zp);
    const Vec3 rp = mid->evalPosition();
    setState(*sys, zm);
    const Vec3 rm = mid->evalPosition();
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(J(r, k), (rp(r) - rm(r)) / 2e-7, 1e-7) << r << ", " << k;
  }
}

TEST_F(BtaBodyTest, RefusalsNameTheOperation) {
  auto *b = exampleBeam(2);
  auto *f = new Frame1s("f", 0.5);
  b->addFrame(f);
  auto sys = systemWith(b);
  sys->initialize();
  // Asking the frame for its acceleration leads to the body's update, so the message names the
  // body's operation, not the frame's.
  EXPECT_EQ(errorOf([&] { f->evalAcceleration(); }), "(FlexibleBody1s23BTA::updateAccelerations): Not implemented.");
  // Pointers to members let one loop call all the node overloads, which share their signature.
  // Their messages are compared as whole strings.
  const struct {
    void (FlexibleBody1s23BTA::*op)(int);
    const char *text;
  } nodeOps[] = {{&FlexibleBody1s23BTA::updatePositions, "(FlexibleBody1s23BTA::updatePositions): Not implemented."},
                 {&FlexibleBody1s23BTA::updateVelocities, "(FlexibleBody1s23BTA::updateVelocities): Not implemented."},
                 {&FlexibleBody1s23BTA::updateAccelerations, "(FlexibleBody1s23BTA::updateAccelerations): Not implemented."},
                 {&FlexibleBody1s23BTA::updateGyroscopicAccelerations,
                  "(FlexibleBody1s23BTA::updateGyroscopicAccelerations): Not implemented."}};
  for (const auto &c : nodeOps) EXPECT_EQ(errorOf([&] { (b->*c.op)(0); }), c.text);
  EXPECT_EQ(errorOf([&] { b->updateJacobians(0, 0); }), "(FlexibleBody1s23BTA::updateJacobians): Not implemented.");
  EXPECT_EQ(errorOf([&] { f->evalGyroscopicAccelerationOfTranslation(); }),
            "(FlexibleBody1s23BTA::updateGyroscopicAccelerations): Not implemented.");
}

// A beam element in the flexible-body namespace (prefix f) with the children given, each
// child on a line of its own.
std::string beamXml(const std::string &children) {
  std::string text = std::string("<f:FlexibleBody1s23BTA name=\"beam\" @J@ xmlns:f=\"") +
                     Plexary::jorvakFlexibleBodyURI + "\" xmlns:g=\"" + Plexary::glimraURI + "\">" + children +
                     "</f:FlexibleBody1s23BTA>";
  // Starting at 1 leaves the root element on the first line. The step of 4 passes the inserted
  // line break and the three characters of the tag start, otherwise the same tag would be found
  // again. Elements with the prefix g stay on the line of their parent.
  for (size_t p = 1; (p = text.find("<f:", p)) != std::string::npos; p += 4) text.insert(p, "\n");
  return text;
}

// "model.xml:<line>" of the first element with that tag.
std::string locationOf(const std::string &xml, const std::string &tag) {
  const size_t p = xml.find("<" + tag);
  return "model.xml:" + std::to_string(1 + std::count(xml.begin(), xml.begin() + p, '\n')) + ":";
}

const std::string settings =
    "<f:massProportionalDamping>0</f:massProportionalDamping>"
    "<f:numberOfElements>4</f:numberOfElements><f:length>1</f:length>"
    "<f:youngsModulus>2.1e11</f:youngsModulus><f:shearModulus>8.1e10</f:shearModulus>"
    "<f:density>7850</f:density><f:crossSectionArea>1e-4</f:crossSectionArea>"
    "<f:momentOfInertia>[1e-8;1e-8;2e-8]</f:momentOfInertia><f:torsionalDamping>0</f:torsionalDamping>";

// Works on a copy and changes the first occurrence. A text that does not occur makes
// std::string::replace throw, so a stale case cannot pass unnoticed.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST_F(BtaBodyTest, ReadsItsSettingsAndTheSpineExtrusion) {
  FlexibleBody1s23BTA b;
  // The initial position has two entries while the beam has 25 coordinates; the checks below
  // expect all 25 to stay zero.
  b.initializeUsingXML(parse(beamXml(
      "<j:generalizedInitialPosition>[1;2]</j:generalizedInitialPosition>" + settings +
      "<f:glimraBody><g:SpineExtrusion name=\"s\"><g:scaleFactor>1</g:scaleFactor>"
      "<g:initialRotation>[0;0;0]</g:initialRotation>"
      "</g:SpineExtrusion></f:glimraBody>")));
  EXPECT_EQ(b.getNumberElements(), 4);
  EXPECT_EQ(b.getqSize(), 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(b.getq0()(i), 0);
  auto spine = std::dynamic_pointer_cast<Glimra::SpineExtrusion>(b.getGlimraBody());
  ASSERT_TRUE(spine);
  // Four spine points per element and one for the end: 4·4 + 1 = 17.
  EXPECT_EQ(spine->getNumberOfSpinePoints(), 17);
}

TEST_F(BtaBodyTest, BadInputIsALocatedError) {
  // Each case names the element whose line the error must carry. A missing setting is reported at
  // the beam element, as there is no line of its own, and a bad value at the setting itself.
  const struct {
    std::string children, element, text;
  } cases[] = {
      {replaced(settings, "<f:numberOfElements>4</f:numberOfElements>", ""), "f:FlexibleBody1s23BTA", "numberOfElements"},
      {replaced(settings, "<f:numberOfElements>4", "<f:numberOfElements>0"), "f:numberOfElements",
       "numberOfElements must be ≥ 1, not 0"},
      {replaced(settings, "<f:youngsModulus>2.1e11</f:youngsModulus>", ""), "f:FlexibleBody1s23BTA", "youngsModulus"},
      {replaced(settings, "<f:youngsModulus>2.1e11", "<f:youngsModulus>0"), "f:youngsModulus",
       "youngsModulus must be > 0, not 0"},
      {replaced(settings, "<f:youngsModulus>2.1e11", "<f:youngsModulus>-2.1e11"), "f:youngsModulus",
       "youngsModulus must be > 0, not -210000000000"},
      {replaced(settings, "<f:shearModulus>", "<f:shearModulus>-"), "f:shearModulus",
       "shearModulus must be > 0, not -"},
      {replaced(settings, "[1e-8;1e-8;2e-8]", "[1e-8;1e-8]"), "f:momentOfInertia", "Three moments of inertia"},
      {settings + "<f:glimraBody><g:Cuboid name=\"c\"/></f:glimraBody>", "g:Cuboid", "A SpineExtrusion element is expected"},
      {settings + "<f:glimraBody/>", "f:glimraBody", "A SpineExtrusion element is expected"},
  };
  for (const auto &c : cases) {
    // A fresh body for each case, so settings read before an earlier error cannot hide a missing
    // one.
    FlexibleBody1s23BTA b;
    const std::string xml = beamXml(c.children);
    const std::string text = errorOf([&] { b.initializeUsingXML(parse(xml)); });
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_NE(text.find(locationOf(xml, c.element)), std::string::npos) << locationOf(xml, c.element) << " in " << text;
  }
}

} // namespace
