#include "kernel/core/constraint_rank.h"

#include <algorithm>
#include <cmath>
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

} // namespace Jorvak
