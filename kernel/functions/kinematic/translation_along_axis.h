#ifndef KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_AXIS_H
#define KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_AXIS_H

// Translations along one coordinate axis: s in the component of the axis, 0 in the others.
// Variants over VecV (s = q(0), a function of generalized positions) and over double
// (s the argument, e.g. time).

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

namespace kinematic {

//! The translation along coordinate axis k (0 x, 1 y, 2 z).
template<int k, class Arg>
class JORVAK_EXPORT TranslationAlongAxis : public Function<talvix::Vec3(Arg)> {
  public:
    using DRetDArg = typename talvix::Function<talvix::Vec3(Arg)>::DRetDArg;

    TranslationAlongAxis() { axis(k) = 1; }

    int getArgSize() const override { return 1; }
    talvix::Vec3 operator()(const Arg &x) override {
      checkArgument(*this, x, 1, "operator()");
      result(k) = entry(x, 0);
      return result;
    }
    DRetDArg parDer(const Arg &x) override { return asDerivative(axis, x); }
    DRetDArg parDerDirDer(const Arg &, const Arg &x) override { return asDerivative(zero, x); }
    bool constParDer() const override { return true; }

  private:
    talvix::Vec3 result, axis, zero;  // all zero at construction
};

}

template<class Arg>
class JORVAK_EXPORT TranslationAlongXAxis : public kinematic::TranslationAlongAxis<0, Arg> {};
template<class Arg>
class JORVAK_EXPORT TranslationAlongYAxis : public kinematic::TranslationAlongAxis<1, Arg> {};
template<class Arg>
class JORVAK_EXPORT TranslationAlongZAxis : public kinematic::TranslationAlongAxis<2, Arg> {};

}

#endif
