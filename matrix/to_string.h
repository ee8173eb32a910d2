#ifndef TALVIX_TO_STRING_H
#define TALVIX_TO_STRING_H

#include <sstream>
#include <string>

namespace talvix {

// Decimal text of an integer.
inline std::string toString(int i) { return std::to_string(i); }

// A double in the stream's general notation (trailing zeros dropped, exponent form below
// 1e-4 or from the precision on) with 16 significant digits for precision 0, the given
// number for a positive precision and 15 + precision for a negative one.
inline std::string toString(double x, int precision = 0) {
  std::ostringstream s;
  s.precision(precision == 0 ? 16 : precision > 0 ? precision : 15 + precision);
  s << x;
  return s.str();
}

} // namespace talvix

#endif
