/*
 * Evaluates NURBS curves and their derivatives from control points in homogeneous coordinates. An
 * evaluation first finds the knot span that holds the parameter, then computes the deg + 1 basis
 * functions that are nonzero there, and finally sums the matching control points. The numerical
 * kernels in nurbs_detail work on raw arrays and scratch memory from the caller; the outer
 * functions and the class supply both. Results stay homogeneous until project() or the quotient
 * rule in firstDn() turns them into ordinary points and tangents.
 */
#include "kernel/numerics/nurbs_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "kernel/numerics/nurbs_work.h"

using namespace talvix;

namespace Jorvak {

namespace nurbs_detail {

// Checks the whole vector: the count, finite values and ascending order. Four control points of
// degree 3 need 8 knots. Equal neighbours are accepted, since repeated knots are how a curve is
// clamped at its ends.
void checkKnots(const double *U, int knots, int n, int deg, const char *who) {
  if (deg < 0 || n <= deg || knots != n + deg + 1) {
    std::ostringstream msg;
    msg << "(" << who << "): " << knots << " knots do not fit " << n << " control points of degree " << deg
        << " (expected " << n + deg + 1 << " knots and more control points than the degree)";
    throw std::runtime_error(msg.str());
  }
  for (int i = 0; i < knots; ++i) {
    // Tested before the order, because a comparison with a NaN is false and would let it pass as
    // sorted.
    if (!std::isfinite(U[i])) {
      std::ostringstream msg;
      msg << "(" << who << "): knot " << i << " is not a finite number";
      throw std::runtime_error(msg.str());
    }
    if (i > 0 && U[i] < U[i - 1]) {
      std::ostringstream msg;
      msg << "(" << who << "): knot vector not sorted: knot " << i << " (" << U[i] << ") is smaller than knot "
          << i - 1 << " (" << U[i - 1] << ")";
      throw std::runtime_error(msg.str());
    }
  }
}

// Returns the index i, from deg to n - 1, with U[i] <= u < U[i + 1]. For n = 5, deg = 2 and knots
// 0 0 0 1 2 3 3 3, u = 2.5 first tries mid = 3, moves low up to 3 and returns 4. Only the number
// of knots is checked here, not their order.
int findSpan(double u, int n, int deg, const double *U, int knots, bool endSpans) {
  if (deg < 0 || n <= deg || knots != n + deg + 1) {
    std::ostringstream msg;
    msg << "(NurbsCurve::findSpan): " << knots << " knots do not fit " << n << " control points of degree "
        << deg;
    throw std::runtime_error(msg.str());
  }
  // A NaN fails every comparison below and would otherwise end in the message about unsorted
  // knots.
  if (std::isnan(u)) throw std::runtime_error("(NurbsCurve::findSpan): the parameter is not a number");
  // With endSpans, a parameter beyond either end gets the end span and no range error, so the
  // caller can extend the end polynomials.
  if (endSpans) {
    if (u >= U[n]) return n - 1;
    if (u <= U[deg]) return deg;
  }
  // A parameter a rounding outside the knots (an end reached by arithmetic on the parameters)
  // is the end itself.
  const double rounding = 64 * std::numeric_limits<double>::epsilon() *
                          std::max({U[knots - 1] - U[0], std::fabs(U[0]), std::fabs(U[knots - 1])});
  // For knots from 0 to 1 the margin is 64 · 2.2e-16, about 1.4e-14. Only the span is chosen as
  // for the end; the parameter itself is not clamped.
  if (u < U[0] && u >= U[0] - rounding) return deg;
  if (u > U[knots - 1] && u <= U[knots - 1] + rounding) return n - 1;
  if (u < U[0] || u > U[knots - 1]) {
    std::ostringstream msg;
    // Seventeen digits keep a parameter just outside the range distinguishable from the end knot
    // in the message.
    msg.precision(17);
    msg << "(NurbsCurve::findSpan): parameter " << u << " outside the knot range [" << U[0] << ", "
        << U[knots - 1] << "]";
    throw std::runtime_error(msg.str());
  }
  // Spans are half open, so u = U[n] would fall outside the last one; it is assigned to n - 1 to
  // make the end of the curve evaluable.
  if (u >= U[n]) return n - 1;
  if (u <= U[deg]) return deg;
  // Bisection over sorted knots needs about log2(n) steps; a knot vector that is not sorted
  // may never meet the condition, so the steps are counted.
  int low = 0, high = n + 1, mid = (low + high) / 2;
  for (int step = 0; step <= knots; ++step) {
    if (U[mid] <= u && u < U[mid + 1]) return mid;
    if (u < U[mid])
      high = mid;
    else
      low = mid;
    mid = (low + high) / 2;
  }
  throw std::runtime_error("(NurbsCurve::findSpan): knot vector not sorted: no knot span holds the parameter");
}

// Raises the degree one at a time inside N; saved carries the share of each old value that belongs
// to the next function. With knots 0 0 0 1 1 1, degree 2, span 2 and u = 0.5, N goes from 1 to
// (0.5, 0.5) to (0.25, 0.5, 0.25). The values sum to 1. The array work needs 2·(deg + 1) entries.
void basisFuns(double u, int span, int deg, const double *U, double *N, double *work) {
  double *left = work, *right = work + deg + 1;
  std::fill(work, work + 2 * (deg + 1), 0.0);
  std::fill(N, N + deg + 1, 0.0);
  N[0] = 1;
  for (int j = 1; j <= deg; ++j) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      // The denominator is a knot difference that covers the interval from U[span] to U[span + 1],
      // so it is positive as long as that span is not empty.
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

// Writes n + 1 rows of deg + 1 values to ders, row k holding the k-th derivatives. The table ndu
// keeps basis values on and above its diagonal, with column j for degree j, and knot differences
// below it; the derivative formula needs both.
void dersBasisFuns(int n, double u, int span, int deg, const double *U, double *ders, double *work) {
  const int p1 = deg + 1;
  double *ndu = work;               // p1 × p1, row-major
  double *a = ndu + p1 * p1;        // two rows of p1
  double *left = a + 2 * p1, *right = left + p1;
  // The size is the sum of the parts carved out above: p1·p1 for ndu, 2·p1 for a and 2·p1 for left
  // and right, which gives p1·(deg + 5).
  std::fill(work, work + p1 * (deg + 5), 0.0);
  // Clearing all rows is what makes the orders above the degree come out as zero, because the
  // loops below do not reach them.
  std::fill(ders, ders + (n + 1) * p1, 0.0);
  auto NDU = [&](int i, int j) -> double & { return ndu[i * p1 + j]; };
  auto A = [&](int i, int j) -> double & { return a[i * p1 + j]; };
  NDU(0, 0) = 1;
  for (int j = 1; j <= deg; ++j) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      NDU(j, r) = right[r + 1] + left[j - r];
      const double temp = NDU(r, j - 1) / NDU(j, r);
      NDU(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    NDU(j, j) = saved;
  }
  for (int j = deg; j >= 0; --j) ders[j] = NDU(j, deg);
  // Orders above the degree vanish; the loops run to the degree at most.
  const int nn = std::min(n, deg);
  // For each function r, the coefficients of order k follow from those of order k - 1. Two rows of
  // a are enough, with s1 the previous order and s2 the current one, swapped after each order.
  for (int r = 0; r <= deg; ++r) {
    int s1 = 0, s2 = 1;
    A(0, 0) = 1;
    for (int k = 1; k <= nn; ++k) {
      double d = 0;
      const int rk = r - k, pk = deg - k;
      if (r >= k) {
        A(s2, 0) = A(s1, 0) / NDU(pk + 1, rk);
        d = A(s2, 0) * NDU(rk, pk);
      }
      // The bounds j1 and j2 keep rk + j inside the basis functions that exist at degree pk. For
      // deg = 3, r = 0 and k = 2 they are 2 and 1, so the loop is empty and only the closing term
      // contributes.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : deg - r;
      for (int j = j1; j <= j2; ++j) {
        A(s2, j) = (A(s1, j) - A(s1, j - 1)) / NDU(pk + 1, rk + j);
        d += A(s2, j) * NDU(rk + j, pk);
      }
      if (r <= pk) {
        A(s2, k) = -A(s1, k - 1) / NDU(pk + 1, r);
        d += A(s2, k) * NDU(r, pk);
      }
      ders[k * p1 + r] = d;
      std::swap(s1, s2);
    }
  }
  // Supplies the factor deg·(deg - 1)···(deg - k + 1) left out above. For degree 3 the orders 1, 2
  // and 3 are multiplied by 3, 6 and 6.
  double f = deg;
  for (int k = 1; k <= nn; ++k) {
    for (int j = deg; j >= 0; --j) ders[k * p1 + j] *= f;
    f *= deg - k;
  }
}

} // namespace nurbs_detail

void basisFuns(double u, int span, int deg, const VecV &U, VecV &N) {
  if (N.size() != deg + 1) N.resize(deg + 1);
  nurbs_detail::WorkBuffer work(nurbs_detail::basisWork(deg));
  nurbs_detail::basisFuns(u, span, deg, U.begin(), N.begin(), work.get());
}

void dersBasisFuns(int n, double u, int span, int deg, const VecV &U, Mat &ders) {
  // One buffer serves both purposes: the scratch area comes first and the row-major result follows
  // it, to be copied into the matrix afterwards.
  nurbs_detail::WorkBuffer work(nurbs_detail::dersWork(deg) + static_cast<std::size_t>(n + 1) * (deg + 1));
  double *d = work.get() + nurbs_detail::dersWork(deg);
  nurbs_detail::dersBasisFuns(n, u, span, deg, U.begin(), d, work.get());
  ders.resize(n + 1, deg + 1);
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= deg; ++j) ders(k, j) = d[k * (deg + 1) + j];
}

NurbsCurve::NurbsCurve() = default;

NurbsCurve::~NurbsCurve() = default;

// The matrix library's assignment copies into storage of equal size; <<= takes the sizes.
NurbsCurve &NurbsCurve::operator=(const NurbsCurve &other) {
  if (this == &other) return *this;
  P <<= other.P;
  ipiv <<= other.ipiv;
  LU <<= other.LU;
  u <<= other.u;
  U <<= other.U;
  deg = other.deg;
  return *this;
}

// Sets the sizes that checkKnots() and findSpan() demand, n + deg + 1 knots for n control points;
// the caller still has to fill in the values.
void NurbsCurve::resize(int n, int deg_) {
  deg = deg_;
  P.resize(n);
  u.resize(n);
  U.resize(n + deg + 1);
}

// The evaluation methods do not call this check; they rely on findSpan(), which compares the
// counts only.
void NurbsCurve::checkKnotVector() const {
  nurbs_detail::checkKnots(U.begin(), U.size(), P.rows(), deg, "NurbsCurve");
}

int NurbsCurve::findSpan(double u_) const {
  return nurbs_detail::findSpan(u_, P.rows(), deg, U.begin(), U.size());
}

// The span must belong to u_. It selects control points span - deg to span, so degree 2 in span 3
// uses points 1, 2 and 3. The fourth component of the result is the weight, not yet divided out.
HPoint<3> NurbsCurve::hpointAt(double u_, int span) const {
  nurbs_detail::WorkBuffer work(nurbs_detail::basisWork(deg) + deg + 1);
  double *Nv = work.get() + nurbs_detail::basisWork(deg);
  nurbs_detail::basisFuns(u_, span, deg, U.begin(), Nv, work.get());
  HPoint<3> C;
  for (int c = 0; c < 4; ++c) C(c) = 0;
  for (int i = deg; i >= 0; --i)
    for (int c = 0; c < 4; ++c) C(c) += Nv[i] * P(span - deg + i, c);
  return C;
}

HPoint<3> NurbsCurve::operator()(double u_) const { return hpointAt(u_, findSpan(u_)); }

Point<3> NurbsCurve::pointAt(double u_) const { return project((*this)(u_)); }

HPoint<3> NurbsCurve::firstD(double u_) const { return firstD(u_, findSpan(u_)); }

// Evaluates the derivative as a curve of degree deg - 1, whose control points are scaled
// differences of neighbours. The same span and knots serve the lower degree. For degree 2 on knots
// 0 0 0 1 1 1 both factors are 2, and at u = 0.5 the result is P2 - P0.
HPoint<3> NurbsCurve::firstD(double u_, int span) const {
  if (deg < 1) throw std::runtime_error("(NurbsCurve::firstD): a curve of degree 0 has no first derivative");
  nurbs_detail::WorkBuffer work(nurbs_detail::basisWork(deg) + deg + 1);
  double *N = work.get() + nurbs_detail::basisWork(deg);
  nurbs_detail::basisFuns(u_, span, deg - 1, U.begin(), N, work.get());
  HPoint<3> D;
  for (int c = 0; c < 4; ++c) D(c) = 0;
  for (int i = deg - 1; i >= 0; --i) {
    const int k = span - deg + i;
    const double f = deg / (U(span + i + 1) - U(k + 1));
    for (int c = 0; c < 4; ++c) D(c) += N[i] * ((P(k + 1, c) - P(k, c)) * f);
  }
  return D;
}

Point<3> NurbsCurve::firstDn(double u_) const { return firstDn(u_, findSpan(u_)); }

Point<3> NurbsCurve::firstDn(double u_, int span) const {
  const HPoint<3> D = firstD(u_, span);
  const HPoint<3> C = hpointAt(u_, span);
  const Point<3> c = project(C);
  Point<3> r;
  // Quotient rule for a point divided by its weight: (D - w'·c) / w. With D = 10, w' = 1, c = 3
  // and w = 2 the component is 3.5. The weight at this parameter must not be zero.
  for (int k = 0; k < 3; ++k) r(k) = (D(k) - D(3) * c(k)) / C(3);
  return r;
}

// The cross product of tangent and a, in that order, so swapping them flips the sign. It is not
// normalised and becomes the zero vector when a is parallel to the tangent.
Point<3> NurbsCurve::normal(double u_, const Point<3> &a) const {
  const Point<3> t = firstDn(u_);
  Point<3> n;
  n(0) = t(1) * a(2) - t(2) * a(1);
  n(1) = t(2) * a(0) - a(2) * t(0);
  n(2) = a(1) * t(0) - t(1) * a(0);
  return n;
}

void NurbsCurve::deriveAtH(double u_, int d, MatVx4 &ders) const {
  if (d < 0) throw std::runtime_error("(NurbsCurve::deriveAtH): negative order of derivative");
  // Orders above the degree are not computed; their rows stay zero from the init below, which the
  // accumulating sum needs anyway.
  const int du = std::min(d, deg);
  if (ders.rows() != d + 1) ders.resize(d + 1);
  ders.init(0.0);
  const int span = findSpan(u_);
  const std::size_t dw = nurbs_detail::dersWork(deg);
  nurbs_detail::WorkBuffer work(dw + static_cast<std::size_t>(du + 1) * (deg + 1));
  double *nders = work.get() + dw;
  nurbs_detail::dersBasisFuns(du, u_, span, deg, U.begin(), nders, work.get());
  // The rows are derivatives of the homogeneous curve. For a curve with varying weight they still
  // need the quotient rule to become derivatives of the point.
  for (int k = du; k >= 0; --k)
    for (int j = deg; j >= 0; --j)
      for (int c = 0; c < 4; ++c) ders(k, c) += nders[k * (deg + 1) + j] * P(span - deg + j, c);
}

HPoint<3> NurbsCurve::derive(double u_, int d) const {
  MatVx4 ders;
  // Computes all orders up to d and keeps the last. A negative d is rejected in this call, before
  // the row is read.
  deriveAtH(u_, d, ders);
  HPoint<3> r;
  for (int c = 0; c < 4; ++c) r(c) = ders(d, c);
  return r;
}

} // namespace Jorvak
