#include "kernel/links/frictional_contact.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"

using namespace talvix;

namespace Jorvak {

FrictionalContact::FrictionalContact(const std::string &name) : ContourLink(name) {}

FrictionalContact::~FrictionalContact() = default;

int FrictionalContact::nN() const { return fcl && fcl->isSetValued() ? 1 : 0; }
int FrictionalContact::rT() const { return fdf && fdf->isSetValued() ? 1 : 0; }
bool FrictionalContact::isSetValued() const { return nN() || rT(); }
bool FrictionalContact::isSingleValued() const { return !nN(); }

bool FrictionalContact::gActiveChanged() {
  const bool changed = gActive != gActive0;
  gActive0 = gActive;
  return changed;
}

void FrictionalContact::resetUpToDate() {
  ContourLink::resetUpToDate();
  updlaN = updlaT = true;
}

double FrictionalContact::frictionNormalForce(bool impacts) const {
  if (nN()) return impacts ? LaN(0) : laN(0);
  return impacts ? generalizedNormalForce * getStepSize() : generalizedNormalForce;
}

void FrictionalContact::refreshSolverData(bool impacts) { ContactRows::refresh(*dynamicSystemSolver, impacts); }

// ---- Sizes ------------------------------------------------------------------------------

void FrictionalContact::calcgSize(int j) {
  gSize = 0;
  const int A = gActive, AN = gdActive[0];
  if (j == 0) gSize = nN();
  else if (j == 1) gSize = nN() * A;
  else if (j == 2) gSize = nN() * A * AN;
  else throwError("Internal error");
}

// The normal entry and `tangential` entries on the levels 0 to 3; -1 on any other level.
int FrictionalContact::entriesOnLevel(int j, int tangential) const {
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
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
  const int A = gActive, AN = gdActive[0];
  int n = 0;
  if (j == 4) n = nN() * A;
  else if (j == 5) n = nN() * A * AN;
  else {
    n = entriesOnLevel(j, nT());
    if (n < 0) throwError("Internal error");
  }
  laSize = n;
}

void FrictionalContact::calccorrSize(int j) {
  corrSize = 0;
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
  if (j == 1) corrSize = nN() * A;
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

void FrictionalContact::updateg() {
  if (updrrel) updateGeneralizedPositions();
  for (int i = 0; i < gSize; ++i) g(i) = rrel(i);
}

void FrictionalContact::updategd() {
  if (updvrel) updateGeneralizedVelocities();
  const int s = 1 - nN();
  for (int i = 0; i < gdSize; ++i) gd(i) = vrel(s + i);
}

// ---- Stop vector, roots, corrections, status ------------------------------------------------

void FrictionalContact::updateStopVector() {
  if (gActive != gdActive[0]) throwError("Internal error");
  const int k = nN();
  if (!gActive) {
    if (updrrel) updateGeneralizedPositions();
    sv(0) = rrel(0);
    if (rT()) sv(k) = 1;
  } else {
    if (k) sv(0) = accelerationStopValue(evalgddN()(0));
    if (rT()) sv(k) = gdActive[1] ? accelerationStopValue(ContactRows::norm(evalgddT())) : slidingStopValue();
  }
}

void FrictionalContact::checkActiveAtEvent(int j) {
  switch (j) {
    case 5:
      closesWithoutRestitution = false;
      if (!gActive) break;
      if (gdActive[0]) {
        if (gdActive[1] && !gddActive[1]) gdActive[1] = 0;
        if (!gddActive[0]) gActive = gdActive[0] = gdActive[1] = 0;
      } else
        gActive = 0;
      break;
    case 6:
      if (rootCode == 3 || closesWithTheImpact()) {
        closeFlight();
        gActive = gdActive[0] = gdActive[1] = gddActive[0] = gddActive[1] = 1;
      }
      else if (fdf && gdActive[0] && !gdActive[1])
        gdActive[1] = gddActive[1] = 1;
      // a contact without friction keeps its tangential flags at 0
      if (!fdf) gdActive[1] = gddActive[1] = 0;
      break;
    case 7:
      if (rootCode == 2) gdActive[1] = gddActive[1] = 1;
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
  if (gActive || !nN()) return false;
  if (updrrel) updateGeneralizedPositions();
  const double g = rrel(0);
  if (!fcl->isClosed(g, gTol)) return false;
  if (updvrel) updateGeneralizedVelocities();
  const double closing = -vrel(0);
  return closing > gdTol && g <= closing * DynamicSystemSolver::shiftWindow(dynamicSystemSolver->getTime());
}

void FrictionalContact::checkRoot() {
  rootCode = 0;
  const int k = nN();
  if (k && jsv(0)) rootCode = gActive ? 1 : 3;
  if (rT() && jsv(k)) rootCode = gdActive[1] ? 1 : 2;
  dynamicSystemSolver->setRootID(std::max(dynamicSystemSolver->getRootID(), rootCode));
}

void FrictionalContact::updatecorr(int j) {
  if (j == 1) {
    if (nN() && gActive) corr(0) = gdActive[0] ? 0 : gCorr;
  } else if (j == 2) {
    if (nN() && gActive && gdActive[0]) corr(0) = gddActive[0] ? 0 : gCorr;
  } else if (j == 4) {
    if (gActive && gdActive[0]) {
      const int k = nN();
      if (k) corr(0) = gddActive[0] ? 0 : gdCorr;
      if (rT() && gdActive[1]) {
        // A contact that starts to slip is given the slip velocity gdCorr along its tangential
        // relative acceleration as a whole: signs taken per direction would seed a slip across
        // a direction whose acceleration is only round-off, flipping at every event. Below the
        // sticking tolerance the acceleration has no direction, and there is no slip to seed.
        const double a = gddT.size() == 1 ? std::fabs(gddT(0)) : ContactRows::norm(gddT);
        const bool seed = !gddActive[1] && a > 0 && !fdf->isSticking(gddT, gddTol);
        for (int i = 0; i < tangentialDirections(); ++i) corr(k + i) = seed ? gdCorr * (gddT(i) / a) : 0;
      }
    }
  } else
    throwError("Internal error");
}

// Held as a contact about to open: on position level (j = 1) closed with its normal
// velocity free, on velocity level (j = 2) with its normal acceleration free; both have the
// correction value gCorr as their target.
bool FrictionalContact::holdIfPenetrated(int j) {
  if (!nN() || held) return false;
  const bool projected = j == 1 ? gActive != 0 : gActive && gdActive[0];
  if (projected) return false;
  if (updrrel) updateGeneralizedPositions();
  if (!(rrel(0) < 0)) return false;
  heldFrom[0] = gActive;
  heldFrom[1] = gdActive[0];
  heldFrom[2] = gddActive[0];
  held = true;
  gActive = 1;
  gdActive[0] = j == 2 ? 1 : 0;
  gddActive[0] = 0;
  return true;
}

void FrictionalContact::releaseHold() {
  if (!held) return;
  gActive = heldFrom[0];
  gdActive[0] = heldFrom[1];
  gddActive[0] = heldFrom[2];
  held = false;
}

void FrictionalContact::updateLinkStatus() {
  if (!gActive)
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

void FrictionalContact::updateLinkStatusReg() { LinkStatusReg(0) = gActive ? 2 : 1; }

void FrictionalContact::SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
  if (gActive)
    ++*sizeActive;
  else
    ++*sizeInActive;
}

void FrictionalContact::LinearImpactEstimation(double, Vec &gInActive, Vec &gdInActive, int *IndInActive, Vec &gAct,
                                               int *IndActive) {
  if (updrrel) updateGeneralizedPositions();
  if (gActive) {
    gAct(*IndActive) = rrel(0);
    ++*IndActive;
  } else {
    gdInActive(*IndInActive) = normalVelocity();
    gInActive(*IndInActive) = rrel(0);
    ++*IndInActive;
  }
}

// ---- Closing after an impact -------------------------------------------------------------------

void FrictionalContact::beginFlightAfterImpact(double leavingVelocity) {
  flight.on = true;
  flight.start = dynamicSystemSolver->getTime();
  flight.leaving = leavingVelocity;
  flight.highest = gCorr;
}

void FrictionalContact::noteFlightGap() {
  if (!flight.on || gActive) return;
  if (updrrel) updateGeneralizedPositions();
  flight.highest = std::max(flight.highest, rrel(0));
}

void FrictionalContact::closeFlight() {
  closesWithoutRestitution = false;
  if (!flight.on) return;
  flight.on = false;
  // The highest gap of the flight: the largest one at its accepted states, and the apex of a
  // flight under a constant relative acceleration from the gap gCorr at the leaving velocity
  // to the gap 0 now (a flight within one step has no accepted state). Both stand for a bounce
  // that rises above the band.
  const double T = dynamicSystemSolver->getTime() - flight.start, v = flight.leaving;
  double apex = gCorr;
  if (T > 0 && v > 0) {
    const double a = 2 * (gCorr + v * T) / (T * T);
    apex += v * v / (2 * a);
  }
  closesWithoutRestitution = std::max(apex, flight.highest) <= 2 * gCorr + gTol;
}

} // namespace Jorvak
