/*
 * Assembles one line of diagnostics in a fixed buffer and writes it when the MessageLine object is
 * destroyed, so a chain such as MessageLine(6).text(...).integer(...) comes out as one line at the
 * end of the statement. The value writers format into a local array, pass it to append() and set
 * afterValue_, which text() reads to decide on a separating blank.
 */
#include "kernel/integrators/published/rk/message_unit.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace Jorvak {
namespace rk {

MessageLine::MessageLine(int unit) : unit_(unit) {}

MessageLine::~MessageLine() {
  std::FILE* stream = nullptr;
  if (unit_ == 0)
    stream = stderr;
  else if (unit_ > 0)
    stream = stdout;
  if (!stream) return;
  buf_[len_] = '\n';
  std::fwrite(buf_, 1, len_ + 1, stream);
  std::fflush(stream);
}

// Text beyond the buffer is cut off without notice: once len_ reaches 255, len becomes 0 and
// nothing more is copied. The destructor relies on len_ staying at or below 255 when it stores the
// newline.
void MessageLine::append(const char* s, std::size_t len) {
  // One byte stays free for the newline.
  if (len > sizeof(buf_) - 1 - len_) len = sizeof(buf_) - 1 - len_;
  std::memcpy(buf_ + len_, s, len);
  len_ += len;
}

MessageLine& MessageLine::text(const char* s) {
  // A word that follows a value is set off by a blank; punctuation is not.
  if (afterValue_ && std::isalnum(static_cast<unsigned char>(s[0]))) append(" ", 1);
  append(s, std::strlen(s));
  afterValue_ = false;
  return *this;
}

MessageLine& MessageLine::integer(int v) {
  char tmp[32];
  int k = std::snprintf(tmp, sizeof(tmp), "%12d", v);
  append(tmp, static_cast<std::size_t>(k));
  afterValue_ = true;
  return *this;
}

MessageLine& MessageLine::real(double v) {
  char tmp[48];
  int k = std::snprintf(tmp, sizeof(tmp), "%25.16E", v);
  append(tmp, static_cast<std::size_t>(k));
  afterValue_ = true;
  return *this;
}

MessageLine& MessageLine::exitPoint(double v) {
  char tmp[48];
  int k = std::snprintf(tmp, sizeof(tmp), "%18.4E", v);
  append(tmp, static_cast<std::size_t>(k));
  afterValue_ = true;
  return *this;
}

MessageLine& MessageLine::fractionD(double v) {
  char field[48];
  if (!std::isfinite(v)) {
    std::snprintf(field, sizeof(field), "%14s", std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"));
  } else {
    // d.ddddddE+xx (seven significant digits, rounded) becomes 0.dddddddD+(xx+1).
    char sci[32];
    std::snprintf(sci, sizeof(sci), "%.6E", std::fabs(v));
    // The exponent starts at index 9 of sci, after the digit, the point, six decimals and the E.
    // So 0.05 gives 5.000000E-02, exponent -1 and the text 0.5000000D-01. Zero is handled apart
    // because it would otherwise come out with exponent +01.
    int exponent = v == 0.0 ? 0 : std::atoi(sci + 9) + 1;
    char digits[8] = {sci[0], sci[2], sci[3], sci[4], sci[5], sci[6], sci[7], 0};
    char body[32];
    if (exponent >= -99 && exponent <= 99)
      std::snprintf(body, sizeof(body), "%s0.%sD%+03d", std::signbit(v) ? "-" : "", digits, exponent);
    else  // three exponent digits take the place of the letter
      std::snprintf(body, sizeof(body), "%s0.%s%+04d", std::signbit(v) ? "-" : "", digits, exponent);
    std::snprintf(field, sizeof(field), "%14s", body);
  }
  append(field, std::strlen(field));
  afterValue_ = true;
  return *this;
}

int denseComponentIndex(int comp, const int* clist, int ndc) {
  int j = -1;
  for (int k = 0; k < ndc; ++k)
    if (clist[k] == comp) j = k;
  if (j < 0) MessageLine(6).text(" NO DENSE OUTPUT AVAILABLE FOR COMP.").integer(comp);
  return j;
}

}  // namespace rk
}  // namespace Jorvak
