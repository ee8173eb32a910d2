// The spatial NURBS contours, on a node-based grid and on a floating-frame grid: surfaces
// through and over the nodes, a Bézier patch against its closed form, the wrapping of the
// parameters, the rates of the contour point against J·u and time differences at random
// states, the caches, the drawing's rows and the located errors of bad settings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/point_spatial_contour.h"
#include "kernel/contours/point.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/flexible_spatial_ffr_nurbs_contour.h"
#include "modules/flexiblebody/contours/flexible_spatial_nurbs_contour.h"
#include "modules/flexiblebody/contours/tests/node_grids.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/test_seed.h"
#include "visualisation/dynamic_nurbs.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/namespaces.h"

using namespace JorvakFlexibleBody;
using contours_test::ffrGrid;
using contours_test::NodeGrid;
using jorvak_test::errorOf;
using talvix::Vec2;
using talvix::Vec3;

namespace {

void expectNear(const Vec3 &a, const Vec3 &b, double tol, const char *what = "") {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << " component " << i;
}

Vec2 z2(double eta, double xi) { return Vec2({eta, xi}); }

std::vector<std::vector<int>> gridNumbers(int rows, int cols) {
  std::vector<std::vector<int>> g(rows, std::vector<int>(cols));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) g[i][j] = cols * i + j + 1;
  return g;
}

const std::vector<double> bezier{0, 0, 0, 0, 1, 1, 1, 1};

// What a test sets of either contour.
struct Setting {
  bool interpolation, openEta, openXi;
  std::vector<double> etaKnots, xiKnots;
  int etaDegree{3}, xiDegree{3};
};

template <class C>
void apply(C &c, const Setting &s, const std::vector<std::vector<int>> &nodes) {
  c.setInterpolation(s.interpolation);
  c.setOpenEta(s.openEta);
  c.setOpenXi(s.openXi);
  c.setEtaKnotVector(s.etaKnots);
  c.setXiKnotVector(s.xiKnots);
  c.setEtaDegree(s.etaDegree);
  c.setXiDegree(s.xiDegree);
  c.setNodeNumbers(nodes);
}

class SpatialNurbsContourTest : public jorvak_test::KernelTempDirTest {
 protected:
  void buildNodeGrid(int rows, int cols, const Setting &s) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    grid = new NodeGrid(rows, cols);
    spatial = new FlexibleSpatialNurbsContour("C");
    apply(*spatial, s, gridNumbers(rows, cols));
    grid->addContour(spatial);
    sys->addObject(grid);
    contour = spatial;
  }
  // ne modes: mode m of node (i, j) along z by (1 + m)·sin(i + 2j + m), plus along x for m = 1.
  void buildFfrGrid(int rows, int cols, int ne, const Setting &s, bool free,
                    std::function<Vec3(int, int, int)> shape = nullptr) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    if (!shape)
      shape = [](int i, int j, int m) {
        return Vec3({m == 1 ? 0.3 * std::cos(i - j) : 0., 0., (1 + m) * std::sin(i + 2. * j + m)});
      };
    ffr = ffrGrid(rows, cols, ne, shape, free);
    onFfr = new FlexibleSpatialFfrNurbsContour("C");
    apply(*onFfr, s, gridNumbers(rows, cols));
    ffr->addContour(onFfr);
    sys->addObject(ffr);
    contour = onFfr;
  }
  int stateSize() { return sys->getState().size(); }
  void setState(const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys->getState()(static_cast<int>(i)) = z[i];
    sys->resetUpToDate();
  }
  std::vector<double> randomState(double scale = 0.2) {
    std::uniform_real_distribution<double> value(-scale, scale);
    std::vector<double> z(stateSize());
    for (double &v : z) v = value(jorvak_test::randomEngine());
    return z;
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  NodeGrid *grid{nullptr};
  JorvakFlexibleBody::FlexibleFfrBody *ffr{nullptr};
  FlexibleSpatialNurbsContour *spatial{nullptr};
  FlexibleSpatialFfrNurbsContour *onFfr{nullptr};
  FlexibleContour *contour{nullptr};
};

const Setting directBezier{false, true, true, bezier, bezier};
const Setting openInterpolation{true, true, true, {}, {}};
const Setting closedEta{true, false, true, {}, {}};

// The nodes (i, j, 0.1·i·j) as the control net of a bicubic Bézier patch on a fixed K: the point
// (3u, 3v, 0.9·u·v), and its normal; one mode (0, 0, 1) lifts it by q_E; K moving adds its
// rigid velocity to the mode's rate. The same net as a node-based grid gives the same surface.
TEST_F(SpatialNurbsContourTest, BezierPatchOnAFloatingFrame) {
  const Vec2 at = z2(0.25, 0.5);
  const Vec3 r({0.75, 1.5, 0.1125}), n({-0.14793410, -0.07396705, 0.98622735});
  buildFfrGrid(4, 4, 0, directBezier, false);
  sys->initialize();
  expectNear(contour->evalPosition(at), r, 1e-14, "position");
  expectNear(contour->evalWn(at), n, 1e-8, "normal");
  buildNodeGrid(4, 4, directBezier);
  sys->initialize();
  setState(std::vector<double>(stateSize(), 0.));
  expectNear(contour->evalPosition(at), r, 1e-14, "node-based position");
  expectNear(contour->evalWn(at), n, 1e-8, "node-based normal");

  buildFfrGrid(4, 4, 1, directBezier, true, [](int, int, int) { return Vec3({0, 0, 1}); });
  sys->initialize();
  std::vector<double> z = randomState();
  const int nq = 7;
  z[6] = 0.2;
  z[nq + 6] = 0.5;
  setState(z);
  const talvix::SqrMat3 A = ffr->getFrameK()->evalOrientation();
  const Vec3 WrOK = ffr->getFrameK()->evalPosition();
  Vec3 lifted = r;
  lifted(2) += 0.2;
  expectNear(contour->evalPosition(at), WrOK + A * lifted, 1e-14, "lifted position");
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->setZeta(at);
  P->sethSize(7, 0);
  Jorvak::Frame &K = *ffr->getFrameK();
  const Vec3 expected = K.evalVelocity() + crossProduct(K.evalAngularVelocity(), A * lifted) + A * Vec3({0, 0, 0.5});
  expectNear(P->evalVelocity(), expected, 1e-13, "velocity");
}

TEST_F(SpatialNurbsContourTest, ParameterWrapping) {
  const struct {
    bool openEta, openXi;
    Vec2 zeta, continued;
  } cases[] = {
      {false, false, z2(0.3, 1.2), z2(0.8, 0.8)},   {false, false, z2(0.3, -0.2), z2(0.8, 0.2)},
      {false, false, z2(1.7, 0.4), z2(0.7, 0.4)},   {false, false, z2(0.3, 2.5), z2(0.3, 0.5)},
      {false, false, z2(-0.25, 0.5), z2(0.75, 0.5)}, {false, false, z2(0.3, 0.6), z2(0.3, 0.6)},
      {false, true, z2(1.25, 3.), z2(0.25, 3.)},    {false, true, z2(-0.25, 0.5), z2(0.75, 0.5)},
      {true, false, z2(1.7, -0.2), z2(1.7, -0.2)},  {true, true, z2(-3, 4), z2(-3, 4)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.openEta << c.openXi << " " << c.zeta(0) << ", " << c.zeta(1));
    // Without interpolation every combination is taken.
    const Setting s{false, c.openEta, c.openXi, bezier, bezier};
    buildNodeGrid(4, 4, s);
    sys->initialize();
    const Vec2 a = spatial->continueZeta(c.zeta);
    buildFfrGrid(4, 4, 0, s, false);
    sys->initialize();
    const Vec2 b = onFfr->continueZeta(c.zeta);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(a(k), c.continued(k), 1e-15);
      EXPECT_NEAR(b(k), c.continued(k), 1e-15);
    }
    EXPECT_EQ(onFfr->isZetaOutside(c.zeta), (c.openEta && (c.zeta(0) < 0 || c.zeta(0) > 1)) ||
                                                 (c.openXi && (c.zeta(1) < 0 || c.zeta(1) > 1)));
  }
  for (const Vec2 &edge : {z2(0, 0), z2(1, 1), z2(0, 1)}) EXPECT_FALSE(onFfr->isZetaOutside(edge));
  // NaN (a failed search) is refused with the contour's path, open or closed.
  EXPECT_EQ(errorOf([&] { onFfr->evalPosition(z2(NAN, 0.5)); }),
            "(FlexibleSpatialFfrNurbsContour::continueZeta): the parameters (nan, 0.5) are not finite.");
  buildNodeGrid(4, 4, directBezier);
  sys->initialize();
  setState(std::vector<double>(stateSize(), 0.));
  EXPECT_EQ(errorOf([&] { spatial->evalPosition(z2(0.5, NAN)); }),
            "(FlexibleSpatialNurbsContour::continueZeta): the parameters (0.5, nan) are not finite.");
}

// Interpolation passes through the nodes: open, grid node (i, j) at (i/(rows − 1), j/(cols − 1));
// closed in eta, row i at i/rows and the surface periodic; rows + degree control rows.
TEST_F(SpatialNurbsContourTest, InterpolationPassesThroughTheNodes) {
  for (const Setting &s : {openInterpolation, closedEta}) {
    SCOPED_TRACE(s.openEta);
    const int rows = 5, cols = 4;
    buildNodeGrid(rows, cols, s);
    sys->initialize();
    const std::vector<double> z = randomState();
    setState(z);
    const double step = s.openEta ? rows - 1 : rows;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const int k = cols * i + j;
        expectNear(contour->evalPosition(z2(i / step, j / 3.)), contours_test::gridPoint(i, j) + z[k] * grid->direction(k),
                   1e-12);
      }
    EXPECT_EQ(spatial->getPositionSurface().getNumberOfUControlPoints(), s.openEta ? rows : rows + 3);
    EXPECT_EQ(contour->getEtaNodes(), (std::vector<double>{0, 1}));
    if (!s.openEta) expectNear(contour->evalPosition(z2(1.3, 0.4)), contour->evalPosition(z2(0.3, 0.4)), 1e-12);
    // Beyond an open end the surface goes on along its end piece: no error, and outside.
    EXPECT_TRUE(std::isfinite(contour->evalPosition(z2(0.5, 1.2))(2)));
    EXPECT_TRUE(contour->isZetaOutside(z2(0.5, 1.2)));
  }
}

// Random states: a contour frame's velocity is J_T·u and the time difference of the contour
// point at its parameters; the rates of the tangents and the normal are their differences;
// derivatives by the parameters are differences along the surface. Two frames in one state,
// each its own.
TEST_F(SpatialNurbsContourTest, RatesOfTheContourPoint) {
  const struct {
    const char *name;
    bool onFfr, free;
    Setting setting;
  } cases[] = {
      {"node grid, open interpolation", false, false, openInterpolation},
      {"node grid, closed eta", false, false, closedEta},
      {"node grid, direct", false, false, directBezier},
      {"floating frame, two modes, open", true, true, openInterpolation},
      {"floating frame, two modes, closed eta", true, true, closedEta},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onFfr)
      buildFfrGrid(4, 4, 2, c.setting, c.free);
    else
      buildNodeGrid(4, 4, c.setting);
    sys->initialize();
    const std::vector<double> z = randomState();
    setState(z);
    const int nu = stateSize() / 2;
    std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P")), R(contour->createContourFrame("R"));
    P->setZeta(z2(0.37, 0.61));
    R->setZeta(z2(0.83, 0.2));
    Vec3 vP;
    for (auto *f : {P.get(), R.get()}) {
      f->sethSize(nu, 0);
      const Vec2 at = f->getZeta();
      const Vec3 v = f->evalVelocity();
      const talvix::Mat3xV &J = f->evalJacobianOfTranslation(0);
      ASSERT_EQ(J.cols(), nu);
      Vec3 Ju;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < nu; ++k) Ju(r) += J(r, k) * z[nu + k];
      expectNear(v, Ju, 1e-13, "J·u");
      const Vec3 r0 = contour->evalPosition(at), s0 = contour->evalWs(at), t0 = contour->evalWt(at);
      const Vec3 u0 = contour->evalWu(at), n0 = contour->evalWn(at), w0 = contour->evalWv(at);
      // The total rates of the directions held at zeta (the deformation's and the frame's).
      const Vec3 Ws_t = contour->evalParWvCParEta(at), Wt_t = contour->evalParWvCParXi(at);
      const Vec3 Wu_t = contour->evalParWuPart(at), Wn_t = contour->evalParWnPart(at), Wv_t = contour->evalParWvPart(at);
      const double dt = 1e-7;
      std::vector<double> moved = z;
      for (int k = 0; k < nu; ++k) moved[k] += dt * z[nu + k];
      setState(moved);
      expectNear((1 / dt) * (contour->evalPosition(at) - r0), v, 1e-6, "velocity");
      expectNear((1 / dt) * (contour->evalWs(at) - s0), Ws_t, 1e-5, "Ws_t");
      expectNear((1 / dt) * (contour->evalWt(at) - t0), Wt_t, 1e-5, "Wt_t");
      expectNear((1 / dt) * (contour->evalWu(at) - u0), Wu_t, 1e-5, "Wu_t");
      expectNear((1 / dt) * (contour->evalWn(at) - n0), Wn_t, 1e-5, "Wn_t");
      expectNear((1 / dt) * (contour->evalWv(at) - w0), Wv_t, 1e-5, "Wv_t");
      setState(z);
      const double d = 1e-6;
      const Vec2 e = z2(d, 0), x = z2(0, d);
      auto diff = [&](Vec3 (Jorvak::Contour::*f)(const Vec2 &), const Vec2 &by) {
        return (0.5 / d) * ((contour->*f)(at + by) - (contour->*f)(at - by));
      };
      expectNear(contour->evalParDer1Wu(at), diff(&Jorvak::Contour::evalWu, e), 1e-6, "dWu/deta");
      expectNear(contour->evalParDer2Wu(at), diff(&Jorvak::Contour::evalWu, x), 1e-6, "dWu/dxi");
      expectNear(contour->evalParDer1Wn(at), diff(&Jorvak::Contour::evalWn, e), 1e-6, "dWn/deta");
      expectNear(contour->evalParDer2Wn(at), diff(&Jorvak::Contour::evalWn, x), 1e-6, "dWn/dxi");
      expectNear(contour->evalParDer1Wv(at), diff(&Jorvak::Contour::evalWv, e), 1e-6, "dWv/deta");
      expectNear(contour->evalParDer2Wv(at), diff(&Jorvak::Contour::evalWv, x), 1e-6, "dWv/dxi");
      if (f == P.get()) vP = v;
    }
    const Vec3 dv = vP - R->getVelocity();
    EXPECT_GT(std::fabs(dv(0)) + std::fabs(dv(1)) + std::fabs(dv(2)), 1e-6);
  }
}

// The floating-frame contour's derivatives stay cached across states for parameters within
// 1e-13, yet combine with the new elastic coordinates; a hit allocates nothing.
TEST_F(SpatialNurbsContourTest, FloatingFrameCacheIsKeyedByTheParameters) {
  buildFfrGrid(4, 4, 2, openInterpolation, true);
  sys->initialize();
  std::vector<double> z = randomState();
  setState(z);
  const Vec2 at = z2(0.4, 0.3);
  const Vec3 r0 = contour->evalPosition(at);
  const long misses = onFfr->getHessianEvaluations();
  z[6] += 0.1;
  setState(z);
  const Vec3 r1 = contour->evalPosition(at + z2(5e-14, -5e-14));
  EXPECT_EQ(onFfr->getHessianEvaluations(), misses);
  EXPECT_GT(std::fabs(r1(2) - r0(2)) + std::fabs(r1(0) - r0(0)), 1e-3);
  contour->evalPosition(at + z2(2e-13, 0));
  EXPECT_EQ(onFfr->getHessianEvaluations(), misses + 1);
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->sethSize(stateSize() / 2, 0);
  auto step = [&](const Vec2 &zeta) {
    contour->resetUpToDate();
    P->resetUpToDate();
    P->setZeta(zeta);
    contour->evalPosition(zeta);
    contour->evalWn(zeta);
    contour->evalParWnPart(zeta);
    P->evalVelocity();
    P->evalJacobianOfTranslation(0);
    P->evalGyroscopicAccelerationOfTranslation();
  };
  step(at);
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 0; k < 10; ++k) step(at);
            }),
            0);
}

// A step of the node-based contour (every surface refitted, evaluations at new parameters)
// allocates nothing.
TEST_F(SpatialNurbsContourTest, NodeGridStepAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  buildNodeGrid(5, 4, closedEta);
  sys->initialize();
  setState(randomState());
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->sethSize(20, 0);
  auto step = [&](double s) {
    contour->resetUpToDate();
    P->resetUpToDate();
    P->setZeta(z2(s, 1 - s));
    contour->evalPosition(z2(s, 1 - s));
    contour->evalWn(z2(s, 1 - s));
    contour->evalParWnPart(z2(s, 1 - s));
    P->evalVelocity();
    P->evalJacobianOfTranslation(0);
    P->evalGyroscopicAccelerationOfTranslation();
  };
  step(0.1);
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 1; k < 10; ++k) step(0.1 * k);
            }),
            0);
}

// The node-based contour's cached derivatives follow every refit of their surface, whoever
// asks for it first: here the drawing refits the positions and a frame's velocity the
// velocities, then the tangent and its rate are asked at the parameters cached before.
TEST_F(SpatialNurbsContourTest, NodeGridCachesFollowTheRefits) {
  buildNodeGrid(4, 4, openInterpolation);
  sys->initialize();
  std::vector<double> z = randomState();
  setState(z);
  const Vec2 at = z2(0.37, 0.61), elsewhere = z2(0.8, 0.2);
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->setZeta(elsewhere);
  P->sethSize(stateSize() / 2, 0);
  const Vec3 s0 = contour->evalWs(at), rate0 = contour->evalParWvCParEta(at);
  // Other positions, the velocities doubled: the tangent's rate is linear in the velocities.
  const int nq = stateSize() / 2;
  for (int k = 0; k < nq; ++k) {
    z[k] += 0.3 * std::cos(k);
    z[nq + k] *= 2;
  }
  setState(z);
  P->resetUpToDate();
  spatial->setGlimraNurbsSurface(Glimra::ObjectFactory::create<Glimra::DynamicNurbsSurface>());
  contour->setPlotFeature(Jorvak::glimra, true);
  EXPECT_EQ(errorOf([&] { contour->plot(); }), "can not append data to an environment object");
  P->evalVelocity();
  const Vec3 s1 = contour->evalWs(at), rate1 = contour->evalParWvCParEta(at);
  expectNear(rate1, 2 * rate0, 1e-13, "rate after the velocities' refit");
  contour->evalWs(elsewhere);
  expectNear(s1, contour->evalWs(at), 0, "tangent after the positions' refit");
  EXPECT_GT(std::fabs(s1(0) - s0(0)) + std::fabs(s1(1) - s0(1)) + std::fabs(s1(2) - s0(2)), 1e-3);
}

// The drawing: closed in eta over 4 rows of degree 3, the net has 7 rows (the first 3 repeated
// as the last 3); a plot step builds the row of the net and appends it (here to an object
// without a file, which refuses it).
TEST_F(SpatialNurbsContourTest, DrawingOfTheNet) {
  for (bool onFloatingFrame : {false, true}) {
    SCOPED_TRACE(onFloatingFrame);
    if (onFloatingFrame)
      buildFfrGrid(4, 5, 0, closedEta, false);
    else
      buildNodeGrid(4, 5, closedEta);
    sys->initialize();
    setState(std::vector<double>(stateSize(), 0.));
    const Jorvak::NurbsSurface &net = onFloatingFrame ? onFfr->getUndeformedSurface() : spatial->getPositionSurface();
    EXPECT_EQ(net.getNumberOfUControlPoints(), 7);
    EXPECT_EQ(net.getNumberOfVControlPoints(), 5);
    contour->plot();  // the feature off: nothing to append
    auto object = Glimra::ObjectFactory::create<Glimra::DynamicNurbsSurface>();
    if (onFloatingFrame)
      onFfr->setGlimraNurbsSurface(object);
    else
      spatial->setGlimraNurbsSurface(object);
    contour->setPlotFeature(Jorvak::glimra, true);
    EXPECT_EQ(errorOf([&] { contour->plot(); }), "can not append data to an environment object");
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(net.getControlPoints()(4, 2)(c), net.getControlPoints()(0, 2)(c), 1e-12);
  }
}

TEST_F(SpatialNurbsContourTest, OperationsItDoesNotGive) {
  for (bool onFloatingFrame : {false, true}) {
    if (onFloatingFrame)
      buildFfrGrid(4, 4, 1, directBezier, true);
    else
      buildNodeGrid(4, 4, directBezier);
    sys->initialize();
    setState(std::vector<double>(stateSize(), 0.));
    const std::string name = onFloatingFrame ? "FlexibleSpatialFfrNurbsContour" : "FlexibleSpatialNurbsContour";
    Jorvak::FixedContourFrame F("F", z2(0.5, 0.5), contour);
    EXPECT_EQ(errorOf([&] { F.evalPosition(); }), "(" + name + "::updatePositions): not implemented");
    EXPECT_EQ(errorOf([&] { F.evalAcceleration(); }), "(" + name + "::updateAccelerations): not implemented");
    std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
    P->setZeta(z2(0.5, 0.5));
    const int nu = stateSize() / 2;
    P->sethSize(nu + 1, 1);
    const std::string wide = errorOf([&] { P->evalJacobianOfTranslation(1); });
    EXPECT_NE(wide.find("(" + name + "::updateJacobians): frame \"P\""), std::string::npos) << wide;
  }
  // A frame narrower than the modes would write before its first column.
  buildFfrGrid(4, 4, 2, directBezier, false);
  sys->initialize();
  std::unique_ptr<Jorvak::ContourFrame> P(contour->createContourFrame("P"));
  P->setZeta(z2(0.5, 0.5));
  P->sethSize(1, 1);
  EXPECT_NE(errorOf([&] { P->evalJacobianOfTranslation(1); }).find("at least its 2 modes"), std::string::npos);
}

TEST_F(SpatialNurbsContourTest, BadSettingsAreLocatedErrors) {
  const struct {
    Setting setting;
    std::vector<std::vector<int>> nodes;
    const char *message;
  } cases[] = {
      {directBezier, {{1, 2, 3, 4}, {5, 6, 99, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}},
       "::init): entry (2, 3) of nodeNumbers, 99, is not a node of body"},
      {directBezier, {{1, 2, 3, 4}, {5, 6, 7}, {9, 10, 11, 12}, {13, 14, 15, 16}},
       "::init): row 2 of nodeNumbers has 3 entries, row 1 has 4."},
      {directBezier, {}, "::init): nodeNumbers has no rows or no columns."},
      {Setting{false, true, true, {0, 0, 1, 1, 1}, bezier}, gridNumbers(4, 4),
       "::init): etaKnotVector [0;0;1;1;1] has 5 knots; 4 control points need at least 6."},
      {Setting{false, true, true, bezier, {0, 0, 0, 1, 0.5, 1, 1, 1}}, gridNumbers(4, 4),
       "::init): xiKnotVector [0;0;0;1;0.5;1;1;1] must be finite and non-decreasing (entry 5)."},
      {Setting{true, true, false, {}, {}}, gridNumbers(4, 4), "::init): contour with open eta and closed xi not allowed"},
      {Setting{true, true, true, {}, {}, 3, 4}, gridNumbers(4, 4),
       "::init): interpolation with xiDegree 4 needs a degree of at least 1 and more than 4 node columns, not 4."},
  };
  for (bool onFloatingFrame : {false, true})
    for (const auto &c : cases) {
      if (onFloatingFrame)
        buildFfrGrid(4, 4, 1, c.setting, false);
      else
        buildNodeGrid(4, 4, c.setting);
      if (onFloatingFrame)
        onFfr->setNodeNumbers(c.nodes);
      else
        spatial->setNodeNumbers(c.nodes);
      const std::string text = errorOf([&] { sys->initialize(); });
      const std::string name = onFloatingFrame ? "(FlexibleSpatialFfrNurbsContour" : "(FlexibleSpatialNurbsContour";
      EXPECT_NE(text.find(name + c.message), std::string::npos) << text;
      EXPECT_EQ(onFloatingFrame ? onFfr->getNodeNumbers() : spatial->getNodeNumbers(), c.nodes);  // nothing mapped
    }
}

// Both elements as a model writes them, created by the object factory under the module's
// namespace; the same local name in the kernel's is refused; bad texts name file and line.
TEST_F(SpatialNurbsContourTest, ReadFromTheirElements) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  const std::string body = "<interpolation>true</interpolation><nodeNumbers>[1,2,3;4,5,6]</nodeNumbers>"
                           "<etaKnotVector>[0;0;1;1]</etaKnotVector><xiKnotVector>[0;1]</xiKnotVector>"
                           "<etaDegree>1</etaDegree><xiDegree>2</xiDegree><openEta>true</openEta><openXi>true</openXi>"
                           "<enableGlimra/>";
  std::unique_ptr<FlexibleSpatialNurbsContour> a(Jorvak::ObjectFactory::createAndInit<FlexibleSpatialNurbsContour>(
      parse("<FlexibleSpatialNurbsContour xmlns='" + ns + "' name='A'>" + body + "</FlexibleSpatialNurbsContour>")));
  std::unique_ptr<FlexibleSpatialFfrNurbsContour> b(Jorvak::ObjectFactory::createAndInit<FlexibleSpatialFfrNurbsContour>(
      parse("<FlexibleSpatialFfrNurbsContour xmlns='" + ns + "' name='B'>" + body + "</FlexibleSpatialFfrNurbsContour>")));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const std::vector<std::vector<int>> nodes{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(a->getNodeNumbers(), nodes);
  EXPECT_EQ(b->getNodeNumbers(), nodes);
  EXPECT_NE(a->getGlimraNurbsSurface(), nullptr);
  EXPECT_NE(b->getGlimraNurbsSurface(), nullptr);
  const std::string kernel = Plexary::jorvakURI;
  EXPECT_NE(errorOf([&] {
              std::unique_ptr<FlexibleSpatialNurbsContour> k(Jorvak::ObjectFactory::createAndInit<FlexibleSpatialNurbsContour>(
                  parse("<FlexibleSpatialNurbsContour xmlns='" + kernel + "' name='K'><nodeNumbers>[1,2]</nodeNumbers>"
                        "</FlexibleSpatialNurbsContour>")));
              if (!k) throw std::runtime_error("refused");
            }),
            "");
  const struct {
    const char *body, *found;
  } bad[] = {
      {"<etaDegree>2</etaDegree>", "'nodeNumbers' is missing"},
      {"\n<nodeNumbers>[1;x]</nodeNumbers>", "d.xml:2"},
  };
  for (const auto &c : bad) {
    FlexibleSpatialFfrNurbsContour d;
    const std::string text = errorOf([&] {
      d.initializeUsingXML(parse("<FlexibleSpatialFfrNurbsContour xmlns='" + ns + "' name='D'>" + c.body +
                                     "</FlexibleSpatialFfrNurbsContour>",
                                 "d.xml"));
    });
    EXPECT_NE(text.find(c.found), std::string::npos) << text;
  }
}

// The module's pairs: a point first gets the kernel's point–spatial-contour kinematics.
TEST_F(SpatialNurbsContourTest, PairedWithAPoint) {
  for (const std::type_info *t : {&typeid(FlexibleSpatialNurbsContour), &typeid(FlexibleSpatialFfrNurbsContour)}) {
    std::unique_ptr<Jorvak::ContactKinematics> k(findContactPairingFlexible(typeid(Jorvak::Point), *t));
    EXPECT_NE(dynamic_cast<Jorvak::ContactKinematicsPointSpatialContour *>(k.get()), nullptr);
    EXPECT_EQ(findContactPairingFlexible(*t, typeid(Jorvak::Point)), nullptr);
  }
}

} // namespace
