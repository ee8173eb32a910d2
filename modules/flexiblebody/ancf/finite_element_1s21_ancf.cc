/*
 * Evaluates the forces, mass matrix and motion of one planar beam element from the positions and
 * slopes of its two nodes. Forces are built in computeh: positions are projected on the chord
 * frame, integrated into strains by the integrals prepared for l0, and turned back into entries of
 * h. Motion takes another path: the kinematic methods interpolate q and u at s, and whatever needs
 * a direction goes through slopeAt first. initM has to run before getM is read, while the curl
 * radius and damping take effect at the next computeh.
 */
#include "modules/flexiblebody/ancf/finite_element_1s21_ancf.h"

#include <cmath>
#include <stdexcept>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/ancf/normalized_vector.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

// The integrals are built here for this l0 and must keep matching it. A g with fewer than two
// entries is replaced by a two-entry vector, so that computeh can read g(0) and g(1).
FiniteElement1s21ANCF::FiniteElement1s21ANCF(double l0_, double rhoA_, double EA_, double EI_, const Vec &g_,
                                             bool eulerPerspective_, double axialVelocity_)
    : l0(l0_), rhoA(rhoA_), EA(EA_), EI(EI_), eulerPerspective(eulerPerspective_), axialVelocity(axialVelocity_),
      g(g_.size() < 2 ? Vec(2) : Vec(g_)), M(8), h(8), dhdq(8), dhdu(8), integrals(l0_) {}

FiniteElement1s21ANCF::~FiniteElement1s21ANCF() = default;

void FiniteElement1s21ANCF::setCurlRadius(double R) {
  if (std::fabs(R) < Jorvak::epsroot) throw std::runtime_error("CurlRadius must not be 0!\n");
  // The sign of R is kept: R = -2 gives wr = -0.5, a stress-free shape bent away from the normal n
  // used in computeh.
  wr = 1 / R;
}

// Both coefficients multiply integrated rates directly in computeh and are not scaled by EA or EI.
// They are zero until this is called.
void FiniteElement1s21ANCF::setMaterialDamping(double strain, double curvature) {
  strainDamping = strain;
  curvatureDamping = curvature;
}

// x and y use the same scalar integral and are not coupled, so only entries with equal i are
// written, and b starts at a because M is symmetric. Entries are assigned, not added, so a
// repeated call gives the same matrix.
void FiniteElement1s21ANCF::initM() {
  for (int a = 0; a < 4; ++a)
    for (int b = a; b < 4; ++b)
      for (int i = 0; i < 2; ++i) M(2 * a + i, 2 * b + i) = rhoA * integrals.B[a][b];
}

void FiniteElement1s21ANCF::computeM(const Vec &) {
  notImplemented("FiniteElement1s21ANCF::computeM");
}
void FiniteElement1s21ANCF::computedhdz(const Vec &, const Vec &) {
  throw std::runtime_error("(FiniteElement1s21ANCF::computedhdz): not implemented!");
}
double FiniteElement1s21ANCF::computeKineticEnergy(const Vec &, const Vec &) {
  throw std::runtime_error("(FiniteElement1s21ANCF::computeKineticEnergy): not implemented!");
}
double FiniteElement1s21ANCF::computeGravitationalEnergy(const Vec &) {
  throw std::runtime_error("(FiniteElement1s21ANCF::computeGravitationalEnergy): not implemented!");
}
double FiniteElement1s21ANCF::computeElasticEnergy(const Vec &) {
  throw std::runtime_error("(FiniteElement1s21ANCF::computeElasticEnergy): not implemented!");
}

void FiniteElement1s21ANCF::computeh(const Vec &q, const Vec &u) {
  const ancf::HermiteIntegrals &I = integrals;
  double p[4][2], w[4][2];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 2; ++i) {
      p[k][i] = q(2 * k + i);
      w[k][i] = u(2 * k + i);
    }
  // The chord frame and its rates.
  const double d[2] = {p[2][0] - p[0][0], p[2][1] - p[0][1]};
  const double dd = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  // The negated test also catches NaN. AncfBeam::updateh catches this exception and looks for the
  // element with such a chord to name it.
  if (!(dd > 0) || !std::isfinite(dd))
    throw DegenerateGeometry("(FiniteElement1s21ANCF::computeh): the nodes coincide (chord length " +
                             std::to_string(dd) + ").");
  const double nt[2] = {-d[1], d[0]};
  double Dd[4], Dn[4];
  ancf::normalizedDerivative<2>(d, Dd);
  ancf::normalizedDerivative<2>(nt, Dn);
  // n is t turned a quarter counterclockwise: d = (3, 4) gives dd = 5, t = (0.6, 0.8) and n =
  // (-0.8, 0.6).
  const double t[2] = {d[0] / dd, d[1] / dd}, n[2] = {-t[1], t[0]};
  const double dw[2] = {w[2][0] - w[0][0], w[2][1] - w[0][1]};
  const double ndw[2] = {-dw[1], dw[0]};
  // The frame turns as the end nodes move: d = (2, 0) with dw = (0, 1) gives td = (0, 0.5) and nd
  // = (-0.5, 0), a rotation at rate 0.5.
  const double td[2] = {Dd[0] * dw[0] + Dd[1] * dw[1], Dd[2] * dw[0] + Dd[3] * dw[1]};
  const double nd[2] = {Dn[0] * ndw[0] + Dn[1] * ndw[1], Dn[2] * ndw[0] + Dn[3] * ndw[1]};
  // Chord coordinates and their rates.
  double a[4], b[4], ad[4], bd[4];
  for (int k = 0; k < 4; ++k) {
    a[k] = p[k][0] * t[0] + p[k][1] * t[1];
    b[k] = p[k][0] * n[0] + p[k][1] * n[1];
    // Product rule: the node's own motion along t plus the turning of t itself. Without the second
    // part, a rigid rotation would be damped as if it were strain.
    ad[k] = w[k][0] * t[0] + w[k][1] * t[1] + p[k][0] * td[0] + p[k][1] * td[1];
    bd[k] = w[k][0] * n[0] + w[k][1] * n[1] + p[k][0] * nd[0] + p[k][1] * nd[1];
  }
  double cA[4], cB[4], Ft[2] = {0, 0}, Fn[2] = {0, 0};
  for (int k = 0; k < 4; ++k) {
    // The stress-free part is taken off first. It is constant, so the rates start at zero, and wr
    // shifts bending only.
    double alpha = -ancf::integralFirst[k], beta = -wr * ancf::integralSecond[k], alphad = 0, betad = 0;
    for (int m = 0; m < 4; ++m) {
      alpha += I.K1[k][m] * a[m];
      beta += I.K2[k][m] * b[m];
      alphad += I.K1[k][m] * ad[m];
      betad += I.K2[k][m] * bd[m];
    }
    cA[k] = EA * alpha + strainDamping * alphad;
    cB[k] = EI * beta + curvatureDamping * betad;
    for (int i = 0; i < 2; ++i) {
      // These sums are needed complete below, where they give the force that comes from the chord
      // frame turning with the nodes.
      Ft[i] += cA[k] * p[k][i];
      Fn[i] += cB[k] * p[k][i];
    }
  }
  const double DF[2] = {Dd[0] * Ft[0] + Dd[1] * Ft[1], Dd[2] * Ft[0] + Dd[3] * Ft[1]};
  const double y[2] = {Dn[0] * Fn[0] + Dn[1] * Fn[1], Dn[2] * Fn[0] + Dn[3] * Fn[1]};
  // t and n depend on q only through the difference of the end positions, so the two position rows
  // are opposite and the slope rows are zero. The swapped components of y undo the quarter turn
  // from d to nt.
  const double frame[4][2] = {{DF[0] + y[1], DF[1] - y[0]}, {0, 0}, {-DF[0] - y[1], -DF[1] + y[0]}, {0, 0}};
  const double c = axialVelocity;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 2; ++i) {
      double hk = rhoA * I.gamma[k] * g(i) - cA[k] * t[i] - cB[k] * n[i] + frame[k][i];
      if (eulerPerspective) {
        double inertia = 0;
        // Material flowing through a fixed s at speed c has the extra acceleration 2c·ṙ' + c²·r'',
        // here weighted by shape function k.
        for (int j = 0; j < 4; ++j) inertia += 2 * c * I.C1[k][j] * w[j][i] + c * c * I.C2[k][j] * p[j][i];
        hk -= rhoA * inertia;
      }
      h(2 * k + i) = hk;
    }
}

// Rows follow q and columns are x and y, so the transpose of S times q is the position at s.
Mat FiniteElement1s21ANCF::GlobalShapeFunctions(double s) const {
  double N[4];
  ancf::hermiteValues(s, l0, N);
  Mat S(8, 2);
  for (int k = 0; k < 4; ++k) S(2 * k, 0) = S(2 * k + 1, 1) = N[k];
  return S;
}

Mat FiniteElement1s21ANCF::GlobalShapeFunctions_1stDerivative(double s) const {
  double N[4];
  ancf::hermiteFirst(s, l0, N);
  Mat S(8, 2);
  for (int k = 0; k < 4; ++k) S(2 * k, 0) = S(2 * k + 1, 1) = N[k];
  return S;
}

namespace {

// Σ N_k·(v(2k + i)) for i = 0, 1.
void combine(const double N[4], const Vec &v, double out[2]) {
  out[0] = out[1] = 0;
  for (int k = 0; k < 4; ++k) {
    out[0] += N[k] * v(2 * k);
    out[1] += N[k] * v(2 * k + 1);
  }
}

} // namespace

// The tangent, angular velocity and Jacobian divide by the slope's length and therefore pass
// through here. getPosition and getVelocity do not, and still work where the slope vanishes.
void FiniteElement1s21ANCF::slopeAt(const Vec &q, double s, double r1[2], const char *operation) const {
  double N1[4];
  ancf::hermiteFirst(s, l0, N1);
  combine(N1, q, r1);
  const double len = std::sqrt(r1[0] * r1[0] + r1[1] * r1[1]);
  if (!(len > 0) || !std::isfinite(len))
    throw DegenerateGeometry(std::string("(FiniteElement1s21ANCF::") + operation + "): the slope at s = " +
                             std::to_string(s) + " has no direction (|r'| = " + std::to_string(len) + ").");
}

Vec3 FiniteElement1s21ANCF::getPosition(const Vec &q, double s) {
  double N[4], r[2];
  ancf::hermiteValues(s, l0, N);
  combine(N, q, r);
  Vec3 x;
  x(0) = r[0];
  x(1) = r[1];
  return x;
}

Vec3 FiniteElement1s21ANCF::getTangent(const Vec &q, double s) const {
  double r1[2];
  slopeAt(q, s, r1, "getTangent");
  const double len = std::sqrt(r1[0] * r1[0] + r1[1] * r1[1]);
  Vec3 t;
  t(0) = r1[0] / len;
  t(1) = r1[1] / len;
  return t;
}

// The columns are the tangent, the normal to its left and the z axis; a tangent (0, 1) gives the
// normal (-1, 0).
SqrMat3 FiniteElement1s21ANCF::getOrientation(const Vec &q, double s) {
  const Vec3 t = getTangent(q, s);
  SqrMat3 A;
  A(0, 0) = t(0);
  A(1, 0) = t(1);
  A(0, 1) = -t(1);
  A(1, 1) = t(0);
  A(2, 2) = 1;
  return A;
}

Vec3 FiniteElement1s21ANCF::getVelocity(const Vec &q, const Vec &u, double s) {
  double N[4], v[2];
  ancf::hermiteValues(s, l0, N);
  combine(N, u, v);
  if (eulerPerspective) {
    double N1[4], r1[2];
    ancf::hermiteFirst(s, l0, N1);
    combine(N1, q, r1);
    // The slope is not normalised, so stretch counts: speed 3 on a slope (1.1, 0) adds 3.3 along
    // x.
    v[0] += axialVelocity * r1[0];
    v[1] += axialVelocity * r1[1];
  }
  Vec3 x;
  x(0) = v[0];
  x(1) = v[1];
  return x;
}

Vec3 FiniteElement1s21ANCF::getAngularVelocity(const Vec &q, const Vec &u, double s) {
  double r1[2], N1[4], rd1[2];
  slopeAt(q, s, r1, "getAngularVelocity");
  ancf::hermiteFirst(s, l0, N1);
  combine(N1, u, rd1);
  if (eulerPerspective) {
    double N2[4], r2[2];
    ancf::hermiteSecond(s, l0, N2);
    combine(N2, q, r2);
    rd1[0] += axialVelocity * r2[0];
    rd1[1] += axialVelocity * r2[1];
  }
  Vec3 om;
  // Dividing by the squared length removes the stretch: slope (2, 0) with rate (0, 1) turns at
  // 0.5.
  om(2) = (r1[0] * rd1[1] - r1[1] * rd1[0]) / (r1[0] * r1[0] + r1[1] * r1[1]);
  return om;
}

// The Euler terms of the velocities do not depend on u, so the same Jacobian holds in both
// perspectives.
Mat FiniteElement1s21ANCF::JGeneralized(const Vec &q, double s) const {
  double r1[2], N[4], N1[4];
  slopeAt(q, s, r1, "JGeneralized");
  ancf::hermiteValues(s, l0, N);
  ancf::hermiteFirst(s, l0, N1);
  const double len2 = r1[0] * r1[0] + r1[1] * r1[1];
  Mat J(8, 3);
  for (int k = 0; k < 4; ++k) {
    J(2 * k, 0) = J(2 * k + 1, 1) = N[k];
    J(2 * k, 2) = -r1[1] * N1[k] / len2;
    J(2 * k + 1, 2) = r1[0] * N1[k] / len2;
  }
  return J;
}

Vec FiniteElement1s21ANCF::LocateBalken(const Vec &q, double s) {
  const Vec3 r = getPosition(q, s);
  const Vec3 t = getTangent(q, s);
  Vec x(3);
  x(0) = r(0);
  x(1) = r(1);
  // The angle lies within -π to π and jumps by 2π when the tangent swings through the negative x
  // direction, so it is not a continuous count of turns.
  x(2) = std::atan2(t(1), t(0));
  return x;
}

Vec FiniteElement1s21ANCF::StateBalken(const Vec &q, const Vec &u, double s) {
  const Vec3 r = getPosition(q, s), t = getTangent(q, s), v = getVelocity(q, u, s), om = getAngularVelocity(q, u, s);
  Vec x(6);
  x(0) = r(0);
  x(1) = r(1);
  x(2) = std::atan2(t(1), t(0));
  x(3) = v(0);
  x(4) = v(1);
  x(5) = om(2);
  return x;
}

} // namespace JorvakFlexibleBody
