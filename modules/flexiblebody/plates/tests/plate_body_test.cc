// The condensation functions and the Maple matrix text of the plate bodies.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "modules/flexiblebody/plates/plate_body.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace talvix;
using namespace JorvakFlexibleBody;

namespace {

// Each entry spells its own row and column, 32 being row 3, column 2, so a misplaced entry is
// recognisable. This holds for up to ten columns.
Mat numbered(int m, int n) {
  Mat A(m, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) A(i, j) = 10 * i + j;
  return A;
}

TEST(Condensation, RemovesAContiguousRange) {
  const Mat A = numbered(5, 2);
  // Both ends of the range are removed: (1, 2) drops rows 1 and 2 and leaves 0, 3 and 4.
  const Mat B = condenseMatrixRows(A, RangeV(1, 2));
  ASSERT_EQ(B.rows(), 3);
  const int kept[] = {0, 3, 4};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(B(i, j), A(kept[i], j));
  // Removing every row is allowed and gives a matrix with no rows.
  EXPECT_EQ(condenseMatrixRows(A, RangeV(0, 4)).rows(), 0);
  const Mat C = condenseMatrixCols(numbered(2, 5), RangeV(1, 2));
  ASSERT_EQ(C.cols(), 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(C(i, j), 10 * i + kept[j]);
  SymMat S(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) S(i, j) = 10 * i + j;
  const SymMat L = condenseMatrix(S, RangeV(3, 3));
  ASSERT_EQ(L.size(), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(L(i, j), S(i, j));
  // Rows and columns 0 and 3 remain, so the result holds S(3, 0) = 30 and S(3, 3) = 33.
  const SymMat Mid = condenseMatrix(S, RangeV(1, 2));
  ASSERT_EQ(Mid.size(), 2);
  EXPECT_EQ(Mid(1, 0), S(3, 0));
  EXPECT_EQ(Mid(1, 1), S(3, 3));
}

class Maple : public jorvak_test::KernelTempDirTest {};

TEST_F(Maple, AppendsOneLinePerMatrix) {
  Mat K(2, 2);
  K(0, 0) = 1, K(0, 1) = 2, K(1, 0) = 3, K(1, 1) = 4;
  EXPECT_TRUE(MapleOutput(K, "K", "maple.txt"));
  SymMat S(2);
  // Only the lower triangle is set; the text must still show the full matrix, with the 2 mirrored.
  S(0, 0) = 1, S(1, 0) = 2, S(1, 1) = 4;
  EXPECT_TRUE(MapleOutput(S, "K", "maple.txt"));
  std::ifstream in("maple.txt");
  std::stringstream text;
  text << in.rdbuf();
  // The second call uses the same file and name, so two lines prove that it appends instead of
  // overwriting.
  EXPECT_EQ(text.str(), "K := Matrix([[1, 2],[3, 4]]):\nK := Matrix([[1, 2],[2, 4]]):\n");
  // A file that cannot be opened is reported, nothing is written.
  EXPECT_FALSE(MapleOutput(K, "K", "no/such/dir/maple.txt"));
}

} // namespace
