#include "kernel/integrators/hets2_integrator.h"

#include <algorithm>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/links/link.h"
#include "kernel/links/step_gap_path.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {

namespace {

template <class M> void copyInto(M &dst, const M &src) {
  if (dst.rows() != src.rows() || dst.cols() != src.cols()) dst.resize(src.rows(), src.cols(), NONINIT);
  for (int c = 0; c < src.cols(); ++c)
    for (int i = 0; i < src.rows(); ++i) dst.e(i, c) = src.e(i, c);
}
void copyInto(SymMat &dst, const SymMat &src) {
  if (dst.size() != src.size()) dst.resize(src.size(), NONINIT);
  for (int c = 0; c < src.size(); ++c)
    for (int i = c; i < src.size(); ++i) dst(i, c) = src(i, c);
}
void copyInto(Vec &dst, const Vec &src) {
  if (dst.size() != src.size()) dst.resize(src.size(), NONINIT);
  for (int i = 0; i < src.size(); ++i) dst.e(i) = src.e(i);
}
// out = V·la (la may be empty: out = 0).
void product(Vec &out, const Mat &V, const Vec &la) {
  if (out.size() != V.rows()) out.resize(V.rows(), NONINIT);
  for (int i = 0; i < V.rows(); ++i) {
    double s = 0;
    for (int c = 0; c < V.cols() && c < la.size(); ++c) s += V.e(i, c) * la.e(c);
    out.e(i) = s;
  }
}
// b = Wᵀ·v stored as the system vector target (resized to the columns of W).
void transposedProduct(Vec &target, const Mat &W, const Vec &v) {
  if (target.size() != W.cols()) target.resize(W.cols(), NONINIT);
  for (int c = 0; c < W.cols(); ++c) {
    double s = 0;
    for (int i = 0; i < W.rows(); ++i) s += W.e(i, c) * v.e(i);
    target.e(c) = s;
  }
}

// target += factor·v, over the entries both have.
void addRelativeVelocities(Vec &target, const Vec &v, double factor) {
  for (int c = 0; c < target.size() && c < v.size(); ++c) target.e(c) += factor * v.e(c);
}

// A stage's constraint solve makes the stage's end velocity admissible: its relative
// accelerations are that velocity over the stage's length h (Δt for the first stage, Δt/2 for
// the second), which the laws of a slip speed read it by; acceleration level again after it.
const Vec &solveStageForces(DynamicSystemSolver &s, double h) {
  struct Scale {
    DynamicSystemSolver &s;
    ~Scale() { s.setConstraintVelocityScale(0); }
  } restore{s};
  s.setConstraintVelocityScale(h);
  return s.evalla();
}

} // namespace

HETS2Integrator::HETS2Integrator() = default;

HETS2Integrator::~HETS2Integrator() = default;

void HETS2Integrator::integrate() {
  try {
    FixedStepIntegrator::integrate();
  } catch (...) {
    if (system) system->restoreModelSettings();
    throw;
  }
}

void HETS2Integrator::plotEndRow() {
  DynamicSystemSolver &s = sys();
  evaluateStage();
  s.setUpdatela(false);
  s.setUpdateLa(false);
  s.plot();
  lastRowTime = s.getTime();
}

bool HETS2Integrator::evaluateStage() {
  DynamicSystemSolver &s = sys();
  s.checkActive(1);
  const bool impact = s.detectImpact();
  if (s.gActiveChanged()) TimeStepping::resizeActiveSet(s, false);
  return impact;
}

void HETS2Integrator::preIntegrate() {
  debugInit();
  DynamicSystemSolver &s = sys();
  // The scheme's own settings below hold for its run; the model's come back at its end.
  s.keepModelSettings();
  // From the first row on the constraint forces are solved by the system's constraint solver.
  s.setUseConstraintSolverForPlot(true);
  lastRowTime = -std::numeric_limits<double>::infinity();
  // The first row is the start's; a run started late plots from there, not from t = 0.
  plotTime = startTime;
  plotRows = 0;
  gridStart = startTime;
  gridSteps = 0;
  measureAtProjection = NAN;
  checkInitialStateSize("HETS2Integrator");
  s.setTime(startTime);
  setSystemInitialState();
  // The active set of the start, for the projection and for the look at contacts started
  // inside their contours.
  evaluateStage();
  if (s.getInitialProjection() && s.getgSize() > 0) s.projectGeneralizedPositions(3, true);
  s.refuseContactsStartedInside();
  // Each solve starts from the forces of the one before (its stage or its step): from zero, a
  // stack of redundant contacts takes thousands of iterations at every step.
  s.setUseOldla(true);
  s.setStepSize(dt);
  s.setGeneralizedForceTolerance(1e-10 / dt);
  s.setGeneralizedRelativeAccelerationTolerance(1e-10 / dt);
  clockMark = TimeStepping::processorClock();
  status.start();
}

void HETS2Integrator::subIntegrate(double tStop) {
  DynamicSystemSolver &s = sys();
  while (stepRemains(tStop)) {
    const Step step = gridStep(tStop);
    const ShortStepScope size(*this, step);
    stopOnExitRequest(s.getTime());
    ++steps;
    startStep();
    plotStartRow(tStop);
    const double start = s.getTime();
    bool impact = takeStages(step.end);
    // A contact open at both ends whose gap passed through its contour in between: the step is
    // taken again up to where the gap's path meets the contour, which closes it there (an
    // impact), and then on to the step's end.
    const double met = contourMetWithinStep(false);
    if (!std::isnan(met)) {
      const double meetTime = start + met * dt;
      if (meetTime - start > stepRounding(start, meetTime) && step.end - meetTime > stepRounding(start, step.end)) {
        restoreStepStart(start);
        {
          const ShortStepScope toMeet(*this, {meetTime, meetTime - start, false});
          startAgain();
          finishStep(takeStages(meetTime));
        }
        ++steps;
        const ShortStepScope rest(*this, {step.end, step.end - meetTime, false});
        startStep();
        impact = takeStages(step.end);
      }
      contourMetWithinStep(true);
    }
    finishStep(impact);
    takeGridStep(step);
  }
  endPieceAt(tStop, stepRounding(s.getTime(), tStop));
}

void HETS2Integrator::startStep() {
  DynamicSystemSolver &s = sys();
  evaluateStage();
  // Its stages hold the relative velocities on the constraints, not the gaps: near a
  // singular position the state is projected, and elsewhere the positions where a closed
  // link drifted beyond its own gap tolerance, so that a loop keeps its closure and the
  // place of a stop on it.
  startOnTheConstraintsNearSingularPosition();
  if (s.closedGapsDrifted(0)) {
    s.projectGeneralizedPositions(3, true);
    s.resetUpToDate();
  }
  copyInto(q0, s.getq());
  copyInto(u0, s.getu());
  copyInto(T0, s.evalT());
  copyInto(LLM0, s.evalLLM());
  copyInto(h0, s.evalh(0));
  copyInto(V0, s.evalV(0));
  if (s.getx().size() > 0) {
    copyInto(x0, s.getx());
    copyInto(dx0, s.evaldx());
  }
  for (Link *link : s.getLinksWithStopVector()) link->notePathStart();
}

void HETS2Integrator::restoreStepStart(double start) {
  DynamicSystemSolver &s = sys();
  copyInto(s.getq(), q0);
  copyInto(s.getu(), u0);
  if (x0.size() > 0) copyInto(s.getx(), x0);
  s.setTime(start);
  s.resetUpToDate();
}

void HETS2Integrator::startAgain() {
  DynamicSystemSolver &s = sys();
  evaluateStage();
  // The links' own increments are of the step's size.
  if (s.getx().size() > 0) copyInto(dx0, s.evaldx());
  for (Link *link : s.getLinksWithStopVector()) link->notePathStart();
}

double HETS2Integrator::contourMetWithinStep(bool saySo) {
  double earliest = std::numeric_limits<double>::quiet_NaN();
  for (Link *link : sys().getLinksWithStopVector())
    earliest = StepGapPath::earlier(earliest, link->contourMetWithinStep(saySo));
  return earliest;
}

void HETS2Integrator::finishStep(bool impact) {
  if (impact)
    ++impulsiveSteps;
  else
    sys().updateInternalState();
}

void HETS2Integrator::plotStartRow(double tStop) {
  DynamicSystemSolver &s = sys();
  // A step's time on the grid t0 + k·dt may lie a rounding short of the plot time t0 + m·Δt
  // (and a piece ends exactly at its stop): that row is due all the same, in a whole run as in
  // the pieces, so that both write their rows at the same steps.
  const double plotRounding = stepRounding(s.getTime(), tStop);
  if (s.getTime() >= plotTime - plotRounding) {
    // A row holds the forces of the step before it; the first, those of the initial state.
    const bool first = lastRowTime == -std::numeric_limits<double>::infinity();
    if (first)
      TimeStepping::solveForcesOfInitialState(s, false);
    else
      s.setUpdatela(false);
    s.setUpdateLa(false);
    s.plot();
    if (first) TimeStepping::restoreStepSets(s, false);
    lastRowTime = s.getTime();
    plotTime = startTime + static_cast<double>(++plotRows) * plotStepSize;
    // The next plot comes at the first step that starts at plotTime or later.
    const double nextPlotTime = std::max(plotTime, s.getTime() + dt);
    TimeStepping::accumulateProcessorTimeAtLastPlot(cpuTime, clockMark, nextPlotTime, dt, tStop);
    if (msgAct(Status) && status.due(TimeStepping::mayBeLastPlot(nextPlotTime, dt, endTime)))
      TimeStepping::writeStatusLine(msg(Status), s.getTime(), dt, s.getIterC());
  }
}

bool HETS2Integrator::takeStages(double end) {
  DynamicSystemSolver &s = sys();
  const int nq = q0.size(), nu = u0.size(), nx = s.getx().size();
  // First stage: q1 = q0 + T0·u0·Δt at the new time.
  Vec &q = s.getq(), &u = s.getu();
  for (int i = 0; i < nq; ++i) {
    double sum = 0;
    for (int k = 0; k < nu; ++k) sum += T0.e(i, k) * u0.e(k);
    q.e(i) = q0.e(i) + sum * dt;
  }
  // The links' own states by Heun's rule beside the positions: x1 = x0 + Δt·xd0 here.
  Vec &x = s.getx();
  for (int i = 0; i < nx; ++i) x.e(i) = x0.e(i) + dx0.e(i);
  s.setTime(end);
  s.resetUpToDate();

  // Constraint forces of the first stage from bc = W1ᵀ·M0⁻¹h0 + gd1/Δt, gd1 the relative
  // velocities at q1 and u0 (W1ᵀ·u0 and the motion prescribed to a base at the new time).
  copyInto(Minvh0, h0);
  slvLLFacInPlace(LLM0, Minvh0);
  {
    const Mat &W1 = s.evalW(0);
    if (work.size() != nu) work.resize(nu, NONINIT);
    transposedProduct(s.getbc(), W1, Minvh0);
    addRelativeVelocities(s.getbc(), s.evalgd(), 1 / dt);
    s.setUpdatebc(false);
  }
  const Vec &la1 = solveStageForces(s, dt);
  // a1 = M0⁻¹(h0 + V0·la1); u1 = u0 + Δt·a1.
  product(a1, V0, la1);
  for (int i = 0; i < nu; ++i) a1.e(i) += h0.e(i);
  slvLLFacInPlace(LLM0, a1);
  for (int i = 0; i < nu; ++i) u.e(i) = u0.e(i) + dt * a1.e(i);
  // x2 = x0 + Δt/2·(xd0 + xd1), xd1 of the first stage's positions, velocities and states.
  if (nx > 0) {
    s.resetUpToDate();
    copyInto(dx1, s.evaldx());
    for (int i = 0; i < nx; ++i) x.e(i) = x0.e(i) + 0.5 * (dx0.e(i) + dx1.e(i));
  }

  // Second-stage positions q2 = q0 + Δt/2·(T0·u0 + T1·u1), the end of the step.
  {
    const Mat &T1 = s.evalT();
    for (int i = 0; i < nq; ++i) {
      double sum = 0;
      for (int k = 0; k < nu; ++k) sum += T0.e(i, k) * u0.e(k) + T1.e(i, k) * u.e(k);
      q.e(i) = q0.e(i) + 0.5 * dt * sum;
    }
  }
  int k = s.getIterC();
  maxIterations = std::max(maxIterations, k);
  sumIterations += k;
  s.resetUpToDate();

  const bool impact = evaluateStage();
  // What a prescribed motion adds to the relative velocities at the step's end beyond W2ᵀ·u.
  copyInto(baseVelocity, s.evalgd());
  {
    const Mat &W = s.evalW(0);
    for (int c = 0; c < baseVelocity.size() && c < W.cols(); ++c) {
      double sum = 0;
      for (int i = 0; i < nu; ++i) sum += W.e(i, c) * u.e(i);
      baseVelocity.e(c) -= sum;
    }
  }
  copyInto(LLM2, s.evalLLM());
  copyInto(h2, s.evalh(0));
  copyInto(W2, s.evalW(0));
  copyInto(V2, s.evalV(0));
  copyInto(Minvh2, h2);
  slvLLFacInPlace(LLM2, Minvh2);

  if (impact) {
    // u_m = u0 + Δt/2·(M0⁻¹h0 + M2⁻¹h2), then the impulses make W2ᵀ·u admissible.
    for (int i = 0; i < nu; ++i) work.e(i) = u0.e(i) + 0.5 * dt * (Minvh0.e(i) + Minvh2.e(i));
    s.evalgd();
    transposedProduct(s.getbi(), W2, work);
    addRelativeVelocities(s.getbi(), baseVelocity, 1);
    s.setUpdatebi(false);
    const Vec &La = s.evalLa();
    Vec &impulse = a1;
    product(impulse, V2, La);
    slvLLFacInPlace(LLM2, impulse);
    for (int i = 0; i < nu; ++i) u.e(i) = work.e(i) + impulse.e(i);
    s.resetUpToDate();
  } else {
    // bc = W2ᵀ·(2·u0/Δt + a1 + M2⁻¹h2); u = u0 + Δt/2·(a1 + M2⁻¹(h2 + V2·la2)).
    for (int i = 0; i < nu; ++i) work.e(i) = 2 * u0.e(i) / dt + a1.e(i) + Minvh2.e(i);
    transposedProduct(s.getbc(), W2, work);
    addRelativeVelocities(s.getbc(), baseVelocity, 2 / dt);
    s.setUpdatebc(false);
    const Vec &la2 = solveStageForces(s, dt / 2);
    product(work, V2, la2);
    for (int i = 0; i < nu; ++i) work.e(i) += h2.e(i);
    slvLLFacInPlace(LLM2, work);
    for (int i = 0; i < nu; ++i) u.e(i) = u0.e(i) + 0.5 * dt * (a1.e(i) + work.e(i));
    k = s.getIterC();
    maxIterations = std::max(maxIterations, k);
    sumIterations += k;
    s.resetUpToDate();
  }
  return impact;
}

void HETS2Integrator::postIntegrate() {
  plotRowReached();
  endOfRunNearSingularPositions();
  sys().restoreModelSettings();
  TimeStepping::writeSummary(msg(Info), endTime, cpuTime, steps, "Fraction of impulsive integration steps: ",
                             static_cast<double>(impulsiveSteps) / steps, maxIterations, sumIterations);
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, HETS2Integrator)

} // namespace Jorvak
