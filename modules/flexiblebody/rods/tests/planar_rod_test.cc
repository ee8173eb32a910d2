// The planar Cosserat ring: its layout and gathering, a stress-free polygon with a curl
// radius, the mass matrix and free fall, the ovalling pair against the thin ring, energy
// over a run, node frames, the setters around initialisation, and its refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/environment.h"
#include "kernel/utils/rotation.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "modules/flexiblebody/rods/tests/rod_system_test.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FlexibleBody1s21Cosserat;
using jorvak_test::errorOf;
using talvix::Vec;
using talvix::Vec3;

namespace {

const double E = 2.1e11, A = 1e-4, rho = 7850, I1 = 1e-8 / 12;

// A ring of length 2π and curl radius 1 whose nodes form a regular polygon of side l0
// (unstrained segments, stress-free nodes). `heavier` scales ρ and I1 alike: EI/(ρA), and so
// the ovalling frequency, stays; the shear of the segments against their rotary inertia
// (√(G·A/(ρ·I1)), 1.1e6 rad/s for steel) slows down by that factor.
FlexibleBody1s21Cosserat *ring(int n, double heavier = 1) {
  auto *b = new FlexibleBody1s21Cosserat("ring", false);
  b->setNumberElements(n);
  b->setLength(2 * M_PI);
  b->setYoungsModulus(E);
  b->setShearModulus(8.1e10);
  b->setCrossSectionArea(A);
  b->setDensity(heavier * rho);
  b->setMomentsInertia(heavier * I1);
  b->setCurlRadius(1);
  const double l0 = 2 * M_PI / n, r = l0 / (2 * std::sin(M_PI / n));
  Vec q0(3 * n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    q0(3 * k) = r * std::cos(a);
    q0(3 * k + 1) = r * std::sin(a);
    q0(3 * k + 2) = a + M_PI / 2 + M_PI / n;  // the chord from node k to node k + 1
  }
  b->setq0(q0);
  return b;
}

using PlanarRodTest = jorvak_test::RodSystemTest;

TEST_F(PlanarRodTest, LayoutAndGatheringOfARingOfThree) {
  auto *b = ring(3);
  auto sys = systemWith(b);
  sys->initialize();
  EXPECT_EQ(b->getqSize(), 9);
  EXPECT_EQ(b->getNumberOfElements(), 3);
  EXPECT_EQ(b->getNumberOfRotationalElements(), 3);
  EXPECT_EQ(b->getNodeNumbers(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(b->getqSizeFull(), 9);
  double sLocal;
  int k;
  const double l0 = 2 * M_PI / 3;
  b->BuildElementTranslation(-0.25 * l0, sLocal, k);
  EXPECT_EQ(k, 2);
  EXPECT_NEAR(sLocal, 0.75 * l0, 1e-12);
  // Equal end angles: the first half segment interpolates from φ_2 − 2π.
  Vec v(9);
  v(2) = v(8) = 0.3;
  EXPECT_NEAR(b->computeAngles(0, v)(2), 0.3 - M_PI, 1e-12);
  EXPECT_NEAR(b->computeAngles(0.5 * l0, v)(2), 0.3, 1e-12);
  EXPECT_EQ(b->getNumberOfElementDOF(), 3);
}

TEST_F(PlanarRodTest, PolygonWithCurlRadiusIsStressFreeAndFallsAtG) {
  Vec3 g;
  g(0) = 1.5;
  g(1) = -9.81;
  auto *b = ring(16);
  auto sys = systemWith(b, g);
  sys->initialize();
  const int n = 16;
  setState(*sys, Vec(sys->evalz0()));
  // Without gravity the ring is in equilibrium: the weight alone in h.
  const Vec h(b->evalh());
  const double l0 = 2 * M_PI / n, m = rho * A * l0;
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(h(3 * k), m * g(0), 1e-6) << k;
    EXPECT_NEAR(h(3 * k + 1), m * g(1), 1e-6) << k;
    EXPECT_NEAR(h(3 * k + 2), 0, 1e-6) << k;
  }
  const talvix::SymMat &M = b->evalM();
  for (int i = 0; i < 3 * n; ++i)
    for (int k = 0; k <= i; ++k) EXPECT_EQ(M(i, k), i != k ? 0 : i % 3 == 2 ? rho * l0 * I1 : m) << i << "," << k;
  const talvix::SymMat &L = b->evalLLM();
  EXPECT_DOUBLE_EQ(L(0, 0), std::sqrt(m));
  EXPECT_DOUBLE_EQ(L(2, 2), std::sqrt(rho * l0 * I1));
  // Free fall: every node at g, the angles unaccelerated.
  const Vec zd(sys->evalzd());
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(zd(3 * n + 3 * k), g(0), 1e-6);
    EXPECT_NEAR(zd(3 * n + 3 * k + 1), g(1), 1e-6);
    // The rounding of the polygon's chords in h (~1e-9 N) over the small rotary inertia.
    EXPECT_NEAR(zd(3 * n + 3 * k + 2), 0, 1e-2);
  }
}

TEST_F(PlanarRodTest, OvallingPairOfTheThinRing) {
  // √(EI/(ρAR⁴))·√(36/5) for R = 1.
  const double closedForm = std::sqrt(E * I1 / (rho * A)) * std::sqrt(36.0 / 5);
  EXPECT_NEAR(closedForm, 40.064, 1e-3);
  const struct {
    int n;
    double omega, tol;
  } cases[] = {{64, closedForm, 0.01 * closedForm}, {32, 39.69, 0.01}};
  for (const auto &c : cases) {
    auto *b = ring(c.n);
    auto sys = systemWith(b);
    sys->initialize();
    const Vec w = frequencies(*sys, *b);
    // Two translations and the rotation are free.
    for (int i = 0; i < 3; ++i) EXPECT_LT(w(i), 1e-2 * closedForm) << c.n;
    EXPECT_NEAR(w(3), c.omega, c.tol) << c.n;
    EXPECT_NEAR(w(4), c.omega, c.tol) << c.n;
  }
}

TEST_F(PlanarRodTest, EnergyIsKeptOverARun) {
  // The steel ring's shear vibrates near 1e6 rad/s: an explicit run of it is kept short. A
  // ring a thousand times heavier in ρ and I1 (the same ovalling, shear near 1e3 rad/s) runs
  // for a second.
  const struct {
    double heavier, end, plotStep;
  } cases[] = {{1, 0.01, 0.001}, {1000, 1, 0.1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.heavier);
    auto *b = ring(16, c.heavier);
    auto sys = systemWith(b);
    // Ovalling: the nodes move out along x and in along y.
    Vec u0(48);
    for (int k = 0; k < 16; ++k) {
      const double a = 2 * M_PI * k / 16;
      u0(3 * k) = 0.05 * std::cos(a);
      u0(3 * k + 1) = -0.05 * std::sin(a);
    }
    b->setu0(u0);
    sys->initialize();
    expectEnergyKept(*sys, *b, c.end, c.plotStep);
  }
}

TEST_F(PlanarRodTest, NodeFramesInATurnedFrameOfReference) {
  auto *b = ring(8);
  Vec3 rR;
  rR(0) = 1;
  rR(2) = -2;
  const talvix::SqrMat3 Q = Jorvak::BasicRotAKIx(0.3) * Jorvak::BasicRotAKIz(0.2);
  auto *R = new Jorvak::FixedRelativeFrame("R", rR, Q);
  auto *f = new JorvakFlexibleBody::NodeFrame("P", 3);
  b->addFrame(f);
  auto sys = systemWith(b);
  sys->addFrame(R);
  b->setFrameOfReference(R);
  sys->initialize();
  Vec z(sys->evalz0());
  for (int i = 24; i < 48; ++i) z(i) = 0.01 * i;
  setState(*sys, z);
  const Vec3 r = f->evalPosition(), v = f->evalVelocity(), om = f->evalAngularVelocity();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r(i), rR(i) + Q(i, 0) * z(9) + Q(i, 1) * z(10), 1e-14);
    EXPECT_NEAR(v(i), Q(i, 0) * z(24 + 9) + Q(i, 1) * z(24 + 10), 1e-14);
    EXPECT_NEAR(om(i), Q(i, 2) * z(24 + 11), 1e-14);
  }
  const talvix::Mat3xV JT = f->evalJacobianOfTranslation(), JR = f->evalJacobianOfRotation();
  for (int r2 = 0; r2 < 3; ++r2) {
    double vt = 0, vr = 0;
    for (int c = 0; c < 24; ++c) {
      vt += JT(r2, c) * z(24 + c);
      vr += JR(r2, c) * z(24 + c);
    }
    EXPECT_NEAR(vt, v(r2), 1e-14);
    EXPECT_NEAR(vr, om(r2), 1e-14);
  }
}

TEST_F(PlanarRodTest, SettersReachTheElementsOnlyAfterInitialisation) {
  auto *b = ring(4);
  b->setMaterialDamping(1, 0);
  // initInfo next to the system's initialisation: one set of elements, not two.
  b->initInfo();
  auto sys = systemWith(b);
  sys->initialize();
  EXPECT_EQ(b->getNumberOfElements(), 4);
  EXPECT_EQ(b->getNumberOfRotationalElements(), 4);
  const double l0 = 2 * M_PI / 4;
  EXPECT_DOUBLE_EQ(b->evalM()(0, 0), rho * A * l0);
  // Node 1 moving along element 0's axis (normal to element 1's on the square): the axial
  // damping n·d0 after the set-up, then 2·n·d0.
  Vec z(sys->evalz0());
  const double phi = z(2);
  z(12 + 3) = std::cos(phi);
  z(12 + 4) = std::sin(phi);
  setState(*sys, z);
  const double h1 = b->evalh()(3) * std::cos(phi) + b->evalh()(4) * std::sin(phi);
  b->setMaterialDamping(2, 0);
  setState(*sys, z);
  const double h2 = b->evalh()(3) * std::cos(phi) + b->evalh()(4) * std::sin(phi);
  EXPECT_NEAR(h1, -2 * 4 * 1 / l0, 1e-6);
  EXPECT_NEAR(h2, 2 * h1, 1e-6);
}

TEST_F(PlanarRodTest, RefusalsNameTheOperation) {
  EXPECT_NE(errorOf([] { FlexibleBody1s21Cosserat("r", false).setNumberElements(0); }).find("numberOfElements must be ≥ 1, not 0"),
            std::string::npos);
  {
    auto sys = systemWith(new FlexibleBody1s21Cosserat("open", true));
    static_cast<FlexibleBody1s21Cosserat *>(sys->getObjects()[0])->setNumberElements(4);
    EXPECT_NE(errorOf([&] { sys->initialize(); }).find("An open planar Cosserat rod is not provided"), std::string::npos);
  }
  auto *b = ring(4);
  auto *f = new JorvakFlexibleBody::Frame1s("f", 0.5);
  b->addFrame(f);
  auto sys = systemWith(b);
  sys->initialize();
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { b->updatePositions(f); }, "(FlexibleBody1s21Cosserat::updatePositions): Not implemented."},
      {[&] { b->updateVelocities(f); }, "(FlexibleBody1s21Cosserat::updateVelocities): Not implemented."},
      {[&] { b->updateAccelerations(f); }, "(FlexibleBody1s21Cosserat::updateAccelerations): Not implemented."},
      {[&] { b->updateAccelerations(0); }, "(FlexibleBody1s21Cosserat::updateAccelerations): Not implemented."},
      {[&] { b->updateJacobians(f, 0); }, "(FlexibleBody1s21Cosserat::updateJacobians): Not implemented."},
      {[&] { b->updateGyroscopicAccelerations(f); },
       "(FlexibleBody1s21Cosserat::updateGyroscopicAccelerations): Not implemented."},
      {[&] { b->updateGyroscopicAccelerations(0); },
       "(FlexibleBody1s21Cosserat::updateGyroscopicAccelerations): Not implemented."},
      {[&] { b->exportPositionVelocity("p", "v", 3, false); }, "To be adapted to new interface..."},
      {[&] { b->importPositionVelocity("p", "v"); }, "To be adapted to new interface..."},
  };
  for (const auto &c : cases) EXPECT_EQ(errorOf(c.first), c.second);
}

} // namespace
