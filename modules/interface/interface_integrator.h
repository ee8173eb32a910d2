#ifndef JORVAK_INTERFACE_INTERFACE_INTEGRATOR_H
#define JORVAK_INTERFACE_INTERFACE_INTEGRATOR_H

// InterfaceIntegrator: an integrator that integrates nothing itself. It hands the system to a
// remote client, which sets time, state and input signals, asks for the state derivative, the
// stop vector and the output signals, and says when to plot and when to handle events. integrate
// prepares the system (initial state and condition), finds the input and output signals among
// the system's own links, opens the communication log "<name>.plt" in the working directory and
// runs its server (jorvak_server.h) until the client ends the serving.
//
// Every request reaches integratorCommunication (integrator_communication.cc), which answers it
// into a ReplyStream. A request the protocol refuses (a wrong size, text that is no vector, a
// time or state that is not finite, an unknown code, a precision out of range) is answered
// "error: <message>" and the serving goes on; an error of the
// model, of the sockets or the user's interrupt ends the run with that error, after the log has
// been closed.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/integrators/integrator.h"
#include "matrix/matrices.h"
#include "modules/interface/export.h"
#include "modules/interface/reply_stream.h"

namespace Jorvak {
class Link;
}

namespace JorvakControl {
class Signal;
class ExternSignalSource;
} // namespace JorvakControl

namespace JorvakInterface {

class JorvakServer;

class JORVAK_INTERFACE_EXPORT InterfaceIntegrator : public Jorvak::Integrator {
 public:
  InterfaceIntegrator();
  ~InterfaceIntegrator() override;

  //! The kernel integrator's children, outputSignals, inputSignals (the ref attributes of their
  //! first child `signal` and of every element after it) and methodForIPC, whose one child
  //! creates the server and configures it. An unknown server element is refused at it.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  //! The run: returns when the client has ended the serving; throws the error that ended it
  //! otherwise (the log is closed on every way out).
  void integrate() override;

  //! Answers one request: `message` is the whole request (byte 0 the code), `payload` its byte 1,
  //! `length` the payload's length; the byte after the payload is zero. The reply (which ends in
  //! one zero byte) is appended to `reply`. Refused requests are answered "error: <message>";
  //! errors of the model propagate. Requests that answer in raw bytes allocate nothing.
  void integratorCommunication(const char *message, const char *payload, unsigned length, ReplyStream &reply);
  //! Answers a request that a server refused before it reached the protocol (too long, a reply
  //! too long for its transport): "error: <message>" on the warn stream, in the reply and the log.
  void refuseRequest(const std::string &message, ReplyStream &reply);

  //! Finds the signals named by the references (each cleaned as the references of the interface
  //! are: the words "ExternSignalSource", "Group", "[", "]" and "Signal" removed, then the first
  //! character) among the system's own links; a name not found, or of the wrong kind, is left
  //! out with a warning. Prints the summary and sizes the value vectors.
  void resolveInputOutputNames();

  //! The system's state storage (no copy).
  double *getz();
  //! The state derivative at the current time and state (caches reset first).
  const double *getzdot();
  //! The stop vector at the current time and state (caches reset first); also writes each entry
  //! rounded to the nearest integer into the system's jsv.
  const double *getsv();
  void setTime(double t);
  //! Copies the first zSize values of z into the state.
  void setz(const talvix::Vec &z);

  //! Ends the serving when the user asked to stop (SIGINT, SIGTERM): the system is told as at
  //! its own check and the run ends with an error. Servers call it between their waits.
  void stopOnUserExitRequest();

  // Configuration in code (the XML does the same).
  void setServer(std::unique_ptr<JorvakServer> s);
  JorvakServer *getServer() const { return server.get(); }
  void setOutputSignalNames(std::vector<std::string> names) { outputSignalNames = std::move(names); }
  void setInputSignalNames(std::vector<std::string> names) { inputSignalNames = std::move(names); }
  void setName(const std::string &n) { name = n; }
  const std::string &getName() const { return name; }

  bool getExitRequest() const { return exitRequest; }
  bool getPrintCommunication() const { return printCommunication; }
  const std::vector<std::string> &getResolvedOutputNames() const { return resolvedOutputNames; }
  const std::vector<std::string> &getResolvedInputNames() const { return resolvedInputNames; }
  const std::vector<int> &getOutputSignalSizes() const { return outputSignalSizes; }
  const std::vector<int> &getInputSignalSizes() const { return inputSignalSizes; }

 private:
  // The request table.
  void handle(unsigned char code, const char *payload, unsigned length, ReplyStream &reply);
  void logRequest(unsigned char code, const char *payload, unsigned length);
  void logReply(const ReplyStream &reply);
  // A time that is no finite number is refused (the system's time stays).
  void refuseNonFiniteTime(double t);
  // The payload as a vector; text that is no vector is refused.
  talvix::Vec readVector(const char *payload, unsigned length) const;
  // The five lines of a vector of the wrong size on the info stream, then the refusal.
  [[noreturn]] void refuseVectorSize(const char *what, const char *payload, unsigned length, const talvix::Vec &v,
                                     const char *expectedLabel, int expected);
  // The links of `names` that are T, with the warnings of those missing or of another kind.
  template <class T>
  void resolveSignals(const std::vector<Jorvak::Link *> &links, const std::vector<std::string> &names,
                      const char *kind, std::vector<T *> &found, std::vector<std::string> &foundNames);
  void gatherOutputs();
  void scatterInputs(const talvix::Vec &v);

  std::string name{"Integrator"};
  std::ofstream pltFile;
  int zSize{0};
  int svSize{0};
  bool printCommunication{true};
  bool exitRequest{false};
  std::unique_ptr<JorvakServer> server;
  std::vector<std::string> outputSignalNames, inputSignalNames;
  std::vector<std::string> resolvedOutputNames, resolvedInputNames;
  std::vector<JorvakControl::Signal *> outputSignals;
  std::vector<JorvakControl::ExternSignalSource *> inputSignals;
  std::vector<int> outputSignalSizes, inputSignalSizes;
  talvix::Vec outputValues, inputValues;
  // One value per input signal, handed to it when the client sets the inputs.
  std::vector<talvix::VecV> inputParts;
};

} // namespace JorvakInterface

#endif
