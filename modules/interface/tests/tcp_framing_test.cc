// The framing of requests on a TCP connection: how much of what has been received makes the
// first request.
#include <gtest/gtest.h>

#include <string>

#include "modules/interface/jorvak_server.h"

namespace {

struct FramingCase {
  const char *what;
  std::string received;
  std::size_t length; // 0: more bytes needed
};

std::string code(unsigned char c, const std::string &rest = "") { return std::string(1, static_cast<char>(c)) + rest; }

// The length includes the code byte: "[0.5]" after code 36 makes 1 + 5 = 6, and the code 21 behind
// it is left for the next request. The raw time needs 1 + 8 = 9 bytes. Text that no vector can
// hold, as in "[1;abc", ends the wait and all 7 bytes are taken; once the closing bracket is
// there, the request ends at it, at 8. The letters of nan and Infinity do not end the wait.
const FramingCase framingCases[] = {
  {"nothing received", "", 0},
  {"a request without payload is what arrived", code(21), 1},
  {"what arrived after a plain request belongs to it", code(21) + code(46), 2},
  {"a text request waits for its payload", code(36), 0},
  {"a text payload waits for its closing bracket", code(71, "[1;0"), 0},
  {"blanks before the bracket", code(36, "  [0.5]"), 8},
  {"the request ends at its closing bracket", code(36, "[0.5]") + code(21), 6},
  {"every text request", code(161, "[1;2]x"), 6},
  {"the precision request", code(186, "[7.5]") + code(186, "[3]"), 6},
  {"a bare scalar is what arrived", code(36, "0.5"), 4},
  {"a byte no vector holds ends the wait", code(71, "[1;abc"), 7},
  {"a closing bracket after a foreign byte still ends it", code(71, "[1;abc]") + code(21), 8},
  {"numbers with exponents, nan and inf keep waiting", code(161, "[-1.5e+03;nan;-Infinity"), 0},
  {"the raw time waits for 8 bytes", code(41, "1234"), 0},
  {"the raw time is 8 bytes", code(41, "12345678") + code(21), 9},
  {"a byte of 0 is no text request", code(0, "[1"), 3},
};

void PrintTo(const FramingCase &c, std::ostream *os) { *os << c.what; }

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, FirstRequestLength) {
  const FramingCase &c = GetParam();
  // The size is passed along because the bytes may include a zero, as in the case with code 0,
  // where a C string would already end.
  EXPECT_EQ(JorvakInterface::tcpRequestLength(c.received.data(), c.received.size()), c.length) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Requests, Framing, ::testing::ValuesIn(framingCases),
                         [](const ::testing::TestParamInfo<FramingCase> &info) {
                           std::string name = info.param.what;
                           for (char &ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

} // namespace
