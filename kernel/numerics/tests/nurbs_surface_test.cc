// NURBS surfaces: interpolation of grids (open, closed in u, Cartesian and homogeneous),
// derivatives against central differences, the rational derivatives and normal, mesh
// parameters and the binomial table.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "kernel/numerics/nurbs_surface.h"

using namespace Jorvak;
using namespace talvix;

namespace {

// A wavy open grid of n × m points.
GeneralMatrix<Vec3> grid(int n, int m) {
  // Rows follow u and columns follow v. Neighbouring points always differ, so no chord length
  // between them is zero.
  GeneralMatrix<Vec3> Q(n, m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      Q(i, j)(0) = i + 0.1 * j * j;
      Q(i, j)(1) = j + 0.2 * std::sin(double(i));
      Q(i, j)(2) = std::cos(0.5 * i) * std::sin(0.7 * j);
    }
  return Q;
}

// A tube: n distinct rows around the axis (closed in u), m rings along it.
GeneralMatrix<Vec3> tube(int n, int m) {
  GeneralMatrix<Vec3> Q(n, m);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      // Row n would be row 0 again and is left out. The radius depends only on j, so each column
      // is the same polygon at another size and gives the same chord length parameters in u.
      const double phi = 2 * M_PI * i / n, r = 1 + 0.2 * j;
      Q(i, j)(0) = r * std::cos(phi);
      Q(i, j)(1) = r * std::sin(phi);
      Q(i, j)(2) = j;
    }
  return Q;
}

GeneralMatrix<Vec4> homogeneous(const GeneralMatrix<Vec3> &Q, double w = 1) {
  GeneralMatrix<Vec4> H(Q.rows(), Q.cols());
  for (int i = 0; i < Q.rows(); ++i)
    for (int j = 0; j < Q.cols(); ++j) {
      // The coordinates are stored multiplied by the weight, so dividing by it gives Q back for
      // any w other than 0. A constant weight must therefore not change the surface points.
      for (int c = 0; c < 3; ++c) H(i, j)(c) = w * Q(i, j)(c);
      H(i, j)(3) = w;
    }
  return H;
}

void expectPoint(const Point<3> &x, const Vec3 &q, double tol, const std::string &where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(x(c), q(c), tol) << where << " coordinate " << c;
}

} // namespace

TEST(NurbsSurface, OpenInterpolationPassesThroughItsGrid) {
  const GeneralMatrix<Vec3> Q = grid(6, 5);
  VecV uk, vk;
  // The vectors go in empty and are sized by the call; 1 means success. The interpolation below
  // gets no parameters, so its own must agree with these for the surface to hit the grid at (uk,
  // vk).
  ASSERT_EQ(surfMeshParams(Q, uk, vk), 1);
  NurbsSurface s;
  s.globalInterp(Q, 3, 2);
  s.checkKnotVectors();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j)
      expectPoint(s.pointAt(uk(i), vk(j)), Q(i, j), 1e-12, "grid " + std::to_string(i) + "," + std::to_string(j));
  expectPoint(s.pointAt(0, 0), Q(0, 0), 1e-15, "corner");
  expectPoint(s.pointAt(1, 1), Q(5, 4), 1e-13, "corner");

  // Homogeneous, by both methods, with weights.
  for (auto method : {NurbsCurve::equallySpaced, NurbsCurve::chordLength}) {
    NurbsSurface h;
    h.globalInterpH(homogeneous(Q, 2), 3, 2, method);
    VecV u(6), v(5);
    if (method == NurbsCurve::chordLength)
      surfMeshParamsH(homogeneous(Q, 2), u, v);
    else {
      // Only u and v are used afterwards, but the call fills knot vectors too. Their lengths are 6
      // + 3 + 1 = 10 and 5 + 2 + 1 = 8.
      VecV Uk(10), Vk(8);
      updateUVecs(0, 1, u, 3, Uk);
      updateUVecs(0, 1, v, 2, Vk);
    }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 5; ++j) expectPoint(h.pointAt(u(i), v(j)), Q(i, j), 1e-12, "homogeneous");
  }
  NurbsSurface h;
  // The exception is checked inside and thrown again, so that one call proves both its text and
  // its type.
  EXPECT_THROW(
      {
        try {
          h.globalInterpH(homogeneous(Q), 3, 2, static_cast<NurbsCurve::Method>(5));
        } catch (const std::runtime_error &e) {
          EXPECT_STREQ(e.what(), "(NurbsCurve::globalInterpH: method unknown)");
          throw;
        }
      },
      std::runtime_error);
}

TEST(NurbsSurface, ParameterVectorsOfTheWrongLengthAreRefusedBeforeAnyChange) {
  const GeneralMatrix<Vec3> Q = grid(5, 4);
  NurbsSurface s;
  s.globalInterp(Q, 2, 2);
  // A copy taken before the refused calls. The loop after each case compares every control point
  // with it exactly, so a call that wrote anything before throwing would be noticed.
  const NurbsSurface before = s;
  struct Case {
    int nu, nv;
    bool closed;
    const char *message;
  };
  for (const Case &k :
       {Case{4, 4, false,
             "(NurbsCurve::globalInterpH: In the U direction, the length of lagrange parameters vectors is not equal to the "
             "number of the given interpolated points!)"},
        Case{5, 3, false,
             "(NurbsCurve::globalInterpH: In the V direction, the length of lagrange parameters vectors is not equal to the "
             "number of the given interpolated points!)"},
        Case{5, 4, true,
             "(NurbsCurve::globalInterpH: In the U direction, the length of lagrange parameters vectors is not equal to the "
             "number of the given interpolated points plus degU!)"}}) {
    try {
      if (k.closed)
        s.globalInterpClosedU(Q, VecV(k.nu), VecV(k.nv), 2, 2);
      else
        s.globalInterp(Q, VecV(k.nu), VecV(k.nv), 2, 2);
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), k.message);
    }
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(s.getControlPoints()(i, j)(c), before.getControlPoints()(i, j)(c));
  }
}

TEST(NurbsSurface, ClosedInterpolationWrapsItsRows) {
  const GeneralMatrix<Vec3> Q = tube(8, 4);
  VecV uk, vk;
  ASSERT_EQ(surfMeshParamsClosedU(Q, uk, vk, 3), 1);
  // The 8 distinct rows and degree 3 give 8 + 3 = 11 parameters: 0 to 1 in steps of 1/8, then
  // 1.125 and 1.25.
  ASSERT_EQ(uk.size(), 11);
  // Each column is the same regular polygon (scaled): k/n, and 1 + s/n past the end.
  for (int k = 0; k <= 8; ++k) EXPECT_NEAR(uk(k), k / 8.0, 1e-15);
  for (int s = 1; s < 3; ++s) EXPECT_NEAR(uk(8 + s), 1 + s / 8.0, 1e-15);

  NurbsSurface s;
  testing::internal::CaptureStdout();
  s.globalInterpClosedU(Q, 3, 2);
  // A library writes nothing on the standard output.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  const GeneralMatrix<Vec4> &P = s.getControlPoints();
  ASSERT_EQ(P.rows(), 11);
  // Control rows 8, 9 and 10 must equal rows 0, 1 and 2 exactly, or the surface would not close in
  // u.
  for (int t = 0; t < 3; ++t)
    for (int j = 0; j < 4; ++j)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(P(8 + t, j)(c), P(t, j)(c));
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) expectPoint(s.pointAt(uk(i), vk(j)), Q(i, j), 1e-12, "tube");

  // Homogeneous: equally spaced takes the distinct rows, chord length the wrapped ones.
  NurbsSurface e;
  e.globalInterpClosedUH(homogeneous(Q), 3, 2, NurbsCurve::equallySpaced);
  ASSERT_EQ(e.getControlPoints().rows(), 11);
  // The v parameters are counted from the first V knot in steps of 1/3 for the 4 columns, so the
  // test does not depend on where that range starts.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) expectPoint(e.pointAt(i / 8.0, e.getVKnotVector()(0) + j / 3.0), Q(i, j), 1e-12, "equally");
  GeneralMatrix<Vec4> W(10, 4);
  // Chord length takes the repeated rows from the caller: degree 2 needs 8 + 2 = 10 rows, and i %
  // 8 makes rows 8 and 9 equal to rows 0 and 1.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 4; ++j) W(i, j) = homogeneous(Q)(i % 8, j);
  NurbsSurface c;
  c.globalInterpClosedUH(W, 2, 2, NurbsCurve::chordLength);
  VecV ukH(10), vkH(4);
  surfMeshParamsClosedUH(W, ukH, vkH, 2);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) expectPoint(c.pointAt(ukH(i), vkH(j)), Q(i, j), 1e-12, "chord");
  for (int t = 0; t < 2; ++t)
    for (int c2 = 0; c2 < 4; ++c2) EXPECT_EQ(c.getControlPoints()(8 + t, 1)(c2), c.getControlPoints()(t, 1)(c2));
}

// Closed in u with given knots and parameters (uniform in the angle, clamped in the radius):
// through the data, periodic, and an update from the kept factorisations equal to a fresh
// interpolation of the new data.
TEST(NurbsSurface, ClosedInterpolationWithGivenKnotsKeepsItsFactorisations) {
  const int n = 8, m = 4, p = 3, q = 2;
  const double d = 2 * M_PI / n;
  // The lengths are 11 parameters and 15 knots in u, 4 parameters and 7 knots in v.
  VecV uk(n + p), U(n + 2 * p + 1), vk(m), V(m + q + 1);
  for (int k = 0; k < n + p; ++k) uk(k) = k * d;
  // Starting p steps below zero puts U(3) at 0 and U(11) at 2 pi, so one full turn is the range of
  // the closed direction.
  for (int k = 0; k < U.size(); ++k) U(k) = (k - p) * d;
  for (int j = 0; j < m; ++j) vk(j) = 1 + 0.25 * j;
  // Sets q + 1 = 3 equal knots at each end, V(0) to V(2) at 1 and V(4) to V(6) at 1.75. The one
  // knot left, V(3), becomes (1.25 + 1.5) / 2 = 1.375 below.
  for (int k = 0; k <= q; ++k) V(k) = vk(0), V(m + k) = vk(m - 1);
  V(q + 1) = (vk(1) + vk(2)) / 2;
  // Builds all n + p rows, the last p repeating the first through i % n. The shift only moves z,
  // so the parameters and knots stay valid for every data set.
  auto data = [&](double shift) {
    GeneralMatrix<Vec4> Q(n + p, m);
    for (int i = 0; i < n + p; ++i)
      for (int j = 0; j < m; ++j) {
        const double phi = (i % n) * d;
        Q(i, j)(0) = vk(j) * std::cos(phi);
        Q(i, j)(1) = vk(j) * std::sin(phi);
        Q(i, j)(2) = shift + 0.1 * std::sin(2 * phi) * vk(j);
        Q(i, j)(3) = 1;
      }
    return Q;
  };
  NurbsSurface s;
  s.globalInterpClosedUH(data(0), U, V, uk, vk, p, q);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const Point<3> x = s.pointAt(uk(i), vk(j));
      EXPECT_NEAR(x(0), vk(j) * std::cos(i * d), 1e-12) << i << ' ' << j;
      EXPECT_NEAR(x(2), 0.1 * std::sin(2 * i * d) * vk(j), 1e-12) << i << ' ' << j;
    }
  // The two ends of the turn, 0 and 2 pi, must give the same point on each ring.
  for (int j = 0; j < m; ++j)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.pointAt(2 * M_PI, vk(j))(c), s.pointAt(0, vk(j))(c), 1e-12);
  NurbsSurface fresh;
  fresh.globalInterpClosedUH(data(0.5), U, V, uk, vk, p, q);
  // Only the data changes here; knots, parameters and degrees are those of the first
  // interpolation. The result must match a surface built from scratch with the same data.
  s.updateClosedUH(data(0.5));
  for (int i = 0; i < n + p; ++i)
    for (int j = 0; j < m; ++j)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(s.getControlPoints()(i, j)(c), fresh.getControlPoints()(i, j)(c), 1e-14);
  // The update needs the wrapped grid of n + p rows, so the 8 distinct rows alone are refused, as
  // is a surface that has never been interpolated.
  EXPECT_THROW(s.updateClosedUH(GeneralMatrix<Vec4>(n, m)), std::runtime_error);
  EXPECT_THROW(NurbsSurface().updateClosedUH(data(0)), std::runtime_error);
}

TEST(NurbsSurface, DerivativesAgainstCentralDifferences) {
  NurbsSurface s;
  GeneralMatrix<Vec4> H = homogeneous(grid(5, 6));
  // Scaling all four coordinates leaves the Cartesian points in place but gives each its own
  // weight. With a constant weight the terms from the derivative of the denominator would vanish
  // and stay untested.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 6; ++j) H(i, j) = H(i, j) * (1 + 0.1 * i + 0.05 * j);
  s.globalInterpH(H, 3, 2, NurbsCurve::chordLength);
  const double h = 1e-5;
  GeneralMatrix<Vec4> SH;
  GeneralMatrix<Vec3> SC;
  for (double u : {0.2, 0.55, 0.8})
    for (double v : {0.1, 0.5, 0.9}) {
      // Entry (k, l) is the derivative of order k in u and l in v; SH holds the homogeneous ones
      // and SC the Cartesian ones.
      s.deriveAtH(u, v, 2, SH);
      s.deriveAt(u, v, 2, SC);
      const HPoint<3> p = s(u, v);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(SH(0, 0)(c), p(c), 1e-14);
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(SH(1, 0)(c), (s(u + h, v)(c) - s(u - h, v)(c)) / (2 * h), 1e-6);
        EXPECT_NEAR(SH(0, 1)(c), (s(u, v + h)(c) - s(u, v - h)(c)) / (2 * h), 1e-6);
        // Second differences divide by h * h = 1e-10, which turns a rounding error of 1e-16 into
        // about 1e-6. They therefore get wider tolerances than the first differences.
        EXPECT_NEAR(SH(2, 0)(c), (s(u + h, v)(c) - 2 * p(c) + s(u - h, v)(c)) / (h * h), 1e-3);
        EXPECT_NEAR(SH(1, 1)(c), (s(u + h, v + h)(c) - s(u + h, v - h)(c) - s(u - h, v + h)(c) + s(u - h, v - h)(c)) / (4 * h * h), 1e-4);
      }
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(SC(1, 0)(c), (s.pointAt(u + h, v)(c) - s.pointAt(u - h, v)(c)) / (2 * h), 1e-6);
        EXPECT_NEAR(SC(0, 1)(c), (s.pointAt(u, v + h)(c) - s.pointAt(u, v - h)(c)) / (2 * h), 1e-6);
        EXPECT_NEAR(SC(1, 1)(c), (s.pointAt(u + h, v + h)(c) - s.pointAt(u + h, v - h)(c) - s.pointAt(u - h, v + h)(c) +
                                  s.pointAt(u - h, v - h)(c)) / (4 * h * h), 1e-4);
      }
      const Vec3 n = s.normal(u, v);
      // The normal must be perpendicular to both tangents; its length is not checked.
      EXPECT_NEAR(scalarProduct(n, SC(1, 0)), 0, 1e-12);
      EXPECT_NEAR(scalarProduct(n, SC(0, 1)), 0, 1e-12);
    }
  // Unit weights: the Cartesian derivatives are the homogeneous ones; orders above both
  // degrees are zero.
  NurbsSurface w;
  w.globalInterp(grid(4, 3), 2, 1);
  w.deriveAtH(0.3, 0.6, 3, SH);
  w.deriveAt(0.3, 0.6, 3, SC);
  for (int k = 0; k <= 3; ++k)
    for (int l = 0; l <= 3 - k; ++l) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(SC(k, l)(c), SH(k, l)(c), 1e-12) << k << "," << l;
      if (k > 2 || l > 1) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(SH(k, l)(c), 0) << k << "," << l;
      }
    }
}

TEST(NurbsSurface, MeshParametersAndBinomials) {
  MatV Bin(4, 4);
  binomialCoef(Bin);
  // Row r holds the coefficients of (a + b) to the power r, with zeros to the right of the
  // diagonal.
  const double rows[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Bin(r, k), rows[r][k]);

  GeneralMatrix<Vec3> Q(5, 3);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) {
      // Along u each step has length 2, so the parameters are i / 4. Along v the y values are 0, 1
      // and 4, with chords 1 and 3, which puts the middle parameter at 1 / 4.
      Q(i, j)(0) = 2 * i;
      Q(i, j)(1) = j * j;
    }
  VecV uk, vk;
  EXPECT_EQ(surfMeshParams(Q, uk, vk), 1);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(uk(i), i / 4.0, 1e-15);
  EXPECT_NEAR(vk(1), 0.25, 1e-15);
  // In a grid whose points all coincide no row or column has any length, and the return value 0
  // reports this.
  EXPECT_EQ(surfMeshParams(GeneralMatrix<Vec3>(3, 3), uk, vk), 0);
  EXPECT_EQ(surfMeshParamsH(GeneralMatrix<Vec4>(3, 3), uk, vk), 0);
}

TEST(NurbsSurface, BadParametersAreRefused) {
  NurbsSurface s;
  s.globalInterp(grid(4, 4), 2, 2);
  EXPECT_THROW(s.pointAt(std::nan(""), 0.5), std::runtime_error);
  EXPECT_THROW(s.pointAt(0.5, 1.5), std::runtime_error);
  // Writes to the knots directly, past any check, so the descending pair 0.9, 0.1 is found only
  // when checkKnotVectors() is called.
  s.getVKnotVector()(3) = 0.9;
  s.getVKnotVector()(4) = 0.1;
  EXPECT_THROW(s.checkKnotVectors(), std::runtime_error);
  NurbsSurface empty;
  EXPECT_THROW(empty(0, 0), std::runtime_error);
}

// Opted in, a parameter beyond the knots continues the end piece: a Bézier patch (cubic in u,
// linear in v) of the point (u, v, u³·v) gives that point, and its derivatives, at u = 1.2 or
// v = −0.5 too; a copy keeps the setting; NaN stays refused.
TEST(NurbsSurface, EndSpanEvaluationContinuesTheEndPieces) {
  NurbsSurface s;
  // 4 by 2 control points of degrees 3 and 1 need 8 and 4 knots. Half of each vector is 0 and half
  // is 1, which leaves one polynomial piece, and such a piece can be continued past its ends
  // exactly.
  s.resize(4, 2, 3, 1);
  for (int i = 0; i < 8; ++i) s.getUKnotVector()(i) = i < 4 ? 0 : 1;
  for (int i = 0; i < 4; ++i) s.getVKnotVector()(i) = i < 2 ? 0 : 1;
  // u³ has the Bernstein coefficients (0, 0, 0, 1); v the coefficients (0, 1).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) {
      Vec4 &p = s.getControlPoints()(i, j);
      // Equally spaced coefficients 0, 1/3, 2/3, 1 reproduce u itself, so x must equal the
      // parameter.
      p(0) = i / 3.0;
      p(1) = j;
      p(2) = i == 3 && j == 1 ? 1 : 0;
      p(3) = 1;
    }
  EXPECT_FALSE(s.getEndSpanEvaluation());
  // Until the setting is switched on, a parameter outside the knots is refused, as for any other
  // surface.
  EXPECT_THROW(s.pointAt(1.2, 0.5), std::runtime_error);
  s.setEndSpanEvaluation(true);
  const NurbsSurface copy = s;
  const struct {
    // Covers u above and below its range, v below it, both above at once, and one point inside
    // that must be unaffected by the setting.
    double u, v;
  } cases[] = {{1.2, 0.5}, {-0.3, 0.5}, {0.5, -0.5}, {1.1, 1.4}, {0.4, 0.7}};
  GeneralMatrix<Vec4> D;
  for (const auto &c : cases) {
    const Point<3> x = copy.pointAt(c.u, c.v);
    EXPECT_NEAR(x(0), c.u, 1e-14) << c.u << ", " << c.v;
    EXPECT_NEAR(x(1), c.v, 1e-14) << c.u << ", " << c.v;
    EXPECT_NEAR(x(2), c.u * c.u * c.u * c.v, 1e-14) << c.u << ", " << c.v;
    copy.deriveAtH(c.u, c.v, 2, D);
    // The third coordinate is u³·v, so its derivative in u is 3u²·v and the mixed one 3u².
    EXPECT_NEAR(D(1, 0)(2), 3 * c.u * c.u * c.v, 1e-13);
    EXPECT_NEAR(D(1, 1)(2), 3 * c.u * c.u, 1e-13);
  }
  EXPECT_THROW(copy.pointAt(std::nan(""), 0.5), std::runtime_error);
}
