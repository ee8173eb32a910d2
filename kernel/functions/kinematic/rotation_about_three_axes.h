#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_THREE_AXES_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_THREE_AXES_H

// Rotations by three successive angles q = (α, β, γ): the first about a reference axis, the
// second about the once-rotated, the third about the twice-rotated axis. A maps rotated to
// reference coordinates; parDer J maps the angle rates to the angular velocity in reference
// coordinates (dA/dt = W(J q̇) A); parDerDirDer is the derivative of J along a direction.

#include <cmath>
#include <cstring>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

//! The common base of the three-angle rotations; requesters recognise one by a cast to it.
template<class Arg>
class JORVAK_EXPORT RotationAboutThreeAxes : public Function<talvix::RotMat3(Arg)> {
  public:
    RotationAboutThreeAxes() : parDerMatrix(3), parDerDirDerMatrix(3) {}

    int getArgSize() const override { return 3; }
    //! A new function (the caller owns it) from angular-velocity coordinates in the
    //! reference frame to the angle rates; null: the rotation offers none.
    virtual Function<talvix::MatV(talvix::VecV)> *getMappingFunction() const { return nullptr; }
    //! The same for angular-velocity coordinates in the rotated frame.
    virtual Function<talvix::MatV(talvix::VecV)> *getTransformedMappingFunction() const { return nullptr; }

  protected:
    // Result buffers, returned as copies; all zero at construction.
    talvix::RotMat3 rotationMatrix;
    talvix::Mat3xV parDerMatrix, parDerDirDerMatrix;
};

namespace kinematic {

//! A three-angle rotation whose formulas Angles gives (static members):
//!   oneRow                           row of the constant 1 in column 0 of J
//!   singular(sb, cb)                 whether J cannot be inverted
//!   rotation(A, sa, ca, sb, cb, sg, cg)
//!   jacobian(J, sa, ca, sb, cb)     the five angle-dependent entries
//!   jacobianDerivative(dJ, sa, ca, sb, cb, ad, bd)   its five entries along (ad, bd)
//! dirDer and dirDerDirDer are J q̇ and dJ q̇ computed in place, so that the angular
//! velocity and acceleration terms cost no allocation. The sine and cosine of each angle
//! are kept with the angle's exact bits: a holder evaluates A, J and dJ at one q, and the
//! sines then cost one evaluation per angle instead of one per operation. The in-place forms
//! of parDer and parDerDirDer (only the variant over VecV exists) allocate nothing.
template<class Arg, class Angles>
class JORVAK_EXPORT ThreeAngleRotation : public RotationAboutThreeAxes<Arg>, public InPlaceJacobians {
  public:
    ThreeAngleRotation() { this->parDerMatrix(Angles::oneRow, 0) = 1; }

    talvix::RotMat3 operator()(const Arg &q) override {
      checkArgument(*this, q, 3, "operator()");
      updateSines(q, 3);
      Angles::rotation(this->rotationMatrix, s[0], c[0], s[1], c[1], s[2], c[2]);
      return this->rotationMatrix;
    }
    talvix::Mat3xV parDer(const Arg &q) override {
      updateJacobian(q, "parDer");
      return this->parDerMatrix;
    }
    talvix::Vec3 dirDer(const Arg &qd, const Arg &q) override {
      checkArgument(*this, qd, 3, "dirDer");
      updateJacobian(q, "dirDer");
      return times(this->parDerMatrix, qd);
    }
    talvix::Mat3xV parDerDirDer(const Arg &qd, const Arg &q) override {
      updateJacobianDerivative(qd, q, "parDerDirDer");
      return this->parDerDirDerMatrix;
    }
    talvix::Vec3 dirDerDirDer(const Arg &qd1, const Arg &qd2, const Arg &q) override {
      checkArgument(*this, qd1, 3, "dirDerDirDer");
      updateJacobianDerivative(qd2, q, "dirDerDirDer");
      return times(this->parDerDirDerMatrix, qd1);
    }
    void parDerInPlace(const talvix::VecV &q, talvix::Mat3xV &J) override {
      checkResultShape(*this, J, 3, 3, "parDer");
      updateJacobian(q, "parDer");
      J = this->parDerMatrix;
    }
    void parDerDirDerInPlace(const talvix::VecV &qd, const talvix::VecV &q, talvix::Mat3xV &dJ) override {
      checkResultShape(*this, dJ, 3, 3, "parDerDirDer");
      updateJacobianDerivative(qd, q, "parDerDirDer");
      dJ = this->parDerDirDerMatrix;
    }

  private:
    // J does not depend on γ: only α and β are read. The test comes before anything is
    // written, so a singular call leaves the last J in place.
    void updateJacobian(const Arg &q, const char *operation) {
      checkArgument(*this, q, 3, operation);
      updateSines(q, 2);
      if (Angles::singular(s[1], c[1]))
        this->throwError("Singularity in rotation.");
      Angles::jacobian(this->parDerMatrix, s[0], c[0], s[1], c[1]);
    }
    void updateJacobianDerivative(const Arg &qd, const Arg &q, const char *operation) {
      checkArgument(*this, q, 3, operation);
      checkArgument(*this, qd, 2, operation);
      updateSines(q, 2);
      Angles::jacobianDerivative(this->parDerDirDerMatrix, s[0], c[0], s[1], c[1], qd.e(0), qd.e(1));
    }
    // Bits, not values, are compared: -0 and 0 have sines of different sign, and a NaN
    // angle is taken as it is.
    void updateSines(const Arg &q, int n) {
      for (int i = 0; i < n; ++i)
        if (std::memcmp(&q.e(i), &angle[i], sizeof(double)) != 0) {
          angle[i] = q.e(i);
          s[i] = std::sin(angle[i]);
          c[i] = std::cos(angle[i]);
        }
    }
    static talvix::Vec3 times(const talvix::Mat3xV &A, const Arg &x) {
      talvix::Vec3 y(talvix::NONINIT);
      for (int i = 0; i < 3; ++i)
        y.e(i) = A.e(i, 0) * x.e(0) + A.e(i, 1) * x.e(1) + A.e(i, 2) * x.e(2);
      return y;
    }

    // The angles of the last evaluation and their sines and cosines; sin(0) = 0, cos(0) = 1.
    double angle[3]{0, 0, 0}, s[3]{0, 0, 0}, c[3]{1, 1, 1};
};

}

}

#endif
