// The reference line of a beam and the band on it, against an analytic beam: the one-entry
// cache and its tolerance, the columns of the frames they fill, frame velocities against
// J·u and against time differences of the contour point, the Jacobian widths, the inside
// tests and the sampling of their drawings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/flexible_band.h"
#include "modules/flexiblebody/contours/tests/sloped_beam.h"
#include "modules/flexiblebody/tests/vectors.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_test_objects.h"
#include "visualisation/object_factory.h"
#include "visualisation/spine_extrusion.h"

using namespace JorvakFlexibleBody;
using contours_test::SlopedBeam;
using flexiblebody_test::cross;
using jorvak_test::errorOf;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

Vec2 at(double s, double xi = 0) { return Vec2({s, xi}); }

Vec3 column(const SqrMat3 &A, int c) {
  Vec3 v;
  for (int r = 0; r < 3; ++r) v(r) = A(r, c);
  return v;
}

void expectNear(const Vec3 &a, const Vec3 &b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << "component " << i;
}

Vec3 times(const Mat3xV &J, const talvix::Vec &u) {
  Vec3 v;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < J.cols(); ++c) v(r) += J(r, c) * u(c);
  return v;
}

// A beam in the state a, b with rates ad, bd, its reference line (widths 3: one column more
// than the beam's two) and a band on it.
struct BeamWithContours {
  explicit BeamWithContours(bool open = true) : beam(open) {
    line = new Contour1sFlexible("line");
    line->setEtaNodes({0, 1, 2});
    for (int j = 0; j < 2; ++j) line->sethSize(3, j);
    beam.addContour(line);
    band = new FlexibleBand("band");
    band->setEtaNodes({0, 1, 2});
    band->setCarrierContour(line);
    band->setWidth(0.1);
    beam.addContour(band);
    setState(0.3, -0.2, 0.7, 0.4);
  }
  void setState(double a, double b, double ad, double bd) {
    beam.a = a;
    beam.b = b;
    beam.ad = ad;
    beam.bd = bd;
    line->resetUpToDate();
    band->resetUpToDate();
  }
  // The state moved by dt along its rates.
  void advance(double dt) { setState(beam.a + beam.ad * dt, beam.b + beam.bd * dt, beam.ad, beam.bd); }
  SlopedBeam beam;
  Contour1sFlexible *line;
  FlexibleBand *band;
};

TEST(Contour1sFlexible, OneCachedParameterWithAnAbsoluteTolerance) {
  BeamWithContours m;
  m.line->evalPosition(at(0.5));
  m.line->evalWs(at(0.5, 7));
  m.line->evalWt(at(0.5 + 1e-16));
  m.line->evalWn(at(0.5));
  EXPECT_EQ(m.beam.positionUpdates, 1);
  m.line->resetUpToDate();
  m.line->evalPosition(at(0.5));
  EXPECT_EQ(m.beam.positionUpdates, 2);
  // At 2 the next double is 2^-51 away: beyond the tolerance.
  m.line->evalPosition(at(2));
  m.line->evalPosition(at(std::nextafter(2.0, 3.0)));
  EXPECT_EQ(m.beam.positionUpdates, 4);
}

TEST(Contour1sFlexible, DirectionsAndTheFrameItFills) {
  BeamWithContours m;
  const double s = 1.3, sl = m.beam.slope(s), l = std::sqrt(1 + sl * sl);
  const Vec3 Ws = m.line->evalWs(at(s)), Wt = m.line->evalWt(at(s));
  expectNear(Ws, flexiblebody_test::vec(1 / l, sl / l, 0), 1e-15);
  expectNear(Wt, flexiblebody_test::vec(0, 0, 1), 0);
  expectNear(m.line->evalWu(at(s)), Ws, 0);
  expectNear(m.line->evalWv(at(s)), Wt, 0);
  EXPECT_EQ(m.line->evalPosition(at(s))(1), m.beam.a * s * s + m.beam.b * s);

  Jorvak::FixedContourFrame f("F", at(s), m.line);
  const SqrMat3 &A = f.evalOrientation();
  expectNear(column(A, 1), Ws, 0);
  expectNear(column(A, 2), -1.0 * Wt, 0);
  expectNear(column(A, 0), -1.0 * m.line->evalWn(at(s)), 1e-15);
  expectNear(f.evalPosition(), m.line->evalPosition(at(s)), 0);

  std::unique_ptr<Jorvak::ContourFrame> P(m.line->createContourFrame("P"));
  EXPECT_EQ(P->getName(), "P");
  EXPECT_EQ(P->getZeta()(0), 0);
  EXPECT_EQ(static_cast<Jorvak::FloatingContourFrame *>(P.get())->getContourOfReference(), m.line);
}

// Random states: the frame's velocity is J_T·u and the time difference of the contour point
// at the frame's parameter; its angular velocity is J_R·u. Two frames at other parameters
// in one state each get their own.
TEST(Contour1sFlexible, FrameVelocitiesAreTheRatesOfTheContourPoint) {
  std::srand(7);
  auto random = [] { return 2.0 * std::rand() / RAND_MAX - 1; };
  for (int trial = 0; trial < 5; ++trial) {
    BeamWithContours m;
    m.setState(random(), random(), random(), random());
    talvix::Vec u(3);
    u(1) = m.beam.ad;
    u(2) = m.beam.bd;
    Jorvak::FixedContourFrame f("F", at(0.4), m.line), g("G", at(1.7), m.line);
    for (auto *fr : {&f, &g})
      for (int j = 0; j < 2; ++j) {
        fr->getJacobianOfTranslation(j, false).resize(3);
        fr->getJacobianOfRotation(j, false).resize(3);
      }
    for (auto *fr : {&f, &g}) {
      const double s = fr->getEta();
      const Vec3 v = fr->evalVelocity(), om = fr->evalAngularVelocity();
      expectNear(v, times(fr->evalJacobianOfTranslation(0), u), 1e-14);
      expectNear(om, times(fr->evalJacobianOfRotation(0), u), 1e-14);
      const Vec3 r0 = m.line->evalPosition(at(s));
      const double dt = 1e-7;
      m.advance(dt);
      const Vec3 r1 = m.line->evalPosition(at(s));
      m.advance(-dt);
      expectNear((1 / dt) * (r1 - r0), v, 1e-7);
    }
    EXPECT_NE(f.getVelocity()(1), g.getVelocity()(1));
  }
}

TEST(Contour1sFlexible, AFrameWiderThanTheContourIsRefused) {
  BeamWithContours m;
  Jorvak::FixedContourFrame f("F", at(0.4), m.line);
  f.getJacobianOfTranslation(0, false).resize(4);
  f.getJacobianOfRotation(0, false).resize(4);
  EXPECT_EQ(errorOf([&] { f.evalJacobianOfTranslation(0); }),
            "(Contour1sFlexible::updateJacobians): frame \"F\" has Jacobians of width 4, the contour's have width 3.");
  // A frame without a width takes the contour's.
  Jorvak::FixedContourFrame g("G", at(0.4), m.line);
  EXPECT_EQ(g.evalJacobianOfTranslation(1).cols(), 3);
  EXPECT_EQ(g.getJacobianOfTranslation(1)(1, 2), 0.4);
}

TEST(Contour1sFlexible, AccelerationsAreNotGiven) {
  BeamWithContours m;
  Jorvak::FixedContourFrame f("F", at(0.4), m.line);
  EXPECT_EQ(errorOf([&] { f.evalAcceleration(); }), "(Contour1sFlexible::updateAccelerations): Not implemented!");
  EXPECT_EQ(errorOf([&] { f.evalGyroscopicAccelerationOfTranslation(); }),
            "(Contour1sFlexible::updateGyroscopicAccelerations): Not implemented!");
  Contour1sFlexible lone("lone");
  EXPECT_EQ(errorOf([&] { lone.evalPosition(at(0)); }), "(lone): a one-parameter contour must be a contour of a beam body.");
}

TEST(OneParameterContours, InsideTests) {
  const struct {
    bool open;
    double s, xi;
    bool lineOutside, bandOutside;
  } cases[] = {
      {true, 0, 0, false, false},          {true, 2, 0, false, false},
      {true, -1e-12, 0, true, true},       {true, 2 + 1e-12, 0, true, true},
      {true, 1, 0.05, false, false},       {true, 1, -0.05, false, false},
      {true, 1, 0.051, false, true},       {true, 1, -0.051, false, true},
      {true, -1, 99, true, true},          {false, 3, 0.05, true, false},
      {false, -1, 0.051, true, true},      {false, 1, 0, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " " << c.s << " " << c.xi);
    BeamWithContours m(c.open);
    EXPECT_EQ(m.line->isZetaOutside(at(c.s, c.xi)), c.lineOutside);
    EXPECT_EQ(m.band->isZetaOutside(at(c.s, c.xi)), c.bandOutside);
  }
  BeamWithContours m;
  m.line->setEtaNodes({});
  m.band->setEtaNodes({});
  EXPECT_FALSE(m.line->isZetaOutside(at(-1e9)));
  EXPECT_FALSE(m.band->isZetaOutside(at(-1e9)));
  EXPECT_TRUE(m.band->isZetaOutside(at(-1e9, 1)));
}

TEST(FlexibleBand, CentreLineAndLateralDirection) {
  BeamWithContours m;
  const double s = 0.8;
  Jorvak::FixedContourFrame carrier("C", at(s), m.line);
  const SqrMat3 A = carrier.evalOrientation();
  const Vec3 rD = carrier.evalPosition();
  m.band->setRelativeOrientation(0);
  expectNear(m.band->evalWt(at(s)), column(A, 2), 1e-15);
  expectNear(m.band->evalWn(at(s)), column(A, 0), 1e-15);
  expectNear(m.band->evalWs(at(s)), column(A, 1), 0);
  expectNear(m.band->evalWu(at(s)), m.band->evalWs(at(s)), 0);
  expectNear(m.band->evalPosition(at(s, 0.04)), rD, 0);
  m.band->resetUpToDate();
  m.band->setRelativeOrientation(M_PI / 2);
  expectNear(m.band->evalWt(at(s)), -1.0 * column(A, 1), 1e-15);
  expectNear(m.band->evalWv(at(s)), m.band->evalWt(at(s)), 0);
  m.band->resetUpToDate();
  m.band->setRelativePosition(Vec2({0.2, -0.3}));
  expectNear(m.band->evalPosition(at(s)), rD + 0.2 * column(A, 0) - 0.3 * column(A, 2), 1e-15);
  // One carrier update per parameter: position, both tangents and the normal.
  m.band->resetUpToDate();
  const int before = m.beam.positionUpdates;
  m.band->evalPosition(at(1.1));
  m.band->evalWn(at(1.1));
  EXPECT_EQ(m.beam.positionUpdates, before + 1);
}

// A contact's frame on the band moves with the carrier's frame: its velocity is the time
// difference of the band's point (offset along the normal, so the turn of the carrier
// counts).
TEST(FlexibleBand, ContactFrameFollowsTheBandPoint) {
  BeamWithContours m;
  m.setState(0.5, 0.1, -0.8, 0.3);
  m.band->setRelativePosition(Vec2({0.2, 0.05}));
  const double s = 1.2;
  std::unique_ptr<Jorvak::ContourFrame> P(m.band->createContourFrame("P"));
  P->setZeta(at(s));
  P->setPosition(m.band->evalPosition(at(s)));
  P->updatePositions();
  const Vec3 v = P->evalVelocity();
  const double dt = 1e-6;
  m.advance(dt);
  const Vec3 r1 = m.band->evalPosition(at(s));
  m.advance(-2 * dt);
  const Vec3 r0 = m.band->evalPosition(at(s));
  expectNear((0.5 / dt) * (r1 - r0), v, 1e-7);
  FlexibleBand lone("lone");
  EXPECT_EQ(errorOf([&] { lone.createContourFrame("P"); }),
            "(FlexibleBand::createContourFrame): the band has no carrier contour.");
}

std::shared_ptr<Glimra::SpineExtrusion> spineOf(int n) {
  auto spine = Glimra::ObjectFactory::create<Glimra::SpineExtrusion>();
  spine->setNumberOfSpinePoints(n);
  return spine;
}

// The rows exist only in a file; without one the drawing refuses the row after sampling.
// Nodes 0..2: the reference line from the first to exactly the last node; an open band from
// 0 to the last node, a closed one a step beyond it.
TEST(OneParameterContours, DrawingsSampleTheirSpinePoints) {
  const struct {
    bool open, band;
    int n;
    std::vector<double> s;
  } cases[] = {
      {true, false, 5, {0, 0.5, 1, 1.5, 2}},
      {true, false, 1, {2}},
      {true, true, 5, {0, 0.5, 1, 1.5, 2}},
      {false, true, 5, {0, 2.0 / 3, 4.0 / 3, 2, 8.0 / 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << c.band << c.n);
    BeamWithContours m(c.open);
    jorvak_test::EventSystem sys("S");
    Contour1s *contour = c.band ? static_cast<Contour1s *>(m.band) : m.line;
    contour->setDynamicSystemSolver(&sys);
    contour->setPlotFeature(Jorvak::glimra, true);
    if (c.band)
      m.band->setBandSpineExtrusion(spineOf(c.n));
    else
      m.line->setSpineExtrusion(spineOf(c.n));
    m.beam.asked.clear();
    EXPECT_EQ(errorOf([&] { contour->plot(); }), "can not append data to an environment object");
    ASSERT_EQ(m.beam.asked.size(), c.s.size());
    for (size_t i = 0; i < c.s.size(); ++i) EXPECT_NEAR(m.beam.asked[i], c.s[i], 1e-15);
  }
}

} // namespace
