#include "kernel/utils/rotation.h"
#include <cmath>
#include "kernel/utils/utils.h"

using talvix::SqrMat3;
using talvix::Vec3;

namespace Jorvak {

namespace {

// Below this |cos| the middle angle is taken as ±π/2 (gimbal lock).
constexpr double gimbalLockCos = 1e-10;

SqrMat3 matrix(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
               double a22) {
  SqrMat3 A(talvix::NONINIT);
  A(0, 0) = a00, A(0, 1) = a01, A(0, 2) = a02;
  A(1, 0) = a10, A(1, 1) = a11, A(1, 2) = a12;
  A(2, 0) = a20, A(2, 1) = a21, A(2, 2) = a22;
  return A;
}

Vec3 vector(double a, double b, double c) {
  Vec3 v(talvix::NONINIT);
  v(0) = a, v(1) = b, v(2) = c;
  return v;
}

// The middle angle from s = ±sin of it, with |s| > 1 (rounding) clamped. The outer angles
// can be taken apart when the cosine of the middle angle exceeds 1e-10; it is measured as
// the norm `c` of the two elements that give the first outer angle, which for a rotation
// matrix is that cosine to machine precision (cos(asin(s)) is not: for s one unit in the
// last place below 1 it gives 1.5e-8, and the outer angles would come from rounding noise).
double middleAngle(double s, double c, bool &regular) {
  if (s > 1) {
    regular = false;
    return std::asin(1.0);
  }
  if (s < -1) {
    regular = false;
    return std::asin(-1.0);
  }
  regular = c > gimbalLockCos;
  return std::asin(s);
}

}

SqrMat3 BasicRotAKIx(double phi) {
  double c = std::cos(phi), s = std::sin(phi);
  return matrix(1, 0, 0, 0, c, s, 0, -s, c);
}

SqrMat3 BasicRotAKIy(double phi) {
  double c = std::cos(phi), s = std::sin(phi);
  return matrix(c, 0, -s, 0, 1, 0, s, 0, c);
}

SqrMat3 BasicRotAKIz(double phi) {
  double c = std::cos(phi), s = std::sin(phi);
  return matrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

Vec3 AIK2Cardan(const SqrMat3 &A) {
  bool regular;
  double beta = middleAngle(A(0, 2), std::hypot(A(1, 2), A(2, 2)), regular);
  if (regular)
    return vector(std::atan2(-A(1, 2), A(2, 2)), beta, std::atan2(-A(0, 1), A(0, 0)));
  return vector(0, beta, std::atan2(A(1, 0), A(1, 1)));
}

Vec3 AIK2RevCardan(const SqrMat3 &A) {
  bool regular;
  double beta = middleAngle(-A(2, 0), std::hypot(A(2, 1), A(2, 2)), regular);
  if (regular)
    return vector(std::atan2(A(2, 1), A(2, 2)), beta, ArcTan(A(0, 0), A(1, 0)));
  return vector(0, beta, std::atan2(-A(0, 1), A(1, 1)));
}

Vec3 AIK2ParametersZXY(const SqrMat3 &A) {
  bool regular;
  double alpha = middleAngle(A(2, 1), std::hypot(A(2, 0), A(2, 2)), regular);
  if (regular)
    return vector(alpha, std::atan2(-A(2, 0), A(2, 2)), std::atan2(-A(0, 1), A(1, 1)));
  // At the lock row 0 of A is (cos(gamma ± beta), 0, ±sin(gamma ± beta)), the sign that of
  // alpha = ±π/2; with beta = 0 gamma needs that sign, or it names another rotation.
  return vector(alpha, 0, std::atan2(alpha > 0 ? A(0, 2) : -A(0, 2), A(0, 0)));
}

Vec3 calcParametersDotZXY(const SqrMat3 &A, const Vec3 &omega) {
  Vec3 angles = AIK2ParametersZXY(A);
  double ca = std::cos(angles(0)), sa = std::sin(angles(0));
  double cb = std::cos(angles(1)), sb = std::sin(angles(1));
  SqrMat3 T = matrix(cb, 0, sb, sa * sb / ca, 1, -sa * cb / ca, -sb / ca, 0, cb / ca);
  return T * omega;
}

SqrMat3 RotationAboutAxis(const Vec3 &a, double phi) {
  double c = std::cos(phi), s = std::sin(phi), d = 1 - c;
  double a0 = a(0), a1 = a(1), a2 = a(2);
  return matrix(a0 * a0 * d + c, a0 * a1 * d - a2 * s, a0 * a2 * d + a1 * s, //
                a0 * a1 * d + a2 * s, a1 * a1 * d + c, a1 * a2 * d - a0 * s, //
                a0 * a2 * d - a1 * s, a1 * a2 * d + a0 * s, a2 * a2 * d + c);
}

Vec3 AIK2Phi(const SqrMat3 &A) { return vector(A(2, 1), A(0, 2), A(1, 0)); }

Vec3 computeTangential(const Vec3 &n) {
  double p = n(0), q = n(1), r = n(2);
  if (std::fabs(p) + std::fabs(q) > 1e-12) {
    double l = std::sqrt(p * p + q * q);
    return vector(q / l, -p / l, 0);
  }
  double l = std::sqrt(q * q + r * r);
  return vector(0, r / l, -q / l);
}

}
