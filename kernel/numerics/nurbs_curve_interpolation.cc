// Global interpolation of NURBS curves: parameters, knot vectors, the collocation matrix
// and its solution, kept factorised on request for later updates.

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "kernel/numerics/nurbs_curve.h"
#include "kernel/numerics/nurbs_work.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {

namespace {

// Stops a knot vector of the wrong length before the callers index it by position; who puts the
// caller's name into the message.
void requireKnotCount(int knots, int needed, const char *who) {
  if (knots != needed) {
    std::ostringstream msg;
    msg << "(" << who << "): the knot vector has " << knots << " entries, " << needed << " are needed";
    throw std::runtime_error(msg.str());
  }
}

// Euclidean distance between rows i and j over the first N columns. With N = 4 the weight counts
// too: (1, 0, 0, 1) and (2, 0, 0, 2) are the same Cartesian point, yet lie √2 apart.
template <int N, class M>
double distance(const M &Q, int i, int j) {
  double s = 0;
  for (int c = 0; c < N; ++c) s += (Q(i, c) - Q(j, c)) * (Q(i, c) - Q(j, c));
  return std::sqrt(s);
}

} // namespace

void updateUVecs(double uMin, double uMax, VecV &u, int deg, VecV &U) {
  const int n = u.size();
  requireKnotCount(U.size(), n + deg + 1, "NurbsCurve::updateUVecs");
  const double step = (uMax - uMin) / (n - 1);
  u(0) = uMin;
  for (int i = 1; i < n; ++i) u(i) = u(i - 1) + step;
  for (int i = 0; i <= deg; ++i) {
    U(i) = uMin;
    U(U.size() - 1 - i) = uMax;
  }
  for (int j = 1; j <= n - deg - 1; ++j) {
    double s = 0;
    for (int i = j; i < j + deg; ++i) s += u(i);
    U(deg + j) = s / deg;
  }
}

// The size of u includes the deg wrapped parameters, so one period is n − deg steps. On 0 … 1 with
// degree 3 and seven parameters the step is 0.25, u runs from 0 to 1.5 and the knots from −0.75 to
// 1.75, with U(3) = 0 and U(7) = 1 bounding the period.
void updateUVecsClosed(double uMin, double uMax, VecV &u, int deg, VecV &U) {
  const int n = u.size();
  requireKnotCount(U.size(), n + deg + 1, "NurbsCurve::updateUVecsClosed");
  const double step = (uMax - uMin) / (n - deg);
  u(0) = 0;
  for (int i = 1; i < n; ++i) u(i) = u(i - 1) + step;
  U(0) = -deg * step;
  for (int i = 1; i < U.size(); ++i) U(i) = U(i - 1) + step;
}

// Each interior knot is the mean of deg consecutive parameters: uk = 0, 0.1, 0.4, 0.7, 1 with
// degree 2 gives 0.25 and 0.55. The end knots are fixed at 0 and 1, so the parameters have to span
// that range.
void knotAveraging(const VecV &uk, int deg, VecV &U) {
  const int m = uk.size();
  requireKnotCount(U.size(), m + deg + 1, "NurbsCurve::knotAveraging");
  for (int j = 1; j <= m - deg - 1; ++j) {
    double s = 0;
    for (int i = j; i < j + deg; ++i) s += uk(i);
    U(deg + j) = s / deg;
  }
  for (int i = 0; i <= deg; ++i) {
    U(i) = 0;
    U(U.size() - 1 - i) = 1;
  }
}

void knotAveragingClosed(const VecV &uk, int deg, VecV &U) {
  // With degree 1 the first averaged knot equals U[deg]: a span of length zero at the start
  // of the parameter range, on which the closed interpolation would divide by zero.
  if (deg < 2)
    throw std::runtime_error("(NurbsCurve::knotAveragingClosed): closed knot averaging needs a degree of at least 2 "
                             "(degree 1 gives a knot span of length zero)");
  const int c = uk.size(), b = U.size();
  requireKnotCount(b, c + deg + 1, "NurbsCurve::knotAveragingClosed");
  // The averages fill U(deg + 1) … U(c). U(deg) is read below but not written here, so on entry it
  // has to hold the start of the period, 0.
  for (int i = 0; i <= c - deg - 1; ++i) {
    double s = 0;
    for (int k = i; k < i + deg; ++k) s += uk(k);
    U(deg + 1 + i) = s / deg;
  }
  // Shifts by one period continue the knots on both sides. With uk = 0, 0.25, … 1.25, degree 2 and
  // U(2) = 0 the averages are 0.125, 0.375, 0.625, 0.875; then U(0), U(1) become −0.625, −0.375
  // and U(6), U(7), U(8) become 1, 1.125, 1.375, which replaces the average 0.875 in U(6).
  for (int t = 0; t < deg; ++t) U(t) = U(c - deg + t) - 1;
  for (int s = 0; s < b - c; ++s) U(c + s) = U(deg + s) + 1;
}

// The qualified name is needed: inside the class, the member of the same name hides the free
// function.
void NurbsCurve::updateUVecs(double uMin, double uMax) { Jorvak::updateUVecs(uMin, uMax, u, deg, U); }

void NurbsCurve::updateUVecsClosed(double uMin, double uMax) { Jorvak::updateUVecsClosed(uMin, uMax, u, deg, U); }

// U keeps its length here, so it must already have uk.size() + deg_ + 1 entries or the free
// function throws.
void NurbsCurve::knotAveraging(const std::vector<double> &uk, int deg_) {
  Jorvak::knotAveraging(VecV(uk), deg_, U);
}

void NurbsCurve::knotAveragingClosed(const std::vector<double> &uk, int deg_) {
  Jorvak::knotAveragingClosed(VecV(uk), deg_, U);
}

// The length of ub decides how many points are read. Points at x = 0, 3, 4 give the length 4 and
// the parameters 0, 0.75, 1; when all points coincide the parameters are equally spaced and 0 is
// returned.
double NurbsCurve::chordLengthParam(const MatVx3 &Q, VecV &ub) const {
  const int n = ub.size();
  if (n > Q.rows()) throw std::runtime_error("(NurbsCurve::chordLengthParam): more parameters than points");
  ub(0) = 0;
  double L = 0;
  for (int i = 1; i < n; ++i) L += distance<3>(Q, i, i - 1);
  for (int i = 1; i < n - 1; ++i) ub(i) = L > 0 ? ub(i - 1) + distance<3>(Q, i, i - 1) / L : double(i) / (n - 1);
  // Set outright, not summed, so that rounding cannot move the last parameter off the end knot.
  if (n > 1) ub(n - 1) = 1;
  return L;
}

double NurbsCurve::chordLengthParamH(const MatVx4 &Q, VecV &ub) const {
  const int n = ub.size();
  if (n > Q.rows()) throw std::runtime_error("(NurbsCurve::chordLengthParamH): more parameters than points");
  ub(0) = 0;
  double L = 0;
  for (int i = 1; i < n; ++i) L += distance<4>(Q, i, i - 1);
  for (int i = 1; i < n - 1; ++i) ub(i) = ub(i - 1) + distance<4>(Q, i, i - 1) / L;
  if (n > 1) ub(n - 1) = 1;
  return L;
}

// Q holds the deg repeated rows, so the first m chords make one closed period and the later
// parameters pass 1. The corners of a unit square with two of them repeated, at degree 2, give L =
// 4 and 0, 0.25, 0.5, 0.75, 1, 1.25.
double NurbsCurve::chordLengthParamClosedH(const MatVx4 &Q, VecV &ub, int deg_) const {
  const int n = ub.size(), m = n - deg_;
  if (n > Q.rows()) throw std::runtime_error("(NurbsCurve::chordLengthParamClosedH): more parameters than points");
  ub(0) = 0;
  double L = 0;
  for (int i = 1; i <= m && i < n; ++i) L += distance<4>(Q, i, i - 1);
  if (L > 0) {
    for (int i = 1; i < n; ++i) ub(i) = ub(i - 1) + distance<4>(Q, i, i - 1);
    for (int i = 0; i < n; ++i) ub(i) /= L;
  } else {
    for (int i = 1; i < n; ++i) ub(i) = double(i) / m;
  }
  return L;
}

// Rows 1 … n − 2 of the open collocation matrix from the parameters; the end rows
// interpolate the end points with the end control points.
void NurbsCurve::collocationOpen(const double *params, SqrMat &A) const {
  const int n = A.rows();
  // One buffer serves both needs: the scratch space of basisFuns comes first, the deg + 1 function
  // values follow it.
  nurbs_detail::WorkBuffer work(nurbs_detail::basisWork(deg) + deg + 1);
  double *N = work.get() + nurbs_detail::basisWork(deg);
  // Only non-zero entries are written, so A must arrive filled with zeros. The end parameters skip
  // the span search, so a last parameter that rounding pushed past the end knot is not refused.
  for (int i = 1; i < n - 1; ++i) {
    const int span = findSpan(params[i]);
    nurbs_detail::basisFuns(params[i], span, deg, U.begin(), N, work.get());
    for (int j = 0; j <= deg; ++j) A(i, span - deg + j) = N[j];
  }
  A(0, 0) = 1;
  A(n - 1, n - 1) = 1;
}

// Every row of the closed collocation matrix from the parameters; the basis functions of
// the wrapped control points go to the columns of the points they repeat.
void NurbsCurve::collocationClosed(const double *params, SqrMat &A) const {
  const int m = A.rows();
  nurbs_detail::WorkBuffer work(nurbs_detail::basisWork(deg) + deg + 1);
  double *N = work.get() + nurbs_detail::basisWork(deg);
  for (int i = 0; i < m; ++i) {
    const int span = findSpan(params[i]);
    nurbs_detail::basisFuns(params[i], span, deg, U.begin(), N, work.get());
    // The modulo folds the wrapped control points onto the first ones: with m = 4, degree 3 and
    // span 4 the four values land in columns 1, 2, 3, 0. The entries are assigned, not added, so
    // deg must stay below m.
    for (int k = 0; k <= deg; ++k) A(i, (span - deg + k) % m) = N[k];
  }
}

// Solves A·X = rhs (solvedRows × cols, row-major) into the first cols columns of the first
// solvedRows rows of P, or keeps the factorisation and leaves the solution to update.
void NurbsCurve::keepOrSolve(SqrMat &A, const double *rhs, int cols, int solvedRows, bool updateLater) {
  // With updateLater the control points stay unsolved until update runs, so each caller follows
  // with update.
  if (updateLater) {
    LU <<= facLU(A, ipiv);
    return;
  }
  // A solve without keeping drops an earlier factorisation: it belongs to other parameters.
  LU <<= SqrMat();
  ipiv <<= VecInt();
  Mat X(solvedRows, cols, NONINIT);
  for (int i = 0; i < solvedRows; ++i)
    for (int c = 0; c < cols; ++c) X(i, c) = rhs[i * cols + c];
  // Local pivots keep ipiv empty, in step with the empty LU that update takes as "nothing kept".
  VecInt pivots;
  slvLUInPlace(A, X, pivots);
  for (int i = 0; i < solvedRows; ++i)
    for (int c = 0; c < cols; ++c) P(i, c) = X(i, c);
}

// The last deg control points of a closed curve repeat its first deg.
void NurbsCurve::wrapClosedRows() {
  const int m = P.rows() - deg;
  for (int t = 0; t < deg; ++t)
    for (int c = 0; c < 4; ++c) P(m + t, c) = P(t, c);
}

// Steps depend on each other: resize gives the knot vector the length updateUVecs insists on, and
// the knots must stand before collocationOpen searches spans in them.
void NurbsCurve::globalInterp(const MatVx3 &Q, double uMin, double uMax, int deg_, bool updateLater) {
  const int n = Q.rows();
  if (deg_ < 1) throw std::runtime_error("Degree is too small!");
  if (deg_ >= n) throw std::runtime_error("The degree specified should be smaller or equal than Q.rows()-1\n");
  resize(n, deg_);
  updateUVecs(uMin, uMax);
  SqrMat A(n);
  collocationOpen(u.begin(), A);
  // Only x, y and z are solved for. The basis functions of a row sum to one, so weights of 1
  // satisfy the system without a fourth right-hand side.
  for (int i = 0; i < n; ++i) P(i, 3) = 1;
  keepOrSolve(A, Q.data(), 3, n, updateLater);
  if (updateLater) update(Q);
}

void NurbsCurve::globalInterp(const std::vector<Point<3>> &Q, double uMin, double uMax, int deg_, bool updateLater) {
  MatVx3 M(static_cast<int>(Q.size()));
  for (int i = 0; i < M.rows(); ++i)
    for (int c = 0; c < 3; ++c) M(i, c) = Q.at(i)(c);
  globalInterp(M, uMin, uMax, deg_, updateLater);
}

void NurbsCurve::globalInterp(const std::vector<Point<3>> &Q, const std::vector<double> &ub, int deg_,
                              bool updateLater) {
  const int n = static_cast<int>(Q.size());
  MatVx3 M(n);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) M(i, c) = Q.at(i)(c);
  if (deg_ < 1) throw std::runtime_error("Degree is too small!");
  if (deg_ >= n) throw std::runtime_error("The degree specified is greater then Q.rows()+1\n");
  // collocationOpen reads the parameters through a bare pointer, so a short vector has to be
  // caught here.
  if (static_cast<int>(ub.size()) != n) {
    std::ostringstream msg;
    msg << "(NurbsCurve::globalInterp): " << ub.size() << " parameters given for " << n << " points";
    throw std::out_of_range(msg.str());
  }
  deg = deg_;
  P.resize(n);
  U.resize(n + deg + 1);
  knotAveraging(ub, deg);
  SqrMat A(n);
  collocationOpen(ub.data(), A);
  for (int i = 0; i < n; ++i) P(i, 3) = 1;
  keepOrSolve(A, M.data(), 3, n, updateLater);
  if (updateLater) update(M);
}

// Q holds the distinct points only, without a repeated start; resize adds the deg wrapped control
// points.
void NurbsCurve::globalInterpClosed(const MatVx3 &Q, double uMin, double uMax, int deg_, bool updateLater) {
  const int n = Q.rows();
  // Two basis functions of one row would meet in one column of the wrapped matrix.
  if (deg_ < 1) throw std::runtime_error("Degree is too small!");
  if (deg_ >= n) throw std::runtime_error("The degree specified should be smaller or equal than Q.rows()-1\n");
  resize(n + deg_, deg_);
  updateUVecsClosed(uMin, uMax);
  SqrMat A(n);
  collocationClosed(u.begin(), A);
  for (int i = 0; i < P.rows(); ++i) P(i, 3) = 1;
  keepOrSolve(A, Q.data(), 3, n, updateLater);
  // update copies the wrapped rows itself; the direct solve fills just the first n rows and needs
  // wrapClosedRows.
  if (updateLater)
    update(Q);
  else
    wrapClosedRows();
}

void NurbsCurve::globalInterpH(const MatVx4 &Q, const VecV &ub, const VecV &Uc, int deg_, bool updateLater) {
  const int n = Q.rows();
  // Copies: the parameters and knots may be this curve's own, which resize clears.
  const VecV params(ub), knots(Uc);
  if (params.size() < n) {
    std::ostringstream msg;
    msg << "(NurbsCurve::globalInterpH): " << params.size() << " parameters given for " << n << " points";
    throw std::out_of_range(msg.str());
  }
  // Runs before any member changes, so unsuitable knots or an unsuitable degree leave the curve as
  // it was.
  nurbs_detail::checkKnots(knots.begin(), knots.size(), n, deg_, "NurbsCurve::globalInterpH");
  if (U.size() != knots.size() || P.rows() != n || deg != deg_) resize(n, deg_);
  U <<= knots;
  SqrMat A(n);
  collocationOpen(params.begin(), A);
  keepOrSolve(A, Q.data(), 4, n, updateLater);
  if (updateLater) update(Q);
}

void NurbsCurve::globalInterpH(const MatVx4 &Q, int deg_, Method method) {
  const int n = Q.rows();
  resize(n, deg_);
  if (method == chordLength) {
    chordLengthParamH(Q, u);
    // Same clamped averaging as the free knotAveraging, from the chord-length parameters just
    // stored in u.
    for (int i = 0; i <= deg; ++i) {
      U(i) = 0;
      U(n + i) = 1;
    }
    for (int j = 1; j <= n - deg - 1; ++j) {
      double s = 0;
      for (int i = j; i < j + deg; ++i) s += u(i);
      U(deg + j) = s / deg;
    }
  } else if (method == equallySpaced)
    updateUVecs(0, 1);
  else
    throw std::runtime_error("(NurbsCurve::globalInterpH: method unknown)");
  globalInterpH(Q, u, U, deg, false);
}

void NurbsCurve::globalInterpClosedH(const MatVx4 &Q, const VecV &ub, const VecV &Uc, int deg_, bool updateLater) {
  const VecV params(ub), knots(Uc);
  if (U.size() != knots.size() || deg != deg_) resize(Q.rows() + deg_, deg_);
  // Taken from the control points, not from Q, because Q may or may not carry the repeated points.
  // Seven control points of degree 3 give m = 4, and only the first four rows of Q are used.
  const int m = P.rows() - deg;
  if (m <= deg || Q.rows() < m || params.size() < m) {
    std::ostringstream msg;
    msg << "(NurbsCurve::globalInterpClosedH): " << Q.rows() << " points and " << params.size()
        << " parameters do not make a closed curve of degree " << deg << " with " << m << " distinct control points";
    throw std::runtime_error(msg.str());
  }
  nurbs_detail::checkKnots(knots.begin(), knots.size(), P.rows(), deg, "NurbsCurve::globalInterpClosedH");
  U <<= knots;
  SqrMat A(m);
  collocationClosed(params.begin(), A);
  keepOrSolve(A, Q.data(), 4, m, updateLater);
  if (updateLater)
    update(Q);
  else
    wrapClosedRows();
}

// The two methods expect different data: chordLength takes Q with its last deg rows repeating the
// first and refuses degree 1, equallySpaced takes the distinct points only. The sizes set here
// tell the call below which case it has.
void NurbsCurve::globalInterpClosedH(const MatVx4 &Q, int deg_, Method method) {
  const int n = Q.rows();
  if (method == chordLength) {
    resize(n, deg_);
    chordLengthParamClosedH(Q, u, deg);
    Jorvak::knotAveragingClosed(VecV(u), deg, U);
  } else if (method == equallySpaced) {
    resize(n + deg_, deg_);
    updateUVecsClosed(0, 1);
  } else
    throw std::runtime_error("(NurbsCurve::globalInterpH: method unknown)");
  globalInterpClosedH(Q, u, U, deg, false);
}

namespace {

// New control points from the kept factorisation: rows 0 … m − 1 solved, the wrapped rows of a
// closed curve copied from the first.
template <int C, class M>
void solveKept(const SqrMat &LU, const VecInt &ipiv, const M &Q, MatVx4 &P, int deg) {
  const int m = LU.rows();
  if (m == 0) throw std::runtime_error("(NurbsCurve::update): no kept factorisation; interpolate with updateLater first");
  if (Q.rows() < m) {
    std::ostringstream msg;
    msg << "(NurbsCurve::update): " << Q.rows() << " points given, the kept factorisation is for " << m;
    throw std::runtime_error(msg.str());
  }
  Mat X(m, C, NONINIT);
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < C; ++c) X(i, c) = Q(i, c);
  slvLUFacInPlace(LU, X, ipiv);
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < C; ++c) P(i, c) = X(i, c);
  // An open curve has as many control points as solved rows and skips this.
  if (m < P.rows())
    for (int t = 0; t < deg && m + t < P.rows(); ++t)
      for (int c = 0; c < C; ++c) P(m + t, c) = P(t, c);
}

} // namespace

void NurbsCurve::update(const MatVx3 &Q) { solveKept<3>(LU, ipiv, Q, P, deg); }

void NurbsCurve::update(const MatVx4 &Q) { solveKept<4>(LU, ipiv, Q, P, deg); }

} // namespace Jorvak
