/*
 * Advances the state by first-order steps: each pass takes the rate at the step's start, after any
 * projection and plotting, and only then moves z and the time.
 */
#include "kernel/integrators/explicit_euler_integrator.h"

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/namespace.h"

namespace Jorvak {

ExplicitEulerIntegrator::ExplicitEulerIntegrator() = default;

ExplicitEulerIntegrator::~ExplicitEulerIntegrator() = default;

void ExplicitEulerIntegrator::preIntegrate() { startRun("ExplicitEulerIntegrator"); }

void ExplicitEulerIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  const int n = s.getzSize();
  while (stepRemains(tStop)) {
    const Step step = gridStep(tStop);
    startOnTheConstraintsNearSingularPosition();
    countStep();
    s.resetUpToDate();
    const double *zd = s.evalzd().begin();
    // Needs the forces up to date, so it follows evalzd; it precedes the update of z so that the
    // error names the time of the state that would open.
    refuseContactsThatOpen(s, "ExplicitEulerIntegrator");
    double *z = s.getState().begin();
    for (int i = 0; i < n; ++i) z[i] += step.size * zd[i];
    // From 0 with dt 0.1 and tStop 0.25, steps end at 0.1, 0.2 and 0.25; the last has size 0.05
    // and restarts the grid there.
    takeGridStep(step);
    s.updateInternalState();
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void ExplicitEulerIntegrator::postIntegrate() {
  // Does nothing under integrate, which handles its own end row.
  plotRowReached();
  endOfRunNearSingularPositions();
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ExplicitEulerIntegrator)

} // namespace Jorvak
