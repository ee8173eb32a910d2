/*
 * Reduces the argument to a scalar, takes its sign and converts that to the return type; it keeps
 * no state and overrides neither derivative, which stay as the base class has them.
 */
#ifndef KERNEL_FUNCTIONS_SIGNUM_FUNCTION_H
#define KERNEL_FUNCTIONS_SIGNUM_FUNCTION_H

#include "kernel/functions/function_utils.h"
#include "kernel/utils/utils.h"

namespace Jorvak {

//! sign(x): 1, −1, or +0 for ±0 and not-a-number. Value only. XML: the element reading.
template<class Sig> class SignumFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT SignumFunction<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override { return fromScalar<Ret>(sign(scalarArgument(x, "SignumFunction"))); }
};

}

#endif
