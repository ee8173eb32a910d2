// The force quantities of the set-valued links, the drivers of the constraint and impact
// solution and their strategies. The solver owns the system-wide vectors and matrices and
// runs the loops; every step that involves a force law is a link's, on its own slices.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "kernel/core/cholesky.h"
#include "kernel/bodies/object.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/graph.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/views.h"
#include "kernel/links/joint.h"
#include "kernel/links/link.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

// ---- Work storage ---------------------------------------------------------------------------

namespace {
void ensureShape(Mat &A, int rows, int cols) {
  if (A.rows() != rows || A.cols() != cols) A.resize(rows, cols, NONINIT);
}
void ensureSize(Vec &v, int n) {
  if (v.size() != n) v.resize(n, NONINIT);
}
void ensureOrder(SqrMat &A, int n) {
  if (A.rows() != n) A.resize(n, NONINIT);
}
} // namespace


namespace {
// x = (L·Lᵀ)⁻¹·x for a small factor L, in place (nothing to do for a zero x).
void substitute(const SymMat &L, double *x, int size) {
  bool zero = true;
  for (int i = 0; i < size && zero; ++i) zero = x[i] == 0;
  if (!zero) substituteLL(L, x, size);
}
constexpr int smallBlock = 12;
} // namespace

// M is block diagonal over the graphs and the objects of the flat tree: its inverse is applied
// block by block, and only to the columns that are not zero on the block (a force direction
// acts on one or two bodies). Small blocks are substituted in place here; large ones (the
// graphs of trees) go to the matrix library, or to the tree's recursion where it serves.
template <class Block> void DynamicSystemSolver::forEachBlockOfM(const Block &block) {
  const std::size_t n = dynamicsystem.size();
  bool same = graphOfSystem.size() == n;
  for (std::size_t i = 0; same && i < n; ++i) same = graphOfSystem[i].first == dynamicsystem[i];
  if (!same) {
    graphOfSystem.clear();
    for (auto *sys : dynamicsystem) graphOfSystem.emplace_back(sys, dynamic_cast<const Graph *>(sys));
  }
  for (std::size_t i = 0; i < n; ++i) {
    DynamicSystem *sys = dynamicsystem[i];
    if (sys->getuSize(0) > 0) {
      const Graph *g = graphOfSystem[i].second;
      block(ConstraintBlocks::MassBlock{&sys->getLLM(), sys->getuInd(0), sys->getuSize(0),
                                        g && g->invertsByRecursion() ? g : nullptr});
    }
  }
  for (auto *obj : object)
    if (obj->getuSize(0) > 0) block(ConstraintBlocks::MassBlock{&obj->getLLM(), obj->getuInd(0), obj->getuSize(0)});
}

void DynamicSystemSolver::solveMinvRows(const ConstraintBlocks::MassBlock &m, Mat &X, int first, int cols) {
  if (m.tree)
    for (int c = 0; c < cols; ++c) m.tree->solveMinv(&X.e(first, c));
  else if (m.size > smallBlock) {
    bindView(rowBlock, X, first, m.size, 0, cols);
    slvLLFacInPlace(*m.L, rowBlock);
  } else
    for (int c = 0; c < cols; ++c) substitute(*m.L, &X.e(first, c), m.size);
}

void DynamicSystemSolver::listMassBlocks(std::vector<ConstraintBlocks::MassBlock> &blocks) {
  forEachBlockOfM([&](const ConstraintBlocks::MassBlock &m) { blocks.push_back(m); });
}

void DynamicSystemSolver::evalMinv() {
  if (updLLM) updateLLM();
}

void DynamicSystemSolver::solveMinv(Mat &X) {
  const int cols = X.cols();
  if (cols == 0) return;
  evalMinv();
  forEachBlockOfM([&](const ConstraintBlocks::MassBlock &m) { solveMinvRows(m, X, m.first, cols); });
}

void DynamicSystemSolver::solveMinv(Vec &x) {
  evalMinv();
  forEachBlockOfM([&](const ConstraintBlocks::MassBlock &m) {
    if (m.tree)
      m.tree->solveMinv(&x.e(m.first));
    else if (m.size > smallBlock) {
      bindView(vecBlock, x, m.first, m.size);
      solveLL(*m.L, vecBlock);
    } else
      substitute(*m.L, &x.e(m.first), m.size);
  });
}

// out = WWᵀ·M⁻¹·X with the factor of the mass matrix as last evaluated; the zero entries of
// WW (most of them) are skipped.
void DynamicSystemSolver::WTMinv(const Mat &WW, const Mat &X, SqrMat &out) {
  ensureShape(MinvV, X.rows(), X.cols());
  for (int c = 0; c < X.cols(); ++c)
    for (int i = 0; i < X.rows(); ++i) MinvV.e(i, c) = X.e(i, c);
  solveMinv(MinvV);
  ensureOrder(out, WW.cols());
  out.init(0);
  for (int i = 0; i < WW.cols(); ++i)
    for (int k = 0; k < WW.rows(); ++k) {
      const double w = WW.e(k, i);
      if (w == 0) continue;
      for (int c = 0; c < X.cols(); ++c) out.e(i, c) += w * MinvV.e(k, c);
    }
}

// ---- Force quantities -------------------------------------------------------------------------

// The links write their columns of W[0] on the pattern; the rest stays zero from the last
// time the pattern changed (V[0] and G are then cleared too and formed anew).
void DynamicSystemSolver::updateW(int j) {
  const bool changed = j == 0 && refreshConstraintBlocks();
  const bool keep = j == 0 && keepsConstraintJacobianAtSamePositions;
  if (keep) {
    if (!changed && constraintJacobianFormedAt.holds(t, q)) {
      for (Link *l : linkSetValuedActive) static_cast<Joint *>(l)->evaluateInputsOfW(0);
      updW[0] = false;
      return;
    }
    constraintJacobianFormedAt.drop();  // storage half formed if a link throws
  }
  if (j == 0 && !changed && constraintBlocks.known)
    writePattern(W[j], nullptr);
  else
    W[j].init(0);
  if (changed) {
    V[0].init(0);
    updV[0] = true;
    updG = true;
  }
  DynamicSystem::updateW(j);
  updW[j] = false;
  if (keep && stateAtReset.holds(t, q)) constraintJacobianFormedAt.note(t, q);
}

void DynamicSystemSolver::updateV(int j) {
  const Mat &WW = evalW(j);
  if (j == 0 && constraintBlocks.known)
    writePattern(V[j], &WW);
  else
    for (int c = 0; c < V[j].cols(); ++c)
      for (int i = 0; i < V[j].rows(); ++i) V[j].e(i, c) = WW.e(i, c);
  DynamicSystem::updateV(j);
  updV[j] = false;
}

// r[j] = V[j]·la, then the links add their parts.
void DynamicSystemSolver::updater(int j) {
  if (updla) updatela();
  if (laSize == 0)
    r[j].init(0);
  else {
    const Mat &VV = evalV(j);
    if (j == 0 && constraintBlocks.known)
      patternTimes(VV, la, r[0]);
    else
      for (int i = 0; i < r[j].size(); ++i) {
        double s = 0;
        for (int c = 0; c < laSize; ++c) s += VV.e(i, c) * la.e(c);
        r[j].e(i) = s;
      }
  }
  if (j == 0 && heldPassagePower != 0) takeHeldPassageWorkOut(r[0]);
  DynamicSystem::updater(j);
  updr[j] = false;
}

void DynamicSystemSolver::updateJrla(int j) {
  if (updla) updatela();
  const Mat &VV = evalV(j);
  for (int c = 0; c < Jrla[j].cols(); ++c)
    for (int i = 0; i < Jrla[j].rows(); ++i) Jrla[j].e(i, c) = VV.e(i, c);
  DynamicSystem::updateJrla(j);
  updJrla[j] = false;
}

void DynamicSystemSolver::updaterdt() {
  if (updLa) updateLa();
  if (laSize == 0)
    rdt.init(0);
  else {
    const Mat &VV = evalV(0);
    if (constraintBlocks.known)
      patternTimes(VV, La, rdt);
    else
      for (int i = 0; i < rdt.size(); ++i) {
        double s = 0;
        for (int c = 0; c < laSize; ++c) s += VV.e(i, c) * La.e(c);
        rdt.e(i) = s;
      }
  }
  updrdt = false;
}

void DynamicSystemSolver::updatebi() {
  const Vec &gdd = evalgd();
  ensureSize(bi, gdd.size());
  for (int i = 0; i < gdd.size(); ++i) bi.e(i) = gdd.e(i);
  updbi = false;
}

// bc = Wᵀ·M⁻¹·h + wb: the relative accelerations without constraint forces.
void DynamicSystemSolver::updatebc() {
  const Mat &WW = evalW(0);
  const Vec &hh = evalh(0);
  const Vec &wbb = evalwb();
  evalMinv();
  ensureSize(Minvh, hh.size());
  for (int i = 0; i < hh.size(); ++i) Minvh.e(i) = hh.e(i);
  solveMinv(Minvh);
  ensureSize(bc, WW.cols());
  if (constraintBlocks.known) {
    patternTransposedTimes(WW, Minvh, bc);
    for (int i = 0; i < WW.cols(); ++i) bc.e(i) += wbb.e(i);
  } else
    for (int i = 0; i < WW.cols(); ++i) {
      double s = 0;
      for (int k = 0; k < WW.rows(); ++k) s += WW.e(k, i) * Minvh.e(k);
      bc.e(i) = s + wbb.e(i);
    }
  updbc = false;
}

void DynamicSystemSolver::updateG() {
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  evalMinv();
  if (constraintBlocks.known)
    updateGByBlocks(WW, VV);
  else {
    WTMinv(WW, VV, G);
    updateGs();
  }
  updG = false;
}

void DynamicSystemSolver::updateGs() {
  GByBlocks = false;
  thinDelassus.clear();
  const int d = G.rows();

  const auto stored = [this](int i, int j) { return i == j || fabs(G.e(i, j)) > 1e-16; };
  int count = 0;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j)
      if (stored(i, j)) ++count;
  reserveGs(d, count);

  int p = 0;
  double *ele = Gs();
  int *I = Gs.Ip(), *J = Gs.Jp();
  for (int i = 0; i < d; ++i) {
    I[i] = p;
    ele[p] = G.e(i, i);
    J[p++] = i;
    for (int j = 0; j < d; ++j)
      if (j != i && stored(i, j)) {
        ele[p] = G.e(i, j);
        J[p++] = j;
      }
  }
  if (I) I[d] = p;
}

void DynamicSystemSolver::reserveGs(int d, int count) {
  if (checkGSize) {
    if (d != Gs.cols() || count != Gs.nonZeroElements()) Gs.resize(d, d, count);
  } else {
    if (d != Gs.cols()) {
      if (d > limitGSize && fabs(sparseFillRatio - 1) < epsroot)
        sparseFillRatio = 1.5 * count / (static_cast<double>(d) * d);
      Gs.resize(d, d, static_cast<int>(static_cast<double>(d) * d * sparseFillRatio));
      Gs.init(0);
    }
    // The reserve may be too small once G fills up at the same size: reserve anew.
    if (count > Gs.nonZeroElements()) {
      Gs.resize(d, d, count);
      Gs.init(0);
    }
  }
}

// ---- Drivers -----------------------------------------------------------------------------------

int DynamicSystemSolver::solveWithChecks(SolveFunction solve, bool impacts) {
  if (impacts) {
    if (useOldla)
      initLa();
    else
      La.init(0);
  } else {
    if (useOldla)
      initla();
    else
      la.init(0);
  }
  // Blocks that no number of iterations finishes (a redundant loop) take the held solution at
  // once where it holds: the strategy then counts no iteration. Beside blocks of another kind
  // their links sit out the iteration, its fallback and its warnings.
  struct LinksBack {
    DynamicSystemSolver &s;
    ~LinksBack() { s.restoreLinksSetAside(); }
  } linksBack{*this};
  const bool held = takeHeldSolutionWithoutIterating(impacts);
  if (!held) setAsideHeldBlocks(impacts, solve);
  const int n = held ? 0 : (this->*solve)();
  const char *kind = impacts ? "impact" : "constraint";
  const bool unconverged = n >= maxIter && !takeLinearSolutionWhereItHolds(impacts);
  if (unconverged && firstPlot && hasActiveInequalityLaws()) refuseUnconvergedStart(impacts, n);
  // A solve on trial that gave up is the scheme's to refuse, unsaid here.
  const bool onTrial = impacts && impactSolvesOnTrial;
  if (unconverged && !onTrial) {
    msg(Warn) << "Iterations: " << n << endl;
    const std::vector<Link *> unmet = linksLeftUnmet(impacts);
    // A tolerance below the rounding lasts the run: said once, at the line of the links.
    Element *at = nullptr;
    std::string belowRounding;
    if (!impacts && !roundingSaid && toleranceBelowRounding(unmet, &at, belowRounding)) {
      std::ostringstream text;
      text << "Error: no convergence in constraint solver (t=" << t << "): " << belowRounding;
      at->warnAtElement(text.str());
      roundingSaid = true;
    } else {
      msg(Warn) << "Error: no convergence in " << kind << " solver (t=" << t << ")." << endl;
      sayLinksLeftUnmet(unmet, impacts);
    }
    // Said once a run: the configuration lasts, and so would the words at every step.
    if (!impacts && !inconsistencySaid)
      if (const std::string none = inconsistentConfigurationOf(unmet); !none.empty()) {
        msg(Warn) << none << endl;
        inconsistencySaid = true;
      }
  }
  if (unconverged && stopIfNoConvergence) {
    if (dropContactInfo) dropContactMatrices();
    throwError(impacts ? "Maximal Number of iterations reached in impact solver"
                       : "Maximum number of iterations reached in constraint solver");
  }
  if (unconverged && !onTrial) {
    msg(Warn) << "Anyway, continuing integration..." << endl;
    noteNonConvergence(0);
  }
  if (n > highIter && !(unconverged && onTrial) && (unconverged || n < maxIter))
    msg(Warn) << "high number of iterations in " << kind << " solver: " << n << endl;
  restoreLinksSetAside();
  if (!impacts && !unconverged) takeLeastNormOnRedundantBlocks();
  if (!impacts && constraintEqualitiesSolvedAfter) solveConstraintEqualitiesAfter();
  if (useOldla) {
    if (impacts)
      saveLa();
    else
      savela();
  }
  return n;
}

// Redundant contacts at rest (more columns in a block than its bodies have velocities) take any
// of a family of forces that differ by forces cancelling on the bodies: where the iteration
// lands in it depends on where it started, and the forces of one state drift from evaluation
// to evaluation, unloaded corners pulling against each other up to their friction limits (and
// with them the stop functions of their sticking). Loaded frictions drift so too: the corners of
// a pushed box stuck after a slip held the push with lateral frictions of half their reach
// pulling against each other, which used up their reach, and the box stayed stuck through its
// next slip. Each such block whose contacts all press and stick takes the least-norm member of
// the family instead (its frictions weighed by their reach, so that each corner's friction is
// as far inside its cone as the others' and all reach it together where the push passes the
// limit), the same forces on the bodies, where it meets every law of its links; else it keeps
// the iteration's. A loaded block takes it only where the iteration's shares leave less than half
// the reserve the least-norm shares leave its most used friction: elsewhere the iteration's
// shares are as good, and a fixed-step scheme whose solves start from the last forces (HETS2, at
// its own force tolerance) let a box in millimetres go only from its iteration's shares.
void DynamicSystemSolver::takeLeastNormOnRedundantBlocks() {
  if (!constraintBlocks.known || !hasActiveInequalityLaws()) return;
  // A block of joints alone has its rank (its dependent rows) solved already.
  const auto redundantContacts = [](const ConstraintBlocks::Block &block) {
    return !block.equalitiesOnly && block.rows < static_cast<int>(block.cols.size());
  };
  if (std::none_of(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(), redundantContacts)) return;
  const Vec &b = evalbc();
  ensureSize(linearRhs, b.size());
  for (int i = 0; i < b.size(); ++i) linearRhs.e(i) = -b.e(i);
  ensureSize(iterated, la.size());
  ensureSize(loadedRows, la.size());
  // The friction rows weighed by their reach (the friction limits of the iteration's normal
  // forces), so that the corners' frictions reach their limits together, as the iteration's do.
  ensureSize(reachWeights, la.size());
  for (int i = 0; i < la.size(); ++i) reachWeights.e(i) = 1;
  for (Link *l : linkSetValuedActive) l->weighRowsByReach(reachWeights, la);
  evalMinv();
  for (auto &block : constraintBlocks.blocks) {
    if (!redundantContacts(block)) continue;
    for (int c : block.cols) iterated.e(c) = la.e(c);
    if (!solveRedundantBlock(block, linearRhs, la, &reachWeights)) continue;
    forgetRowProducts();
    bool met = true;
    const auto inBlock = [&](int col) { return std::find(block.cols.begin(), block.cols.end(), col) != block.cols.end(); };
    for (Link *l : linkSetValuedActive)
      if (l->getlaSize() > 0 && inBlock(l->getlaInd()) && !l->meetsConstraintLaws()) met = false;
    // A block whose frictions carry a load (beyond a thousandth of their reach) keeps the
    // iteration's shares, which decide when the corners let go, unless those use up far more of
    // their reach than the least-norm shares: frictions pulling against each other.
    for (int c : block.cols) loadedRows.e(c) = -1;
    for (Link *l : linkSetValuedActive)
      if (l->getlaSize() > 0 && inBlock(l->getlaInd())) l->weighRowsByReach(loadedRows, la);
    bool loaded = false;
    double reserveIterated = std::numeric_limits<double>::infinity(), reserveLeastNorm = reserveIterated;
    for (int c : block.cols) {
      if (loadedRows.e(c) < 0) continue;
      const double reach = loadedRows.e(c) * loadedRows.e(c);
      if (std::fabs(la.e(c)) > 1e-3 * reach) loaded = true;
      reserveIterated = std::min(reserveIterated, reach - std::fabs(iterated.e(c)));
      reserveLeastNorm = std::min(reserveLeastNorm, reach - std::fabs(la.e(c)));
    }
    if (loaded && !(reserveIterated < reserveLeastNorm / 2)) met = false;
    if (met) continue;
    for (int c : block.cols) la.e(c) = iterated.e(c);
    forgetRowProducts();
  }
}

void DynamicSystemSolver::updatela() {
  if (la.size() == 0) {
    updla = false;
    return;
  }
  const SolveFunction solve = useSmoothSolver ? solveSmooth_ : solveConstraints_;
  // Only this solve's passage windows sum their held force's power: the others' solutions are
  // dropped or are impulses.
  struct Summing {
    bool &on;
    explicit Summing(bool &flag) : on(flag) { on = true; }
    ~Summing() { on = false; }
  } summing(summingHeldPassagePower);
  heldPassagePower = 0;
  if (solve == &DynamicSystemSolver::solveConstraintsLinearEquations)
    iterc = solveConstraintsLinearEquations();
  else
    iterc = solveWithChecks(solve, false);
  updla = false;
}

// r −= (P / uᵀ·M·u)·M·u: the state's kinetic energy then changes by the power of the other
// forces alone, and the constraints' rates barely at all (Wᵀ·u is the drift's).
void DynamicSystemSolver::takeHeldPassageWorkOut(Vec &rr) {
  const Vec &uu = getu();
  const SymMat &MM = evalM();
  const int n = uu.size();
  heldPassageMomentum.resize(n, NONINIT);
  double twiceKinetic = 0;
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = 0; j < n; ++j) s += MM(i, j) * uu.e(j);
    heldPassageMomentum.e(i) = s;
    twiceKinetic += uu.e(i) * s;
  }
  if (!(twiceKinetic > 0)) return;
  const double f = heldPassagePower / twiceKinetic;
  for (int i = 0; i < n; ++i) rr.e(i) -= f * heldPassageMomentum.e(i);
}

void DynamicSystemSolver::updateLa() {
  if (La.size() == 0) {
    updLa = false;
    return;
  }
  SolveFunction solve = solveImpacts_;
  if (impactsSolvedAsEquations)
    solve = hasActiveInequalityLaws() ? &DynamicSystemSolver::solveImpactsEqualitiesAfter
                                      : &DynamicSystemSolver::solveImpactsByFactors;
  iteri = solveWithChecks(solve, true);
  updLa = false;
}

// ---- Linear strategies -------------------------------------------------------------------------

// la = −G⁻¹·bc, block by block of G. A block is symmetric positive definite unless its
// constraints are redundant or a contact of it slides: then (and only then) its minimum-norm
// least-squares solution is taken.
int DynamicSystemSolver::solveConstraintsLinearEquations() {
  if (updbc) updatebc();
  ensureSize(linearRhs, bc.size());
  for (int i = 0; i < bc.size(); ++i) linearRhs.e(i) = -bc.e(i);
  solveLinear(linearRhs, la, true);
  return 1;
}

// La = −G⁻¹·bi by minimum-norm least squares, block by block.
int DynamicSystemSolver::solveImpactsLinearEquations() { return solveImpactsAsEquations(false); }

int DynamicSystemSolver::solveImpactsByFactors() { return solveImpactsAsEquations(true); }

int DynamicSystemSolver::solveImpactsEqualitiesAfter() {
  const int n = (this->*solveImpacts_)();
  solveImpactsAsEquations(true, true);
  forgetRowProducts();
  return n;
}

void DynamicSystemSolver::solveConstraintEqualitiesAfter() {
  const Vec &b = evalbc();
  ensureSize(linearRhs, b.size());
  for (int i = 0; i < b.size(); ++i) linearRhs.e(i) = -b.e(i);
  solveLinear(linearRhs, la, true, true);
  forgetRowProducts();
}

int DynamicSystemSolver::solveImpactsAsEquations(bool tryFactor, bool equalitiesOnly) {
  if (updbi) updatebi();
  ensureSize(linearRhs, bi.size());
  for (int i = 0; i < bi.size(); ++i) linearRhs.e(i) = -bi.e(i);
  solveLinear(linearRhs, La, tryFactor, equalitiesOnly);
  return 1;
}

// ---- Iterative strategies ---------------------------------------------------------------------

// Which level an iteration works on: the sweeps, residuals, Newton rows and tests of the
// constraint forces or of the impulses.
struct DynamicSystemSolver::Level {
  bool impacts;
};

namespace {
// The termination test is due after iteration i while the thresholds last once per
// threshold passed, afterwards after every sweep.
bool testDue(const VecInt &levels, int &index, int i) {
  if (index >= levels.size() || levels.e(index) < i) {
    ++index;
    return true;
  }
  return false;
}

// The first row of the Newton step's Jacobian or residual with an entry that is not finite,
// n when there is none. The step is not solved for then: the least-squares solve may fail on
// such an entry, or not return at all.
int firstRowNotFinite(const SqrMat &J, const Vec &res) {
  const int n = J.rows();
  for (int row = 0; row < n; ++row) {
    if (!std::isfinite(res.e(row))) return row;
    for (int c = 0; c < n; ++c)
      if (!std::isfinite(J.e(row, c))) return row;
  }
  return n;
}

// The Newton step of the root-finding strategy has no solution: the error names the time, the
// row that is not finite (if any) and the set-valued link it belongs to, at that link, and the
// solver that needs no derivatives.
[[noreturn]] void throwNewtonStepFailure(const DynamicSystemSolver &sys, int row, bool impacts, const string &failure) {
  const Link *owner = nullptr;
  for (const Link *l : sys.getSetValuedActiveLinks())
    if (row >= l->getlaInd() && row < l->getlaInd() + l->getlaSize()) owner = l;
  ostringstream text;
  text.precision(17);
  text << "(DynamicSystemSolver::rootFinding): the Newton step of the root-finding "
       << (impacts ? "impact" : "constraint") << " solver has no solution at t = " << sys.getTime() << ": ";
  if (owner)
    text << "row " << row - owner->getlaInd() << " of the force law of " << owner->getPath()
         << " in its Jacobian or residual is not finite (a law whose derivative is not defined there?)";
  else
    text << failure;
  text << ". Set " << (impacts ? "impactSolver" : "constraintSolver")
       << " to \"fixedpoint\" (the default), which needs no derivative of the laws.";
  if (owner) throw JorvakError(owner, text.str());
  sys.throwError(text.str());
}
} // namespace

void DynamicSystemSolver::checkForTermination(const Level &level) {
  forgetRowProducts();
  if (level.impacts)
    checkImpactsForTermination();
  else
    checkConstraintsForTermination();
}

int DynamicSystemSolver::fixpointIteration(const Level &level) {
  DynamicSystem::updaterFactors();
  const auto check = [&] { checkForTermination(level); };
  check();
  if (term) return 0;
  if (maxIter < 1) return 1;
  int decreaseIndex = 0, checkIndex = 0;
  for (int i = 1; i <= maxIter; ++i) {
    if (decreaseIndex < decreaseLevels.size() && decreaseLevels.e(decreaseIndex) < i) {
      decreaserFactors();
      msg(Warn) << "decreasing r-factors at iter = " << i << endl;
      ++decreaseIndex;
    }
    forgetRowProducts();
    if (level.impacts)
      DynamicSystem::solveImpactsFixpointSingle();
    else
      DynamicSystem::solveConstraintsFixpointSingle();
    if (testDue(checkTermLevels, checkIndex, i)) {
      check();
      if (term) return i;
    }
  }
  return maxIter + 1;
}

int DynamicSystemSolver::gaussSeidelIteration(const Level &level) {
  const auto check = [&] { checkForTermination(level); };
  check();
  if (term) return 0;
  if (maxIter < 1) return 1;
  int checkIndex = 0;
  for (int i = 1; i <= maxIter; ++i) {
    forgetRowProducts();
    if (level.impacts)
      DynamicSystem::solveImpactsGaussSeidel();
    else
      DynamicSystem::solveConstraintsGaussSeidel();
    if (testDue(checkTermLevels, checkIndex, i)) {
      check();
      if (term) return i;
    }
  }
  return maxIter + 1;
}

int DynamicSystemSolver::rootFindingIteration(const Level &level) {
  Vec &x = level.impacts ? La : la;
  const auto residual = [&] {
    forgetRowProducts();
    if (level.impacts)
      DynamicSystem::solveImpactsRootFinding();
    else
      DynamicSystem::solveConstraintsRootFinding();
  };
  const auto check = [&] { checkForTermination(level); };
  DynamicSystem::updaterFactors();
  updateresRef(resParent);
  residual();
  double nrm0 = nrm2(res);
  ensureSize(resOld, res.size());
  for (int i = 0; i < res.size(); ++i) resOld.e(i) = res.e(i);
  check();
  if (term) return 0;
  if (maxIter < 1) return 1;
  int checkIndex = 0;
  const int n = x.size();
  for (int iter = 1; iter <= maxIter; ++iter) {
    ensureOrder(Jprox, laSize);
    if (!numJac) {
      if (level.impacts)
        DynamicSystem::jacobianImpacts();
      else
        DynamicSystem::jacobianConstraints();
    } else {
      for (int c = 0; c < n; ++c) {
        const double xc = x.e(c);
        double eps = epsroot;
        while (fabs((xc + eps) - xc) < epsroot) eps *= 2;
        x.e(c) = xc + eps;
        residual();
        x.e(c) = xc;
        for (int i = 0; i < n; ++i) Jprox.e(i, c) = (res.e(i) - resOld.e(i)) / eps;
      }
    }
    const int notFinite = firstRowNotFinite(Jprox, resOld);
    if (notFinite < n) throwNewtonStepFailure(*this, notFinite, level.impacts, "");
    const Vec dx = [&]() -> Vec {
      try {
        return slvLS(Jprox, resOld, -1);
      } catch (const std::runtime_error &e) {
        throwNewtonStepFailure(*this, n, level.impacts, e.what());
      }
    }();
    ensureSize(laOld, n);
    for (int i = 0; i < n; ++i) laOld.e(i) = x.e(i);
    double nrm = 1, alpha = 1;
    for (int k = 0; k < maxDampingSteps; ++k) {
      for (int i = 0; i < n; ++i) x.e(i) = laOld.e(i) - alpha * dx.e(i);
      residual();
      nrm = nrm2(res);
      if (nrm < nrm0) break;
      alpha /= 2;
    }
    for (int i = 0; i < res.size(); ++i) resOld.e(i) = res.e(i);
    if (testDue(checkTermLevels, checkIndex, iter)) {
      check();
      if (term) return iter;
    }
    nrm0 = nrm;
  }
  return maxIter + 1;
}

void DynamicSystemSolver::solveConstraintsFixpointSingle() { strategyIterations = fixpointIteration({false}); }
void DynamicSystemSolver::solveImpactsFixpointSingle() { strategyIterations = fixpointIteration({true}); }
void DynamicSystemSolver::solveConstraintsGaussSeidel() { strategyIterations = gaussSeidelIteration({false}); }
void DynamicSystemSolver::solveImpactsGaussSeidel() { strategyIterations = gaussSeidelIteration({true}); }
void DynamicSystemSolver::solveConstraintsRootFinding() { strategyIterations = rootFindingIteration({false}); }
void DynamicSystemSolver::solveImpactsRootFinding() { strategyIterations = rootFindingIteration({true}); }

double DynamicSystemSolver::slipSpeed(const Vec &tangentialRows) const {
  return constraintVelocityScale > 0 ? constraintVelocityScale * nrm2(tangentialRows) : 0;
}

double DynamicSystemSolver::slipSpeed(const Vec &tangentialRows, const SqrMat &B, const Vec &la) const {
  if (!(constraintVelocityScale > 0)) return 0;
  double squares = 0;
  for (int i = 0; i < tangentialRows.size(); ++i) {
    double row = tangentialRows.e(i);
    for (int j = 0; j < la.size(); ++j) row += B.e(i, j) * la.e(j);
    squares += row * row;
  }
  return constraintVelocityScale * std::sqrt(squares);
}

// The virtual strategies are reached through these, so that an extension's replacement
// is the one called; the count is the one the strategy left.
int DynamicSystemSolver::callSolveConstraintsFixpointSingle() {
  solveConstraintsFixpointSingle();
  return strategyIterations;
}
int DynamicSystemSolver::callSolveConstraintsGaussSeidel() {
  solveConstraintsGaussSeidel();
  return strategyIterations;
}
int DynamicSystemSolver::callSolveConstraintsRootFinding() {
  solveConstraintsRootFinding();
  return strategyIterations;
}
int DynamicSystemSolver::callSolveImpactsFixpointSingle() {
  solveImpactsFixpointSingle();
  return strategyIterations;
}
int DynamicSystemSolver::callSolveImpactsGaussSeidel() {
  solveImpactsGaussSeidel();
  return strategyIterations;
}
int DynamicSystemSolver::callSolveImpactsRootFinding() {
  solveImpactsRootFinding();
  return strategyIterations;
}

void DynamicSystemSolver::checkConstraintsForTermination() {
  term = true;
  for (auto *lnk : linkSetValuedActive) {
    lnk->checkConstraintsForTermination();
    if (!term) break;
  }
}

void DynamicSystemSolver::checkImpactsForTermination() {
  term = true;
  for (auto *lnk : linkSetValuedActive) {
    lnk->checkImpactsForTermination();
    if (!term) break;
  }
}

void DynamicSystemSolver::decreaserFactors() {
  for (auto *lnk : linkSetValuedActive) lnk->decreaserFactors();
}
void DynamicSystemSolver::savela() {
  for (auto *lnk : linkSetValued) lnk->savela();
}
void DynamicSystemSolver::initla() {
  for (auto *lnk : linkSetValued) lnk->initla();
}
void DynamicSystemSolver::saveLa() {
  for (auto *lnk : linkSetValued) lnk->saveLa();
}
void DynamicSystemSolver::initLa() {
  for (auto *lnk : linkSetValued) lnk->initLa();
}

void DynamicSystemSolver::scaleSavedLa(double factor) {
  for (auto *lnk : linkSetValued) lnk->scaleSavedLa(factor);
}

} // namespace Jorvak

namespace Jorvak {

void DynamicSystemSolver::noteNonConvergence(double violation) {
  NonConvergence &n = nonConvergence;
  n.largestViolation = std::max(n.largestViolation, violation);
  // A step may solve more than once (for its plot row again): it counts once.
  if (n.steps > 0 && t == n.last) return;
  if (n.steps == 0) n.first = t;
  ++n.steps;
  n.last = t;
}

void DynamicSystemSolver::warnOfNonConvergence() {
  const NonConvergence &n = nonConvergence;
  if (n.steps == 0 || nonConvergenceWarned) return;
  nonConvergenceWarned = true;
  msg(Warn) << "The results are not valid where the constraints were not met: " << n.steps
            << (n.steps == 1 ? " step" : " steps") << " from t = " << n.first << " to t = " << n.last
            << " did not converge (largest position-constraint violation left by a projection: "
            << n.largestViolation << "), and the integration went on. Set stopIfNoConvergence to true (default "
            << "false) to stop at the first such step." << endl;
}

} // namespace Jorvak
