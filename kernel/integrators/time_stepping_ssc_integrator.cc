// Settings, set-up, plotting and summary of the step-size-controlled time stepping.
#include "kernel/integrators/time_stepping_ssc_integrator.h"

#include <cmath>
#include <iomanip>
#include <string>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/integrators/integrator_xml.h"
#include "kernel/integrators/time_stepping_support.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/stopwatch.h"

using namespace talvix;

namespace Jorvak {

namespace {

// Text that matches no method becomes unknownMethod instead of raising an error here; preIntegrate
// refuses that value before it touches the systems. The comparison is exact, so case and spaces
// count. The two functions below work the same way for their settings.
TimeSteppingSSCIntegrator::Method methodOf(const std::string &s) {
  if (s == "extrapolation") return TimeSteppingSSCIntegrator::extrapolation;
  if (s == "embedded") return TimeSteppingSSCIntegrator::embedded;
  if (s == "embeddedHigherOrder") return TimeSteppingSSCIntegrator::embeddedHigherOrder;
  return TimeSteppingSSCIntegrator::unknownMethod;
}

TimeSteppingSSCIntegrator::GapControl gapControlOf(const std::string &s) {
  if (s == "noGapControl") return TimeSteppingSSCIntegrator::noGapControl;
  if (s == "biggestRoot") return TimeSteppingSSCIntegrator::biggestRoot;
  if (s == "scoring") return TimeSteppingSSCIntegrator::scoring;
  if (s == "gapTolerance") return TimeSteppingSSCIntegrator::gapTolerance;
  if (s == "smallestRoot") return TimeSteppingSSCIntegrator::smallestRoot;
  return TimeSteppingSSCIntegrator::unknownGapControl;
}

TimeSteppingSSCIntegrator::ErrorTest errorTestOf(const std::string &s) {
  if (s == "all") return TimeSteppingSSCIntegrator::all;
  if (s == "scale") return TimeSteppingSSCIntegrator::scale;
  if (s == "exclude") return TimeSteppingSSCIntegrator::exclude;
  return TimeSteppingSSCIntegrator::unknownErrorTest;
}

} // namespace

TimeSteppingSSCIntegrator::TimeSteppingSSCIntegrator() : stopWatch(std::make_unique<StopWatch>()) {}

TimeSteppingSSCIntegrator::~TimeSteppingSSCIntegrator() = default;

void TimeSteppingSSCIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  // method and stepSizeControl have to be read before safetyFactor further down: usesSafetyFactor
  // decides from these two whether the factor must be a valid step factor or may be any finite
  // value.
  if (auto *e = child(element, "method")) method = methodOf(getQuotedText(e));
  if (auto *e = child(element, "stepSizeControl")) stepSizeControl = textOf<bool>(e);
  readTolerances(element, aTol, rTol, msg(Warn));
  // 0 (what the editor writes for a ticked row) keeps the scheme's default.
  if (auto *e = child(element, "initialStepSize")) initialStep = dt = defaultAtZero(e, initialStep);
  if (auto *e = child(element, "maximumStepSize")) dtMax = defaultAtZero(e, dtMax);
  // 0 or below: preIntegrate chooses the smallest step.
  if (auto *e = child(element, "minimumStepSize")) minimumStep = dtMin = finiteOrOffAt(e);
  // An order of 0 is accepted here. An extrapolation run raises it to 1 in preIntegrate, while
  // checkSettings refuses it for an embedded method with step-size control.
  if (auto *e = child(element, "maximumOrder")) maxOrder = readIntegerAtLeast(e, 0);
  if (auto *e = child(element, "outputInterpolation")) outputInterpolation = textOf<bool>(e);
  if (auto *e = child(element, "gapControl")) gapControl = gapControlOf(getQuotedText(e));
  // Read and kept, but no part of the integration: any finite value does.
  if (auto *e = child(element, "gapTolerance")) gapTol = finiteOrOffAt(e);
  if (auto *e = child(element, "errorTest")) errorTest = errorTestOf(getQuotedText(e));
  if (auto *e = child(element, "maximumGain")) maximumGain = stepSizeAt(e);
  // The embedded methods with step-size control replace it, and without control it is not
  // used: only where it scales the steps must it be > 0 (0 would never end the run).
  if (auto *e = child(element, "safetyFactor")) safetyFactor = usesSafetyFactor() ? stepSizeAt(e) : finiteOrOffAt(e);
}

// Decides from the settings and not from runMethod, because it is asked while the settings are
// read and checked, before preIntegrate chooses what the run uses.
bool TimeSteppingSSCIntegrator::usesSafetyFactor() const { return stepSizeControl && method == extrapolation; }

void TimeSteppingSSCIntegrator::checkSettings() const {
  Integrator::checkSettings();
  const std::string prefix = "(TimeSteppingSSCIntegrator::integrate): ";
  // A step size or factor that is 0, negative or not finite takes no step.
  auto positive = [](const char *name, double v) {
    // An empty string means the check passed. Infinity is above 0, so the test for a finite value
    // has to follow the first one.
    const std::string above = settingAbove(name, v, 0);
    return above.empty() ? settingFinite(name, v) : above;
  };
  // The minimum step needs only to be finite: 0 or a negative value is a valid request for
  // preIntegrate to choose it. The safety factor is tested only where it scales the step size;
  // elsewhere an empty string takes its place in the list and counts as passed.
  refuseFirstFailure(prefix, {positive("initialStepSize", initialStep), positive("maximumStepSize", dtMax),
                              positive("maximumGain", maximumGain),
                              usesSafetyFactor() ? positive("safetyFactor", safetyFactor) : std::string(),
                              settingFinite("minimumStepSize", minimumStep)});
  // Entries are counted from 1 in the message. A tolerance of exactly 0 passes, and an empty
  // vector has nothing to test; preIntegrate gives it a default later.
  for (const auto &tol : {std::make_pair("absoluteTolerance", &aTol), std::make_pair("relativeTolerance", &rTol)})
    for (int i = 0; i < tol.second->size(); ++i) {
      const std::string name = std::string(tol.first) + " entry " + std::to_string(i + 1);
      const double v = tol.second->e(i);
      refuseFirstFailure(prefix, {settingAtLeast(name, v, 0), settingFinite(name, v)});
    }
  // Orders with a sub-step scheme: extrapolation 1 to 4 (1 to 3 with control, where larger
  // orders are limited), the embedded methods 1 to 4.
  const bool embeddedMethod = method == embedded || method == embeddedHigherOrder;
  // Only the upper end is limited here, since preIntegrate raises orders below 1. An extrapolation
  // with step-size control needs no check at all: its order is brought into 1 to 3 there.
  if (!stepSizeControl)
    refuseFirstFailure(prefix + "without step-size control, ", {settingIntegerAtMost("maximumOrder", maxOrder, 4)});
  // The lower limit matters because preIntegrate does not raise the order of an embedded method,
  // and it divides by maxOrder + 1 for the safety factor.
  if (stepSizeControl && embeddedMethod)
    refuseFirstFailure(prefix + "with an embedded method, ", {settingIntegerWithin("maximumOrder", maxOrder, 1, 4)});
}

void TimeSteppingSSCIntegrator::integrate() { integrate(sys(), sys(), sys(), 1); }

// The systems are kept as plain pointers in refs, not owned. They must outlive the run including
// postIntegrate, which still calls them to take back their solver modes.
void TimeSteppingSSCIntegrator::integrate(DynamicSystemSolver &s1, DynamicSystemSolver &s2, DynamicSystemSolver &s3,
                                          int numThreads_) {
  numThreads = numThreads_;
  preIntegrate(s1, s2, s3);
  subIntegrate(endTime);
  postIntegrate();
}

void TimeSteppingSSCIntegrator::preIntegrate() { preIntegrate(sys(), sys(), sys()); }

void TimeSteppingSSCIntegrator::resize(DynamicSystemSolver &s) { TimeStepping::resizeActiveSet(s); }

// Brings the integrator from its settings to the start of a run: refuses unknown choices, derives
// the run's own method, order, factor and smallest step, sizes the work vectors, sets zi to the
// start state, projects it where asked, and writes the first row. The settings must be complete
// before this call; subIntegrate relies on what is set here.
void TimeSteppingSSCIntegrator::preIntegrate(DynamicSystemSolver &s1, DynamicSystemSolver &s2,
                                             DynamicSystemSolver &s3) {
  if (method == unknownMethod) throwError("(TimeSteppingSSCIntegrator::integrate): method unknown");
  if (gapControl == unknownGapControl) throwError("(TimeSteppingSSCIntegrator::integrate): gap control unknown");
  if (errorTest == unknownErrorTest) throwError("(TimeSteppingSSCIntegrator::integrate): error test unknown");
  debugInit();
  refs[0] = &s1;
  refs[1] = &s2;
  refs[2] = &s3;
  // With the single-system integrate all three entries are the same object, so this loop and the
  // others over refs make their call three times on it. A call added to them must bear that
  // repetition.
  for (DynamicSystemSolver *s : refs) s->clearRunScopedState();
  t = startTime;
  unconvergedAtMinimumStepSaid = false;
  status.start();
  dt = initialStep;
  dtMin = minimumStep;

  const bool embeddedMethod = method == embedded || method == embeddedHigherOrder;
  // Chooses a smallest step that grows with the order. Extrapolation of order 3 gives k = 2 * 3 =
  // 6 with step-size control and k = 3 without; an embedded method of order 2 gives k = 4. The
  // result is k * epsroot, and it goes to dtMin alone, so minimumStep still says that none was
  // given.
  if (dtMin <= 0) {
    int k;
    if (!embeddedMethod) {
      if (maxOrder >= 4)
        k = 6;
      else if (maxOrder <= 0)
        k = 2;
      else
        k = stepSizeControl ? 2 * maxOrder : maxOrder;
    } else
      k = maxOrder <= 1 ? 2 : maxOrder == 2 ? 4 : 6;
    dtMin = k * epsroot;
  }
  runMethod = stepSizeControl ? method : extrapolation;
  runOrder = maxOrder;
  // An embedded method gets its factor from the order: 0.3^(1/2), about 0.55, for order 1 and
  // 0.3^(1/4), about 0.74, for order 3. A higher order thus shortens the proposed step less.
  runSafetyFactor = stepSizeControl && runMethod != extrapolation ? std::pow(0.3, 1.0 / (maxOrder + 1)) : safetyFactor;
  // With control, orders above 3 run as 3, so a maxOrder of 4 does not fail but is reduced. The
  // next line lifts 0 and negative orders to 1.
  if (stepSizeControl && runMethod == extrapolation && runOrder > 2) runOrder = 3;
  if (runMethod == extrapolation && runOrder < 1) runOrder = 1;
  acceptedOrder = runOrder;

  qSize = s1.getqSize();
  uSize = s1.getuSize(0);
  xSize = s1.getxSize();
  // The state vectors of all paths share this length. An initialState may be longer: what follows
  // the first zSize entries is the internal state.
  zSize = qSize + uSize + xSize;
  zi.resize(zSize, INIT, 0.);
  for (Vec *v : {&zFull, &zHalfStep, &zHalves, &zThirdStep, &zThirds, &zQuarterMid, &zQuarters, &zSixthMid, &zSixths,
                 &zMid, &zMidHalf, &zNew, &err, &err2})
    v->resize(zSize, INIT, 0.);

  integrationSteps = stepsWithEvents = order1Steps = higherOrderSteps = refusedSteps = refusedStepsWithEvents = 0;
  evaluations[0] = evaluations[1] = evaluations[2] = 0;
  // The largest and smallest step used start at the opposite limits, so that steps taken between
  // those limits can move both.
  dtMaxUsed = dtMin;
  dtMinUsed = dtMax;
  maxIterUsed = 0;
  sumIter = 0;
  consecutiveRefusals = 0;
  maxIter = s1.getMaxIter();
  // With step-size control an attempt whose impact solve gave up is refused and taken again
  // smaller: its solves are on trial.
  for (DynamicSystemSolver *s : refs) s->setImpactSolvesOnTrial(stepSizeControl);

  if (aTol.size() == 0) setAbsoluteTolerance(1e-6);
  if (rTol.size() == 0) setRelativeTolerance(1e-4);
  // A single tolerance is spread over the state: one entry of 1e-6 with zSize 6 becomes six
  // entries. The value is copied out first because the resize overwrites the vector it comes from.
  // Vectors that are already long enough stay as they are.
  for (Vec *tol : {&aTol, &rTol})
    if (tol->size() < zSize) {
      const double first = tol->e(0);
      tol->resize(zSize, INIT, first);
    }

  plotEveryStep = plotStepSize <= 0;

  DynamicSystemSolver &own = sys();
  if (initialState.size() != 0) {
    // The size has to be checked before the split below, which takes initialState.size() - zSize
    // as the length of the internal state; a vector that is too short would make it negative.
    checkInitialStateSize("TimeSteppingSSCIntegrator");
    warnOfOverriddenInitialValues();
    for (int i = 0; i < zSize; ++i) zi.e(i) = initialState.e(i);
    Vec is(initialState.size() - zSize, NONINIT);
    for (int i = 0; i < is.size(); ++i) is.e(i) = initialState.e(zSize + i);
    own.setInternalState(is);
  } else {
    const Vec &z0 = s1.evalz0();
    for (int i = 0; i < zSize; ++i) zi.e(i) = z0.e(i);
  }

  // The projection works on the system's state: set time and state first, project, and
  // take the projected state as the start.
  s1.setTime(t);
  s1.setState(zi);
  // The closed contacts must be decided and their views sized before the projection, which runs
  // only if some constraint is active at the start.
  s1.checkActive(1);
  if (s1.gActiveChanged()) resize(s1);
  if (s1.getInitialProjection() && s1.getgSize() > 0) {
    s1.projectGeneralizedPositions(3, true);
    const Vec &z = s1.getState();
    for (int i = 0; i < zSize; ++i) zi.e(i) = z.e(i);
  }
  s1.refuseContactsStartedInside();
  // The projection may have moved the positions, so values computed before it must not be reused
  // for the forces and the row below.
  s1.resetUpToDate();
  // The first row's forces as an event-driven code finds them (a solve on the step's sets holds
  // every closed contact, and would pull one the load lifts).
  TimeStepping::solveForcesOfInitialState(s1);
  s1.setUpdateLa(false);
  s1.setUpdatezd(false);
  s1.plot();
  // Comes after plot, because the first row still needs the sets on which the initial forces were
  // solved; the steps need their own sets back.
  TimeStepping::restoreStepSets(s1);
  tPlot = t;
  lastPlotTime = t;
  laSinceRow.init(0);
  spanSinceRow = 0;
}

void TimeSteppingSSCIntegrator::noteStepForces() {
  // Another set of closed contacts starts the sum again.
  if (laSinceRow.size() != laStep.size()) {
    laSinceRow.resize(laStep.size(), INIT, 0.);
    spanSinceRow = 0;
  }
  for (int i = 0; i < laStep.size(); ++i) laSinceRow.e(i) += laStep.e(i) * dtTaken;
  spanSinceRow += dtTaken;
}

// Works on the accepted state zNew at time t. The row is written only when due, but the progress
// line and the exit request are handled on each call.
void TimeSteppingSSCIntegrator::plot() {
  DynamicSystemSolver &S = *refs[0];
  // The end time's row also when the sum of plot steps passed it.
  if (plotEveryStep || t >= tPlot || (t >= endTime - epsroot && lastPlotTime < t)) {
    // Remembering the time keeps the end time's row from being written twice when the regular
    // cadence has already produced it.
    lastPlotTime = t;
    if (outputInterpolation && plotStepSize > 0) throwError("Not implemented");
    // Advances from the previous due time and not from t, so late rows do not add up: a row due at
    // 0.010 and written at 0.0103 leaves the next one due at 0.020 for a plot step of 0.010.
    tPlot += plotStepSize;
    S.setTime(t);
    S.setState(zNew);
    S.calclaSize(2);
    Vec &la = S.getla(false);
    // The mean is used only if it fits the constraints found at the row's state and covers some
    // time. Otherwise the update of la stays enabled.
    const bool stepForces = S.getlaSize() == laSinceRow.size() && la.size() == laSinceRow.size() && spanSinceRow > 0;
    if (stepForces)
      for (int i = 0; i < la.size(); ++i) la.e(i) = laSinceRow.e(i) / spanSinceRow;
    // The sum starts again after each row, even where its mean could not be used, so that no
    // impulse counts towards two rows.
    laSinceRow.init(0);
    spanSinceRow = 0;
    S.resetUpToDate();
    // The row plots the steps' mean forces: solved afresh on the step's sets, the forces of the
    // row would hold no sliding friction.
    if (stepForces) S.setUpdatela(false);
    S.setUpdateLa(false);
    S.setUpdatezd(false);
    S.plot();
  }
  if (msgAct(Status) && status.due(t >= endTime - epsroot))
    msg(Status) << "   t = " << t << ",\tdt = " << dtUsed << ",\titer = " << std::setw(5)
                << std::setiosflags(std::ios::left) << iterReported << std::resetiosflags(std::ios::left)
                << ",\torder = " << acceptedOrder << std::flush;
  stopOnExitRequest(t);
}

void TimeSteppingSSCIntegrator::postIntegrate() {
  integrationTime += stopWatch->stop();
  // Entries are null if no run was prepared. The modes are switched off here because the systems
  // outlive the run and would otherwise keep treating impact solves as attempts to be repeated.
  for (DynamicSystemSolver *s : refs)
    if (s) {
      s->setImpactSolvesOnTrial(false);
      s->setImpactsSolvedAsEquations(false);
    }
  std::ostream &info = msg(Info);
  info << "Summary Integration with TimeStepperSSC: " << std::endl;
  info << "Integration time:   " << integrationTime << std::endl;
  info << "Integration steps:  " << integrationSteps << std::endl;
  // The counts are kept per reference, so the largest shows the busiest one: 400, 200 and 300 give
  // a total of 900 and a maximum of 400.
  const int most = std::max(evaluations[0], std::max(evaluations[1], evaluations[2]));
  info << "Evaluations JVK:    " << evaluations[0] + evaluations[1] + evaluations[2] << "   (max/Thread: " << most
       << ")" << std::endl;
  info << "Steps with events: " << stepsWithEvents << std::endl;
  if (runOrder > 1) {
    info << "Integration steps order 1: " << order1Steps << std::endl;
    info << "Integration steps order " << runOrder << ": " << higherOrderSteps << std::endl;
  }
  if (stepSizeControl) {
    info << "Refused steps: " << refusedSteps << std::endl;
    info << "Refused steps with events: " << refusedStepsWithEvents << std::endl;
    info << "Maximum step size: " << dtMaxUsed << std::endl;
    info << "Minimum step size: " << dtMinUsed << std::endl;
    info << "Average step size: " << (t - startTime) / integrationSteps << std::endl;
  }
  info << "Maximum number of iterations: " << maxIterUsed << std::endl;
  // The cast keeps the fraction: 7 iterations in 2 steps give 3.5, where an integer division would
  // give 3.
  info << "Average number of iterations: " << static_cast<double>(sumIter) / integrationSteps << std::endl;
}

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, TimeSteppingSSCIntegrator)

} // namespace Jorvak
