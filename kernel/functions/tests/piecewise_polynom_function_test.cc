// Piecewise polynomials: the splines and the given pp-form against SciPy (CubicSpline,
// PPoly, np.interp) in value and two derivatives, the coefficients, extrapolation and its
// texts, the cache and the piece search, the signatures, and refused data.

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/piecewise_polynom_function.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;

namespace {

using PP = Jorvak::PiecewisePolynomFunction<VecV(double)>;

using jorvak_test::exactText;

const std::vector<double> xs{0, 1, 2.5, 3, 4.5, 6};

// Rows (sin x, x²) of the given abscissae, as matrix text and as JSON.
std::string yText(const std::vector<std::vector<double>> &rows) {
  // Semicolons separate rows and commas separate columns, so rows {a, b} and {c, d} become
  // [a,b;c,d]: one row per abscissa, one column per component.
  std::string s = "[";
  for (size_t i = 0; i < rows.size(); ++i) {
    s += i ? ";" : "";
    for (size_t j = 0; j < rows[i].size(); ++j)
      s += (j ? "," : "") + exactText(rows[i][j]);
  }
  return s + "]";
}
std::string json(const std::vector<double> &v) {
  std::string s = "[";
  for (size_t i = 0; i < v.size(); ++i)
    s += (i ? "," : "") + exactText(v[i]);
  return s + "]";
}
// Each row goes through the overload for a flat vector, which gives nested arrays indexed by point
// first and component second.
std::string json(const std::vector<std::vector<double>> &rows) {
  std::string s = "[";
  for (size_t i = 0; i < rows.size(); ++i)
    s += (i ? "," : "") + json(rows[i]);
  return s + "]";
}
std::vector<std::vector<double>> givenRows() {
  std::vector<std::vector<double>> rows;
  for (double x : xs)
    rows.push_back({std::sin(x), x * x});
  return rows;
}
// The period is 6, the span of xs, so the first and last abscissa fall on the same phase.
std::vector<std::vector<double>> periodicRows() {
  std::vector<std::vector<double>> rows;
  for (double x : xs)
    rows.push_back({std::cos(2 * M_PI * x / 6), std::sin(2 * M_PI * x / 6) + 0.3 * std::cos(4 * M_PI * x / 6)});
  // Computing the last row is not enough: sin(2 * M_PI) is about -2.4e-16 in double precision, not
  // 0, so the ends would differ in the last digits.
  rows.back() = rows.front();  // exactly periodic, as SciPy demands
  return rows;
}

// An empty method or extrapolation leaves its element out, so the function's own default applies.
// The defaults show in the tests: the natural spline, and an error outside the breaks. The quotes
// are added here, so callers pass the bare word.
std::string ppXML(const std::string &method, const std::vector<std::vector<double>> &rows,
                  const std::string &extrapolation = "") {
  std::string x = "[";
  for (size_t i = 0; i < xs.size(); ++i)
    x += (i ? ";" : "") + exactText(xs[i]);
  return "<j:PiecewisePolynomFunction><j:x>" + x + "]</j:x><j:y>" + yText(rows) + "</j:y>" +
         (method.empty() ? "" : "<j:interpolationMethod>\"" + method + "\"</j:interpolationMethod>") +
         (extrapolation.empty() ? "" : "<j:extrapolationMethod>\"" + extrapolation + "\"</j:extrapolationMethod>") +
         "</j:PiecewisePolynomFunction>";
}

// The distribution is half open: lo can be drawn, hi cannot. Tests that want the upper end or the
// breaks themselves append them to the result.
std::vector<double> randomPoints(int n, double lo, double hi) {
  std::uniform_real_distribution<double> u(lo, hi);
  std::vector<double> p;
  for (int k = 0; k < n; ++k)
    p.push_back(u(jorvak_test::randomEngine()));
  return p;
}

// std::stod throws on a word that does not begin with a number, so unexpected script output fails
// the test instead of being compared as zero.
std::vector<std::vector<double>> numbers(const std::vector<std::vector<std::string>> &lines) {
  std::vector<std::vector<double>> out;
  for (const auto &l : lines) {
    out.emplace_back();
    for (const auto &w : l)
      out.back().push_back(std::stod(w));
  }
  return out;
}

// Value, first and second derivative of f at every point against SciPy's lines (one per
// point: 2 values, 2 first, 2 second derivatives); tol relative to the largest magnitude.
void expectRows(Jorvak::Function<VecV(double)> &f, const std::vector<double> &points,
                const std::vector<std::vector<double>> &lines, size_t first, double tol, bool derivatives = true) {
  // The count must match exactly, with the first lines skipped by the caller's wish. A fatal
  // assertion leaves this helper only, not the calling test, but it does keep the indexing below
  // within range.
  ASSERT_EQ(lines.size(), first + points.size());
  for (size_t k = 0; k < points.size(); ++k) {
    const auto &l = lines[first + k];
    // relative to the larger of 1 and the reference (the second derivative of a natural
    // spline vanishes at the ends)
    auto expectNear = [&](const VecV &v, double r0, double r1, double t) {
      // The bound is absolute for references up to 1 and relative above: with t = 1e-12 a
      // reference of 0 allows 1e-12, a reference of 36 allows 3.6e-11.
      EXPECT_LE(std::fabs(v(0) - r0), t * std::max(1.0, std::fabs(r0))) << points[k];
      EXPECT_LE(std::fabs(v(1) - r1), t * std::max(1.0, std::fabs(r1))) << points[k];
    };
    expectNear(f(points[k]), l[0], l[1], tol);
    // Without derivatives just l[0] and l[1] are read, so lines holding the two values alone are
    // enough.
    if (!derivatives)
      continue;
    expectNear(f.parDer(points[k]), l[2], l[3], tol);
    // The direction comes first and the point second. With direction 1 the directional derivative
    // of the first derivative is the plain second derivative.
    expectNear(f.parDerDirDer(1.0, points[k]), l[4], l[5], tol);
  }
}

TEST(PiecewisePolynomFunction, CubicSplinesEqualScipyInValueDerivativesAndCoefficients) {
  struct Case {
    const char *method, *scipy;
    std::vector<std::vector<double>> rows;
  };
  for (const Case &c : {Case{"cSplineNatural", "natural", givenRows()}, Case{"cSplinePeriodic", "periodic", periodicRows()}}) {
    SCOPED_TRACE(c.method);
    auto f = createValidFunction<VecV(double)>(ppXML(c.method, c.rows));
    auto points = randomPoints(1000, 0, 6);
    // The breaks can be compared here, whichever neighbouring piece is used, because a cubic
    // spline is continuous in value, first and second derivative. The end 6 has to be added since
    // it is never drawn.
    points.insert(points.end(), {0, 1, 2.5, 6});
    const auto lines = numbers(jorvak_test::pythonLines(
        FUNCTIONS_TEST_DIR "/scipy_spline.py",
        {"{\"kind\":\"" + std::string(c.scipy) + "\",\"x\":" + json(xs) + ",\"y\":" + json(c.rows) +
         ",\"points\":" + json(points) + "}"}));
    expectRows(*f, points, lines, 1, 1e-12);
    // getCoefficients() = .c, flattened power by power, piece by piece, component by component
    auto *pp = dynamic_cast<PP *>(f.get());
    ASSERT_NE(pp, nullptr);
    // There is one matrix per power, highest first, with a row per piece and a column per
    // component: four matrices of 5 by 2, 40 numbers in all.
    const auto coefficients = pp->getCoefficients();
    ASSERT_EQ(coefficients.size(), 4u);
    EXPECT_EQ(pp->getDegree(), 3);
    EXPECT_EQ(pp->getPieceCount(), 5);
    EXPECT_TRUE(jorvak_test::sameValues(pp->getBreaks(), VecV({0, 1, 2.5, 3, 4.5, 6})));
    // n counts through the flat reference list in step with the three loops. at() throws if the
    // list is too short, and the comparison after the loops catches one that is too long.
    size_t n = 0;
    for (const auto &m : coefficients)
      for (int i = 0; i < m.rows(); ++i)
        for (int j = 0; j < m.cols(); ++j)
          EXPECT_NEAR(m(i, j), lines[0].at(n++), 1e-12 * 40) << i << " " << j;
    EXPECT_EQ(n, lines[0].size());
  }
}

TEST(PiecewisePolynomFunction, PiecewiseLinearEqualsNumpyInterp) {
  auto f = createValidFunction<VecV(double)>(ppXML("piecewiseLinear", givenRows()));
  auto points = randomPoints(1000, 0, 6);
  const auto lines = numbers(jorvak_test::pythonLines(
      FUNCTIONS_TEST_DIR "/scipy_spline.py",
      {"{\"kind\":\"linear\",\"x\":" + json(xs) + ",\"y\":" + json(givenRows()) + ",\"points\":" + json(points) + "}"}));
  // This output has no leading coefficient line, hence first is 0, and np.interp gives no
  // derivatives to compare with.
  expectRows(*f, points, lines, 0, 1e-13, false);
  // A linear piece has no quadratic term, so the second derivative is exactly zero and needs no
  // tolerance.
  EXPECT_TRUE(jorvak_test::sameValues(f->parDerDirDer(1.0, 0.5), VecV({0, 0})));
}

TEST(PiecewisePolynomFunction, BreaksAndCoefficientsEqualPPolyWithoutEmptyPieces) {
  // breaks 0, 1, 1, 1, 2: the two empty pieces go with their rows (the 9s)
  auto f = createValidFunction<VecV(double)>(
      "<j:PiecewisePolynomFunction><j:breaks>[0;1;1;1;2]</j:breaks>"
      "<j:coefficients>[1,-2,0.5,3; 9,9,9,9; 9,9,9,9; -1,0.25,2,-4]</j:coefficients>"
      "<j:coefficients>[0,1,0,1; 9,9,9,9; 9,9,9,9; 2,0,0,-1]</j:coefficients>"
      "<j:extrapolationMethod>\"continuePolynom\"</j:extrapolationMethod></j:PiecewisePolynomFunction>");
  auto *pp = dynamic_cast<PP *>(f.get());
  // Repeated breaks are allowed in this form, unlike repeated x values, and collapse to one. The
  // rows of 9s would spoil the comparison below if a row were dropped for the wrong piece.
  EXPECT_TRUE(jorvak_test::sameValues(pp->getBreaks(), VecV({0, 1, 2})));
  EXPECT_EQ(pp->getPieceCount(), 2);
  // The range reaches half a unit past both ends, so the continued end polynomials are compared as
  // well.
  auto points = randomPoints(200, -0.5, 2.5);
  points.insert(points.end(), {0, 1, 2});
  // The same numbers in SciPy's order: power, then piece, then component. The first entry
  // [[1,0],[-1,2]] holds the cubic coefficients, (1, 0) for piece 0 and (-1, 2) for piece 1, taken
  // from the first column of the two coefficients elements.
  const std::string c = "[[[1,0],[-1,2]],[[-2,1],[0.25,0]],[[0.5,0],[2,0]],[[3,1],[-4,-1]]]";
  const auto lines = numbers(jorvak_test::pythonLines(
      FUNCTIONS_TEST_DIR "/scipy_spline.py",
      {"{\"kind\":\"ppoly\",\"breaks\":[0,1,2],\"c\":" + c + ",\"points\":" + json(points) + "}"}));
  // the ends of the breaks; the inner break keeps the cached piece (its derivatives differ)
  EXPECT_LE(relativeError((*f)(0.0), VecV({3, 1})), 1e-15);
  // Each piece is a polynomial in the distance from its left break. At x = 2 that distance is 1,
  // so the value is the plain sum of the row of piece 1: -2.75 and 1.
  EXPECT_LE(relativeError((*f)(2.0), VecV({-1 + 0.25 + 2 - 4, 2 - 1})), 1e-15);
  // The last three points are left out of the comparison. At the break 1 even the value jumps: in
  // the first component piece 0 ends at 1 - 2 + 0.5 + 3 = 2.5, while piece 1 starts at -4.
  expectRows(*f, {points.begin(), points.end() - 3}, {lines.begin(), lines.end() - 3}, 0, 1e-13);
}

TEST(PiecewisePolynomFunction, ExtrapolationAndItsTexts) {
  auto cont = createValidFunction<VecV(double)>(ppXML("cSplineNatural", givenRows(), "continuePolynom"));
  EXPECT_LE(relativeError((*cont)(7), VecV({0.35833007818950424, 46.85372296516427})), 1e-13);
  auto lin = createValidFunction<VecV(double)>(ppXML("cSplineNatural", givenRows(), "linear"));
  // One unit past the end, linear extrapolation gives the end value plus the end slope. For the
  // second component that is 36 + 11.1367, not the 46.85 of the continued cubic.
  EXPECT_LE(relativeError((*lin)(7), VecV({0.4961987422516238, 47.13670133729569})), 1e-13);
  auto *pp = dynamic_cast<PP *>(lin.get());
  // Pieces count from 0, so 4 is the last of the five; the evaluation at 7 went through the upper
  // end.
  EXPECT_EQ(pp->getPieceIndex(), 4);
  EXPECT_TRUE(jorvak_test::sameValues(lin->parDer(7), lin->parDer(6)));
  EXPECT_TRUE(jorvak_test::sameValues(lin->parDerDirDer(1.0, -1), VecV({0, 0})));
  EXPECT_EQ(pp->getPieceIndex(), 4);  // the second derivative outside calls no evaluator
  (*lin)(-1);
  // The evaluation at -1 used the lower end and so moved the remembered piece to the first one.
  EXPECT_EQ(pp->getPieceIndex(), 0);

  auto err = createValidFunction<VecV(double)>(ppXML("cSplineNatural", givenRows()));
  // A small overshoot is tolerated even when extrapolation is an error: 5e-14 past the end is
  // evaluated like the continued polynomial, while the first case below, 2e-13 past it, is
  // refused.
  EXPECT_LE(relativeError((*err)(6 + 5e-14), (*cont)(6 + 5e-14)), 1e-15);
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // The texts differ by method and by side in blanks and commas, so each is compared whole. The
  // calls capture by reference and must run while err is alive, as they do in the loop below.
  const std::vector<Case> cases = {
      {[&] { (*err)(6 + 2e-13); },
       "(PiecewisePolynomFunction::operator()): x out of range! x= 6.0000000000002, upper bound= 6"},
      {[&] { (*err)(-1); }, "(PiecewisePolynomFunction::operator()): x out of range! x= -1, lower bound= 0"},
      {[&] { err->parDer(6.5); }, "(PiecewisePolynomFunction::diff1): x out of range! x= 6.5, upper bound= 6"},
      {[&] { err->parDer(-2e-13); },
       "(PiecewisePolynomFunction::diff1): x out of range!   x= -2e-13 lower bound= 0"},
      {[&] { err->parDerDirDer(1.0, 2.5e3); },
       "(PiecewisePolynomFunction::diff2): x out of range!   x= 2500 upper bound= 6"},
      {[&] { err->parDerDirDer(1.0, -1); }, "(PiecewisePolynomFunction::diff2): x out of range!   x= -1 lower bound= 0"},
  };
  for (const auto &c : cases) {
    try {
      c.call();
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(PiecewisePolynomFunction, CacheSearchAndSignatures) {
  // piecewise linear through (0,0), (1,1), (2,3): slopes 1 and 2
  const std::string xml = "<j:PiecewisePolynomFunction><j:xy>[0,0,0,0;1,1,1,1;2,3,3,3]</j:xy>"
                          "<j:interpolationMethod>\"piecewiseLinear\"</j:interpolationMethod></j:PiecewisePolynomFunction>";
  // The first column of xy is x and the other three are components. The scalar signature takes the
  // first component. The calls on s below depend on their order, because each one leaves its piece
  // behind for the next.
  auto s = createValidFunction<double(double)>(xml);
  EXPECT_EQ(s->parDer(0.5), 1);
  EXPECT_EQ(s->parDer(1), 1);  // the cached piece 0 holds the break
  EXPECT_EQ(s->parDer(1.5), 2);
  EXPECT_EQ(s->parDer(1), 2);  // now piece 1 is cached
  EXPECT_EQ((*s)(0), 0);
  // The piece itself has slope 1 and would give 1e-17, so the exact comparison with 0 proves that
  // the stored value was returned.
  EXPECT_EQ((*s)(1e-17), 0);  // within 2^-52 of the last argument: the stored value
  auto v3 = createValidFunction<Vec3(VecV)>(xml);
  // Only the first entry of the argument counts: at 1.5 the value is 1 + 2 * 0.5 = 2, and the 7
  // has no effect.
  const Vec3 r = (*v3)(VecV({1.5, 7}));
  EXPECT_EQ(r(0), 2);
  EXPECT_EQ(r(2), 2);
  const Mat3xV d = v3->parDerDirDer(VecV({2, 9}), VecV({1.5, -3}));
  EXPECT_EQ(d.rows(), 3);
  // The result has a single column although the argument has two entries.
  EXPECT_EQ(d.cols(), 1);
  const MatV j = createValidFunction<VecV(VecV)>(xml)->parDer(VecV({1.5}));
  EXPECT_EQ(j.rows(), 3);
  // Rows are components and the column is the argument entry: the third component has slope 2 on
  // the second piece.
  EXPECT_EQ(j(2, 0), 2);
  EXPECT_EQ(createValidFunction<Vec3(double)>(xml)->parDer(0.5)(1), 1);
  // over two angles the first one counts: the derivative's second column is zero
  auto c = createValidFunction<Vec3(talvix::Vec2)>(xml);
  EXPECT_EQ((*c)(talvix::Vec2({1.5, 7}))(2), 2);
  const talvix::Mat3x2 dc = c->parDer(talvix::Vec2({0.5, 7}));
  EXPECT_EQ(dc(1, 0), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dc(i, 1), 0) << i;

  // derivatives of a spline against central differences
  auto f = createValidFunction<double(double)>(ppXML("cSplineNatural", givenRows()));
  // The points lie in pieces 0, 1, 2 and 4, at least 0.1 away from a break. With a step of 1e-6
  // both samples of the difference therefore stay on the same polynomial.
  for (double x : {0.3, 1.7, 2.9, 5.2}) {
    EXPECT_NEAR(f->parDer(x), jorvak_test::centralDifference([&](double t) { return (*f)(t); }, x, 1e-6), 1e-8);
    EXPECT_NEAR(f->parDerDirDer(1.0, x),
                jorvak_test::centralDifference([&](double t) { return f->parDer(t); }, x, 1e-6), 1e-8);
  }
}

TEST(PiecewisePolynomFunction, RefusedData) {
  struct Case {
    std::string xml, message;
  };
  // Unlike ppXML this helper adds no quotes to the method, so a case can pass the word quoted or,
  // to provoke the error, unquoted.
  auto withY = [](const std::string &x, const std::string &y, const std::string &method) {
    return "<j:PiecewisePolynomFunction><j:x>" + x + "</j:x><j:y>" + y + "</j:y>" +
           (method.empty() ? "" : "<j:interpolationMethod>" + method + "</j:interpolationMethod>") +
           "</j:PiecewisePolynomFunction>";
  };
  // Each case is built so that the named check is the one that stops it. The three-point periodic
  // data, for example, have equal ends, so the number of points is refused and not the end
  // mismatch. In the last case the breaks and coefficients fit together, and just the component
  // count is wrong for a result of three.
  const std::vector<Case> cases = {
      {withY("[0;1;2]", "[0;1;2]", ""),
       "(PiecewisePolynomFunction::calculateSplineNatural): number of datapoints does not match, must be greater 3"},
      {withY("[0;1;2;3]", "[0;1;2;1e-7]", "\"cSplinePeriodic\""),
       "(PiecewisePolynomFunction::calculateSplinePeriodic): f(0)= [0]!=[1e-07] =f(end)"},
      {withY("[0;1;2]", "[0;1;0]", "\"cSplinePeriodic\""),
       "(PiecewisePolynomFunction::calculateSplinePeriodic): number of datapoints does not match, must be at least 4"},
      {withY("[]", "[]", "\"piecewiseLinear\""),
       "(PiecewisePolynomFunction::calculatePLinear): piecewise linear interpolation needs at least 2 points, there "
       "are 0."},
      {withY("[0;1;1;2]", "[0;1;2;3]", ""), "Values of x must be strictly monotonic increasing!"},
      {withY("[0;1;2;3]", "[0;1;2]", ""), "Dimension missmatch in size of x"},
      {withY("[0;1;2;3]", "[0;1;2;3]", "cSplineNatural"),  // unquoted: the breaks method without coefficients
       "(PiecewisePolynomFunction::init): the interpolation method breaksAndCoefficients needs breaks and "
       "coefficients; none are given (is the interpolationMethod text quoted?)"},
      {"<j:PiecewisePolynomFunction><j:breaks>[0;2;1]</j:breaks><j:coefficients>[1;1]</j:coefficients>"
       "</j:PiecewisePolynomFunction>",
       "Values of breaks must be monotonic increasing!"},
      {"<j:PiecewisePolynomFunction><j:breaks>[0;1]</j:breaks><j:coefficients>[1;1]</j:coefficients>"
       "</j:PiecewisePolynomFunction>",
       "Dimension missmatch in size of breaks and rows of coefficients!"},
      {"<j:PiecewisePolynomFunction><j:breaks>[0;1]</j:breaks><j:coefficients>[1,1]</j:coefficients>"
       "</j:PiecewisePolynomFunction>",
       "(PiecewisePolynomFunction::init): the function has 1 components, its result needs 3."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      createFunction<Vec3(double)>(c.xml);
      ADD_FAILURE() << "no error";
    } catch (const Jorvak::JorvakError &ex) {
      // The message is compared exactly and without its location.
      EXPECT_EQ(ex.getErrorMessage(), c.message);
    }
  }
  // a periodic end mismatch of 1e-9 is accepted
  EXPECT_NO_THROW(createFunction<double(double)>(withY("[0;1;2;3]", "[0;1;2;1e-9]", "\"cSplinePeriodic\"")));

  // These errors arise while the element is read, so they are checked through the factory's error.
  // The helper returns an empty string when the error is the expected one, otherwise a description
  // of the difference.
  const std::vector<Case> atReading = {
      {"<j:PiecewisePolynomFunction><j:x>[0;1]</j:x></j:PiecewisePolynomFunction>", "'y' is missing"},
      {"<j:PiecewisePolynomFunction><j:xy>[0;1]</j:xy></j:PiecewisePolynomFunction>",
       "Dimension missmatch in size of xy"},
      {"<j:PiecewisePolynomFunction><j:breaks>[0;1]</j:breaks><j:coefficients>[1,1]</j:coefficients>"
       "<j:coefficients>[1,1,1]</j:coefficients></j:PiecewisePolynomFunction>",
       "Every coefficients element needs 1 rows and 2 columns, as the first one."},
      {"<j:PiecewisePolynomFunction><j:x>[0;1;2;3]</j:x><j:y>[0;1;2;3]</j:y>"
       "<j:extrapolationMethod>\"none\"</j:extrapolationMethod></j:PiecewisePolynomFunction>",
       "Unknown extrapolationMethod."},
  };
  for (const auto &c : atReading) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(jorvak_test::factoryErrorMismatch([&] { createFunction<double(double)>(c.xml); }, c.message, ""), "");
  }
  auto f = createFunction<double(double)>(withY("[0;1;2;3]", "[0;1;2;3]", ""));
  // NaN compares false with both bounds, so a plain range test would let it pass.
  EXPECT_THROW((*f)(NAN), Jorvak::JorvakError);
  EXPECT_THROW(f->parDer(NAN), Jorvak::JorvakError);
  // The data lie on the line y = x, which a natural spline reproduces, so 1.5 gives 1.5. Coming
  // after the two refused calls, this also shows that they leave the function usable.
  EXPECT_NEAR((*f)(1.5), 1.5, 1e-14);
  Jorvak::PiecewisePolynomFunction<double(double)> fresh;
  fresh.setParent(&jorvak_test::functionOwner());
  EXPECT_THROW(fresh(0.5), Jorvak::JorvakError);  // no pp-form yet
}

} // namespace
