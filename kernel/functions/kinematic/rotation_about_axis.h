#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXIS_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXIS_H

// Rotations about one coordinate axis by the angle φ: the matrix maps coordinates in the
// rotated frame to the reference frame; parDer is the (constant) axis, the angular velocity
// of a unit rate. Variants over VecV (φ = q(0)) and over double (φ the argument).

#include <cmath>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {

//! The rotation about coordinate axis k (0 x, 1 y, 2 z).
template<int k, class Arg>
class JORVAK_EXPORT RotationAboutAxis : public Function<talvix::RotMat3(Arg)> {
  public:
    using DRetDArg = typename talvix::Function<talvix::RotMat3(Arg)>::DRetDArg;

    // Row and column k never change: 1 on the diagonal, 0 elsewhere.
    RotationAboutAxis() {
      rotation(k, k) = 1;
      axis(k) = 1;
    }

    int getArgSize() const override { return 1; }
    talvix::RotMat3 operator()(const Arg &x) override {
      checkArgument(*this, x, 1, "operator()");
      const double phi = entry(x, 0);
      const double s = std::sin(phi), c = std::cos(phi);
      // The plane of the rotation: the two other axes in cyclic order.
      constexpr int i = (k + 1) % 3, j = (k + 2) % 3;
      rotation(i, i) = c;
      rotation(i, j) = -s;
      rotation(j, i) = s;
      rotation(j, j) = c;
      return rotation;
    }
    DRetDArg parDer(const Arg &x) override { return asDerivative(axis, x); }
    DRetDArg parDerDirDer(const Arg &, const Arg &x) override { return asDerivative(zero, x); }
    bool constParDer() const override { return true; }

  private:
    talvix::RotMat3 rotation;    // zero at construction
    talvix::Vec3 axis, zero;     // zero at construction
};

}

template<class Arg>
class JORVAK_EXPORT RotationAboutXAxis : public kinematic::RotationAboutAxis<0, Arg> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutYAxis : public kinematic::RotationAboutAxis<1, Arg> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutZAxis : public kinematic::RotationAboutAxis<2, Arg> {};

}

#endif
