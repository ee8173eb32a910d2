// The spatial Cosserat rod: layouts of open and closed rods and the initial-value checks, a
// stress-free curled ring falling at g, the block-diagonal mass matrix and its factor, the
// free rod's zero modes and bending pair, energy over a run, node frames in a turned frame of
// reference with the weight turned into it, curl radii and damping reaching every element,
// and the refusals.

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
#include "modules/flexiblebody/rods/flexible_body_1s33_cosserat.h"
#include "modules/flexiblebody/rods/tests/rod_system_test.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FlexibleBody1s33Cosserat;
using jorvak_test::errorOf;
using talvix::Vec;
using talvix::Vec3;

namespace {

const double E = 2.1e11, G = 8.1e10, A = 1e-4, rho = 7850, I = 1e-8 / 12, It = 1e-8 / 6;

// `heavier` scales ρ and the moments alike (bending frequencies stay, the shear against the
// rotary inertia slows down by that factor).
FlexibleBody1s33Cosserat *rod(bool open, int n, double L, double heavier = 1) {
  auto *b = new FlexibleBody1s33Cosserat(open ? "rod" : "ring", open);
  b->setNumberElements(n);
  b->setLength(L);
  b->setYoungsModulus(E);
  b->setShearModulus(G);
  b->setCrossSectionArea(A);
  b->setDensity(heavier * rho);
  b->setMomentsInertia(heavier * I, heavier * I, heavier * It);
  return b;
}

// An open rod along x: nodes at k·l0, all angles zero.
FlexibleBody1s33Cosserat *straightRod(int n, double L, double heavier = 1) {
  auto *b = rod(true, n, L, heavier);
  Vec q0(6 * n + 3);
  for (int k = 0; k <= n; ++k) q0(6 * k) = k * L / n;
  b->setq0(q0);
  return b;
}

// A ring of length 2π in the x–y plane whose nodes form a regular polygon of side l0, curled
// about the binormal with radius 1: stress-free. γ of segment k is its chord's direction.
FlexibleBody1s33Cosserat *curledRing(int n) {
  auto *b = rod(false, n, 2 * M_PI);
  b->setCurlRadius(0, 1);
  const double r = (2 * M_PI / n) / (2 * std::sin(M_PI / n));
  Vec q0(6 * n);
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    q0(6 * k) = r * std::cos(a);
    q0(6 * k + 1) = r * std::sin(a);
    q0(6 * k + 5) = a + M_PI / 2 + M_PI / n;
  }
  b->setq0(q0);
  return b;
}

using SpatialRodTest = jorvak_test::RodSystemTest;

TEST_F(SpatialRodTest, LayoutsOfOpenAndClosedRods) {
  const struct {
    bool open;
    int qSize, rotational;
  } cases[] = {{true, 27, 5}, {false, 24, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.open ? "open" : "closed");
    auto *b = rod(c.open, 4, 1);
    EXPECT_EQ(b->getq0().size(), c.qSize);
    auto sys = systemWith(b);
    sys->initialize();
    EXPECT_EQ(b->getqSize(), c.qSize);
    EXPECT_EQ(b->getuSize(0), c.qSize);
    EXPECT_EQ(b->getNumberOfElements(), 4);
    EXPECT_EQ(b->getNumberOfRotationalElements(), c.rotational);
    EXPECT_EQ(b->getNodeNumbers(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(b->getNumberOfElementDOF(), 6);
    double sLocal;
    int k;
    b->BuildElementTranslation(1.0, sLocal, k);
    EXPECT_EQ(k, c.open ? 3 : 0);
    EXPECT_NEAR(sLocal, c.open ? 0.25 : 0, 1e-15);
    if (!c.open) {
      b->BuildElementTranslation(-0.125, sLocal, k);
      EXPECT_EQ(k, 3);
      EXPECT_NEAR(sLocal, 0.125, 1e-15);
    }
  }
  // Initial values of the wrong size are refused and left as they were.
  for (bool velocities : {false, true}) {
    FlexibleBody1s33Cosserat b("rod", false);
    if (velocities)
      b.setu0(Vec(10));
    else
      b.setq0(Vec(10));
    EXPECT_EQ(errorOf([&] { b.setNumberElements(4); }),
              std::string(velocities ? "Dimension of u0 wrong !" : "Dimension of q0 wrong!") +
                  " 10 values are given, the rod of 4 elements has 24 generalized coordinates.");
    EXPECT_EQ((velocities ? b.getu0() : b.getq0()).size(), 10);
  }
  EXPECT_NE(errorOf([] { FlexibleBody1s33Cosserat("r", true).setNumberElements(0); }).find("numberOfElements must be ≥ 1, not 0"),
            std::string::npos);
}

TEST_F(SpatialRodTest, CurledRingIsStressFreeAndFallsAtG) {
  const int n = 16;
  Vec3 g;
  g(0) = 1.5;
  g(2) = -9.81;
  auto *b = curledRing(n);
  auto sys = systemWith(b, g);
  sys->initialize();
  setState(*sys, Vec(sys->evalz0()));
  const double l0 = 2 * M_PI / n, m = rho * A * l0;
  // The weight alone: the ring's last segment closes on node 0, rotational element 0 a full
  // turn away.
  const Vec h(b->evalh());
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(h(6 * k + i), m * g(i), 1e-6) << k << "," << i;
      EXPECT_NEAR(h(6 * k + 3 + i), 0, 1e-6) << k << "," << i;
    }
  // Block diagonal M: ρ·A·l0 on each position; with β = 0 the angle block is ρ·l0 times
  // diag(I_t, I_n) turned by γ about the binormal, and I_b on γ.
  const talvix::SymMat &M = b->evalM();
  for (int i = 0; i < 6 * n; ++i)
    for (int k = 0; k <= i; ++k) {
      double expected = i == k && i % 6 < 3 ? m : 0;
      if (i / 6 == k / 6 && k % 6 >= 3) {
        const double gamma = b->getq0()(6 * (i / 6) + 5);
        const double c = std::cos(gamma), s = std::sin(gamma);
        const double Theta[3][3] = {{It * c * c + I * s * s, (It - I) * s * c, 0}, {(It - I) * s * c, It * s * s + I * c * c, 0},
                                    {0, 0, I}};
        expected = rho * l0 * Theta[i % 6 - 3][k % 6 - 3];
      }
      EXPECT_NEAR(M(i, k), expected, 1e-15 * m) << i << "," << k;
    }
  const talvix::SymMat &L = b->evalLLM();
  for (int i = 0; i < 6 * n; ++i)
    for (int k = std::max(0, i - 2); k <= i; ++k) {
      double LLt = 0;
      for (int j = 0; j <= k; ++j) LLt += L(i, j) * L(k, j);
      EXPECT_NEAR(LLt, M(i, k), 1e-14 * m) << i << "," << k;
    }
  // Free fall: every node at g, the angles unaccelerated (rounding of the polygon over the
  // small rotary inertia).
  const Vec zd(sys->evalzd());
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(zd(6 * n + 6 * k + i), g(i), 1e-6);
      EXPECT_NEAR(zd(6 * n + 6 * k + 3 + i), 0, 1e-2);
    }
}

TEST_F(SpatialRodTest, FreeRodHasSixZeroModesThenTheBendingPair) {
  // Free–free beam: (4.730)²·√(EI/(ρA·L⁴)) = 334.08 rad/s; the lumped rod approaches it from
  // below.
  const struct {
    int n;
    double omega;
  } cases[] = {{32, 334.05}, {16, 328.7}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    auto *b = straightRod(c.n, 1);
    auto sys = systemWith(b);
    sys->initialize();
    const Vec w = frequencies(*sys, *b);
    for (int i = 0; i < 6; ++i) EXPECT_LT(w(i), 1e-2 * c.omega) << i;
    EXPECT_NEAR(w(6), c.omega, 0.01 * c.omega);
    EXPECT_NEAR(w(7), c.omega, 0.01 * c.omega);
  }
}

TEST_F(SpatialRodTest, EnergyIsKeptOverARun) {
  // Steel's shear against the rotary inertia vibrates near 1e6 rad/s: its explicit run is
  // short. A rod a thousand times heavier in ρ and the moments (the same bending, shear near
  // 1e3 rad/s) runs for a second.
  const struct {
    double heavier, end, plotStep;
  } cases[] = {{1, 2e-4, 1e-4}, {1000, 1, 0.1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.heavier);
    const int n = 8;
    auto *b = straightRod(n, 1, c.heavier);
    // Bending out of the axis, a twist rate and a spin about the axis: the gyroscopic terms
    // take part.
    Vec u0(6 * n + 3);
    for (int k = 0; k <= n; ++k) u0(6 * k + 1) = 0.05 * std::cos(M_PI * k / n);
    for (int k = 0; k < n; ++k) {
      u0(6 * k + 3) = 0.5 + 0.1 * k;
      u0(6 * k + 4) = 0.02 * std::sin(k);
    }
    b->setu0(u0);
    auto sys = systemWith(b);
    sys->initialize();
    expectEnergyKept(*sys, *b, c.end, c.plotStep);
  }
}

TEST_F(SpatialRodTest, NodeFramesAndWeightInATurnedFrameOfReference) {
  auto *b = straightRod(4, 1);
  Vec3 rR;
  rR(0) = 1;
  rR(2) = -2;
  const talvix::SqrMat3 Q = Jorvak::BasicRotAKIx(0.3) * Jorvak::BasicRotAKIz(0.2);
  auto *R = new Jorvak::FixedRelativeFrame("R", rR, Q);
  auto *f = new JorvakFlexibleBody::NodeFrame("P", 2);
  b->addFrame(f);
  Vec3 g;
  g(1) = -9.81;
  g(2) = 2;
  auto sys = systemWith(b, g);
  sys->addFrame(R);
  b->setFrameOfReference(R);
  sys->initialize();
  const int N = b->getqSize();
  Vec z(sys->evalz0());
  // At rest and straight, the rod falls freely: its coordinates, in R, accelerate by A_Rᵀ·g.
  setState(*sys, z);
  const Vec zd(sys->evalzd());
  for (int k = 0; k <= 4; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(zd(N + 6 * k + i), Q(0, i) * g(0) + Q(1, i) * g(1) + Q(2, i) * g(2), 1e-9) << k;
      if (k < 4) {
        EXPECT_NEAR(zd(N + 6 * k + 3 + i), 0, 1e-6) << k;
      }
    }
  for (int i = 0; i < 2 * N; ++i) z(i) += 0.01 * std::sin(1.0 + i);
  setState(*sys, z);
  const int k = 2;
  Vec3 phi, phid;
  for (int i = 0; i < 3; ++i) {
    phi(i) = z(6 * k + 3 + i);
    phid(i) = z(N + 6 * k + 3 + i);
  }
  const talvix::SqrMat3 AK = Q * JorvakFlexibleBody::Cardan()(talvix::VecV(phi), 0);
  const Vec3 r = f->evalPosition(), v = f->evalVelocity(), om = f->evalAngularVelocity();
  const talvix::SqrMat3 &AWK = f->evalOrientation();
  const Vec3 omR = JorvakFlexibleBody::Cardan().computeOmega(phi, phid);
  for (int i = 0; i < 3; ++i) {
    double ri = rR(i), vi = 0, oi = 0;
    for (int c = 0; c < 3; ++c) {
      ri += Q(i, c) * z(6 * k + c);
      vi += Q(i, c) * z(N + 6 * k + c);
      oi += Q(i, c) * omR(c);
      EXPECT_NEAR(AWK(i, c), AK(i, c), 1e-14);
    }
    EXPECT_NEAR(r(i), ri, 1e-14);
    EXPECT_NEAR(v(i), vi, 1e-14);
    EXPECT_NEAR(om(i), oi, 1e-14);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b->getAngles(k)(i), phi(i));
    EXPECT_EQ(b->getDerivativeOfAngles(k)(i), phid(i));
  }
  const talvix::Mat3xV JT = f->evalJacobianOfTranslation(), JR = f->evalJacobianOfRotation();
  for (int r2 = 0; r2 < 3; ++r2) {
    double vt = 0, vr = 0;
    for (int c = 0; c < N; ++c) {
      vt += JT(r2, c) * z(N + c);
      vr += JR(r2, c) * z(N + c);
    }
    EXPECT_NEAR(vt, v(r2), 1e-14);
    EXPECT_NEAR(vr, om(r2), 1e-14);
  }
}

TEST_F(SpatialRodTest, InterpolatedAnglesBlendTheEndsAndTheRingsTurn) {
  const int n = 4;
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    auto *b = open ? straightRod(n, 1) : curledRing(n);
    auto sys = systemWith(b);
    sys->initialize();
    Vec z(sys->evalz0());
    for (int k = 0; k < n; ++k) z(6 * k + 3) = 0.1 * (k + 1);  // α of segment k
    setState(*sys, z);
    const double L = b->getLength(), l0 = L / n;
    const Vec q(z(talvix::RangeV(0, b->getqSize() - 1)));
    // Segment middles give their own triples; between them the mean.
    EXPECT_NEAR(b->computeAngles(1.5 * l0, q)(0), 0.2, 1e-14);
    EXPECT_NEAR(b->computeAngles(2 * l0, q)(0), 0.25, 1e-14);
    // The ends: an open rod's free ends keep the end segments' triples (not r_n read as
    // angles); a ring closes between φ_{n−1} and φ_0 with γ a full turn apart.
    const Vec3 start = b->computeAngles(0, q), end = b->computeAngles(L - 1e-12, q);
    EXPECT_NEAR(start(0), open ? 0.1 : 0.25, 1e-12);
    EXPECT_NEAR(end(0), open ? 0.4 : 0.25, 1e-12);
    if (!open) {
      EXPECT_NEAR(start(2), 0.5 * (q(6 * n - 1) - 2 * M_PI + q(5)), 1e-12);
    }
  }
}

TEST_F(SpatialRodTest, CurlRadiusAndDampingReachEveryElementAfterInitialisation) {
  const int n = 8;
  auto *b = straightRod(n, 1);
  b->setMaterialDamping(1, 0, 0);
  // initInfo next to the system's initialisation: one set of elements, not two.
  b->initInfo();
  auto sys = systemWith(b);
  sys->initialize();
  EXPECT_EQ(b->getNumberOfElements(), n);
  EXPECT_EQ(b->getNumberOfRotationalElements(), n + 1);
  const double l0 = 1.0 / n;
  EXPECT_DOUBLE_EQ(b->evalM()(0, 0), 0.5 * rho * A * l0);
  EXPECT_DOUBLE_EQ(b->evalM()(6, 6), rho * A * l0);
  setState(*sys, Vec(sys->evalz0()));
  EXPECT_NEAR(b->computePotentialEnergy(), 0, 1e-12);
  // Curled about b by 1/R: every one of the n + 1 springs of the straight rod is loaded.
  const double R = 2;
  b->setCurlRadius(0, R);
  sys->resetUpToDate();
  EXPECT_NEAR(b->computePotentialEnergy(), (n + 1) * 0.5 * l0 * E * I / (R * R), 1e-9);
  // The end node pulled along x: the axial damping n·d_t, then twice that.
  Vec z(sys->evalz0());
  const int N = b->getqSize();
  z(N + 6 * n) = 1;
  setState(*sys, z);
  const double h1 = b->evalh()(6 * n);
  b->setMaterialDamping(2, 0, 0);
  setState(*sys, z);
  EXPECT_NEAR(h1, -2 * n * 1 / l0, 1e-6);
  EXPECT_NEAR(b->evalh()(6 * n), 2 * h1, 1e-6);
}

TEST_F(SpatialRodTest, RefusalsNameTheOperation) {
  auto *b = straightRod(4, 1);
  auto *f = new JorvakFlexibleBody::Frame1s("f", 0.5);
  b->addFrame(f);
  auto sys = systemWith(b);
  sys->initialize();
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { b->updatePositions(f); }, "(FlexibleBody1s33Cosserat::updatePositions): Not implemented."},
      {[&] { b->getPosition(0.5); }, "(FlexibleBody1s33Cosserat::updatePositions): Not implemented."},
      {[&] { b->updateVelocities(f); }, "(FlexibleBody1s33Cosserat::updateVelocities): Not implemented."},
      {[&] { b->updateAccelerations(f); }, "(FlexibleBody1s33Cosserat::updateAccelerations): Not implemented."},
      {[&] { b->updateAccelerations(0); }, "(FlexibleBody1s33Cosserat::updateAccelerations): Not implemented."},
      {[&] { b->updateJacobians(f, 0); }, "(FlexibleBody1s33Cosserat::updateJacobians): Not implemented."},
      {[&] { b->updateGyroscopicAccelerations(f); },
       "(FlexibleBody1s33Cosserat::updateGyroscopicAccelerations): Not implemented."},
      {[&] { b->updateGyroscopicAccelerations(0); },
       "(FlexibleBody1s33Cosserat::updateGyroscopicAccelerations): Not implemented."},
      {[&] { b->getPositions(0.5); }, "FlexibleBody1s33Cosserat::getPositions not implemented"},
      {[&] { b->getVelocities(0.5); }, "FlexibleBody1s33Cosserat::getVelocities not implemented"},
      {[&] { b->exportPositionVelocity("p", "v", 3, false); }, "To be adapted to new internal nurbs ..."},
      {[&] { b->importPositionVelocity("p", "v"); }, "To be adapted to new internal nurbs ..."},
      // The rod base's own answer, which both rods override.
      {[&] { b->FlexibleBody1sCosserat::getNumberOfElementDOF(); },
       "(FlexibleBody1sCosserat::getNumberOfElementDOF): Not implemented!"},
  };
  for (const auto &c : cases) EXPECT_EQ(errorOf(c.first), c.second);
  // Without density the lumped masses are 0; without moments the rotary inertia (first met
  // in the factor of the state's mass matrix).
  const struct {
    const char *what;
    double rho, moments;
    std::string text;
  } massless[] = {{"density 0", 0, 1, "the mass block of node 0 is not positive definite"},
                  {"moments 0", rho, 0, "the rotary inertia of segment 0 is not positive definite"}};
  for (const auto &c : massless) {
    auto *r = straightRod(4, 1);
    r->setDensity(c.rho);
    r->setMomentsInertia(c.moments * I, c.moments * I, c.moments * It);
    auto s = systemWith(r);
    const std::string text = errorOf([&] {
      s->initialize();
      s->evalzd();
    });
    EXPECT_NE(text.find("mass matrix not positive definite"), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
  }
}

} // namespace
