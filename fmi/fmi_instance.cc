#include "fmi/fmi_instance.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <set>

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/model_building_lock.h"
#include "kernel/integrators/integrator.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/this_line_location.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace JorvakFMI {

// The file of this library, which lies in resources/local/lib below the FMU root.
Plexary::ThisLineLocation fmuLoc;

namespace {

// What a message stream of an instance calls: held by the stream itself, so that a stream
// that outlives its instance (as a current stream) never reaches into a destroyed object.
struct LogTarget {
  fmiCallbackLogger logger;
  string instanceName;
  void *component;
  fmiStatus status;
  const char *category;
  void operator()(const string &text) const {
    // A message ends with the line end that flushed it; the host gets the message alone.
    const size_t n = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    // The text is an argument, never the format: a '%' in a message stays a '%'.
    logger(component, instanceName.c_str(), status, category, "%s", text.substr(0, n).c_str());
  }
};

struct StreamKind {
  talvix::Atom::MsgType type;
  fmiStatus status;
  const char *category;
};
const StreamKind hostStreams[] = {{talvix::Atom::Info, fmiOK, "info"},
                                  {talvix::Atom::Warn, fmiWarning, "warning"},
                                  {talvix::Atom::Debug, fmiOK, "debug"},
                                  {talvix::Atom::Error, fmiError, "error"},
                                  {talvix::Atom::Deprecated, fmiWarning, "deprecated"}};

// The process's streams before the first instance replaced them.
struct DefaultStreams {
  shared_ptr<bool> active[talvix::Atom::TALVIX_ATOM_MSGTYPE_SIZE];
  shared_ptr<ostream> stream[talvix::Atom::TALVIX_ATOM_MSGTYPE_SIZE];
  DefaultStreams() {
    talvix::Atom current;
    for (size_t t = 0; t < talvix::Atom::TALVIX_ATOM_MSGTYPE_SIZE; ++t)
      current.getMessageStream(static_cast<talvix::Atom::MsgType>(t), active[t], stream[t]);
  }
};
DefaultStreams &defaultStreams() {
  static DefaultStreams defaults;
  return defaults;
}

// The instances of this process that exist, for the exit's release of their systems.
std::mutex liveInstancesMutex;
set<FMIInstance *> liveInstances;

// The model description of the FMU at `root`: the one in the root, which the standard puts
// there; a host that unpacked only binaries/ and resources/ has the creator's copy in
// resources/ instead.
bfs::path modelDescriptionFile(const bfs::path &root) {
  const bfs::path inRoot = root / "modelDescription.xml", inResources = root / "resources" / "modelDescription.xml";
  boost::system::error_code ec;
  if (bfs::is_regular_file(inRoot, ec)) return inRoot;
  if (bfs::is_regular_file(inResources, ec)) return inResources;
  throw runtime_error("The FMU has no model description: neither " + inRoot.string() + " nor " + inResources.string() +
                      " exists.");
}

// An unsigned count or reference of the model description: decimal digits only, so that "-1"
// is refused instead of reading as 4294967295.
unsigned int unsignedAttribute(const xercesc::DOMElement *e, const char *attribute) {
  const string text = Plexary::wrapElement(e)->getAttribute(Plexary::FQN(attribute));
  const string where = "modelDescription.xml, line " + to_string(Plexary::wrapElement(e)->getLineNumber()) +
                       ", element '" + Plexary::wrapElement(e)->getTagName().second + "': attribute '" + attribute + "'";
  bool digits = !text.empty() && text.size() <= 10;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (!digits || stoull(text) > UINT_MAX)
    throw runtime_error(where + " must be an unsigned integer, not '" + text + "'.");
  return static_cast<unsigned int>(stoull(text));
}

Type typeOf(const xercesc::DOMElement *sv) {
  const string causality = Plexary::wrapElement(sv)->getAttribute(Plexary::FQN("causality"));
  const string variability = Plexary::wrapElement(sv)->getAttribute(Plexary::FQN("variability"));
  if (causality == "internal" && variability == "parameter") return Parameter;
  if (causality == "input" && variability == "continuous") return Input;
  if (causality == "output" && variability == "continuous") return Output;
  throw runtime_error("Internal error: Unknwon variable type.");
}

template<class T>
T startValue(const xercesc::DOMElement *sv) {
  const xercesc::DOMElement *typeElement = sv->getFirstElementChild();
  if (!typeElement || !Plexary::wrapElement(typeElement)->hasAttribute(Plexary::FQN("start"))) return T();
  const string start = Plexary::wrapElement(typeElement)->getAttribute(Plexary::FQN("start"));
  if constexpr (std::is_same_v<T, string>)
    return start;
  else
    return boost::lexical_cast<T>(start);
}

template<class T>
void addCallVariable(const xercesc::DOMElement *sv, vector<shared_ptr<Variable>> &var) {
  const Type type = typeOf(sv);
  const T value = startValue<T>(sv);
  var.push_back(make_shared<VariableStore<T>>(Plexary::wrapElement(sv)->getAttribute(Plexary::FQN("name")), type, value));
}

}

FMIInstance::FMIInstance(bool cosim_, fmiString instanceName_, fmiString GUID, fmiCallbackLogger logger_, fmiBoolean loggingOn,
                         const bfs::path &extraction)
  : cosim(cosim_), instanceName(instanceName_ ? instanceName_ : ""), logger(logger_), timeRef(&timeStorage),
    stateRef(&stateStorage) {
  if (!instanceName_ || !GUID || !logger_)
    throw runtime_error("The instance name, the GUID and the logger must not be null.");
  defaultStreams();

  if (!getenv("PLEXARY_ERROROUTPUT")) {
    static char value[] = "PLEXARY_ERROROUTPUT=GCCNONE";
    putenv(value);
  }

  routeMessagesToHost(loggingOn);
  msg(Debug) << "Enabling debug logging." << endl;

  parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  msg(Debug) << "Read modelDescription file." << endl;
  extractionRoot = !extraction.empty()
                     ? bfs::absolute(extraction).lexically_normal()
                     : bfs::canonical(fmuLoc()).lexically_normal().parent_path().parent_path().parent_path().parent_path();
  const bfs::path description = modelDescriptionFile(extractionRoot);
  shared_ptr<xercesc::DOMDocument> doc = parser->parse(description, nullptr, false);
  const xercesc::DOMElement *md = doc->getDocumentElement();

  // Every model has a GUID of its own: the host names the one of the FMU it means.
  const string own = Plexary::wrapElement(md)->getAttribute(Plexary::FQN("guid"));
  if (string(GUID) != own)
    throw runtime_error("GUID provided by caller and internal GUID does not match. The host gave " + string(GUID) +
                        ", the model description " + description.string() + " has " + own + ".");

  if (!cosim) {
    *stateRef <<= talvix::Vec(static_cast<int>(unsignedAttribute(md, "numberOfContinuousStates")), talvix::INIT, 0.0);
    svLast <<= talvix::Vec(static_cast<int>(unsignedAttribute(md, "numberOfEventIndicators")), talvix::INIT, 0.0);
  }

  addPredefinedParameters(cosim, variables, predefinedParameterStruct, true);
  const size_t P = variables.size();

  msg(Debug) << "Generate call variables as VariableStore objects. Used until fmiInitialize is called." << endl;
  const xercesc::DOMElement *modelVariables = Plexary::wrapElement(md)->getFirstElementChildNamed(Plexary::FQN("ModelVariables"));
  if (!modelVariables)
    throw runtime_error("modelDescription.xml, line " + to_string(Plexary::wrapElement(md)->getLineNumber()) +
                        ": the element 'ModelVariables' is missing.");
  size_t n = 0;
  for (const xercesc::DOMElement *sv = modelVariables->getFirstElementChild(); sv; sv = sv->getNextElementSibling(), ++n) {
    if (n < P) continue;
    msg(Debug) << "Generate variable '" << Plexary::wrapElement(sv)->getAttribute(Plexary::FQN("name")) << "'" << endl;
    if (unsignedAttribute(sv, "valueReference") != n) throw runtime_error("Internal error: valueReference missmatch!");
    auto e = Plexary::wrapElement(sv);
    if (e->getFirstElementChildNamed(Plexary::FQN("Real")))
      addCallVariable<double>(sv, variables);
    else if (e->getFirstElementChildNamed(Plexary::FQN("Integer")) || e->getFirstElementChildNamed(Plexary::FQN("Enumeration")))
      addCallVariable<int>(sv, variables);
    else if (e->getFirstElementChildNamed(Plexary::FQN("Boolean")))
      addCallVariable<bool>(sv, variables);
    else if (e->getFirstElementChildNamed(Plexary::FQN("String")))
      addCallVariable<string>(sv, variables);
    else
      throw runtime_error("Internal error: Unknown variable datatype.");
  }
  // Last: a constructor that throws leaves no instance behind to release.
  lock_guard<mutex> lock(liveInstancesMutex);
  liveInstances.insert(this);
}

void FMIInstance::routeMessagesToHost(fmiBoolean loggingOn) {
  for (const auto &k : hostStreams) {
    auto stream = make_shared<talvix::PrePostfixedStream>("", "", LogTarget{logger, instanceName, this, k.status, k.category});
    ownStreams.push_back(stream);
    talvix::Atom::setCurrentMessageStream(k.type, make_shared<bool>(true), stream);
  }
  auto status = make_shared<ostream>(cout.rdbuf());
  ownStreams.push_back(status);
  talvix::Atom::setCurrentMessageStream(Status, make_shared<bool>(false), status);

  adoptMessageStreams();
  setMessageStreamActive(Debug, loggingOn != 0);
}

FMIInstance::FMIInstance(bool cosim_, const string &modelDir, const vector<string> &moduleDirs, fmiCallbackLogger logger_)
  : cosim(cosim_), instanceName("jorvakCreateFMU"), logger(logger_), timeRef(&timeStorage), stateRef(&stateStorage),
    describing(true), modelDirGiven(modelDir), moduleDirsGiven(moduleDirs) {
  defaultStreams();
  routeMessagesToHost(false);
  parser = Plexary::DOMParser::create(static_cast<xercesc::DOMElement *>(nullptr));
  addPredefinedParameters(cosim, variables, predefinedParameterStruct, true);
}

FMIInstance::~FMIInstance() {
  lock_guard<recursive_mutex> building(Jorvak::modelBuildingLock());
  {
    lock_guard<mutex> lock(liveInstancesMutex);
    liveInstances.erase(this);
  }
  variables.clear();
  // Without termination the system still holds its plot files: a failure of their close
  // is told to the host, the last chance to learn of it.
  if (exception_ptr failure = releaseSystem()) {
    try {
      rethrow_exception(failure);
    } catch (const exception &ex) {
      logException(ex);
    } catch (...) {
    }
  }
  // Streams bound to this instance stay current no longer than the instance.
  auto &defaults = defaultStreams();
  for (size_t t = 0; t < TALVIX_ATOM_MSGTYPE_SIZE; ++t) {
    talvix::Atom current;
    shared_ptr<bool> active;
    shared_ptr<ostream> stream;
    current.getMessageStream(static_cast<MsgType>(t), active, stream);
    for (const auto &own : ownStreams)
      if (stream == own) talvix::Atom::setCurrentMessageStream(static_cast<MsgType>(t), defaults.active[t], defaults.stream[t]);
  }
}

void FMIInstance::releaseSystemsAtExit() {
  // Registered after HDF5 and the series library registered their own exit handlers (the
  // first system opened its files), so that it runs before them: the files still close.
  static const bool registered = atexit(&FMIInstance::releaseLiveSystems) == 0;
  (void)registered;
}

void FMIInstance::releaseLiveSystems() {
  // In the order of the destructor's locks.
  lock_guard<recursive_mutex> building(Jorvak::modelBuildingLock());
  lock_guard<mutex> lock(liveInstancesMutex);
  for (FMIInstance *instance : liveInstances) {
    try {
      instance->releaseSystem();
    } catch (...) {
      // The process ends: what cannot be closed stays for the next run to clean up.
    }
  }
}

void FMIInstance::log(fmiStatus status, const char *category, const string &text) {
  logger(this, instanceName.c_str(), status, category, "%s", text.c_str());
}

void FMIInstance::logException(const exception &ex) { log(fmiError, "error", ex.what()); }

void FMIInstance::setDebugLogging(fmiBoolean loggingOn) {
  refuseAfterFailedInitialization("fmiSetDebugLogging");
  if (loggingOn) {
    setMessageStreamActive(Debug, true);
    msg(Debug) << "Enabling debug logging." << endl;
  } else {
    msg(Debug) << "Disabling debug logging." << endl;
    setMessageStreamActive(Debug, false);
  }
}

Variable &FMIInstance::variableAt(fmiValueReference r) {
  if (r >= variables.size()) throw runtime_error("No such value reference " + to_string(r));
  return *variables[r];
}

void FMIInstance::rethrowVR(size_t r, const exception &ex) {
  throw runtime_error(string("In variable '#") + variables[r]->getDatatypeChar() + to_string(r) + "#': " + ex.what());
}

void FMIInstance::rethrowVR(size_t r) { rethrowVR(r, runtime_error("Unknown exception.")); }

namespace {

template<class FMIType, class Value> Value fromFMI(const FMIType &v) { return v; }
template<> bool fromFMI<fmiBoolean, bool>(const fmiBoolean &v) { return v != 0; }
template<> string fromFMI<fmiString, string>(const fmiString &v) {
  if (!v) throw runtime_error("A null text was given.");
  return v;
}

template<class Value, class FMIType> void toFMI(const Value &v, FMIType &out) { out = v; }
inline void toFMI(const bool &v, fmiBoolean &out) { out = v ? 1 : 0; }
inline void toFMI(const string &v, fmiString &out) { out = v.c_str(); }

}

template<class FMIType, class Value>
void FMIInstance::setValue(const char *call, const fmiValueReference vr[], size_t nvr, const FMIType value[]) {
  refuseAfterFailedInitialization(call);
  for (size_t i = 0; i < nvr; ++i) {
    Variable &v = variableAt(vr[i]);
    try {
      const Value given = fromFMI<FMIType, Value>(value[i]);
      // The next communication step restarts the integration only for a value that changed.
      if (systemSolver && !(v.getValue(Value()) == given)) systemChanged = true;
      v.setValue(given);
    } catch (const exception &ex) {
      rethrowVR(vr[i], ex);
    } catch (...) {
      rethrowVR(vr[i]);
    }
  }
  if (systemSolver) systemSolver->resetUpToDate();
}

template<class FMIType, class Value>
void FMIInstance::getValue(const char *call, const fmiValueReference vr[], size_t nvr, FMIType value[]) {
  refuseAfterFailedInitialization(call);
  for (size_t i = 0; i < nvr; ++i) {
    Variable &v = variableAt(vr[i]);
    try {
      toFMI(v.getValue(Value()), value[i]);
    } catch (const exception &ex) {
      rethrowVR(vr[i], ex);
    } catch (...) {
      rethrowVR(vr[i]);
    }
  }
}

void FMIInstance::setDoubleValue(const fmiValueReference vr[], size_t nvr, const fmiReal value[]) { setValue<fmiReal, double>("fmiSetReal", vr, nvr, value); }
void FMIInstance::setIntValue(const fmiValueReference vr[], size_t nvr, const fmiInteger value[]) { setValue<fmiInteger, int>("fmiSetInteger", vr, nvr, value); }
void FMIInstance::setBoolValue(const fmiValueReference vr[], size_t nvr, const fmiBoolean value[]) { setValue<fmiBoolean, bool>("fmiSetBoolean", vr, nvr, value); }
void FMIInstance::setStringValue(const fmiValueReference vr[], size_t nvr, const fmiString value[]) { setValue<fmiString, string>("fmiSetString", vr, nvr, value); }
void FMIInstance::getDoubleValue(const fmiValueReference vr[], size_t nvr, fmiReal value[]) { getValue<fmiReal, double>("fmiGetReal", vr, nvr, value); }
void FMIInstance::getIntValue(const fmiValueReference vr[], size_t nvr, fmiInteger value[]) { getValue<fmiInteger, int>("fmiGetInteger", vr, nvr, value); }
void FMIInstance::getBoolValue(const fmiValueReference vr[], size_t nvr, fmiBoolean value[]) { getValue<fmiBoolean, bool>("fmiGetBoolean", vr, nvr, value); }
void FMIInstance::getStringValue(const fmiValueReference vr[], size_t nvr, fmiString value[]) { getValue<fmiString, string>("fmiGetString", vr, nvr, value); }

}

extern "C" JORVAKFMI_EXPORT std::shared_ptr<JorvakFMI::FMIInstanceBase> fmiInstanceCreate(bool cosim, fmiString instanceName, fmiString GUID,
                                                                                        fmiCallbackLogger logger, fmiBoolean loggingOn) {
  std::lock_guard<std::recursive_mutex> building(Jorvak::modelBuildingLock());
  return std::make_shared<JorvakFMI::FMIInstance>(cosim, instanceName, GUID, logger, loggingOn);
}

// The same for an instance of the extraction `root`, which need not be the one this library
// was loaded from: the FMU binaries use it when they found this library loaded already.
extern "C" JORVAKFMI_EXPORT std::shared_ptr<JorvakFMI::FMIInstanceBase>
fmiInstanceCreateInExtraction(const char *root, bool cosim, fmiString instanceName, fmiString GUID, fmiCallbackLogger logger,
                              fmiBoolean loggingOn) {
  std::lock_guard<std::recursive_mutex> building(Jorvak::modelBuildingLock());
  return std::make_shared<JorvakFMI::FMIInstance>(cosim, instanceName, GUID, logger, loggingOn,
                                                  boost::filesystem::path(root ? root : ""));
}
