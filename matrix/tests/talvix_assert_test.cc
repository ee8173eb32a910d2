/*
 * Checks that a failed assertion throws std::runtime_error with the place, function and condition
 * in its message, first by a direct call and then through the macro.
 */
#include "matrix/talvix_assert.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

TEST(TalvixAssert, FalseConditionThrowsWithFileLineFunctionAndExpression) {
  try {
    talvix::talvix_assert(false, "fixed_general_matrix", 42, "void f(int)", "A.rows() == M");
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "fixed_general_matrix:42: void f(int): Assertion `A.rows() == M' failed.");
  }
}

TEST(TalvixAssert, MacroQuotesTheCondition) {
  int rows = 2;
  try {
    TALVIX_ASSERT(rows == 3, "symmetric_matrix");
    FAIL() << "no exception";
  } catch (const std::runtime_error &e) {
    std::string what = e.what();
    // Line and function come from the macro, so only the start and the end of the message are
    // compared.
    EXPECT_EQ(what.rfind("symmetric_matrix:", 0), 0u) << what;
    EXPECT_NE(what.find(": Assertion `rows == 3' failed."), std::string::npos) << what;
  }
}
