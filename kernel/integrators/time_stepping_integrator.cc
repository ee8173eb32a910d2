#include "kernel/integrators/time_stepping_integrator.h"

#include <algorithm>
#include <exception>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/links/link.h"

using namespace talvix;

namespace Jorvak {

TimeSteppingIntegrator::TimeSteppingIntegrator() = default;

TimeSteppingIntegrator::~TimeSteppingIntegrator() = default;

void TimeSteppingIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  FixedStepIntegrator::initializeUsingXML(element);
  if (auto *e = child(element, "toleranceForPositionConstraints")) toleranceForPositionConstraints = finiteOrOffAt(e);
}

void TimeSteppingIntegrator::resize() { TimeStepping::resizeActiveSet(sys()); }

void TimeSteppingIntegrator::preIntegrate() { prepare("TimeSteppingIntegrator"); }

void TimeSteppingIntegrator::prepare(const char *className) {
  debugInit();
  DynamicSystemSolver &s = sys();
  checkInitialStateSize(className);
  s.setTime(startTime);
  gridStart = startTime;
  gridSteps = 0;
  s.setStepSize(dt);
  setSystemInitialState();
  s.checkActive(1);
  if (s.gActiveChanged()) resize();
  // Without gaps there is nothing to project onto.
  if (s.getInitialProjection() && s.getgSize() > 0) s.projectGeneralizedPositions(3, true);
  s.refuseContactsStartedInside();
  plotEvery = stepsPerPlotRow();
  // Sums of their own: a sum's vector copied onto one of the last run's would keep its size.
  impulses.clear();
  impulses.resize(s.getSetValuedLinks().size());
  stepped = false;
  measureAtProjection = NAN;
  lastStep = dt;
  lastRowTime = -std::numeric_limits<double>::infinity();
  clockMark = TimeStepping::processorClock();
  status.start();
}

void TimeSteppingIntegrator::plotIfDue(double tStop) {
  DynamicSystemSolver &s = *system;
  stopOnExitRequest(s.getTime());
  const int n = steps++;
  if (n < static_cast<long long>(plots) * plotEvery) return;
  ++plots;
  plotRow(tStop);
}

void TimeSteppingIntegrator::noteStep(double size) {
  lastStep = size;
  stepped = true;
  const std::vector<Link *> &links = system->getSetValuedLinks();
  for (size_t i = 0; i < links.size() && i < impulses.size(); ++i) {
    ImpulseSum &m = impulses[i];
    m.span += size;
    const Vec &La = links[i]->getLa(false);
    if (La.size() == 0) continue;
    if (m.sum.size() != La.size()) {
      // A link that was open up to here keeps the span of its open steps (no impulse).
      if (m.sum.size() != 0) m.span = size;
      m.sum.resize(La.size(), INIT, 0.);
    }
    for (int k = 0; k < La.size(); ++k) m.sum.e(k) += La.e(k);
  }
}


void TimeSteppingIntegrator::plotRow(double tStop) {
  DynamicSystemSolver &s = *system;
  // The increments of the previous step, divided by its size, are plotted as state
  // derivatives.
  const double inv = 1 / lastStep;
  s.setqd(TimeStepping::scaled(plotqd, s.getdq(false), inv));
  s.setud(TimeStepping::scaled(plotud, s.getdu(false), inv));
  s.setxd(TimeStepping::scaled(plotxd, s.getdx(false), inv));
  if (stepped) {
    // Each link's mean force since the last row, where it is closed at this row.
    const Vec &la = s.getla(false);
    if (plotla.size() != la.size()) plotla.resize(la.size(), NONINIT);
    plotla.init(0);
    const std::vector<Link *> &links = s.getSetValuedLinks();
    for (size_t i = 0; i < links.size() && i < impulses.size(); ++i) {
      ImpulseSum &m = impulses[i];
      const int n = links[i]->getlaSize(), at = links[i]->getlaInd();
      if (n == m.sum.size() && m.span > 0)
        for (int k = 0; k < n; ++k) plotla.e(at + k) = m.sum.e(k) / m.span;
      m.sum.init(0);
      m.span = 0;
    }
    s.setla(plotla);
    s.setUpdatela(false);
  } else {
    // No step yet: the forces of the initial state as an event-driven code finds them.
    TimeStepping::solveForcesOfInitialState(s);
  }
  s.setUpdateLa(false);
  s.setUpdatezd(false);
  s.plot();
  if (!stepped) TimeStepping::restoreStepSets(s);
  lastRowTime = s.getTime();
  const double nextPlotTime = s.getTime() + std::max(plotEvery, 1) * dt;
  TimeStepping::accumulateProcessorTimeAtLastPlot(cpuTime, clockMark, nextPlotTime, dt, tStop);
  if (msgAct(Status) && status.due(TimeStepping::mayBeLastPlot(nextPlotTime, dt, endTime)))
    TimeStepping::writeStatusLine(msg(Status), s.getTime(), dt, s.getIterI());
}

// A step near a singular position of the constraints, or on its way to one, is projected onto
// them (see projectionDueNearSingularPosition): the impulses hold the velocities on the
// constraints but not the positions, and where the rows' gradient vanishes a motion off them by
// its drift is turned by the impulses onto the other branch, or stopped (see
// solveAcrossPassage). Elsewhere, without a tolerance of its own, a step whose joints' closure
// drifted far past their own gap tolerance is projected too: each step moves the positions along
// the tangent of the step's start, off a loop by the square of its turn, and that drift gathers
// at first order in the step (the orthogonal Bricard linkage opened to 2.7e-2 m in 5 s at 1 ms,
// to 4.7e-3 m at 0.1 ms); the closed contacts go onto their contours with it, as at a passage.
// W is taken anew at each iteration: a simplified Newton method stalled there on the residual
// along a dependent row, and near the rank loss of Bricard's four rows (no convergence in
// 10,000 iterations at 1 ms, each step from 0.45 s on).
void TimeSteppingIntegrator::projectDriftIfNeeded() {
  DynamicSystemSolver &s = *system;
  const bool passage = projectionDueNearSingularPosition();
  const double tol = toleranceForPositionConstraints;
  if (passage || (tol >= 0 && s.positionDriftCompensationNeeded(tol)))
    s.projectGeneralizedPositions(3, passage);
  else if (tol < 0)
    TimeStepping::projectClosureWhereDrifted(s);
}

bool TimeSteppingIntegrator::openContactsForStep() {
  return TimeStepping::openContactsJustClosed(*system, decidesOnStartPositions());
}

void TimeSteppingIntegrator::stepTryingGrazes() {
  DynamicSystemSolver &s = *system;
  const bool grazeTried = openContactsForStep();
  if (s.gActiveChanged()) resize();
  Vec &q = s.getq(), &u = s.getu();
  if (grazeTried) {
    TimeStepping::scaled(positionsBeforeGraze, q, 1);
    TimeStepping::scaled(velocitiesBeforeGraze, u, 1);
    TimeStepping::scaled(impulsesBeforeGraze, s.getLaParent(), 1);
  }
  takeStep(grazeTried);
  // The contacts opened for the step whose velocities do not leave them separating are closed,
  // and the step is taken again from its start; each round closes one at least.
  while (grazeTried && TimeStepping::closeContactsNotGrazingAfter(s)) {
    TimeStepping::copyInto(q, positionsBeforeGraze);
    TimeStepping::copyInto(u, velocitiesBeforeGraze);
    TimeStepping::copyInto(s.getLaParent(), impulsesBeforeGraze);
    s.resetUpToDate();
    if (s.gActiveChanged()) resize();
    takeStep(grazeTried);
  }
}

void TimeSteppingIntegrator::takeStep(bool grazeTried) {
  DynamicSystemSolver &s = *system;
  projectDriftIfNeeded();
  if (grazeTried) TimeStepping::noteGrazingGaps(s, true);
  TimeStepping::predictImpactRightHandSide(s, dt, work, TimeStepping::GapRates::ofClosed);
  Vec &u = s.getu();
  const Vec &du = s.evaldu();
  for (int i = 0; i < u.size(); ++i) u.e(i) += du.e(i);
}

// The steps' times are those of the grid t0 + k·dt: as a running sum t + dt they rounded at each
// step, and a run started at 1e6 s ended its 50,000 steps of 0.1 ms 2.7e-6 s short of its end
// time, its last row there and every time-dependent input read that far off.
void TimeSteppingIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  while (stepRemains(tStop)) {
    const Step step = gridStep(tStop);
    plotIfDue(tStop);
    const ShortStepScope size(*this, step);

    Vec &q = s.getq();
    const Vec &dq = s.evaldq();
    for (int i = 0; i < q.size(); ++i) q.e(i) += dq.e(i);
    takeGridStep(step);
    s.resetUpToDate();
    s.checkActive(1);
    stepTryingGrazes();
    Vec &x = s.getx();
    const Vec &dx = s.evaldx();
    for (int i = 0; i < x.size(); ++i) x.e(i) += dx.e(i);
    s.resetUpToDate();
    const int k = s.getIterI();
    maxIterations = std::max(maxIterations, k);
    sumIterations += k;
    s.updateInternalState();
    noteStep(step.size);
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void TimeSteppingIntegrator::postIntegrate() {
  plotRowReached();
  TimeStepping::writeSummary(msg(Info), endTime, cpuTime, steps, nullptr, 0, maxIterations, sumIterations);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TimeSteppingIntegrator)

} // namespace Jorvak
