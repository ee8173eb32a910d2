// A plate against a polynomial frustum beyond the face contact of the pair tables: the grid
// search, the edge search with its resumption, the grid's size and a frustum of negative
// height.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "kernel/contact_kinematics/plate_polynomial_frustum.h"
#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/polynomial_frustum.h"

using namespace Jorvak;
using namespace jorvak_test;
using talvix::SqrMat3;
using talvix::Vec3;

namespace {

// The frustum 1 - 0.25 x + 0.05 x^2 of height h about its frame's x axis.
double R(double x) { return 1 - 0.25 * x + 0.05 * x * x; }

ContourMaker frustum(double h) {
  return [=](Frame *F) {
    talvix::Vec a(3);
    a(0) = 1, a(1) = -0.25, a(2) = 0.05;
    auto c = std::make_unique<PolynomialFrustum>("F", a);
    c->setFrameOfReference(F);
    c->setHeight(h);
    c->updateEnclosingSphere();
    return std::unique_ptr<RigidContour>(std::move(c));
  };
}

// A plate of 1 x 2 in the plane x = x0 (its normal along the frustum's axis), its y side
// from y0 - 0.5 to y0 + 0.5, its z side from -1 to 1.
PairCase plateAcrossAxis(double x0, double y0) {
  PairCase c;
  c.name = "plate";
  c.make0 = [](Frame *F) {
    auto p = std::make_unique<Plate>("P", 1, 2, F);
    p->setVertices();
    return std::unique_ptr<RigidContour>(std::move(p));
  };
  c.make1 = frustum(x0 < 0 ? -2 : 2);
  c.r0 = Vec3({x0, y0, 0});
  return c;
}

ContactKinematicsPlatePolynomialFrustum &pair(PairRun &run) {
  return dynamic_cast<ContactKinematicsPlatePolynomialFrustum &>(*run.kin);
}

Vec3 column0(const SqrMat3 &A) { return Vec3({A(0, 0), A(1, 0), A(2, 0)}); }
double dot3(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

// The frustum's contact point lies on its surface, the plate's in the plate's plane, the gap
// is the distance along the normal.
void expectConsistentContact(TestContactPoint &p, double plateX) {
  ASSERT_TRUE(finiteFrames(p));
  const Vec3 &Pp = p.frame[0].getPosition(false), &Pf = p.frame[1].getPosition(false);
  EXPECT_NEAR(R(Pf(0)), std::sqrt(Pf(1) * Pf(1) + Pf(2) * Pf(2)), 1e-9);
  EXPECT_NEAR(Pp(0), plateX, 1e-12);
  EXPECT_NEAR(dot3(column0(p.frame[0].getOrientation(false)), Pf - Pp), p.gap, 1e-9);
}

// The grid points inside the frustum, weighted by their radial penetration, give the plate's
// contact point; the frustum's is the foot of the normal from it.
TEST(PlatePolynomialFrustum, GridContactAtThePenetrationWeightedCentre) {
  PairCase c = plateAcrossAxis(1, 1);
  PairRun run(c, false);
  TestContactPoint &p = run.points[0];
  ASSERT_LT(p.gap, 0);
  expectConsistentContact(p, 1);
  // The 5 x 5 grid of the plate (y from 0.5 to 1.5, z from -1 to 1) at x = 1.
  double W = 0, Sy = 0, Sz = 0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const double y = 1.5 - i * 0.25, z = 1 - j * 0.5, w = R(1) - std::sqrt(y * y + z * z);
      if (w > 0) W += w, Sy += w * y, Sz += w * z;
    }
  const Vec3 &Pp = p.frame[0].getPosition(false);
  EXPECT_NEAR(Pp(1), Sy / W, 1e-12);
  EXPECT_NEAR(Pp(2), Sz / W, 1e-12);
  // The normal at the frustum's point passes through the plate's point.
  const Vec3 d = Pp - p.frame[1].getPosition(false), n = column0(p.frame[1].getOrientation(false));
  EXPECT_NEAR(std::fabs(dot3(d, n)), std::sqrt(dot3(d, d)), 1e-9);
}

// With the corners as the only grid points none is inside: the edge at y = 0.5 reaches
// deepest at z = 0, and the next evaluation starts from that edge and parameter.
TEST(PlatePolynomialFrustum, EdgeContactAndItsResumption) {
  PairCase c = plateAcrossAxis(1, 1);
  PairRun run(c, false);
  pair(run).setGridSizeY(2);
  pair(run).setGridSizeZ(2);
  ASSERT_EQ(pair(run).getGridPoints().size(), 2u);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    run.at(0);
    TestContactPoint &p = run.points[0];
    const double Rd = -0.15, w = std::sqrt(1 + Rd * Rd);
    EXPECT_NEAR(p.gap, (0.5 - R(1)) / w, 1e-9);
    expectConsistentContact(p, 1);
    const Vec3 &Pp = p.frame[0].getPosition(false);
    EXPECT_NEAR(Pp(1), 0.5, 1e-12);
    EXPECT_NEAR(Pp(2), 0, 1e-9);
  }
  // Moved beyond the frustum's end: nothing left to find.
  run.body[0].r0 = Vec3({2.5, 1, 0});
  run.at(0);
  EXPECT_EQ(run.points[0].gap, 1);
}

TEST(PlatePolynomialFrustum, GridSizesBelowTwoAreRaisedWithAWarning) {
  PairCase c = plateAcrossAxis(1, 1);
  PairRun run(c, false);
  auto text = std::make_shared<std::ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore(&current);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), text);
  pair(run).setGridSizeY(1);
  pair(run).setGridSizeZ(0);
  EXPECT_NE(text->str().find("Grid Size \"1\" to small in Y direction. Setting to 2"), std::string::npos) << text->str();
  EXPECT_NE(text->str().find("Grid Size \"0\" to small in Z direction. Setting to 2"), std::string::npos) << text->str();
  // The grid follows at once: the corners only.
  ASSERT_EQ(pair(run).getGridPoints().size(), 2u);
  EXPECT_EQ(pair(run).getGridPoints()[0].size(), 2u);
}

// A frustum of negative height lies along -x: the inside tests take h <= x <= 0.
TEST(PlatePolynomialFrustum, NegativeHeight) {
  PairCase c = plateAcrossAxis(-1, 1);
  PairRun run(c, false);
  ASSERT_LT(run.points[0].gap, 0);
  ASSERT_TRUE(finiteFrames(run.points[0]));
  EXPECT_NEAR(run.points[0].frame[0].getPosition(false)(0), -1, 1e-12);
  run.body[0].r0 = Vec3({1, 1, 0}); // on the other side of the base: outside
  run.at(0);
  EXPECT_EQ(run.points[0].gap, 1);
}

} // namespace
