#ifndef KERNEL_FUNCTIONS_TWO_DIMENSIONAL_PIECEWISE_POLYNOM_FUNCTION_H
#define KERNEL_FUNCTIONS_TWO_DIMENSIONAL_PIECEWISE_POLYNOM_FUNCTION_H

#include "kernel/core/xml_util.h"
#include "kernel/functions/piecewise_polynom_function.h"

namespace Jorvak {

//! The tensor-product interpolant of a grid: strictly increasing x (first argument) and y
//! (second argument), z(i, j) the value at (x_j, y_i). A one-dimensional piecewise
//! polynomial along x gives the values (or derivatives) on every grid line of y at once; a
//! second one, computed anew from them at each evaluation, interpolates along y. Natural
//! or periodic cubic spline or piecewise linear per dimension; outside the grid an error.
//! XML: x, y and z, or xyz (x in row 0, y in column 0); interpolationMethodFirstDimension,
//! interpolationMethodSecondDimension (quoted texts).
template<class Sig> class TwoDimensionalPiecewisePolynomFunction;

template<class Ret, class Arg1, class Arg2>
class JORVAK_EXPORT TwoDimensionalPiecewisePolynomFunction<Ret(Arg1, Arg2)> : public Function<Ret(Arg1, Arg2)> {
    using DRet1 = typename talvix::Function<Ret(Arg1, Arg2)>::DRetDArg1;
    using DRet2 = typename talvix::Function<Ret(Arg1, Arg2)>::DRetDArg2;
    using Inner = PiecewisePolynomFunction<talvix::VecV(double)>;

  public:
    enum InterpolationMethod { cSplinePeriodic = 0, cSplineNatural, piecewiseLinear, unknownMethod };

    TwoDimensionalPiecewisePolynomFunction() {
      firstDimensionFunction.setParent(this);
      secondDimensionFunction.setParent(this);
    }
    ~TwoDimensionalPiecewisePolynomFunction() override = default;

    void setx(const talvix::VecV &x_) { x <<= x_; }
    void sety(const talvix::VecV &y_) { y <<= y_; }
    void setz(const talvix::MatV &z_) { z <<= z_; }
    void setxyz(const talvix::MatV &xyz) {
      if (xyz.rows() < 2 || xyz.cols() < 2)
        this->throwError("Dimension missmatch in size of xyz");
      splitGrid(xyz, x, y, z);
    }
    void setInterpolationMethodFirstDimension(InterpolationMethod m) { methodFirst = m; }
    void setInterpolationMethodSecondDimension(InterpolationMethod m) { methodSecond = m; }

    int getArgSize() const { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }

    // The element part first: errors of the data at preInit then name the file and line.
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Function<Ret(Arg1, Arg2)>::initializeUsingXML(element);
      readGridChildren(element, x, y, z);
      auto method = [&](const char *name, InterpolationMethod &m) {
        if (xercesc::DOMElement *e = optionalChild(element, name)) {
          const std::string t = getUnquotedTextOrEmpty(e);
          m = t == "cSplinePeriodic" ? cSplinePeriodic
              : t == "cSplineNatural" ? cSplineNatural
              : t == "piecewiseLinear" ? piecewiseLinear
                                       : unknownMethod;
        }
      };
      method("interpolationMethodFirstDimension", methodFirst);
      method("interpolationMethodSecondDimension", methodSecond);
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg1, Arg2)>::init(stage, config);
      if (stage == Element::preInit) {
        if (methodFirst == unknownMethod)
          this->throwError("(TwoDimensionalPiecewisePolynomFunction::init): interpolation method first dimension unknown");
        if (methodSecond == unknownMethod)
          this->throwError("(TwoDimensionalPiecewisePolynomFunction::init): interpolation method second dimension unknown");
        if (z.cols() != x.size())
          this->throwError("Dimension missmatch in xSize");
        if (z.rows() != y.size())
          this->throwError("Dimension missmatch in ySize");
        for (int i = 1; i < x.size(); ++i)
          if (!(x(i - 1) < x(i)))
            this->throwError("x values must be strictly monotonic increasing!");
        for (int i = 1; i < y.size(); ++i)
          if (!(y(i - 1) < y(i)))
            this->throwError("y values must be strictly monotonic increasing!");
        firstDimensionFunction.setx(x);
        firstDimensionFunction.sety(talvix::MatV(z.T()));
        firstDimensionFunction.setInterpolationMethod(typename Inner::InterpolationMethod(methodFirst));
        secondDimensionFunction.setx(y);
        // zero ordinates: any placeholder would do for the breaks, and zeros are periodic
        ordinates.resize(y.size(), 1, talvix::NONINIT);
        ordinates.init(0);
        secondDimensionFunction.sety(ordinates);
        secondDimensionFunction.setInterpolationMethod(typename Inner::InterpolationMethod(methodSecond));
      }
      firstDimensionFunction.init(stage, config);
      secondDimensionFunction.init(stage, config);
    }

    Ret operator()(const Arg1 &a, const Arg2 &b) override { return as<Ret>(evaluate<0, 0>(a, b, 1, 1)); }
    DRet1 parDer1(const Arg1 &a, const Arg2 &b) override { return as<DRet1>(evaluate<1, 0>(a, b, 1, 1)); }
    DRet2 parDer2(const Arg1 &a, const Arg2 &b) override { return as<DRet2>(evaluate<0, 1>(a, b, 1, 1)); }
    DRet1 parDer1DirDer1(const Arg1 &d, const Arg1 &a, const Arg2 &b) override {
      return as<DRet1>(evaluate<2, 0>(a, b, scalar(d), 1));
    }
    DRet1 parDer1DirDer2(const Arg2 &d, const Arg1 &a, const Arg2 &b) override {
      return as<DRet1>(evaluate<1, 1>(a, b, 1, scalar(d)));
    }
    DRet2 parDer2DirDer1(const Arg1 &d, const Arg1 &a, const Arg2 &b) override {
      return as<DRet2>(evaluate<1, 1>(a, b, scalar(d), 1));
    }
    DRet2 parDer2DirDer2(const Arg2 &d, const Arg1 &a, const Arg2 &b) override {
      return as<DRet2>(evaluate<0, 2>(a, b, 1, scalar(d)));
    }

  private:
    template<class A> static double scalar(const A &a) { return scalarArgument(a, "TwoDimensionalPiecewisePolynomFunction"); }
    template<class T> static T as(double v) { return fromScalar<T>(v); }

    template<int order> static const talvix::VecV &row(Inner &f, double t) {
      if constexpr (order == 0)
        return f.getZerothDerivativeEvaluator().row(t);
      else if constexpr (order == 1)
        return f.getFirstDerivativeEvaluator().row(t);
      else
        return f.getSecondDerivativeEvaluator().row(t);
    }

    // Derivative orderX along x on every grid line of y (times dirX), interpolated along y
    // and differentiated orderY times there (times dirY).
    template<int orderX, int orderY> double evaluate(const Arg1 &a, const Arg2 &b, double dirX, double dirY) {
      const double xa = scalar(a), yb = scalar(b);
      const talvix::VecV &v = row<orderX>(firstDimensionFunction, xa);
      if (ordinates.rows() != v.size())
        this->throwError("(TwoDimensionalPiecewisePolynomFunction): evaluated before init.");
      for (int i = 0; i < v.size(); ++i)
        ordinates(i, 0) = v(i) * dirX;
      secondDimensionFunction.sety(ordinates);
      secondDimensionFunction.reset();
      secondDimensionFunction.calculateSpline();
      return row<orderY>(secondDimensionFunction, yb)(0) * dirY;
    }

    talvix::VecV x, y;
    talvix::MatV z;
    Inner firstDimensionFunction, secondDimensionFunction;
    InterpolationMethod methodFirst{cSplineNatural}, methodSecond{cSplineNatural};
    talvix::MatV ordinates;  // of the second dimension, M x 1
};

}

#endif
