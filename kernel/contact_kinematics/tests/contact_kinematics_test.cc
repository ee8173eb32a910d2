// The base of the contact kinematics: its geometry functions, the node-grid scan, the
// calling contract of the operations for all contact points, the generic acceleration
// terms, and the pairing table.

#include <array>
#include <map>
#include <utility>
#include <cmath>
#include <typeinfo>
#include <vector>

#include <memory>

#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/contact_kinematics/cone_section_functions.h"
#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/circle_contacts.h"
#include "kernel/contact_kinematics/circle_frustum.h"
#include "kernel/contact_kinematics/circle_planar_contour.h"
#include "kernel/contact_kinematics/circle_spatial_contour.h"
#include "kernel/contact_kinematics/compound_contacts.h"
#include "kernel/contact_kinematics/edge_edge.h"
#include "kernel/contact_kinematics/line_planar_contour.h"
#include "kernel/contact_kinematics/planar_contour_planar_contour.h"
#include "kernel/contact_kinematics/point_curved.h"
#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contact_kinematics/point_planar_contour.h"
#include "kernel/contact_kinematics/point_plane_with_frustum.h"
#include "kernel/contact_kinematics/plate_polynomial_frustum.h"
#include "kernel/contact_kinematics/polynomial_frustum_contacts.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/contact_kinematics/plane_spatial_contour.h"
#include "kernel/contact_kinematics/point_spatial_contour.h"
#include "kernel/contact_kinematics/sphere_contacts.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/sphere.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/function.h"
#include "kernel/numerics/epsroot.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using jorvak_test::vec3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;

namespace {

TEST(GeometryFunctions, AngleOnUnitCircle) {
  EXPECT_DOUBLE_EQ(computeAngleOnUnitCircle(vec3(-1, 0, 0)), M_PI);
  EXPECT_DOUBLE_EQ(computeAngleOnUnitCircle(vec3(0, -1, 0)), 1.5 * M_PI);
  EXPECT_DOUBLE_EQ(computeAngleOnUnitCircle(vec3(1, 0, 0)), 0);
  // -0.0 counts as not negative.
  EXPECT_DOUBLE_EQ(computeAngleOnUnitCircle(vec3(-1, -0.0, 0)), M_PI);
  // Rounding beyond the unit circle gives no NaN.
  EXPECT_DOUBLE_EQ(computeAngleOnUnitCircle(vec3(-1 - 1e-15, 0, 0)), M_PI);
}

TEST(GeometryFunctions, AnglesOnUnitSphere) {
  const Vec2 pole = computeAnglesOnUnitSphere(vec3(0, 0, 1));
  EXPECT_DOUBLE_EQ(pole(1), M_PI / 2);
  EXPECT_EQ(pole(0), 0); // every azimuth describes the pole: a finite one is chosen
  const Vec2 south = computeAnglesOnUnitSphere(vec3(0, 0, -1 - 1e-15));
  EXPECT_DOUBLE_EQ(south(1), -M_PI / 2);
  const double c = std::cos(0.3), s = std::sin(0.3);
  const Vec2 z = computeAnglesOnUnitSphere(vec3(c * std::cos(4.0), c * std::sin(4.0), s));
  EXPECT_NEAR(z(0), 4.0, 1e-12);
  EXPECT_NEAR(z(1), 0.3, 1e-12);
}

TEST(GeometryFunctions, Orthonormal) {
  const Vec3 a = orthonormal(vec3(0, 0, 5));
  EXPECT_EQ(a(0), 1);
  EXPECT_EQ(a(1), 0);
  EXPECT_EQ(a(2), 0);
  // Only one component has to reach epsroot.
  const Vec3 b = orthonormal(vec3(1e-9, 2e-8, 1));
  const double l = std::sqrt(4e-16 + 1e-18);
  EXPECT_DOUBLE_EQ(b(0), -2e-8 / l);
  EXPECT_DOUBLE_EQ(b(1), 1e-9 / l);
  EXPECT_EQ(b(2), 0);
}

class TableFunction : public Function<double(double)> {
 public:
  explicit TableFunction(std::vector<double> values) : values(std::move(values)) {}
  double operator()(const double &x) override { return values[static_cast<size_t>(x)]; }
  std::vector<double> values;
};

class TableVecFunction : public Function<Vec(Vec)> {
 public:
  explicit TableVecFunction(std::vector<double> values) : values(std::move(values)) {}
  Vec operator()(const Vec &x) override {
    Vec r(2);
    r(0) = x(0);
    r(1) = values[static_cast<size_t>(x(1))];
    return r;
  }
  std::vector<double> values;
};

TEST(NodeScan, CandidatesPerInterval) {
  const std::vector<double> nodes{0, 1, 2};
  struct Row {
    std::vector<double> values;
    std::vector<double> expected;
  } rows[] = {
      {{2, 0, -3}, {1, 1}},      // a root at the inner node shows up from both intervals
      {{-1, 1, -1}, {0.5, 1.5}}, // sign changes: midpoints
      {{1e-12, 2, 3}, {0}},      // a left end within the tolerance
      {{1, 2, 3}, {}},           // nothing
  };
  for (const Row &row : rows) {
    TableFunction f(row.values);
    EXPECT_EQ(ContactKinematics::searchPossibleContactPoints(&f, 99.0, nodes, 1e-10), row.expected);
    TableVecFunction g(row.values);
    Vec x(2);
    x(0) = 7;
    EXPECT_EQ(ContactKinematics::searchPossibleContactPoints(&g, 1, x, nodes, 1e-10), row.expected);
    EXPECT_EQ(x(0), 7);
    EXPECT_EQ(x(1), 2);
  }
  TableFunction one({0});
  EXPECT_TRUE(ContactKinematics::searchPossibleContactPoints(&one, 0, {0}, 1e-10).empty());
}

// Records the calls of the operations for all points.
class Recording : public ContactKinematics {
 public:
  Recording() : ContactKinematics(3) {}
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void search() override { calls.push_back(-1); }
  void updateg(ContactPoint &, int i) override { calls.push_back(i); }
  void updatewb(ContactPoint &, int i) override { calls.push_back(10 + i); }
  std::vector<int> calls;
};

TEST(ContactKinematicsBase, OneSearchThenEveryContactPoint) {
  Recording k;
  std::vector<jorvak_test::TestContactPoint> points(4);
  k.updateg(points);
  EXPECT_EQ(k.calls, (std::vector<int>{-1, 0, 1, 2}));
  k.calls.clear();
  std::vector<jorvak_test::TestContactPoint *> pointers{&points[0], &points[1], &points[2]};
  k.updatewb(pointers);
  EXPECT_EQ(k.calls, (std::vector<int>{10, 11, 12}));
}

// In front (or come from the front, however deep) a point keeps its gap; one behind is apart
// (gap 1), marked with its depth, which the contact's stop value follows up through zero where
// the point comes out in front; at the first state a point within the thickness is in front.
TEST(ContactKinematicsBase, APointBehindAThickContourIsApartAndMarkedWithItsDepth) {
  struct Case {
    const char *what;
    bool recorded, front;
    double g;
    double gap, depth; // depth NaN: not marked
    bool inFront;
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"first state, in front", false, false, 0.5, 0.5, none, true},
      {"first state, within the thickness", false, false, -0.005, -0.005, none, true},
      {"first state, deeper", false, false, -0.2, 1, -0.2, false},
      {"from the front, deep", true, true, -0.2, -0.2, none, true},
      {"from behind, within the thickness", true, false, -0.005, 1, -0.005, false},
      {"from behind, out in front", true, false, 0.003, 0.003, none, true},
      {"from behind, at the contour", true, false, 0, 0, none, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    jorvak_test::SidedPoint p;
    p.recorded = c.recorded;
    p.front = c.front;
    EXPECT_EQ(Jorvak::gapWithinThickness(p, c.g, 0.01), c.gap);
    EXPECT_EQ(p.foundInFront, c.inFront);
    if (std::isnan(c.depth))
      EXPECT_TRUE(std::isnan(p.depth)) << p.depth;
    else
      EXPECT_EQ(p.depth, c.depth);
  }
  jorvak_test::SidedPoint p;
  EXPECT_TRUE(std::isnan(Jorvak::gapWithinThickness(p, std::nan(""), 0.01)));
  EXPECT_TRUE(std::isnan(p.depth));
}

TEST(ContactKinematicsBase, StateViewsShareTheOwnersStorage) {
  ContactKinematics k;
  k.setisInd(1);
  Vec cur(4), next(4);
  // The base has no state; a view of size 0 is bound.
  k.calcisSize();
  EXPECT_EQ(k.getisSize(), 0);
  k.updateInternalStateRef(cur, next);
}

TEST(ContactKinematicsBase, GenericAccelerationTermsNeedBothContours) {
  // Once a crash: the generic terms read the contours of an empty list.
  ContactKinematics k;
  jorvak_test::TestContactPoint p;
  EXPECT_EQ(jorvak_test::errorOf([&] { k.updatewb(p); }),
            "(ContactKinematics::updatewb): the generic acceleration terms need both contours of the pair, but 0 "
            "are assigned");
}

class PlaneLike : public Plane {
 public:
  PlaneLike() : Plane("derived") {}
};

TEST(PairingTable, RowsAndUnsupportedPairs) {
  struct Row {
    const std::type_info &t0, &t1;
    const std::type_info *kinematics; // null: no row
    int contacts;
  } rows[] = {
      {typeid(Point), typeid(Plane), &typeid(ContactKinematicsPointPlane), 1},
      {typeid(Plane), typeid(Point), nullptr, 0},
      {typeid(Point), typeid(Line), &typeid(ContactKinematicsPointLine), 1},
      {typeid(Point), typeid(LineSegment), &typeid(ContactKinematicsPointLineSegment), 1},
      {typeid(Point), typeid(Plate), &typeid(ContactKinematicsPointPlate), 1},
      {typeid(Line), typeid(Line), nullptr, 0},
      {typeid(Point), typeid(Sphere), &typeid(ContactKinematicsPointSphere), 1},
      {typeid(Point), typeid(Circle), &typeid(ContactKinematicsPointCircle), 1},
      {typeid(Point), typeid(Cylinder), &typeid(ContactKinematicsPointCylinder), 1},
      {typeid(Point), typeid(Frustum), &typeid(ContactKinematicsPointFrustum), 1},
      {typeid(Point), typeid(PlanarContour), &typeid(ContactKinematicsPointPlanarContour), 1},
      {typeid(Point), typeid(PlanarNurbsContour), &typeid(ContactKinematicsPointPlanarContour), 1},
      {typeid(Point), typeid(SpatialContour), &typeid(ContactKinematicsPointSpatialContour), 1},
      {typeid(Point), typeid(SpatialNurbsContour), &typeid(ContactKinematicsPointSpatialContour), 1},
      {typeid(Point), typeid(ContourInterpolation), &typeid(ContactKinematicsPointContourInterpolation), 1},
      {typeid(Point), typeid(PlaneWithFrustum), &typeid(ContactKinematicsPointPlaneWithFrustum), 1},
      {typeid(Point), typeid(PolynomialFrustum), &typeid(ContactKinematicsPointPolynomialFrustum), 1},
      {typeid(Sphere), typeid(PolynomialFrustum), &typeid(ContactKinematicsSpherePolynomialFrustum), 1},
      {typeid(Plate), typeid(PolynomialFrustum), &typeid(ContactKinematicsPlatePolynomialFrustum), 1},
      {typeid(Sphere), typeid(Plane), &typeid(ContactKinematicsSpherePlane), 1},
      {typeid(Sphere), typeid(Plate), &typeid(ContactKinematicsSpherePlate), 1},
      {typeid(Sphere), typeid(Sphere), &typeid(ContactKinematicsSphereSphere), 1},
      {typeid(Sphere), typeid(Frustum), &typeid(ContactKinematicsSphereFrustum), 1},
      {typeid(Sphere), typeid(SpatialContour), &typeid(ContactKinematicsSphereSpatialContour), 1},
      {typeid(Circle), typeid(Circle), &typeid(ContactKinematicsCircleCircle), 1},
      {typeid(Circle), typeid(Frustum), &typeid(ContactKinematicsCircleFrustum), 1},
      {typeid(Frustum), typeid(Circle), nullptr, 0}, // the contact asks in the other order
      {typeid(Circle), typeid(PlanarContour), &typeid(ContactKinematicsCirclePlanarContour), 1},
      {typeid(Circle), typeid(SpatialContour), &typeid(ContactKinematicsCircleSpatialContour), 1},
      {typeid(Circle), typeid(Line), &typeid(ContactKinematicsCircleLine), 1},
      {typeid(Circle), typeid(LineSegment), &typeid(ContactKinematicsCircleLineSegment), 1},
      {typeid(Circle), typeid(Plane), &typeid(ContactKinematicsCirclePlane), 1},
      {typeid(Edge), typeid(Edge), &typeid(ContactKinematicsEdgeEdge), 1},
      {typeid(Line), typeid(PlanarContour), &typeid(ContactKinematicsLinePlanarContour), 1},
      {typeid(Line), typeid(PlanarNurbsContour), &typeid(ContactKinematicsLinePlanarContour), 1},
      {typeid(PlanarContour), typeid(PlanarContour), &typeid(ContactKinematicsPlanarContourPlanarContour), 1},
      {typeid(Plane), typeid(SpatialContour), &typeid(ContactKinematicsPlaneSpatialContour), 1},
      {typeid(Cuboid), typeid(Plane), &typeid(ContactKinematicsCompoundContourContour), 4},
      {typeid(Cuboid), typeid(Frustum), &typeid(ContactKinematicsCompoundContourContour), 4},
      {typeid(Cuboid), typeid(Room), &typeid(ContactKinematicsCompoundContourCompoundContour), 8},
      {typeid(Cuboid), typeid(Cuboid), &typeid(ContactKinematicsCompoundContourCompoundContour), 8},
      {typeid(Room), typeid(Point), &typeid(ContactKinematicsCompoundContourContour), 1},
      {typeid(Sphere), typeid(Circle), nullptr, 0}, // the contact falls back to the spatial pair
      {typeid(Circle), typeid(Cylinder), nullptr, 0},
      {typeid(Point), typeid(PlaneLike), nullptr, 0},
      {typeid(PlaneLike), typeid(Point), nullptr, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.t0.name()) + " with " + row.t1.name());
    std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(row.t0, row.t1));
    if (!row.kinematics) {
      EXPECT_FALSE(k);
      continue;
    }
    ASSERT_TRUE(k);
    EXPECT_EQ(typeid(*k), *row.kinematics);
    EXPECT_EQ(k->getMaximumNumberOfContacts(), row.contacts);
    EXPECT_EQ(k->getTolerance(), 1e-10);
    EXPECT_FALSE(k->getGlobalSearch());
  }
}

TEST(PairingTable, APointOnAContourInterpolationIsRefusedWhenTheContactIsSetUp) {
  // Its gap is not defined: refused at set-up, not at the first evaluation of a run.
  std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(typeid(Point), typeid(ContourInterpolation)));
  ASSERT_TRUE(k);
  Point p("P");
  EXPECT_EQ(jorvak_test::errorOf([&] { k->assignContours(&p, &p); }),
            "(ContactKinematicsPointContourInterpolation::assignContours): contacts between a point and a contour "
            "interpolation are not implemented");
}

TEST(PairingTable, CompoundContoursPairTheirElements) {
  // Eight corners against the plane; edges and faces have no pair with a plane.
  Frame R("R");
  Cuboid cuboid("C");
  cuboid.setFrameOfReference(&R);
  cuboid.init(Element::preInit, InitConfigSet());
  Plane plane("P");
  std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(typeid(Cuboid), typeid(Plane)));
  k->assignContours(&plane, &cuboid);
  auto *compound = dynamic_cast<ContactKinematicsCompoundContourContour *>(k.get());
  ASSERT_TRUE(compound);
  EXPECT_EQ(compound->getSubKinematics().size(), 8u);
  for (ContactKinematics *sub : compound->getSubKinematics())
    EXPECT_EQ(typeid(*sub), typeid(ContactKinematicsPointPlane));
}

// A unit cuboid on the plane x = 0 (normal +x): its corners 2, 3, 6 and 7 (indices 1, 2, 5,
// 6) lie on it. After a first evaluation lying flat, some contact points are closed
// constraints and the cuboid is turned about y by 1e-3 (corners 1, 2 lifted by 5e-4, 5, 6
// sunk by as much) or lifted by 1e-8. A closed point keeps its corner with that corner's
// gap, the other closed corners fill the free points from the front, no corner stands in two
// points, and the points left free carry the nearest gap of the corners that fill none.
TEST(CompoundContactKinematics, ClosedPointsKeepTheirElementPair) {
  using jorvak_test::UniformBody;
  const double a = 1e-3;
  struct Case {
    const char *name;
    std::vector<int> closed;       // points that are closed constraints before the move
    bool tilt;                     // else lifted by 1e-8
    std::array<int, 4> corners;    // corner index per point after the move, -1: free
  } cases[] = {
      {"NothingClosedPacksTheSunkCorners", {}, true, {5, 6, -1, -1}},
      {"LiftedClosedCornerKeepsItsPoint", {0}, false, {1, -1, -1, -1}},
      {"AllClosedAndLifted", {0, 1, 2, 3}, false, {1, 2, 5, 6}},
      {"LiftedClosedCornerBeforeTheSunkOnes", {0}, true, {1, 5, 6, -1}},
      {"FreePointInFrontOfAHeldOne", {1}, true, {5, 2, 6, -1}},
      {"SunkClosedCornerStandsOnce", {3}, true, {5, -1, -1, 6}},
  };
  const double corner[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                               {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UniformBody body{jorvak_test::vec3(0.5, 0, 0), jorvak_test::vec3(0, 0, 0), jorvak_test::vec3(0, 0, 0)};
    body.at(0);
    Frame ground("G");
    Plane plane("P");
    plane.setFrameOfReference(&ground);
    Cuboid cuboid("C");
    cuboid.setFrameOfReference(&body.frame);
    cuboid.init(Element::preInit, InitConfigSet());
    std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(typeid(Cuboid), typeid(Plane)));
    k->assignContours(&plane, &cuboid);
    std::vector<jorvak_test::TestContactPoint> points(4);
    for (auto &p : points) p.attach(&ground, &body.frame);
    k->updateg(points);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(points[i].gap, 0) << "flat, point " << i;

    for (int i : c.closed) points[i].closedConstraint = true;
    if (c.tilt) {
      body.A0 = jorvak_test::rotation(jorvak_test::vec3(0, a, 0));
      body.r0 = jorvak_test::vec3(0.5 * std::cos(a), 0, 0);
    } else
      body.r0 = jorvak_test::vec3(0.5 + 1e-8, 0, 0);
    body.at(0);
    cuboid.resetUpToDate();
    for (auto &p : points) p.reset();
    k->updateg(points);
    const auto heightOf = [&](int e) {
      return body.frame.getPosition() +
             body.frame.getOrientation() * Vec3({corner[e][0] / 2, corner[e][1] / 2, corner[e][2] / 2});
    };
    // A free point carries the nearest gap of the corners that fill none, up to 1 and above
    // twice the closing gap.
    double nearest = 1;
    for (int e = 0; e < 8; ++e)
      if (std::find(c.corners.begin(), c.corners.end(), e) == c.corners.end()) nearest = std::min(nearest, heightOf(e)(0));
    nearest = std::max(nearest, 2 * points[0].closingGap());
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const int e = c.corners[i];
      if (e < 0) {
        EXPECT_NEAR(points[i].gap, nearest, 1e-15);
        continue;
      }
      const Vec3 WrOC = heightOf(e);
      EXPECT_NEAR(points[i].gap, WrOC(0), 1e-15);
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(points[i].frame[1].getPosition()(d), WrOC(d), 1e-15);
    }
  }
}

// Two equal boxes (0.4 x 0.1 x 0.2) stacked flush along y: each corner of one lies on the
// borders of three faces of the other and on its edges, the gaps 0 up to rounding. The eight
// contact points are the corners on the two facing faces, each place of the square twice
// (the lower box's corner on the upper face, the upper box's on the lower face), their normals
// along y: no side face holds a corner of the other box and no edge pair fills a point.
TEST(CompoundContactKinematics, EqualBoxesStackedFlushTouchOnTheirFacingFaces) {
  using jorvak_test::UniformBody;
  UniformBody lower{jorvak_test::vec3(0, 0.05, 0), jorvak_test::vec3(0, 0, 0), jorvak_test::vec3(0, 0, 0)};
  UniformBody upper{jorvak_test::vec3(0, 0.05 + 0.1, 0), jorvak_test::vec3(0, 0, 0), jorvak_test::vec3(0, 0, 0)};
  lower.at(0);
  upper.at(0);
  Cuboid c0("C0", jorvak_test::vec3(0.4, 0.1, 0.2), &lower.frame), c1("C1", jorvak_test::vec3(0.4, 0.1, 0.2), &upper.frame);
  c0.init(Element::preInit, InitConfigSet());
  c1.init(Element::preInit, InitConfigSet());
  std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(typeid(Cuboid), typeid(Cuboid)));
  k->assignContours(&c0, &c1);
  std::vector<jorvak_test::TestContactPoint> points(8);
  for (auto &p : points) {
    p.attach(&lower.frame, &upper.frame);
    p.gapTolerance = 1e-8;
  }
  k->updateg(points);
  std::map<std::pair<int, int>, int> places;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(points[i].gap, 0, 1e-15);
    const Vec3 x = points[i].frame[0].getPosition(false);
    const talvix::SqrMat3 &A = points[i].frame[0].getOrientation(false);
    EXPECT_NEAR(std::fabs(A(1, 0)), 1, 1e-12) << "normal along y";
    EXPECT_NEAR(x(1), 0.1, 1e-15);
    EXPECT_NEAR(std::fabs(x(0)), 0.2, 1e-15);
    EXPECT_NEAR(std::fabs(x(2)), 0.1, 1e-15);
    ++places[{x(0) > 0, x(2) > 0}];
  }
  for (const auto &[place, n] : places) EXPECT_EQ(n, 2) << place.first << place.second;
  EXPECT_EQ(places.size(), 4u);
}

} // namespace

namespace {

// Each kind of section: the root function is minus the derivative of the squared distance of
// the section point, the Jacobian its derivative; the distance's sign follows sectionInside.
TEST(ConeSectionFunctions, RootFunctionsAndDerivativesMatchTheSectionPoints) {
  using namespace Jorvak;
  struct Kind {
    const char *name;
    std::unique_ptr<FuncPairConeSectionCircle> f;
    std::unique_ptr<JacobianPairConeSectionCircle> j;
  } kinds[] = {
      {"ellipse", std::make_unique<FuncPairEllipseCircle>(1, 0.7, 0.4, false),
       std::make_unique<JacobianPairEllipseCircle>(0.7, 0.4)},
      {"hyperbola", std::make_unique<FuncPairHyperbolaCircle>(1, 0.7, 0.4, false),
       std::make_unique<JacobianPairHyperbolaCircle>(0.7, 0.4)},
      {"parabola", std::make_unique<FuncPairParabolaCircle>(1, 0.7, 0.4, false),
       std::make_unique<JacobianPairParabolaCircle>(0.7, 0.4)},
  };
  const double s = 1 / std::sqrt(2.);
  for (Kind &k : kinds) {
    SCOPED_TRACE(k.name);
    k.f->c1 = k.j->c1 = talvix::Vec3({s, s, 0});
    k.f->c2 = k.j->c2 = talvix::Vec3({0, 0, 1});
    k.f->Wd_SC = k.j->Wd_SC = talvix::Vec3({0.3, -0.2, 0.5});
    for (double x : {-0.8, 0.1, 0.6}) {
      const double d = 1e-6;
      auto sq = [&](double y) {
        const talvix::Vec3 w = k.f->evalWrD(y);
        return w(0) * w(0) + w(1) * w(1) + w(2) * w(2);
      };
      EXPECT_NEAR((*k.f)(x), -(sq(x + d) - sq(x - d)) / (2 * d), 1e-7);
      EXPECT_NEAR((*k.j)(x), ((*k.f)(x + d) - (*k.f)(x - d)) / (2 * d), 1e-7);
      const double outside = (*k.f)[x];
      k.f->sectionInside = true;
      EXPECT_DOUBLE_EQ((*k.f)[x], -outside);
      EXPECT_NEAR(outside, std::sqrt(sq(x)) - 1, 1e-15);
      k.f->sectionInside = false;
    }
  }
}

} // namespace
