#ifndef KERNEL_FUNCTIONS_TABULAR_FUNCTION_H
#define KERNEL_FUNCTIONS_TABULAR_FUNCTION_H

#include <cmath>
#include "kernel/functions/function_utils.h"
#include "matrix/to_string.h"

namespace Jorvak {

//! A function of one scalar given by a table: strictly increasing abscissae x and a matrix
//! y with one row per abscissa. Linear interpolation between two rows, the end rows held
//! outside the table. The search walks from the interval of the previous call, so a
//! sequence of close arguments costs a few comparisons each. The derivative is the slope of
//! the interval (at an abscissa the slope of the interval that starts there, at the last one
//! that of the interval ending there: the one-sided slopes of a corner), 0 outside the table;
//! the second derivative is 0.
//! XML: x with y, or xy (x in column 0, the rows of y in the further columns).
template<class Sig> class TabularFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT TabularFunction<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    TabularFunction() = default;
    TabularFunction(const talvix::VecV &x_, const talvix::MatV &y_) {
      x <<= x_;
      y <<= y_;
    }
    ~TabularFunction() override = default;

    void setx(const talvix::VecV &x_) { x <<= x_; }
    void sety(const talvix::MatV &y_) { y <<= y_; }
    void setxy(const talvix::MatV &xy) {
      if (xy.cols() < 2)
        this->throwError("Dimension missmatch in size of xy");
      splitFirstColumn(xy, x, y);
    }

    // Not the common function reading: the table children only.
    // The element part first: errors of the data at preInit then name the file and line.
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Function<Ret(Arg)>::initializeUsingXML(element);
      readTableChildren(element, x, y);
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      if (stage != Element::preInit)
        return;
      for (int i = 0; i + 1 < x.size(); ++i)
        if (!(x(i) < x(i + 1)))
          this->throwError("Values of x must be strictly monotonic increasing!");
      if (x.size() != y.rows())
        this->throwError("Dimension missmatch in size of x");
      // A table that cannot be evaluated is refused here rather than read out of bounds later.
      if (x.size() == 0)
        this->throwError("(TabularFunction::init): the table is empty.");
      if (y.cols() == 0)
        this->throwError("(TabularFunction::init): y has no columns.");
      if constexpr (std::is_same_v<Ret, talvix::Vec3>)
        if (y.cols() != 3)
          this->throwError("(TabularFunction::init): y has " + std::to_string(y.cols()) +
                           " columns, the result 3 entries.");
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {y.cols(), 1}; }

    Ret operator()(const Arg &arg) override {
      const double v = scalarArgument(arg, "TabularFunction");
      if (std::isnan(v))
        this->throwError("(TabularFunction::operator()): the argument is NaN.");
      if (x.size() == 0 || y.cols() == 0 || y.rows() != x.size())
        this->throwError("(TabularFunction::operator()): the table is empty or does not fit x.");
      int i;
      double t;  // weight of row i + 1
      locate(v, i, t);
      if constexpr (std::is_same_v<Ret, double>)
        return interpolate(i, t, 0);
      else if constexpr (std::is_same_v<Ret, talvix::Vec3>) {
        Ret r(talvix::NONINIT);
        for (int j = 0; j < 3; ++j)
          r(j) = interpolate(i, t, j);
        return r;
      }
      else {
        Ret r(y.cols(), talvix::NONINIT);
        for (int j = 0; j < y.cols(); ++j)
          r(j) = interpolate(i, t, j);
        return r;
      }
    }

    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;
    // Of a function of a scalar; of a vector argument as the base class has it.
    DRet parDer(const Arg &arg) override { return slopes(arg, true); }
    DRet parDerDirDer(const Arg &, const Arg &arg) override { return slopes(arg, false); }

  private:
    // The slopes of the interval at arg (first) or the zero second derivative.
    DRet slopes(const Arg &arg, bool first) {
      if constexpr (!std::is_same_v<Arg, double>)
        return first ? Function<Ret(Arg)>::parDer(arg) : Function<Ret(Arg)>::parDerDirDer(arg, arg);
      else {
        const double v = arg;
        if (std::isnan(v))
          this->throwError("(TabularFunction::parDer): the argument is NaN.");
        if (x.size() == 0 || y.cols() == 0 || y.rows() != x.size())
          this->throwError("(TabularFunction::parDer): the table is empty or does not fit x.");
        const int n = x.size();
        const bool inside = first && n > 1 && v >= x(0) && v <= x(n - 1);
        int i = 0;
        double t = 0;
        if (inside) {
          locate(v, i, t);
          if (i + 2 < n && v == x(i + 1))
            ++i;  // an abscissa reached from below: the interval that starts there
          if (i == n - 1)
            i = n - 2;  // the last abscissa: the slope of the interval that ends there
        }
        const auto slope = [&](int j) { return inside ? (y(i + 1, j) - y(i, j)) / (x(i + 1) - x(i)) : 0.0; };
        if constexpr (std::is_same_v<DRet, double>)
          return slope(0);
        else if constexpr (std::is_same_v<DRet, talvix::Vec3>) {
          DRet d(talvix::NONINIT);
          for (int j = 0; j < 3; ++j)
            d(j) = slope(j);
          return d;
        }
        else {
          DRet d(y.cols(), talvix::NONINIT);
          for (int j = 0; j < y.cols(); ++j)
            d(j) = slope(j);
          return d;
        }
      }
    }
    // The row pair (i, i + 1) and the weight of row i + 1; t < 0 marks an end row i.
    void locate(double v, int &i, double &t) {
      const int n = x.size();
      t = -1;
      if (v <= x(0)) {
        index = i = 0;
        return;
      }
      if (v >= x(n - 1)) {
        index = i = n - 1;
        return;
      }
      i = std::min(std::max(index, 0), n - 2);  // a replaced table may be shorter
      if (x(i) < v)
        while (v > x(i + 1))
          ++i;
      else if (x(i) > v)
        do
          --i;
        while (x(i) > v);
      index = i;
      t = v - x(i);
    }
    double interpolate(int i, double t, int j) const {
      if (t < 0)
        return y(i, j);
      // the order of the operations fixes the rounding
      double r = y(i + 1, j) - y(i, j);
      r = r * t;
      r = r / (x(i + 1) - x(i));
      return r + y(i, j);
    }

    talvix::VecV x;
    talvix::MatV y;
    int index{0};
};

}

#endif
