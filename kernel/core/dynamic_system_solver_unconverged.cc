// What the drivers do where an iterative constraint or impact solver ends without converging on
// laws of which some are inequalities. A tall stack of boxes is such a case: its contacts are
// redundant (G singular), and the relaxation of the fixed point converges ever more slowly with
// the height, beyond any limit of iterations from eight boxes on. Resting, every contact of it
// presses and sticks, and its forces are then the solution of G·x = −b with every row an
// equality: that solution is taken, block by block of G, where it meets every law of the
// block's links. At an impact the equalities hold each closed row at the velocity its law asks
// where it presses (a Newton impact's rebound): near a singular position of a loop (a slider
// crank struck just short of its dead centre) the stop's row nearly depends on the joints', the
// relaxation converges ever more slowly there too, and the impulses are those of the
// equalities. Where the solution does not hold, the iteration's result stays (the warnings say
// so), and at the start the run is refused naming the links: a start from forces that meet no
// law sets off one shift after another at the first instant.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/jorvak_error.h"
#include "matrix/to_string.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

namespace {
void ensureSizeOf(Vec &v, int n) {
  if (v.size() != n) v.resize(n, NONINIT);
}
bool meetsLaws(Link &l, bool impacts) { return impacts ? l.meetsImpactLaws() : l.meetsConstraintLaws(); }
} // namespace

// Every active law an equality (joints alone) on rows that depend on each other (a redundant
// loop): G is singular, and off the constraints by the drift its right-hand side lies off G's
// range, where the relaxation never converges. Their forces are then the direct solve's, over
// the rank the loop's rows had where first solved (as the direct strategy takes them), which
// meets every law. On rows of full rank the iteration's result and its warnings stay. The
// impulses of a time stepping scheme that forms G itself (the theta scheme's, of its own
// matrices) are solved so before any iteration (see takeHeldSolutionWithoutIterating).
bool DynamicSystemSolver::takeSolutionOfEqualities(bool impacts) {
  Vec &x = impacts ? La : la;
  const int n = x.size();
  if (n == 0) return false;
  const Vec &b = impacts ? evalbi() : evalbc();
  ensureSizeOf(linearRhs, n);
  ensureSizeOf(iterated, n);
  for (int i = 0; i < n; ++i) {
    linearRhs.e(i) = -b.e(i);
    iterated.e(i) = x.e(i);
  }
  // The solve sees the rank where none was seen yet: the rows' dependence is read after it.
  solveLinear(linearRhs, x, true);
  forgetRowProducts();
  bool redundant = false;
  if (constraintBlocks.known && GByBlocks)
    for (const auto &block : constraintBlocks.blocks)
      redundant = redundant || block.rank.leavesRowsDependent(block.cols.size());
  else
    redundant = wholeGRank.leavesRowsDependent(static_cast<std::size_t>(n));
  if (redundant) return true;
  for (int i = 0; i < n; ++i) x.e(i) = iterated.e(i);
  return false;
}

bool DynamicSystemSolver::hasActiveInequalityLaws() const {
  return std::any_of(linkSetValuedActive.begin(), linkSetValuedActive.end(),
                     [](const Link *l) { return l->hasInequalityLaws(); });
}

// The blocks of G the linear solution is found on: the pattern's where G was formed on it, else
// one block of every column. A block of equalities alone is solved here only where its rows
// depend on each other, over the rank its record (the direct strategies') holds.
void DynamicSystemSolver::solveAsEqualities(const Vec &rhs, Vec &x, const std::vector<char> &blocks, bool impacts) {
  blocksHeldOverRank.clear();
  if (!(constraintBlocks.known && GByBlocks)) {
    solveLinear(rhs, x, !impacts);
    return;
  }
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  evalMinv();
  blocksHeldOverRank.assign(constraintBlocks.blocks.size(), 0);
  for (std::size_t b = 0; b < constraintBlocks.blocks.size(); ++b) {
    ConstraintBlocks::Block &block = constraintBlocks.blocks[b];
    if (!blocks[b]) continue;
    const int k = static_cast<int>(block.cols.size());
    // Joints alone whose rows depend on each other (a redundant loop): over the rank they were
    // seen with, as the direct strategies solve them. Their drift along the dependent rows lies
    // off G's range, and no impulse along it may take it away.
    if (block.equalitiesOnly) {
      if (!blockHeldOverRank(block, impacts)) continue;
      if (!solveRedundantBlock(block, rhs, x)) {
        Mat &Gc = blockGOf(k);
        formBlockG(block, WW, VV, Gc);
        solveLeastSquares(Gc, block.cols, rhs, x, &block.rank);
      }
      blocksHeldOverRank[b] = 1;
      continue;
    }
    // A redundant loop with a contact on its bodies: its dependent rows' drift lies off the
    // range of the whole block's G, where the factor, or least squares with a cut-off in the
    // model's units (the light ball's row far above the loop's), puts the inverse of the
    // drift's square into those rows' forces. With the contacts held first, the loop's rows are
    // solved over the rank they were seen with.
    if (equalitiesOfBlockDependent(block) && solveDependentLoopHoldingContacts(block, WW, VV, rhs, x)) {
      blocksHeldOverRank[b] = 1;
      continue;
    }
    if (solveRedundantBlock(block, rhs, x)) continue;
    Mat &Gc = blockGOf(k);
    formBlockG(block, WW, VV, Gc);
    if (!impacts && block.rows >= k && solveFullRank(Gc, block.cols, rhs, x, nullptr)) continue;
    solveLeastSquares(Gc, block.cols, rhs, x, nullptr);
  }
}

bool DynamicSystemSolver::equalitiesOfBlockDependent(ConstraintBlocks::Block &block) {
  const std::vector<int> &cols = block.equalityCols;
  const int k = static_cast<int>(cols.size());
  if (block.equalitiesOnly || k == 0 || block.inequalityCols.empty()) return false;
  ConstraintRank &rank = block.equalityRank;
  if (rank.rank < 0) {
    const int n = getlaSize();
    if (noRhs.size() != n) {
      noRhs.resize(n, INIT, 0.);
      droppedSolution.resize(n, NONINIT);
    }
    // Only the rank is kept: the marks of a step near a singular position are the step's solves'.
    const SolveMarks marks = solveMarks();
    Mat &Gc = blockGOf(k);
    formBlockG(block, cols, W[0], V[0], Gc);
    if (!solveFullRank(Gc, cols, noRhs, droppedSolution, &rank) && rank.rank < 0)
      solveLeastSquares(Gc, cols, noRhs, droppedSolution, &rank);
    restoreSolveMarks(marks);
  }
  return rank.leavesRowsDependent(cols.size());
}

void DynamicSystemSolver::noteBlockOfEachColumn() {
  const int n = getlaSize();
  unconvergedBlockOf.assign(static_cast<std::size_t>(n), 0);
  if (!(constraintBlocks.known && GByBlocks)) return;
  unconvergedBlockOf.assign(static_cast<std::size_t>(n), -1);
  for (std::size_t b = 0; b < constraintBlocks.blocks.size(); ++b)
    for (int c : constraintBlocks.blocks[b].cols) unconvergedBlockOf[static_cast<std::size_t>(c)] = static_cast<int>(b);
}

int DynamicSystemSolver::unconvergedBlockOfLink(const Link &l) const {
  return l.getlaSize() > 0 ? unconvergedBlockOf[static_cast<std::size_t>(l.getlaInd())] : -1;
}

bool DynamicSystemSolver::takeLinearSolutionWhereItHolds(bool impacts) {
  if (!hasActiveInequalityLaws()) return !impacts && takeSolutionOfEqualities(false);
  // The block of each column, and which blocks have links whose laws the iteration left unmet.
  const bool byBlocks = constraintBlocks.known && GByBlocks;
  const std::size_t blockCount = byBlocks ? constraintBlocks.blocks.size() : 1;
  noteBlockOfEachColumn();
  unconvergedBlocks.assign(blockCount, 0);
  unmetAsEqualities.clear();
  bool unmet = false;
  for (Link *l : linkSetValuedActive) {
    const int b = unconvergedBlockOfLink(*l);
    if (b < 0 || meetsLaws(*l, impacts)) continue;
    // A link of no block of inequalities (or of none) keeps what the iteration left.
    if (byBlocks && constraintBlocks.blocks[static_cast<std::size_t>(b)].equalitiesOnly) return false;
    unconvergedBlocks[static_cast<std::size_t>(b)] = 1;
    unmet = true;
  }
  if (!unmet) return false;
  return takeSolutionAsEqualities(impacts, false);
}

// A redundant loop, of joints alone or with a closed contact on its own bodies, never
// converges: the drift along its dependent rows lies off its block's range, and the iteration
// would run to its limit at every solve only to end where the held solution starts (or, for
// the impulses of joints alone, with what it left). Where every block of G with active rows is
// such a loop (its dependent rows seen by an earlier solve or look: a rank not yet seen is left
// to the iteration, whose fallback sees it), the held solution is taken at once under the
// fallback's test; where any law refuses it (a contact that should open, a friction past its
// reach, impulses that add energy) the iteration runs from where it would have started. Beside
// a block of another kind, see setAsideHeldBlocks. The impulses of joints alone of full rank
// near a singular position (the last look's or solve's smallest pivot of their rows, G scaled
// by its diagonal, below ConstraintRank::sweptBound) are held so too: the sweeps would gain on
// their residual by about that pivot each, and ran to their limit at a pivot near 1e-3.
bool DynamicSystemSolver::blockHeldOverRank(const ConstraintBlocks::Block &block, bool impacts) {
  // Joints of more rows than their bodies have velocities depend on each other before any
  // solve has seen their rank (no look sees it: it looks at square blocks only).
  if (block.equalitiesOnly) {
    const std::size_t k = block.cols.size();
    const bool nearRankLoss = impacts && block.rank.rank == static_cast<int>(k) &&
                              block.rank.smallest < ConstraintRank::sweptBound;
    return block.rank.leavesRowsDependent(k) || (block.rank.rank < 0 && block.rows < static_cast<int>(k)) ||
           nearRankLoss;
  }
  return !block.inequalityCols.empty() && block.equalityRank.leavesRowsDependent(block.equalityCols.size());
}

bool DynamicSystemSolver::takeHeldSolutionWithoutIterating(bool impacts) {
  // G formed by a scheme of its own matrices is one block, its rank the whole G's: joints alone
  // whose rows depend on each other take their impulses over it (the rank seen at the first
  // such solve); rows of full rank, or contacts among them, iterate as before.
  const bool formedElsewhere = !updG && !GByBlocks;
  if (formedElsewhere) {
    const std::size_t rows = static_cast<std::size_t>(getlaSize());
    const bool fullRank = wholeGRank.rank >= 0 && !wholeGRank.leavesRowsDependent(rows);
    if (!impacts || fullRank || hasActiveInequalityLaws()) return false;
    // A first solve that finds full rank leaves no mark of its own on the step.
    const SolveMarks marks = solveMarks();
    if (takeSolutionOfEqualities(true)) return true;
    restoreSolveMarks(marks);
    return false;
  }
  if (!(constraintBlocks.known && GByBlocks) || constraintBlocks.blocks.empty()) return false;
  for (const auto &block : constraintBlocks.blocks)
    if (!blockHeldOverRank(block, impacts)) return false;
  noteBlockOfEachColumn();
  unconvergedBlocks.assign(constraintBlocks.blocks.size(), 1);
  unmetAsEqualities.clear();
  return takeSolutionAsEqualities(impacts, true);
}

// A redundant loop beside a block of another kind (an unrelated contact): the loop would keep
// the whole iteration at its limit, whose test is the whole system's, and the fallback after it
// takes nothing where the loop is of joints alone. Its held solution is taken first, under the
// fallback's test, and only the other blocks' links iterate: blocks share no column of G, so
// their sweeps and tests read nothing of the held ones. A strategy that solves all rows at once
// (the root finding's Newton steps) iterates all of them as before.
bool DynamicSystemSolver::setAsideHeldBlocks(bool impacts, SolveFunction solve) {
  const bool linkByLink = impacts ? solve == &DynamicSystemSolver::callSolveImpactsFixpointSingle ||
                                        solve == &DynamicSystemSolver::callSolveImpactsGaussSeidel
                                  : solve == &DynamicSystemSolver::callSolveConstraintsFixpointSingle ||
                                        solve == &DynamicSystemSolver::callSolveConstraintsGaussSeidel;
  if (!linkByLink || !(constraintBlocks.known && GByBlocks)) return false;
  const std::size_t blockCount = constraintBlocks.blocks.size();
  unconvergedBlocks.assign(blockCount, 0);
  std::size_t held = 0;
  for (std::size_t b = 0; b < blockCount; ++b)
    if (blockHeldOverRank(constraintBlocks.blocks[b], impacts)) {
      unconvergedBlocks[b] = 1;
      ++held;
    }
  // Every block held: takeHeldSolutionWithoutIterating tried that very solve, from the same
  // forces, and it was refused.
  if (held == 0 || held == blockCount) return false;
  noteBlockOfEachColumn();
  unmetAsEqualities.clear();
  if (!takeSolutionAsEqualities(impacts, true)) return false;
  // Both lists keep their capacity from solve to solve.
  linksSetAside.swap(linkSetValuedActive);
  linkSetValuedActive.clear();
  for (Link *l : linksSetAside) {
    const int b = unconvergedBlockOfLink(*l);
    if (b < 0 || !unconvergedBlocks[static_cast<std::size_t>(b)]) linkSetValuedActive.push_back(l);
  }
  return true;
}

void DynamicSystemSolver::restoreLinksSetAside() {
  if (linksSetAside.empty()) return;
  linkSetValuedActive.swap(linksSetAside);
  linksSetAside.clear();
}

// The linear solution on the blocks marked in unconvergedBlocks, kept on each where it meets
// every law of its links (its impulses adding no energy), else what x held on that block.
// `heldOnly`: every block must take the held solution, and none is shared by reach instead.
bool DynamicSystemSolver::takeSolutionAsEqualities(bool impacts, bool heldOnly) {
  Vec &x = impacts ? La : la;
  const int n = x.size();
  const bool byBlocks = constraintBlocks.known && GByBlocks;
  const std::size_t blockCount = unconvergedBlocks.size();
  // A joint of a block whose equalities were solved over their rank meets its laws as the
  // direct solve of a redundant loop does (takeSolutionOfEqualities): its dependent row is left
  // the drift that no force along it may take away.
  const auto judgedOverRank = [&](const Link &l, int blk) {
    const std::size_t b = static_cast<std::size_t>(blk);
    return !l.hasInequalityLaws() && b < blocksHeldOverRank.size() && blocksHeldOverRank[b];
  };
  const Vec &b = impacts ? evalbi() : evalbc();
  ensureSizeOf(linearRhs, n);
  ensureSizeOf(iterated, n);
  ensureSizeOf(asEqualities, n);
  for (int i = 0; i < n; ++i) {
    linearRhs.e(i) = -b.e(i);
    iterated.e(i) = x.e(i);
    asEqualities.e(i) = x.e(i);
  }
  if (impacts)
    for (Link *l : linkSetValuedActive) l->addVelocitiesHeldClosed(linearRhs);
  solveAsEqualities(linearRhs, asEqualities, unconvergedBlocks, impacts);
  if (heldOnly)
    for (std::size_t blk = 0; blk < blockCount; ++blk)
      if (unconvergedBlocks[blk] && !(blk < blocksHeldOverRank.size() && blocksHeldOverRank[blk])) return false;
  for (int i = 0; i < n; ++i) {
    const int blk = unconvergedBlockOf[static_cast<std::size_t>(i)];
    if (blk >= 0 && unconvergedBlocks[static_cast<std::size_t>(blk)]) x.e(i) = asEqualities.e(i);
  }
  // x is written whole here, not row by row as a sweep writes it.
  forgetRowProducts();
  // Each block is judged by its own links and rows alone (blocks share no column of G): one
  // that the linear solution does not serve keeps the iteration's result, the others keep theirs.
  // rejectUnmet marks the blocks whose links x leaves unmet and lists those links.
  const auto rejectUnmet = [&](std::vector<char> &rejected) {
    rejected.assign(blockCount, 0);
    unmetAsEqualities.clear();
    for (Link *l : linkSetValuedActive) {
      const int blk = unconvergedBlockOfLink(*l);
      if (blk >= 0 && unconvergedBlocks[static_cast<std::size_t>(blk)] && !judgedOverRank(*l, blk) &&
          !meetsLaws(*l, impacts)) {
        unmetAsEqualities.push_back(l);
        rejected[static_cast<std::size_t>(blk)] = 1;
      }
    }
  };
  rejectUnmet(rejectedBlocks);
  if (impacts) {
    markBlocksWhoseImpulsesAddEnergy(b, x, rejectedBlocks);
    leaveOutVanishingDirectionWhereEnergyAdded(b, x, rejectedBlocks);
  }
  if (!heldOnly && !impacts && byBlocks && shareByReach(linearRhs)) {
    for (int i = 0; i < n; ++i) {
      const int blk = unconvergedBlockOf[static_cast<std::size_t>(i)];
      if (blk >= 0 && rejectedBlocks[static_cast<std::size_t>(blk)]) x.e(i) = asEqualities.e(i);
    }
    forgetRowProducts();
    rejectUnmet(unconvergedBlocksReshared);
    rejectedBlocks.swap(unconvergedBlocksReshared);
  }
  if (!heldOnly && !impacts && byBlocks)
    for (std::size_t blk = 0; blk < blockCount; ++blk)
      if (rejectedBlocks[blk] && slipBlockAtItsReach(constraintBlocks.blocks[blk], static_cast<int>(blk), linearRhs, x))
        rejectedBlocks[blk] = 0;
  const bool anyRejected = std::any_of(rejectedBlocks.begin(), rejectedBlocks.end(), [](char r) { return r != 0; });
  // The held solution is taken for all blocks or none: the iteration that follows a refusal
  // starts where it would have.
  for (int i = 0; i < n; ++i) {
    const int blk = unconvergedBlockOf[static_cast<std::size_t>(i)];
    if (blk >= 0 && (heldOnly ? anyRejected : rejectedBlocks[static_cast<std::size_t>(blk)] != 0))
      x.e(i) = iterated.e(i);
  }
  if (anyRejected) {
    forgetRowProducts();
    return false;
  }
  // The links keep what a converged solve leaves them: their relative accelerations (velocities).
  if (impacts)
    checkImpactsForTermination();
  else
    checkConstraintsForTermination();
  return true;
}

// The impact laws dissipate: ½·La·(gd after + gd before) summed over the rows is the change of
// the kinetic energy relative to the contours, (1 − e)/2·La·gd before ≤ 0 on a Newton row,
// ½·La·gd before on a bilateral or sticking row, whose gd before is a drift. Rows that nearly
// depend on each other (a loop near a singular position) carry each other's drift, and holding
// their rebounds as equations drives it through impulses of the inverse of that nearness: under
// time stepping the rows at a step's end are off by the step's accelerations, and those
// impulses would spin the loop up. Such a candidate adds energy; more than a part in 10⁴ of the
// block's kinetic energy ½·uᵀ·M·u before the impact (the joints' drift at a code's tolerance
// adds about 10⁻⁶ of it) is refused. Not of the energy the impulses exchange: that grows with
// the impulses as the block nears its singular position, and can exceed the kinetic energy.
void DynamicSystemSolver::markBlocksWhoseImpulsesAddEnergy(const Vec &b, const Vec &x, std::vector<char> &rejected) {
  const std::size_t blockCount = unconvergedBlocks.size();
  energyAdded.assign(blockCount, 0.0);
  for (int i = 0; i < x.size(); ++i) {
    const int blk = unconvergedBlockOf[static_cast<std::size_t>(i)];
    if (blk < 0 || !unconvergedBlocks[static_cast<std::size_t>(blk)]) continue;
    const double after = rowOfGTimes(i, b, x, i, 0);
    energyAdded[static_cast<std::size_t>(blk)] += x.e(i) * (after + b.e(i)) / 2;
  }
  const bool byBlocks = constraintBlocks.known && GByBlocks;
  for (std::size_t blk = 0; blk < blockCount; ++blk)
    if (unconvergedBlocks[blk] && energyAdded[blk] > 1e-4 * kineticEnergyOfBlock(byBlocks ? static_cast<int>(blk) : -1))
      rejected[blk] = 1;
}

// Joints alone of full rank near their rank loss, held over it: off the constraints by the
// step's own change of velocity (time stepping's rows at a step's end), the direction that
// vanishes takes an impulse of that change over its pivot, which a refusal hands to sweeps that
// cannot converge there either (the orthogonal Bricard linkage closed by four rows added up to
// 0.08 J to its 34 J of kinetic energy in a step at pivots of 1e-7 … 2e-6 at 1 ms). As within a
// passage's window, that direction is left out and the motion goes on along it with the velocity
// it has, on its own branch; the step's end is projected back onto the loop. Kept only where its
// impulses then pass the same test of the energy they add.
void DynamicSystemSolver::leaveOutVanishingDirectionWhereEnergyAdded(const Vec &b, Vec &x,
                                                                     std::vector<char> &rejected) {
  if (!(constraintBlocks.known && GByBlocks)) return;
  bool retried = false;
  for (std::size_t blk = 0; blk < rejected.size() && blk < constraintBlocks.blocks.size(); ++blk) {
    ConstraintBlocks::Block &block = constraintBlocks.blocks[blk];
    const int k = static_cast<int>(block.cols.size());
    if (!rejected[blk] || !unconvergedBlocks[blk] || !block.equalitiesOnly || block.rank.rank != k ||
        !(block.rank.smallest < ConstraintRank::nearBound))
      continue;
    Mat &Gc = blockGOf(k);
    formBlockG(block, W[0], V[0], Gc);
    Vec rhs(k, NONINIT), sol(k, NONINIT);
    for (int i = 0; i < k; ++i) rhs.e(i) = linearRhs.e(block.cols[i]);
    // The smallest eigenvalue, against the largest, is the rank's smallest of the held solve.
    constexpr double aboveSmallest = 1.5;
    solveOverRank(Gc, rowScalesOf(block.cols, Gc, false), rhs, sol, block.rank, false,
                  aboveSmallest * block.rank.smallest);
    for (int i = 0; i < k; ++i) x.e(block.cols[i]) = sol.e(i);
    rejected[blk] = 0;
    retried = true;
  }
  if (!retried) return;
  forgetRowProducts();
  markBlocksWhoseImpulsesAddEnergy(b, x, rejected);
}

// The roots of the reaches are forces' roots, and the rows without a reach (the normal rows)
// weigh 1: taken as they are, a block's friction rows would weigh more against its normal rows
// the heavier or larger the model's units, and the shared solution would move with them (and
// its rounding: a stack of eight at lengths x1e2 or masses x1e4 missed the tolerance of the
// friction rows of its lowest two contacts by the rounding, and was refused for contacts that
// hold). Each friction row weighs the root of its reach over the block's largest, a ratio of
// one kind. (The least-norm forces a converged solve takes on a block at rest still weigh the
// reaches as they are: the instant a pushed box's corners let go is read off those shares.)
void DynamicSystemSolver::weighRowsByReach(const Vec &x) {
  const int n = x.size();
  ensureSizeOf(reachWeights, n);
  for (int i = 0; i < n; ++i) reachWeights.e(i) = -1;
  for (Link *l : linkSetValuedActive) l->weighRowsByReach(reachWeights, x);
  const auto weigh = [&](const std::vector<int> &cols) {
    double largest = 0;
    for (int c : cols) largest = std::max(largest, reachWeights.e(c));
    for (int c : cols) reachWeights.e(c) = reachWeights.e(c) < 0 ? 1 : largest > 0 ? reachWeights.e(c) / largest : 0;
  };
  if (constraintBlocks.known)
    for (const auto &block : constraintBlocks.blocks) weigh(block.cols);
  else {
    std::vector<int> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = i;
    weigh(all);
  }
}

// ½·uᵀ·M·u of the bodies of constraint block `blk` (of the whole system for -1).
double DynamicSystemSolver::kineticEnergyOfBlock(int blk) {
  const SymMat &MM = evalM();
  const Vec &uu = getu();
  const auto energyOf = [&](int first, int size) {
    double e = 0;
    for (int i = first; i < first + size; ++i)
      for (int j = first; j < first + size; ++j) e += uu.e(i) * MM(i, j) * uu.e(j);
    return e / 2;
  };
  if (blk < 0) return energyOf(0, uu.size());
  double e = 0;
  for (int m : constraintBlocks.blocks[static_cast<std::size_t>(blk)].massBlocks)
    e += energyOf(constraintBlocks.massBlocks[static_cast<std::size_t>(m)].first,
                  constraintBlocks.massBlocks[static_cast<std::size_t>(m)].size);
  return e;
}

// The minimum-norm solution gives redundant sticking contacts that carry one force together
// equal parts of it: where their normal forces differ and the force nears the sum of their
// friction limits, the least pressed are pushed past their cones. The iteration cannot mend the
// share (it lies in the null space of G) and creeps along the cones' edges far beyond its limit
// of iterations. The solution of least norm weighted by the friction limits (the reaches) shares
// such a force in proportion to them, each contact as far inside its cone as the others.
bool DynamicSystemSolver::shareByReach(const Vec &rhs) {
  weighRowsByReach(asEqualities);
  evalW(0);
  evalV(0);
  evalMinv();
  bool any = false;
  for (std::size_t blk = 0; blk < constraintBlocks.blocks.size(); ++blk) {
    ConstraintBlocks::Block &block = constraintBlocks.blocks[blk];
    if (!rejectedBlocks[blk] || block.equalitiesOnly) continue;
    if (!solveRedundantBlock(block, rhs, asEqualities, &reachWeights)) continue;
    any = true;
    if (blk < blocksHeldOverRank.size()) blocksHeldOverRank[blk] = 0;
  }
  return any;
}

// A block whose contacts stick on velocity level and whose push exceeds what their frictions reach
// together (a box's four corners as the push passes the friction limit) has no forces that
// hold it: each friction that would hold it lies past its reach, and the iteration, which moves
// along the block's redundant shares and the cones' edges, does not converge. Its contacts start
// to slip together, as one rigid motion of the block: each friction at its reach along the
// friction the stick needs, every other row of the block as it is (normal rows closed); the
// solution of least norm of that linear system, its directions then taken against each row's own
// relative acceleration, up to three times. Kept where it meets every law of the block, the accelerations
// telling the slip each friction opposes; else the block keeps what it had.
bool DynamicSystemSolver::slipBlockAtItsReach(ConstraintBlocks::Block &block, int blk, const Vec &rhs, Vec &x) {
  const int k = static_cast<int>(block.cols.size());
  const auto localOf = [&block](int col) {
    const auto at = std::lower_bound(block.cols.begin(), block.cols.end(), col);
    return at != block.cols.end() && *at == col ? static_cast<int>(at - block.cols.begin()) : -1;
  };
  std::vector<Link *> links;
  for (Link *l : linkSetValuedActive)
    if (l->getlaSize() > 0 && unconvergedBlockOf[static_cast<std::size_t>(l->getlaInd())] == blk) links.push_back(l);
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  evalMinv();
  Mat &Gc = blockGOf(k);
  formBlockG(block, WW, VV, Gc);
  const Vec &b = evalbc();
  Vec start(x.size(), NONINIT), acceleration(x.size(), NONINIT);
  for (int i = 0; i < x.size(); ++i) {
    start.e(i) = x.e(i);
    acceleration.e(i) = 0;
  }
  for (int c : block.cols) x.e(c) = asEqualities.e(c);
  std::vector<Link::ReachRow> rows;
  Mat A(k, k, NONINIT);
  Vec r(k, NONINIT);
  for (int pass = 0; pass < 4; ++pass) {
    rows.clear();
    for (Link *l : links) l->appendReachRows(x, acceleration, rows);
    if (rows.empty() || std::any_of(rows.begin(), rows.end(), [](const Link::ReachRow &row) { return row.count == 0; }))
      break;
    for (int i = 0; i < k; ++i) {
      for (int c = 0; c < k; ++c) A.e(i, c) = Gc.e(i, c);
      r.e(i) = rhs.e(block.cols[static_cast<std::size_t>(i)]);
    }
    bool inBlock = true;
    for (const Link::ReachRow &row : rows) {
      const int i = localOf(row.row), normal = row.normal < 0 ? -1 : localOf(row.normal);
      if (i < 0 || (row.normal >= 0 && normal < 0)) {
        inBlock = false;
        continue;
      }
      for (int c = 0; c < k; ++c) A.e(i, c) = 0;
      r.e(i) = row.fixed;
      for (int j = 0; j < row.count; ++j) {
        const int at = localOf(row.first + j);
        if (at < 0) {
          inBlock = false;
          continue;
        }
        A.e(i, at) += row.w[j];
        for (int c = 0; c < k; ++c) A.e(i, c) += row.v[j] * Gc.e(at, c);
        r.e(i) += row.v[j] * rhs.e(row.first + j);
      }
      if (normal >= 0) A.e(i, normal) -= row.ofNormal;
      // Each equation on the scale of its row of G: a friction's row at its reach is of forces,
      // and beside rows of 1e-4 (a body of 1e4 kg) its solve would leave the normal rows'
      // accelerations a thousand times their rounding, past the acceleration tolerance.
      double rowOfG = 0, own = 0;
      for (int c = 0; c < k; ++c) {
        rowOfG = std::max(rowOfG, std::fabs(Gc.e(i, c)));
        own = std::max(own, std::fabs(A.e(i, c)));
      }
      if (rowOfG > 0 && own > 0) {
        const double factor = rowOfG / own;
        for (int c = 0; c < k; ++c) A.e(i, c) *= factor;
        r.e(i) *= factor;
      }
    }
    if (!inBlock) break;
    const Vec sol = slvLS(A, r, -1);
    for (int i = 0; i < k; ++i) x.e(block.cols[static_cast<std::size_t>(i)]) = sol.e(i);
    forgetRowProducts();
    bool met = true;
    for (Link *l : links) met = l->meetsConstraintLawsSlippingAtReach() && met;
    if (met) return true;
    for (int c : block.cols) acceleration.e(c) = rowOfGTimes(c, b, x, c, 0);
  }
  for (int c : block.cols) x.e(c) = start.e(c);
  forgetRowProducts();
  return false;
}

namespace {
template <class L> std::string pathsOf(const std::vector<L *> &links) {
  std::string text;
  for (const Link *l : links) text += (text.empty() ? "" : ", ") + l->getPath();
  return text;
}
} // namespace

// A link alone in its block (its one column couples to no other) under a unilateral law, whose
// row of G does not lift it: G_ii = W_iᵀ·M⁻¹·V_i, V_i its normal direction turned by the friction
// of its slip, at most 0 against the row's frictionless weight W_iᵀ·M⁻¹·W_i (the friction presses
// the contact in faster than its normal force lifts it: Painlevé's rod), while the rest of the
// system drives it in (b_i below −gddTol). Then b_i + G_ii·λ < 0 for every λ ≥ 0: no force meets
// the law, and no number of iterations finds one.
bool DynamicSystemSolver::meetsNoForceAlone(const Link &l) {
  if (l.getlaSize() != 1 || !l.hasInequalityLaws() || !(constraintBlocks.known && GByBlocks)) return false;
  const int i = l.getlaInd();
  const auto alone = std::find_if(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(),
                                  [i](const ConstraintBlocks::Block &b) { return b.cols.size() == 1 && b.cols[0] == i; });
  if (alone == constraintBlocks.blocks.end()) return false;
  const ConstraintBlocks::Block &block = *alone;
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  evalLLM();
  Mat &Gc = blockGOf(1);
  formBlockG(block, WW, VV, Gc);
  const double lifts = Gc.e(0, 0);
  formBlockG(block, WW, WW, Gc);
  const double weight = Gc.e(0, 0);
  const double drivenIn = evalbc().e(i);
  return weight > 0 && lifts <= 1e-12 * weight && drivenIn < -l.getGeneralizedRelativeAccelerationTolerance();
}

std::string DynamicSystemSolver::inconsistentConfigurationOf(const std::vector<Link *> &unmet, const Link **first) {
  std::vector<const Link *> none;
  for (const Link *l : unmet)
    if (meetsNoForceAlone(*l)) none.push_back(l);
  if (none.empty()) return "";
  if (first) *first = none.front();
  return "No force of the laws of " + pathsOf(none) + " meets them at t=" + talvix::toString(t, 15) +
         ": the friction of " + (none.size() > 1 ? "their slips presses them" : "its slip presses it") +
         " into the contour faster than the normal force lifts, whatever it is (an inconsistent configuration, as "
         "Painlevé's rod), so that no number of iterations finds one. An impulsive law serves there (time stepping, "
         "TimeSteppingIntegrator, takes the impulse that the configuration asks), or a regularized normal or "
         "friction law.";
}

std::vector<Link *> DynamicSystemSolver::linksLeftUnmet(bool impacts) {
  // The termination tests read the forces' row products afresh.
  forgetRowProducts();
  std::vector<Link *> unmet;
  for (Link *l : linkSetValuedActive) {
    term = true;
    if (impacts)
      l->checkImpactsForTermination();
    else
      l->checkConstraintsForTermination();
    if (!term) unmet.push_back(l);
  }
  return unmet;
}

void DynamicSystemSolver::sayLinksLeftUnmet(const std::vector<Link *> &unmet, bool impacts) {
  bool &said = unmetSaid[impacts ? 1 : 0];
  if (said || unmet.empty()) return;
  said = true;
  std::ostringstream text;
  text << "The " << (impacts ? "impulses of the impact" : "forces of the constraint") << " solver at t=" << t
       << " do not meet the laws of " << pathsOf(unmet) << " within its iterations; the run goes on with them, "
       << "warning at each such step (stopIfNoConvergence ends it at the first).";
  unmet.front()->readAncestor()->warnAtElement(text.str());
}

void DynamicSystemSolver::refuseUnconvergedStart(bool impacts, int iterations) {
  const auto paths = [](const auto &links) { return pathsOf(links); };
  const std::vector<Link *> unmet = linksLeftUnmet(impacts);
  // Where no force meets a law, more iterations cannot help: the refusal says what would.
  if (!impacts) {
    const Link *first = nullptr;
    const std::string none = inconsistentConfigurationOf(unmet, &first);
    if (!none.empty()) throw JorvakError(first, none);
    Element *at = nullptr;
    std::string belowRounding;
    if (toleranceBelowRounding(unmet, &at, belowRounding)) {
      std::ostringstream text;
      text << "The constraint solver did not converge at the start (t=" << t << ", " << iterations
           << " iterations): " << belowRounding;
      throw JorvakError(at, text.str());
    }
  }
  const char *what = impacts ? "impulses" : "forces";
  std::ostringstream text;
  text << "The " << (impacts ? "impact" : "constraint") << " solver did not converge at the start (t=" << t << ", "
       << iterations << " iterations): the " << what << " it left do not meet the laws of "
       << (unmet.empty() ? std::string("its links") : paths(unmet));
  if (!unmetAsEqualities.empty())
    text << ", nor do the " << what << " with every contact closed and sticking meet those of "
         << paths(unmetAsEqualities);
  text << ". Set maximumNumberOfIterations above " << maxIter << ".";
  const Link *at = !unmetAsEqualities.empty() ? unmetAsEqualities.front() : !unmet.empty() ? unmet.front() : nullptr;
  if (at) throw JorvakError(at, text.str());
  throwError(text.str());
}

} // namespace Jorvak
