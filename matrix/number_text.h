#ifndef TALVIX_NUMBER_TEXT_H
#define TALVIX_NUMBER_TEXT_H

// Decimal text of doubles, shared by every reader and writer of the text formats.
//
// Reading: an optional sign, then a decimal number («5», «5.», «5.25», «.25», each with an
// optional exponent «e-7», «E+12»), «nan» (any letter case, optionally followed by a part
// in parentheses) or «inf»/«infinity» (any letter case). The value is the double nearest
// to the decimal number (correctly rounded, ties to even), whatever the number of digits
// or the size of the exponent. A number whose value is beyond the largest double is an
// error (NumberOutOfRange); one below the smallest subnormal reads as zero of its sign.
//
// Writing: scientific form with the fewest digits that read back to the same double,
// «1.0e00», «-2.5e00», «1.7976931348623157e308», «4.9e-324»; an exponent of two digits at
// least; nan, -nan, inf, -inf; negative zero as «0.0e00».
//
// Every byte is accepted: scanning compares characters with ASCII letters and digits only.

#include "matrix/export.h"

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>

namespace talvix {

// A decimal number of the text whose value does not fit a double.
class TALVIX_EXPORT NumberOutOfRange : public std::range_error {
public:
  // `number` is the text of the number; `offset` its position in the text read
  // (npos: not known to the reader).
  NumberOutOfRange(const std::string &number, std::size_t offset = npos);
  ~NumberOutOfRange() override;

  const std::string &number() const { return _number; }
  std::size_t offset() const { return _offset; }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
  std::string _number;
  std::size_t _offset;
};

// The longest text writeDouble produces, without a terminating zero.
constexpr std::size_t maxDoubleTextLength = 32;

// Writes the text of v to buf (at least maxDoubleTextLength characters) and returns the
// end of what was written; no terminating zero. Allocates nothing.
TALVIX_EXPORT char *writeDouble(char *buf, double v);
TALVIX_EXPORT std::string doubleText(double v);

// The value of a scanned decimal number: `text` holds the digits with the optional point
// and exponent, without the sign. Throws NumberOutOfRange (with the given offset and the
// text, sign included) when it is beyond the largest double.
TALVIX_EXPORT double decimalValue(const char *text, std::size_t length, bool negative, std::size_t offset);

namespace detail {
// The characters of one number: in place up to a usual length, on the heap beyond.
class NumberBuffer {
public:
  void push_back(char c) {
    if (_size < sizeof(_local))
      _local[_size] = c;
    else {
      if (_heap.empty()) _heap.assign(_local, _size);
      _heap.push_back(c);
    }
    ++_size;
  }
  const char *data() const { return _size <= sizeof(_local) ? _local : _heap.data(); }
  std::size_t size() const { return _size; }

private:
  char _local[64];
  std::size_t _size = 0;
  std::string _heap;
};

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// Matches the letters of `word` (lower case ASCII) in any case; on a match `it` stands
// after them, else it is unchanged.
template <class Iterator> bool matchWord(Iterator &it, const Iterator &last, const char *word) {
  Iterator i = it;
  for (; *word; ++word, ++i)
    if (i == last || !isLetter(*i, *word)) return false;
  it = i;
  return true;
}
} // namespace detail

// Scans one double at `first` (the syntax above). On a match the value is stored, `first`
// stands after the number and true is returned; else `first` is unchanged. The character
// that ends the number is examined, not matched; an "e" without a valid exponent is not
// part of the number. `offset` is the position of `first` in the text, for the message of
// a number out of range.
template <class Iterator>
bool scanDouble(Iterator &first, const Iterator &last, double &value,
                std::size_t offset = NumberOutOfRange::npos) {
  using detail::isDigit;
  Iterator it = first;
  bool negative = false;
  if (it != last && (*it == '+' || *it == '-')) {
    negative = *it == '-';
    ++it;
  }
  if (it == last) return false;
  const char c = *it;
  if (isDigit(c) || c == '.') {
    detail::NumberBuffer text;
    bool digits = false;
    for (; it != last && isDigit(*it); ++it) {
      text.push_back(*it);
      digits = true;
    }
    if (it != last && *it == '.') {
      Iterator afterPoint = it;
      ++afterPoint;
      if (!digits && (afterPoint == last || !isDigit(*afterPoint))) return false; // a lone "."
      text.push_back('.');
      for (it = afterPoint; it != last && isDigit(*it); ++it) text.push_back(*it);
    }
    if (it != last && (*it == 'e' || *it == 'E')) {
      Iterator e = it;
      ++e;
      char sign = 0;
      if (e != last && (*e == '+' || *e == '-')) {
        sign = *e;
        ++e;
      }
      if (e != last && isDigit(*e)) {
        text.push_back('e');
        if (sign) text.push_back(sign);
        for (; e != last && isDigit(*e); ++e) text.push_back(*e);
        it = e;
      }
    }
    value = decimalValue(text.data(), text.size(), negative, offset);
  } else if (detail::matchWord(it, last, "nan")) {
    if (it != last && *it == '(') {
      do ++it;
      while (it != last && *it != ')');
      if (it == last) return false; // no closing ")"
      ++it;
    }
    value = negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
  } else if (detail::matchWord(it, last, "inf")) {
    detail::matchWord(it, last, "inity");
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  } else {
    return false;
  }
  first = it;
  return true;
}

} // namespace talvix

#endif
