#include "modules/interface/interface_integrator.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "modules/control/signal.h"
#include "modules/interface/jorvak_server.h"
#include "modules/interface/namespace.h"

namespace JorvakInterface {

JORVAK_OBJECTFACTORY_REGISTERCLASS(interfaceNamespace, InterfaceIntegrator)

namespace {

// The ref attributes of the first child `signal` of e and of every element after it.
std::vector<std::string> signalRefs(xercesc::DOMElement *e) {
  std::vector<std::string> refs;
  for (auto *s = Plexary::wrapElement(e)->getFirstElementChildNamed(interfaceNamespace % "signal"); s;
       s = s->getNextElementSibling())
    refs.push_back(Plexary::wrapElement(s)->getAttribute("ref"));
  return refs;
}

xercesc::DOMElement *required(xercesc::DOMElement *e, const char *name, const char *what) {
  auto *c = Plexary::wrapElement(e)->getFirstElementChildNamed(interfaceNamespace % name);
  if (!c) throw Plexary::DOMEvalException(std::string("The element '") + name + "' is missing: " + what + ".", e);
  return c;
}

// Removes every occurrence of word, again until none is left.
void removeAll(std::string &s, const std::string &word) {
  for (auto at = s.find(word); at != std::string::npos; at = s.find(word)) s.erase(at, word.size());
}

// The name of a reference: the words of element kinds and brackets removed, then the first
// character (the slash of /Signal[Out]).
void clean(std::string &s) {
  for (const char *word : {"ExternSignalSource", "Group", "[", "]", "Signal"}) removeAll(s, word);
  if (!s.empty()) s.erase(0, 1);
}

// The first of the links that the model placed in the system itself (not in a group) under
// that name. The system's initialisation moves every link of the tree into the system and
// renames it; each keeps the path it had in the model, "/Link[<name>]" for the system's own.
Jorvak::Link *linkNamed(const std::vector<Jorvak::Link *> &links, const std::string &name) {
  const std::string path = "/Link[" + name + "]";
  for (Jorvak::Link *l : links)
    if (l->getPath() == path) return l;
  return nullptr;
}

} // namespace

template <class T>
void InterfaceIntegrator::resolveSignals(const std::vector<Jorvak::Link *> &links,
                                         const std::vector<std::string> &names, const char *kind,
                                         std::vector<T *> &found, std::vector<std::string> &foundNames) {
  found.clear();
  foundNames.clear();
  for (const auto &n : names) {
    Jorvak::Link *l = linkNamed(links, n);
    if (!l) {
      msg(Warn) << "Could not find " << kind << " >>" << n << "<<" << std::endl;
      continue;
    }
    auto *signal = dynamic_cast<T *>(l);
    if (!signal) {
      msg(Warn) << "Link >>" << n << "<< is not of JorvakControl::" << kind << "-Type." << std::endl;
      continue;
    }
    found.push_back(signal);
    foundNames.push_back(n);
  }
}

InterfaceIntegrator::InterfaceIntegrator() = default;

InterfaceIntegrator::~InterfaceIntegrator() = default;

void InterfaceIntegrator::setServer(std::unique_ptr<JorvakServer> s) { server = std::move(s); }

void InterfaceIntegrator::initializeUsingXML(xercesc::DOMElement *element) {
  Integrator::initializeUsingXML(element);
  outputSignalNames = signalRefs(required(element, "outputSignals", "the signals the client reads"));
  inputSignalNames = signalRefs(required(element, "inputSignals", "the sources the client sets"));
  auto *method = required(element, "methodForIPC", "the server, JorvakTcpServer or JorvakUdpServer");
  auto *e = method->getFirstElementChild();
  if (!e)
    throw Plexary::DOMEvalException("methodForIPC holds no server: JorvakTcpServer or JorvakUdpServer expected.",
                                    method);
  const Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
  if (tag == interfaceNamespace % "JorvakTcpServer")
    server = std::make_unique<JorvakTcpServer>(this);
  else if (tag == interfaceNamespace % "JorvakUdpServer")
    server = std::make_unique<JorvakUdpServer>(this);
  else
    throw Plexary::DOMEvalException("Unknown server {" + tag.first + "}" + tag.second +
                                      " in methodForIPC: JorvakTcpServer or JorvakUdpServer expected.",
                                    e);
  server->initializeUsingXML(e);
}

void InterfaceIntegrator::integrate() {
  Jorvak::DynamicSystemSolver &s = sys();
  if (!server) throwError("(InterfaceIntegrator::integrate): no server to serve the client");
  zSize = s.getzSize();
  checkInitialStateSize("InterfaceIntegrator");
  s.clearRunScopedState();
  setSystemInitialState();
  s.computeInitialCondition();
  svSize = s.getsvSize();

  const std::string logName = name + ".plt";
  // Direct write: the communication log, appended to while the client talks.
  pltFile.open(logName, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!pltFile.is_open())
    msg(Warn) << "(InterfaceIntegrator::integrate): cannot write the communication log " << logName << ": "
              << std::strerror(errno) << "; serving without it" << std::endl;
  // Closed on every way out of the serving.
  struct CloseLog {
    std::ofstream &f;
    ~CloseLog() { f.close(); }
  } closeLog{pltFile};

  resolveInputOutputNames();
  try {
    server->start();
  } catch (const Jorvak::JorvakError &) {
    throw;
  } catch (const Plexary::DOMEvalException &) {
    throw;
  } catch (const std::exception &e) {
    // Errors of the sockets: the run ends with them, located at the integrator.
    throwError(std::string("(InterfaceIntegrator::integrate): ") + e.what());
  }
}

void InterfaceIntegrator::stopOnUserExitRequest() {
  if (!Jorvak::DynamicSystemSolver::exitRequest.load()) return;
  Jorvak::DynamicSystemSolver &s = sys();
  // The system says it as at its own check (once).
  if (!s.getIntegratorExitRequest()) s.checkExitRequest();
  throwError("(InterfaceIntegrator::integrate): serving ended by the user's exit request");
}

void InterfaceIntegrator::resolveInputOutputNames() {
  for (auto &n : outputSignalNames) clean(n);
  for (auto &n : inputSignalNames) clean(n);
  const std::vector<Jorvak::Link *> links = sys().getLinks();

  resolveSignals(links, outputSignalNames, "Signal", outputSignals, resolvedOutputNames);
  resolveSignals(links, inputSignalNames, "ExternSignalSource", inputSignals, resolvedInputNames);

  outputSignalSizes.clear();
  inputSignalSizes.clear();
  int outputTotal = 0, inputTotal = 0;
  for (auto *sig : outputSignals) outputTotal += outputSignalSizes.emplace_back(sig->getSignal().size());
  inputParts.clear();
  for (auto *src : inputSignals) {
    inputTotal += inputSignalSizes.emplace_back(src->getSignal().size());
    inputParts.emplace_back(inputSignalSizes.back());
  }
  if (msgAct(Info)) {
    std::ostream &out = msg(Info);
    out << "interfaceIntegrator: " << std::endl << "  output signals: " << std::endl;
    for (std::size_t i = 0; i < outputSignals.size(); ++i)
      out << "    " << i << ": " << resolvedOutputNames[i] << " with size " << outputSignalSizes[i] << std::endl;
    out << "  -> total size of output: " << outputTotal << std::endl << "  input signals: " << std::endl;
    for (std::size_t i = 0; i < inputSignals.size(); ++i)
      out << "    " << i << ": " << resolvedInputNames[i] << " with size " << inputSignalSizes[i] << std::endl;
    out << "  -> total size of input: " << inputTotal << std::endl;
  }
  outputValues.resize(outputTotal);
  inputValues.resize(inputTotal);
}

double *InterfaceIntegrator::getz() { return sys().getState().begin(); }

const double *InterfaceIntegrator::getzdot() {
  Jorvak::DynamicSystemSolver &s = sys();
  s.resetUpToDate();
  return s.evalzd().begin();
}

const double *InterfaceIntegrator::getsv() {
  Jorvak::DynamicSystemSolver &s = sys();
  s.resetUpToDate();
  const talvix::Vec &sv = s.evalsv();
  talvix::VecInt &jsv = s.getjsv();
  for (int i = 0; i < svSize && i < jsv.size(); ++i) {
    const double r = std::round(sv(i));
    // A value beyond the int range (or not a number) cannot be an indicator.
    jsv(i) = r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<int>(r) : 0;
  }
  return sv.begin();
}

void InterfaceIntegrator::setTime(double t) { sys().setTime(t); }

void InterfaceIntegrator::setz(const talvix::Vec &z) {
  double *state = getz();
  for (int i = 0; i < zSize && i < z.size(); ++i) state[i] = z(i);
}

} // namespace JorvakInterface
