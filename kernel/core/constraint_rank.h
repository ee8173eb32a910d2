#ifndef JORVAK_CORE_CONSTRAINT_RANK_H
#define JORVAK_CORE_CONSTRAINT_RANK_H

// The minimum-norm solution of a block of constraint equations over the rank the block had
// where it was first solved.
//
// A closed loop whose rows depend on each other in every position (the orthogonal Bricard
// linkage, a body on more contacts than it has freedoms) has a G = Wᵀ·M⁻¹·W whose rank is
// below its size only on the constraints: off them by the drift δ of an integration, the
// dependent direction has an eigenvalue of order δ² and the right-hand side a component of
// order δ, so that the least-squares solution puts a force of order 1/δ along it and an
// acceleration of order 1 into the motion. No cut-off on the singular values alone tells that
// eigenvalue from a real one of a loop near a singular position; the rank seen first does.

#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

struct ConstraintRank {
  // Relative to the largest eigenvalue of G, an eigenvalue is independent above this bound
  // (the pivot test of the Cholesky factor, 1e-6 on the singular values of L⁻¹·W) ...
  static constexpr double independentBound = 1e-12;
  // ... and plainly a freedom of the block above this one: the rank then rises to it (a block
  // first solved at a singular position, a contact whose direction turned).
  static constexpr double clearBound = 1e-4;

  int rank{-1};      // -1: not yet seen
  bool lost{false};  // the independent eigenvalues were fewer than the rank at the last solve
  bool said{false};  // the loss was told: until the rank is back
  int size{-1};      // of the block it was seen for, where the holder keeps no other record
};

// x (of A's columns) = the minimum-norm solution of G·x = b over the `r.rank` largest
// eigenvalues of G that are independent; the first call sets r.rank to their number. With
// `normal` false G is A itself (square); with `normal` true G = Aᵀ·A (A the thin factor
// L⁻¹·W of a block with fewer rows than columns). Sets r.lost where the independent
// eigenvalues are fewer than the rank: the block's constraints lost rank (a singular
// position). Allocates its work; throws std::runtime_error where the decomposition fails.
JORVAK_EXPORT void solveOverRank(const talvix::Mat &A, const talvix::Vec &b, talvix::Vec &x, ConstraintRank &r,
                                 bool normal);

} // namespace Jorvak

#endif
