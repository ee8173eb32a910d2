/*
 * Evaluates a straight line for scalar or one-element vector signatures: scalarArgument reduces
 * the argument to a number, the line is computed on it, and fromScalar turns the number into the
 * result or derivative type.
 */
#ifndef KERNEL_FUNCTIONS_LINEAR_FUNCTION_H
#define KERNEL_FUNCTIONS_LINEAR_FUNCTION_H

#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! f(x) = a1·x + a0. XML: a0 (optional), a1 (required).
template<class Sig> class LinearFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT LinearFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    LinearFunction() = default;
    //! The slope a1 (a0 = 0).
    explicit LinearFunction(double a1_) : a1(a1_) {}
    LinearFunction(double a0_, double a1_) : a0(a0_), a1(a1_) {}
    void seta0(double a0_) { a0 = a0_; }
    void seta1(double a1_) { a1 = a1_; }
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // Without an a0 element the present a0 stays, which is 0 unless it was set before.
      if (optionalChild(element, "a0"))
        a0 = readDouble(element, "a0");
      a1 = readDouble(element, "a1");
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    // With a0 = 1 and a1 = 2, x = 3 gives 2·3 + 1 = 7.
    Ret operator()(const Arg &x) override { return fromScalar<Ret>(a1 * scalarArgument(x, "LinearFunction") + a0); }
    DRet parDer(const Arg &) override { return fromScalar<DRet>(a1); }
    // The slope is constant, so the second derivative vanishes in every direction.
    DRet parDerDirDer(const Arg &, const Arg &) override { return fromScalar<DRet>(0); }

  private:
    double a0{0}, a1{0};
};

}

#endif
