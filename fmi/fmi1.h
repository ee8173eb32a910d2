#ifndef FMI_FMI1_H
#define FMI_FMI1_H

/* The C types of FMI 1.0 that the FMU binaries, the model-instance libraries and the test
 * host share: the scalar types, the status values, the callback record and the event
 * information of model exchange. Written for this suite from the list of functions and types
 * of the FMI 1.0 standard (model exchange and co-simulation). The functions themselves are
 * defined in fmu_entry.cc with the model identifier "jorvak_" as prefix. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *fmiComponent;
typedef unsigned int fmiValueReference;
typedef double fmiReal;
typedef int fmiInteger;
typedef char fmiBoolean;
typedef const char *fmiString;

#define fmiTrue ((fmiBoolean)1)
#define fmiFalse ((fmiBoolean)0)
#define fmiUndefinedValueReference ((fmiValueReference)(-1))

typedef enum { fmiOK, fmiWarning, fmiDiscard, fmiError, fmiFatal, fmiPending } fmiStatus;

typedef enum { fmiDoStepStatus, fmiPendingStatus, fmiLastSuccessfulTime } fmiStatusKind;

typedef void (*fmiCallbackLogger)(fmiComponent c, fmiString instanceName, fmiStatus status, fmiString category,
                                  fmiString message, ...);
typedef void *(*fmiCallbackAllocateMemory)(size_t nobj, size_t size);
typedef void (*fmiCallbackFreeMemory)(void *obj);
typedef void (*fmiStepFinished)(fmiComponent c, fmiStatus status);

/* Model exchange passes the three functions; co-simulation adds the step-finished callback. */
typedef struct {
  fmiCallbackLogger logger;
  fmiCallbackAllocateMemory allocateMemory;
  fmiCallbackFreeMemory freeMemory;
} fmiCallbackFunctions;

typedef struct {
  fmiCallbackLogger logger;
  fmiCallbackAllocateMemory allocateMemory;
  fmiCallbackFreeMemory freeMemory;
  fmiStepFinished stepFinished;
} fmiCoSimCallbackFunctions;

typedef struct {
  fmiBoolean iterationConverged;
  fmiBoolean stateValueReferencesChanged;
  fmiBoolean stateValuesChanged;
  fmiBoolean terminateSimulation;
  fmiBoolean upcomingTimeEvent;
  fmiReal nextEventTime;
} fmiEventInfo;

#ifdef __cplusplus
}
#endif

#endif
