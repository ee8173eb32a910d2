// NURBS curves: basis functions, curve derivatives and interpolation against SciPy's
// BSpline and make_interp_spline (scipy_nurbs.py, run when the tests run), the knot and
// parameter vectors, the closed curves and the refusal of bad parameters and knots.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/numerics/nurbs_curve.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/python_reference.h"

using namespace Jorvak;
using namespace talvix;

namespace {

// One line of the reference script, read number by number.
struct Line {
  // Only a reference to the words is held, so they must outlive the Line. Reading starts at word 1
  // because word 0 names the kind of case. Each read moves pos on, so the calls must follow the
  // order of the fields, and reading past the end throws from at().
  const std::vector<std::string> &w;
  size_t pos{1};
  double next() { return std::stod(w.at(pos++)); }
  int nextInt() { return std::stoi(w.at(pos++)); }
  VecV vec(int n) {
    VecV v(n);
    for (int i = 0; i < n; ++i) v(i) = next();
    return v;
  }
  MatVx4 rows4(int n) {
    MatVx4 M(n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) M(i, c) = next();
    return M;
  }
};

const std::vector<std::vector<std::string>> &reference() {
  // The static runs the script once, at the first call, and all tests then share the same lines.
  static const auto lines = jorvak_test::pythonLines(NURBS_TEST_DIR "/scipy_nurbs.py");
  return lines;
}

// A curve with the given knots and control points.
NurbsCurve curveOf(int p, const VecV &U, const MatVx4 &P) {
  NurbsCurve c;
  c.resize(P.rows(), p);
  c.getControlPoints() <<= P;
  c.getKnotVector() <<= U;
  // Throws for unsorted knots, so a test that needs a bad knot vector has to write it after the
  // curve has been built.
  c.checkKnotVector();
  return c;
}

// Tolerance that is relative above 1 and absolute below: a reference of 5000 allows 5e-9, one of
// 0.001 still allows 1e-12.
double scaled(double ref) { return 1e-12 * std::max(1.0, std::fabs(ref)); }

} // namespace

TEST(NurbsCurve, BasisFunctionsAndDerivativesEqualSciPy) {
  int cases = 0;
  for (const auto &words : reference()) {
    if (words.at(0) != "basis") continue;
    Line l{words};
    const int p = l.nextInt(), m = l.nextInt();
    const VecV U = l.vec(m);
    const double u = l.next();
    // A knot vector of m entries and degree p belongs to m - p - 1 basis functions, for example 7
    // knots and degree 2 to 4 functions.
    const int k = l.nextInt(), n = m - p - 1;
    const VecV b = l.vec(n);
    const int span = nurbs_detail::findSpan(u, n, p, U.begin(), m);
    Mat ders;
    dersBasisFuns(k, u, span, p, U, ders);
    ASSERT_EQ(ders.rows(), k + 1);
    // Only p + 1 functions can be non-zero on a span, those numbered span - p to span. Column j of
    // ders is therefore compared with b(span - p + j): with p = 2 and span = 3 these are the
    // functions 1, 2 and 3.
    for (int j = 0; j <= p; ++j)
      EXPECT_NEAR(ders(k, j), b(span - p + j), scaled(b(span - p + j))) << "p " << p << " u " << u << " order " << k;
    if (k == 0) {
      VecV N;
      basisFuns(u, span, p, U, N);
      // The basis functions sum to 1 at every parameter inside the knot range, a check that needs
      // no reference value.
      double sum = 0;
      for (int j = 0; j <= p; ++j) {
        EXPECT_NEAR(N(j), b(span - p + j), 1e-14);
        sum += N(j);
      }
      EXPECT_NEAR(sum, 1, 1e-14);
    }
    ++cases;
  }
  // Guards against a script that prints few or no lines of this kind, which would otherwise pass
  // with nothing compared.
  EXPECT_GT(cases, 100);
}

TEST(NurbsCurve, HomogeneousDerivativesEqualSciPy) {
  int cases = 0;
  for (const auto &words : reference()) {
    if (words.at(0) != "curve") continue;
    Line l{words};
    const int p = l.nextInt(), m = l.nextInt();
    const VecV U = l.vec(m);
    const int n = l.nextInt();
    const NurbsCurve c = curveOf(p, U, l.rows4(n));
    const double u = l.next();
    const int k = l.nextInt();
    const VecV d = l.vec(4);
    MatVx4 ders;
    // Asks for two orders more than the degree, so that the rows p + 1 and p + 2 exist and can be
    // checked for exact zeros below.
    c.deriveAtH(u, p + 2, ders);
    const HPoint<3> dk = c.derive(u, k);
    for (int q = 0; q < 4; ++q) {
      EXPECT_NEAR(ders(k, q), d(q), scaled(d(q))) << "p " << p << " u " << u << " order " << k;
      EXPECT_EQ(dk(q), ders(k, q));
      // Orders above the degree vanish.
      EXPECT_EQ(ders(p + 1, q), 0);
      EXPECT_EQ(ders(p + 2, q), 0);
    }
    if (k == 0) {
      const HPoint<3> C = c(u);
      const Point<3> x = c.pointAt(u);
      for (int q = 0; q < 4; ++q) EXPECT_NEAR(C(q), d(q), scaled(d(q)));
      // SciPy's values are homogeneous, so the Cartesian point is the first three divided by the
      // weight d(3).
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(x(q), d(q) / d(3), 1e-12 * std::max(1.0, std::fabs(x(q))));
    }
    if (k == 1) {
      const HPoint<3> D = c.firstD(u);
      for (int q = 0; q < 4; ++q) EXPECT_NEAR(D(q), d(q), scaled(d(q)));
    }
    ++cases;
  }
  EXPECT_GT(cases, 50);
}

TEST(NurbsCurve, InterpolationWithGivenKnotsEqualsMakeInterpSpline) {
  int cases = 0;
  for (const auto &words : reference()) {
    if (words.at(0) != "interp") continue;
    Line l{words};
    const int p = l.nextInt(), n = l.nextInt();
    const VecV x = l.vec(n);
    const int m = l.nextInt();
    const VecV t = l.vec(m);
    // The points Q come before the expected control points C on the line; the two reads must stay
    // in this order.
    const MatVx4 Q = l.rows4(n), C = l.rows4(n);
    // The averaged knots are those SciPy was given.
    VecV averaged(n + p + 1);
    knotAveraging(x, p, averaged);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(averaged(i), t(i), 1e-15);
    for (bool keep : {false, true}) {
      NurbsCurve c;
      // The interpolation runs once without and once with keep. Only the second run may be
      // followed by update(), which solves again for new points with the same parameters and
      // knots.
      c.globalInterpH(Q, x, t, p, keep);
      for (int i = 0; i < n; ++i)
        for (int q = 0; q < 4; ++q)
          EXPECT_NEAR(c.getControlPoints()(i, q), C(i, q), scaled(C(i, q))) << "p " << p << " n " << n << " row " << i;
      // The curve passes through the points at their parameters.
      for (int i = 0; i < n; ++i) {
        const HPoint<3> h = c(x(i));
        for (int q = 0; q < 4; ++q) EXPECT_NEAR(h(q), Q(i, q), 1e-12);
      }
      if (keep) {
        // A copy, since update() writes the control points anew. Updating with the same points
        // must then give exactly the same values.
        const MatVx4 first = c.getControlPoints();
        c.update(Q);
        for (int i = 0; i < n; ++i)
          for (int q = 0; q < 4; ++q) EXPECT_EQ(c.getControlPoints()(i, q), first(i, q));
      }
    }
    ++cases;
  }
  // An exact count, so adding or removing an interpolation case in the script means changing this
  // number too.
  EXPECT_EQ(cases, 6);
}

TEST(NurbsCurve, SpanSearchClampsToTheEndSpans) {
  VecV U{0, 0, 0, 0.5, 1, 1, 1};
  MatVx4 P(4);
  const NurbsCurve c = curveOf(2, U, P);
  // For degree 2 and 4 control points the spans with a length are 2 for [0, 0.5) and 3 for [0.5,
  // 1]. An inner knot belongs to the span on its right, while the upper end 1 is drawn back into
  // span 3. P needs no values, as only the knots matter here.
  EXPECT_EQ(c.findSpan(0), 2);
  EXPECT_EQ(c.findSpan(0.25), 2);
  EXPECT_EQ(c.findSpan(0.5), 3);
  EXPECT_EQ(c.findSpan(0.99), 3);
  EXPECT_EQ(c.findSpan(1), 3);
}

TEST(NurbsCurve, EndPointsOfAClampedCurveAreTheEndControlPointsOverTheirWeights) {
  MatVx4 P(4);
  // Rows are (wx, wy, wz, w). The first, (2, 4, 6, 2), stands for the point (1, 2, 3) and the
  // last, (3, 3, 3, 3), for (1, 1, 1). At a clamped end one basis function is 1 and the others are
  // 0, which allows the exact comparisons below.
  const double rows[4][4] = {{2, 4, 6, 2}, {1, 0, 0, 1}, {0, 3, 0, 1}, {3, 3, 3, 3}};
  for (int i = 0; i < 4; ++i)
    for (int q = 0; q < 4; ++q) P(i, q) = rows[i][q];
  const NurbsCurve c = curveOf(2, VecV{0, 0, 0, 0.5, 1, 1, 1}, P);
  const Point<3> a = c.pointAt(0), b = c.pointAt(1);
  EXPECT_EQ(a(0), 1);
  EXPECT_EQ(a(1), 2);
  EXPECT_EQ(a(2), 3);
  for (int q = 0; q < 3; ++q) EXPECT_EQ(b(q), 1);
}

TEST(NurbsCurve, RationalDerivativeAndNormal) {
  MatVx4 P(4);
  const double rows[4][4] = {{0, 0, 0, 1}, {1, 2, 0, 2}, {3, 1, 1, 0.5}, {4, 0, 2, 1}};
  for (int i = 0; i < 4; ++i)
    for (int q = 0; q < 4; ++q) P(i, q) = rows[i][q];
  const NurbsCurve c = curveOf(2, VecV{0, 0, 0, 0.4, 1, 1, 1}, P);
  const double h = 1e-6;
  // No sample lies within h of the inner knot 0.4. A curve of degree 2 may jump in its second
  // derivative there, and a difference taken across the knot would be less accurate.
  for (double u : {0.1, 0.45, 0.77}) {
    const Point<3> d = c.firstDn(u), fp = c.pointAt(u + h), fm = c.pointAt(u - h);
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(d(q), (fp(q) - fm(q)) / (2 * h), 1e-7);
    // The normal is tangent × a, zero for a along the tangent.
    const Point<3> n = c.normal(u, d);
    for (int q = 0; q < 3; ++q) EXPECT_NEAR(n(q), 0, 1e-12);
    Point<3> ez;
    ez(2) = 1;
    const Point<3> m = c.normal(u, ez);
    // The cross product of d = (d0, d1, d2) with (0, 0, 1) is (d1, -d0, 0).
    EXPECT_NEAR(m(0), d(1), 1e-15);
    EXPECT_NEAR(m(1), -d(0), 1e-15);
    EXPECT_EQ(m(2), 0);
  }
  // With unit weights the rational derivative is the homogeneous one.
  MatVx4 W = P;
  // With all weights 1 the denominator is constantly 1 and its derivative 0, so the quotient rule
  // leaves only the homogeneous derivative.
  for (int i = 0; i < 4; ++i) W(i, 3) = 1;
  const NurbsCurve w = curveOf(2, VecV{0, 0, 0, 0.4, 1, 1, 1}, W);
  const Point<3> dn = w.firstDn(0.3);
  const HPoint<3> dh = w.firstD(0.3);
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(dn(q), dh(q), 1e-14);
}

TEST(NurbsCurve, BadParametersAndKnotsAreRefused) {
  MatVx4 P(4);
  NurbsCurve c = curveOf(2, VecV{0, 0, 0, 0.5, 1, 1, 1}, P);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *what;
    double u;
    const char *message;
  };
  // NaN needs a case of its own because each ordered comparison with it is false. The message
  // shows -1e-9 with 17 significant digits, hence the trailing 1 in the expected text.
  for (const Case &k : {Case{"NaN", nan, "(NurbsCurve::findSpan): the parameter is not a number"},
                        Case{"below", -1e-9, "(NurbsCurve::findSpan): parameter -1.0000000000000001e-09 outside the knot range [0, 1]"},
                        Case{"above", 1.5, "(NurbsCurve::findSpan): parameter 1.5 outside the knot range [0, 1]"}}) {
    try {
      c.pointAt(k.u);
      ADD_FAILURE() << k.what;
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), k.message) << k.what;
    }
  }
  // A rounding outside an end is the end: its point, not a refusal.
  const VecV Uc{0, 0, 0, 0.5, 1, 1, 1};
  // These parameters miss the ends by about 1e-16 and are moved into the end spans 2 and 3,
  // whereas -1e-9 above is refused. The tolerance lies between the two.
  EXPECT_EQ(nurbs_detail::findSpan(-1.0258517312462839e-16, 4, 2, Uc.begin(), 7), 2);
  EXPECT_EQ(nurbs_detail::findSpan(1 + 2.3e-16, 4, 2, Uc.begin(), 7), 3);
  // Knots out of order: refused by the check, and the span search ends.
  c.getKnotVector() <<= VecV{0, 0, 0, 0.9, 0.2, 1, 1};
  // The inner handler checks the exact message and throws again, so that the outer macro still
  // sees the exception. The knots in the message are counted from 0.
  EXPECT_THROW(
      {
        try {
          c.checkKnotVector();
        } catch (const std::runtime_error &e) {
          EXPECT_STREQ(e.what(), "(NurbsCurve): knot vector not sorted: knot 4 (0.2) is smaller than knot 3 (0.9)");
          throw;
        }
      },
      std::runtime_error);
  // Either a point or the "not sorted" error is accepted here. What matters is that the call
  // returns and that no other runtime error appears.
  for (double u : {0.1, 0.3, 0.5, 0.95}) {
    try {
      c.pointAt(u);
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find("not sorted"), std::string::npos);
    }
  }
  // A test for "smaller than the knot before" is false for NaN, so an order check alone would let
  // this vector through.
  c.getKnotVector() <<= VecV{0, 0, 0, nan, 1, 1, 1};
  EXPECT_THROW(c.checkKnotVector(), std::runtime_error);
  // Knots that do not fit the control points are refused before any array is read.
  c.getKnotVector() <<= VecV{0, 0, 1, 1};
  EXPECT_THROW(c.pointAt(0.5), std::runtime_error);
  NurbsCurve empty;
  EXPECT_THROW(empty.pointAt(0), std::runtime_error);
  // Two control points of degree 0 need 2 + 0 + 1 = 3 knots, so this curve itself is consistent;
  // its first derivative is still refused.
  NurbsCurve flat = curveOf(0, VecV{0, 0.5, 1}, MatVx4(2));
  EXPECT_THROW(flat.firstD(0.2), std::runtime_error);
}

TEST(NurbsCurve, ParameterAndKnotVectors) {
  NurbsCurve c;
  c.resize(5, 3);
  c.updateUVecs(0, 1);
  // Five parameters on [0, 1] lie 1/4 apart. Degree 3 needs 5 + 3 + 1 = 9 knots, four at each end
  // and one inside, the mean (0.25 + 0.5 + 0.75) / 3 = 0.5.
  const double u5[] = {0, 0.25, 0.5, 0.75, 1}, U5[] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.getParameters()(i), u5[i]);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c.getKnotVector()(i), U5[i]);

  VecV u(6), U(9);
  // The 6 parameters are 4 distinct ones plus 2 repeats for degree 2, so the step is 1/4 and the
  // last two reach 1 and 1.25. The knots start 2 steps before the range, which puts U(2) at 0 and
  // U(6) at 1.
  updateUVecsClosed(0, 1, u, 2, U);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(u(i), 0.25 * i, 1e-15);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(U(i), -0.5 + 0.25 * i, 1e-15);
  updateUVecsClosed(2, 5, u, 2, U);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(u(i), 0.75 * i, 1e-14);

  const VecV uk{0, 0.25, 0.5, 0.75, 1, 1.25};
  VecV Uc(9);
  knotAveragingClosed(uk, 2, Uc);
  // Inner knots average two neighbouring parameters: (0 + 0.25) / 2 = 0.125, then 0.375 and 0.625.
  // The ends 0 and 1 of the range stay fixed at indices 2 and 6. The outer knots repeat inner ones
  // one period away, as in 0.375 - 1 = -0.625 and 0.375 + 1 = 1.375.
  const double expected[] = {-0.625, -0.375, 0, 0.125, 0.375, 0.625, 1, 1.125, 1.375};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(Uc(i), expected[i], 1e-15);
  // Four distinct points make four spans per period, so knots four places apart differ by the
  // period 1.
  for (int i = 0; i + 4 < 9; ++i) EXPECT_NEAR(Uc(i + 4) - Uc(i), 1, 1e-15);

  // Degree 1 would give a knot span of length zero at the start of the range.
  VecV U1(8);
  try {
    knotAveragingClosed(uk, 1, U1);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("degree of at least 2"), std::string::npos);
  }
  EXPECT_THROW(c.knotAveragingClosed({0, 0.25, 0.5, 0.75}, 1), std::runtime_error);

  MatVx3 same(4);
  VecV ub(4);
  // All points coincide, so the total chord length is 0 and cannot be divided by. The function
  // returns 0 and falls back to equal steps of 1/3.
  EXPECT_EQ(c.chordLengthParam(same, ub), 0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(ub(i), i / 3.0, 1e-15);
}

namespace {

// The points turn once around the z axis while z rises by 0.1 per point, so they form a helix turn
// and not a flat circle. The start is not repeated at the end, as closed interpolation needs.
MatVx3 circlePoints(int n) {
  MatVx3 Q(n);
  for (int i = 0; i < n; ++i) {
    Q(i, 0) = std::cos(2 * M_PI * i / n);
    Q(i, 1) = std::sin(2 * M_PI * i / n);
    Q(i, 2) = 0.1 * i;
  }
  return Q;
}

} // namespace

TEST(NurbsCurve, OpenCartesianInterpolationPassesThroughItsPoints) {
  const MatVx3 Q = circlePoints(7);
  for (bool keep : {false, true}) {
    NurbsCurve c;
    c.globalInterp(Q, 0, 2, 3, keep);
    for (int i = 0; i < 7; ++i) {
      const Point<3> x = c.pointAt(c.getParameters()(i));
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(x(q), Q(i, q), 1e-13);
    }
    const Point<3> a = c.pointAt(0), b = c.pointAt(2);
    for (int q = 0; q < 3; ++q) {
      EXPECT_EQ(a(q), Q(0, q));
      EXPECT_NEAR(b(q), Q(6, q), 1e-15);
    }
  }
  // n = deg + 1: no interior knot.
  NurbsCurve c;
  c.globalInterp(circlePoints(4), 0, 1, 3);
  // Four points of degree 3 need 8 knots, and the two clamped ends use up all of them, leaving a
  // single polynomial piece.
  const double U[] = {0, 0, 0, 0, 1, 1, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c.getKnotVector()(i), U[i]);

  std::vector<Point<3>> pts;
  std::vector<double> ub;
  for (int i = 0; i < 6; ++i) {
    Point<3> x;
    x(0) = i;
    x(1) = i * i;
    pts.push_back(x);
    ub.push_back(i / 5.0);
  }
  c.globalInterp(pts, ub, 2);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.pointAt(ub[i])(1), i * i, 1e-12);

  struct Case {
    int deg;
    const char *message;
  };
  // Six points allow degrees 1 to 5, so 0 and 6 are the nearest refused values. The newline at the
  // end of the second message is part of the comparison.
  for (const Case &k : {Case{0, "Degree is too small!"},
                        Case{6, "The degree specified should be smaller or equal than Q.rows()-1\n"}}) {
    try {
      c.globalInterp(circlePoints(6), 0, 1, k.deg);
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), k.message);
    }
  }
  try {
    c.globalInterp(pts, ub, 6);
    ADD_FAILURE();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "The degree specified is greater then Q.rows()+1\n");
  }
  ub.pop_back();
  // Five parameters for six points give std::out_of_range, which is a logic_error; a handler for
  // std::runtime_error would not catch it.
  EXPECT_THROW(c.globalInterp(pts, ub, 2), std::out_of_range);
}

TEST(NurbsCurve, ClosedInterpolationWrapsItsControlPoints) {
  // Uniform closed interpolation at the knots: an even degree needs an odd number of points
  // (otherwise the circulant collocation matrix is singular).
  for (int deg : {2, 3}) {
    const int n = deg == 2 ? 7 : 8;
    const MatVx3 Q = circlePoints(n);
    for (bool keep : {false, true}) {
      NurbsCurve c;
      c.globalInterpClosed(Q, 0, 1, deg, keep);
      const MatVx4 &P = c.getControlPoints();
      ASSERT_EQ(P.rows(), n + deg);
      // The last deg control points must be bit-for-bit copies of the first ones, which together
      // with the periodic knots closes the curve.
      for (int t = 0; t < deg; ++t)
        for (int q = 0; q < 4; ++q) EXPECT_EQ(P(n + t, q), P(t, q));
      for (int i = 0; i < n; ++i) {
        const Point<3> x = c.pointAt(c.getParameters()(i));
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(x(q), Q(i, q), 1e-13);
      }
      // Equally spaced: the ends of the range meet with derivatives up to deg − 1.
      const VecV &U = c.getKnotVector();
      MatVx4 a, b;
      // The closed curve runs from U(deg) to U(P.rows()); the knots outside this range only carry
      // the overlap.
      c.deriveAtH(U(deg), deg - 1, a);
      c.deriveAtH(U(P.rows()), deg - 1, b);
      for (int k = 0; k < deg; ++k)
        for (int q = 0; q < 4; ++q) EXPECT_NEAR(a(k, q), b(k, q), 1e-12);
    }
  }
}

TEST(NurbsCurve, MethodDrivenHomogeneousInterpolation) {
  MatVx4 Q(6);
  for (int i = 0; i < 6; ++i) {
    Q(i, 0) = std::cos(i);
    Q(i, 1) = std::sin(1.3 * i);
    Q(i, 2) = 0.2 * i;
    // Weights other than 1 make the fourth coordinate a real part of the interpolation.
    Q(i, 3) = 1 + 0.1 * i;
  }
  for (auto method : {NurbsCurve::equallySpaced, NurbsCurve::chordLength}) {
    NurbsCurve c;
    c.globalInterpH(Q, 3, method);
    for (int i = 0; i < 6; ++i) {
      const HPoint<3> h = c(c.getParameters()(i));
      for (int q = 0; q < 4; ++q) EXPECT_NEAR(h(q), Q(i, q), 1e-13);
    }
  }
  // Closed, chord length: the points carry the deg repeated rows.
  MatVx4 R(8);
  for (int i = 0; i < 8; ++i) {
    // Rows 6 and 7 repeat rows 0 and 1, the two extra rows that degree 2 asks for. The 8 rows
    // passed thus give 8 control points, whereas the equally spaced method below takes 6 rows and
    // adds 3 itself, giving 9.
    const int k = i % 6;
    R(i, 0) = std::cos(2 * M_PI * k / 6);
    R(i, 1) = 2 * std::sin(2 * M_PI * k / 6);
    R(i, 2) = 0;
    R(i, 3) = 1;
  }
  NurbsCurve c;
  c.globalInterpClosedH(R, 2, NurbsCurve::chordLength);
  ASSERT_EQ(c.getControlPoints().rows(), 8);
  for (int i = 0; i < 6; ++i) {
    const HPoint<3> h = c(c.getParameters()(i));
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(h(q), R(i, q), 1e-13);
  }
  // Equally spaced: the distinct points only.
  MatVx4 D(6);
  for (int i = 0; i < 6; ++i)
    for (int q = 0; q < 4; ++q) D(i, q) = R(i, q);
  c.globalInterpClosedH(D, 3, NurbsCurve::equallySpaced);
  ASSERT_EQ(c.getControlPoints().rows(), 9);
  for (int i = 0; i < 6; ++i) {
    const HPoint<3> h = c(c.getParameters()(i));
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(h(q), D(i, q), 1e-13);
  }
  // Closed chord length with degree 1 is refused (zero-length span).
  EXPECT_THROW(c.globalInterpClosedH(R, 1, NurbsCurve::chordLength), std::runtime_error);
  // Runs the open and the closed function in turn; both must report an unknown method with the
  // same text.
  for (auto member : {0, 1}) {
    try {
      if (member == 0)
        c.globalInterpH(Q, 3, static_cast<NurbsCurve::Method>(7));
      else
        c.globalInterpClosedH(Q, 3, static_cast<NurbsCurve::Method>(7));
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "(NurbsCurve::globalInterpH: method unknown)");
    }
  }
  NurbsCurve fresh;
  // A curve that has never been interpolated has nothing kept to solve with, so update() is
  // refused.
  EXPECT_THROW(fresh.update(Q), std::runtime_error);
}

TEST(NurbsCurve, EvaluationAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  NurbsCurve c;
  c.globalInterp(circlePoints(9), 0, 1, 3);
  // Sized for the orders 0 to 2 before counting starts, so deriveAtH finds its room ready.
  MatVx4 ders(3);
  double sum = 0;
  const long n = jorvak_test::allocationsOf([&] {
    for (double u = 0; u <= 1; u += 0.01) {
      c.deriveAtH(u, 2, ders);
      // Adding up the results and testing the sum afterwards keeps the calls from being optimised
      // away.
      sum += ders(2, 0) + c.pointAt(u)(0) + c.firstDn(u)(1) + c.hpointAt(u, c.findSpan(u))(2);
    }
  });
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(std::isfinite(sum));
}
