// The constraint problem of many set-valued contacts, solved block by block of the
// constraint matrix: G, its sparse copy, bc and the direct solution must be those of the
// whole product Wᵀ·M⁻¹·V, whichever contacts share bodies and however their columns lie.
// Beside them, the rates a cuboid's contact gives with the gaps of its points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/contours/compound_contour.h"
#include "kernel/contours/plane.h"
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

// n cuboids (0.4 x 0.1 x 0.2, 1 kg) resting side by side on the plane y = 0 on their four
// lower corners, with Coulomb friction: twelve force directions on six velocities each.
std::unique_ptr<EventSystem> restingCuboids(int n) {
  auto s = links_test::makeSystem();
  Vec3 grav;
  grav(1) = -9.81;
  s->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  auto *plane = new Jorvak::Plane("Plane", jorvak_test::addFloorFrame(*s));
  s->addContour(plane);
  talvix::SymMat3 I;
  I(0, 0) = (0.1 * 0.1 + 0.2 * 0.2) / 12;
  I(1, 1) = (0.4 * 0.4 + 0.2 * 0.2) / 12;
  I(2, 2) = (0.4 * 0.4 + 0.1 * 0.1) / 12;
  for (int i = 0; i < n; ++i) {
    Vec q0(3);
    q0(0) = 0.5 * i;
    q0(1) = 0.05;
    auto *b = links_test::freeMass("B" + std::to_string(i), 1, q0, Vec(3));
    b->setInertiaTensor(I);
    b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(
        new Jorvak::RotationAboutAxesXYZ<talvix::VecV>));
    b->setGeneralizedVelocityOfRotation(Jorvak::RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
    Vec q(6), u(6);
    q(0) = q0(0);
    q(1) = q0(1);
    b->setGeneralizedInitialPosition(q);
    b->setGeneralizedInitialVelocity(u);
    auto *block = new Jorvak::Cuboid("Block", Vec3({0.4, 0.1, 0.2}), b->getFrameC());
    b->addContour(block);
    s->addObject(b);
    auto *c = new Jorvak::Contact("C" + std::to_string(i));
    c->connect(plane, block);
    c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
    c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0));
    c->setTangentialForceLaw(new Jorvak::SpatialCoulombFriction(0.2));
    c->setTangentialImpactLaw(new Jorvak::SpatialCoulombImpact(0.2));
    s->addLink(c);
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
                      RestingCase{"cuboids_on_four_corners", [] { return restingCuboids(2); }}),
    [](const auto &info) { return info.param.name; });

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
