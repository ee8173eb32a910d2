// The bending-torsion beam element: its mass matrix and forces against a SymPy Lagrangian
// in the fixed frame, the closed forms at rest, the difference derivatives, the point
// kinematics against numeric derivatives, and its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/rods/finite_element_1s23_bta.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::FiniteElement1s23BTA;
using talvix::Vec;

namespace {

// Steel, 1 cm² square-ish section, an eighth of a metre.
struct Beam {
  // EIz is 1.5 times EIy, so exchanging the two bending planes would change the results. The
  // values come to EIy = 175, EIz = 262.5 and GI0 = 135.
  double l0 = 0.125, rhoA = 7850 * 1e-4, EIy = 2.1e11 * 1e-8 / 12, EIz = 2.1e11 * 1e-8 / 12 * 1.5,
         rhoI0 = 7850 * 1e-8 / 6, GI0 = 8.1e10 * 1e-8 / 6, ct = 0.01;
  std::unique_ptr<FiniteElement1s23BTA> make() const {
    // The torsional damping is no constructor argument and has to be set afterwards.
    auto e = std::make_unique<FiniteElement1s23BTA>(l0, rhoA, EIy, EIz, rhoI0, GI0, Vec(3));
    e->torsionalDamping = ct;
    return e;
  }
};

// Ten coordinates, five for each end of the element, drawn evenly from −scale to scale. The tests
// trace the seed so that a failing draw can be repeated.
Vec randomVec(double scale) {
  std::uniform_real_distribution<double> d(-scale, scale);
  Vec x(10);
  for (int i = 0; i < 10; ++i) x(i) = d(jorvak_test::randomEngine());
  return x;
}

TEST(BtaElement, AtRestTheMassMatrixIsTheHermiteBeamAndTorsionAndNoForce) {
  const Beam b;
  auto ep = b.make();
  auto &e = *ep;
  const Vec z(10);
  e.computeM(z);
  e.computeh(z, z);
  const double l = b.l0, m = b.rhoA * l;
  // The consistent mass matrix of a beam with cubic deflection, divided by the element's mass, in
  // the order displacement, slope, displacement, slope.
  const double Mb[4][4] = {{13.0 / 35, 11 * l / 210, 9.0 / 70, -13 * l / 420},
                           {11 * l / 210, l * l / 105, 13 * l / 420, -l * l / 140},
                           {9.0 / 70, 13 * l / 420, 13.0 / 35, -11 * l / 210},
                           {-13 * l / 420, -l * l / 140, -11 * l / 210, l * l / 105}};
  // Positions of the two bending planes in the element's coordinates. Indices 0 and 5 are left for
  // the twist at the two ends.
  const int v[4] = {1, 2, 6, 7}, w[4] = {3, 4, 8, 9};
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 4; ++c) {
      // Compared without a tolerance, so even a reordered product in the element may fail here
      // through rounding alone.
      EXPECT_EQ(e.getM()(v[a], v[c]), m * Mb[a][c]) << a << "," << c;
      EXPECT_EQ(e.getM()(w[a], w[c]), m * Mb[a][c]) << a << "," << c;
      EXPECT_EQ(e.getM()(v[a], w[c]), 0);
    }
  // The twist runs linearly between the ends, which gives one third of ρI0·l on the diagonal and
  // one sixth beside it.
  EXPECT_DOUBLE_EQ(e.getM()(0, 0), b.rhoI0 * l / 3);
  EXPECT_DOUBLE_EQ(e.getM()(0, 5), b.rhoI0 * l / 6);
  EXPECT_DOUBLE_EQ(e.getM()(5, 5), b.rhoI0 * l / 3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.geth()(i), 0);
}

TEST(BtaElement, MassMatrixAndForcesFollowTheLagrangian) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Beam b;
  // Bounded deflections (millimetres), slopes, twists and rates.
  Vec q = randomVec(1), u = randomVec(1);
  // Displacements are reduced to at most 0.01 and slopes to at most 0.1, while the twists at 0 and
  // 5 keep their range of 1.
  for (int i : {1, 3, 6, 8}) q(i) *= 1e-2;
  for (int i : {2, 4, 7, 9}) q(i) *= 1e-1;
  std::vector<std::string> args;
  // Six decimals remain here: ρI0 = 1.3083e-5 becomes 0.000013. Both sides must therefore start
  // from the rounded text.
  for (double x : {b.l0, b.rhoA, b.EIy, b.EIz, b.rhoI0, b.GI0, b.ct}) args.push_back(std::to_string(x));
  char text[40];
  for (const Vec *x : {&q, &u})
    for (int i = 0; i < 10; ++i) {
      // Seventeen significant digits carry a double through text without loss, so the state needs
      // no rounding on the element's side.
      std::snprintf(text, sizeof text, "%.17g", (*x)(i));
      args.push_back(text);
    }
  // std::to_string rounds the parameters: the element takes the same rounded values.
  FiniteElement1s23BTA el(std::stod(args[0]), std::stod(args[1]), std::stod(args[2]), std::stod(args[3]),
                          std::stod(args[4]), std::stod(args[5]), Vec(3));
  el.torsionalDamping = std::stod(args[6]);
  const auto lines = jorvak_test::pythonLines(BTA_LAGRANGIAN_SCRIPT, args);
  // Ten lines with the rows of the mass matrix, then one with the forces.
  ASSERT_EQ(lines.size(), 11u);
  el.computeM(q);
  el.computeh(q, u);
  // The tolerances are scaled by the largest reference entry, because many single entries are zero
  // or tiny and a relative bound on them would be meaningless.
  double Mmax = 0, hmax = 0;
  for (int i = 0; i < 10; ++i) {
    hmax = std::max(hmax, std::fabs(std::stod(lines[10][i])));
    for (int k = 0; k < 10; ++k) Mmax = std::max(Mmax, std::fabs(std::stod(lines[i][k])));
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(el.geth()(i), std::stod(lines[10][i]), 1e-10 * hmax) << "h(" << i << ")";
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(el.getM()(i, k), std::stod(lines[i][k]), 1e-10 * Mmax) << i << "," << k;
  }
}

TEST(BtaElement, ForceDerivativesAreDifferencesOfTheForces) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Beam b;
  auto ep = b.make();
  auto &e = *ep;
  Vec q = randomVec(1e-2), u = randomVec(1);
  e.computeh(q, u);
  // A copy, as computedhdz evaluates the forces at displaced states. It must leave h as it was for
  // (q, u), which the loop below compares exactly.
  const Vec h = e.geth();
  e.computedhdz(q, u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(e.geth()(i), h(i)) << "h is current again";
  // Component i of h, differentiated by coordinate k of u or of q. Each call leaves the element's
  // h at the displaced state, so later code must not rely on geth.
  auto central = [&](bool byU, int k, int i) {
    const double d = 1e-6;
    Vec qp = q, up = u, qm = q, um = u;
    (byU ? up : qp)(k) += d;
    (byU ? um : qm)(k) -= d;
    e.computeh(qp, up);
    const double hp = e.geth()(i);
    e.computeh(qm, um);
    return (hp - e.geth()(i)) / (2 * d);
  };
  double scale = 0;
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 10; ++k) scale = std::max({scale, std::fabs(e.getdhdq()(i, k)), std::fabs(e.getdhdu()(i, k))});
  const talvix::SqrMat dq = e.getdhdq(), du = e.getdhdu();
  for (int i = 0; i < 10; ++i)
    for (int k = 0; k < 10; ++k) {
      EXPECT_NEAR(dq(i, k), central(false, k, i), 1e-5 * scale) << "dh/dq " << i << "," << k;
      EXPECT_NEAR(du(i, k), central(true, k, i), 1e-5 * scale) << "dh/du " << i << "," << k;
    }
  // Straight beam: the twist rate enters only through the damping.
  auto fp = b.make();
  auto &f = *fp;
  const Vec z(10);
  Vec spin(10);
  // Only the first end turns. The damping moment there is ct·(u(5) − u(0)), so its derivative by
  // u(0) is −ct = −0.01.
  spin(0) = 0.3;
  f.computeh(z, spin);
  f.computedhdz(z, spin);
  EXPECT_NEAR(f.getdhdu()(0, 0), -b.ct, 1e-6);
}

TEST(BtaElement, RigidSpinAndPureTwistGiveTheSpringOnly) {
  const Beam b;
  auto ep = b.make();
  auto &e = *ep;
  Vec q(10), u(10);
  // Equal twists and equal rates at both ends strain nothing, so neither spring nor damper may
  // act.
  q(0) = q(5) = 0.4;
  u(0) = u(5) = 2.0;
  e.computeh(q, u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(e.geth()(i), 0, 1e-12) << i;
  q(5) = 0.5;
  u(5) = 1.0;
  e.computeh(q, u);
  // The spring gives 135·0.1/0.125 = 108 and the damper 0.01·(1 − 2) = −0.01, together 107.99. It
  // pulls the first end forward and the second one back.
  const double m = b.GI0 * 0.1 / b.l0 + b.ct * (1.0 - 2.0);
  EXPECT_NEAR(e.geth()(0), m, 1e-12);
  EXPECT_NEAR(e.geth()(5), -m, 1e-12);
}

TEST(BtaElement, KinematicsOfAPoint) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Beam b;
  auto ep = b.make();
  auto &e = *ep;
  const Vec q = randomVec(0.1), u = randomVec(1);
  // Both ends and a point between them, so the shape functions are tested at their limits as well
  // as inside.
  for (double s : {0.0, 0.3 * b.l0, b.l0}) {
    // Jacobian: numeric derivatives of (y, z, φ, −a_z, a_y).
    const talvix::Mat J = e.JGeneralized(q, s);
    // (y, z, φ, −a_z, a_y) from the positions (s, y, z, φ, a_z, −a_y).
    const double sign[5] = {1, 1, 1, -1, -1};
    for (int k = 0; k < 10; ++k) {
      Vec qp = q, qm = q;
      qp(k) += 1e-6;
      qm(k) -= 1e-6;
      const Vec Xp = e.getPositions(qp, s), Xm = e.getPositions(qm, s);
      for (int c = 0; c < 5; ++c) {
        // Entry 0 of the positions is s itself, which no coordinate moves, so the comparison
        // starts at entry 1. J has one row per coordinate and one column per direction.
        const double dc = sign[c] * (Xp(1 + c) - Xm(1 + c)) / 2e-6;
        EXPECT_NEAR(J(k, c), dc, 1e-7) << "s " << s << " row " << k << " col " << c;
      }
    }
    // ẏ, ż are exact rates: J·u.
    const Vec V = e.getVelocities(q, u, s);
    for (int c = 0; c < 2; ++c) {
      double Ju = 0;
      for (int k = 0; k < 10; ++k) Ju += J(k, c) * u(k);
      EXPECT_NEAR(V(1 + c), Ju, 1e-12);
    }
  }
  // Orientation: the identity at rest, a turn about x with twist alone.
  Vec tw(10);
  // Equal twists at both ends make the angle 0.7 at every point, so the result at the middle does
  // not depend on the interpolation.
  tw(0) = tw(5) = 0.7;
  const talvix::SqrMat3 A0 = e.getOrientation(Vec(10), 0.5 * b.l0), At = e.getOrientation(tw, 0.5 * b.l0);
  const double c = std::cos(0.7), s = std::sin(0.7);
  const double Rx[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(A0(i, k), i == k ? 1 : 0, 1e-15);
      EXPECT_NEAR(At(i, k), Rx[i][k], 1e-15);
    }
}

TEST(BtaElement, RefusalsNameTheOperation) {
  auto ep = Beam().make();
  auto &e = *ep;
  const Vec z(10);
  // The messages are compared as whole strings, including the single colon some have where others
  // have two.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { e.getPosition(z, 0); }, "(FiniteElement1s23BTA::getPosition): not implemented!"},
      {[&] { e.getVelocity(z, z, 0); }, "(FiniteElement1s23BTA::getVelocity): not implemented!"},
      {[&] { e.getAngularVelocity(z, z, 0); }, "(FiniteElement1s23BTA::getAngularVelocity): not implemented!"},
      {[&] { e.computeKineticEnergy(z, z); }, "(FiniteElement1s23BTA:computeKineticEnergy): Not implemented!"},
      {[&] { e.computeGravitationalEnergy(z); }, "(FiniteElement1s23BTA:computeGravitationalEnergy): Not implemented!"},
      {[&] { e.computeElasticEnergy(z); }, "(FiniteElement1s23BTA:computeElasticEnergy): Not implemented!"},
      {[&] { e.setMaterialDamping(1); }, "(FiniteElement1s23BTA:setMaterialDamping): Not implemented!"},
      {[&] { e.setLehrDamping(1); }, "(FiniteElement1s23BTA:setLehrDamping): Not implemented!"},
  };
  for (const auto &c : cases) {
    // A call that returns is recorded as a failure and the loop goes on, so one run reports every
    // operation that no longer refuses.
    try {
      c.first();
      ADD_FAILURE() << c.second << " did not throw";
    } catch (const std::runtime_error &err) {
      EXPECT_EQ(std::string(err.what()), c.second);
    }
  }
}

} // namespace
