/*
 * Evaluates the residual of eleven coupled equations and its 11 × 11 derivative, so that a Newton
 * iteration can pair the two. In both classes operator() copies the vector into a stack array,
 * calls evaluate and copies the result back, so the formulas exist once per class. The derivative
 * matches the residual only while both objects hold the same angle parametrisation, element length
 * and chord.
 */
#include "modules/flexiblebody/rcm/position_function.h"

#include <cmath>
#include <utility>

using talvix::RowVec3;
using talvix::SqrMat;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

Vec3 anglesOf(const double *x) {
  Vec3 a;
  for (int k = 0; k < 3; ++k) a(k) = x[k];
  return a;
}

double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

} // namespace

// The parametrisation is shared, not copied, and must not be null: evaluate dereferences it
// without a check.
PositionFunction::PositionFunction(std::shared_ptr<RevCardan> angles, double h, const Vec3 &A, const Vec3 &B, double c1,
                                   double c2, double c3, double c4, const RowVec3 &d)
    : angleParametrisation(std::move(angles)), elementLength(h), firstNodeAngles(A), secondNodeAngles(B),
      bendingCoordinates{c1, c2, c3, c4}, chord(d) {}

PositionFunction::~PositionFunction() = default;

// Element length and parametrisation stay as constructed. Node angles and bending coordinates
// enter the residual only as added constants, so of this state the Jacobian needs just the chord,
// through its own setChord.
void PositionFunction::setState(const Vec3 &A, const Vec3 &B, double c1, double c2, double c3, double c4,
                                const RowVec3 &d) {
  firstNodeAngles = A;
  secondNodeAngles = B;
  bendingCoordinates[0] = c1;
  bendingCoordinates[1] = c2;
  bendingCoordinates[2] = c3;
  bendingCoordinates[3] = c4;
  chord = d;
}

Vec PositionFunction::operator()(const Vec &xv) {
  double x[11], r[11];
  for (int k = 0; k < 11; ++k) x[k] = xv(k);
  evaluate(x, r);
  Vec rv(11);
  for (int k = 0; k < 11; ++k) rv(k) = r[k];
  return rv;
}

void PositionFunction::evaluate(const double *x, double *r) const {
  const Vec3 a = anglesOf(x);
  const RevCardan &ang = *angleParametrisation;
  const Vec3 n = ang.computen(a), b = ang.computeb(a), nt = ang.computentil(a), bt = ang.computebtil(a);
  const double snn = dot(nt, n), sbn = dot(bt, n), snb = dot(nt, b), sbb = dot(bt, b);
  const Vec3 &A = firstNodeAngles, &B = secondNodeAngles;
  const double h = elementLength, *c = bendingCoordinates;
  const double dn = chord(0) * n(0) + chord(1) * n(1) + chord(2) * n(2);
  const double db = chord(0) * b(0) + chord(1) * b(1) + chord(2) * b(2);
  const double f64 = 3.0 * h * 0.015625, f128 = -3.0 * h * 0.0078125, f716 = 7.0 * 0.0625, f1764 = 17.0 * 0.015625;
  // Rows 1 and 3 together vanish exactly when x[5] = A(1) − x[1] and x[6] = B(1) − x[1]; rows 2
  // and 4 do the same for x[9] and x[10]. With A(1) = 0.1, B(1) = 0.3 and x[1] = 0.2 the slopes
  // are −0.1 and 0.1.
  r[0] = x[0] - 0.5 * (A(0) + B(0) - std::sin(x[1]) * (x[9] + x[10]));
  r[1] = x[1] - 0.5 * (A(1) + B(1) - x[5] - x[6]);
  r[2] = x[2] - 0.5 * (A(2) + B(2) - x[9] - x[10]);
  r[3] = x[6] - x[5] - B(1) + A(1);
  r[4] = x[10] - x[9] - B(2) + A(2);
  r[5] = (x[4] - x[3]) * snn + (x[8] - x[7]) * sbn - dn;
  r[6] = (x[4] - x[3]) * snb + (x[8] - x[7]) * sbb - db;
  // The factors belong to a quintic with zero value and slope at the element's middle: row 7 is
  // the sum of its two quarter-point values, row 8 their difference. For w = s² and h = 2 the ends
  // give 1, 1, −2, 2, and −4 · 0.09375 + 2 · 0.4375 = 0.5 = 2 · 0.5².
  r[7] = (x[5] - x[6]) * f64 + (x[3] + x[4]) * f716 - c[0] - c[1];
  r[8] = (x[5] + x[6]) * f128 + (x[4] - x[3]) * f1764 + c[0] - c[1];
  r[9] = (x[9] - x[10]) * f64 + (x[7] + x[8]) * f716 - c[2] - c[3];
  r[10] = (x[9] + x[10]) * f128 + (x[8] - x[7]) * f1764 + c[2] - c[3];
}

PositionJacobian::PositionJacobian(std::shared_ptr<RevCardan> angles, double h, const RowVec3 &d, const talvix::Mat3x11 &M)
    : angleParametrisation(std::move(angles)), elementLength(h), chord(d), angleSelection(M) {}

PositionJacobian::~PositionJacobian() = default;

SqrMat PositionJacobian::operator()(const Vec &xv) {
  double x[11], J[121];
  for (int k = 0; k < 11; ++k) x[k] = xv(k);
  evaluate(x, J);
  SqrMat Jm(11);
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 11; ++k) Jm(i, k) = J[i + 11 * k];
  return Jm;
}

void PositionJacobian::evaluate(const double *x, double *Jd) const {
  const Vec3 a = anglesOf(x);
  const RevCardan &ang = *angleParametrisation;
  const Vec3 n = ang.computen(a), b = ang.computeb(a), nt = ang.computentil(a), bt = ang.computebtil(a);
  const SqrMat3 Nq = ang.computenq(a), Bq = ang.computebq(a), Ntq = ang.computentilq(a), Btq = ang.computebtilq(a);
  const double h = elementLength, f64 = 3.0 * h * 0.015625, f128 = -3.0 * h * 0.0078125;
  // Needed because the assignments below set only the nonzero entries of rows 0 … 4 and 7 … 10.
  for (int k = 0; k < 121; ++k) Jd[k] = 0;
  const auto J = [Jd](int i, int k) -> double & { return Jd[i + 11 * k]; };
  J(0, 0) = 1;
  J(0, 1) = 0.5 * std::cos(x[1]) * (x[9] + x[10]);
  J(0, 9) = J(0, 10) = 0.5 * std::sin(x[1]);
  J(1, 1) = 1;
  J(1, 5) = J(1, 6) = 0.5;
  J(2, 2) = 1;
  J(2, 9) = J(2, 10) = 0.5;
  J(3, 5) = -1;
  J(3, 6) = 1;
  J(4, 9) = -1;
  J(4, 10) = 1;
  // 0.4375 = 7/16 and 0.265625 = 17/64 repeat f716 and f1764 of the residual; change them
  // together.
  J(7, 3) = J(7, 4) = 0.4375;
  J(7, 5) = f64;
  J(7, 6) = -f64;
  J(8, 3) = -0.265625;
  J(8, 4) = 0.265625;
  J(8, 5) = J(8, 6) = f128;
  J(9, 7) = J(9, 8) = 0.4375;
  J(9, 9) = f64;
  J(9, 10) = -f64;
  J(10, 7) = -0.265625;
  J(10, 8) = 0.265625;
  J(10, 9) = J(10, 10) = f128;
  // Rows 5 and 6 through the angles: g·M with g the gradient by the three angles.
  const double dB = x[8] - x[7], dA = x[4] - x[3];
  for (int row = 0; row < 2; ++row) {
    const Vec3 &v = row == 0 ? n : b;
    const SqrMat3 &Vq = row == 0 ? Nq : Bq;
    double g[3];
    for (int k = 0; k < 3; ++k) {
      double dv = 0, btVq = 0, ntVq = 0, vBtq = 0, vNtq = 0;
      for (int i = 0; i < 3; ++i) {
        dv += chord(i) * Vq(i, k);
        btVq += bt(i) * Vq(i, k);
        ntVq += nt(i) * Vq(i, k);
        vBtq += v(i) * Btq(i, k);
        vNtq += v(i) * Ntq(i, k);
      }
      // Product rule: both the projection axis v and the section axes nt, bt turn with the angles,
      // hence two terms per difference.
      g[k] = -dv + dB * (btVq + vBtq) + dA * (ntVq + vNtq);
    }
    // This assigns the whole row, so the direct derivatives by the end deflections must be added
    // afterwards, with += and −=.
    for (int c = 0; c < 11; ++c) J(5 + row, c) = g[0] * angleSelection(0, c) + g[1] * angleSelection(1, c) + g[2] * angleSelection(2, c);
    const double sn = dot(nt, v), sb = dot(bt, v);
    J(5 + row, 4) += sn;
    J(5 + row, 3) -= sn;
    J(5 + row, 8) += sb;
    J(5 + row, 7) -= sb;
  }
}

} // namespace JorvakFlexibleBody
