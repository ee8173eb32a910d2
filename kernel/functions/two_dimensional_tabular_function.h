#ifndef KERNEL_FUNCTIONS_TWO_DIMENSIONAL_TABULAR_FUNCTION_H
#define KERNEL_FUNCTIONS_TWO_DIMENSIONAL_TABULAR_FUNCTION_H

#include <cmath>
#include <ostream>
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! A function of two scalars given by a grid: strictly increasing x (first argument) and y
//! (second argument), z(i, j) the value at (x_j, y_i). Bilinear inside a cell; outside the
//! grid the edge cell's interpolant continues and one warning line per argument is written.
//! Each axis searches from the interval of the previous call. Value only, no derivatives.
//! XML: x, y and z, or xyz (x in row 0, y in column 0, z below and right of them).
template<class Sig> class TwoDimensionalTabularFunction;

template<class Ret, class Arg1, class Arg2>
class JORVAK_EXPORT TwoDimensionalTabularFunction<Ret(Arg1, Arg2)> : public Function<Ret(Arg1, Arg2)> {
  public:
    TwoDimensionalTabularFunction() = default;
    ~TwoDimensionalTabularFunction() override = default;

    void setx(const talvix::VecV &x_) { x <<= x_; }
    void sety(const talvix::VecV &y_) { y <<= y_; }
    void setz(const talvix::MatV &z_) { z <<= z_; }
    void setxyz(const talvix::MatV &xyz) {
      if (xyz.rows() < 2 || xyz.cols() < 2)
        this->throwError("Dimension missmatch in size of xyz");
      splitGrid(xyz, x, y, z);
    }

    double getxMin() const { return x(0); }
    double getxMax() const { return x(x.size() - 1); }
    double getyMin() const { return y(0); }
    double getyMax() const { return y(y.size() - 1); }

    // Not the common function reading: the grid children only.
    // The element part first: errors of the data at preInit then name the file and line.
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Function<Ret(Arg1, Arg2)>::initializeUsingXML(element);
      readGridChildren(element, x, y, z);
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg1, Arg2)>::init(stage, config);
      if (stage != Element::preInit)
        return;
      if (z.cols() != x.size())
        this->throwError("Dimension missmatch in size of x");
      if (z.rows() != y.size())
        this->throwError("Dimension missmatch in size of y");
      for (int i = 1; i < x.size(); ++i)
        if (!(x(i - 1) < x(i)))
          this->throwError("x values must be strictly monotonic increasing!");
      for (int i = 1; i < y.size(); ++i)
        if (!(y(i - 1) < y(i)))
          this->throwError("y values must be strictly monotonic increasing!");
      // a cell needs two values along each axis
      if (x.size() < 2)
        this->throwError("(TwoDimensionalTabularFunction::init): x needs at least 2 values, it has " +
                         std::to_string(x.size()) + ".");
      if (y.size() < 2)
        this->throwError("(TwoDimensionalTabularFunction::init): y needs at least 2 values, it has " +
                         std::to_string(y.size()) + ".");
    }

    int getArg1Size() const override { return 1; }
    int getArg2Size() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {1, 1}; }

    //! The interval [t_L, t_U] of v in t (size n), searched from the U passed in; a warning
    //! line when v lies outside t.
    void calcIndex(double v, const talvix::VecV &t, int n, int &L, int &U) {
      if (v <= t(0)) {
        U = 1;
        L = 0;
        if (v < t(0))
          this->msg(talvix::Atom::Warn) << "TwoDimensionalTabularFunction: Value (" << v
                                        << ") is smaller than the smallest table value(" << t(0) << ")!" << std::endl;
        return;
      }
      if (v >= t(n - 1)) {
        U = n - 1;
        L = n - 2;
        if (v > t(n - 1))
          this->msg(talvix::Atom::Warn) << "TwoDimensionalTabularFunction: Value (" << v
                                        << ") is greater than the greatest table value(" << t(n - 1) << ")!"
                                        << std::endl;
        return;
      }
      U = std::min(std::max(U, 1), n - 1);  // a replaced grid may be smaller
      if (t(U) > v) {
        int k = U - 1;
        while (k >= 1 && t(k) > v)
          U = k--;
        L = k;
      }
      else {
        while (v > t(U) && U < n - 1)
          ++U;
        L = U - 1;
      }
    }

    Ret operator()(const Arg1 &arg1, const Arg2 &arg2) override {
      const double a = scalarArgument(arg1, "TwoDimensionalTabularFunction");
      const double b = scalarArgument(arg2, "TwoDimensionalTabularFunction");
      if (std::isnan(a) || std::isnan(b))
        this->throwError("(TwoDimensionalTabularFunction::operator()): an argument is NaN.");
      if (x.size() < 2 || y.size() < 2 || z.rows() != y.size() || z.cols() != x.size())
        this->throwError("(TwoDimensionalTabularFunction::operator()): the grid is not initialised.");
      calcIndex(a, x, x.size(), xLower, xUpper);
      calcIndex(b, y, y.size(), yLower, yUpper);
      const double x0 = x(xLower), x1 = x(xUpper), y0 = y(yLower), y1 = y(yUpper);
      const double s = (x0 - x1) * (y0 - y1);
      const double z00 = z(yLower, xLower), z10 = z(yLower, xUpper), z01 = z(yUpper, xLower),
                   z11 = z(yUpper, xUpper);
      // the bilinear interpolant of the cell on the basis 1, a, b, a·b
      const double c0 = x1 * y1 * z00 - x0 * y1 * z10 - x1 * y0 * z01 + x0 * y0 * z11;
      const double c1 = -y1 * z00 + y1 * z10 + y0 * z01 - y0 * z11;
      const double c2 = -x1 * z00 + x0 * z10 + x1 * z01 - x0 * z11;
      const double c3 = z00 - z10 - z01 + z11;
      return fromScalar<Ret>((c0 + c1 * a + c2 * b + c3 * a * b) / s);
    }

  private:
    talvix::VecV x, y;
    talvix::MatV z;
    int xLower{0}, xUpper{0}, yLower{0}, yUpper{0};
};

}

#endif
