// The sphere, plane and circle pairs with a surface: each serves maxNumContacts contact
// points, each searched from its own pair of start values and written from its own result.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/point.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/sphere.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using namespace jorvak_test;
using talvix::MatV;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

// The surface (eta, xi, 0.2 cos(eta) cos(xi)), normal up: crests at (0, 0), troughs at
// (pi, 0), saddles at (pi/2, pi/2).
class Waves : public Function<Vec3(Vec2)> {
 public:
  Vec3 operator()(const Vec2 &z) override { return vec3(z(0), z(1), 0.2 * std::cos(z(0)) * std::cos(z(1))); }
  talvix::Mat3x2 parDer(const Vec2 &z) override {
    talvix::Mat3x2 D;
    D(0, 0) = 1, D(1, 1) = 1;
    D(2, 0) = -0.2 * std::sin(z(0)) * std::cos(z(1));
    D(2, 1) = -0.2 * std::cos(z(0)) * std::sin(z(1));
    return D;
  }
  talvix::Mat3x2 parDerDirDer(const Vec2 &dir, const Vec2 &z) override {
    const double c0 = std::cos(z(0)), s0 = std::sin(z(0)), c1 = std::cos(z(1)), s1 = std::sin(z(1));
    talvix::Mat3x2 D;
    D(2, 0) = -0.2 * (c0 * c1 * dir(0) - s0 * s1 * dir(1));
    D(2, 1) = -0.2 * (-s0 * s1 * dir(0) + c0 * c1 * dir(1));
    return D;
  }
};

struct MultiPointCase {
  const char *name;
  std::function<std::unique_ptr<RigidContour>()> make;
  Vec3 r;
  SqrMat3 A;
  std::vector<std::vector<double>> start;
  std::vector<double> gaps;
  const char *sizeMessage, *searchMessage;
};

void PrintTo(const MultiPointCase &c, std::ostream *os) { *os << c.name; }

std::vector<MultiPointCase> multiPointCases() {
  const SqrMat3 facingDown = rotation(vec3(0, M_PI / 2, 0)); // x axis to -z
  const SqrMat3 standing = rotation(vec3(M_PI / 2, 0, 0));    // axis z to -y
  return {
      {"Sphere",
       [] {
         auto s = std::make_unique<Sphere>("S");
         s->setRadius(1);
         return std::unique_ptr<RigidContour>(std::move(s));
       },
       vec3(0, 0, 3), SqrMat3(talvix::EYE), {{0.1, -0.1}, {-0.2, 0.1}, {0.05, 0.2}}, {1.8, 1.8, 1.8},
       "(ContactKinematicsSphereSpatialContour::setInitialGuess): size of zeta0 does not match",
       "(ContactKinematicsSphereSpatialContour:updateg): contact search failed!"},
      // The plane 1 above the surface, facing it: the crest, the trough and a saddle.
      {"Plane", [] { return std::unique_ptr<RigidContour>(std::make_unique<Plane>("L")); }, vec3(0, 0, 1), facingDown,
       {{0.1, -0.1}, {3.0, 0.2}, {1.4, 1.7}}, {0.8, 1.2, 1.0},
       "(ContactKinematicsPlaneSpatialContour::assignContours): size of zeta0 does not match",
       "(ContactKinematicsPlaneSpatialContour:updateg): contact search failed!"},
      {"Circle",
       [] {
         auto c = std::make_unique<Circle>("C");
         c->setRadius(0.5);
         return std::unique_ptr<RigidContour>(std::move(c));
       },
       vec3(0, 0, 1.2), standing, {{0.1, -0.1}, {-0.1, 0.05}, {0.05, 0.1}}, {0.5, 0.5, 0.5},
       "(ContactKinematicsCircleSpatialContour::setInitialGuess): size of zeta0 does not match",
       "(ContactKinematicsCircleSpatialContour:updateg): contact search failed!"},
  };
}

struct MultiPointRun {
  UniformBody body[2];
  std::unique_ptr<RigidContour> contour[2];
  std::unique_ptr<ContactKinematics> kin;
  std::vector<TestContactPoint> points = std::vector<TestContactPoint>(3);
  talvix::Vec cur = talvix::Vec(6), next = talvix::Vec(6);
  MultiPointRun(const MultiPointCase &c, bool swapped) {
    const int a = swapped ? 1 : 0, b = 1 - a;
    body[a].r0 = c.r, body[a].A0 = c.A;
    contour[a] = c.make();
    contour[a]->setFrameOfReference(&body[a].frame);
    auto s = std::make_unique<SpatialContour>("W");
    s->setContourFunction(new Waves);
    s->setFrameOfReference(&body[b].frame);
    contour[b] = std::move(s);
    kin = pairingFor(*contour[0], *contour[1]);
    kin->setMaximumNumberOfContacts(3);
    kin->assignContours(contour[0].get(), contour[1].get());
    kin->calcisSize();
    kin->updateInternalStateRef(cur, next);
    kin->setTolerance(1e-13);
    for (auto &p : points) p.attach(&body[0].frame, &body[1].frame);
    body[0].at(0);
    body[1].at(0);
  }
};

class MultiPoint : public ::testing::TestWithParam<MultiPointCase> {};

std::string caseName(const ::testing::TestParamInfo<MultiPointCase> &info) { return info.param.name; }

TEST_P(MultiPoint, EachContactPointIsSearchedAndWrittenFromItsOwnState) {
  const MultiPointCase &c = GetParam();
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    MultiPointRun run(c, swapped);
    EXPECT_EQ(run.kin->getisSize(), 6);
    MatV zeta0(3, 2);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) zeta0(i, j) = c.start[i][j];
    run.kin->setInitialGuess(zeta0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(run.cur(k), c.start[k / 2][k % 2]);
    // The flags of a global search change nothing: the search is local.
    run.kin->setGlobalSearch(true);
    run.kin->setInitialGlobalSearch(true);
    run.kin->updateg(run.points);
    const int s = swapped ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("contact point " + std::to_string(i));
      EXPECT_NEAR(run.points[i].gap, c.gaps[i], 1e-9);
      const Vec2 &zeta = run.points[i].frame[s].getZeta(false);
      EXPECT_EQ(zeta(0), run.next(2 * i));
      EXPECT_EQ(zeta(1), run.next(2 * i + 1));
      EXPECT_TRUE(finiteFrames(run.points[i]));
    }
    // Wrong shapes change nothing.
    for (const MatV &wrong : {MatV(3, 3), MatV(1, 2)})
      EXPECT_EQ(errorOf([&] { run.kin->setInitialGuess(wrong); }), c.sizeMessage);
    EXPECT_EQ(run.cur(5), c.start[2][1]);
    // A search that cannot converge stops at the first contact point; the later ones keep
    // their results.
    const double kept = run.next(5);
    run.kin->setTolerance(-1);
    EXPECT_EQ(errorOf([&] { run.kin->search(); }), c.searchMessage);
    EXPECT_EQ(run.next(5), kept);
  }
}

INSTANTIATE_TEST_SUITE_P(SpatialContourPairs, MultiPoint, ::testing::ValuesIn(multiPointCases()), caseName);

// A point whose foot lies beyond an open surface's border is apart (gap 1). One that came from
// the front and lies below the surface's tangent plane at the border (it went through the
// surface and on past the border within a step) is marked with its depth there, the stop value
// that keeps the passage from being hidden behind the gap 1; one above that plane, or come from
// behind, or without a record, is not. The waves of eta, xi in [-1, 1], the point beyond eta = 1.
TEST(SpatialContourPairs, APointPastAnOpenBorderIsApartAndMarkedWithItsDepthThereOnlyFromTheFront) {
  struct Case {
    const char *what;
    double z;
    bool recorded, front;
    bool marked;
  };
  const double top = 0.2 * std::cos(1.0); // the surface's height at the border (1, 0)
  const Case cases[] = {
      {"from the front, below the border's plane", -0.3, true, true, true},
      {"from the front, above it", 0.5, true, true, false},
      {"from behind", -0.3, true, false, false},
      {"no record", -0.3, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    UniformBody body[2];
    Point point("P");
    point.setFrameOfReference(&body[0].frame);
    SpatialContour surface("W");
    surface.setContourFunction(new Waves);
    surface.setEtaNodes({-1, 0, 1});
    surface.setXiNodes({-1, 0, 1});
    surface.setOpenEta(true);
    surface.setOpenXi(true);
    surface.setFrameOfReference(&body[1].frame);
    body[0].r0 = vec3(1.5, 0, c.z);
    body[0].at(0);
    body[1].at(0);
    auto kin = pairingFor(point, surface);
    kin->assignContours(&point, &surface);
    kin->calcisSize();
    talvix::Vec cur(2), next(2);
    kin->updateInternalStateRef(cur, next);
    cur(0) = 1.2;
    cur(1) = 0;
    std::vector<SidedPoint> points(1);
    points[0].attach(&body[0].frame, &body[1].frame);
    points[0].recorded = c.recorded;
    points[0].front = c.front;
    kin->updateg(points);
    EXPECT_GT(next(0), 1); // the foot beyond the border
    EXPECT_EQ(points[0].gap, 1);
    if (c.marked) {
      // Along the normal at the border, below its point (1, 0, top).
      const Vec3 n = surface.evalWn(Vec2({1, 0}));
      EXPECT_NEAR(points[0].depth, n(0) * 0.5 + n(2) * (c.z - top), 1e-12);
      EXPECT_LT(points[0].depth, 0);
    } else
      EXPECT_TRUE(std::isnan(points[0].depth)) << points[0].depth;
  }
}

} // namespace
