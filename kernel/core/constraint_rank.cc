#include "kernel/core/constraint_rank.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "matrix/linear_algebra.h"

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
} // namespace

void solveAcrossPassage(const Mat &G, const Vec &b, Vec &x) {
  const int n = G.rows();
  Mat S;
  SqrMat U, VT;
  decompose(G, S, U, VT);
  x.init(0);
  for (int i = 0; i < n && S.e(i, 0) > ConstraintRank::passageBound * S.e(0, 0); ++i) {
    double s = 0;
    for (int k = 0; k < n; ++k) s += U.e(k, i) * b.e(k);
    s /= S.e(i, 0);
    for (int k = 0; k < n; ++k) x.e(k) += s * VT.e(i, k);
  }
}

void solveOverRank(const Mat &A, const Vec &b, Vec &x, ConstraintRank &r, bool normal) {
  const int m = A.rows(), n = A.cols(), p = std::min(m, n);
  Mat S;
  SqrMat U, VT;
  decompose(A, S, U, VT);
  // The eigenvalues of G: the singular values of A, or their squares.
  const auto eigenvalue = [&](int i) { return normal ? S.e(i, 0) * S.e(i, 0) : S.e(i, 0); };
  x.init(0);
  const double largest = p > 0 ? eigenvalue(0) : 0;
  r.lost = false;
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
  const int used = std::min(r.rank, independent);
  for (int i = 0; i < used; ++i) {
    // G = U·Σ·Vᵀ: x = V·Σ⁻¹·Uᵀ·b; G = V·Σ²·Vᵀ: x = V·Σ⁻²·Vᵀ·b.
    double s = 0;
    for (int k = 0; k < n; ++k) s += (normal ? VT.e(i, k) : U.e(k, i)) * b.e(k);
    s /= eigenvalue(i);
    for (int k = 0; k < n; ++k) x.e(k) += s * VT.e(i, k);
  }
}

} // namespace Jorvak
