#include "kernel/links/frictional_contact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/links/step_gap_path.h"

using namespace talvix;

namespace Jorvak {

FrictionalContact::FrictionalContact(const std::string &name) : ContourLink(name) {}

FrictionalContact::~FrictionalContact() = default;

int FrictionalContact::nN() const { return fcl && fcl->isSetValued() ? 1 : 0; }
int FrictionalContact::rT() const { return fdf && fdf->isSetValued() ? 1 : 0; }
bool FrictionalContact::isSetValued() const { return nN() || rT(); }
bool FrictionalContact::isSingleValued() const { return !nN(); }

bool FrictionalContact::gActiveChanged() {
  const bool changed = state.changedSinceSnapshot();
  state.snapshot();
  return changed;
}

void FrictionalContact::resetUpToDate() {
  ContourLink::resetUpToDate();
  updlaN = updlaT = true;
}

void FrictionalContact::clearRunScopedState() {
  ContourLink::clearRunScopedState();
  startRunClosed(startsSticking);
  turnWithinStepSaid = unresolvedGrazeSaid = passedWithinStepSaid = false;
  slipBraking = stickSpeedAccepted = driftBand = 0;
  stopValueBehind = rootOfGapOffBand = false;
  accepted = NormalMotion();
  rateWhereOpened = std::numeric_limits<double>::quiet_NaN();
  pathStart = PathStart();
}

double FrictionalContact::heldFriction() const {
  return laT.size() == tangentialDirections() ? ContactRows::norm(laT) : 0;
}

double FrictionalContact::frictionNormalForce(bool impacts) const {
  if (nN()) return impacts ? LaN(0) : laN(0);
  return impacts ? generalizedNormalForce * getStepSize() : generalizedNormalForce;
}

Vec FrictionalContact::projectFriction() {
  const double h = dynamicSystemSolver->getConstraintVelocityScale(), r = rFactor(nN());
  const double slip = dynamicSystemSolver->slipSpeed(gddT);
  if (h > 0) return fdf->project(laT, h * gddT, frictionNormalForce(false), r / h, slip);
  return fdf->project(laT, gddT, frictionNormalForce(false), r, slip);
}

Mat FrictionalContact::frictionDerivative() {
  const double h = dynamicSystemSolver->getConstraintVelocityScale(), r = rFactor(nN());
  const double slip = dynamicSystemSolver->slipSpeed(gddT);
  if (h <= 0) return fdf->diff(laT, gddT, frictionNormalForce(false), r, slip);
  Mat D = fdf->diff(laT, h * gddT, frictionNormalForce(false), r / h, slip);
  // The columns by the tangential rows (those between the nF by the force and the last, by the
  // normal force): by the velocity handed to the law, h times the rows'.
  const int nF = (D.cols() - 1) / 2;
  for (int a = 0; a < D.rows(); ++a)
    for (int b = nF; b < 2 * nF; ++b) D(a, b) *= h;
  return D;
}

bool FrictionalContact::frictionLawMet(const Vec &tangential) {
  const double h = dynamicSystemSolver->getConstraintVelocityScale();
  const double slip = dynamicSystemSolver->slipSpeed(tangential);
  if (h > 0) return fdf->isFulfilled(laT, h * tangential, frictionNormalForce(false), laTol, h * gddTol, slip);
  return fdf->isFulfilled(laT, tangential, frictionNormalForce(false), laTol, gddTol, slip);
}

void FrictionalContact::refreshSolverData(bool impacts) { ContactRows::refresh(*dynamicSystemSolver, impacts); }

// ---- Sizes ------------------------------------------------------------------------------

void FrictionalContact::calcgSize(int j) {
  gSize = 0;
  const int A = state.closed(), AN = state.closedOnVelocity();
  if (j == 0) gSize = nN();
  else if (j == 1) gSize = nN() * state.closedForImpactProjection();
  else if (j == 2) gSize = nN() * A * AN;
  else throwError("Internal error");
}

// The normal entry and `tangential` entries on the levels 0 to 3; -1 on any other level.
int FrictionalContact::entriesOnLevel(int j, int tangential) const {
  const int A = state.closed(), AN = state.closedOnVelocity(), AT = state.sticks();
  switch (j) {
    case 0: return nN() + tangential;
    case 1: return (nN() + tangential) * A;
    case 2: return (nN() + tangential) * A * AN;
    case 3: return (nN() + tangential * AT) * A * AN;
    default: return -1;
  }
}

void FrictionalContact::calcgdSize(int j) {
  gdSize = 0;
  const int n = entriesOnLevel(j, nT());
  if (n < 0) throwError("Internal error");
  gdSize = n;
}

void FrictionalContact::calclaSize(int j) {
  laSize = 0;
  const int A = state.closed(), AN = state.closedOnVelocity();
  int n = 0;
  if (j == 4) n = nN() * state.closedForImpactProjection();
  else if (j == 5) n = nN() * A * AN;
  else {
    n = entriesOnLevel(j, nT());
    if (n < 0) throwError("Internal error");
  }
  laSize = n;
}

void FrictionalContact::calccorrSize(int j) {
  corrSize = 0;
  const int A = state.closed(), AN = state.closedOnVelocity(), AT = state.sticks();
  if (j == 1) corrSize = nN() * state.closedForImpactProjection();
  else if (j == 2) corrSize = nN() * A * AN;
  else if (j == 4) corrSize = (nN() + nT() * AT) * A * AN;
  else throwError("Internal error");
}

// No factors on another level.
void FrictionalContact::calcrFactorSize(int j) { rFactorSize = std::max(0, entriesOnLevel(j, rT())); }

void FrictionalContact::calcsvSize() { svSize = nN() + rT(); }

void FrictionalContact::calcLinkStatusSize() {
  LinkStatusSize = 1;
  LinkStatus <<= VecInt(1);
}

void FrictionalContact::calcLinkStatusRegSize() {
  LinkStatusRegSize = 1;
  LinkStatusReg <<= VecInt(1);
}

// ---- Views ------------------------------------------------------------------------------

void FrictionalContact::updatelaRef(Vec &ref) {
  ContourLink::updatelaRef(ref);
  ContactRows::bindNormalAndTangential(la, laSize, nN(), rT() != 0, laN, laT);
}

void FrictionalContact::updateLaRef(Vec &ref) {
  ContourLink::updateLaRef(ref);
  ContactRows::bindNormalAndTangential(La, laSize, nN(), rT() != 0, LaN, LaT);
}

void FrictionalContact::updategdRef(Vec &ref) {
  ContourLink::updategdRef(ref);
  ContactRows::bindNormalAndTangential(gd, gdSize, nN(), rT() != 0, gdN, gdT);
}

// ---- Lazy accessors of the solver's results ----------------------------------------------

const Vec &FrictionalContact::evallaN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laN;
}
const Vec &FrictionalContact::evallaT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laT;
}
const Vec &FrictionalContact::evalgddN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddN;
}
const Vec &FrictionalContact::evalgddT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddT;
}
const Vec &FrictionalContact::evalLaN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaN;
}
const Vec &FrictionalContact::evalLaT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaT;
}
const Vec &FrictionalContact::evalgdnN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnN;
}
const Vec &FrictionalContact::evalgdnT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnT;
}

// ---- Gaps -----------------------------------------------------------------------------------

// A closed contact beyond its contour's reach has no gap between its frames, which stand where
// the kinematics last placed them: a projection must not pull the body back by the gap 1
// written there. Held at 0 until the event it gives opens it (updateStopVector).
void FrictionalContact::updateg() {
  if (updrrel) updateGeneralizedPositions();
  const bool noGap = state.closed() && isBeyondReach();
  for (int i = 0; i < gSize; ++i) g(i) = noGap ? 0 : rrel(i);
}

void FrictionalContact::updategd() {
  if (updvrel) updateGeneralizedVelocities();
  const int s = 1 - nN();
  for (int i = 0; i < gdSize; ++i) gd(i) = vrel(s + i);
}

// ---- Stop vector, roots, corrections, status ------------------------------------------------

// An open contact's value is its gap (counted from where an impact left it, see ContactState),
// behind its contour the depth there (depthBehind), its rate the normal relative velocity. A
// closed one's changes sign where its normal force
// would pull: while pressed it is -G·laN - gddTol, the relative acceleration its force holds off
// (G the row's diagonal of the Delassus matrix), which follows the force down to -gddTol where it
// lets go; from there on the solver gives laN = 0 and the acceleration gddN away from the contour,
// and the value is gddN - gddTol. Both parts come from one solve and meet where the force reaches
// 0: a force that fades inside a step shows in the values at the step's ends. A sticking
// contact's tangential value follows its friction reserve the same way (stickingStopValue). The
// solve gives no rate of them (left unknown); the integrator walks a long step over the normal
// one (stopValueFollowsTime), so that a force that turns and comes back within it is seen. A slipping contact's value is its slip velocity
// along the slip's direction, its rate the relative acceleration along it (slidingStopRate).
void FrictionalContact::updateStopVector() {
  if (state.closed() != state.closedOnVelocity()) throwError("Internal error");
  const int k = nN();
  if (!state.closed()) {
    if (updrrel) updateGeneralizedPositions();
    const double behind = depthBehind();
    stopValueBehind = !std::isnan(behind);
    sv(0) = (stopValueBehind ? behind : rrel(0)) - state.gapLeftBelowZero();
    if (updvrel) updateGeneralizedVelocities();
    svRate(0) = openGapRate();
    // One let go at rest leaves from the gap 0 at the speed 0, its acceleration taking it off:
    // while it rises and is off by less than gTol its value is (g + gTol) / 2, above zero where
    // it let go, so that the code's error of a gap that grows from 0 at second order is not
    // taken for a touch. From gTol on, or as soon as it comes back towards its contour faster
    // than the velocity tolerance (a hop lower than gTol), the value is the gap: it returns
    // where it meets its contour, whatever gTol. A come-back that its own acceleration, away
    // from the contour, turns back within half the gap tolerance is the code's error of the
    // let-go's rate, no return.
    // A graze is leaving too, and its approach until its gap turns is no return; its value is
    // g + gTol / 2, zero at the depth a graze may reach: one that its acceleration does not
    // turn back there (the acceleration fell) meets its contour there.
    // The value reads the state it is taken at; what it left behind changes at accepted states
    // only (settleGraze): a look ahead to a step's end past gTol must not turn the let-go's
    // value into its gap for the search inside the step, where that gap is the code's error
    // about 0 (a touch found there would be taken for a graze).
    if (state.isLeaving() && sv(0) < gTol) {
      if (state.isGrazing())
        sv(0) += gTol / 2;
      else if (!returnsToItsContour(sv(0), svRate(0))) {
        sv(0) = (sv(0) + gTol) / 2;
        svRate(0) /= 2;
      }
    }
    if (rT()) {
      sv(k) = 1;
      svRate(k) = 0;
    }
  } else {
    stopValueBehind = false;
    if (updrrel) updateGeneralizedPositions();
    if (k) {
      // Beyond its contour's reach a closed contact opens whatever its force: its value is the
      // gap written there, above zero. So does one whose base jumped (normalJump).
      const double jump = isBeyondReach() ? 0 : normalJump();
      sv(0) = isBeyondReach() ? rrel(0) : jump > 0 ? jump : pressedStopValue();
      svRate(0) = std::numeric_limits<double>::quiet_NaN();
    }
    if (rT()) {
      if (state.sticksAtLimit()) {
        // At its limit it slips from rest; it changes where it is faster than a stick holds.
        slipBraking = frictionLimitBraking();
        sv(k) = tangentialSpeed() - speedStickingHolds();
        svRate(k) = std::numeric_limits<double>::quiet_NaN();
      } else if (state.sticks()) {
        // The acceleration first: its solve brings laT up to date.
        const double a = ContactRows::norm(evalgddT());
        double G = 0;
        for (int i = 0; i < nT(); ++i) G = std::max(G, ContactRows::diagonal(*dynamicSystemSolver, laInd + k + i));
        const double reserve = fdf->stickingLimit(frictionNormalForce(false)) - ContactRows::norm(laT);
        slipBraking = frictionLimitBraking();
        // A sticking contact whose relative velocity left the velocity tolerance (its base
        // jumped: a belt stopped or started at once) slips whatever its reserve: its value is
        // that speed, above zero.
        const double slip = stickingSlipSpeed();
        sv(k) = slip > 0 ? slip : stickingStopValue(a, G, reserve);
        svRate(k) = std::numeric_limits<double>::quiet_NaN();
      } else {
        slipBraking = frictionLimitBraking();
        // A slip started from rest keeps the direction its stick held until its velocity turns
        // away from it (see ContactState::startSlipFromRest); it stops where its velocity along
        // that direction comes back to zero.
        sv(k) = slidingStopValue();
        svRate(k) = slidingStopRate();
      }
    }
  }
}

std::string FrictionalContact::changeOnlyAnEventFollows() {
  std::string what;
  bool struck = false;
  if (normalJump(&struck) > 0 && (struck ? approachesAtOnce() : leftByItsBase()))
    what = struck ? "its base struck it (its gap fell below its tolerance at once, approaching)"
                  : "its base left it (its gap rose above its tolerance at once)";
  else if (stickingSlipSpeed() > 0)
    what = "its base jumped under it (its sticking relative velocity left its tolerance at once)";
  noteNormalMotion();
  noteStickSpeed();
  return what;
}

double FrictionalContact::tangentialSpeed() {
  if (updvrel) updateGeneralizedVelocities();
  double square = 0;
  for (int i = 0; i < tangentialDirections(); ++i) square += vrel(1 + i) * vrel(1 + i);
  return std::sqrt(square);
}

double FrictionalContact::stickingSlipSpeed() {
  if (!rT() || !state.closed() || !state.sticks()) return 0;
  const double speed = tangentialSpeed();
  return speed > std::max(speedStickingHolds(), 2 * stickSpeedAccepted) ? speed : 0;
}

void FrictionalContact::noteStickSpeed() {
  stickSpeedAccepted = rT() && state.closed() && state.sticks() ? tangentialSpeed() : 0;
}

double FrictionalContact::gapBand() const { return std::max({gTol, 2 * std::fabs(accepted.gap), 2 * driftBand}); }

bool FrictionalContact::approachesAtOnce() {
  if (updvrel) updateGeneralizedVelocities();
  return -vrel(0) > std::max(gdTol, 2 * std::fabs(accepted.velocity));
}

double FrictionalContact::normalJump(bool *approaching) {
  if (approaching) *approaching = false;
  if (!nN() || !state.closed()) return 0;
  if (updrrel) updateGeneralizedPositions();
  const double gap = rrel(0);
  if (gap > gapBand()) return fcl->isClosed(gap, gTol) ? 0 : gap;
  if (!(gap < -gapBand())) return 0;
  if (approaching) *approaching = true;
  return -gap;
}

bool FrictionalContact::leftByItsBase() {
  if (!(normalJump() > 0) || !(rrel(0) > 0)) return false;
  if (updvrel) updateGeneralizedVelocities();
  const double v = vrel(0);
  return rrel(0) > 2 * gapBand() || (v > std::max(gdTol, 2 * std::fabs(accepted.velocity)) && !fcl->isClosed(v, gdTol));
}

void FrictionalContact::noteNormalMotion() {
  accepted = {};
  if (!nN() || !state.closed()) return;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  accepted = {rrel(0), vrel(0)};
}

double FrictionalContact::frictionLimitBraking() const {
  if (!nN()) return 0;
  return fdf->stickingLimit(std::max(frictionNormalForce(false), 0.0)) * ContactRows::diagonal(*dynamicSystemSolver, laInd);
}

double FrictionalContact::pressedStopValue() {
  const double a = evalgddN()(0), force = laN.size() ? laN(0) : 0;
  const double heldOff = ContactRows::diagonal(*dynamicSystemSolver, laInd) * std::max(force, 0.0);
  return std::max(a, 0.0) - heldOff - gddTol;
}

bool FrictionalContact::wouldOpen() {
  if (!nN() || !state.closed()) return false;
  if (updrrel) updateGeneralizedPositions();
  if (isBeyondReach()) return true;
  const double force = laN.size() ? laN(0) : 0;
  if (!(force < 0)) return false;
  // A scheme's own solve may leave G unformed.
  dynamicSystemSolver->evalGs();
  return ContactRows::diagonal(*dynamicSystemSolver, laInd) * force < -gddTol;
}

void FrictionalContact::checkActiveAtEvent(int j) {
  switch (j) {
    case 5:
      // The impact's position projection is over.
      state.takeBackSetAside();
      if (state.closed() && state.closedOnVelocity()) {
        if (state.sticks() && !state.sticksOnAcceleration()) state.slip();
        if (!state.closedOnAcceleration()) state.open();
      } else if (state.closed()) {
        // Left by an impact, separating, where it touched.
        if (updrrel) updateGeneralizedPositions();
        state.leave(nN() ? rrel(0) : 0, dynamicSystemSolver->getProjectionTolerance());
      }
      // The next step starts from the state the event left: a jump is told from there.
      noteNormalMotion();
      break;
    case 6:
      // A touch that only grazes passes on grazing; no impact closes it. Its gap's acceleration
      // comes from the system's motion as the impact found it, solved once before any link
      // changes (DynamicSystemSolver::shift).
      if (!state.passGrazingAtImpact(state.root() == 3 && onlyGrazes())) {
        if (state.root() == 3 || closesWithTheImpact())
          state.close();
        else if (fdf && state.closedOnVelocity() && !state.sticks())
          state.stick();
      }
      // a contact without friction keeps its tangential flags at 0
      if (!fdf) state.slip();
      break;
    case 7:
      if (state.root() == 2) state.stick();
      break;
    default:
      throwError("Internal error");
  }
}

// An open contact that another contact's impact finds closed within the gap tolerance and
// closing so fast that it would touch within the time the system takes for one (the window
// of shifts at one time) takes part in that impact: the corners of a box landing flat touch
// at one time up to rounding, and impacts taken one corner after the other would tip it. A
// contact that would touch only later has an impact of its own.
bool FrictionalContact::closesWithTheImpact() {
  if (state.closed() || !nN()) return false;
  if (updrrel) updateGeneralizedPositions();
  const double g = rrel(0);
  if (!fcl->isClosed(g, gTol)) return false;
  if (updvrel) updateGeneralizedVelocities();
  const double closing = -vrel(0);
  return closing > gdTol && g <= closing * DynamicSystemSolver::shiftWindow(dynamicSystemSolver->getTime());
}

bool FrictionalContact::onlyGrazes() {
  if (state.closed() || !nN()) return false;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  return turnsBackWithinHalfItsTolerance(rrel(0), std::max(-openGapRate(), 0.0));
}

bool FrictionalContact::turnsBackWithinHalfItsTolerance(double g, double approach) {
  const double a = openGapAcceleration();
  return a > gddTol && approach * approach <= 2 * a * (g + gTol / 2);
}

bool FrictionalContact::returnsToItsContour(double g, double rate) {
  return rate < -gdTol && !turnsBackWithinHalfItsTolerance(g, -rate);
}

void FrictionalContact::settleGraze() {
  if (!state.isLeaving()) return;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  if (state.isGrazing()) {
    if (!(openGapRate() < 0)) state.passedLowest();
  } else if (returnsToItsContour(rrel(0), openGapRate()))
    state.movedOff();
  if (!(rrel(0) < gTol)) state.movedOff();
}

bool FrictionalContact::staysClosedAfterImpact(double normalVelocityAfter) const {
  if (fcl->isClosed(normalVelocityAfter, gdTol)) return true;
  return state.root() == 3 && gdN.size() && !(gdN.e(0) < 0);
}

void FrictionalContact::checkRoot() {
  const int k = nN();
  const bool normalRoot = k && jsv(0);
  const bool gapBelowZero = normalRoot && sv(0) < 0 && !stopValueBehind;
  const int rootCode = state.markRoot(normalRoot, gapBelowZero, rT() && jsv(k));
  // A closed contact whose base jumped against it takes an impact, as an open one that touches.
  // One whose gap only drifted off the band widens the band to that drift: the code's accuracy
  // shows there, and an event at each step's drift would hold the run back.
  bool struck = false;
  rootOfGapOffBand = false;
  if (rootCode == 1 && normalRoot) {
    const double jump = normalJump(&struck);
    rootOfGapOffBand = jump > 0;
    if (jump > 0 && !(struck ? approachesAtOnce() : leftByItsBase())) driftBand = std::max(driftBand, jump);
  }
  dynamicSystemSolver->setRootID(std::max(dynamicSystemSolver->getRootID(), struck ? 3 : rootCode));
}

void FrictionalContact::updatecorr(int j) {
  if (j == 1) {
    // A contact that an impact leaves separating leaves from where it touched, at the velocity
    // its impact law gives: held at the gap 0, not lifted off (a lift would add to each bounce).
    if (nN() && state.closedForImpactProjection()) corr(0) = 0;
  } else if (j == 2) {
    // A contact that lets go (its force would pull) leaves from where it touches, with the motion
    // its dynamics give it, not lifted off. One held by a projection that pushed it into its
    // contour is held at gCorr: it may be closing, and its impact must be seen from above.
    if (nN() && state.closed() && state.closedOnVelocity()) corr(0) = state.isHeld() ? gCorr : 0;
  } else if (j == 4) {
    if (state.closed() && state.closedOnVelocity()) {
      const int k = nN();
      // A contact that lets go leaves at rest; its acceleration takes it off.
      if (k) corr(0) = 0;
      if (rT() && state.sticks()) {
        // A contact that starts to slip is given the slip velocity gdCorr along its tangential
        // relative acceleration as a whole: signs taken per direction would seed a slip across
        // a direction whose acceleration is only round-off, flipping at every event. Below the
        // sticking tolerance the acceleration has no direction, and there is no slip to seed.
        // Contacts seeded together (seedScale) take one scale, the largest of their
        // accelerations: the seeds stay the accelerations' rigid motion.
        const double a = slipOnsetAcceleration(), scale = seedScale > 0 ? seedScale : a;
        // An onset acceleration below sqrt(eps) of the friction's braking has the rounding's
        // direction: the seed goes against the friction the stick held at its reach instead.
        const double held = heldFriction();
        const bool alongHeld =
            a > 0 && held > 0 && scale < std::sqrt(std::numeric_limits<double>::epsilon()) * frictionLimitBraking();
        for (int i = 0; i < tangentialDirections(); ++i)
          corr(k + i) = alongHeld ? -gdCorr * laT(i) / held : a > 0 ? gdCorr * (gddT(i) / scale) : 0;
      }
    }
  } else
    throwError("Internal error");
}

double FrictionalContact::slipOnsetAcceleration() const {
  if (!rT() || !state.closed() || !state.closedOnVelocity() || !state.sticks() || state.sticksOnAcceleration())
    return 0;
  const double a = gddT.size() == 1 ? std::fabs(gddT(0)) : ContactRows::norm(gddT);
  return a > 0 && !fdf->isSticking(gddT, gddTol) ? a : 0;
}

// Held as a contact about to open: on position level (j = 1) closed with its normal
// velocity free, at the gap 0 as the contacts an impact closes; on velocity level (j = 2)
// with its normal acceleration free, at the correction value gCorr (see updatecorr).
bool FrictionalContact::holdIfPenetrated(int j) {
  // A graze is in by less than its tolerance, and where it grazes the contact's row may depend
  // on the others' (a piston at its dead centre): left where it is.
  if (!nN() || state.isHeld() || state.isGrazing() || state.isOpenForStep()) return false;
  const bool projected = j == 1 ? state.closedForImpactProjection() != 0 : state.closed() && state.closedOnVelocity();
  if (projected) return false;
  if (updrrel) updateGeneralizedPositions();
  if (!(rrel(0) < 0)) return false;
  // One an impact leaves separating (closed on position level only) lies at its contour where
  // the event found it or the projection after the impact held it: below it by no more than a
  // projection's tolerance it leaves from there, where it can tell its acceleration off its
  // contour (so that a hop too short for events keeps it closed, see settleLeavingAfterImpact).
  // Held at gCorr, every contact an impact lets go is lifted, and a box landing corner after
  // corner gains the lift's energy at each landing; only that lift ends such a hop for a
  // contact that cannot tell it.
  if (j == 2 && state.closed() && tellsOpenGapAcceleration() &&
      -rrel(0) <= dynamicSystemSolver->getProjectionTolerance())
    return false;
  return state.hold(j == 2);
}

void FrictionalContact::releaseHold() { state.release(); }

bool FrictionalContact::settleLeavingAfterImpact() {
  const bool kept = keepLowHopClosed();
  state.setAsideIfSeparating();
  return kept;
}

bool FrictionalContact::openForStepWhereJustClosed(bool watchOpened) {
  const bool opened = state.openForStepIfJustClosed(nN() != 0, fdf && fdf->isSetValued(), watchOpened);
  if (state.closed()) {
    rateWhereOpened = std::numeric_limits<double>::quiet_NaN();
  } else if (nN() && !state.isOpenForStep() && std::isnan(rateWhereOpened)) {
    if (updvrel) updateGeneralizedVelocities();
    rateWhereOpened = openGapRate();
  }
  return opened;
}

void FrictionalContact::unresolvedGrazeAt(double before, double after) {
  const double h = dynamicSystemSolver->getStepSize();
  if (unresolvedGrazeSaid || std::isnan(rateWhereOpened) || !(before < 0 && after > before && h > 0)) return;
  const double reach = before * before / (2 * ((after - before) / h));
  // The path the velocities give overshoots the contour by about reach - ahead, known to the
  // step's travel at the meet.
  const double ahead = h / 2 * (before - rateWhereOpened);
  if (!(ahead > gTol / 2 && reach < ahead - before * h)) return;
  unresolvedGrazeSaid = true;
  warnAtContactsLine("The contact meets its contour at t = " + admissibleText(getTime()) + " s approaching at " +
                     admissibleText(-before) + " m/s, where its approach would turn " + admissibleText(reach) +
                     " m beyond the contour: the fixed step cannot resolve this graze, its positions, moved with "
                     "the step's start velocities, ran ahead along the approach by " + admissibleText(ahead) +
                     " m, so whether the contour is reached at all is not known and the impact takes the whole "
                     "approach. Take a smaller stepSize, or ThetaTimeSteppingIntegrator, whose positions follow "
                     "the mean velocity of the step.");
}

bool FrictionalContact::watchTurnWithinStep() {
  if (!nN() || state.closed() || state.isOpenForStep() || state.isWatchedForStep()) return false;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  // A path that slows on its way covers less than the step's travel at its start rate.
  const double rate = openGapRate(), travel = -rate * dynamicSystemSolver->getStepSize();
  if (!(rate < 0 && rrel(0) < travel)) return false;
  state.watchTurnWhileOpen();
  return state.watchesTurn();
}

bool FrictionalContact::watchWhereJustOpened() {
  bool closedAtStart = false;
  if (nN() && !state.closed()) {
    if (updrrel) updateGeneralizedPositions();
    if (updvrel) updateGeneralizedVelocities();
    // The sub-step moved the positions at its start velocities: its gap at the start lies that
    // travel back (the sub-steps of other paths, which the system ran since, tell nothing of it).
    closedAtStart = fcl->isClosed(rrel(0) - openGapRate() * dynamicSystemSolver->getStepSize(), gTol);
  }
  return state.watchIfOpenedInSubStep(closedAtStart);
}

bool FrictionalContact::closeWhereHeadingBackIn(double h) {
  if (!state.isWatchedForStep()) return false;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  if (!(rrel(0) + openGapRate() * h <= gTol)) return false;
  state.closeAgainForStep(fdf && fdf->isSetValued());
  return true;
}

// The path through the step from the gap g0 and rate r0 at its start to the rate r1 at its end,
// at the constant acceleration of that change, turns at its lowest gap g0 - r0²·h / (2·(r1 - r0)).
// The rates are those of the scheme's own velocity update, whose constraints hold at the step's
// start positions, not of the exact motion: they may be off by the gap's change of rate over the
// step, which moves that estimate by up to the depth the change makes over the step,
// (r1 - r0)·h, and its ends' positions by as much. Where the lowest gap lies within that depth of
// the contour, the step tells neither an impact nor a graze.
void FrictionalContact::sayTurnWithinStep() {
  const double g0 = state.stepGapNoted(), r0 = state.stepGapRateNoted(), r1 = openGapRate(),
               h = dynamicSystemSolver->getStepSize();
  if (turnWithinStepSaid || !(r0 < 0 && r1 > 0 && h > 0)) return;
  const double depth = (r1 - r0) * h, lowest = g0 - r0 * r0 * h / (2 * (r1 - r0));
  if (!(std::fabs(lowest) < depth)) return;
  turnWithinStepSaid = true;
  std::ostringstream text;
  text.precision(3);
  text << "The time step decides this contact's state at the step's start: at t = " << dynamicSystemSolver->getTime()
       << " s its approach turned within one step at a lowest gap of about " << lowest
       << " m, within the depth the step's own change of rate makes (" << depth
       << " m) of its contour, so the step can tell neither an impact nor a graze there. Set a smaller stepSize "
          "(the depth falls with its square) or integrate the model with a code that finds events (such as DOPRI5, "
          "RADAU5 or LSODE).";
  warnAtContactsLine(text.str());
}

void FrictionalContact::warnAtContactsLine(const std::string &text) {
  // A point of a contact was made by its contact, not read: its line is the contact's.
  readAncestor()->warnAtElement(text);
}

void FrictionalContact::noteGrazingGap(bool atStepEnd) {
  if (!state.isOpenForStep() && !state.watchesTurn()) return;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  state.noteStepGap(rrel(0), openGapRate(), atStepEnd);
}

// A contour met near the turn of the approach (a piston at its dead centre) is reached between
// the step's positions: the gap turns from approaching at the step's start to leaving at its
// end. Its path in between is taken at the constant acceleration of that change; its lowest
// point lies before the step's end positions by the end's rate over that acceleration. A gap
// taken at the step's start (a scheme that decides there) is the step's own.
double FrictionalContact::lowestGapOfStep() const {
  const double gap = state.stepGapNoted(), before = state.stepGapRateNoted(), after = openGapRate(),
               h = dynamicSystemSolver->getStepSize();
  if (!state.stepGapNotedAtStepEnd() || !(before < 0 && after > 0 && h > 0)) return gap;
  return gap - after * after / (2 * ((after - before) / h));
}

bool FrictionalContact::closeWhereNotGrazing() {
  if (state.isWatchedForStep()) {
    // Opened on the step's start positions: closed again where the step's end positions are in.
    if (updrrel) updateGeneralizedPositions();
    if (!(rrel(0) < -gTol / 2)) return false;
    state.closeForStep(fdf && fdf->isSetValued());
    return true;
  }
  if (!state.isOpenForStep() && !state.watchesTurn()) return false;
  if (updvrel) updateGeneralizedVelocities();
  if (!state.stepGapNotedAtStepEnd()) sayTurnWithinStep();
  if (!state.isOpenForStep()) return false;
  // Open where its path through the step, from the positions the drift projection left, does
  // not close it, or dips into the contour by less than half the gap tolerance and leaves it.
  const double g = lowestGapOfStep();
  if (!fcl->isClosed(g, gTol) || (g >= -gTol / 2 && openGapRate() >= 0)) return false;
  if (state.stepGapNotedAtStepEnd()) unresolvedGrazeAt(state.stepGapRateNoted(), openGapRate());
  state.closeForStep(fdf && fdf->isSetValued());
  rateWhereOpened = std::numeric_limits<double>::quiet_NaN();
  return true;
}

void FrictionalContact::notePathStart() {
  pathStart = PathStart();
  if (!nN() || state.closed()) return;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  pathStart = {rrel(0), openGapRate()};
}

double FrictionalContact::contourMetWithinStep(bool saySo) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (!nN() || state.closed() || std::isnan(pathStart.gap)) return none;
  if (updrrel) updateGeneralizedPositions();
  if (updvrel) updateGeneralizedVelocities();
  const double h = dynamicSystemSolver->getStepSize();
  const StepGapPath path{pathStart.gap, pathStart.rate, rrel(0), openGapRate(), h};
  const StepGapPath::Meet meet = path.meetBelow(gTol / 2);
  if (std::isnan(meet.fraction)) return none;
  if (saySo && !passedWithinStepSaid) {
    passedWithinStepSaid = true;
    warnAtContactsLine("The contact passed through its contour within a step ending at t = " +
                       admissibleText(getTime()) + " s, about " + admissibleText(-meet.lowest) +
                       " m deep, where the half-explicit step could not meet it: its gap is open at both ends "
                       "of the step. Take a smaller stepSize.");
  }
  return meet.fraction;
}

void FrictionalContact::updateLinkStatus() {
  if (!state.closed())
    LinkStatus(0) = 1;
  else if (!ftil)
    LinkStatus(0) = 2;
  else {
    const Vec &LaTv = evalLaT();
    const Vec &gdnTv = evalgdnT();
    // Friction impulses are unknowns only while the contact sticks: without them it slips.
    const int nF = tangentialDirections();
    if (LaTv.size() < nF || gdT.size() < nF)
      LinkStatus(0) = 4;
    else
      LinkStatus(0) = ftil->isSticking(LaTv, gdnTv, gdT, frictionNormalForce(true), LaTol, gdTol) ? 3 : 4;
  }
}

void FrictionalContact::updateLinkStatusReg() { LinkStatusReg(0) = state.closed() ? 2 : 1; }

void FrictionalContact::SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
  if (state.closed())
    ++*sizeActive;
  else
    ++*sizeInActive;
}

void FrictionalContact::LinearImpactEstimation(double, Vec &gInActive, Vec &gdInActive, int *IndInActive, Vec &gAct,
                                               int *IndActive) {
  if (updrrel) updateGeneralizedPositions();
  if (state.closed()) {
    gAct(*IndActive) = rrel(0);
    ++*IndActive;
  } else {
    gdInActive(*IndInActive) = normalVelocity();
    gInActive(*IndInActive) = rrel(0);
    ++*IndInActive;
  }
}

} // namespace Jorvak
