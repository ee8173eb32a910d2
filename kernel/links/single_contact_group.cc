/*
 * Passes the solver's calls on to the contacts of a group and merges what they answer into one
 * result. Most functions are a single walk through each or anyOf; the lambda forwards the call and
 * gathers sums, extremes or flags in captured locals. Layout has a fixed order: the calc...Size
 * functions add up the contacts' sizes, and the set...Ind functions then place the contacts one
 * behind the other by those sizes. Matrix and vector arguments go to each contact whole, not cut
 * to its share. Where yes or no answers are merged, the side of && or || on which the call stands
 * decides whether later contacts are still asked.
 */
#include "kernel/links/single_contact_group.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/links/step_gap_path.h"

using namespace talvix;

namespace Jorvak {

SingleContactGroup::~SingleContactGroup() = default;

// Link::plot is not called, so the group writes nothing of its own here.
void SingleContactGroup::plot() {
  each([](SingleContact &sc) { sc.plot(); });
}

void SingleContactGroup::resetUpToDate() {
  // The group's own flag is set by hand because Link::resetUpToDate is not called; a further flag
  // of the group that goes stale with the state would have to be set here too.
  updrrel = true;
  each([](SingleContact &sc) { sc.resetUpToDate(); });
}

void SingleContactGroup::clearRunScopedState() {
  Link::clearRunScopedState();
  each([](SingleContact &sc) { sc.clearRunScopedState(); });
}

// ---- Plain forwarding ------------------------------------------------------------------------

void SingleContactGroup::updateg() { each([](SingleContact &sc) { sc.updateg(); }); }
void SingleContactGroup::updategd() { each([](SingleContact &sc) { sc.updategd(); }); }
// The level j goes on unchanged, here and in the other functions that take it, so all contacts
// work on the same one.
void SingleContactGroup::updateW(int j) { each([j](SingleContact &sc) { sc.updateW(j); }); }
void SingleContactGroup::updateV(int j) { each([j](SingleContact &sc) { sc.updateV(j); }); }
void SingleContactGroup::updateh(int j) { each([j](SingleContact &sc) { sc.updateh(j); }); }
void SingleContactGroup::updateStopVector() { each([](SingleContact &sc) { sc.updateStopVector(); }); }

// Returns the first non-empty answer in walk order, or an empty string if no contact gives one.
// The walk cannot be left early, so later contacts are still asked and their answers dropped.
std::string SingleContactGroup::changeOnlyAnEventFollows() {
  std::string first;
  each([&](SingleContact &sc) {
    std::string what = sc.changeOnlyAnEventFollows();
    if (first.empty()) first = std::move(what);
  });
  return first;
}
void SingleContactGroup::updateLinkStatus() { each([](SingleContact &sc) { sc.updateLinkStatus(); }); }
void SingleContactGroup::updateLinkStatusReg() { each([](SingleContact &sc) { sc.updateLinkStatusReg(); }); }
void SingleContactGroup::updateJacobians(int j) { each([j](SingleContact &sc) { sc.updateJacobians(j); }); }
void SingleContactGroup::checkActive(int j) { each([j](SingleContact &sc) { sc.checkActive(j); }); }

bool SingleContactGroup::hasContactThatWouldOpen() {
  bool found = false;
  // Once one contact has said yes, || skips the call for the rest, so wouldOpen may only be a
  // question here, not a step each contact relies on.
  each([&found](SingleContact &sc) { found = found || sc.wouldOpen(); });
  return found;
}
void SingleContactGroup::checkRoot() { each([](SingleContact &sc) { sc.checkRoot(); }); }

// Here i counts within the group's own stop values, from 0. With contacts of sizes 1 and 2, i = 2
// misses the first range [0, 1), falls into the second [1, 3) and is asked of that contact as its
// value 1. An i outside the group gives false.
bool SingleContactGroup::stopValueFollowsTime(int i) const {
  bool along = false;
  int first = 0;
  // The walk reads only: the visitor takes the contacts as they are.
  const_cast<SingleContactGroup *>(this)->each([&](SingleContact &sc) {
    if (i >= first && i < first + sc.getsvSize()) along = sc.stopValueFollowsTime(i - first);
    // Advances for each contact, asked or not, since the next one's range begins where this one
    // ends. A contact of size 0 has an empty range and is never asked.
    first += sc.getsvSize();
  });
  return along;
}
double SingleContactGroup::closedNormalForce() const {
  // The one that pulls most, else the one that presses most.
  double pull = 0, press = 0;
  const_cast<SingleContactGroup *>(this)->each([&](SingleContact &sc) {
    const double f = sc.closedNormalForce();
    pull = std::min(pull, f);
    press = std::max(press, f);
  });
  // A pull wins over any press, however small: forces of -3 and 10 give -3, while 2 and 10 give
  // 10. Both start at 0, so a group without contacts answers 0.
  return pull < 0 ? pull : press;
}
double SingleContactGroup::stoppingSpeed() {
  double speed = 0;
  // The maximum starts at 0, so the result is never negative and is 0 for an empty group.
  each([&speed](SingleContact &sc) { speed = std::max(speed, sc.stoppingSpeed()); });
  return speed;
}
void SingleContactGroup::stickIfNoFaster(double speed) {
  each([speed](SingleContact &sc) { sc.stickIfNoFaster(speed); });
}
int SingleContactGroup::contactsSlippingClosed() {
  int slipping = 0;
  each([&slipping](SingleContact &sc) { slipping += sc.contactsSlippingClosed(); });
  return slipping;
}

void SingleContactGroup::weighRowsByReach(Vec &weight, const Vec &la) {
  each([&](SingleContact &sc) { sc.weighRowsByReach(weight, la); });
}
bool SingleContactGroup::holdsFrictionAtLimit() {
  bool any = false;
  each([&any](SingleContact &sc) { any = sc.holdsFrictionAtLimit() || any; });
  return any;
}

bool SingleContactGroup::solveAtFrictionLimit(const std::vector<int> &cols, const Mat &G, const Vec &rhs, Vec &x) {
  bool solved = false;
  // The first contact that solves ends the asking: solved on the left of || keeps later contacts
  // from being called and from changing the x it has filled in.
  each([&](SingleContact &sc) { solved = solved || sc.solveAtFrictionLimit(cols, G, rhs, x); });
  return solved;
}

void SingleContactGroup::solveAtFrictionLimitInWhole(const Mat &G, const Vec &rhs, Vec &x) {
  // No contact is skipped here, and x is passed by reference, so each one finds it as those before
  // it left it.
  each([&](SingleContact &sc) { sc.solveAtFrictionLimitInWhole(G, rhs, x); });
}

bool SingleContactGroup::meetsConstraintLawsSlippingAtReach() {
  bool met = true;
  // The call stands left of &&, so each contact is judged even after one has failed. An empty
  // group meets the laws.
  each([&met](SingleContact &sc) { met = sc.meetsConstraintLawsSlippingAtReach() && met; });
  return met;
}
void SingleContactGroup::appendReachRows(const Vec &la, const Vec &acceleration, std::vector<ReachRow> &rows) {
  // The group does not clear rows; the contacts append behind what the caller already has there,
  // in walk order.
  each([&](SingleContact &sc) { sc.appendReachRows(la, acceleration, rows); });
}

bool SingleContactGroup::settleLeavingAfterImpact() {
  // The contact changes its state while it answers, so this needs anyOf: stopping at the first yes
  // would leave the later contacts unsettled. The same holds for the closing, opening and holding
  // steps below.
  return anyOf([](SingleContact &sc) { return sc.settleLeavingAfterImpact(); });
}

bool SingleContactGroup::keepLowHopClosedAtStart() {
  return anyOf([](SingleContact &sc) { return sc.keepLowHopClosedAtStart(); });
}

bool SingleContactGroup::holdIfPenetrated(int j) {
  return anyOf([j](SingleContact &sc) { return sc.holdIfPenetrated(j); });
}
void SingleContactGroup::aboutToUpdateInternalState() {
  each([](SingleContact &sc) { sc.aboutToUpdateInternalState(); });
}
void SingleContactGroup::releaseHold() { each([](SingleContact &sc) { sc.releaseHold(); }); }
bool SingleContactGroup::openForStepWhereJustClosed(bool watchOpened) {
  return anyOf([watchOpened](SingleContact &sc) { return sc.openForStepWhereJustClosed(watchOpened); });
}
bool SingleContactGroup::watchTurnWithinStep() {
  return anyOf([](SingleContact &sc) { return sc.watchTurnWithinStep(); });
}
bool SingleContactGroup::watchWhereJustOpened() {
  return anyOf([](SingleContact &sc) { return sc.watchWhereJustOpened(); });
}
bool SingleContactGroup::closeWhereHeadingBackIn(double h) {
  return anyOf([h](SingleContact &sc) { return sc.closeWhereHeadingBackIn(h); });
}
void SingleContactGroup::noteGrazingGap(bool atStepEnd) {
  each([atStepEnd](SingleContact &sc) { sc.noteGrazingGap(atStepEnd); });
}
bool SingleContactGroup::closeWhereNotGrazing() {
  return anyOf([](SingleContact &sc) { return sc.closeWhereNotGrazing(); });
}
void SingleContactGroup::notePathStart() {
  each([](SingleContact &sc) { sc.notePathStart(); });
}
double SingleContactGroup::contourMetWithinStep(bool saySo) {
  // NaN stands for no contour met, and is what an empty group returns. std::min could not replace
  // StepGapPath::earlier here: a comparison with NaN is false, so it would keep the NaN it starts
  // from.
  double earliest = std::numeric_limits<double>::quiet_NaN();
  each([&earliest, saySo](SingleContact &sc) { earliest = StepGapPath::earlier(earliest, sc.contourMetWithinStep(saySo)); });
  return earliest;
}
// The contacts of a group share their pair of contours: on level 4 their slip seeds take one
// scale (FrictionalContact::slipOnsetAcceleration).
void SingleContactGroup::updatecorr(int j) {
  double scale = 0;
  // The scale needs a walk of its own before the correcting one, because the largest value may
  // belong to the last contact. With onsets of 0.5 and 2, both contacts are corrected with 2. On
  // other levels the scale stays 0.
  if (j == 4) each([&scale](SingleContact &sc) { scale = std::max(scale, sc.slipOnsetAcceleration()); });
  each([j, scale](SingleContact &sc) {
    sc.setSlipSeedScale(scale);
    sc.updatecorr(j);
    // Taken back at once, so that the scale holds for this one call and does not leak into a later
    // use of the contact.
    sc.setSlipSeedScale(0);
  });
}
void SingleContactGroup::updateWRef(Mat &ref, int j) { each([&](SingleContact &sc) { sc.updateWRef(ref, j); }); }
void SingleContactGroup::updateVRef(Mat &ref, int j) { each([&](SingleContact &sc) { sc.updateVRef(ref, j); }); }
bool SingleContactGroup::appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const {
  bool known = true;
  // Calling first and combining afterwards lets each contact append its rows even when an earlier
  // one answered false; the result is true only if all of them did.
  const_cast<SingleContactGroup *>(this)->each([&](SingleContact &sc) { known = sc.appendForceRows(rows, j) && known; });
  return known;
}
void SingleContactGroup::updatehRef(Vec &ref, int j) { each([&](SingleContact &sc) { sc.updatehRef(ref, j); }); }
void SingleContactGroup::updaterRef(Vec &ref, int j) { each([&](SingleContact &sc) { sc.updaterRef(ref, j); }); }
void SingleContactGroup::solveImpactsFixpointSingle() {
  each([](SingleContact &sc) { sc.solveImpactsFixpointSingle(); });
}
void SingleContactGroup::solveConstraintsFixpointSingle() {
  each([](SingleContact &sc) { sc.solveConstraintsFixpointSingle(); });
}
// The walk order is the order of the sweep: a contact forms its rows from the solver's La when its
// turn comes.
void SingleContactGroup::solveImpactsGaussSeidel() { each([](SingleContact &sc) { sc.solveImpactsGaussSeidel(); }); }
void SingleContactGroup::solveConstraintsGaussSeidel() {
  each([](SingleContact &sc) { sc.solveConstraintsGaussSeidel(); });
}
void SingleContactGroup::solveImpactsRootFinding() { each([](SingleContact &sc) { sc.solveImpactsRootFinding(); }); }
void SingleContactGroup::solveConstraintsRootFinding() {
  each([](SingleContact &sc) { sc.solveConstraintsRootFinding(); });
}
// The contacts differentiate their laws at the gddN and gddT they hold and do not form them anew,
// so solveConstraintsRootFinding has to run first for the same la. The impact rows depend on
// solveImpactsRootFinding in the same way, through gdnN and gdnT.
void SingleContactGroup::jacobianConstraints() { each([](SingleContact &sc) { sc.jacobianConstraints(); }); }
void SingleContactGroup::jacobianImpacts() { each([](SingleContact &sc) { sc.jacobianImpacts(); }); }
void SingleContactGroup::updaterFactors() { each([](SingleContact &sc) { sc.updaterFactors(); }); }
// Nothing is gathered because the verdict lives in the solver: a contact whose laws are not met
// calls setTermination(false) and none sets it back to true, so one miss anywhere in the walk
// stands.
void SingleContactGroup::checkImpactsForTermination() {
  each([](SingleContact &sc) { sc.checkImpactsForTermination(); });
}
void SingleContactGroup::checkConstraintsForTermination() {
  each([](SingleContact &sc) { sc.checkConstraintsForTermination(); });
}
bool SingleContactGroup::meetsConstraintLaws() {
  bool met = true;
  // After the first miss the remaining contacts are not judged, and their judgedN and judgedT keep
  // the values of an earlier test.
  each([&](SingleContact &sc) { met = met && sc.meetsConstraintLaws(); });
  return met;
}
bool SingleContactGroup::meetsImpactLaws() {
  bool met = true;
  each([&](SingleContact &sc) { met = met && sc.meetsImpactLaws(); });
  return met;
}
void SingleContactGroup::addVelocitiesHeldClosed(Vec &rhs) {
  // A contact adds to the row laInd of rhs, so the indices must have been handed out by setlaInd.
  // Open contacts add nothing.
  each([&](SingleContact &sc) { sc.addVelocitiesHeldClosed(rhs); });
}
void SingleContactGroup::addGapClosingRates(Vec &bi, double dt, bool onlyClosedAgain) {
  // A closed contact with a gap above half its tolerance adds gap over dt to its normal row: a gap
  // of 0.001 with dt = 0.01 adds 0.1. For dt of 0 or less nothing is added.
  each([&](SingleContact &sc) { sc.addGapClosingRates(bi, dt, onlyClosedAgain); });
}
bool SingleContactGroup::handOverWhereForceLetsGo() {
  return anyOf([](SingleContact &sc) { return sc.handOverWhereForceLetsGo(); });
}
void SingleContactGroup::SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
  // All contacts get the same two counters, and the group does not set them to 0; their starting
  // values are the caller's.
  each([&](SingleContact &sc) { sc.SizeLinearImpactEstimation(sizeInActive, sizeActive); });
}
void SingleContactGroup::LinearImpactEstimation(double t, Vec &gInActive, Vec &gdInActive, int *IndInActive,
                                                Vec &gAct, int *IndActive) {
  each([&](SingleContact &sc) { sc.LinearImpactEstimation(t, gInActive, gdInActive, IndInActive, gAct, IndActive); });
}

// ---- Views: the group's own, then each single contact's ---------------------------------------

#define JORVAK_GROUP_VIEW(op, Type)                      \
  void SingleContactGroup::op(Type &ref) {               \
    Link::op(ref);                                       \
    each([&ref](SingleContact &sc) { sc.op(ref); });     \
  }
// Link's own version runs first for the group as a whole, then each contact gets the same complete
// ref.
JORVAK_GROUP_VIEW(updatewbRef, Vec)
JORVAK_GROUP_VIEW(updatelaRef, Vec)
JORVAK_GROUP_VIEW(updateLaRef, Vec)
JORVAK_GROUP_VIEW(updategRef, Vec)
JORVAK_GROUP_VIEW(updategdRef, Vec)
JORVAK_GROUP_VIEW(updateresRef, Vec)
JORVAK_GROUP_VIEW(updaterFactorRef, Vec)
JORVAK_GROUP_VIEW(updatesvRef, Vec)
JORVAK_GROUP_VIEW(updatesvRateRef, Vec)
JORVAK_GROUP_VIEW(updatejsvRef, VecInt)
JORVAK_GROUP_VIEW(updateLinkStatusRef, VecInt)
JORVAK_GROUP_VIEW(updateLinkStatusRegRef, VecInt)
#undef JORVAK_GROUP_VIEW

// ---- Sizes: the sums of the single contacts' sizes ----------------------------------------------

#define JORVAK_GROUP_SUM_SIZE(op, field, getter) \
  void SingleContactGroup::op(int j) {           \
    field = 0;                                   \
    each([&](SingleContact &sc) {                \
      sc.op(j);                                  \
      field += sc.getter();                      \
    });                                          \
  }
JORVAK_GROUP_SUM_SIZE(calclaSize, laSize, getlaSize)
JORVAK_GROUP_SUM_SIZE(calcgSize, gSize, getgSize)
JORVAK_GROUP_SUM_SIZE(calcgdSize, gdSize, getgdSize)
JORVAK_GROUP_SUM_SIZE(calcrFactorSize, rFactorSize, getrFactorSize)
JORVAK_GROUP_SUM_SIZE(calccorrSize, corrSize, getcorrSize)
#undef JORVAK_GROUP_SUM_SIZE

void SingleContactGroup::calcsvSize() {
  // Reset before the walk, as the sum would otherwise grow with each call. Each contact
  // recalculates its size before it is read, so sizes of 1 and 2 give 3 whatever stood there
  // before.
  svSize = 0;
  each([&](SingleContact &sc) {
    sc.calcsvSize();
    svSize += sc.getsvSize();
  });
}
void SingleContactGroup::calcLinkStatusSize() {
  LinkStatusSize = 0;
  each([&](SingleContact &sc) {
    sc.calcLinkStatusSize();
    LinkStatusSize += sc.getLinkStatusSize();
  });
  // The new vector takes its length from the finished sum, so this has to follow the walk.
  LinkStatus <<= VecInt(LinkStatusSize);
}
void SingleContactGroup::calcLinkStatusRegSize() {
  LinkStatusRegSize = 0;
  each([&](SingleContact &sc) {
    sc.calcLinkStatusRegSize();
    LinkStatusRegSize += sc.getLinkStatusRegSize();
  });
  LinkStatusReg <<= VecInt(LinkStatusRegSize);
}

// ---- Indices: running over the single contacts ----------------------------------------------------

#define JORVAK_GROUP_RUNNING_INDEX(setter, own, getter) \
  void SingleContactGroup::setter(int ind) {            \
    own;                                                \
    each([&ind](SingleContact &sc) {                    \
      sc.setter(ind);                                   \
      ind += sc.getter();                               \
    });                                                 \
  }
// The lambda advances ind by reference, so the group's own index is set before the walk, while ind
// is still its first row. From ind = 5, contacts of sizes 1, 3 and 2 start at 5, 6 and 9. The
// sizes must be up to date by then, or shares would overlap or leave gaps.
JORVAK_GROUP_RUNNING_INDEX(setlaInd, Link::setlaInd(ind), getlaSize)
JORVAK_GROUP_RUNNING_INDEX(setgInd, Link::setgInd(ind), getgSize)
JORVAK_GROUP_RUNNING_INDEX(setgdInd, gdInd = ind, getgdSize)
JORVAK_GROUP_RUNNING_INDEX(setsvInd, svInd = ind, getsvSize)
JORVAK_GROUP_RUNNING_INDEX(setrFactorInd, rFactorInd = ind, getrFactorSize)
JORVAK_GROUP_RUNNING_INDEX(setcorrInd, corrInd = ind, getcorrSize)
JORVAK_GROUP_RUNNING_INDEX(setLinkStatusInd, LinkStatusInd = ind, getLinkStatusSize)
JORVAK_GROUP_RUNNING_INDEX(setLinkStatusRegInd, LinkStatusRegInd = ind, getLinkStatusRegSize)
#undef JORVAK_GROUP_RUNNING_INDEX

// ---- Settings and queries ---------------------------------------------------------------------------

// The group's own check first: a group without single contacts yet refuses what they would.
#define JORVAK_GROUP_SETTING(setter)                               \
  double SingleContactGroup::setter(double value) {                \
    const double kept = Link::setter(value);                       \
    each([value](SingleContact &sc) { sc.setter(value); });        \
    return kept;                                                   \
  }
JORVAK_GROUP_SETTING(setGeneralizedRelativePositionTolerance)
JORVAK_GROUP_SETTING(setGeneralizedRelativeVelocityTolerance)
JORVAK_GROUP_SETTING(setGeneralizedRelativeAccelerationTolerance)
JORVAK_GROUP_SETTING(setGeneralizedForceTolerance)
JORVAK_GROUP_SETTING(setGeneralizedImpulseTolerance)
JORVAK_GROUP_SETTING(setrMax)
#undef JORVAK_GROUP_SETTING

bool SingleContactGroup::isActive() const {
  // The walk is not const; asking each single contact whether it is active changes nothing.
  bool active = false;
  // The remaining contacts are not asked once an active one is found.
  const_cast<SingleContactGroup *>(this)->each([&active](SingleContact &sc) { active = active || sc.isActive(); });
  return active;
}

bool SingleContactGroup::gActiveChanged() {
  bool changed = false;
  // Unlike in isActive, the call comes first, so a contact that keeps a record while answering is
  // not passed over because of an earlier yes. detectImpact does the same.
  each([&changed](SingleContact &sc) { changed = sc.gActiveChanged() || changed; });
  return changed;
}

bool SingleContactGroup::detectImpact() {
  bool impact = false;
  each([&impact](SingleContact &sc) { impact = sc.detectImpact() || impact; });
  return impact;
}

} // namespace Jorvak
