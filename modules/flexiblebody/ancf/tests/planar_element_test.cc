// The planar element in absolute nodal coordinates: shape functions and mass matrix by
// quadrature, the closed-form forces against the gradients of the energy and dissipation
// integrated by quadrature, closed-form load cases, the frame rate against the rate of its
// orientation, and the errors of degenerate input and unimplemented operations.
#include <gtest/gtest.h>

#include <cmath>

#include "modules/flexiblebody/ancf/finite_element_1s21_ancf.h"
#include "modules/flexiblebody/ancf/normalized_vector.h"
#include "modules/flexiblebody/ancf/tests/beam_references.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FiniteElement1s21ANCF;
using talvix::Vec;
using namespace ancf_test;

namespace {

// The length is not 1, so a missing or extra power of L in a result changes its value, and EA and
// EI differ so that the two stiffnesses cannot be exchanged unseen.
constexpr double L = 1.3, rhoA = 2.5, EA = 40, EI = 3;

Vec gravity(double gx, double gy) { return vec({gx, gy}); }

// The element coordinates of q turned rigidly by phi about z (positions and slopes alike).
Vec turned(const Vec &q, double phi) {
  // Each pair (2k, 2k + 1) holds the x and y parts of one nodal vector, in the order position 0,
  // slope 0, position 1, slope 1. There is no translation in the turn, so the same function also
  // serves for velocities and forces.
  Vec r(8);
  for (int k = 0; k < 4; ++k) {
    r(2 * k) = std::cos(phi) * q(2 * k) - std::sin(phi) * q(2 * k + 1);
    r(2 * k + 1) = std::sin(phi) * q(2 * k) + std::cos(phi) * q(2 * k + 1);
  }
  return r;
}

// Node 0 lies at the origin, and the slopes carry the same stretch as the distance between the
// nodes. With 1.07 the nodes are 1.391 apart and both slopes are 1.07, which gives a uniform
// strain of 0.07 and no curvature.
Vec straightAlongX(double stretch = 1) { return vec({0, 0, stretch, 0, stretch * L, 0, stretch, 0}); }

// Strain and curvature in the chord frame at s, with their rates for velocities u.
struct ChordStrains {
  // The strain is the part of r' along the chord minus 1, and the curvature is the part of r''
  // along the chord's normal. The slope's own length does not enter.
  double eps, kappa, epsRate, kappaRate;
};
ChordStrains strainsAt(const Vec &q, const Vec &u, double s) {
  // Divides by the length, so the two nodes of q must not coincide.
  auto unit = [](double x, double y, double out[2]) {
    const double n = std::hypot(x, y);
    out[0] = x / n;
    out[1] = y / n;
  };
  double t[2], n[2];
  unit(q(4) - q(0), q(5) - q(1), t);
  // The normal is the chord direction turned by +90°, which makes a bend to the left count as
  // positive curvature.
  n[0] = -t[1];
  n[1] = t[0];
  // The rate of the chord's direction: the part of ḋ normal to it, over |d|.
  const double dd = std::hypot(q(4) - q(0), q(5) - q(1)), dr[2] = {u(4) - u(0), u(5) - u(1)};
  const double along = dr[0] * t[0] + dr[1] * t[1];
  // The normal turns with the chord, so its rate is the chord's rate turned by the same 90°. For a
  // chord (1.3, 0) whose end moves at (0, 1.3), the rates are (0, 1) and (−1, 0).
  const double td[2] = {(dr[0] - along * t[0]) / dd, (dr[1] - along * t[1]) / dd}, nd[2] = {-td[1], td[0]};
  double r1[2], r2[2], v1[2], v2[2];
  for (int i = 0; i < 2; ++i) {
    r1[i] = curve(q, 2, i, 1, s, L);
    r2[i] = curve(q, 2, i, 2, s, L);
    v1[i] = curve(u, 2, i, 1, s, L);
    v2[i] = curve(u, 2, i, 2, s, L);
  }
  // The rates follow the product rule: the first part moves the curve in a fixed frame, the second
  // turns the frame. Without the frame terms a rigid rotation would show up as straining and the
  // dissipation reference would be wrong.
  return {r1[0] * t[0] + r1[1] * t[1] - 1, r2[0] * n[0] + r2[1] * n[1],
          v1[0] * t[0] + v1[1] * t[1] + r1[0] * td[0] + r1[1] * td[1],
          v2[0] * n[0] + v2[1] * n[1] + r2[0] * nd[0] + r2[1] * nd[1]};
}

TEST(PlanarAncfElement, ShapeFunctionsAndMassMatrixByQuadrature) {
  FiniteElement1s21ANCF e(L, rhoA, EA, EI, gravity(0, 0));
  e.initM();
  const struct {
    // At each node only that node's position function is 1. At mid-length the slope functions are
    // ±L/8, here ±0.1625.
    double s, N[4];
  } rows[] = {{0, {1, 0, 0, 0}}, {L / 2, {0.5, L / 8, 0.5, -L / 8}}, {L, {0, 0, 1, 0}}};
  for (const auto &row : rows) {
    const talvix::Mat S = e.GlobalShapeFunctions(row.s);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(S(2 * k, 0), row.N[k], 1e-15) << "s " << row.s << " k " << k;
      EXPECT_NEAR(S(2 * k + 1, 1), row.N[k], 1e-15);
      EXPECT_EQ(S(2 * k, 1), 0);
    }
  }
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      // Even indices are x and odd ones y, which do not couple, while i / 2 picks the shape
      // function. The product of two cubics has degree 6, and a 5-point Gauss rule is exact up to
      // degree 9, so only rounding is left in the reference.
      const double ref = i % 2 != j % 2 ? 0 : gauss5(L, [&](double s) {
        return rhoA * hermite(i / 2, 0, s, L) * hermite(j / 2, 0, s, L);
      });
      EXPECT_NEAR(e.getM()(i, j), ref, 1e-14) << i << ", " << j;
    }
  // A rigid translation v: ½uᵀMu = ½ρAL|v|².
  const Vec u = vec({0.3, -1.1, 0, 0, 0.3, -1.1, 0, 0});
  // The slope entries of u are zero because a translation leaves the slopes as they are. The
  // expected energy is 0.5 · 2.5 · 1.3 · 1.30 = 2.1125.
  double T = 0;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) T += 0.5 * u(i) * e.getM()(i, j) * u(j);
  EXPECT_NEAR(T, 0.5 * rhoA * L * (0.09 + 1.21), 1e-14);
}

TEST(PlanarAncfElement, ClosedFormLoadCases) {
  const double lambda = 1.07, R = 2.5, gx = 0.4, gy = -9.81;
  // Axial force of the stretched case, 40 · 0.07 = 2.8. It pulls the two nodes towards each other,
  // and the slope entries stay zero because the strain is uniform.
  const double dEA = EA * (lambda - 1);
  // R = 0 stands for a beam without curl. In the curled case a straight beam is held away from its
  // rest curvature 1/2.5, so the moment 3/2.5 = 1.2 acts on the y slopes with opposite signs at
  // the ends. Gravity is spread by the integrals of the shape functions, L/2 and ±L²/12.
  const struct {
    const char *name;
    Vec q, g;
    double R;
    Vec h;
  } cases[] = {
      {"straight at rest", straightAlongX(), gravity(0, 0), 0, Vec(8)},
      {"stretched", straightAlongX(lambda), gravity(0, 0), 0, vec({dEA, 0, 0, 0, -dEA, 0, 0, 0})},
      {"curled", straightAlongX(), gravity(0, 0), R, vec({0, 0, 0, -EI / R, 0, 0, 0, EI / R})},
      {"gravity", straightAlongX(), gravity(gx, gy), 0,
       vec({rhoA * gx * L / 2, rhoA * gy * L / 2, rhoA * gx * L * L / 12, rhoA * gy * L * L / 12, rhoA * gx * L / 2,
            rhoA * gy * L / 2, -rhoA * gx * L * L / 12, -rhoA * gy * L * L / 12})},
  };
  for (const auto &c : cases) {
    FiniteElement1s21ANCF e(L, rhoA, EA, EI, c.g);
    // A zero radius must not reach setCurlRadius, which rejects it with an error.
    if (c.R != 0) e.setCurlRadius(c.R);
    e.computeh(c.q, Vec(8));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(e.geth()(i), c.h(i), 1e-12) << c.name << " entry " << i;
  }
}

// Elastic part = −∇V and damping part = −∇ᵤR with V and R integrated by quadrature;
// forces of a rigidly turned state turned alike; rigid motions are not damped.
TEST(PlanarAncfElement, ForcesAreGradientsOfEnergyAndDissipation) {
  // wr is the curvature of the unloaded beam, whereas setCurlRadius takes a radius, hence the 1 /
  // wr below.
  const double wr = 0.7, dStrain = 0.3, dCurv = 0.2;
  const Vec q0 = straightAlongX();
  const Vec q = q0 + randomVec(8, 0.15), u = randomVec(8, 1);
  FiniteElement1s21ANCF e(L, rhoA, EA, EI, gravity(0, 0));
  e.setCurlRadius(1 / wr);
  e.setMaterialDamping(dStrain, dCurv);
  // The bending energy is measured from wr, not from the straight beam. Only the strains are read
  // here, so the velocities passed in can be zero.
  auto V = [&](const Vec &x) {
    return gauss5(L, [&](double s) {
      const auto m = strainsAt(x, Vec(8), s);
      return 0.5 * EA * m.eps * m.eps + 0.5 * EI * (m.kappa - wr) * (m.kappa - wr);
    });
  };
  // The state q is held fixed while w varies. The strain rates are linear in w, so this function
  // is quadratic and its gradient at u is the force of linear viscous damping, without its minus
  // sign.
  auto Rd = [&](const Vec &w) {
    return gauss5(L, [&](double s) {
      const auto m = strainsAt(q, w, s);
      return 0.5 * dStrain * m.epsRate * m.epsRate + 0.5 * dCurv * m.kappaRate * m.kappaRate;
    });
  };
  e.computeh(q, u);
  // The forces are kept apart from the element's own vector, because the later calls of computeh
  // write new ones there while h is still the reference.
  const Vec h(e.geth());
  const Vec ref = -1.0 * (gradient(V, q) + gradient(Rd, u));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(h(i), ref(i), 2e-6 * (1 + maxAbs(ref))) << "entry " << i;

  const double phi = 0.83;
  // This comparison holds only because the element has no gravity: a weight keeps its direction
  // when the beam is turned.
  e.computeh(turned(q, phi), turned(u, phi));
  const Vec hTurned = turned(h, phi);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e.geth()(i), hTurned(i), 1e-12 * (1 + maxAbs(h))) << "entry " << i;

  // A rigid translation plus a rotation about z at rate Omega: no damping force.
  const double Omega = 3.7;
  Vec rigid(8);
  for (int k = 0; k < 4; ++k) {
    // Odd k are slopes. They take part in the rotation only, since a uniform translation has no
    // derivative along the beam.
    const bool slope = k % 2 == 1;
    rigid(2 * k) = (slope ? 0 : 0.4) - Omega * q(2 * k + 1);
    rigid(2 * k + 1) = (slope ? 0 : -0.9) + Omega * q(2 * k);
  }
  // Same beam and curl but without damping, evaluated at zero velocity, so its forces are the
  // elastic part alone. The damped element moving rigidly must reproduce them.
  FiniteElement1s21ANCF undamped(L, rhoA, EA, EI, gravity(0, 0));
  undamped.setCurlRadius(1 / wr);
  undamped.computeh(q, Vec(8));
  e.computeh(q, rigid);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e.geth()(i), undamped.geth()(i), 1e-11) << "entry " << i;
}

TEST(PlanarAncfElement, EulerPerspectiveAtRestOnlyConvects) {
  const double c = 2.5;
  // With the last two arguments the material runs along the beam at speed c even when u is zero.
  // On the straight unstretched beam r' is (1, 0), so the velocity is (2.5, 0) at each s, and with
  // no curvature no force remains.
  FiniteElement1s21ANCF e(L, rhoA, EA, EI, gravity(0, 0), true, c);
  const Vec q = straightAlongX();
  e.computeh(q, Vec(8));
  for (double s : {0.0, 0.4, L}) {
    const talvix::Vec3 v = e.getVelocity(q, Vec(8), s);
    EXPECT_NEAR(v(0), c, 1e-15);
    EXPECT_NEAR(v(1), 0, 1e-15);
  }
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(e.geth()(i), 0, 1e-12) << "entry " << i;
}

// ω is the rate of the orientation, ω̃ = Ȧ·Aᵀ (central differences), and Jᵀu = (v, ω).
TEST(PlanarAncfElement, AngularVelocityIsTheRateOfTheOrientation) {
  FiniteElement1s21ANCF e(L, rhoA, EA, EI, gravity(0, 0));
  const Vec q = straightAlongX() + randomVec(8, 0.3), u = randomVec(8, 1);
  const double dt = 1e-6;
  for (double s : {0.0, 0.37, L}) {
    const talvix::SqrMat3 Ap = e.getOrientation(q + dt * u, s), Am = e.getOrientation(q - dt * u, s),
                          A = e.getOrientation(q, s);
    double w = 0;  // (Ȧ·Aᵀ)(1, 0)
    // Entry (1, 0) of the skew matrix ω̃ is ω about z, so a single row times a single row is
    // enough.
    for (int k = 0; k < 3; ++k) w += (Ap(1, k) - Am(1, k)) / (2 * dt) * A(0, k);
    EXPECT_NEAR(e.getAngularVelocity(q, u, s)(2), w, 1e-7) << "s " << s;
    const talvix::Mat J = e.JGeneralized(q, s);
    const talvix::Vec3 v = e.getVelocity(q, u, s);
    double Ju[3] = {0, 0, 0};
    // The rows of J belong to the coordinates and its columns to v_x, v_y and ω_z, which is why u
    // is summed over the first index.
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 3; ++c) Ju[c] += J(i, c) * u(i);
    EXPECT_NEAR(Ju[0], v(0), 1e-14);
    EXPECT_NEAR(Ju[1], v(1), 1e-14);
    EXPECT_NEAR(Ju[2], e.getAngularVelocity(q, u, s)(2), 1e-13);
    const Vec state = e.StateBalken(q, u, s);
    // Entry 2 of the state is the angle of the tangent, read here from the first column of A, and
    // entry 5 is its rate.
    EXPECT_NEAR(state(2), std::atan2(A(1, 0), A(0, 0)), 1e-15);
    EXPECT_NEAR(state(5), Ju[2], 1e-13);
  }
  // Straight along x or along (1, 1)/√2 turning rigidly at Omega: ω = Omega.
  const double Omega = 1.9;
  for (double phi : {0.0, M_PI / 4}) {
    const Vec qt = turned(straightAlongX(), phi);
    Vec ut(8);
    // Positions and slopes both get Omega times the vector turned by 90°, the velocity of a rigid
    // turn about the origin.
    for (int i = 0; i < 4; ++i) {
      ut(2 * i) = -Omega * qt(2 * i + 1);
      ut(2 * i + 1) = Omega * qt(2 * i);
    }
    EXPECT_NEAR(e.getAngularVelocity(qt, ut, 0.5)(2), Omega, 1e-14) << "phi " << phi;
  }
}

TEST(PlanarAncfElement, NormalizedVectorDerivative) {
  const talvix::Mat D = JorvakFlexibleBody::differentiate_normalized_vector_respective_vector(vec({3, 4}));
  // The derivative is (I − n·nᵀ)/|v|. For (3, 4) the length is 5, so the first entry is (1 −
  // 9/25)/5 = 16/125 and the off-diagonal one −(12/25)/5 = −12/125.
  const double ref[2][2] = {{16 / 125., -12 / 125.}, {-12 / 125., 9 / 125.}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(D(i, k), ref[i][k], 1e-16);
  EXPECT_NE(jorvak_test::errorOf([] { JorvakFlexibleBody::differentiate_normalized_vector_respective_vector(Vec(3)); })
                .find("has no direction"),
            std::string::npos);
}

TEST(PlanarAncfElement, ErrorsOfDegenerateInputAndUnimplementedOperations) {
  FiniteElement1s21ANCF e(L, rhoA, EA, EI, gravity(0, 0));
  const Vec q = straightAlongX();
  using jorvak_test::errorOf;
  // Radii close to zero are refused like zero itself, while the negative radius −2 below is valid
  // and gives the curvature −0.5. These messages are compared whole, so case and the trailing line
  // break count.
  EXPECT_EQ(errorOf([&] { e.setCurlRadius(1e-9); }), "CurlRadius must not be 0!\n");
  EXPECT_EQ(errorOf([&] { e.setCurlRadius(0); }), "CurlRadius must not be 0!\n");
  e.setCurlRadius(-2);
  EXPECT_EQ(e.getCurvature(), -0.5);
  EXPECT_EQ(errorOf([&] { e.computedhdz(q, q); }), "(FiniteElement1s21ANCF::computedhdz): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeKineticEnergy(q, q); }),
            "(FiniteElement1s21ANCF::computeKineticEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeGravitationalEnergy(q); }),
            "(FiniteElement1s21ANCF::computeGravitationalEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeElasticEnergy(q); }),
            "(FiniteElement1s21ANCF::computeElasticEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeM(q); }), "(FiniteElement1s21ANCF::computeM): Not implemented");
  // No NaN: a zero slope and coincident nodes are errors saying what is missing.
  const Vec flat = vec({0, 0, 0, 0, L, 0, 0, 0});
  // Node 0 of this state has a zero slope, so the tangent at s = 0 cannot be normalised. Only a
  // part of the text is searched for from here on.
  EXPECT_NE(errorOf([&] { e.getOrientation(flat, 0); }).find("the slope at s = 0.000000 has no direction"),
            std::string::npos);
  EXPECT_NE(errorOf([&] { e.JGeneralized(flat, 0); }).find("has no direction"), std::string::npos);
  EXPECT_NE(errorOf([&] { e.computeh(vec({1, 2, 1, 0, 1, 2, 1, 0}), Vec(8)); }).find("the nodes coincide"),
            std::string::npos);
}

} // namespace
