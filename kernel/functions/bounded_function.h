#ifndef KERNEL_FUNCTIONS_BOUNDED_FUNCTION_H
#define KERNEL_FUNCTIONS_BOUNDED_FUNCTION_H

#include <cmath>
#include <limits>
#include "kernel/core/admissible.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! x raised to the lower bound, then lowered to the upper bound (the upper bound wins when
//! they are crossed in code; crossed bounds in XML are refused; a not-a-number bound acts as
//! none). Value only. XML: lowerBound,
//! upperBound (required).
template<class Sig> class BoundedFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT BoundedFunction<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    void setLowerBound(double b) { lowerBound = b; }
    void setUpperBound(double b) { upperBound = b; }
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // Any number: an infinite or NaN bound is none. Crossed bounds would give the upper one
      // everywhere.
      lowerBound = Plexary::wrapElement(requiredChild(element, "lowerBound"))->getText<double>();
      upperBound = Plexary::wrapElement(requiredChild(element, "upperBound"))->getText<double>();
      if (!std::isnan(lowerBound) && !std::isnan(upperBound))
        requireOrdered(requiredChild(element, "lowerBound"), lowerBound, requiredChild(element, "upperBound"),
                       upperBound);
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }
    Ret operator()(const Arg &arg) override {
      const double x = scalarArgument(arg, "BoundedFunction");
      const double m = lowerBound > x ? lowerBound : x;
      return fromScalar<Ret>(upperBound < m ? upperBound : m);
    }

  private:
    double lowerBound{std::numeric_limits<double>::lowest()};
    double upperBound{std::numeric_limits<double>::max()};
};

}

#endif
