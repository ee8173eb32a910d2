/*
 * Hands the single scalar argument through as the result: scalarArgument reads it and fromScalar
 * puts it into the return type, so one template serves both scalar and vector signatures.
 */
#ifndef KERNEL_FUNCTIONS_IDENTITY_FUNCTION_H
#define KERNEL_FUNCTIONS_IDENTITY_FUNCTION_H

#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! f(x) = x, scalar embedding (see function_utils.h). XML: the element reading, no children.
template<class Sig> class IdentityFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT IdentityFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override { return fromScalar<Ret>(scalarArgument(x, "IdentityFunction")); }
    // The slope of x is 1 everywhere, so the argument stays unread; DRet is the derivative's own
    // type.
    DRet parDer(const Arg &) override { return fromScalar<DRet>(1); }
    DRet parDerDirDer(const Arg &, const Arg &) override { return fromScalar<DRet>(0); }
};

}

#endif
