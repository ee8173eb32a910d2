#include "kernel/integrators/quasi_static_integrator.h"

#include <algorithm>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/views.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/numerics/criteria_functions.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"

using namespace talvix;

namespace Jorvak {

hgFun::~hgFun() = default;

Vec hgFun::operator()(const Vec &xla) {
  const int nq = sys->getqSize(), nla = xla.size() - nq;
  Vec &q = sys->getq();
  for (int i = 0; i < nq; ++i) q.e(i) = xla.e(i);
  Vec &la = sys->getla(false);
  for (int i = 0; i < nla; ++i) la.e(i) = xla.e(nq + i);
  sys->setTime(t);
  sys->resetUpToDate();
  const Mat &W = sys->evalW(0);
  const Vec &h = sys->evalh(0);
  const Vec &g = sys->evalg();
  Vec r(nq + nla, NONINIT);
  for (int i = 0; i < nq; ++i) {
    double s = h.e(i);
    for (int c = 0; c < nla; ++c) s += W.e(i, c) * la.e(c);
    r.e(i) = s;
  }
  for (int i = 0; i < nla; ++i) r.e(nq + i) = g.e(i);
  return r;
}

QuasiStaticIntegrator::QuasiStaticIntegrator() = default;

QuasiStaticIntegrator::~QuasiStaticIntegrator() = default;

void QuasiStaticIntegrator::preIntegrate() {
  debugInit();
  lastRowTime = -std::numeric_limits<double>::infinity();
  DynamicSystemSolver &s = sys();
  // The residual takes the force balance from the first nq entries of h and the
  // constraint part from the first nla gaps: both must exist.
  const int nq = s.getqSize(), nu = s.getuSize(0), nla = s.getla(false).size(), ng = s.getg(false).size();
  if (nq != nu)
    throwError("(QuasiStaticIntegrator::preIntegrate): the force balance needs as many generalized velocities as "
               "positions, not " + std::to_string(nu) + " velocities and " + std::to_string(nq) + " positions");
  if (ng != nla)
    throwError("(QuasiStaticIntegrator::preIntegrate): the constraint residual needs as many gaps as constraint "
               "forces, not " + std::to_string(ng) + " gaps and " + std::to_string(nla) + " forces");
  checkInitialStateSize("QuasiStaticIntegrator");
  t = startTime;
  solvedAtT = false;
  previous.resize(nq + nla, INIT, 0.);
  beforePrevious.resize(nq + nla, INIT, 0.);
  const int nx = s.getxSize(), nz = nq + nu + nx;
  z.resize(nz, INIT, 0.);
  bindView(q, z, 0, nq);
  bindView(u, z, nq, nu);
  bindView(x, z, nq + nu, nx);
  s.setTime(t);
  setSystemInitialState();
  refuseLinksThatMustChange(s, "QuasiStaticIntegrator");
  // Without constraint forces there is nothing to project onto.
  if (s.getInitialProjection() && nla > 0) {
    s.projectGeneralizedPositions(2, true);
    s.projectGeneralizedVelocities(2);
  }
  s.refuseContactsStartedInside();
  const Vec &state = s.getState();
  for (int i = 0; i < nz; ++i) z.e(i) = state.e(i);
  plotEvery = stepsPerPlotRow();
  clockMark = TimeStepping::processorClock();
  status.start();
}

void QuasiStaticIntegrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  const int nq = q.size(), nla = s.getla(false).size(), n = nq + nla;
  hgFun fun(&s, t);
  Vec current(n, NONINIT);
  for (int i = 0; i < nq; ++i) current.e(i) = q.e(i);
  for (int i = 0; i < nla; ++i) current.e(nq + i) = s.getla(false).e(i);
  Vec start(n, INIT, 0.);
  NumericalNewtonJacobianFunction jac;
  StandardDampingFunction damping(30, 0.2);
  RangeTolerances tolerances;
  tolerances[RangeV(0, nq - 1)] = gTol;
  tolerances[RangeV(nq, n - 1)] = hTol;
  LocalResidualCriteriaFunction criteria(tolerances);
  MultiDimensionalNewtonMethod newton;
  newton.setFunction(&fun);
  newton.setJacobianFunction(&jac);
  newton.setDampingFunction(&damping);
  newton.setCriteriaFunction(&criteria);
  newton.setLinearAlgebra(1);
  newton.setJacobianUpdateFreq(jacobianUpdateInterval);

  // Leaves the system at the solution for t, with the forces just found: the Newton method's
  // last evaluation may have been a trial or a difference quotient.
  auto settle = [&] {
    Vec &sq = s.getq();
    for (int i = 0; i < nq; ++i) sq.e(i) = current.e(i);
    s.setTime(t);
    s.resetUpToDate();
    Vec &la = s.getla(false);
    for (int i = 0; i < nla; ++i) la.e(i) = current.e(nq + i);
    s.setUpdatela(false);
  };
  // The solve at t: a step, plotted at the plot cadence, or the end time's row, plotted and no
  // step of the run (the statistics stay those of the steps). Whether it plotted.
  auto solve = [&](bool endRowSolve) {
    const int maxBefore = maxIterations;
    const long long sumBefore = sumIterations;
    stopOnExitRequest(t);
    fun.setTime(t);
    ++steps;
    start <<= current;
    if (steps > 1) {
      if (extrapolationOrder == 1 && steps > firstLinearExtrapolationStep)
        for (int i = 0; i < n; ++i) start.e(i) = 2 * current.e(i) - previous.e(i);
      else if (extrapolationOrder == 2)
        for (int i = 0; i < n; ++i) start.e(i) = 3 * current.e(i) - 3 * previous.e(i) + beforePrevious.e(i);
      beforePrevious <<= previous;
      previous <<= current;
    }
    current <<= newton.solve(start);
    if (newton.getInfo() != 0)
      throwError("ERROR (QuasiStaticIntegrator::subIntegrate): No convergence of Newton method for the new time step");
    iter = newton.getNumberOfIterations();
    maxIterations = std::max(maxIterations, iter);
    sumIterations += iter;
    for (int i = 0; i < nq; ++i) q.e(i) = current.e(i);
    const bool plotted = static_cast<long long>(plots) * plotEvery < steps || endRowSolve;
    if (plotted) {
      ++plots;
      settle();
      s.plot();
      lastRowTime = t;
      const double nextPlotTime = t + std::max(plotEvery, 1) * dt;
      TimeStepping::accumulateProcessorTimeAtLastPlot(cpuTime, clockMark, nextPlotTime, dt, tStop);
      if (msgAct(Status) && status.due(TimeStepping::mayBeLastPlot(nextPlotTime, dt, endTime)))
        TimeStepping::writeStatusLine(msg(Status), t, dt, iter);
    }
    Vec &la = s.getla(false);
    for (int i = 0; i < nla; ++i) la.e(i) = current.e(nq + i);
    if (endRowSolve) {
      --steps;
      maxIterations = maxBefore;
      sumIterations = sumBefore;
    }
    return plotted;
  };

  // The steps solve at the time they start at, up to the one at tStop (the last one shortened
  // to end there when the step does not divide the span). A run to the end time ends with the
  // end time's row; a piece of a piecewise run ends with the system at the solution for tStop.
  const bool endRow = tStop >= endTime;
  for (;;) {
    if (solvedAtT) {
      if (!(tStop - t > sumRounding(t, tStop))) break;
      t = sumStep(t, tStop).end;
      s.updateInternalState();
      solvedAtT = false;
    }
    const bool atStop = !(tStop - t > sumRounding(t, tStop));
    if (atStop && !wholeRun) t = tStop;
    if (atStop && endRow) {
      if (endRowDue()) solve(true);
      solvedAtT = true;
      break;
    }
    const bool plotted = solve(false);
    solvedAtT = true;
    if (atStop) {
      if (!plotted) settle();
      break;
    }
  }
}

void QuasiStaticIntegrator::postIntegrate() {
  TimeStepping::writeSummary(msg(Info), endTime, cpuTime, steps, nullptr, 0, maxIterations, sumIterations);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, QuasiStaticIntegrator)

} // namespace Jorvak
