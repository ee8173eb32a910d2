// The request handler of the interface integrator: the request table, the refusals and the
// communication log.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "kernel/core/admissible.h"
#include "kernel/core/dynamic_system_solver.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"
#include "matrix/number_text.h"
#include "modules/control/signal.h"
#include "modules/interface/interface_integrator.h"

namespace JorvakInterface {

namespace {

// A request the protocol refuses: answered "error: <message>", the serving goes on.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A vector from the client that becomes part of the model (the state, the inputs): an entry
// that is no finite number is refused and nothing is set.
void refuseNonFinite(const talvix::Vec &v, const char *what, const char *stays) {
  // The whole vector is checked before the caller writes any of it, so a bad last entry cannot
  // leave the model half updated. Entries are counted from 1 in the message: v(0) is "entry 1". An
  // empty vector passes.
  for (int i = 0; i < v.size(); ++i)
    if (!std::isfinite(v(i)))
      throw Refusal(Jorvak::settingFinite(std::string(what) + " entry " + std::to_string(i + 1), v(i)) + "; " + stays);
}

// The names of the requests in the log, request 1 + 5k at index k.
const char *const identifiers[] = {
  "_SI_getSizeOfDoubleMemory_asciiString_SI_",
  "_SI_getSizeOfFloatMemory_asciiString_SI_",
  "_SI_getSizeOfIntegerMemory_asciiString_SI_",
  "_SI_getSizeOfMemoryAdress_asciiString_SI_",
  "_SI_getTime_asciiString_SI_",
  "_SI_getTime_memoryDump_SI_",
  "_SI_getTime_memoryAdress_SI_",
  "_SI_setTime_asciiString_SI_",
  "_SI_setTime_memoryDump_SI_",
  "_SI_getStateVectorSize_asciiString_SI_",
  "_SI_getStateVectorSize_memoryDump_SI_",
  "_SI_getStateVector_asciiString_SI_",
  "_SI_getStateVector_memoryDump_SI_",
  "_SI_getStateVector_memoryAdress_SI_",
  "_SI_setStateVector_asciiString_SI_",
  "_SI_setStateVector_memoryDump_SI_",
  "_SI_getTimeDerivativeOfStateVector_asciiString_SI_",
  "_SI_getTimeDerivativeOfStateVector_memoryDump_SI_",
  "_SI_getTimeDerivativeOfStateVector_memoryAdress_SI_",
  "_SI_getStopVectorSize_asciiString_SI_",
  "_SI_getStopVectorSize_memoryDump_SI_",
  "_SI_getStopVector_asciiString_SI_",
  "_SI_getStopVector_memoryDump_SI_",
  "_SI_getStopVector_memoryAdress_SI_",
  "_SI_plot_SI_",
  "_SI_shift_SI_",
  "_SI_exitRequest_SI_",
  "_SI_getOutputSignalsSize_asciiString_SI_",
  "_SI_getOutputSignals_asciiString_SI_",
  "_SI_getOutputSignals_memoryDump_SI_",
  "_SI_getOutputSignals_memoryAdress_SI_",
  "_SI_getInputSignalsSize_asciiString_SI_",
  "_SI_setInputSignals_asciiString_SI_",
  "_SI_setInputSignals_memoryDump_SI_",
  "_SI_setInputSignals_memoryAdress_SI_",
  "_SI_doPrintCommunication_SI_",
  "_SI_donotPrintCommunication_SI_",
  "_SI_setAsciiPrecision_asciiString_SI_",
};

// Only names the code for the log; handle decides what is answered. Code 36, for example, gives
// index 35 / 5 = 7, the text form of setting the time.
const char *identifier(unsigned char code) {
  // The upper bound is needed besides the step test: 191 also fits the steps of 5, but would give
  // index 38, one past the last name.
  if (code == 0 || (code - 1) % 5 != 0 || code > 186) return "UNKNOWN IPC MESSAGE";
  return identifiers[(code - 1) / 5];
}

// The largest precision of text replies: a double's text then fits in 40 bytes.
constexpr int maximumPrecision = 30;

} // namespace

// Wraps handle with what each answered request needs: the log entries, the refusal text and the
// closing zero byte. Only a Refusal is caught here. Any other exception passes through before the
// zero byte and the reply's log entry are written, and so ends the serving.
void InterfaceIntegrator::integratorCommunication(const char *message, const char *payload, unsigned length,
                                                  ReplyStream &reply) {
  // Plain char may be signed, in which case codes from 128 up, such as 131, would turn negative
  // and match no case.
  const auto code = static_cast<unsigned char>(message[0]);
  if (printCommunication) logRequest(code, payload, length);
  // The reply is cut back to this position on a refusal, so bytes that the caller already had in
  // it are kept.
  const std::size_t start = reply.size();
  try {
    handle(code, payload, length, reply);
  } catch (const Refusal &refusal) {
    // Nothing of a refused request's output goes out: its reply is the message alone.
    reply.truncate(start);
    const std::string text = std::string("error: ") + refusal.what();
    msg(Warn) << text << std::endl;
    reply << text;
  }
  // Added to empty replies too: a setter that succeeds writes nothing itself, so its whole answer
  // is this one zero byte.
  reply.put('\0');
  // The flag is read again because handle may have changed it: for code 176 the reply can be
  // logged although its request was not, and for 181 the request is logged but not the reply.
  if (printCommunication) logReply(reply);
}

// For refusals that never pass through integratorCommunication, so it adds the zero byte and the
// log entry itself. It cuts nothing back: the text goes after whatever the reply already holds.
void InterfaceIntegrator::refuseRequest(const std::string &message, ReplyStream &reply) {
  const std::string text = "error: " + message;
  msg(Warn) << text << std::endl;
  reply << text;
  reply.put('\0');
  if (printCommunication) logReply(reply);
}

// Text requests append readable lists, the memory forms the raw bytes of the same values in the
// machine's own layout. Setters check size first, then finiteness, and write to the model only
// after both, so a Refusal leaves the model unchanged.
void InterfaceIntegrator::handle(unsigned char code, const char *payload, unsigned length, ReplyStream &reply) {
  switch (code) {
    case 1: reply << "8"; break;
    case 6: reply << "4"; break;
    case 11: reply << "4"; break;
    case 16: reply << "8"; break;
    case 21: reply.appendList(&sys().getTime(), 1); break;
    case 26: reply.appendBytes(&sys().getTime(), sizeof(double)); break;
    case 36: {
      const talvix::Vec t = readVector(payload, length);
      if (t.size() != 1) throw Refusal("wrong size of given double t!");
      refuseNonFiniteTime(t(0));
      setTime(t(0));
      break;
    }
    // At least 8 bytes are required; further ones are ignored.
    case 41: {
      if (length < sizeof(double))
        throw Refusal("wrong size of given double t! (8 bytes expected, " + std::to_string(length) + " given)");
      double t;
      // Copied rather than read through a double pointer, since the payload starts one byte into
      // the message and need not be aligned for a double.
      std::memcpy(&t, payload, sizeof t);
      refuseNonFiniteTime(t);
      setTime(t);
      break;
    }
    case 46: reply << zSize; break;
    case 51: reply.appendBytes(&zSize, sizeof zSize); break;
    case 56: reply.appendList(getz(), zSize); break;
    // Eight bytes per state and no count: with zSize 3 the client gets 24 bytes and then the zero
    // byte, so it has to know the size from code 46 or 51.
    case 61: reply.appendBytes(getz(), zSize * sizeof(double)); break;
    case 71: {
      const talvix::Vec z = readVector(payload, length);
      if (z.size() != zSize) refuseVectorSize("vector z", payload, length, z, "zSize", zSize);
      refuseNonFinite(z, "state", "the state stays as it was");
      setz(z);
      break;
    }
    case 76:
      if (msgAct(Info)) msg(Info) << "Unknown IPC message!!!" << std::endl;
      break;
    case 81: reply.appendList(getzdot(), zSize); break;
    case 86: reply.appendBytes(getzdot(), zSize * sizeof(double)); break;
    case 96: reply << svSize; break;
    case 101: reply.appendBytes(&svSize, sizeof svSize); break;
    case 106: reply.appendList(getsv(), svSize); break;
    case 111: reply.appendBytes(getsv(), svSize * sizeof(double)); break;
    case 121:
      // The client may have changed time, state or inputs since the last evaluation; without the
      // reset the plot could show cached values.
      sys().resetUpToDate();
      sys().plot();
      break;
    case 126:
      sys().resetUpToDate();
      sys().plot();
      // Comes after plot, so the point plotted is the one before the events are handled.
      sys().shift();
      break;
    // Only raises the flag. The request still finishes normally, with its zero byte and log entry.
    case 131: exitRequest = true; break;
    // One size per resolved signal, not their total: signals of size 3 and 1 give a list of two
    // entries. References that could not be resolved have no entry.
    case 136: reply.appendList(outputSignalSizes.data(), outputSignalSizes.size()); break;
    case 141:
      gatherOutputs();
      reply.appendList(outputValues.begin(), outputValues.size());
      break;
    case 156: reply.appendList(inputSignalSizes.data(), inputSignalSizes.size()); break;
    case 161: {
      const talvix::Vec v = readVector(payload, length);
      // inputValues has the summed size of all resolved inputs, so the client sends one flat
      // vector for all of them, in the order of the resolved names.
      if (v.size() != inputValues.size())
        refuseVectorSize("input vector", payload, length, v, "inputSize", inputValues.size());
      refuseNonFinite(v, "input signals", "the inputs stay as they were");
      scatterInputs(v);
      break;
    }
    case 176: printCommunication = true; break;
    case 181: printCommunication = false; break;
    case 186: {
      const talvix::Vec p = readVector(payload, length);
      if (p.size() != 1) throw Refusal("wrong size of given value!");
      const double v = p(0);
      // Not a number, or more digits than a reply can carry; anything below 6 gives 6.
      if (std::isnan(v) || v >= maximumPrecision + 0.5) {
        throw Refusal("wrong value of the precision: a number of digits up to " + std::to_string(maximumPrecision) +
                      " expected, not " + talvix::doubleText(v));
      }
      // Rounds to the nearest whole number: 7.6 gives 8 and 30.4 gives 30, while 30.5 was refused
      // above. Testing for less than 6 first also keeps negative infinity away from lround.
      reply.precision(v < 6 ? 6 : std::lround(v));
      break;
    }
    // Recognised, but no memory addresses are exchanged and no raw inputs or outputs.
    case 31: case 66: case 91: case 116: case 146: case 151: case 166: case 171: break;
    default:
      if (msgAct(Info)) msg(Info) << "Unknown IPC message!!!" << std::endl;
      throw Refusal("unknown request code " + std::to_string(code) +
                    ": the codes are 1, 6, 11 and so on in steps of 5 up to 186; nothing was done");
  }
}

// Has to run before setTime, since the message quotes the system's present time as the one that
// stays.
void InterfaceIntegrator::refuseNonFiniteTime(double t) {
  if (!std::isfinite(t))
    throw Refusal(Jorvak::settingFinite("time", t) + "; the time stays " + talvix::doubleText(sys().getTime()));
}

// The copy ends at the first zero byte or after length bytes, whichever comes first, so it never
// reads beyond the payload.
talvix::Vec InterfaceIntegrator::readVector(const char *payload, unsigned length) const {
  // The payload is read as zero-terminated text.
  std::istringstream in(std::string(payload, ::strnlen(payload, length)));
  talvix::Vec v;
  try {
    in >> v;
  } catch (const std::exception &e) {
    // Turned into a Refusal so that unreadable text costs the client only this request; as another
    // exception it would end the run.
    throw Refusal(e.what());
  }
  return v;
}

// The client receives only the short refusal. The given and expected sizes go to the info stream,
// and only when that is active.
void InterfaceIntegrator::refuseVectorSize(const char *what, const char *payload, unsigned length,
                                           const talvix::Vec &v, const char *expectedLabel, int expected) {
  if (msgAct(Info)) {
    std::ostream &out = msg(Info);
    out << "==== wrong size of given " << what << "! ===" << std::endl;
    out << "  interface2jorvak: " << std::string(payload, ::strnlen(payload, length)) << std::endl;
    out << "  z_: " << v << std::endl;
    out << "  z_.size(): " << v.size() << std::endl;
    out << "  " << expectedLabel << ": " << expected << std::endl;
  }
  throw Refusal(std::string("wrong size of given ") + what + "!");
}

void InterfaceIntegrator::gatherOutputs() {
  // At the current time, state and inputs: a signal not evaluated since they were set would
  // answer an old value, or none at all before its first evaluation.
  sys().resetUpToDate();
  // Offset of the current signal in the flat vector. With sizes 3 and 1 the first signal fills
  // entries 0 to 2 and the second entry 3. The sizes are those recorded by
  // resolveInputOutputNames, which also sized outputValues to their sum.
  int m = 0;
  for (std::size_t j = 0; j < outputSignals.size(); ++j) {
    const talvix::VecV &s = outputSignals[j]->evalSignal();
    for (int k = 0; k < outputSignalSizes[j]; ++k) outputValues(m + k) = s(k);
    m += outputSignalSizes[j];
  }
}

// The reverse of gatherOutputs, with the same running offset. It does no checking of its own: v
// must have exactly the size of inputValues, which handle ensures before the call.
void InterfaceIntegrator::scatterInputs(const talvix::Vec &v) {
  for (int i = 0; i < v.size(); ++i) inputValues(i) = v(i);
  int m = 0;
  for (std::size_t j = 0; j < inputSignals.size(); ++j) {
    // Already has the size of its signal, so the loop only overwrites its entries.
    talvix::VecV &part = inputParts[j];
    for (int k = 0; k < inputSignalSizes[j]; ++k) part(k) = v(m + k);
    inputSignals[j]->setSignal(part);
    m += inputSignalSizes[j];
  }
}

// The payload is streamed as zero-terminated text and relies on the zero byte that follows it. Raw
// bytes therefore appear only up to their first zero. If the log could not be opened, the writes
// have no effect.
void InterfaceIntegrator::logRequest(unsigned char code, const char *payload, unsigned length) {
  pltFile << "interface2jorvak" << std::endl;
  pltFile << "  requestIdentifier: " << identifier(code) << std::endl;
  pltFile << "  message: >>>";
  if (length != 0)
    pltFile << payload;
  else
    pltFile << " >>>NO-FURTHER-MESSAGE<<< ";
  pltFile << "<<<" << std::endl;
}

// Written by count, because raw replies may contain zero bytes. The length includes the closing
// zero: a reply of "8" is logged as 2 chars.
void InterfaceIntegrator::logReply(const ReplyStream &reply) {
  pltFile << "jorvak2interface:" << std::endl;
  pltFile << "  length of message: " << reply.size() << " chars." << std::endl;
  pltFile << "  message: >>>";
  pltFile.write(reply.data(), static_cast<std::streamsize>(reply.size()));
  pltFile << "<<<" << std::endl << std::endl << std::endl;
}

} // namespace JorvakInterface
