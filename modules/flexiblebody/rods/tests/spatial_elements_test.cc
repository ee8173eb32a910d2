// The spatial Cosserat elements: a straight segment at rest and its weight, forces as negative
// gradients of the energies (central differences at random states), damping of rigid
// motions, the rotary inertia and its gyroscopic forces against a SymPy derivation from the
// angular velocity; twist and bend springs in closed form, curl radii, and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_rotation.h"
#include "modules/flexiblebody/rods/finite_element_1s33_cosserat_translation.h"
#include "testsupport/error_text.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using JorvakFlexibleBody::Cardan;
using JorvakFlexibleBody::FiniteElement1s33CosseratRotation;
using JorvakFlexibleBody::FiniteElement1s33CosseratTranslation;
using talvix::Vec;
using talvix::Vec3;

namespace {

// Steel, 1 cm², unequal moments so that no term cancels by symmetry.
struct Segment {
  // The three moments are 1, 1.5 and 2 times 1e-8 / 12, so a mix-up of In, Ib and It in an element
  // changes the numbers the tests compare.
  double l0 = 0.125, rho = 7850, A = 1e-4, E = 2.1e11, G = 8.1e10, In = 1e-8 / 12, Ib = 1.5e-8 / 12, It = 1e-8 / 6;
  // The tests take t and T from this same object, so their expected values rest on the angle
  // convention the elements are given.
  std::shared_ptr<Cardan> angle = std::make_shared<Cardan>();
  FiniteElement1s33CosseratTranslation translation(const Vec &g = Vec(3)) const {
    // The list fills the constructor by position. In, Ib and It are neighbouring doubles, so
    // swapping two of them would still compile and only show up as wrong forces.
    return {l0, rho, A, E, G, In, Ib, It, g, angle};
  }
  // No density, area or gravity goes in: this element is a spring between cross-sections, which is
  // why its mass, kinetic and gravitational operations appear among the refusals below.
  FiniteElement1s33CosseratRotation rotation() const { return {l0, E, G, In, Ib, It, angle}; }
};

// Entries are drawn one by one from the common engine, so adding or reordering calls in a test
// changes the values a given seed leads to.
Vec randomVec(int n, double scale) {
  std::uniform_real_distribution<double> d(-scale, scale);
  Vec x(n);
  for (int i = 0; i < n; ++i) x(i) = d(jorvak_test::randomEngine());
  return x;
}

Vec3 triple(const Vec &v, int first) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r(i) = v(first + i);
  return r;
}

// A straight, unstrained segment of length l0 with the cross-section angles phi.
Vec straight(const Segment &s, const Vec3 &phi) {
  // Layout of the translation element's coordinates: 0 … 2 the first node, 3 … 5 the angles, 6 … 8
  // the second node. The first node sits at (0.3, 0.6, 0.9), away from the origin, so that the
  // weight's energy does not vanish by accident.
  Vec q(9);
  const Vec3 t = s.angle->computet(phi);
  for (int i = 0; i < 3; ++i) {
    q(i) = 0.3 * (i + 1);
    q(3 + i) = phi(i);
    q(6 + i) = q(i) + s.l0 * t(i);
  }
  return q;
}

// −∂V/∂q by central differences.
Vec negativeGradient(const std::function<double(const Vec &)> &V, const Vec &q, double step) {
  Vec g(q.size());
  for (int i = 0; i < q.size(); ++i) {
    // Both copies start again from q, so only entry i is shifted; a q of nine entries costs
    // eighteen evaluations of V.
    Vec p = q, m = q;
    p(i) += step;
    m(i) -= step;
    g(i) = -(V(p) - V(m)) / (2 * step);
  }
  return g;
}

double maxAbs(const Vec &v) {
  double m = 0;
  for (int i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v(i)));
  return m;
}

void expectRefusals(const std::vector<std::pair<std::function<void()>, std::string>> &cases) {
  // The whole message has to match, down to the closing exclamation mark that some of the texts
  // carry and others do not.
  for (const auto &c : cases) EXPECT_EQ(jorvak_test::errorOf(c.first), c.second);
}

TEST(SpatialTranslationElement, StraightSegmentAtRestCarriesOnlyItsWeight) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Segment s;
  Vec g(3);
  g(0) = 1.5;
  g(2) = -9.81;
  const Vec3 phi = triple(randomVec(3, 1.2), 0);
  // The angles stay within ±1.2, below π/2, which keeps cos β at 0.36 or more. The zero velocities
  // leave neither damping nor gyroscopic forces in h.
  const Vec q = straight(s, phi), u(9);
  auto free = s.translation(), heavy = s.translation(g);
  free.computeh(q, u);
  heavy.computeh(q, u);
  // Half the segment's mass, 0.5 · 7850 · 1e-4 · 0.125 = 0.0490625 kg, goes to each end node; with
  // g(2) = −9.81 each node carries about −0.481 N.
  const double half = 0.5 * s.rho * s.A * s.l0;
  // Rounding of t·Δr − l0 against E·A/l0 ≈ 1.7e8 N/m.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(free.geth()(i), 0, 1e-6) << i;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(heavy.geth()(i), half * g(i), 1e-6);
    EXPECT_NEAR(heavy.geth()(6 + i), half * g(i), 1e-6);
    EXPECT_NEAR(heavy.geth()(3 + i), 0, 1e-6);
  }
  EXPECT_NEAR(free.computeElasticEnergy(q), 0, 1e-12);
  EXPECT_EQ(free.computeKineticEnergy(q, u), 0);
  double rg = 0;
  for (int i = 0; i < 3; ++i) rg += g(i) * (q(i) + q(6 + i));
  // The two half masses sit at the nodes, so the energy is −half · g · (r_0 + r_1), zero for nodes
  // at the origin and falling as they move along g.
  EXPECT_DOUBLE_EQ(heavy.computeGravitationalEnergy(q), -half * rg);

  // Lumped masses, the angle block ρ·l0·Θ, nothing coupling them; the diagonal of the nodes
  // only through initM.
  heavy.computeM(q);
  EXPECT_EQ(heavy.getM()(0, 0), 0);
  heavy.initM();
  heavy.computeM(q);
  // The inertia takes only β and γ. The first angle has no influence on it, which the rotary
  // inertia test checks again through the kinetic energy.
  const talvix::SymMat3 Theta = heavy.rotaryInertia(phi(1), phi(2));
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k <= i; ++k) {
      const bool angles = i >= 3 && i < 6 && k >= 3 && k < 6;
      // The angle block is chosen first, so i == k gives the nodal mass only outside it: M(4, 3)
      // is compared with ρ·l0·Θ(1, 0), M(6, 6) with half and M(6, 3) with 0.
      const double expected = angles ? s.rho * s.l0 * Theta(i - 3, k - 3) : i == k ? half : 0;
      EXPECT_DOUBLE_EQ(heavy.getM()(i, k), expected) << i << "," << k;
    }

  // The point state runs along the chord; angles and rates are the segment's.
  Vec uu = randomVec(9, 1);
  // The state has twelve entries: position, angles, velocity and angle rates, three each. Arc
  // lengths 0 and l0 must give back the two nodes.
  const Vec X0(heavy.computeStateTranslation(q, uu, 0)), X1(heavy.computeStateTranslation(q, uu, s.l0));
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(X0(i), q(i));
    EXPECT_NEAR(X1(i), q(6 + i), 1e-15);
    EXPECT_DOUBLE_EQ(X0(6 + i), uu(i));
    EXPECT_NEAR(X1(6 + i), uu(6 + i), 1e-15);
    // Exact equality holds because the angles and their rates are constant over the segment, while
    // the position and velocity at l0 are interpolated and may round.
    EXPECT_EQ(X1(3 + i), q(3 + i));
    EXPECT_EQ(X1(9 + i), uu(3 + i));
  }
}

TEST(SpatialTranslationElement, StiffnessAndWeightAreNegativeGradientsOfTheEnergies) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Segment s;
  Vec g(3);
  g(1) = -9.81;
  auto e = s.translation(g);
  // Strained: nodes moved by up to a millimetre, angles anywhere away from cos β = 0.
  Vec q = straight(s, triple(randomVec(3, 1.2), 0));
  const Vec dq = randomVec(9, 1e-3);
  // Only the nodes are shifted. The chord then no longer matches t and l0, so the segment is
  // stretched and sheared against its unchanged angles.
  for (int i : {0, 1, 2, 6, 7, 8}) q(i) += dq(i);
  // Zero velocities keep h to the forces that have a potential; a gyroscopic or damping part would
  // have no counterpart in the gradient.
  e.computeh(q, Vec(9));
  const Vec expected = negativeGradient(
      [&](const Vec &x) { return e.computeElasticEnergy(x) + e.computeGravitationalEnergy(x); }, q, 1e-7);
  // The bound is relative to the largest entry, since the difference quotient's error follows the
  // size of the energy and small entries could not meet a bound of their own.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(e.geth()(i), expected(i), 1e-6 * maxAbs(expected)) << i;
}

TEST(SpatialTranslationElement, DampingSparesRigidMotionAndResistsStretching) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Segment s;
  // Two equal elements, one of them damped: the difference of their h is the damping alone,
  // whatever stiffness and gyroscopic forces the state brings.
  auto damped = s.translation(), plain = s.translation();
  damped.setMaterialDamping(3, 2, 1);
  const Vec3 phi = triple(randomVec(3, 1.2), 0);
  const Vec q = straight(s, phi);
  // A rigid motion: a translation v and a turn ω, with φ̇ = T⁻¹·ω.
  const Vec3 v = triple(randomVec(3, 1), 0), w = triple(randomVec(3, 2), 0);
  const talvix::SqrMat3 T = s.angle->computeT(phi);
  talvix::SqrMat Tm(3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) Tm(i, k) = T(i, k);
  // T can be inverted only while cos β ≠ 0, which the range of ±1.2 for the angles ensures.
  const talvix::SqrMat Ti = talvix::inv(Tm);
  Vec u(9);
  const Vec3 t = s.angle->computet(phi);
  for (int i = 0; i < 3; ++i) {
    u(i) = v(i);
    // The second node moves with v + ω × (l0·t). The cyclic indices spell out the cross product:
    // for i = 0 it is w(1)·t(2) − w(2)·t(1).
    u(6 + i) = v(i) + s.l0 * (w((i + 1) % 3) * t((i + 2) % 3) - w((i + 2) % 3) * t((i + 1) % 3));
    u(3 + i) = Ti(i, 0) * w(0) + Ti(i, 1) * w(1) + Ti(i, 2) * w(2);
  }
  damped.computeh(q, u);
  plain.computeh(q, u);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(damped.geth()(i), plain.geth()(i), 1e-9) << "rigid motion " << i;

  // Stretching along t alone: the axial damper pulls the nodes together.
  FiniteElement1s33CosseratTranslation axial = s.translation();
  axial.setMaterialDamping(3, 0, 0);
  Vec stretch(9);
  // The first node and the angles rest while the second node leaves at 0.2 m/s along t, so the
  // length grows at 0.2 m/s without shear or turning.
  for (int i = 0; i < 3; ++i) stretch(6 + i) = 0.2 * t(i);
  axial.computeh(q, stretch);
  plain.computeh(q, stretch);
  // With the damping 3 and l0 = 0.125 this is 2 · 3 · 0.2 / 0.125 = 9.6 N, along +t on the first
  // node and −t on the second, so the pair adds no net force.
  const double f = 2 * 3 * 0.2 / s.l0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(axial.geth()(i) - plain.geth()(i), f * t(i), 1e-12);
    EXPECT_NEAR(axial.geth()(6 + i) - plain.geth()(6 + i), -f * t(i), 1e-12);
    EXPECT_NEAR(axial.geth()(3 + i) - plain.geth()(3 + i), 0, 1e-12);
  }
}

TEST(SpatialTranslationElement, RotaryInertiaFollowsTheAngularVelocity) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  // No stiffness, no weight: h(3 … 5) is the gyroscopic force alone.
  Segment s;
  // This has to come before translation(), which hands the moduli to the element.
  s.E = s.G = 0;
  auto e = s.translation();
  e.initM();
  const Vec x = randomVec(6, 1.2);
  Vec q(9), u(9);
  for (int i = 0; i < 3; ++i) {
    q(3 + i) = x(i);
    u(3 + i) = 2 * x(3 + i);
  }
  std::vector<std::string> args;
  char text[40];
  // The script gets its arguments by position, with It ahead of In and Ib, unlike the element's
  // constructor. Seventeen significant digits carry each double over unchanged.
  for (double v : {s.rho, s.l0, s.It, s.In, s.Ib, q(3), q(4), q(5), u(3), u(4), u(5)}) {
    std::snprintf(text, sizeof text, "%.17g", v);
    args.push_back(text);
  }
  const auto lines = jorvak_test::pythonLines(SPATIAL_ROTARY_INERTIA_SCRIPT, args);
  // One line each for the angle block of M by rows, the kinetic energy, the gyroscopic forces, and
  // ∂T/∂β with ∂T/∂γ. The assertion stops the test before a missing line would be indexed.
  ASSERT_EQ(lines.size(), 4u);
  e.computeM(q);
  e.computeh(q, u);
  const double Mscale = s.rho * s.l0 * s.Ib;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(e.getM()(3 + i, 3 + k), std::stod(lines[0][3 * i + k]), 1e-12 * Mscale) << i << "," << k;
  const double T = std::stod(lines[1][0]);
  EXPECT_NEAR(e.computeKineticEnergy(q, u), T, 1e-12 * T);
  double gmax = 0;
  for (int i = 0; i < 3; ++i) gmax = std::max(gmax, std::fabs(std::stod(lines[2][i])));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.geth()(3 + i), std::stod(lines[2][i]), 1e-10 * gmax) << i;
  // ∂T/∂β and ∂T/∂γ of the energy itself (∂T/∂α = 0).
  auto energyAt = [&](int i, double d) {
    // Only the angle is shifted and the rates in u stay fixed, which makes the quotient below the
    // partial derivative of T.
    Vec p = q;
    p(3 + i) += d;
    return e.computeKineticEnergy(p, u);
  };
  for (int i = 1; i < 3; ++i) {
    const double dT = (energyAt(i, 1e-6) - energyAt(i, -1e-6)) / 2e-6;
    EXPECT_NEAR(dT, std::stod(lines[3][i - 1]), 1e-7 * std::fabs(T)) << "∂T/∂φ_" << i;
  }
  EXPECT_NEAR(energyAt(0, 1e-3), energyAt(0, -1e-3), 1e-15 * T);
  // With no stiffness, weight or nodal velocity, nothing may reach the nodes, not even as
  // rounding.
  for (int i : {0, 1, 2, 6, 7, 8}) EXPECT_EQ(e.geth()(i), 0);
}

TEST(SpatialTranslationElement, RefusalsNameTheOperation) {
  auto e = Segment().translation();
  const Vec z(9);
  // The texts are matched as thrown: the get… calls report the compute… names, and
  // computeJacobianOfMotion reports computeJXqG.
  expectRefusals({
      {[&] { e.computedhdz(z, z); }, "(FiniteElement1s33CosseratTranslation::computedhdz): Not implemented"},
      {[&] { e.getPosition(z, 0); }, "(FiniteElement1s33CosseratTranslation::computePosition): Not implemented!"},
      {[&] { e.getOrientation(z, 0); }, "(FiniteElement1s33CosseratTranslation::computeOrientation): Not implemented!"},
      {[&] { e.getVelocity(z, z, 0); }, "(FiniteElement1s33CosseratTranslation::computeVelocity): Not implemented!"},
      {[&] { e.getAngularVelocity(z, z, 0); },
       "(FiniteElement1s33CosseratTranslation::computeAngularVelocity): Not implemented!"},
      {[&] { e.computeJXqG(z, 0); }, "(FiniteElement1s33CosseratTranslation::computeJXqG): Not implemented!"},
      {[&] { e.computeJacobianOfMotion(z, 0); }, "(FiniteElement1s33CosseratTranslation::computeJXqG): Not implemented!"},
  });
}

TEST(SpatialRotationElement, TwistAndBendsInClosedForm) {
  const Segment s;
  const double d = 0.01;
  struct Case {
    const char *what;
    int angle;       // entry of φ_b set to δ
    double moment;   // the spring's moment m
    double energy;
  };
  // With δ = 0.01 the twist gives 135 · 0.01 / 0.125 = 10.8 N·m and 0.054 J, the bend 262.5 · 0.01
  // / 0.125 = 21 N·m and 0.105 J.
  const Case cases[] = {
      {"twist", 0, s.G * s.It * d / s.l0, s.G * s.It * d * d / (2 * s.l0)},
      {"bend about b", 2, s.E * s.Ib * d / s.l0, s.E * s.Ib * d * d / (2 * s.l0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto e = s.rotation();
    Vec q(9);
    // Here the layout is angles, node, angles: 0 … 2 is φ_a, 3 … 5 the node between the two
    // segments and 6 … 8 is φ_b.
    q(6 + c.angle) = d;
    e.computeh(q, randomVec(9, 1));  // u plays no part
    Vec expected(9);
    // The spring turns φ_a towards φ_b and φ_b back, with equal and opposite moments; the node's
    // entries stay zero.
    expected(c.angle) = c.moment;
    expected(6 + c.angle) = -c.moment;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(e.geth()(i), expected(i), 1e-12 * c.moment) << i;
    EXPECT_NEAR(e.computeElasticEnergy(q), c.energy, 1e-12 * c.energy);
    // Curled by the same amount, the bend is stress-free; then straight triples are loaded.
    if (c.angle == 2) {
      // The radius 0.125 / 0.01 = 12.5 bends the relaxed element by l0 / R = δ. The 0 for the
      // other radius means no curl there, not an infinitely tight one.
      e.setCurlRadius(0, s.l0 / d);
      e.computeh(q, Vec(9));
      EXPECT_LT(maxAbs(e.geth()), 1e-12 * c.moment);
      EXPECT_NEAR(e.computeElasticEnergy(q), 0, 1e-15);
      // The straight state is now δ away from the relaxed one on the other side: the energy is the
      // same as before, and the moment below changes its sign.
      EXPECT_NEAR(e.computeElasticEnergy(Vec(9)), c.energy, 1e-12 * c.energy);
      e.computeh(Vec(9), Vec(9));
      EXPECT_NEAR(e.geth()(2), -c.moment, 1e-12 * c.moment);
    }
  }
}

TEST(SpatialRotationElement, ForcesAreTheNegativeGradientOfTheEnergy) {
  SCOPED_TRACE("seed " + std::to_string(jorvak_test::testSeed()));
  const Segment s;
  auto e = s.rotation();
  // Two different radii of opposite sign bring both curl offsets, and their signs, into the
  // comparison with the gradient.
  e.setCurlRadius(2.0, -3.0);
  const Vec a = randomVec(3, 1.2), da = randomVec(3, 0.05), r = randomVec(3, 1);
  Vec q(9);
  for (int i = 0; i < 3; ++i) {
    q(i) = a(i);
    // The node gets arbitrary values because neither the energy nor the forces may depend on it;
    // the exact zeros checked below confirm this.
    q(3 + i) = r(i);
    q(6 + i) = a(i) + da(i);
  }
  e.computeh(q, Vec(9));
  const Vec expected = negativeGradient([&](const Vec &x) { return e.computeElasticEnergy(x); }, q, 1e-7);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(e.geth()(i), expected(i), 1e-6 * maxAbs(expected)) << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(e.geth()(i), 0);
  // Equal triples without offsets: no load whatever the triples.
  auto straight = s.rotation();
  // φ_b becomes φ_a while the triple stays turned at random, so any load left would come from the
  // absolute angles instead of their difference. A new element is used because e keeps its curl.
  for (int i = 0; i < 3; ++i) q(6 + i) = q(i);
  straight.computeh(q, Vec(9));
  EXPECT_LT(maxAbs(straight.geth()), 1e-12);
  EXPECT_EQ(straight.computeElasticEnergy(q), 0);
}

TEST(SpatialRotationElement, RefusalsNameTheOperation) {
  auto e = Segment().rotation();
  const Vec z(9);
  // Mass, energy of motion and weight are refused along with the point kinematics. Here the get…
  // calls report their own names, but computeJacobianOfMotion again reports computeJXqG.
  expectRefusals({
      {[&] { e.getM(); }, "(FiniteElement1s33CosseratRotation::getM): Not implemented"},
      {[&] { e.computeM(z); }, "(FiniteElement1s33CosseratRotation::computeM): Not implemented"},
      {[&] { e.computedhdz(z, z); }, "(FiniteElement1s33CosseratRotation::computedhdz): Not implemented"},
      {[&] { e.computeKineticEnergy(z, z); }, "(FiniteElement1s33CosseratRotation::computeKineticEnergy): Not implemented"},
      {[&] { e.computeGravitationalEnergy(z); },
       "(FiniteElement1s33CosseratRotation::computeGravitationalEnergy): Not implemented"},
      {[&] { e.getPosition(z, 0); }, "(FiniteElement1s33CosseratRotation::getPosition): Not implemented!"},
      {[&] { e.getOrientation(z, 0); }, "(FiniteElement1s33CosseratRotation::getOrientation): Not implemented!"},
      {[&] { e.getVelocity(z, z, 0); }, "(FiniteElement1s33CosseratRotation::getVelocity): Not implemented!"},
      {[&] { e.getAngularVelocity(z, z, 0); }, "(FiniteElement1s33CosseratRotation::getAngularVelocity): Not implemented!"},
      {[&] { e.computeJacobianOfMotion(z, 0); }, "(FiniteElement1s33CosseratRotation::computeJXqG): Not implemented!"},
  });
}

} // namespace
