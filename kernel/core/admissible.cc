/*
 * Checks numbers, vectors and matrices against admissible ranges and words the refusal when one
 * fails. The require functions throw a DOMEvalException located at an XML element, the read
 * functions parse an element's text and then apply such a check, and the Problem and setting
 * functions return the message instead, with an empty string meaning that the value passed. warnAt
 * logs its message and lets the caller go on. Tests on floating-point values are written so that
 * NaN is refused, a property to keep when changing a comparison.
 */
#include "kernel/core/admissible.h"
#include <algorithm>
#include <cmath>
#include "matrix/atom.h"
#include "matrix/to_string.h"

namespace Jorvak {

std::string admissibleText(double value) { return talvix::toString(value, 15); }

namespace {
// A null element is named "value", so a message still has a subject when there is no element to
// name.
std::string nameOf(const xercesc::DOMElement *e) {
  return e ? Plexary::wrapElement(e)->getTagName().second : std::string("value");
}
} // namespace

// This never returns normally, so callers need no return or else after it. The tag name is put in
// front: "radius" and "must be > 0, not -1" make one sentence.
void refuseAt(const xercesc::DOMElement *e, const std::string &what) {
  throw Plexary::DOMEvalException(nameOf(e) + " " + what, e);
}

// The test is negated on purpose: with NaN, value >= lower is false and the value is refused,
// whereas value < lower would let it through. Positive infinity passes.
void requireAtLeast(const xercesc::DOMElement *e, double value, double lower) {
  if (!(value >= lower)) refuseAt(e, "must be ≥ " + admissibleText(lower) + ", not " + admissibleText(value));
}

// Here words is the complete start of the sentence; no tag name or bound is added, only the
// refused value.
std::string atLeastProblem(double value, double lower, const std::string &words) {
  return value >= lower ? std::string() : words + ", not " + admissibleText(value);
}

// The exception is thrown directly, because refuseAt would put the tag name in front of a sentence
// that is already complete.
void requireAtLeast(const xercesc::DOMElement *e, double value, double lower, const std::string &words) {
  const std::string problem = atLeastProblem(value, lower, words);
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
}

std::string withinProblem(double value, double lower, double upper, const std::string &words) {
  return value >= lower && value <= upper ? std::string() : words + ", not " + admissibleText(value);
}

// The bound itself is refused, so a lower bound of 0 demands a strictly positive value.
void requireAbove(const xercesc::DOMElement *e, double value, double lower) {
  if (!(value > lower)) refuseAt(e, "must be > " + admissibleText(lower) + ", not " + admissibleText(value));
}

// Both ends are admissible, which the square brackets in the message show; requireStrictlyWithin
// excludes both and prints round ones.
void requireWithin(const xercesc::DOMElement *e, double value, double lower, double upper) {
  if (!(value >= lower && value <= upper))
    refuseAt(e, "must lie in [" + admissibleText(lower) + ", " + admissibleText(upper) + "], not " +
                  admissibleText(value));
}

void requireStrictlyWithin(const xercesc::DOMElement *e, double value, double lower, double upper) {
  if (!(value > lower && value < upper))
    refuseAt(e, "must lie in (" + admissibleText(lower) + ", " + admissibleText(upper) + "), not " +
                  admissibleText(value));
}

// Needed beside the one-sided range checks, which accept positive infinity.
void requireFinite(const xercesc::DOMElement *e, double value) {
  if (!std::isfinite(value)) refuseAt(e, "must be finite, not " + admissibleText(value));
}

// Stops at the first bad entry and counts from 1 in the message. An empty vector passes.
void requireFinite(const xercesc::DOMElement *e, const talvix::VecV &v) {
  for (int i = 0; i < v.size(); ++i)
    if (!std::isfinite(v(i)))
      refuseAt(e, "entry " + admissibleText(i + 1) + " must be finite, not " + admissibleText(v(i)));
}

// Scans row by row and reports the first bad entry. A matrix with one column is treated as a
// vector in the message, "entry 2" rather than "entry (2, 1)".
void requireFinite(const xercesc::DOMElement *e, const talvix::MatV &m) {
  for (int r = 0; r < m.rows(); ++r)
    for (int c = 0; c < m.cols(); ++c)
      if (!std::isfinite(m(r, c)))
        refuseAt(e, (m.cols() > 1 ? "entry (" + admissibleText(r + 1) + ", " + admissibleText(c + 1) + ")"
                                  : "entry " + admissibleText(r + 1)) +
                      " must be finite, not " + admissibleText(m(r, c)));
}

// The name is passed in rather than taken from an element, so the check also serves values that do
// not come from XML. The returned text already starts with it, which is why the requireFinite
// below throws it unchanged.
std::string finiteProblem(const std::string &name, const talvix::Vec3 &v) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(v(i))) return name + " entry " + admissibleText(i + 1) + " must be finite, not " + admissibleText(v(i));
  return {};
}

void requireFinite(const xercesc::DOMElement *e, const talvix::Vec3 &v) {
  const std::string problem = finiteProblem(nameOf(e), v);
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
}

std::string rotationProblem(const std::string &name, const talvix::SqrMat3 &A) {
  double largest = 0;  // of |RᵀR − I|; a NaN makes it NaN and fails the test below
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The dot product of columns i and j, less the matching entry of the identity.
      const double d = A(0, i) * A(0, j) + A(1, i) * A(1, j) + A(2, i) * A(2, j) - (i == j ? 1 : 0);
      // std::max(largest, NaN) would return largest and lose the NaN, so it is carried on
      // explicitly.
      largest = std::isnan(d) || std::isnan(largest) ? NAN : std::max(largest, std::fabs(d));
    }
  const double det = A(0, 0) * (A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1)) -
                     A(0, 1) * (A(1, 0) * A(2, 2) - A(1, 2) * A(2, 0)) +
                     A(0, 2) * (A(1, 0) * A(2, 1) - A(1, 1) * A(2, 0));
  if (largest <= rotationTolerance && std::fabs(det - 1) <= rotationTolerance) return {};
  return name + " must be a rotation (RᵀR = I and det = 1 within " + admissibleText(rotationTolerance) +
         "), not a matrix with max |RᵀR − I| = " + admissibleText(largest) + " and det = " + admissibleText(det);
}

void requireRotation(const xercesc::DOMElement *e, const talvix::SqrMat3 &A) {
  const std::string problem = rotationProblem(nameOf(e), A);
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
}

// Integers have no NaN, so the plain comparison is enough here.
void requireIntegerAtLeast(const xercesc::DOMElement *e, long value, long lower) {
  if (value < lower) refuseAt(e, "must be ≥ " + admissibleText(lower) + ", not " + admissibleText(value));
}

void requireIntegerWithin(const xercesc::DOMElement *e, long value, long lower, long upper) {
  if (value < lower || value > upper)
    refuseAt(e, "must lie in [" + admissibleText(lower) + ", " + admissibleText(upper) + "], not " +
                  admissibleText(value));
}

// The value is read as int and widened to long for the comparison with the bound.
int readIntegerAtLeast(const xercesc::DOMElement *e, long lower) {
  const int value = Plexary::wrapElement(e)->getText<int>();
  requireIntegerAtLeast(e, value, lower);
  return value;
}

int readIntegerWithin(const xercesc::DOMElement *e, long lower, long upper) {
  const int value = Plexary::wrapElement(e)->getText<int>();
  requireIntegerWithin(e, value, lower, upper);
  return value;
}

double readAtLeast(const xercesc::DOMElement *e, double lower) {
  const double value = Plexary::wrapElement(e)->getText<double>();
  requireAtLeast(e, value, lower);
  return value;
}

// The value is returned only once it has passed, so in an assignment such as radius = readAbove(r,
// 0) a refusal leaves the old value in place.
double readAbove(const xercesc::DOMElement *e, double lower) {
  const double value = Plexary::wrapElement(e)->getText<double>();
  requireAbove(e, value, lower);
  return value;
}

double readWithin(const xercesc::DOMElement *e, double lower, double upper) {
  const double value = Plexary::wrapElement(e)->getText<double>();
  requireWithin(e, value, lower, upper);
  return value;
}

namespace {
// The text in which must be empty or end with a space, as in "column 2 ", because it is joined
// directly to the message.
void requireOneDirection(const xercesc::DOMElement *e, double x, double y, double z, const std::string &which) {
  // The largest component, not the length: a tiny direction's squares would underflow to zero.
  const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
  // Finiteness is tested for each component, since std::max may skip a NaN. A component of 1e-200
  // still counts as non-zero, although its square would be 0.
  if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) || largest == 0)
    refuseAt(e, which + "must be a direction of finite, non-zero length, not [" + admissibleText(x) + "; " +
                  admissibleText(y) + "; " + admissibleText(z) + "]");
}
} // namespace

void requireDirection(const xercesc::DOMElement *e, const talvix::Vec3 &d) {
  requireOneDirection(e, d(0), d(1), d(2), "");
}

// Columns are counted from 1 in the message, and a single column is not numbered. A matrix without
// columns passes.
void requireDirections(const xercesc::DOMElement *e, const talvix::Mat3xV &d) {
  for (int c = 0; c < d.cols(); ++c)
    requireOneDirection(e, d(0, c), d(1, c), d(2, c), d.cols() > 1 ? "column " + admissibleText(c + 1) + " " : "");
}

void requireIndependentDirections(const xercesc::DOMElement *e, const talvix::Mat3xV &d) {
  // This must come first: it ensures that the scale s below is finite and not zero.
  requireDirections(e, d);
  const int n = d.cols();
  // The limit must be checked before the loop, because u has room for three directions only.
  if (n > 3) refuseAt(e, "must hold at most 3 directions, not " + admissibleText(n));
  // The Gram determinant of the normalised columns: 1 for orthogonal ones, the squared sine of
  // their angle for two, 0 for dependent ones.
  double u[3][3] = {};
  for (int c = 0; c < n; ++c) {
    // Dividing by the largest component first keeps the squares from underflowing or overflowing.
    // For (3e-200, 4e-200, 0) the scaled column is (0.75, 1, 0) with length 1.25, giving (0.6,
    // 0.8, 0).
    const double s = std::max({std::fabs(d(0, c)), std::fabs(d(1, c)), std::fabs(d(2, c))});
    const double x = d(0, c) / s, y = d(1, c) / s, z = d(2, c) / s, l = std::sqrt(x * x + y * y + z * z);
    u[c][0] = x / l, u[c][1] = y / l, u[c][2] = z / l;
  }
  auto dot = [&u](int a, int b) { return u[a][0] * u[b][0] + u[a][1] * u[b][1] + u[a][2] * u[b][2]; };
  // With no column or just one, gram stays 1 and the check passes.
  double gram = 1;
  if (n == 2) gram = 1 - dot(0, 1) * dot(0, 1);
  if (n == 3) {
    const double a = dot(0, 1), b = dot(0, 2), c = dot(1, 2);
    // For (1, 0, 0), (0, 1, 0) and (0.6, 0.8, 0) the cosines are 0, 0.6 and 0.8, so gram = 1 -
    // 0.36 - 0.64 = 0 and the three are refused as coplanar.
    gram = 1 + 2 * a * b * c - a * a - b * b - c * c;
  }
  // For two directions gram is a squared sine, so the limit corresponds to an angle of about 1e-6
  // rad. Opposite directions count as parallel too.
  if (!(gram > 1e-12))
    refuseAt(e, n == 2 ? "must hold two directions that are not parallel"
                       : "must hold three directions that do not lie in one plane");
}

// Equal values pass. The error is located at the upper element, or at the lower one when the upper
// is null.
void requireOrdered(const xercesc::DOMElement *lowerElement, double lower, const xercesc::DOMElement *upperElement,
                    double upper) {
  if (lower <= upper) return;
  const xercesc::DOMElement *at = upperElement ? upperElement : lowerElement;
  throw Plexary::DOMEvalException(nameOf(lowerElement) + " (" + admissibleText(lower) +
                                    ") must not be greater than " + nameOf(upperElement) + " (" +
                                    admissibleText(upper) + ")",
                                  at);
}

// The exception is built but not thrown; only its what() text is used, so that a warning reads
// like the corresponding error.
void warnAt(const xercesc::DOMElement *e, const std::string &what) {
  talvix::Atom::msgStatic(talvix::Atom::Warn) << Plexary::DOMEvalException(nameOf(e) + " " + what, e).what()
                                              << std::endl;
}

// ---- Settings made in code ----

std::string settingAtLeast(const std::string &name, double value, double lower) {
  return value >= lower ? std::string() : name + " must be ≥ " + admissibleText(lower) + ", not " + admissibleText(value);
}

std::string settingAbove(const std::string &name, double value, double lower) {
  return value > lower ? std::string() : name + " must be > " + admissibleText(lower) + ", not " + admissibleText(value);
}

std::string settingWithin(const std::string &name, double value, double lower, double upper) {
  if (value >= lower && value <= upper) return {};
  return name + " must lie in [" + admissibleText(lower) + ", " + admissibleText(upper) + "], not " +
         admissibleText(value);
}

std::string settingFinite(const std::string &name, double value) {
  return std::isfinite(value) ? std::string() : name + " must be finite, not " + admissibleText(value);
}

// Unlike settingAbove, this also refuses positive infinity.
std::string settingFiniteAbove(const std::string &name, double value, double lower) {
  if (std::isfinite(value) && value > lower) return {};
  return name + " must be finite and > " + admissibleText(lower) + ", not " + admissibleText(value);
}

// Equal values are refused here, while settingOrdered accepts them.
std::string settingGreater(const std::string &name, double value, const std::string &otherName, double other) {
  if (value > other) return {};
  return name + " (" + admissibleText(value) + ") must be greater than " + otherName + " (" + admissibleText(other) +
         ")";
}

// std::to_string prints a long in full, without the conversion to double that admissibleText would
// make.
std::string settingIntegerAtLeast(const std::string &name, long value, long lower) {
  return value >= lower ? std::string() : name + " must be ≥ " + std::to_string(lower) + ", not " + std::to_string(value);
}

std::string settingIntegerWithin(const std::string &name, long value, long lower, long upper) {
  if (value >= lower && value <= upper) return {};
  return name + " must lie in [" + std::to_string(lower) + ", " + std::to_string(upper) + "], not " +
         std::to_string(value);
}

std::string settingIntegerAtMost(const std::string &name, long value, long upper) {
  return value <= upper ? std::string() : name + " must be ≤ " + std::to_string(upper) + ", not " + std::to_string(value);
}

std::string settingOrdered(const std::string &lowerName, double lower, const std::string &upperName, double upper) {
  if (lower <= upper) return {};
  return lowerName + " (" + admissibleText(lower) + ") must not be greater than " + upperName + " (" +
         admissibleText(upper) + ")";
}

namespace {
// The entry's name is built only for its refusal, so that a list that passes allocates nothing.
std::string entryName(int k) { return "entry " + std::to_string(k + 1); }
} // namespace

// The loop's condition must stay the same as the one in settingAtLeast; if they differed, the
// returned text could be empty and the refusal would consist of the tag name alone. A second entry
// of -1 with lower 0 reads "entry 2 must be ≥ 0, not -1" after the tag name.
void requireEntriesAtLeast(const xercesc::DOMElement *e, const talvix::VecV &values, double lower) {
  for (int k = 0; k < values.size(); ++k)
    if (!(values(k) >= lower)) refuseAt(e, settingAtLeast(entryName(k), values(k), lower));
}

void requireEntriesAbove(const xercesc::DOMElement *e, const talvix::VecV &values, double lower) {
  for (int k = 0; k < values.size(); ++k)
    if (!(values(k) > lower)) refuseAt(e, settingAbove(entryName(k), values(k), lower));
}

// Both ends are admissible, the first entry outside them is reported, and an empty list passes.
void requireEntriesWithin(const xercesc::DOMElement *e, const talvix::VecV &values, double lower, double upper) {
  for (int k = 0; k < values.size(); ++k)
    if (!(values(k) >= lower && values(k) <= upper)) refuseAt(e, settingWithin(entryName(k), values(k), lower, upper));
}

} // namespace Jorvak
