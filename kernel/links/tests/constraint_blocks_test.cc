// The constraint problem of many set-valued contacts, solved block by block of the
// constraint matrix: G, its sparse copy, bc and the direct solution must be those of the
// whole product Wᵀ·M⁻¹·V, whichever contacts share bodies and however their columns lie, also
// where a block is kept as its thin factors (a plate on many points) and the sweeps ask for its
// rows. Beside them, the rates a cuboid's contact gives with the gaps of its points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/contours/compound_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/links/contact.h"
#include "link_test_util.h"
#include "matrix/linear_algebra.h"

namespace {

using jorvak_test::EventSystem;
using talvix::Mat;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

double largestMagnitude(const Mat &A) {
  double m = 0;
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) m = std::max(m, std::fabs(A(i, j)));
  return m;
}

double largestMagnitude(const Vec &v) {
  double m = 0;
  for (int i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v(i)));
  return m;
}

// A system under gravity along −y with the plane y = 0.
std::unique_ptr<EventSystem> systemOnPlane(Jorvak::Plane *&plane) {
  auto s = links_test::makeSystem();
  Vec3 grav;
  grav(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  plane = new Jorvak::Plane("Plane", jorvak_test::addFloorFrame(*s));
  s->addContour(plane);
  return s;
}

// A free body of 1 kg at rest at (x, 0.05, 0), in translations along and rotations about x, y, z.
Jorvak::RigidBody *restingBody(EventSystem &s, const std::string &name, const talvix::SymMat3 &I, double x) {
  Vec q0(3);
  q0(0) = x;
  q0(1) = 0.05;
  auto *b = links_test::freeMass(name, 1, q0, Vec(3));
  b->setInertiaTensor(I);
  b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(
      new Jorvak::RotationAboutAxesXYZ<talvix::VecV>));
  b->setGeneralizedVelocityOfRotation(Jorvak::RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  Vec q(6), u(6);
  q(0) = q0(0);
  q(1) = q0(1);
  b->setGeneralizedInitialPosition(q);
  b->setGeneralizedInitialVelocity(u);
  s.addObject(b);
  return b;
}

// A contact of the plane with c: unilateral, with Coulomb friction (mu = 0.2).
void addContact(EventSystem &s, const std::string &name, Jorvak::Plane *plane, Jorvak::Contour *c) {
  auto *contact = new Jorvak::Contact(name);
  contact->connect(plane, c);
  contact->setNormalForceLaw(new Jorvak::UnilateralConstraint);
  contact->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0));
  contact->setTangentialForceLaw(new Jorvak::SpatialCoulombFriction(0.2));
  contact->setTangentialImpactLaw(new Jorvak::SpatialCoulombImpact(0.2));
  s.addLink(contact);
}

// n cuboids (0.4 x 0.1 x 0.2, 1 kg) resting side by side on the plane y = 0 on their four
// lower corners, with Coulomb friction: twelve force directions on six velocities each.
std::unique_ptr<EventSystem> restingCuboids(int n) {
  Jorvak::Plane *plane;
  auto s = systemOnPlane(plane);
  talvix::SymMat3 I;
  I(0, 0) = (0.1 * 0.1 + 0.2 * 0.2) / 12;
  I(1, 1) = (0.4 * 0.4 + 0.2 * 0.2) / 12;
  I(2, 2) = (0.4 * 0.4 + 0.1 * 0.1) / 12;
  for (int i = 0; i < n; ++i) {
    auto *b = restingBody(*s, "B" + std::to_string(i), I, 0.5 * i);
    auto *block = new Jorvak::Cuboid("Block", Vec3({0.4, 0.1, 0.2}), b->getFrameC());
    b->addContour(block);
    addContact(*s, "C" + std::to_string(i), plane, block);
  }
  s->initialize();
  return s;
}

// A plate (1 kg, 1 x 0.1 x 1) resting on side² points of its lower face, a square grid, each
// point in contact with the plane y = 0 with Coulomb friction: 3·side² force directions on the
// plate's six velocities, one block of G.
std::unique_ptr<EventSystem> plateOnPoints(int side) {
  Jorvak::Plane *plane;
  auto s = systemOnPlane(plane);
  talvix::SymMat3 I;
  I(0, 0) = I(2, 2) = (1 + 0.1 * 0.1) / 12;
  I(1, 1) = 2.0 / 12;
  auto *b = restingBody(*s, "Plate", I, 0);
  for (int i = 0; i < side; ++i)
    for (int k = 0; k < side; ++k) {
      const std::string name = std::to_string(i * side + k);
      Vec3 r;
      r(0) = -0.5 + static_cast<double>(i) / (side - 1);
      r(1) = -0.05;
      r(2) = -0.5 + static_cast<double>(k) / (side - 1);
      auto *F = new Jorvak::FixedRelativeFrame("P" + name, r);
      b->addFrame(F);
      auto *point = new Jorvak::Point("Point" + name, F);
      b->addContour(point);
      addContact(*s, "C" + name, plane, point);
    }
  s->initialize();
  return s;
}

struct RestingCase {
  std::string name;
  std::function<std::unique_ptr<EventSystem>()> build;
};

class ConstraintBlocksTest : public ::testing::TestWithParam<RestingCase> {};

// At rest after a short run: G against Wᵀ·M⁻¹·V formed whole (the entries that are zero in
// exact arithmetic against the scale of G), Gs against the scan of G, and the direct
// solution against the minimum-norm least-squares solution of the whole system.
TEST_P(ConstraintBlocksTest, MatchTheWholeProduct) {
  auto s = GetParam().build();
  jorvak_test::runDOPRI5(*s, 0.05, 0.01, 1e-10);
  s->resetUpToDate();
  const Mat &W = s->evalW();
  const Mat &V = s->evalV();
  ASSERT_GT(W.cols(), 0);
  const SymMat &M = s->evalM();
  const Mat MinvV = talvix::slvLL(M, V);
  const Vec Minvh = talvix::slvLL(M, s->evalh());
  const Vec &wb = s->evalwb();
  const int n = W.cols();
  Mat Gref(n, n, talvix::INIT, 0.);
  Vec rhs(n, talvix::INIT, 0.);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < n; ++c)
      for (int k = 0; k < W.rows(); ++k) Gref(i, c) += W(k, i) * MinvV(k, c);
    for (int k = 0; k < W.rows(); ++k) rhs(i) -= W(k, i) * Minvh(k);
    rhs(i) -= wb(i);
  }

  const talvix::SqrMat &G = s->evalG();
  ASSERT_EQ(G.rows(), n);
  const double scale = largestMagnitude(Gref);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) EXPECT_NEAR(G(i, j), Gref(i, j), 1e-12 * scale) << i << ", " << j;
  const Vec &bc = s->evalbc();
  for (int i = 0; i < n; ++i) EXPECT_NEAR(-bc(i), rhs(i), 1e-12 * largestMagnitude(rhs)) << i;

  const talvix::SparseMat &Gs = s->evalGs();
  const int *I = Gs.Ip(), *J = Gs.Jp();
  for (int i = 0; i < n; ++i) {
    std::vector<int> expected{i};
    for (int j = 0; j < n; ++j)
      if (j != i && std::fabs(G(i, j)) > 1e-16) expected.push_back(j);
    ASSERT_EQ(I[i + 1] - I[i], static_cast<int>(expected.size())) << "row " << i;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(J[I[i] + static_cast<int>(k)], expected[k]) << "row " << i;
      EXPECT_EQ(Gs()[I[i] + static_cast<int>(k)], G(i, expected[k])) << "row " << i;
    }
  }

  s->solveConstraintsLinearEquations();
  const Vec laRef = talvix::slvLS(Gref, rhs, -1);
  const Vec &la = s->getla();
  for (int i = 0; i < n; ++i) EXPECT_NEAR(la(i), laRef(i), 1e-8 * largestMagnitude(laRef)) << i;
}

INSTANTIATE_TEST_SUITE_P(
    RestingContacts, ConstraintBlocksTest,
    ::testing::Values(RestingCase{"balls_on_their_own", [] { return jorvak_test::ballsOnFloor(3, 0, 0); }},
                      RestingCase{"one_stack", [] { return jorvak_test::stackedBalls(3, 0.1, 0); }},
                      RestingCase{"interleaved_stacks", [] { return jorvak_test::ballStacks(2, 3, 0.1, 0); }},
                      RestingCase{"cuboids_on_four_corners", [] { return restingCuboids(2); }},
                      RestingCase{"plate_on_nine_points", [] { return plateOnPoints(3); }}),
    [](const auto &info) { return info.param.name; });

// The plate's block with as many columns as twice its rows (2 x 2 points) is formed whole;
// with more (3 x 3, 6 x 6) it is kept thin. Either way the plate rests where it was put,
// carried by normal forces that balance its weight and hold no moment about its centre (the
// grid is symmetric about it), and every row product a sweep asks for is that row of G times
// la, also after entries of la were written between the products as the sweeps write them.
TEST(PlateOnPoints, RestsOnForcesOfItsWeightAndRowProductsFollowTheWrittenForces) {
  for (int side : {2, 3, 6}) {
    SCOPED_TRACE(side);
    auto s = plateOnPoints(side);
    jorvak_test::runDOPRI5(*s, 0.05, 0.01, 1e-10);
    s->resetUpToDate();
    const Vec &z = s->getState();
    EXPECT_NEAR(z(1), 0.05, 1e-9);
    for (int i = 6; i < 12; ++i) EXPECT_NEAR(z(i), 0, 1e-9) << i;

    const Vec &la = s->evalla();
    const int n = la.size();
    ASSERT_EQ(n, 3 * side * side);
    EXPECT_EQ(s->rowOfGKeptThin(0), side > 2);
    double weight = 0, momentX = 0, momentZ = 0;
    for (int p = 0; p < side * side; ++p) {
      const int i = p / side, k = p % side;
      const double x = -0.5 + static_cast<double>(i) / (side - 1), zc = -0.5 + static_cast<double>(k) / (side - 1);
      weight += la(3 * p);
      momentX += la(3 * p) * zc;
      momentZ += la(3 * p) * x;
    }
    EXPECT_NEAR(weight, 9.81, 1e-7 * 9.81);
    EXPECT_NEAR(momentX, 0, 1e-7 * 9.81);
    EXPECT_NEAR(momentZ, 0, 1e-7 * 9.81);

    // The rows of G from its whole product, against the entries and products asked by row.
    const Mat &W = s->evalW();
    const Mat MinvV = talvix::slvLL(s->evalM(), s->evalV());
    Mat Gref(n, n, talvix::INIT, 0.);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < n; ++c)
        for (int k = 0; k < W.rows(); ++k) Gref(i, c) += W(k, i) * MinvV(k, c);
    const double scale = largestMagnitude(Gref);
    const Vec &bc = s->evalbc();
    Vec x(n, talvix::NONINIT);
    for (int i = 0; i < n; ++i) x(i) = la(i);
    const auto expected = [&](int row, int skipFirst, int skipCount) {
      double e = bc(row);
      for (int j = 0; j < n; ++j)
        if (j < skipFirst || j >= skipFirst + skipCount) e += Gref(row, j) * x(j);
      return e;
    };
    double radius = 0;
    for (int j = 1; j < n; ++j) radius += std::fabs(Gref(0, j));
    EXPECT_GE(s->offDiagonalSumOfG(0), radius * (1 - 1e-12));
    s->forgetRowProducts();
    // A sweep: each contact asks its rows (the friction rows without their own block) and then
    // writes its forces, here halved and shifted.
    for (int pass = 0; pass < 2; ++pass)
      for (int row = 0; row < n; row += 3) {
        SCOPED_TRACE(row);
        EXPECT_NEAR(s->diagonalOfG(row), Gref(row, row), 1e-12 * scale);
        EXPECT_NEAR(s->entryOfG(row, n - 1), Gref(row, n - 1), 1e-12 * scale);
        EXPECT_NEAR(s->rowOfGTimes(row, bc, x, row, 1), expected(row, row, 1), 1e-12 * scale * 10);
        for (int t = row + 1; t < row + 3; ++t)
          EXPECT_NEAR(s->rowOfGTimes(t, bc, x, row + 1, 2), expected(t, row + 1, 2), 1e-12 * scale * 10);
        for (int i = row; i < row + 3; ++i) x(i) = 0.5 * x(i) + 0.1 * (pass + 1);
      }
    // Written otherwise (all at once): the products start anew once told.
    for (int i = 0; i < n; ++i) x(i) = 1 + 0.01 * i;
    s->forgetRowProducts();
    for (int row = n - 1; row >= 0; row -= 5)
      EXPECT_NEAR(s->rowOfGTimes(row, bc, x), expected(row, 0, 0), 1e-12 * scale * 10) << row;
    // The whole G formed on request agrees.
    const talvix::SqrMat &G = s->evalG();
    for (int i = 0; i < n; i += 7)
      for (int j = 0; j < n; ++j) EXPECT_NEAR(G(i, j), Gref(i, j), 1e-12 * scale) << i << ", " << j;
  }
}

// The start's projections where a thin block (the plate on 3 x 3 points) and a block formed
// whole (a cuboid on its four corners) are projected together: both start 1e-5 m deep in the
// plane and sinking at 0.01 m/s, and leave at rest on it; the start says it moved both.
class PlateStart : public links_test::WarningsTest {};

TEST_F(PlateStart, LiftsAThinBlockAndAWholeOneOntoThePlane) {
  Jorvak::Plane *plane;
  auto s = systemOnPlane(plane);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 0.1;
  auto *plate = restingBody(*s, "Plate", I, 0);
  for (int p = 0; p < 9; ++p) {
    Vec3 r;
    r(0) = -0.5 + 0.5 * (p / 3);
    r(1) = -0.05;
    r(2) = -0.5 + 0.5 * (p % 3);
    auto *F = new Jorvak::FixedRelativeFrame("P" + std::to_string(p), r);
    plate->addFrame(F);
    auto *point = new Jorvak::Point("Point" + std::to_string(p), F);
    plate->addContour(point);
    addContact(*s, "C" + std::to_string(p), plane, point);
  }
  auto *box = restingBody(*s, "Box", I, 2);
  auto *block = new Jorvak::Cuboid("Block", Vec3({0.4, 0.1, 0.2}), box->getFrameC());
  box->addContour(block);
  addContact(*s, "CBox", plane, block);
  s->initialize();
  s->evalz0();
  Vec &z = s->getState();
  // The positions of both bodies, then their velocities.
  const auto q = [&z](int body, int i) -> double & { return z(6 * body + i); };
  const auto u = [&z](int body, int i) -> double & { return z(12 + 6 * body + i); };
  for (int body = 0; body < 2; ++body) {
    q(body, 1) = 0.05 - 1e-5;
    u(body, 1) = -0.01;
  }
  s->setTime(0);
  s->computeInitialCondition();
  for (int body = 0; body < 2; ++body) {
    SCOPED_TRACE(body);
    EXPECT_NEAR(q(body, 1), 0.05, 1e-9);
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(q(body, i), 0, 1e-9) << i;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(u(body, i), 0, 1e-9) << i;
  }
  EXPECT_NE(warnings->str().find("/Object[Box] u(1) by 0.01"), std::string::npos) << warnings->str();
  EXPECT_NE(warnings->str().find("/Object[Plate] u(1) by 0.01"), std::string::npos) << warnings->str();
}

// A cuboid sinking flat at 0.1 m/s with its four lower corners at one gap above the plane:
// corners within the gap tolerance fill the contact points, whose gaps fall at 0.1 m/s; above
// it the points are free and carry the corners' nearest approach, held at twice the tolerance
// (standing still, rate 0) or, beyond, the approach itself, falling at 0.1 m/s (each free point
// takes the nearest corner's frames).
TEST(CuboidContactRates, AFreePointGivesTheRateOfTheGapItCarries) {
  const double gTol = 1e-8;
  const struct {
    const char *name;
    double gap;    // of the four lower corners
    double shown;  // the points' gap
    double rate;
  } cases[] = {{"filled", 0.5 * gTol, 0.5 * gTol, -0.1},
               {"held", 1.5 * gTol, 2 * gTol, 0},
               {"nearestApproach", 5 * gTol, 5 * gTol, -0.1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = restingCuboids(1);
    s->evalz0();
    Vec &z = s->getState();
    // Open, lifted clear of the tolerance, then sunk to the gap within a step.
    z(1) = 0.05 + 10 * gTol;
    z(7) = -0.1;
    s->setTime(0);
    s->computeInitialCondition();
    z(1) = 0.05 + c.gap;
    s->resetUpToDate();
    const Vec &sv = s->evalsv();
    const Vec &rate = s->getsvRate();
    ASSERT_EQ(sv.size(), 8);
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      EXPECT_NEAR(sv(2 * p), c.shown, 1e-15);
      EXPECT_NEAR(rate(2 * p), c.rate, 1e-12);
    }
  }
}

} // namespace
