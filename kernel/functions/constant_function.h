/*
 * Yields one stored number for any argument, with zero first and directional derivatives, so a
 * constant can stand wherever a function of these signatures is expected.
 */
#ifndef KERNEL_FUNCTIONS_CONSTANT_FUNCTION_H
#define KERNEL_FUNCTIONS_CONSTANT_FUNCTION_H

#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! f(x) = a0. XML: a0 (required). The argument is not read, so any length is accepted.
template<class Sig> class ConstantFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT ConstantFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    explicit ConstantFunction(double a0_ = 0) : a0(a0_) {}
    void seta0(double a0_) { a0 = a0_; }
    void initializeUsingXML(xercesc::DOMElement *element) override { a0 = readDouble(element, "a0"); }

    int getArgSize() const override { return 1; }
    // The size is fixed at one by one and does not depend on Ret.
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    // fromScalar shapes the one number into Ret, so a single body serves scalar and vector
    // results.
    Ret operator()(const Arg &) override { return fromScalar<Ret>(a0); }
    DRet parDer(const Arg &) override { return fromScalar<DRet>(0); }
    DRet parDerDirDer(const Arg &, const Arg &) override { return fromScalar<DRet>(0); }

  private:
    double a0;
};

}

#endif
