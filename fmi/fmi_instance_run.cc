// The run-time operations of the model instance: time, states, derivatives, event
// indicators, completed steps and event updates (model exchange), communication steps and
// reset (co-simulation), termination, and the calls this FMU refuses.

#include "fmi/fmi_instance.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include <boost/filesystem/operations.hpp>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/model_building_lock.h"
#include "kernel/integrators/integrator.h"
#include "xmlhelper/thread_working_folder.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace JorvakFMI {

Jorvak::DynamicSystemSolver &FMIInstance::requireSystem(const char *call) {
  refuseAfterFailedInitialization(call);
  if (!systemSolver)
    throw runtime_error(string(call) + ": the model is not initialized (call fmiInitialize first; after a terminate or reset "
                                       "it must be initialized again).");
  return *systemSolver;
}

void FMIInstance::checkCount(const char *call, const char *what, size_t host, size_t model) const {
  if (host != model)
    throw runtime_error(string(call) + ": the caller passes " + to_string(host) + " " + what + ", the model has " +
                        to_string(model) + ".");
}

void FMIInstance::setTime(fmiReal time) {
  refuseAfterFailedInitialization("fmiSetTime");
  // Called at every evaluation of a model-exchange host: the text only for a time refused.
  if (!isfinite(time))
    throw runtime_error(Jorvak::settingFinite("fmiSetTime: the time", time) + "; the time stays " + valueText(*timeRef) + ".");
  *timeRef = time;
  if (systemSolver) systemSolver->resetUpToDate();
}

void FMIInstance::setContinuousStates(const fmiReal x[], size_t nx) {
  refuseAfterFailedInitialization("fmiSetContinuousStates");
  checkCount("fmiSetContinuousStates", "states", nx, stateRef->size());
  if (nx) memcpy(stateRef->begin(), x, nx * sizeof(double));
  if (systemSolver) systemSolver->resetUpToDate();
}

void FMIInstance::getContinuousStates(fmiReal states[], size_t nx) {
  refuseAfterFailedInitialization("fmiGetContinuousStates");
  checkCount("fmiGetContinuousStates", "states", nx, stateRef->size());
  if (nx) memcpy(states, stateRef->begin(), nx * sizeof(double));
}

void FMIInstance::getDerivatives(fmiReal derivatives[], size_t nx) {
  auto &s = requireSystem("fmiGetDerivatives");
  const talvix::Vec &zd = s.evalzd();
  checkCount("fmiGetDerivatives", "derivatives", nx, zd.size());
  if (nx) memcpy(derivatives, zd.begin(), nx * sizeof(double));
}

void FMIInstance::getEventIndicators(fmiReal eventIndicators[], size_t ni) {
  auto &s = requireSystem("fmiGetEventIndicators");
  const talvix::Vec &sv = s.evalsv();
  checkCount("fmiGetEventIndicators", "event indicators", ni, sv.size());
  if (ni) memcpy(eventIndicators, sv.begin(), ni * sizeof(double));
}

void FMIInstance::getNominalContinuousStates(fmiReal x_nominal[], size_t nx) {
  refuseAfterFailedInitialization("fmiGetNominalContinuousStates");
  checkCount("fmiGetNominalContinuousStates", "states", nx, stateRef->size());
  for (size_t i = 0; i < nx; ++i) x_nominal[i] = 1.0;
}

void FMIInstance::getStateValueReferences(fmiValueReference vrx[], size_t nx) {
  refuseAfterFailedInitialization("fmiGetStateValueReferences");
  checkCount("fmiGetStateValueReferences", "states", nx, stateRef->size());
  for (size_t i = 0; i < nx; ++i) vrx[i] = fmiUndefinedValueReference;
}

void FMIInstance::checkPlotSettings() const {
  const auto &p = predefinedParameterStruct;
  // The step count matters in mode 1 only, the sample time in the others.
  const string eachNthStep = "The parameter Plot.'each n-th step' must be at least 1";
  for (const string &problem :
       {Jorvak::withinProblem(p.plotMode, 1, 3, "The parameter Plot.mode must be 1, 2 or 3"),
        p.plotMode == 1 ? Jorvak::atLeastProblem(p.plotEachNStep, 1, eachNthStep)
                        : Jorvak::settingFiniteAbove("The parameter Plot.'sample time'", p.plotSampleTime, 0)})
    if (!problem.empty()) throw runtime_error(problem + ".");
}

void FMIInstance::plotRowOnce() {
  const double t = systemSolver->getTime();
  if (t == lastRowTime) return;
  systemSolver->plot();
  lastRowTime = t;
}

void FMIInstance::initialize_me(fmiBoolean toleranceControlled, fmiReal relativeTolerance, fmiEventInfo *eventInfo) {
  initializeOrRefuse("fmiInitialize", [&] { startModel(toleranceControlled, relativeTolerance, eventInfo); });
}

void FMIInstance::startModel(fmiBoolean, fmiReal, fmiEventInfo *eventInfo) {
  checkPlotSettings();
  eventInfo->iterationConverged = fmiTrue;
  eventInfo->stateValueReferencesChanged = fmiFalse;
  eventInfo->stateValuesChanged = fmiFalse;
  eventInfo->terminateSimulation = fmiFalse;

  initialize();

  svLast <<= systemSolver->evalsv();
  const double t = systemSolver->getTime();
  switch (predefinedParameterStruct.plotMode) {
    case 1:
      completedStepCounter = 0;
      eventInfo->upcomingTimeEvent = fmiFalse;
      break;
    case 2:
      nextPlotTime = t + predefinedParameterStruct.plotSampleTime;
      eventInfo->upcomingTimeEvent = fmiFalse;
      break;
    default:
      nextPlotTime = t + predefinedParameterStruct.plotSampleTime;
      eventInfo->upcomingTimeEvent = fmiTrue;
      eventInfo->nextEventTime = nextPlotTime;
      break;
  }
  stateRef = &systemSolver->getState();
}

void FMIInstance::completedIntegratorStep(fmiBoolean *callEventUpdate) {
  auto &s = requireSystem("fmiCompletedIntegratorStep");
  const auto &p = predefinedParameterStruct;
  const double t = s.getTime();
  if (p.plotMode == 1) {
    if (++completedStepCounter == p.plotEachNStep) {
      completedStepCounter = 0;
      plotRowOnce();
    }
  } else if (p.plotMode == 2 && t >= nextPlotTime) {
    nextPlotTime += (floor((t - nextPlotTime) / p.plotSampleTime) + 1) * p.plotSampleTime;
    plotRowOnce();
  }
  s.updateInternalState();
  if (s.positionDriftCompensationNeeded(p.positionTolerance)) {
    driftCompensation = 1;
    *callEventUpdate = fmiTrue;
  } else if (s.velocityDriftCompensationNeeded(p.velocityTolerance)) {
    driftCompensation = 2;
    *callEventUpdate = fmiTrue;
  } else
    *callEventUpdate = fmiFalse;
}

void FMIInstance::eventUpdate(fmiBoolean, fmiEventInfo *eventInfo) {
  auto &s = requireSystem("fmiEventUpdate");
  eventInfo->iterationConverged = fmiTrue;
  eventInfo->stateValueReferencesChanged = fmiFalse;
  eventInfo->stateValuesChanged = fmiFalse;
  eventInfo->terminateSimulation = fmiFalse;
  eventInfo->upcomingTimeEvent = fmiFalse;

  const talvix::Vec &sv = s.evalsv();
  talvix::VecInt &jsv = s.getjsv();
  bool event = false;
  for (int i = 0; i < sv.size(); ++i) {
    jsv(i) = (svLast(i) > 0) != (sv(i) > 0) ? 1 : 0;
    event = event || jsv(i) == 1;
  }
  if (event) {
    s.resetUpToDate();
    s.shift();
    eventInfo->stateValuesChanged = fmiTrue;
    svLast <<= s.evalsv();
  } else
    s.updateStopVectorParameters();

  if (predefinedParameterStruct.plotMode == 3) {
    eventInfo->upcomingTimeEvent = fmiTrue;
    const double t = s.getTime();
    // Relative to |t| + 1: a negative time would make the tolerance negative.
    if (fabs(t - nextPlotTime) < 2.220446049250313e-12 * (fabs(t) + 1)) {
      plotRowOnce();
      s.updateInternalState();
      nextPlotTime = t + predefinedParameterStruct.plotSampleTime;
    }
    eventInfo->nextEventTime = nextPlotTime;
  }

  if (driftCompensation == 1) {
    s.projectGeneralizedPositions(3, false);
    s.projectGeneralizedVelocities(3);
  } else if (driftCompensation == 2)
    s.projectGeneralizedVelocities(3);
  if (driftCompensation != 0) {
    eventInfo->stateValuesChanged = fmiTrue;
    driftCompensation = 0;
  }
}

exception_ptr FMIInstance::releaseSystem() {
  lock_guard<recursive_mutex> building(Jorvak::modelBuildingLock());
  // Inputs and outputs refer into the system: keep their last values instead.
  for (auto &v : variables) v = detachedFromSystem(v);
  exception_ptr failure;
  if (systemSolver) {
    // The plot files were opened by names relative to the output directory, so they close
    // (and find their lock files) there. They are closed here, checked: their last rows are
    // written then, and a full disk is the host's error, not a warning of a destructor.
    try {
      Plexary::InFolderOfThisThread inOutputDir(outputDirAbsolute);
      try {
        systemSolver->closePlotFiles();
      } catch (...) {
        failure = current_exception();
      }
      systemSolver.reset();
    } catch (...) {
      // The output folder cannot be entered (removed under the host): the files close where
      // they can.
      if (!failure) failure = current_exception();
      systemSolver.reset();
    }
  }
  releasePlotFile();
  lastRowTime = numeric_limits<double>::quiet_NaN();
  timeRef = &timeStorage;
  stateRef = &stateStorage;
  return failure;
}

void FMIInstance::terminate() {
  if (systemSolver) {
    if (cosim) {
      if (integrator) {
        integrator->setSystem(systemSolver.get());
        integrator->postIntegrate();
      }
    } else
      plotRowOnce();
    // The end of the run, as in the runners: one warning when some step did not converge.
    systemSolver->warnOfNonConvergence();
    timeStorage = systemSolver->getTime();
  }
  if (exception_ptr failure = releaseSystem()) rethrow_exception(failure);
}

void FMIInstance::initialize_cosim(fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop) {
  // Bad times are refused before anything is built: the host may call again with others.
  refuseAfterFailedInitialization("fmiInitializeSlave");
  refuseSecondInitialization("fmiInitializeSlave");
  for (const string &problem :
       {Jorvak::settingFinite("fmiInitializeSlave: the start time", tStart),
        StopTimeDefined ? Jorvak::settingOrdered("fmiInitializeSlave: the start time", tStart, "the stop time", tStop)
                        : string()})
    if (!problem.empty()) throw runtime_error(problem + ".");
  initializeOrRefuse("fmiInitializeSlave", [&] { startSlave(tStart, StopTimeDefined, tStop); });
}

void FMIInstance::startSlave(fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop) {
  *timeRef = tStart;
  stopTime = StopTimeDefined ? tStop : numeric_limits<double>::infinity();
  initialize();
  integrator->setStartTime(systemSolver->getTime());
  integrator->setEndTime(StopTimeDefined ? tStop : 1e30);
  // Without a stop time the host's steps bound the rows, not the span up to 1e30.
  if (!StopTimeDefined) integrator->setMaximumPlotRows(numeric_limits<double>::infinity());
  integrator->setSystem(systemSolver.get());
  integrator->preIntegrate();
}

void FMIInstance::doStep(fmiReal currentCommunicationPoint, fmiReal communicationStepSize, fmiBoolean) {
  auto &s = requireSystem("fmiDoStep");
  if (!integrator) throw runtime_error("fmiDoStep: the slave has no integrator (it was reset).");
  // A step of 0 is the host's event iteration (below): finite and ≥ 0, not > 0. The texts are
  // made only for a step that is refused: a step that passes costs the comparisons alone.
  if (!isfinite(currentCommunicationPoint) || !isfinite(communicationStepSize) || !(communicationStepSize >= 0)) {
    const string stepSize = "fmiDoStep: the communication step size";
    for (const string &problem : {Jorvak::settingFinite("fmiDoStep: the communication point", currentCommunicationPoint),
                                  Jorvak::settingAtLeast(stepSize, communicationStepSize, 0),
                                  Jorvak::settingFinite(stepSize, communicationStepSize)})
      if (!problem.empty()) throw runtime_error(problem + "; nothing was integrated.");
  }
  const double t = s.getTime();
  if (fabs(t - currentCommunicationPoint) > 1e-13) {
    // Both to 17 significant digits: times that differ by round-off would print alike.
    ostringstream str;
    str.precision(17);
    str << "Internal time " << t << " and the time got by fmiDoStep " << currentCommunicationPoint << " differs.";
    throw runtime_error(str.str());
  }
  // The integrator ends at the stop time: a step past it would report rows it never wrote.
  // A last step that overshoots by round-off is the step to the stop time.
  const double stepEnd = currentCommunicationPoint + communicationStepSize;
  if (stepEnd - stopTime > 1e-12 * max(fabs(stopTime), communicationStepSize)) {
    ostringstream str;
    str.precision(17);
    str << "fmiDoStep: the step from " << currentCommunicationPoint << " to " << stepEnd
        << " ends past the stop time " << stopTime << " given to fmiInitializeSlave; nothing was integrated.";
    throw runtime_error(str.str());
  }
  if (communicationStepSize < 1e-13) {
    msg(Debug) << "The cosim master is performing a event iteration. This FMU does nothing for this step." << endl;
    return;
  }
  // The integration goes on from the last step unless the host changed a value since.
  if (systemChanged) integrator->restartSubIntegration();
  systemChanged = false;
  integrator->subIntegrate(currentCommunicationPoint + communicationStepSize);
}

void FMIInstance::resetSlave() {
  refuseAfterFailedInitialization("fmiResetSlave");
  if (integrator) {
    integrator->setSystem(systemSolver.get());
    // An integrator prepared for a system that is gone has nothing left to end.
    if (systemSolver) integrator->postIntegrate();
  }
  integrator.reset();
  if (systemSolver) timeStorage = systemSolver->getTime();
  if (exception_ptr failure = releaseSystem()) rethrow_exception(failure);
}

namespace {
const char *const refusedFlags = "This call is not allowed according the capability flags of this FMU.";
}

void FMIInstance::setRealInputDerivatives(const fmiValueReference[], size_t, const fmiInteger[], const fmiReal[]) {
  throw runtime_error("This call is not allowed accoring the cabability flags of this FMU.");
}
void FMIInstance::getRealOutputDerivatives(const fmiValueReference[], size_t, const fmiInteger[], fmiReal[]) {
  throw runtime_error(refusedFlags);
}
void FMIInstance::cancelStep() { throw runtime_error(refusedFlags); }
void FMIInstance::getStatus(fmiStatusKind, fmiStatus *) { throw runtime_error(refusedFlags); }
void FMIInstance::getDoubleStatus(fmiStatusKind, fmiReal *) { throw runtime_error(refusedFlags); }
void FMIInstance::getIntStatus(fmiStatusKind, fmiInteger *) { throw runtime_error(refusedFlags); }
void FMIInstance::getBoolStatus(fmiStatusKind, fmiBoolean *) { throw runtime_error(refusedFlags); }
void FMIInstance::getStringStatus(fmiStatusKind, fmiString *) { throw runtime_error(refusedFlags); }

}
