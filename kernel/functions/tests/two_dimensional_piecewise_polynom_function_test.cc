// The two-dimensional piecewise polynomial: value and the partial derivatives against
// SciPy's two-pass CubicSpline, bilinear cells of the piecewise linear form, a periodic
// second dimension, the signatures and refused grids.

#include <cmath>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/two_dimensional_piecewise_polynom_function.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::exactText;

namespace {

// Samples a formula on a grid, hands the same figures to the function as XML and to a Python
// script as JSON, and compares value and derivatives point by point. The numbers are written with
// exactText, so both sides start from the same data. The second test does without Python: it uses
// a small hand-written grid whose results can be worked out in the head, then grids and a method
// name that must be refused.
std::string list(const std::vector<double> &v, const char *sep) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i)
    s += (i ? sep : "") + exactText(v[i]);
  return s;
}

struct Grid {
  std::vector<double> x, y;
  std::vector<std::vector<double>> z;  // rows along y
  // A semicolon separates rows and a comma columns, so x and y become column vectors and z gets
  // one row per y value. With empty methods both dimensions keep their default, the natural
  // spline.
  std::string xml(const std::string &methods) const {
    std::string zs;
    for (size_t i = 0; i < z.size(); ++i)
      zs += (i ? ";" : "") + list(z[i], ",");
    return "<j:TwoDimensionalPiecewisePolynomFunction><j:x>[" + list(x, ";") + "]</j:x><j:y>[" + list(y, ";") +
           "]</j:y><j:z>[" + zs + "]</j:z>" + methods + "</j:TwoDimensionalPiecewisePolynomFunction>";
  }
  std::string json() const {
    std::string zs;
    for (size_t i = 0; i < z.size(); ++i)
      zs += std::string(i ? "," : "") + "[" + list(z[i], ",") + "]";
    return "\"x\":[" + list(x, ",") + "],\"y\":[" + list(y, ",") + "],\"z\":[" + zs + "]";
  }
};

// Equidistant points with both ends included: n = 7 and X = 3 give 0, 0.5, ..., 3. n and m must be
// at least 2, because the spacing divides by the count less one.
Grid grid(double (*f)(double, double), int n, double X, int m, double Y) {
  Grid g;
  for (int j = 0; j < n; ++j)
    g.x.push_back(X * j / (n - 1));
  for (int i = 0; i < m; ++i)
    g.y.push_back(Y * i / (m - 1));
  for (double b : g.y) {
    g.z.emplace_back();
    for (double a : g.x)
      g.z.back().push_back(f(a, b));
  }
  return g;
}

TEST(TwoDimensionalPiecewisePolynomFunction, NaturalAndPeriodicEqualScipyTwoPass) {
  struct Case {
    Grid g;
    const char *bcx, *bcy, *methods;
  };
  // In the second case cos(2 pi b / 3) has period 3, the length of the y range, so the first and
  // last rows of z agree, as a periodic spline needs. Its first dimension stays natural.
  const std::vector<Case> cases = {
      {grid([](double a, double b) { return std::sin(a) * std::cos(b) + a * b; }, 7, 3, 5, 2), "natural", "natural", ""},
      {grid([](double a, double b) { return std::sin(a) + std::cos(2 * M_PI * b / 3) * a; }, 6, 2.5, 7, 3), "natural",
       "periodic",
       "<j:interpolationMethodSecondDimension>\"cSplinePeriodic\"</j:interpolationMethodSecondDimension>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bcy);
    auto f = jorvak_test::createValidFunction<double(double, double)>(c.g.xml(c.methods));
    std::vector<std::pair<double, double>> points{{1.7, 1.2}, {0, 0}, {c.g.x.back(), c.g.y.back()}};
    std::uniform_real_distribution<double> ua(0, c.g.x.back()), ub(0, c.g.y.back());
    for (int k = 0; k < 50; ++k)
      points.emplace_back(ua(jorvak_test::randomEngine()), ub(jorvak_test::randomEngine()));
    std::string ps;
    for (size_t k = 0; k < points.size(); ++k)
      ps += std::string(k ? "," : "") + "[" + exactText(points[k].first) + "," + exactText(points[k].second) + "]";
    const auto lines = jorvak_test::pythonLines(
        FUNCTIONS_TEST_DIR "/scipy_grid_spline.py",
        {"{" + c.g.json() + ",\"bc\":[\"" + c.bcx + "\",\"" + c.bcy + "\"],\"points\":[" + ps + "]}"});
    ASSERT_EQ(lines.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k) {
      const double a = points[k].first, b = points[k].second;
      std::vector<double> r;
      for (const auto &w : lines[k])
        r.push_back(std::stod(w));
      // Same order as the script's columns: value, d/dx, d/dy, mixed, second in x, second in y.
      // Direction 1 makes a directional derivative the plain second partial.
      const double got[] = {(*f)(a, b),
                            f->parDer1(a, b),
                            f->parDer2(a, b),
                            f->parDer1DirDer2(1, a, b),
                            f->parDer1DirDer1(1, a, b),
                            f->parDer2DirDer2(1, a, b)};
      // Relative for large references, absolute below 1: a reference of 50 allows 5e-11, one of
      // 0.01 allows 1e-12.
      for (int i = 0; i < 6; ++i)
        EXPECT_LE(std::fabs(got[i] - r[i]), 1e-12 * std::max(1.0, std::fabs(r[i]))) << a << " " << b << " #" << i;
      // Direction 2 scales the ordinates before the spline along y is built, whereas
      // parDer1DirDer2 multiplies the finished result. Both agree because the spline is linear in
      // its ordinates.
      EXPECT_NEAR(f->parDer2DirDer1(2, a, b), 2 * f->parDer1DirDer2(1, a, b), 1e-12);
    }
  }
}

TEST(TwoDimensionalPiecewisePolynomFunction, LinearCellsSignaturesAndRefusedGrids) {
  // Splits into x = 0, 1, 3, y = 0, 2 and the z rows 0, 1, 2 and 2, 3, 8; the corner 9 belongs to
  // none of them.
  const std::string xyz = "<j:xyz>[9,0,1,3;0,0,1,2;2,2,3,8]</j:xyz>";
  const std::string linear = "<j:interpolationMethodFirstDimension>\"piecewiseLinear\"</j:interpolationMethodFirstDimension>"
                             "<j:interpolationMethodSecondDimension>\"piecewiseLinear\"</j:interpolationMethodSecondDimension>";
  auto f = jorvak_test::createValidFunction<double(double, double)>(
      "<j:TwoDimensionalPiecewisePolynomFunction>" + xyz + linear + "</j:TwoDimensionalPiecewisePolynomFunction>");
  EXPECT_NEAR((*f)(0.5, 1), 0.25 * (0 + 1 + 2 + 3), 1e-15);  // bilinear in the cell
  EXPECT_NEAR((*f)(3, 2), 8, 1e-15);
  auto v = jorvak_test::createValidFunction<VecV(VecV, VecV)>(
      "<j:TwoDimensionalPiecewisePolynomFunction>" + xyz + linear + "</j:TwoDimensionalPiecewisePolynomFunction>");
  EXPECT_NEAR((*v)(VecV({0.5, 7}), VecV({1}))(0), 1.5, 1e-15);
  const MatV d = v->parDer1(VecV({0.5}), VecV({1}));
  EXPECT_EQ(d.rows(), 1);
  EXPECT_EQ(d.cols(), 1);
  EXPECT_THROW((*f)(3.1, 1), std::runtime_error);  // outside the grid
  EXPECT_THROW((*f)(NAN, 1), Jorvak::JorvakError);

  struct Case {
    std::string children, message;
  };
  // The method name in the first case lacks its quotes. The others break one grid rule each: three
  // x for two columns, three y for two rows, a repeated x. The messages stem from init at preInit,
  // so createFunction has to run that stage.
  for (const Case &c :
       {Case{xyz + "<j:interpolationMethodFirstDimension>cSplineNatural</j:interpolationMethodFirstDimension>",
             "(TwoDimensionalPiecewisePolynomFunction::init): interpolation method first dimension unknown"},
        Case{"<j:x>[0;1;2]</j:x><j:y>[0;1]</j:y><j:z>[0,1;2,3]</j:z>", "Dimension missmatch in xSize"},
        Case{"<j:x>[0;1]</j:x><j:y>[0;1;2]</j:y><j:z>[0,1;2,3]</j:z>", "Dimension missmatch in ySize"},
        Case{"<j:x>[0;0]</j:x><j:y>[0;1]</j:y><j:z>[0,1;2,3]</j:z>", "x values must be strictly monotonic increasing!"}}) {
    try {
      jorvak_test::createFunction<double(double, double)>("<j:TwoDimensionalPiecewisePolynomFunction>" + c.children +
                                                          "</j:TwoDimensionalPiecewisePolynomFunction>");
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const Jorvak::JorvakError &e) {
      EXPECT_EQ(e.getErrorMessage(), c.message);
    }
  }
  // A missing child is noticed while the XML is read, before init; the helper returns an empty
  // text when the error matches.
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [] {
                  jorvak_test::createFunction<double(double, double)>(
                      "<j:TwoDimensionalPiecewisePolynomFunction><j:x>[0;1]</j:x></j:TwoDimensionalPiecewisePolynomFunction>");
                },
                "'y' is missing", "TwoDimensionalPiecewisePolynomFunction"),
            "");
}

} // namespace
