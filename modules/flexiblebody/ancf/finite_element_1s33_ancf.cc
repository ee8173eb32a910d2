/*
 * Evaluates one cubic Hermite beam element at a local arc length s. The 12 coordinates are
 * weighted with shape functions to give position and velocity, or with their first derivatives to
 * give the slope. The slope alone fixes the orthonormal frame from which orientation, angular
 * velocity and the rotational Jacobian start. Results are in the body's frame of reference, and
 * the mass matrix needs no coordinates at all.
 */
#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/numerics/epsroot.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/ancf/normalized_vector.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

// A g with fewer than 3 entries is replaced by a Vec(3), because computeh reads g(0) to g(2)
// without checking the size.
FiniteElement1s33ANCF::FiniteElement1s33ANCF(double l0_, double rho_, double E_, double G_, double A_, double I0_,
                                             double I1_, double I2_, const Vec &g_)
    : l0(l0_), rho(rho_), E(E_), G(G_), A(A_), I0(I0_), I1(I1_), I2(I2_), g(g_.size() < 3 ? Vec(3) : Vec(g_)), M(12),
      h(12), dhdq(12), dhdu(12), integrals(l0_) {}

FiniteElement1s33ANCF::~FiniteElement1s33ANCF() = default;

// Stores curvatures, not radii: (2, 0) sets wr1 = 0.5 and leaves wr2 as it was. A zero radius
// therefore does not straighten a curled element, while an infinite one does, since 1/R is then 0.
void FiniteElement1s33ANCF::setCurlRadius(double R1, double R2) {
  if (std::fabs(R1) > Jorvak::epsroot) wr1 = 1 / R1;
  if (std::fabs(R2) > Jorvak::epsroot) wr2 = 1 / R2;
}

void FiniteElement1s33ANCF::setMaterialDamping(double) {
  notImplemented("FiniteElement1s33ANCF::setMaterialDamping");
}

// Only equal components of two coordinate groups couple: a = 0, b = 2, i = 1 writes M(1, 7).
// Starting b at a fills one triangle of the symmetric matrix.
void FiniteElement1s33ANCF::initM() {
  for (int a = 0; a < 4; ++a)
    for (int b = a; b < 4; ++b)
      for (int i = 0; i < 3; ++i) M(3 * a + i, 3 * b + i) = rho * A * integrals.B[a][b];
}

void FiniteElement1s33ANCF::computeM(const Vec &) {
  notImplemented("FiniteElement1s33ANCF::computeM");
}
void FiniteElement1s33ANCF::computedhdz(const Vec &, const Vec &) {
  throw std::runtime_error("(FiniteElement1s33ANCF::computedhdz): not implemented!");
}
double FiniteElement1s33ANCF::computeKineticEnergy(const Vec &, const Vec &) {
  throw std::runtime_error("(FiniteElement1s33ANCF::computeKineticEnergy): not implemented!");
}
double FiniteElement1s33ANCF::computeGravitationalEnergy(const Vec &) {
  throw std::runtime_error("(FiniteElement1s33ANCF::computeGravitationalEnergy): not implemented!");
}
double FiniteElement1s33ANCF::computeElasticEnergy(const Vec &) {
  throw std::runtime_error("(FiniteElement1s33ANCF::computeElasticEnergy): not implemented!");
}

namespace {

// Σ N_k·v(3k + i) for i = 0, 1, 2.
void combine(const double N[4], const Vec &v, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) out[i] += N[k] * v(3 * k + i);
}

Vec3 vec3(const double x[3]) {
  Vec3 v;
  for (int i = 0; i < 3; ++i) v(i) = x[i];
  return v;
}

} // namespace

// With the slope (3, 0, 4), horizontal is 3 and len is 5, which gives t = (0.6, 0, 0.8), n = (0,
// 1, 0) and b = (−0.8, 0, 0.6).
FiniteElement1s33ANCF::Frame FiniteElement1s33ANCF::frameAt(const Vec &q, double s, const char *operation) const {
  Frame f;
  double N1[4];
  ancf::hermiteFirst(s, l0, N1);
  combine(N1, q, f.r1);
  const double X = f.r1[0], Y = f.r1[1], Z = f.r1[2];
  // The test below is written as !(horizontal > 0) so that a NaN slope raises the error too; past
  // it, both divisors are positive.
  f.horizontal = std::sqrt(X * X + Y * Y);
  f.len = std::sqrt(X * X + Y * Y + Z * Z);
  // The normal is horizontal: a slope without horizontal part has none.
  if (!(f.horizontal > 0) || !std::isfinite(f.len))
    throw DegenerateGeometry(std::string("(FiniteElement1s33ANCF::") + operation + "): the slope at s = " +
                             std::to_string(s) + " is " + (f.len > 0 ? "vertical" : "zero") +
                             ", the beam frame is undefined.");
  const double p = f.horizontal, len = f.len;
  f.t[0] = X / len;
  f.t[1] = Y / len;
  f.t[2] = Z / len;
  f.n[0] = -Y / p;
  f.n[1] = X / p;
  f.n[2] = 0;
  f.b[0] = -X * Z / (len * p);
  f.b[1] = -Y * Z / (len * p);
  f.b[2] = p * p / (len * p);
  return f;
}

// Transposed, S maps the coordinates to the position, r = Sᵀq. Entries that mix components are not
// written and rely on a zeroed matrix.
Mat FiniteElement1s33ANCF::GlobalShapeFunctions(double s) const {
  double N[4];
  ancf::hermiteValues(s, l0, N);
  Mat S(12, 3);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) S(3 * k + i, i) = N[k];
  return S;
}

Vec3 FiniteElement1s33ANCF::getPosition(const Vec &q, double s) {
  double N[4], r[3];
  ancf::hermiteValues(s, l0, N);
  combine(N, q, r);
  return vec3(r);
}

// The shape functions do not change with time, so the velocity is the position formula applied to
// u, without q.
Vec3 FiniteElement1s33ANCF::getVelocity(const Vec &, const Vec &u, double s) {
  double N[4], v[3];
  ancf::hermiteValues(s, l0, N);
  combine(N, u, v);
  return vec3(v);
}

Vec3 FiniteElement1s33ANCF::getTangent(const Vec &q, double s) const { return vec3(frameAt(q, s, "getTangent").t); }
Vec3 FiniteElement1s33ANCF::getNormal(const Vec &q, double s) const { return vec3(frameAt(q, s, "getNormal").n); }
Vec3 FiniteElement1s33ANCF::getBinormal(const Vec &q, double s) const { return vec3(frameAt(q, s, "getBinormal").b); }

SqrMat3 FiniteElement1s33ANCF::getOrientation(const Vec &q, double s) {
  const Frame f = frameAt(q, s, "getOrientation");
  SqrMat3 R;
  for (int i = 0; i < 3; ++i) {
    R(i, 0) = f.t[i];
    R(i, 1) = f.n[i];
    R(i, 2) = f.b[i];
  }
  return R;
}

// n stays horizontal, so the frame turns about e_z at nr/horizontal and tilts about n. With slope
// (3, 0, 4) and slope rate (0, 1, 0), nr = 1 and br = 0, so om = (4/15, 0, 1/5) and w = (0, 0,
// 1/3), a pure turn about e_z.
Vec3 FiniteElement1s33ANCF::getAngularVelocity(const Vec &q, const Vec &u, double s) {
  const Frame f = frameAt(q, s, "getAngularVelocity");
  double N1[4], rd[3];
  ancf::hermiteFirst(s, l0, N1);
  combine(N1, u, rd);
  const double nr = f.n[0] * rd[0] + f.n[1] * rd[1];
  const double br = f.b[0] * rd[0] + f.b[1] * rd[1] + f.b[2] * rd[2];
  // Local components about t, n, b: the twist and the bending rate t × ṙ'/|r'|.
  const double om[3] = {f.r1[2] * nr / (f.len * f.horizontal), -br / f.len, nr / f.len};
  Vec3 w;
  for (int i = 0; i < 3; ++i) w(i) = f.t[i] * om[0] + f.n[i] * om[1] + f.b[i] * om[2];
  return w;
}

// Each row is the motion caused by one unit entry of u: the slope rate is then N1[k] along axis i,
// so nr becomes N1[k]·n_i and br becomes N1[k]·b_i. Keep the formulas in step with
// getAngularVelocity.
Mat FiniteElement1s33ANCF::JGeneralized(const Vec &q, double s) {
  const Frame f = frameAt(q, s, "JGeneralized");
  double N[4], N1[4];
  ancf::hermiteValues(s, l0, N);
  ancf::hermiteFirst(s, l0, N1);
  const double twist = f.r1[2] / (f.len * f.horizontal);
  Mat J(12, 6);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) {
      J(3 * k + i, i) = N[k];
      // Local rows (about t, n, b), turned into the body's frame by [t n b].
      const double B[3] = {N1[k] * twist * f.n[i], -N1[k] * f.b[i] / f.len, N1[k] * f.n[i] / f.len};
      for (int c = 0; c < 3; ++c) J(3 * k + i, 3 + c) = B[0] * f.t[c] + B[1] * f.n[c] + B[2] * f.b[c];
    }
  return J;
}

Vec FiniteElement1s33ANCF::LocateBalken(const Vec &q, double s) {
  const Vec3 r = getPosition(q, s);
  const Vec3 a = Jorvak::AIK2Cardan(getOrientation(q, s));
  Vec x(6);
  for (int i = 0; i < 3; ++i) {
    x(i) = r(i);
    x(3 + i) = a(i);
  }
  return x;
}

Vec FiniteElement1s33ANCF::StateBalken(const Vec &q, const Vec &u, double s) {
  const Vec3 r = getPosition(q, s), a = Jorvak::AIK2Cardan(getOrientation(q, s));
  const Vec3 v = getVelocity(q, u, s), w = getAngularVelocity(q, u, s);
  Vec x(12);
  for (int i = 0; i < 3; ++i) {
    x(i) = r(i);
    x(3 + i) = a(i);
    x(6 + i) = v(i);
    x(9 + i) = w(i);
  }
  return x;
}

} // namespace JorvakFlexibleBody
