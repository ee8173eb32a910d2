/*
 * Compares the exact text that toString gives for doubles at several precisions and for a negative
 * int.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/to_string.h"

namespace talvix {
namespace {

TEST(ToString, NumbersInGeneralNotation) {
  struct Case {
    double x;
    int precision;
    std::string text;
  };
  // Precision 0 writes a third with sixteen digits; -12 gives the same three digits as 3.
  const std::vector<Case> table = {
      {2.5, 0, "2.5"},         {0.00001, 0, "1e-05"},          {0.1, 0, "0.1"},
      {1.0 / 3, 0, "0.3333333333333333"}, {1.0 / 3, 3, "0.333"}, {1.0 / 3, -12, "0.333"},
      {123456.0, 3, "1.23e+05"}, {-0.0, 0, "-0"},              {1e16, 0, "1e+16"},
  };
  for (const Case& c : table) EXPECT_EQ(toString(c.x, c.precision), c.text) << c.x << " / " << c.precision;
  EXPECT_EQ(toString(-42), "-42");
}

} // namespace
} // namespace talvix
