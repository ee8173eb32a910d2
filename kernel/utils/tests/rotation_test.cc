// Rotation utilities: the angle extractions against SciPy's Euler angles, the elementary
// rotations, the rates of the ZXY parameters and the tangent.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include "kernel/utils/rotation.h"
#include "kernel/utils/tests/scipy_reference.h"

using namespace Jorvak;
using talvix::SqrMat3;
using talvix::Vec3;

namespace {

// Rx, Ry, Rz as the kernel's transposed elementary rotations give them.
SqrMat3 Rx(double a) { return SqrMat3(BasicRotAKIx(a).T()); }
SqrMat3 Ry(double a) { return SqrMat3(BasicRotAKIy(a).T()); }
SqrMat3 Rz(double a) { return SqrMat3(BasicRotAKIz(a).T()); }

Vec3 vec(double a, double b, double c) { return Vec3({a, b, c}); }

double maxDiff(const SqrMat3 &A, const SqrMat3 &B) {
  double d = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      d = std::max(d, std::fabs(A(i, j) - B(i, j)));
  return d;
}

// The difference of two angles, modulo 2π, in [0, π].
double angleDiff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 2 * M_PI);
  return std::min(d, 2 * M_PI - d);
}

struct Convention {
  std::function<Vec3(const SqrMat3 &)> extract;
  std::function<SqrMat3(const Vec3 &)> build; // from (alpha, beta, gamma)
  int middle;                                 // index of the middle angle
  int zeroAtLock;                             // the angle set to 0 at gimbal lock
};

const std::map<std::string, Convention> &conventions() {
  static const std::map<std::string, Convention> c = {
      {"cardan", {AIK2Cardan, [](const Vec3 &v) { return SqrMat3(Rx(v(0)) * Ry(v(1)) * Rz(v(2))); }, 1, 0}},
      {"revcardan", {AIK2RevCardan, [](const Vec3 &v) { return SqrMat3(Rz(v(2)) * Ry(v(1)) * Rx(v(0))); }, 1, 0}},
      {"zxy", {AIK2ParametersZXY, [](const Vec3 &v) { return SqrMat3(Rz(v(2)) * Rx(v(0)) * Ry(v(1))); }, 0, 1}},
  };
  return c;
}

// Random rotations and rotations at gimbal lock (also with the singular element 1 + 1e-15
// from rounding). Away from the lock the angles equal SciPy's; at the lock the middle angle
// equals SciPy's, the angle the Part fixes is 0, and the angles give back the matrix.
TEST(RotationAngles, AgreeWithSciPy) {
  auto lines = kernel_utils_test::scipyLines("scipy_rotations.py");
  ASSERT_GT(lines.size(), 600u);
  int locks = 0;
  for (auto &w : lines) {
    ASSERT_EQ(w.size(), 14u);
    const Convention &conv = conventions().at(w[0]);
    bool lock = w[1] == "1";
    SqrMat3 A;
    for (int k = 0; k < 9; ++k)
      A(k / 3, k % 3) = std::stod(w[2 + k]);
    Vec3 expected = vec(std::stod(w[11]), std::stod(w[12]), std::stod(w[13]));
    SCOPED_TRACE(w[0] + (lock ? " at gimbal lock" : "") + ", A(0,0..2) = " + w[2] + " " + w[3] + " " + w[4]);
    Vec3 angles = conv.extract(A);
    if (!lock) {
      for (int i = 0; i < 3; ++i)
        EXPECT_LT(angleDiff(angles(i), expected(i)), 1e-10) << "angle " << i;
      continue;
    }
    ++locks;
    // asin near ±1 amplifies the last unit of the element to some 1e-8.
    EXPECT_NEAR(angles(conv.middle), expected(conv.middle), 1e-7);
    EXPECT_EQ(angles(conv.zeroAtLock), 0);
    EXPECT_LT(maxDiff(conv.build(angles), A), 1e-7);
  }
  EXPECT_EQ(locks, 24);
}

TEST(RotationAngles, ClampedSingularElementGivesARightAngle) {
  SqrMat3 A = Rx(0.3) * Ry(M_PI / 2) * Rz(0.2);
  A(0, 2) = 1 + 1e-15;
  Vec3 a = AIK2Cardan(A);
  EXPECT_EQ(a(1), M_PI / 2);
  EXPECT_EQ(a(0), 0);
  EXPECT_DOUBLE_EQ(a(2), std::atan2(A(1, 0), A(1, 1)));
  A(0, 2) = -1 - 1e-15;
  EXPECT_EQ(AIK2Cardan(A)(1), -M_PI / 2);
}

TEST(RotationAngles, KnownAngles) {
  struct Case {
    const char *what;
    Vec3 got, expected;
    double tolerance;
  } cases[] = {
      {"Cardan", AIK2Cardan(Rx(0.1) * Ry(0.2) * Rz(0.3)), vec(0.1, 0.2, 0.3), 1e-14},
      {"reverse Cardan, gamma in [0, 2pi)", AIK2RevCardan(Rz(-0.5) * Ry(0.2) * Rx(0.1)), vec(0.1, 0.2, 2 * M_PI - 0.5),
       1e-14},
      {"ZXY", AIK2ParametersZXY(Rz(0.3) * Rx(0.1) * Ry(0.2)), vec(0.1, 0.2, 0.3), 1e-14},
      // First order in the angles.
      {"small rotation vector", AIK2Phi(Rx(1e-4) * Ry(2e-4) * Rz(3e-4)), vec(1e-4, 2e-4, 3e-4), 1e-7},
  };
  for (auto &c : cases)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(c.got(i), c.expected(i), c.tolerance) << c.what << ", angle " << i;
}

TEST(ElementaryRotations, MapCoordinates) {
  Vec3 y = BasicRotAKIz(M_PI / 2) * vec(1, 0, 0);
  EXPECT_NEAR(y(0), 0, 1e-16);
  EXPECT_EQ(y(1), -1);
  EXPECT_EQ(y(2), 0);
  // About a unit axis: the elementary rotations, and an orthonormal matrix that keeps the axis.
  EXPECT_LT(maxDiff(RotationAboutAxis(vec(1, 0, 0), 0.7), Rx(0.7)), 1e-15);
  EXPECT_LT(maxDiff(RotationAboutAxis(vec(0, 1, 0), 0.7), Ry(0.7)), 1e-15);
  EXPECT_LT(maxDiff(RotationAboutAxis(vec(0, 0, 1), 0.7), Rz(0.7)), 1e-15);
  Vec3 a = vec(1, 2, 2) / 3.0;
  SqrMat3 R = RotationAboutAxis(a, 1.1);
  EXPECT_LT(maxDiff(SqrMat3(R.T() * R), SqrMat3(talvix::EYE)), 1e-15);
  Vec3 Ra = R * a;
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(Ra(i), a(i), 1e-15);
}

// dA/dt = A·ω̃ with ω in rotated-frame coordinates: the rates equal central differences
// of the parameters along A(t) = A·R(ω, t).
TEST(ParametersDotZXY, EqualDifferencesOfTheParameters) {
  SqrMat3 A = Rz(0.4) * Rx(-0.3) * Ry(1.2);
  Vec3 omega = vec(0.3, -0.5, 0.8);
  double w = std::sqrt(omega(0) * omega(0) + omega(1) * omega(1) + omega(2) * omega(2));
  double h = 1e-6;
  auto at = [&](double t) { return AIK2ParametersZXY(SqrMat3(A * RotationAboutAxis(omega / w, w * t))); };
  Vec3 rates = calcParametersDotZXY(A, omega);
  Vec3 diff = (at(h) - at(-h)) / (2 * h);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(rates(i), diff(i), 1e-8) << i;
}

TEST(Tangential, IsAUnitNormal) {
  Vec3 normals[] = {vec(0, 0, 1), vec(1, 2, 3), vec(0, 1e-13, 2), vec(-3, 0, 0)};
  for (const Vec3 &n : normals) {
    Vec3 t = computeTangential(n);
    EXPECT_NEAR(t(0) * t(0) + t(1) * t(1) + t(2) * t(2), 1, 1e-15);
    EXPECT_NEAR(t(0) * n(0) + t(1) * n(1) + t(2) * n(2), 0, 1e-15);
  }
  Vec3 t = computeTangential(vec(0, 0, 1));
  EXPECT_EQ(t(0), 0);
  EXPECT_EQ(t(1), 1);
  EXPECT_EQ(t(2), 0);
  EXPECT_FALSE(std::isfinite(computeTangential(vec(0, 0, 0))(1)));
}

}
