#include "kernel/integrators/fixed_step_integrator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ctime>
#include <sstream>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/links/frictional_contact.h"
#include "kernel/links/link.h"
#include "kernel/links/single_contact_group.h"

namespace Jorvak {

FixedStepIntegrator::FixedStepIntegrator() = default;

FixedStepIntegrator::~FixedStepIntegrator() = default;

namespace {

std::string withoutEventsAdvice() {
  return "Integrate the model with a code that finds events (such as DOPRI5, RADAU5 or LSODE) or with the "
         "TimeSteppingIntegrator.";
}

} // namespace

// Without events each set-valued link keeps the activity it has at the start for the whole
// run, and the start gives every one of them all its entries held. A link whose entries are
// not all held at the start (a contact open or separating, a friction slipping) would be held
// shut by the start's projection, or, left open, pass through its contour.
void FixedStepIntegrator::refuseLinksThatMustChange(DynamicSystemSolver &s, const char *className) {
  s.resetUpToDate();
  s.checkActive(1);
  s.checkActive(2);
  for (Link *l : s.getSetValuedLinks()) {
    l->calcgdSize(0);
    const int all = l->getgdSize();
    l->calcgdSize(3);
    const int held = l->getgdSize();
    if (held < all)
      l->throwError(std::string("The ") + className +
                    " finds no events, so this set-valued link keeps the state it starts in for the whole run; it "
                    "starts open, separating or slipping (" +
                    std::to_string(all - held) + " of its " + std::to_string(all) +
                    " relative velocities not held), and the run could never close it or let it stick. " +
                    withoutEventsAdvice());
  }
}

// A closed contact held on past where it opens would pull its body along a contour's rounding
// or past its end: the run stops at the first state that shows it.
void FixedStepIntegrator::refuseContactsThatOpen(DynamicSystemSolver &s, const char *className) {
  for (Link *l : s.getSetValuedLinks()) {
    auto *contact = dynamic_cast<FrictionalContact *>(l);
    auto *group = dynamic_cast<SingleContactGroup *>(l);
    if ((contact && contact->wouldOpen()) || (group && group->hasContactThatWouldOpen()))
      l->throwError(std::string("The ") + className +
                    " finds no events, so this set-valued link keeps the state it starts in for the whole run; at "
                    "t = " + admissibleText(s.getTime()) +
                    " s it would open (its contour ends under it or its normal force pulls), and the run could never "
                    "open it. " + withoutEventsAdvice());
  }
}

void FixedStepIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  if (auto *e = child(element, "stepSize")) dt = stepSizeAt(e);
}

void FixedStepIntegrator::integrate() {
  wholeRun = true;
  try {
    preIntegrate();
    subIntegrate(endTime);
    if (endRowDue()) plotEndRow();
    postIntegrate();
  } catch (...) {
    wholeRun = false;
    throw;
  }
  wholeRun = false;
}

void FixedStepIntegrator::plotRowReached() {
  if (wholeRun || !system) return;
  const double t = system->getTime();
  if (!(lastRowTime >= t - (stepsOnGrid() ? stepRounding(t, t) : sumRounding(t, t)))) plotEndRow();
}

void FixedStepIntegrator::plotEndRow() {
  system->resetUpToDate();
  system->plot();
  lastRowTime = system->getTime();
}

void FixedStepIntegrator::checkSettings() const {
  Integrator::checkSettings();
  // Read from XML the step size is checked at its line; one set in code could make the run
  // never end.
  refuseFirstFailure("", {settingAbove("stepSize", dt, 0), settingFinite("stepSize", dt)});
}

bool FixedStepIntegrator::projectionDueNearSingularPosition() {
  DynamicSystemSolver &s = sys();
  s.noteSingularPositionOfState();
  const bool near = s.enteredOrLeftSingularPosition() || s.lastStepNearSingularPosition();
  const double measure = s.singularPositionMeasure();
  if (std::isnan(measure)) return near;
  if (near || measure < measureAtProjection / approachFall) {
    measureAtProjection = measure;
    return true;
  }
  if (!(measureAtProjection >= measure)) measureAtProjection = measure;
  return false;
}

void FixedStepIntegrator::startOnTheConstraintsNearSingularPosition() {
  DynamicSystemSolver &s = sys();
  const bool due = projectionDueNearSingularPosition();
  s.setConstraintEqualitiesSolvedAfter(s.lastStepNearSingularPosition());
  if (!due) return;
  s.projectGeneralizedPositions(3, true);
  s.projectGeneralizedVelocities(3);
  s.resetUpToDate();
}

void FixedStepIntegrator::endOfRunNearSingularPositions() {
  if (system) system->setConstraintEqualitiesSolvedAfter(false);
}

void FixedStepIntegrator::startRun(const char *className) {
  debugInit();
  DynamicSystemSolver &s = sys();
  checkInitialStateSize(className);
  s.setTime(startTime);
  setSystemInitialState();
  refuseLinksThatMustChange(s, className);
  schemeName = className;
  heldShutSaid.clear();
  largestNormalForce.clear();
  // Without constraint forces there is nothing to project onto.
  if (s.getInitialProjection() && s.getlaSize() > 0) {
    s.projectGeneralizedPositions(2, true);
    s.projectGeneralizedVelocities(2);
  }
  s.refuseContactsStartedInside();
  // The state each step's change is told from.
  s.resetUpToDate();
  for (Link *l : s.getSetValuedLinks()) l->changeOnlyAnEventFollows();
  plots = steps = 0;
  measureAtProjection = NAN;
  gridStart = startTime;
  gridSteps = 0;
  lastRowTime = -std::numeric_limits<double>::infinity();
  plotEvery = stepsPerPlotRow();
  cpuTime = 0;
  clockMark = static_cast<double>(std::clock());
  status.start();
}

int FixedStepIntegrator::stepsPerPlotRow() const {
  const int k = TimeStepping::plotInterval(plotStepSize, dt);
  // Relative to the plot step: only the round-off of plotStepSize and dt written in decimals
  // (7·0.05 against 0.35) passes as a multiple, whatever the size of the step.
  if (std::fabs(k * dt - plotStepSize) > 1e3 * std::numeric_limits<double>::epsilon() * plotStepSize) {
    // A plot step below half a step plots every step.
    const int every = std::max(k, 1);
    warnAtSolver("Due to the plot-Step settings it is not possible to plot exactly at the correct times. plotStepSize " +
                 admissibleText(plotStepSize) + " is no multiple of the step size " + admissibleText(dt) +
                 ": the rows come every " + admissibleText(every * dt) + " s (every " +
                 (every == 1 ? std::string("step") : std::to_string(every) + " steps") + ")");
  }
  return k;
}

void FixedStepIntegrator::countStep() {
  stopOnExitRequest(system->getTime());
  if (steps > 0) {
    system->resetUpToDate();
    for (Link *l : system->getSetValuedLinks()) {
      const std::string what = l->changeOnlyAnEventFollows();
      if (!what.empty())
        l->throwError(std::string("The ") + schemeName +
                      " finds no events, so this set-valued link keeps the state it starts in for the whole run; "
                      "at t = " +
                      admissibleText(system->getTime()) + " " + what +
                      ", and the run could not let it open, strike or slip. Integrate the model with a code that finds "
                      "events (such as DOPRI5, RADAU5 or LSODE) or with the TimeSteppingIntegrator.");
    }
  }
  ++steps;
  if (static_cast<long long>(plots) * plotEvery >= steps) return;
  ++plots;
  system->resetUpToDate();
  system->plot();
  lastRowTime = system->getTime();
  sayLinksHeldShut();
  if (!status.due(system->getTime() + dt >= endTime)) return;
  const double c = static_cast<double>(std::clock());
  cpuTime += (c - clockMark) / 1000000;
  clockMark = c;
  if (msgAct(Status)) msg(Status) << "   t = " << system->getTime() << ",\tdt = " << dt << std::flush;
}

void FixedStepIntegrator::sayLinksHeldShut() {
  if (!*schemeName) return;  // not a run of startRun
  const std::vector<Link *> &links = system->getSetValuedLinks();
  largestNormalForce.resize(links.size(), 0.0);
  for (std::size_t k = 0; k < links.size(); ++k) {
    Link *l = links[k];
    const double force = l->closedNormalForce();
    double &largest = largestNormalForce[k];
    largest = std::max(largest, std::fabs(force));
    // A pull beyond the link's force tolerance and beyond the rounding of the largest force it
    // held (a resting contact's bilateral solve may leave a pull of the order of its load's
    // rounding).
    if (!(force < -l->getGeneralizedForceTolerance() && -force > 1e-6 * largest)) continue;
    if (std::find(heldShutSaid.begin(), heldShutSaid.end(), l) != heldShutSaid.end()) continue;
    heldShutSaid.push_back(l);
    std::ostringstream text;
    text.precision(6);
    text << "The " << schemeName
         << " finds no events, so this closed contact is held shut where its normal force would let it go: at t = "
         << system->getTime() << " s it pulls with " << force
         << " N. Integrate the model with a code that finds events (such as DOPRI5, RADAU5 or LSODE) or with the "
            "TimeSteppingIntegrator.";
    l->warnAtElement(text.str());
  }
}

bool FixedStepIntegrator::stepRemains(double tStop) const {
  const double t = system->getTime();
  return tStop - t > stepRounding(t, tStop);
}

FixedStepIntegrator::Step FixedStepIntegrator::gridStep(double tStop) const {
  const double next = gridStart + static_cast<double>(gridSteps + 1) * dt;
  if (next > tStop + stepRounding(next, tStop)) return {tStop, tStop - system->getTime(), false};
  return {next, dt, true};
}

void FixedStepIntegrator::takeGridStep(const Step &step) {
  if (step.full)
    ++gridSteps;
  else {
    gridStart = step.end;
    gridSteps = 0;
  }
  system->setTime(step.end);
}

FixedStepIntegrator::Step FixedStepIntegrator::sumStep(double t, double tStop) const {
  const double next = t + dt;
  if (next > tStop + sumRounding(t, tStop)) return {tStop, tStop - t, false};
  return {next, dt, true};
}

FixedStepIntegrator::ShortStepScope::ShortStepScope(FixedStepIntegrator &integ_, const Step &step)
    : integ(integ_), shortened(!step.full), fullStep(integ_.dt), systemStep(integ_.system->getStepSize()) {
  if (!shortened) return;
  integ.dt = step.size;
  integ.system->setStepSize(step.size);
}

FixedStepIntegrator::ShortStepScope::~ShortStepScope() {
  if (!shortened) return;
  integ.dt = fullStep;
  integ.system->setStepSize(systemStep);
}

void FixedStepIntegrator::endPieceAt(double tStop, double rounding) const {
  if (!wholeRun && std::fabs(system->getTime() - tStop) <= rounding) system->setTime(tStop);
}

} // namespace Jorvak
