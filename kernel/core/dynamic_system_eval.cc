// The container's evaluation chain: lazy accessors through the system solver's flags,
// the fan-out of every update to the children, tolerances, the state file and the rows
// of the state table.
#include "kernel/bodies/object.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "kernel/observers/observer.h"
#include "timeseries/group.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

// ---- Lazy accessors -------------------------------------------------------------------

const Mat &DynamicSystem::evalT() {
  // dynamicSystemSolver is dereferenced without a check, here and in the accessors below, so they
  // can be used only once setDynamicSystemSolver has given the system its solver. The result is a
  // reference to the member itself, so a later update changes what the caller sees.
  if (dynamicSystemSolver->getUpdateT()) dynamicSystemSolver->updateT();
  // Assembly comes after the update because it gathers the blocks the update has just written; the
  // other way round it would gather old ones. A sub-system skips it and returns its own T.
  if (dynamicSystemSolver == this) dynamicSystemSolver->assembleT();
  return T;
}
// The same j picks the flag, the update and the returned entry. h, r, Jrla, W and V are arrays of
// two, so j must be 0 or 1; nothing checks it here.
const Vec &DynamicSystem::evalh(int j) {
  if (dynamicSystemSolver->getUpdateh(j)) dynamicSystemSolver->updateh(j);
  return h[j];
}
const Vec &DynamicSystem::evalr(int j) {
  if (dynamicSystemSolver->getUpdater(j)) dynamicSystemSolver->updater(j);
  return r[j];
}
const Mat &DynamicSystem::evalJrla(int j) {
  if (dynamicSystemSolver->getUpdateJrla(j)) dynamicSystemSolver->updateJrla(j);
  return Jrla[j];
}
const Vec &DynamicSystem::evalrdt() {
  if (dynamicSystemSolver->getUpdaterdt()) dynamicSystemSolver->updaterdt();
  return rdt;
}
// The solver's own T, M and LLM are the dense matrices of the whole system, assembled from the
// blocks of its children on demand. A graph that applies M⁻¹ by its recursion has no storage
// for either until they are asked for, of it or of the solver.
const SymMat &DynamicSystem::evalM() {
  // A size that differs from hSize[0] shows that M has no storage yet. Binding has to come before
  // updateM, which writes into these blocks; with hSize[0] = 0 an empty M already matches and
  // nothing is bound.
  if (M.size() != hSize[0]) dynamicSystemSolver->bindDeferredMassBlocks();
  if (dynamicSystemSolver->getUpdateM()) dynamicSystemSolver->updateM();
  if (dynamicSystemSolver == this) dynamicSystemSolver->assembleM();
  return M;
}
const SymMat &DynamicSystem::evalLLM() {
  // LLM is tested by its own size, since M being bound is not taken as proof that LLM is too.
  if (LLM.size() != hSize[0]) dynamicSystemSolver->bindDeferredMassBlocks();
  if (dynamicSystemSolver->getUpdateLLM()) dynamicSystemSolver->updateLLM();
  if (dynamicSystemSolver == this) dynamicSystemSolver->assembleLLM();
  return LLM;
}
const Mat &DynamicSystem::evalW(int j) {
  if (dynamicSystemSolver->getUpdateW(j)) dynamicSystemSolver->updateW(j);
  return W[j];
}
const Mat &DynamicSystem::evalV(int j) {
  if (dynamicSystemSolver->getUpdateV(j)) dynamicSystemSolver->updateV(j);
  return V[j];
}
const Vec &DynamicSystem::evalwb() {
  if (dynamicSystemSolver->getUpdatewb()) dynamicSystemSolver->updatewb();
  return wb;
}
const Vec &DynamicSystem::evalg() {
  if (dynamicSystemSolver->getUpdateg()) dynamicSystemSolver->updateg();
  return g;
}
const Vec &DynamicSystem::evalgd() {
  if (dynamicSystemSolver->getUpdategd()) dynamicSystemSolver->updategd();
  return gd;
}
const Mat &DynamicSystem::evalWInverseKinetics() {
  // No flag is asked here or in evalbInverseKinetics: each call recomputes the matrix, so a caller
  // that needs it repeatedly should keep the reference instead of calling again.
  dynamicSystemSolver->updateWInverseKinetics();
  return WInverseKinetics;
}
const Mat &DynamicSystem::evalbInverseKinetics() {
  dynamicSystemSolver->updatebInverseKinetics();
  return bInverseKinetics;
}

// ---- Fan-out --------------------------------------------------------------------------

void DynamicSystem::updateT() {
  for (auto *sys : dynamicsystem) sys->updateT();
  for (auto *obj : object) obj->updateT();
}

// Only single-valued links add to h. Set-valued ones enter through updateW, updateV and updater
// below, so a link in the wrong list would be missing from one path and present in the other.
void DynamicSystem::updateh(int j) {
  for (auto *sys : dynamicsystem) sys->updateh(j);
  for (auto *obj : object) obj->updateh(j);
  for (auto *lnk : linkSingleValued) lnk->updateh(j);
}

// Objects with a constant mass matrix keep what their last updateM wrote.
void DynamicSystem::updateM() {
  for (auto *sys : dynamicsystem) sys->updateM();
  for (auto *obj : objectWithNonConstantMassMatrix) {
    // A negative half-bandwidth means that no band is given, so the whole lower triangle is
    // cleared. Otherwise only the band and the border rows are: with p = 2, entry (5,3) lies in
    // the band and (5,2) outside it. An object that reports too small a p would keep old values
    // outside the cleared part.
    const int p = obj->getMassMatrixHalfBandwidth();
    if (p < 0)
      clearLowerTriangle(obj->getM());
    else
      clearLowerBand(obj->getM(), p, obj->getMassMatrixBorderRows());
    // The clearing must come first, so that entries updateM does not set, or only adds to, do not
    // carry values over from the previous evaluation.
    obj->updateM();
  }
}

// Objects outside objectWithNonConstantMassMatrix keep the factor they already have, which matches
// updateM leaving their M alone. An object whose mass matrix varies must therefore be in that
// list, or both its M and LLM go stale.
void DynamicSystem::updateLLM() {
  for (auto *sys : dynamicsystem) sys->updateLLM();
  for (auto *obj : objectWithNonConstantMassMatrix) obj->updateLLM();
}

// Fills all the state derivatives in one go: qd and ud from the objects, xd from links and
// constraints. Observers take no part.
void DynamicSystem::updatezd() {
  for (auto *sys : dynamicsystem) sys->updatezd();
  for (auto *obj : object) {
    obj->updateqd();
    obj->updateud();
  }
  for (auto *lnk : link) lnk->updatexd();
  for (auto *con : constraint) con->updatexd();
}

void DynamicSystem::updatedq() {
  for (auto *sys : dynamicsystem) sys->updatedq();
  for (auto *obj : object) obj->updatedq();
}

void DynamicSystem::updatedu() {
  for (auto *sys : dynamicsystem) sys->updatedu();
  for (auto *obj : object) obj->updatedu();
}

void DynamicSystem::updatedx() {
  for (auto *lnk : link) lnk->updatedx();
  for (auto *con : constraint) con->updatedx();
}

// From here to updatecorr the fan-out does not descend into sub-systems: only the links in this
// container's own linkSetValuedActive are reached. That list must be current before these run,
// since a link missing from it contributes nothing.
void DynamicSystem::updateW(int j) {
  for (auto *lnk : linkSetValuedActive) lnk->updateW(j);
}
void DynamicSystem::updateV(int j) {
  for (auto *lnk : linkSetValuedActive) lnk->updateV(j);
}
void DynamicSystem::updater(int j) {
  for (auto *lnk : linkSetValuedActive) lnk->updater(j);
}
void DynamicSystem::updateJrla(int j) {
  for (auto *lnk : linkSetValuedActive) lnk->updateJrla(j);
}
void DynamicSystem::updatewb() {
  for (auto *lnk : linkSetValuedActive) lnk->updatewb();
}
void DynamicSystem::updateg() {
  for (auto *lnk : linkSetValuedActive) lnk->updateg();
}
void DynamicSystem::updategd() {
  for (auto *lnk : linkSetValuedActive) lnk->updategd();
}
void DynamicSystem::updatecorr(int j) {
  for (auto *lnk : linkSetValuedActive) lnk->updatecorr(j);
}

void DynamicSystem::updateStopVector() {
  for (auto *lnk : linkWithStopVector) lnk->updateStopVector();
}
bool DynamicSystem::updateStopVectorParameters() {
  bool changed = false;
  // The call stands left of || on purpose: every link must renew its parameters. With the operands
  // swapped, the first true would short-circuit and leave the remaining links with old parameters.
  for (auto *lnk : linkWithStopVector) changed = lnk->updateStopVectorParameters() || changed;
  // Noted after the loop, so that the links answer from their renewed parameters.
  noteFrictionAtLimit();
  return changed;
}
void DynamicSystem::noteFrictionAtLimit() {
  // Starting from false lets the flag drop again once no link sticks, and leaves it false for an
  // empty list. Unlike the loop above, this one stops asking after the first true, so
  // holdsFrictionAtLimit must not be relied on for side effects.
  frictionAtLimit = false;
  for (auto *lnk : linkWithStopVector) frictionAtLimit = frictionAtLimit || lnk->holdsFrictionAtLimit();
}
void DynamicSystem::checkRoot() {
  for (auto *lnk : linkWithStopVector) lnk->checkRoot();
}
// Goes over linkSetValued and not its active subset, so that inactive links have their status
// renewed too.
void DynamicSystem::updateLinkStatus() {
  for (auto *lnk : linkSetValued) lnk->updateLinkStatus();
}
void DynamicSystem::updateLinkStatusReg() {
  for (auto *lnk : linkSingleValued) lnk->updateLinkStatusReg();
}

void DynamicSystem::updateWInverseKinetics() {
  // Zeroed first, so that entries no link writes are 0 and not left from the last call. The links
  // are then asked for index 1 of W, not index 0.
  WInverseKinetics.init(0);
  for (auto *lnk : inverseKineticsLink) lnk->updateW(1);
}

void DynamicSystem::updatebInverseKinetics() {
  bInverseKinetics.init(0);
  for (auto *lnk : inverseKineticsLink) lnk->updateb();
}

// One call is one pass over the active links. There is no loop to convergence in this or the other
// solver steps; the caller repeats them.
void DynamicSystem::solveConstraintsFixpointSingle() {
  for (auto *lnk : linkSetValuedActive) lnk->solveConstraintsFixpointSingle();
}
void DynamicSystem::solveImpactsFixpointSingle() {
  for (auto *lnk : linkSetValuedActive) lnk->solveImpactsFixpointSingle();
}
// In a Gauss-Seidel pass each link works with the values the links before it have just produced,
// so the order of linkSetValuedActive influences the iterates.
void DynamicSystem::solveConstraintsGaussSeidel() {
  for (auto *lnk : linkSetValuedActive) lnk->solveConstraintsGaussSeidel();
}
void DynamicSystem::solveImpactsGaussSeidel() {
  for (auto *lnk : linkSetValuedActive) lnk->solveImpactsGaussSeidel();
}
void DynamicSystem::solveConstraintsRootFinding() {
  for (auto *lnk : linkSetValuedActive) lnk->solveConstraintsRootFinding();
}
void DynamicSystem::solveImpactsRootFinding() {
  for (auto *lnk : linkSetValuedActive) lnk->solveImpactsRootFinding();
}
void DynamicSystem::jacobianConstraints() {
  for (auto *lnk : linkSetValuedActive) lnk->jacobianConstraints();
}
void DynamicSystem::jacobianImpacts() {
  for (auto *lnk : linkSetValuedActive) lnk->jacobianImpacts();
}
// Nothing is returned or combined here: a link that has not converged must record that itself,
// where the caller can read it.
void DynamicSystem::checkConstraintsForTermination() {
  for (auto *lnk : linkSetValuedActive) lnk->checkConstraintsForTermination();
}
void DynamicSystem::checkImpactsForTermination() {
  for (auto *lnk : linkSetValuedActive) lnk->checkImpactsForTermination();
}
void DynamicSystem::updaterFactors() {
  for (auto *lnk : linkSetValuedActive) lnk->updaterFactors();
}

// Objects are left out: as the rows in updateStateTable show, internal state is listed for links,
// constraints and observers only.
void DynamicSystem::aboutToUpdateInternalState() {
  for (auto *sys : dynamicsystem) sys->aboutToUpdateInternalState();
  for (auto *lnk : link) lnk->aboutToUpdateInternalState();
  for (auto *con : constraint) con->aboutToUpdateInternalState();
  for (auto *obs : observer) obs->aboutToUpdateInternalState();
}

void DynamicSystem::postprocessing() {
  for (auto *sys : dynamicsystem) sys->postprocessing();
  for (auto *lnk : link) lnk->postprocessing();
  for (auto *con : constraint) con->postprocessing();
  for (auto *obs : observer) obs->postprocessing();
}

void DynamicSystem::initz() {
  for (auto *sys : dynamicsystem) sys->initz();
  for (auto *obj : object) obj->initz();
  for (auto *lnk : link) lnk->initz();
  for (auto *con : constraint) con->initz();
}

void DynamicSystem::setUpInverseKinetics() {
  for (auto *sys : dynamicsystem) sys->setUpInverseKinetics();
  for (auto *obj : object) obj->setUpInverseKinetics();
  for (auto *con : constraint) con->setUpInverseKinetics();
}

// The inverse-kinetics links sit in a list of their own, which the loop over link does not cover;
// without the last loop they would go on using values of an earlier state.
void DynamicSystem::resetUpToDate() {
  for (auto *sys : dynamicsystem) sys->resetUpToDate();
  for (auto *obj : object) obj->resetUpToDate();
  for (auto *lnk : link) lnk->resetUpToDate();
  for (auto *con : constraint) con->resetUpToDate();
  for (auto *obs : observer) obs->resetUpToDate();
  for (auto *lnk : inverseKineticsLink) lnk->resetUpToDate();
}

// ---- Queries over links: every link is asked (each records its present activity) ------

namespace {
// Must not be replaced by std::any_of, which stops at the first true and would leave later links
// unasked. An empty list gives false.
template <class F> bool anyOf(const vector<Link *> &links, F ask) {
  bool result = false;
  for (auto *lnk : links)
    if (ask(lnk)) result = true;
  return result;
}
} // namespace

bool DynamicSystem::gActiveChanged() {
  return anyOf(linkSetValued, [](Link *l) { return l->gActiveChanged(); });
}
// Asks the links the same question as gActiveChanged; only the list differs, single-valued instead
// of set-valued.
bool DynamicSystem::gActiveChangedReg() {
  return anyOf(linkSingleValued, [](Link *l) { return l->gActiveChanged(); });
}
bool DynamicSystem::detectImpact() {
  return anyOf(linkSetValued, [](Link *l) { return l->detectImpact(); });
}

// ---- Tolerances: handed to every sub-system and link ---------------------------------

// Refused as the solver's reader refuses the element of the same name: a tolerance > 0 and
// finite, a correction value ≥ 0 and finite (a negative one pushes a closed contact into
// penetration).
std::string DynamicSystem::toleranceProblem(const char *name, double value) {
  // The text of the first failing check is returned. 1e-8 passes both and gives "", 0 is refused
  // by the first, and infinity, being above 0, needs the second.
  const std::string problem = settingAbove(name, value, 0);
  return problem.empty() ? settingFinite(name, value) : problem;
}
// A contact that lets go of its contour is lifted off it by this gap, at rest: at 0 its gap
// would start at zero without a rate, on neither side, and its next closing would go unseen.
std::string DynamicSystem::positionCorrectionProblem(const char *name, double value) {
  // The explanation is appended only when the value is not above zero; an infinite value gets the
  // plain text of settingFinite.
  const std::string problem = settingAbove(name, value, 0);
  if (!problem.empty())
    return problem + ": a contact that lets go of its contour is lifted off it by this gap, so that its gap "
                     "starts above zero";
  return settingFinite(name, value);
}
std::string DynamicSystem::correctionProblem(const char *name, double value) {
  // 0 is admissible here, unlike for the position correction.
  const std::string problem = settingAtLeast(name, value, 0);
  return problem.empty() ? settingFinite(name, value) : problem;
}

// Each generated setter checks the value before either loop, so a refused one reaches no child.
// The value is not stored in the container: a link added after the call does not receive it.
// Sub-systems run the same check again on the way down.
#define JORVAK_FORWARD_TOLERANCE(setter, check, name)                  \
  void DynamicSystem::setter(double value) {                             \
    if (const std::string problem = check(name, value); !problem.empty()) \
      throwError(problem);                                               \
    for (auto *sys : dynamicsystem) sys->setter(value);                  \
    for (auto *lnk : link) lnk->setter(value);                           \
  }
JORVAK_FORWARD_TOLERANCE(setGeneralizedRelativePositionTolerance, toleranceProblem,
                         "generalizedRelativePositionTolerance")
JORVAK_FORWARD_TOLERANCE(setGeneralizedRelativeVelocityTolerance, toleranceProblem,
                         "generalizedRelativeVelocityTolerance")
JORVAK_FORWARD_TOLERANCE(setGeneralizedRelativeAccelerationTolerance, toleranceProblem,
                         "generalizedRelativeAccelerationTolerance")
JORVAK_FORWARD_TOLERANCE(setGeneralizedForceTolerance, toleranceProblem, "generalizedForceTolerance")
JORVAK_FORWARD_TOLERANCE(setGeneralizedImpulseTolerance, toleranceProblem, "generalizedImpulseTolerance")
JORVAK_FORWARD_TOLERANCE(setGeneralizedRelativePositionCorrectionValue, positionCorrectionProblem,
                         "generalizedRelativePositionCorrectionValue")
JORVAK_FORWARD_TOLERANCE(setGeneralizedRelativeVelocityCorrectionValue, correctionProblem,
                         "generalizedRelativeVelocityCorrectionValue")
#undef JORVAK_FORWARD_TOLERANCE
void DynamicSystem::setrMax(double value) {
  // Passed on without any check, unlike the setters above.
  for (auto *sys : dynamicsystem) sys->setrMax(value);
  for (auto *lnk : link) lnk->setrMax(value);
}

// ---- State file and state table -------------------------------------------------------

void DynamicSystem::writez(H5::GroupBase *group) {
  // Groups are named by position in the list, not by element name: the second object goes to
  // "Object_1". Sub-systems nest, each writing its children into its own group.
  for (size_t i = 0; i < dynamicsystem.size(); ++i)
    dynamicsystem[i]->writez(group->createChildObject<H5::Group>("System_" + to_string(i))());
  for (size_t i = 0; i < object.size(); ++i)
    object[i]->writez(group->createChildObject<H5::Group>("Object_" + to_string(i))());
  for (size_t i = 0; i < link.size(); ++i)
    link[i]->writez(group->createChildObject<H5::Group>("Link_" + to_string(i))());
}

void DynamicSystem::readz0(H5::GroupBase *group) {
  // Must mirror writez in names and order. The state is matched by position alone, so a model
  // whose children were added in another order would read the state of a different element.
  for (size_t i = 0; i < dynamicsystem.size(); ++i)
    dynamicsystem[i]->readz0(group->openChildObject<H5::Group>("System_" + to_string(i)));
  for (size_t i = 0; i < object.size(); ++i)
    object[i]->readz0(group->openChildObject<H5::Group>("Object_" + to_string(i)));
  for (size_t i = 0; i < link.size(); ++i)
    link[i]->readz0(group->openChildObject<H5::Group>("Link_" + to_string(i)));
}

// The table is laid out as q, u, x, then internal states, with Q, U0 and X the lengths of the
// first three parts. With Q = 3, U0 = 2 and X = 1, u starts at row 3, x at row 5 and the internal
// states at row 6. Sub-systems get the same lengths unchanged, as the element indices are added
// straight to these offsets.
void DynamicSystem::updateStateTable(vector<StateTable> &tabz, int Q, int U0, int X) const {
  for (auto *sys : dynamicsystem) sys->updateStateTable(tabz, Q, U0, X);
  // Rows are written by plain indexing, so tabz must already have its full size. row is the place
  // in the whole table, while number counts within the element and restarts at 0 for each
  // quantity.
  auto fill = [&tabz](int row, const string &name, char label, int number) {
    tabz[row].name = name;
    tabz[row].label = label;
    tabz[row].number = number;
  };
  for (auto *obj : object) {
    const string path = obj->getPath();
    for (int k = 0; k < obj->getqSize(); ++k) fill(obj->getqInd() + k, path, 'q', k);
    for (int k = 0; k < obj->getuSize(0); ++k) fill(Q + obj->getuInd(0) + k, path, 'u', k);
  }
  // Links and constraints share the x part, and observers join them in the internal part. The
  // index of each element keeps their rows apart, so the order of these loops does not matter.
  for (auto *lnk : link)
    for (int k = 0; k < lnk->getxSize(); ++k) fill(Q + U0 + lnk->getxInd() + k, lnk->getPath(), 'x', k);
  for (auto *con : constraint)
    for (int k = 0; k < con->getxSize(); ++k) fill(Q + U0 + con->getxInd() + k, con->getPath(), 'x', k);
  for (auto *lnk : link)
    for (int k = 0; k < lnk->getisSize(); ++k) fill(Q + U0 + X + lnk->getisInd() + k, lnk->getPath(), 'i', k);
  for (auto *con : constraint)
    for (int k = 0; k < con->getisSize(); ++k) fill(Q + U0 + X + con->getisInd() + k, con->getPath(), 'i', k);
  for (auto *obs : observer)
    for (int k = 0; k < obs->getisSize(); ++k) fill(Q + U0 + X + obs->getisInd() + k, obs->getPath(), 'i', k);
}

} // namespace Jorvak
