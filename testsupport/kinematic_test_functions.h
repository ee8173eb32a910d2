#ifndef JORVAK_TESTSUPPORT_KINEMATIC_TEST_FUNCTIONS_H
#define JORVAK_TESTSUPPORT_KINEMATIC_TEST_FUNCTIONS_H

// Small kinematic functions for the tests and benchmarks of bodies (header only):
// translation along x, y, z, Cardan angles, rotation about z by a coordinate or by a
// constant rate in time. Each counts its evaluations.

#include <cmath>

#include "kernel/core/function.h"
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
class CardanRotation : public Jorvak::Function<talvix::RotMat3(talvix::VecV)> {
 public:
  int getArgSize() const override { return 3; }
  talvix::RotMat3 operator()(const talvix::VecV &q) override {
    ++counts.value;
    const double a = q(0), b = q(1), g = q(2);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
                 sg = std::sin(g);
    talvix::RotMat3 A;
    A(0, 0) = cb * cg, A(0, 1) = -cb * sg, A(0, 2) = sb;
    A(1, 0) = ca * sg + sa * sb * cg, A(1, 1) = ca * cg - sa * sb * sg, A(1, 2) = -sa * cb;
    A(2, 0) = sa * sg - ca * sb * cg, A(2, 1) = sa * cg + ca * sb * sg, A(2, 2) = ca * cb;
    return A;
  }
  talvix::Mat3xV parDer(const talvix::VecV &q) override {
    ++counts.parDer;
    const double ca = std::cos(q(0)), sa = std::sin(q(0)), cb = std::cos(q(1)), sb = std::sin(q(1));
    talvix::Mat3xV J(3);
    J(0, 0) = 1;
    J(1, 1) = ca, J(2, 1) = sa;
    J(0, 2) = sb, J(1, 2) = -sa * cb, J(2, 2) = ca * cb;
    return J;
  }
  talvix::Mat3xV parDerDirDer(const talvix::VecV &d, const talvix::VecV &q) override {
    ++counts.parDerDirDer;
    const double ca = std::cos(q(0)), sa = std::sin(q(0)), cb = std::cos(q(1)), sb = std::sin(q(1));
    talvix::Mat3xV J(3);
    J(1, 1) = -sa * d(0), J(2, 1) = ca * d(0);
    J(0, 2) = cb * d(1);
    J(1, 2) = -ca * cb * d(0) + sa * sb * d(1);
    J(2, 2) = -sa * cb * d(0) - ca * sb * d(1);
    return J;
  }
  Counts counts;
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
