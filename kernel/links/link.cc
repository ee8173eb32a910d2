/*
 * Gives links their shared machinery: views into the system's vectors, start values for the
 * solvers, entry-wise solver steps, state files and plotting. The container assigns sizes and
 * indices first, then the bind methods lay each link vector over its range, so that writing la(i)
 * writes the system's row laInd + i. The solver steps read that row of G and let the entry's force
 * or impact law project, solve or test it. Quantities of the whole system are refreshed through
 * the solver's stale flags, while the relative position, velocity and force have flags of the
 * link's own.
 */
#include "kernel/links/link.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"
#include "kernel/laws/constitutive_laws.h"

#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace talvix;

namespace Jorvak {

Link::Link(const std::string &name) : Element(name) {}

Link::~Link() = default;

// The checks of the system solver's reader, whatever path the value arrives by.
#define JORVAK_CHECKED_SETTING(setter, check, name, field)                    \
  double Link::setter(double value) {                                          \
    if (const std::string problem = DynamicSystem::check(name, value); !problem.empty()) \
      throwError(problem);                                                     \
    return field = value;                                                      \
  }
// A refused value throws before the assignment, so the field keeps its former value; an accepted
// one is stored and returned.
JORVAK_CHECKED_SETTING(setGeneralizedRelativePositionTolerance, toleranceProblem,
                       "generalizedRelativePositionTolerance", gTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeVelocityTolerance, toleranceProblem,
                       "generalizedRelativeVelocityTolerance", gdTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeAccelerationTolerance, toleranceProblem,
                       "generalizedRelativeAccelerationTolerance", gddTol)
JORVAK_CHECKED_SETTING(setGeneralizedForceTolerance, toleranceProblem, "generalizedForceTolerance", laTol)
JORVAK_CHECKED_SETTING(setGeneralizedImpulseTolerance, toleranceProblem, "generalizedImpulseTolerance", LaTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativePositionCorrectionValue, positionCorrectionProblem,
                       "generalizedRelativePositionCorrectionValue", gCorr)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeVelocityCorrectionValue, correctionProblem,
                       "generalizedRelativeVelocityCorrectionValue", gdCorr)
#undef JORVAK_CHECKED_SETTING

void Link::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getLinksPlotGroup());
  // Time goes in front of whatever columns are already registered, so it is the first column.
  plotColumns.insert(plotColumns.begin(), "time");
}

// The state, its rate and its increment share one index range, so xInd and xSize must be final
// before any of them is bound.
void Link::updatexRef(Vec &ref) { bindView(x, ref, xInd, xSize); }
void Link::updatexdRef(Vec &ref) { bindView(xd, ref, xInd, xSize); }
void Link::updatedxRef(Vec &ref) { bindView(dx, ref, xInd, xSize); }
// wb, la, La and res are bound by laInd and laSize alike, so entry i of each means the same
// constraint row. Gaps and gap velocities have ranges of their own.
void Link::updatewbRef(Vec &ref) { bindView(wb, ref, laInd, laSize); }
void Link::updatelaRef(Vec &ref) { bindView(la, ref, laInd, laSize); }
void Link::updateLaRef(Vec &ref) { bindView(La, ref, laInd, laSize); }
void Link::updategRef(Vec &ref) { bindView(g, ref, gInd, gSize); }
void Link::updategdRef(Vec &ref) { bindView(gd, ref, gdInd, gdSize); }
void Link::updateresRef(Vec &ref) { bindView(res, ref, laInd, laSize); }
void Link::updaterFactorRef(Vec &ref) { bindView(rFactor, ref, rFactorInd, rFactorSize); }
void Link::updatecorrRef(Vec &ref) { bindView(corr, ref, corrInd, corrSize); }
void Link::updatesvRef(Vec &ref) { bindView(sv, ref, svInd, svSize); }
void Link::updatesvRateRef(Vec &ref) { bindView(svRate, ref, svInd, svSize); }
void Link::updatejsvRef(VecInt &ref) { bindView(jsv, ref, svInd, svSize); }
void Link::updateLinkStatusRef(VecInt &ref) { bindView(LinkStatus, ref, LinkStatusInd, LinkStatusSize); }
void Link::updateLinkStatusRegRef(VecInt &ref) {
  bindView(LinkStatusReg, ref, LinkStatusRegInd, LinkStatusRegSize);
}
void Link::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}
// Rows of b follow the link's own bInd, its columns the link's force entries.
void Link::updatebRef(Mat &ref) { bindView(b, ref, bInd, bSize, laInd, laSize); }

void Link::updatecorr(int j) {
  (void)j;
  corr.init(0);
}

// Shrinks by a tenth only the factors updaterFactors marked unsure: 0.5 becomes 0.45, then 0.405.
// Rows found diagonally dominant keep theirs.
void Link::decreaserFactors() {
  for (int i = 0; i < rFactorUnsure.size(); ++i)
    if (rFactorUnsure(i)) rFactor(i) *= 0.9;
}

void Link::savela() { la0 <<= la; }
// Starts the next solve from the saved forces. If the number of entries has changed since savela,
// the old values no longer match the rows and the start is zero.
void Link::initla() {
  if (la0.size() == la.size())
    la = la0;
  else
    la.init(0);
}
void Link::saveLa() { La0 <<= La; }
// With the saved vectors emptied, the next initla and initLa start from zero unless savela or
// saveLa runs before them.
void Link::clearRunScopedState() {
  la0.resize(0);
  La0.resize(0);
}
void Link::initLa() {
  if (La0.size() == La.size())
    La = La0;
  else
    La.init(0);
}

// An unset initial state means zero; one that was given, by setx0 or from a state file, must have
// exactly the size of x.
void Link::initz() {
  if (x0.size() == 0) {
    x.init(0);
    return;
  }
  if (x0.size() != x.size())
    throwError("(Link::initz): size of x0 does not match, must be " + std::to_string(x.size()) + ": the initial state " +
               "given has " + std::to_string(x0.size()) + " values, the link's state x " + std::to_string(x.size()) + ".");
  x = x0;
}

// Refreshes xd first, since the increment is formed from it: a rate of 3 with a step of 0.01 gives
// 0.03.
void Link::updatedx() {
  updatexd();
  const double dt = getStepSize();
  for (int i = 0; i < dx.size(); ++i) dx(i) = xd(i) * dt;
}

void Link::deletelaRef() {
  Vec own(la.size());
  la.ref(own, RangeV(0, la.size() - 1));
}

void Link::notImplemented(const char *op) const {
  throwError(std::string("(Link::") + op + "): Not implemented.");
}

// ---- Entry-wise solver steps ----------------------------------------------------------------
// Each set-valued entry i is one row k = laInd + i of the system's problem, solved by its own
// law against the others' current values.

bool Link::hasRowLaws() const {
  // Entry 0 is asked even of a link without entries: whether it has such laws at all.
  for (int i = 0; i < std::max(laSize, 1); ++i)
    if (!rowForceLaw(i) || !rowImpactLaw(i)) return false;
  return true;
}

// Row storage is replaced only when laSize has changed. Between steps of equal size gddRow and
// gdnRow keep their values, which the Jacobian steps rely on.
void Link::requireRowLaws(const char *op) {
  if (!hasRowLaws()) notImplemented(op);
  if (gddRow.size() != laSize) {
    gddRow <<= VecV(laSize);
    gdnRow <<= VecV(laSize);
  }
}

// G is brought up to date before the row is used. Without the diagonal the result is what the
// other entries and the constant term contribute, which the Gauss-Seidel steps need.
double Link::rowOfG(int i, bool impacts, bool withDiagonal) const {
  DynamicSystemSolver *ds = dynamicSystemSolver;
  if (ds->getUpdateG()) ds->updateG();
  const Vec &b = impacts ? ds->evalbi() : ds->evalbc();
  const Vec &x = impacts ? ds->getLa() : ds->getla();
  const int k = laInd + i;
  return ds->rowOfGTimes(k, b, x, k, withDiagonal ? 0 : 1);
}

// The relaxation factor of a row is the inverse of its diagonal; it is sure where the row is
// diagonally dominant.
void Link::updaterFactors() {
  requireRowLaws("updaterFactors");
  DynamicSystemSolver *ds = dynamicSystemSolver;
  if (ds->getUpdateG()) ds->updateG();
  for (int i = 0; i < rFactorSize; ++i) {
    const int k = laInd + i;
    const double d = ds->diagonalOfG(k), sum = ds->offDiagonalSumOfG(k);
    // The comparison is strict. A diagonal of 4 against an off-diagonal sum of 1 is sure with
    // factor 0.25; 2 against 2 is unsure with factor 0.5.
    rFactorUnsure(i) = d > sum ? 0 : 1;
    rFactor(i) = 1 / d;
  }
}

// One sweep of projections. Each la(i) is written at once, so later rows of the sweep already see
// it; the row value includes the entry's own diagonal term.
void Link::solveConstraintsFixpointSingle() {
  requireRowLaws("solveConstraintsFixpointSingle");
  for (int i = 0; i < laSize; ++i) {
    gddRow(i) = rowOfG(i, false, true);
    la(i) = rowForceLaw(i)->project(la(i), gddRow(i), rFactor(i), 0);
  }
}

void Link::solveImpactsFixpointSingle() {
  requireRowLaws("solveImpactsFixpointSingle");
  for (int i = 0; i < laSize; ++i) {
    gdnRow(i) = rowOfG(i, true, true);
    // Unlike a force law, an impact law also gets the velocity before the impact, gd(i), next to
    // the velocity after it, gdnRow(i).
    La(i) = rowImpactLaw(i)->project(La(i), gdnRow(i), gd(i), rFactor(i), 0);
  }
}

// One sweep that solves each row exactly for its own unknown. The diagonal is handed to the law
// separately, so the row value must leave it out or it would count twice.
void Link::solveConstraintsGaussSeidel() {
  requireRowLaws("solveConstraintsGaussSeidel");
  for (int i = 0; i < laSize; ++i) {
    gddRow(i) = rowOfG(i, false, false);
    la(i) = rowForceLaw(i)->solve(dynamicSystemSolver->diagonalOfG(laInd + i), gddRow(i));
  }
}

void Link::solveImpactsGaussSeidel() {
  requireRowLaws("solveImpactsGaussSeidel");
  for (int i = 0; i < laSize; ++i) {
    gdnRow(i) = rowOfG(i, true, false);
    La(i) = rowImpactLaw(i)->solve(dynamicSystemSolver->diagonalOfG(laInd + i), gdnRow(i), gd(i));
  }
}

// Writes the residual of the projection equation, which is zero where la(i) is a fixed point of
// its law. la itself stays unchanged, and gddRow is kept for jacobianConstraints.
void Link::solveConstraintsRootFinding() {
  requireRowLaws("solveConstraintsRootFinding");
  for (int i = 0; i < laSize; ++i) {
    gddRow(i) = rowOfG(i, false, true);
    res(i) = la(i) - rowForceLaw(i)->project(la(i), gddRow(i), rFactor(i), 0);
  }
}

void Link::solveImpactsRootFinding() {
  requireRowLaws("solveImpactsRootFinding");
  for (int i = 0; i < laSize; ++i) {
    gdnRow(i) = rowOfG(i, true, true);
    res(i) = La(i) - rowImpactLaw(i)->project(La(i), gdnRow(i), gd(i), rFactor(i), 0);
  }
}

namespace {
// Row k of the Newton matrix: e_k − d₀·e_k − d₁·G(k, :).
void newtonRow(SqrMat &Jprox, const SqrMat &G, int k, const Vec &d) {
  // This loop overwrites the whole row, so the diagonal term has to be added after it. With G(k,
  // :) = (2, 1), k = 0 and d = (1, -0.5) the row becomes (1, 0.5); with d = (0, 0) it is the unit
  // row.
  for (int c = 0; c < G.cols(); ++c) Jprox(k, c) = -d(1) * G(k, c);
  Jprox(k, k) += 1 - d(0);
}
} // namespace

// Differentiates the residual of solveConstraintsRootFinding, so that step must have filled gddRow
// for the present la; gddRow is not recomputed here.
void Link::jacobianConstraints() {
  requireRowLaws("jacobianConstraints");
  DynamicSystemSolver *ds = dynamicSystemSolver;
  const SqrMat &G = ds->evalG();
  for (int i = 0; i < laSize; ++i)
    newtonRow(ds->getJprox(), G, laInd + i, rowForceLaw(i)->diff(la(i), gddRow(i), rFactor(i), 0));
}

void Link::jacobianImpacts() {
  requireRowLaws("jacobianImpacts");
  DynamicSystemSolver *ds = dynamicSystemSolver;
  const SqrMat &G = ds->evalG();
  for (int i = 0; i < laSize; ++i)
    newtonRow(ds->getJprox(), G, laInd + i, rowImpactLaw(i)->diff(La(i), gdnRow(i), gd(i), rFactor(i), 0));
}

// A link without entries answers false, as does one with an entry whose law is missing,
// single-valued or not bilateral.
bool Link::holdsEveryRowBilaterally() const {
  if (laSize == 0) return false;
  for (int i = 0; i < laSize; ++i) {
    const GeneralizedForceLaw *law = rowForceLaw(i);
    if (!law || !law->isSetValued() || !law->isBilateral()) return false;
  }
  return true;
}

// Stops at the first entry that fails, so the entries of rows behind it keep their earlier values.
// A link without entries meets its laws.
bool Link::rowForceLawsMet(VecV *rows) {
  for (int i = 0; i < laSize; ++i) {
    const double a = rowOfG(i, false, true);
    if (rows) (*rows)(i) = a;
    if (!rowForceLaw(i)->isFulfilled(la(i), a, laTol, gddTol, 0)) return false;
  }
  return true;
}

bool Link::rowImpactLawsMet(VecV *rows) {
  for (int i = 0; i < laSize; ++i) {
    const double v = rowOfG(i, true, true);
    if (rows) (*rows)(i) = v;
    if (!rowImpactLaw(i)->isFulfilled(La(i), v, gd(i), LaTol, gdTol, 0)) return false;
  }
  return true;
}

// Only ever withdraws the termination flag and never sets it, so one link's failure is not undone
// by another link that passes.
void Link::checkConstraintsForTermination() {
  requireRowLaws("checkConstraintsForTermination");
  if (!rowForceLawsMet(&gddRow)) dynamicSystemSolver->setTermination(false);
}

void Link::checkImpactsForTermination() {
  requireRowLaws("checkImpactsForTermination");
  if (!rowImpactLawsMet(&gdnRow)) dynamicSystemSolver->setTermination(false);
}

bool Link::meetsConstraintLaws() { return hasRowLaws() && rowForceLawsMet(nullptr); }
bool Link::meetsImpactLaws() { return hasRowLaws() && rowImpactLawsMet(nullptr); }

// Links without laws per entry are passed over silently here instead of being refused as in the
// solver steps. The values are added to what rhs already holds.
void Link::addVelocitiesHeldClosed(Vec &rhs) {
  if (!hasRowLaws()) return;
  for (int i = 0; i < laSize; ++i) rhs.e(laInd + i) += rowImpactLaw(i)->velocityHeldClosed(gd(i));
}

// The flag belongs to the solver: a stale g is recomputed for the whole system, and this link's
// view then shows its part. The other eval methods below work the same way.
const Vec &Link::evalg() {
  if (dynamicSystemSolver->getUpdateg()) dynamicSystemSolver->updateg();
  return g;
}
const Vec &Link::evalgd() {
  if (dynamicSystemSolver->getUpdategd()) dynamicSystemSolver->updategd();
  return gd;
}
const Vec &Link::evalla() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return la;
}
const Vec &Link::evalLa() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return La;
}
const Vec &Link::evalwb() {
  if (dynamicSystemSolver->getUpdatewb()) dynamicSystemSolver->updatewb();
  return wb;
}
// xd has no flag of its own; it is refreshed together with the state derivative zd.
const Vec &Link::evalxd() {
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return xd;
}

void Link::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    // Sizes must be known before the three vectors are allocated; the plotting stage later takes
    // its column counts from them.
    if (updSize) calcSize();
    rrel <<= VecV(ng);
    vrel <<= VecV(ngd);
    lambda <<= VecV(nla);
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive)) {
      // Columns are registered in the order position, velocity, force. plot() has to append its
      // values in that same order and under the same feature tests, or values would land under the
      // wrong headings.
      if (getPlotFeature(generalizedRelativePosition)) addToPlot("generalized relative position", rrel.size());
      if (getPlotFeature(generalizedRelativeVelocity)) addToPlot("generalized relative velocity", vrel.size());
      if (getPlotFeature(generalizedForce)) {
        const std::vector<std::string> labels = getGeneralizedForceLabels();
        if (labels.empty())
          addToPlot("generalized force", lambda.size());
        else
          addToPlot("generalized force", labels);
      }
    }
  } else if (stage == unknownStage) {
    // Sized here to the rFactorSize of this stage; updaterFactors writes into it without resizing.
    rFactorUnsure <<= VecInt(rFactorSize);
  }
  Element::init(stage, config);
}

void Link::plot() {
  if (getPlotFeature(plotRecursive)) {
    if (getPlotFeature(generalizedRelativePosition)) Element::plot(evalGeneralizedRelativePosition());
    if (getPlotFeature(generalizedRelativeVelocity)) Element::plot(evalGeneralizedRelativeVelocity());
    if (getPlotFeature(generalizedForce)) Element::plot(evalGeneralizedForce());
  }
  // Comes after the link's own values have been appended to the row.
  Element::plot();
}

// A link without states writes no dataset, and readz0 skips it by the same test.
void Link::writez(H5::GroupBase *group) {
  if (xSize > 0) group->createChildObject<H5::SimpleDataset<std::vector<double>>>("x0")(x.size())->write(x);
}

void Link::readz0(H5::GroupBase *group) {
  // Fills x0 rather than x; initz copies it over later and checks its size against the model.
  if (xSize > 0) x0 <<= Vec(group->openChildObject<H5::SimpleDataset<std::vector<double>>>("x0")->read());
}

// Only marks the values stale; each is recomputed when its eval method is next called.
void Link::resetUpToDate() {
  updrrel = true;
  updvrel = true;
  updla = true;
}

void refuseConnectionToItself(const Element &owner, const Element &connected, const std::string &kind,
                              const std::string &kinds) {
  owner.throwError("connects the " + kind + " " + connected.getPath() + " to itself: ref1 and ref2 must name two "
                   "different " + kinds + ".");
}

} // namespace Jorvak
