// Projection of the positions and velocities onto the closed constraints in the metric of
// the mass matrix, the drift tests of the integrators and the event shift. A position
// projection that pushes an open contact into its contour holds that contact too, at its
// correction value (Link::holdIfPenetrated), and goes on from there.
#include <algorithm>
#include <numeric>
#include <cmath>
#include <limits>
#include <sstream>

#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

namespace {
// Entries of a that b lacks are compared with 0, the target a link without correction values
// would give them. An entry that is not finite misses by infinity (max would pass over a NaN).
double maxNormOfDifference(const Vec &a, const Vec &b) {
  double m = 0;
  for (int i = 0; i < a.size(); ++i) {
    const double d = fabs(a.e(i) - (i < b.size() ? b.e(i) : 0.));
    if (!std::isfinite(d)) return HUGE_VAL;
    m = max(m, d);
  }
  return m;
}

// A solve needs as many correction values (targets) as constraint entries (gaps or relative
// velocities) and force columns: else it would read and write past the ends of the vectors.
// The first link whose own sizes disagree is named at its line.
void requireMatchingSizes(const Element &system, const std::vector<Link *> &links, bool positions, int entries,
                          int targets, int forces) {
  if (entries == targets && entries == forces) return;
  const auto text = [&](int e, int c, int f) {
    return std::string("(projection of generalized ") + (positions ? "positions" : "velocities") + "): " +
           std::to_string(e) + (positions ? " gap(s), " : " relative velocities, ") + std::to_string(c) +
           " correction value(s) and " + std::to_string(f) + " force(s); they must agree";
  };
  for (Link *l : links) {
    const int e = positions ? l->getgSize() : l->getgdSize();
    if (e != l->getcorrSize() || e != l->getlaSize())
      l->throwError("the link has " + text(e, l->getcorrSize(), l->getlaSize()));
  }
  system.throwError("the set-valued links have " + text(entries, targets, forces));
}

// v = W·μ.
Vec times(const Mat &W, const Vec &mu) {
  Vec v(W.rows(), INIT, 0.);
  for (int c = 0; c < W.cols(); ++c)
    for (int i = 0; i < W.rows(); ++i) v.e(i) += W.e(i, c) * mu.e(c);
  return v;
}
} // namespace

double DynamicSystemSolver::gapRounding(const Link &l, int row) {
  return roundOffsOfAGap * std::numeric_limits<double>::epsilon() * l.gapEvaluationMagnitude(row);
}

bool DynamicSystemSolver::projectionMet(const Vec &gaps, const Vec &target) const {
  if (tolProjGiven) return maxNormOfDifference(gaps, target) < tolProj;
  for (const Link *l : linkSetValued) {
    const double share =
        std::min(defaultProjectionTolerance, defaultProjectionTolerance * (l->getGeneralizedRelativePositionTolerance() /
                                                                           Link::defaultGapTolerance));
    for (int i = l->getgInd(); i < l->getgInd() + l->getgSize() && i < gaps.size(); ++i) {
      const double tol = std::max(share, gapRounding(*l, i - l->getgInd()));
      if (!(std::fabs(gaps.e(i) - (i < target.size() ? target.e(i) : 0.)) < tol)) return false;
    }
  }
  return true;
}

std::vector<DynamicSystemSolver::InitialViolation>
DynamicSystemSolver::initialViolations(const Vec &violation, const Vec &target, bool positions) const {
  std::vector<InitialViolation> found;
  for (Link *l : linkSetValued) {
    const int ind = positions ? l->getgInd() : l->getgdInd(), size = positions ? l->getgSize() : l->getgdSize();
    const double tol =
        positions ? l->getGeneralizedRelativePositionTolerance() : l->getGeneralizedRelativeVelocityTolerance();
    InitialViolation worst{l, -1, 0};
    for (int i = ind; i < ind + size && i < violation.size() && i < target.size(); ++i) {
      const double d = violation.e(i) - target.e(i);
      // A non-zero target is a correction the projection seeds itself (a contact about to open
      // or to slip): a state that holds the constraint misses it by the seed and violates nothing.
      if (std::fabs(d) > tol + std::fabs(target.e(i)) && std::fabs(d) > std::fabs(worst.amount))
        worst = {l, i - ind, d};
    }
    if (worst.entry >= 0) found.push_back(worst);
  }
  return found;
}

void DynamicSystemSolver::reportInitialProjection(const std::vector<InitialViolation> &violations, const Vec &before,
                                                  const Vec &after, char label, bool positions) {
  if (violations.empty()) return;
  fillStateTable();
  const int offset = positions ? 0 : qSize;
  // The coordinates moved by more than the smallest tolerance of the violated links, largest
  // change first; a few are named, the rest counted.
  double tol = HUGE_VAL;
  for (const auto &v : violations)
    tol = std::min(tol, positions ? v.link->getGeneralizedRelativePositionTolerance()
                                  : v.link->getGeneralizedRelativeVelocityTolerance());
  std::vector<std::pair<double, int>> moved;
  for (int i = 0; i < before.size() && i < after.size(); ++i) {
    const double d = after.e(i) - before.e(i);
    if (std::fabs(d) > tol) moved.emplace_back(d, i);
  }
  std::sort(moved.begin(), moved.end(),
            [](const auto &a, const auto &b) { return std::fabs(a.first) > std::fabs(b.first); });
  std::ostringstream coordinates;
  coordinates.precision(6);
  const std::size_t named = std::min<std::size_t>(moved.size(), 6);
  for (std::size_t k = 0; k < named; ++k) {
    const int i = moved[k].second;
    if (k) coordinates << ", ";
    const std::size_t row = static_cast<std::size_t>(offset + i);
    if (row < tabz.size())
      coordinates << tabz[row].name << " " << label << "(" << tabz[row].number << ")";
    else
      coordinates << label << "(" << i << ")";
    coordinates << " by " << moved[k].first;
  }
  if (moved.size() > named) coordinates << " and " << moved.size() - named << " more";
  for (const auto &v : violations) {
    std::ostringstream text;
    text.precision(6);
    text << "The initial " << (positions ? "positions violate" : "velocities violate") << " this constraint by "
         << v.amount << " (" << (positions ? "gap" : "relative velocity") << " entry " << v.entry << ", tolerance "
         << (positions ? v.link->getGeneralizedRelativePositionTolerance()
                       : v.link->getGeneralizedRelativeVelocityTolerance())
         << "): the initial projection moved the generalized " << (positions ? "positions " : "velocities ");
    if (moved.empty())
      text << "by no more than the tolerance";
    else
      text << coordinates.str() << " (largest change " << std::fabs(moved[0].first) << ")";
    text << ". The results start from the moved state.";
    v.link->warnAtElement(text.str());
  }
}

// The projection's multipliers; where all its constraints are equalities, over the rank they had
// where first projected: off the constraints a dependent row would move the state along its
// drift-sized direction by the inverse of the drift (see constraint_rank.h).
Vec DynamicSystemSolver::projectionStep(const SqrMat &Gp, const Vec &rhs, ConstraintRank &rank) {
  if (std::any_of(linkSetValued.begin(), linkSetValued.end(), [](const Link *l) { return l->hasInequalityLaws(); }))
    return slvLS(Gp, rhs, -1);
  if (rank.size != Gp.size()) rank = ConstraintRank{};
  rank.size = Gp.size();
  // First projected off the constraints (a drift projection), a redundant loop's dependent row
  // has an eigenvalue of the drift's square, which would count as independent: the rank the
  // solves saw on the constraints holds for the same rows.
  if (rank.rank < 0 && Gp.size() == getlaSize()) rank.rank = rankSeenOnTheConstraints();
  Mat A(Gp.size(), Gp.size(), NONINIT);
  for (int j = 0; j < Gp.size(); ++j)
    for (int i = 0; i < Gp.size(); ++i) A.e(i, j) = Gp.e(i, j);
  Vec mu(rhs.size(), NONINIT);
  std::vector<int> rows(static_cast<std::size_t>(Gp.size()));
  std::iota(rows.begin(), rows.end(), 0);
  // The rows are the links' own where they are all the system's (joints alone).
  solveOverRank(A, Gp.size() == getlaSize() ? rowScalesOf(rows, A, false) : Vec(Gp.size(), INIT, 1.), rhs, mu, rank,
                false);
  return mu;
}

// dv = M⁻¹·W·μ of the projection's multipliers μ: block by block of the pattern (Gp is not
// formed then) or from the whole Gp.
void DynamicSystemSolver::projectionCorrection(const Mat &WW, const SqrMat &Gp, const Vec &rhs, ConstraintRank &rank,
                                               bool byBlocks, Vec &dv) {
  if (byBlocks) return correctionByBlocks(WW, rhs, dv);
  const Vec mu = projectionStep(Gp, rhs, rank);
  dv <<= times(WW, mu);
  solveMinv(dv);
}

// The links whose gaps (positions) or relative velocities a projection holds, by the sizes of
// its selector, for its failures.
std::string DynamicSystemSolver::projectedLinkNames(bool positions) const {
  std::string names;
  for (const Link *l : linkSetValued)
    if ((positions ? l->getgSize() : l->getgdSize()) > 0) names += (names.empty() ? "\"" : ", \"") + l->getPath() + "\"";
  return names.empty() ? "no link" : names;
}

// A projection whose iterates leave the finite numbers (Newton's steps growing where the
// projected rows nearly depend on each other) keeps its iterate nearest to the constraints and
// says so; with stopIfNoConvergence, or where even the state it started from was not finite,
// the run stops saying so.
void DynamicSystemSolver::giveUpDivergedPositionProjection(int iterations, bool held, double closest,
                                                           const Vec &closestQ) {
  std::ostringstream text;
  text.precision(6);
  text << "The projection of the generalized positions at t = " << t << " onto the constraints of "
       << projectedLinkNames(true);
  if (closestQ.size() != q.size()) {
    text << " cannot start: the positions or their gaps are not finite numbers.";
    if (held) releaseHeldLinks();
    throwError(text.str());
  }
  q = closestQ;
  resetUpToDate();
  text << " diverged: its positions left the finite numbers after " << iterations
       << " iterations, where their rows nearly depend on each other (a singular position). The positions are kept at "
          "its iterate nearest to the constraints, off them by "
       << std::sqrt(closest)
       << ". A smaller tolerance of the integrator keeps the state nearer to the constraints; stopIfNoConvergence "
          "stops the run here.";
  if (stopIfNoConvergence) {
    if (held) releaseHeldLinks();
    throwError(text.str());
  }
  msg(Warn) << text.str() << endl;
  noteNonConvergence(std::sqrt(closest));
}

// A position projection's iterate nearest to the constraints (Euclidean norm of g − corr).
void DynamicSystemSolver::keepClosestStart(double &closest, Vec &closestQ) {
  double d = 0;
  for (int i = 0; i < g.size() && i < corr.size(); ++i) d += (g.e(i) - corr.e(i)) * (g.e(i) - corr.e(i));
  if (!(d < closest)) return;
  closest = d;
  closestQ <<= q;
}

// The initial projection that cannot meet the constraints leaves nothing to start from: a loop
// too short to close (a rod shorter than its crank's throw) misses at every iteration. The link
// that misses most at the iterate nearest to closing is named with the distance it misses by.
void DynamicSystemSolver::refuseLoopThatCannotClose(int iterations, bool held, const Vec &closestQ) {
  if (closestQ.size() == q.size()) {
    q = closestQ;
    resetUpToDate();
  }
  const std::vector<InitialViolation> violations = initialViolations(evalg(), corr, true);
  if (violations.empty()) return;
  Link *worst = nullptr;
  double worstMiss = -1;
  for (const auto &v : violations) {
    double d = 0;
    for (int i = v.link->getgInd(); i < v.link->getgInd() + v.link->getgSize(); ++i)
      d += (g.e(i) - corr.e(i)) * (g.e(i) - corr.e(i));
    if (std::sqrt(d) > worstMiss) {
      worstMiss = std::sqrt(d);
      worst = v.link;
    }
  }
  std::ostringstream text;
  text.precision(6);
  text << "The constraint cannot be closed at the start: the nearest of " << iterations
       << " iterations of the initial projection still misses by " << worstMiss << " (the norm of its "
       << worst->getgSize() << " gap entries, tolerance " << worst->getGeneralizedRelativePositionTolerance()
       << "). Check the lengths of the loop it closes and the initial positions.";
  if (held) releaseHeldLinks();
  worst->throwError(text.str());
}

void DynamicSystemSolver::projectGeneralizedPositions(int mode, bool fullUpdate, bool toRounding) {
  dropMassFormation();
  if (toRounding && passageDecade != 0) approachDriftRounded = true;
  // A debug line: time stepping projects a drifting loop at many of its steps.
  msg(Debug) << "System projection of generalized position at t = " << t << " (mode=" << mode
            << " fullUpdate=" << (fullUpdate ? 1 : 0) << ")." << endl;
  int gSelector, laSelector;
  if (mode == 3) {
    gSelector = 1;
    laSelector = 4;
  } else if (mode == 1 || mode == 2) {
    gSelector = 2;
    laSelector = 5;
  } else
    throwError("Internal error");

  Vec du;
  SqrMat Gp;
  Mat Tp;
  // The set to hold, its targets and the matrices of the simplified Newton method; again
  // whenever the set grows by the links that the projection pushed into their contours.
  const auto startSet = [&] {
    calcgSize(gSelector);
    calccorrSize(gSelector);
    updatecorrRef(corrParent);
    updategRef(gParent);
    updatecorr(gSelector);
    du <<= Vec(getuSize(0), INIT, 0.);
    calclaSize(laSelector);
    updateWRef(WParent[0], 0);
  };
  bool byBlocks = false;
  const auto buildGp = [&] {
    const Mat &WW = evalW(0);
    evalMinv();
    byBlocks = projectsByBlocks(WW);
    if (!byBlocks) WTMinv(WW, WW, Gp);
  };
  startSet();
  buildGp();
  Tp <<= evalT();
  // Before the first row: the initial projection, whose moves are reported.
  std::vector<InitialViolation> violations;
  Vec qBefore;
  if (firstPlot) {
    violations = initialViolations(evalg(), corr, true);
    if (!violations.empty()) qBefore <<= q;
  }

  int n = 0;
  bool warned = false, converged = false, held = false;
  double closest = HUGE_VAL;  // of the iterates, with its positions
  Vec closestQ;
  bool diverged = false;
  for (;;) {
    while (!(converged = projectionMet(evalg(), corr)) || (toRounding && n == 0 && maxNormOfDifference(g, corr) > 0)) {
      if (maxNormOfDifference(g, corr) == HUGE_VAL) {
        giveUpDivergedPositionProjection(n, held, closest, closestQ);
        diverged = true;
        break;
      }
      ++n;
      keepClosestStart(closest, closestQ);
      if (n >= maxIter) {
        if (firstPlot) refuseLoopThatCannotClose(n, held, closestQ);
        msg(Warn) << "Iterations: " << n << endl;
        msg(Warn) << "Error: no convergence in projection of generalized positions (t=" << t << ") onto the constraints of "
                  << projectedLinkNames(true) << "; set a larger maximumNumberOfIterations, or stopIfNoConvergence to stop here." << endl;
        if (stopIfNoConvergence) {
          if (held) releaseHeldLinks();
          throwError("Maximal Number of iterations reached in projection of generalized position at t = " +
                     std::to_string(t) + " onto the constraints of " + projectedLinkNames(true));
        }
        msg(Warn) << "Anyway, continuing integration..." << endl;
        noteNonConvergence(maxNormOfDifference(evalg(), corr));
        break;
      }
      if (n > highIter && !warned) {
        msg(Warn) << "high number of iterations in projection of generalized positions: " << n << endl;
        warned = true;
      }
      if (fullUpdate) buildGp();
      // W and the factor of M as last evaluated serve the whole step.
      const Mat &WW = W[0];
      requireMatchingSizes(*this, linkSetValued, true, g.size(), corr.size(), WW.cols());
      Vec rhs(corr.size(), NONINIT);
      if (byBlocks) {
        patternTransposedTimes(WW, du, rhs);
        for (int i = 0; i < corr.size(); ++i) rhs.e(i) += corr.e(i) - g.e(i);
      } else
        for (int i = 0; i < corr.size(); ++i) {
          double s = 0;
          for (int k = 0; k < WW.rows(); ++k) s += WW.e(k, i) * du.e(k);
          rhs.e(i) = corr.e(i) - g.e(i) + s;
        }
      Vec duNew;
      projectionCorrection(WW, Gp, rhs, positionProjectionRank, byBlocks, duNew);
      for (int i = 0; i < q.size(); ++i) {
        double s = 0;
        for (int k = 0; k < du.size(); ++k) s += Tp.e(i, k) * (duNew.e(k) - du.e(k));
        q.e(i) += s;
      }
      du = duNew;
      resetUpToDate();
    }
    // Each link is held at most once, so the set grows a bounded number of times.
    if (!converged || diverged || !holdPenetratedLinks(gSelector)) break;
    held = true;
    startSet();
    buildGp();
    Tp <<= evalT();
  }
  if (held) releaseHeldLinks();
  reportInitialProjection(violations, qBefore, q, 'q', true);

  calclaSize(3);
  updateWRef(WParent[0], 0);
  calcgSize(0);
  updategRef(gParent);
}

void DynamicSystemSolver::projectRowOntoConstraints(bool nearPassage) {
  const bool windowNarrowed = approachDriftRounded;
  projectGeneralizedPositions(3, true, nearPassage || closedGapsExceed(0, GapFloor::pastRounding));
  approachDriftRounded = windowNarrowed;
  projectGeneralizedVelocities(3);
}

void DynamicSystemSolver::projectGeneralizedVelocities(int mode) {
  msg(Info) << "System projection of generalized velocities at t = " << t << " (mode=" << mode << ")." << endl;
  if (mode < 1 || mode > 3) throwError("Internal error");
  calccorrSize(4);
  if (corrSize == 0) return;
  calcgdSize(3);
  updatecorrRef(corrParent);
  updategdRef(gdParent);
  updatecorr(4);
  calclaSize(3);
  updateWRef(WParent[0], 0);
  if (laSize == 0) return;
  SqrMat Gp;
  const Mat &WW = evalW(0);
  evalMinv();
  const bool byBlocks = projectsByBlocks(WW);
  if (!byBlocks) WTMinv(WW, WW, Gp);
  const Vec &gdd = evalgd();
  requireMatchingSizes(*this, linkSetValued, false, gdd.size(), corr.size(), WW.cols());
  std::vector<InitialViolation> violations;
  Vec uBefore;
  if (firstPlot) {
    violations = initialViolations(gdd, corr, false);
    if (!violations.empty()) uBefore <<= u;
  }
  Vec rhs(corr.size(), NONINIT);
  for (int i = 0; i < corr.size(); ++i) rhs.e(i) = corr.e(i) - gdd.e(i);
  if (maxNormOfDifference(rhs, Vec()) == HUGE_VAL)
    throwError("The projection of the generalized velocities at t = " + std::to_string(t) +
               " onto the constraints of " + projectedLinkNames(false) +
               " cannot start: the velocities or their relative velocities are not finite numbers.");
  Vec dv;
  projectionCorrection(WW, Gp, rhs, velocityProjectionRank, byBlocks, dv);
  for (int i = 0; i < u.size(); ++i) u.e(i) += dv.e(i);
  resetUpToDate();
  reportInitialProjection(violations, uBefore, u, 'u', false);
}

bool DynamicSystemSolver::positionDriftCompensationNeeded(double gmax) {
  calcgSize(1);
  updategRef(gParent);
  const Vec &gg = evalg();
  for (int i = 0; i < gg.size(); ++i)
    if (fabs(gg.e(i)) > gmax) return true;
  return false;
}

int DynamicSystemSolver::rankSeenOnTheConstraints() const {
  if (!constraintBlocks.known) return wholeGRank.rank >= 0 && allColumns.size() == static_cast<std::size_t>(getlaSize())
                                         ? wholeGRank.rank
                                         : -1;
  int rank = 0, columns = 0;
  for (const auto &b : constraintBlocks.blocks) {
    if (!b.equalitiesOnly || b.rank.rank < 0) return -1;
    rank += b.rank.rank;
    columns += static_cast<int>(b.cols.size());
  }
  return columns == getlaSize() ? rank : -1;
}

bool DynamicSystemSolver::hasDependentRows() const {
  if (!constraintBlocks.known) return wholeGRank.leavesRowsDependent(allColumns.size());
  return std::any_of(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(), [](const auto &b) {
    return b.equalitiesOnly && b.rank.leavesRowsDependent(b.cols.size());
  });
}

bool DynamicSystemSolver::closedGapsDrifted(double floor) { return closedGapsExceed(floor, GapFloor::held); }

bool DynamicSystemSolver::closureDrifted(double bound) { return closedGapsExceed(bound, GapFloor::reached); }

bool DynamicSystemSolver::closureDriftedInLinksLooserThan(double floor, double bound) {
  return closedGapsExceed(bound, GapFloor::reached, floor);
}

bool DynamicSystemSolver::closedEqualitiesDrifted() {
  // A system without such a link evaluates no gaps here.
  const auto bilateral = [](const Link *l) { return l->holdsEveryRowBilaterally(); };
  if (std::none_of(linkSetValued.begin(), linkSetValued.end(), bilateral)) return false;
  return closedGapsExceed(0, GapFloor::held, -1, true);
}

bool DynamicSystemSolver::closedGapsExceed(double floor, GapFloor kind, double looserThan, bool equalitiesOnly) {
  calcgSize(2);
  updategRef(gParent);
  const Vec &gg = evalg();
  bool drifted = false;
  for (const Link *l : linkSetValued) {
    if (drifted) break;
    if (equalitiesOnly && !l->holdsEveryRowBilaterally()) continue;
    // Never below what a projection reaches in the link's own scale (see projectionMet), where
    // each step would be projected again, nor below the rounding of the gap's evaluation.
    const double gTol = l->getGeneralizedRelativePositionTolerance();
    if (!(gTol > looserThan)) continue;
    const double share = kind == GapFloor::held           ? (equalitiesOnly ? jointDriftShareOfGapTolerance : 1)
                         : kind == GapFloor::pastRounding ? roundingShareOfGapTolerance
                                                          : reachedByProjection;
    // The gap's rounding walks the link's frames' chains: read only for a gap past the other
    // bounds (at every step end of a code whose closure is held, it took most of the look).
    for (int i = l->getgInd(); i < l->getgInd() + l->getgSize() && i < gg.size() && !drifted; ++i) {
      const double gap = fabs(gg.e(i));
      drifted = !(gap <= std::max(floor, share * gTol)) && !(gap <= gapRounding(*l, i - l->getgInd()));
    }
  }
  calcgSize(0);
  updategRef(gParent);
  return drifted;
}

void DynamicSystemSolver::largestClosedGaps(double absoluteVelocityError, const double *relativeVelocityErrors,
                                            double &gap, double &gapVelocityInErrors) {
  calcgSize(2);
  updategRef(gParent);
  gap = nrmInf(evalg());
  calcgSize(0);
  updategRef(gParent);
  calcgdSize(3);
  updategdRef(gdParent);
  calclaSize(3);
  updateWRef(WParent[0], 0);
  const Vec &gdd = evalgd();
  const Mat &WW = evalW(0);
  gapVelocityInErrors = 0;
  for (int j = 0, rows = std::min(gdd.size(), WW.cols()); j < rows; ++j) {
    // A row the velocities hardly move (the one that vanishes at a flat position) keeps the
    // absolute error.
    double allowed = absoluteVelocityError;
    for (int i = 0; i < WW.rows(); ++i) allowed += std::fabs(WW.e(i, j)) * relativeVelocityErrors[i];
    const double opened = std::fabs(gdd.e(j));
    if (opened > 0) gapVelocityInErrors = std::max(gapVelocityInErrors, allowed > 0 ? opened / allowed : HUGE_VAL);
  }
}

bool DynamicSystemSolver::velocityDriftCompensationNeeded(double gdmax) {
  calcgdSize(3);
  updategdRef(gdParent);
  const Vec &gdd = evalgd();
  for (int i = 0; i < gdd.size(); ++i)
    if (fabs(gdd.e(i)) > gdmax) return true;
  return false;
}

// ---- Event shift ------------------------------------------------------------------------------

void DynamicSystemSolver::countShiftAtOneTime() {
  if (!(std::fabs(t - shiftBurst.lastTime) <= shiftWindow(t))) {
    shiftBurst.count = 0;
    shiftBurst.switched.clear();
  }
  shiftBurst.lastTime = t;
  ++shiftBurst.count;
  for (Link *l : linkWithStopVector) {
    bool root = false;
    for (int i = l->getsvInd(); i < l->getsvInd() + l->getsvSize() && i < jsv.size(); ++i) root = root || jsv(i);
    if (root && std::find(shiftBurst.switched.begin(), shiftBurst.switched.end(), l) == shiftBurst.switched.end())
      shiftBurst.switched.push_back(l);
  }
  if (shiftBurst.count < maxShiftsAtOneTime) return;
  std::ostringstream text;
  text.precision(12);
  text << "The system shifted " << shiftBurst.count << " times in a row at t = " << t << ", each shift within "
       << shiftWindow(t) << " s of the one before (no model needs " << maxShiftsAtOneTime
       << "): the events do not let the run advance; the stop functions that switched are those of ";
  if (shiftBurst.switched.empty()) text << "no link";
  for (std::size_t k = 0; k < shiftBurst.switched.size(); ++k)
    text << (k ? ", " : "") << "\"" << shiftBurst.switched[k]->getPath() << "\"";
  shiftBurst = ShiftBurst();
  throwError(text.str());
}

void DynamicSystemSolver::shift() {
  dropMassFormation();
  msg(Info) << "System shift at t = " << t << "." << endl;
  useSmoothSolver = false;
  const auto rebind = [this] {
    calclaSize(3);
    calcrFactorSize(3);
    updateJrlaRef(JrlaParent[0], 0);
    updateWRef(WParent[0], 0);
    updateVRef(VParent[0], 0);
    updatelaRef(laParent);
    updatewbRef(wbParent);
    updaterFactorRef(rFactorParent);
  };
  checkRoot();
  countShiftAtOneTime();
  if (rootID == 3) {
    const bool savedUseOldla = useOldla;
    useOldla = false;
    // The system's motion as the impact finds it, solved once before any link changes: a contact
    // whose gap reached its contour reads from it whether it only grazes (its own row left out)
    // as it changes (level 6). Solved while the links change, a later contact would solve a
    // system whose rows no longer match its sizes.
    if (updzd) updatezd();
    checkActive(6);
    calcgdSize(3);
    updategdRef(gdParent);
    rebind();
    updateLaRef(LaParent);
    // The impulses act along the force directions as the laws see them.
    const Mat &WW = evalW(0);
    for (int c = 0; c < V[0].cols(); ++c)
      for (int i = 0; i < V[0].rows(); ++i) V[0].e(i, c) = WW.e(i, c);
    updV[0] = false;
    const Vec &duu = evaldu();
    for (int i = 0; i < u.size(); ++i) u.e(i) += duu.e(i);
    checkActive(3);
    rebind();
    resetUpToDate();
    // The links read the velocity level's solve, which the first of them brings up to date (and
    // solve it again where they read ahead of the impact), each deciding and keeping its hop in
    // one pass: a hop kept closed takes part in no solve until the sizes are bound again.
    bool keptClosed = false;
    for (Link *l : linkWithStopVector) keptClosed = l->settleLeavingAfterImpact() || keptClosed;
    resetUpToDate();
    // The positions go onto the links the impact keeps closed. A contact it leaves separating
    // is held at its contour only where the projection would push it in (Link::holdIfPenetrated):
    // held there throughout, a piston struck beside its dead centre was driven onto the one
    // position where the loop and the stop meet, where their rows depend on each other. It is
    // set aside until the last activity change below (level 5).
    projectGeneralizedPositions(3, false);
    // A hop kept closed still leaves at its small speed: the velocities take it closed before
    // any acceleration is solved (closed contacts whose velocities part have no consistent
    // accelerations, and a box's four corners would find none).
    if (keptClosed) {
      rebind();
      projectGeneralizedVelocities(3);
    }
    if (laSize != 0) {
      rebind();
      checkActive(4);
      projectGeneralizedPositions(2, false);
      projectGeneralizedVelocities(2);
    }
    useOldla = savedUseOldla;
  } else if (rootID == 2) {
    stickWithStoppingContacts();
    checkActive(7);
    rebind();
    if (laSize != 0) {
      if (stickWhatTheStopsHold()) rebind();
      checkActive(4);
      projectGeneralizedPositions(2, false);
      projectGeneralizedVelocities(2);
    }
  } else if (rootID == 1) {
    checkActive(8);
    projectGeneralizedPositions(1, false);
    projectGeneralizedVelocities(1);
  }
  checkActive(5);
  rebind();
  noteFrictionAtLimit();
  rootID = 0;
}

} // namespace Jorvak
