#include "matrix/matrix_reader.h"
#include "matrix/matrices.h"

#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace talvix;

namespace {

const std::string kNoMatch =
    "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n";
const std::string kRowLength = "The rows of the input have different length.";
const std::string kNotSymmetric = "The input is not symmetric.";
const std::string kRowsMismatch = "The number of rows does not match.";

std::string rowCount(int found, int required) {
  return "The input has " + std::to_string(found) + " rows but " + std::to_string(required) + " rows are required.";
}
std::string columnCount(int found, int required, bool fixedRows) {
  return "The input has " + std::to_string(found) + (fixedRows ? " columne but " : " columns but ") +
         std::to_string(required) + " columns are required.";
}

template <class AT = double> using Rows = std::vector<std::vector<AT>>;

// All elements of A, row by row (the full matrix for the symmetric shapes).
template <class M> auto elements(const M &A) {
  Rows<typename M::value_type> rows(A.rows(), std::vector<typename M::value_type>(A.cols()));
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) rows[i][j] = A(i, j);
  return rows;
}

template <class M> void expectRead(const std::string &text, const Rows<typename M::value_type> &expected, M A = M()) {
  SCOPED_TRACE("«" + text + "»");
  std::istringstream s(text);
  ASSERT_NO_THROW(s >> A);
  EXPECT_EQ(elements(A), expected);
}

// Reads `text` into a target holding `before`; expects `message`, the target unchanged
// and the stream's flags as they were.
template <class M> void expectFailure(const std::string &text, const std::string &message, M target) {
  SCOPED_TRACE("«" + text + "»");
  const auto before = elements(target);
  std::istringstream s(text);
  s.setf(std::ios_base::skipws | std::ios_base::showpos);
  const auto flags = s.flags();
  try {
    s >> target;
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
  EXPECT_EQ(s.flags(), flags);
  EXPECT_EQ(elements(target), before);
}

} // namespace

TEST(MatrixReader, EveryShapeAndStorage) {
  const Rows<> two = {{1, 2}, {3, 4}};
  expectRead<Matrix<General, Var, Var, double>>("[1,2;3,4]", two, Matrix<General, Var, Var, double>(5, 1));
  expectRead<Mat>("[1,2;3,4]", two, Mat(7, 7));
  expectRead<MatV>("[]", {});
  expectRead<Mat>("[]", {}, Mat(2, 2));
  expectRead<MatV>("3", {{3}});
  expectRead<Matrix<General, Var, Fixed<1>, double>>("[1;2;3]", {{1}, {2}, {3}});
  expectRead<Matrix<General, Var, Fixed<1>, double>>("3", {{3}});
  expectRead<Matrix<General, Var, Fixed<1>, double>>("[]", {});
  expectRead<MatVx2>("[1,2;3,4;5,6]", {{1, 2}, {3, 4}, {5, 6}});
  expectRead<MatVx3>("[1,2,3]", {{1, 2, 3}});
  expectRead<Matrix<General, Fixed<1>, Var, double>>("[1,2,3,4]", {{1, 2, 3, 4}});
  expectRead<Mat2xV>("[1;2]", {{1}, {2}});
  expectRead<Mat3xV>("[1,2;3,4;5,6]", {{1, 2}, {3, 4}, {5, 6}});
  expectRead<Mat6xV>("[1;2;3;4;5;6]", {{1}, {2}, {3}, {4}, {5}, {6}});
  expectRead<Matrix<General, Fixed<2>, Fixed<1>, double>>("[1;2]", {{1}, {2}});
  expectRead<Matrix<General, Fixed<3>, Fixed<1>, double>>("[1;2;3]", {{1}, {2}, {3}});
  expectRead<Matrix<General, Fixed<4>, Fixed<1>, double>>("[1;2;3;4]", {{1}, {2}, {3}, {4}});
  expectRead<Matrix<General, Fixed<5>, Fixed<1>, double>>("[1;2;3;4;5]", {{1}, {2}, {3}, {4}, {5}});
  expectRead<Matrix<General, Fixed<6>, Fixed<1>, double>>("[1;2;3;4;5;6]", {{1}, {2}, {3}, {4}, {5}, {6}});
  expectRead<Matrix<General, Fixed<1>, Fixed<2>, double>>("[1,2]", {{1, 2}});
  expectRead<Matrix<General, Fixed<1>, Fixed<3>, double>>("[1 2 3]", {{1, 2, 3}});
  expectRead<Matrix<General, Fixed<1>, Fixed<4>, double>>("[1,2,3,4]", {{1, 2, 3, 4}});
  expectRead<Matrix<General, Fixed<1>, Fixed<5>, double>>("[1,2,3,4,5]", {{1, 2, 3, 4, 5}});
  expectRead<Matrix<General, Fixed<1>, Fixed<6>, double>>("[1,2,3,4,5,6]", {{1, 2, 3, 4, 5, 6}});
  expectRead<Mat2x2>("[1,2;3,4]", two);
  expectRead<Mat3x3>("[1,2,3;4,5,6;7,8,9]", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  Rows<> six(6, std::vector<double>(6));
  std::string sixText = "[";
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      six[i][j] = 10 * i + j;
      sixText += std::to_string(10 * i + j) + (j < 5 ? "," : i < 5 ? ";" : "]");
    }
  expectRead<Matrix<General, Fixed<6>, Fixed<6>, double>>(sixText, six);
  expectRead<SymMat>("[1,2;2,3]", {{1, 2}, {2, 3}}, SymMat(4));
  expectRead<SymMat>("[]", {}, SymMat(2));
  expectRead<SymMat2>("[1,2;2,3]", {{1, 2}, {2, 3}});
  expectRead<SymMat3>("[1,2,3;2,4,5;3,5,6]", {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
  expectRead<RotMat3>("[1,0,0;0,1,0;0,0,1]", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  expectRead<RotMat3>("[1,2,3;4,5,6;7,8,9]", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});

  using C = std::complex<double>;
  expectRead<Matrix<General, Ref, Ref, C>>("[(1+2*i), (3+-4*i)]", {{C(1, 2), C(3, -4)}});
  expectRead<MatInt>("[1,2;3,4]", {{1, 2}, {3, 4}});
  expectRead<MatVI>("[1 -2 3]", {{1, -2, 3}});
  expectRead<Matrix<General, Var, Fixed<1>, int>>("[1;2]", {{1}, {2}});
}

// The vector and square classes are read through their matrix shapes (found by ADL).
TEST(MatrixReader, VectorClassesReadThroughTheirShapes) {
  expectRead<Vec3>("[1;2;3]", {{1}, {2}, {3}});
  expectRead<VecV>("[4;5]", {{4}, {5}});
  expectRead<RowVec3>("[7,8,9]", {{7, 8, 9}});
  expectRead<SqrMat3>("[1,2,3;4,5,6;7,8,9]", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  expectRead<Vec>("[1;2;3]", {{1}, {2}, {3}});
}

TEST(MatrixReader, MalformedTextLeavesTheTargetUnchanged) {
  expectFailure("[1,x]", kNoMatch + "]", Mat(2, 2, INIT, 7.0));
  expectFailure("[a]", kNoMatch + "]", MatV(1, 1, INIT, 7.0));
  expectFailure("[1,2", kNoMatch, Mat(1, 2, INIT, 7.0));
  expectFailure("[1,2;3,4", kNoMatch, MatV(2, 2, INIT, 7.0));
  expectFailure("]", kNoMatch, Mat3x3(INIT, 7.0));
  expectFailure("", kNoMatch, Vec3(INIT, 7.0));
  expectFailure("[1,2;]", kNoMatch, SymMat(2, INIT, 7.0));
  expectFailure("[2e]", kNoMatch, Mat(1, 1, INIT, 7.0));
  expectFailure("[1.5]", kNoMatch + "5]", MatInt(1, 1, INIT, 7));
  expectFailure("[1,2]", kNoMatch + ",2]", Matrix<General, Ref, Ref, std::complex<double>>(1, 1));
  expectFailure("[1;2;\n3]", kNoMatch + "3]", Matrix<General, Var, Fixed<1>, double>(1, NONINIT).init(7.0));
}

TEST(MatrixReader, WrongSizesGiveTheMessagesOfTheShape) {
  expectFailure("[1,2;3]", kRowLength, MatV(1, 1, INIT, 7.0));
  expectFailure("[1,2;3,4,5]", kRowLength, Mat(1, 1, INIT, 7.0));
  expectFailure("[1,2;3]", kRowLength, Mat2x2(INIT, 7.0));
  expectFailure("[1,2;3,4,5]", kRowLength, MatVI(1, 1, INIT, 7));
  expectFailure("[1,2,3]", rowCount(1, 3), Vec3(INIT, 7.0));
  expectFailure("3", rowCount(1, 3), Vec3(INIT, 7.0));
  expectFailure("5", rowCount(1, 3), Mat3x3(INIT, 7.0));
  expectFailure("[]", rowCount(0, 3), Mat3x3(INIT, 7.0));
  expectFailure("[1,2,3]", columnCount(3, 1, false), Matrix<General, Var, Fixed<1>, double>(1, NONINIT).init(7.0));
  expectFailure("[1,2,3]", columnCount(3, 1, false), Matrix<General, Var, Fixed<1>, int>(1, NONINIT).init(7));
  expectFailure("[1,2,3]", columnCount(3, 2, false), MatVx2(1, 2, INIT, 7.0));
  expectFailure("[1,2,3;4,5,6]", columnCount(3, 2, true), Mat2x2(INIT, 7.0));
  expectFailure("[1,2,3;4,5,6]", rowCount(2, 1), RowVec3(INIT, 7.0));
  expectFailure("[1,2;3,4]", rowCount(2, 3), Mat3xV(3, 1, INIT, 7.0));
  expectFailure("[1,2;3]", kRowLength, Mat2xV(2, 1, INIT, 7.0));
  expectFailure("[]", kRowsMismatch, SymMat2(INIT, 7.0));
  expectFailure("[1,2;2,3]", kRowsMismatch, SymMat3(INIT, 7.0));
  expectFailure("[1,2,3;2,3,4]", kRowLength, SymMat(1, INIT, 7.0));
  expectFailure("[1,2,3;2,1,4;3]", kRowLength, SymMat3(INIT, 7.0));
}

TEST(MatrixReader, SymmetryWithinTheToleranceOfTheElementRightOfTheDiagonal) {
  const struct {
    std::string text;
    bool symmetric;
  } cases[] = {
      {"[1,1;1.00000000000015,1]", true},   // tolerance 1e-13*|1 + 1|
      {"[1,-1;-0.999999999999999,1]", false}, // tolerance 0 for -1
      {"[1,5;6,1]", false},
      {"[1,nan;2,1]", true},
      {"[1,2;nan,1]", true},
      {"[1,1e20;1.00000000000001e20,1]", true},
  };
  for (const auto &c : cases) {
    if (c.symmetric) {
      SymMat A;
      std::istringstream s(c.text);
      ASSERT_NO_THROW(s >> A) << c.text;
      std::istringstream t(c.text);
      SymMat2 B;
      ASSERT_NO_THROW(t >> B) << c.text;
      // The stored element comes from the right of the diagonal.
      const std::size_t comma = c.text.find(',');
      const double right = std::stod(c.text.substr(comma + 1));
      if (!std::isnan(right)) {
        EXPECT_EQ(A(0, 1), right) << c.text;
        EXPECT_EQ(B(1, 0), right) << c.text;
      }
    } else {
      expectFailure(c.text, kNotSymmetric, SymMat(2, INIT, 7.0));
      expectFailure(c.text, kNotSymmetric, SymMat2(INIT, 7.0));
    }
  }
}

// A Ref target of the read size is written through its leading dimension; of another size
// it gets a block of its own.
TEST(MatrixReader, RefTargetsWriteThroughViewsOrDetach) {
  Mat big(4, 4, INIT, 0.0);
  Mat view;
  view.ref(big, RangeV(1, 2), RangeV(1, 2));
  std::istringstream a("[5,6;7,8]");
  a >> view;
  EXPECT_EQ(big(1, 1), 5);
  EXPECT_EQ(big(1, 2), 6);
  EXPECT_EQ(big(2, 1), 7);
  EXPECT_EQ(big(2, 2), 8);
  EXPECT_EQ(big(0, 0), 0);

  std::istringstream b("[5,6,7]");
  b >> view;
  EXPECT_EQ(elements(view), (Rows<>{{5, 6, 7}}));
  EXPECT_EQ(view.ldim(), 1);
  EXPECT_EQ(view.memory.refCount(), 1);
  EXPECT_EQ(big(1, 1), 5);
  EXPECT_EQ(big(0, 1), 0);

  SymMat S(3, INIT, 0.0);
  SymMat shared = S;
  shared.ref(S);
  std::istringstream c("[1,2,3;2,4,5;3,5,6]");
  c >> shared;
  EXPECT_EQ(S(2, 1), 5);
}

TEST(MatrixReader, WhatStaysInTheStream) {
  MatV A;
  std::istringstream a("[1,2] tail");
  a >> A;
  std::string rest;
  std::getline(a, rest);
  EXPECT_EQ(rest, " tail");

  std::istringstream b("1 2");
  b >> A;
  EXPECT_EQ(elements(A), (Rows<>{{1}}));
  b >> A;
  EXPECT_EQ(elements(A), (Rows<>{{2}}));
  EXPECT_TRUE(b.eof());

  std::istringstream c("3.5 4");
  double d = 0;
  c >> A;
  c >> d;
  EXPECT_EQ(d, 4);

  std::istringstream e("[1,2]");
  e.unsetf(std::ios_base::skipws);
  e >> A;
  EXPECT_FALSE(e.flags() & std::ios_base::skipws);
}

TEST(MatrixReader, ConstructionFromText) {
  const Vec3 a("[1;2;3]  \n");
  EXPECT_EQ(elements(a), (Rows<>{{1}, {2}, {3}}));
  const Vec3 b(std::string("\n[1\n2\n3]"));
  EXPECT_EQ(elements(b), (Rows<>{{1}, {2}, {3}}));
  const Vec2 c("[0.5; -2]");
  EXPECT_EQ(elements(c), (Rows<>{{0.5}, {-2}}));
  const Mat3xV d("[1,2;3,4;5,6]");
  EXPECT_EQ(d.cols(), 2);
  EXPECT_EQ(elements(d), (Rows<>{{1, 2}, {3, 4}, {5, 6}}));

  const struct {
    std::function<void()> make;
    std::string message;
  } failures[] = {
      {[] { Vec3("[1;2;3] x"); }, "Input not fully read."},
      {[] { Vec3("[1;2;3]]"); }, "Input not fully read."},
      {[] { Vec2("1 2"); }, rowCount(1, 2)},
      {[] { Vec2("[1;2]\n;"); }, "Input not fully read."},
      {[] { Mat3xV("[1;2;3] 4"); }, "Input not fully read."},
      {[] { Vec3("[1,2,3]"); }, rowCount(1, 3)},
      {[] { Vec3("[1;2;3"); }, kNoMatch},
      {[] { Vec2(""); }, kNoMatch},
      {[] { Vec2(std::string("[1;x]")); }, kNoMatch + "]"},
      {[] { Mat3xV("[1;2]"); }, rowCount(2, 3)},
      {[] { Mat3xV("[1,2;3;4]"); }, kRowLength},
      {[] { Mat3xV("[]"); }, rowCount(0, 3)},
  };
  for (const auto &f : failures) {
    try {
      f.make();
      ADD_FAILURE() << "no exception, expected " << f.message;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), f.message);
    }
  }
}
