#include "matrix/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace talvix {

namespace {

std::string outOfRangeMessage(const std::string &number, std::size_t offset) {
  std::string m = "The number " + number;
  if (offset != NumberOutOfRange::npos) m += " at character " + std::to_string(offset + 1);
  return m + " is out of range of a double.";
}

// Power of ten of the leading nonzero digit of a decimal text without sign (the number is
// not zero). Exponents are summed with saturation: the text may hold any number of digits.
long long magnitude(const char *text, std::size_t length) {
  const char *end = text + length;
  const char *e = std::find_if(text, end, [](char c) { return c == 'e' || c == 'E'; });
  const char *point = std::find(text, e, '.');
  const char *lead = std::find_if(text, e, [](char c) { return c >= '1' && c <= '9'; });
  constexpr long long limit = 1000000000000LL;
  long long m = lead < point ? point - lead - 1 : -(lead - point);
  if (e != end) {
    const char *d = e + 1;
    const bool negative = *d == '-';
    if (*d == '+' || *d == '-') ++d;
    long long x = 0;
    for (; d != end && x < limit; ++d) x = x * 10 + (*d - '0');
    m += negative ? -x : x;
  }
  return m;
}

} // namespace

NumberOutOfRange::NumberOutOfRange(const std::string &number, std::size_t offset)
    : std::range_error(outOfRangeMessage(number, offset)), _number(number), _offset(offset) {}

NumberOutOfRange::~NumberOutOfRange() = default;

double decimalValue(const char *text, std::size_t length, bool negative, std::size_t offset) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text, text + length, v);
  if (ec == std::errc::result_out_of_range) {
    // Below the smallest subnormal: zero of the sign, as rounding gives; above the
    // largest double: refused.
    if (magnitude(text, length) >= 0) throw NumberOutOfRange((negative ? "-" : "") + std::string(text, length), offset);
    v = 0;
  } else if (ec != std::errc() || end != text + length) {
    // The scanner hands over only texts of the decimal syntax.
    throw std::logic_error("Internal error: '" + std::string(text, length) + "' is not a decimal number.");
  }
  return negative ? -v : v;
}

char *writeDouble(char *buf, double v) {
  char *p = buf;
  if (std::isnan(v)) {
    if (std::signbit(v)) *p++ = '-';
    std::memcpy(p, "nan", 3);
    return p + 3;
  }
  if (std::isinf(v)) {
    if (v < 0) *p++ = '-';
    std::memcpy(p, "inf", 3);
    return p + 3;
  }
  if (v == 0) { // both zeros
    std::memcpy(p, "0.0e00", 6);
    return p + 6;
  }
  // Shortest digits that read back to v: "d[.ddd]e±XX[X]".
  char digits[maxDoubleTextLength];
  const auto r = std::to_chars(digits, digits + sizeof(digits), v, std::chars_format::scientific);
  const char *end = r.ptr;
  const char *e = std::find(static_cast<const char *>(digits), end, 'e');
  const char *mantissaEnd = e;
  const char *d = digits;
  if (*d == '-') *p++ = *d++;
  *p++ = *d++; // the leading digit
  if (d == mantissaEnd) {
    std::memcpy(p, ".0", 2);
    p += 2;
  } else {
    p = std::copy(d, mantissaEnd, p); // the point and the fraction digits
  }
  *p++ = 'e';
  if (e[1] == '-') *p++ = '-';
  return std::copy(e + 2, end, p); // to_chars writes at least two exponent digits
}

std::string doubleText(double v) {
  char buf[maxDoubleTextLength];
  return std::string(buf, writeDouble(buf, v));
}

} // namespace talvix
