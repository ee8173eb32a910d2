// The disk's sector element: constant mass and stiffness against the closed forms of a
// sector, the zero mode of a uniform deflection, and its point operations.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "modules/flexiblebody/plates/disk_element.h"

using namespace talvix;
using JorvakFlexibleBody::FiniteElement2s13Disk;

namespace {

// Order of a sector's corners: inner radius, start angle, outer radius, end angle.
Vec corners(double r1, double p1, double r2, double p2) {
  Vec c(4);
  c(0) = r1, c(1) = p1, c(2) = r2, c(3) = p2;
  return c;
}

class DiskElement : public ::testing::Test {
 protected:
  FiniteElement2s13Disk e{2e11, 0.3, 7800};
  Vec sector = corners(0.1, 0, 0.2, 0.5);
  // The last two arguments are the thickness at the inner and at the outer radius, linear in
  // between: 7800·0.5·∫(0.008 + 0.02·r)·r dr over 0.1 to 0.2 is 0.65, the mass expected in M(0,
  // 0).
  void SetUp() override { e.computeConstantSystemMatrices(sector, 0.01, 0.012); }
};

TEST_F(DiskElement, MassAndStiffnessOfASector) {
  const SymMat &M = e.getM(), &K = e.getK();
  struct Entry {
    const SymMat *A;
    int i, j;
    double value, rel;
  };
  // The four couplings of the reference deflection with the corner deflections add up to the mass,
  // 2·0.13975 + 2·0.18525 = 0.65, because the shape functions sum to 1. The equal pairs show the
  // corner order: two inner nodes first, then two outer ones.
  const Entry entries[] = {
      {&M, 0, 0, 0.65, 1e-14},         {&M, 1, 1, 0.016536, 1e-14},    {&M, 0, 2, 0.13975, 1e-14},
      {&M, 0, 5, 0.13975, 1e-14},      {&M, 0, 8, 0.18525, 1e-14},     {&M, 0, 11, 0.18525, 1e-14},
      {&M, 2, 2, 0.0572, 1e-14},       {&K, 2, 2, 5.4311094e8, 1e-7},  {&K, 2, 3, 7.6566952e6, 1e-7},
      {&K, 2, 4, -1.1217949e7, 1e-7},  {&K, 3, 3, 4.7824798e5, 1e-7},  {&K, 4, 4, 4.8343430e5, 1e-7},
  };
  for (const Entry &x : entries)
    EXPECT_NEAR((*x.A)(x.i, x.j), x.value, x.rel * std::fabs(x.value))
        << (x.A == &M ? "mass" : "stiffness") << " (" << x.i << ", " << x.j << ")";
  // The reference deflection and angle strain nothing, so their stiffness rows must be exactly
  // zero, and the rotation has no constant coupling to the other coordinates in M.
  for (int j = 0; j < 14; ++j) {
    if (j != 1) {
      EXPECT_EQ(M(1, j), 0.0);
    }
    EXPECT_EQ(K(0, j), 0.0);
    EXPECT_EQ(K(1, j), 0.0);
  }
  // A uniform deflection stores no energy.
  Vec w(14);
  for (int k = 0; k < 4; ++k) w(2 + 3 * k) = 1;
  for (int i = 0; i < 14; ++i) {
    double Kw = 0;
    for (int j = 0; j < 14; ++j) Kw += K(i, j) * w(j);
    EXPECT_NEAR(Kw, 0, 1e-12 * K(2, 2)) << i;
  }
}

TEST_F(DiskElement, MatricesDoNotDependOnWhereTheSectorStarts) {
  FiniteElement2s13Disk f{2e11, 0.3, 7800};
  // Same radii and the same width of 0.5, turned by 2 rad. Of the two angles, only their
  // difference may enter the matrices.
  f.computeConstantSystemMatrices(corners(0.1, 2, 0.2, 2.5), 0.01, 0.012);
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < 14; ++j) {
      EXPECT_NEAR(f.getM()(i, j), e.getM()(i, j), 1e-14 * e.getM()(0, 0));
      EXPECT_NEAR(f.getK()(i, j), e.getK()(i, j), 1e-12 * e.getK()(2, 2));
    }
}

TEST_F(DiskElement, PointOperations) {
  Vec q(14), u(14);
  for (int i = 0; i < 14; ++i) q(i) = 0.01 * std::sin(1.3 * i + 0.2), u(i) = 0.1 * std::cos(0.7 * i);
  q(1) = 0.8;
  const Vec2 corner{0.1, 0};
  const Mat J0 = e.JGeneralized(sector, corner);
  for (int i = 0; i < 14; ++i) {
    // At the first corner the other three shape functions vanish, so the axial column picks the
    // reference deflection and the first node's; the last column picks the angle.
    EXPECT_EQ(J0(i, 0), i == 0 || i == 2 ? 1.0 : 0.0) << i;
    EXPECT_EQ(J0(i, 3), i == 1 ? 1.0 : 0.0) << i;
  }
  // The axial component at the last corner.
  const Vec2 last{0.2, 0.5};
  // Half of the outer thickness, 0.012/2, lifts the point to the upper face; q(11) is the
  // deflection of the fourth node, at 2 + 3·3.
  EXPECT_NEAR(e.getPositions(sector, q, last, 0.01, 0.012)(2), q(0) + 0.006 + q(11), 1e-16);
  // Velocity = time derivative of the position (central difference), angular part = Jᵀ·u.
  const Vec2 s{0.13, 0.21};
  const double dt = 1e-6;
  Vec qp(q), qm(q);
  // A step of 1e-6 leaves a truncation error near 1e-12 and a rounding error near 1e-10, both
  // under the bound 1e-9.
  for (int i = 0; i < 14; ++i) qp(i) += dt * u(i), qm(i) -= dt * u(i);
  const Vec6 v = e.getVelocities(sector, q, u, s, 0.01, 0.012);
  const Vec6 pp = e.getPositions(sector, qp, s, 0.01, 0.012), pm = e.getPositions(sector, qm, s, 0.01, 0.012);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v(i), (pp(i) - pm(i)) / (2 * dt), 1e-9) << i;
  const Mat J = e.JGeneralized(sector, s);
  double w[4] = {0, 0, 0, 0};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 14; ++i) w[c] += J(i, c) * u(i);
  // Jᵀ·u is in the disk frame; the velocity turns it by q1.
  EXPECT_NEAR(v(3), std::cos(q(1)) * w[1] - std::sin(q(1)) * w[2], 1e-15);
  EXPECT_NEAR(v(4), std::sin(q(1)) * w[1] + std::cos(q(1)) * w[2], 1e-15);
  // The turn is about this axis, so the component passes through unchanged and is compared
  // exactly.
  EXPECT_EQ(v(5), w[3]);
}

TEST(DiskElementRefusals, RunTimeOperationsThrowTheirMessages) {
  FiniteElement2s13Disk e{1, 0.3, 1};
  EXPECT_EQ(e.getqSize(), 14);
  EXPECT_EQ(e.getuSize(), 14);
  const Vec q(14), u(14);
  const Vec2 s;
  // The string is the name in the message, which can differ from the call: getJacobianOfMotion
  // reports computeJacobianOfMotion.
  const std::pair<std::string, std::function<void()>> ops[] = {
      {"geth", [&] { e.geth(); }},
      {"getdhdq", [&] { e.getdhdq(); }},
      {"getdhdu", [&] { e.getdhdu(); }},
      {"computeM", [&] { e.computeM(q); }},
      {"computeh", [&] { e.computeh(q, u); }},
      {"computedhdz", [&] { e.computedhdz(q, u); }},
      {"computeKineticEnergy", [&] { e.computeKineticEnergy(q, u); }},
      {"computeGravitationalEnergy", [&] { e.computeGravitationalEnergy(q); }},
      {"computeElasticEnergy", [&] { e.computeElasticEnergy(q); }},
      {"getPosition", [&] { e.getPosition(q, s); }},
      {"getOrientation", [&] { e.getOrientation(q, s); }},
      {"getVelocity", [&] { e.getVelocity(q, u, s); }},
      {"getAngularVelocity", [&] { e.getAngularVelocity(q, u, s); }},
      {"computeJacobianOfMotion", [&] { e.getJacobianOfMotion(q, s); }},
  };
  for (const auto &op : ops) {
    try {
      op.second();
      ADD_FAILURE() << op.first << " did not throw";
    } catch (const std::runtime_error &err) {
      EXPECT_EQ(std::string(err.what()), "(FiniteElement2s13Disk::" + op.first + "): Not implemented!");
    }
  }
}

} // namespace
