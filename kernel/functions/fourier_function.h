#ifndef KERNEL_FUNCTIONS_FOURIER_FUNCTION_H
#define KERNEL_FUNCTIONS_FOURIER_FUNCTION_H

#include <cmath>
#include "kernel/functions/function_utils.h"
#include "matrix/to_string.h"

namespace Jorvak {

//! F(x) = a0/2 + Σ_k a_k·cos(k·ω·x) + b_k·sin(k·ω·x), ω = 2π·f. In amplitude-phase form a
//! and b hold amplitudes A_k and phases φ_k (term A_k·cos(k·ω·x − φ_k)); the coefficients
//! the series uses are derived from the given ones at preInit, so an owner that runs
//! preInit twice still gets the same function. XML: frequency (required), a0, a with b, or
//! ab (n × 2), amplitudePhaseForm (optional).
template<class Sig> class FourierFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT FourierFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;
    static constexpr double twoPi = 6.283185307179586;

  public:
    FourierFunction() = default;
    FourierFunction(double f_, const talvix::VecV &a_, const talvix::VecV &b_, double a0_ = 0, bool ap = false)
        : f(f_), a0(a0_), amplitudePhaseForm(ap) {
      a <<= a_;
      b <<= b_;
      useGivenCoefficients();
    }
    void setFrequency(double f_) { f = f_; }
    void seta0(double a0_) { a0 = a0_; }
    void seta(const talvix::VecV &a_) { a <<= a_; useGivenCoefficients(); }
    void setb(const talvix::VecV &b_) { b <<= b_; useGivenCoefficients(); }
    //! a from the first, b from the second column.
    void setab(const talvix::MatV &ab) {
      if (ab.cols() != 2)
        throw std::runtime_error("(FourierFunction::setab): ab needs two columns, it has " +
                                 talvix::toString(ab.cols()) + ".");
      a <<= ab.col(0);
      b <<= ab.col(1);
      useGivenCoefficients();
    }
    void setAmplitudePhaseAngleForm(bool ap) { amplitudePhaseForm = ap; }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      f = readDouble(element, "frequency");
      if (optionalChild(element, "a0"))
        a0 = readDouble(element, "a0");
      if (optionalChild(element, "a")) {
        talvix::VecV av = readVector(element, "a"), bv = readVector(element, "b");
        if (bv.size() < av.size())
          throw Plexary::DOMEvalException("b has " + talvix::toString(bv.size()) + " elements, fewer than the " +
                                            talvix::toString(av.size()) + " of a.",
                                          requiredChild(element, "b"));
        seta(av);
        setb(bv);
      }
      if (xercesc::DOMElement *abElement = optionalChild(element, "ab")) {
        talvix::MatV ab = readMatrix(element, "ab");
        if (ab.cols() != 2)
          refuseAt(abElement, "needs exactly two columns (a and b), not " + talvix::toString(ab.cols()));
        setab(ab);
      }
      amplitudePhaseForm = readOptionalBool(element, "amplitudePhaseForm", amplitudePhaseForm);
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      if (stage == Element::preInit) {
        if (b.size() < a.size())
          this->throwError("(FourierFunction::init): b has " + talvix::toString(b.size()) +
                           " elements, fewer than the " + talvix::toString(a.size()) + " of a.");
        useGivenCoefficients();
        if (amplitudePhaseForm)
          for (int k = 0; k < a.size(); ++k) {
            ca(k) = a(k) * std::cos(b(k));
            cb(k) = a(k) * std::sin(b(k));
          }
      }
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &arg) override {
      const double x = scalarArgument(arg, "FourierFunction");
      double F = 0.5 * a0;
      for (int k = 0; k < ca.size(); ++k) {
        const double angle = (double(k + 1) * twoPi * f) * x;
        F += ca(k) * std::cos(angle) + cb(k) * std::sin(angle);
      }
      return fromScalar<Ret>(F);
    }
    DRet parDer(const Arg &arg) override {
      const double x = scalarArgument(arg, "FourierFunction");
      double dF = 0;
      for (int k = 0; k < ca.size(); ++k) {
        const double kOmega = double(k + 1) * twoPi * f;
        dF += (cb(k) * std::cos(kOmega * x) - ca(k) * std::sin(kOmega * x)) * kOmega;
      }
      return fromScalar<DRet>(dF);
    }

  private:
    // The series' coefficients as given (valid until preInit converts them); b may be
    // longer than a, its extra entries are unused.
    void useGivenCoefficients() {
      const int n = std::min(a.size(), b.size());
      ca.resize(n, talvix::NONINIT);
      cb.resize(n, talvix::NONINIT);
      for (int k = 0; k < n; ++k) {
        ca(k) = a(k);
        cb(k) = b(k);
      }
    }

    double f{0}, a0{0};
    talvix::VecV a, b;    // as given
    talvix::VecV ca, cb;  // cosine and sine coefficients used by the series
    bool amplitudePhaseForm{false};
};

}

#endif
