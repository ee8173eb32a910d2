// The Cholesky factorisation and solution of the system's mass matrices: the plain loops of
// small orders and LAPACK above them must both give LAPACK's results to rounding (the
// factor of another matrix the same as in place), work on
// blocks of larger matrices without touching the rest, and report a matrix that is not
// positive definite by the order LAPACK reports. The profile factor likewise against the
// dense one, for the profiles of banded and of skyline matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/core/cholesky.h"
#include "kernel/core/profile_cholesky.h"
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


// A random symmetric positive definite matrix whose row i is zero left of column first[i]
// (first ascending): B·Bᵀ + n·E for a lower triangular B of that profile.
std::vector<double> randomSpdOfProfile(const std::vector<int> &first) {
  const int n = static_cast<int>(first.size());
  std::uniform_real_distribution<double> U(-1, 1);
  std::vector<double> B(n * n, 0.0), A(n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int k = first[i]; k <= i; ++k) B[i + k * n] = U(jorvak_test::randomEngine());
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      double s = i == j ? n : 0;
      for (int k = 0; k <= j; ++k) s += B[i + k * n] * B[j + k * n];
      A[i + j * n] = A[j + i * n] = s;
    }
  return A;
}

// Profiles by their first columns: a diagonal, a tridiagonal and a band of 3, a skyline of
// rows that reach back by different lengths, the full triangle.
std::vector<int> profileOf(const std::string &kind, int n) {
  std::vector<int> first(n);
  for (int i = 0; i < n; ++i) {
    if (kind == "diagonal")
      first[i] = i;
    else if (kind == "tridiagonal")
      first[i] = std::max(0, i - 1);
    else if (kind == "band 3")
      first[i] = std::max(0, i - 3);
    else if (kind == "skyline")
      first[i] = std::max(i > 0 ? first[i - 1] : 0, i - (i * 7) % 5);
    else
      first[i] = 0;
  }
  return first;
}

// The profile factor of a block of a larger matrix: equal to the dense factor to rounding and
// 0 outside the profile; its solution has the dense solution's residual; the profile counts
// what it stores.
TEST(ProfileCholesky, FactorAndSolutionAgreeWithTheDenseFactor) {
  std::uniform_real_distribution<double> U(-1, 1);
  for (const char *kind : {"diagonal", "tridiagonal", "band 3", "skyline", "full"})
    for (int n : {1, 2, 5, 24, 40}) {
      SCOPED_TRACE(std::string(kind) + ", order " + std::to_string(n));
      const std::vector<int> first = profileOf(kind, n);
      const std::vector<double> A = randomSpdOfProfile(first);
      Embedded source(A, n, 2, n + 3), dense(A, n, 0, n), into(std::vector<double>(n * n, 7.0), n, 1, n + 2);
      std::size_t stored = 0;
      for (int i = 0; i < n; ++i) stored += i - first[i] + 1;
      EXPECT_EQ(Jorvak::ProfileCholesky::profileSize(source.block), stored);
      Jorvak::ProfileCholesky P;
      P.factorize(source.block);
      ASSERT_EQ(P.size(), n);
      factorizeLL(dense.block);
      P.copyFactorTo(into.block);
      EXPECT_TRUE(into.outsideUntouched());
      EXPECT_TRUE(source.outsideUntouched());
      for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) {
          if (j < first[i]) {
            ASSERT_EQ(into.block.ej(i, j), 0.0) << i << ", " << j;
          }
          ASSERT_NEAR(into.block.ej(i, j), dense.block.ej(i, j), 16 * n * eps * std::sqrt(A[i + i * n]))
              << i << ", " << j;
        }
      std::vector<double> b(n);
      for (double &v : b) v = U(jorvak_test::randomEngine());
      std::vector<double> x = b;
      P.solve(x.data());
      talvix::Vec xd(n, talvix::NONINIT);
      for (int i = 0; i < n; ++i) xd(i) = b[i];
      solveLL(dense.block, xd);
      const double ours = residual(A, n, x, b);
      const double theirs = residual(A, n, std::vector<double>(xd.begin(), xd.end()), b);
      EXPECT_LE(ours, 4 * std::max(theirs, n * eps)) << "the dense residual " << theirs;
    }
}

// A tridiagonal matrix whose leading minor of order k is the first that is not positive
// definite: the error names k as the dense factorisation does, and no factor is left.
TEST(ProfileCholesky, NotPositiveDefiniteReportsTheDenseOrder) {
  const int n = 9;
  for (int k : {1, 5, n}) {
    std::vector<double> A(n * n, 0.0);
    for (int i = 0; i < n; ++i) A[i + i * n] = 2;
    for (int i = 1; i < n; ++i) A[i + (i - 1) * n] = A[i - 1 + i * n] = -1;
    A[(k - 1) * (n + 1)] = k == 1 ? 0 : 0.5;
    Embedded source(A, n, 0, n), dense(A, n, 0, n);
    std::string expected;
    try {
      factorizeLL(dense.block);
    } catch (const std::runtime_error &e) {
      expected = e.what();
    }
    ASSERT_EQ(expected, "Exception in facLL: dpotrf exited with info=" + std::to_string(k));
    Jorvak::ProfileCholesky P;
    try {
      P.factorize(source.block);
      ADD_FAILURE() << "no error at minor " << k;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(P.size(), 0);
  }
}

} // namespace
