// Grids: the values against SciPy's RegularGridInterpolator inside and outside the grid,
// the warning lines, the combined form, the signatures, and refused grids and arguments.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/two_dimensional_tabular_function.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;

namespace {

using jorvak_test::exactText;

// Checks bilinear interpolation and its continuation beyond the edges, first on a unit grid with
// figures worked out by hand, then on an uneven grid against a Python script. Warnings are part of
// the expected behaviour, so a helper redirects the warn stream around a piece of code and returns
// what was written. The last test separates grids refused at init from those refused while the XML
// is read, and ends with NaN arguments.
const std::string unitGrid = "<j:TwoDimensionalTabularFunction><j:x>[0;1]</j:x><j:y>[0;1]</j:y>"
                             "<j:z>[0,1;2,3]</j:z></j:TwoDimensionalTabularFunction>";

// The warn lines that f writes while run() runs.
template<class F, class Run> std::string warnings(F &f, Run run) {
  auto out = std::make_shared<std::ostringstream>();
  Atom current;  // holds the current streams, restored afterwards
  std::shared_ptr<bool> active;
  std::shared_ptr<std::ostream> saved;
  current.getMessageStream(Atom::Warn, active, saved);
  Atom::setCurrentMessageStream(Atom::Warn, std::make_shared<bool>(true), out);
  // Swapping the current streams is not enough: f has to adopt them to write into out. The same
  // pair of steps follows run() in the same order, so that f ends up on the restored streams.
  f.adoptMessageStreams(nullptr);
  run();
  Atom::setCurrentMessageStream(Atom::Warn, active, saved);
  f.adoptMessageStreams(nullptr);
  return out->str();
}

TEST(TwoDimensionalTabularFunction, GivenFiguresAndWarningLines) {
  auto f = createValidFunction<double(double, double)>(unitGrid);
  double v = 0;
  // On this grid the interpolant is a + 2b, so (0.5, 0.5) gives 1.5. Points exactly on an edge
  // must stay silent, since calcIndex warns on strict inequality.
  EXPECT_EQ(warnings(*f, [&] {
              EXPECT_EQ((*f)(0.5, 0.5), 1.5);
              EXPECT_EQ((*f)(1, 0), 1);
              EXPECT_EQ((*f)(0, 1), 2);
              EXPECT_EQ((*f)(1, 1), 3);
            }),
            "");
  // Outside, the edge cell's formula goes on instead of being clamped: 2 + 2·0 = 2 here and 0 +
  // 2·(-1) = -2 below.
  EXPECT_EQ(warnings(*f, [&] { v = (*f)(2, 0); }),
            "TwoDimensionalTabularFunction: Value (2) is greater than the greatest table value(1)!\n");
  EXPECT_EQ(v, 2);
  EXPECT_EQ(warnings(*f, [&] { v = (*f)(0, -1); }),
            "TwoDimensionalTabularFunction: Value (-1) is smaller than the smallest table value(0)!\n");
  EXPECT_EQ(v, -2);
  // The first argument is looked up before the second, which fixes the order of the two lines.
  EXPECT_EQ(warnings(*f, [&] { (*f)(-1, 2); }),
            "TwoDimensionalTabularFunction: Value (-1) is smaller than the smallest table value(0)!\n"
            "TwoDimensionalTabularFunction: Value (2) is greater than the greatest table value(1)!\n");
  // The limits are getters of the concrete class, hence the cast.
  auto *g = dynamic_cast<Jorvak::TwoDimensionalTabularFunction<double(double, double)> *>(f.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getxMin(), 0);
  EXPECT_EQ(g->getxMax(), 1);
  EXPECT_EQ(g->getyMin(), 0);
  EXPECT_EQ(g->getyMax(), 1);
  EXPECT_EQ(f->getRetSize(), std::make_pair(1, 1));
}

TEST(TwoDimensionalTabularFunction, CombinedFormAndSignatures) {
  // The same grid as unitGrid in combined form, with 9 as the unused corner. The trailing 7 in
  // both arguments must not influence the result.
  auto v = createValidFunction<VecV(VecV, VecV)>(
      "<j:TwoDimensionalTabularFunction><j:xyz>[9,0,1;0,0,1;1,2,3]</j:xyz></j:TwoDimensionalTabularFunction>");
  const VecV r = (*v)(VecV({0.5, 7}), VecV({0.5, 7}));
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r(0), 1.5);
  auto w = createValidFunction<VecV(double, double)>(unitGrid);
  EXPECT_EQ((*w)(0.5, 0.5)(0), 1.5);
  auto u = createValidFunction<Vec(Vec, Vec)>(unitGrid);
  EXPECT_EQ((*u)(Vec(1, INIT, 0.5), Vec(1, INIT, 0.5))(0), 1.5);
}

// "a,b,c" as the rows of a column vector, "a;b;c".
std::string column(std::string s) {
  std::replace(s.begin(), s.end(), ',', ';');
  return s;
}

TEST(TwoDimensionalTabularFunction, RandomPointsInsideAndOutsideEqualScipy) {
  const std::vector<double> x{0, 0.5, 1.2, 2, 3.5}, y{-1, 0, 0.3, 1};
  std::string xs, ys, zs, zxml;
  for (double a : x)
    xs += (xs.empty() ? "" : ",") + exactText(a);
  for (double b : y)
    ys += (ys.empty() ? "" : ",") + exactText(b);
  for (size_t i = 0; i < y.size(); ++i) {
    for (size_t j = 0; j < x.size(); ++j) {
      // Commas within a row and semicolons between rows suit both the XML matrix and the script,
      // so one text serves for both.
      const std::string zij = exactText(std::sin(x[j]) * std::cos(y[i]) + x[j] * y[i]);
      zs += (j ? "," : (i ? ";" : "")) + zij;
    }
  }
  zxml = zs;
  auto f = createValidFunction<double(double, double)>(
      "<j:TwoDimensionalTabularFunction><j:x>[" + column(xs) + "]</j:x><j:y>[" + column(ys) + "]</j:y><j:z>[" + zxml +
      "]</j:z></j:TwoDimensionalTabularFunction>");
  // Both ranges reach 1 beyond the grid at either end, so extrapolation is covered too. The random
  // order also makes the interval search start from unrelated earlier cells.
  std::uniform_real_distribution<double> ua(-1, 4.5), ub(-2, 2);
  std::vector<std::pair<double, double>> points;
  // The three grid texts come first, then one argument per point, so that output line k belongs to
  // point k.
  std::vector<std::string> args{xs, ys, zs};
  for (int k = 0; k < 200; ++k) {
    points.emplace_back(ua(jorvak_test::randomEngine()), ub(jorvak_test::randomEngine()));
    args.push_back(exactText(points.back().first) + "," + exactText(points.back().second));
  }
  const auto lines = jorvak_test::pythonLines(FUNCTIONS_TEST_DIR "/scipy_grid.py", args);
  ASSERT_EQ(lines.size(), points.size());
  // Points outside the grid write warnings; the wrapper collects them and the text is dropped.
  warnings(*f, [&] {
    for (size_t k = 0; k < points.size(); ++k)
      EXPECT_NEAR((*f)(points[k].first, points[k].second), std::stod(lines[k].at(0)), 1e-13 * 10)
          << points[k].first << " " << points[k].second;
  });
}

TEST(TwoDimensionalTabularFunction, RefusedGridsAndArguments) {
  struct Case {
    std::string children, message;
  };
  // The order of the checks shows here: the first case also repeats an x, yet the size error wins.
  // A single value passes the monotonic loop untested, and with no children all sizes are 0 and
  // match, so the minimum of two values has to be checked separately.
  const std::vector<Case> atInit = {
      {"<j:x>[0;0]</j:x><j:y>[0;1]</j:y><j:z>[0,1,2;3,4,5]</j:z>", "Dimension missmatch in size of x"},
      {"<j:x>[0;1]</j:x><j:y>[0;1]</j:y><j:z>[0,1]</j:z>", "Dimension missmatch in size of y"},
      {"<j:x>[0;0]</j:x><j:y>[0;1]</j:y><j:z>[0,1;2,3]</j:z>", "x values must be strictly monotonic increasing!"},
      {"<j:x>[0;1]</j:x><j:y>[1;0]</j:y><j:z>[0,1;2,3]</j:z>", "y values must be strictly monotonic increasing!"},
      {"<j:xyz>[9,0;0,1]</j:xyz>", "(TwoDimensionalTabularFunction::init): x needs at least 2 values, it has 1."},
      {"<j:x>[0;1]</j:x><j:y>[0]</j:y><j:z>[0,1]</j:z>",
       "(TwoDimensionalTabularFunction::init): y needs at least 2 values, it has 1."},
      {"", "(TwoDimensionalTabularFunction::init): x needs at least 2 values, it has 0."},
  };
  for (const auto &c : atInit) {
    SCOPED_TRACE(c.children);
    try {
      createFunction<double(double, double)>("<j:TwoDimensionalTabularFunction>" + c.children +
                                             "</j:TwoDimensionalTabularFunction>");
      ADD_FAILURE() << "no error";
    } catch (const Jorvak::JorvakError &ex) {
      EXPECT_EQ(ex.getErrorMessage(), c.message);
    }
  }
  const std::vector<Case> atReading = {
      {"<j:x>[0;1]</j:x><j:y>[0;1]</j:y>", "'z' is missing"},
      {"<j:x>[0;1]</j:x>", "'y' is missing"},
      {"<j:xyz>[0,1,2]</j:xyz>", "Dimension missmatch in size of xyz"},
  };
  for (const auto &c : atReading)
    EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                  [&] {
                    createFunction<double(double, double)>("<j:TwoDimensionalTabularFunction>" + c.children +
                                                           "</j:TwoDimensionalTabularFunction>");
                  },
                  c.message),
              "")
        << c.children;
  Jorvak::TwoDimensionalTabularFunction<double(double, double)> g;
  // Three columns would do; the single row is what is refused.
  EXPECT_THROW(g.setxyz(MatV(1, 3)), Jorvak::JorvakError);
  auto f = createValidFunction<double(double, double)>(unitGrid);
  // Comparisons with NaN are false, so the interval search would not stop it. The refusal comes
  // before the stored intervals change, and f still evaluates afterwards.
  EXPECT_THROW((*f)(NAN, 0.5), Jorvak::JorvakError);
  EXPECT_THROW((*f)(0.5, NAN), Jorvak::JorvakError);
  EXPECT_EQ((*f)(0.5, 0.5), 1.5);
}

} // namespace
