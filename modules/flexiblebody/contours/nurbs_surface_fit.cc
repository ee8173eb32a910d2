/*
 * Turns node positions into NURBS control points and maps parameters back into the range of a
 * closed contour. Setup computes knots and, for interpolation, a matrix that gives control points
 * as weighted sums of node data; layOut then sizes a curve or surface and copies the knots, and
 * fit can be repeated for new positions without solving again. In direct mode the nodes themselves
 * are the control points. The remaining functions check knots and parameters and continue
 * parameters across closed directions.
 */
#include "modules/flexiblebody/contours/nurbs_surface_fit.h"

#include <cmath>
#include <sstream>

#include "kernel/numerics/nurbs_curve.h"

using namespace std;
using talvix::GeneralMatrix;
using talvix::Vec2;
using talvix::Vec4;
using talvix::VecV;

namespace JorvakFlexibleBody {
namespace contour_detail {

// Interpolation is linear in the data once parameters and knots are fixed, so solving for n unit
// data sets yields a matrix that serves later data. F is n by n, row by row: control point i is
// the sum over k of F[i * n + k] times datum k.
void interpolationLayout(int n, int deg, bool closedCurve, VecV &U, vector<double> &F) {
  Jorvak::NurbsCurve curve;
  talvix::MatVx4 unit(n);
  for (int i = 0; i < n; ++i) unit(i, 3) = 1;
  if (closedCurve) {
    curve.resize(n + deg, deg);
    // Parameters and knots are uniform with spacing 1/n, and the knots extend deg steps beyond
    // both ends. For n = 4 and deg = 3 there are 11 knots from -0.75 to 1.75, and the knots at
    // positions 3 and 7 are 0 and 1, the ends of one period.
    VecV u(n + deg), K(n + 2 * deg + 1);
    for (int i = 0; i < u.size(); ++i) u(i) = double(i) / n;
    for (int i = 0; i < K.size(); ++i) K(i) = double(i - deg) / n;
    curve.globalInterpClosedH(unit, u, K, deg, true);
  } else {
    curve.resize(n, deg);
    curve.updateUVecs(0, 1);
    const VecV u(curve.getParameters()), K(curve.getKnotVector());
    curve.globalInterpH(unit, u, K, deg, true);
  }
  U <<= curve.getKnotVector();
  // Column k: the control points that interpolate the unit datum at k.
  F.assign(static_cast<size_t>(n) * n, 0.);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) unit(i, 0) = i == k ? 1 : 0;
    curve.update(unit);
    // The first n control points are enough: on a closed curve the deg further ones repeat the
    // first, and fit restores them.
    for (int i = 0; i < n; ++i) F[static_cast<size_t>(i) * n + k] = curve.getControlPoints()(i, 0);
  }
}

string knotVectorProblem(const char *setting, const vector<double> &knots, int n) {
  ostringstream list;
  list << "[";
  for (size_t i = 0; i < knots.size(); ++i) list << (i ? ";" : "") << knots[i];
  list << "]";
  const int m = static_cast<int>(knots.size());
  // Two more knots than control points is the minimum that leaves a degree of at least 1, since
  // the degree is knots - n - 1.
  if (m < n + 2)
    return string(setting) + " " + list.str() + " has " + to_string(m) + " knots; " + to_string(n) +
           " control points need at least " + to_string(n + 2) + ".";
  // NaN needs the separate finiteness test because comparisons with it are false. Equal neighbours
  // are accepted; [0;0;1;0.5] is refused at entry 4.
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
      return string(setting) + " " + list.str() + " must be finite and non-decreasing (entry " + to_string(i + 1) + ").";
  return "";
}

void CurveFit::interpolating(int n_, int deg_, bool closed) {
  interpolation = true;
  n = n_;
  deg = deg_;
  controlPoints = closed ? n + deg : n;
  interpolationLayout(n, deg, closed, U, F);
}

// Expects knots that passed knotVectorProblem, otherwise the derived degree could drop below 1.
void CurveFit::direct(int n_, const vector<double> &knots) {
  interpolation = false;
  n = controlPoints = n_;
  deg = static_cast<int>(knots.size()) - n - 1;
  U.resize(static_cast<int>(knots.size()));
  for (int i = 0; i < U.size(); ++i) U(i) = knots[i];
}

// Has to run before fit, which writes into the control points without resizing them. Knots and
// weights are set here so that fit can leave the knots alone.
void CurveFit::layOut(Jorvak::NurbsCurve &c) const {
  c.resize(controlPoints, deg);
  for (int i = 0; i < U.size(); ++i) c.getKnotVector()(i) = U(i);
  for (int i = 0; i < controlPoints; ++i) c.getControlPoints()(i, 3) = 1;
}

// Q holds one row per node. Interpolation reads its first three columns and sets the weight to 1,
// while direct mode copies the fourth column too, so there the caller's weights count.
void CurveFit::fit(const talvix::MatVx4 &Q, Jorvak::NurbsCurve &c) const {
  talvix::MatVx4 &P = c.getControlPoints();
  for (int i = 0; i < n; ++i) {
    if (!interpolation) {
      for (int k = 0; k < 4; ++k) P(i, k) = Q(i, k);
      continue;
    }
    const double *f = &F[static_cast<size_t>(i) * n];
    double x = 0, y = 0, z = 0;
    for (int k = 0; k < n; ++k) {
      x += f[k] * Q(k, 0);
      y += f[k] * Q(k, 1);
      z += f[k] * Q(k, 2);
    }
    P(i, 0) = x;
    P(i, 1) = y;
    P(i, 2) = z;
    P(i, 3) = 1;
  }
  // A closed curve repeats its first control points.
  for (int i = n; i < controlPoints; ++i)
    for (int k = 0; k < 4; ++k) P(i, k) = P(i - n, k);
}

// A closed eta adds p rows to the net: 6 rows with degree 3 give 9. Xi is laid out as open in
// either case. T is sized here so that repeated fits reuse it.
void SurfaceFit::interpolating(int rows_, int cols_, int p_, int q_, bool closedEta) {
  interpolation = true;
  closed = closedEta;
  rows = rows_;
  cols = cols_;
  p = p_;
  q = q_;
  netRows = closed ? rows + p : rows;
  interpolationLayout(rows, p, closed, U, Fu);
  interpolationLayout(cols, q, false, V, Fv);
  T.assign(static_cast<size_t>(rows) * cols * 3, 0.);
}

// Each degree comes from its own knot count: 4 rows with 7 eta knots give p = 2. Nothing is
// repeated, so netRows equals rows.
void SurfaceFit::direct(int rows_, int cols_, const vector<double> &etaKnots, const vector<double> &xiKnots) {
  interpolation = closed = false;
  rows = netRows = rows_;
  cols = cols_;
  p = static_cast<int>(etaKnots.size()) - rows - 1;
  q = static_cast<int>(xiKnots.size()) - cols - 1;
  U.resize(static_cast<int>(etaKnots.size()));
  V.resize(static_cast<int>(xiKnots.size()));
  for (int i = 0; i < U.size(); ++i) U(i) = etaKnots[i];
  for (int i = 0; i < V.size(); ++i) V(i) = xiKnots[i];
}

// Gives the net a valid starting state, with points at the origin and weight 1, until fit fills in
// positions.
void SurfaceFit::layOut(Jorvak::NurbsSurface &s) const {
  s.resize(netRows, cols, p, q);
  for (int i = 0; i < U.size(); ++i) s.getUKnotVector()(i) = U(i);
  for (int i = 0; i < V.size(); ++i) s.getVKnotVector()(i) = V(i);
  GeneralMatrix<Vec4> &P = s.getControlPoints();
  for (int i = 0; i < netRows; ++i)
    for (int j = 0; j < cols; ++j) {
      for (int c = 0; c < 3; ++c) P(i, j)(c) = 0;
      P(i, j)(3) = 1;
    }
  s.setEndSpanEvaluation(true);
}

// Needs a surface already sized by layOut. Applying the two matrices one after the other saves
// work: a 10 by 10 grid takes 2000 weighted terms, against 10000 if each control point summed over
// the whole grid. T carries the intermediate result, so one object cannot run two fits at the same
// time.
void SurfaceFit::fit(const GeneralMatrix<Vec4> &Q, Jorvak::NurbsSurface &s) {
  GeneralMatrix<Vec4> &P = s.getControlPoints();
  if (!interpolation) {
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) P(i, j) = Q(i, j);
    return;
  }
  // T = Q·Fvᵀ (along xi), then P = Fu·T (along eta); a closed eta repeats its first p rows.
  for (int i = 0; i < rows; ++i)
    for (int b = 0; b < cols; ++b) {
      const double *f = &Fv[static_cast<size_t>(b) * cols];
      double x = 0, y = 0, z = 0;
      for (int j = 0; j < cols; ++j) {
        const Vec4 &d = Q(i, j);
        x += f[j] * d(0);
        y += f[j] * d(1);
        z += f[j] * d(2);
      }
      double *t = &T[(static_cast<size_t>(i) * cols + b) * 3];
      t[0] = x;
      t[1] = y;
      t[2] = z;
    }
  // T must be complete before this pass, because each control point draws on its column of T
  // across all rows.
  for (int a = 0; a < rows; ++a) {
    const double *f = &Fu[static_cast<size_t>(a) * rows];
    for (int b = 0; b < cols; ++b) {
      double x = 0, y = 0, z = 0;
      for (int i = 0; i < rows; ++i) {
        const double *t = &T[(static_cast<size_t>(i) * cols + b) * 3];
        x += f[i] * t[0];
        y += f[i] * t[1];
        z += f[i] * t[2];
      }
      Vec4 &c = P(a, b);
      c(0) = x;
      c(1) = y;
      c(2) = z;
      c(3) = 1;
    }
  }
  for (int a = rows; a < netRows; ++a)
    for (int b = 0; b < cols; ++b) P(a, b) = P(a - rows, b);
}

namespace {

// a − b·floor(a/b): in [0, b) for b > 0.
double mod(double a, double b) { return a - b * std::floor(a / b); }

} // namespace

// The node vectors hold start and end of the range. An open eta returns zeta unchanged, whatever
// openXi says; with a closed eta and open xi just eta is wrapped by whole periods.
Vec2 continueZeta(const Vec2 &zeta, bool openEta, bool openXi, const vector<double> &etaNodes,
                  const vector<double> &xiNodes) {
  if (openEta) return zeta;
  const double c = etaNodes[0], P = etaNodes[1] - c;
  Vec2 z;
  if (openXi) {
    z(0) = c + mod(zeta(0) - c, P);
    z(1) = zeta(1);
    return z;
  }
  const double x0 = xiNodes[0], x1 = xiNodes[1], R = x1 - x0;
  // With both closed, running past an end of xi comes back down the opposite side, so the pattern
  // repeats after 2R: xi is mirrored and eta shifts by half a period. On unit ranges (0.1, 1.25)
  // becomes (0.6, 0.75), and an xi of -0.25 becomes 0.25.
  if (x0 + mod(zeta(1) - x0, 2 * R) > x1) {
    z(0) = c + mod(zeta(0) + P / 2 - c, P);
    z(1) = x1 - mod(zeta(1) - x0, R);
  } else {
    z(0) = c + mod(zeta(0) - c, P);
    z(1) = x0 + mod(zeta(1) - x0, R);
  }
  return z;
}

// Shifts eta by whole periods, downwards or upwards, as floor also rounds negative quotients down:
// on the range 0 to 1, -0.25 becomes 0.75 and 2.5 becomes 0.5.
double continueEta(double eta, bool open, const vector<double> &etaNodes) {
  if (open) return eta;
  const double a = etaNodes[0], L = etaNodes[1] - a;
  return eta - L * std::floor((eta - a) / L);
}

string nonFiniteParameters(const Vec2 &zeta) {
  if (std::isfinite(zeta(0)) && std::isfinite(zeta(1))) return "";
  ostringstream s;
  s << "the parameters (" << zeta(0) << ", " << zeta(1) << ") are not finite.";
  return s.str();
}

// A closed direction never counts as outside, and the ends of an open one still belong to it. NaN
// fails these comparisons and would pass as inside, so finiteness has to be tested separately with
// nonFiniteParameters.
bool isOutside(const Vec2 &zeta, bool openEta, bool openXi, const vector<double> &etaNodes,
               const vector<double> &xiNodes) {
  if (openEta && (zeta(0) < etaNodes[0] || zeta(0) > etaNodes[1])) return true;
  return openXi && (zeta(1) < xiNodes[0] || zeta(1) > xiNodes[1]);
}

} // namespace contour_detail
} // namespace JorvakFlexibleBody
