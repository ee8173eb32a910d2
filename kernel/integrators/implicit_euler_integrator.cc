#include "kernel/integrators/implicit_euler_integrator.h"

#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/numerics/root_finders.h"

namespace Jorvak {

talvix::Vec ImplicitEulerIntegrator::ResiduumFull::operator()(const talvix::Vec &z) {
  const int n = z.size();
  double *state = sys->getState().begin();
  for (int i = 0; i < n; ++i) state[i] = z.e(i);
  sys->resetUpToDate();
  const talvix::Vec &zd = sys->evalzd();
  talvix::Vec r(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) r.e(i) = z.e(i) - zk.e(i) - h * zd.e(i);
  return r;
}

talvix::Vec ImplicitEulerIntegrator::ResiduumReduced::operator()(const talvix::Vec &y) {
  const int nq = sys->getqSize(), ny = y.size();
  double *state = sys->getState().begin();
  for (int i = 0; i < nq; ++i) state[i] = zk.e(i) + h * y.e(i);
  for (int i = 0; i < ny; ++i) state[nq + i] = y.e(i);
  sys->resetUpToDate();
  const talvix::Vec &zd = sys->evalzd();
  talvix::Vec r(ny, talvix::NONINIT);
  for (int i = 0; i < ny; ++i) r.e(i) = y.e(i) - zk.e(nq + i) - h * zd.e(nq + i);
  return r;
}

ImplicitEulerIntegrator::ImplicitEulerIntegrator() = default;

ImplicitEulerIntegrator::~ImplicitEulerIntegrator() = default;

void ImplicitEulerIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  FixedStepIntegrator::initializeUsingXML(element);
  if (auto *e = child(element, "reducedForm")) reducedForm = textOf<bool>(e);
}

void ImplicitEulerIntegrator::preIntegrate() {
  DynamicSystemSolver &s = sys();
  // The reduced form builds each new position from the velocity of the same index.
  if (reducedForm && s.getqSize() != s.getuSize())
    throwError("(ImplicitEulerIntegrator::preIntegrate): the reduced form needs as many generalized velocities "
               "as positions, not " + std::to_string(s.getuSize()) + " velocities and " +
               std::to_string(s.getqSize()) + " positions");
  if (reducedForm)
    res = std::make_unique<ResiduumReduced>(&s, dt);
  else
    res = std::make_unique<ResiduumFull>(&s, dt);
  startRun("ImplicitEulerIntegrator");
}

void ImplicitEulerIntegrator::refuseContactsThatOpenAtState() {
  DynamicSystemSolver &s = sys();
  if (s.getSetValuedLinks().empty()) return;
  s.resetUpToDate();
  s.evalzd();
  refuseContactsThatOpen(s, "ImplicitEulerIntegrator");
}

void ImplicitEulerIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  if (!res) throwError("(ImplicitEulerIntegrator::subIntegrate): preIntegrate must come first");
  MultiDimNewtonMethod newton(res.get());
  const int nq = s.getqSize(), nz = s.getzSize();
  talvix::Vec &z = s.getState();
  while (stepRemains(tStop)) {
    const Step step = gridStep(tStop);
    const double h = step.size;
    refuseContactsThatOpenAtState();
    startOnTheConstraintsNearSingularPosition();
    res->setzk(z);
    res->setStepSize(h);
    countStep();
    takeGridStep(step);
    // The Newton method starts from a copy: the residual writes its trial states into z.
    if (!reducedForm) {
      const talvix::Vec zNew = newton.solve(res->getzk());
      for (int i = 0; i < nz; ++i) z.e(i) = zNew.e(i);
    } else {
      talvix::Vec y(nz - nq, talvix::NONINIT);
      for (int i = 0; i < y.size(); ++i) y.e(i) = z.e(nq + i);
      const talvix::Vec yNew = newton.solve(y);
      const talvix::Vec &zk = res->getzk();
      for (int i = 0; i < yNew.size(); ++i) z.e(nq + i) = yNew.e(i);
      for (int i = 0; i < nq; ++i) z.e(i) = zk.e(i) + h * yNew.e(i);
    }
    if (newton.getInfo() != 0) {
      // A step that cannot be solved may be one that takes a closed contact to where it opens:
      // the state the step heads for from its start (an explicit step) says so, with the time.
      const talvix::Vec &zk = res->getzk();
      for (int i = 0; i < nz; ++i) z.e(i) = zk.e(i);
      s.resetUpToDate();
      const talvix::Vec zd = s.evalzd();
      for (int i = 0; i < nz; ++i) z.e(i) = zk.e(i) + h * zd.e(i);
      refuseContactsThatOpenAtState();
      throwError("(ImplicitEulerIntegrator::subIntegrate): computation of new state failed!");
    }
    s.updateInternalState();
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void ImplicitEulerIntegrator::postIntegrate() {
  plotRowReached();
  res.reset();
  endOfRunNearSingularPositions();
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, ImplicitEulerIntegrator)

} // namespace Jorvak
