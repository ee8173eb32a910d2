// The planar NURBS contour on a ring of nodes whose radii are the body's coordinates: curve
// layouts (open, closed, direct), the parameter range and its wrapping, the rates of the
// contour point against J·u and time differences, the derivative by eta against
// differences, and the located errors of bad settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "xmlhelper/namespaces.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/object_factory.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/flexible_planar_nurbs_contour.h"
#include "modules/flexiblebody/contours/tests/node_ring.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakFlexibleBody;
using jorvak_test::errorOf;
using talvix::Vec2;
using talvix::Vec3;
using contours_test::NodeRing;

namespace {

Vec2 at(double eta) { return Vec2({eta, 0.}); }

void expectNear(const Vec3 &a, const Vec3 &b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << "component " << i;
}

struct Setting {
  bool interpolation, open;
  std::vector<int> nodes;
  std::vector<double> knots;
};

class PlanarNurbsContourTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A ring of n nodes and the contour over them (numbers 1 … n).
  void build(int n, const Setting &s) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    ring = new NodeRing(n);
    contour = new FlexiblePlanarNurbsContour("C");
    contour->setInterpolation(s.interpolation);
    contour->setOpen(s.open);
    contour->setNodeNumbers(s.nodes);
    contour->setKnotVector(s.knots);
    ring->addContour(contour);
    sys->addObject(ring);
  }
  void setState(const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys->getState()(static_cast<int>(i)) = z[i];
    sys->resetUpToDate();
  }
  // Random radii and rates for every node.
  std::vector<double> randomState() {
    std::vector<double> z(2 * ring->n);
    for (double &v : z) v = 0.2 * (2.0 * std::rand() / RAND_MAX - 1);
    return z;
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  NodeRing *ring{nullptr};
  FlexiblePlanarNurbsContour *contour{nullptr};
};

const Setting openFive{true, true, {1, 2, 3, 4, 5}, {}};
const Setting closedFive{true, false, {1, 2, 3, 4, 5}, {}};
const Setting directFour{false, true, {1, 2, 3, 4}, {0, 0, 0, 0.5, 1, 1, 1}};

TEST_F(PlanarNurbsContourTest, CurveLayouts) {
  const struct {
    Setting setting;
    int nodes, controlPoints, degree;
    std::vector<double> knots;
  } cases[] = {
      {openFive, 5, 5, 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {closedFive, 5, 8, 3, {-0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4, 1.6}},
      {directFour, 4, 4, 2, {0, 0, 0, 0.5, 1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.controlPoints);
    build(c.nodes, c.setting);
    contour->setDegree(c.setting.interpolation ? 3 : 7);  // direct mode ignores it
    sys->initialize();
    const auto &curve = contour->getCurve();
    EXPECT_EQ(curve.getNumberOfControlPoints(), c.controlPoints);
    EXPECT_EQ(curve.getDegree(), c.degree);
    ASSERT_EQ(curve.getKnotVector().size(), static_cast<int>(c.knots.size()));
    for (size_t i = 0; i < c.knots.size(); ++i) EXPECT_NEAR(curve.getKnotVector()(i), c.knots[i], 1e-15);
    EXPECT_EQ(contour->getEtaNodes(), (std::vector<double>{0, 1}));
    EXPECT_EQ(contour->getNodeNumbers().back(), c.nodes - 1);  // numbers became indices
    EXPECT_EQ(contour->getCurveJacobians().size(), static_cast<size_t>(c.nodes));
  }
}

TEST_F(PlanarNurbsContourTest, ParameterRangeAndWrapping) {
  build(5, closedFive);
  sys->initialize();
  const struct {
    double eta, wrapped;
  } closed[] = {{1, 0}, {-0.25, 0.75}, {2.5, 0.5}, {0.3, 0.3}};
  for (const auto &c : closed) {
    EXPECT_NEAR(contour->continueEta(c.eta), c.wrapped, 1e-15) << c.eta;
    EXPECT_FALSE(contour->isZetaOutside(at(c.eta)));
  }
  build(5, openFive);
  sys->initialize();
  EXPECT_EQ(contour->continueEta(1.3), 1.3);
  for (double eta : {1.3, -0.1}) EXPECT_TRUE(contour->isZetaOutside(at(eta))) << eta;
  for (double eta : {0.0, 1.0}) EXPECT_FALSE(contour->isZetaOutside(at(eta))) << eta;
}

// An evaluation past the end of an open curve is refused, and the value at the parameter of
// the evaluation before it is still right afterwards (the refused one left no cache behind).
TEST_F(PlanarNurbsContourTest, AnEvaluationPastTheEndLeavesTheCacheValid) {
  build(5, openFive);
  sys->initialize();
  setState(randomState());
  const Vec3 r0 = contour->evalPosition(at(1)), s0 = contour->evalWs(at(1));
  EXPECT_NE(errorOf([&] { contour->evalPosition(at(1 + 1e-7)); }).find("outside the knot range"), std::string::npos);
  expectNear(contour->evalPosition(at(1)), r0, 1e-15);
  expectNear(contour->evalWs(at(1)), s0, 1e-15);
}

// Interpolation passes through the nodes (closed: node i at i/n); direct mode starts at the
// first control point; a new state refits after the reset.
TEST_F(PlanarNurbsContourTest, CurvesFollowTheNodes) {
  build(16, Setting{true, false, {}, {}});
  std::vector<int> all(16);
  for (int i = 0; i < 16; ++i) all[i] = i + 1;
  contour->setNodeNumbers(all);
  sys->initialize();
  setState(std::vector<double>(32, 0.));
  double deviation = 0;
  for (int k = 0; k < 160; ++k) {
    const Vec3 r = contour->evalPosition(at(k / 160.0));
    deviation = std::max(deviation, std::fabs(std::sqrt(r(0) * r(0) + r(1) * r(1)) - 1));
    expectNear(contour->evalWt(at(k / 160.0)), Jorvak::Contour::ez, 0);
  }
  EXPECT_LT(deviation, 1e-4);
  for (int i = 0; i < 16; ++i) expectNear(contour->evalPosition(at(i / 16.0)), ring->radial(i), 1e-12);
  std::vector<double> z(32, 0.);
  z[3] = 0.5;
  setState(z);
  expectNear(contour->evalPosition(at(3 / 16.0)), 1.5 * ring->radial(3), 1e-12);

  build(4, directFour);
  sys->initialize();
  setState(std::vector<double>(8, 0.1));
  expectNear(contour->evalPosition(at(0)), 1.1 * ring->radial(0), 1e-14);
  expectNear(contour->evalPosition(at(1)), 1.1 * ring->radial(3), 1e-14);
}

// The drawing refits the curve for a new state: the derivatives cached at the last parameter
// are of the curve before and are evaluated again.
TEST_F(PlanarNurbsContourTest, CachedDerivativesFollowTheDrawingsRefit) {
  build(5, closedFive);
  sys->initialize();
  setState(std::vector<double>(10, 0.));
  const Vec3 before = contour->evalPosition(at(0.3));
  setState(std::vector<double>(10, 0.1));
  contour->setGlimraNurbsCurve(Glimra::ObjectFactory::create<Glimra::DynamicNurbsCurve>());
  contour->setPlotFeature(Jorvak::glimra, true);
  EXPECT_EQ(errorOf([&] { contour->plot(); }), "can not append data to an environment object");
  expectNear(contour->evalPosition(at(0.3)), 1.1 * before, 1e-14);
}

// Random states: a contact frame's velocity is J_T·u and the time difference of the contour
// point at its parameter; the rates of the tangent are differences of the tangents and the
// derivative by eta a difference along the curve. Two frames in one state, each its own.
TEST_F(PlanarNurbsContourTest, RatesOfTheContourPoint) {
  std::srand(11);
  for (const Setting &s : {openFive, closedFive, directFour}) {
    SCOPED_TRACE(s.nodes.size() + 10 * s.open);
    const int n = static_cast<int>(s.nodes.size());
    build(n, s);
    sys->initialize();
    std::vector<double> z = randomState();
    setState(z);
    talvix::Vec u(n);
    for (int i = 0; i < n; ++i) u(i) = z[n + i];
    std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P")), R(contour->createContourFrame("R"));
    P->setZeta(at(0.37));
    R->setZeta(at(0.81));
    Vec3 vP;
    for (auto *f : {P.get(), R.get()}) {
      f->sethSize(n, 0);
      const double eta = f->getEta();
      const Vec3 v = f->evalVelocity();
      const talvix::Mat3xV &J = f->evalJacobianOfTranslation(0);
      ASSERT_EQ(J.cols(), n);
      Vec3 Ju;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < n; ++c) Ju(r) += J(r, c) * u(c);
      expectNear(v, Ju, 1e-13);
      const Vec3 r0 = contour->evalPosition(at(eta)), s0 = contour->evalWs(at(eta)), u0 = contour->evalWu(at(eta));
      const Vec3 Ws_t = contour->evalWs_t(at(eta)), Wu_t = contour->evalWu_t(at(eta));
      const double dt = 1e-7;
      std::vector<double> moved = z;
      for (int i = 0; i < n; ++i) moved[i] += dt * z[n + i];
      setState(moved);
      expectNear((1 / dt) * (contour->evalPosition(at(eta)) - r0), v, 1e-7);
      expectNear((1 / dt) * (contour->evalWs(at(eta)) - s0), Ws_t, 1e-6);
      expectNear((1 / dt) * (contour->evalWu(at(eta)) - u0), Wu_t, 1e-6);
      setState(z);
      const double de = 1e-6;
      const Vec3 du = (0.5 / de) * (contour->evalWu(at(eta + de)) - contour->evalWu(at(eta - de)));
      expectNear(contour->evalParDer1Wu(at(eta)), du, 1e-6);
      if (f == P.get()) vP = v;
    }
    EXPECT_GT(std::fabs(vP(0) - R->getVelocity()(0)) + std::fabs(vP(1) - R->getVelocity()(1)), 1e-6);
    // The gyroscopic curve is fitted to the nodes' terms: at a node of the interpolation
    // it is that node's term.
    if (s.interpolation) {
      std::unique_ptr<Jorvak::ContourFrame> N(contour->createContourFrame("N"));
      N->setZeta(at(s.open ? 0.5 : 0.4));  // node 2 of 5 either way
      EXPECT_NEAR(N->evalGyroscopicAccelerationOfTranslation()(1), z[2], 1e-12);
    }
  }
}

// A point falling from the centre of a closed curve through 16 nodes of the unit circle meets
// it where the kernel's point–planar-contour kinematics (the module's pair) finds the gap
// vanish: the lowest node, after √(2/9.81) s. The nodes run clockwise, so that the normal
// points inwards: the body lies outside the curve, the point moves in the free space.
TEST_F(PlanarNurbsContourTest, PointFallingOntoTheClosedCurve) {
  build(16, Setting{true, false, {}, {}});
  std::vector<int> all(16);
  for (int i = 0; i < 16; ++i) all[i] = 16 - i;
  contour->setNodeNumbers(all);
  sys->initialize();
  setState(std::vector<double>(32, 0.));
  jorvak_test::UniformBody ball;
  Jorvak::Point point("P", &ball.frame);
  std::unique_ptr<Jorvak::ContactKinematics> kin(findContactPairingFlexible(typeid(point), typeid(*contour)));
  ASSERT_NE(kin, nullptr);
  kin->assignContours(&point, contour);
  kin->calcisSize();
  talvix::Vec cur(kin->getisSize()), next(kin->getisSize());
  kin->updateInternalStateRef(cur, next);
  kin->setTolerance(1e-13);
  talvix::MatV guess(1, 1);
  guess(0, 0) = 0.3;  // near the lowest node, 4/16 along the clockwise curve
  kin->setInitialGuess(guess);
  std::vector<jorvak_test::TestContactPoint> points(1);
  points[0].attach(&ball.frame, &ball.frame);
  auto gapAt = [&](double t) {
    ball.r0(1) = -0.5 * 9.81 * t * t;
    ball.at(0);
    points[0].reset();
    kin->updateg(points);
    for (int k = 0; k < cur.size(); ++k) cur(k) = next(k);
    return points[0].gap;
  };
  EXPECT_NEAR(gapAt(0.3), 1 - 0.5 * 9.81 * 0.09, 1e-9);
  // Deeper than the thickness (0.01) the kernel reports no contact (g = 1): 2 mm past it.
  double lo = 0.3, hi = 0.452;
  ASSERT_LT(gapAt(hi), 0);
  while (hi - lo > 1e-12) {
    const double mid = 0.5 * (lo + hi);
    (gapAt(mid) > 0 ? lo : hi) = mid;
  }
  EXPECT_NEAR(lo, std::sqrt(2 / 9.81), 1e-9);
}

// Once laid out, a step (the refit of every curve and the evaluations: positions and
// tangents at new parameters, a contact frame's velocity, Jacobian and gyroscopic term)
// allocates nothing.
TEST_F(PlanarNurbsContourTest, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  build(5, closedFive);
  sys->initialize();
  setState(randomState());
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->sethSize(5, 0);
  auto step = [&](double eta) {
    contour->resetUpToDate();
    P->resetUpToDate();
    P->setZeta(at(eta));
    contour->evalPosition(at(eta));
    contour->evalWu(at(eta));
    contour->evalWs_t(at(eta));
    P->evalVelocity();
    P->evalJacobianOfTranslation(0);
    P->evalGyroscopicAccelerationOfTranslation();
  };
  step(0.2);
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 1; k < 20; ++k) step(0.05 * k);
            }),
            0);
}

TEST_F(PlanarNurbsContourTest, OperationsItDoesNotGive) {
  build(5, openFive);
  sys->initialize();
  Jorvak::FixedContourFrame F("F", at(0.5), contour);
  EXPECT_EQ(errorOf([&] { F.evalPosition(); }), "(FlexiblePlanarNurbsContour::updatePositions): not implemented");
  EXPECT_EQ(errorOf([&] { F.evalAcceleration(); }), "(FlexiblePlanarNurbsContour::updateAccelerations): not implemented");
  EXPECT_EQ(errorOf([&] { contour->getCurvature(at(0.5)); }), "(FlexiblePlanarNurbsContour::getCurvature): not implemented");
  EXPECT_EQ(errorOf([&] { contour->evalWn_t(at(0.5)); }), "(FlexibleContour::evalWn_t): Not implemented.");
  EXPECT_EQ(errorOf([&] { contour->evalWt_t(at(0.5)); }), "(FlexibleContour::evalWt_t): Not implemented.");
  // A frame of width 0 gets a 3 × 0 Jacobian; a wider one than the contour's curves is refused.
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->setZeta(at(0.5));
  EXPECT_EQ(P->evalJacobianOfTranslation(0).cols(), 0);
  P->sethSize(6, 1);
  EXPECT_EQ(errorOf([&] { P->evalJacobianOfTranslation(1); }),
            "(FlexiblePlanarNurbsContour::updateJacobians): frame \"P\" asks for 6 Jacobian columns, the contour has 5.");
}

TEST_F(PlanarNurbsContourTest, BadSettingsAreLocatedErrors) {
  const struct {
    Setting setting;
    const char *message;
  } cases[] = {
      {{true, true, {1, 2, 99, 4, 5}, {}},
       "(FlexiblePlanarNurbsContour::init): entry 3 of nodeNumbers, 99, is not a node of body \"ring\"."},
      {{false, true, {1, 2, 3, 4}, {0, 0, 1, 1, 1}},
       "(FlexiblePlanarNurbsContour::init): knotVector [0;0;1;1;1] has 5 knots; 4 control points need at least 6."},
      {{false, true, {1, 2, 3, 4}, {0, 0, 0, 1, 0.5, 1, 1}},
       "(FlexiblePlanarNurbsContour::init): knotVector [0;0;0;1;0.5;1;1] must be finite and non-decreasing (entry 5)."},
      {{true, true, {1, 2, 3}, {}},
       "(FlexiblePlanarNurbsContour::init): interpolation of degree 3 needs a degree of at least 1 and at least 4 nodes, not 3."},
      {{true, false, {1}, {}}, "(FlexiblePlanarNurbsContour::init): nodeNumbers needs at least 2 nodes, not 1."},
  };
  for (const auto &c : cases) {
    build(5, c.setting);
    const std::string text = errorOf([&] { sys->initialize(); });
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(contour->getNodeNumbers(), c.setting.nodes);  // nothing mapped
  }
}

// The element as a model writes it, created by the object factory under the module's
// namespace; every child read, the drawing's settings among them.
TEST_F(PlanarNurbsContourTest, ReadFromItsElement) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  std::unique_ptr<FlexiblePlanarNurbsContour> c(Jorvak::ObjectFactory::createAndInit<FlexiblePlanarNurbsContour>(
      parse("<FlexiblePlanarNurbsContour xmlns='" + ns + "' name='C'><interpolation>true</interpolation>"
            "<nodeNumbers>[2;4;6;8]</nodeNumbers><knotVector>[0;0;1;1]</knotVector><degree>2</degree>"
            "<open>true</open><enableGlimra/></FlexiblePlanarNurbsContour>")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getName(), "C");
  EXPECT_EQ(c->getNodeNumbers(), (std::vector<int>{2, 4, 6, 8}));
  ASSERT_NE(c->getGlimraNurbsCurve(), nullptr);
  // Registered in the module's namespace only: the same local name in the kernel's is refused.
  const std::string kernel = Plexary::jorvakURI;
  EXPECT_NE(errorOf([&] {
              std::unique_ptr<FlexiblePlanarNurbsContour> k(Jorvak::ObjectFactory::createAndInit<FlexiblePlanarNurbsContour>(
                  parse("<FlexiblePlanarNurbsContour xmlns='" + kernel + "' name='K'><nodeNumbers>[1;2]</nodeNumbers>"
                        "</FlexiblePlanarNurbsContour>")));
              if (!k) throw std::runtime_error("refused");
            }),
            "");
  // Bad input names the file and the line.
  const struct {
    const char *body, *found;
  } bad[] = {
      {"<degree>2</degree>", "'nodeNumbers' is missing"},
      {"\n<nodeNumbers>[1;x]</nodeNumbers>", "d.xml:2"},
  };
  for (const auto &b : bad) {
    FlexiblePlanarNurbsContour d;
    const std::string text = errorOf([&] {
      d.initializeUsingXML(parse("<FlexiblePlanarNurbsContour xmlns='" + ns + "' name='D'>" + b.body +
                                     "</FlexiblePlanarNurbsContour>",
                                 "d.xml"));
    });
    EXPECT_NE(text.find(b.found), std::string::npos) << text;
  }
}

} // namespace
