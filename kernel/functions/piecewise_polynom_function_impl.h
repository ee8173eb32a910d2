/*
 * Builds a piecewise polynomial from a table or from given coefficients and evaluates its value
 * and first two derivatives. The XML reader only stores data and the chosen methods; init at
 * preInit checks them, computes breaks and coefficients, and sets pieceCount and degree last.
 * Evaluation goes through Evaluator::row, which refuses to work until those two agree with the
 * coefficients. The three evaluators share the piece index, so a search by one moves the starting
 * point of the others, while each caches its own row. The caches do not notice new coefficients
 * and need a reset after a recalculation.
 */
#ifndef KERNEL_FUNCTIONS_PIECEWISE_POLYNOM_FUNCTION_IMPL_H
#define KERNEL_FUNCTIONS_PIECEWISE_POLYNOM_FUNCTION_IMPL_H

// The member definitions of PiecewisePolynomFunction (included by its header).

#include "kernel/functions/piecewise_polynom_function.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "matrix/linear_algebra.h"

namespace Jorvak {

namespace detail {
// The out-of-range texts of the three evaluators: prefix and label, upper and lower end.
struct PPRangeText {
  const char *upperPrefix, *upperLabel, *lowerPrefix, *lowerLabel;
};
// Indexed by the derivative order, so the entries must stay in the order value, first, second
// derivative.
constexpr PPRangeText ppRangeTexts[3] = {
    {"(PiecewisePolynomFunction::operator()): x out of range! x= ", ", upper bound= ",
     "(PiecewisePolynomFunction::operator()): x out of range! x= ", ", lower bound= "},
    {"(PiecewisePolynomFunction::diff1): x out of range! x= ", ", upper bound= ",
     "(PiecewisePolynomFunction::diff1): x out of range!   x= ", " lower bound= "},
    {"(PiecewisePolynomFunction::diff2): x out of range!   x= ", " upper bound= ",
     "(PiecewisePolynomFunction::diff2): x out of range!   x= ", " lower bound= "},
};
} // namespace detail

// Returns a reference to a member of an evaluator, which a later call may overwrite; a caller that
// keeps the row must copy it. Under linear extrapolation the order 1 evaluator calls itself, and
// order 0 calls itself and order 1, in each case at an end break.
template<class Ret, class Arg>
template<int order>
const talvix::VecV &PiecewisePolynomFunction<Ret(Arg)>::Evaluator<order>::row(double x) {
  PiecewisePolynomFunction &f = *parent;
  // Also catches the state after reset(), which empties the coefficients but leaves degree and
  // pieceCount as they were.
  if (f.degree < 0 || f.pieceCount < 1 || int(f.coefficients.size()) != f.degree + 1)
    f.throwError("(PiecewisePolynomFunction): evaluated before init computed the pp-form.");
  // NaN compares false with everything, so it would pass the range tests below and reach the piece
  // search.
  if (std::isnan(x))
    f.throwError("(PiecewisePolynomFunction): the argument is NaN.");
  const int P = f.pieceCount;
  const double b0 = f.breaks(0), bP = f.breaks(P);
  if (f.extrapolationMethod == error) {
    const auto &text = detail::ppRangeTexts[order];
    // The tolerance is absolute: an argument up to about 1e-13 outside is still accepted and
    // evaluated with the polynomial of the end piece.
    if (x - 1e-13 > bP)
      throw std::runtime_error(text.upperPrefix + talvix::toString(x) + text.upperLabel + talvix::toString(bP));
    if (b0 > x + 1e-13)
      throw std::runtime_error(text.lowerPrefix + talvix::toString(x) + text.lowerLabel + talvix::toString(b0));
  }
  else if (f.extrapolationMethod == linear && (b0 > x || x > bP)) {
    // The nearer end break. It is not outside the range itself, so the nested row(e) calls skip
    // this branch and do not recurse further.
    const double e = b0 > x ? b0 : bP;
    if constexpr (order == 1)
      return f.firstDerivativeEvaluator.row(e);
    else {
      const int m = f.coefficients[0].cols();
      // Kept apart from lastValue: nested calls write lastValue and lastArgument for e, and a
      // result for x stored there would be returned later for e.
      if (extrapolated.size() != m)
        extrapolated.resize(m, talvix::NONINIT);
      if constexpr (order == 0) {
        // Both references stay valid together because they point into different evaluators.
        const talvix::VecV &y0 = f.zerothDerivativeEvaluator.row(e);
        const talvix::VecV &y1 = f.firstDerivativeEvaluator.row(e);
        // With end value 4, end slope 2 and e = 3, x = 5 gives 2·(5 − 3) + 4 = 8.
        for (int i = 0; i < m; ++i)
          extrapolated(i) = y1(i) * (x - e) + y0(i);
      }
      else
        for (int i = 0; i < m; ++i)
          extrapolated(i) = 0;
      return extrapolated;
    }
  }
  // firstCall is needed because lastArgument starts at 0, which would otherwise look like a cached
  // evaluation at 0.
  if (!firstCall && std::fabs(x - lastArgument) < 2.220446049250313e-16)
    return lastValue;
  firstCall = false;

  // the piece: from the cached one, one piece per step
  int &k = f.pieceIndex;
  if (k < 0 || k >= P)
    k = 0;  // coefficients replaced by fewer pieces
  // Walks down to the first break not above x. For x below b_0 it ends at piece 0, whose
  // polynomial is then continued with a negative d.
  if (f.breaks(k) > x) {
    while (k > 0) {
      --k;
      if (f.breaks(k) <= x)
        break;
    }
  }
  else if (!(x <= f.breaks(k + 1))) {
    // Walks up until a break lies above x or k reaches P, and the step back gives the piece. With
    // breaks 0, 1, 2, 3 and k = 0, x = 2.5 runs k to 3 and ends at piece 2. At an inner break the
    // present piece is kept if it touches x, so the side used there depends on the previous
    // evaluation; this shows where a derivative jumps.
    while (k < P && f.breaks(k) <= x)
      ++k;
    --k;
  }

  // Horner on d = x − b_k
  const double d = x - f.breaks(k);
  const int n = f.degree;
  const auto &c = f.coefficients;
  const int m = c[0].cols();
  if (lastValue.size() != m)
    lastValue.resize(m, talvix::NONINIT);
  // Each component is evaluated separately with the same piece and distance d.
  for (int j = 0; j < m; ++j) {
    double v;
    if (n < order)
      v = 0;
    else if constexpr (order == 0) {
      // Coefficients 3, 2, 1 at d = 2 give 3, then 3·2 + 2 = 8, then 8·2 + 1 = 17.
      v = c[0](k, j);
      for (int i = 1; i <= n; ++i)
        v = v * d + c[i](k, j);
    }
    else if constexpr (order == 1) {
      // Horner on the differentiated polynomial, whose constant term drops out: the same
      // coefficients give 2·3 = 6, then 6·2 + 1·2 = 14.
      v = double(n) * c[0](k, j);
      for (int i = 1; i <= n - 1; ++i)
        v = v * d + double(n - i) * c[i](k, j);
    }
    else {
      // Each coefficient is multiplied by its power and by the power less one; the last two
      // coefficients drop out. The same example gives 2·3·1 = 6.
      v = (double(n) * c[0](k, j)) * double(n - 1);
      for (int i = 1; i <= n - 2; ++i)
        v = v * d + (double(n - i) * c[i](k, j)) * double(n - i - 1);
    }
    lastValue(j) = v;
  }
  lastArgument = x;
  return lastValue;
}

template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::initializeUsingXML(xercesc::DOMElement *element) {
  // The element part first: errors of the data at preInit then name the file and line.
  Function<Ret(Arg)>::initializeUsingXML(element);
  // method names are string literals of the flat model: the quotes are dropped
  auto methodText = [](xercesc::DOMElement *e) { return getUnquotedTextOrEmpty(e); };
  readTableChildren(element, x, y);
  if (xercesc::DOMElement *e = optionalChild(element, "interpolationMethod")) {
    const std::string m = methodText(e);
    // A text that matches none of the three names is not refused here but selects
    // breaksAndCoefficients; init then reports an error if no coefficients are given.
    interpolationMethod = m == "cSplinePeriodic"   ? cSplinePeriodic
                          : m == "cSplineNatural"  ? cSplineNatural
                          : m == "piecewiseLinear" ? piecewiseLinear
                                                   : breaksAndCoefficients;
  }
  // Given breaks take precedence over the table and over any interpolationMethod read above.
  if (xercesc::DOMElement *breaksElement = optionalChild(element, "breaks")) {
    setBreaks(readVector(element, "breaks"));
    // one coefficients element per result component: rows are pieces, columns powers
    std::vector<talvix::MatV> components;
    std::vector<xercesc::DOMElement *> componentElements;
    // Only the unbroken run of coefficients elements right after breaks is read; the first other
    // element ends it.
    for (xercesc::DOMElement *e = breaksElement->getNextElementSibling(); e; e = e->getNextElementSibling()) {
      if (Plexary::wrapElement(e)->getTagName() != jorvakNamespace % "coefficients")
        break;
      components.emplace_back();
      readMatrixText(e, components.back());
      requireFinite(e, components.back());
      componentElements.push_back(e);
      // The regrouping below indexes all components with the size of the first one.
      if (components.back().rows() != components[0].rows() || components.back().cols() != components[0].cols())
        throw Plexary::DOMEvalException("Every coefficients element needs " + talvix::toString(components[0].rows()) +
                                          " rows and " + talvix::toString(components[0].cols()) +
                                          " columns, as the first one.",
                                        e);
    }
    // Regroups from one matrix per component to one per power. Two components of 3 pieces and 4
    // powers become four 3 x 2 matrices; the first column becomes c[0], the highest power.
    std::vector<talvix::MatV> c;
    if (!components.empty())
      for (int k = 0; k < components[0].cols(); ++k) {
        c.emplace_back(components[0].rows(), int(components.size()), talvix::NONINIT);
        for (size_t h = 0; h < components.size(); ++h)
          for (int r = 0; r < components[0].rows(); ++r)
            c.back()(r, int(h)) = components[h](r, k);
      }
    setCoefficients(c);
    interpolationMethod = breaksAndCoefficients;
  }
  // Unlike the interpolation method, an unknown name is an error at once; a missing element keeps
  // the present setting.
  if (xercesc::DOMElement *e = optionalChild(element, "extrapolationMethod")) {
    const std::string m = methodText(e);
    if (m == "error")
      extrapolationMethod = error;
    else if (m == "continuePolynom")
      extrapolationMethod = continuePolynom;
    else if (m == "linear")
      extrapolationMethod = linear;
    else
      throw Plexary::DOMEvalException("Unknown extrapolationMethod.", e);
  }
}

template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::init(Element::InitStage stage, const InitConfigSet &config) {
  Function<Ret(Arg)>::init(stage, config);
  if (stage != Element::preInit)
    return;
  if (interpolationMethod == breaksAndCoefficients) {
    const int n = breaks.size();
    // Equal neighbours are allowed here, since removeZeroLengthPieces drops them below.
    for (int i = 1; i < n; ++i)
      if (breaks(i - 1) > breaks(i))
        this->throwError("Values of breaks must be monotonic increasing!");
    if (!coefficients.empty()) {
      // n breaks bound n − 1 pieces, so 4 breaks need 3 rows.
      if (coefficients[0].rows() != n - 1)
        this->throwError("Dimension missmatch in size of breaks and rows of coefficients!");
      for (size_t k = 1; k < coefficients.size(); ++k) {
        if (coefficients[k].rows() != coefficients[0].rows())
          this->throwError("Dimension missmatch in size of breaks and rows of coefficients!");
        if (coefficients[k].cols() != coefficients[0].cols())
          this->throwError("Dimension missmatch in columns of coefficients!");
      }
    }
    else
      // also what an unquoted interpolationMethod text selects
      this->throwError("(PiecewisePolynomFunction::init): the interpolation method breaksAndCoefficients needs "
                       "breaks and coefficients; none are given (is the interpolationMethod text quoted?)");
    // Must follow the size checks, because it reads every matrix by the piece index of the breaks.
    // On a repeated preInit it finds nothing left to remove.
    removeZeroLengthPieces();
  }
  else {
    if (x.size() != y.rows())
      this->throwError("Dimension missmatch in size of x");
    // Strict, because the spline formulas divide by the differences of x. The negated comparison
    // also rejects NaN.
    for (int i = 1; i < x.size(); ++i)
      if (!(x(i - 1) < x(i)))
        this->throwError("Values of x must be strictly monotonic increasing!");
    calculateSpline();
  }
  // Read only now, as the removal above may have reduced the number of rows; if all breaks were
  // equal, none is left.
  pieceCount = coefficients[0].rows();
  degree = int(coefficients.size()) - 1;
  if (pieceCount < 1)
    this->throwError("(PiecewisePolynomFunction::init): the pp-form has no piece.");
  // 0 stands for a result type without a fixed need here, for which one component is enough.
  constexpr int needed = detail::ppResultSize<Ret>();
  if (coefficients[0].cols() < std::max(needed, 1))
    this->throwError("(PiecewisePolynomFunction::init): the function has " + talvix::toString(coefficients[0].cols()) +
                     " components, its result needs " + talvix::toString(std::max(needed, 1)) + ".");
}

// Breaks 0, 1, 1, 2 become 0, 1, 2, and coefficient rows 0 and 2 survive. Breaks count as equal
// only if they match exactly.
template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::removeZeroLengthPieces() {
  const int n = breaks.size();
  int r = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (breaks(i) == breaks(i + 1))
      ++r;
  if (r == 0)
    return;
  talvix::VecV newBreaks(n - r, talvix::NONINIT);
  std::vector<talvix::MatV> newCoefficients;
  for (const auto &c : coefficients)
    newCoefficients.emplace_back(n - 1 - r, c.cols(), talvix::NONINIT);
  int row = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (breaks(i) == breaks(i + 1))
      continue;
    newBreaks(row) = breaks(i);
    for (size_t k = 0; k < coefficients.size(); ++k)
      for (int j = 0; j < coefficients[k].cols(); ++j)
        newCoefficients[k](row, j) = coefficients[k](i, j);
    ++row;
  }
  // The loop stores only the start of each kept piece, so the end of the last one is added here.
  newBreaks(row) = breaks(n - 1);
  breaks <<= newBreaks;
  coefficients = std::move(newCoefficients);
}

// Completes the cubics from cs, the quadratic coefficient at each of the N breaks. The cubic term
// makes it run linearly to the next break, and the linear term makes the piece meet the next
// point. For h = 2, y from 1 to 5 and cs from 0 to 3, d = 0.5 and b = 2 − 2 = 0, so the end value
// is 1 + 0.5·8 = 5.
template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::cubicCoefficients(const talvix::MatV &cs,
                                                          std::vector<talvix::MatV> &result) const {
  const int N = x.size(), m = y.cols();
  talvix::MatV a(N - 1, m, talvix::NONINIT), b(N - 1, m, talvix::NONINIT), c(N - 1, m, talvix::NONINIT),
      d(N - 1, m, talvix::NONINIT);
  for (int i = 0; i < N - 1; ++i) {
    const double h = x(i + 1) - x(i);
    for (int j = 0; j < m; ++j) {
      a(i, j) = y(i, j);
      c(i, j) = cs(i, j);
      d(i, j) = ((cs(i + 1, j) - cs(i, j)) / 3) / h;
      b(i, j) = (y(i + 1, j) - y(i, j)) / h - ((2 * cs(i, j) + cs(i + 1, j)) / 3) * h;
    }
  }
  // Highest power first, the order in which row() runs Horner.
  result = {d, c, b, a};
}

template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::calculateSplinePeriodic() {
  const int N = x.size(), m = y.cols();
  // With fewer points the wrapped entries of the matrix below would fall on columns already filled
  // in the same row.
  if (N < 4)
    this->throwError("(PiecewisePolynomFunction::calculateSplinePeriodic): number of datapoints does not match, must "
                     "be at least 4");
  // One distance over all components between the first and last point, which must agree for a
  // periodic function.
  double norm = 0;
  for (int j = 0; j < m; ++j)
    norm += (y(0, j) - y(N - 1, j)) * (y(0, j) - y(N - 1, j));
  if (std::sqrt(norm) > 1.4901161193847656e-08) {
    auto rowText = [&](int i) {
      std::string t = "[";
      for (int j = 0; j < m; ++j)
        t += (j ? ", " : "") + talvix::toString(y(i, j), 0);
      return t + "]";
    };
    this->throwError("(PiecewisePolynomFunction::calculateSplinePeriodic): f(0)= " + rowText(0) + "!=" +
                     rowText(N - 1) + " =f(end)");
  }
  auto h = [&](int i) { return x(i + 1) - x(i); };
  auto dy = [&](int i, int j) { return (y(i + 1, j) - y(i, j)) / h(i); };  // slope of piece i
  talvix::SqrMat C(N - 1, talvix::INIT, 0.0);
  talvix::Mat R(N - 1, m, talvix::INIT, 0.0);
  // Row i demands equal slopes on both sides of break i + 1. The unknowns are the quadratic
  // coefficients at breaks 0 to N − 2; the one at the last break equals that at break 0.
  for (int i = 0; i <= N - 4; ++i) {
    C(i, i) = h(i);
    C(i, i + 1) = 2 * (h(i + 1) + h(i));
    C(i, i + 2) = h(i + 1);
    for (int j = 0; j < m; ++j)
      R(i, j) = 3 * (dy(i + 1, j) - dy(i, j));
  }
  C(N - 3, N - 3) = h(N - 3);
  C(N - 3, N - 2) = 2 * (h(N - 2) + h(N - 3));
  // The neighbour to the right would be the last break, so its entry goes to column 0.
  C(N - 3, 0) = h(N - 2);
  // The last row joins the end of the last piece to the start of the first. For N = 4 and unit
  // spacing the rows are 1 4 1, 1 1 4 and 4 1 1.
  C(N - 2, 0) = 2 * (h(0) + h(N - 2));
  C(N - 2, 1) = h(0);
  C(N - 2, N - 2) = h(N - 2);
  for (int j = 0; j < m; ++j) {
    R(N - 3, j) = 3 * (dy(N - 2, j) - dy(N - 3, j));
    R(N - 2, j) = 3 * ((y(1, j) - y(0, j)) / h(0) - (y(0, j) - y(N - 2, j)) / h(N - 2));
  }
  const talvix::Mat c = talvix::slvLU(C, R);
  talvix::MatV cs(N, m, talvix::NONINIT);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < N - 1; ++i)
      cs(i, j) = c(i, j);
    // Repeats the first coefficient at the last break, which closes the period.
    cs(N - 1, j) = c(0, j);
  }
  std::vector<talvix::MatV> result;
  cubicCoefficients(cs, result);
  breaks <<= x;
  coefficients = std::move(result);
}

// Solves for the quadratic coefficients at the inner breaks only; those at both ends are 0, so the
// curvature vanishes there.
template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::calculateSplineNatural() {
  const int N = x.size(), m = y.cols();
  if (N <= 3)
    this->throwError("(PiecewisePolynomFunction::calculateSplineNatural): number of datapoints does not match, must "
                     "be greater 3");
  auto h = [&](int i) { return x(i + 1) - x(i); };
  // augmented matrix [C | R], row j for break j + 1
  const int n = N - 2;
  talvix::MatV A(n, n + m, talvix::INIT, 0.0);
  for (int j = 0; j < n; ++j) {
    if (j > 0)
      A(j, j - 1) = h(j);
    // All three cases are twice the sum of the two adjacent lengths; they differ only in how the
    // sum is formed and thus in rounding.
    A(j, j) = j == 0 ? 2 * h(0) + 2 * h(1) : j == n - 1 ? 2 * h(N - 3) + 2 * h(N - 2) : 2 * (h(j + 1) + h(j));
    if (j < n - 1)
      A(j, j + 1) = h(j + 1);
    for (int k = 0; k < m; ++k)
      A(j, n + k) = 3 * (y(j + 2, k) - y(j + 1, k)) / h(j + 1) - 3 * (y(j + 1, k) - y(j, k)) / h(j);
  }
  // Elimination without row exchange works because each diagonal entry exceeds the sum of its
  // neighbours for positive lengths. With N = 4 and unit spacing the factor is 1/4 and the second
  // pivot 3.75.
  for (int i = 1; i < n; ++i) {
    const double factor = A(i, i - 1) / A(i - 1, i - 1);
    for (int k = 0; k < n + m; ++k)
      A(i, k) = A(i, k) - A(i - 1, k) * factor;
  }
  // Rows 0 and N − 1 are never written afterwards and keep the end condition.
  talvix::MatV cs(N, m, talvix::INIT, 0.0);
  // Back substitution from the last row up; unknown l belongs to break l + 1, hence the shifted
  // row in cs.
  for (int i = n - 1; i >= 0; --i)
    for (int k = 0; k < m; ++k) {
      double s = A(i, n + k);
      for (int l = i + 1; l < n; ++l)
        s -= A(i, l) * cs(l + 1, k);
      cs(i + 1, k) = s / A(i, i);
    }
  std::vector<talvix::MatV> result;
  cubicCoefficients(cs, result);
  breaks <<= x;
  coefficients = std::move(result);
}

template<class Ret, class Arg>
void PiecewisePolynomFunction<Ret(Arg)>::calculatePLinear() {
  const int N = x.size(), m = y.cols();
  if (N < 2)
    this->throwError("(PiecewisePolynomFunction::calculatePLinear): piecewise linear interpolation needs at least 2 "
                     "points, there are " + talvix::toString(N) + ".");
  talvix::MatV slope(N - 1, m, talvix::NONINIT), ordinate(N - 1, m, talvix::NONINIT);
  for (int i = 0; i < N - 1; ++i)
    for (int j = 0; j < m; ++j) {
      // Points (1, 2) and (3, 8) give slope 3 and ordinate 2, so x = 2 yields 3·1 + 2 = 5.
      slope(i, j) = (y(i + 1, j) - y(i, j)) / (x(i + 1) - x(i));
      ordinate(i, j) = y(i, j);
    }
  breaks <<= x;
  // Two matrices make the degree 1, so row() returns 0 for the second derivative.
  coefficients = {slope, ordinate};
}

}

#endif
