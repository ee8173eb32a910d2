#ifndef KERNEL_FUNCTIONS_SINUSOIDAL_FUNCTION_H
#define KERNEL_FUNCTIONS_SINUSOIDAL_FUNCTION_H

#include <cmath>
#include <limits>
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! s(x) = A·sin(2π·f·x + φ) + c; f in cycles per unit of x. XML: amplitude, frequency
//! (required), phase, offset (optional).
//!
//! The sine and cosine of the last angle are kept: an owner asks for the value and the
//! derivatives at one point, and they then cost one sincos. So one object is evaluated by
//! one thread at a time.
template<class Sig> class SinusoidalFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT SinusoidalFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;
    static constexpr double twoPi = 6.283185307179586;

  public:
    SinusoidalFunction(double A_ = 0, double f_ = 0, double phi_ = 0, double c_ = 0)
        : A(A_), f(f_), phi(phi_), c(c_) {}
    void setAmplitude(double A_) { A = A_; }
    void setFrequency(double f_) { f = f_; }
    void setPhase(double phi_) { phi = phi_; }
    void setOffset(double c_) { c = c_; }
    void initializeUsingXML(xercesc::DOMElement *element) override {
      A = readDouble(element, "amplitude");
      f = readDouble(element, "frequency");
      if (optionalChild(element, "phase"))
        phi = readDouble(element, "phase");
      if (optionalChild(element, "offset"))
        c = readDouble(element, "offset");
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &x) override { return fromScalar<Ret>(A * trig(x).sin + c); }
    DRet parDer(const Arg &x) override { return fromScalar<DRet>(A * twoPi * f * trig(x).cos); }
    DRet parDerDirDer(const Arg &dir, const Arg &x) override {
      const double omega = twoPi * f;
      return fromScalar<DRet>(-A * omega * omega * trig(x).sin * scalarArgument(dir, "SinusoidalFunction"));
    }

  private:
    struct SinCos {
      double theta, sin, cos;
    };
    // sin θ and cos θ of θ = 2π·f·x + φ (a not-a-number angle is never taken as kept).
    const SinCos &trig(const Arg &x) {
      const double theta = twoPi * f * scalarArgument(x, "SinusoidalFunction") + phi;
      if (!(theta == last.theta)) {
        last.theta = theta;
        ::sincos(theta, &last.sin, &last.cos);
      }
      return last;
    }
    double A, f, phi, c;
    SinCos last{std::numeric_limits<double>::quiet_NaN(), 0, 0};
};

}

#endif
