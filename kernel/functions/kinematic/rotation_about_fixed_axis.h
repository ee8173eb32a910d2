#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_FIXED_AXIS_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_FIXED_AXIS_H

// The rotation by φ about a fixed axis a (not normalised) by Rodrigues' formula,
// c I + s [a]x + (1 − c) a aᵀ; φ the first entry of a generalized-position vector (VecV
// variant) or the scalar argument (double variant). The Jacobian is the constant axis.

#include <cmath>
#include "kernel/core/function.h"
#include "kernel/core/xml_util.h"
#include "kernel/export.h"
#include "kernel/functions/function_utils.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

template<class Arg>
class JORVAK_EXPORT RotationAboutFixedAxis : public Function<talvix::RotMat3(Arg)> {
  public:
    using DRetDArg = typename talvix::Function<talvix::RotMat3(Arg)>::DRetDArg;

    explicit RotationAboutFixedAxis(const talvix::Vec3 &a_ = talvix::Vec3()) : a(a_) {}

    void setAxisOfRotation(const talvix::Vec3 &a_) { a = a_; }
    const talvix::Vec3 &getAxisOfRotation() const { return a; }

    int getArgSize() const override { return 1; }
    talvix::RotMat3 operator()(const Arg &arg) override {
      kinematic::checkArgument(*this, arg, 1, "operator()");
      const double phi = kinematic::entry(arg, 0);
      const double s = std::sin(phi), c = std::cos(phi), e = 1 - c;
      const double a0 = a(0), a1 = a(1), a2 = a(2);
      rotation(0, 0) = a0 * a0 * e + c;
      rotation(0, 1) = a0 * a1 * e - a2 * s;
      rotation(0, 2) = a0 * a2 * e + a1 * s;
      rotation(1, 0) = a0 * a1 * e + a2 * s;
      rotation(1, 1) = a1 * a1 * e + c;
      rotation(1, 2) = a1 * a2 * e - a0 * s;
      rotation(2, 0) = a0 * a2 * e - a1 * s;
      rotation(2, 1) = a1 * a2 * e + a0 * s;
      rotation(2, 2) = a2 * a2 * e + c;
      return rotation;
    }
    DRetDArg parDer(const Arg &arg) override { return kinematic::asDerivative(a, arg); }
    DRetDArg parDerDirDer(const Arg &, const Arg &arg) override { return kinematic::asDerivative(zero, arg); }
    bool constParDer() const override { return true; }

    //! axisOfRotation (required 3-vector).
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // Not the common function reading: the axis only.
      talvix::Vec3 axis;
      xercesc::DOMElement *e = requiredChild(element, "axisOfRotation");
      readMatrixText(e, axis);
      requireFiniteEntries(e, axis);
      setAxisOfRotation(axis);
    }

  private:
    talvix::RotMat3 rotation;  // the latest value; zero at construction
    talvix::Vec3 a, zero;
};

}

#endif
