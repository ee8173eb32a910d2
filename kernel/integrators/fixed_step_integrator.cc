#include "kernel/integrators/fixed_step_integrator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ctime>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/time_stepping_support.h"

namespace Jorvak {

FixedStepIntegrator::FixedStepIntegrator() = default;

FixedStepIntegrator::~FixedStepIntegrator() = default;

void FixedStepIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  if (auto *e = child(element, "stepSize")) dt = stepSizeAt(e);
}

void FixedStepIntegrator::integrate() {
  preIntegrate();
  subIntegrate(endTime);
  if (endRowDue()) plotEndRow();
  postIntegrate();
}

void FixedStepIntegrator::plotEndRow() {
  system->resetUpToDate();
  system->plot();
  lastRowTime = system->getTime();
}

void FixedStepIntegrator::checkSettings() const {
  Integrator::checkSettings();
  if (!std::isfinite(dt) || dt <= 0)
    throwError("(FixedStepIntegrator::debugInit): stepSize must be finite and greater than 0, not " + numberText(dt));
}

void FixedStepIntegrator::startRun(const char *className) {
  debugInit();
  DynamicSystemSolver &s = sys();
  checkInitialStateSize(className);
  s.setTime(startTime);
  setSystemInitialState();
  // Without constraint forces there is nothing to project onto.
  if (s.getInitialProjection() && s.getlaSize() > 0) {
    s.projectGeneralizedPositions(2, true);
    s.projectGeneralizedVelocities(2);
  }
  plots = steps = 0;
  lastRowTime = -std::numeric_limits<double>::infinity();
  plotEvery = TimeStepping::plotInterval(plotStepSize, dt);
  cpuTime = 0;
  clockMark = static_cast<double>(std::clock());
  status.start();
}

void FixedStepIntegrator::countStep() {
  stopOnExitRequest(system->getTime());
  ++steps;
  if (static_cast<long long>(plots) * plotEvery >= steps) return;
  ++plots;
  system->resetUpToDate();
  system->plot();
  lastRowTime = system->getTime();
  if (!status.due(system->getTime() + dt >= endTime)) return;
  const double c = static_cast<double>(std::clock());
  cpuTime += (c - clockMark) / 1000000;
  clockMark = c;
  if (msgAct(Status)) msg(Status) << "   t = " << system->getTime() << ",\tdt = " << dt << std::flush;
}

bool FixedStepIntegrator::stepRemains(double tStop) const {
  const double t = system->getTime();
  return tStop - t > 8 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(t), std::fabs(tStop));
}

void FixedStepIntegrator::setTimeOfStepsTaken() const { system->setTime(startTime + static_cast<double>(steps) * dt); }

} // namespace Jorvak
