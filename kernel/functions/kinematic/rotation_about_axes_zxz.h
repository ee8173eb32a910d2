/*
 * Supplies the formulas of the z, x, z angle sequence as static members for ThreeAngleRotation,
 * and the accessors that create its two mappings. Angles arrive as sines and cosines, so the
 * formulas call no trigonometric function.
 */
#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_ZXZ_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_ZXZ_H

// Euler angles: A = Rz(α) Rx(β) Rz(γ); J singular where sin β vanishes (β = 0 included).

#include <cmath>
#include "kernel/functions/kinematic/angular_velocity_mapping.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"

namespace Jorvak {

namespace kinematic {

struct JORVAK_EXPORT AnglesZXZ {
    static constexpr int oneRow = 2;
    // At β = 0 both z turns share one axis: A(0, 0) becomes cos(α + γ), so only the sum of the
    // angles counts, and columns 0 and 2 of J are both (0, 0, 1).
    static bool singular(double sb, double) { return std::abs(sb) <= 1e-13; }
    static void rotation(talvix::RotMat3 &A, double sa, double ca, double sb, double cb, double sg, double cg) {
      A(0, 0) = ca * cg - sa * cb * sg;
      A(0, 1) = -ca * sg - sa * cb * cg;
      A(0, 2) = sa * sb;
      A(1, 0) = sa * cg + ca * cb * sg;
      A(1, 1) = ca * cb * cg - sa * sg;
      A(1, 2) = -ca * sb;
      A(2, 0) = sb * sg;
      A(2, 1) = sb * cg;
      A(2, 2) = cb;
    }
    // Columns: z, x turned by Rz(α), z turned by Rz(α) Rx(β).
    static void jacobian(talvix::Mat3xV &J, double sa, double ca, double sb, double cb) {
      // Column 2 equals the last column of A, as the turn by γ leaves its own axis alone. Column 0
      // and J(2, 1) = 0 are expected to be in J already.
      J(0, 1) = ca;
      J(0, 2) = sa * sb;
      J(1, 1) = sa;
      J(1, 2) = -ca * sb;
      J(2, 2) = cb;
    }
    static void jacobianDerivative(talvix::Mat3xV &dJ, double sa, double ca, double sb, double cb, double ad,
                                   double bd) {
      dJ(0, 1) = -sa * ad;
      // Product rule on sa * sb: at α = 0, β = 90° this entry is ad.
      dJ(0, 2) = ca * sb * ad + sa * cb * bd;
      dJ(1, 1) = ca * ad;
      dJ(1, 2) = sa * sb * ad - ca * cb * bd;
      dJ(2, 2) = -sb * bd;
    }
};

}

//! Only the variant over VecV exists.
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZXZ : public kinematic::ThreeAngleRotation<Arg, kinematic::AnglesZXZ> {
  public:
    Function<talvix::MatV(talvix::VecV)> *getMappingFunction() const override {
      return new RotationAboutAxesZXZMapping<Arg>;
    }
    Function<talvix::MatV(talvix::VecV)> *getTransformedMappingFunction() const override {
      return new RotationAboutAxesZXZTransformedMapping<Arg>;
    }
};

}

#endif
