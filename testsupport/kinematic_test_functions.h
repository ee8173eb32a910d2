#ifndef JORVAK_TESTSUPPORT_KINEMATIC_TEST_FUNCTIONS_H
#define JORVAK_TESTSUPPORT_KINEMATIC_TEST_FUNCTIONS_H

// Small kinematic functions for the tests and benchmarks of bodies (header only):
// translation along x, y, z, Cardan angles, rotation about z by a coordinate or by a
// constant rate in time. Each counts its evaluations.

#include <cmath>
#include <cstring>

#include "kernel/core/function.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "matrix/matrices.h"

namespace bodies_test {

struct Counts {
  int value = 0, parDer = 0, parDerDirDer = 0;
};

inline talvix::RotMat3 rotZ(double g) {
  talvix::RotMat3 A;
  A(0, 0) = std::cos(g), A(0, 1) = -std::sin(g);
  A(1, 0) = std::sin(g), A(1, 1) = std::cos(g);
  A(2, 2) = 1;
  return A;
}

// r = (q0, q1, q2).
class TranslationXYZ : public Jorvak::Function<talvix::Vec3(talvix::VecV)> {
 public:
  int getArgSize() const override { return 3; }
  talvix::Vec3 operator()(const talvix::VecV &q) override {
    ++counts.value;
    return talvix::Vec3({q(0), q(1), q(2)});
  }
  talvix::Mat3xV parDer(const talvix::VecV &) override {
    ++counts.parDer;
    return talvix::Mat3xV(3, talvix::EYE);
  }
  talvix::Mat3xV parDerDirDer(const talvix::VecV &, const talvix::VecV &) override {
    ++counts.parDerDirDer;
    return talvix::Mat3xV(3);
  }
  bool constParDer() const override { return true; }
  Counts counts;
};

// A = Rx(alpha)·Ry(beta)·Rz(gamma); the angular velocity in reference coordinates is J·qd.
// The sines and cosines of the last angles are kept, so that value and derivatives at one
// point cost one sine and cosine per angle; the in-place forms allocate nothing.
class CardanRotation : public Jorvak::Function<talvix::RotMat3(talvix::VecV)>, public Jorvak::InPlaceJacobians {
 public:
  int getArgSize() const override { return 3; }
  talvix::RotMat3 operator()(const talvix::VecV &q) override {
    ++counts.value;
    sines(q, 3);
    const double ca = c[0], sa = s[0], cb = c[1], sb = s[1], cg = c[2], sg = s[2];
    talvix::RotMat3 A;
    A(0, 0) = cb * cg, A(0, 1) = -cb * sg, A(0, 2) = sb;
    A(1, 0) = ca * sg + sa * sb * cg, A(1, 1) = ca * cg - sa * sb * sg, A(1, 2) = -sa * cb;
    A(2, 0) = sa * sg - ca * sb * cg, A(2, 1) = sa * cg + ca * sb * sg, A(2, 2) = ca * cb;
    return A;
  }
  talvix::Mat3xV parDer(const talvix::VecV &q) override {
    talvix::Mat3xV J(3);
    parDerInPlace(q, J);
    return J;
  }
  talvix::Mat3xV parDerDirDer(const talvix::VecV &d, const talvix::VecV &q) override {
    talvix::Mat3xV J(3);
    parDerDirDerInPlace(d, q, J);
    return J;
  }
  void parDerInPlace(const talvix::VecV &q, talvix::Mat3xV &J) override {
    ++counts.parDer;
    sines(q, 2);
    const double ca = c[0], sa = s[0], cb = c[1], sb = s[1];
    J(0, 0) = 1, J(1, 0) = 0, J(2, 0) = 0;
    J(0, 1) = 0, J(1, 1) = ca, J(2, 1) = sa;
    J(0, 2) = sb, J(1, 2) = -sa * cb, J(2, 2) = ca * cb;
  }
  void parDerDirDerInPlace(const talvix::VecV &d, const talvix::VecV &q, talvix::Mat3xV &J) override {
    ++counts.parDerDirDer;
    sines(q, 2);
    const double ca = c[0], sa = s[0], cb = c[1], sb = s[1];
    J(0, 0) = 0, J(1, 0) = 0, J(2, 0) = 0;
    J(0, 1) = 0, J(1, 1) = -sa * d(0), J(2, 1) = ca * d(0);
    J(0, 2) = cb * d(1);
    J(1, 2) = -ca * cb * d(0) + sa * sb * d(1);
    J(2, 2) = -sa * cb * d(0) - ca * sb * d(1);
  }
  Counts counts;

 private:
  // Bits are compared: -0 and 0 have sines of different sign.
  void sines(const talvix::VecV &q, int n) {
    for (int i = 0; i < n; ++i)
      if (std::memcmp(&q(i), &angle[i], sizeof(double)) != 0) {
        angle[i] = q(i);
        s[i] = std::sin(angle[i]);
        c[i] = std::cos(angle[i]);
      }
  }
  double angle[3]{0, 0, 0}, s[3]{0, 0, 0}, c[3]{1, 1, 1};
};

// A = Rz(q0).
class RotationZ : public Jorvak::Function<talvix::RotMat3(talvix::VecV)> {
 public:
  int getArgSize() const override { return 1; }
  talvix::RotMat3 operator()(const talvix::VecV &q) override {
    ++counts.value;
    return rotZ(q(0));
  }
  talvix::Mat3xV parDer(const talvix::VecV &) override {
    ++counts.parDer;
    talvix::Mat3xV J(1);
    J(2, 0) = 1;
    return J;
  }
  talvix::Mat3xV parDerDirDer(const talvix::VecV &, const talvix::VecV &) override {
    ++counts.parDerDirDer;
    return talvix::Mat3xV(1);
  }
  bool constParDer() const override { return true; }
  Counts counts;
};

// A = Rz(omega·t).
class RotationZInTime : public Jorvak::Function<talvix::RotMat3(double)> {
 public:
  explicit RotationZInTime(double omega_) : omega(omega_) {}
  talvix::RotMat3 operator()(const double &t) override {
    ++counts.value;
    return rotZ(omega * t);
  }
  talvix::Vec3 parDer(const double &) override {
    ++counts.parDer;
    return talvix::Vec3({0, 0, omega});
  }
  talvix::Vec3 parDerDirDer(const double &, const double &) override {
    ++counts.parDerDirDer;
    return talvix::Vec3();
  }
  bool constParDer() const override { return true; }
  Counts counts;
  double omega;
};

} // namespace bodies_test

#endif
