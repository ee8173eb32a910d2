#ifndef FMI_FMI_INSTANCE_H
#define FMI_FMI_INSTANCE_H

// FMIInstance: the model instance behind the FMI calls, over one DynamicSystemSolver.
// Construction (fmi_instance.cc) routes the message streams to the host's logger, checks
// the GUID and creates one call variable per scalar variable of modelDescription.xml. FMI
// initialisation (fmi_instance_init.cc) builds the system through the variant's
// addModelParametersAndCreateSystem (one library per variant: model_ppxml.cc, model_xml.cc,
// model_src.cc), checks it against the description and carries the host's values over; an
// initialisation that fails leaves an instance that refuses every later call but terminate
// and free. The run-time operations are in fmi_instance_run.cc; times and steps that are no
// finite numbers (or a negative step) are refused there.
//
// Process-wide effects: construction makes this instance's streams the current message
// streams (the destructor hands the defaults back where its own are still current);
// initialisation works inside the output directory and restores the working directory.
// Instances of one process must not be created or initialised at the same time.

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "fmi/export.h"
#include "fmi/fmi_instance_base.h"
#include "fmi/predefined_parameters.h"
#include "fmi/variable.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"

namespace Plexary {
class DOMParser;
}
namespace Jorvak {
class DynamicSystemSolver;
class Integrator;
}

namespace JorvakFMI {

class JORVAKFMI_EXPORT FMIInstance : public FMIInstanceBase, virtual public talvix::Atom {
  public:
    // `extraction`: the root of the unpacked FMU the instance is of; empty: the one that holds
    // this library (resources/local/lib/<library>). A library loaded from one extraction serves
    // the later extractions of the same FMU too (fmu_entry.cc), each instance its own.
    FMIInstance(bool cosim_, fmiString instanceName_, fmiString GUID, fmiCallbackLogger logger_, fmiBoolean loggingOn,
                const boost::filesystem::path &extraction = {});
    // An instance without a model description, for the FMU creator: the model of `modelDir`
    // (the layout of resources/model), modules also from `moduleDirs`; messages of types
    // Info, Warn and Error reach `logger`.
    FMIInstance(bool cosim_, const std::string &modelDir, const std::vector<std::string> &moduleDirs, fmiCallbackLogger logger_);
    ~FMIInstance() override;
    FMIInstance(const FMIInstance &) = delete;
    FMIInstance &operator=(const FMIInstance &) = delete;

    void logException(const std::exception &ex) override;
    void setDebugLogging(fmiBoolean loggingOn) override;
    void setDoubleValue(const fmiValueReference vr[], size_t nvr, const fmiReal value[]) override;
    void setIntValue(const fmiValueReference vr[], size_t nvr, const fmiInteger value[]) override;
    void setBoolValue(const fmiValueReference vr[], size_t nvr, const fmiBoolean value[]) override;
    void setStringValue(const fmiValueReference vr[], size_t nvr, const fmiString value[]) override;
    void getDoubleValue(const fmiValueReference vr[], size_t nvr, fmiReal value[]) override;
    void getIntValue(const fmiValueReference vr[], size_t nvr, fmiInteger value[]) override;
    void getBoolValue(const fmiValueReference vr[], size_t nvr, fmiBoolean value[]) override;
    void getStringValue(const fmiValueReference vr[], size_t nvr, fmiString value[]) override;
    void terminate() override;
    void setTime(fmiReal time) override;
    void setContinuousStates(const fmiReal x[], size_t nx) override;
    void completedIntegratorStep(fmiBoolean *callEventUpdate) override;
    void initialize_me(fmiBoolean toleranceControlled, fmiReal relativeTolerance, fmiEventInfo *eventInfo) override;
    void getDerivatives(fmiReal derivatives[], size_t nx) override;
    void getEventIndicators(fmiReal eventIndicators[], size_t ni) override;
    void eventUpdate(fmiBoolean intermediateResults, fmiEventInfo *eventInfo) override;
    void getContinuousStates(fmiReal states[], size_t nx) override;
    void getNominalContinuousStates(fmiReal x_nominal[], size_t nx) override;
    void getStateValueReferences(fmiValueReference vrx[], size_t nx) override;
    void initialize_cosim(fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop) override;
    void resetSlave() override;
    void setRealInputDerivatives(const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
                                 const fmiReal value[]) override;
    void getRealOutputDerivatives(const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
                                  fmiReal value[]) override;
    void cancelStep() override;
    void doStep(fmiReal currentCommunicationPoint, fmiReal communicationStepSize, fmiBoolean newStep) override;
    void getStatus(fmiStatusKind s, fmiStatus *value) override;
    void getDoubleStatus(fmiStatusKind s, fmiReal *value) override;
    void getIntStatus(fmiStatusKind s, fmiInteger *value) override;
    void getBoolStatus(fmiStatusKind s, fmiBoolean *value) override;
    void getStringStatus(fmiStatusKind s, fmiString *value) override;

    // Builds and initialises the model once (in the working directory) and returns the text
    // of its modelDescription.xml: the variables in value-reference order with their current
    // values as start values, the counts of states and event indicators, an empty guid
    // attribute, which the creator fills with the model's GUID (model_guid.h). The
    // system's name goes to `systemName`; the type of the integrator a co-simulation FMU
    // carries (the model's) to `integratorName` (empty for model exchange). Only for an
    // instance made for the creator.
    std::string describeModel(std::string &systemName, std::string &integratorName);

    // The variable list (value reference = position); for the FMU creator and tests.
    const std::vector<std::shared_ptr<Variable>> &getVariables() const { return variables; }
    Jorvak::DynamicSystemSolver *getSystem() const { return systemSolver.get(); }
    // The files of a project the last preprocessing read (creator only; empty otherwise).
    const std::vector<std::string> &getModelFilesRead() const { return modelFilesRead; }

  private:
    // Shared by the value setters and getters (`call` names the FMI function): one loop over
    // the references.
    template<class FMIType, class Value> void setValue(const char *call, const fmiValueReference vr[], size_t nvr, const FMIType value[]);
    template<class FMIType, class Value> void getValue(const char *call, const fmiValueReference vr[], size_t nvr, FMIType value[]);
    [[noreturn]] void rethrowVR(size_t r, const std::exception &ex);
    [[noreturn]] void rethrowVR(size_t r);
    Variable &variableAt(fmiValueReference r);
    void initialize();
    // fmiInitialize / fmiInitializeSlave: `body` runs once; when it throws, the half-built
    // system goes and the instance refuses every later call but terminate and free.
    void initializeOrRefuse(const char *call, const std::function<void()> &body);
    // Throws for `call` when the initialisation was refused.
    void refuseAfterFailedInitialization(const char *call) const;
    // Throws for `call` when the instance was initialized already.
    void refuseSecondInitialization(const char *call) const;
    // The bodies of fmiInitialize and fmiInitializeSlave.
    void startModel(fmiBoolean toleranceControlled, fmiReal relativeTolerance, fmiEventInfo *eventInfo);
    void startSlave(fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop);
    // Counts, names, kinds and datatypes of the new list against the description's; then the
    // host's values go into the new variables.
    void checkAgainstDescription(const std::vector<std::shared_ptr<Variable>> &varSim);
    // The variant's part of initialize (defined once per model-instance library).
    void addModelParametersAndCreateSystem(std::vector<std::shared_ptr<Variable>> &varSim);
    // Refusals of a call that needs the system, of a host count that is not the model's
    // and of settings with which plotting would never end.
    Jorvak::DynamicSystemSolver &requireSystem(const char *call);
    void checkCount(const char *call, const char *what, size_t host, size_t model) const;
    void checkPlotSettings() const;
    // A model-exchange row at the system's time, unless the last row stands at that time
    // already (the host's last completed step and the termination both end at the end time).
    void plotRowOnce();
    // Inputs and outputs become snapshots and the references go back to the own storage.
    // Closes the system's plot files (checked) and releases the system; everything is
    // released whatever failed, and the first failure of the close is given back.
    std::exception_ptr releaseSystem();
    void releasePlotFile();
    // From the first initialisation on, the process's exit releases the systems of the
    // instances that are still alive (a host that skipped terminate and free), so that their
    // plot files are closed and the next run in the same directory need not wait for them.
    static void releaseSystemsAtExit();
    static void releaseLiveSystems();
    void log(fmiStatus status, const char *category, const std::string &text);
    void routeMessagesToHost(fmiBoolean loggingOn);
    // resources/model of the FMU, or the creator's model directory.
    boost::filesystem::path modelDir() const;
    // resources/local/share of the FMU, whose module files and schemas the instance reads;
    // empty for the creator, which reads those of its installation.
    boost::filesystem::path moduleShareDir() const;

    bool cosim;
    std::string instanceName;
    fmiCallbackLogger logger;
    std::shared_ptr<Plexary::DOMParser> parser;
    std::shared_ptr<Jorvak::DynamicSystemSolver> systemSolver;
    std::shared_ptr<Jorvak::Integrator> integrator;
    double timeStorage{0};
    double *timeRef;
    talvix::Vec stateStorage;
    talvix::Vec *stateRef;
    talvix::Vec svLast;
    int driftCompensation{0};
    PredefinedParameterStruct predefinedParameterStruct{};
    std::vector<std::shared_ptr<Variable>> variables;
    int completedStepCounter{0};
    // A value the host set since the last communication step differs from the one before.
    bool systemChanged{false};
    double nextPlotTime{0};
    // The stop time of fmiInitializeSlave (infinite where the host gave none): no communication
    // step may end past it.
    double stopTime{std::numeric_limits<double>::infinity()};
    // The time of the last model-exchange row (NaN before the first).
    double lastRowTime{std::numeric_limits<double>::quiet_NaN()};
    // The streams this instance made current, to hand back the defaults at destruction.
    std::vector<std::shared_ptr<std::ostream>> ownStreams;
    // Set for the creator: no description to check against, model and modules given.
    bool describing{false};
    // The root of the FMU's extraction (not for the creator).
    boost::filesystem::path extractionRoot;
    std::string modelDirGiven;
    std::vector<std::string> moduleDirsGiven;
    std::vector<std::string> modelFilesRead;
    // The absolute output directory of the initialised system and the plot file it claimed.
    boost::filesystem::path outputDirAbsolute;
    std::string claimedPlotFile;
    // Why the initialisation was refused (empty while it was not).
    std::string initializationFailure;
};

}

#endif
