/*
 * Evaluates a polynomial in one scalar together with its first two derivatives, all three by one
 * Horner loop over separate coefficient vectors. The coefficients come from the constructor, the
 * setter or XML; preInit derives the other two vectors from them, and the evaluations then only
 * read. scalarArgument and fromScalar sit on either side of the loop, so the same scalar
 * arithmetic serves the different signatures.
 */
#ifndef KERNEL_FUNCTIONS_POLYNOM_FUNCTION_H
#define KERNEL_FUNCTIONS_POLYNOM_FUNCTION_H

#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! p(x) = Σ a_k·x^k (a0 first). The coefficients of p′ and p″ are built at preInit, so the
//! derivatives follow coefficients set later only after the next preInit. XML:
//! coefficients (required, a column vector).
template<class Sig> class PolynomFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT PolynomFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    PolynomFunction() = default;
    explicit PolynomFunction(const talvix::VecV &a_) { a <<= a_; }
    void setCoefficients(const talvix::VecV &a_) { a <<= a_; }
    void initializeUsingXML(xercesc::DOMElement *element) override { a <<= readVector(element, "coefficients"); }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      if (stage == Element::preInit) {
        // d must be finished before e is built from it: a = (1, 2, 3) gives d = (2, 6), then e =
        // (6).
        derivative(a, d);
        derivative(d, e);
      }
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override { return fromScalar<Ret>(horner(a, scalarArgument(x, "PolynomFunction"))); }
    DRet parDer(const Arg &x) override { return fromScalar<DRet>(horner(d, scalarArgument(x, "PolynomFunction"))); }
    DRet parDerDirDer(const Arg &dir, const Arg &x) override {
      return fromScalar<DRet>(horner(e, scalarArgument(x, "PolynomFunction")) * scalarArgument(dir, "PolynomFunction"));
    }

  private:
    static double horner(const talvix::VecV &c, double x) {
      const int m = c.size();
      // An empty vector counts as the zero polynomial, which is what derivative leaves for a
      // constant; without this return the index m - 1 would be -1.
      if (m == 0)
        return 0;
      double r = c(m - 1);
      // For c = (1, 2, 3) and x = 2, r runs through 3, 8 and 17.
      for (int k = m - 2; k >= 0; --k)
        r = r * x + c(k);
      return r;
    }
    static void derivative(const talvix::VecV &c, talvix::VecV &dc) {
      const int n = c.size();
      dc.resize(std::max(n - 1, 0), talvix::INIT, 0.0);
      for (int k = 1; k < n; ++k)
        dc(k - 1) = double(k) * c(k);
    }

    talvix::VecV a, d, e;  // p, p′, p″
};

}

#endif
