// The FMI 1.0 entry points of the FMU binaries jorvak_cosim (JORVAK_FMU_COSIM 1) and
// jorvak_me (0), one source. They hold no model logic: instantiation finds the
// model-instance library inside the unpacked FMU, below the co-simulation host's fmuLocation
// when that holds one, else from this binary's own file
// (<root>/binaries/<platform>/<binary> -> <root>/resources/local/lib/libjorvakXXX_fmi.so),
// loads it (or takes the same library loaded from an earlier extraction) and asks it for the
// instance of that extraction; every other call is forwarded
// and exceptions become fmiError with one logger call. A null where a call reads or writes
// values is refused here, before the instance sees it. The binaries link only the C/C++
// runtime and the dynamic loader.

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "fmi/fmi1.h"
#include "fmi/fmi_instance_base.h"
#include "fmi/loaded_copy.h"

#ifndef JORVAK_FMU_COSIM
#error "JORVAK_FMU_COSIM must be 0 (model exchange) or 1 (co-simulation)"
#endif

#define FMU_EXPORT extern "C" __attribute__((visibility("default")))

using namespace std;
using JorvakFMI::FMIInstanceBase;

namespace {

using InstanceCreate = shared_ptr<FMIInstanceBase> (*)(bool cosim, fmiString instanceName, fmiString GUID,
                                                      fmiCallbackLogger logger, fmiBoolean loggingOn);
// The same for an instance of the extraction `root` (the library may be another extraction's).
using InstanceCreateIn = shared_ptr<FMIInstanceBase> (*)(const char *root, bool cosim, fmiString instanceName,
                                                        fmiString GUID, fmiCallbackLogger logger, fmiBoolean loggingOn);

struct Handle {
  shared_ptr<FMIInstanceBase> instance;
};

void locationAnchor() {}

// The absolute path of this binary, computed once when it is loaded.
string binaryLocationAtLoad() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&locationAnchor), &info) == 0 || !info.dli_fname) return "";
  const string file = info.dli_fname;
  if (!file.empty() && file[0] == '/') return file;
  char cwd[2048];
  if (!getcwd(cwd, sizeof(cwd))) return file;
  return string(cwd) + "/" + file;
}
const string binaryLocation = binaryLocationAtLoad();
const string libPrefix = "lib";
const string libSuffix = ".so";

void replaceAll(string &s, const string &from) {
  for (size_t pos; (pos = s.find(from)) != string::npos;) s.replace(pos, from.size(), "/");
}

string libraryBelow(const string &root) { return root + "/resources/local/" + libPrefix + "/libjorvakXXX_fmi" + libSuffix; }

// The root of the extraction this binary was loaded from.
string rootOfBinary() {
  string path = binaryLocation;
  replaceAll(path, "/./");
  replaceAll(path, "\\.\\");
  replaceAll(path, "\\./");
  replaceAll(path, "/.\\");
  size_t sep = string::npos;
  for (int i = 0; i < 3; ++i) {
    sep = path.find_last_of("/\\", sep == string::npos ? string::npos : sep - 1);
    if (sep == string::npos || sep == 0) throw runtime_error("The FMU binary '" + binaryLocation + "' does not lie in <root>/binaries/<platform>/.");
  }
  return path.substr(0, sep);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The directory a co-simulation host names as the FMU's location: a file URI ("file:///dir",
// "file://localhost/dir", "file:/dir", %XX escapes decoded) or an absolute path; empty for
// anything else (another scheme, another host, a bad escape).
string directoryOfLocation(const char *location) {
  if (!location) return "";
  string text = location;
  for (const char *prefix : {"file://localhost/", "file:///", "file:/"})
    if (text.compare(0, strlen(prefix), prefix) == 0) {
      // "file://" with another host: no directory of this machine.
      if (text.compare(0, 7, "file://") == 0 && strcmp(prefix, "file:/") == 0) return "";
      text = "/" + text.substr(strlen(prefix));
      string decoded;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
          decoded += text[i];
          continue;
        }
        const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1, low = high < 0 ? -1 : hexDigit(text[i + 2]);
        if (low < 0) return "";
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
      }
      return decoded;
    }
  return !text.empty() && text[0] == '/' ? text : "";
}

// The root of the extraction that is instantiated: the location the host gives when it holds
// the FMU's model-instance library, else the extraction of the binary the host loaded. Each
// extraction is found afresh, so that a host that runs an FMU again from a new extraction (and
// removed the old one) gets the new one.
string extractionRoot(const char *location) {
  const string given = directoryOfLocation(location);
  if (!given.empty() && access(libraryBelow(given).c_str(), R_OK) == 0) return given;
  return rootOfBinary();
}

void logWithoutInstance(fmiCallbackLogger logger, fmiString instanceName, const char *text) {
  if (logger) logger(nullptr, instanceName ? instanceName : "", fmiError, "error", "%s", text);
}

fmiComponent instantiate(bool cosim, fmiString instanceName, fmiString GUID, fmiString fmuLocation, fmiCallbackLogger logger,
                         fmiBoolean loggingOn) {
  if (!logger) return nullptr;
  try {
    if (!instanceName || !GUID) throw runtime_error("The instance name and the GUID must not be null.");
    const string root = extractionRoot(fmuLocation), library = libraryBelow(root);
    // The library of an earlier extraction of the same FMU (the same build) serves this one:
    // it stays loaded anyway, and a copy loaded beside it would stay too, once per extraction.
    // Several threads may instantiate at once: the loader's cache lock orders them.
    void *const lib = JorvakFMI::loadLibraryOrItsCopy(library);
    auto handle = make_unique<Handle>();
    dlerror();
    if (auto createIn = reinterpret_cast<InstanceCreateIn>(dlsym(lib, "fmiInstanceCreateInExtraction"))) {
      handle->instance = createIn(root.c_str(), cosim, instanceName, GUID, logger, loggingOn);
      return handle.release();
    }
    dlerror();
    auto create = reinterpret_cast<InstanceCreate>(dlsym(lib, "fmiInstanceCreate"));
    if (!create) {
      const char *err = dlerror();
      throw runtime_error("Unable to load the symbol 'fmiInstanceCreate' from library '" + library + "': " + (err ? err : ""));
    }
    handle->instance = create(cosim, instanceName, GUID, logger, loggingOn);
    return handle.release();
  } catch (const exception &ex) {
    logWithoutInstance(logger, instanceName, ex.what());
  } catch (...) {
    logWithoutInstance(logger, instanceName, "Unknown error");
  }
  return nullptr;
}

void freeInstance(fmiComponent c) { delete static_cast<Handle *>(c); }

template<class Call>
fmiStatus forward(fmiComponent c, Call call) {
  // A null handle has no logger to tell: the status alone says it.
  if (!c) return fmiError;
  shared_ptr<FMIInstanceBase> instance = static_cast<Handle *>(c)->instance;
  try {
    call(*instance);
    return fmiOK;
  } catch (const exception &ex) {
    instance->logException(ex);
  } catch (...) {
    instance->logException(runtime_error("Unknwon error"));
  }
  return fmiError;
}

// A host's null where `count` values are read or written: an error of the call, not a crash.
void requireArray(const void *array, size_t count, const char *function, const char *argument) {
  if (!array && count > 0)
    throw invalid_argument(string(function) + ": the array '" + argument + "' is null, but " + to_string(count) +
                           (count == 1 ? " value is" : " values are") + " to pass through it.");
}

void requirePointer(const void *pointer, const char *function, const char *argument) {
  if (!pointer) throw invalid_argument(string(function) + ": the pointer '" + argument + "' is null.");
}

void requireValueArrays(const fmiValueReference vr[], size_t nvr, const void *value, const char *function) {
  requireArray(vr, nvr, function, "vr");
  requireArray(value, nvr, function, "value");
}

}

FMU_EXPORT const char *jorvak_fmiGetVersion() { return "1.0"; }

FMU_EXPORT fmiStatus jorvak_fmiSetDebugLogging(fmiComponent c, fmiBoolean loggingOn) {
  return forward(c, [&](FMIInstanceBase &i) { i.setDebugLogging(loggingOn); });
}

FMU_EXPORT fmiStatus jorvak_fmiSetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiReal value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiSetReal");
    i.setDoubleValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiSetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiInteger value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiSetInteger");
    i.setIntValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiSetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiBoolean value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiSetBoolean");
    i.setBoolValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiSetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, const fmiString value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiSetString");
    i.setStringValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetReal(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiReal value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiGetReal");
    i.getDoubleValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetInteger(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiInteger value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiGetInteger");
    i.getIntValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetBoolean(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiBoolean value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiGetBoolean");
    i.getBoolValue(vr, nvr, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetString(fmiComponent c, const fmiValueReference vr[], size_t nvr, fmiString value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiGetString");
    i.getStringValue(vr, nvr, value);
  });
}

#if JORVAK_FMU_COSIM

FMU_EXPORT const char *jorvak_fmiGetTypesPlatform() { return "standard32"; }

FMU_EXPORT fmiComponent jorvak_fmiInstantiateSlave(fmiString instanceName, fmiString fmuGUID, fmiString fmuLocation, fmiString,
                                                   fmiReal, fmiBoolean, fmiBoolean, fmiCoSimCallbackFunctions functions,
                                                   fmiBoolean loggingOn) {
  return instantiate(true, instanceName, fmuGUID, fmuLocation, functions.logger, loggingOn);
}
FMU_EXPORT void jorvak_fmiFreeSlaveInstance(fmiComponent c) { freeInstance(c); }
FMU_EXPORT fmiStatus jorvak_fmiInitializeSlave(fmiComponent c, fmiReal tStart, fmiBoolean StopTimeDefined, fmiReal tStop) {
  return forward(c, [&](FMIInstanceBase &i) { i.initialize_cosim(tStart, StopTimeDefined, tStop); });
}
FMU_EXPORT fmiStatus jorvak_fmiDoStep(fmiComponent c, fmiReal currentCommunicationPoint, fmiReal communicationStepSize,
                                      fmiBoolean newStep) {
  return forward(c, [&](FMIInstanceBase &i) { i.doStep(currentCommunicationPoint, communicationStepSize, newStep); });
}
FMU_EXPORT fmiStatus jorvak_fmiTerminateSlave(fmiComponent c) {
  return forward(c, [&](FMIInstanceBase &i) { i.terminate(); });
}
FMU_EXPORT fmiStatus jorvak_fmiResetSlave(fmiComponent c) {
  return forward(c, [&](FMIInstanceBase &i) { i.resetSlave(); });
}
FMU_EXPORT fmiStatus jorvak_fmiCancelStep(fmiComponent c) {
  return forward(c, [&](FMIInstanceBase &i) { i.cancelStep(); });
}
FMU_EXPORT fmiStatus jorvak_fmiSetRealInputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                                       const fmiInteger order[], const fmiReal value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiSetRealInputDerivatives");
    requireArray(order, nvr, "fmiSetRealInputDerivatives", "order");
    i.setRealInputDerivatives(vr, nvr, order, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetRealOutputDerivatives(fmiComponent c, const fmiValueReference vr[], size_t nvr,
                                                        const fmiInteger order[], fmiReal value[]) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireValueArrays(vr, nvr, value, "fmiGetRealOutputDerivatives");
    requireArray(order, nvr, "fmiGetRealOutputDerivatives", "order");
    i.getRealOutputDerivatives(vr, nvr, order, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetStatus(fmiComponent c, const fmiStatusKind s, fmiStatus *value) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(value, "fmiGetStatus", "value");
    i.getStatus(s, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetRealStatus(fmiComponent c, const fmiStatusKind s, fmiReal *value) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(value, "fmiGetRealStatus", "value");
    i.getDoubleStatus(s, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetIntegerStatus(fmiComponent c, const fmiStatusKind s, fmiInteger *value) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(value, "fmiGetIntegerStatus", "value");
    i.getIntStatus(s, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetBooleanStatus(fmiComponent c, const fmiStatusKind s, fmiBoolean *value) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(value, "fmiGetBooleanStatus", "value");
    i.getBoolStatus(s, value);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetStringStatus(fmiComponent c, const fmiStatusKind s, fmiString *value) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(value, "fmiGetStringStatus", "value");
    i.getStringStatus(s, value);
  });
}

#else

FMU_EXPORT const char *jorvak_fmiGetModelTypesPlatform() { return "standard32"; }

FMU_EXPORT fmiComponent jorvak_fmiInstantiateModel(fmiString instanceName, fmiString GUID, fmiCallbackFunctions functions,
                                                   fmiBoolean loggingOn) {
  return instantiate(false, instanceName, GUID, nullptr, functions.logger, loggingOn);
}
FMU_EXPORT void jorvak_fmiFreeModelInstance(fmiComponent c) { freeInstance(c); }
FMU_EXPORT fmiStatus jorvak_fmiInitialize(fmiComponent c, fmiBoolean toleranceControlled, fmiReal relativeTolerance,
                                          fmiEventInfo *eventInfo) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(eventInfo, "fmiInitialize", "eventInfo");
    i.initialize_me(toleranceControlled, relativeTolerance, eventInfo);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiSetTime(fmiComponent c, fmiReal time) {
  return forward(c, [&](FMIInstanceBase &i) { i.setTime(time); });
}
FMU_EXPORT fmiStatus jorvak_fmiSetContinuousStates(fmiComponent c, const fmiReal x[], size_t nx) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(x, nx, "fmiSetContinuousStates", "x");
    i.setContinuousStates(x, nx);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiCompletedIntegratorStep(fmiComponent c, fmiBoolean *callEventUpdate) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(callEventUpdate, "fmiCompletedIntegratorStep", "callEventUpdate");
    i.completedIntegratorStep(callEventUpdate);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetDerivatives(fmiComponent c, fmiReal derivatives[], size_t nx) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(derivatives, nx, "fmiGetDerivatives", "derivatives");
    i.getDerivatives(derivatives, nx);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetEventIndicators(fmiComponent c, fmiReal eventIndicators[], size_t ni) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(eventIndicators, ni, "fmiGetEventIndicators", "eventIndicators");
    i.getEventIndicators(eventIndicators, ni);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiEventUpdate(fmiComponent c, fmiBoolean intermediateResults, fmiEventInfo *eventInfo) {
  return forward(c, [&](FMIInstanceBase &i) {
    requirePointer(eventInfo, "fmiEventUpdate", "eventInfo");
    i.eventUpdate(intermediateResults, eventInfo);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetContinuousStates(fmiComponent c, fmiReal states[], size_t nx) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(states, nx, "fmiGetContinuousStates", "states");
    i.getContinuousStates(states, nx);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetNominalContinuousStates(fmiComponent c, fmiReal x_nominal[], size_t nx) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(x_nominal, nx, "fmiGetNominalContinuousStates", "x_nominal");
    i.getNominalContinuousStates(x_nominal, nx);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiGetStateValueReferences(fmiComponent c, fmiValueReference vrx[], size_t nx) {
  return forward(c, [&](FMIInstanceBase &i) {
    requireArray(vrx, nx, "fmiGetStateValueReferences", "vrx");
    i.getStateValueReferences(vrx, nx);
  });
}
FMU_EXPORT fmiStatus jorvak_fmiTerminate(fmiComponent c) {
  return forward(c, [&](FMIInstanceBase &i) { i.terminate(); });
}

#endif
