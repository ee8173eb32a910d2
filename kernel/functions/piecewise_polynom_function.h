#ifndef KERNEL_FUNCTIONS_PIECEWISE_POLYNOM_FUNCTION_H
#define KERNEL_FUNCTIONS_PIECEWISE_POLYNOM_FUNCTION_H

#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>
#include "kernel/functions/function_utils.h"
#include "matrix/to_string.h"

namespace Jorvak {

//! A one-dimensional piecewise polynomial in pp-form: break points b_0 ≤ … ≤ b_P and one
//! coefficient matrix per power (highest power first), row k for piece k, column j for
//! result component j. The pp-form is computed at preInit from tabulated points (natural
//! or periodic cubic spline, piecewise linear) or given directly. Value, first and second
//! derivative each have an evaluator with a one-entry cache; the piece search starts at
//! the piece found last. Beyond the breaks: error, continued end polynomial, or linear.
template<class Sig> class PiecewisePolynomFunction;

namespace detail {
// The row v (times s) as a result or derivative of type T: a double takes component 0, a
// Vec3 or Mat3xV components 0 to 2, a VecV or m x 1 MatV all m.
template<class T> T ppResult(const talvix::VecV &v, double s) {
  if constexpr (std::is_same_v<T, double>)
    return v(0) * s;
  else if constexpr (std::is_same_v<T, talvix::Vec3>) {
    T r(talvix::NONINIT);
    for (int i = 0; i < 3; ++i)
      r(i) = v(i) * s;
    return r;
  }
  else if constexpr (std::is_same_v<T, talvix::VecV>) {
    T r(v.size(), talvix::NONINIT);
    for (int i = 0; i < v.size(); ++i)
      r(i) = v(i) * s;
    return r;
  }
  else if constexpr (std::is_same_v<T, talvix::Mat3x2>) {
    // Only the first argument counts: the second column is zero.
    T r(talvix::INIT, 0.);
    for (int i = 0; i < 3; ++i)
      r(i, 0) = v(i) * s;
    return r;
  }
  else {
    const int m = std::is_same_v<T, talvix::Mat3xV> ? 3 : v.size();
    T r(m, 1, talvix::NONINIT);
    for (int i = 0; i < m; ++i)
      r(i, 0) = v(i) * s;
    return r;
  }
}
template<class T> constexpr int ppResultSize() {
  if constexpr (std::is_same_v<T, double>)
    return 1;
  else if constexpr (std::is_same_v<T, talvix::Vec3>)
    return 3;
  else
    return 0;  // any
}
} // namespace detail

template<class Ret, class Arg>
class JORVAK_EXPORT PiecewisePolynomFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    enum InterpolationMethod { cSplinePeriodic = 0, cSplineNatural, piecewiseLinear, breaksAndCoefficients };
    enum ExtrapolationMethod { error = 0, continuePolynom, linear };

  private:
    // The evaluator of one derivative order: piece search, Horner, extrapolation and a
    // cache of the last computed row.
    template<int order> class Evaluator {
      public:
        explicit Evaluator(PiecewisePolynomFunction *owner) : parent(owner) {}
        Ret operator()(const Arg &arg) { return detail::ppResult<Ret>(row(scalarArgument(arg, "PiecewisePolynomFunction")), 1); }
        void reset() { firstCall = true; }
        //! The row of all m components at x: computed, cached or extrapolated.
        const talvix::VecV &row(double x);

      private:
        friend class PiecewisePolynomFunction;
        PiecewisePolynomFunction *parent;
        double lastArgument{0};
        talvix::VecV lastValue;
        bool firstCall{true};
        talvix::VecV extrapolated;  // the linear extrapolation's result, never a cache
    };

  public:
    using ZerothDerivative = Evaluator<0>;
    using FirstDerivative = Evaluator<1>;
    using SecondDerivative = Evaluator<2>;

    PiecewisePolynomFunction() = default;
    PiecewisePolynomFunction(const PiecewisePolynomFunction &) = delete;
    PiecewisePolynomFunction &operator=(const PiecewisePolynomFunction &) = delete;
    ~PiecewisePolynomFunction() override = default;

    void reset() {
      pieceIndex = 0;
      zerothDerivativeEvaluator.reset();
      firstDerivativeEvaluator.reset();
      secondDerivativeEvaluator.reset();
      coefficients.clear();
    }
    void setx(const talvix::VecV &x_) { x <<= x_; }
    void sety(const talvix::MatV &y_) { y <<= y_; }
    void setxy(const talvix::MatV &xy) {
      if (xy.cols() < 2)
        this->throwError("Dimension missmatch in size of xy");
      splitFirstColumn(xy, x, y);
    }
    void setBreaks(const talvix::VecV &b) { breaks <<= b; }
    void setCoefficients(const std::vector<talvix::MatV> &c) { coefficients = c; }
    void setInterpolationMethod(InterpolationMethod m) { interpolationMethod = m; }
    void setExtrapolationMethod(ExtrapolationMethod m) { extrapolationMethod = m; }
    talvix::VecV getBreaks() const { return breaks; }
    std::vector<talvix::MatV> getCoefficients() const { return coefficients; }
    int getPieceCount() const { return pieceCount; }
    int getDegree() const { return degree; }

    void initializeUsingXML(xercesc::DOMElement *element) override;
    void init(Element::InitStage stage, const InitConfigSet &config) override;

    //! The pp-form anew from x and y by the interpolation method (not breaksAndCoefficients);
    //! none of init's tests. The caller resets the evaluators before the next evaluation.
    void calculateSpline() {
      switch (interpolationMethod) {
        case cSplinePeriodic: calculateSplinePeriodic(); break;
        case cSplineNatural: calculateSplineNatural(); break;
        case piecewiseLinear: calculatePLinear(); break;
        default: this->throwError("(PiecewisePolynomFunction::init): No valid method to calculate pp-form");
      }
    }
    void calculateSplinePeriodic();
    void calculateSplineNatural();
    void calculatePLinear();

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override {
      return {coefficients.empty() ? 0 : coefficients[0].cols(), 1};
    }
    Ret operator()(const Arg &arg) override { return zerothDerivativeEvaluator(arg); }
    DRet parDer(const Arg &arg) override {
      return detail::ppResult<DRet>(firstDerivativeEvaluator.row(scalarArgument(arg, "PiecewisePolynomFunction")), 1);
    }
    DRet parDerDirDer(const Arg &dir, const Arg &arg) override {
      const double s = scalarArgument(dir, "PiecewisePolynomFunction");
      return detail::ppResult<DRet>(secondDerivativeEvaluator.row(scalarArgument(arg, "PiecewisePolynomFunction")), s);
    }

    ZerothDerivative &getZerothDerivativeEvaluator() { return zerothDerivativeEvaluator; }
    FirstDerivative &getFirstDerivativeEvaluator() { return firstDerivativeEvaluator; }
    SecondDerivative &getSecondDerivativeEvaluator() { return secondDerivativeEvaluator; }
    int getPieceIndex() const { return pieceIndex; }

  private:
    void cubicCoefficients(const talvix::MatV &cs, std::vector<talvix::MatV> &result) const;
    void removeZeroLengthPieces();

    std::vector<talvix::MatV> coefficients;
    talvix::VecV breaks;
    int pieceCount{-1};  // -1 until init computed the pp-form
    int degree{-1};
    int pieceIndex{0};
    talvix::VecV x;
    talvix::MatV y;
    InterpolationMethod interpolationMethod{cSplineNatural};
    ExtrapolationMethod extrapolationMethod{error};
    ZerothDerivative zerothDerivativeEvaluator{this};
    FirstDerivative firstDerivativeEvaluator{this};
    SecondDerivative secondDerivativeEvaluator{this};
};

}

#include "kernel/functions/piecewise_polynom_function_impl.h"

#endif
