/*
 * Fixes the text that operator<< writes for matrices and vectors: commas between the elements of a
 * row, semicolons between rows, all in brackets. The helper text() writes into a fresh string
 * stream, so most expectations compare whole strings. The last test closes the circle by reading
 * written text back with operator>> and comparing the numbers.
 */
#include "matrix/matrices.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"
#include "matrix/symbolic_expression.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include "testsupport/test_seed.h"

using namespace talvix;

namespace {
template <class M>
std::string text(const M &m) {
  std::ostringstream os;
  os << m;
  return os.str();
}
} // namespace

TEST(MatrixWriter, LayoutOfEveryShape) {
  MatVI ints(2, 3, NONINIT);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) ints(i, j) = 3 * i + j + 1;
  EXPECT_EQ(text(ints), "[1, 2, 3; 4, 5, 6]");

  VecVI column(3, NONINIT);
  column(0) = 7, column(1) = 8, column(2) = 9;
  EXPECT_EQ(text(column), "[7; 8; 9]");

  Vec3 v;
  v(0) = 1, v(1) = 0.5, v(2) = -2.5;
  EXPECT_EQ(text(v), "[1.0e00; 5.0e-01; -2.5e00]");
  RowVec3 r;
  r(0) = 1024, r(1) = 0, r(2) = 1e-5;
  EXPECT_EQ(text(r), "[1.024e03, 0.0e00, 1.0e-05]");

  SymMat3 s(INIT, 0.0);
  // Only (1, 0) is set, but the symmetric matrix is written in full, so the 5 appears at (0, 1)
  // too.
  s(1, 0) = 5;
  s(0, 0) = 1;
  EXPECT_EQ(text(s), "[1.0e00, 5.0e00, 0.0e00; 5.0e00, 0.0e00, 0.0e00; 0.0e00, 0.0e00, 0.0e00]");

  Mat complexFree(1, 1, INIT, 2.0);
  EXPECT_EQ(text(complexFree), "[2.0e00]");
  Matrix<General, Ref, Ref, std::complex<double>> c(1, 2, NONINIT);
  c(0, 0) = {1, -2.5};
  c(0, 1) = {0, 1};
  // The plus sign is part of the form, so a negative imaginary part gives "+-".
  EXPECT_EQ(text(c), "[(1.0e00+-2.5e00*i), (0.0e00+1.0e00*i)]");

  RotMat3 rot(EYE);
  EXPECT_EQ(text(rot), "[1.0e00, 0.0e00, 0.0e00; 0.0e00, 1.0e00, 0.0e00; 0.0e00, 0.0e00, 1.0e00]");
}

TEST(MatrixWriter, EmptyShapes) {
  EXPECT_EQ(text(MatV(0, 0, NONINIT)), "[]");
  EXPECT_EQ(text(VecV(0, NONINIT)), "[]");
  EXPECT_EQ(text(RowVecV(0, NONINIT)), "[]");
  // Three rows without columns still write their two separators, unlike the 0 x 0 matrix.
  EXPECT_EQ(text(MatV(3, 0, NONINIT)), "[; ; ]");
}

TEST(MatrixWriter, StreamSettingsAndStateDoNotMatter) {
  Vec2 v;
  v(0) = 1.0 / 3, v(1) = 2;
  std::ostringstream os;
  os << std::fixed << std::setprecision(2) << std::showpos << v << v;
  EXPECT_EQ(os.str(), "[3.333333333333333e-01; 2.0e00][3.333333333333333e-01; 2.0e00]");
  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  EXPECT_NO_THROW(failed << v);
}

TEST(MatrixWriter, SymbolicRotationWritesTheTextForm) {
  Matrix<Rotation, Fixed<3>, Fixed<3>, SymbolicExpression> R;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R(i, j) = SymbolicExpression(i == j ? 1 : 0);
  IndependentVariable x;
  R(0, 0) = cos(x);
  // The variable is written by its UUID, so the expected text has to be built from x itself.
  std::string expected = "[cos(" + std::static_pointer_cast<const AST::Symbol>(x)->getUUIDStr() + "), 0, 0; 0, 1, 0; 0, 0, 1]";
  EXPECT_EQ(text(R), expected);
}

TEST(MatrixWriter, WrittenMatricesReadBackEqual) {
  std::mt19937 &gen = jorvak_test::randomEngine();
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-300, 300);
  MatV A(4, 5, NONINIT);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) A(i, j) = mantissa(gen) * std::pow(10.0, exponent(gen));
  std::istringstream is(text(A));
  MatV B;
  is >> B;
  ASSERT_EQ(B.rows(), 4);
  ASSERT_EQ(B.cols(), 5);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 5; ++j) {
      // The printer and the parser may each round once: within two ulp.
      const double a = A(i, j), b = B(i, j);
      // nextafter steps away from zero for either sign, so the difference is one ulp of a; for a
      // zero the bound is 0 and demands equality.
      EXPECT_LE(std::fabs(a - b), 2 * std::fabs(std::nextafter(a, 2 * a) - a)) << a << " read back as " << b;
    }
}
