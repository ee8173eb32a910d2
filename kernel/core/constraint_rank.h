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

#include <cmath>
#include <cstddef>
#include <vector>

#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

// Every bound below reads G in its rows' own scale, D·G·D with D = diag(d), d_i = 1/√s_i and
// s_i the largest diagonal entry of G among the rows of row i's kind (forces, or moments;
// Link::getRowKind) of its own link: never in the model's units, where a light part welded to a
// heavy body puts 1/I and 1/m of the part beside 1/M of the body into one block, a spread of
// 1e12 that says nothing of how far the rows are from depending on each other. A row whose own
// direction vanishes (the joint of a parallelogram across its rods where they lie on one line)
// falls against the other rows of its link. Only nearBound, which asks where to look closer,
// reads each row against the rows of its kind of the whole block, but for the rows of a link
// that alone acts on a body of at least as many velocities as it has rows and whose diagonal
// stands above apartScaleRatio times every other link's (a light part welded on): their 1/m
// beside a loop's rows would read the loop near a singular position wherever it is.
struct ConstraintRank {
  // The part's 1/m above this many times the largest diagonal of the block's other links (its
  // kind's): a part of a tenth of the mass of the body it is welded on and less, never a row of
  // a loop of rods of like masses, whose rows a singular position takes in together.
  static constexpr double apartScaleRatio = 10;
  // Relative to the largest eigenvalue of D·G·D, an eigenvalue is independent above this bound
  // (the pivot test of the Cholesky factor, 1e-6 on the singular values of L⁻¹·W) ...
  static constexpr double independentBound = 1e-12;
  // ... and plainly a freedom of the block above this one: the rank then rises to it (a block
  // first solved at a singular position, a contact whose direction turned).
  static constexpr double clearBound = 1e-4;

  // A block of full rank near a singular position (a parallelogram folding flat): the smallest
  // pivot of the factor of D·G·D (each squared pivot of G against its row's scale s_i) below
  // nearBound (about a tenth of a radian from it; s_i of the block's rows); within
  // passageBound (s_i of the link's rows), see solveAcrossPassage.
  static constexpr double nearBound = 1e-2;
  static constexpr double passageBound = 1e-8;
  // ... and within roundedPassageBound where a projection to the rounding took the drift away
  // on this approach (a one-step code's at each of its decades, see approachBound): the drift
  // left is what the steps since gathered, and the force along the vanishing direction is kept
  // closer in. Left out, it is an impulse missing over the time the motion takes through the
  // window, which the projection on leaving turns into a loss of energy of the impulse's
  // square: the orthogonal Bricard linkage closed by four rows lost 2.7e-6 J a passage under
  // DOPRI5 at 1e-10 within passageBound, 1e-9 J within this bound. A direction that carries a
  // held force (heldAcceleration) misses no impulse and keeps passageBound.
  static constexpr double roundedPassageBound = 1e-11;
  // Below approachBound (s_i of the link's rows; about a hundredth of a radian from it) the ODE
  // form's step that takes the smallest pivot into another decade than the step before is
  // projected too, to the rounding: the drift c a code gathers on its way turns the motion
  // along the hyperbola of the vanishing row by about c over the squared pivot, a hundredth at
  // passageBound for a drift of 1e-10 gathered since entering. Projected at each decade, the
  // drift is what the steps of the last one gathered, and the turn stays below the code's own
  // error (see DynamicSystemSolver::passageDecadeChanged).
  static constexpr double approachBound = 1e-4;
  // Below sweptBound (s_i of the block's rows) the impulses of a block of joints alone are
  // taken from its rows' solve over their rank in place of a sweep link by link: a sweep gains
  // on the residual about the smallest pivot of a sweep, so that the iterations it needs grow as
  // its inverse. The orthogonal Bricard linkage closed by four rows under time stepping ran past
  // a thousand iterations at a pivot of 1.2e-2 and to the limit of 10,000 at 1.2e-3, and it
  // spends most of each period nearer than this bound to its flat position.
  static constexpr double sweptBound = 1e-1;
  // An index form's rows left out of a redundant loop (dependentRowsOf) are chosen anew where
  // their share in its dependency falls below this part of the best choice's: the rows kept are
  // then about the square of it nearer to losing rank than they need be.
  static constexpr double wornRowShare = 0.25;

  int rank{-1};      // -1: not yet seen
  bool lost{false};  // the independent eigenvalues were fewer than the rank at the last solve
  int size{-1};      // of the block it was seen for, where the holder keeps no other record
  // Of the last solve: the smallest eigenvalue among the rank's that was independent, relative
  // to the largest (HUGE_VAL where none was), or of the last factor of a block of full rank its
  // smallest pivot² against its rows' scale: how near the block is to a singular position.
  double smallest{HUGE_VAL};
  // Of a block of full rank near a singular position: the generalized acceleration M⁻¹·V·λ its
  // forces gave at the last accepted state outside the passage's window (empty where none since
  // it came near). Within the window the direction that vanishes carries the force that gives
  // the same acceleration along it, the smooth motion's: its multiplier grows as the direction's
  // gradient shrinks and turns its sign through the passage, while the acceleration it gives
  // stays (the orthogonal Bricard linkage closed by four rows, where dropping it lost 2.5e-6 J
  // under RADAU5 at 1e-11 and 8e-6 J at 1e-12). A trial state's own solve there is no guide: its
  // drift over the pivot sets the force.
  talvix::Vec heldAcceleration;

  ConstraintRank() = default;
  ConstraintRank(const ConstraintRank &) = default;
  // A vector's own assignment copies into the block it views and keeps its size: a rank of a
  // block that held an acceleration, reset to a fresh one (the whole G's rank when the rows
  // change), would read past the empty one's end.
  ConstraintRank &operator=(const ConstraintRank &other) {
    rank = other.rank;
    lost = other.lost;
    size = other.size;
    smallest = other.smallest;
    heldAcceleration <<= other.heldAcceleration;
    return *this;
  }

  // Whether the block of `rows` rows it was seen for has rows that depend on each other.
  bool leavesRowsDependent(std::size_t rows) const { return rank >= 0 && static_cast<std::size_t>(rank) < rows; }
};

// x (of A's columns) = D·y, y the minimum-norm solution of D·G·D·y = D·b over the `r.rank`
// largest eigenvalues of D·G·D that are independent; the first call sets r.rank to their number. With
// `normal` false G is A itself (square); with `normal` true G = Aᵀ·A (A the thin factor
// L⁻¹·W of a block with fewer rows than columns). Sets r.lost where the independent
// eigenvalues are fewer than the rank: the block's constraints lost rank (a singular
// position), and r.smallest. The eigenvalues within `passage` of the largest are left out
// too (0: none), as solveAcrossPassage leaves them out of a block of full rank.
// Allocates its work; throws std::runtime_error where the decomposition fails.
JORVAK_EXPORT void solveOverRank(const talvix::Mat &A, const talvix::Vec &d, const talvix::Vec &b, talvix::Vec &x,
                                 ConstraintRank &r, bool normal, double passage = 0);

// x = D·y, y the minimum-norm solution of the square D·G·D·y = D·b over the eigenvalues of
// D·G·D above `bound` of the largest. Why: off the constraints by a drift c, the integration keeps
// the drift of the row whose gradient vanishes at the singular position, and the motion
// that keeps it follows a hyperbola that turns onto the other branch within about √c of the
// singular position. Without the force along that direction there, the motion goes on with
// the velocity it has, which is on its own branch; the projection at the step's end takes
// the drift away before and after. Allocates its work; throws std::runtime_error where the
// decomposition fails.
// With `held` (of the block's rows: Wᵀ·a of a held acceleration a), the directions left out
// take their right-hand side from it in place of b; `heldPart`, where given, gets their part of
// x (zero where nothing is held).
JORVAK_EXPORT void solveAcrossPassage(const talvix::Mat &G, const talvix::Vec &d, const talvix::Vec &b,
                                      talvix::Vec &x, double bound = ConstraintRank::passageBound,
                                      const talvix::Vec *held = nullptr, talvix::Vec *heldPart = nullptr);

// Of a block G (square, k rows) whose rank `rank` is below k: the k − rank rows whose equations
// an index form replaces by their forces being zero, so that the rows left are independent and
// imply them (ascending, of G's rows). Chosen in the rows' own scale D·G·D: a Gram-Schmidt
// with pivoting on the columns of the basis of its null space (the last right singular vectors)
// takes at each step the row with the largest share left in that space; rows whose shares stand
// within tieShare of each other are the same to the rounding, and the last of them is taken
// (the later link, the one that closes the loop), so that the choice does not hang on the
// rounding of the model's units. Allocates; throws std::runtime_error where the decomposition
// fails.
JORVAK_EXPORT std::vector<int> dependentRowsOf(const talvix::Mat &G, const talvix::Vec &d, int rank);
constexpr double dependentRowTieShare = 1e-6;
// The work of dependentRowsWorn, kept by its caller: an accepted step of a code of an index
// form looks at its rows each time, and once the blocks' sizes settle the look allocates
// nothing. Its contents between calls mean nothing.
struct DependentRowsScratch {
  std::vector<double> scaled, singular, left, right, decomposition;  // D·G·D and its U·Σ·Vᵀ
  std::vector<double> shares, eliminated;                            // of the rows in the null space
  std::vector<char> taken;
};

// Whether the rows `rows` (of G's, as dependentRowsOf gave them) are no longer the ones to leave
// out: as the loop moves, the dependency turns, and the rows kept come near losing rank where
// the block does not (the orthogonal Bricard linkage's closing joint without its moment about y
// at its flat positions, which its five rows pass). The smallest share the rows have in the
// null space of D·G·D (in the elimination of dependentRowsOf, taken in their order) below
// ConstraintRank::wornRowShare of what the rows chosen anew would have. Allocates only where
// `scratch` is too small for G.
JORVAK_EXPORT bool dependentRowsWorn(const talvix::Mat &G, const talvix::Vec &d, int rank, const std::vector<int> &rows,
                                     DependentRowsScratch &scratch);

} // namespace Jorvak

#endif
