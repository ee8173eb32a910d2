// The planar Cosserat elements: forces as the negative gradients of their energies and
// dissipation (central differences), the edge cases of the rest state, rigid rotation,
// curl radius and gravity, and their refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_rotation.h"
#include "modules/flexiblebody/rods/finite_element_1s21_cosserat_translation.h"
#include "testsupport/error_text.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::FiniteElement1s21CosseratRotation;
using JorvakFlexibleBody::FiniteElement1s21CosseratTranslation;
using jorvak_test::errorOf;
using talvix::Vec;

namespace {

const double l0 = 0.1, rho = 7850, A = 1e-4, E = 2.1e11, G = 8.1e10, I1 = 1e-8 / 12;

Vec gravity(double gx, double gy, double gz) { return Vec({gx, gy, gz}); }

Vec random(int n, double scale) {
  std::uniform_real_distribution<double> d(-scale, scale);
  Vec x(n);
  for (int i = 0; i < n; ++i) x(i) = d(jorvak_test::randomEngine());
  return x;
}

// Derivative of f by entry k of x, central differences.
double derivative(const std::function<double(const Vec &)> &f, Vec x, int k, double d) {
  x(k) += d;
  const double p = f(x);
  x(k) -= 2 * d;
  return (p - f(x)) / (2 * d);
}

// The same, the steps d and d/2 extrapolated (Richardson): the error of order d² cancels, so a
// step long enough to keep the rounding of a stiff energy small stays accurate.
double extrapolatedDerivative(const std::function<double(const Vec &)> &f, const Vec &x, int k, double d) {
  return (4 * derivative(f, x, k, d / 2) - derivative(f, x, k, d)) / 3;
}

TEST(PlanarTranslationElement, ForcesAreGradientsOfEnergyAndDissipation) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  FiniteElement1s21CosseratTranslation e(l0, rho, A, E, G, I1, gravity(0.3, -9.81, 5));
  const double c0 = 3e3, c1 = 2e3;
  e.setMaterialDamping(c0, c1);
  // A stretched, sheared and turned segment.
  Vec q = random(5, 1e-3), u = random(5, 1);
  q(2) = 0.4;
  q(3) += l0 * std::cos(0.4);
  q(4) += l0 * std::sin(0.4);
  e.computeh(q, u);
  const Vec h = e.geth();
  auto V = [&](const Vec &x) { return e.computeElasticEnergy(x) + e.computeGravitationalEnergy(x); };
  // The dissipation c0·l0·ε̇² + c1·l0·γ̇² at the state q.
  auto D = [&](const Vec &v) {
    const double c = std::cos(q(2)), s = std::sin(q(2)), dx = v(3) - v(0), dy = v(4) - v(1);
    const double eps = (c * dx + s * dy) / l0, gam = (-s * dx + c * dy) / l0 - v(2);
    return c0 * l0 * eps * eps + c1 * l0 * gam * gam;
  };
  // Steps of 1e-4 and 5e-5, extrapolated: the stiff chord term E·A/l0·(t·Δr − l0) turns the
  // rounding of t·Δr into noise of order 1e-3 N at steps below 1e-6, and at 1e-6 the rounding of
  // an energy of some 400 J still left 2.3e-6 N (one draw in about a thousand past 1e-6).
  for (int k = 0; k < 5; ++k) {
    const double ref = -extrapolatedDerivative(V, q, k, 1e-4) - extrapolatedDerivative(D, u, k, 1e-4);
    EXPECT_NEAR(h(k), ref, 1e-6 * std::max(1.0, std::fabs(ref))) << k;
  }
}

TEST(PlanarTranslationElement, RestRigidRotationAndGravity) {
  FiniteElement1s21CosseratTranslation e(l0, rho, A, E, G, I1, gravity(1, -2, 7));
  e.setMaterialDamping(5, 7);
  const double phi = 0.7, w = 3;
  const Vec q({1, 2, phi, 1 + l0 * std::cos(phi), 2 + l0 * std::sin(phi)});
  // Rigid rotation: Δṙ = l0·φ̇·n.
  const Vec u({0.5, -0.5, w, 0.5 - l0 * w * std::sin(phi), -0.5 + l0 * w * std::cos(phi)});
  e.computeh(q, u);
  const double half = 0.5 * rho * A * l0;
  const double weight[5] = {half, -2 * half, 0, half, -2 * half};
  // Up to the rounding of the unstrained chord, which E·A/l0 magnifies to ~1e-8 N.
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(e.geth()(k), weight[k], 1e-7) << k;
  EXPECT_NEAR(e.computeElasticEnergy(q), 0, 1e-20);
  EXPECT_DOUBLE_EQ(e.computeGravitationalEnergy(q), -half * (1 * (1 + q(3)) - 2 * (2 + q(4))));
  // Mass: zero before initM, then the lumped diagonal; computeM changes nothing.
  EXPECT_EQ(e.getM()(0, 0), 0);
  e.initM();
  e.computeM(q);
  const double diag[5] = {half, half, rho * l0 * I1, half, half};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 5; ++k) EXPECT_EQ(e.getM()(i, k), i == k ? diag[i] : 0);
  EXPECT_DOUBLE_EQ(e.computeKineticEnergy(q, u),
                   0.5 * (half * (u(0) * u(0) + u(1) * u(1) + u(3) * u(3) + u(4) * u(4)) + diag[2] * w * w));
  const Vec &X = e.computeStateTranslation(q, u, l0);
  EXPECT_DOUBLE_EQ(X(0), q(3));
  EXPECT_DOUBLE_EQ(X(7), u(4));
  EXPECT_EQ(X(5), phi);
  EXPECT_EQ(X(11), w);
  for (int i : {2, 3, 4, 8, 9, 10}) EXPECT_EQ(X(i), 0);
}

TEST(PlanarRotationElement, BendingMomentCurlRadiusAndEnergy) {
  FiniteElement1s21CosseratRotation e(l0, E, G, I1);
  const Vec z(4);
  Vec q({0.1, 5, 6, 0.1 + l0 / 2});
  e.computeh(q, z);
  const double m = E * I1 * 0.5;
  const double h[4] = {m, 0, 0, -m};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(e.geth()(k), h[k], 1e-12 * m);
  for (int k : {0, 3}) EXPECT_NEAR(e.geth()(k), -derivative([&](const Vec &x) { return e.computeElasticEnergy(x); }, q, k, 1e-7), 1e-6 * m);
  // Curl radius 2: the angle difference l0/2 is stress-free; tiny radii are ignored.
  e.setCurlRadius(2);
  e.computeh(q, z);
  EXPECT_NEAR(e.geth()(0), 0, 1e-9);
  EXPECT_NEAR(e.computeElasticEnergy(q), 0, 1e-20);
  e.setCurlRadius(0);
  e.setCurlRadius(0.5 * Jorvak::epsroot);
  e.computeh(q, z);
  EXPECT_NEAR(e.geth()(0), 0, 1e-9);
  e.setCurlRadius(-2);
  e.computeh(q, z);
  EXPECT_NEAR(e.geth()(0), E * I1, 1e-9 * E * I1);
}

TEST(PlanarElements, RefusalsNameTheOperation) {
  FiniteElement1s21CosseratTranslation t(l0, rho, A, E, G, I1, gravity(0, 0, 0));
  FiniteElement1s21CosseratRotation r(l0, E, G, I1);
  const Vec z5(5), z4(4);
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { t.computedhdz(z5, z5); }, "(FiniteElement1s21CosseratTranslation::computedhdz): Not implemented"},
      {[&] { t.getPosition(z5, 0); }, "(FiniteElement1s21CosseratTranslation::getPosition): not implemented!"},
      {[&] { t.getOrientation(z5, 0); }, "(FiniteElement1s21CosseratTranslation::getOrientation): not implemented!"},
      {[&] { t.getVelocity(z5, z5, 0); }, "(FiniteElement1s21CosseratTranslation::getVelocity): not implemented!"},
      {[&] { t.getAngularVelocity(z5, z5, 0); }, "(FiniteElement1s21CosseratTranslation::getAngularVelocity): not implemented!"},
      {[&] { t.getJacobianOfMotion(z5, 0); }, "(FiniteElement1s21CosseratTranslation::computeJXqG): not implemented!"},
      {[&] { r.getM(); }, "(FiniteElement1s21CosseratRotation::getM): Not implemented"},
      {[&] { r.computeM(z4); }, "(FiniteElement1s21CosseratRotation::computeM): Not implemented"},
      {[&] { r.computedhdz(z4, z4); }, "(FiniteElement1s21CosseratRotation::computedhdz): Not implemented"},
      {[&] { r.computeKineticEnergy(z4, z4); }, "(FiniteElement1s21CosseratRotation::computeKineticEnergy): Not implemented"},
      {[&] { r.computeGravitationalEnergy(z4); },
       "(FiniteElement1s21CosseratRotation::computeGravitationalEnergy): Not implemented"},
      {[&] { r.getPosition(z4, 0); }, "(FiniteElement1s21CosseratRotation::getPosition): not implemented!"},
      {[&] { r.getOrientation(z4, 0); }, "(FiniteElement1s21CosseratRotation::getOrientation): not implemented!"},
      {[&] { r.getVelocity(z4, z4, 0); }, "(FiniteElement1s21CosseratRotation::getVelocity): not implemented!"},
      {[&] { r.getAngularVelocity(z4, z4, 0); }, "(FiniteElement1s21CosseratRotation::getAngularVelocity): not implemented!"},
      {[&] { r.getJacobianOfMotion(z4, 0); }, "(FiniteElement1s21CosseratRotation::computeJXqG): not implemented!"},
  };
  for (const auto &c : cases) EXPECT_EQ(errorOf(c.first), c.second);
}

} // namespace
