#include "matrix/linear_algebra.h"
#include "matrix/sparse_linear_algebra.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace talvix;

namespace {

// A symmetric sparse matrix built row by row, the diagonal first in every row; also
// returns the same matrix as a dense one.
struct SparseFixture {
  std::vector<int> I, J;
  std::vector<double> values;
  SymSparseMat A;
  SymMat dense;

  explicit SparseFixture(int n) : dense(n, INIT, 0.0) { I.push_back(0); }
  void row(int i, const std::vector<std::pair<int, double>> &entries) {
    for (auto &[j, v] : entries) {
      J.push_back(j);
      values.push_back(v);
      dense(std::max(i, j), std::min(i, j)) = v;
    }
    I.push_back(int(J.size()));
    (void)i;
  }
  SymSparseMat build() {
    SymSparseMat m(int(I.size()) - 1, int(J.size()), NONINIT);
    std::copy(I.begin(), I.end(), m.Ip());
    std::copy(J.begin(), J.end(), m.Jp());
    std::copy(values.begin(), values.end(), m());
    return m;
  }
};

// The 2-D Laplacian on a k×k grid (order k²), or its values scaled.
SparseFixture laplacian2D(int k, double diagonal = 4, double offDiagonal = -1) {
  SparseFixture f(k * k);
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < k; ++c) {
      const int i = r * k + c;
      std::vector<std::pair<int, double>> entries{{i, diagonal}};
      if (c + 1 < k) entries.push_back({i + 1, offDiagonal});
      if (r + 1 < k) entries.push_back({i + k, offDiagonal});
      f.row(i, entries);
    }
  return f;
}

SqrMat full(const SymMat &S) {
  SqrMat F(S.rows(), NONINIT);
  for (int i = 0; i < S.rows(); ++i)
    for (int j = 0; j < S.rows(); ++j) F(i, j) = S(std::max(i, j), std::min(i, j));
  return F;
}

} // namespace

TEST(SparseSolve, AgreesWithTheDenseSolution) {
  auto f = laplacian2D(5);
  SymSparseMat A = f.build();
  Vec b(25, NONINIT);
  Mat B(25, 3, NONINIT);
  for (int i = 0; i < 25; ++i) {
    b(i) = std::sin(i + 1.0);
    for (int j = 0; j < 3; ++j) B(i, j) = std::cos(i * (j + 1.0));
  }
  Vec x = slvLU(A, b);
  Vec xd = slvLU(full(f.dense), b);
  Mat X = slvLU(A, B);
  Mat Xd = slvLU(full(f.dense), B);
  for (int i = 0; i < 25; ++i) {
    EXPECT_NEAR(x(i), xd(i), 1e-12);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(X(i, j), Xd(i, j), 1e-12);
  }
}

TEST(SparseSolve, FailuresAreReported) {
  auto zero = laplacian2D(3, 0, 0);
  SymSparseMat Z = zero.build();
  Vec b(9, INIT, 1.0);
  try {
    slvLU(Z, b);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Singular matrix");
  }
  auto f = laplacian2D(3);
  SymSparseMat A = f.build();
  try {
    slvLU(A, Mat(10, 2, INIT, 1.0));
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Rows of B must be neq");
  }
  EXPECT_THROW(slvLU(A, Vec(8, INIT, 1.0)), std::runtime_error);
}

TEST(SparseEigen, ShiftedPairsOfAGeneralisedProblemAgreeWithDense) {
  // A = 2-D Laplacian, M = a diagonal mass matrix (stored with A's pattern).
  const int k = 6, n = k * k;
  auto fa = laplacian2D(k);
  SymSparseMat A = fa.build();
  SparseFixture fm(n);
  fm.I = fa.I;
  fm.J = fa.J;
  for (int i = 0; i < n; ++i)
    for (int p = fa.I[i]; p < fa.I[i + 1]; ++p) fm.values.push_back(p == fa.I[i] ? 1.0 + 0.01 * i : 0.0);
  SymSparseMat M = fm.build();
  SymMat Md(n, INIT, 0.0);
  for (int i = 0; i < n; ++i) Md(i, i) = 1.0 + 0.01 * i;

  Mat V;
  Vec w;
  const int nev = 4;
  ASSERT_EQ(eigvec(A, M, nev, 0.0, V, w, 1e-12), 0);
  ASSERT_EQ(w.size(), nev);
  ASSERT_EQ(V.rows(), n);
  ASSERT_EQ(V.cols(), nev);

  SqrMat Vd;
  Vec wd;
  ASSERT_EQ(eigvec(fa.dense, Md, Vd, wd), 0);
  std::vector<double> smallest(wd(), wd() + n);
  std::sort(smallest.begin(), smallest.end());
  std::vector<double> found(w(), w() + nev);
  std::sort(found.begin(), found.end());
  for (int i = 0; i < nev; ++i) EXPECT_NEAR(found[i], smallest[i], 1e-9);
  // A·v = λ·M·v for every pair.
  for (int e = 0; e < nev; ++e)
    for (int i = 0; i < n; ++i) {
      double av = 0, mv = 0;
      for (int j = 0; j < n; ++j) {
        av += fa.dense(std::max(i, j), std::min(i, j)) * V(j, e);
        mv += Md(std::max(i, j), std::min(i, j)) * V(j, e);
      }
      EXPECT_NEAR(av, w(e) * mv, 1e-8);
    }
}

TEST(SparseEigen, AFailedIterationReturnsItsInfoAndHandsOutNothing) {
  Mat V(2, 2, INIT, 7.0);
  Vec w(2, INIT, 7.0);
  // nev >= n is refused by ARPACK: the info comes back, V and w stay as they were.
  SparseFixture small = laplacian2D(2);
  SymSparseMat S = small.build();
  int info = eigvec(S, S, 4, 0.5, V, w, 1e-12);
  EXPECT_NE(info, 0);
  EXPECT_EQ(V.rows(), 2);
  EXPECT_EQ(w(0), 7.0);
}

TEST(SparseEigen, TheSameProblemGivesTheSameEigenvectorsWhateverWasSolvedBefore) {
  // The grid's second eigenvalue is double, so its eigenvectors are one basis of many: only a
  // start vector that does not depend on earlier solves gives the same one every time.
  auto massOf = [](const SparseFixture &a) {
    SparseFixture m(int(a.I.size()) - 1);
    m.I = a.I;
    m.J = a.J;
    for (std::size_t i = 0; i + 1 < a.I.size(); ++i)
      for (int p = a.I[i]; p < a.I[i + 1]; ++p) m.values.push_back(p == a.I[i] ? 1.0 : 0.0);
    return m.build();
  };
  auto grid = laplacian2D(6), other = laplacian2D(5);
  SymSparseMat A = grid.build(), M = massOf(grid), B = other.build(), N = massOf(other);
  Mat V1, V2, Vo;
  Vec w1, w2, wo;
  ASSERT_EQ(eigvec(A, M, 4, 0.0, V1, w1, 1e-12), 0);
  ASSERT_EQ(eigvec(B, N, 3, 0.0, Vo, wo, 1e-12), 0);
  ASSERT_EQ(eigvec(A, M, 4, 0.0, V2, w2, 1e-12), 0);
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(w1(e), w2(e));
    for (int i = 0; i < V1.rows(); ++i) EXPECT_EQ(V1(i, e), V2(i, e)) << i << ", " << e;
  }
}
