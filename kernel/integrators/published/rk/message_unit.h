// Message lines of the one-step codes on numbered output units.
//
// Unit 6 is the standard output, unit 0 the standard error; every other positive unit
// number also writes to the standard output. A non-positive unit other than 0 writes
// nothing. Each line is assembled in a fixed buffer (no allocation) and written and
// flushed as a whole when the line object ends.
//
// Free-form layout of the values: an integer is right-aligned in 12 characters, a real
// is written with 17 significant digits in exponent form in 25 characters; a text that
// follows a value and begins with a letter or digit is separated from it by one blank. exitPoint() writes a real in
// exponent form with 4 digits after the point, right-aligned in 18 characters; fractionD()
// writes it as a fraction 0.ddddddd with 7 digits and exponent letter D (" 0.1234567D+01"),
// right-aligned in 14 characters.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_MESSAGE_UNIT_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_MESSAGE_UNIT_H

#include <cstddef>

namespace Jorvak {
namespace rk {

class MessageLine {
 public:
  explicit MessageLine(int unit);
  ~MessageLine();
  MessageLine(const MessageLine&) = delete;
  MessageLine& operator=(const MessageLine&) = delete;

  MessageLine& text(const char* s);
  MessageLine& integer(int v);
  MessageLine& real(double v);
  MessageLine& exitPoint(double v);
  MessageLine& fractionD(double v);

 private:
  void append(const char* s, std::size_t len);
  int unit_;
  std::size_t len_ = 0;
  bool afterValue_ = false;
  char buf_[256];
};

/// Position (0-based) of component comp in the dense-output list clist of ndc entries: the
/// last entry that names it. A component without dense output gets the message
/// " NO DENSE OUTPUT AVAILABLE FOR COMP." with comp on unit 6 and -1.
int denseComponentIndex(int comp, const int* clist, int ndc);

}  // namespace rk
}  // namespace Jorvak

#endif
