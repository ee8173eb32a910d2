// FMI initialisation shared by model exchange and co-simulation: the system is built by the
// variant, initialised inside the output directory, checked against the model description,
// and the values the host set before take effect.

#include "fmi/fmi_instance.h"
#include "xmlhelper/thread_working_folder.h"

#include <functional>
#include <set>

#include <boost/filesystem.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/model_building_lock.h"
#include "kernel/integrators/integrator.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace JorvakFMI {

namespace {

// The plot files that instances of this process write now. A second writer of the same file
// would wait for the first to close it, which in one process never happens.
set<string> &plotFilesInUse() {
  static set<string> files;
  return files;
}

const char *const topologyChanged = "Maybe the model topologie has changed due to a parameter change but this is not allowed.";

}

void FMIInstance::releasePlotFile() {
  if (!claimedPlotFile.empty()) plotFilesInUse().erase(claimedPlotFile);
  claimedPlotFile.clear();
}

void FMIInstance::initializeOrRefuse(const char *call, const function<void()> &body) {
  refuseAfterFailedInitialization(call);
  refuseSecondInitialization(call);
  lock_guard<recursive_mutex> building(Jorvak::modelBuildingLock());
  try {
    body();
  } catch (const exception &ex) {
    initializationFailure = *ex.what() ? ex.what() : "Unknown exception.";
  } catch (...) {
    initializationFailure = "Unknown exception.";
  }
  if (initializationFailure.empty()) return;
  // A system that failed half-way is never evaluated: its variables are not read back either.
  variables.clear();
  integrator.reset();
  releaseSystem();
  throw runtime_error(initializationFailure);
}

void FMIInstance::refuseSecondInitialization(const char *call) const {
  // It would build the model again over the running one (its files and the host's values
  // with it): refused, the instance goes on as it is.
  if (systemSolver)
    throw runtime_error(string(call) + ": refused, this instance is initialized already; only one " + call +
                        " may follow its instantiation.");
}

void FMIInstance::refuseAfterFailedInitialization(const char *call) const {
  if (initializationFailure.empty()) return;
  throw runtime_error(string(call) + ": refused, the initialization of this instance failed (" + initializationFailure +
                      "); only " + (cosim ? "fmiTerminateSlave and fmiFreeSlaveInstance" : "fmiTerminate and fmiFreeModelInstance") +
                      " may follow.");
}

void FMIInstance::initialize() {
  for (MsgType type : {Info, Warn, Debug}) {
    shared_ptr<bool> active;
    shared_ptr<ostream> stream;
    getMessageStream(type, active, stream);
    setCurrentMessageStream(type, active, stream);
  }

  msg(Debug) << "Create predefined parameters." << endl;
  vector<shared_ptr<Variable>> varSim;
  addPredefinedParameters(cosim, varSim, predefinedParameterStruct, false);

  const bfs::path outputDir = bfs::absolute(predefinedParameterStruct.outputDir);
  bfs::create_directories(outputDir);

  addModelParametersAndCreateSystem(varSim);

  const string plotFile = (bfs::canonical(outputDir) / (systemSolver->getName() + ".jvkh5")).string();
  if (!plotFilesInUse().insert(plotFile).second)
    throw runtime_error("The plot file " + plotFile + " is being written by another instance of this process: give this "
                        "instance another 'Output directory'.");
  claimedPlotFile = plotFile;
  outputDirAbsolute = outputDir;

  systemSolver->setTime(*timeRef);
  // The solver's time is a plain member: from here on it is the instance's time.
  timeRef = const_cast<double *>(&systemSolver->getTime());

  msg(Debug) << "Write Jorvak output files to " << predefinedParameterStruct.outputDir << endl;
  {
    Plexary::InFolderOfThisThread inOutputDir(outputDir);

    msg(Debug) << "Initialize DynamicSystemSolver." << endl;
    systemSolver->initialize();
    releaseSystemsAtExit();

    msg(Debug) << "Create model input/output variables." << endl;
    addModelInputOutputs(varSim, *systemSolver);

    // The creator has no description to check against: it describes what was built.
    if (!describing) checkAgainstDescription(varSim);
    variables = varSim;

    msg(Debug) << "Initialize initial conditions of the DynamicSystemSolver." << endl;
    systemSolver->evalz0();
    systemSolver->computeInitialCondition();
    // In co-simulation the integrator's preIntegrate writes the row at the start time, from
    // the same state: a row here would stand twice in the plot file.
    if (!cosim) plotRowOnce();
  }
}

void FMIInstance::checkAgainstDescription(const vector<shared_ptr<Variable>> &varSim) {
  auto differ = [](const string &what, size_t description, size_t model) {
    return runtime_error("The number of " + what + " in modelDescription.xml and the current model differ: " +
                         to_string(description) + ", " + to_string(model) + ". " + topologyChanged);
  };
  if (!cosim) {
    if (static_cast<size_t>(stateStorage.size()) != static_cast<size_t>(systemSolver->getzSize()))
      throw differ("continuous states", stateStorage.size(), systemSolver->getzSize());
    if (static_cast<size_t>(svLast.size()) != static_cast<size_t>(systemSolver->getsvSize()))
      throw differ("event indicators", svLast.size(), systemSolver->getsvSize());
  }
  if (variables.size() != varSim.size()) throw differ("parameters", variables.size(), varSim.size());

  for (size_t i = 0; i < varSim.size(); ++i) {
    try {
      Variable &oldVar = *variables[i], &newVar = *varSim[i];
      if (oldVar.getName() != newVar.getName())
        throw runtime_error("Variable names in modelDescription.xml and the current model does not match: " + oldVar.getName() +
                            ", " + newVar.getName() + ". " + topologyChanged);
      if (oldVar.getType() != newVar.getType())
        throw runtime_error("Variable type (parameter, input, output) in modelDescription.xml and the current model does not match: " +
                            to_string(oldVar.getType()) + ", " + to_string(newVar.getType()) + ". " + topologyChanged);
      if (oldVar.getDatatypeChar() != newVar.getDatatypeChar())
        throw runtime_error(string("Variable datatype in modelDescription.xml and the current model does not match: ") +
                            oldVar.getDatatypeChar() + ", " + newVar.getDatatypeChar() + ". " + topologyChanged);
      if (newVar.getType() == Output) continue;
      msg(Debug) << "Copy variable '" << newVar.getName() << "' from VariableStore object to the \"real\" varaible object." << endl;
      switch (newVar.getDatatypeChar()) {
        case 'r': newVar.setValue(oldVar.getValue(double())); break;
        case 'i': newVar.setValue(oldVar.getValue(int())); break;
        case 'b': newVar.setValue(oldVar.getValue(bool())); break;
        case 's': newVar.setValue(oldVar.getValue(string())); break;
        default: break;
      }
    } catch (const exception &ex) {
      rethrowVR(i, ex);
    } catch (...) {
      rethrowVR(i);
    }
  }
}

}
