// The spatial beam element: straight elements, the mass matrix against the kinetic energy
// (also without a force evaluation at the same coordinates), forces at rest as the negative
// gradient of the potential, rigid translations, point positions, velocities and the
// Jacobian of motion against difference quotients, the force Jacobians, the settings and the
// refused operations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modules/flexiblebody/rcm/finite_element_1s_33_rcm.h"
#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FiniteElement1s33RCM;
using JorvakFlexibleBody::RevCardan;
using talvix::Vec;

namespace {

constexpr double l0 = 0.5;

std::unique_ptr<FiniteElement1s33RCM> element(double gy = 0, double R1 = 0, double R2 = 0, double d1 = 0, double d2 = 0) {
  Vec g(3);
  g(1) = gy;
  auto e = std::make_unique<FiniteElement1s33RCM>(l0, 1.2, 0.02, 50, 20, 1e-4, 2e-4, 3e-4, g, std::make_shared<RevCardan>());
  e->weights().setGauss(3);
  e->setCurlRadius(R1, R2);
  e->setMaterialDamping(d1, d2);
  return e;
}

// Difference quotients evaluate a fresh element each time: an element warm-started a step
// away stops its bending correction just below the tolerance (1e-10), which a quotient of
// step 1e-6 would amplify to 1e-4.
template <class F>
std::vector<double> fresh(double gy, double R1, double R2, F f) {
  auto e = element(gy, R1, R2, 0.3, 0.2);
  return f(*e);
}

// Straight along the tangent of random node angles, then bent, stretched and twisted a little.
Vec bentState(double amount = 1) {
  const RevCardan angles;
  talvix::Vec3 a;
  for (int k = 0; k < 3; ++k) a(k) = rcm_test::uniform(1);
  const talvix::Vec3 t = angles.computet(a);
  Vec qG(16);
  for (int k = 0; k < 3; ++k) {
    qG(k) = rcm_test::uniform(1);
    qG(10 + k) = qG(k) + l0 * t(k);
    qG(3 + k) = qG(13 + k) = a(k);
  }
  for (int k = 0; k < 16; ++k) qG(k) += amount * (k >= 6 && k <= 9 ? 0.01 * l0 : 0.03) * rcm_test::uniform(1);
  return qG;
}

TEST(SpatialRcmElement, StraightElementAtRest) {
  auto e = element();
  Vec qG = bentState(0);
  e->computeh(qG, Vec(16));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(e->geth()(i), 0, 1e-9) << i;
  EXPECT_NEAR(e->computeElasticEnergy(qG), 0, 1e-15);
  EXPECT_EQ(e->computeKineticEnergy(qG, Vec(16)), 0);
  e->setCurlRadius(2, 0);
  EXPECT_NEAR(e->computeElasticEnergy(qG), 0.5 * 50 * 1e-4 * l0 * 0.25, 1e-12);
  const Vec centre = e->getPositions(qG, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(centre(k), e->transformation().getrS()(k), 1e-15);
    EXPECT_NEAR(centre(3 + k), e->transformation().gettheta()(k), 1e-15);
  }
}

TEST(SpatialRcmElement, MassMatrixGivesTheKineticEnergy) {
  for (bool forcesFirst : {true, false}) {
    auto e = element();
    const Vec qG = bentState(), qGt = rcm_test::randomVector(16, 1);
    if (forcesFirst) e->computeh(qG, qGt);
    // Without a force evaluation at qG the mass matrix is computed from qG alone.
    e->computeM(qG);
    double uMu = 0;
    for (int i = 0; i < 16; ++i)
      for (int k = 0; k < 16; ++k) uMu += qGt(i) * e->getM()(i, k) * qGt(k);
    const double T = e->computeKineticEnergy(qG, qGt);
    EXPECT_NEAR(0.5 * uMu, T, 1e-10 * (1 + T)) << (forcesFirst ? "after computeh" : "alone");
  }
}

TEST(SpatialRcmElement, ForcesAtRestAreTheNegativeGradientOfThePotential) {
  for (int trial = 0; trial < 3; ++trial) {
    // A new element per state: the correction starts from the previous solution, which for an
    // unrelated state may lie nearer another of its roots.
    auto e = element(-9.81, 3, -4);
    const Vec qG = bentState();
    const auto grad = rcm_test::centralJacobian(
        [&](const Vec &x) {
          return fresh(-9.81, 3, -4, [&](FiniteElement1s33RCM &f) {
            return std::vector<double>{f.computeElasticEnergy(x) + f.computeGravitationalEnergy(x)};
          });
        },
        qG);
    e->computeh(qG, Vec(16));
    const double scale = 1 + rcm_test::maxAbs(grad);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(e->geth()(i), -grad[0][i], 1e-6 * scale) << i;
    // A translated element feels the same elastic forces.
    auto f = element(0, 3, -4);
    f->computeh(qG, Vec(16));
    const Vec h0(f->geth());
    Vec moved(qG);
    for (int k = 0; k < 3; ++k) moved(k) += 0.7 * (k + 1), moved(10 + k) += 0.7 * (k + 1);
    f->computeh(moved, Vec(16));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(f->geth()(i), h0(i), 1e-9 * (1 + std::fabs(h0(i)))) << i;
  }
}

TEST(SpatialRcmElement, PointsVelocitiesAndJacobianOfMotion) {
  auto e = element();
  const Vec qG = bentState(), qGt = rcm_test::randomVector(16, 1);
  for (double s : {-0.2, 0.0, 0.15}) {
    const auto D = rcm_test::centralJacobian(
        [&](const Vec &x) { return fresh(0, 0, 0, [&](FiniteElement1s33RCM &f) { return rcm_test::values(f.getPositions(x, s)); }); },
        qG);
    const talvix::Mat J = e->computeJXqG(qG, s);
    for (int k = 0; k < 16; ++k)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(J(k, c), D[c][k], 1e-6) << "s " << s << ", q " << k << ", " << c;
    const auto Dt = rcm_test::centralJacobian(
        [&](const Vec &x) {
          return fresh(0, 0, 0, [&](FiniteElement1s33RCM &f) { return rcm_test::values(f.getPositions(qG + x(0) * qGt, s)); });
        },
        Vec(1));
    const Vec V = e->getVelocities(qG, qGt, s);
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(V(c), Dt[c][0], 1e-6) << "s " << s << ", component " << c;
  }
}

TEST(SpatialRcmElement, ForceJacobiansAgreeWithCentralDifferences) {
  auto e = element(-9.81, 3, -4, 0.3, 0.2);
  const Vec qG = bentState(), qGt = rcm_test::randomVector(16, 1);
  const auto dq = rcm_test::centralJacobian(
      [&](const Vec &x) {
        return fresh(-9.81, 3, -4, [&](FiniteElement1s33RCM &f) {
          f.computeh(x, qGt);
          return rcm_test::values(f.geth());
        });
      },
      qG);
  const auto du = rcm_test::centralJacobian(
      [&](const Vec &x) {
        return fresh(-9.81, 3, -4, [&](FiniteElement1s33RCM &f) {
          f.computeh(qG, x);
          return rcm_test::values(f.geth());
        });
      },
      qGt);
  e->computeh(qG, qGt);
  e->computedhdz(qG, qGt);
  const double sq = 1 + rcm_test::maxAbs(dq), su = 1 + rcm_test::maxAbs(du);
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(e->getdhdq()(i, k), dq[i][k], 1e-5 * sq) << i << ", " << k;
      EXPECT_NEAR(e->getdhdu()(i, k), du[i][k], 1e-5 * su) << i << ", " << k;
    }
}

TEST(SpatialRcmElement, SettingsAndRefusedOperations) {
  auto e = element();
  e->setMaterialDamping(3, 4);
  e->setLehrDamping(0, 0);
  EXPECT_EQ(e->getStrainDamping(), 3);
  EXPECT_EQ(e->getTorsionDamping(), 4);
  e->setLehrDamping(0.1, 0);
  EXPECT_NEAR(e->getStrainDamping(), 3 + 0.1 * 1.2 * 0.02 * l0 * l0 * l0 * std::sqrt(12 * 50 / (l0 * l0 * 1.2)) / 6, 1e-15);
  const Vec q(16);
  EXPECT_EQ(jorvak_test::errorOf([&] { e->getPosition(q, 0); }), "(FiniteElement1s33RCM::getPosition): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { e->getOrientation(q, 0); }),
            "(FiniteElement1s33RCM::getOrientation): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { e->getVelocity(q, q, 0); }), "(FiniteElement1s33RCM::getVelocity): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { e->getAngularVelocity(q, q, 0); }),
            "(FiniteElement1s33RCM::getAngularVelocity): not implemented!");
}

} // namespace
