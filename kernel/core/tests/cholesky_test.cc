// The Cholesky factorisation and solution of the system's mass matrices: the plain loops of
// small orders and LAPACK above them must both give LAPACK's results to rounding (the
// factor of another matrix the same as in place), work on
// blocks of larger matrices without touching the rest, and report a matrix that is not
// positive definite by the order LAPACK reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/core/cholesky.h"
#include "kernel/core/views.h"
#include "matrix/linear_algebra_lapack.h"
#include "testsupport/test_seed.h"

namespace {

using Jorvak::factorizeLL;
using Jorvak::solveLL;

const double eps = std::numeric_limits<double>::epsilon();

// A random symmetric positive definite matrix by columns: B·Bᵀ + n·E, its rows and
// columns scaled by 10^(spread·k/n) (condition about 10^(2·spread)).
std::vector<double> randomSpd(int n, double spread) {
  std::uniform_real_distribution<double> U(-1, 1);
  std::vector<double> B(n * n), A(n * n);
  for (double &v : B) v = U(jorvak_test::randomEngine());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = i == j ? n : 0;
      for (int k = 0; k < n; ++k) s += B[i + k * n] * B[j + k * n];
      A[i + j * n] = s * std::pow(10.0, spread * (i + j) / n);
    }
  return A;
}

// LAPACK's factor of A by columns (lower triangle) and its info.
int lapackFactor(std::vector<double> &A, int n) {
  const char uplo = 'L';
  int info = 0;
  dpotrf_(&uplo, &n, A.data(), &n, &info, 1);
  return info;
}

// |A·x − b| at its largest over |A|·|x| at its largest.
double residual(const std::vector<double> &A, int n, const std::vector<double> &x, const std::vector<double> &b) {
  double r = 0, scale = 0;
  for (int i = 0; i < n; ++i) {
    double s = -b[i], a = 0;
    for (int k = 0; k < n; ++k) {
      s += A[i + k * n] * x[k];
      a += std::abs(A[i + k * n] * x[k]);
    }
    r = std::max(r, std::abs(s));
    scale = std::max(scale, a);
  }
  return r / scale;
}

// The matrix A of order n as the diagonal block at row `at` of a larger matrix filled with a
// marker, so that the views have a leading dimension above n and neighbours to spoil.
struct Embedded {
  static constexpr double marker = 12345.5;
  Embedded(const std::vector<double> &A, int n_, int at_, int size) : n(n_), at(at_), whole(size, talvix::INIT, marker) {
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) whole.ej(at + i, at + j) = A[i + j * n];
    Jorvak::bindView(block, whole, at, n);
  }
  bool outsideUntouched() const {
    for (int j = 0; j < whole.size(); ++j)
      for (int i = j; i < whole.size(); ++i) {
        const bool inside = i >= at && i < at + n && j >= at && j < at + n;
        if (!inside && whole.ej(i, j) != marker) return false;
      }
    return true;
  }
  int n, at;
  talvix::SymMat whole, block;
};

// Orders on both sides of the size where the plain loops hand over to LAPACK, well and
// badly conditioned, alone and as blocks: the factor equals LAPACK's to rounding, and the
// solution's residual is that of LAPACK's solution to a small factor.
TEST(Cholesky, FactorAndSolutionAgreeWithLapack) {
  std::uniform_real_distribution<double> U(-1, 1);
  for (int n = 1; n <= 40; ++n)
    for (double spread : {0.0, 4.0})
      for (int at : {0, 2}) {
        SCOPED_TRACE("order " + std::to_string(n) + ", condition 1e" + std::to_string(int(2 * spread)) +
                     ", block at " + std::to_string(at));
        const std::vector<double> A = randomSpd(n, spread);
        std::vector<double> F = A;
        ASSERT_EQ(lapackFactor(F, n), 0);
        Embedded E(A, n, at, n + at + 1);
        factorizeLL(E.block);
        EXPECT_TRUE(E.outsideUntouched());
        // From a source matrix: the same factor bit for bit, the source unchanged.
        Embedded source(A, n, at, n + at + 1), into(std::vector<double>(n * n, 7.0), n, 1, n + 2);
        factorizeLL(into.block, source.block);
        EXPECT_TRUE(into.outsideUntouched());
        for (int j = 0; j < n; ++j)
          for (int i = j; i < n; ++i) {
            ASSERT_EQ(into.block.ej(i, j), E.block.ej(i, j)) << "from a source " << i << ", " << j;
            ASSERT_EQ(source.block.ej(i, j), A[i + j * n]) << "source " << i << ", " << j;
          }
        for (int j = 0; j < n; ++j)
          for (int i = j; i < n; ++i)
            ASSERT_NEAR(E.block.ej(i, j), F[i + j * n], 16 * n * eps * std::sqrt(A[i + i * n])) << i << ", " << j;

        std::vector<double> b(n);
        for (double &v : b) v = U(jorvak_test::randomEngine());
        talvix::Vec x(n, talvix::NONINIT);
        for (int i = 0; i < n; ++i) x(i) = b[i];
        solveLL(E.block, x);
        std::vector<double> xl = b;
        const char uplo = 'L';
        const int one = 1;
        int info = 0;
        dpotrs_(&uplo, &n, &one, F.data(), &n, xl.data(), &n, &info, 1);
        ASSERT_EQ(info, 0);
        const double ours = residual(A, n, std::vector<double>(x.begin(), x.end()), b);
        const double theirs = residual(A, n, xl, b);
        EXPECT_LE(ours, 4 * std::max(theirs, n * eps)) << "LAPACK's residual " << theirs;
        EXPECT_TRUE(E.outsideUntouched());
      }
}

// The mass matrix's triangle cleared before the bodies add to it, for orders on both sides of
// the row-by-row form of the small ones, alone and as blocks: every element of the block's
// lower triangle zero, nothing outside it touched.
TEST(Cholesky, ClearLowerTriangleOfABlock) {
  for (int n = 1; n <= 12; ++n)
    for (int at : {0, 2}) {
      SCOPED_TRACE("order " + std::to_string(n) + ", block at " + std::to_string(at));
      Embedded E(std::vector<double>(n * n, 3.0), n, at, n + at + 1);
      Jorvak::clearLowerTriangle(E.block);
      for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) ASSERT_EQ(E.block.ej(i, j), 0.0) << i << ", " << j;
      EXPECT_TRUE(E.outsideUntouched());
    }
}

// A matrix whose leading minor of order k is the first that is not positive definite: the
// error names k, as LAPACK does, at every order and with the failing pivot negative or zero.
TEST(Cholesky, NotPositiveDefiniteReportsLapacksOrder) {
  for (int n = 1; n <= 32; ++n)
    for (int k : {1, (n + 1) / 2, n})
      for (bool zeroPivot : {false, true}) {
        SCOPED_TRACE("order " + std::to_string(n) + ", minor " + std::to_string(k) + (zeroPivot ? ", zero pivot" : ""));
        // A diagonal matrix keeps the pivots exact: the one at k is -1 or 0.
        std::vector<double> A(n * n, 0.0);
        for (int i = 0; i < n; ++i) A[i + i * n] = 2 + i;
        A[(k - 1) * (n + 1)] = zeroPivot ? 0 : -1;
        std::vector<double> F = A;
        const int info = lapackFactor(F, n);
        ASSERT_EQ(info, k);
        Embedded E(A, n, 1, n + 2), source(A, n, 1, n + 2), into(A, n, 0, n);
        try {
          factorizeLL(E.block);
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
          EXPECT_EQ(std::string(e.what()), "Exception in facLL: dpotrf exited with info=" + std::to_string(info));
        }
        try {
          factorizeLL(into.block, source.block);
          ADD_FAILURE() << "no error from a source";
        } catch (const std::runtime_error &e) {
          EXPECT_EQ(std::string(e.what()), "Exception in facLL: dpotrf exited with info=" + std::to_string(info));
        }
      }
  // A dense matrix that fails later than its first pivot.
  for (int n : {3, 12, 30}) {
    std::vector<double> A = randomSpd(n, 0);
    for (int i = 0; i < n; ++i) A[n - 1 + i * n] = A[i + (n - 1) * n] = i == n - 1 ? 0 : A[i + i * n];
    std::vector<double> F = A;
    const int info = lapackFactor(F, n);
    ASSERT_GT(info, 0);
    Embedded E(A, n, 0, n);
    try {
      factorizeLL(E.block);
      ADD_FAILURE() << "no error at order " << n;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), "Exception in facLL: dpotrf exited with info=" + std::to_string(info));
    }
  }
}

} // namespace
