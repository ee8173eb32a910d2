#ifndef KERNEL_FUNCTIONS_PIECEWISE_DEFINED_FUNCTION_H
#define KERNEL_FUNCTIONS_PIECEWISE_DEFINED_FUNCTION_H

#include <string>
#include <vector>
#include "kernel/core/owned.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/functions/function_utils.h"
#include "matrix/to_string.h"

namespace Jorvak {

//! A piece and the upper limit of its interval (with shiftAbscissa: the interval's length).
template<class Sig> struct LimitedFunction;
template<class Ret, class Arg> struct LimitedFunction<Ret(Arg)> {
    Function<Ret(Arg)> *function;
    double limit;
};

//! Follows piece k on interval k: (a_k, a_{k+1}], the first interval open below. With
//! shiftAbscissa the limits are lengths and a piece sees the distance from its interval's
//! start; with shiftOrdinate a piece's value is raised by the whole function's value at
//! the end of the previous interval. The interval is chosen by x, or x(0) for a vector
//! argument (the piece then receives a vector of that one element).
//!
//! XML: limitedFunctions (required) with LimitedFunction children (limit, function), and
//! the optional booleans shiftAbscissa and shiftOrdinate.
template<class Sig> class PiecewiseDefinedFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT PiecewiseDefinedFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;
    using Piece = Function<Ret(Arg)>;

  public:
    PiecewiseDefinedFunction() = default;
    ~PiecewiseDefinedFunction() override {
      for (auto *p : pieces)
        delete p;
    }
    void addLimitedFunction(const LimitedFunction<Ret(Arg)> &lf) {
      installAppended(pieces, lf.function, this, nullptr, "function");
      givenLimits.push_back(lf.limit);
    }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      shiftAbscissa = readOptionalBool(element, "shiftAbscissa", shiftAbscissa);
      // A piece whose interval is empty never acts: lengths are > 0, limits increase.
      bool first = true;
      double previous = 0;
      for (xercesc::DOMElement *e = requiredChild(element, "limitedFunctions")->getFirstElementChild();
           e && Plexary::wrapElement(e)->getTagName() == jorvakLimitedFunction(); e = e->getNextElementSibling()) {
        const double limit = readBound(e, "limit");
        if (shiftAbscissa)
          requireAbove(requiredChild(e, "limit"), limit, 0);
        else if (!first)
          requireAbove(requiredChild(e, "limit"), limit, previous);
        first = false;
        previous = limit;
        addLimitedFunction({createChildFunction<Piece>(e, "function"), limit});
      }
      shiftOrdinate = readOptionalBool(element, "shiftOrdinate", shiftOrdinate);
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      for (auto *p : pieces)
        p->init(stage, config);
      if (stage == Element::preInit)
        computeAbscissae();
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override {
      return pieces.empty() ? std::make_pair(0, 1) : pieces[0]->getRetSize();
    }

    Ret operator()(const Arg &x) override {
      if (offsetsPending)
        computeOrdinateOffsets();
      const size_t k = piece(x, "operator()");
      Ret r = (*pieces[k])(shifted(x, k));
      if constexpr (std::is_arithmetic_v<Ret>)
        r += ordinateOffsets[k];
      else
        for (int i = 0; i < std::min(r.size(), ordinateOffsets[k].size()); ++i)
          r(i) += ordinateOffsets[k](i);
      return r;
    }
    DRet parDer(const Arg &x) override {
      const size_t k = piece(x, "parDer");
      return pieces[k]->parDer(shifted(x, k));
    }
    DRet parDerDirDer(const Arg &d, const Arg &x) override {
      const size_t k = piece(x, "parDerDirDer");
      return pieces[k]->parDerDirDer(d, shifted(x, k));
    }

  private:
    static Plexary::FQN jorvakLimitedFunction() { return jorvakNamespace % "LimitedFunction"; }

    // The limits as running sums (shiftAbscissa) or as given, and the abscissa offsets;
    // computed from the given limits, so a repeated preInit changes nothing.
    void computeAbscissae() {
      limits.assign(1, 0.0);
      for (double l : givenLimits)
        limits.push_back(shiftAbscissa ? limits.back() + l : l);
      if (shiftAbscissa)
        abscissaOffsets = limits;
      else
        abscissaOffsets.assign(limits.size(), 0.0);
    }

    // Zero offsets of the size the first piece reports, then, with shiftOrdinate, the
    // whole function's value at the end of each previous interval.
    void computeOrdinateOffsets() {
      offsetsPending = false;
      if (limits.size() != givenLimits.size() + 1)
        computeAbscissae();
      Ret zero{};
      if constexpr (std::is_arithmetic_v<Ret>)
        zero = 0;
      else if constexpr (std::is_same_v<Ret, talvix::Vec3>)
        zero = Ret(talvix::INIT, 0.0);
      else
        zero = Ret(pieces.empty() ? 0 : pieces[0]->getRetSize().first, talvix::INIT, 0.0);
      ordinateOffsets.assign(pieces.size() + 1, zero);
      if (shiftOrdinate && limits.size() >= 2)
        for (size_t k = 1; k < limits.size(); ++k)
          ordinateOffsets[k] = (*this)(argumentAt(limits[k]));
    }

    static Arg argumentAt(double s) {
      if constexpr (std::is_arithmetic_v<Arg>)
        return s;
      else
        return Arg(1, talvix::INIT, s);
    }
    Arg shifted(const Arg &x, size_t k) const {
      return argumentAt(scalarArgument(x, "PiecewiseDefinedFunction") - abscissaOffsets[k]);
    }

    // The first piece whose upper limit is not below s; NaN and s beyond the last limit
    // match none, which is an error of this function.
    size_t piece(const Arg &x, const char *operation) {
      if (limits.size() != givenLimits.size() + 1)
        computeAbscissae();
      const double s = scalarArgument(x, "PiecewiseDefinedFunction");
      for (size_t k = 0; k + 1 < limits.size(); ++k)
        if (s <= limits[k + 1])
          return k;
      this->throwError(std::string("(PiecewiseDefinedFunction::") + operation + "): x out of range! x= " +
                       argumentText(x) + ", upper bound= " + talvix::toString(limits.back()));
    }
    static std::string argumentText(const Arg &x) {
      if constexpr (std::is_arithmetic_v<Arg>)
        return talvix::toString(x);
      else {
        std::string text = "[";
        for (int i = 0; i < x.size(); ++i)
          text += (i ? "; " : "") + talvix::toString(x(i));
        return text + "]";
      }
    }

    std::vector<Piece *> pieces;
    std::vector<double> givenLimits;
    std::vector<double> limits{0.0};
    std::vector<double> abscissaOffsets;
    std::vector<Ret> ordinateOffsets;
    bool shiftAbscissa{false}, shiftOrdinate{false}, offsetsPending{true};
};

}

#endif
