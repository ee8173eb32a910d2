// The dense (dec_/sol_) and sparse (ma28ad_/ma28bd_/ma28cd_) LU routines on random
// systems and on the singular and malformed inputs their callers may hand them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/integrators/published/rk/dense_lu.h"
#include "kernel/integrators/published/rk/ma28.h"
#include "testsupport/test_seed.h"

namespace {

using Matrix = std::vector<double>;  // column-major n x n

double normInf(const Matrix& a, int n) {
  double m = 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += std::fabs(a[i + j * n]);
    m = std::max(m, s);
  }
  return m;
}

double normInf(const std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m = std::max(m, std::fabs(v));
  return m;
}

// ||A x - b|| <= 1e-12 ||A|| ||x||, all in the maximum norm.
void expectSolves(const Matrix& a, int n, const std::vector<double>& x,
                  const std::vector<double>& b, bool transposed = false, const char* what = "") {
  double r = 0.0;
  for (int i = 0; i < n; ++i) {
    double s = -b[i];
    for (int j = 0; j < n; ++j) s += (transposed ? a[j + i * n] : a[i + j * n]) * x[j];
    r = std::max(r, std::fabs(s));
  }
  EXPECT_LE(r, 1e-12 * normInf(a, n) * normInf(x)) << "n = " << n << " " << what;
}

std::vector<double> randomVector(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& e : v) e = u(rng);
  return v;
}

TEST(DenseLu, SolvesRandomSystems) {
  auto& rng = jorvak_test::randomEngine();
  for (int n : {1, 2, 3, 7, 20, 64}) {
    const int ndim = n + 3;  // a leading dimension above the order
    Matrix full = randomVector(n * n, rng);
    std::vector<double> stored(static_cast<std::size_t>(ndim) * n, 99.0);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) stored[i + j * ndim] = full[i + j * n];
    std::vector<int> ip(n);
    int ier = -7;
    dec_(&n, &ndim, stored.data(), ip.data(), &ier);
    ASSERT_EQ(ier, 0);
    EXPECT_TRUE(ip[n - 1] == 1 || ip[n - 1] == -1);
    const std::vector<double> b = randomVector(n, rng);
    std::vector<double> x = b;
    sol_(&n, &ndim, stored.data(), x.data(), ip.data());
    expectSolves(full, n, x, b);
    for (int j = 0; j < n; ++j)  // the rows beyond n are never touched
      for (int i = n; i < ndim; ++i) EXPECT_EQ(stored[i + j * ndim], 99.0);
  }
}

struct DecCase {
  const char* name;
  int n;
  Matrix a;  // column-major
  int ier, lastPivot;
};

TEST(DenseLu, PivotsAndSingularStages) {
  const DecCase cases[] = {
      {"one nonzero element", 1, {2.0}, 0, 1},
      {"one zero element", 1, {0.0}, 1, 0},
      {"zero first column", 3, {0, 0, 0, 1, 2, 3, 4, 5, 7}, 1, 0},
      {"singular only in the last pivot", 3, {1, 0, 0, 0, 1, 0, 1, 1, 0}, 3, 0},
      {"odd permutation", 2, {0, 1, 1, 0}, 0, -1},
      {"tie keeps the upper row", 2, {1, -1, 2, 3}, 0, 1},
  };
  for (const DecCase& c : cases) {
    Matrix a = c.a;
    std::vector<int> ip(c.n, 5);
    int ier = -1;
    dec_(&c.n, &c.n, a.data(), ip.data(), &ier);
    EXPECT_EQ(ier, c.ier) << c.name;
    EXPECT_EQ(ip[c.n - 1], c.lastPivot) << c.name;
  }
  // The determinant of the odd permutation: IP(N) times the product of the diagonal.
  Matrix p = {0, 1, 1, 0};
  std::vector<int> ip(2);
  int ier, n = 2;
  dec_(&n, &n, p.data(), ip.data(), &ier);
  EXPECT_EQ(ip[1] * p[0] * p[3], -1.0);
  Matrix t = {1, -1, 2, 3};
  dec_(&n, &n, t.data(), ip.data(), &ier);
  EXPECT_EQ(ip[0], 1);  // |1| == |-1|: no exchange
}

// A sparse matrix as triplets with its dense equivalent.
struct Sparse {
  int n = 0;
  std::vector<double> val;
  std::vector<int> row, col;
  Matrix full;

  void add(int i, int j, double v) {  // 1-based
    val.push_back(v);
    row.push_back(i);
    col.push_back(j);
    full[(i - 1) + (j - 1) * n] += v;
  }
  int nz() const { return static_cast<int>(val.size()); }
};

// t's values (same pattern as s) a tenth of the way from s's: the next step's matrix, near
// the one whose pivot sequence it is refactorized with.
Sparse near(const Sparse& s, Sparse t) {
  for (std::size_t k = 0; k < t.val.size(); ++k) t.val[k] = s.val[k] + 0.1 * (t.val[k] - s.val[k]);
  for (std::size_t k = 0; k < t.full.size(); ++k) t.full[k] = s.full[k] + 0.1 * (t.full[k] - s.full[k]);
  return t;
}

// A random sparse matrix with a strong enough diagonal part, its entries in random
// order; every call with the same pattern seed gives the same pattern.
Sparse randomSparse(int n, double density, std::mt19937& rng, unsigned patternSeed) {
  Sparse s;
  s.n = n;
  s.full.assign(static_cast<std::size_t>(n) * n, 0.0);
  std::mt19937 pattern(patternSeed);
  std::uniform_real_distribution<double> u(-1.0, 1.0), p(0.0, 1.0);
  std::vector<std::pair<int, int>> pos;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (i == j || p(pattern) < density) pos.emplace_back(i, j);
  std::shuffle(pos.begin(), pos.end(), pattern);
  for (auto [i, j] : pos) s.add(i, j, i == j ? 2.0 + u(rng) : u(rng));
  return s;
}

// Work arrays of one MA28 factorization, sized as PHEM56 sizes them (LICN = LIRN = k NZ).
struct Ma28Work {
  int n, licn;
  std::vector<double> a, w;
  std::vector<int> irn, icn, ikeep, iw;
  Ma28Work(const Sparse& s, int factor)
      : n(s.n), licn(factor * s.nz()), a(licn), w(s.n), irn(licn), icn(licn),
        ikeep(5 * s.n), iw(8 * s.n) {}
  int analyse(const Sparse& s, double u = 0.01) {
    std::copy(s.val.begin(), s.val.end(), a.begin());
    std::copy(s.row.begin(), s.row.end(), irn.begin());
    std::copy(s.col.begin(), s.col.end(), icn.begin());
    int nz = s.nz(), flag = 99;
    ma28ad_(&n, &nz, a.data(), &licn, irn.data(), &licn, icn.data(), &u, ikeep.data(),
            iw.data(), w.data(), &flag);
    return flag;
  }
  int refactor(const Sparse& s) {
    std::copy(s.val.begin(), s.val.end(), a.begin());
    int nz = s.nz(), flag = 99;
    ma28bd_(&n, &nz, a.data(), &licn, s.row.data(), s.col.data(), icn.data(), ikeep.data(),
            iw.data(), w.data(), &flag);
    return flag;
  }
  std::vector<double> solve(std::vector<double> b, int mtype = 1) {
    ma28cd_(&n, a.data(), &licn, icn.data(), ikeep.data(), b.data(), w.data(), &mtype);
    return b;
  }
};

class Ma28 : public ::testing::Test {
 protected:
  void SetUp() override {
    saved28e_ = ma28ed_;
    saved28f_ = ma28fd_;
    saved28h_ = ma28hd_;
  }
  void TearDown() override {
    ma28ed_ = saved28e_;
    ma28fd_ = saved28f_;
    ma28hd_ = saved28h_;
  }
  JorvakMa28eRecord saved28e_;
  JorvakMa28fRecord saved28f_;
  JorvakMa28hRecord saved28h_;
};

TEST_F(Ma28, SolvesAndRefactorizesRandomSystems) {
  auto& rng = jorvak_test::randomEngine();
  const unsigned patternSeed = jorvak_test::testSeed();
  for (int n : {1, 2, 5, 30, 150}) {
    const double density = n > 30 ? 4.0 / n : 0.2;
    Sparse s = randomSparse(n, density, rng, patternSeed + n);
    Ma28Work work(s, std::max(3, n * n / s.nz() + 2));  // random patterns fill in much
    // Random matrices grow fast under a loose threshold: a firmer one keeps them stable.
    ASSERT_EQ(work.analyse(s, 0.5), 0) << "n = " << n;
    std::vector<double> b = randomVector(n, rng);
    expectSolves(s.full, n, work.solve(b), b);
    expectSolves(s.full, n, work.solve(b, 2), b, true);
    // New values in the same pattern, refactorized with the pivot sequence found above. The
    // sequence was chosen for the first values: the new ones stay near them, as the
    // Jacobians of consecutive steps do (entirely new values may need other pivots).
    for (int round = 0; round < 3; ++round) {
      const Sparse t = near(s, randomSparse(n, density, rng, patternSeed + n));
      const int flag = work.refactor(t);
      ASSERT_GE(flag, 0) << "n = " << n;
      EXPECT_LE(ma28fd_.rmin, ma28fd_.eps);
      b = randomVector(n, rng);
      expectSolves(t.full, n, work.solve(b), b);
    }
  }
}

TEST_F(Ma28, SaddlePointSystemWithTheStorageOfPhem56) {
  // [M G^T; G 0] with a block-diagonal M, as PHEM56's sparse modes build it, LICN = 2 NZ.
  auto& rng = jorvak_test::randomEngine();
  const int nb = 20, nv = 3 * nb, nl = 2 * (nb - 1), n = nv + nl;
  auto build = [&](std::mt19937& r) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Sparse s;
    s.n = n;
    s.full.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int b = 0; b < nb; ++b)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s.add(3 * b + i + 1, 3 * b + j + 1, i == j ? 3.0 + u(r) : 0.3 * u(r));
    for (int c = 0; c < nl; ++c) {  // joint c couples bodies c/2 and c/2 + 1
      const int body = c / 2;
      for (int k : {3 * body + c % 2, 3 * body + 2, 3 * body + 3 + c % 2, 3 * body + 5}) {
        const double g = u(r);
        s.add(nv + c + 1, k + 1, g);
        s.add(k + 1, nv + c + 1, g);
      }
    }
    return s;
  };
  std::mt19937 r1(rng());
  Sparse s = build(r1);
  Ma28Work work(s, 2);
  ASSERT_EQ(work.analyse(s), 0);
  std::vector<double> b = randomVector(n, rng);
  expectSolves(s.full, n, work.solve(b), b, false, "first values");
  // The next step's iteration matrix: near the first, refactorized with its pivot sequence
  // (entirely new constraint rows may need other pivots and grow without bound).
  std::mt19937 r2(rng());
  const Sparse t = near(s, build(r2));
  ASSERT_GE(work.refactor(t), 0);
  expectSolves(t.full, n, work.solve(b), b, false, "refactorized");
}

TEST_F(Ma28, SmallCasesAndSettings) {
  ma28ed_.mp = 0;
  ma28ed_.lp = 0;
  Sparse one;
  one.n = 1;
  one.full = {0.0};
  one.add(1, 1, 2.0);
  Ma28Work w1(one, 2);
  EXPECT_EQ(w1.analyse(one), 0);
  EXPECT_EQ(w1.solve({4.0})[0], 2.0);
  EXPECT_EQ(w1.w[0], 2.0);  // growth 0 plus THEMAX

  Sparse dup;
  dup.n = 1;
  dup.full = {0.0};
  dup.add(1, 1, 1.0);
  dup.add(1, 1, 2.0);
  Ma28Work w2(dup, 2);
  EXPECT_EQ(w2.analyse(dup), -14);
  EXPECT_DOUBLE_EQ(w2.solve({6.0})[0], 2.0);

  // The pivot threshold is stored back inside [0, 0.999999999].
  Sparse s = randomSparse(4, 0.5, jorvak_test::randomEngine(), 3);
  Ma28Work w3(s, 3);
  double u = 2.0;
  int nz = s.nz(), n = 4, flag;
  std::copy(s.val.begin(), s.val.end(), w3.a.begin());
  std::copy(s.row.begin(), s.row.end(), w3.irn.begin());
  std::copy(s.col.begin(), s.col.end(), w3.icn.begin());
  ma28ad_(&n, &nz, w3.a.data(), &w3.licn, w3.irn.data(), &w3.licn, w3.icn.data(), &u,
          w3.ikeep.data(), w3.iw.data(), w3.w.data(), &flag);
  EXPECT_EQ(u, 0.999999999);
  u = -1.0;
  EXPECT_EQ(w3.analyse(s, u), 0);
}

TEST_F(Ma28, SingularAndMalformedInput) {
  ma28ed_.mp = 0;
  ma28ed_.lp = 0;
  // Column 2 empty: structurally singular.
  Sparse empty;
  empty.n = 2;
  empty.full.assign(4, 0.0);
  empty.add(1, 1, 1.0);
  empty.add(2, 1, 2.0);
  Ma28Work w1(empty, 2);
  EXPECT_EQ(w1.analyse(empty), -1);
  ma28fd_.abort1 = 0;
  EXPECT_EQ(w1.analyse(empty), 1);
  EXPECT_EQ(ma28fd_.irank, 1);
  ma28fd_.abort1 = 1;

  // Numerically singular: rank one.
  Sparse rankOne;
  rankOne.n = 2;
  rankOne.full.assign(4, 0.0);
  for (int i : {1, 2})
    for (int j : {1, 2}) rankOne.add(i, j, 1.0);
  Ma28Work w2(rankOne, 4);
  EXPECT_EQ(w2.analyse(rankOne), -2);
  ma28fd_.abort2 = 0;
  EXPECT_EQ(w2.analyse(rankOne), 2);
  ma28fd_.abort2 = 1;

  // Indices out of range, sizes out of range.
  Sparse bad = randomSparse(3, 0.5, jorvak_test::randomEngine(), 5);
  bad.row[0] = 4;
  Ma28Work w3(bad, 2);
  EXPECT_EQ(w3.analyse(bad), -12);
  int n = 0, nz = 1, licn = 1, flag;
  double u = 0.1;
  std::vector<double> a(1), w(1);
  std::vector<int> irn(1), icn(1), ikeep(5), iw(8);
  ma28ad_(&n, &nz, a.data(), &licn, irn.data(), &licn, icn.data(), &u, ikeep.data(),
          iw.data(), w.data(), &flag);
  EXPECT_EQ(flag, -8);

  // An arrow matrix fills in completely when its dense row and column come first in the
  // pivot order; with LICN = NZ and a column-ordering that leaves no sparse choice
  // (a full matrix), the factors do not fit.
  Sparse fullMatrix;
  fullMatrix.n = 4;
  fullMatrix.full.assign(16, 0.0);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j)
      if (i == 1 || j == 1 || i == j) fullMatrix.add(i, j, i == j ? 4.0 : 1.0);
  Ma28Work w4(fullMatrix, 1);
  const int f4 = w4.analyse(fullMatrix, 0.999);  // the threshold forces the dense pivot
  if (f4 < 0) {
    EXPECT_EQ(f4, -4);
    EXPECT_GT(ma28fd_.minicn, fullMatrix.nz());
  }

  // ma28bd_ with a value outside the analysed pattern, and after dropped entries.
  Sparse diag;
  diag.n = 3;
  diag.full.assign(9, 0.0);
  for (int i = 1; i <= 3; ++i) diag.add(i, i, 1.0 + i);
  Ma28Work w5(diag, 2);
  ASSERT_EQ(w5.analyse(diag), 0);
  Sparse other = diag;
  other.row[0] = 2;  // (2, 1) was never in the pattern
  EXPECT_EQ(w5.refactor(other), -13);
  ASSERT_EQ(w5.refactor(diag), 0);
  EXPECT_DOUBLE_EQ(w5.solve({2.0, 3.0, 4.0})[2], 1.0);

  Sparse dropping;
  dropping.n = 2;
  dropping.full.assign(4, 0.0);
  dropping.add(1, 1, 1.0);
  dropping.add(1, 2, 1.0);
  dropping.add(2, 1, 1.0);
  dropping.add(2, 2, 1.0 + 1e-12);
  Ma28Work w6(dropping, 4);
  ma28hd_.tol = 1e-6;
  w6.analyse(dropping);
  EXPECT_GT(ma28hd_.ndrop, 0);
  EXPECT_EQ(w6.refactor(dropping), -15);
  ma28hd_.tol = 0.0;
  ma28hd_.ndrop = 0;
}

}  // namespace
