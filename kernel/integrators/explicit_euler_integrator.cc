#include "kernel/integrators/explicit_euler_integrator.h"

#include <cmath>
#include <ctime>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"

namespace Jorvak {

ExplicitEulerIntegrator::ExplicitEulerIntegrator() = default;

ExplicitEulerIntegrator::~ExplicitEulerIntegrator() = default;

void ExplicitEulerIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  if (auto *e = child(element, "stepSize")) dt = textOf<double>(e);
}

void ExplicitEulerIntegrator::checkSettings() const {
  Integrator::checkSettings();
  // A step that does not advance the time never reaches the stop time.
  if (!std::isfinite(dt) || dt <= 0)
    throwError("(ExplicitEulerIntegrator::debugInit): stepSize must be finite and greater than 0, not " +
               numberText(dt));
}

void ExplicitEulerIntegrator::integrate() {
  preIntegrate();
  subIntegrate(endTime);
  postIntegrate();
}

void ExplicitEulerIntegrator::preIntegrate() {
  debugInit();
  DynamicSystemSolver &s = sys();
  const int n = s.getzSize();
  if (initialState.size() != 0) {
    const int size = n + s.getisSize();
    if (initialState.size() != size)
      throwError("(ExplicitEulerIntegrator::integrate): size of z0 does not match, must be " + std::to_string(size));
  }
  s.setTime(startTime);
  if (initialState.size() == 0)
    s.evalz0();
  else {
    double *z = s.getState().begin();
    for (int i = 0; i < n; ++i) z[i] = initialState.e(i);
    talvix::Vec is(s.getisSize());
    for (int i = 0; i < is.size(); ++i) is.e(i) = initialState.e(n + i);
    s.setInternalState(is);
  }
  // Without constraint forces there is nothing to project onto.
  if (s.getInitialProjection() && s.getlaSize() > 0) {
    s.projectGeneralizedPositions(2, true);
    s.projectGeneralizedVelocities(2);
  }
  plots = 0;
  integrationSteps = 0;
  plotEvery = static_cast<int>(plotStepSize / dt + 0.5);
  cpuTime = 0;
  clockMark = static_cast<double>(std::clock());
}

void ExplicitEulerIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  const int n = s.getzSize();
  while (tStop > s.getTime()) {
    ++integrationSteps;
    if (plots * plotEvery < integrationSteps) {
      ++plots;
      s.resetUpToDate();
      s.plot();
      const double c = static_cast<double>(std::clock());
      cpuTime += (c - clockMark) / 1000000;
      clockMark = c;
      if (msgAct(Status)) msg(Status) << "   t = " << s.getTime() << ",\tdt = " << dt << std::flush;
    }
    s.resetUpToDate();
    const double *zd = s.evalzd().begin();
    double *z = s.getState().begin();
    for (int i = 0; i < n; ++i) z[i] += dt * zd[i];
    s.setTime(s.getTime() + dt);
    s.updateInternalState();
  }
}

void ExplicitEulerIntegrator::postIntegrate() {}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ExplicitEulerIntegrator)

} // namespace Jorvak
