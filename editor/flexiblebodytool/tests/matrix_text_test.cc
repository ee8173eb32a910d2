/*
 * Checks how `readMat` turns a text file into a matrix and how assembled rows become sparse
 * matrices. The reading tests write small files into a temporary directory and compare sizes,
 * elements or error messages. The sparse test fills a `RowAssembly` out of column order and looks
 * at the compressed arrays directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/matrix_text.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::readMat;

// `expected` needs at least one row, since the test takes the column count from its first one.
struct TextCase {
  const char *name;
  std::string text;
  std::vector<std::vector<double>> expected;
};

// The first line sets the number of columns and the number of lines sets the rows; the numbers
// then fill the matrix in sequence. In "1 2\n3\n4 5\n" the second row takes the 4 from the third
// line, the third row starts with 5, and the missing element is 0.
const std::vector<TextCase> textCases = {
    {"two lines", "1 2\n3 4\n", {{1, 2}, {3, 4}}},
    {"last line without line feed", "1 2\n3 4", {{1, 2}, {3, 4}}},
    {"carriage returns", "1 2\r\n3 4\r\n", {{1, 2}, {3, 4}}},
    {"separators", "1, 2, 3\n4;5;6\n", {{1, 2, 3}, {4, 5, 6}}},
    {"short line takes from the next", "1 2\n3\n4 5\n", {{1, 2}, {3, 4}, {5, 0}}},
    {"blank after the last number", "1 2 \n3 4\n", {{1, 2}, {3, 4}}},
    {"empty last line is a row", "1 2\n3 4\n\n", {{1, 2}, {3, 4}, {0, 0}}},
    {"exponents and signs", "-1.5e2 +.25\n1E-3,\t-0\n", {{-150, 0.25}, {1e-3, 0}}},
    {"tabs", "1\t2\n", {{1, 2}}},
};

TEST(ReadMat, TextsGiveTheirMatrices) {
  jorvak_test::TestDirectory dir("fbt-readmat-");
  for (const auto &c : textCases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / "m.asc";
    jorvak_test::writeFile(file, c.text);
    const talvix::MatV A = readMat(file);
    // The sizes are asserted first because the loops index both `A` and `expected` with them.
    ASSERT_EQ(A.rows(), static_cast<int>(c.expected.size()));
    ASSERT_EQ(A.cols(), static_cast<int>(c.expected[0].size()));
    for (int r = 0; r < A.rows(); ++r)
      for (int k = 0; k < A.cols(); ++k) EXPECT_EQ(A(r, k), c.expected[r][k]) << r << ", " << k;
  }
}

TEST(ReadMat, EmptyFileHasNoRows) {
  jorvak_test::TestDirectory dir("fbt-readmat-");
  jorvak_test::writeFile(dir / "e.asc", "");
  const talvix::MatV A = readMat(dir / "e.asc");
  EXPECT_EQ(A.rows(), 0);
  // Without a first line to count, the column number is 1, not 0.
  EXPECT_EQ(A.cols(), 1);
}

// A word that is no number is an error naming file and line, not a silent 0.
TEST(ReadMat, BadTextIsALocatedError) {
  jorvak_test::TestDirectory dir("fbt-readmat-");
  // The offending word is quoted whole, so "4x" is not read as 4. "nan" and "0x10" are refused
  // although `strtod` would accept them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 x\n", ":1: 'x' is not a number"}, {"1 2\n3 4\n5 nan\n", ":3: 'nan' is not a number"},
      {"1 2\n3 4x\n", ":2: '4x' is not a number"}, {"0x10\n", ":1: '0x10' is not a number"}};
  for (const auto &[text, message] : cases) {
    SCOPED_TRACE(text);
    jorvak_test::writeFile(dir / "bad.asc", text);
    try {
      readMat(dir / "bad.asc");
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(dir / "bad.asc" + message), std::string::npos) << e.what();
    }
  }
  try {
    readMat(dir / "missing.asc");
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), dir / "missing.asc" + ": cannot be opened");
  }
}

TEST(SparseAssembly, RowsBecomeCompressedRowsInColumnOrder) {
  JorvakGUI::RowAssembly rows(3);
  // The columns are unsorted and row 1 stays empty, to exercise sorting and the repeated row
  // start.
  rows[0] = {{5, 1.5}, {2, -1}, {9, 4}};
  rows[2] = {{2, 7}};
  const talvix::SymSparseMat A = JorvakGUI::createSymSparseMat(rows);
  ASSERT_EQ(A.size(), 3);
  ASSERT_EQ(A.nonZeroElements(), 4);
  // Entry i is where row i starts, and the last one is the total: 3 elements, none, then 1 give 0,
  // 3, 3, 4.
  EXPECT_EQ(std::vector<int>(A.Ip(), A.Ip() + 4), (std::vector<int>{0, 3, 3, 4}));
  EXPECT_EQ(std::vector<int>(A.Jp(), A.Jp() + 4), (std::vector<int>{2, 5, 9, 2}));
  // The values move with their columns: -1 belongs to column 2 and so comes first.
  EXPECT_EQ(std::vector<double>(A(), A() + 4), (std::vector<double>{-1, 1.5, 4, 7}));
  const talvix::SparseMat B = JorvakGUI::createSparseMat(rows, 10);
  EXPECT_EQ(B.rows(), 3);
  EXPECT_EQ(B.cols(), 10);
  EXPECT_EQ(B(0, 5), 1.5);
  EXPECT_EQ(B(2, 2), 7);
  const talvix::SymSparseMat empty = JorvakGUI::createSymSparseMat({});
  EXPECT_EQ(empty.size(), 0);
  // Even with no rows the start array has its one closing entry.
  EXPECT_EQ(empty.Ip()[0], 0);
}

} // namespace
