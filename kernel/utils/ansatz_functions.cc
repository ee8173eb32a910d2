/*
 * Evaluates four families of ansatz functions on a length L, with xi = x / L running from 0 to 1:
 * harmonics, monomials, and quadratic and cubic B-splines. Each constructor fixes dimension from
 * n, and the base class then fills vectors and symmetric matrices by asking the family for one
 * function or one pair at a time. End values and integrals are closed forms, not quadrature, so a
 * change to a family's wi has to be carried into them by hand.
 */
#include "kernel/utils/ansatz_functions.h"
#include <cmath>
#include <cstdlib>

using talvix::SymMat;
using talvix::Vec;

// ---- Base: matrices and vectors from the per-function operations --------------------------

ansatz_function::~ansatz_function() = default;

// The integral of w_i w_j is symmetric in i and j, so only pairs with j <= i are computed.
SymMat ansatz_function::MatIntWWT() const {
  SymMat M(dimension, talvix::INIT, 0.0);
  for (int i = 0; i < dimension; ++i)
    for (int j = 0; j <= i; ++j)
      M(i, j) = Intwiwj(i, j);
  return M;
}

// The derivatives here are taken with respect to x, not xi, which is where the division by L in
// each Intwsiwsj comes from.
SymMat ansatz_function::MatIntWSWST() const {
  SymMat M(dimension, talvix::INIT, 0.0);
  for (int i = 0; i < dimension; ++i)
    for (int j = 0; j <= i; ++j)
      M(i, j) = Intwsiwsj(i, j);
  return M;
}

namespace {

template<class F> Vec vectorOf(int dimension, F f) {
  // Can start uninitialised because the loop writes every entry.
  Vec v(dimension, talvix::NONINIT);
  for (int i = 0; i < dimension; ++i)
    v(i) = f(i);
  return v;
}

}

Vec ansatz_function::VecW0() const { return vectorOf(dimension, [this](int i) { return wi0(i); }); }
Vec ansatz_function::VecWL() const { return vectorOf(dimension, [this](int i) { return wiL(i); }); }
Vec ansatz_function::VecIntW() const { return vectorOf(dimension, [this](int i) { return Intwi(i); }); }
Vec ansatz_function::VecW(double xi) const { return vectorOf(dimension, [this, xi](int i) { return wi(i, xi); }); }
Vec ansatz_function::VecWS(double xi) const { return vectorOf(dimension, [this, xi](int i) { return wis(i, xi); }); }

// ---- Harmonics: index 0 the constant, odd i sin(kπξ) with k = (i+1)/2, even i cos(kπξ)
// with k = i/2 ------------------------------------------------------------------------------

namespace {

int frequency(int i) { return (i + 1) / 2; } // integer division: odd i -> (i+1)/2, even i -> i/2

// The frequency of the sine (odd index) and of the cosine or constant (even index) of a
// pair of indices with an odd sum.
void sineAndCosine(int i, int j, double &a, double &b) {
  // For i = 4, j = 1 the sine is index 1 and the cosine index 4, giving a = 1 and b = 2.
  int sine = i % 2 ? i : j, cosine = i % 2 ? j : i;
  a = frequency(sine);
  b = frequency(cosine);
}

}

ansatz_function_harmonic::ansatz_function_harmonic(int n_, double L_) : ansatz_function(n_, L_) {
  // The constant, plus a sine and a cosine for each of the n frequencies.
  dimension = 2 * n + 1;
}

ansatz_function_harmonic::~ansatz_function_harmonic() = default;

double ansatz_function_harmonic::wi(int i, double xi) const {
  if (i == 0)
    return 1;
  double k = frequency(i);
  return i % 2 ? std::sin(k * M_PI * xi) : std::cos(k * M_PI * xi);
}

double ansatz_function_harmonic::wis(int i, double xi) const {
  if (i == 0)
    return 0;
  double k = frequency(i);
  return i % 2 ? k * M_PI * std::cos(k * M_PI * xi) : -k * M_PI * std::sin(k * M_PI * xi);
}

double ansatz_function_harmonic::wi0(int i) const { return i % 2 ? 0 : 1; }

// At xi = 1 the sines vanish and cos(kπ) is 1 for even k and -1 for odd k; with i = 2k these are
// the remainders 0 and 2.
double ansatz_function_harmonic::wiL(int i) const {
  if (i % 4 == 0)
    return 1;
  return i % 4 == 2 ? -1 : 0;
}

double ansatz_function_harmonic::Intwi(int i) const {
  if (i == 0)
    return L;
  // A sine integrates to L (1 - cos(kπ)) / (kπ), which is zero for even k; odd k means i = 1, 5, 9
  // and so on. Cosines integrate to zero.
  return i % 4 == 1 ? 2 * L / (frequency(i) * M_PI) : 0;
}

double ansatz_function_harmonic::Intwiwj(int i, int j) const {
  if (i == j)
    return i == 0 ? L : L / 2;
  // Two different sines or two different cosines are orthogonal. A sine and a cosine contribute
  // only when a + b is odd, and since i + j = 2(a + b) - 1 that is remainder 1. The test also
  // keeps a = b away from the division: i = 1, j = 2 has a = b = 1 but sum 3. For i = 1, j = 4 the
  // result is -2L / (3π).
  if ((i + j) % 4 == 1) {
    double a, b;
    sineAndCosine(i, j, a, b);
    return 2 * a * L / (M_PI * (a * a - b * b));
  }
  return 0;
}

double ansatz_function_harmonic::Intwsiwsj(int i, int j) const {
  // For i = j = 0 the frequency is 0, so the constant correctly yields 0.
  if (i == j) {
    double k = frequency(i);
    return k * k * M_PI * M_PI / (2 * L);
  }
  if (i <= 0 || j <= 0)
    return 0;
  if ((i + j) % 4 == 1) {
    double a, b;
    sineAndCosine(i, j, a, b);
    return 2 * a * b * b * M_PI / (L * (a * a - b * b));
  }
  return 0;
}

// ---- Monomials ξ^i ------------------------------------------------------------------------

ansatz_function_polynom::ansatz_function_polynom(int n_, double L_) : ansatz_function(n_, L_) { dimension = n + 1; }

ansatz_function_polynom::~ansatz_function_polynom() = default;

double ansatz_function_polynom::wi(int i, double xi) const { return std::pow(xi, i); }
// Without the test, i = 0 would evaluate xi to the power -1, which is infinite at xi = 0.
double ansatz_function_polynom::wis(int i, double xi) const { return i == 0 ? 0 : i * std::pow(xi, i - 1); }
double ansatz_function_polynom::wi0(int i) const { return i == 0 ? 1 : 0; }
double ansatz_function_polynom::wiL(int) const { return 1; }
double ansatz_function_polynom::Intwi(int i) const { return L / (i + 1); }
double ansatz_function_polynom::Intwiwj(int i, int j) const { return L / (i + j + 1); }
// The zero test is more than a shortcut: i = 0, j = 1 would otherwise divide 0 by 0.
double ansatz_function_polynom::Intwsiwsj(int i, int j) const {
  return i == 0 || j == 0 ? 0 : static_cast<double>(i * j) / (L * (i + j - 1));
}

// ---- B-splines ----------------------------------------------------------------------------

namespace {

// The polynomial piece of a uniform B-spline with `pieces` pieces on [0, pieces] that holds
// the local coordinate t (a knot belongs to the piece on its right); -1 outside.
int splinePiece(double t, int pieces) {
  if (t < 0)
    return -1;
  for (int k = 0; k < pieces; ++k)
    if (t < k + 1)
      return k;
  return -1;
}

// Which boundary pattern a pair (i, j) of a B-spline set with last index e follows: the
// same index k places from the start or from the end (diagonal), or a pair of indices at
// distances k and l from the same end (off-diagonal).
bool atEnds(int i, int j, int e, int k, int l) {
  return (i == k && j == l) || (i == l && j == k) || (i == e - k && j == e - l) || (i == e - l && j == e - k);
}

}

ansatz_function_BSplineOrd3::ansatz_function_BSplineOrd3(int n_, double L_) : ansatz_function(n_, L_) {
  // Function i spans three intervals of width h = L / n, from (i - 2)h to (i + 1)h; indices 0 to n
  // + 1 are those that overlap the length.
  dimension = n + 2;
}

ansatz_function_BSplineOrd3::~ansatz_function_BSplineOrd3() = default;

// With n = 4, xi = 0.5 and i = 2, t is 2, which selects piece 2 and gives 0.5.
double ansatz_function_BSplineOrd3::wi(int i, double xi) const {
  double t = n * xi - (i - 2);
  switch (splinePiece(t, 3)) {
    case 0: return t * t / 2;
    case 1: return -t * t + 3 * t - 1.5;
    case 2: return (3 - t) * (3 - t) / 2;
    default: return 0;
  }
}

double ansatz_function_BSplineOrd3::wis(int i, double xi) const {
  double t = n * xi - (i - 2);
  switch (splinePiece(t, 3)) {
    case 0: return t;
    case 1: return 3 - 2 * t;
    case 2: return t - 3;
    default: return 0;
  }
}

double ansatz_function_BSplineOrd3::wi0(int i) const { return i == 0 || i == 1 ? 0.5 : 0; }
double ansatz_function_BSplineOrd3::wiL(int i) const { return i == dimension - 1 || i == dimension - 2 ? 0.5 : 0; }

// The three pieces integrate to h/6, 2h/3 and h/6. Index 0 keeps only its last piece and index 1
// its last two, mirrored at the far end. This assumes a spline is cut by one end only, so n >= 2.
double ansatz_function_BSplineOrd3::Intwi(int i) const {
  double h = L / n;
  if (i == 0 || i == dimension - 1)
    return h / 6;
  if (i == 1 || i == dimension - 2)
    return 5 * h / 6;
  return h;
}

// The end cases must be tested first, since they would also match an interior distance. The
// splines sum to 1, so each row must add up to Intwi: for i = 0, 1/20 + 13/120 + 1/120 = 1/6.
double ansatz_function_BSplineOrd3::Intwiwj(int i, int j) const {
  const double h = L / n;
  const int e = dimension - 1;
  if (atEnds(i, j, e, 0, 0))
    return h / 20;
  if (atEnds(i, j, e, 1, 1))
    return h / 2;
  if (atEnds(i, j, e, 0, 1))
    return 13 * h / 120;
  switch (std::abs(i - j)) {
    case 0: return 11 * h / 20;
    case 1: return 13 * h / 60;
    case 2: return h / 120;
    default: return 0;
  }
}

// Here each row must add up to zero, because the derivative of a constant sum vanishes: for i = 0,
// 1/3 - 1/6 - 1/6.
double ansatz_function_BSplineOrd3::Intwsiwsj(int i, int j) const {
  const double k = n / L;
  const int e = dimension - 1;
  if (atEnds(i, j, e, 0, 0))
    return k / 3;
  if (atEnds(i, j, e, 1, 1))
    return 2 * k / 3;
  if (atEnds(i, j, e, 0, 1))
    return -k / 6;
  switch (std::abs(i - j)) {
    case 0: return k;
    case 1: return -k / 3;
    case 2: return -k / 6;
    default: return 0;
  }
}

ansatz_function_BSplineOrd4::ansatz_function_BSplineOrd4(int n_, double L_) : ansatz_function(n_, L_) {
  // Each cubic spline spans four intervals, so one more function than in the quadratic set reaches
  // into the length.
  dimension = n + 3;
}

ansatz_function_BSplineOrd4::~ansatz_function_BSplineOrd4() = default;

double ansatz_function_BSplineOrd4::wi(int i, double xi) const {
  double t = n * xi - (i - 3);
  switch (splinePiece(t, 4)) {
    case 0: return t * t * t / 6;
    case 1: return (-3 * t * t * t + 12 * t * t - 12 * t + 4) / 6;
    case 2: return (3 * t * t * t - 24 * t * t + 60 * t - 44) / 6;
    case 3: return (4 - t) * (4 - t) * (4 - t) / 6;
    default: return 0;
  }
}

double ansatz_function_BSplineOrd4::wis(int i, double xi) const {
  double t = n * xi - (i - 3);
  switch (splinePiece(t, 4)) {
    case 0: return t * t / 2;
    case 1: return -1.5 * t * t + 4 * t - 2;
    case 2: return 1.5 * t * t - 8 * t + 10;
    case 3: return -(4 - t) * (4 - t) / 2;
    default: return 0;
  }
}

// At xi = 0 the local coordinate is t = 3 - i, so indices 0, 1 and 2 sit on their inner knots 3, 2
// and 1.
double ansatz_function_BSplineOrd4::wi0(int i) const {
  if (i == 0 || i == 2)
    return 1.0 / 6;
  return i == 1 ? 2.0 / 3 : 0;
}

double ansatz_function_BSplineOrd4::wiL(int i) const {
  if (i == dimension - 1 || i == dimension - 3)
    return 1.0 / 6;
  return i == dimension - 2 ? 2.0 / 3 : 0;
}

// The pieces integrate to h/24, 11h/24, 11h/24 and h/24; indices 0, 1 and 2 lose three, two and
// one of them. Being cut by one end only requires n >= 3.
double ansatz_function_BSplineOrd4::Intwi(int i) const {
  const double h = L / n;
  if (i == 0 || i == dimension - 1)
    return h / 24;
  if (i == 1 || i == dimension - 2)
    return h / 2;
  if (i == 2 || i == dimension - 3)
    return 23 * h / 24;
  return h;
}

namespace {

// The closed forms of the cubic B-splines, in the order in which they are tried: the
// boundary pairs (k, l) from either end, then the interior by |i - j|. `scale` is h for
// the products and n/L for the products of the derivatives.
struct Ord4Rules {
  double boundary[6]; // (0,0), (1,1), (2,2), (0,1), (0,2), (1,2)
  double interior[4]; // |i - j| = 0, 1, 2, 3
};

// With e = 5, the pair (5, 4) matches the mirrored (0, 1) and takes boundary[3]; the pair (2, 3)
// matches no end pattern and takes interior[1].
double ord4Integral(const Ord4Rules &r, int i, int j, int e, double scale) {
  static const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int p = 0; p < 6; ++p)
    if (atEnds(i, j, e, pairs[p][0], pairs[p][1]))
      return r.boundary[p] * scale;
  int d = std::abs(i - j);
  return d <= 3 ? r.interior[d] * scale : 0;
}

// A changed entry can be checked by row sums against Intwi: for i = 0, 1/252 + 43/1680 + 1/84 +
// 1/5040 = 1/24.
const Ord4Rules ord4Products = {{1.0 / 252, 151.0 / 630, 599.0 / 1260, 43.0 / 1680, 1.0 / 84, 59.0 / 280},
                                {151.0 / 315, 397.0 / 1680, 1.0 / 42, 1.0 / 5040}};
// Rows add up to zero, as in the quadratic set: 1/20 + 7/120 - 1/10 - 1/120 = 0.
const Ord4Rules ord4DerivativeProducts = {{1.0 / 20, 1.0 / 3, 37.0 / 60, 7.0 / 120, -1.0 / 10, -11.0 / 60},
                                          {2.0 / 3, -1.0 / 8, -1.0 / 5, -1.0 / 120}};

}

double ansatz_function_BSplineOrd4::Intwiwj(int i, int j) const {
  return ord4Integral(ord4Products, i, j, dimension - 1, L / n);
}

double ansatz_function_BSplineOrd4::Intwsiwsj(int i, int j) const {
  return ord4Integral(ord4DerivativeProducts, i, j, dimension - 1, n / L);
}
