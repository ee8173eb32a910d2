// The sparse LU kernel: random sparse systems solved plainly and transposed after a
// minimum degree ordering, and the error flags of the ordering and the factorisation.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/sparse_internal.h"
#include "testsupport/test_seed.h"

namespace {

// A matrix in compressed row storage, 1-based.
struct Csr {
  int n = 0;
  // ia has n + 1 entries: row i occupies positions ia[i-1] to ia[i] - 1 of ja and a, counted from
  // 1, and ia[n] - 1 is the number of stored entries.
  std::vector<int> ia, ja;
  std::vector<double> a;

  // Entries keep the order given, and neither sorting nor merging takes place, so tests can build
  // unsorted rows, duplicates and empty rows. Rows of 2, 1 and 2 entries give ia = 1, 3, 4, 6; an
  // empty row repeats the previous start.
  static Csr from_rows(const std::vector<std::vector<std::pair<int, double>>>& rows) {
    Csr m;
    m.n = static_cast<int>(rows.size());
    m.ia.push_back(1);
    for (const auto& row : rows) {
      for (const auto& e : row) {
        m.ja.push_back(e.first);
        m.a.push_back(e.second);
      }
      m.ia.push_back(static_cast<int>(m.ja.size()) + 1);
    }
    return m;
  }
  // (M x)_i, or (M^T x)_i when transposed.
  std::vector<double> times(const std::vector<double>& x, bool transposed) const {
    std::vector<double> y(n, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int k = ia[i - 1]; k < ia[i]; ++k) {
        const int j = ja[k - 1];
        // The transposed product scatters row i into y by column, so no transposed copy of the
        // matrix is built.
        if (transposed)
          y[j - 1] += a[k - 1] * x[i - 1];
        else
          y[i - 1] += a[k - 1] * x[j - 1];
      }
    return y;
  }
  // The largest row sum of absolute values; for the transpose these are the column sums of the
  // stored matrix.
  double norm_inf(bool transposed) const {
    std::vector<double> s(n, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int k = ia[i - 1]; k < ia[i]; ++k)
        s[(transposed ? ja[k - 1] : i) - 1] += std::fabs(a[k - 1]);
    // Dereferencing the maximum needs at least one element, so n must be 1 or more.
    return *std::max_element(s.begin(), s.end());
  }
};

// Random structure with about `per_row` off-diagonal entries per row, unsymmetric, the
// rows shuffled; the diagonal dominates so that no pivoting is needed.
Csr random_matrix(int n, int per_row, std::mt19937& rng) {
  std::uniform_int_distribution<int> col(1, n);
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<std::vector<std::pair<int, double>>> rows(n);
  for (int i = 1; i <= n; ++i) {
    // The set merges repeated draws and the erase below drops the diagonal, so a row may end with
    // fewer than per_row off-diagonal entries but never with a duplicate column.
    std::set<int> cols;
    for (int k = 0; k < per_row; ++k) cols.insert(col(rng));
    cols.erase(i);
    double sum = 0.0;
    for (int j : cols) {
      const double v = val(rng);
      sum += std::fabs(v);
      rows[i - 1].push_back({j, v});
    }
    // The diagonal exceeds the sum of the other magnitudes by 1, with either sign. A row without
    // other entries still gets +1 or -1, so the matrix cannot be singular.
    rows[i - 1].push_back({i, (sum + 1.0) * (val(rng) < 0.0 ? -1.0 : 1.0)});
    std::shuffle(rows[i - 1].begin(), rows[i - 1].end(), rng);
  }
  return Csr::from_rows(rows);
}

// What later cdrv_ calls need from the first one: the permutation with its inverse, and rsp, which
// carries index lists as well as factors and so must be passed on unchanged.
struct Factored {
  std::vector<int> perm, iperm, isp;
  std::vector<double> rsp;
  int nsp = 0;
  int esp = 0;
  int flag = 0;
};

// Orders (odrv_ path 1) and factors (cdrv_ path 1) m, solving m z = b on the way.
void order_and_factor(Csr& m, Factored& f, std::vector<double>& z, const std::vector<double>& b) {
  const int n = m.n;
  f.perm.assign(n, 0);
  f.iperm.assign(n, 0);
  const int nnz = m.ia[n] - 1;
  std::vector<int> work(3 * n + 4 * nnz + 10);
  int nwork = static_cast<int>(work.size());
  const int path = 1;
  odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), f.perm.data(), f.iperm.data(), &nwork,
        work.data(), &path, &f.flag);
  // A failed assertion leaves only this helper, not the test that called it, which is why the
  // caller asserts the flag again.
  ASSERT_EQ(f.flag, 0);
  // For n = 500 with 6 draws per row, nnz is at most 3500 and the area at most 70000 + 20000 +
  // 500000 = 590000 doubles.
  f.nsp = 20 * nnz + 40 * n + 2 * n * n;  // random structures fill in heavily
  f.rsp.assign(f.nsp, 0.0);
  f.isp.clear();
  z.assign(n, 0.0);
  // The call passes perm for the rows and the columns alike, so diagonal entries stay on the
  // diagonal and remain the dominant pivots.
  const int cpath = 1;
  // One area viewed twice: the integers are the reals' storage.
  cdrv_(&n, f.perm.data(), f.perm.data(), f.iperm.data(), m.ia.data(), m.ja.data(), m.a.data(),
        b.data(), z.data(), &f.nsp, reinterpret_cast<int*>(f.rsp.data()), f.rsp.data(), &f.esp,
        &cpath, &f.flag);
}

// Largest residual component divided by the matrix norm times the largest solution component, so
// one bound serves systems of any size and scale. x must not be all zero.
double residual_ratio(const Csr& m, const std::vector<double>& x, const std::vector<double>& b,
                      bool transposed) {
  const std::vector<double> mx = m.times(x, transposed);
  double r = 0.0, xn = 0.0;
  for (int i = 0; i < m.n; ++i) {
    r = std::max(r, std::fabs(mx[i] - b[i]));
    xn = std::max(xn, std::fabs(x[i]));
  }
  return r / (m.norm_inf(transposed) * xn);
}

TEST(SparseLu, RandomSystemsPlainAndTransposed) {
  std::mt19937 rng(jorvak_test::testSeed());
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  struct Case {
    int n, per_row;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{7, 2}, Case{50, 3}, Case{200, 4},
                       Case{500, 2}, Case{500, 6}}) {
    SCOPED_TRACE(::testing::Message() << "n " << c.n << ", entries per row " << c.per_row);
    Csr m = random_matrix(c.n, c.per_row, rng);
    const Csr original = m;  // cdrv_ sorts the rows in place
    std::vector<double> b(c.n);
    for (double& v : b) v = val(rng);
    Factored f;
    std::vector<double> z;
    order_and_factor(m, f, z, b);
    ASSERT_EQ(f.flag, 0);
    EXPECT_GE(f.esp, 0);
    EXPECT_LE(residual_ratio(original, z, b, false), 1e-12);
    // Paths 3 and 4 with the stored factors, right-hand side and solution in one vector.
    for (int path : {3, 4}) {
      // x enters as the right-hand side and returns as the solution; b stays intact for the
      // residual and for the next path.
      std::vector<double> x = b;
      int flag = 0;
      cdrv_(&c.n, f.perm.data(), f.perm.data(), f.iperm.data(), m.ia.data(), m.ja.data(),
            m.a.data(), x.data(), x.data(), &f.nsp, reinterpret_cast<int*>(f.rsp.data()),
            f.rsp.data(), &f.esp, &path, &flag);
      EXPECT_EQ(flag, 0);
      // Path 4 solves with the transpose, so the product and the norm must both switch with it.
      EXPECT_LE(residual_ratio(original, x, b, path == 4), 1e-12) << "path " << path;
    }
    // Path 2 refactors new values on the same structure.
    for (double& v : m.a) v *= 2.0;
    // The rows of m may now be in another order than those of original, but doubling every value
    // gives the same matrix from either.
    Csr doubled = original;
    for (double& v : doubled.a) v *= 2.0;
    const int path2 = 2;
    // Starting from -1 makes a zero afterwards proof that the call set the flag.
    int flag = -1;
    cdrv_(&c.n, f.perm.data(), f.perm.data(), f.iperm.data(), m.ia.data(), m.ja.data(),
          m.a.data(), b.data(), z.data(), &f.nsp, reinterpret_cast<int*>(f.rsp.data()),
          f.rsp.data(), &f.esp, &path2, &flag);
    EXPECT_EQ(flag, 0);
    // The z of the first solve would give 2b with the doubled matrix, so a small residual shows
    // that the new values were factored.
    EXPECT_LE(residual_ratio(doubled, z, b, false), 1e-12);
  }
}

TEST(SparseLu, IllegalPathsAndShortStorage) {
  Csr m = Csr::from_rows({{{1, 2.0}, {2, 1.0}}, {{2, 3.0}}, {{3, 1.0}, {1, 1.0}}});
  const int n = 3;
  // 7 is no valid index for n = 3, so it serves as a marker that shows whether the ordering wrote
  // to p.
  std::vector<int> p(n, 7), ip(n, 7), isp(100, 0);
  std::vector<double> rsp(100, 0.0), b(n, 1.0), z(n, 0.0);
  int nsp = 100, esp = 0, flag = 0;
  for (int path : {0, 6}) {
    odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), p.data(), ip.data(), &nsp, isp.data(), &path,
          &flag);
    // Flags pack a kind and an index as kind * n + index; here that is 11 * 3 + 1 = 34.
    EXPECT_EQ(flag, 11 * n + 1);
    EXPECT_EQ(p, std::vector<int>(n, 7));
    // Cleared so that the next check cannot pass on the value odrv_ left behind.
    flag = 0;
    cdrv_(&n, p.data(), p.data(), ip.data(), m.ia.data(), m.ja.data(), m.a.data(), b.data(),
          z.data(), &nsp, reinterpret_cast<int*>(rsp.data()), rsp.data(), &esp, &path, &flag);
    EXPECT_EQ(flag, 11 * n + 1);
  }
  // Shorter than 3n: refused before any ordering work.
  int short_len = 3 * n - 1;
  const int path1 = 1;
  odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), p.data(), ip.data(), &short_len, isp.data(),
        &path1, &flag);
  EXPECT_EQ(flag, 10 * n + 1);
  // Room for the lists but not for the pairs of M + M^T: the row being entered.
  int lists_only = 3 * n + 2;
  odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), p.data(), ip.data(), &lists_only, isp.data(),
        &path1, &flag);
  // The division accepts 28, 29 and 30, so the kind is fixed while the row being entered is left
  // open.
  EXPECT_EQ((flag - 1) / n, 9);
  // A factorisation area too small for the index lists.
  int tiny = 6 * n + 1;
  // The refused orderings give no permutation to rely on, so the identity serves as row order,
  // column order and inverse.
  std::vector<int> id{1, 2, 3};
  cdrv_(&n, id.data(), id.data(), id.data(), m.ia.data(), m.ja.data(), m.a.data(), b.data(),
        z.data(), &tiny, reinterpret_cast<int*>(rsp.data()), rsp.data(), &esp, &path1, &flag);
  EXPECT_EQ(flag, 10 * n + 1);
}

TEST(SparseLu, DiagonalStructureIsOrderedAsAStack) {
  const int n = 5;
  std::vector<std::vector<std::pair<int, double>>> rows(n);
  for (int i = 1; i <= n; ++i) rows[i - 1].push_back({i, 1.0});
  Csr m = Csr::from_rows(rows);
  std::vector<int> p(n), ip(n), isp(3 * n + 10);
  int nsp = static_cast<int>(isp.size()), flag = -1;
  const int path = 1;
  odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), p.data(), ip.data(), &nsp, isp.data(), &path,
        &flag);
  EXPECT_EQ(flag, 0);
  // Without off-diagonal entries all rows tie, and the last one listed is taken first. The
  // reversal is its own inverse, hence the same expected values for ip.
  EXPECT_EQ(p, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(ip, (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(SparseLu, SymmetricReorderingKeepsEntriesInTheUpperTriangle) {
  // Arrow matrix: the ordering puts the dense row last; paths 2 and 4 reorder.
  const int n = 6;
  for (int path : {2, 4}) {
    std::vector<std::vector<std::pair<int, double>>> rows(n);
    for (int i = 1; i <= n; ++i) {
      rows[i - 1].push_back({i, 10.0 + i});
      if (i > 1) {
        // Entries (1, i) and (i, 1) both hold i, so row 1 is full and each other row has two
        // entries.
        rows[0].push_back({i, 1.0 * i});
        rows[i - 1].push_back({1, 1.0 * i});
      }
    }
    Csr m = Csr::from_rows(rows);
    const int nnz = m.ia[n] - 1;
    // The reordering paths get n + nnz more integers than the 3n + 4nnz that ordering is given:
    // 104 in all for n = 6 and nnz = 16.
    std::vector<int> p(n), ip(n), isp(3 * n + 4 * nnz + n + nnz);
    int nsp = static_cast<int>(isp.size()), flag = -1;
    odrv_(&n, m.ia.data(), m.ja.data(), m.a.data(), p.data(), ip.data(), &nsp, isp.data(),
          &path, &flag);
    ASSERT_EQ(flag, 0);
    EXPECT_GE(ip[0], n - 1);  // the hub comes last (or ties with the last leaf)
    EXPECT_EQ(m.ia[n] - 1, nnz);
    double total = 0.0;
    for (int i = 1; i <= n; ++i)
      for (int k = m.ia[i - 1]; k < m.ia[i]; ++k) {
        // Indices keep their original numbering; it is the new positions in ip that must place the
        // column at or after the row.
        EXPECT_GE(ip[m.ja[k - 1] - 1], ip[i - 1]);
        total += m.a[k - 1];
        // Path 4 must also put the diagonal entry first in its row.
        if (path == 4 && k == m.ia[i - 1]) {
          EXPECT_EQ(m.ja[k - 1], i);
        }
      }
    // Moving entries across the diagonal must not change their sum: 81 on the diagonal plus 2 * 20
    // off it gives 121.
    EXPECT_DOUBLE_EQ(total, 10.0 * n + n * (n + 1) / 2.0 + 2.0 * (n * (n + 1) / 2.0 - 1.0));
  }
}

TEST(SparseLu, FactorisationFlags) {
  const int n = 3;
  const std::vector<int> id{1, 2, 3}, rev{3, 2, 1};
  struct Case {
    const char* what;
    std::vector<std::vector<std::pair<int, double>>> rows;
    const std::vector<int>* perm;
    int kind, index;
  };
  // In the first case eliminating row 1 from row 2 leaves 0 as the second pivot. The two duplicate
  // cases share one matrix, and the permutation alone changes the kind expected.
  const std::vector<Case> cases{
      {"numerically zero pivot", {{{1, 1.0}, {2, 1.0}}, {{1, 1.0}, {2, 1.0}}, {{3, 1.0}}}, &id, 8, 2},
      {"structurally missing diagonal", {{{1, 1.0}}, {{3, 1.0}}, {{2, 1.0}, {3, 1.0}}}, &id, 5, 2},
      {"null row", {{{1, 1.0}}, {}, {{3, 1.0}}}, &id, 1, 2},
      {"duplicate, identity permutation", {{{1, 1.0}}, {{2, 1.0}, {2, 1.0}}, {{3, 1.0}}}, &id, 2, 2},
      {"duplicate, reordered rows", {{{1, 1.0}}, {{2, 1.0}, {2, 1.0}}, {{3, 1.0}}}, &rev, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Csr m = Csr::from_rows(c.rows);
    std::vector<int> perm = *c.perm, iperm(n);
    // Builds the inverse, so that iperm[perm[k]] = k in 1-based terms.
    for (int k = 1; k <= n; ++k) iperm[perm[k - 1] - 1] = k;
    std::vector<double> rsp(200), b(n, 1.0), z(n);
    int nsp = 200, esp = 0, flag = 0;
    const int path = 1;
    cdrv_(&n, perm.data(), perm.data(), iperm.data(), m.ia.data(), m.ja.data(), m.a.data(),
          b.data(), z.data(), &nsp, reinterpret_cast<int*>(rsp.data()), rsp.data(), &esp, &path,
          &flag);
    // A flag of 26 with n = 3 gives kind 25 / 3 = 8 and index 25 % 3 + 1 = 2. Without subtracting
    // 1, index n would read as the next kind.
    EXPECT_EQ((flag - 1) / n, c.kind);
    EXPECT_EQ((flag - 1) % n + 1, c.index);
    EXPECT_EQ(perm, *c.perm);  // the marks are undone
  }
}

}  // namespace
