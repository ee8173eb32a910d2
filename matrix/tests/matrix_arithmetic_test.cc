// Arithmetic, products and norms: result types, hand-checked fixtures, and random operands
// against plain loops (seed printed; set JORVAK_TEST_SEED to repeat a run).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "matrix/matrices.h"
#include "testsupport/test_seed.h"

namespace talvix {
namespace {

// ---- Result types --------------------------------------------------------------------

template <class A, class B> using Sum = decltype(std::declval<A>() - std::declval<B>());
// Both operands are rvalues here, so these aliases name the result types for temporaries; Neg
// takes a const lvalue, which keeps it off any overload that would take over a temporary's
// storage.
template <class A, class B> using Prod = decltype(std::declval<A>() * std::declval<B>());
template <class A> using Neg = decltype(-std::declval<const A&>());

static_assert(std::is_same_v<Sum<Vec, Vec>, Vec>);
static_assert(std::is_same_v<Sum<Vec3, Vec3>, Vec3>);
// A reference vector combined with a fixed one yields run-time storage: neither operand's type is
// kept, as HandCheckedFixtures shows with r - a.
static_assert(std::is_same_v<Sum<Vec, Vec3>, VecV>);
static_assert(std::is_same_v<Sum<RowVecV, RowVecV>, RowVecV>);
static_assert(std::is_same_v<Sum<SymMat3, SymMat3>, SymMat3>);
// One symmetric operand is not enough: a square matrix minus a symmetric one is in general not
// symmetric, so the result has to store all nine elements.
static_assert(std::is_same_v<Sum<SqrMat3, SymMat3>, SqrMat3>);
static_assert(std::is_same_v<Neg<Mat>, Mat>);
static_assert(std::is_same_v<Neg<Mat3xV>, Mat3xV>);
static_assert(std::is_same_v<Neg<RowVec3>, RowVec3>);
// The negative of a 3 x 3 rotation has determinant -1 and is no longer a rotation, so the type
// must fall back to a plain square matrix. The product of two rotations, further down, does stay
// one.
static_assert(std::is_same_v<Neg<RotMat3>, SqrMat3>);
static_assert(std::is_same_v<Prod<double, Vec>, Vec>);
static_assert(std::is_same_v<Prod<Mat3xV, double>, Mat3xV>);
// A row times a column is a plain double, not a 1 x 1 matrix, whatever the storage of the two
// operands.
static_assert(std::is_same_v<Prod<RowVec3, Vec3>, double>);
static_assert(std::is_same_v<Prod<RowVec, Vec>, double>);
static_assert(std::is_same_v<Prod<RowVecV, Vec3>, double>);
static_assert(std::is_same_v<Prod<RowVec3, Mat3x2>, RowVec2>);
static_assert(std::is_same_v<Prod<Mat, Vec>, Vec>);
static_assert(std::is_same_v<Prod<MatV, VecV>, VecV>);
static_assert(std::is_same_v<Prod<Mat3x3, Vec3>, Vec3>);
// The result takes its row count from the left operand: 3 is known at compile time, so it is a
// Vec3 even though the right operand is sized at run time.
static_assert(std::is_same_v<Prod<Mat3x2, Vec>, Vec3>);
static_assert(std::is_same_v<Prod<Mat3xV, VecV>, Vec3>);
static_assert(std::is_same_v<Prod<MatVx3, Vec3>, VecV>);
static_assert(std::is_same_v<Prod<Mat, Mat>, Mat>);
static_assert(std::is_same_v<Prod<MatV, MatV>, MatV>);
static_assert(std::is_same_v<Prod<SqrMat3, SqrMat3>, SqrMat3>);
static_assert(std::is_same_v<Prod<Mat3x2, Mat2x2>, Mat3x2>);
static_assert(std::is_same_v<Prod<Mat3x3, Mat3xV>, Mat3xV>);
static_assert(std::is_same_v<Prod<Mat3xV, MatV>, Mat3xV>);
static_assert(std::is_same_v<Prod<Vec3, RowVecV>, Mat3xV>);
static_assert(std::is_same_v<Prod<MatVx3, Mat>, MatV>);
static_assert(std::is_same_v<Prod<RotMat3, RotMat3>, RotMat3>);
static_assert(std::is_same_v<Prod<RotMat3, Vec3>, Vec3>);
static_assert(std::is_same_v<Prod<SymMatV, VecV>, VecV>);
static_assert(std::is_same_v<Prod<SparseMat, MatV>, MatV>);
// Scaling an integer vector by a double must give a vector of doubles, or the fractions would be
// lost.
static_assert(std::is_same_v<Prod<double, VecInt>, Vec>);
static_assert(std::is_same_v<decltype(tilde(Vec3())), SqrMat3>);
static_assert(std::is_same_v<decltype(tilde(Vec())), SqrMat>);
static_assert(std::is_same_v<decltype(JTMJ(SymMat3(), Mat3xV())), SymMatV>);
// With six columns fixed in the type the result has fixed storage too; the run-time column count
// of Mat3xV gives a SymMatV.
static_assert(std::is_same_v<decltype(JTMJ(SymMat3(), Matrix<General, Fixed<3>, Fixed<6>, double>())), SymMat6>);
static_assert(std::is_same_v<decltype(JTJ(Matrix<General, Fixed<3>, Fixed<4>, double>())), SymMat4>);

// Same sizes and bitwise equal elements.
template <class A, class B> bool same(const A& a, const B& b) {
  // Sizes come first, so the loops below cannot index b outside its range. The elements are
  // compared with ==: +0 and -0 count as equal and a NaN matches nothing. Where those cases matter
  // the tests use sameBits instead.
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j)
      if (!(a(i, j) == b(i, j))) return false;
  return true;
}

// ---- Random operands against plain loops ---------------------------------------------

std::mt19937& rng() { return jorvak_test::randomEngine(); }

// For a symmetric matrix only i >= j is assigned, because (i, j) and (j, i) are one stored element
// there: order 3 takes 6 draws, not 9, and no element is drawn twice.
template <class T> void randomize(T& A) {
  std::uniform_real_distribution<double> d(-2, 2);
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j)
      if (!std::is_same_v<typename T::shape_type, Symmetric> || i >= j) A(i, j) = d(rng());
}

// C(i, j) = sum over k of A(i, k) B(k, j), from 0 in increasing k.
template <class A, class B> std::vector<std::vector<double>> naiveProduct(const A& a, const B& b) {
  std::vector<std::vector<double>> c(a.rows(), std::vector<double>(b.cols()));
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < b.cols(); ++j) {
      // Starting from +0 fixes two edge cases: with no inner elements (a.cols() == 0) the result
      // is 0, and a sum of -0 terms comes out as +0.
      double s = 0;
      for (int k = 0; k < a.cols(); ++k) s += a(i, k) * b(k, j);
      c[i][j] = s;
    }
  return c;
}

// The ASSERTs guard the indexing of expected and leave this helper only, so the calling test goes
// on after a size mismatch. With zero rows the column count is not looked at.
template <class R> void expectBitwise(const R& r, const std::vector<std::vector<double>>& expected, const char* what) {
  ASSERT_EQ(r.rows(), static_cast<int>(expected.size())) << what;
  for (int i = 0; i < r.rows(); ++i) {
    ASSERT_EQ(r.cols(), static_cast<int>(expected[i].size())) << what;
    for (int j = 0; j < r.cols(); ++j) EXPECT_EQ(r(i, j), expected[i][j]) << what << " at " << i << "," << j;
  }
}

// Equality is exact, without a tolerance. Floating-point addition is not associative, so a product
// that adds its terms in another order than increasing k can differ in the last bit and fail here.
// The sizes passed must agree with the sizes fixed in A and B.
template <class A, class B> void checkProduct(int m, int k, int n, const char* what) {
  for (int trial = 0; trial < 5; ++trial) {
    A a = detail::makeResult<A>(m, k);
    B b = detail::makeResult<B>(k, n);
    randomize(a);
    randomize(b);
    expectBitwise(a * b, naiveProduct(a, b), what);
  }
}

TEST(Products, AgreeBitForBitWithPlainLoops) {
  checkProduct<Mat, Mat>(4, 3, 5, "Mat*Mat");
  checkProduct<Mat, Vec>(4, 3, 1, "Mat*Vec");
  checkProduct<MatV, MatV>(2, 6, 3, "MatV*MatV");
  checkProduct<MatV, VecV>(5, 4, 1, "MatV*VecV");
  checkProduct<SqrMat3, SqrMat3>(3, 3, 3, "SqrMat3*SqrMat3");
  checkProduct<SqrMat3, Vec3>(3, 3, 1, "SqrMat3*Vec3");
  checkProduct<Mat2x2, Vec2>(2, 2, 1, "Mat2x2*Vec2");
  checkProduct<Mat3x2, Mat2x2>(3, 2, 2, "Mat3x2*Mat2x2");
  checkProduct<Mat3x2, Vec>(3, 2, 1, "Mat3x2*Vec");
  checkProduct<Mat3xV, VecV>(3, 7, 1, "Mat3xV*VecV");
  checkProduct<Mat3x3, Mat3xV>(3, 3, 8, "Mat3x3*Mat3xV");
  checkProduct<Mat3xV, MatV>(3, 4, 6, "Mat3xV*MatV");
  checkProduct<MatVx3, Vec3>(5, 3, 1, "MatVx3*Vec3");
  checkProduct<MatVx3, Mat>(5, 3, 2, "MatVx3*Mat");
  checkProduct<Vec3, RowVecV>(3, 1, 4, "Vec3*RowVecV");
  checkProduct<RowVec3, Mat3x2>(1, 3, 2, "RowVec3*Mat3x2");
  checkProduct<SymMatV, VecV>(4, 4, 1, "SymMatV*VecV");
  checkProduct<SymMat3, SqrMat3>(3, 3, 3, "SymMat3*SqrMat3");
  checkProduct<MatV, SymMatV>(2, 4, 4, "MatV*SymMatV");
  checkProduct<RotMat3, Vec3>(3, 3, 1, "RotMat3*Vec3");
  checkProduct<RotMat3, Mat3xV>(3, 3, 6, "RotMat3*Mat3xV");
  checkProduct<SqrMat3, Mat3xV>(3, 3, 12, "SqrMat3*Mat3xV");
  checkProduct<MatVx3, SqrMat3>(7, 3, 3, "MatVx3*SqrMat3");
  checkProduct<MatVx3, Mat3xV>(4, 3, 5, "MatVx3*Mat3xV");
  // The inner size is 0, so no term is ever added and all nine elements must be 0 rather than left
  // unset.
  checkProduct<Mat3xV, MatVx3>(3, 0, 3, "Mat3xV*MatVx3 without inner elements");
  // Products written out at the call (all sizes fixed, up to 64 multiplications), and the
  // fixed ones above that size, which keep the loops.
  checkProduct<SymMat3, Vec3>(3, 3, 1, "SymMat3*Vec3");
  checkProduct<SymMat3, SymMat3>(3, 3, 3, "SymMat3*SymMat3");
  checkProduct<SqrMat3, SymMat3>(3, 3, 3, "SqrMat3*SymMat3");
  checkProduct<RotMat3, SymMat3>(3, 3, 3, "RotMat3*SymMat3");
  checkProduct<RotMat3, RotMat3>(3, 3, 3, "RotMat3*RotMat3");
  checkProduct<SqrMat3, RotMat3>(3, 3, 3, "SqrMat3*RotMat3");
  checkProduct<Vec3, RowVec3>(3, 1, 3, "Vec3*RowVec3");
  checkProduct<RowVec3, SqrMat3>(1, 3, 3, "RowVec3*SqrMat3");
  checkProduct<SqrMat2, Vec2>(2, 2, 1, "SqrMat2*Vec2");
  // 4 * 4 * 4 = 64 multiplications, exactly the limit for being written out; SqrMat6*SqrMat6 below
  // needs 216 and goes through the loops.
  checkProduct<SqrMat4, SqrMat4>(4, 4, 4, "SqrMat4*SqrMat4");
  checkProduct<SymMat4, Vec4>(4, 4, 1, "SymMat4*Vec4");
  checkProduct<SqrMat6, Vec6>(6, 6, 1, "SqrMat6*Vec6");
  checkProduct<SqrMat6, SqrMat6>(6, 6, 6, "SqrMat6*SqrMat6");
  checkProduct<Matrix<General, Fixed<3>, Fixed<6>, double>, Vec6>(3, 6, 1, "Mat3x6*Vec6");
  checkProduct<Mat3x3, Matrix<General, Fixed<3>, Fixed<6>, double>>(3, 3, 6, "Mat3x3*Mat3x6");
  checkProduct<SymMat3, Mat3xV>(3, 3, 5, "SymMat3*Mat3xV");
  checkProduct<Mat3x2, Matrix<General, Fixed<2>, Var, double>>(3, 2, 7, "Mat3x2*Mat2xV");
  // A 3 x 3 matrix times a body's Jacobian: every column count with its own compiled form,
  // and above them.
  for (int n = 0; n <= 14; ++n) {
    // The description string is the same for all column counts, so the trace is what tells which n
    // failed.
    SCOPED_TRACE(n);
    checkProduct<SqrMat3, Mat3xV>(3, 3, n, "SqrMat3*Mat3xV");
    checkProduct<SymMat3, Mat3xV>(3, 3, n, "SymMat3*Mat3xV");
  }
}

// Fixed products into a given result: the result may be an operand, and a symmetric result
// takes its stored triangle only.
TEST(Products, FixedResultsMayBeOperands) {
  for (int trial = 0; trial < 5; ++trial) {
    SqrMat3 A, B;
    Vec3 x;
    randomize(A);
    randomize(B);
    randomize(x);
    // The references are computed into separate objects before any operand is overwritten by the
    // aliased calls below.
    const SqrMat3 AB = A * B;
    const Vec3 Ax = A * x;
    SqrMat3 C = A;
    // C is the left operand and the result at once. Element (0, 1) still needs the old C(0, 0), so
    // writing each element as soon as it is computed would spoil the rest of its row.
    mult(C, B, C);
    EXPECT_TRUE(same(C, AB));
    C = B;
    mult(A, C, C);
    EXPECT_TRUE(same(C, AB));
    Vec3 y = x;
    mult(A, y, y);
    EXPECT_TRUE(same(y, Ax));

    SymMat3 S;
    S.ei(0, 1) = 5.0;  // outside the stored triangle: left alone
    // A A^T is symmetric, so the stored triangle of S holds everything the full product has to
    // say; the general product serves as the reference for it.
    const SqrMat3 symmetric = A * A.T();
    mult(A, SqrMat3(A.T()), S);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j <= i; ++j) EXPECT_EQ(S.ei(i, j), symmetric(i, j));
    EXPECT_EQ(S.ei(0, 1), 5.0);

    for (int n : {4, 12, 13}) {
      Mat3xV J(n);
      randomize(J);
      const Mat3xV AJ = A * J;
      // Column j of A J depends on column j of J alone, but all three of its old elements are
      // needed for each new one. The in-place result must therefore read a column completely
      // before storing it.
      mult(A, J, J);
      EXPECT_TRUE(same(J, AJ)) << n;
    }
  }
}

// A sum starts from +0: terms that are all -0 give +0, also in the loops over contiguous rows.
TEST(Products, SumsOfNegativeZerosArePositiveZero) {
  SqrMat3 A;
  // Each term is -1 * +0 = -0, and -0 + -0 stays -0. Only a sum that starts from +0 turns into +0;
  // one that starts from its first term would keep the sign bit.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) A(i, k) = -1;
  const Mat3xV zeros(4, INIT, 0.0);
  Mat3xV C(4, INIT, 1.0);
  mult(A, zeros, C);
  const Vec3 y = A * Vec3();
  for (int j = 0; j < 4; ++j) EXPECT_FALSE(std::signbit(C(0, j))) << j;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::signbit(y(i))) << i;
  EXPECT_FALSE(std::signbit((A * SqrMat3())(0, 2)));
  SymMat3 S;
  // The writes go to row 0, which by symmetry is also column 0. Row 0 then has three factors of
  // -1, so all of its terms are -0 when multiplied by zeros.
  for (int k = 0; k < 3; ++k) S(0, k) = -1;
  const Vec3 z = S * Vec3();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::signbit(z(i))) << i;
  EXPECT_FALSE(std::signbit((S * SqrMat3())(1, 0)));
  for (int n : {3, 8, 20}) {
    Mat3xV D(n, INIT, 0.0), E(n);
    mult(S, D, E);
    // Row 0 is the one to look at, since its three factors in S are all -1.
    for (int j = 0; j < n; ++j) EXPECT_FALSE(std::signbit(E(0, j))) << n << "," << j;
  }
}

// ---- Special values: the written-out forms against the loops, bit for bit ---------------

// An element drawn from signed zeros, infinities, denormals, huge and ordinary numbers and
// NaN, so that sums of -0 terms, inf - inf, 0 * inf and overflow all occur.
double specialValue() {
  // The entries 2.2e-308 and -3e-310 lie just below and well below the smallest normal double,
  // about 2.225e-308, so both are denormal; 1e308 times -3 already overflows.
  static const double pool[] = {0.0, -0.0, 1.0, -1.0, 4.9e-324, -4.9e-324, 2.2e-308, -3e-310,
                                1e308, -1e308, INFINITY, -INFINITY, NAN, 0.5, -3.0};
  // Of 20 possible picks 15 select a pool entry and 5 an ordinary number, so about three elements
  // in four are special while ordinary arithmetic still takes part.
  const unsigned pick = rng()() % 20;
  return pick < 15 ? pool[pick] : std::uniform_real_distribution<double>(-2, 2)(rng());
}
template <class T> void fillSpecial(T& A) {
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j)
      if (!std::is_same_v<typename T::shape_type, Symmetric> || i >= j) A(i, j) = specialValue();
}
// The same bits, or both NaN (which NaN comes out of two NaN operands is the compiler's
// choice even for the loops).
bool sameBits(double a, double b) {
  // The comparison goes through the bytes because 0.0 == -0.0 is true and would hide a wrong sign
  // of zero.
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
// Sizes are not compared, so expected must cover at least r's rows and columns. For a symmetric r
// only the lower triangle is checked, which lets the caller pass a full product whose upper half
// may be rounded differently. The first mismatch ends this helper, not the test.
template <class R> void expectBits(const R& r, const std::vector<std::vector<double>>& expected, const char* what) {
  for (int i = 0; i < r.rows(); ++i)
    for (int j = 0; j < r.cols(); ++j) {
      if (!std::is_same_v<typename R::shape_type, Symmetric> || i >= j) {
        ASSERT_TRUE(sameBits(r(i, j), expected[i][j])) << what << " at " << i << "," << j << ": " << r(i, j)
                                                       << " against " << expected[i][j];
      }
    }
}

// J^T M J by the loops: t = M J, then s(r, c) = sum_l j(l, c) t(l, r), all sums from +0.
std::vector<std::vector<double>> naiveJTMJ(const SymMat3& M, const Mat3xV& J) {
  // M J is formed first and kept, so the rounding of this intermediate result is part of what is
  // compared.
  const auto t = naiveProduct(M, J);
  const int n = J.cols();
  std::vector<std::vector<double>> s(n, std::vector<double>(n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c <= r; ++c) {
      double sum = 0;
      // The choice of J(l, c) * t[l][r] matters. For r = 1, c = 0 it sums J(l, 0) * t[l][1]; the
      // mirrored J(l, 1) * t[l][0] is equal in exact arithmetic but may round to other bits.
      for (int l = 0; l < 3; ++l) sum += J(l, c) * t[l][r];
      s[r][c] = s[c][r] = sum;
    }
  return s;
}

// Turns the run-time column count into a compile-time one by trying N, N + 1 and so on up to 12.
// Called with N = 1 and five columns, the instances 1 to 4 do nothing, 5 runs the checks and the
// later ones do nothing again. Column counts of 0 or above 12 match none.
template <int N> void expectFixedJTMJBits(const SymMat3& M, const Mat3xV& R, const std::vector<std::vector<double>>& expected) {
  // This has to be if constexpr: with a plain if the call for N + 1 would be instantiated without
  // end.
  if constexpr (N <= 12) {
    if (R.cols() == N) {
      Matrix<General, Fixed<3>, Fixed<N>, double> J;
      J = R;
      expectBits(JTMJ(M, J), expected, "fixed JTMJ");
      Matrix<Symmetric, Fixed<N>, Fixed<N>, double> S;
      JTMJ(M, J, S);
      expectBits(S, expected, "fixed JTMJ into a fixed result");
    }
    expectFixedJTMJBits<N + 1>(M, R, expected);
  }
}

TEST(Products, SpecialValuesGiveTheBitsOfTheLoops) {
  for (int trial = 0; trial < 3000; ++trial) {
    SqrMat3 A, B;
    SymMat3 S;
    Vec3 x;
    fillSpecial(A);
    fillSpecial(B);
    fillSpecial(S);
    fillSpecial(x);
    expectBits(A * x, naiveProduct(A, x), "SqrMat3*Vec3");
    expectBits(A.T() * x, naiveProduct(A.T(), x), "SqrMat3^T*Vec3");
    expectBits(S * x, naiveProduct(S, x), "SymMat3*Vec3");
    expectBits(A * B, naiveProduct(A, B), "SqrMat3*SqrMat3");
    expectBits(A * S, naiveProduct(A, S), "SqrMat3*SymMat3");
    // Temporaries on the right, or on both sides, and A S A^T as two products.
    const SqrMat3 At = A.T(), Bt = B.T(), AS = A * S;
    expectBits(A * B.T(), naiveProduct(A, Bt), "SqrMat3*SqrMat3^T");
    expectBits(A.T() * B.T(), naiveProduct(At, Bt), "SqrMat3^T*SqrMat3^T");
    expectBits(S * A.T(), naiveProduct(S, At), "SymMat3*SqrMat3^T");
    expectBits(A * SqrMat3(A * B), naiveProduct(A, SqrMat3(A * B)), "SqrMat3*(SqrMat3*SqrMat3)");
    expectBits(A * Vec3(x + x), naiveProduct(A, Vec3(x + x)), "SqrMat3*(Vec3+Vec3)");
    // The product groups from the left, (A S) A^T, so the reference multiplies the stored AS by
    // At. Grouping it as A (S A^T) could round differently.
    expectBits(A * S * A.T(), naiveProduct(AS, At), "SqrMat3*SymMat3*SqrMat3^T");
    // Rounding can make the two triangles of A S A^T differ slightly; the comparison looks at the
    // lower one, which is what the symmetric result stores.
    expectBits(SymMat3(A * S * A.T()), naiveProduct(AS, At), "SymMat3(SqrMat3*SymMat3*SqrMat3^T)");
    Vec3 y = x;
    mult(A, y, y);
    expectBits(y, naiveProduct(A, x), "SqrMat3*Vec3 into its operand");
    const Vec2 x2{x(0), x(1)};
    Matrix<General, Fixed<5>, Fixed<2>, double> C5x2;
    fillSpecial(C5x2);
    expectBits(C5x2 * x2, naiveProduct(C5x2, x2), "Mat5x2*Vec2");
    // With J = A^T the form J^T S J is A S A^T, here taken through the symmetric product rather
    // than two general ones.
    expectBits(JTMJ(S, A.T()), naiveJTMJ(S, Mat3xV(A.T())), "A S A^T as JTMJ");

    // Gives 0 to 14 columns: the empty case, each size with a fixed form below, and two sizes
    // beyond them.
    const int n = static_cast<int>(rng()() % 15);
    Mat3xV J(n);
    fillSpecial(J);
    const auto expected = naiveJTMJ(S, J);
    expectBits(JTMJ(S, J), expected, "JTMJ");
    SymMatV into(n);
    JTMJ(S, J, into);
    expectBits(into, expected, "JTMJ into a SymMatV");
    // The block covers indices 1 to n of a matrix of order n + 2, so its elements are not
    // contiguous with a leading dimension of n. For n = 0 the range is (1, 0), which is empty.
    SymMat big(n + 2, INIT, 7.0), block;
    block.ref(big, RangeV(1, n));
    JTMJ(S, J, block);
    expectBits(block, expected, "JTMJ into a view");
    expectFixedJTMJBits<1>(S, J, expected);
  }
}

TEST(Products, StridedOperandsAreReadThroughTheirLeadingDimension) {
  Mat big(6, 6);
  randomize(big);
  Mat a, b;
  // a is 3 x 3 and b is 3 x 2, both inside the 6 x 6 block. Reading them as if they were compact
  // would pick up elements outside the views.
  a.ref(big, RangeV(1, 3), RangeV(0, 2));
  b.ref(big, RangeV(2, 4), RangeV(3, 4));
  const Mat c = a * b;
  // The result has its own compact storage: its leading dimension is its row count 3, not the 6 of
  // the operands' block.
  EXPECT_EQ(c.ldim(), 3);
  expectBitwise(c, naiveProduct(a, b), "view*view");

  // Row 1 of a 3x3 matrix viewed as a strided row vector, times a vector.
  Mat A(3, 3);
  // The value 10 i + j shows its position, so row 1 is 10, 11, 12 and a step along the wrong
  // direction would give a clearly different sum.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A(i, j) = 10 * i + j;
  RowVec r;
  r.ref(A, 1);
  EXPECT_EQ((r * Vec{1, 1, 1}), 10 + 11 + 12);
  EXPECT_EQ((r * Vec3{1, 0, 2}), 10 + 2 * 12);
  EXPECT_EQ((RowVec2{1, 2} * Vec{3, 4}), 11);
  EXPECT_EQ((RowVecV{1, 2} * VecV{3, 4}), 11);
  // Two empty vectors have a product too: the sum without terms, 0.
  EXPECT_EQ(RowVecV() * VecV(), 0);
}

TEST(Products, IntoAGivenResultAllocateNothingNew) {
  const SqrMat3 A(EYE, 2.0);
  Vec3 y;
  mult(A, Vec3{1, 2, 3}, y);
  EXPECT_EQ(y(2), 6);
  MatV C(2, 2);
  // The address of the elements is kept to show that mult writes into C's present storage instead
  // of giving it a new array.
  const double* ele = C();
  mult(MatV(2, 3, INIT, 1.0), MatV(3, 2, INIT, 1.0), C);
  EXPECT_EQ(C(), ele);
  EXPECT_EQ(C(1, 1), 3);
}

// Element-wise operations checked against the same operation on each element.
TEST(ElementWise, SumsDifferencesScalingAgreeWithPlainLoops) {
  for (int trial = 0; trial < 5; ++trial) {
    Mat a(3, 4), b(3, 4);
    randomize(a);
    randomize(b);
    // The quotient is compared with a(i, j) / s exactly. Multiplying by a rounded 1 / s instead
    // could differ in the last bit.
    const double s = std::uniform_real_distribution<double>(-3, 3)(rng());
    const Mat sum = a + b, diff = a - b, neg = -a, left = s * a, right = a * s, quot = a / s;
    // The copy needs elements of its own. If it shared a's, add would change a as well and the
    // later comparisons with a(i, j) + b(i, j) would fail.
    Mat inplace(a);
    add(inplace, b);
    Mat into(3, 4);
    sub(a, b, into);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(sum(i, j), a(i, j) + b(i, j));
        EXPECT_EQ(diff(i, j), a(i, j) - b(i, j));
        EXPECT_EQ(neg(i, j), -a(i, j));
        EXPECT_EQ(left(i, j), s * a(i, j));
        EXPECT_EQ(right(i, j), a(i, j) * s);
        EXPECT_EQ(quot(i, j), a(i, j) / s);
        EXPECT_EQ(inplace(i, j), a(i, j) + b(i, j));
        EXPECT_EQ(into(i, j), a(i, j) - b(i, j));
      }
  }
}

TEST(ElementWise, HandCheckedFixtures) {
  const Vec3 a{1, 2, 3}, b{4, 5, 6};
  Vec3 c;
  EXPECT_TRUE(same(a + b, Vec3{5, 7, 9}));
  sub(a, b, c);
  EXPECT_EQ(c(2), -3);
  Vec3 d = a;
  d += b;
  d -= a;
  EXPECT_EQ(d(1), 5);
  EXPECT_EQ((2.0 * a)(2), 6);
  EXPECT_EQ((a * 2.0)(0), 2);
  EXPECT_EQ((a / 4.0)(1), 0.5);

  // A reference vector minus a fixed one: a run-time vector of the left length.
  const Vec r{7, 8, 9};
  const VecV rd = r - a;
  EXPECT_EQ(rd.size(), 3);
  EXPECT_EQ(rd(2), 6);

  // In place through a view: the viewed elements change.
  Vec big(5, INIT, 1.0), part;
  // part covers big(1) to big(3). They go from 1, 1, 1 to 2, 3, 4 with the sum and to 2, 3, 3 with
  // the difference, while big(4) lies outside the view and stays 1.
  part.ref(big, RangeV(1, 3));
  add(part, Vec{1, 2, 3});
  sub(part, Vec{0, 0, 1});
  EXPECT_EQ(big(3), 3);
  EXPECT_EQ(big(4), 1);

  RowVecV rv{1, 2};
  sub(rv, RowVec{1, 1});
  EXPECT_EQ(rv(1), 1);
  Mat3x2 m;
  // This relies on a default-constructed fixed matrix holding zeros: 0 + 2 = 2.
  add(m, Mat3x2(INIT, 2.0));
  EXPECT_EQ(m(2, 1), 2);
  SymMat3 s(EYE, 1.0);
  const SymMat3 s2 = s + s;
  EXPECT_EQ(s2(1, 1), 2);
  EXPECT_EQ(s2(0, 1), 0);
}

TEST(ElementWise, NegatingZeroGivesNegativeZero) {
  for (const double z : (-Vec3()).T())
    EXPECT_TRUE(std::signbit(z));
  // Negation has to flip the sign bit. Computing 0 - x would give +0 for x = +0 and lose the sign.
  const VecV neg = -VecV(2, INIT, 0.0);
  EXPECT_TRUE(std::signbit(neg(1)));
}

TEST(ElementWise, TemporariesOfRunTimeStorage) {
  // A temporary MatV hands its array to the result.
  MatV t(2, 2, INIT, 1.5);
  // Taken before the move, so that the result's array can be compared with the one t owned.
  const double* array = t();
  const MatV scaled = std::move(t) * 2.0;
  EXPECT_EQ(scaled(), array);
  EXPECT_EQ(scaled(1, 1), 3);
  // After its array is handed over, t is left as a valid empty matrix: no rows and a null element
  // pointer, so nothing is owned twice.
  EXPECT_EQ(t.rows(), 0);
  EXPECT_EQ(t(), nullptr);
  MatV u(1, 3, INIT, 1.0);
  const MatV negated = -std::move(u);
  EXPECT_EQ(negated(0, 2), -1);
  EXPECT_EQ(u.cols(), 0);

  // A temporary Ref matrix with a large lda still gives a compact result.
  Mat big(5, 5, INIT, 1.0);
  Mat view;
  // The view is 2 x 2 but steps through big with a leading dimension of 5; the results below must
  // have 2.
  view.ref(big, RangeV(0, 1), RangeV(0, 1));
  const Mat r = Mat(view) * 2.0;
  EXPECT_EQ(r.ldim(), 2);
  const Mat r2 = 3.0 * view;
  EXPECT_EQ(r2.ldim(), 2);
  // Scaling a temporary made from a view must not be done in the elements of big, which stay at 1.
  EXPECT_EQ(big(0, 0), 1);
}

TEST(ThreeDimensions, CrossProductTildeAndNorm) {
  EXPECT_TRUE(same(crossProduct(Vec3{1, 0, 0}, Vec3{0, 1, 0}), Vec3{0, 0, 1}));
  const Vec3 a{1, 2, 3};
  const SqrMat3 t = tilde(a);
  const double rows[3][3] = {{0, -3, 2}, {3, 0, -1}, {-2, 1, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t(i, j), rows[i][j]);
  // The diagonal must be +0 even when all elements of the vector are negative.
  EXPECT_FALSE(std::signbit(tilde(Vec3{-1, -1, -1})(0, 0)));

  // tilde(a) * b == a x b for random a, b; also over Ref vectors (first three elements).
  for (int trial = 0; trial < 10; ++trial) {
    Vec3 x, y;
    randomize(x);
    randomize(y);
    const Vec3 c = crossProduct(x, y);
    const Vec3 tc = tilde(x) * y;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c(i), tc(i), 1e-15);
    // The vectors are one element longer than needed: crossProduct reads the first three and must
    // ignore the fourth.
    Vec xr(4), yr(4);
    xr.set(RangeV(0, 2), x);
    yr.set(RangeV(0, 2), y);
    EXPECT_TRUE(same(crossProduct(xr, yr), c));
    EXPECT_EQ(c(0), x(1) * y(2) - x(2) * y(1));
  }
  const SqrMat tr = tilde(Vec{1, 2, 3});
  EXPECT_EQ(tr(1, 0), 3);

  EXPECT_EQ(nrm2(Vec3{3, 4, 0}), 5);
  // The squares, 1e400, exceed the range of double, so the sum is infinite although the norm
  // itself, about 1.4e200, could be represented. This holds nrm2 to the plain sum of squares
  // without scaling.
  EXPECT_EQ(nrm2(Vec3{1e200, 1e200, 0}), std::numeric_limits<double>::infinity());
}

TEST(SymmetricProducts, JTJAndJTMJ) {
  // JTJ of the columns (1, 0, 0) and (1, 1, 0).
  Mat3xV J(2);
  J(0, 0) = 1;
  J(0, 1) = 1;
  J(1, 1) = 1;
  const SymMatV S = JTJ(J);
  ASSERT_EQ(S.size(), 2);
  EXPECT_EQ(S.ei(0, 0), 1);
  EXPECT_EQ(S.ei(1, 0), 1);
  // The second column (1, 1, 0) times itself gives 1 + 1 = 2. The following check reads (0, 1)
  // through operator(), which leads to the stored element (1, 0).
  EXPECT_EQ(S.ei(1, 1), 2);
  EXPECT_EQ(S(0, 1), 1);

  for (int n : {0, 1, 6, 12}) {
    Mat3xV R(n);
    randomize(R);
    EXPECT_TRUE(same(JTMJ(SymMat3(EYE, 1.0), R), JTJ(R))) << n;
    SymMat3 M;
    randomize(M);
    const SymMatV P = JTMJ(M, R);
    // The full product computes (r, c) and (c, r) by different roundings, so it is compared with a
    // tolerance here; the exact comparison, with the indices swapped, is in the test of the given
    // storage.
    const MatV full = R.T() * (M * R);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) EXPECT_NEAR(P(r, c), full(r, c), 1e-13) << r << "," << c;
  }
}

// J^T M J as the generic products compute it: element (c, r) of J^T (M J).
MatV jtmjByProducts(const SymMat3& M, const Mat3xV& J) { return J.T() * (Sym2Sqr(M) * J); }

// R must have exactly N columns, since it is assigned to a matrix whose size is fixed. The
// run-time forms serve as the reference.
template <int N> void expectFixedForms(const SymMat3& M, const Mat3xV& R) {
  Matrix<General, Fixed<3>, Fixed<N>, double> J;
  J = R;
  EXPECT_TRUE(same(JTMJ(M, J), JTMJ(M, R))) << N;
  EXPECT_TRUE(same(JTJ(J), JTJ(R))) << N;
}

// The forms into given storage and the fixed-size overloads compute the sums of the
// allocating forms, bit for bit, whatever the storage of the result.
TEST(SymmetricProducts, GivenStorageAndFixedSizesGiveTheAllocatingResults) {
  for (int n : {0, 1, 3, 6, 12, 13, 20}) {
    SCOPED_TRACE(n);
    Mat3xV R(n);
    randomize(R);
    SymMat3 M;
    randomize(M);
    const SymMatV expected = JTMJ(M, R), expectedJTJ = JTJ(R);
    const MatV byProducts = jtmjByProducts(M, R);
    // Element (r, c) of the stored triangle is compared with (c, r) of the products, because both
    // are the sum over l of J(l, c) * (M J)(l, r). With (r, c) on both sides the factors would be
    // paired differently and the last bits could disagree.
    for (int r = 0; r < n; ++r)
      for (int c = 0; c <= r; ++c) EXPECT_EQ(expected(r, c), byProducts(c, r)) << r << "," << c;

    SymMatV S(n);
    JTMJ(M, R, S);
    EXPECT_TRUE(same(S, expected));
    // S still holds the previous result, so this also shows that the form overwrites its target
    // and does not add to it.
    JTJ(R, S);
    EXPECT_TRUE(same(S, expectedJTJ));
    SymMat SRef(n);
    JTMJ(M, R, SRef);
    EXPECT_TRUE(same(SRef, expected));
    // A body's block inside a larger mass matrix: only the block's triangle is written.
    SymMat big(n + 3, INIT, 7.0);
    SymMat block;
    // Rows 2 to n + 1 of a matrix of order n + 3 leave two rows before the block and one after it;
    // the two checks on 7.0 look at an element on either side.
    block.ref(big, RangeV(2, n + 1));
    JTMJ(M, R, block);
    EXPECT_TRUE(same(block, expected));
    EXPECT_EQ(big(1, 1), 7.0);
    EXPECT_EQ(big(n + 2, 0), 7.0);
  }
  Mat3xV R6(6), R12(12);
  randomize(R6);
  randomize(R12);
  SymMat3 M;
  randomize(M);
  expectFixedForms<6>(M, R6);
  expectFixedForms<12>(M, R12);
}

TEST(Sparse, ProductsAndJTMJFollowTheCompressedRows) {
  // 3x3 general sparse: rows {0:(0,1),(2,2)} {1:(1,3)} {2:(0,4)}.
  int I[] = {0, 2, 3, 4}, J[] = {0, 2, 1, 0};
  SparseMat A(3, 3, 4, I, J, INIT, 0.0);
  const double v[] = {1, 2, 3, 4};
  for (int p = 0; p < 4; ++p) A()[p] = v[p];
  MatV B(3, 2);
  randomize(B);
  const MatV dense = Mat(A) * B;
  EXPECT_TRUE(same(A * B, dense));
  EXPECT_EQ(A(0, 2), 2);
  EXPECT_EQ(A(1, 0), 0);

  // Symmetric sparse of order 3, pairs stored above and below the diagonal: same matrix.
  int Iu[] = {0, 2, 4, 5}, Ju[] = {0, 2, 1, 2, 2};
  int Il[] = {0, 1, 2, 5}, Jl[] = {0, 1, 2, 0, 1};
  // Both describe the matrix with rows (4, 0, 1), (0, 5, 2) and (1, 2, 6). U stores the pairs (0,
  // 2) and (1, 2) in the upper rows, L stores them both in row 2. Each row starts with its
  // diagonal element, also in L, where row 2 has the column order 2, 0, 1.
  SymSparseMat U(3, 5, Iu, Ju, INIT, 0.0), L(3, 5, Il, Jl, INIT, 0.0);
  const double uv[] = {4, 1, 5, 2, 6}, lv[] = {4, 5, 6, 1, 2};
  for (int p = 0; p < 5; ++p) {
    U()[p] = uv[p];
    L()[p] = lv[p];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(U(i, j), L(i, j)) << i << "," << j;
  MatV X(3, 4);
  randomize(X);
  const MatV full = Mat(U) * X;
  const MatV viaU = U * X;
  // A stored off-diagonal element contributes to two rows of the result, so the terms may be added
  // in another order than in the dense product; hence the tolerance.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(viaU(i, j), full(i, j), 1e-14);
  const SymMatV S = JTMJ(U, X);
  const MatV ref = X.T() * full;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(S(r, c), ref(r, c), 1e-13);
  // L must lead to the same result as U although its pairs are stored on the other side of the
  // diagonal.
  const SymMatV SL = JTMJ(L, X);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(SL(r, c), S(r, c), 1e-13);
}

TEST(ShapeConversions, TransAndSym2Sqr) {
  const RowVec3 r = trans(Vec3{1, 2, 3});
  EXPECT_EQ(r(2), 3);
  SymMat3 S;
  // One assignment sets one stored element, and the full square matrix must show it at both (0, 1)
  // and (1, 0).
  S(1, 0) = 4;
  S(2, 2) = 1;
  const SqrMat3 Q = Sym2Sqr(S);
  EXPECT_EQ(Q(0, 1), 4);
  EXPECT_EQ(Q(1, 0), 4);
  const SqrMat R = Sym2Sqr(SymMat(2, EYE, 2.0));
  EXPECT_EQ(R(1, 1), 2);
}

} // namespace
} // namespace talvix
