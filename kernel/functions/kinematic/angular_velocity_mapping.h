#ifndef KERNEL_FUNCTIONS_KINEMATIC_ANGULAR_VELOCITY_MAPPING_H
#define KERNEL_FUNCTIONS_KINEMATIC_ANGULAR_VELOCITY_MAPPING_H

// The inverse direction of a three-angle rotation: T(q) turns an angular velocity into the
// angle rates, q̇ = T ω. The mappings take ω in reference coordinates (T = J⁻¹), the
// transformed mappings in coordinates of the rotated frame (T = (Aᵀ J)⁻¹). Not registered:
// only the rotations' accessors create them, and the caller owns what it gets.

#include <cmath>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {

//! A mapping whose formulas Form gives (static members):
//!   readsAlpha               true: α and β are read (mapping), false: β and γ (transformed)
//!   singular(sb, cb)         whether T does not exist
//!   initial(T)               the constant column (and zeros or ones elsewhere)
//!   write(T, s, c, sb, cb)   the six entries of the angle read besides β
//! The in-place value (only the variant over VecV exists) allocates nothing.
template<class Arg, class Form>
class JORVAK_EXPORT AngularVelocityMapping : public Function<talvix::MatV(Arg)>, public InPlaceMatrixValue {
  public:
    AngularVelocityMapping() : mappingMatrix(3, 3) { Form::initial(mappingMatrix); }

    int getArgSize() const override { return 3; }
    talvix::MatV operator()(const Arg &q) override {
      update(q);
      return mappingMatrix;
    }
    void valueInPlace(const talvix::VecV &q, talvix::MatV &T) override {
      checkResultShape(*this, T, 3, 3, "operator()");
      update(q);
      T = mappingMatrix;
    }

  private:
    void update(const Arg &q) {
      checkArgument(*this, q, 3, "operator()");
      const double sb = std::sin(q.e(1)), cb = std::cos(q.e(1));
      if (Form::singular(sb, cb))
        this->throwError("Singularity in rotation.");
      const double other = Form::readsAlpha ? q.e(0) : q.e(2);
      Form::write(mappingMatrix, std::sin(other), std::cos(other), sb, cb);
    }

    talvix::MatV mappingMatrix;
};

struct JORVAK_EXPORT MappingXYZ {
    static constexpr bool readsAlpha = true;
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void initial(talvix::MatV &T) { T.init(talvix::EYE); }
    static void write(talvix::MatV &T, double sa, double ca, double sb, double cb) {
      const double tb = sb / cb;
      T(0, 1) = sa * tb;
      T(0, 2) = -tb * ca;
      T(1, 1) = ca;
      T(1, 2) = sa;
      T(2, 1) = -sa / cb;
      T(2, 2) = ca / cb;
    }
};

struct JORVAK_EXPORT TransformedMappingXYZ {
    static constexpr bool readsAlpha = false;
    static bool singular(double, double cb) { return std::abs(cb) <= 1e-13; }
    static void initial(talvix::MatV &T) { T.init(talvix::EYE); }
    static void write(talvix::MatV &T, double sg, double cg, double sb, double cb) {
      const double tb = sb / cb;
      T(0, 0) = cg / cb;
      T(0, 1) = -sg / cb;
      T(1, 0) = sg;
      T(1, 1) = cg;
      T(2, 0) = -cg * tb;
      T(2, 1) = sg * tb;
    }
};

struct JORVAK_EXPORT MappingZXZ {
    static constexpr bool readsAlpha = true;
    static bool singular(double sb, double) { return std::abs(sb) <= 1e-13; }
    static void initial(talvix::MatV &T) {
      T.init(0);
      T(0, 2) = 1;
    }
    static void write(talvix::MatV &T, double sa, double ca, double sb, double cb) {
      const double tb = sb / cb;
      T(0, 0) = -sa / tb;
      T(0, 1) = ca / tb;
      T(1, 0) = ca;
      T(1, 1) = sa;
      T(2, 0) = sa / sb;
      T(2, 1) = -ca / sb;
    }
};

struct JORVAK_EXPORT TransformedMappingZXZ {
    static constexpr bool readsAlpha = false;
    static bool singular(double sb, double) { return std::abs(sb) <= 1e-13; }
    static void initial(talvix::MatV &T) { T.init(talvix::EYE); }
    static void write(talvix::MatV &T, double sg, double cg, double sb, double cb) {
      const double tb = sb / cb;
      T(0, 0) = sg / sb;
      T(0, 1) = cg / sb;
      T(1, 0) = cg;
      T(1, 1) = -sg;
      T(2, 0) = -sg / tb;
      T(2, 1) = -cg / tb;
    }
};

}

template<class Arg>
class JORVAK_EXPORT RotationAboutAxesXYZMapping : public kinematic::AngularVelocityMapping<Arg, kinematic::MappingXYZ> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesXYZTransformedMapping
  : public kinematic::AngularVelocityMapping<Arg, kinematic::TransformedMappingXYZ> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZXZMapping : public kinematic::AngularVelocityMapping<Arg, kinematic::MappingZXZ> {};
template<class Arg>
class JORVAK_EXPORT RotationAboutAxesZXZTransformedMapping
  : public kinematic::AngularVelocityMapping<Arg, kinematic::TransformedMappingZXZ> {};

}

#endif
