#include "kernel/core/constraint_rank.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "matrix/linear_algebra.h"
#include "matrix/linear_algebra_lapack.h"

using namespace talvix;

namespace Jorvak {

namespace {
// A = U·Σ·Vᵀ (of a copy: the decomposition overwrites its matrix).
void decompose(const Mat &A, Mat &S, SqrMat &U, SqrMat &VT) {
  Mat work(A.rows(), A.cols(), NONINIT);
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i) work.e(i, j) = A.e(i, j);
  if (const int info = svd(work, S, U, VT, 0))
    throw std::runtime_error("the singular value decomposition of a block of G failed (dgesvd info=" +
                             std::to_string(info) + ")");
}
// A scaled to d: D·G·D of a square G, or B·D of a thin factor B (G = Bᵀ·B).
Mat scaled(const Mat &A, const Vec &d, bool normal) {
  Mat S(A.rows(), A.cols(), NONINIT);
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i) S.e(i, j) = A.e(i, j) * d.e(j) * (normal ? 1 : d.e(i));
  return S;
}
} // namespace

void solveAcrossPassage(const Mat &G, const Vec &d, const Vec &b, Vec &x, double bound, const Vec *held,
                        Vec *heldPart) {
  const int n = G.rows();
  Mat S;
  SqrMat U, VT;
  decompose(scaled(G, d, false), S, U, VT);
  x.init(0);
  if (heldPart) heldPart->init(0);
  // D·G·D·y = D·b, x = D·y.
  for (int i = 0; i < n; ++i) {
    const bool kept = S.e(i, 0) > bound * S.e(0, 0);
    if (!kept && !held) break;
    const Vec &rhs = kept ? b : *held;
    double s = 0;
    for (int k = 0; k < n; ++k) s += U.e(k, i) * d.e(k) * rhs.e(k);
    s /= S.e(i, 0);
    for (int k = 0; k < n; ++k) x.e(k) += s * VT.e(i, k) * d.e(k);
    if (!kept && heldPart)
      for (int k = 0; k < n; ++k) heldPart->e(k) += s * VT.e(i, k) * d.e(k);
  }
}

void solveOverRank(const Mat &A, const Vec &d, const Vec &b, Vec &x, ConstraintRank &r, bool normal, double passage) {
  const int m = A.rows(), n = A.cols(), p = std::min(m, n);
  Mat S;
  SqrMat U, VT;
  decompose(scaled(A, d, normal), S, U, VT);
  // The eigenvalues of D·G·D: the singular values of A, or their squares.
  const auto eigenvalue = [&](int i) { return normal ? S.e(i, 0) * S.e(i, 0) : S.e(i, 0); };
  x.init(0);
  const double largest = p > 0 ? eigenvalue(0) : 0;
  r.lost = false;
  r.smallest = HUGE_VAL;
  if (!(largest > 0)) {
    if (r.rank < 0) r.rank = 0;
    r.lost = r.rank > 0;
    return;
  }
  int independent = 0, clear = 0;
  for (int i = 0; i < p; ++i) {
    if (eigenvalue(i) > ConstraintRank::independentBound * largest) ++independent;
    if (eigenvalue(i) > ConstraintRank::clearBound * largest) ++clear;
  }
  r.rank = r.rank < 0 ? independent : std::max(r.rank, clear);
  r.lost = independent < r.rank;
  int used = std::min(r.rank, independent);
  if (used > 0) r.smallest = eigenvalue(used - 1) / largest;
  while (used > 0 && !(eigenvalue(used - 1) > passage * largest)) --used;
  for (int i = 0; i < used; ++i) {
    // D·G·D = U·Σ·Vᵀ: x = D·V·Σ⁻¹·Uᵀ·D·b; D·G·D = V·Σ²·Vᵀ: x = D·V·Σ⁻²·Vᵀ·D·b.
    double s = 0;
    for (int k = 0; k < n; ++k) s += (normal ? VT.e(i, k) : U.e(k, i)) * d.e(k) * b.e(k);
    s /= eigenvalue(i);
    for (int k = 0; k < n; ++k) x.e(k) += s * VT.e(i, k) * d.e(k);
  }
}

namespace {
// The shares of each row of D·G·D in the basis of its null space (the last right singular
// vectors), k = rows − rank entries a row, into scratch.shares: the decomposition's storage and
// LAPACK's work are the scratch's, which keeps its capacity from call to call. Returns k.
int nullSharesInto(const Mat &G, const Vec &d, int rank, DependentRowsScratch &w) {
  const int n = G.rows(), k = std::max(n - rank, 0);
  if (k == 0) return 0;
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  w.scaled.resize(nn);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) w.scaled[i + static_cast<std::size_t>(j) * n] = G.e(i, j) * d.e(j) * d.e(i);
  w.singular.resize(static_cast<std::size_t>(n));
  w.left.resize(nn);
  w.right.resize(nn);
  const int info = lapack::dgesvd(n, n, w.scaled.data(), n, w.singular.data(), w.left.data(), n, w.right.data(), n,
                          w.decomposition);
  if (info != 0)
    throw std::runtime_error("the singular value decomposition of a block of G failed (dgesvd info=" +
                             std::to_string(info) + ")");
  w.shares.resize(static_cast<std::size_t>(n) * k);
  for (int j = 0; j < n; ++j)
    for (int s = 0; s < k; ++s)
      w.shares[static_cast<std::size_t>(j) * k + s] = w.right[static_cast<std::size_t>(rank + s) + static_cast<std::size_t>(j) * n];
  return k;
}

// A Gram-Schmidt on the rows' shares (n rows of k, scratch.shares, left as they are), k of them
// taken: those of `given` in its order, else at each step the one with the largest share left
// (the last of those within dependentRowTieShare of it). Returns the smallest share a taken row
// had left, the rows taken in `taken` where given.
double eliminate(int n, int k, DependentRowsScratch &w, const std::vector<int> *given, std::vector<int> *taken) {
  w.eliminated.assign(w.shares.begin(), w.shares.begin() + static_cast<std::ptrdiff_t>(n) * k);
  w.taken.assign(static_cast<std::size_t>(n), 0);
  const auto row = [&](int j) { return w.eliminated.data() + static_cast<std::size_t>(j) * k; };
  const auto norm = [&](int j) {
    double sum = 0;
    for (int s = 0; s < k; ++s) sum += row(j)[s] * row(j)[s];
    return std::sqrt(sum);
  };
  double smallest = HUGE_VAL;
  for (int step = 0; step < k; ++step) {
    int pick = -1;
    if (given) {
      if (step >= static_cast<int>(given->size())) break;
      pick = (*given)[static_cast<std::size_t>(step)];
    } else {
      double largest = 0;
      for (int j = 0; j < n; ++j)
        if (!w.taken[static_cast<std::size_t>(j)]) largest = std::max(largest, norm(j));
      for (int j = 0; j < n; ++j)
        if (!w.taken[static_cast<std::size_t>(j)] && largest > 0 && norm(j) >= (1 - dependentRowTieShare) * largest)
          pick = j;
    }
    if (pick < 0 || pick >= n) return 0;
    const double length = norm(pick);
    smallest = std::min(smallest, length);
    w.taken[static_cast<std::size_t>(pick)] = 1;
    if (taken) taken->push_back(pick);
    if (!(length > 0)) return 0;
    // The others without the taken row's direction in the null space.
    double *q = row(pick);
    for (int s = 0; s < k; ++s) q[s] /= length;
    for (int j = 0; j < n; ++j) {
      if (w.taken[static_cast<std::size_t>(j)]) continue;
      double *c = row(j), dot = 0;
      for (int s = 0; s < k; ++s) dot += q[s] * c[s];
      for (int s = 0; s < k; ++s) c[s] -= dot * q[s];
    }
  }
  return smallest;
}
} // namespace

std::vector<int> dependentRowsOf(const Mat &G, const Vec &d, int rank) {
  std::vector<int> dependent;
  DependentRowsScratch w;
  const int k = nullSharesInto(G, d, rank, w);
  if (k == 0) return dependent;
  eliminate(G.rows(), k, w, nullptr, &dependent);
  std::sort(dependent.begin(), dependent.end());
  return dependent;
}

bool dependentRowsWorn(const Mat &G, const Vec &d, int rank, const std::vector<int> &rows,
                       DependentRowsScratch &scratch) {
  const int k = nullSharesInto(G, d, rank, scratch);
  if (k == 0) return false;
  const double now = eliminate(G.rows(), k, scratch, &rows, nullptr);
  const double best = eliminate(G.rows(), k, scratch, nullptr, nullptr);
  return now < ConstraintRank::wornRowShare * best;
}

} // namespace Jorvak
