// The tyre contact: the contact point of a thin disc, a circular and an elliptical section on a
// plane and on a spatial contour (the same plane given as a surface), the forward velocity, the
// force layout, and the set-up errors; the Sharp model's forces at given slips.

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/sphere.h"
#include "kernel/contours/tyre.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/links/tests/link_test_util.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/magic_formula_62.h"
#include "kernel/tyres/magic_formula_sharp.h"
#include "testsupport/allocation_counter.h"
#include "kernel/tyres/tyre_model.h"

using namespace Jorvak;
using namespace links_test;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

namespace {

// A tyre model with the geometry the test gives; its forces are 0.
class GeometryModel : public TyreModel {
 public:
  GeometryModel(bool mck_, std::vector<double> p_, double r0_, int dm_ = 1) : mck(mck_), p(std::move(p_)), r0(r0_), dm(dm_) {}
  int getDMSize() const override { return dm; }
  int getDataSize() const override { return 0; }
  VecV getData() const override { return VecV(); }
  bool motorcycleKinematics() const override { return mck; }
  VecV getContourParameters() const override {
    VecV v(static_cast<int>(p.size()));
    for (size_t i = 0; i < p.size(); ++i) v(static_cast<int>(i)) = p[i];
    return v;
  }
  double evalFreeRadius() override { return r0; }

 private:
  bool mck;
  std::vector<double> p;
  double r0;
  int dm;
};

// The plane z = 0 as a surface: (eta, xi, 0) over [-5, 5]², its normal +z.
class FlatSurface : public Function<Vec3(Vec2)> {
 public:
  Vec3 operator()(const Vec2 &z) override { return Vec3({z(0), z(1), 0}); }
  talvix::Mat3x2 parDer(const Vec2 &) override {
    talvix::Mat3x2 J;
    J(0, 0) = J(1, 1) = 1;
    return J;
  }
  talvix::Mat3x2 parDerDirDer(const Vec2 &, const Vec2 &) override { return talvix::Mat3x2(); }
};

enum class Road { plane, surface, sphere };

struct Pose {
  double x{0}, y{0}, h{0.5}, camber{0}, spin{0};
  double vx{0}, vz{0}, spinRate{0};
};

class TyreContactTest : public WarningsTest {
 public:
  // A wheel (a Tyre on the frame C of a free body) above the road; positions (x, y, h), the
  // camber about x and the spin about the wheel axis, velocities along x and z and the spin rate.
  void build(TyreModel *model, const Pose &pose, Road road = Road::plane, const std::string &shape = "flat",
             std::vector<double> parameters = {}, double radius = 0.3) {
    sys = makeSystem();
    if (road == Road::plane) {
      SqrMat3 turn; // R's x axis onto z
      turn(2, 0) = 1;
      turn(1, 1) = 1;
      turn(0, 2) = -1;
      auto *F = new FixedRelativeFrame("F", Vec3(), turn);
      sys->addFrame(F);
      auto *plane = new Plane("Road", F);
      sys->addContour(plane);
      ground = plane;
    } else if (road == Road::surface) {
      auto *surface = new SpatialContour("Road");
      surface->setContourFunction(new FlatSurface);
      surface->setEtaNodes({-5, 5});
      surface->setXiNodes({-5, 5});
      surface->setOpenEta(true);
      surface->setOpenXi(true);
      surface->setThickness(0.05);
      sys->addContour(surface);
      ground = surface;
    } else {
      auto *sphere = new Sphere("Road");
      sphere->setRadius(1);
      sys->addContour(sphere);
      ground = sphere;
    }
    auto *b = new RigidBody("Wheel");
    b->setMass(1);
    b->setInertiaTensor(unitInertia());
    b->setTranslation(static_cast<Function<Vec3(VecV)> *>(new TranslationAlongAxesXYZ<VecV>));
    b->setRotation(static_cast<Function<talvix::RotMat3(VecV)> *>(new RotationAboutAxesXYZ<VecV>));
    VecV q(6), u(6);
    q(0) = pose.x, q(1) = pose.y, q(2) = pose.h, q(3) = pose.camber, q(4) = pose.spin;
    u(0) = pose.vx, u(2) = pose.vz, u(4) = pose.spinRate;
    b->setGeneralizedInitialPosition(q);
    b->setGeneralizedInitialVelocity(u);
    tyre = new Tyre("Tyre", b->getFrameC());
    tyre->setRadius(radius);
    tyre->setShapeOfCrossSectionContour(Tyre::shapeFromName(shape));
    VecV p(static_cast<int>(parameters.size()));
    for (size_t i = 0; i < parameters.size(); ++i) p(static_cast<int>(i)) = parameters[i];
    tyre->setContourParameters(p);
    b->addContour(tyre);
    sys->addObject(b);
    contact = new TyreContact("Contact");
    contact->connect(ground, tyre);
    contact->setTyreModel(model);
    sys->addLink(contact);
  }
  void start() {
    sys->initialize();
    sys->setState(sys->evalz0());
    sys->resetUpToDate();
  }
  Vec3 P(int i) { return contact->getContourFrame(i)->evalPosition(); }
  Vec3 axis(int i, int k) { return contact->getContourFrame(i)->evalOrientation().col(k); }
  double gap() { return contact->evalGeneralizedRelativePosition()(0); }

  std::unique_ptr<jorvak_test::EventSystem> sys;
  Contour *ground{nullptr};
  Tyre *tyre{nullptr};
  TyreContact *contact{nullptr};
};

void expectNear(const Vec3 &a, const Vec3 &b, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << what << " (" << i << ")";
}

} // namespace

// An upright disc at height h: g = h - r0, P1 under the centre, P0 its projection (P1 itself
// in penetration); the axes longitudinal x, lateral y, normal z.
TEST_F(TyreContactTest, UprightDiscOnAPlane) {
  for (double h : {0.5, 0.28}) {
    build(new GeometryModel(false, {}, 0.3), {1, 2, h});
    start();
    EXPECT_NEAR(gap(), h - 0.3, 1e-14);
    expectNear(P(1), Vec3({1, 2, std::min(h - 0.3, 0.0) == 0 ? h - 0.3 : 0}), 1e-14, "P1");
    expectNear(P(0), Vec3({1, 2, 0}), 1e-14, "P0");
    expectNear(axis(0, 0), Vec3({1, 0, 0}), 1e-14, "t");
    expectNear(axis(0, 1), Vec3({0, 1, 0}), 1e-14, "s");
    expectNear(axis(1, 2), Vec3({0, 0, 1}), 1e-14, "n");
  }
}

// With camber in penetration P1 lies on the plane for the three tyre geometries; the ellipse
// with equal semi-axes is the circle.
TEST_F(TyreContactTest, CamberedContactPointsLieOnThePlane) {
  struct Case {
    bool mck;
    const char *shape;
    std::vector<double> p;
  };
  const Case cases[] = {{false, "flat", {}}, {true, "circular", {0.05}}, {true, "elliptical", {0.05, 0.05}},
                        {true, "elliptical", {0.08, 0.04}}};
  Vec3 circleP1;
  double circleGap = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shape);
    build(new GeometryModel(c.mck, c.p, 0.3), {0, 0, 0.27, 0.1}, Road::plane, c.shape, c.p);
    start();
    EXPECT_LT(gap(), 0);
    EXPECT_NEAR(P(1)(2), 0, 1e-14);
    expectNear(P(0), P(1), 1e-14, "P0 = P1");
    if (std::string(c.shape) == "circular") {
      circleP1 = P(1);
      circleGap = gap();
    } else if (c.p.size() == 2 && c.p[0] == c.p[1]) {
      expectNear(P(1), circleP1, 1e-14, "ellipse as circle");
      EXPECT_NEAR(gap(), circleGap, 1e-14);
    }
  }
  // An upright ellipse touches at rR - r0·n.
  build(new GeometryModel(true, {0.08, 0.04}, 0.3), {0, 0, 0.4}, Road::plane, "elliptical", {0.08, 0.04});
  start();
  EXPECT_NEAR(gap(), 0.1, 1e-14);
  expectNear(P(1), Vec3({0, 0, 0.1}), 1e-14, "lowest point");
}

// The plane given as a surface: the same gap, contact axes and tyre point, at most three Newton steps after the
// first search; outside the surface or behind it by more than its thickness no contact.
TEST_F(TyreContactTest, SpatialContourAsThePlane) {
  struct Case {
    bool mck;
    const char *shape;
    std::vector<double> p;
  };
  const Case cases[] = {{false, "flat", {}}, {true, "circular", {0.05}}, {true, "elliptical", {0.08, 0.04}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shape);
    const Pose pose{0.3, -0.2, 0.28, 0.1};
    build(new GeometryModel(c.mck, c.p, 0.3), pose, Road::plane, c.shape, c.p);
    start();
    const double g = gap();
    const Vec3 P0 = P(0), P1 = P(1), t = axis(0, 0), n = axis(0, 2);
    build(new GeometryModel(c.mck, c.p, 0.3), pose, Road::surface, c.shape, c.p);
    start();
    EXPECT_NEAR(gap(), g, 1e-9);
    // The surface point is the foot of the normal from the tyre point: P1 itself for the
    // sections, whose P1 moves along the normal; the disc's moves in the wheel plane.
    if (c.mck)
      expectNear(P(0), P0, 1e-9, "P0");
    else
      EXPECT_NEAR(P(0)(2), 0, 1e-12);
    expectNear(P(1), P1, 1e-9, "P1");
    expectNear(axis(0, 0), t, 1e-9, "t");
    expectNear(axis(1, 2), n, 1e-9, "n");
    // The next search starts from the last contact point.
    sys->updateInternalState();
    sys->resetUpToDate();
    gap();
    EXPECT_LE(contact->getNumberOfSearchIterations(), 3);
  }
  for (const Pose &pose : {Pose{7, 0, 0.28}, Pose{0, 0, 0.2}}) {
    build(new GeometryModel(false, {}, 0.3), pose, Road::surface);
    contact->setInitialGuess(Vec2({pose.x, 0}));
    start();
    EXPECT_EQ(gap(), 1) << pose.x << " " << pose.h;
  }
  // A penetration equal to the thickness still counts.
  build(new GeometryModel(false, {}, 0.3), {0, 0, 0.25}, Road::surface);
  start();
  EXPECT_NEAR(gap(), -0.05, 1e-12);
}

// The forward velocity is the wheel carrier's: the spin about the wheel's own axis does not
// change it; the relative velocity of the contact point does.
TEST_F(TyreContactTest, ForwardVelocityIgnoresTheSpin) {
  Vec3 forward;
  double slip = 0;
  for (double spinRate : {0.0, 20.0}) {
    build(new GeometryModel(false, {}, 0.3), {0, 0, 0.29, 0.1, 0, 10, 0, spinRate});
    start();
    const Vec3 v = contact->evalForwardVelocity();
    if (spinRate == 0) {
      forward = v;
      slip = contact->evalGeneralizedRelativeVelocity()(0);
      EXPECT_NEAR(v(0), 10, 1e-12);
    } else {
      expectNear(v, forward, 1e-12, "forward velocity");
      EXPECT_LT(contact->evalGeneralizedRelativeVelocity()(0), slip - 1);
    }
  }
}

// One moment direction: four forces, the moment about the normal; three: six and P0's axes.
TEST_F(TyreContactTest, ForceLayout) {
  for (int dm : {1, 3}) {
    build(new GeometryModel(false, {}, 0.3, dm), {0, 0, 0.29, 0.1});
    start();
    EXPECT_EQ(contact->getGeneralizedForceSize(), 3 + dm);
    EXPECT_EQ(contact->evalGlobalMomentDirection().cols(), dm);
    for (int k = 0; k < dm; ++k) expectNear(contact->evalGlobalMomentDirection().col(k), axis(0, dm == 1 ? 2 : k), 1e-15, "DM");
    EXPECT_EQ(contact->getisSize(), 0);
  }
}

TEST_F(TyreContactTest, SetUpErrors) {
  struct Case {
    std::function<void(TyreContactTest &)> make;
    const char *message;
  };
  const Case cases[] = {
      {[](TyreContactTest &t) { t.build(nullptr, {}); }, "(TyreContact::init): tyre model must be defined"},
      {[](TyreContactTest &t) { t.build(new GeometryModel(false, {}, 0.3), {}, Road::sphere); },
       "(TyreContact::init): first contour must be of type Plane or SpatialContour"},
      {[](TyreContactTest &t) { t.build(new MagicFormulaSharp, {}); },
       "(TyreContact::init): shape of tyre contour must be circular or elliptical"},
      {[](TyreContactTest &t) { t.build(new GeometryModel(true, {0.05}, 0.3), {}, Road::plane, "elliptical", {0.05, 0.05}); },
       "(TyreContact::init): the tyre model gives 1 cross-section parameter(s), the elliptical section needs 2"},
  };
  for (const Case &c : cases) {
    c.make(*this);
    const std::string e = errorOf([&] { sys->initialize(); });
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
    EXPECT_NE(e.find("Contact"), std::string::npos) << e;
  }
  // A wheel lying flat on the road has no rolling direction.
  build(new GeometryModel(false, {}, 0.3), {0, 0, 0.1, M_PI / 2});
  start();
  const std::string e = errorOf([&] { gap(); });
  EXPECT_NE(e.find("lies along the road normal at t = 0"), std::string::npos) << e;
}

TEST_F(TyreContactTest, InitialGuessNeedsTwoValues) {
  const std::string e = errorOf([&] {
    xercesc::DOMElement *root = parse(
        "<j:TyreContact @J@ name='C'><j:connect ref1='a' ref2='b'/><j:tyreModel><j:MagicFormula62>"
        "<j:inputDataFileName>\"t.prop\"</j:inputDataFileName></j:MagicFormula62></j:tyreModel>"
        "<j:initialGuess>[0.5]</j:initialGuess></j:TyreContact>");
    std::unique_ptr<Link>(ObjectFactory::createAndInit<Link>(root));
  });
  EXPECT_NE(e.find("initialGuess needs the two contour parameters of the road, not 1 value(s)"), std::string::npos)
      << e;
  EXPECT_NE(e.find("model.xml:1"), std::string::npos) << e;
}

namespace {

// The Sharp model with the test's coefficients; the others 0.
MagicFormulaSharp *sharp() {
  auto *m = new MagicFormulaSharp;
  const std::pair<const char *, double> values[] = {
      {"cz", 2e5},  {"Fz0", 1500}, {"R0", 0.3},   {"pKy1", 20},  {"pKy2", 2},   {"pKy3", 1.5}, {"pKy6", 1},
      {"pDx1", 1.2}, {"pKx1", 25},  {"Cx", 1.6},   {"Cy", 1.3},   {"rBx1", 13},  {"rBx2", 9},   {"Cxal", 1},
      {"pDy1", 1.1}, {"Cga", 0.7},  {"rBy1", 8},   {"rBy2", 7},   {"Cyka", 1},   {"qBz1", 10},  {"qDz1", 0.1},
      {"qEz1", -1},  {"Ct", 1.2},   {"c1Rel", 1e-5}};
  for (const auto &[name, value] : values) m->setParameter(name, value);
  return m;
}

} // namespace

// Slips set by the motion: an upright wheel rolling at 10 m/s pressed in by F/cz, spinning so
// that kappa = -(10 - omega·h)/10, the slip angle its state x(0).
TEST_F(TyreContactTest, SharpAtGivenSlips) {
  struct Case {
    double F, kappa, alpha;
    double Fx, Fy, Fz, Mz;
  };
  const Case cases[] = {{1500, 0.05, 0, 1435.751247, 0, 1500, 0},
                        {2000, -0.02, -0.04, -846.9370689, 1067.627937, 2000, -34.84206709},
                        {0.5, 0, 0, 0, 0, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.F);
    const double h = 0.3 - c.F / 2e5;
    auto *m = sharp();
    build(m, {0, 0, h, 0, 0, 10, 0, (10 + 10 * c.kappa) / h}, Road::plane, "circular", {0.05});
    talvix::Vec x0(1);
    x0(0) = c.alpha;
    contact->setx0(x0);
    start();
    const VecV &la = contact->evalGeneralizedForce();
    ASSERT_EQ(la.size(), 4);
    const double expected[4] = {c.Fx, c.Fy, c.Fz, c.Mz};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(la(i), expected[i], 1e-6 * std::max(1.0, std::fabs(expected[i]))) << i;
    if (c.F == 1500) {
      EXPECT_NEAR(m->getKya(), 27692.30769, 1e-5);
      EXPECT_NEAR(m->getData()(3), 0.05, 1e-12);
    }
  }
}

// Lifted off, no force: gamma = kappa = alpha' = 0 and sigma = 1, the rolling velocity kept;
// at standstill the slips stay finite.
TEST_F(TyreContactTest, SharpOffTheGroundAndAtStandstill) {
  auto *m = sharp();
  build(m, {0, 0, 0.5, 0.1, 0, 10}, Road::plane, "circular", {0.05});
  start();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(contact->evalGeneralizedForce()(i), 0);
  const VecV d = m->getData();
  EXPECT_EQ(d(0), 0);
  EXPECT_NEAR(d(1), 10, 1e-12);
  EXPECT_EQ(d(3), 0);
  EXPECT_EQ(d(5), 1);
  EXPECT_EQ(d(6), 0);
  auto *still = sharp();
  build(still, {0, 0, 0.29, 0, 0, 0, 0, 1}, Road::plane, "circular", {0.05});
  start();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(contact->evalGeneralizedForce()(i))) << i;
  contact->updatexd();
  EXPECT_TRUE(std::isfinite(contact->getxd()(0)));
}

// After the first evaluation nothing allocates: the searches on a plane and on a surface, the
// forward velocity, the Sharp and the MF 6.2 model's forces and state derivatives.
TEST_F(TyreContactTest, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  std::ofstream("mf62_small.prop") << std::ifstream(TYRE_FIXTURE_DIR "/mf62_small.prop").rdbuf();
  struct Case {
    const char *what;
    std::function<void(TyreContactTest &)> make;
  };
  const Case cases[] = {
      {"disc on a surface", [](TyreContactTest &t) { t.build(new GeometryModel(false, {}, 0.3), {0, 0, 0.28, 0.1, 0, 10}, Road::surface); }},
      {"ellipse on a surface",
       [](TyreContactTest &t) {
         t.build(new GeometryModel(true, {0.08, 0.04}, 0.3), {0, 0, 0.28, 0.1, 0, 10}, Road::surface, "elliptical", {0.08, 0.04});
       }},
      {"Sharp", [](TyreContactTest &t) { t.build(sharp(), {0, 0, 0.29, 0.05, 0, 10, 0, 30}, Road::plane, "circular", {0.05}); }},
      {"MF 6.2",
       [](TyreContactTest &t) {
         auto *m = new MagicFormula62;
         m->setInputDataFileName("mf62_small.prop");
         t.build(m, {0, 0, 0.28, 0.05, 0, 10, 0, 30});
       }},
  };
  for (const Case &c : cases) {
    c.make(*this);
    start();
    auto step = [&] {
      sys->resetUpToDate();
      contact->evalGeneralizedForce();
      contact->evalForwardVelocity();
      contact->updatexd();
      sys->updateInternalState();
    };
    step();
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                for (int i = 0; i < 5; ++i) step();
              }),
              0)
        << c.what;
  }
}
