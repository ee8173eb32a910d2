// The planar beam element: local coordinates of small fixtures, the mass-matrix anchors, the
// forces of straight elements in closed form, the derivatives (J, J̇, point Jacobians, force
// Jacobians) against central differences at random states, forces as gradients of the
// energies, rigid motions, damping settings and the refused operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "modules/flexiblebody/rcm/finite_element_1s_21_rcm.h"
#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FiniteElement1s21RCM;
using rcm_test::centralJacobian;
using rcm_test::values;
using talvix::Vec;

namespace {

// Exercises a single FiniteElement1s21RCM: small fixtures build coordinates q and velocities u,
// the element is evaluated, and its results are read back and compared. The global order is x, y
// and angle of the left node, the two bends, then x, y and angle of the right node. Results are
// kept in the element, so computeh, computedhdz or computeM has to run for a state before the
// matching getter is read. Difference quotients show that functions and derivatives fit together,
// while the closed forms fix their absolute size and sign.
constexpr double pi = M_PI;

// The third entry is not written: the tests rely on Vec(n) starting at zero, just as they use
// Vec(8) for a state at rest.
Vec gravity(double gx, double gy) {
  Vec g(3);
  g(0) = gx;
  g(1) = gy;
  return g;
}

// Reads v[0] to v[7] without a check, so the list must hold at least eight values; further ones
// are ignored.
Vec vec8(std::vector<double> v) {
  Vec r(8);
  for (int i = 0; i < 8; ++i) r(i) = v[i];
  return r;
}

// The straight element along x: x1 = −(1+e)·l0/2, x2 = (1+e)·l0/2, all else 0.
Vec straight(double l0, double e = 0) { return vec8({-(1 + e) * l0 / 2, 0, 0, 0, 0, (1 + e) * l0 / 2, 0, 0}); }

// A random bent, stretched and moved element (|phi1 − phi2| well below π).
Vec randomState(double l0) {
  // a is the direction of the chord between the nodes and b its relative stretch, so the chord
  // length stays between 0.7·l0 and 1.3·l0.
  const double a = rcm_test::uniform(pi), b = 0.3 * rcm_test::uniform(1);
  Vec q(8);
  q(0) = rcm_test::uniform(1);
  q(1) = rcm_test::uniform(1);
  // Both node angles lie within 0.4 of the chord direction, here and in q(7), so they differ by at
  // most 0.8.
  q(2) = a + rcm_test::uniform(0.4);
  // The bends scale with l0 and stay within a tenth of it, which keeps the shape moderate for
  // whatever length a test chooses.
  q(3) = 0.1 * l0 * rcm_test::uniform(1);
  q(4) = 0.1 * l0 * rcm_test::uniform(1);
  // The right node is placed from the left one along the chord; independent random positions could
  // give an arbitrarily short or long element.
  q(5) = q(0) + l0 * (1 + b) * std::cos(a);
  q(6) = q(1) + l0 * (1 + b) * std::sin(a);
  q(7) = a + rcm_test::uniform(0.4);
  return q;
}

// A holds the reference by rows, B the tested matrix flattened row by row as values() does it. For
// an 8×3 matrix entry (2, 1) is B[2·3 + 1] = B[7]. A needs at least one row, since its width is
// read from A[0].
void expectNear(const std::vector<std::vector<double>> &A, const std::vector<double> &B, double tol,
                const std::string &what) {
  const int n = static_cast<int>(A[0].size());
  for (size_t i = 0; i < A.size(); ++i)
    for (int k = 0; k < n; ++k) EXPECT_NEAR(B[i * n + k], A[i][k], tol) << what << " (" << i << ", " << k << ")";
}

// centralJacobian puts the function's components in rows and the coordinates in columns, while
// JGeneralized has a row per coordinate. A 3×8 quotient has to become 8×3 before expectNear can
// compare the two. A must not be empty.
std::vector<std::vector<double>> transposed(const std::vector<std::vector<double>> &A) {
  std::vector<std::vector<double>> T(A[0].size(), std::vector<double>(A.size()));
  for (size_t i = 0; i < A.size(); ++i)
    for (size_t k = 0; k < A[0].size(); ++k) T[k][i] = A[i][k];
  return T;
}

TEST(PlanarRcmElement, LocalCoordinatesOfStraightElements) {
  const double l0 = 0.8, d = 1e-3;
  FiniteElement1s21RCM el(l0, 1, 1, 1, gravity(0, 0));
  Vec qL(8);
  el.BuildqLocal(straight(l0), qL);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(qL(i), 0, 1e-15) << i;

  Vec q = straight(l0);
  // Lifting the left bend alone makes the response of the local coordinates to this one entry
  // visible.
  q(3) = d;
  el.BuildqLocal(q, qL);
  // With l0 = 0.8 and d = 0.001 the displacements are 8·d/9 ≈ 0.000889 and the tilts ±4·d/l0 =
  // ±0.005. The tilts in entries 5 and 7 cancel, as they must while both node angles are zero.
  const std::vector<double> expected = {0, 8 * d / 9, -4 * d / l0, 0, 8 * d / 9, -4 * d / l0, 8 * d / 9, 4 * d / l0};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(qL(i), expected[i], 1e-15) << i;
  // bendLeft is the lift of the quarter point of a straight element.
  EXPECT_NEAR(el.getPositions(q, -l0 / 4)(1), d, 1e-15);
}

TEST(PlanarRcmElement, EndsReproduceTheNodesAndTiltsAddUp) {
  const double l0 = 0.7;
  FiniteElement1s21RCM el(l0, 1, 1, 1, gravity(0, 0));
  for (int trial = 0; trial < 5; ++trial) {
    const Vec q = randomState(l0);
    // The position parameter is counted from the element's centre, so the nodes lie at −l0/2 and
    // l0/2. The third component of a position is the angle, hence the loop over three entries
    // covers the node angles too.
    const talvix::Vec3 left = el.getPositions(q, -l0 / 2), right = el.getPositions(q, l0 / 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(left(k), q(k), 1e-13) << k;
      EXPECT_NEAR(right(k), q(5 + k), 1e-13) << k;
    }
    Vec qL(8);
    el.BuildqLocal(q, qL);
    // Entries 5 and 7 are the tilts of the two halves; together they make up the whole turn from
    // the left to the right node, whatever the chord direction.
    EXPECT_NEAR(qL(5) + qL(7), q(7) - q(2), 1e-13);
    const talvix::Vec3 centre = el.getPositions(q, 0);
    // The first three local coordinates are the position and angle of the centre, so s = 0 has to
    // return them unchanged.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre(k), qL(k), 1e-13);
  }
}

TEST(PlanarRcmElement, LocalMassMatrixAnchors) {
  // The stretch e is not zero, so that the anchors also check how the entries depend on it: (phiC,
  // aL) is 3·2.5·1.01·0.36/40 = 0.068175 instead of 0.0675 without stretch.
  const double l0 = 0.6, rA = 2.5, e = 0.01;
  FiniteElement1s21RCM el(l0, rA, 1, 1, gravity(0, 0));
  el.computeM(straight(l0, e));
  const talvix::SymMat &ML = el.getMLocal();
  // The enumerators are the positions of the local coordinates in qL, so their order must not be
  // changed.
  enum { xC, yC, phiC, eps, aL, bL, aR, bR };
  struct Anchor {
    int i, k;
    double value;
  };
  // Equal factors for the two halves cancel in the last anchor, which therefore expects no
  // coupling between xC and eps.
  const double cL = 1, cR = 1;
  const std::vector<Anchor> anchors = {
      {xC, xC, rA * l0},
      {yC, yC, rA * l0},
      {xC, yC, 0},
      {eps, aL, 0},
      {eps, aR, 0},
      {eps, eps, rA * l0 * l0 * l0 / 12},
      {aL, aL, 197 * rA * l0 / 1260},
      {aR, aR, 197 * rA * l0 / 1260},
      {aL, aR, 17 * rA * l0 / 1260},
      {phiC, aL, 3 * rA * (1 + e) * l0 * l0 / 40},
      {phiC, aR, -3 * rA * (1 + e) * l0 * l0 / 40},
      {aL, bL, -(1596 * e + 1397) * rA * l0 * l0 / 20160},
      {aR, bR, -(1596 * e + 1397) * rA * l0 * l0 / 20160},
      {aL, bR, -(84 * e + 107) * rA * l0 * l0 / 20160},
      {aR, bL, -(84 * e + 107) * rA * l0 * l0 / 20160},
      {bL, bR, (3 * e + 2) * rA * l0 * l0 * l0 / 960},
      {xC, eps, rA * l0 * l0 * (cR - cL) / 8},
  };
  for (const Anchor &a : anchors) EXPECT_NEAR(ML(a.i, a.k), a.value, 1e-14) << a.i << ", " << a.k;
}

// Straight elements at rest, in closed form: weight, curl, stretch, damping, rigid turn.
TEST(PlanarRcmElement, ForcesOfStraightElements) {
  const double l0 = 0.9, rA = 1.7, EA = 30, EI = 2, g = 9.81, k0 = 0.4, e0 = 0.02, d = 0.3, v = 0.2, W = 1.3;
  struct Case {
    std::string name;
    Vec gravity, q, u;
    // curl is a radius, not a curvature; zero in either field means that the setting is left
    // alone.
    double curl, damping;
    // The expected forces of the weight cases are written per unit of rA·g, those of the other
    // cases in full.
    std::vector<double> h;
  };
  const Vec rest(8);
  const double l2 = l0 * l0;
  // Forces are those acting on the coordinates: a stretch of 0.02 with EA = 30 pulls the left node
  // by +0.6 and the right one by −0.6. The rigid turn gives the nodes y velocities of ∓W·l0/2 =
  // ∓0.585 about the centre and must leave no force.
  const std::vector<Case> cases = {
      {"weight along -y", gravity(0, -g), straight(l0), rest, 0, 0,
       {0, -l0 / 2, -61 * l2 / 540, -64 * l0 / 135, -64 * l0 / 135, 0, -l0 / 2, 61 * l2 / 540}},
      {"weight along -x", gravity(-g, 0), straight(l0), rest, 0, 0, {-l0 / 2, 0, 0, 0, 0, -l0 / 2, 0, 0}},
      {"curl", gravity(0, 0), straight(l0), rest, 1 / k0, 0, {0, 0, -EI * k0, 0, 0, 0, 0, EI * k0}},
      {"stretch", gravity(0, 0), straight(l0, e0), rest, 0, 0, {EA * e0, 0, 0, 0, 0, -EA * e0, 0, 0}},
      {"axial damping", gravity(0, 0), straight(l0), vec8({-v, 0, 0, 0, 0, v, 0, 0}), 0, d,
       {2 * d * v / l2, 0, 0, 0, 0, -2 * d * v / l2, 0, 0}},
      {"rigid turn", gravity(0, 0), straight(l0), vec8({0, -W * l0 / 2, W, 0, 0, 0, W * l0 / 2, W}), 0, 0,
       {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    FiniteElement1s21RCM el(l0, rA, EA, EI, c.gravity);
    // The guard is needed because setCurlRadius refuses a radius of zero with an error.
    if (c.curl) el.setCurlRadius(c.curl);
    if (c.damping) el.setMaterialDamping(c.damping);
    el.computeh(c.q, c.u);
    // rA·g is 16.677, so each node of the y case carries −0.45·16.677 ≈ −7.505 and both together
    // the whole weight of 15.009. The test on the name matches its beginning, so renaming a weight
    // case changes its scale.
    const double scale = c.name.rfind("weight", 0) == 0 ? rA * g : 1;
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(el.geth()(i), scale * c.h[i], 1e-12) << c.name << ", entry " << i;
  }
  FiniteElement1s21RCM curled(l0, rA, EA, EI, gravity(0, 0));
  curled.setCurlRadius(1 / k0);
  curled.computeh(straight(l0), rest);
  // Both local tilts feel +EI·k0 = 0.8, although the global moments have opposite signs: the left
  // node angle enters the sum of the tilts with a minus.
  EXPECT_NEAR(curled.gethLocal()(5), EI * k0, 1e-13);
  EXPECT_NEAR(curled.gethLocal()(7), EI * k0, 1e-13);
  EXPECT_NEAR(curled.computeElasticEnergy(straight(l0)), 0.5 * EI * k0 * k0 * l0, 1e-13);
}

TEST(PlanarRcmElement, StiffnessOfTheStraightElementAtRest) {
  const double l0 = 0.9, EI = 2;
  // EA = 0 leaves bending as the sole source of stiffness, which is why the row of x1 has to
  // vanish below. The entries are derivatives of h and not of the energy, so the diagonal ones are
  // negative.
  FiniteElement1s21RCM el(l0, 1, 0, EI, gravity(0, 0));
  el.computeh(straight(l0), Vec(8));
  el.computedhdz(straight(l0), Vec(8));
  const talvix::SqrMat &K = el.getdhdq();
  const double l3 = l0 * l0 * l0;
  EXPECT_NEAR(K(1, 1), -57 * EI / l3, 1e-10);
  EXPECT_NEAR(K(1, 2), -57 * EI / (2 * l0 * l0), 1e-10);
  EXPECT_NEAR(K(1, 3), -144 * EI / l3, 1e-10);
  EXPECT_NEAR(K(3, 3), -50432 * EI / (81 * l3), 1e-10);
  EXPECT_NEAR(K(2, 2), -25729 * EI / (1620 * l0), 1e-10);
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(K(0, k), 0, 1e-12) << k;
}

TEST(PlanarRcmElement, DerivativesAgreeWithCentralDifferences) {
  const double l0 = 0.7, tol = 2e-6;
  FiniteElement1s21RCM el(l0, 1.3, 20, 0.8, gravity(0.3, -9.81));
  // Weight in both directions, a curl and damping are all switched on, so no term of h drops out
  // of the comparison by being zero.
  el.setCurlRadius(1.5);
  el.setMaterialDamping(0.4);
  for (int trial = 0; trial < 4; ++trial) {
    const Vec q = randomState(l0), u = rcm_test::randomVector(8, 1);
    // J = ∂qL/∂q.
    const auto J = centralJacobian(
        [&](const Vec &x) {
          Vec qL(8);
          el.BuildqLocal(x, qL);
          return values(qL);
        },
        q);
    talvix::SqrMat Ja(8), Jd(8);
    el.BuildJacobi(q, u, Ja, Jd);
    expectNear(J, values(Ja), tol, "J");
    // J̇ = d/dε J(q + ε·u).
    const auto Jdot = centralJacobian(
        [&](const Vec &t) {
          talvix::SqrMat Jt(8);
          el.BuildJacobi(q + t(0) * u, Jt);
          return values(Jt);
        },
        Vec(1));
    // The quotient over the single variable t is a 64×1 column of flattened entries; it is folded
    // back row by row, so entry 10 goes to row 1, column 2.
    std::vector<std::vector<double>> JdotM(8, std::vector<double>(8));
    for (int i = 0; i < 64; ++i) JdotM[i / 8][i % 8] = Jdot[i][0];
    expectNear(JdotM, values(Jd), tol, "Jdot");
    // Point Jacobians and their time derivatives on both halves; the point moves with ṡ.
    for (double s : {-0.3 * l0, 0.2 * l0}) {
      const double sd = 0.7;
      const auto JG = centralJacobian([&](const Vec &x) { return values(el.getPositions(x, s)); }, q);
      expectNear(transposed(JG), values(el.JGeneralized(q, s)), tol, "JGeneralized");
      const auto JGd = centralJacobian(
          [&](const Vec &t) { return values(el.JGeneralized(q + t(0) * u, s + t(0) * sd)); }, Vec(1));
      std::vector<std::vector<double>> JGdM(8, std::vector<double>(3));
      // The same folding with three columns: entry 7 goes to row 2, column 1.
      for (int i = 0; i < 24; ++i) JGdM[i / 3][i % 3] = JGd[i][0];
      expectNear(JGdM, values(el.JpGeneralized(q, u, s, sd)), tol, "JpGeneralized");
      // Here s stays fixed while q moves, as getVelocities takes no rate of s, unlike
      // JpGeneralized above.
      const auto V = centralJacobian([&](const Vec &t) { return values(el.getPositions(q + t(0) * u, s)); }, Vec(1));
      const talvix::Vec3 v = el.getVelocities(q, u, s);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(v(k), V[k][0], tol) << "velocity " << k;
    }
    // Force Jacobians, exact in both arguments.
    const auto hq = [&](const Vec &x) {
      el.computeh(x, u);
      return values(el.geth());
    };
    const auto hu = [&](const Vec &x) {
      el.computeh(q, x);
      return values(el.geth());
    };
    const auto dq = centralJacobian(hq, q), du = centralJacobian(hu, u);
    // The quotients leave el at a shifted velocity, so the forces are computed again at (q, u)
    // before the Jacobians are asked for.
    el.computeh(q, u);
    el.computedhdz(q, u);
    const double scale = 1 + rcm_test::maxAbs(dq);
    expectNear(dq, values(el.getdhdq()), 1e-6 * scale, "dhdq");
    expectNear(du, values(el.getdhdu()), 1e-6 * scale, "dhdu");
  }
}

TEST(PlanarRcmElement, ForcesAndMassFollowFromTheEnergies) {
  const double l0 = 0.7;
  FiniteElement1s21RCM el(l0, 1.3, 20, 0.8, gravity(0.3, -9.81));
  // A negative radius is allowed and bends the other way: −2 gives the curvature 1/(−2) = −0.5.
  el.setCurlRadius(-2);
  EXPECT_DOUBLE_EQ(el.getInitialCurvature(), -0.5);
  for (int trial = 0; trial < 4; ++trial) {
    const Vec q = randomState(l0), u = rcm_test::randomVector(8, 1);
    const auto grad = centralJacobian(
        [&](const Vec &x) { return std::vector<double>{el.computeElasticEnergy(x) + el.computeGravitationalEnergy(x)}; },
        q);
    // At zero velocity damping and velocity-dependent inertia forces vanish, leaving just what the
    // potential explains.
    el.computeh(q, Vec(8));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(el.geth()(i), -grad[0][i], 1e-6 * (1 + std::fabs(grad[0][i]))) << i;
    // At rest dhdq is minus the Hessian of the potential, hence symmetric.
    el.computedhdz(q, Vec(8));
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < i; ++k) EXPECT_NEAR(el.getdhdq()(i, k), el.getdhdq()(k, i), 1e-8) << i << ", " << k;
    el.computeM(q);
    double uMu = 0;
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 8; ++k) uMu += u(i) * el.getM()(i, k) * u(k);
    EXPECT_NEAR(0.5 * uMu, el.computeKineticEnergy(q, u), 1e-12 * (1 + uMu));
  }
}

// Turning a bent element about a point and shifting it changes neither its elastic energy
// nor the size of its elastic forces (h turns with it).
TEST(PlanarRcmElement, RigidMotionsGiveNoElasticForce) {
  const double l0 = 0.7;
  FiniteElement1s21RCM el(l0, 1.3, 20, 0.8, gravity(0, 0));
  const Vec q = randomState(l0);
  el.computeh(q, Vec(8));
  // A copy is needed, because the computeh calls in the loop overwrite the element's forces.
  const Vec h0(el.geth());
  const double E0 = el.computeElasticEnergy(q);
  for (double theta : {0.4, -2.0, 3.0}) {
    const double c = std::cos(theta), s = std::sin(theta), dx = 0.3, dy = -1.2;
    Vec p(q);
    // 0 and 5 are the offsets of the two nodes. The bends in entries 3 and 4 are measured relative
    // to the element, so a rigid motion leaves them as they are.
    for (int n : {0, 5}) {
      p(n) = c * q(n) - s * q(n + 1) + dx;
      p(n + 1) = s * q(n) + c * q(n + 1) + dy;
      p(n + 2) = q(n + 2) + theta;
    }
    EXPECT_NEAR(el.computeElasticEnergy(p), E0, 1e-12 * (1 + E0)) << theta;
    el.computeh(p, Vec(8));
    for (int n : {0, 5}) {
      EXPECT_NEAR(el.geth()(n), c * h0(n) - s * h0(n + 1), 1e-10) << theta;
      EXPECT_NEAR(el.geth()(n + 1), s * h0(n) + c * h0(n + 1), 1e-10) << theta;
      // The moment is a scalar in the plane and does not turn with the forces.
      EXPECT_NEAR(el.geth()(n + 2), h0(n + 2), 1e-10) << theta;
    }
    // Pure rigid placement of the straight element: no force at all.
    Vec r(straight(l0));
    for (int n : {0, 5}) {
      // x and y are saved first, since r is changed in place and r(n + 1) still needs the old
      // r(n).
      const double x = r(n), y = r(n + 1);
      r(n) = c * x - s * y + dx;
      r(n + 1) = s * x + c * y + dy;
      r(n + 2) = theta;
    }
    el.computeh(r, Vec(8));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(el.geth()(i), 0, 1e-11) << theta << ", " << i;
  }
}

TEST(PlanarRcmElement, DampingSettingsAccumulate) {
  const double rA = 2, EA = 1e4, l0 = 0.5;
  FiniteElement1s21RCM lehr(l0, rA, EA, 1, gravity(0, 0));
  lehr.setLehrDamping(0.05);
  // The value equals 0.05·rA·l0³·√(12·EA/(l0²·rA))/6 = 0.0125·489.898/6 ≈ 1.02062 for these data.
  EXPECT_NEAR(lehr.getAxialDamping(), 1.0206207262, 1e-10);
  FiniteElement1s21RCM el(l0, rA, EA, 1, gravity(0, 0));
  el.setMaterialDamping(0.25);
  el.setLehrDamping(0.05);
  el.setMaterialDamping(0.5);
  // Each call adds to the damping already set, whichever setter is used: 0.25 + 0.5 = 0.75 plus
  // the Lehr part.
  EXPECT_NEAR(el.getAxialDamping(), 0.75 + 1.0206207262, 1e-10);
  EXPECT_DOUBLE_EQ(el.getLocalDamping()(3, 3), -el.getAxialDamping());
}

TEST(PlanarRcmElement, AdditionalElementData) {
  const double l0 = 0.7, e0 = 0.03;
  FiniteElement1s21RCM el(l0, 1, 1, 1, gravity(0, 0));
  const Vec data = el.computeAdditionalElementData(straight(l0, e0), vec8({-1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_NEAR(data(0), e0, 1e-14);
  // The ends part at a speed of 2, so the strain rate is 2/0.7 ≈ 2.857.
  EXPECT_NEAR(data(1), 2 / l0, 1e-13);
  EXPECT_NEAR(el.computePhysicalStrain(straight(l0, e0)), e0, 1e-14);
  const Vec q = randomState(l0), u = rcm_test::randomVector(8, 1);
  const Vec d = el.computeAdditionalElementData(q, u);
  EXPECT_NEAR(d(6), q(7) - q(2), 1e-13);
  EXPECT_NEAR(d(7), u(7) - u(2), 1e-13);
  const auto rate = centralJacobian([&](const Vec &t) { return values(el.computeAdditionalElementData(q + t(0) * u, u)); },
                                    Vec(1));
  // Entry 1 must be the time derivative of entry 0, found here by moving q along u.
  EXPECT_NEAR(d(1), rate[0][0], 1e-7);
}

TEST(PlanarRcmElement, RefusedOperations) {
  FiniteElement1s21RCM el(1, 1, 1, 1, gravity(0, 0));
  el.setCurlRadius(4);
  EXPECT_EQ(jorvak_test::errorOf([&] { el.setCurlRadius(0); }), "CurlRadius must not be 0!\n");
  // The refused zero must not disturb the radius set before, so the curvature is still 1/4.
  EXPECT_DOUBLE_EQ(el.getInitialCurvature(), 0.25);
  const Vec q(8);
  EXPECT_EQ(jorvak_test::errorOf([&] { el.getPosition(q, 0); }), "(FiniteElement1s21RCM::getPosition): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { el.getOrientation(q, 0); }),
            "(FiniteElement1s21RCM::getOrientation): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { el.getVelocity(q, q, 0); }),
            "(FiniteElement1s21RCM::getVelocity): not implemented!");
  EXPECT_EQ(jorvak_test::errorOf([&] { el.getAngularVelocity(q, q, 0); }),
            "(FiniteElement1s21RCM::getAngularVelocity): not implemented!");
}

} // namespace
