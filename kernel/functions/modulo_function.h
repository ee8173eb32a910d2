#ifndef KERNEL_FUNCTIONS_MODULO_FUNCTION_H
#define KERNEL_FUNCTIONS_MODULO_FUNCTION_H

#include <cmath>
#include <limits>
#include <stdexcept>
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! The floored remainder x − ⌊x/d⌋·d (sign of d), not fmod's truncated one. Value only.
//! The denominator starts unset (not a number), and evaluating it unset is an error. XML:
//! denominator (required).
template<class Sig> class ModuloFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT ModuloFunction<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    void setDenominator(double d) {
      denominator = d;
      denominatorSet = true;
    }
    //! A zero denominator would make every value NaN: refused where it is read.
    void initializeUsingXML(xercesc::DOMElement *element) override {
      const double d = readDouble(element, "denominator");
      if (d == 0) refuseAt(requiredChild(element, "denominator"), "must not be 0");
      setDenominator(d);
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &arg) override {
      if (!denominatorSet)
        throw std::runtime_error("(ModuloFunction::operator()): the denominator is not set.");
      const double x = scalarArgument(arg, "ModuloFunction");
      // The product rounded before the difference (no fused multiply-add).
      volatile double product = std::floor(x / denominator) * denominator;
      return fromScalar<Ret>(x - product);
    }

  private:
    double denominator{std::numeric_limits<double>::quiet_NaN()};
    bool denominatorSet{false};
};

}

#endif
