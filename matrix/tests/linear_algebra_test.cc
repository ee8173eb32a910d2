// Dense linear algebra: every result is checked against its defining equation
// (A·X = B, A = L·Lᵀ, P·A = L·U, A·V = V·Λ, A = U·Σ·Vᵀ, ...) on random and
// ill-conditioned inputs; failures are checked by their messages.
//
// Random inputs take their seed from JORVAK_TEST_SEED and print it.

#include "matrix/linear_algebra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "matrix/general_matrix.h"
#include "matrix/linear_algebra_lapack.h"
#include "matrix/linear_algebra_small.h"
#include "testsupport/test_seed.h"

namespace talvix {
namespace {

// Runs the dense solvers, factorisations, eigenvalue routines, singular value decomposition and
// norms, and judges the results with plain loops written out here, so that the tested code does
// not check itself. Two tables drive the solver tests: solvers() wraps the entry points as X =
// solve(A, B), and systemCases() supplies matrices with limits on the backward error. Embedded
// places a matrix inside a larger NaN-filled block to exercise leading dimensions. Random numbers
// come from one shared generator, so the data a test sees depends on what was drawn before it.
// Failure tests compare exception texts or info values.
typedef std::complex<double> Z;
typedef SquareMatrix<Ref, Z> SqrMatZ;
typedef Vector<Ref, Z> VecZ;

// ---- Inputs ----------------------------------------------------------------------

std::mt19937_64& rng() {
  // Seeded once, on first use, and then shared by the whole run. Running a single test, or adding
  // a draw to an earlier one, therefore changes the numbers that later code receives even with the
  // same seed.
  static std::mt19937_64 gen(jorvak_test::testSeed());
  return gen;
}

double uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng()); }

Mat randomMat(int m, int n) {
  Mat A(m, n, NONINIT);
  // The columns are filled one after another, and this order decides which draw lands on which
  // element; changing it changes the data for a given seed.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) A(i, j) = uniform();
  return A;
}

SqrMat randomSqr(int n) {
  SqrMat A(n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A(i, j) = uniform();
  return A;
}

// Hilbert matrix: symmetric positive definite, condition number about 1.5e10 for n = 8.
SqrMat hilbert(int n) {
  SqrMat A(n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) A(i, j) = 1.0 / (i + j + 1);
  return A;
}

// Reads A on and below the diagonal and ignores the rest, so a nonsymmetric A is accepted and its
// lower part is mirrored.
SymMat lowerOf(const SqrMat& A) {
  SymMat S(A.size(), NONINIT);
  for (int j = 0; j < A.size(); ++j)
    for (int i = j; i < A.size(); ++i) S(i, j) = A(i, j);
  return S;
}

// Reads S on both sides of the diagonal, so the result is a complete symmetric matrix that the
// general routines and product() can use.
SqrMat full(const SymMat& S) {
  SqrMat A(S.size(), NONINIT);
  for (int j = 0; j < S.size(); ++j)
    for (int i = 0; i < S.size(); ++i) A(i, j) = S(i, j);
  return A;
}

// Random symmetric positive definite matrix B·Bᵀ + n·I.
SymMat randomSpd(int n) {
  const Mat B = randomMat(n, n);
  SymMat S(n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      // B·Bᵀ alone is only semidefinite. Adding n on the diagonal lifts the smallest eigenvalue to
      // at least n, which also keeps the matrix well conditioned. For n = 1 the element is 1 + b²
      // and lies between 1 and 2.
      double sum = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) sum += B(i, k) * B(j, k);
      S(i, j) = sum;
    }
  return S;
}

Vec column(const Mat& B, int j) {
  Vec x(B.rows(), NONINIT);
  for (int i = 0; i < B.rows(); ++i) x(i) = B(i, j);
  return x;
}

Mat asMat(const Vec& x) {
  Mat A(x.size(), 1, NONINIT);
  for (int i = 0; i < x.size(); ++i) A(i, 0) = x(i);
  return A;
}

// Copies element by element through (i, j), so the logical matrix stays the same even if the two
// types arrange their memory differently.
MatV toVar(const Mat& A) {
  MatV R(A.rows(), A.cols(), NONINIT);
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) R(i, j) = A(i, j);
  return R;
}

SqrMatV toVar(const SqrMat& A) {
  SqrMatV R(A.size(), NONINIT);
  for (int i = 0; i < A.size(); ++i)
    for (int j = 0; j < A.size(); ++j) R(i, j) = A(i, j);
  return R;
}

Mat fromVar(const MatV& A) {
  Mat R(A.rows(), A.cols(), NONINIT);
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) R(i, j) = A(i, j);
  return R;
}

// A view with leading dimension m + 3 on the elements of A, inside a larger block
// filled with NaN so that any element read outside the view poisons the result.
struct Embedded {
  explicit Embedded(const Mat& A)
      : big(A.rows() + 3, A.cols() + 2, INIT, std::numeric_limits<double>::quiet_NaN()) {
    // The view starts at row 2, column 1, which leaves two NaN rows above, one below and one NaN
    // column on either side. For a 6 x 3 matrix, big is 9 x 5.
    view.ref(big, RangeV(2, A.rows() + 1), RangeV(1, A.cols()));
    // Assigning to a view that already has its shape writes the elements into big; the surrounding
    // NaN stays in place.
    view = A;
  }
  Mat big;
  Mat view;
};
// Uses the same offsets as Embedded, so big must come from an Embedded made from a matrix of order
// n. The result shares its elements with big.
SqrMat sqrView(const Mat& big, int n) {
  SqrMat V;
  V.ref(big, RangeV(2, n + 1), RangeV(1, n));
  return V;
}
SymMat symView(const Mat& big, int n) {
  SymMat V;
  V.memory = big.memory;
  // Column 1, row 2 in column-major storage: one leading dimension plus 2. With n = 6 the leading
  // dimension is 9 and the offset 11, the element where Embedded's view begins.
  V.ele = const_cast<double*>(big()) + big.ldim() + 2;
  V.n = n;
  V.lda = big.ldim();
  return V;
}

// ---- Checks ----------------------------------------------------------------------

double maxAbs(const Mat& A) {
  double r = 0;
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i) r = std::max(r, std::fabs(A(i, j)));
  return r;
}

// Needs A.cols() == B.rows(). An inner dimension of zero leaves the zeros set at construction.
Mat product(const Mat& A, const Mat& B) {
  Mat C(A.rows(), B.cols(), INIT, 0.0);
  for (int j = 0; j < B.cols(); ++j)
    for (int k = 0; k < A.cols(); ++k)
      for (int i = 0; i < A.rows(); ++i) C(i, j) += A(i, k) * B(k, j);
  return C;
}

Mat difference(const Mat& A, const Mat& B) {
  Mat C(A.rows(), A.cols(), NONINIT);
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i) C(i, j) = A(i, j) - B(i, j);
  return C;
}

Mat transposed(const Mat& A) {
  Mat T(A.cols(), A.rows(), NONINIT);
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i) T(j, i) = A(i, j);
  return T;
}

// Normwise backward error of X as a solution of A·X = B; a backward stable solver
// keeps it near the unit roundoff whatever the condition of A.
double backwardError(const Mat& A, const Mat& X, const Mat& B) {
  const double r = maxAbs(difference(product(A, X), B));
  // Sums the sizes of the quantities entering the residual. With A = 2, X = 3 and B = 5 the
  // residual is 1, the scale 2 * 3 * 1 + 5 = 11 and the error about 0.09.
  const double scale = maxAbs(A) * maxAbs(X) * A.cols() + maxAbs(B);
  // With zero matrices the scale vanishes; returning the residual itself avoids 0 / 0.
  return scale == 0 ? r : r / scale;
}

// Shapes must agree first. Elements are compared with ==, with no tolerance, so 0.0 and -0.0 count
// as equal; two NaN at the same place count as equal as well.
bool sameBits(const Mat& A, const Mat& B) {
  if (A.rows() != B.rows() || A.cols() != B.cols()) return false;
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i)
      if (!(A(i, j) == B(i, j) || (std::isnan(A(i, j)) && std::isnan(B(i, j))))) return false;
  return true;
}

Mat identity(int n) { return Mat(n, n, EYE, 1.0); }

// Expects f to throw std::runtime_error with exactly this message.
void expectMessage(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    // Reached only if f returns. Exceptions of other types pass through and are reported by the
    // test framework.
    ADD_FAILURE() << "no exception, expected \"" << message << "\"";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(message, e.what());
  }
}

const double eps = std::numeric_limits<double>::epsilon();

// ---- Linear systems: one table over every solver of a square system -------------

struct Solver {
  // More than a label: SolutionsSatisfyTheSystem looks for "Vec" in it to pass a single right-hand
  // side, and for "inv" at its start to widen the limit. A new entry must follow this naming.
  const char* name;
  bool needsSpd;
  // Solves A·X = B; A is symmetric positive definite when needsSpd.
  std::function<Mat(const SqrMat& A, const Mat& B)> solve;
};

const std::vector<Solver>& solvers() {
  static const std::vector<Solver> table = {
      {"slvLU(Mat)", false, [](const SqrMat& A, const Mat& B) { return slvLU(A, B); }},
      {"slvLU(Vec)", false,
       [](const SqrMat& A, const Mat& B) { return asMat(slvLU(A, column(B, 0))); }},
      {"slvLU(Vec, info)", false,
       [](const SqrMat& A, const Mat& B) {
         // An impossible status as the starting value, so that the check for 0 shows that the call
         // really wrote info.
         int info = -99;
         Mat X = asMat(slvLU(A, column(B, 0), info));
         EXPECT_EQ(0, info);
         return X;
       }},
      {"slvLU(SqrMatV, MatV, info)", false,
       [](const SqrMat& A, const Mat& B) {
         int info = -99;
         Mat X = fromVar(slvLU(toVar(A), toVar(B), info));
         EXPECT_EQ(0, info);
         return X;
       }},
      {"slvLU(SqrMatV, VecV, info)", false,
       [](const SqrMat& A, const Mat& B) {
         int info = -99;
         VecV b(A.size(), NONINIT);
         for (int i = 0; i < A.size(); ++i) b(i) = B(i, 0);
         const VecV x = slvLU(toVar(A), b, info);
         EXPECT_EQ(0, info);
         Mat X(x.size(), 1, NONINIT);
         for (int i = 0; i < x.size(); ++i) X(i, 0) = x(i);
         return X;
       }},
      {"facLU + slvLUFac(Mat)", false,
       [](const SqrMat& A, const Mat& B) {
         VecInt ipiv;
         // The factor and the pivots belong together: the solve applies the row interchanges
         // recorded in ipiv before it uses LU, so both must come from the same call.
         const SqrMat LU = facLU(A, ipiv);
         return slvLUFac(LU, B, ipiv);
       }},
      {"facLU + slvLUFac(Vec)", false,
       [](const SqrMat& A, const Mat& B) {
         VecInt ipiv;
         const SqrMat LU = facLU(A, ipiv);
         return asMat(slvLUFac(LU, column(B, 0), ipiv));
       }},
      {"facLU + slvLUFac(SqrMatV, MatV)", false,
       [](const SqrMat& A, const Mat& B) {
         VecVI ipiv;
         const SqrMatV LU = facLU(toVar(A), ipiv);
         return fromVar(slvLUFac(LU, toVar(B), ipiv));
       }},
      {"slvQR(Mat)", false, [](const SqrMat& A, const Mat& B) { return slvQR(A, B); }},
      {"slvQR(Vec)", false,
       [](const SqrMat& A, const Mat& B) { return asMat(slvQR(A, column(B, 0))); }},
      {"slvQRLQ(Mat)", false, [](const SqrMat& A, const Mat& B) { return slvQRLQ(A, B); }},
      {"slvLS(Mat)", false, [](const SqrMat& A, const Mat& B) { return slvLS(A, B, -1); }},
      {"slvLS(Vec)", false,
       [](const SqrMat& A, const Mat& B) { return asMat(slvLS(A, column(B, 0), -1)); }},
      {"inv", false, [](const SqrMat& A, const Mat& B) { return product(inv(A), B); }},
      {"slvLL(Mat)", true, [](const SqrMat& A, const Mat& B) { return slvLL(lowerOf(A), B); }},
      {"slvLL(Vec)", true,
       [](const SqrMat& A, const Mat& B) { return asMat(slvLL(lowerOf(A), column(B, 0))); }},
      {"facLL + slvLLFac(Mat)", true,
       [](const SqrMat& A, const Mat& B) { return slvLLFac(facLL(lowerOf(A)), B); }},
      {"facLL + slvLLFac(Vec)", true,
       [](const SqrMat& A, const Mat& B) {
         return asMat(slvLLFac(facLL(lowerOf(A)), column(B, 0)));
       }},
      {"inv(SymMat)", true,
       [](const SqrMat& A, const Mat& B) { return product(full(inv(lowerOf(A))), B); }},
      // The in-place forms, on copies.
      {"slvLUInPlace(Mat)", false,
       [](const SqrMat& A, const Mat& B) {
         // The matrix is overwritten with its factors and X with the solution, so both start as
         // copies; the test later checks that its own A and B are unchanged.
         SqrMat a(A);
         Mat X(B);
         VecInt ipiv;
         slvLUInPlace(a, X, ipiv);
         return X;
       }},
      {"slvLUInPlace(Vec)", false,
       [](const SqrMat& A, const Mat& B) {
         SqrMat a(A);
         Vec x = column(B, 0);
         VecInt ipiv;
         slvLUInPlace(a, x, ipiv);
         return asMat(x);
       }},
      {"facLU + slvLUFacInPlace(Mat)", false,
       [](const SqrMat& A, const Mat& B) {
         VecInt ipiv;
         const SqrMat LU = facLU(A, ipiv);
         Mat X(B);
         slvLUFacInPlace(LU, X, ipiv);
         return X;
       }},
      {"facLU + slvLUFacInPlace(Vec)", false,
       [](const SqrMat& A, const Mat& B) {
         VecInt ipiv;
         const SqrMat LU = facLU(A, ipiv);
         Vec x = column(B, 0);
         slvLUFacInPlace(LU, x, ipiv);
         return asMat(x);
       }},
      {"slvLLInPlace(Mat)", true,
       [](const SqrMat& A, const Mat& B) {
         SymMat a = lowerOf(A);
         Mat X(B);
         slvLLInPlace(a, X);
         return X;
       }},
      {"slvLLInPlace(Vec)", true,
       [](const SqrMat& A, const Mat& B) {
         SymMat a = lowerOf(A);
         Vec x = column(B, 0);
         slvLLInPlace(a, x);
         return asMat(x);
       }},
      {"facLLInPlace + slvLLFacInPlace(Mat)", true,
       [](const SqrMat& A, const Mat& B) {
         SymMat L = lowerOf(A);
         // L holds the matrix before this call and its Cholesky factor after it, and
         // slvLLFacInPlace expects the latter.
         facLLInPlace(L);
         Mat X(B);
         slvLLFacInPlace(L, X);
         return X;
       }},
      {"facLL(A, L) + slvLLFacInPlace(Vec)", true,
       [](const SqrMat& A, const Mat& B) {
         SymMat L(A.size());
         facLL(lowerOf(A), L);
         Vec x = column(B, 0);
         slvLLFacInPlace(L, x);
         return asMat(x);
       }},
  };
  return table;
}

// A random nonsymmetric matrix whose last column nearly repeats the one before it.
SqrMat nearlySingular(int n, double gap) {
  SqrMat A = randomSqr(n);
  // The difference between the last two columns has size gap, so the condition number grows
  // roughly like 1 / gap. The order must be at least 2 for column n - 2 to exist.
  for (int i = 0; i < n; ++i) A(i, n - 1) = A(i, n - 2) + gap * uniform();
  return A;
}

struct SystemCase {
  const char* name;
  // A function rather than a matrix: the test calls it for each solver it runs, so the random
  // cases give every solver fresh data, and building the table draws nothing.
  std::function<SqrMat()> matrix;
  bool spd;          // symmetric positive definite: the Cholesky solvers apply
  bool inverses;     // the inverse is accurate enough for inv(A)·B to pass
  int rhs;           // columns of the right-hand side
  // A value of 20 stands for about 4.4e-15. The inverse forms get a further factor of 1e4 in the
  // test, which makes it about 4.4e-11.
  double tolerance;  // on the backward error, in units of eps
};

const std::vector<SystemCase>& systemCases() {
  static const std::vector<SystemCase> table = {
      {"order 1", [] { return full(randomSpd(1)); }, true, true, 1, 4},
      {"random order 5", [] { return full(randomSpd(5)); }, true, true, 3, 20},
      {"random order 40", [] { return full(randomSpd(40)); }, true, true, 2, 50},
      // The last order of the plain loops and the first of LAPACK.
      {"random order at the loop limit", [] { return full(randomSpd(small::kMaxOrder)); }, true, true, 2, 50},
      {"random order above the loop limit", [] { return full(randomSpd(small::kMaxOrder + 1)); }, true, true, 2,
       50},
      {"random nonsymmetric order 12", [] { return randomSqr(12); }, false, true, 2, 100},
      // Backward error stays small; inv is not backward stable, so it gets more room.
      {"Hilbert order 8 (cond 1.5e10)", [] { return hilbert(8); }, true, true, 2, 200},
      {"many right-hand sides", [] { return full(randomSpd(2)); }, true, true, 25, 20},
      {"random nonsymmetric order 7", [] { return randomSqr(7); }, false, true, 3, 50},
      {"nonsymmetric, nearly singular (cond ~1e10)", [] { return nearlySingular(6, 1e-10); }, false,
       false, 2, 50},
  };
  return table;
}

TEST(LinearSystems, SolutionsSatisfyTheSystem) {
  for (const SystemCase& c : systemCases()) {
    for (const Solver& s : solvers()) {
      const bool inverse = std::string(s.name).find("inv") == 0;
      // Cholesky solvers are skipped on matrices that are not positive definite, and inverse forms
      // where the matrix is too close to singular for inv(A)·B to be accurate.
      if ((s.needsSpd && !c.spd) || (inverse && !c.inverses)) continue;
      SCOPED_TRACE(std::string(s.name) + " on " + c.name);
      const SqrMat A = c.matrix();
      const int n = A.size();
      // Vector forms see only the first column.
      const bool vectorForm = std::string(s.name).find("Vec") != std::string::npos;
      const Mat B = randomMat(n, vectorForm ? 1 : c.rhs);
      // Taken before the solve, so that a solver writing into its inputs is noticed afterwards.
      const Mat A0 = A, B0 = B;
      const Mat X = s.solve(A, B);
      ASSERT_EQ(n, X.rows());
      ASSERT_EQ(B.cols(), X.cols());
      const double limit = c.tolerance * eps * (inverse ? 1e4 : 1);
      EXPECT_LE(backwardError(A, X, B), limit);
      EXPECT_TRUE(sameBits(A0, A)) << "input matrix changed";
      EXPECT_TRUE(sameBits(B0, B)) << "right-hand side changed";
    }
  }
}

// Same numbers, same algorithm, different leading dimension: the results must be identical and not
// just close. A routine that took the order for the leading dimension would read NaN from the
// embedding and differ.
TEST(LinearSystems, ViewsGiveTheResultsOfCompactCopies) {
  const SymMat S = randomSpd(6);
  const SqrMat A = full(S);
  const Mat B = randomMat(6, 3);
  const Embedded a(A), b(B);
  const SqrMat Av = sqrView(a.big, 6);
  const SymMat Sv = symView(a.big, 6);
  // Guards the test itself: if the views were compact, the comparisons would prove nothing.
  ASSERT_GT(Av.ldim(), Av.size());
  ASSERT_GT(Sv.ldim(), Sv.size());
  const Vec bv = column(B, 0);  // vectors are contiguous; their views need no leading dimension

  EXPECT_TRUE(sameBits(slvLU(A, B), slvLU(Av, b.view)));
  EXPECT_TRUE(sameBits(slvQR(A, B), slvQR(Av, b.view)));
  EXPECT_TRUE(sameBits(slvQRLQ(A, B), slvQRLQ(a.view, b.view)));
  EXPECT_TRUE(sameBits(slvLS(A, B), slvLS(a.view, b.view)));
  EXPECT_TRUE(sameBits(slvLL(S, B), slvLL(Sv, b.view)));
  EXPECT_TRUE(sameBits(asMat(slvLL(S, bv)), asMat(slvLL(Sv, bv))));
  EXPECT_TRUE(sameBits(full(facLL(S)), full(facLL(Sv))));
  EXPECT_TRUE(sameBits(slvLLFac(facLL(S), B), slvLLFac(facLL(Sv), b.view)));
  EXPECT_TRUE(sameBits(inv(A), inv(Av)));
  EXPECT_TRUE(sameBits(full(inv(S)), full(inv(Sv))));
  VecInt p1, p2;
  const SqrMat LU1 = facLU(A, p1), LU2 = facLU(Av, p2);
  EXPECT_TRUE(sameBits(LU1, LU2));
  // The temporary Embedded lives until the end of this full expression, so the view on its block
  // is valid throughout the solve.
  EXPECT_TRUE(sameBits(slvLUFac(LU1, B, p1), slvLUFac(sqrView(Embedded(LU1).big, 6), b.view, p1)));
  // This overwrites p1 and p2, but with the pivots of the same A, so they still fit LU1 and LU2
  // when slvLUFac uses them further down.
  EXPECT_TRUE(sameBits(facLU(Mat(A), p1), facLU(a.view, p2)));
  EXPECT_TRUE(sameBits(asMat(eigval(S)), asMat(eigval(Sv))));
  EXPECT_TRUE(sameBits(asMat(eigvalSel(S, 2, 4)), asMat(eigvalSel(Sv, 2, 4))));
  const VecZ w1 = eigval(A), w2 = eigval(Av);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w1(i), w2(i));
  EXPECT_EQ(rho(A), rho(Av));
  EXPECT_EQ(rho(S), rho(Sv));
  EXPECT_EQ(nrm1(Mat(A)), nrm1(a.view));
  EXPECT_EQ(nrmInf(Mat(A)), nrmInf(a.view));
  EXPECT_EQ(nrmFro(Mat(A)), nrmFro(a.view));
  EXPECT_EQ(nrm2(Mat(A)), nrm2(a.view));
  EXPECT_EQ(nrmInf(S), nrmInf(Sv));

  // A column of a larger matrix: contiguous, with the matrix's leading dimension.
  Vec bcol;
  // Rows 2 to 7 of column 1 in big are the first column of b.view, so bcol holds the same numbers
  // as bv while keeping the leading dimension 9.
  bcol.ref(b.big, RangeV(2, 7), 1);
  ASSERT_GT(bcol.ldim(), bcol.size());
  int info1 = -1, info2 = -1;
  EXPECT_TRUE(sameBits(asMat(slvLU(A, bv)), asMat(slvLU(Av, bcol))));
  EXPECT_TRUE(sameBits(asMat(slvLU(A, bv, info1)), asMat(slvLU(Av, bcol, info2))));
  EXPECT_TRUE(sameBits(asMat(slvQR(A, bv)), asMat(slvQR(Av, bcol))));
  EXPECT_TRUE(sameBits(asMat(slvQRLQ(A, bv)), asMat(slvQRLQ(a.view, bcol))));
  EXPECT_TRUE(sameBits(asMat(slvLS(A, bv)), asMat(slvLS(a.view, bcol))));
  EXPECT_TRUE(sameBits(asMat(slvLLFac(facLL(S), bv)), asMat(slvLLFac(facLL(Sv), bcol))));
  EXPECT_TRUE(sameBits(asMat(slvLUFac(LU1, bv, p1)), asMat(slvLUFac(LU2, bcol, p2))));
  EXPECT_EQ(nrm1(bv), nrm1(bcol));
  EXPECT_EQ(nrm2(bv), nrm2(bcol));
  EXPECT_EQ(nrmInf(bv), nrmInf(bcol));
}

// The in-place forms work through the views' leading dimension and touch nothing outside
// them: the embedding stays NaN, the results are those of compact copies.
TEST(LinearSystems, InPlaceFormsOnViews) {
  // One order within the range of the plain loops and one beyond it, so that both code paths meet
  // a view.
  for (int n : {6, small::kMaxOrder + 2}) {
    SCOPED_TRACE(n);
    const SymMat S = randomSpd(n);
    const Mat B = randomMat(n, 3);
    Embedded a(full(S)), b(B), l(full(S));
    SqrMat Av = sqrView(a.big, n);
    SymMat Lv = symView(l.big, n);
    VecInt p1, p2;
    SqrMat A(full(S));
    Mat X(B);
    // Solves on compact copies first, to give the reference; afterwards A holds the factors and X
    // the solution.
    slvLUInPlace(A, X, p1);
    slvLUInPlace(Av, b.view, p2);
    EXPECT_TRUE(sameBits(X, b.view));
    EXPECT_TRUE(sameBits(A, Av));
    SymMat L(S);
    facLLInPlace(L);
    facLLInPlace(Lv);
    EXPECT_TRUE(sameBits(full(L), full(Lv)));
    Mat Y(B);
    slvLLFacInPlace(L, Y);
    Embedded y(B);
    slvLLFacInPlace(Lv, y.view);
    EXPECT_TRUE(sameBits(Y, y.view));
    for (const Mat* big : {&a.big, &b.big, &y.big}) {
      int nan = 0;
      for (int j = 0; j < big->cols(); ++j)
        for (int i = 0; i < big->rows(); ++i) nan += std::isnan((*big)(i, j));
      // What remains NaN must be the block minus the view. For n = 6, a.big has 9 * 8 = 72
      // elements, of which 36 belong to the view, so 36 NaN are expected; b.big has 45 - 18 = 27.
      EXPECT_EQ(big->rows() * big->cols() - (big == &a.big ? n * n : n * 3), nan);
    }
  }
}

// The plain loops of the small orders against LAPACK called directly on the same data: the
// same pivots, factors and solutions equal to rounding.
TEST(LinearSystems, PlainLoopsAgreeWithLapack) {
  for (int n : {1, 2, 3, 6, 12, small::kMaxOrder}) {
    SCOPED_TRACE(n);
    const SqrMat A = randomSqr(n);
    const Mat B = randomMat(n, 2);
    Mat lu(A), x(B);
    std::vector<int> ipiv(n);
    const int two = 2;
    int info = -1;
    // The Fortran interface takes its scalars by address. lu is replaced by the factors and x by
    // the solution, both compact with leading dimension n.
    dgesv_(&n, &two, lu(), &n, ipiv.data(), x(), &n, &info);
    ASSERT_EQ(0, info);
    SqrMat luSmall(A);
    Mat xSmall(B);
    VecInt ipivSmall;
    slvLUInPlace(luSmall, xSmall, ipivSmall);
    // Both sides give 1-based row numbers, so they can be compared directly. Different pivots
    // would also make the comparison of the factors below meaningless.
    for (int i = 0; i < n; ++i) EXPECT_EQ(ipiv[i], ipivSmall(i));
    EXPECT_LE(maxAbs(difference(lu, luSmall)), 64 * n * eps * maxAbs(lu));
    // The limit is much wider than the one on the factors, because the error of the solution grows
    // with the condition number and a random matrix has no bound on it. The positive definite
    // systems below are well conditioned and get a limit near rounding.
    EXPECT_LE(maxAbs(difference(x, xSmall)), 1e-10 * maxAbs(x));
    EXPECT_LE(maxAbs(difference(slvLU(A, B), x)), 1e-10 * maxAbs(x));

    const SymMat S = randomSpd(n);
    Mat ll(full(S)), y(B);
    const char lower = 'L';
    // The final 1 is the hidden length of the character argument. With 'L' the factor goes into
    // the lower triangle of ll, and the upper one keeps the elements of S, so the comparison runs
    // over i >= j only.
    dposv_(&lower, &n, &two, ll(), &n, y(), &n, &info, 1);
    ASSERT_EQ(0, info);
    const SymMat L = facLL(S);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) EXPECT_NEAR(ll(i, j), L(i, j), 8 * n * eps * std::sqrt(maxAbs(full(S))));
    EXPECT_LE(maxAbs(difference(slvLL(S, B), y)), 64 * n * eps * maxAbs(y));
    EXPECT_LE(maxAbs(difference(slvLLFac(L, B), y)), 64 * n * eps * maxAbs(y));
  }
}

// Output arguments get storage of their own: a view passed as output is detached and the
// matrix it viewed is left alone.
TEST(LinearSystems, OutputArgumentsGetFreshStorage) {
  const int n = 4;
  const SymMat S = randomSpd(n);
  Mat big(n + 2, n + 2, INIT, 7.0);
  SqrMat V;
  // V and w both point into big, at separate places: V at rows and columns 1 to 4, w at the first
  // four elements of column 0.
  V.ref(big, RangeV(1, n), RangeV(1, n));
  Vec w;
  w.ref(big, RangeV(0, n - 1), 0);
  ASSERT_EQ(0, eigvec(S, randomSpd(n), V, w));
  // A leading dimension of n instead of n + 2 shows that V no longer refers to big.
  EXPECT_EQ(n, V.ldim());
  Mat A(randomMat(n, n)), Sig;
  SqrMat U, VT;
  U.ref(big, RangeV(1, n), RangeV(1, n));
  ASSERT_EQ(0, svd(A, Sig, U, VT, 1));
  EXPECT_EQ(n, U.ldim());
  // The 36 elements of big must all still be 7, which sums to exactly 252; a write through one of
  // the old views would change the sum.
  EXPECT_EQ(7.0 * (n + 2) * (n + 2),
            nrm1(Vec(std::vector<double>(big(), big() + (n + 2) * (n + 2)))));
}

// LAPACK needs at least max(1, min(m,n) + max(min(m,n), k)) doubles of workspace for
// dgels and 3·min(m,n) + max(2·min(m,n), max(m,n), k) for dgelss: fixed multiples of the
// order fall short for many right-hand sides.
TEST(LinearSystems, ManyRightHandSidesOnSmallMatrices) {
  {
    // With order 1 and 40 right-hand sides dgels needs at least 1 + 40 = 41 doubles, far more than
    // a small multiple of the order would provide.
    const SqrMat A = randomSqr(1);
    const Mat B = randomMat(1, 40);
    EXPECT_LE(backwardError(A, slvQR(A, B), B), 4 * eps);
  }
  {
    const Mat A = randomMat(2, 3);  // underdetermined: exact solutions
    const Mat B = randomMat(2, 40);
    EXPECT_LE(backwardError(A, slvQRLQ(A, B), B), 20 * eps);
    EXPECT_LE(backwardError(A, slvLS(A, B), B), 20 * eps);
  }
  {
    const Mat A = randomMat(3, 2);  // overdetermined: normal equations Aᵀ·(A·X - B) = 0
    const Mat B = randomMat(3, 40);
    // An overdetermined system has a residual in general, so the test checks that it is orthogonal
    // to the columns of A, which characterises the least-squares solution.
    for (const Mat& X : {slvQRLQ(A, B), slvLS(A, B)})
      EXPECT_LE(maxAbs(product(transposed(A), difference(product(A, X), B))), 1e-13);
  }
}

TEST(LinearSystems, EmptyRightHandSides) {
  const SqrMat A = randomSqr(3);
  // An arbitrary non-zero value that shows whether the early return for an empty right-hand side
  // touches info.
  int info = 7;
  EXPECT_EQ(0, slvLU(A, Vec()).size());
  EXPECT_EQ(0, slvLU(A, Vec(), info).size());
  EXPECT_EQ(7, info) << "info is left as it was";
  EXPECT_EQ(0, slvLU(toVar(A), VecV(), info).size());
  EXPECT_EQ(0, slvLU(toVar(A), MatV(3, 0, NONINIT), info).cols());
  EXPECT_EQ(7, info);
  const Mat X = slvLU(A, Mat(3, 0, NONINIT));
  EXPECT_EQ(3, X.rows());
  EXPECT_EQ(0, X.cols());
  // The lower part of a random matrix need not be positive definite. The call is still expected to
  // return an empty vector, so it must not reach the factorisation.
  EXPECT_EQ(0, slvLL(lowerOf(A), Vec()).size());
  EXPECT_EQ(0, slvQR(A, Mat(0, 2, NONINIT)).rows());

  // No rows in the right-hand side: zeros of the result's shape.
  const Mat Z = slvQRLQ(randomMat(0, 3), Mat(0, 2, NONINIT));
  EXPECT_EQ(3, Z.rows());
  EXPECT_EQ(2, Z.cols());
  EXPECT_EQ(0.0, maxAbs(Z));
  const Vec z = slvQRLQ(randomMat(0, 3), Vec());
  EXPECT_EQ(3, z.size());
  EXPECT_EQ(0.0, maxAbs(asMat(z)));
}

TEST(LinearSystems, OrderZeroMatrices) {
  // The minimum-norm solution of a system without equations is zero.
  const Mat X = slvLS(Mat(0, 3, NONINIT), Mat(0, 2, NONINIT));
  EXPECT_EQ(3, X.rows());
  EXPECT_EQ(2, X.cols());
  EXPECT_EQ(0.0, maxAbs(X));
  EXPECT_EQ(0, slvLS(Mat(), Mat()).rows());
  EXPECT_EQ(0, slvLS(Mat(), Vec()).size());
  EXPECT_EQ(0, eigval(SqrMat()).size());
  EXPECT_EQ(0, eigval(SymMat()).size());
  // The selection from 1 to 0 is the empty range that goes with order zero.
  EXPECT_EQ(0, eigvalSel(SymMat(), 1, 0).size());
  SqrMatZ V;
  VecZ w;
  EXPECT_EQ(0, eigvec(SqrMat(), V, w));
  SqrMat Vs;
  Vec ws;
  EXPECT_EQ(0, eigvec(SymMat(), SymMat(), Vs, ws));
  EXPECT_EQ(0.0, rho(SqrMat()));
  EXPECT_EQ(0.0, rho(SymMat()));
  EXPECT_EQ(0.0, nrm2(Mat()));
  // Filled with 5 so that a resize or a write by facLU for an empty matrix would show.
  VecInt ipiv(2, INIT, 5);
  EXPECT_EQ(0, facLU(SqrMat(), ipiv).size());
  EXPECT_EQ(5, ipiv(1)) << "pivots untouched";
  EXPECT_EQ(0, facLU(Mat(0, 4, NONINIT), ipiv).rows());
  EXPECT_EQ(0, inv(SqrMat()).size());
  EXPECT_EQ(0, inv(SymMat()).size());
  EXPECT_EQ(0, facLL(SymMat()).size());
}

// A right-hand side whose rows differ from the matrix's is refused with both sizes, never
// read past its end (the initial projection of a gear once passed an empty one for one row).
TEST(LinearSystems, LeastSquaresRightHandSideOfTheWrongLength) {
  // The matrix has one row, so the vector cases lie on either side of the only length that fits.
  const Mat A = randomMat(1, 1);
  const struct {
    const char *what;
    std::function<void()> solve;
    std::string message;
  } cases[] = {
      {"empty vector", [&] { slvLS(A, Vec()); }, "Exception in slvLS: the right-hand side has 0 rows, the matrix 1"},
      {"longer vector", [&] { slvLS(A, Vec(3, INIT, 1.0)); },
       "Exception in slvLS: the right-hand side has 3 rows, the matrix 1"},
      {"matrix of no rows", [&] { slvLS(A, Mat(0, 2, NONINIT)); },
       "Exception in slvLS: the right-hand side has 0 rows, the matrix 1"},
      {"wide system, short matrix", [&] { slvLS(randomMat(3, 2), randomMat(2, 1)); },
       "Exception in slvLS: the right-hand side has 2 rows, the matrix 3"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    expectMessage(c.solve, c.message);
  }
}

TEST(LinearSystems, LeastSquaresAndMinimumNorm) {
  // 2 × 3 of full rank: the minimum-norm solution lies in the row space of A.
  const Mat A = randomMat(2, 3);
  const Vec b = column(randomMat(2, 1), 0);
  for (const Vec& x : {slvQRLQ(A, b), slvLS(A, b, -1)}) {
    ASSERT_EQ(3, x.size());
    EXPECT_LE(backwardError(A, asMat(x), asMat(b)), 20 * eps);
    // x = Aᵀ·y for some y: x is orthogonal to the null space n = a0 × a1.
    const double n0 = A(0, 1) * A(1, 2) - A(0, 2) * A(1, 1);
    const double n1 = A(0, 2) * A(1, 0) - A(0, 0) * A(1, 2);
    const double n2 = A(0, 0) * A(1, 1) - A(0, 1) * A(1, 0);
    EXPECT_NEAR(0.0, x(0) * n0 + x(1) * n1 + x(2) * n2, 1e-13);
  }
  // Rank-deficient 4 × 3 (third column = first + second): minimum-norm least squares.
  Mat R = randomMat(4, 3);
  // Makes R·(1, 1, -1) = 0, so the least-squares problem has infinitely many solutions.
  for (int i = 0; i < 4; ++i) R(i, 2) = R(i, 0) + R(i, 1);
  const Mat B = randomMat(4, 2);
  // Rounding leaves the third singular value tiny instead of zero; the tolerance 1e-12 makes it
  // count as zero. Orthogonality of the residual to the columns and of X to the null space then
  // single out one solution.
  const Mat X = slvLS(R, B, 1e-12);
  EXPECT_LE(maxAbs(product(transposed(R), difference(product(R, X), B))), 1e-13);
  for (int j = 0; j < 2; ++j)  // orthogonal to the null space (1, 1, -1)
    EXPECT_NEAR(0.0, X(0, j) + X(1, j) - X(2, j), 1e-13);
}

TEST(LinearSystems, ComplexSystems) {
  const int n = 5;
  SqrMatZ A(n, NONINIT);
  VecZ b(n, NONINIT);
  for (int j = 0; j < n; ++j) {
    b(j) = Z(uniform(), uniform());
    // Adding 5 to the diagonal makes it large beside the other elements, whose modulus is at most
    // about 1.42, which keeps the random system away from singularity in practice.
    for (int i = 0; i < n; ++i) A(i, j) = Z(uniform(), uniform()) + (i == j ? Z(n, 0) : Z(0, 0));
  }
  const VecZ x = slvLU(A, b);
  for (int i = 0; i < n; ++i) {
    Z r = -b(i);
    for (int j = 0; j < n; ++j) r += A(i, j) * x(j);
    EXPECT_LE(std::abs(r), 1e-13);
  }
}

// ---- Failures ----------------------------------------------------------------------

SqrMat singular3() {  // column 2 = column 0 + column 1: U(3, 3) is exactly zero
  SqrMat A(3, NONINIT);
  // Column by column: (1, 2, 4), (2, 0, 1), (3, 2, 5). With pivot 4 the multipliers 0.25 and 0.5
  // are exact and leave the rows (1.75, 1.75) and (-0.5, -0.5), so the last two columns cancel
  // together.
  const double v[9] = {1, 2, 4, 2, 0, 1, 3, 2, 5};
  for (int k = 0; k < 9; ++k) A()[k] = v[k];
  return A;
}

SymMat indefinite3() {  // leading minors 1, -3: dpotrf stops at order 2
  SymMat S(3, NONINIT);
  S(0, 0) = 1;
  // The second pivot of the Cholesky factorisation becomes 1 - 2 * 2 = -3, which has no real
  // square root; this gives info=2.
  S(1, 0) = 2;
  S(1, 1) = 1;
  S(2, 0) = 0;
  S(2, 1) = 0;
  S(2, 2) = 1;
  return S;
}

TEST(Failures, MessagesCarryLapacksInfo) {
  const SqrMat A = singular3();
  const SymMat S = indefinite3();
  const Vec b = column(randomMat(3, 1), 0);
  const Mat B = randomMat(3, 2);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  };
  // A positive info is the order at which the factorisation broke down: 3 for A, 2 for S. A
  // negative one is the position of a bad argument; il and iu are arguments 9 and 10 of dsyevx,
  // hence -9 and -10.
  const std::vector<Case> cases = {
      {"slvLU(Mat)", [&] { slvLU(A, B); }, "Exception in slvLU: dgesv exited with info=3"},
      {"slvLU(Vec)", [&] { slvLU(A, b); }, "Exception in slvLU: dgesv exited with info=3"},
      {"slvLL(Mat)", [&] { slvLL(S, B); }, "Exception in slvLL: dposv exited with info=2"},
      {"slvLL(Vec)", [&] { slvLL(S, b); }, "Exception in slvLL: dposv exited with info=2"},
      {"facLL", [&] { facLL(S); }, "Exception in facLL: dpotrf exited with info=2"},
      {"inv(SymMat)", [&] { inv(S); }, "Exception in inv: dpotrf exited with info=2"},
      {"inv(SqrMat)", [&] { inv(A); }, "Exception in inv: dgetrf exited with info=3"},
      {"facLU(SqrMat)",
       [&] {
         VecInt p;
         facLU(A, p);
       },
       "Exception in facLU: dgetrf exited with info=3"},
      {"facLU(Mat)",
       [&] {
         VecInt p;
         facLU(Mat(A), p);
       },
       "Exception in facLU: dgetrf exited with info=3"},
      {"facLU(SqrMatV)",
       [&] {
         VecVI p;
         facLU(toVar(A), p);
       },
       "Exception in facLU: dgetrf exited with info=3"},
      {"complex slvLU",
       [&] {
         // The second pivot is 1 - 1 * 1 = 0, so info is 2. The text names dgesv for complex
         // matrices too.
         SqrMatZ Az(2, INIT, Z(1, 1));
         slvLU(Az, VecZ(2, INIT, Z(1, 0)));
       },
       "Exception in slvLU: dgesv exited with info=2"},
      // Argument errors found by LAPACK are failures too (il < 1, iu > n).
      {"eigvalSel(il = 0)", [&] { eigvalSel(lowerOf(full(randomSpd(3))), 0, 1); },
       "Exception in eigvalSel: dsyevx exited with info=-9"},
      {"eigvalSel(iu > n)", [&] { eigvalSel(lowerOf(full(randomSpd(3))), 1, 4); },
       "Exception in eigvalSel: dsyevx exited with info=-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectMessage(c.call, c.message);
  }
  // The in-place forms report the same, on copies that they may leave half done.
  {
    SqrMat a(A);
    Vec x(b);
    VecInt p;
    // The message says slvLU, without the InPlace suffix, so callers see the same text from both
    // forms.
    expectMessage([&] { slvLUInPlace(a, x, p); }, "Exception in slvLU: dgesv exited with info=3");
    SymMat s(S);
    Mat X(B);
    expectMessage([&] { slvLLInPlace(s, X); }, "Exception in slvLL: dposv exited with info=2");
    SymMat f(S);
    expectMessage([&] { facLLInPlace(f); }, "Exception in facLL: dpotrf exited with info=2");
    SymMat L(3);
    expectMessage([&] { facLL(S, L); }, "Exception in facLL: dpotrf exited with info=2");
  }
  // Inputs survive the failures unchanged.
  EXPECT_TRUE(sameBits(singular3(), A));
  EXPECT_TRUE(sameBits(full(indefinite3()), full(S)));
}

TEST(Failures, InfoVariantsHandBackTheStatus) {
  const SqrMat A = singular3();
  const Vec b = column(randomMat(3, 1), 0);
  int info = 0;
  // With an info argument the singular system is reported through it and not by an exception. The
  // returned vector has the right length, but its contents are not checked.
  const Vec x = slvLU(A, b, info);
  EXPECT_EQ(3, info);
  EXPECT_EQ(3, x.size());
  info = 0;
  slvLU(toVar(A), VecV(3, INIT, 1.0), info);
  EXPECT_EQ(3, info);
  info = 0;
  slvLU(toVar(A), MatV(3, 2, INIT, 1.0), info);
  EXPECT_EQ(3, info);
}

// A matrix full of NaN makes the eigenvalue drivers fail; eigval and rho must report it
// instead of handing out what LAPACK left.
TEST(Failures, FailedEigenvalueCallsThrow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SqrMat A(3, INIT, nan);
  SymMat S(3, INIT, nan);
  // The lambda runs at once and asks LAPACK directly for its status on the same NaN matrix. The
  // expected messages are built from these numbers, because the exact value belongs to the LAPACK
  // in use.
  const int infoGeneral = [&] {
    Mat a(A);
    std::vector<double> wr(3), wi(3);
    return lapack::dgeev(3, a(), 3, wr.data(), wi.data(), nullptr, 3, nullptr, 3);
  }();
  const int infoSymmetric = [&] {
    Mat a(full(S));
    std::vector<double> w(3);
    return lapack::dsyev(false, CblasLower, 3, a(), 3, w.data());
  }();
  const int infoSelected = [&] {
    Mat a(full(S));
    std::vector<double> w(3);
    int found = 0;
    return lapack::dsyevx(CblasLower, 3, a(), 3, 1, 3, 0, &found, w.data());
  }();
  // The serial OpenBLAS the suite is pinned to fails on each of them.
  ASSERT_NE(infoSelected, 0);
  ASSERT_NE(infoGeneral, 0);
  ASSERT_NE(infoSymmetric, 0);
  expectMessage([&] { eigvalSel(S, 1, 3); }, "Exception in eigvalSel: dsyevx exited with info=" +
                                                 std::to_string(infoSelected));
  const std::string general = "Exception in eigval: dgeev exited with info=" + std::to_string(infoGeneral);
  expectMessage([&] { eigval(A); }, general);
  // rho takes its eigenvalues through eigval, so the message names eigval and not rho.
  expectMessage([&] { rho(A); }, general);
  const std::string symmetric = "Exception in eigval: dsyev exited with info=" + std::to_string(infoSymmetric);
  expectMessage([&] { eigval(S); }, symmetric);
  expectMessage([&] { rho(S); }, symmetric);
}

// ---- Factorisations --------------------------------------------------------------

// Applies LAPACK's 1-based row interchanges to A: P·A.
template <class Pivots>
Mat permuted(Mat A, const Pivots& ipiv, int count) {
  // The interchanges must be applied one after another from the first, as each acts on the rows
  // the earlier ones left. Pivots (3, 3) turn rows a, b, c into c, b, a and then into c, a, b.
  for (int k = 0; k < count; ++k) {
    const int p = ipiv(k) - 1;
    for (int j = 0; j < A.cols(); ++j) std::swap(A(k, j), A(p, j));
  }
  return A;
}

// L (unit lower, m × r) and U (upper, r × n) of a packed factor, r = min(m, n).
Mat lowerFactor(const Mat& F) {
  const int r = std::min(F.rows(), F.cols());
  Mat L(F.rows(), r, INIT, 0.0);
  // The diagonal of L is not stored, because those places in F belong to U; it is 1 by definition
  // and filled in here.
  for (int j = 0; j < r; ++j)
    for (int i = j; i < F.rows(); ++i) L(i, j) = i == j ? 1.0 : F(i, j);
  return L;
}
Mat upperFactor(const Mat& F) {
  const int r = std::min(F.rows(), F.cols());
  Mat U(r, F.cols(), INIT, 0.0);
  // For a wide matrix the row index stops at r - 1: with 3 x 5, column 4 has rows 0 to 2. For a
  // tall one the elements below U are part of L and are left out.
  for (int j = 0; j < F.cols(); ++j)
    for (int i = 0; i <= std::min(j, r - 1); ++i) U(i, j) = F(i, j);
  return U;
}

TEST(Factorisations, LUOfGeneralShapes) {
  for (const auto& shape : std::vector<std::pair<int, int>>{{3, 5}, {5, 3}, {1, 1}, {7, 7}}) {
    SCOPED_TRACE(std::to_string(shape.first) + "x" + std::to_string(shape.second));
    const Mat A = randomMat(shape.first, shape.second);
    VecInt ipiv;
    const Mat F = facLU(A, ipiv);
    // There is one interchange per elimination step, hence min(m, n) pivots: 3 for both 3 x 5 and
    // 5 x 3.
    ASSERT_EQ(std::min(shape.first, shape.second), ipiv.size());
    const Mat PA = permuted(A, ipiv, ipiv.size());
    EXPECT_LE(maxAbs(difference(product(lowerFactor(F), upperFactor(F)), PA)), 1e-14);
  }
}

TEST(Factorisations, VarFactorIsTheTransposeOfTheRefFactor) {
  const SqrMat A = randomSqr(5);
  VecInt p;
  VecVI q;
  const SqrMat F = facLU(A, p);
  const SqrMatV G = facLU(toVar(A), q);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(p(i), q(i));
    // The factor in the Var type is read with swapped indices: an element of U at (i, j) is found
    // in G at (j, i). Code that handles G itself must allow for this, while slvLUFac does so on
    // its own.
    for (int j = 0; j < 5; ++j) EXPECT_EQ(F(i, j), G(j, i));
  }
  // The Var solve with the Var factor gives the Ref solution.
  const Vec b = column(randomMat(5, 1), 0);
  VecV bv(5, NONINIT);
  for (int i = 0; i < 5; ++i) bv(i) = b(i);
  const Vec x = slvLUFac(F, b, p);
  const VecV y = slvLUFac(G, bv, q);
  // Exact equality: both types run the same arithmetic on the same numbers and differ only in how
  // the factor is indexed.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(x(i), y(i));
  int info = -1;
  const Vec z = slvLU(A, b, info);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(x(i), z(i));
}

TEST(Factorisations, PivotVectorIsReusedOnlyAtTheRightLength) {
  const SqrMat A = randomSqr(4);
  VecInt ipiv(4, INIT, 0);
  const int* storage = ipiv();
  VecInt other;
  // A second view on the same block, to see from outside whether facLU writes there or allocates
  // anew.
  other.ref(ipiv, RangeV(0, 3));
  facLU(A, ipiv);
  EXPECT_EQ(storage, ipiv()) << "same length: overwritten in place";
  EXPECT_EQ(ipiv(0), other(0));
  VecInt shortPivots(2, INIT, 0);
  VecInt view;
  view.ref(shortPivots, RangeV(0, 1));
  facLU(A, shortPivots);
  EXPECT_EQ(4, shortPivots.size());
  EXPECT_NE(view(), shortPivots());
  // Pivots are 1-based, so the 0 from the initialisation cannot be a pivot; finding it shows that
  // the old block was not written to.
  EXPECT_EQ(0, view(0)) << "a view on the old pivots keeps the old block untouched";
}

TEST(Factorisations, CholeskyFactorAndInverses) {
  for (const SymMat& S : {randomSpd(1), randomSpd(6), lowerOf(hilbert(8))}) {
    const int n = S.size();
    const SymMat L = facLL(S);
    // L is a symmetric type and mirrors its elements above the diagonal, so the triangle is copied
    // into a matrix with real zeros there before the product is formed.
    Mat Lm(n, n, INIT, 0.0);
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) Lm(i, j) = L(i, j);
    EXPECT_LE(maxAbs(difference(product(Lm, transposed(Lm)), full(S))),
              4 * n * eps * maxAbs(full(S)));
  }
  const SqrMat A = randomSqr(6);
  EXPECT_LE(maxAbs(difference(product(A, inv(A)), identity(6))), 1e-12);
  const SymMat S = randomSpd(6);
  EXPECT_LE(maxAbs(difference(product(full(S), full(inv(S))), identity(6))), 1e-12);
}

TEST(Factorisations, DiagonalInverse) {
  DiagMat D(3, NONINIT);
  D(0) = 2;
  D(1) = -0.5;
  D(2) = 0;
  const DiagMat E = inv(D);
  EXPECT_EQ(0.5, E(0, 0));
  EXPECT_EQ(-2.0, E(1, 1));
  // The inverse is taken element by element, so a zero on the diagonal gives infinity and no
  // exception.
  EXPECT_TRUE(std::isinf(E(2, 2)));
  EXPECT_EQ(0.0, D(2, 2));
}

// ---- The raw pivoted LU ------------------------------------------------------------

TEST(RawLU, SolvesAndRestoresTheRightHandSide) {
  const int n = 6;
  const Mat A = randomMat(n, n);
  std::vector<double> lu(n * n), b(n), x(n);
  // These routines work on plain arrays stored by rows, unlike the column-major matrices elsewhere
  // in the tests, so the elements are copied one at a time.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) lu[i * n + j] = A(i, j);  // row-major
  for (int i = 0; i < n; ++i) b[i] = uniform();
  const std::vector<double> b0 = b;
  std::vector<int> pivot(n);
  ASSERT_EQ(0, facLU(lu.data(), pivot.data(), n));
  ASSERT_EQ(0, Doolittle_LU_with_Pivoting_Solve(lu.data(), b.data(), pivot.data(), x.data(), n));
  // b must come back unchanged, which also lets it serve as the right-hand side of the error
  // check.
  EXPECT_EQ(b0, b);
  Mat X(n, 1, NONINIT), B(n, 1, NONINIT);
  for (int i = 0; i < n; ++i) {
    X(i, 0) = x[i];
    B(i, 0) = b[i];
  }
  EXPECT_LE(backwardError(A, X, B), 50 * eps);
}

TEST(RawLU, SingularAndEmptyInputs) {
  double singular[4] = {1, 2, 2, 4};
  int pivot[2] = {-7, -7};
  // Row (2, 4) is chosen as pivot, and the other becomes (1, 2) - 0.5 * (2, 4) = (0, 0). The zero
  // second pivot gives -1. Pivots here are 0-based, so the swap is recorded as 1.
  EXPECT_EQ(-1, facLU(singular, pivot, 2));
  EXPECT_EQ(1, pivot[0]) << "the larger first-column element 2 is the pivot";
  double* none = nullptr;
  int* nopivot = nullptr;
  EXPECT_EQ(0, facLU(none, nopivot, 0));
  EXPECT_EQ(0, Doolittle_LU_with_Pivoting_Solve(none, none, nopivot, none, 0));
  // A zero pivot met only in the backward pass of the solve.
  double lu[4] = {1, 0, 0, 0};
  int p[2] = {0, 1};
  double b[2] = {1, 1}, x[2];
  EXPECT_EQ(-1, Doolittle_LU_with_Pivoting_Solve(lu, b, p, x, 2));
}

// ---- Eigenvalues and singular values -----------------------------------------------

TEST(Eigen, GeneralMatrixEigenpairs) {
  for (const SqrMat& A : {randomSqr(1), randomSqr(7), randomSqr(20), hilbert(6)}) {
    const int n = A.size();
    SCOPED_TRACE("order " + std::to_string(n));
    SqrMatZ V;
    VecZ w;
    ASSERT_EQ(0, eigvec(A, V, w));
    ASSERT_EQ(n, V.size());
    ASSERT_EQ(n, w.size());
    const VecZ w2 = eigval(A);
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(w(j), w2(j));
      double length = 0;
      for (int i = 0; i < n; ++i) {
        // Accumulates row i of A·v - w·v, starting with the second term, in complex arithmetic
        // since a real matrix may have complex pairs.
        Z r = -w(j) * V(i, j);
        for (int k = 0; k < n; ++k) r += A(i, k) * V(k, j);
        EXPECT_LE(std::abs(r), 1e-12 * std::max(1.0, maxAbs(A))) << "eigenpair " << j;
        length += std::norm(V(i, j));
      }
      // std::norm gives the squared modulus, so the square root of the sum is the Euclidean
      // length, which must be 1.
      EXPECT_NEAR(1.0, std::sqrt(length), 1e-13);
    }
    double largest = 0;
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::abs(w(j)));
    EXPECT_EQ(largest, rho(A));
  }
}

TEST(Eigen, RotationAndIdentity) {
  SqrMat R(2, NONINIT);
  R(0, 0) = 0;
  R(0, 1) = -1;
  R(1, 0) = 1;
  R(1, 1) = 0;
  const VecZ w = eigval(R);
  // The eigenvalues of a quarter turn are i and -i, with the positive imaginary part first. Their
  // eigenvectors must be conjugates of each other.
  EXPECT_NEAR(0.0, std::abs(w(0) - Z(0, 1)), 1e-15);
  EXPECT_NEAR(0.0, std::abs(w(1) - Z(0, -1)), 1e-15);
  SqrMatZ V;
  VecZ v;
  ASSERT_EQ(0, eigvec(R, V, v));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::conj(V(i, 0)), V(i, 1));

  // Two equal real eigenvalues pass the conjugate test: the columns are VR0 ± i·VR1.
  const SqrMat I(2, EYE, 1.0);
  ASSERT_EQ(0, eigvec(I, V, v));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::conj(V(i, 0)), V(i, 1));
    EXPECT_EQ(i == 0 ? Z(1, 0) : Z(0, 1), V(i, 0));
  }
}

TEST(Eigen, SymmetricEigenvalues) {
  for (const SymMat& S : {randomSpd(1), lowerOf(full(randomSpd(9))), lowerOf(hilbert(8))}) {
    const int n = S.size();
    const Vec w = eigval(S);
    ASSERT_EQ(n, w.size());
    for (int i = 1; i < n; ++i) EXPECT_LE(w(i - 1), w(i));
    // Generalised problem with B = I gives the same eigenvalues and A·v = λ·v.
    SqrMat V;
    Vec lambda;
    ASSERT_EQ(0, eigvec(S, lowerOf(SqrMat(n, EYE, 1.0)), V, lambda));
    for (int j = 0; j < n; ++j) {
      // The scale is the largest eigenvalue, found at the end because they ascend, but at least 1
      // so that small matrices do not get a limit near zero.
      EXPECT_NEAR(w(j), lambda(j), 1e-13 * std::max(1.0, std::fabs(w(n - 1))));
      const Mat v(column(V, j));
      Mat lv = v;
      for (int i = 0; i < n; ++i) lv(i, 0) *= lambda(j);
      EXPECT_LE(maxAbs(difference(product(full(S), v), lv)),
                1e-12 * std::max(1.0, maxAbs(full(S))));
    }
    // With ascending eigenvalues the largest modulus is at one of the two ends. The tolerance 0.0
    // demands equality.
    EXPECT_NEAR(std::max(std::fabs(w(0)), std::fabs(w(n - 1))), rho(S), 0.0);
    // Selected eigenvalues agree with the full set.
    const Vec first = eigvalSel(S, 1, 1, 0);
    ASSERT_EQ(1, first.size());
    EXPECT_NEAR(w(0), first(0), 1e-12 * std::max(1.0, std::fabs(w(n - 1))));
    if (n >= 3) {
      // The selection is 1-based and includes both ends, so 2 to 3 means w(1) and w(2).
      const Vec middle = eigvalSel(S, 2, 3, 0);
      ASSERT_EQ(2, middle.size());
      EXPECT_NEAR(w(1), middle(0), 1e-12 * std::fabs(w(n - 1)));
      EXPECT_NEAR(w(2), middle(1), 1e-12 * std::fabs(w(n - 1)));
    }
  }
}

TEST(Eigen, GeneralisedSymmetricProblem) {
  const int n = 6;
  const SymMat A = lowerOf(full(randomSpd(n)));
  SymMat Aind = A;  // indefinite A is allowed; only B must be positive definite
  Aind(0, 0) = -50;
  const SymMat B = randomSpd(n);
  for (const SymMat& S : {A, Aind}) {
    const SymMat S0 = S, B0 = B;
    SqrMat V;
    Vec w;
    ASSERT_EQ(0, eigvec(S, B, V, w));
    for (int j = 0; j < n; ++j) {
      if (j > 0) {
        EXPECT_LE(w(j - 1), w(j));
      }
      const Mat v(column(V, j));
      // The vectors are scaled to Euclidean length 1, not to vᵀ·B·v = 1.
      EXPECT_NEAR(1.0, nrm2(column(V, j)), 1e-14);
      Mat Bv = product(full(B), v);
      for (int i = 0; i < n; ++i) Bv(i, 0) *= w(j);
      // A·v = w·B·v is checked through its residual, relative to the largest element of S.
      EXPECT_LE(maxAbs(difference(product(full(S), v), Bv)), 1e-11 * maxAbs(full(S)));
    }
    EXPECT_TRUE(sameBits(full(S0), full(S)));
    EXPECT_TRUE(sameBits(full(B0), full(B)));
  }
  // B not positive definite: info n + k is handed back, nothing is thrown.
  SymMat Bbad = B;
  Bbad(1, 1) = -1;
  SqrMat V;
  Vec w;
  // The second leading minor of Bbad is negative while the first is still positive, so k = 2 and
  // the status is 6 + 2 = 8.
  EXPECT_EQ(n + 2, eigvec(A, Bbad, V, w));
}

TEST(Eigen, SingularValueDecomposition) {
  for (const auto& shape : std::vector<std::pair<int, int>>{{4, 3}, {3, 5}, {1, 4}, {6, 6}}) {
    const int m = shape.first, n = shape.second;
    SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(n));
    const Mat A0 = randomMat(m, n);
    for (int selector : {0, 1}) {
      Embedded e(A0);  // A is overwritten, and may be a view
      Mat S;
      SqrMat U, VT;
      ASSERT_EQ(0, svd(e.view, S, U, VT, selector));
      ASSERT_EQ(m, U.size());
      ASSERT_EQ(m, S.rows());
      ASSERT_EQ(n, S.cols());
      ASSERT_EQ(n, VT.size());
      const int r = std::min(m, n);
      Mat Sigma(m, n, INIT, 0.0);
      for (int i = 0; i < r; ++i) {
        // Selector 1 puts the singular values on the diagonal of S, and selector 0 puts them one
        // below another in column 0. Sigma brings both into the same diagonal form for the checks.
        const double s = selector == 1 ? S(i, i) : S(i, 0);
        if (i > 0) {
          EXPECT_LE(s, selector == 1 ? S(i - 1, i - 1) : S(i - 1, 0));
        }
        Sigma(i, i) = s;
      }
      if (selector == 1) {
        // In the diagonal form, column 0 must hold nothing below its first element, so values left
        // over from the other layout would show.
        for (int i = 1; i < r; ++i) EXPECT_EQ(0.0, S(i, 0));
      }
      // Rebuilding A needs the copy A0, because svd overwrites its argument.
      EXPECT_LE(maxAbs(difference(product(product(U, Sigma), VT), A0)),
                1e-14 * 10 * std::max(m, n));
      EXPECT_LE(maxAbs(difference(product(transposed(U), U), identity(m))), 1e-14 * 10 * m);
      EXPECT_LE(maxAbs(difference(product(VT, transposed(VT)), identity(n))), 1e-14 * 10 * n);
      if (selector == 1) {
        // The spectral norm is the largest singular value, which stands first.
        EXPECT_NEAR(Sigma(0, 0), nrm2(A0), 1e-13 * Sigma(0, 0));
      }
    }
  }
}

// ---- Norms -------------------------------------------------------------------------

TEST(Norms, VectorAndMatrixNorms) {
  Vec x(3, NONINIT);
  x(0) = 1;
  x(1) = -3;
  x(2) = 2;
  EXPECT_EQ(3.0, nrmInf(x));
  EXPECT_EQ(6.0, nrm1(x));
  EXPECT_NEAR(std::sqrt(14.0), nrm2(x), 1e-15);
  EXPECT_EQ(0.0, nrmInf(Vec()));
  EXPECT_EQ(0.0, nrm1(Vec()));
  EXPECT_EQ(0.0, nrm2(Vec()));

  Mat A(2, 3, NONINIT);
  const double v[6] = {1, -4, 2, 0, -3, 5};  // column-major: rows (1, 2, -3), (-4, 0, 5)
  for (int k = 0; k < 6; ++k) A()[k] = v[k];
  EXPECT_EQ(8.0, nrm1(A));    // column sums 5, 2, 8
  EXPECT_EQ(9.0, nrmInf(A));  // row sums 6, 9
  EXPECT_NEAR(std::sqrt(55.0), nrmFro(A), 1e-14);
  EXPECT_EQ(0.0, nrm1(Mat(0, 3, NONINIT)));
  EXPECT_EQ(0.0, nrmInf(Mat(3, 0, NONINIT)));
  EXPECT_EQ(0.0, nrmFro(Mat()));
  EXPECT_EQ(0.0, nrmInf(SymMat()));

  // The row sums of absolute values are 1 + 7 = 8 and 7 + 2 = 9; the stored -7 counts in both
  // rows.
  SymMat S(2, NONINIT);  // full matrix [[1, -7], [-7, 2]]
  S(0, 0) = 1;
  S(1, 0) = -7;
  S(1, 1) = 2;
  EXPECT_EQ(9.0, nrmInf(S));
  // Spectral norm of a diagonal matrix and of a single column.
  Mat D(2, 2, INIT, 0.0);
  D(0, 0) = -3;
  D(1, 1) = 2;
  // The singular values are the moduli of the diagonal, so -3 gives 3. For a single column the
  // spectral norm equals the Euclidean length.
  EXPECT_NEAR(3.0, nrm2(D), 1e-15);
  EXPECT_NEAR(std::sqrt(14.0), nrm2(asMat(x)), 1e-14);
}

}  // namespace
}  // namespace talvix
