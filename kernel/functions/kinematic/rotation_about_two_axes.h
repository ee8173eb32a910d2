#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_TWO_AXES_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_TWO_AXES_H

// Rotations by two angles: α about a reference axis, then β about a once-rotated axis
// (XY: Rx(α) Ry(β), XZ: Rx(α) Rz(β), YZ: Ry(α) Rz(β)). The Jacobian J maps the angle
// rates to the angular velocity in reference coordinates; its columns are orthonormal for
// every α, so there is no singular configuration.

#include <cmath>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {

//! The first axis i and second axis j (0 x, 1 y, 2 z), i < j. The in-place forms of parDer
//! and parDerDirDer allocate nothing.
template<int i, int j>
class JORVAK_EXPORT RotationAboutTwoAxes : public Function<talvix::RotMat3(talvix::VecV)>, public InPlaceJacobians {
  public:
    RotationAboutTwoAxes() : parDerMatrix(2), parDerDirDerMatrix(2) { parDerMatrix(i, 0) = 1; }

    int getArgSize() const override { return 2; }
    talvix::RotMat3 operator()(const talvix::VecV &q) override {
      checkArgument(*this, q, 2, "operator()");
      const double sa = std::sin(q(0)), ca = std::cos(q(0)), sb = std::sin(q(1)), cb = std::cos(q(1));
      talvix::RotMat3 &A = rotationMatrix;
      if constexpr (i == 0 && j == 1) {
        A(0, 0) = cb; A(0, 2) = sb;
        A(1, 0) = sa * sb; A(1, 1) = ca; A(1, 2) = -sa * cb;
        A(2, 0) = -ca * sb; A(2, 1) = sa; A(2, 2) = ca * cb;
      }
      else if constexpr (i == 0 && j == 2) {
        A(0, 0) = cb; A(0, 1) = -sb;
        A(1, 0) = ca * sb; A(1, 1) = ca * cb; A(1, 2) = -sa;
        A(2, 0) = sa * sb; A(2, 1) = sa * cb; A(2, 2) = ca;
      }
      else {
        A(0, 0) = ca * cb; A(0, 1) = -ca * sb; A(0, 2) = sa;
        A(1, 0) = sb; A(1, 1) = cb;
        A(2, 0) = -sa * cb; A(2, 1) = sa * sb; A(2, 2) = ca;
      }
      return A;
    }
    talvix::Mat3xV parDer(const talvix::VecV &q) override {
      updateJacobian(q);
      return parDerMatrix;
    }
    talvix::Mat3xV parDerDirDer(const talvix::VecV &qd, const talvix::VecV &q) override {
      updateJacobianDerivative(qd, q);
      return parDerDirDerMatrix;
    }
    void parDerInPlace(const talvix::VecV &q, talvix::Mat3xV &J) override {
      checkResultShape(*this, J, 3, 2, "parDer");
      updateJacobian(q);
      J = parDerMatrix;
    }
    void parDerDirDerInPlace(const talvix::VecV &qd, const talvix::VecV &q, talvix::Mat3xV &dJ) override {
      checkResultShape(*this, dJ, 3, 2, "parDerDirDer");
      updateJacobianDerivative(qd, q);
      dJ = parDerDirDerMatrix;
    }

  private:
    void updateJacobian(const talvix::VecV &q) {
      checkArgument(*this, q, 1, "parDer");
      const double sa = std::sin(q(0)), ca = std::cos(q(0));
      talvix::Mat3xV &J = parDerMatrix;
      if constexpr (i == 0 && j == 1) {
        J(1, 1) = ca; J(2, 1) = sa;
      }
      else if constexpr (i == 0 && j == 2) {
        J(1, 1) = -sa; J(2, 1) = ca;
      }
      else {
        J(0, 1) = sa; J(2, 1) = ca;
      }
    }
    void updateJacobianDerivative(const talvix::VecV &qd, const talvix::VecV &q) {
      checkArgument(*this, q, 1, "parDerDirDer");
      checkArgument(*this, qd, 1, "parDerDirDer");
      const double sa = std::sin(q(0)), ca = std::cos(q(0)), a = qd(0);
      talvix::Mat3xV &D = parDerDirDerMatrix;
      if constexpr (i == 0 && j == 1) {
        D(1, 1) = -sa * a; D(2, 1) = ca * a;
      }
      else if constexpr (i == 0 && j == 2) {
        D(1, 1) = -ca * a; D(2, 1) = -sa * a;
      }
      else {
        D(0, 1) = ca * a; D(2, 1) = -sa * a;
      }
    }

    talvix::RotMat3 rotationMatrix;  // zero at construction; the constant zero entry stays
    talvix::Mat3xV parDerMatrix, parDerDirDerMatrix;
};

}

template<class Arg> class RotationAboutAxesXY;
template<> class JORVAK_EXPORT RotationAboutAxesXY<talvix::VecV> : public kinematic::RotationAboutTwoAxes<0, 1> {};
template<class Arg> class RotationAboutAxesXZ;
template<> class JORVAK_EXPORT RotationAboutAxesXZ<talvix::VecV> : public kinematic::RotationAboutTwoAxes<0, 2> {};
template<class Arg> class RotationAboutAxesYZ;
template<> class JORVAK_EXPORT RotationAboutAxesYZ<talvix::VecV> : public kinematic::RotationAboutTwoAxes<1, 2> {};

}

#endif
