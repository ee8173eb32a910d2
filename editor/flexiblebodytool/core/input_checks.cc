/*
 * Turns a refused number into an exception whose text names step, field, rule and value; the
 * checks return silently when the value is fine.
 */
#include "editor/flexiblebodytool/core/input_checks.h"

#include <cmath>
#include <stdexcept>
#include "matrix/to_string.h"

namespace JorvakGUI {

std::string inputNumberText(double value) { return talvix::toString(value, 15); }

namespace {
[[noreturn]] void refuse(const char *step, const char *field, const std::string &rule, const std::string &value) {
  throw std::runtime_error(std::string(step) + ": " + field + " " + rule + ", not " + value);
}
} // namespace

void requireFinitePositive(const char *step, const char *field, double value) {
  // Written as a negated condition so that NaN, which fails every comparison, is refused too.
  if (!(std::isfinite(value) && value > 0)) refuse(step, field, "must be finite and > 0", inputNumberText(value));
}

// Both bounds are excluded: 1 checked against 0 and 1 ends in "must lie in (0, 1), not 1". NaN is
// refused as well.
void requireStrictlyWithin(const char *step, const char *field, double value, double lower, double upper) {
  if (!(value > lower && value < upper))
    refuse(step, field, "must lie in (" + inputNumberText(lower) + ", " + inputNumberText(upper) + ")", inputNumberText(value));
}

void requireCountAtLeast(const char *step, const char *field, long value, long lower) {
  if (value < lower) refuse(step, field, "must be ≥ " + std::to_string(lower), std::to_string(value));
}

} // namespace JorvakGUI
