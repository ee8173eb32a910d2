#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_INTERNAL_H

// Helpers shared by the sources of the ODEPACK family; not installed.

#include <cstddef>

namespace Jorvak {
namespace odepack {

// A fixed message text with the length and number that go with it; the
// static_assert in JORVAK_ODEPACK_MESSAGE keeps the length honest.
struct MessageText {
  const char* text;
  int length;
  int number;
};

#define JORVAK_ODEPACK_MESSAGE(name, literal, len, num)                      \
  constexpr ::Jorvak::odepack::MessageText name{literal, len, num};          \
  static_assert(sizeof(literal) - 1 == (len), "length of message " #name)

// Prints msg through jorvak_xerrwd_ as a text variable of var_length characters
// (the text padded with blanks), with nival integers and nrval reals.
void print_message(const MessageText& msg, int var_length, int level, int nival, int i1,
                   int i2, int nrval, double r1, double r2);

// Text variable length of DLSODE and of the dense output routine.
constexpr int kTextLength80 = 80;

inline void message(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0,
                    int nrval = 0, double r1 = 0.0, double r2 = 0.0) {
  print_message(msg, kTextLength80, 0, nival, i1, i2, nrval, r1, r2);
}

}  // namespace odepack
}  // namespace Jorvak

#endif
