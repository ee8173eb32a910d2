#ifndef KERNEL_FUNCTIONS_ABSOLUTE_VALUE_FUNCTION_H
#define KERNEL_FUNCTIONS_ABSOLUTE_VALUE_FUNCTION_H

#include <cmath>
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! |x| (the sign bit cleared: −0 gives +0). Its derivative is the sign of x, and 0 at the
//! kink x = 0 (the middle of the one-sided slopes -1 and 1, a subgradient); the second
//! derivative is 0. XML: the element reading.
template<class Sig> class AbsoluteValueFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT AbsoluteValueFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override {
      return fromScalar<Ret>(std::fabs(scalarArgument(x, "AbsoluteValueFunction")));
    }
    DRet parDer(const Arg &x) override {
      const double v = scalarArgument(x, "AbsoluteValueFunction");
      return fromScalar<DRet>(v > 0 ? 1 : (v < 0 ? -1 : 0));
    }
    DRet parDerDirDer(const Arg &, const Arg &) override { return fromScalar<DRet>(0); }
};

}

#endif
