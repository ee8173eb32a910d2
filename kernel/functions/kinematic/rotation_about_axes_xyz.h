/*
 * Supplies the closed formulas of the x, y, z angle sequence as static members, which
 * ThreeAngleRotation receives as a template argument. The rotation class itself adds just the two
 * accessors that create the matching angular velocity mappings.
 */
#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_XYZ_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_XYZ_H

// Cardan angles: A = Rx(α) Ry(β) Rz(γ); J singular where cos β vanishes.

#include <cmath>
#include "kernel/functions/kinematic/angular_velocity_mapping.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"

namespace Jorvak {

namespace kinematic {

struct JORVAK_EXPORT AnglesXYZ {
    static constexpr int oneRow = 0;
    // At β = 90° column 2 of J becomes (1, 0, 0), the same as column 0, and J has no inverse. The
    // bound is needed because the cosine of the double nearest π/2 is about 6e-17, not 0.
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void rotation(talvix::RotMat3 &A, double sa, double ca, double sb, double cb, double sg, double cg) {
      A(0, 0) = cb * cg;
      A(0, 1) = -cb * sg;
      A(0, 2) = sb;
      A(1, 0) = sa * sb * cg + ca * sg;
      A(1, 1) = ca * cg - sa * sb * sg;
      A(1, 2) = -sa * cb;
      A(2, 0) = sa * sg - ca * sb * cg;
      A(2, 1) = sa * cg + ca * sb * sg;
      A(2, 2) = ca * cb;
    }
    // Columns: x, y turned by Rx(α), z turned by Rx(α) Ry(β).
    static void jacobian(talvix::Mat3xV &J, double sa, double ca, double sb, double cb) {
      // Column 0, (1, 0, 0), and J(0, 1) = 0 are constant and not written, so J must already hold
      // them.
      J(0, 2) = sb;
      J(1, 1) = ca;
      J(1, 2) = -sa * cb;
      J(2, 1) = sa;
      J(2, 2) = ca * cb;
    }
    static void jacobianDerivative(talvix::Mat3xV &dJ, double sa, double ca, double sb, double cb, double ad,
                                   double bd) {
      // Chain rule with the rates ad of α and bd of β; entries left out have derivative zero and
      // must be zero in dJ beforehand.
      dJ(0, 2) = cb * bd;
      dJ(1, 1) = -sa * ad;
      dJ(1, 2) = -ca * cb * ad + sa * sb * bd;
      dJ(2, 1) = ca * ad;
      dJ(2, 2) = -sa * cb * ad - ca * sb * bd;
    }
};

}

//! Only the variant over VecV exists.
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesXYZ : public kinematic::ThreeAngleRotation<Arg, kinematic::AnglesXYZ> {
  public:
    Function<talvix::MatV(talvix::VecV)> *getMappingFunction() const override {
      return new RotationAboutAxesXYZMapping<Arg>;
    }
    Function<talvix::MatV(talvix::VecV)> *getTransformedMappingFunction() const override {
      return new RotationAboutAxesXYZTransformedMapping<Arg>;
    }
};

}

#endif
