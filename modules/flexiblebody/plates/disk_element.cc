/*
 * Computes the constant mass and stiffness matrices of one annular-sector plate element and
 * interpolates its motion at a point (r, φ). The integrals separate into a radial factor, taken
 * from RadialMoments, and an angular factor in closed form, so strain measures are kept as lists
 * of separable terms that product() multiplies pairwise. computeConstantSystemMatrices has to run
 * before getM and getK return the element's matrices, while the interpolating methods need just
 * the corners and coordinates passed to them. The stubs in between satisfy the interface and
 * report the missing operation.
 */
#include "modules/flexiblebody/plates/disk_element.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/plates/sector_integrals.h"

using namespace talvix;

namespace JorvakFlexibleBody {

using plates::Radial;
using plates::RadialMoments;

namespace {

// noreturn lets the stubs with a return type end without a return statement. The qualified call
// picks the two-argument function of the enclosing namespace, not this helper.
[[noreturn]] void notImplemented(const char *op) {
  JorvakFlexibleBody::notImplemented(std::string("FiniteElement2s13Disk::") + op, "!");
}

// Nodes 0 (r1, φ1), 1 (r1, φ2), 2 (r2, φ1), 3 (r2, φ2): radial index (0 inner) and angular
// index (0 at φ1).
constexpr int radialIndex[4] = {0, 0, 1, 1};
constexpr int angularIndex[4] = {0, 1, 0, 1};

// One term c·r^p·f(r)·g(φ) of a strain measure, f the radial factor of the node or its
// slope, g the angular factor or its slope.
struct Term {
  double c;
  // May be negative: a circumferential derivative brings 1/r, p = -1. Two such factors leave r^-1
  // after the area element's r, which is why r1 has to be positive.
  int p;
  bool radialSlope, angularSlope;
};
// The terms of one strain measure for one coordinate.
using Strain = std::vector<Term>;

// ∫ g·g' dφ of two angular factors (P0 = (φ2 − φ)/Δ, P1 = (φ − φ1)/Δ, or their slopes ∓1/Δ).
double angular(int a, bool da, int b, bool db, double D) {
  // The slopes are constant, -1/Δ for index 0 and +1/Δ for index 1, and a factor alone integrates
  // to Δ/2, so a slope times a factor gives ±1/2 whatever Δ is. Two factors give Δ/3 if equal and
  // Δ/6 if different: 0.2 and 0.1 for Δ = 0.6.
  const double sa = a == 0 ? -1 : 1, sb = b == 0 ? -1 : 1;
  if (da && db) return sa * sb / D;
  if (da) return sa / 2;
  if (db) return sb / 2;
  return a == b ? D / 3 : D / 6;
}

Radial radialShape(int a, bool slope) {
  if (a == 0) return slope ? Radial::dR0 : Radial::R0;
  return slope ? Radial::dR1 : Radial::R1;
}

// ∫∫ weight(r)·s·t·r dr dφ of two strain measures of the nodes k and l.
double product(const RadialMoments &M, const double *weight, int n, const Strain &s, int k, const Strain &t, int l,
               double D) {
  // The exponent passed on starts at 1 for the r of the area element. An empty strain runs no loop
  // pass and yields 0, which is how a coordinate without influence on a measure drops out.
  double sum = 0;
  for (const Term &a : s)
    for (const Term &b : t)
      sum += a.c * b.c *
             M.integral(weight, n, 1 + a.p + b.p, radialShape(radialIndex[k], a.radialSlope),
                        radialShape(radialIndex[l], b.radialSlope)) *
             angular(angularIndex[k], a.angularSlope, angularIndex[l], b.angularSlope, D);
  return sum;
}

} // namespace

// The matrix size 14 is 2 disk coordinates plus 4 nodes of 3. The shear modulus is that of an
// isotropic material: E = 2.6 and ν = 0.3 give 1.
FiniteElement2s13Disk::FiniteElement2s13Disk(double E, double nu, double rho)
    : youngsModulus(E), poissonRatio(nu), shearModulus(E / (2 * (nu + 1))), density(rho), massMatrix(14),
      stiffnessMatrix(14) {}

FiniteElement2s13Disk::~FiniteElement2s13Disk() = default;

const Vec &FiniteElement2s13Disk::geth() const { notImplemented("geth"); }
const SqrMat &FiniteElement2s13Disk::getdhdq() const { notImplemented("getdhdq"); }
const SqrMat &FiniteElement2s13Disk::getdhdu() const { notImplemented("getdhdu"); }
void FiniteElement2s13Disk::computeM(const Vec &) { notImplemented("computeM"); }
void FiniteElement2s13Disk::computeh(const Vec &, const Vec &) { notImplemented("computeh"); }
void FiniteElement2s13Disk::computedhdz(const Vec &, const Vec &) { notImplemented("computedhdz"); }
double FiniteElement2s13Disk::computeKineticEnergy(const Vec &, const Vec &) { notImplemented("computeKineticEnergy"); }
double FiniteElement2s13Disk::computeGravitationalEnergy(const Vec &) { notImplemented("computeGravitationalEnergy"); }
double FiniteElement2s13Disk::computeElasticEnergy(const Vec &) { notImplemented("computeElasticEnergy"); }
Vec3 FiniteElement2s13Disk::getPosition(const Vec &, const Vec2 &) { notImplemented("getPosition"); }
SqrMat3 FiniteElement2s13Disk::getOrientation(const Vec &, const Vec2 &) { notImplemented("getOrientation"); }
Vec3 FiniteElement2s13Disk::getVelocity(const Vec &, const Vec &, const Vec2 &) { notImplemented("getVelocity"); }
Vec3 FiniteElement2s13Disk::getAngularVelocity(const Vec &, const Vec &, const Vec2 &) {
  notImplemented("getAngularVelocity");
}
Mat FiniteElement2s13Disk::getJacobianOfMotion(const Vec &, const Vec2 &) { notImplemented("computeJacobianOfMotion"); }

void FiniteElement2s13Disk::computeConstantSystemMatrices(const Vec &corners, double d1, double d2) {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const double Lr = r2 - r1, D = p2 - p1;
  const RadialMoments M(r1, r2);
  // d(r) = c0 + c1·r, linear between d1 at r1 and d2 at r2.
  const double d[2] = {(d1 * r2 - d2 * r1) / Lr, (d2 - d1) / Lr};
  // With d1 = 2 at r1 = 1 and d2 = 4 at r2 = 3, d is {1, 1}. Cubing a linear thickness gives a
  // cubic in r, hence the four coefficients that rotary inertia and bending use as weight.
  const auto d3 = plates::thicknessCubed(d[0], d[1], 0);
  const double rho = density;

  SymMat &Me = massMatrix;
  // The sector as a rigid piece: its mass ∫ρ·d·r for q0 and its moment of inertia about the axis
  // ∫ρ·d·r³ for q1. Entries are assigned, not added, so a repeated call does not accumulate.
  Me(0, 0) = rho * D * M.integral(d, 2, 1, Radial::One, Radial::One);
  Me(1, 1) = rho * D * M.integral(d, 2, 3, Radial::One, Radial::One);
  for (int k = 0; k < 4; ++k) {
    // q0 and w_k both move a point axially and therefore couple; the angular factor of either side
    // integrates to D/2.
    Me(0, 2 + 3 * k) = rho * (D / 2) * M.integral(d, 2, 1, radialShape(radialIndex[k], false), Radial::One);
    for (int l = k; l < 4; ++l) {
      const double ang = angular(angularIndex[k], false, angularIndex[l], false, D);
      const Radial Rk = radialShape(radialIndex[k], false), Rl = radialShape(radialIndex[l], false);
      Me(2 + 3 * k, 2 + 3 * l) = rho * M.integral(d, 2, 1, Rk, Rl) * ang;
      // Rotary inertia d³/12 of the cross section. It is the same for a and b, with no entry
      // between them because they turn about perpendicular directions.
      const double rot = rho / 12 * M.integral(d3.data(), 4, 1, Rk, Rl) * ang;
      Me(3 + 3 * k, 3 + 3 * l) = rot;
      Me(4 + 3 * k, 4 + 3 * l) = rot;
    }
  }

  // Strain measures per coordinate c (0 w, 1 a, 2 b) of a node: γ_r = ∂w/∂r − a,
  // γ_φ = (1/r)·∂w/∂φ + b, κ_r = −∂a/∂r, κ_φ = (1/r)·∂b/∂φ − a/r,
  // κ_rφ = −(1/r)·∂a/∂φ + ∂b/∂r − b/r.
  const Strain none;
  // To read a term: gp[0] = {1, -1, false, true} is +1·r⁻¹·f·g', the (1/r)·∂w/∂φ of γ_φ. krp[2]
  // needs two terms, one for ∂b/∂r and one for −b/r.
  const Strain gr[3] = {{{1, 0, true, false}}, {{-1, 0, false, false}}, none};
  const Strain gp[3] = {{{1, -1, false, true}}, none, {{1, 0, false, false}}};
  const Strain kr[3] = {none, {{-1, 0, true, false}}, none};
  const Strain kp[3] = {none, {{-1, -1, false, false}}, {{1, -1, false, true}}};
  const Strain krp[3] = {none, {{-1, -1, false, true}}, {{1, 0, true, false}, {-1, -1, false, false}}};

  const double nu = poissonRatio;
  const double Dfac = youngsModulus / (12 * (1 - nu * nu));
  double bend[4], shear[2];
  for (int j = 0; j < 4; ++j) bend[j] = Dfac * d3[j];
  for (int j = 0; j < 2; ++j) shear[j] = shearCorrection * shearModulus * d[j];
  SymMat &Ke = stiffnessMatrix;
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c)
      for (int l = 0; l < 4; ++l)
        for (int e = 0; e < 3; ++e) {
          // Node k = 1 with c = 2 gives row 7. Rows 0 and 1 get no stiffness, since shifting or
          // turning the whole disk strains nothing.
          const int i = 2 + 3 * k + c, j = 2 + 3 * l + e;
          if (j < i) continue;
          // The ν part pairs κ_r of one coordinate with κ_φ of the other in both orders. This
          // keeps the form symmetric, so computing j ≥ i is enough.
          const double bending = product(M, bend, 4, kr[c], k, kr[e], l, D) +
                                 product(M, bend, 4, kp[c], k, kp[e], l, D) +
                                 nu * (product(M, bend, 4, kr[c], k, kp[e], l, D) +
                                       product(M, bend, 4, kp[c], k, kr[e], l, D)) +
                                 (1 - nu) / 4 * product(M, bend, 4, krp[c], k, krp[e], l, D);
          const double shearing =
              product(M, shear, 2, gr[c], k, gr[e], l, D) + product(M, shear, 2, gp[c], k, gp[e], l, D);
          Ke(i, j) = bending + shearing;
        }
}

Mat FiniteElement2s13Disk::JGeneralized(const Vec &corners, const Vec2 &s) const {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const double r = s(0), phi = s(1);
  // The products R·P are 1 at their own node, 0 at the other three and sum to 1; at the middle of
  // the sector each is 0.25.
  const double R[2] = {(r2 - r) / (r2 - r1), (r - r1) / (r2 - r1)};
  const double P[2] = {(p2 - phi) / (p2 - p1), (phi - p1) / (p2 - p1)};
  const double sp = std::sin(phi), cp = std::cos(phi);
  Mat J(14, 4, INIT, 0.);
  J(0, 0) = 1;
  J(1, 3) = 1;
  // a_k turns the cross section about e_φ = (−sin φ, cos φ) and b_k about e_r = (cos φ, sin φ);
  // the rows hold these directions in the disk frame, weighted by N.
  for (int k = 0; k < 4; ++k) {
    const double N = R[radialIndex[k]] * P[angularIndex[k]];
    J(2 + 3 * k, 0) = N;
    J(3 + 3 * k, 1) = -N * sp;
    J(3 + 3 * k, 2) = N * cp;
    J(4 + 3 * k, 1) = N * cp;
    J(4 + 3 * k, 2) = N * sp;
  }
  return J;
}

namespace {
struct Interpolated {
  double w, a, b, d;
};
// Accepts coordinates and velocities alike, because the shape functions depend on s alone;
// getVelocities calls it once with each. The thickness comes from d1 and d2, not from x.
Interpolated interpolate(const Vec &corners, const Vec &x, const Vec2 &s, double d1, double d2) {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const double r = s(0), phi = s(1);
  const double R[2] = {(r2 - r) / (r2 - r1), (r - r1) / (r2 - r1)};
  const double P[2] = {(p2 - phi) / (p2 - p1), (phi - p1) / (p2 - p1)};
  Interpolated f{0, 0, 0, d1 * R[0] + d2 * R[1]};
  for (int k = 0; k < 4; ++k) {
    const double N = R[radialIndex[k]] * P[angularIndex[k]];
    f.w += N * x(2 + 3 * k);
    f.a += N * x(3 + 3 * k);
    f.b += N * x(4 + 3 * k);
  }
  return f;
}
} // namespace

Vec6 FiniteElement2s13Disk::getPositions(const Vec &corners, const Vec &qElement, const Vec2 &s, double d1,
                                         double d2) const {
  const Interpolated f = interpolate(corners, qElement, s, d1, d2);
  const double r = s(0), phi = s(1), c = std::cos(qElement(1)), sn = std::sin(qElement(1));
  const double x = r * std::cos(phi) + f.d / 2 * f.b, y = r * std::sin(phi) + f.d / 2 * f.a;
  Vec6 p;
  p(0) = c * x - sn * y;
  p(1) = sn * x + c * y;
  p(2) = qElement(0) + f.d / 2 + f.w;
  return p;
}

Vec6 FiniteElement2s13Disk::getVelocities(const Vec &corners, const Vec &qElement, const Vec &uElement,
                                          const Vec2 &s, double d1, double d2) const {
  const Interpolated f = interpolate(corners, qElement, s, d1, d2);
  const Interpolated fd = interpolate(corners, uElement, s, d1, d2);
  const double r = s(0), phi = s(1), c = std::cos(qElement(1)), sn = std::sin(qElement(1)), om = uElement(1);
  const double x = r * std::cos(phi) + f.d / 2 * f.b, y = r * std::sin(phi) + f.d / 2 * f.a;
  const double xd = f.d / 2 * fd.b, yd = f.d / 2 * fd.a;
  Vec6 v;
  // Product rule applied to the turn in getPositions: the terms with om come from the changing
  // angle, the others from xd and yd at a fixed angle. A change to the position formula has to be
  // repeated here.
  v(0) = -om * (sn * x + c * y) + c * xd - sn * yd;
  v(1) = om * (c * x - sn * y) + sn * xd + c * yd;
  v(2) = uElement(0) + fd.w;
  // ω_r·e_r + ω_φ·e_φ in the disk frame, turned by q1, plus u1 about the axis.
  const double wr = fd.b, wp = fd.a, cp = std::cos(phi), sp = std::sin(phi);
  const double wx = wr * cp - wp * sp, wy = wr * sp + wp * cp;
  v(3) = c * wx - sn * wy;
  v(4) = sn * wx + c * wy;
  v(5) = om;
  return v;
}

} // namespace JorvakFlexibleBody
