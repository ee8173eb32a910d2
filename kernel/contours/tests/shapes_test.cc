// One table over every rigid shape: the closed forms of KrPS, Ks, Kt and Kn at chosen
// parameters, every derivative slot a shape gives against central differences (the others
// must be the rigid contour's "Not implemented." errors), Kv = Kn × Ku (not for the lines,
// whose Kv is zero), and the world quantities from a turned and shifted frame of reference.

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/bodies/frame.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/disk.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/contours/sphere.h"
#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

using KFun = Vec3 (RigidContour::*)(const Vec2 &);
using Closed = std::function<Vec3(const Vec2 &)>;

// A shape, where to look at it, and what it must give there.
struct Case {
  std::string name;
  std::shared_ptr<RigidContour> contour;
  std::vector<Vec2> zetas;
  Closed KrPS, Ks, Kt, Kn;  // empty: not looked at
  // Names must match the strings in the slots table exactly. A slot left out here is not skipped:
  // the test then demands that calling it raises the error.
  std::set<std::string> slots;  // derivative slots the shape gives
  // When true, evalKv is compared with the cross product of evalKn and evalKu, which is the one
  // direct check that Kv and Ku get; the table has no closed form for either.
  bool kvIsNxU{true};
};

// Pairs each derivative with the function it differentiates. The direction is the index of the
// zeta component that is moved: 0 for ParDer1, 1 for ParDer2.
const struct Slot {
  const char *name;
  KFun derivative;
  KFun of;
  int direction;
} slots[] = {
    {"ParDer1Ks", &RigidContour::evalParDer1Ks, &RigidContour::evalKs, 0},
    {"ParDer2Ks", &RigidContour::evalParDer2Ks, &RigidContour::evalKs, 1},
    {"ParDer1Kt", &RigidContour::evalParDer1Kt, &RigidContour::evalKt, 0},
    {"ParDer2Kt", &RigidContour::evalParDer2Kt, &RigidContour::evalKt, 1},
    {"ParDer1Ku", &RigidContour::evalParDer1Ku, &RigidContour::evalKu, 0},
    {"ParDer2Ku", &RigidContour::evalParDer2Ku, &RigidContour::evalKu, 1},
    {"ParDer1Kv", &RigidContour::evalParDer1Kv, &RigidContour::evalKv, 0},
    {"ParDer2Kv", &RigidContour::evalParDer2Kv, &RigidContour::evalKv, 1},
    {"ParDer1Kn", &RigidContour::evalParDer1Kn, &RigidContour::evalKn, 0},
    {"ParDer2Kn", &RigidContour::evalParDer2Kn, &RigidContour::evalKn, 1},
};

// For shapes that give the derivatives of the unit vectors but none of Ks and Kt.
const std::set<std::string> unitFrameSlots{"ParDer1Ku", "ParDer2Ku", "ParDer1Kv", "ParDer2Kv", "ParDer1Kn", "ParDer2Kn"};
const std::set<std::string> allSlots{"ParDer1Ks", "ParDer2Ks", "ParDer1Kt", "ParDer2Kt", "ParDer1Ku",
                                     "ParDer2Ku", "ParDer1Kv", "ParDer2Kv", "ParDer1Kn", "ParDer2Kn"};

// A planar NURBS curve: the second tangent is zero, the normal turns with the unit tangent.
const std::set<std::string> planarNurbsSlots{"ParDer1Ks", "ParDer1Ku", "ParDer1Kt", "ParDer1Kn", "ParDer1Kv"};

Vec3 v(double a, double b, double c) { return Vec3({a, b, c}); }

// The second components stay inside (-pi/2, pi/2), so cos(z(1)) is positive and the sphere is not
// evaluated at a pole, where its Ks vanishes.
std::vector<Vec2> angles() { return {Vec2({0.3, 0.7}), Vec2({2.1, -1.1}), Vec2({-2.8, 0.2})}; }

// Each contour is handed a pointer to R, so R must outlive the returned list.
std::vector<Case> cases(Frame &R) {
  std::vector<Case> all;
  const double r = 1.5;
  all.push_back({"Point", std::make_shared<Point>("P", &R), angles(), [](const Vec2 &) { return v(0, 0, 0); },
                 [](const Vec2 &) { return v(0, 0, 0); }, [](const Vec2 &) { return v(0, 0, 0); },
                 [](const Vec2 &z) {
                   return v(std::cos(z(0)) * std::cos(z(1)), std::sin(z(0)) * std::cos(z(1)), std::sin(z(1)));
                 },
                 unitFrameSlots});
  for (bool segment : {false, true}) {
    // Both branches are converted to the base pointer because shared_ptr<LineSegment> and
    // shared_ptr<Line> have no common type for the conditional operator.
    std::shared_ptr<RigidContour> c =
        segment ? std::shared_ptr<RigidContour>(std::make_shared<LineSegment>("S", 2.0, &R))
                : std::shared_ptr<RigidContour>(std::make_shared<Line>("L", &R));
    // The line runs along y with its normal along x. Its frame is constant, so the three slots it
    // gives must be zero, and the seven others must raise the error.
    all.push_back({segment ? "LineSegment" : "Line", c, {Vec2({0.4, 0}), Vec2({-3, 1})},
                   [](const Vec2 &z) { return v(0, z(0), 0); }, [](const Vec2 &) { return v(0, 1, 0); },
                   [](const Vec2 &) { return v(0, 0, 0); }, [](const Vec2 &) { return v(1, 0, 0); },
                   {"ParDer1Ku", "ParDer1Kv", "ParDer1Kn"}, false});
  }
  for (bool solid : {true, false}) {
    // A hollow circle only flips the normal; position and tangents are the same as for the solid
    // one. At zeta (0, 0) the normal is (1, 0, 0) when solid and (-1, 0, 0) when hollow. The
    // closures below copy s and r, since they run after this scope has ended.
    const double s = solid ? 1 : -1;
    all.push_back({solid ? "Circle" : "Circle (hollow)", std::make_shared<Circle>("C", r, solid, &R), angles(),
                   [=](const Vec2 &z) { return v(r * std::cos(z(0)), r * std::sin(z(0)), 0); },
                   [=](const Vec2 &z) { return v(-r * std::sin(z(0)), r * std::cos(z(0)), 0); },
                   [](const Vec2 &) { return v(0, 0, 0); },
                   [=](const Vec2 &z) {
                     return v(s * std::cos(z(0)) * std::cos(z(1)), s * std::sin(z(0)) * std::cos(z(1)), s * std::sin(z(1)));
                   },
                   unitFrameSlots});
  }
  for (bool plate : {false, true}) {
    std::shared_ptr<RigidContour> c = plate ? std::shared_ptr<RigidContour>(std::make_shared<Plate>("F", 2, 3, &R))
                                            : std::shared_ptr<RigidContour>(std::make_shared<Plane>("E", &R));
    // The parameters are the y and z coordinates in the frame, with the normal along x. The frame
    // does not vary, so all the slots given must come out as zero.
    all.push_back({plate ? "Plate" : "Plane", c, angles(), [](const Vec2 &z) { return v(0, z(0), z(1)); },
                   [](const Vec2 &) { return v(0, 1, 0); }, [](const Vec2 &) { return v(0, 0, 1); },
                   [](const Vec2 &) { return v(1, 0, 0); }, unitFrameSlots});
  }
  // z(0) acts as longitude and z(1) as latitude. Ks and Kt are the plain derivatives of the
  // position, not unit vectors: Ks has length r cos(z(1)), Kt has length r.
  all.push_back({"Sphere", std::make_shared<Sphere>("K", r, &R), angles(),
                 [=](const Vec2 &z) {
                   return v(r * std::cos(z(0)) * std::cos(z(1)), r * std::sin(z(0)) * std::cos(z(1)), r * std::sin(z(1)));
                 },
                 [=](const Vec2 &z) { return v(-r * std::cos(z(1)) * std::sin(z(0)), r * std::cos(z(1)) * std::cos(z(0)), 0); },
                 [=](const Vec2 &z) {
                   return v(-r * std::cos(z(0)) * std::sin(z(1)), -r * std::sin(z(0)) * std::sin(z(1)), r * std::cos(z(1)));
                 },
                 [](const Vec2 &z) {
                   return v(std::cos(z(0)) * std::cos(z(1)), std::sin(z(0)) * std::cos(z(1)), std::sin(z(1)));
                 },
                 unitFrameSlots});
  all.push_back({"Cylinder", std::make_shared<Cylinder>("Z", r, 2, &R), angles(),
                 [=](const Vec2 &z) { return v(r * std::cos(z(0)), r * std::sin(z(0)), z(1)); },
                 [=](const Vec2 &z) { return v(-r * std::sin(z(0)), r * std::cos(z(0)), 0); },
                 [](const Vec2 &) { return v(0, 0, 1); },
                 [](const Vec2 &z) { return v(std::cos(z(0)), std::sin(z(0)), 0); }, unitFrameSlots});
  {
    // Coefficients in ascending powers, so the radius at x is 1 + 0.5x - 0.2x². The lambdas rad
    // and d below repeat this polynomial and its slope and must change with it.
    talvix::Vec p(3);
    p(0) = 1;
    p(1) = 0.5;
    p(2) = -0.2;
    auto f = std::make_shared<PolynomialFrustum>("Y", p);
    f->setFrameOfReference(&R);
    auto rad = [](double x) { return 1 + 0.5 * x - 0.2 * x * x; };
    auto d = [](double x) { return 0.5 - 0.4 * x; };
    // The two x values lie on either side of the widest point: the slope is 0.38 at 0.3 and -0.18
    // at 1.7, so the x component of the normal is checked with both signs. Ks and Kt are left out,
    // and the empty slot set means that all ten derivatives must raise the error.
    all.push_back({"PolynomialFrustum", f, {Vec2({0.3, 0.7}), Vec2({1.7, 4.0})},
                   [=](const Vec2 &z) { return v(z(0), rad(z(0)) * std::cos(z(1)), rad(z(0)) * std::sin(z(1))); }, {}, {},
                   [=](const Vec2 &z) {
                     // The normal is (-slope, cos, sin) divided by its length. The squares of cos
                     // and sin add up to 1, which leaves sqrt(1 + slope²).
                     const double n = std::sqrt(1 + d(z(0)) * d(z(0)));
                     return v(-d(z(0)) / n, std::cos(z(1)) / n, std::sin(z(1)) / n);
                   },
                   {}});
  }
  {
    auto c = std::make_shared<PlanarContour>("Q", &R);
    c->setContourFunction(new Ellipse(2, 1));
    // angles() also asks at -2.8, which lies outside these nodes, and the ellipse formula is still
    // expected to hold there.
    c->setNodes({0, 2 * M_PI});
    all.push_back({"PlanarContour", c, angles(), [](const Vec2 &z) { return v(2 * std::cos(z(0)), std::sin(z(0)), 0); },
                   [](const Vec2 &z) { return v(-2 * std::sin(z(0)), std::cos(z(0)), 0); },
                   [](const Vec2 &) { return v(0, 0, 0); },
                   [](const Vec2 &z) {
                     // The length of the tangent (-2 sin, cos, 0). Its cross product with z is
                     // (cos, 2 sin, 0), which gives the outward normal once divided by this
                     // length.
                     const double n = std::hypot(2 * std::sin(z(0)), std::cos(z(0)));
                     return v(std::cos(z(0)) / n, 2 * std::sin(z(0)) / n, 0);
                   },
                   {"ParDer1Ks", "ParDer1Kt", "ParDer1Ku", "ParDer1Kv", "ParDer1Kn"}});
  }
  {
    auto c = std::make_shared<SpatialContour>("W", &R);
    c->setContourFunction(new Torus(2, 0.5));
    c->setNodes({0, 2 * M_PI});
    c->setXiNodes({0, 2 * M_PI});
    // A ring of radius 2 with a tube of radius 0.5. z(0) runs around the ring and z(1) around the
    // tube, and the normal points away from the middle of the tube.
    all.push_back({"SpatialContour", c, angles(), [](const Vec2 &z) { return Torus::r(2, 0.5, z); },
                   [](const Vec2 &z) {
                     return v(-(2 + 0.5 * std::cos(z(1))) * std::sin(z(0)), (2 + 0.5 * std::cos(z(1))) * std::cos(z(0)), 0);
                   },
                   [](const Vec2 &z) {
                     return v(-0.5 * std::sin(z(1)) * std::cos(z(0)), -0.5 * std::sin(z(1)) * std::sin(z(0)), 0.5 * std::cos(z(1)));
                   },
                   [](const Vec2 &z) {
                     return v(std::cos(z(1)) * std::cos(z(0)), std::cos(z(1)) * std::sin(z(0)), std::sin(z(1)));
                   },
                   allSlots});
  }
  {
    // A parabola y = x² as a degree-2 Bézier curve: control points (-1, 1), (0, -1), (1, 1).
    auto c = std::make_shared<PlanarNurbsContour>("N", &R);
    // These points give x = u² - (1 - u)² = 2u - 1 and y = (1 - u)² - 2u(1 - u) + u² = (2u - 1)².
    // At u = 0.2 that is (-0.6, 0.36).
    c->setControlPoints(std::vector<Vec3>{v(-1, 1, 0), v(0, -1, 0), v(1, 1, 0)});
    c->setNumberOfControlPoints(3);
    // Three points and degree 2 need 3 + 2 + 1 = 6 knots. Repeating each end three times makes the
    // curve start and end on its outer control points.
    c->setKnotVector(talvix::VecV({0, 0, 0, 1, 1, 1}));
    c->setOpen(true);
    // The curve depends on z(0) alone; the 3 in the second point shows that z(1) has no influence,
    // even outside [0, 1].
    all.push_back({"PlanarNurbsContour", c, {Vec2({0.2, 0}), Vec2({0.65, 3})},
                   [](const Vec2 &z) { return v(2 * z(0) - 1, std::pow(2 * z(0) - 1, 2), 0); },
                   [](const Vec2 &z) { return v(2, 4 * (2 * z(0) - 1), 0); }, [](const Vec2 &) { return v(0, 0, 0); },
                   [](const Vec2 &z) {
                     const double n = std::hypot(2, 4 * (2 * z(0) - 1));
                     return v(4 * (2 * z(0) - 1) / n, -2 / n, 0);
                   },
                   planarNurbsSlots});
  }
  {
    // A quarter of the unit circle as a rational arc of degree 2: the rows x, y, z and the
    // weight, the corner (1, 1) weighted 1/sqrt(2). Every point lies on the circle, its normal
    // (the unit tangent x z) is the point itself.
    auto c = std::make_shared<PlanarNurbsContour>("A", &R);
    // The coordinates are stored without being multiplied by the weight: the corner stays (1, 1)
    // and the weight enters only in the evaluation. At u = 0.2 the closed form gives about (0.956,
    // 0.294), which has length 1.
    c->setControlPoints(std::vector<talvix::Vec4>{talvix::Vec4({1, 0, 0, 1}), talvix::Vec4({1, 1, 0, 1 / std::sqrt(2.)}),
                                                 talvix::Vec4({0, 1, 0, 1})});
    c->setNumberOfControlPoints(3);
    c->setKnotVector(talvix::VecV({0, 0, 0, 1, 1, 1}));
    c->setOpen(true);
    const auto arc = [](const Vec2 &z) {
      const double u = z(0), w = 1 / std::sqrt(2.), b0 = (1 - u) * (1 - u), b1 = 2 * u * (1 - u), b2 = u * u;
      const double d = b0 + w * b1 + b2;
      return v((b0 + w * b1) / d, (w * b1 + b2) / d, 0);
    };
    // The arc serves as both position and normal. Ks has no closed form here, but its derivative
    // is still compared with differences of evalKs.
    all.push_back({"RationalNurbsArc", c, {Vec2({0.2, 0}), Vec2({0.65, 3})}, arc, nullptr,
                   [](const Vec2 &) { return v(0, 0, 0); }, arc, planarNurbsSlots});
  }
  {
    // The bilinear patch (eta, xi, eta·xi) as a NURBS surface of degree 1 × 1.
    auto c = std::make_shared<SpatialNurbsContour>("M", &R);
    // Eta runs fastest: the second row is the corner eta = 1, xi = 0 and the third is eta = 0, xi
    // = 1. Swapping them would exchange x and y of the patch.
    c->setControlPoints(talvix::MatVx3(talvix::NestedRows<double>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}));
    c->setNumberOfEtaControlPoints(2);
    c->setNumberOfXiControlPoints(2);
    // Two points and degree 1 need 2 + 1 + 1 = 4 knots, in each direction.
    c->setEtaKnotVector(talvix::VecV({0, 0, 1, 1}));
    c->setXiKnotVector(talvix::VecV({0, 0, 1, 1}));
    c->setOpenEta(true);
    c->setOpenXi(true);
    all.push_back({"SpatialNurbsContour", c, {Vec2({0.2, 0.7}), Vec2({0.6, 0.35})},
                   [](const Vec2 &z) { return v(z(0), z(1), z(0) * z(1)); }, [](const Vec2 &z) { return v(1, 0, z(1)); },
                   [](const Vec2 &z) { return v(0, 1, z(0)); },
                   [](const Vec2 &z) {
                     // The cross product of the tangents (1, 0, xi) and (0, 1, eta) is (-xi, -eta,
                     // 1); n is its length.
                     const double n = std::sqrt(z(0) * z(0) + z(1) * z(1) + 1);
                     return v(-z(1) / n, -z(0) / n, 1 / n);
                   },
                   allSlots});
  }
  return all;
}

} // namespace

TEST_F(ShapesTest, ClosedFormsDerivativeSlotsAndWorldQuantities) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  // The truncation error of a central difference is of order h², about 1e-12, and rounding adds
  // roughly 1e-16 / h, about 1e-10. Both stay well below the 2e-8 allowed for the slots, but the
  // 1e-12 used for the closed forms would be too tight here.
  const double h = 1e-6;
  for (Case &k : cases(R)) {
    SCOPED_TRACE(k.name);
    RigidContour &c = *k.contour;
    c.setParent(&m);
    // Both stages run in this order before anything is evaluated.
    for (auto stage : {Element::resolveStringRef, Element::preInit}) c.init(stage, InitConfigSet());
    for (const Vec2 &z : k.zetas) {
      const std::string at = " at (" + std::to_string(z(0)) + ", " + std::to_string(z(1)) + ")";
      if (k.KrPS) expectNear(c.evalKrPS(z), k.KrPS(z), 1e-12, "KrPS" + at);
      if (k.Ks) expectNear(c.evalKs(z), k.Ks(z), 1e-12, "Ks" + at);
      if (k.Kt) expectNear(c.evalKt(z), k.Kt(z), 1e-12, "Kt" + at);
      if (k.Kn) expectNear(c.evalKn(z), k.Kn(z), 1e-12, "Kn" + at);
      if (k.kvIsNxU) expectNear(c.evalKv(z), cross(c.evalKn(z), c.evalKu(z)), 1e-12, "Kv = Kn x Ku" + at);
      // World quantities: R's pose applied to the frame-of-reference ones.
      expectNear(c.evalPosition(z), add(m.position(), m.turn(c.evalKrPS(z))), 1e-12, "position" + at);
      // Directions are only turned; the shift of the frame applies to positions alone.
      expectNear(c.evalWn(z), m.turn(c.evalKn(z)), 1e-12, "Wn" + at);
      expectNear(c.evalWu(z), m.turn(c.evalKu(z)), 1e-12, "Wu" + at);
      for (const Slot &s : slots) {
        // This works both ways: a shape that gains a derivative fails here until the slot is added
        // to its set.
        if (!k.slots.count(s.name)) {
          EXPECT_NE(errorOf([&] { (c.*s.derivative)(z); }).find("Not implemented."), std::string::npos)
              << s.name << at << " should be missing";
          continue;
        }
        // Only the component named by the slot moves; the other keeps its value, as a partial
        // derivative requires.
        Vec2 zp = z, zm = z;
        zp(s.direction) += h;
        zm(s.direction) -= h;
        const Vec3 fd = scale(sub((c.*s.of)(zp), (c.*s.of)(zm)), 1 / (2 * h));
        expectNear((c.*s.derivative)(z), fd, 2e-8, std::string(s.name) + at);
      }
    }
  }
}

TEST_F(ShapesTest, ShapesWithoutGeometryTellWhatIsMissing) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  Frustum f("F", Vec2({0.2, 0.1}), 0.5, true, &R);
  PlanarFrustum pf("G");
  pf.setFrameOfReference(&R);
  PlaneWithFrustum pw("H", 0.3, 0.1, 0.2, 0.01, &R);
  Disk d("D", &R);
  Edge e("E", &R);
  // evalPosition needs evalKrPS, which none of these five gives, so the error must name evalKrPS
  // and not the function that was called.
  for (RigidContour *c : std::vector<RigidContour *>{&f, &pf, &pw, &d, &e})
    EXPECT_EQ(errorOf([&] { c->evalPosition(Vec2()); }), "(RigidContour::evalKrPS): Not implemented.") << c->getName();
  // The frustum maps a point to (distance from the axis, angle from z towards x).
  for (const auto &p : std::vector<std::pair<Vec3, Vec2>>{{v(0, 7, 1), Vec2({1, 0})},
                                                          {v(1, -2, 0), Vec2({1, M_PI / 2})},
                                                          {v(0, 3, -1), Vec2({1, M_PI})},
                                                          {v(-1, 0, 0), Vec2({1, 3 * M_PI / 2})},
                                                          {v(0, 5, 0), Vec2({0, 0})}}) {
    // evalZeta takes a world point, so the frame coordinates are turned and shifted first. The y
    // coordinate is the one along the axis and drops out: (0, 7, 1) gives (1, 0). Angles are
    // counted from 0 up to 2 pi, so (-1, 0, 0) gives 3 pi / 2 and not -pi / 2, and a point on the
    // axis gives angle 0.
    const Vec2 z = f.evalZeta(add(m.position(), m.turn(p.first)));
    EXPECT_NEAR(z(0), p.second(0), 1e-12);
    EXPECT_NEAR(z(1), p.second(1), 1e-12);
  }
}

TEST_F(ShapesTest, ParametersOfWorldPoints) {
  Placed m;
  Frame R("R");
  R.setParent(&m);
  Circle c("C", 2, true, &R);
  // The point is at distance 1 from the centre while the radius is 2: only the direction counts.
  const Vec2 zc = c.evalZeta(add(m.position(), m.turn(v(0, -1, 0))));
  EXPECT_NEAR(zc(0), 3 * M_PI / 2, 1e-15);
  EXPECT_EQ(zc(1), 0);
  Sphere s("S", 2, &R);
  // The sphere keeps negative longitudes: -2.5 must come back as -2.5, not as 2 pi - 2.5, unlike
  // the circle above.
  for (const Vec2 &z : {Vec2({0.4, 0.3}), Vec2({-2.5, -1.2}), Vec2({M_PI, 0.1})}) {
    const Vec2 back = s.evalZeta(s.evalPosition(z));
    EXPECT_NEAR(back(0), z(0), 1e-12);
    EXPECT_NEAR(back(1), z(1), 1e-12);
  }
  // The centre has no direction, yet the result must be exactly zero in both components.
  const Vec2 centre = s.evalZeta(m.position());
  EXPECT_EQ(centre(0), 0);
  EXPECT_EQ(centre(1), 0);
  Plane p("E", &R);
  // The distance of 5 along the normal is dropped; y and z are the parameters.
  const Vec2 zp = p.evalZeta(add(m.position(), m.turn(v(5, 0.3, -0.7))));
  EXPECT_NEAR(zp(0), 0.3, 1e-15);
  EXPECT_NEAR(zp(1), -0.7, 1e-15);
  Point q("P", &R);
  EXPECT_EQ(q.evalZeta(v(4, 5, 6))(0), 0);
  talvix::Vec poly(1);
  // A single coefficient gives a constant radius of 1.
  poly(0) = 1;
  PolynomialFrustum y("Y", poly);
  y.setFrameOfReference(&R);
  // The point is 2 away from the axis, not on the surface. The result is its x coordinate and the
  // angle from y towards z, again 3 pi / 2 instead of -pi / 2.
  const Vec2 zy = y.evalZeta(add(m.position(), m.turn(v(0.5, 0, -2))));
  EXPECT_NEAR(zy(0), 0.5, 1e-15);
  EXPECT_NEAR(zy(1), 3 * M_PI / 2, 1e-15);
}

TEST_F(ShapesTest, CircleSignFromConstruction) {
  // The sign follows the flag from the start, not only from preInit on.
  Circle hollow("C", 2, false);
  EXPECT_EQ(hollow.getSign(), -1);
  // The curvature is the sign over the radius: -1 / 2.
  EXPECT_EQ(hollow.getCurvature(Vec2()), -0.5);
  EXPECT_EQ(hollow.evalKn(Vec2())(0), -1);
  Placed m;
  Circle solid("D", 2);
  solid.setParent(&m);
  EXPECT_EQ(solid.getSign(), 1);
  // setSolid alone leaves the sign as it was; the new flag takes effect at preInit.
  solid.setSolid(false);
  EXPECT_EQ(solid.getSign(), 1);
  solid.init(Element::preInit, InitConfigSet());
  EXPECT_EQ(solid.getSign(), -1);
}

TEST_F(ShapesTest, SphereAndCircleEvaluateWithoutAllocating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  Placed m;
  Frame R("R");
  R.setParent(&m);
  Sphere s("S", 1.5, &R);
  Circle c("C", 1.5, true, &R);
  // Evaluated once before counting starts, so that anything the first evaluation of R's pose
  // allocates is not counted.
  R.evalPosition();
  // The results are summed and the sum is checked at the end, so the evaluations cannot be
  // optimised away as unused.
  double sum = 0;
  const long n = jorvak_test::allocationsOf([&] {
    for (double eta = 0; eta < 6; eta += 0.1) {
      const Vec2 z({eta, 0.3});
      sum += s.evalPosition(z)(0) + s.evalWn(z)(1) + c.evalPosition(z)(2) + c.evalWn(z)(0) + s.evalWu(z)(2);
    }
  });
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(std::isfinite(sum));
}
