/*
 * Applies friction to a one-dof coordinate, either as an explicit force or, for a set-valued law,
 * as a single sticking constraint solved by fixed-point steps. The set-valued case is steered by
 * gActive (engaged), gdActive (sticking on velocity level) and gddActive (sticking on acceleration
 * level), while gdDir keeps the slip direction. checkActive moves these flags, the size methods
 * turn them into zero or one entry, and the force update reads them to choose between constraint
 * force, sliding force and zero. Events pass from updateStopVector to checkRoot, which sets the
 * rootID that stages 7 and 8 of checkActive read.
 */
#include "kernel/links/generalized_friction.h"

#include <cmath>
#include <sstream>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedFriction)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedClutch)

GeneralizedFriction::GeneralizedFriction(const std::string &name) : DualRigidBodyLink(name) {}

// Both laws and both functions are owned here, including engagementFunc, although its setter
// belongs to the clutch.
GeneralizedFriction::~GeneralizedFriction() {
  delete laT;
  delete LaT;
  delete engagementFunc;
  delete laN;
}

void GeneralizedFriction::setGeneralizedFrictionForceLaw(FrictionForceLaw *law) { LinkDetail::install(laT, law, this); }
void GeneralizedFriction::setGeneralizedFrictionImpactLaw(FrictionImpactLaw *law) {
  LinkDetail::install(LaT, law, this);
}
void GeneralizedFriction::setGeneralizedNormalForceFunction(TimeFunction *f) { LinkDetail::install(laN, f, this); }

void GeneralizedFriction::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  DualRigidBodyLink::setDynamicSystemSolver(sys);
  for (Element *e : std::initializer_list<Element *>{laT, LaT, engagementFunc, laN}) LinkDetail::handOn(e, sys);
}

void GeneralizedFriction::initializeUsingXML(xercesc::DOMElement *element) {
  DualRigidBodyLink::initializeUsingXML(element);
  setGeneralizedFrictionForceLaw(LinkDetail::createRequired<FrictionForceLaw>(element, "generalizedFrictionForceLaw"));
  // The impact law may be absent in the XML; init insists on it only when the force law is
  // set-valued.
  setGeneralizedFrictionImpactLaw(
      LinkDetail::createOptional<FrictionImpactLaw>(element, "generalizedFrictionImpactLaw"));
  setGeneralizedNormalForceFunction(
      LinkDetail::createRequired<TimeFunction>(element, "generalizedNormalForceFunction"));
}

// A missing law reads as not set-valued, so the question can be asked before init has checked for
// one.
bool GeneralizedFriction::isSetValued() const { return laT && laT->isSetValued(); }

void GeneralizedFriction::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!laT) throwError("No friction force law is given!");
    if (!laN) throwError("No normal force function is given!");
    if (isSetValued() && !LaT) throwError("Friction impact law must be defined!");
  } else if (stage == plotting && getPlotFeature(plotRecursive)) {
    if (engagementFunc && getPlotFeature(generalizedRelativePosition)) addToPlot("engagement");
    if (getPlotFeature(generalizedForce)) addToPlot("generalizedNormalForce");
  } else if (stage == unknownStage && body[0]->getGeneralizedVelocitySize() != 1)
    throwError("rigid bodies must have 1 dof!");
  DualRigidBodyLink::init(stage, config);
  for (Element *e : std::initializer_list<Element *>{laT, LaT, engagementFunc, laN})
    if (e) e->init(stage, config);
}

void GeneralizedFriction::plot() {
  if (getPlotFeature(plotRecursive)) {
    // The values must be pushed in the order and under the conditions of the addToPlot calls in
    // init, and before the base class adds its own, or values and column names no longer match.
    if (engagementFunc && getPlotFeature(generalizedRelativePosition))
      plotVector.push_back((*engagementFunc)(getTime()));
    if (getPlotFeature(generalizedForce)) plotVector.push_back(normalForce());
  }
  DualRigidBodyLink::plot();
}

// ---- Sizes -------------------------------------------------------------------------------

// The entries of la and gd at size level j: the sticking constraint's, or none.
int GeneralizedFriction::constraintEntries(int j) const {
  if (j > 5) internalError();
  // Up to level 2 the entry is reserved for a set-valued law whatever its state. Level 3 counts it
  // only while engaged and sticking, so a sliding friction has 1 entry at level 2 and 0 at level
  // 3. Levels 4 and 5 have none.
  return j <= 2 ? isSetValued() : j == 3 ? isSetValued() && gActive && gdActive : 0;
}

void GeneralizedFriction::calclaSize(int j) { laSize = constraintEntries(j); }
void GeneralizedFriction::calcgdSize(int j) { gdSize = constraintEntries(j); }

void GeneralizedFriction::calcgSize(int) { gSize = 0; }

void GeneralizedFriction::calcrFactorSize(int j) {
  rFactorSize = j <= 2 ? gActive : j == 3 ? gActive * gdActive : 0;
}

void GeneralizedFriction::calccorrSize(int j) {
  if (j <= 2)
    corrSize = 0;
  else if (j == 4)
    corrSize = gActive * gdActive;
  else
    internalError();
}

void GeneralizedFriction::clearRunScopedState() {
  DualRigidBodyLink::clearRunScopedState();
  // Rearms the warning in normalForce, which is otherwise given once in the life of the object.
  negativeNormalForceWarned = false;
}

// With an engagement function a set-valued friction has two entries: the engagement at index 0 and
// the friction at index 1, as frictionEntry says.
void GeneralizedFriction::calcsvSize() { svSize = isSetValued() ? 1 + (engagementFunc ? 1 : 0) : 0; }

// ---- Forces and kinematics ----------------------------------------------------------------

double GeneralizedFriction::normalForce() {
  const double n = (*laN)(getTime());
  // The flag limits the message only; the negative value is still returned and used.
  if (n < 0 && !negativeNormalForceWarned) {
    negativeNormalForceWarned = true;
    std::ostringstream text;
    text.precision(6);
    text << "The normal force of the friction is below zero at t = " << getTime() << ": " << n
         << "; the friction force then acts along the slip and feeds energy into the motion.";
    warnAtElement(text.str());
  }
  return n;
}

// The result refers to the member vrelArg, which the next call overwrites.
const Vec &GeneralizedFriction::relativeVelocity() {
  vrelArg(0) = evalGeneralizedRelativeVelocity()(0);
  return vrelArg;
}

void GeneralizedFriction::updateGeneralizedForces() {
  if (!isSetValued()) {
    const double n = normalForce();
    const Vec f = (*laT)(relativeVelocity(), n);
    lambda(0) = f(0);
  } else if (gdActive)
    lambda(0) = evalla()(0);
  else if (gActive) {
    const double v = evalGeneralizedRelativeVelocity()(0);
    lambda(0) = normalForce() * laT->dlaTdlaN(relativeVelocity())(0);
    // The law is evaluated at the current velocity, whose sign can differ from the recorded slip
    // direction close to a reversal. With gdDir = 1 and v = -1e-9 the product is negative and the
    // force is turned, so it does not flip before the event is handled. At v = 0 it stays as the
    // law gives it.
    if (gdDir * v < 0) lambda(0) = -lambda(0);
  } else
    lambda(0) = 0;
  updla = false;
}

void GeneralizedFriction::updateh(int j) {
  // While sticking, lambda is the constraint force and acts through W. Adding it to h as well
  // would count it twice.
  if (isSetValued() && gdActive) return;
  DualRigidBodyLink::updateh(j);
}

void GeneralizedFriction::updateW(int j) {
  if (laSize > 0) DualRigidBodyLink::updateW(j);
}

void GeneralizedFriction::updatewb() {
  if (wb.size() > 0) DualRigidBodyLink::updatewb();
}

void GeneralizedFriction::updategd() {
  if (gdSize > 0) gd(0) = evalGeneralizedRelativeVelocity()(0);
}

// gdd is written by the constraint solve, so a pending solve has to run first; otherwise the
// acceleration would belong to an earlier state. evalgdn does the same for the impact solve.
const Vec &GeneralizedFriction::evalgdd() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gdd;
}

const Vec &GeneralizedFriction::evalgdn() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdn;
}

// ---- Events --------------------------------------------------------------------------------

void GeneralizedFriction::updateStopVector() {
  const int k = frictionEntry();
  if (engagementFunc) sv(0) = (*engagementFunc)(getTime());
  if (!gActive) {
    // A constant has no sign change, so a released friction raises no friction event.
    sv(k) = 1.0;
  } else if (gdActive) {
    const double a = std::fabs(evalgdd()(0));
    // The reserve is what is left before sticking breaks: a limit of 5 with la = -3 leaves 2, and
    // a force of magnitude 5 leaves none.
    const double reserve = laT->stickingLimit(normalForce()) - std::fabs(la(0));
    sv(k) = stickingStopValue(a, ContactRows::diagonal(*dynamicSystemSolver, laInd), reserve);
  } else {
    // While sliding, a sign change of the relative velocity marks the instant at which sticking
    // may begin.
    sv(k) = evalGeneralizedRelativeVelocity()(0);
  }
}

void GeneralizedFriction::checkRoot() {
  rootID = 0;
  if (engagementFunc && jsv(0)) rootID = 1;
  // The friction entry is read last and overrides the engagement. 1 stands for a change of
  // engagement or the end of sticking, 2 for a slip velocity that reached zero.
  if (jsv(frictionEntry())) rootID = gdActive ? 1 : 2;
  // The solver's value is only raised, so a higher one already set by another element survives.
  if (rootID > dynamicSystemSolver->getRootID()) dynamicSystemSolver->setRootID(rootID);
}

void GeneralizedFriction::leaveSticking() {
  if (jsv(frictionEntry()) && rootID == 1) {
    // gdActive stays 1 until stage 5 clears it. The direction comes from the acceleration because
    // the velocity is about zero at the end of sticking and tells nothing about where the slip
    // will go.
    gddActive = 0;
    gdDir = sign(gdd(0));
  }
}

void GeneralizedFriction::checkActive(int j) {
  switch (j) {
    case 1:
      // Only a value below zero releases; an engagement of exactly zero counts as engaged.
      if (engagementFunc) gActive = !((*engagementFunc)(getTime()) < 0);
      gdActive = gActive;
      break;
    case 2:
      if (gActive && laT->isSticking(relativeVelocity(), gdTol))
        gdActive = gddActive = 1;
      else {
        gdActive = gddActive = 0;
        gdDir = sign(evalGeneralizedRelativeVelocity()(0));
      }
      break;
    case 3:
      if (!gActive) break;
      // The same decision as in stage 2, but on the velocity after the impact. The call also
      // refreshes gdn, which the other branch then reads directly.
      if (std::fabs(evalgdn()(0)) <= gdTol)
        gdActive = gddActive = 1;
      else {
        gdActive = gddActive = 0;
        gdDir = sign(gdn(0));
      }
      break;
    case 4:
      if (!gActive || !gdActive) break;
      if (std::fabs(evalgdd()(0)) <= gddTol)
        gddActive = 1;
      else {
        gddActive = 0;
        gdDir = sign(gdd(0));
      }
      break;
    case 5:
      // Stages 4 and 5 are separate so that between them gdActive is 1 and gddActive is 0, the
      // state in which updatecorr writes its offset.
      if (gActive && gdActive && !gddActive) gdActive = 0;
      break;
    case 6:
      // A sliding friction becomes a sticking candidate again, since the fixed-point steps skip it
      // while gdActive is 0.
      if (gActive && !gdActive) gdActive = gddActive = 1;
      break;
    case 7:
      if (rootID == 2) gdActive = gddActive = 1;
      break;
    case 8:
      // A change of engagement toggles the clutch; a new engagement sticks when the law says so.
      if (engagementFunc && jsv(0)) {
        if (rootID != 1) return;
        // The flag is toggled, not evaluated anew, because the engagement is close to zero at its
        // own event and its sign there is not reliable.
        gActive = !gActive;
        if (gActive && laT->isSticking(relativeVelocity(), gdTol))
          gdActive = gddActive = 1;
        else {
          gdActive = gddActive = 0;
          if (gActive) gdDir = sign(evalGeneralizedRelativeVelocity()(0));
        }
      }
      leaveSticking();
      break;
    default:
      internalError();
  }
}

void GeneralizedFriction::updatecorr(int j) {
  if (j <= 2) return;
  if (j != 4) internalError();
  // A friction about to slip gets an offset in the direction of its acceleration: gdd = -0.3 gives
  // -gdCorr. Zero counts as negative, in line with sign(), so the offset agrees with gdDir.
  if (gActive && gdActive) corr(0) = gddActive ? 0 : gdd(0) > 0 ? gdCorr : -gdCorr;
}

// ---- Fixed-point steps -------------------------------------------------------------------

void GeneralizedFriction::solveConstraintsFixpointSingle() {
  if (!gdActive) return;
  ContactRows::refresh(*dynamicSystemSolver, false);
  // gdd must be computed from the current iterate before la is projected, because the projection
  // corrects la against it.
  gdd(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, false);
  la = laT->project(la, gdd, normalForce(), rFactor(0), dynamicSystemSolver->slipSpeed(gdd));
}

void GeneralizedFriction::solveImpactsFixpointSingle() {
  if (!gdActive) return;
  ContactRows::refresh(*dynamicSystemSolver, true);
  gdn(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, false);
  // Impacts work with impulses, so the normal force is multiplied by the step size: 200 over a
  // step of 1e-4 gives 0.02.
  La = LaT->project(La, gdn, gd, normalForce() * getStepSize(), rFactor(0));
}

void GeneralizedFriction::checkConstraintsForTermination() {
  if (!gdActive) return;
  ContactRows::refresh(*dynamicSystemSolver, false);
  gdd(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, false, false);
  // The check can only withdraw the termination, never grant it, so one unfulfilled law is enough
  // to keep the iteration going.
  if (!laT->isFulfilled(la, gdd, normalForce(), laTol, gddTol, dynamicSystemSolver->slipSpeed(gdd)))
    dynamicSystemSolver->setTermination(false);
}

void GeneralizedFriction::checkImpactsForTermination() {
  if (!gdActive) return;
  ContactRows::refresh(*dynamicSystemSolver, true);
  gdn(0) = ContactRows::localRow(*dynamicSystemSolver, laInd, true, false);
  if (!LaT->isFulfilled(La, gdn, gd, normalForce() * getStepSize(), LaTol, gdTol))
    dynamicSystemSolver->setTermination(false);
}

void GeneralizedFriction::updaterFactors() {
  if (!gdActive) return;
  ContactRows::refresh(*dynamicSystemSolver, false);
  ContactRows::relaxationFactor(*dynamicSystemSolver, laInd, rMax, rFactor(0), rFactorUnsure(0));
}

// ---- GeneralizedClutch -------------------------------------------------------------------

GeneralizedClutch::GeneralizedClutch(const std::string &name) : GeneralizedFriction(name) {}

GeneralizedClutch::~GeneralizedClutch() = default;

void GeneralizedClutch::setEngagementFunction(TimeFunction *f) { LinkDetail::install(engagementFunc, f, this); }

void GeneralizedClutch::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedFriction::initializeUsingXML(element);
  setEngagementFunction(LinkDetail::createOptional<TimeFunction>(element, "engagementFunction"));
}

// Comparing also stores the state, so a second call without a change in between returns false. As
// gActive0 starts at 0 and gActive at 1, the first call on an engaged clutch reports a change.
bool GeneralizedClutch::gActiveChanged() {
  const bool changed = gActive != gActive0;
  gActive0 = gActive;
  return changed;
}

} // namespace Jorvak
