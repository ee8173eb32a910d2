// The planar NURBS contour of a floating-frame body, over the 12 boundary nodes of a 4 × 4
// grid: curve layouts, the undeformed contour against the node-based one, the rates of the
// contour point against J·u and time differences at random states, the turning of K, the
// cache, and the located errors of bad settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/flexible_planar_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/tests/node_grids.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"
#include "xmlhelper/namespaces.h"

using namespace JorvakFlexibleBody;
using contours_test::ffrGrid;
using jorvak_test::errorOf;
using talvix::Vec2;
using talvix::Vec3;

namespace {

Vec2 at(double eta) { return Vec2({eta, 0.}); }

void expectNear(const Vec3 &a, const Vec3 &b, double tol, const char *what = "") {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << " component " << i;
}

// The boundary of the 4 × 4 grid, once around.
const std::vector<int> boundary{1, 2, 3, 4, 8, 12, 16, 15, 14, 13, 9, 5};

struct Setting {
  bool interpolation, open;
  std::vector<int> nodes;
  std::vector<double> knots;
};

const Setting closedLoop{true, false, boundary, {}};
const Setting openSide{true, true, {1, 2, 3, 4, 8}, {}};
const Setting directSide{false, true, {1, 2, 3, 4}, {0, 0, 0, 0.5, 1, 1, 1}};

class PlanarFfrNurbsContourTest : public jorvak_test::KernelTempDirTest {
 protected:
  // ne modes: mode m of node (i, j) in the plane, (sin(i + m), cos(j − m), 0)·(1 + m).
  void build(int ne, const Setting &s, bool free) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    body = ffrGrid(4, 4, ne,
                   [](int i, int j, int m) { return (1. + m) * Vec3({std::sin(i + 1. * m), std::cos(j - 1. * m), 0.}); },
                   free);
    contour = new FlexiblePlanarFfrNurbsContour("C");
    contour->setInterpolation(s.interpolation);
    contour->setOpen(s.open);
    contour->setNodeNumbers(s.nodes);
    contour->setKnotVector(s.knots);
    body->addContour(contour);
    sys->addObject(body);
  }
  int stateSize() { return sys->getState().size(); }
  void setState(const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys->getState()(static_cast<int>(i)) = z[i];
    sys->resetUpToDate();
  }
  std::vector<double> randomState() {
    std::uniform_real_distribution<double> value(-0.2, 0.2);
    std::vector<double> z(stateSize());
    for (double &v : z) v = value(jorvak_test::randomEngine());
    return z;
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  JorvakFlexibleBody::FlexibleFfrBody *body{nullptr};
  FlexiblePlanarFfrNurbsContour *contour{nullptr};
};

// Closed over 12 nodes of degree 3: 15 control points in the reference curve and in every
// shape-function curve; undeformed, on a fixed K, the curve passes through the nodes.
TEST_F(PlanarFfrNurbsContourTest, CurvesThroughTheNodes) {
  build(2, closedLoop, false);
  sys->initialize();
  setState(std::vector<double>(stateSize(), 0.));
  EXPECT_EQ(contour->getReferenceCurve().getNumberOfControlPoints(), 15);
  ASSERT_EQ(contour->getShapeFunctionCurves().size(), 2u);
  for (const auto &c : contour->getShapeFunctionCurves()) EXPECT_EQ(c.getNumberOfControlPoints(), 15);
  EXPECT_EQ(contour->getEtaNodes(), (std::vector<double>{0, 1}));
  for (int k = 0; k < 12; ++k) {
    const int node = boundary[k] - 1;
    expectNear(contour->evalPosition(at(k / 12.0)), contours_test::gridPoint(node / 4, node % 4), 1e-12);
  }
  EXPECT_NEAR(contour->continueEta(-0.25), 0.75, 1e-15);
  EXPECT_FALSE(contour->isZetaOutside(at(7.5)));
  // Deformed by q_E, node k moves by Σ q_E(m)·Φ_m(k).
  std::vector<double> z(stateSize(), 0.);
  z[0] = 0.3;
  z[1] = -0.2;
  setState(z);
  const Vec3 moved = contours_test::gridPoint(0, 2) + 0.3 * Vec3({std::sin(0.), std::cos(2.), 0.}) -
                     0.2 * 2. * Vec3({std::sin(1.), std::cos(1.), 0.});
  expectNear(contour->evalPosition(at(2 / 12.0)), moved, 1e-12);
}

// Random states of a free K and two modes: a contour frame's velocity is J_T·u and the time
// difference of the contour point; the tangent's total rates are its differences. Two frames
// in one state, each its own.
TEST_F(PlanarFfrNurbsContourTest, RatesOfTheContourPoint) {
  for (const Setting &s : {closedLoop, openSide, directSide}) {
    SCOPED_TRACE(s.nodes.size());
    build(2, s, true);
    sys->initialize();
    const std::vector<double> z = randomState();
    setState(z);
    const int nu = stateSize() / 2;
    std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P")), R(contour->createContourFrame("R"));
    P->setZeta(at(0.37));
    R->setZeta(at(0.81));
    Vec3 vP;
    for (auto *f : {P.get(), R.get()}) {
      f->sethSize(nu, 0);
      const Vec2 zeta = f->getZeta();
      const Vec3 v = f->evalVelocity();
      const talvix::Mat3xV &J = f->evalJacobianOfTranslation(0);
      Vec3 Ju;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < nu; ++k) Ju(r) += J(r, k) * z[nu + k];
      expectNear(v, Ju, 1e-13, "J·u");
      const Vec3 r0 = contour->evalPosition(zeta), s0 = contour->evalWs(zeta), u0 = contour->evalWu(zeta);
      const Vec3 Ws_t = contour->evalParWvCParEta(zeta), Wu_t = contour->evalParWuPart(zeta);
      const double dt = 1e-7;
      std::vector<double> moved = z;
      for (int k = 0; k < nu; ++k) moved[k] += dt * z[nu + k];
      setState(moved);
      expectNear((1 / dt) * (contour->evalPosition(zeta) - r0), v, 1e-6, "velocity");
      expectNear((1 / dt) * (contour->evalWs(zeta) - s0), Ws_t, 1e-5, "Ws");
      expectNear((1 / dt) * (contour->evalWu(zeta) - u0), Wu_t, 1e-5, "Wu");
      setState(z);
      const double d = 1e-6;
      expectNear(contour->evalParDer1Wu(zeta), (0.5 / d) * (contour->evalWu(zeta + at(d)) - contour->evalWu(zeta - at(d))),
                 1e-6, "dWu/deta");
      if (f == P.get()) vP = v;
    }
    const Vec3 dv = vP - R->getVelocity();
    EXPECT_GT(std::fabs(dv(0)) + std::fabs(dv(1)) + std::fabs(dv(2)), 1e-6);
  }
}

// Without modes the contour is the reference curve carried by K: no deformation rates, the
// tangent's total rate ω_K × Ws, the binormal K's z axis; the frame's Jacobian J_T − r̃·J_R.
TEST_F(PlanarFfrNurbsContourTest, BodyWithoutModes) {
  build(0, closedLoop, true);
  sys->initialize();
  std::vector<double> z(stateSize(), 0.);
  z[5] = 0.4;   // turned about z
  z[11] = 2.0;  // at 2 rad/s
  setState(z);
  const Vec2 zeta = at(0.3);
  expectNear(contour->evalWs_t(zeta), Vec3(), 0, "Ws_t");
  expectNear(contour->evalWu_t(zeta), Vec3(), 0, "Wu_t");
  expectNear(contour->evalParWvCParEta(zeta), crossProduct(Vec3({0, 0, 2.}), contour->evalWs(zeta)), 1e-14, "turning");
  expectNear(contour->evalWt(zeta), Vec3({0, 0, 1}), 1e-15, "binormal");
  EXPECT_TRUE(contour->getShapeFunctionCurves().empty());
}

// The derivatives stay cached across states for a parameter within 1e-13 yet combine with the
// new q_E; a hit in a step allocates nothing.
TEST_F(PlanarFfrNurbsContourTest, CacheIsKeyedByTheParameter) {
  build(2, closedLoop, true);
  sys->initialize();
  std::vector<double> z = randomState();
  setState(z);
  const Vec3 r0 = contour->evalPosition(at(0.4));
  const long misses = contour->getHessianEvaluations();
  z[6] += 0.1;
  setState(z);
  const Vec3 r1 = contour->evalPosition(at(0.4 + 5e-14));
  EXPECT_EQ(contour->getHessianEvaluations(), misses);
  EXPECT_GT(std::fabs(r1(0) - r0(0)) + std::fabs(r1(1) - r0(1)), 1e-3);
  contour->evalPosition(at(0.4 + 2e-13));
  EXPECT_EQ(contour->getHessianEvaluations(), misses + 1);
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->sethSize(stateSize() / 2, 0);
  auto step = [&] {
    contour->resetUpToDate();
    P->resetUpToDate();
    P->setZeta(at(0.4));
    contour->evalPosition(at(0.4));
    contour->evalWu(at(0.4));
    contour->evalParWuPart(at(0.4));
    P->evalVelocity();
    P->evalJacobianOfTranslation(0);
    P->evalGyroscopicAccelerationOfTranslation();
  };
  step();
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 0; k < 10; ++k) step();
            }),
            0);
}

// An evaluation past the end of an open curve is refused, and the value at the parameter of
// the evaluation before it is still right afterwards (the refused one left no cache behind).
TEST_F(PlanarFfrNurbsContourTest, AnEvaluationPastTheEndLeavesTheCacheValid) {
  build(2, openSide, false);
  sys->initialize();
  setState(randomState());
  const Vec3 r0 = contour->evalPosition(at(0)), u0 = contour->evalWu(at(0));
  EXPECT_NE(errorOf([&] { contour->evalPosition(at(-1e-7)); }).find("outside the knot range"), std::string::npos);
  expectNear(contour->evalPosition(at(0)), r0, 1e-15);
  expectNear(contour->evalWu(at(0)), u0, 1e-15);
}

TEST_F(PlanarFfrNurbsContourTest, BadSettingsAndWidthsAreLocatedErrors) {
  const struct {
    Setting setting;
    const char *message;
  } cases[] = {
      {{true, true, {1, 2, 99, 4, 5}, {}},
       "(FlexiblePlanarFfrNurbsContour::init): entry 3 of nodeNumbers, 99, is not a node of body \"plate\"."},
      {{false, true, {1, 2, 3, 4}, {0, 0, 1, 1, 1}},
       "(FlexiblePlanarFfrNurbsContour::init): knotVector [0;0;1;1;1] has 5 knots; 4 control points need at least 6."},
      {{false, true, {1, 2, 3, 4}, {0, 0, 0, 1, 0.5, 1, 1}},
       "(FlexiblePlanarFfrNurbsContour::init): knotVector [0;0;0;1;0.5;1;1] must be finite and non-decreasing (entry 5)."},
  };
  for (const auto &c : cases) {
    build(1, c.setting, false);
    const std::string text = errorOf([&] { sys->initialize(); });
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(contour->getNodeNumbers(), c.setting.nodes);
  }
  build(2, closedLoop, false);
  sys->initialize();
  Jorvak::FixedContourFrame F("F", at(0.5), contour);
  EXPECT_EQ(errorOf([&] { F.evalPosition(); }), "(FlexiblePlanarFfrNurbsContour::updatePositions): not implemented");
  EXPECT_EQ(errorOf([&] { contour->evalWn_t(at(0.5)); }), "(FlexibleContour::evalWn_t): Not implemented.");
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->setZeta(at(0.5));
  for (int h : {1, 3}) {
    P->sethSize(h, 0);
    const std::string text = errorOf([&] { P->evalJacobianOfTranslation(0); });
    EXPECT_NE(text.find("(FlexiblePlanarFfrNurbsContour::updateJacobians): frame \"P\" has the Jacobian width " +
                        std::to_string(h) + "; it needs that of the body's frame K, 2, and at least its 2 modes."),
              std::string::npos)
        << text;
  }
}

TEST_F(PlanarFfrNurbsContourTest, ReadFromItsElementAndPairedWithAPoint) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  std::unique_ptr<FlexiblePlanarFfrNurbsContour> c(Jorvak::ObjectFactory::createAndInit<FlexiblePlanarFfrNurbsContour>(
      parse("<FlexiblePlanarFfrNurbsContour xmlns='" + ns + "' name='C'><interpolation>true</interpolation>"
            "<nodeNumbers>[2;4;6;8]</nodeNumbers><degree>2</degree><open>true</open><enableGlimra/>"
            "</FlexiblePlanarFfrNurbsContour>")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getNodeNumbers(), (std::vector<int>{2, 4, 6, 8}));
  EXPECT_NE(c->getGlimraNurbsCurve(), nullptr);
  std::unique_ptr<Jorvak::ContactKinematics> k(
      findContactPairingFlexible(typeid(Jorvak::Point), typeid(FlexiblePlanarFfrNurbsContour)));
  EXPECT_NE(dynamic_cast<Jorvak::ContactKinematicsPointPlanarContour *>(k.get()), nullptr);
}

} // namespace
