/*
 * Turns three angles into a rotation matrix with the columns t, n and b, and gives the derivatives
 * of these columns and the angular velocity. The concrete parametrisations supply partial, a
 * product of three elementary rotations, each differentiated a given number of times.
 * RotationSequenceAngles names a column and starting orders for each vector, and value, first and
 * second raise those orders to reach the derivatives. Angles then combines the vectors into the
 * matrix, the map T from angle rates to angular velocity, and the time derivatives by the chain
 * rule.
 */
#include "modules/flexiblebody/angles.h"

#include <cmath>
#include <ostream>

using talvix::RotMat3;
using talvix::SqrMat3;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// The d-th derivative of the elementary rotation about `axis` by θ: the 2 × 2 block turns
// with θ + d·π/2, the axis entry is 1 for d = 0 and 0 for every derivative.
SqrMat3 elementary(int axis, double theta, int d) {
  const double c = std::cos(theta), s = std::sin(theta);
  const double cd[4] = {c, -s, -c, s}, sd[4] = {s, c, -s, -c};
  // Sine and cosine repeat after four derivatives, so d is reduced by 4; it must not be negative.
  // For axis 2, θ = 0 and d = 1, C is 0 and S is 1, leaving only −1 at (0, 1) and 1 at (1, 0).
  const double C = cd[d % 4], S = sd[d % 4];
  // Taking the next two axes in cyclic order gives each rotation the right-handed sign. For axis 1
  // this is i = 2 and k = 0, so +S lands at (0, 2).
  const int i = (axis + 1) % 3, k = (axis + 2) % 3;
  SqrMat3 R;
  R(axis, axis) = d == 0 ? 1 : 0;
  R(i, i) = C;
  R(i, k) = -S;
  R(k, i) = S;
  R(k, k) = C;
  return R;
}

SqrMat3 product(const SqrMat3 &A, const SqrMat3 &B) {
  SqrMat3 P;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += A(r, k) * B(k, c);
      P(r, c) = v;
    }
  return P;
}

Vec3 column(const SqrMat3 &A, int col) {
  Vec3 v;
  for (int r = 0; r < 3; ++r) v(r) = A(r, col);
  return v;
}

// Orders of the derivatives: t, n, b are columns 0, 1, 2 of A itself.
constexpr int none[3] = {0, 0, 0};
// Starting orders for the tilde vectors, which are the derivatives of t by the second and the
// third angle. Their own second derivatives therefore reach third derivatives of t.
constexpr int dBeta[3] = {0, 1, 0};
constexpr int dGamma[3] = {0, 0, 1};
// The unordered pairs {j, k} in the column order of the second derivatives.
constexpr int pairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
int pairColumn(int j, int k) {
  // The order of differentiation does not matter, so (2, 1) is read as (1, 2), which is column 2 +
  // 2 = 4 of the table above.
  if (j > k) std::swap(j, k);
  return j == 0 ? k : (j == 1 ? 2 + k : 5);
}

// Column j of the result is the time derivative of ∂X/∂q_j. The loops run over ordered pairs, so a
// mixed column of Xq2 is used twice, once for each of its two angles. The sums rely on D starting
// at zero.
SqrMat3 timeDerivative(const Mat3x6 &Xq2, const Vec3 &qd) {
  SqrMat3 D;
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      const int p = pairColumn(j, k);
      for (int r = 0; r < 3; ++r) D(r, j) += Xq2(r, p) * qd(k);
    }
  return D;
}

Vec3 times(const SqrMat3 &A, const Vec3 &x) {
  Vec3 y;
  for (int r = 0; r < 3; ++r) y(r) = A(r, 0) * x(0) + A(r, 1) * x(1) + A(r, 2) * x(2);
  return y;
}

} // namespace

Angles::~Angles() = default;

RotMat3 Angles::operator()(const talvix::VecV &q, const double &) {
  const Vec3 angles(q);
  const Vec3 t = computet(angles), n = computen(angles), b = computeb(angles);
  RotMat3 A;
  for (int r = 0; r < 3; ++r) {
    A(r, 0) = t(r);
    A(r, 1) = n(r);
    A(r, 2) = b(r);
  }
  return A;
}

Vec3 Angles::value(const Vec3 &q, int col, const int o[3]) const { return column(partial(q, o[0], o[1], o[2]), col); }

// Column k raises the order of angle k by one on top of the starting orders, so the same code
// differentiates t, n and b as well as the tilde vectors.
SqrMat3 Angles::first(const Vec3 &q, int col, const int o[3]) const {
  SqrMat3 J;
  for (int k = 0; k < 3; ++k) {
    int ok[3] = {o[0], o[1], o[2]};
    ++ok[k];
    const Vec3 v = value(q, col, ok);
    for (int r = 0; r < 3; ++r) J(r, k) = v(r);
  }
  return J;
}

Mat3x6 Angles::second(const Vec3 &q, int col, const int o[3]) const {
  Mat3x6 H;
  for (int p = 0; p < 6; ++p) {
    // A pair of equal indices raises the same order twice. Starting from dGamma, the pair {1, 2}
    // gives the orders (0, 1, 2).
    int ok[3] = {o[0], o[1], o[2]};
    ++ok[pairs[p][0]];
    ++ok[pairs[p][1]];
    const Vec3 v = value(q, col, ok);
    for (int r = 0; r < 3; ++r) H(r, p) = v(r);
  }
  return H;
}

Vec3 Angles::computeOmega(const Vec3 &q, const Vec3 &qd) const {
  const Vec3 t = computet(q), n = computen(q), b = computeb(q);
  const Vec3 tt = computett(q, qd), nt = computent(q, qd), bt = computebt(q, qd);
  Vec3 w;
  // These are the entries (2, 1), (0, 2) and (1, 0) of Ȧ·Aᵀ, summed over the three columns of A,
  // so ω is given in the fixed frame and not in the rotated one.
  w(0) = t(1) * tt(2) + n(1) * nt(2) + b(1) * bt(2);
  w(1) = t(2) * tt(0) + n(2) * nt(0) + b(2) * bt(0);
  w(2) = t(0) * tt(1) + n(0) * nt(1) + b(0) * bt(1);
  return w;
}

// Column k of T is the angular velocity when only angle k changes, at unit rate, so that ω = T·q̇.
// It uses the same products as computeOmega, with the derivatives by the angles in place of the
// time derivatives.
SqrMat3 Angles::computeT(const Vec3 &q) const {
  const Vec3 t = computet(q), n = computen(q), b = computeb(q);
  const SqrMat3 tq = computetq(q), nq = computenq(q), bq = computebq(q);
  SqrMat3 T;
  // Row i of T from the row that pairs with component (i+1) % 3 of the columns.
  const int from[3] = {1, 2, 0}, row[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      T(i, k) = t(from[i]) * tq(row[i], k) + n(from[i]) * nq(row[i], k) + b(from[i]) * bq(row[i], k);
  return T;
}

Vec3 Angles::computett(const Vec3 &q, const Vec3 &qd) const { return times(computetq(q), qd); }
Vec3 Angles::computent(const Vec3 &q, const Vec3 &qd) const { return times(computenq(q), qd); }
Vec3 Angles::computebt(const Vec3 &q, const Vec3 &qd) const { return times(computebq(q), qd); }
Vec3 Angles::computentilt(const Vec3 &q, const Vec3 &qd) const { return times(computentilq(q), qd); }
Vec3 Angles::computebtilt(const Vec3 &q, const Vec3 &qd) const { return times(computebtilq(q), qd); }
// The second derivatives are contracted with the angle rates, which gives the rate of the first
// derivatives without differencing in time.
SqrMat3 Angles::computetqt(const Vec3 &q, const Vec3 &qd) const { return timeDerivative(computetq2(q), qd); }
SqrMat3 Angles::computenqt(const Vec3 &q, const Vec3 &qd) const { return timeDerivative(computenq2(q), qd); }
SqrMat3 Angles::computebqt(const Vec3 &q, const Vec3 &qd) const { return timeDerivative(computebq2(q), qd); }
SqrMat3 Angles::computentilqt(const Vec3 &q, const Vec3 &qd) const { return timeDerivative(computentilq2(q), qd); }
SqrMat3 Angles::computebtilqt(const Vec3 &q, const Vec3 &qd) const { return timeDerivative(computebtilq2(q), qd); }

// ---- Sequences of elementary rotations ----------------------------------------------------

RotationSequenceAngles::~RotationSequenceAngles() = default;

Vec3 RotationSequenceAngles::computet(const Vec3 &q) const { return value(q, 0, none); }
Vec3 RotationSequenceAngles::computen(const Vec3 &q) const { return value(q, 1, none); }
Vec3 RotationSequenceAngles::computeb(const Vec3 &q) const { return value(q, 2, none); }
// The tilde vectors come from column 0, not from n or b: they are ∂t/∂q(1) and ∂t/∂q(2), in
// general neither of unit length nor perpendicular to each other.
Vec3 RotationSequenceAngles::computentil(const Vec3 &q) const { return value(q, 0, dBeta); }
Vec3 RotationSequenceAngles::computebtil(const Vec3 &q) const { return value(q, 0, dGamma); }
SqrMat3 RotationSequenceAngles::computetq(const Vec3 &q) const { return first(q, 0, none); }
SqrMat3 RotationSequenceAngles::computenq(const Vec3 &q) const { return first(q, 1, none); }
SqrMat3 RotationSequenceAngles::computebq(const Vec3 &q) const { return first(q, 2, none); }
SqrMat3 RotationSequenceAngles::computentilq(const Vec3 &q) const { return first(q, 0, dBeta); }
SqrMat3 RotationSequenceAngles::computebtilq(const Vec3 &q) const { return first(q, 0, dGamma); }
Mat3x6 RotationSequenceAngles::computetq2(const Vec3 &q) const { return second(q, 0, none); }
Mat3x6 RotationSequenceAngles::computenq2(const Vec3 &q) const { return second(q, 1, none); }
Mat3x6 RotationSequenceAngles::computebq2(const Vec3 &q) const { return second(q, 2, none); }
Mat3x6 RotationSequenceAngles::computentilq2(const Vec3 &q) const { return second(q, 0, dBeta); }
Mat3x6 RotationSequenceAngles::computebtilq2(const Vec3 &q) const { return second(q, 0, dGamma); }

// ---- Cardan ----------------------------------------------------------------------------

Cardan::~Cardan() = default;

SqrMat3 Cardan::partial(const Vec3 &q, int a, int b, int c) const {
  // The matrix is Rx(q0)·Ry(q1)·Rz(q2). Each factor depends on one angle only, so a mixed
  // derivative is simply the product of the differentiated factors.
  return product(product(elementary(0, q(0), a), elementary(1, q(1), b)), elementary(2, q(2), c));
}

void Cardan::warnTilde() const { const_cast<Cardan *>(this)->msg(Warn) << "Tilde-Vector for Cardan: TODO" << std::endl; }
Vec3 Cardan::computentil(const Vec3 &) const { warnTilde(); return Vec3(); }
Vec3 Cardan::computebtil(const Vec3 &) const { warnTilde(); return Vec3(); }
SqrMat3 Cardan::computentilq(const Vec3 &) const { warnTilde(); return SqrMat3(); }
SqrMat3 Cardan::computebtilq(const Vec3 &) const { warnTilde(); return SqrMat3(); }
Mat3x6 Cardan::computentilq2(const Vec3 &) const { warnTilde(); return Mat3x6(); }
Mat3x6 Cardan::computebtilq2(const Vec3 &) const { warnTilde(); return Mat3x6(); }

// The columns are the current axes of the three turns: x, then y turned by the first angle, then z
// turned by the first two. The determinant is cos q(1), so at ±90° the first and third axes are
// parallel and T cannot be inverted. Entries not set here have to be zero from construction.
SqrMat3 Cardan::computeT(const Vec3 &q) const {
  const double sa = std::sin(q(0)), ca = std::cos(q(0)), sb = std::sin(q(1)), cb = std::cos(q(1));
  SqrMat3 T;
  T(0, 0) = 1;
  T(0, 2) = sb;
  T(1, 1) = ca;
  T(1, 2) = -sa * cb;
  T(2, 1) = sa;
  T(2, 2) = ca * cb;
  return T;
}

Vec3 Cardan::computeOmega(const Vec3 &q, const Vec3 &qd) const { return times(computeT(q), qd); }

// ---- RevCardan ---------------------------------------------------------------------------

RevCardan::~RevCardan() = default;

SqrMat3 RevCardan::partial(const Vec3 &q, int a, int b, int c) const {
  // The factors stand in reverse order, but a, b and c still belong to q(0), q(1) and q(2), so the
  // starting orders keep their meaning. The rightmost turn is about x and leaves the first column
  // alone, so here t does not depend on q(0).
  return product(product(elementary(2, q(2), c), elementary(1, q(1), b)), elementary(0, q(0), a));
}


} // namespace JorvakFlexibleBody
