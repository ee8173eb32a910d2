// The spatial element in absolute nodal coordinates: shape functions and mass matrix, the
// closed-form forces against reference figures and against the gradient of the elastic
// energy integrated by quadrature, closed-form load cases, the frame rate against the rate of
// its orientation, the Jacobian of motion and the beam state, and the errors.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"
#include "modules/flexiblebody/ancf/tests/beam_references.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::FiniteElement1s33ANCF;
using talvix::Vec;
using namespace ancf_test;

namespace {

// A is the cross-section area here. Iy and Iz differ, so exchanging the two bending planes changes
// the forces.
constexpr double L = 1.5, rho = 2, E = 3, G = 1.2, A = 0.5, It = 0.07, Iy = 0.05, Iz = 0.03;

FiniteElement1s33ANCF element(const Vec &g = Vec(3)) { return FiniteElement1s33ANCF(L, rho, E, G, A, It, Iy, Iz, g); }

const Vec &generalState() {
  // Node 0 position and slope, then node 1 position and slope. The chord is (1.3, 0.7, −0.2),
  // which is neither horizontal nor vertical, so the torsion term takes part and the frame stays
  // defined.
  static const Vec q = vec({0.1, -0.2, 0.3, 0.9, 0.3, 0.2, 1.4, 0.5, 0.1, 0.8, 0.6, -0.3});
  return q;
}

// c is written while a and b are still being read, so it must not be the same array as either of
// them.
void crossInto(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The elastic energy written out from its definition, integrated by 5-point Gauss.
double elasticEnergy(const Vec &q, double ky, double kz) {
  double d[3], e1[3], e2[3], e3[3];
  for (int i = 0; i < 3; ++i) d[i] = q(6 + i) - q(i);
  // nv is the horizontal length of the chord and is divided by below, so the chord must not be
  // vertical.
  const double nd = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), nv = std::hypot(d[0], d[1]);
  for (int i = 0; i < 3; ++i) e1[i] = d[i] / nd;
  // The second axis is kept horizontal and the third completes a right-handed frame. A chord along
  // x gives e2 = (0, 1, 0) and e3 = (0, 0, 1).
  e2[0] = -d[1] / nv;
  e2[1] = d[0] / nv;
  e2[2] = 0;
  crossInto(e1, e2, e3);
  return gauss5(L, [&](double s) {
    double r1[3], r2[3];
    for (int i = 0; i < 3; ++i) {
      r1[i] = curve(q, 3, i, 1, s, L);
      r2[i] = curve(q, 3, i, 2, s, L);
    }
    auto dot = [](const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    // The bending about e2 carries a minus sign, so the two curvatures respond to r'' with
    // opposite signs. The twist is the vertical part of e1 times the other curvature, so it
    // vanishes for a horizontal chord.
    const double eps = dot(r1, e1) - 1, kyS = -dot(r2, e3), kzS = dot(r2, e2), tau = e1[2] * kzS;
    return 0.5 * E * A * eps * eps + 0.5 * E * Iy * (kyS - ky) * (kyS - ky) + 0.5 * E * Iz * (kzS - kz) * (kzS - kz) +
           0.5 * G * It * tau * tau;
  });
}

// e must have unit length, otherwise it acts as a further stretch. Node 0 stays at the origin, and
// the slopes and the far node are scaled alike, so the strain is stretch − 1 all along the beam.
Vec straight(const double e[3], double stretch = 1) {
  Vec q(12);
  for (int i = 0; i < 3; ++i) {
    q(3 + i) = q(9 + i) = stretch * e[i];
    q(6 + i) = stretch * L * e[i];
  }
  return q;
}

TEST(SpatialAncfElement, ShapeFunctionsAndMassMatrix) {
  // Length 2 instead of L makes s = 0.7 the fraction 0.35 of the beam. The first function is then
  // 1 − 3 · 0.1225 + 2 · 0.042875 = 0.71825, and the slope functions carry the factor 2.
  FiniteElement1s33ANCF e(2, rho, E, G, A, It, Iy, Iz, Vec(3));
  e.initM();
  const talvix::Mat S = e.GlobalShapeFunctions(0.7);
  const double N[4] = {0.71825, 0.29575, 0.28175, -0.15925};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(S(3 * k + i, i), N[k], 1e-15) << k;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      // i % 3 is the direction and i / 3 the shape function, and different directions do not
      // couple.
      const double ref = i % 3 != j % 3 ? 0 : gauss5(2, [&](double s) {
        return rho * A * hermite(i / 3, 0, s, 2) * hermite(j / 3, 0, s, 2);
      });
      EXPECT_NEAR(e.getM()(i, j), ref, 1e-14) << i << ", " << j;
    }
  const double v[3] = {0.2, -0.7, 1.3};
  double T = 0;
  // Blocks with odd i / 3 are slopes and stay at rest in a translation. The expected energy is 0.5
  // · 2 · 0.5 · 2 · 2.22 = 2.22.
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      T += 0.5 * ((i / 3) % 2 ? 0 : v[i % 3]) * e.getM()(i, j) * ((j / 3) % 2 ? 0 : v[j % 3]);
  EXPECT_NEAR(T, 0.5 * rho * A * 2 * (0.04 + 0.49 + 1.69), 1e-14);
}

TEST(SpatialAncfElement, ForcesOfAGeneralStateAreGravityMinusTheEnergyGradient) {
  const Vec g = vec({0.1, -0.2, -9.81});
  FiniteElement1s33ANCF e = element(g);
  // The arguments are radii. The energy below takes curvatures, so the same beam appears there as
  // 1/4 and −1/5.
  e.setCurlRadius(4, -5);
  const Vec &q = generalState();
  e.computeh(q, Vec(12));
  const Vec h(e.geth());
  const struct {
    int i;
    double h;
  } figures[] = {{0, 6.385502545171e-2}, {2, -7.426164900494}, {5, -1.901944103226}, {11, 1.805322481604}};
  for (const auto &f : figures) EXPECT_NEAR(h(f.i), f.h, 1e-12) << "entry " << f.i;

  // With both moduli zero no elastic force is left. Subtracting h from these forces therefore
  // cancels the weight and leaves the gradient of the elastic energy.
  FiniteElement1s33ANCF gravityOnly(L, rho, 0, 0, A, It, Iy, Iz, g);
  gravityOnly.computeh(q, Vec(12));
  // Integrals of the four shape functions over the beam, 0.75, 0.1875, 0.75 and −0.1875 for L =
  // 1.5.
  const double gam[4] = {L / 2, L * L / 12, L / 2, -L * L / 12};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(gravityOnly.geth()(i), rho * A * gam[i / 3] * g(i % 3), 1e-15);
  const Vec grad = gradient([](const Vec &x) { return elasticEnergy(x, 1 / 4.0, -1 / 5.0); }, q);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(gravityOnly.geth()(i) - h(i), grad(i), 1e-9) << "entry " << i;

  // u never changes h; ∂h/∂q (central differences) is symmetric.
  e.computeh(q, randomVec(12, 5));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(e.geth()(i), h(i));
  talvix::SqrMat K(12);
  for (int c = 0; c < 12; ++c) {
    Vec a(q), b(q);
    a(c) += 1e-6;
    b(c) -= 1e-6;
    e.computeh(a, Vec(12));
    // The forces at a are kept before the element is evaluated at b, which replaces them.
    const Vec ha(e.geth());
    e.computeh(b, Vec(12));
    for (int r = 0; r < 12; ++r) K(r, c) = (ha(r) - e.geth()(r)) / 2e-6;
  }
  // The elastic forces derive from an energy and the weight is constant, so K is minus a matrix of
  // second derivatives. An asymmetry would mean that no energy belongs to the forces.
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < r; ++c) EXPECT_NEAR(K(r, c), K(c, r), 1e-6) << r << ", " << c;
}

TEST(SpatialAncfElement, ClosedFormLoadCases) {
  const double e[3] = {0.48, -0.6, 0.64};  // unit, not vertical
  const double x[3] = {1, 0, 0};
  const double R = 2.5;
  auto blocks = [](const double b0[3], const double b1[3], const double b2[3], const double b3[3]) {
    Vec h(12);
    const double *b[4] = {b0, b1, b2, b3};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) h(3 * k + i) = b[k][i];
    return h;
  };
  const double zero[3] = {0, 0, 0};
  const double pull[3] = {E * A * 0.1 * e[0], E * A * 0.1 * e[1], E * A * 0.1 * e[2]};
  const double minusPull[3] = {-pull[0], -pull[1], -pull[2]};
  // The moments are 3 · 0.03/2.5 = 0.036 about z and 3 · 0.05/2.5 = 0.06 about y. They act on the
  // slope blocks only, and the two pairs have opposite signs because the curvatures are defined
  // with opposite signs.
  const double kz[3] = {0, -E * Iz / R, 0}, minusKz[3] = {0, E * Iz / R, 0};
  const double ky[3] = {0, 0, E * Iy / R}, minusKy[3] = {0, 0, -E * Iy / R};
  // R1 belongs to the curvature k_y and R2 to k_z. A zero radius means no curl in that plane, so
  // setCurlRadius can be called for each case without a check.
  const struct {
    const char *name;
    Vec q;
    double R1, R2;
    Vec h;
  } cases[] = {
      {"unstretched straight", straight(e), 0, 0, Vec(12)},
      {"stretched by 1.1", straight(e, 1.1), 0, 0, blocks(pull, zero, minusPull, zero)},
      {"k_z alone", straight(x), 0, R, blocks(zero, kz, zero, minusKz)},
      {"k_y alone", straight(x), R, 0, blocks(zero, ky, zero, minusKy)},
  };
  for (const auto &c : cases) {
    FiniteElement1s33ANCF el = element();
    el.setCurlRadius(c.R1, c.R2);
    el.computeh(c.q, Vec(12));
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(el.geth()(i), c.h(i), 1e-13) << c.name << " entry " << i;
  }
}

talvix::Vec3 angularVelocity(FiniteElement1s33ANCF &e, const Vec &q, const Vec &u, double s) {
  return e.getAngularVelocity(q, u, s);
}

// ω̃ = Ȧ·Aᵀ by central differences; Jᵀu = (velocity, ω); StateBalken.
TEST(SpatialAncfElement, AngularVelocityIsTheRateOfTheOrientation) {
  FiniteElement1s33ANCF e = element();
  const Vec q = generalState() + randomVec(12, 0.1), u = randomVec(12, 1);
  const double dt = 1e-6;
  for (double s : {0.0, 0.6, L}) {
    const talvix::SqrMat3 Ap = e.getOrientation(q + dt * u, s), Am = e.getOrientation(q - dt * u, s),
                          Aq = e.getOrientation(q, s);
    // W approximates the skew matrix ω̃, whose entries (2, 1), (0, 2) and (1, 0) are ω about x, y
    // and z.
    double W[3][3] = {};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) W[r][c] += (Ap(r, k) - Am(r, k)) / (2 * dt) * Aq(c, k);
    const talvix::Vec3 w = angularVelocity(e, q, u, s);
    EXPECT_NEAR(w(0), W[2][1], 1e-7) << "s " << s;
    EXPECT_NEAR(w(1), W[0][2], 1e-7) << "s " << s;
    EXPECT_NEAR(w(2), W[1][0], 1e-7) << "s " << s;

    const talvix::Mat J = e.JGeneralized(q, s);
    const talvix::Vec3 v = e.getVelocity(q, u, s);
    const Vec state = e.StateBalken(q, u, s);
    const talvix::Vec3 cardan = Jorvak::AIK2Cardan(Aq), r = e.getPosition(q, s);
    for (int c = 0; c < 3; ++c) {
      // Columns 0 to 2 of J give the velocity and columns 3 to 5 the angular velocity. The state
      // holds four blocks of three: position, Cardan angles, velocity, angular velocity.
      double Jv = 0, Jw = 0;
      for (int i = 0; i < 12; ++i) {
        Jv += J(i, c) * u(i);
        Jw += J(i, 3 + c) * u(i);
      }
      EXPECT_NEAR(Jv, v(c), 1e-14);
      EXPECT_NEAR(Jw, w(c), 1e-14);
      EXPECT_NEAR(state(c), r(c), 1e-15);
      EXPECT_NEAR(state(3 + c), cardan(c), 1e-15);
      EXPECT_NEAR(state(6 + c), v(c), 1e-15);
      EXPECT_NEAR(state(9 + c), w(c), 1e-15);
    }
  }
}

TEST(SpatialAncfElement, RigidTurnsAndABentSlope) {
  FiniteElement1s33ANCF e = element();
  const double Omega = 1.7, r2 = 1 / std::sqrt(2.0);
  // Each axis is perpendicular to its beam. A turn about the beam's own line would give zero nodal
  // velocities and could not be told from rest. No direction is vertical, as the frame is
  // undefined there.
  const struct {
    double dir[3];
    double axis[3];
  } turns[] = {{{1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}, {{r2, r2, 0}, {0, 0, 1}}, {{r2, 0, r2}, {0, 1, 0}}};
  for (const auto &t : turns) {
    const Vec q = straight(t.dir);
    Vec u(12);
    for (int k = 0; k < 4; ++k) {
      double x[3], w[3], ax[3] = {Omega * t.axis[0], Omega * t.axis[1], Omega * t.axis[2]};
      for (int i = 0; i < 3; ++i) x[i] = q(3 * k + i);
      crossInto(ax, x, w);
      for (int i = 0; i < 3; ++i) u(3 * k + i) = w[i];
    }
    const talvix::Vec3 w = e.getAngularVelocity(q, u, 0.4);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w(i), Omega * t.axis[i], 1e-14) << "dir " << t.dir[0] << " " << t.dir[2];
  }
  // r' (1, 1, 0), ṙ' (0, 0, 1) at s = 0: ω = t × ṙ'/|r'| = (0.5, −0.5, 0).
  const Vec q = vec({0, 0, 0, 1, 1, 0, L, 0, 0, 1, 0, 0});
  Vec u(12);
  // Only the z part of the slope at node 0 moves. At s = 0 the tangent depends on that slope
  // alone, so node 1 has no influence on the result.
  u(5) = 1;
  const talvix::Vec3 w = e.getAngularVelocity(q, u, 0);
  EXPECT_NEAR(w(0), 0.5, 1e-15);
  EXPECT_NEAR(w(1), -0.5, 1e-15);
  EXPECT_NEAR(w(2), 0, 1e-15);
}

TEST(SpatialAncfElement, ErrorsOfDegenerateInputAndUnimplementedOperations) {
  FiniteElement1s33ANCF e = element();
  const Vec q = generalState();
  using jorvak_test::errorOf;
  // Unlike the planar element, this one has no material damping and reports the call as an error.
  EXPECT_EQ(errorOf([&] { e.setMaterialDamping(1); }), "(FiniteElement1s33ANCF::setMaterialDamping): Not implemented");
  EXPECT_EQ(errorOf([&] { e.computedhdz(q, q); }), "(FiniteElement1s33ANCF::computedhdz): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeKineticEnergy(q, q); }),
            "(FiniteElement1s33ANCF::computeKineticEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeGravitationalEnergy(q); }),
            "(FiniteElement1s33ANCF::computeGravitationalEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeElasticEnergy(q); }),
            "(FiniteElement1s33ANCF::computeElasticEnergy): not implemented!");
  EXPECT_EQ(errorOf([&] { e.computeM(q); }), "(FiniteElement1s33ANCF::computeM): Not implemented");
  // A zero radius is accepted here and gives curvature 0, whereas the planar element refuses it.
  e.setCurlRadius(0, 2);
  EXPECT_EQ(e.getCurvature1(), 0);
  EXPECT_EQ(e.getCurvature2(), 0.5);
  const double up[3] = {0, 0, 1};
  const Vec vertical = straight(up);
  EXPECT_NE(errorOf([&] { e.getOrientation(vertical, 0.3); }).find("is vertical, the beam frame is undefined"),
            std::string::npos);
  // A zero coordinate vector has no tangent at all, which is reported apart from the vertical
  // tangent above.
  EXPECT_NE(errorOf([&] { e.JGeneralized(Vec(12), 0.3); }).find("is zero"), std::string::npos);
  // The forces depend on the frame of the chord, not of the tangent at some s, so the message
  // names the chord.
  EXPECT_NE(errorOf([&] { e.computeh(vertical, Vec(12)); }).find("the chord is vertical"), std::string::npos);
}

} // namespace
