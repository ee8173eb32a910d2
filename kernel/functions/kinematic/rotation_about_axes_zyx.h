/*
 * Supplies the formulas of the z, y, x angle sequence together with the forms of its two angular
 * velocity mappings. ThreeAngleRotation takes AnglesZYX as a template argument;
 * AngularVelocityMapping takes the mapping forms, runs initial() once at construction and, at each
 * evaluation, singular() before write(), so write() may divide by cb.
 */
#ifndef KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_ZYX_H
#define KERNEL_FUNCTIONS_KINEMATIC_ROTATION_ABOUT_AXES_ZYX_H

// A = Rz(α) Ry(β) Rx(γ); J singular where cos β vanishes.

#include <cmath>
#include "kernel/functions/kinematic/angular_velocity_mapping.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"

namespace Jorvak {

namespace kinematic {

struct JORVAK_EXPORT AnglesZYX {
    static constexpr int oneRow = 2;
    // At β = 90° column 2 of J is (0, 0, -1), opposite to column 0, so the rates of α and γ can't
    // be told apart.
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void rotation(talvix::RotMat3 &A, double sa, double ca, double sb, double cb, double sg, double cg) {
      A(0, 0) = ca * cb;
      A(0, 1) = ca * sb * sg - sa * cg;
      A(0, 2) = sa * sg + ca * sb * cg;
      A(1, 0) = sa * cb;
      A(1, 1) = ca * cg + sa * sb * sg;
      A(1, 2) = sa * sb * cg - ca * sg;
      A(2, 0) = -sb;
      A(2, 1) = cb * sg;
      A(2, 2) = cb * cg;
    }
    // Columns: z, y turned by Rz(α), x turned by Rz(α) Ry(β).
    static void jacobian(talvix::Mat3xV &J, double sa, double ca, double sb, double cb) {
      J(0, 1) = -sa;
      J(0, 2) = ca * cb;
      J(1, 1) = ca;
      J(1, 2) = sa * cb;
      J(2, 2) = -sb;
    }
    static void jacobianDerivative(talvix::Mat3xV &dJ, double sa, double ca, double sb, double cb, double ad,
                                   double bd) {
      dJ(0, 1) = -ca * ad;
      // Product rule on ca * cb with the rates ad and bd.
      dJ(0, 2) = -sa * cb * ad - ca * sb * bd;
      dJ(1, 1) = -sa * ad;
      dJ(1, 2) = ca * cb * ad - sa * sb * bd;
      dJ(2, 2) = -cb * bd;
    }
};

struct JORVAK_EXPORT MappingZYX {
    static constexpr bool readsAlpha = true;
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void initial(talvix::MatV &T) {
      T.init(0);
      // An angular velocity along the reference z axis is purely a rate of α, whatever the angles;
      // write() never touches this column.
      T(0, 2) = 1;
    }
    static void write(talvix::MatV &T, double sa, double ca, double sb, double cb) {
      const double tb = sb / cb;
      // Solves ω = J q̇: the x and y parts give the rate of γ as (ca ωx + sa ωy) / cb, and the
      // rate of α is ωz plus sb times that, hence tb in row 0.
      T(0, 0) = ca * tb;
      T(0, 1) = sa * tb;
      T(1, 0) = -sa;
      T(1, 1) = ca;
      T(2, 0) = ca / cb;
      T(2, 1) = sa / cb;
    }
};

struct JORVAK_EXPORT TransformedMappingZYX {
    static constexpr bool readsAlpha = false;
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void initial(talvix::MatV &T) {
      T.init(0);
      // In the rotated frame the x axis is the last turn's own, so ωx goes entirely into the rate
      // of γ.
      T(2, 0) = 1;
    }
    static void write(talvix::MatV &T, double sg, double cg, double sb, double cb) {
      const double tb = sb / cb;
      // With γ = 0 and β = 60°, ωz = 1 gives a rate of 2 for α and about 1.73 for γ. α itself
      // drops out, because the first turn doesn't alter coordinates in the rotated frame.
      T(0, 1) = sg / cb;
      T(0, 2) = cg / cb;
      T(1, 1) = cg;
      T(1, 2) = -sg;
      T(2, 1) = sg * tb;
      T(2, 2) = cg * tb;
    }
};

}

template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZYXMapping : public kinematic::AngularVelocityMapping<Arg, kinematic::MappingZYX> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZYXTransformedMapping
  : public kinematic::AngularVelocityMapping<Arg, kinematic::TransformedMappingZYX> {};

//! Only the variant over VecV exists.
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZYX : public kinematic::ThreeAngleRotation<Arg, kinematic::AnglesZYX> {
  public:
    Function<talvix::MatV(talvix::VecV)> *getMappingFunction() const override {
      return new RotationAboutAxesZYXMapping<Arg>;
    }
    Function<talvix::MatV(talvix::VecV)> *getTransformedMappingFunction() const override {
      return new RotationAboutAxesZYXTransformedMapping<Arg>;
    }
};

}

#endif
