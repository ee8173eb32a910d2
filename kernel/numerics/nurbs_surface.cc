/*
 * Evaluates tensor-product NURBS surfaces and builds them by interpolating grids of points.
 * Evaluation finds one span per direction, combines the affected control points along u into a
 * short row of temporary points, then combines that row along v; Cartesian results come from
 * dividing out the weight. Interpolation is split into curve problems: one pass interpolates the
 * lines of one direction into P, and a second pass interpolates the lines of P in the other
 * direction in place. The parameters must be ready before the knots, and the knots before the
 * passes that use them. Closed surfaces wrap along u only, and one of their forms keeps both
 * factorisations in the surface so that updateClosedUH can take new points without factorising
 * again.
 */
#include "kernel/numerics/nurbs_surface.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "kernel/numerics/nurbs_work.h"
#include "matrix/matrix_writer.h"

using namespace talvix;

namespace Jorvak {

NurbsSurface::NurbsSurface() : U(1), V(1), P(1, 1) {}

NurbsSurface::~NurbsSurface() = default;

NurbsSurface &NurbsSurface::operator=(const NurbsSurface &other) {
  if (this == &other) return *this;
  P = other.P;
  // Knot vectors of another length take the source's length.
  if (U.size() != other.U.size()) U.resize(other.U.size());
  if (V.size() != other.V.size()) V.resize(other.V.size());
  for (int i = 0; i < U.size(); ++i) U(i) = other.U(i);
  for (int i = 0; i < V.size(); ++i) V(i) = other.V(i);
  degU = other.degU;
  degV = other.degV;
  endSpans = other.endSpans;
  // The kept curves go along with the flag, so updateClosedUH works on the copy as on the source.
  keptU = other.keptU;
  keptV = other.keptV;
  kept = other.kept;
  return *this;
}

// The degrees are stored first because the knot lengths depend on them: 7 control points of degree
// 3 need 11 knots.
void NurbsSurface::resize(int nu, int nv, int degU_, int degV_) {
  P.resize(nu, nv);
  degU = degU_;
  degV = degV_;
  U.resize(nu + degU + 1);
  V.resize(nv + degV + 1);
}

void NurbsSurface::checkKnotVectors() const {
  nurbs_detail::checkKnots(U.begin(), U.size(), P.rows(), degU, "NurbsSurface, knots along u");
  nurbs_detail::checkKnots(V.begin(), V.size(), P.cols(), degV, "NurbsSurface, knots along v");
}

// With endSpans set, a parameter beyond the knots gets the first or last span instead of an
// exception, so evaluation extends the end patch.
int NurbsSurface::findSpanU(double u) const {
  return nurbs_detail::findSpan(u, P.rows(), degU, U.begin(), U.size(), endSpans);
}

int NurbsSurface::findSpanV(double v) const {
  return nurbs_detail::findSpan(v, P.cols(), degV, V.begin(), V.size(), endSpans);
}

HPoint<3> NurbsSurface::operator()(double u, double v) const {
  const int su = findSpanU(u), sv = findSpanV(v);
  const std::size_t wu = nurbs_detail::basisWork(std::max(degU, degV));
  // A single buffer is cut into scratch, Nu, Nv and temp. Both basisFuns calls use the same
  // scratch, one after the other, hence the larger of the two degrees.
  nurbs_detail::WorkBuffer work(wu + degU + 1 + degV + 1 + 4 * static_cast<std::size_t>(degV + 1));
  double *Nu = work.get() + wu, *Nv = Nu + degU + 1, *temp = Nv + degV + 1;
  nurbs_detail::basisFuns(u, su, degU, U.begin(), Nu, work.get());
  nurbs_detail::basisFuns(v, sv, degV, V.begin(), Nv, work.get());
  // Sums along u first, leaving one homogeneous point per v function. A bicubic surface reduces
  // its 4 × 4 control points to four points here and to one below.
  for (int l = 0; l <= degV; ++l) {
    for (int c = 0; c < 4; ++c) temp[4 * l + c] = 0;
    for (int k = 0; k <= degU; ++k) {
      const Vec4 &p = P(su - degU + k, sv - degV + l);
      for (int c = 0; c < 4; ++c) temp[4 * l + c] += Nu[k] * p(c);
    }
  }
  HPoint<3> S;
  for (int c = 0; c < 4; ++c) S(c) = 0;
  for (int l = 0; l <= degV; ++l)
    for (int c = 0; c < 4; ++c) S(c) += Nv[l] * temp[4 * l + c];
  return S;
}

// Divides by the weight, so the homogeneous point must not have weight zero.
Point<3> NurbsSurface::pointAt(double u, double v) const {
  const HPoint<3> S = (*this)(u, v);
  Point<3> p;
  for (int c = 0; c < 3; ++c) p(c) = S(c) / S(3);
  return p;
}

// SKL(k, l) receives the k-th derivative along u and the l-th along v of the homogeneous surface.
// Only entries with k + l ≤ d are computed; callers must not rely on the others.
void NurbsSurface::deriveAtH(double u, double v, int d, GeneralMatrix<Vec4> &SKL) const {
  if (d < 0) throw std::runtime_error("(NurbsSurface::deriveAtH): negative order of derivative");
  SKL.resize(d + 1, d + 1);
  // The basis derivatives stop at the degree; higher orders of a polynomial piece vanish and are
  // set to zero directly below.
  const int du = std::min(d, degU), dv = std::min(d, degV);
  for (int k = degU + 1; k <= d; ++k)
    for (int l = 0; l <= d - k; ++l) SKL(k, l) = Vec4();
  for (int l = degV + 1; l <= d; ++l)
    for (int k = 0; k <= d - l; ++k) SKL(k, l) = Vec4();
  const int su = findSpanU(u), sv = findSpanV(v);
  const std::size_t w = std::max(nurbs_detail::dersWork(degU), nurbs_detail::dersWork(degV));
  const std::size_t nuSize = static_cast<std::size_t>(du + 1) * (degU + 1);
  const std::size_t nvSize = static_cast<std::size_t>(dv + 1) * (degV + 1);
  nurbs_detail::WorkBuffer work(w + nuSize + nvSize + 4 * static_cast<std::size_t>(degV + 1));
  double *Nu = work.get() + w, *Nv = Nu + nuSize, *temp = Nv + nvSize;
  nurbs_detail::dersBasisFuns(du, u, su, degU, U.begin(), Nu, work.get());
  nurbs_detail::dersBasisFuns(dv, v, sv, degV, V.begin(), Nv, work.get());
  // For each order k the sum along u is formed once and reused for every l. With d = 2 on a
  // bicubic surface, k = 0 serves l = 0, 1, 2, k = 1 serves l = 0, 1 and k = 2 serves l = 0.
  for (int k = 0; k <= du; ++k) {
    for (int s = 0; s <= degV; ++s) {
      for (int c = 0; c < 4; ++c) temp[4 * s + c] = 0;
      for (int r = 0; r <= degU; ++r) {
        const Vec4 &p = P(su - degU + r, sv - degV + s);
        for (int c = 0; c < 4; ++c) temp[4 * s + c] += Nu[k * (degU + 1) + r] * p(c);
      }
    }
    for (int l = 0; l <= std::min(d - k, dv); ++l) {
      Vec4 &out = SKL(k, l);
      for (int c = 0; c < 4; ++c) out(c) = 0;
      for (int s = 0; s <= degV; ++s)
        for (int c = 0; c < 4; ++c) out(c) += Nv[l * (degV + 1) + s] * temp[4 * s + c];
    }
  }
}

// Applies the quotient rule to the homogeneous derivatives. If a coordinate has A = 4, w = 2, A_u
// = 6 and w_u = 1, then S = 2 and S_u = (6 − 1 · 2) / 2 = 2. The weight at the point must not be
// zero.
void NurbsSurface::deriveAt(double u, double v, int d, GeneralMatrix<Vec3> &SKL) const {
  SKL.resize(d + 1, d + 1);
  GeneralMatrix<Vec4> H;
  deriveAtH(u, v, d, H);
  MatV Bin(d + 1, d + 1);
  binomialCoef(Bin);
  auto w = [&](int k, int l) { return H(k, l)(3); };
  // Ascending k and l matter: each entry subtracts multiples of lower-order entries of SKL, which
  // must be finished by then.
  for (int k = 0; k <= d; ++k)
    for (int l = 0; l <= d - k; ++l) {
      Vec3 x;
      for (int c = 0; c < 3; ++c) x(c) = H(k, l)(c);
      for (int j = 1; j <= l; ++j)
        for (int c = 0; c < 3; ++c) x(c) -= Bin(l, j) * w(0, j) * SKL(k, l - j)(c);
      // Removes the terms with derivatives of the weight along u; y gathers the mixed ones, where
      // the weight is also derived along v, and starts from zero.
      for (int i = 1; i <= k; ++i) {
        for (int c = 0; c < 3; ++c) x(c) -= Bin(k, i) * w(i, 0) * SKL(k - i, l)(c);
        Vec3 y;
        for (int j = 1; j <= l; ++j)
          for (int c = 0; c < 3; ++c) y(c) += Bin(l, j) * w(i, j) * SKL(k - i, l - j)(c);
        for (int c = 0; c < 3; ++c) x(c) -= Bin(k, i) * y(c);
      }
      for (int c = 0; c < 3; ++c) SKL(k, l)(c) = x(c) / w(0, 0);
    }
}

// Cross product of the u derivative and the v derivative, in that order, and not normalised. It is
// zero where the two are parallel or one of them vanishes.
Vec3 NurbsSurface::normal(double u, double v) const {
  GeneralMatrix<Vec3> SKL;
  deriveAt(u, v, 1, SKL);
  const Vec3 &a = SKL(1, 0), &b = SKL(0, 1);
  Vec3 n;
  n(0) = a(1) * b(2) - a(2) * b(1);
  n(1) = a(2) * b(0) - b(2) * a(0);
  n(2) = b(1) * a(0) - a(1) * b(0);
  return n;
}

// Builds Pascal's triangle row by row: Bin(r, k) is r over k, so row 4 starts 1, 4, 6, 4, 1. The
// zeros right of the diagonal are needed, since each diagonal entry adds the one above it.
void binomialCoef(MatV &Bin) {
  const int rows = Bin.rows(), cols = Bin.cols();
  if (rows == 0 || cols == 0) return;
  Bin(0, 0) = 1;
  for (int k = 1; k < cols; ++k) Bin(0, k) = 0;
  for (int r = 1; r < rows; ++r) {
    Bin(r, 0) = 1;
    for (int k = 1; k < cols; ++k) Bin(r, k) = k <= r ? Bin(r - 1, k - 1) + Bin(r - 1, k) : 0;
  }
}

namespace {

// Covers all components of the vectors, so for homogeneous points a difference in weight adds to
// the distance.
template <class T>
double dist(const T &a, const T &b) {
  double s = 0;
  for (int c = 0; c < a.size(); ++c) s += (a(c) - b(c)) * (a(c) - b(c));
  return std::sqrt(s);
}

// Chord-length parameters of an open grid along u (alongU) or v, averaged over the lines
// of the other direction; 0 when every line has no length.
template <class T>
int openParams(const GeneralMatrix<T> &Q, VecV &k, bool alongU) {
  const int n = alongU ? Q.rows() : Q.cols(), lines = alongU ? Q.cols() : Q.rows();
  auto at = [&](int along, int line) -> const T & { return alongU ? Q(along, line) : Q(line, along); };
  std::vector<double> cds(std::max(n, 1), 0.0);
  // The loop below accumulates into k, so it has to start from zeros.
  k.resize(n);
  int num = lines;
  for (int line = 0; line < lines; ++line) {
    double total = 0;
    for (int i = 1; i < n; ++i) total += cds[i] = dist(at(i, line), at(i - 1, line));
    // Written as a negated comparison so that a NaN length is skipped like a zero one; num then
    // counts only the lines that contribute to the mean.
    if (n < 2 || !(total > 0)) {
      --num;
      continue;
    }
    double s = 0;
    for (int i = 1; i < n; ++i) {
      s += cds[i];
      k(i) += s / total;
    }
  }
  if (num == 0) return 0;
  // Two lines with x = 0, 1, 4 and x = 0, 3, 4 contribute 0.25 and 0.75, so the middle parameter
  // becomes 0.5. The last parameter is set to 1 without rounding.
  for (int i = 1; i < n - 1; ++i) k(i) /= num;
  k(n - 1) = 1;
  return 1;
}

} // namespace

int surfMeshParams(const GeneralMatrix<Vec3> &Q, VecV &uk, VecV &vk) {
  // Gives vk its length even when the u direction fails and the function returns early.
  vk.resize(Q.cols());
  if (!openParams(Q, uk, true)) return 0;
  return openParams(Q, vk, false);
}

int surfMeshParamsH(const GeneralMatrix<Vec4> &Q, VecV &uk, VecV &vk) {
  vk.resize(Q.cols());
  if (!openParams(Q, uk, true)) return 0;
  return openParams(Q, vk, false);
}

// Q holds the n distinct rows only. uk gets n + deg entries: one period reaches 1 at uk(n), and
// the rest continue past it. Four rows at the corners of a square with degree 2 give 0, 0.25, 0.5,
// 0.75, 1, 1.25.
int surfMeshParamsClosedU(const GeneralMatrix<Vec3> &Q, VecV &uk, VecV &vk, int deg) {
  const int n = Q.rows(), m = Q.cols();
  if (deg < 0 || deg > n) throw std::runtime_error("(surfMeshParamsClosedU): the degree does not fit the grid");
  std::vector<double> cds(n + deg, 0.0);
  uk.resize(n + deg);
  vk.resize(m);
  int num = m;
  for (int j = 0; j < m; ++j) {
    for (int k = 1; k < n; ++k) cds.at(k) = dist(Q(k, j), Q(k - 1, j));
    // The chord from the last row back to the first closes the loop; the following entries repeat
    // the first chords for the wrapped parameters. deg ≤ n keeps the row index s inside the grid.
    cds.at(n) = dist(Q(0, j), Q(n - 1, j));
    for (int s = 1; s < deg; ++s) cds.at(n + s) = dist(Q(s, j), Q(s - 1, j));
    double total = 0;
    for (int k = 1; k <= n; ++k) total += cds[k];
    if (!(total > 0)) {
      --num;
      continue;
    }
    double s = 0;
    for (int k = 1; k < n + deg; ++k) {
      s += cds[k];
      uk(k) += s / total;
    }
  }
  if (num == 0) return 0;
  for (int k = 1; k < n + deg; ++k) uk(k) /= num;
  return openParams(Q, vk, false);
}

// Here the last deg rows of Q repeat the first ones, so the closing chord is already among the
// rows and uk has n entries, not n + deg.
int surfMeshParamsClosedUH(const GeneralMatrix<Vec4> &Q, VecV &uk, VecV &vk, int deg) {
  const int n = Q.rows(), m = Q.cols();
  if (deg < 0 || deg >= n) throw std::runtime_error("(surfMeshParamsClosedUH): the degree does not fit the grid");
  std::vector<double> cds(n, 0.0);
  uk.resize(n);
  vk.resize(m);
  int num = m;
  for (int j = 0; j < m; ++j) {
    for (int k = 1; k < n; ++k) cds[k] = dist(Q(k, j), Q(k - 1, j));
    double total = 0;
    // Only the chords of one period make up the total; the repeated ones would count twice and
    // shrink the parameters.
    for (int k = 1; k <= n - deg; ++k) total += cds[k];
    if (total == 0) {
      --num;
      continue;
    }
    double s = 0;
    for (int k = 1; k < n; ++k) {
      s += cds[k];
      uk(k) += s / total;
    }
  }
  if (num == 0) return 0;
  for (int k = 1; k < n; ++k) uk(k) /= num;
  return openParams(Q, vk, false);
}

namespace {

void gridSizeError(const char *what) {
  throw std::runtime_error(std::string("(NurbsCurve::globalInterpH: In the ") + what);
}

inline void copyPoint(const Vec3 &q, double *r) {
  for (int c = 0; c < 3; ++c) r[c] = q(c);
  r[3] = 1;
}
inline void copyPoint(const Vec4 &q, double *r) {
  for (int c = 0; c < 4; ++c) r[c] = q(c);
}

// One pass of a surface interpolation: every line of the grid Q (its columns when alongU, its
// rows otherwise; the first `points` entries of each) is interpolated by the curve, the first
// line by `first`, the later ones by `first` again or, when the factorisation is kept, by
// update; the first `outRows` control points of the curve become that line of P. Cartesian
// points get weight 1. Q may be P itself.
template <class T, class First>
void interpolateLines(const GeneralMatrix<T> &Q, GeneralMatrix<Vec4> &P, bool alongU, int points, int outRows,
                      NurbsCurve &curve, bool keep, First first) {
  const int lines = alongU ? Q.cols() : Q.rows();
  MatVx4 R(points);
  for (int line = 0; line < lines; ++line) {
    // The whole line is copied into R before any of it is written back, which is what lets Q and P
    // be the same grid.
    for (int k = 0; k < points; ++k) copyPoint(alongU ? Q(k, line) : Q(line, k), &R(k, 0));
    if (keep && line > 0)
      curve.update(R);
    else
      first(R);
    // For closed curves outRows exceeds points: the curve then supplies its wrapped control points
    // as well.
    for (int k = 0; k < outRows; ++k) {
      Vec4 &p = alongU ? P(k, line) : P(line, k);
      for (int c = 0; c < 4; ++c) p(c) = curve.getControlPoints()(k, c);
    }
  }
}

} // namespace

// The first pass turns each column of data into control points along u, the second turns each row
// of those into the final control points. A 10 × 8 grid takes 8 curves along u and 10 along v, but
// only two factorisations. The knots are clamped to 0 … 1, so uk and vk have to span that range.
void NurbsSurface::globalInterp(const GeneralMatrix<Vec3> &Q, const VecV &uk, const VecV &vk, int degU_, int degV_) {
  const int n = Q.rows(), m = Q.cols();
  if (uk.size() != n)
    gridSizeError("U direction, the length of lagrange parameters vectors is not equal to the number of the given "
                  "interpolated points!)");
  if (vk.size() != m)
    gridSizeError("V direction, the length of lagrange parameters vectors is not equal to the number of the given "
                  "interpolated points!)");
  resize(n, m, degU_, degV_);
  // One curve per direction, whose factorisation serves every line of that direction.
  knotAveraging(uk, degU, U);
  NurbsCurve curveU, curveV;
  interpolateLines(Q, P, true, n, n, curveU, true,
                   [&](const MatVx4 &R) { curveU.globalInterpH(R, uk, U, degU, true); });
  knotAveraging(vk, degV, V);
  interpolateLines(P, P, false, m, m, curveV, true,
                   [&](const MatVx4 &R) { curveV.globalInterpH(R, vk, V, degV, true); });
}

void NurbsSurface::globalInterp(const GeneralMatrix<Vec3> &Q, int degU_, int degV_) {
  VecV uk, vk;
  surfMeshParams(Q, uk, vk);
  globalInterp(Q, uk, vk, degU_, degV_);
}

// Q holds the distinct rows, while uk also covers the degU wrapped ones. A degU below 2 is refused
// by knotAveragingClosed.
void NurbsSurface::globalInterpClosedU(const GeneralMatrix<Vec3> &Q, const VecV &uk, const VecV &vk, int degU_,
                                       int degV_) {
  const int n = Q.rows(), m = Q.cols();
  if (uk.size() != n + degU_)
    gridSizeError("U direction, the length of lagrange parameters vectors is not equal to the number of the given "
                  "interpolated points plus degU!)");
  if (vk.size() != m)
    gridSizeError("V direction, the length of lagrange parameters vectors is not equal to the number of the given "
                  "interpolated points!)");
  resize(n + degU_, m, degU_, degV_);
  // Rows first (open along v), then the columns closed along u with their wrapped rows.
  knotAveraging(vk, degV, V);
  NurbsCurve curveU, curveV;
  // This pass fills only the first n rows of P; the last degU rows get their values when the
  // second pass writes n + degU control points per column.
  interpolateLines(Q, P, false, m, m, curveV, true,
                   [&](const MatVx4 &R) { curveV.globalInterpH(R, vk, V, degV, true); });
  knotAveragingClosed(uk, degU, U);
  interpolateLines(P, P, true, n, n + degU, curveU, true,
                   [&](const MatVx4 &R) { curveU.globalInterpClosedH(R, uk, U, degU, true); });
}

void NurbsSurface::globalInterpClosedU(const GeneralMatrix<Vec3> &Q, int degU_, int degV_) {
  VecV uk, vk;
  surfMeshParamsClosedU(Q, uk, vk, degU_);
  globalInterpClosedU(Q, uk, vk, degU_, degV_);
}

// Both passes run with keep off, so each line is factorised anew; the parameters and knots are
// still shared by all lines of a direction.
void NurbsSurface::globalInterpH(const GeneralMatrix<Vec4> &Q, int degU_, int degV_, Method method) {
  const int n = Q.rows(), m = Q.cols();
  resize(n, m, degU_, degV_);
  VecV uk(n), vk(m);
  if (method == NurbsCurve::chordLength) {
    surfMeshParamsH(Q, uk, vk);
    knotAveraging(uk, degU, U);
    knotAveraging(vk, degV, V);
  } else if (method == NurbsCurve::equallySpaced) {
    updateUVecs(0, 1, uk, degU, U);
    updateUVecs(0, 1, vk, degV, V);
  } else
    throw std::runtime_error("(NurbsCurve::globalInterpH: method unknown)");
  NurbsCurve curveU, curveV;
  interpolateLines(Q, P, true, n, n, curveU, false,
                   [&](const MatVx4 &R) { curveU.globalInterpH(R, uk, U, degU, false); });
  interpolateLines(P, P, false, m, m, curveV, false,
                   [&](const MatVx4 &R) { curveV.globalInterpH(R, vk, V, degV, false); });
}

void NurbsSurface::globalInterpClosedUH(const GeneralMatrix<Vec4> &Q, int degU_, int degV_, Method method) {
  const int n = Q.rows(), m = Q.cols();
  VecV uk, vk(m);
  NurbsCurve curveU, curveV;
  if (method == NurbsCurve::chordLength) {
    // Q carries the degU repeated rows.
    curveU.resize(n, degU_);
    curveV.resize(m, degV_);
    resize(n, m, degU_, degV_);
    uk.resize(n);
    surfMeshParamsClosedUH(Q, uk, vk, degU);
    knotAveragingClosed(uk, degU, U);
    knotAveraging(vk, degV, V);
  } else if (method == NurbsCurve::equallySpaced) {
    curveU.resize(n + degU_, degU_);
    curveV.resize(m, degV_);
    // Here Q holds distinct rows only, so P, uk and the knots are made degU_ longer for the
    // wrapped control points.
    resize(degU_ + n, m, degU_, degV_);
    uk.resize(n + degU);
    updateUVecsClosed(0, 1, uk, degU, U);
    updateUVecs(0, 1, vk, degV, V);
  } else
    throw std::runtime_error("(NurbsCurve::globalInterpH: method unknown)");
  interpolateLines(Q, P, false, m, m, curveV, false,
                   [&](const MatVx4 &R) { curveV.globalInterpH(R, vk, V, degV, false); });
  // In both cases uk.size() equals the number of rows of P, so the wrapped rows are written too.
  interpolateLines(P, P, true, n, uk.size(), curveU, false,
                   [&](const MatVx4 &R) { curveU.globalInterpClosedH(R, uk, U, degU, false); });
}

void NurbsSurface::globalInterpClosedUH(const GeneralMatrix<Vec4> &Q, const VecV &Uk, const VecV &Vk, const VecV &uk,
                                        const VecV &vk, int degU_, int degV_) {
  // n counts the distinct rows. Seven data rows with degU_ = 3 give n = 4 and call for 7
  // parameters and 11 knots along u.
  const int n = Q.rows() - degU_, m = Q.cols();
  if (n <= degU_ || uk.size() != n + degU_ || Uk.size() != n + 2 * degU_ + 1)
    gridSizeError("U direction, the data rows (with the degU repeated ones), the parameters and the knots do not "
                  "fit a closed interpolation!)");
  if (m <= degV_ || vk.size() != m || Vk.size() != m + degV_ + 1)
    gridSizeError("V direction, the data columns, the parameters and the knots do not fit an interpolation!)");
  resize(n + degU_, m, degU_, degV_);
  U = Uk;
  V = Vk;
  // Rows first (open along v), then the columns closed along u; each direction keeps its
  // factorisation for every further line and for updateClosedUH.
  interpolateLines(Q, P, false, m, m, keptV, true,
                   [&](const MatVx4 &R) { keptV.globalInterpH(R, vk, V, degV, true); });
  // Only the first n rows are read; the control points that the first pass made from the repeated
  // rows are overwritten by the wrapped ones.
  interpolateLines(P, P, true, n, n + degU, keptU, true,
                   [&](const MatVx4 &R) { keptU.globalInterpClosedH(R, uk, U, degU, true); });
  // Reached only after both passes have succeeded.
  kept = true;
}

// Takes new points for the same parameters and knots. Q must again carry the degU repeated rows,
// and the order of passes must match the interpolation, because each kept curve holds the
// factorisation of one direction.
void NurbsSurface::updateClosedUH(const GeneralMatrix<Vec4> &Q) {
  const int n = P.rows() - degU, m = P.cols();
  if (!kept || Q.rows() != n + degU || Q.cols() != m)
    throw std::runtime_error("(NurbsSurface::updateClosedUH): no kept interpolation of this size");
  // keep is false, yet nothing is factorised: the callable itself is update, so even the first
  // line uses the kept factors.
  interpolateLines(Q, P, false, m, m, keptV, false, [&](const MatVx4 &R) { keptV.update(R); });
  interpolateLines(P, P, true, n, n + degU, keptU, false, [&](const MatVx4 &R) { keptU.update(R); });
}

} // namespace Jorvak
