// Construction of fixed vectors and of 3 x n matrices from the text of a matrix.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "matrix/matrices.h"

namespace talvix {
namespace {

// Runs build and returns the text of the std::runtime_error it throws, or an empty string if it
// throws nothing. Every message in the table below is non-empty, so a construction that wrongly
// succeeds shows up as a mismatch.
std::string failure(const std::function<void()>& build) {
  try {
    build();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(FromText, FixedVectorsAndThreeRowMatrices) {
  // Blanks and a newline after the closing bracket are accepted; the first case of the next test
  // shows that a further word is not.
  const Vec3 a("[1;2;3]  \n");
  EXPECT_EQ(a(0), 1);
  EXPECT_EQ(a(2), 3);
  const Vec3 b(std::string("[1;0;0]"));
  EXPECT_EQ(b(0), 1);
  const Vec2 c("[0.5;-2]");
  EXPECT_EQ(c(1), -2);
  const Mat3xV J("[1,2;3,4;5,6]");
  EXPECT_EQ(J.cols(), 2);
  EXPECT_EQ(J(2, 1), 6);
}

TEST(FromText, FailuresAndTheirMessages) {
  const std::string notParsed =
      "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n";
  struct Case {
    const char* what;
    std::function<void()> build;
    std::string message;
  };
  // Semicolons separate rows, so "[1,2,3]" is one row of three numbers and cannot fill a Vec3, and
  // "[1,2;3,4]" brings two rows where Mat3xV needs three.
  const std::vector<Case> table = {
      {"a further word", [] { Vec3 v("[1;2;3] x"); }, "Input not fully read."},
      {"one row of three", [] { Vec3 v("[1,2,3]"); }, "The input has 1 rows but 3 rows are required."},
      {"two rows for three", [] { Mat3xV J("[1,2;3,4]"); }, "The input has 2 rows but 3 rows are required."},
      {"empty text", [] { Vec2 v(""); }, notParsed},
      {"rows of different length", [] { Mat3xV J("[1,2;3;4,5]"); }, "The rows of the input have different length."},
      {"no rows for three", [] { Mat3xV J("[]"); }, "The input has 0 rows but 3 rows are required."},
      {"a second matrix", [] { Vec2 v(std::string("[1;2][3;4]")); }, "Input not fully read."},
  };
  for (const Case& c : table) EXPECT_EQ(failure(c.build), c.message) << c.what;
}

} // namespace
} // namespace talvix
