/*
 * Evaluates a quadratic and its first two derivatives straight from three stored numbers. Nothing
 * is precomputed, so a setter takes effect at the next evaluation without another init. A
 * coefficient that no constructor, setter or XML child supplies stays 0.
 */
#ifndef KERNEL_FUNCTIONS_QUADRATIC_FUNCTION_H
#define KERNEL_FUNCTIONS_QUADRATIC_FUNCTION_H

#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! f(x) = a2·x² + a1·x + a0. XML: a0, a1 (optional), a2 (required).
template<class Sig> class QuadraticFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT QuadraticFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    QuadraticFunction() = default;
    //! a2 (a0 = a1 = 0).
    explicit QuadraticFunction(double a2_) : a2(a2_) {}
    //! a1 and a2 (a0 = 0).
    QuadraticFunction(double a1_, double a2_) : a1(a1_), a2(a2_) {}
    QuadraticFunction(double a0_, double a1_, double a2_) : a0(a0_), a1(a1_), a2(a2_) {}
    void seta0(double a0_) { a0 = a0_; }
    void seta1(double a1_) { a1 = a1_; }
    void seta2(double a2_) { a2 = a2_; }
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // An absent child leaves the member as it was: 0 unless it was set earlier.
      if (optionalChild(element, "a0"))
        a0 = readDouble(element, "a0");
      if (optionalChild(element, "a1"))
        a1 = readDouble(element, "a1");
      a2 = readDouble(element, "a2");
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &arg) override {
      const double x = scalarArgument(arg, "QuadraticFunction");
      // Horner form: a0 = 1, a1 = 2, a2 = 3 at x = 2 give (6 + 2) * 2 + 1 = 17.
      return fromScalar<Ret>((a2 * x + a1) * x + a0);
    }
    DRet parDer(const Arg &arg) override {
      return fromScalar<DRet>(2 * a2 * scalarArgument(arg, "QuadraticFunction") + a1);
    }
    // The second derivative is the constant 2 * a2, so the point is ignored and only the direction
    // scales the result.
    DRet parDerDirDer(const Arg &dir, const Arg &) override {
      return fromScalar<DRet>(2 * a2 * scalarArgument(dir, "QuadraticFunction"));
    }

  private:
    double a0{0}, a1{0}, a2{0};
};

}

#endif
