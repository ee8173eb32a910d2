// Constructors from nested rows: the size and symmetry tests, their order and messages,
// and where the elements land.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "matrix/matrices.h"

namespace talvix {
namespace {

using Rows = std::vector<std::vector<double>>;

// Message of the runtime_error thrown by build, or "" when it succeeds.
std::string failure(const std::function<void()>& build) {
  try {
    build();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

template <class T> std::function<void()> from(const Rows& rows) {
  return [rows] { T A(rows); };
}

const std::string rowLength = "The rows of the input have different length.";
const std::string notSymmetric = "The input is not symmetric.";
const std::string rowsMismatch = "The number of rows does not match.";

TEST(NestedRows, SizeTestsAndTheirMessages) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void()> build;
    std::string message;  // "" for success
  };
  using Vec1xV = Matrix<General, Fixed<1>, Var, double>;
  using RowVec3M = Matrix<General, Fixed<1>, Fixed<3>, double>;
  using Vec3M = Matrix<General, Fixed<3>, Fixed<1>, double>;
  using VecVM = Matrix<General, Var, Fixed<1>, double>;
  const std::vector<Case> table = {
      // Fixed rows and fixed columns: rows, then row 0 (" columne but "), then the others.
      {"fixed 3-vector from one row of three", from<Vec3M>({{1, 2, 3}}), "The input has 1 rows but 3 rows are required."},
      {"fixed 2x2 from rows of three", from<Mat2x2>({{1, 2, 3}, {4, 5, 6}}),
       "The input has 3 columne but 2 columns are required."},
      {"fixed 2x2 with a short row", from<Mat2x2>({{1, 2}, {3}}), rowLength},
      {"fixed 1x3 from two rows", from<RowVec3M>({{1, 2, 3}, {4, 5, 6}}),
       "The input has 2 rows but 1 rows are required."},
      {"fixed 3x3 from no rows", from<Mat3x3>({}), "The input has 0 rows but 3 rows are required."},
      {"fixed 3x3 from a bare scalar", from<Mat3x3>({{5}}), "The input has 1 rows but 3 rows are required."},
      {"fixed 1x3 from one row", from<RowVec3M>({{1, 2, 3}}), ""},
      {"fixed 2x2", from<Mat2x2>({{1, 2}, {3, 4}}), ""},
      // Run-time rows and fixed columns: row 0 (" columns but "), then the others.
      {"run-time vector from one row of three", from<VecVM>({{1, 2, 3}}),
       "The input has 3 columns but 1 columns are required."},
      {"run-time rows x 3 with a short later row", from<MatVx3>({{1, 2, 3}, {4, 5}}), rowLength},
      {"run-time vector from no rows", from<VecVM>({}), ""},
      {"run-time vector from a bare scalar", from<VecVM>({{5}}), ""},
      // Fixed rows and run-time columns: rows, then every row as long as row 0.
      {"3 x n from two rows", from<Mat3xV>({{1, 2}, {3, 4}}), "The input has 2 rows but 3 rows are required."},
      {"3 x n with a long row", from<Mat3xV>({{1}, {2}, {3, 4}}), rowLength},
      {"1 x n from no rows", from<Vec1xV>({}), "The input has 0 rows but 1 rows are required."},
      {"3 x n", from<Mat3xV>({{1, 2}, {3, 4}, {5, 6}}), ""},
      // Run-time rows and columns.
      {"MatV with a long row", from<MatV>({{1, 2}, {3, 4, 5}}), rowLength},
      {"Mat with a short row", from<Mat>({{1, 2}, {3}}), rowLength},
      {"MatV 2x1", from<MatV>({{1}, {2}}), ""},
      {"Mat from no rows", from<Mat>({}), ""},
      // Symmetric: per row, its length, then the comparisons right of the diagonal.
      {"symmetric within 1e-13*|a+1|", from<SymMatV>({{1, 1}, {1 + 1.5e-13, 1}}), ""},
      {"symmetric with a = -1 needs equality", from<SymMat>({{1, -1}, {-1 + 1e-15, 1}}), notSymmetric},
      {"symmetric 5 against 6", from<SymMat>({{1, 5}, {6, 1}}), notSymmetric},
      {"symmetric with a NaN", from<SymMat>({{1, nan}, {2, 1}}), ""},
      {"symmetric with a short later row", from<SymMat>({{1, 2, 3}, {2, 1, 4}, {3}}), rowLength},
      {"symmetric with a short first row", from<SymMatV>({{1}, {2, 3}}), rowLength},
      {"fixed symmetric with two rows", from<SymMat3>({{1, 2}, {2, 1}}), rowsMismatch},
      {"fixed symmetric from no rows", from<SymMat3>({}), rowsMismatch},
      {"fixed symmetric", from<SymMat2>({{1, 2}, {2, 3}}), ""},
      {"symmetric from no rows", from<SymMat>({}), ""},
  };
  for (const Case& c : table) EXPECT_EQ(failure(c.build), c.message) << c.what;
}

TEST(NestedRows, ElementsLandByRows) {
  const Mat3xV J(Rows{{1, 2}, {3, 4}, {5, 6}});
  EXPECT_EQ(J.cols(), 2);
  EXPECT_EQ(J(2, 0), 5);
  EXPECT_EQ(J(1, 1), 4);

  const Mat A(Rows{{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(A.rows(), 2);
  EXPECT_EQ(A.ldim(), 2);
  EXPECT_EQ(A(1, 0), 4);
  EXPECT_EQ(A.memory.refCount(), 1);

  const MatV M(Rows{{7}});
  EXPECT_EQ(M.rows(), 1);
  EXPECT_EQ(M(0, 0), 7);

  const MatVx3 P(Rows{{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(P.rows(), 2);
  EXPECT_EQ(P(1, 2), 6);
  const MatVx3 none(Rows{});
  EXPECT_EQ(none.rows(), 0);
  EXPECT_EQ(none.cols(), 3);

  const Vec3 v(Rows{{1}, {2}, {3}});
  EXPECT_EQ(v(2), 3);
  const VecV w(Rows{{4}, {5}});
  EXPECT_EQ(w.size(), 2);
  const RotMat3 R(Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  EXPECT_EQ(R(2, 1), 8);

  const Matrix<General, Ref, Ref, int> I(std::vector<std::vector<int>>{{1, 2}});
  EXPECT_EQ(I(0, 1), 2);
  const Matrix<General, Ref, Ref, std::complex<double>> C(
      std::vector<std::vector<std::complex<double>>>{{{1, 2}, {3, -4}}});
  EXPECT_EQ(C(0, 1), std::complex<double>(3, -4));
}

TEST(NestedRows, SymmetricResultTakesTheElementsRightOfTheDiagonal) {
  const SymMat S(Rows{{1, 2}, {2 + 1e-13, 3}});
  EXPECT_EQ(S(0, 1), 2);
  EXPECT_EQ(S(1, 0), 2);
  EXPECT_EQ(S.ldim(), 2);
  const SymMat3 F(Rows{{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
  EXPECT_EQ(F.ei(2, 1), 5);
  EXPECT_EQ(F.ei(1, 0), 2);
  EXPECT_EQ(F(2, 2), 6);
}

TEST(NestedRows, InputIsLeftUnchangedOnFailure) {
  const Rows rows{{1, 2}, {3}};
  EXPECT_THROW(MatV{rows}, std::runtime_error);
  EXPECT_EQ(rows, (Rows{{1, 2}, {3}}));
}

} // namespace
} // namespace talvix
