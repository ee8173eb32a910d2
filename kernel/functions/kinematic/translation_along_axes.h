#ifndef KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_AXES_H
#define KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_AXES_H

// Translations whose components along two or three coordinate axes are generalized
// positions: q(j) becomes the component along the j-th named axis, the other is 0. Only
// the variant over VecV exists.

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {

//! The translation along the axes k... (0 x, 1 y, 2 z), in increasing order.
template<class Arg, int... k>
class JORVAK_EXPORT TranslationAlongAxes : public Function<talvix::Vec3(Arg)> {
  public:
    static constexpr int n = sizeof...(k);

    // The selection matrix: 1 at (axis of q(j), j).
    TranslationAlongAxes() : selection(n), zero(n) {
      int j = 0;
      ((selection(k, j++) = 1), ...);
    }

    int getArgSize() const override { return n; }
    talvix::Vec3 operator()(const Arg &q) override {
      checkArgument(*this, q, n, "operator()");
      int j = 0;
      ((result(k) = q.e(j++)), ...);
      return result;
    }
    talvix::Mat3xV parDer(const Arg &) override { return selection; }
    talvix::Mat3xV parDerDirDer(const Arg &, const Arg &) override { return zero; }
    bool constParDer() const override { return true; }

  private:
    talvix::Vec3 result;  // the component of an axis not named stays 0
    talvix::Mat3xV selection, zero;
};

}

template<class Arg>
class JORVAK_EXPORT TranslationAlongAxesXY : public kinematic::TranslationAlongAxes<Arg, 0, 1> {};
template<class Arg>
class JORVAK_EXPORT TranslationAlongAxesXZ : public kinematic::TranslationAlongAxes<Arg, 0, 2> {};
template<class Arg>
class JORVAK_EXPORT TranslationAlongAxesYZ : public kinematic::TranslationAlongAxes<Arg, 1, 2> {};
template<class Arg>
class JORVAK_EXPORT TranslationAlongAxesXYZ : public kinematic::TranslationAlongAxes<Arg, 0, 1, 2> {};

}

#endif
