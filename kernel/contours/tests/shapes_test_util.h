#ifndef KERNEL_CONTOURS_TESTS_SHAPES_TEST_UTIL_H
#define KERNEL_CONTOURS_TESTS_SHAPES_TEST_UTIL_H

// What the contour tests share: a frame of reference placed (shifted and turned) by its
// parent, vector arithmetic for expectations, error texts, and small contour functions with
// their derivatives.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/error_text.h"
#include "kernel/bodies/frame.h"
#include "kernel/core/function.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/object_factory.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "kernel/utils/rotation.h"

namespace contours_test {

using jorvak_test::errorOf;

using talvix::Mat3x2;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

class ShapesTest : public jorvak_test::KernelTempDirTest {};

// Shapes made by the object factory from the XML text of one element (prefix j).
class XmlShapesTest : public ShapesTest {
 protected:
  template <class T>
  std::unique_ptr<T> read(const std::string &xml) {
    xercesc::DOMElement *e = parse("<j:root @J@>" + xml + "</j:root>")->getFirstElementChild();
    std::unique_ptr<Jorvak::RigidContour> c(Jorvak::ObjectFactory::createAndInit<Jorvak::RigidContour>(e));
    auto *t = dynamic_cast<T *>(c.get());
    EXPECT_NE(t, nullptr);
    if (t) c.release();
    return std::unique_ptr<T>(t);
  }
  // The message of the error reading the XML text raises.
  std::string readError(const std::string &xml) {
    return errorOf([&] { read<Jorvak::RigidContour>(xml); });
  }
};

inline Vec3 add(const Vec3 &a, const Vec3 &b) { return Vec3({a(0) + b(0), a(1) + b(1), a(2) + b(2)}); }
inline Vec3 sub(const Vec3 &a, const Vec3 &b) { return Vec3({a(0) - b(0), a(1) - b(1), a(2) - b(2)}); }
inline Vec3 scale(const Vec3 &a, double s) { return Vec3({s * a(0), s * a(1), s * a(2)}); }
inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
  return Vec3({a(1) * b(2) - a(2) * b(1), a(2) * b(0) - a(0) * b(2), a(0) * b(1) - a(1) * b(0)});
}

inline void expectNear(const Vec3 &x, const Vec3 &y, double tol, const std::string &what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x(i), y(i), tol) << what << " (" << i << ")";
}


// Places its frames at (1, -2, 0.5), turned about an oblique axis (or not turned).
class Placed : public Jorvak::Element {
 public:
  explicit Placed(bool turned = true) : Element("M") {
    const SqrMat3 a = Jorvak::BasicRotAKIz(turned ? 0.4 : 0), b = Jorvak::BasicRotAKIx(turned ? -0.7 : 0);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) A(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
  }
  void updatePositions(Jorvak::Frame *f) override {
    f->setPosition(position());
    f->setOrientation(A);
  }
  void updateVelocities(Jorvak::Frame *f) override { f->setAngularVelocity(Vec3({0.2, -0.1, 1})); }
  Vec3 position() const { return Vec3({1, -2, 0.5}); }
  Vec3 turn(const Vec3 &K) const {
    return Vec3({A(0, 0) * K(0) + A(0, 1) * K(1) + A(0, 2) * K(2), A(1, 0) * K(0) + A(1, 1) * K(1) + A(1, 2) * K(2),
                 A(2, 0) * K(0) + A(2, 1) * K(1) + A(2, 2) * K(2)});
  }
  SqrMat3 A;
};

// (a cos eta, b sin eta, 0).
class Ellipse : public Jorvak::Function<Vec3(double)> {
 public:
  Ellipse(double a_, double b_) : a(a_), b(b_) {}
  Vec3 operator()(const double &t) override { return Vec3({a * std::cos(t), b * std::sin(t), 0}); }
  Vec3 parDer(const double &t) override { return Vec3({-a * std::sin(t), b * std::cos(t), 0}); }
  Vec3 parDerDirDer(const double &d, const double &t) override {
    return Vec3({-d * a * std::cos(t), -d * b * std::sin(t), 0});
  }

 private:
  double a, b;
};

// The torus of radii R0 (centre circle) and a (tube) about the z axis.
class Torus : public Jorvak::Function<Vec3(Vec2)> {
 public:
  Torus(double R0_, double a_) : R0(R0_), a(a_) {}
  static Vec3 r(double R0, double a, const Vec2 &z) {
    return Vec3({(R0 + a * std::cos(z(1))) * std::cos(z(0)), (R0 + a * std::cos(z(1))) * std::sin(z(0)), a * std::sin(z(1))});
  }
  Vec3 operator()(const Vec2 &z) override { return r(R0, a, z); }
  Mat3x2 parDer(const Vec2 &z) override {
    const double ce = std::cos(z(0)), se = std::sin(z(0)), cx = std::cos(z(1)), sx = std::sin(z(1));
    Mat3x2 J;
    J(0, 0) = -(R0 + a * cx) * se;
    J(1, 0) = (R0 + a * cx) * ce;
    J(2, 0) = 0;
    J(0, 1) = -a * sx * ce;
    J(1, 1) = -a * sx * se;
    J(2, 1) = a * cx;
    return J;
  }
  // Derivative of the Jacobian along the direction d.
  Mat3x2 parDerDirDer(const Vec2 &d, const Vec2 &z) override {
    const double ce = std::cos(z(0)), se = std::sin(z(0)), cx = std::cos(z(1)), sx = std::sin(z(1));
    Mat3x2 H;
    // d/d eta and d/d xi of the columns (s, t).
    H(0, 0) = d(0) * (-(R0 + a * cx) * ce) + d(1) * (a * sx * se);
    H(1, 0) = d(0) * (-(R0 + a * cx) * se) + d(1) * (-a * sx * ce);
    H(2, 0) = 0;
    H(0, 1) = d(0) * (a * sx * se) + d(1) * (-a * cx * ce);
    H(1, 1) = d(0) * (-a * sx * ce) + d(1) * (-a * cx * se);
    H(2, 1) = d(1) * (-a * sx);
    return H;
  }

 private:
  double R0, a;
};

} // namespace contours_test

#endif
