// Tables: the values against NumPy's interp, the walk from the remembered interval over
// jumps and replaced tables, the slopes, the three signatures, and refused tables and
// arguments.

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/tabular_function.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;

namespace {

using jorvak_test::exactText;

std::string joined(const std::vector<double> &v) {
  std::string s;
  for (double d : v)
    s += (s.empty() ? "" : ",") + exactText(d);
  return s;
}

// np.interp(points, x, y), one value per point.
std::vector<double> numpyInterp(const std::vector<double> &x, const std::vector<double> &y,
                                const std::vector<double> &points) {
  std::vector<std::string> args{joined(x), joined(y)};
  for (double p : points)
    args.push_back(exactText(p));
  std::vector<double> values;
  for (const auto &line : jorvak_test::pythonLines(FUNCTIONS_TEST_DIR "/numpy_tabular.py", args))
    values.push_back(std::stod(line.at(0)));
  return values;
}

const std::string givenTable = "<j:TabularFunction><j:x>[0;1;2]</j:x><j:y>[0;10;40]</j:y></j:TabularFunction>";

TEST(TabularFunction, GivenFiguresEqualNumpyInterpInTheirOrder) {
  auto f = createValidFunction<double(double)>(givenTable);
  // 7 then 0.5: the walk comes down from the last interval
  const std::vector<double> points{0.5, 1.5, -3, 7, 0.5, 1, 2, 0, 1.999, 0.001};
  const auto expected = numpyInterp({0, 1, 2}, {0, 10, 40}, points);
  ASSERT_EQ(expected.size(), points.size());
  for (size_t k = 0; k < points.size(); ++k)
    EXPECT_EQ((*f)(points[k]), expected[k]) << points[k];
  EXPECT_EQ((*f)(0.5), 5);
  EXPECT_EQ((*f)(1.5), 25);
  EXPECT_EQ((*f)(-3), 0);
  EXPECT_EQ((*f)(7), 40);
  EXPECT_EQ((*f)(0.5), 5);
}

TEST(TabularFunction, RandomWalksOverAnUnevenTableEqualNumpy) {
  std::vector<double> x{-1, -0.5, 0, 0.1, 0.7, 2, 3.5, 3.6, 5}, y, z;
  for (double v : x) {
    y.push_back(std::sin(v));
    z.push_back(v * v);
  }
  std::string xy = "[";
  for (size_t i = 0; i < x.size(); ++i)
    xy += (i ? ";" : "") + exactText(x[i]) + "," + exactText(y[i]) + "," + exactText(z[i]);
  auto f = createValidFunction<VecV(double)>("<j:TabularFunction><j:xy>" + xy + "]</j:xy></j:TabularFunction>");
  EXPECT_EQ(f->getRetSize(), std::make_pair(2, 1));
  std::uniform_real_distribution<double> u(-2, 6);
  std::vector<double> points;
  for (int k = 0; k < 300; ++k)
    points.push_back(u(jorvak_test::randomEngine()));
  const auto ey = numpyInterp(x, y, points), ez = numpyInterp(x, z, points);
  for (size_t k = 0; k < points.size(); ++k) {
    const VecV r = (*f)(points[k]);
    ASSERT_EQ(r.size(), 2);
    EXPECT_NEAR(r(0), ey[k], 1e-13) << points[k];
    EXPECT_NEAR(r(1), ez[k], 1e-13 * 25) << points[k];
  }
}

TEST(TabularFunction, SignaturesTakeTheirPartOfArgumentAndRow) {
  const std::string table = "<j:TabularFunction><j:x>[0;1;2]</j:x><j:y>[0,1,2;10,11,12;40,41,42]</j:y></j:TabularFunction>";
  auto s = createValidFunction<double(double)>(table);
  EXPECT_EQ((*s)(0.5), 5);  // column 0 only
  EXPECT_EQ(s->getRetSize(), std::make_pair(3, 1));
  EXPECT_EQ(s->getArgSize(), 1);
  auto v = createValidFunction<VecV(VecV)>(table);
  const VecV r = (*v)(VecV({0.5, 99}));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r(0), 5);
  EXPECT_EQ(r(1), 6);
  EXPECT_EQ(r(2), 7);
  // coefficients over two angles: the first angle and all three columns
  auto c = createValidFunction<talvix::Vec3(talvix::Vec2)>(table);
  const talvix::Vec3 rc = (*c)(talvix::Vec2({1.5, 99}));
  EXPECT_EQ(rc(0), 25);
  EXPECT_EQ(rc(1), 26);
  EXPECT_EQ(rc(2), 27);
  // xy replaces x with y; a one-point table holds its row everywhere
  auto one = createValidFunction<double(double)>(
      "<j:TabularFunction><j:x>[0;1]</j:x><j:y>[0;1]</j:y><j:xy>[3,4]</j:xy></j:TabularFunction>");
  EXPECT_EQ((*one)(-10), 4);
  EXPECT_EQ((*one)(3), 4);
  EXPECT_EQ((*one)(10), 4);
}

// The derivative is the slope of the interval: at an abscissa the slope of the interval that
// starts there (the last abscissa: of the one that ends there), 0 where the end rows are held;
// the second derivative is 0. A corner of a table has its one-sided slopes on either side.
TEST(TabularFunction, SlopesOfTheIntervals) {
  auto f = createValidFunction<double(double)>(givenTable);
  const struct {
    double x, slope;
  } table[] = {{0.5, 10}, {1.5, 30}, {0, 10}, {1, 30}, {1 - 1e-12, 10}, {2, 30}, {-3, 0}, {2.5, 0}, {0.5, 10}};
  for (const auto &c : table) {
    EXPECT_EQ(f->parDer(c.x), c.slope) << c.x;
    EXPECT_EQ(f->parDerDirDer(1, c.x), 0) << c.x;
  }
  auto v = createValidFunction<VecV(double)>(
      "<j:TabularFunction><j:x>[-1;0;1]</j:x><j:y>[1,1;0,0;-1,1]</j:y></j:TabularFunction>");
  const VecV left = v->parDer(-0.5), right = v->parDer(0.5);
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left(0), -1);
  EXPECT_EQ(left(1), -1);
  EXPECT_EQ(right(0), -1);
  EXPECT_EQ(right(1), 1);
}

TEST(TabularFunction, AShorterTableAfterAnEvaluationAtTheEnd) {
  Jorvak::TabularFunction<double(double)> f(VecV({0, 1, 2, 3, 4}), MatV(5, 1, INIT, 1.0));
  f.setParent(&jorvak_test::functionOwner());
  jorvak_test::initFunction(f);
  EXPECT_EQ(f(3.5), 1);  // remembers interval 3
  f.setx(VecV({0, 1}));
  f.sety(MatV(2, 1, INIT, 2.0));
  jorvak_test::initFunction(f);
  EXPECT_EQ(f(0.5), 2);
  EXPECT_THROW(f.setxy(MatV(2, 1)), Jorvak::JorvakError);
  EXPECT_EQ(f(0.5), 2);  // unchanged
}

TEST(TabularFunction, RefusedTablesAndArguments) {
  struct Case {
    std::string children, message;
  };
  const std::vector<Case> atInit = {
      {"<j:x>[0;1;1]</j:x><j:y>[0;1]</j:y>", "Values of x must be strictly monotonic increasing!"},
      {"<j:x>[0;1]</j:x><j:y>[0;1;2]</j:y>", "Dimension missmatch in size of x"},
      {"", "(TabularFunction::init): the table is empty."},
  };
  for (const auto &c : atInit) {
    SCOPED_TRACE(c.children);
    try {
      createFunction<VecV(double)>("<j:TabularFunction>" + c.children + "</j:TabularFunction>");
      ADD_FAILURE() << "no error";
    } catch (const Jorvak::JorvakError &ex) {
      EXPECT_EQ(ex.getErrorMessage(), c.message);
    }
  }
  // a result of three entries needs three columns
  try {
    createFunction<talvix::Vec3(talvix::Vec2)>("<j:TabularFunction><j:x>[0;1]</j:x><j:y>[0,1;2,3]</j:y></j:TabularFunction>");
    ADD_FAILURE() << "no error";
  } catch (const Jorvak::JorvakError &ex) {
    EXPECT_EQ(ex.getErrorMessage(), "(TabularFunction::init): y has 2 columns, the result 3 entries.");
  }
  // y without columns cannot give element 0
  Jorvak::TabularFunction<double(double)> empty(VecV({0, 1}), MatV(2, 0));
  empty.setParent(&jorvak_test::functionOwner());
  EXPECT_THROW(jorvak_test::initFunction(empty), Jorvak::JorvakError);

  // read errors are located at the element at fault
  const std::vector<Case> atReading = {
      {"<j:x>[0;1]</j:x>", "'y' is missing"},
      {"<j:xy>[0;1]</j:xy>", "Dimension missmatch in size of xy"},
  };
  for (const auto &c : atReading) {
    SCOPED_TRACE(c.children);
    EXPECT_EQ(jorvak_test::factoryErrorMismatch([&] { createFunction<VecV(double)>("<j:TabularFunction>" + c.children + "</j:TabularFunction>"); }, c.message, ""), "");
  }

  // NaN is an error whichever interval is remembered, and the function works after it
  auto f = createValidFunction<double(double)>(givenTable);
  for (double before : {0.5, 7.0}) {
    (*f)(before);
    EXPECT_THROW((*f)(NAN), Jorvak::JorvakError);
    EXPECT_EQ((*f)(1.5), 25);
  }
}

} // namespace
