#ifndef KERNEL_FUNCTIONS_ABSOLUTE_VALUE_FUNCTION_H
#define KERNEL_FUNCTIONS_ABSOLUTE_VALUE_FUNCTION_H

#include <cmath>
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! |x| (the sign bit cleared: −0 gives +0). Value only. XML: the element reading.
template<class Sig> class AbsoluteValueFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT AbsoluteValueFunction<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override {
      return fromScalar<Ret>(std::fabs(scalarArgument(x, "AbsoluteValueFunction")));
    }
};

}

#endif
