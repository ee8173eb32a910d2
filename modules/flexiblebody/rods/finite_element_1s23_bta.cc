/*
 * Evaluates the mass matrix, the force vector and the section kinematics of a bending and twisting
 * beam element from its ten nodal coordinates. Shape interpolates the coordinates at one point;
 * computeM and computeh integrate over such points through turnedVelocityMatrix, while PointState
 * turns the same fields by φ for the position, velocity and Jacobian queries. The compute methods
 * overwrite the members M, h, dhdq and dhdu; the const queries return new values. computedhdz
 * takes its base value from the stored h, so computeh has to run first with the same q and u.
 */
#include "modules/flexiblebody/rods/finite_element_1s23_bta.h"

#include <cmath>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/not_implemented.h"

using talvix::Mat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// Five-point Gauss–Legendre on [0, 1]: exact for the degree-9 integrands of M and h.
constexpr int gaussPoints = 5;
// The points of [−1, 1] are mapped by ξ = 0.5 + 0.5·x and the weights below are halved to match,
// so they sum to 1; the factor l0 of ds = l0·dξ is applied where the sums are formed.
constexpr double gaussXi[gaussPoints] = {0.5 - 0.5 * 0.9061798459386639927976269, 0.5 - 0.5 * 0.5384693101056830910363144,
                                         0.5, 0.5 + 0.5 * 0.5384693101056830910363144,
                                         0.5 + 0.5 * 0.9061798459386639927976269};
constexpr double gaussW[gaussPoints] = {0.5 * 0.2369268850561890875142640, 0.5 * 0.4786286704993664680412915,
                                        0.5 * 128.0 / 225.0, 0.5 * 0.4786286704993664680412915,
                                        0.5 * 0.2369268850561890875142640};

// Element coordinates: φ at 0 and 5; the Hermite coordinates of v and w, in the order of
// the shape functions N1 … N4.
constexpr int vIndex[4] = {1, 2, 6, 7};
constexpr int wIndex[4] = {3, 4, 8, 9};

// The interpolation at ξ = s/l0: shape functions, their s-derivatives and the torsion weights.
struct Shape {
  double N[4], dN[4], w1, w2;
  Shape(double xi, double l0) {
    const double x2 = xi * xi, x3 = x2 * xi;
    // The slope functions carry l0 because the nodal slopes are taken by s, not by ξ. At ξ = 0.5
    // the four values are 0.5, l0/8, 0.5 and −l0/8.
    N[0] = 1 - 3 * x2 + 2 * x3;
    N[1] = l0 * (xi - 2 * x2 + x3);
    N[2] = 3 * x2 - 2 * x3;
    N[3] = l0 * (x3 - x2);
    dN[0] = (-6 * xi + 6 * x2) / l0;
    dN[1] = 1 - 4 * xi + 3 * x2;
    dN[2] = (6 * xi - 6 * x2) / l0;
    dN[3] = 3 * x2 - 2 * xi;
    w1 = 1 - xi;
    w2 = xi;
  }
  double field(const Vec &x, const int (&idx)[4]) const {
    return N[0] * x(idx[0]) + N[1] * x(idx[1]) + N[2] * x(idx[2]) + N[3] * x(idx[3]);
  }
  double slope(const Vec &x, const int (&idx)[4]) const {
    return dN[0] * x(idx[0]) + dN[1] * x(idx[1]) + dN[2] * x(idx[2]) + dN[3] * x(idx[3]);
  }
  double angle(const Vec &x) const { return w1 * x(0) + w2 * x(5); }
};

// B: the velocity of the point in the turned frame is B·u, B = ∂F/∂q + E·F·∂φ/∂q with
// E the quarter turn. Two rows of ten.
void turnedVelocityMatrix(const Shape &S, double F1, double F2, double (&B)[2][10]) {
  // Callers pass an uninitialised array, and the entries not set below, such as those of w in the
  // first row, have to be zero.
  for (auto &row : B)
    for (double &b : row) b = 0;
  for (int k = 0; k < 4; ++k) {
    B[0][vIndex[k]] = S.N[k];
    B[1][wIndex[k]] = S.N[k];
  }
  // A turn at rate φ̇ moves the point (F1, F2) with velocity φ̇·(−F2, F1); w1 and w2 share this
  // between the two nodal rates.
  B[0][0] = -F2 * S.w1;
  B[1][0] = F1 * S.w1;
  B[0][5] = -F2 * S.w2;
  B[1][5] = F1 * S.w2;
}

} // namespace

FiniteElement1s23BTA::FiniteElement1s23BTA(double l0_, double rhoA_, double EIy_, double EIz_, double rhoI0_, double GI0_,
                                           const Vec &g_)
    : l0(l0_), rhoA(rhoA_), EIy(EIy_), EIz(EIz_), rhoI0(rhoI0_), GI0(GI0_), g(g_), M(10), h(10), dhdq(10), dhdu(10),
      l0h2(l0_ * l0_), l0h3(l0_ * l0_ * l0_), h0(10), qP(10), uP(10) {}

FiniteElement1s23BTA::~FiniteElement1s23BTA() = default;

// Fills the upper triangle of a local array in three layers: quadrature for all entries, closed
// forms over the bending blocks, then the section's own rotary inertia. The order matters, because
// the second layer assigns and the third adds.
void FiniteElement1s23BTA::computeM(const Vec &q) {
  double A[10][10] = {};
  for (int p = 0; p < gaussPoints; ++p) {
    const Shape S(gaussXi[p], l0);
    const double F1 = S.field(q, vIndex), F2 = S.field(q, wIndex);
    double B[2][10];
    turnedVelocityMatrix(S, F1, F2, B);
    const double c = rhoA * l0 * gaussW[p];
    for (int i = 0; i < 10; ++i)
      for (int k = i; k < 10; ++k) A[i][k] += c * (B[0][i] * B[0][k] + B[1][i] * B[1][k]);
  }
  // The bending blocks are constant: their closed form, so that they are exact to the last digit.
  const double m = rhoA * l0;
  const double Mb[4][4] = {{13.0 / 35, 11 * l0 / 210, 9.0 / 70, -13 * l0 / 420},
                           {11 * l0 / 210, l0h2 / 105, 13 * l0 / 420, -l0h2 / 140},
                           {9.0 / 70, 13 * l0 / 420, 13.0 / 35, -11 * l0 / 210},
                           {-13 * l0 / 420, -l0h2 / 140, -11 * l0 / 210, l0h2 / 105}};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      A[std::min(vIndex[a], vIndex[b])][std::max(vIndex[a], vIndex[b])] = m * Mb[a][b];
      A[std::min(wIndex[a], wIndex[b])][std::max(wIndex[a], wIndex[b])] = m * Mb[a][b];
    }
  // No row of B has both a v and a w entry, so this coupling vanishes. The sorting is needed
  // because a v index can exceed a w index: v = 6 and w = 3 belong at A[3][6].
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) A[std::min(vIndex[a], wIndex[b])][std::max(vIndex[a], wIndex[b])] = 0;
  // ∫w1² ds = l0/3 and ∫w1·w2 ds = l0/6. They add to what the quadrature left here, which grows
  // with F1² + F2² and makes M depend on q.
  A[0][0] += rhoI0 * l0 / 3;
  A[0][5] += rhoI0 * l0 / 6;
  A[5][5] += rhoI0 * l0 / 3;
  for (int i = 0; i < 10; ++i)
    for (int k = i; k < 10; ++k) M(k, i) = A[i][k];
}

void FiniteElement1s23BTA::computeh(const Vec &q, const Vec &u) {
  double r[10] = {};
  // Inertia: −∫ρA·Bᵀ·(E·Ḟ·φ̇ + φ̇·E·w) ds with w = B·u the turned-frame velocity.
  for (int p = 0; p < gaussPoints; ++p) {
    const Shape S(gaussXi[p], l0);
    const double F1 = S.field(q, vIndex), F2 = S.field(q, wIndex);
    const double dF1 = S.field(u, vIndex), dF2 = S.field(u, wIndex), dphi = S.angle(u);
    const double w0 = dF1 - F2 * dphi, w1 = dF2 + F1 * dphi;
    // Acceleration of the point with the second time derivatives of the coordinates set to zero:
    // a0 = −2·φ̇·Ḟ2 − φ̇²·F1, the Coriolis and centripetal parts. With F1 = 1, φ̇ = 2 and the
    // other terms zero, w1 = 2 and a0 = −2·(0 + 2) = −4.
    const double a0 = -dphi * (dF2 + w1), a1 = dphi * (dF1 + w0);
    double B[2][10];
    turnedVelocityMatrix(S, F1, F2, B);
    const double c = -rhoA * l0 * gaussW[p];
    for (int i = 0; i < 10; ++i) r[i] += c * (B[0][i] * a0 + B[1][i] * a1);
  }
  // Bending: the cubic Hermite stiffness on v (EI_z) and w (EI_y).
  const double K[4][4] = {{12, 6 * l0, -12, 6 * l0},
                          {6 * l0, 4 * l0h2, -6 * l0, 2 * l0h2},
                          {-12, -6 * l0, 12, -6 * l0},
                          {6 * l0, 2 * l0h2, -6 * l0, 4 * l0h2}};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      // Subtracted because h takes −∂V/∂q. An equal shift of both nodes cancels in each row of K,
      // for example 12 − 12, and gives no force.
      r[vIndex[a]] -= EIz / l0h3 * K[a][b] * q(vIndex[b]);
      r[wIndex[a]] -= EIy / l0h3 * K[a][b] * q(wIndex[b]);
    }
  // Torsion spring and torsional damping.
  const double torsion = GI0 * (q(5) - q(0)) / l0 + torsionalDamping * (u(5) - u(0));
  // The moment acts equally and oppositely on the two nodes and reduces the twist: with GI0 = 10,
  // l0 = 2, an angle difference of 0.1 and no damping, r[0] gains 0.5 and r[5] loses 0.5.
  r[0] += torsion;
  r[5] -= torsion;
  for (int i = 0; i < 10; ++i) h(i) = r[i];
}

void FiniteElement1s23BTA::computedhdz(const Vec &q, const Vec &u) {
  const double d = Jorvak::epsroot;
  for (int i = 0; i < 10; ++i) {
    // The base of the differences is h as it stands on entry; if it belonged to other arguments,
    // each column would carry that offset divided by d. The copy is needed because computeh
    // overwrites h.
    h0(i) = h(i);
    qP(i) = q(i);
    uP(i) = u(i);
  }
  for (int i = 0; i < 10; ++i) {
    uP(i) += d;
    computeh(q, uP);
    for (int k = 0; k < 10; ++k) dhdu(k, i) = (h(k) - h0(k)) / d;
    // Copying the value back, instead of subtracting d, leaves no rounding error behind for the
    // next column.
    uP(i) = u(i);
  }
  for (int i = 0; i < 10; ++i) {
    qP(i) += d;
    computeh(qP, u);
    for (int k = 0; k < 10; ++k) dhdq(k, i) = (h(k) - h0(k)) / d;
    qP(i) = q(i);
  }
  computeh(q, u);
}

double FiniteElement1s23BTA::computeKineticEnergy(const Vec &, const Vec &) {
  notImplemented("FiniteElement1s23BTA:computeKineticEnergy", "!");
}
double FiniteElement1s23BTA::computeGravitationalEnergy(const Vec &) {
  notImplemented("FiniteElement1s23BTA:computeGravitationalEnergy", "!");
}
double FiniteElement1s23BTA::computeElasticEnergy(const Vec &) {
  notImplemented("FiniteElement1s23BTA:computeElasticEnergy", "!");
}
Vec3 FiniteElement1s23BTA::getPosition(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s23BTA::getPosition): not implemented!");
}
Vec3 FiniteElement1s23BTA::getVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s23BTA::getVelocity): not implemented!");
}
Vec3 FiniteElement1s23BTA::getAngularVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s23BTA::getAngularVelocity): not implemented!");
}
void FiniteElement1s23BTA::setMaterialDamping(double) {
  notImplemented("FiniteElement1s23BTA:setMaterialDamping", "!");
}
void FiniteElement1s23BTA::setLehrDamping(double) {
  notImplemented("FiniteElement1s23BTA:setLehrDamping", "!");
}

namespace {

// The point's fields at local s.
struct PointState {
  double F1, F2, dF1, dF2, phi, c, s, y, z, ay, az;
  PointState(const Shape &S, const Vec &q) {
    F1 = S.field(q, vIndex);
    F2 = S.field(q, wIndex);
    dF1 = S.slope(q, vIndex);
    dF2 = S.slope(q, wIndex);
    phi = S.angle(q);
    c = std::cos(phi);
    s = std::sin(phi);
    y = F1 * c - F2 * s;
    z = F1 * s + F2 * c;
    // These are the slopes turned by φ, not yet dy/ds and dz/ds: the part that comes from φ
    // changing along s is left out here, and getTangent adds it.
    ay = dF1 * c - dF2 * s;
    az = dF1 * s + dF2 * c;
  }
};

} // namespace

Vec FiniteElement1s23BTA::getPositions(const Vec &q, double sLocal) const {
  const PointState P(Shape(sLocal / l0, l0), q);
  return Vec({sLocal, P.y, P.z, P.phi, P.az, -P.ay});
}

Vec FiniteElement1s23BTA::getVelocities(const Vec &q, const Vec &u, double sLocal) const {
  const Shape S(sLocal / l0, l0);
  const PointState P(S, q);
  const double v1 = S.field(u, vIndex), v2 = S.field(u, wIndex), dphi = S.angle(u);
  const double dv1 = S.slope(u, vIndex), dv2 = S.slope(u, wIndex);
  return Vec({0, v1 * P.c - v2 * P.s - dphi * P.z, v1 * P.s + v2 * P.c + dphi * P.y, dphi, -(dv1 * P.s + dv2 * P.c),
              dv1 * P.c - dv2 * P.s});
}

Vec3 FiniteElement1s23BTA::getTangent(const Vec &q, double sLocal) const {
  const PointState P(Shape(sLocal / l0, l0), q);
  const double twist = (q(5) - q(0)) / l0;
  Vec3 t;
  t(0) = 1;
  t(1) = P.ay - twist * P.z;
  t(2) = P.az + twist * P.y;
  // Since t(0) is 1 before scaling, len is at least 1 and the division is defined.
  const double len = std::sqrt(t(0) * t(0) + t(1) * t(1) + t(2) * t(2));
  for (int i = 0; i < 3; ++i) t(i) /= len;
  return t;
}

SqrMat3 FiniteElement1s23BTA::getOrientation(const Vec &q, double sLocal) const {
  const Vec3 t = getTangent(q, sLocal);
  const double phi = Shape(sLocal / l0, l0).angle(q);
  const double m[3] = {0, -std::sin(phi), std::cos(phi)};
  // The second axis is m × t, where m is the z axis of the section turned by φ. m has no x
  // component while t(0) is positive, so the two are not parallel and len is not zero. Normalising
  // is still needed, because a slope along m makes the product shorter than 1.
  double b[3] = {m[1] * t(2) - m[2] * t(1), m[2] * t(0) - m[0] * t(2), m[0] * t(1) - m[1] * t(0)};
  const double len = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  for (double &x : b) x /= len;
  SqrMat3 A;
  for (int i = 0; i < 3; ++i) {
    A(i, 0) = t(i);
    A(i, 1) = b[i];
  }
  A(0, 2) = t(1) * b[2] - t(2) * b[1];
  A(1, 2) = t(2) * b[0] - t(0) * b[2];
  A(2, 2) = t(0) * b[1] - t(1) * b[0];
  return A;
}

Mat FiniteElement1s23BTA::JGeneralized(const Vec &q, double sLocal) const {
  const Shape S(sLocal / l0, l0);
  const PointState P(S, q);
  Mat J(10, 5);
  for (int k = 0; k < 4; ++k) {
    const int v = vIndex[k], w = wIndex[k];
    J(v, 0) = S.N[k] * P.c;
    J(v, 1) = S.N[k] * P.s;
    J(v, 3) = -S.dN[k] * P.s;
    J(v, 4) = S.dN[k] * P.c;
    J(w, 0) = -S.N[k] * P.s;
    J(w, 1) = S.N[k] * P.c;
    J(w, 3) = -S.dN[k] * P.c;
    J(w, 4) = -S.dN[k] * P.s;
  }
  const double wt[2] = {S.w1, S.w2};
  const int phiIndex[2] = {0, 5};
  for (int k = 0; k < 2; ++k) {
    const int i = phiIndex[k];
    // φ reaches these columns through the turn alone: ∂y/∂φ = −z, ∂z/∂φ = y, ∂(−a_z)/∂φ = −a_y and
    // ∂a_y/∂φ = −a_z, each weighted by the node's share of φ.
    J(i, 0) = -wt[k] * P.z;
    J(i, 1) = wt[k] * P.y;
    J(i, 2) = wt[k];
    J(i, 3) = -wt[k] * P.ay;
    J(i, 4) = -wt[k] * P.az;
  }
  return J;
}

} // namespace JorvakFlexibleBody
