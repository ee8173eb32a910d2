#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_internal.h"
#include "testsupport/test_seed.h"

namespace {

// Dense n x n matrix by columns with band structure (ml, mu) and a dominant
// diagonal when dominant is true, so that every pivot choice is exercised.
std::vector<double> random_matrix(std::mt19937& rng, int n, int ml, int mu, bool dominant) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = std::max(0, j - mu); i <= std::min(n - 1, j + ml); ++i)
      a[i + j * n] = u(rng) + (dominant && i == j ? 0.1 : 0.0);
  return a;
}

std::vector<double> multiply(const std::vector<double>& a, int n, const std::vector<double>& x,
                             bool transpose) {
  std::vector<double> b(n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      if (transpose)
        b[j] += a[i + j * n] * x[i];
      else
        b[i] += a[i + j * n] * x[j];
    }
  return b;
}

double max_diff(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// Residual of the computed solution xc of op(A) xc = b relative to |A| |xc| + |b| (max
// norms): elimination with partial pivoting keeps it at a few rounding units whatever the
// condition of the random matrix, where the error of xc itself may be large.
double relative_residual(const std::vector<double>& a, int n, const std::vector<double>& xc,
                         const std::vector<double>& b, bool transpose) {
  double norm_a = 0.0;
  for (double v : a) norm_a = std::max(norm_a, std::fabs(v));
  double norm_x = 0.0, norm_b = 0.0;
  for (double v : xc) norm_x = std::max(norm_x, std::fabs(v));
  for (double v : b) norm_b = std::max(norm_b, std::fabs(v));
  return max_diff(multiply(a, n, xc, transpose), b) / (n * norm_a * norm_x + norm_b);
}

struct BandCase {
  int n, ml, mu;
};

const BandCase kCases[] = {{1, 0, 0}, {2, 1, 0}, {5, 0, 0}, {6, 1, 1}, {7, 2, 1},
                           {7, 1, 3}, {9, 4, 4}, {12, 11, 0}, {12, 0, 11}, {10, 3, 2}};

TEST(Linpack, FullFactorSolvesPlainAndTransposedSystems) {
  std::mt19937 rng(jorvak_test::testSeed());
  for (const BandCase& c : kCases) {
    const int n = c.n;
    const std::vector<double> a = random_matrix(rng, n, n - 1, n - 1, false);
    std::vector<double> lu = a;
    std::vector<int> ipvt(n);
    int info = -1;
    dgefa_(lu.data(), &n, &n, ipvt.data(), &info);
    ASSERT_EQ(info, 0) << "n " << n;
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = u(rng);
    for (int job : {0, 1}) {
      const std::vector<double> b = multiply(a, n, x, job != 0);
      std::vector<double> xc = b;
      dgesl_(lu.data(), &n, &n, ipvt.data(), xc.data(), &job);
      EXPECT_LT(relative_residual(a, n, xc, b, job != 0), 1e-14) << "n " << n << " job " << job;
    }
  }
}

TEST(Linpack, BandFactorAgreesWithTheBandedMatrix) {
  std::mt19937 rng(jorvak_test::testSeed() + 1);
  for (const BandCase& c : kCases) {
    const int n = c.n, ml = c.ml, mu = c.mu;
    const std::vector<double> a = random_matrix(rng, n, ml, mu, true);
    const int m = ml + mu + 1;
    const int lda = 2 * ml + mu + 1;
    // Band storage: entry (i, j) in row m + i - j (1-based) of column j; the
    // fill-in rows start as garbage, which the factorisation must clear.
    std::vector<double> abd(static_cast<size_t>(lda) * n, 777.0);
    for (int j = 1; j <= n; ++j)
      for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i)
        abd[(m + i - j - 1) + (j - 1) * lda] = a[(i - 1) + (j - 1) * n];
    std::vector<int> ipvt(n);
    int info = -1;
    dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
    ASSERT_EQ(info, 0);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = u(rng);
    for (int job : {0, 1}) {
      const std::vector<double> b = multiply(a, n, x, job != 0);
      std::vector<double> xc = b;
      dgbsl_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), xc.data(), &job);
      EXPECT_LT(relative_residual(a, n, xc, b, job != 0), 1e-14)
          << "n " << n << " ml " << ml << " mu " << mu << " job " << job;
    }
  }
}

TEST(Linpack, ZeroPivotsAreReportedAndTheFactorisationCompletes) {
  // First column zero: status 1, the rest is still factored.
  {
    const int n = 3;
    std::vector<double> a = {0, 0, 0, 1, 2, 3, 4, 5, 7};
    std::vector<int> ipvt(n);
    int info = 0;
    dgefa_(a.data(), &n, &n, ipvt.data(), &info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt[1], 3);  // second column pivots on its largest entry
    EXPECT_EQ(ipvt[2], 3);
  }
  // n = 1: only the last pivot is set and tested.
  {
    const int n = 1;
    double a = 0.0;
    int ipvt = 0, info = 0;
    dgefa_(&a, &n, &n, &ipvt, &info);
    EXPECT_EQ(ipvt, 1);
    EXPECT_EQ(info, 1);
    a = 2.0;
    dgefa_(&a, &n, &n, &ipvt, &info);
    EXPECT_EQ(info, 0);
  }
  // Band: a zero diagonal column gives its index.
  {
    const int n = 3, ml = 1, mu = 1, lda = 4;
    std::vector<double> abd(lda * n, 0.0);
    // diagonal row 3; column 2 entirely zero
    abd[2 + 0 * lda] = 1.0;
    abd[3 + 0 * lda] = 1.0;
    abd[1 + 2 * lda] = 1.0;
    abd[2 + 2 * lda] = 1.0;
    std::vector<int> ipvt(n);
    int info = 0;
    dgbfa_(abd.data(), &lda, &n, &ml, &mu, ipvt.data(), &info);
    EXPECT_GT(info, 0);
  }
}

TEST(Linpack, TiesPickTheTopmostPivot) {
  const int n = 2;
  std::vector<double> a = {-2.0, 2.0, 1.0, 3.0};  // |a11| = |a21|
  std::vector<int> ipvt(n);
  int info = 0;
  dgefa_(a.data(), &n, &n, ipvt.data(), &info);
  EXPECT_EQ(ipvt[0], 1);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a[1], 1.0);  // stored multiplier is the negative of l21 = -1
}

}  // namespace
