#ifndef FMI_FMI_INSTANCE_BASE_H
#define FMI_FMI_INSTANCE_BASE_H

// FMIInstanceBase: everything the FMU binaries know of a model. They are compiled against
// this class and call it through its table of virtual operations, so the order of the
// operations below is binding between the binaries and the model-instance libraries: never
// reorder, insert or remove one. Every operation reports failure by throwing an exception
// that carries a message; the binaries turn it into fmiError and one logger call.

#include <exception>

#include "fmi/fmi1.h"

namespace JorvakFMI {

class FMIInstanceBase {
  public:
    virtual ~FMIInstanceBase() = default;
    virtual void logException(const std::exception &ex) = 0;
    virtual void setDebugLogging(fmiBoolean loggingOn) = 0;
    virtual void setDoubleValue(const fmiValueReference vr[], size_t nvr, const fmiReal value[]) = 0;
    virtual void setIntValue(const fmiValueReference vr[], size_t nvr, const fmiInteger value[]) = 0;
    virtual void setBoolValue(const fmiValueReference vr[], size_t nvr, const fmiBoolean value[]) = 0;
    virtual void setStringValue(const fmiValueReference vr[], size_t nvr, const fmiString value[]) = 0;
    virtual void getDoubleValue(const fmiValueReference vr[], size_t nvr, fmiReal value[]) = 0;
    virtual void getIntValue(const fmiValueReference vr[], size_t nvr, fmiInteger value[]) = 0;
    virtual void getBoolValue(const fmiValueReference vr[], size_t nvr, fmiBoolean value[]) = 0;
    virtual void getStringValue(const fmiValueReference vr[], size_t nvr, fmiString value[]) = 0;
    virtual void terminate() = 0;
    // Model exchange.
    virtual void setTime(fmiReal time) = 0;
    virtual void setContinuousStates(const fmiReal x[], size_t nx) = 0;
    virtual void completedIntegratorStep(fmiBoolean *callEventUpdate) = 0;
    virtual void initialize_me(fmiBoolean toleranceControlled, fmiReal relativeTolerance, fmiEventInfo *eventInfo) = 0;
    virtual void getDerivatives(fmiReal derivatives[], size_t nx) = 0;
    virtual void getEventIndicators(fmiReal eventIndicators[], size_t ni) = 0;
    virtual void eventUpdate(fmiBoolean intermediateResults, fmiEventInfo *eventInfo) = 0;
    virtual void getContinuousStates(fmiReal states[], size_t nx) = 0;
    virtual void getNominalContinuousStates(fmiReal x_nominal[], size_t nx) = 0;
    virtual void getStateValueReferences(fmiValueReference vrx[], size_t nx) = 0;
    // Co-simulation.
    virtual void initialize_cosim(fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop) = 0;
    virtual void resetSlave() = 0;
    virtual void setRealInputDerivatives(const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
                                         const fmiReal value[]) = 0;
    virtual void getRealOutputDerivatives(const fmiValueReference vr[], size_t nvr, const fmiInteger order[],
                                          fmiReal value[]) = 0;
    virtual void cancelStep() = 0;
    virtual void doStep(fmiReal currentCommunicationPoint, fmiReal communicationStepSize, fmiBoolean newStep) = 0;
    virtual void getStatus(fmiStatusKind s, fmiStatus *value) = 0;
    virtual void getDoubleStatus(fmiStatusKind s, fmiReal *value) = 0;
    virtual void getIntStatus(fmiStatusKind s, fmiInteger *value) = 0;
    virtual void getBoolStatus(fmiStatusKind s, fmiBoolean *value) = 0;
    virtual void getStringStatus(fmiStatusKind s, fmiString *value) = 0;
};

}

#endif
