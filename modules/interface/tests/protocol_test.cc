// The request handler on a small system built in code: two states that run with the time, each
// with a stop function (x - level), and two extern sources of sizes 2 and 1 that are inputs and
// outputs. A scripted server hands the requests of a test to the integrator, so that the
// replies, the messages and the log are checked byte for byte without sockets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/jorvak_error.h"
#include "modules/control/signal.h"
#include "modules/interface/interface_integrator.h"
#include "modules/interface/jorvak_server.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/captured_messages.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using JorvakInterface::InterfaceIntegrator;
using JorvakInterface::ReplyStream;

namespace {

// The cast keeps the bit pattern of codes above 127, so 186 stays one byte where char is signed.
// bytes(36, "[2.5]") has 6 bytes, and bytes(0) has length 1, not 0.
std::string bytes(unsigned char code, const std::string &payload = "") {
  return std::string(1, static_cast<char>(code)) + payload;
}

// Copies the bytes of the object in the machine's own order. The type of the argument fixes the
// length: raw(2) has sizeof(int) bytes, raw(2.0) sizeof(double).
template <class T>
std::string raw(const T &v) {
  return std::string(reinterpret_cast<const char *>(&v), sizeof v);
}

// The text list of the values as the protocol writes it, with `digits` after the point.
std::string list(const std::vector<double> &values, int digits = 18) {
  std::string s = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Large enough for the longest text used here: 30 digits with sign, point and exponent stay
    // below 40 characters. snprintf would cut off a longer one.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", digits, values[i]);
    s += (i ? ";" : "") + std::string(buf);
  }
  return s + "]";
}

// Made from a count and a character, because a string built from the literal "\0" would end at its
// first zero and be empty.
const std::string zero(1, '\0');

// A test name from a case's description.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
  // GoogleTest wants names of letters, digits and underscores, unique within a suite. "time at the
  // start" becomes "time_at_the_start"; two descriptions that differ only in punctuation would
  // collide.
  std::string name = info.param.what;
  for (char &c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Serves the requests that `script` asks for, one by one, as a server would.
class ScriptedServer : public JorvakInterface::JorvakServer {
 public:
  using JorvakServer::JorvakServer;
  // The serving lasts as long as the script runs, and an exception from a request passes through
  // here to the caller. The script must be set first, since calling an empty std::function throws.
  void start() override { script(*this); }
  // The whole reply to one request (with its final zero byte).
  std::string ask(const std::string &request) {
    // The integrator gets pointers into this writable copy and the length of the payload without
    // the code byte, 5 for bytes(36, "[2.5]"). A request needs at least its code byte, or the
    // unsigned length would wrap round.
    std::string buffer = request + zero;
    reply.reset();
    integrator->integratorCommunication(buffer.data(), buffer.data() + 1, static_cast<unsigned>(request.size() - 1),
                                        reply);
    // Copied with its size, since raw replies hold zero bytes at which a C string would end.
    return std::string(reply.data(), reply.size());
  }
  InterfaceIntegrator *integrator_() const { return integrator; }
  std::function<void(ScriptedServer &)> script;
  ReplyStream reply;
};

class Protocol : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    KernelTempDirTest::SetUp();
    system = std::make_unique<jorvak_test::EventSystem>("Sys");
    // With both states at 0 the stop values are 0 - -0.4 = 0.4 and 0 - 1.6 = -1.6, the numbers the
    // stop vector tests expect.
    system->addLink(new jorvak_test::LevelCrossing("A", -0.4));
    system->addLink(new jorvak_test::LevelCrossing("B", 1.6));
    auto *in1 = new JorvakControl::ExternSignalSource("In1");
    in1->setSourceSize(2);
    auto *in2 = new JorvakControl::ExternSignalSource("In2");
    in2->setSourceSize(1);
    system->addLink(in1);
    system->addLink(in2);
    system->initialize();
    integrator.setSystem(system.get());
    integrator.setOutputSignalNames({"/Signal[In1]", "/Signal[In2]"});
    integrator.setInputSignalNames({"/ExternSignalSource[In1]", "/ExternSignalSource[In2]"});
    auto s = std::make_unique<ScriptedServer>(&integrator);
    // The plain pointer is taken before the move, which hands the server over and leaves s empty.
    server = s.get();
    integrator.setServer(std::move(s));
  }

  // Runs the integrator with `script` as its serving.
  void serve(std::function<void(ScriptedServer &)> script) {
    server->script = std::move(script);
    integrator.integrate();
  }

  static std::string log() {
    // The file name is the integrator's name with ".plt" added. Binary mode keeps zero bytes and
    // line ends as written; a file that cannot be opened gives an empty string.
    std::ifstream f("Integrator.plt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // Before the elements, which take the message streams in force when they are made.
  plexary_test::CapturedMessages messages;
  // Declared before the integrator, which is given a plain pointer to it: members are destroyed in
  // reverse order, so the integrator goes first.
  std::unique_ptr<jorvak_test::EventSystem> system;
  InterfaceIntegrator integrator;
  ScriptedServer *server{nullptr};
};

// ---- Requests and their replies ------------------------------------------------------------

struct Exchange {
  std::string request, reply; // the reply without its final zero byte
};
// The exchanges of a case run in one serving, so a later request sees what an earlier one set.
struct ExchangeCase {
  const char *what;
  std::vector<Exchange> exchanges;
};

// Numbers are compared as text with 18 digits by default, so 1.0 - 1.6 is written as a
// subtraction: it differs from the literal -0.6 in the last bits, and the text would show it. The
// precision is rounded and then raised to at least 6: 3 gives 6, 7.5 gives 8, 30.4 gives 30 and
// -inf gives 6. Code 76 carries [1;1], yet the read with 56 at the end still finds [0;0].
const std::vector<ExchangeCase> exchangeCases = {
  {"sizes", {{bytes(1), "8"}, {bytes(6), "4"}, {bytes(11), "4"}, {bytes(16), "8"}}},
  {"state and stop vector sizes", {{bytes(46), "2"}, {bytes(51), raw(2)}, {bytes(96), "2"}, {bytes(101), raw(2)}}},
  {"time at the start", {{bytes(21), "[0.000000000000000000e+00]"}, {bytes(26), raw(0.0)}}},
  {"time set as text", {{bytes(36, "[2.5]"), ""}, {bytes(21), list({2.5})}, {bytes(26), raw(2.5)}}},
  {"time set as raw bytes", {{bytes(41, raw(-1.25)), ""}, {bytes(21), list({-1.25})}}},
  {"state set and read",
   {{bytes(71, "[1;-0.5]"), ""}, {bytes(56), list({1, -0.5})}, {bytes(61), raw(1.0) + raw(-0.5)}}},
  {"state derivative", {{bytes(81), list({1, 1})}, {bytes(86), raw(1.0) + raw(1.0)}}},
  {"stop vector", {{bytes(106), list({0.4, -1.6})}, {bytes(111), raw(0.4) + raw(-1.6)}}},
  {"stop vector after the state moved", {{bytes(71, "[1;1]"), ""}, {bytes(106), list({1.0 - -0.4, 1.0 - 1.6})}}},
  {"precision rounded and at least 6",
   {{bytes(186, "[3]"), ""}, {bytes(21), "[0.000000e+00]"}, {bytes(186, "[7.5]"), ""}, {bytes(21), list({0}, 8)},
    {bytes(186, "[30.4]"), ""}, {bytes(21), list({0}, 30)}, {bytes(186, "[-inf]"), ""}, {bytes(21), list({0}, 6)}}},
  {"inputs split over the sources in order",
   {{bytes(156), "[2;1]"}, {bytes(136), "[2;1]"}, {bytes(161, "[1;2;3]"), ""}, {bytes(141), list({1, 2, 3})}}},
  {"codes without action", {{bytes(31), ""}, {bytes(66), ""}, {bytes(76, "[1;1]"), ""}, {bytes(91), ""},
                            {bytes(116), ""}, {bytes(146), ""}, {bytes(151), ""}, {bytes(166), ""},
                            {bytes(171), ""}, {bytes(56), list({0, 0})}}},
  {"a payload of a request without one is ignored", {{bytes(46, "[7]"), "2"}}},
};

void PrintTo(const ExchangeCase &c, std::ostream *os) { *os << c.what; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base next to that of Protocol.
class Exchanges : public Protocol, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(Exchanges, RepliesEndInOneZeroByte) {
  serve([](ScriptedServer &s) {
    // GetParam is static, so the lambda needs no capture. Whole strings are compared: a missing
    // zero byte fails as much as a second one.
    for (const Exchange &e : GetParam().exchanges)
      EXPECT_EQ(s.ask(e.request), e.reply + zero) << "request " << static_cast<int>(e.request[0]);
  });
}

INSTANTIATE_TEST_SUITE_P(Requests, Exchanges, ::testing::ValuesIn(exchangeCases),
                         caseName<ExchangeCase>);

TEST_F(Protocol, UnknownCodesAreNamedOnTheInfoStream) {
  // Code 2 is unknown, while 31 is known although it does nothing. The message must therefore
  // appear once, and the log gives 31 its identifier.
  serve([](ScriptedServer &s) {
    s.ask(bytes(2));
    s.ask(bytes(31));
  });
  const std::string text = messages.str();
  const auto first = text.find("Unknown IPC message!!!");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("Unknown IPC message!!!", first + 1), std::string::npos) << "31 is known: " << text;
  EXPECT_NE(log().find("  requestIdentifier: UNKNOWN IPC MESSAGE\n"), std::string::npos);
  EXPECT_NE(log().find("  requestIdentifier: _SI_getTime_memoryAdress_SI_\n"), std::string::npos);
}

TEST_F(Protocol, StopVectorRoundedIntoTheIndicators) {
  // Asking for the stop vector also fills jsv: 0.4 becomes 0 and -1.6 becomes -2, where cutting
  // off would give -1.
  serve([](ScriptedServer &s) { s.ask(bytes(106)); });
  const talvix::VecInt &jsv = system->getjsv();
  ASSERT_EQ(jsv.size(), 2);
  EXPECT_EQ(jsv(0), 0);
  EXPECT_EQ(jsv(1), -2);
}

TEST_F(Protocol, InputsReachTheSourcesAndOutputsAreTheirValues) {
  serve([](ScriptedServer &s) { s.ask(bytes(161, "[1;2;3]")); });
  // Links 2 and 3 are the sources, added after the two crossings. In1 has size 2 and takes 1 and
  // 2, In2 takes 3. The casts give null for a link of another type.
  auto *in1 = dynamic_cast<JorvakControl::Signal *>(system->getLinks()[2]);
  auto *in2 = dynamic_cast<JorvakControl::Signal *>(system->getLinks()[3]);
  ASSERT_TRUE(in1 && in2);
  EXPECT_EQ(in1->evalSignal()(0), 1);
  EXPECT_EQ(in1->evalSignal()(1), 2);
  EXPECT_EQ(in2->evalSignal()(0), 3);
}

TEST_F(Protocol, PlotAndShift) {
  bool shifted = false;
  // Code 121 records a row at the present time without a shift; 126 shifts and adds a row too. The
  // second serving goes on with the same system, so the row of the first still counts and the
  // total is 2.
  system->onShift = [&] { shifted = true; };
  serve([](ScriptedServer &s) {
    s.ask(bytes(36, "[0.25]"));
    s.ask(bytes(121));
  });
  ASSERT_EQ(system->rows.size(), 1u);
  EXPECT_EQ(system->rows[0].t, 0.25);
  EXPECT_FALSE(shifted);
  serve([](ScriptedServer &s) { EXPECT_EQ(s.ask(bytes(126)), zero); });
  EXPECT_EQ(system->rows.size(), 2u);
  EXPECT_TRUE(shifted);
}

TEST_F(Protocol, ExitRequestEndsTheServingAfterItsReply) {
  serve([](ScriptedServer &s) {
    EXPECT_FALSE(s.integrator_()->getExitRequest());
    EXPECT_EQ(s.ask(bytes(131)), zero);
    EXPECT_TRUE(s.integrator_()->getExitRequest());
  });
}

// ---- Refused requests -----------------------------------------------------------------------

struct RefusalCase {
  const char *what;
  std::string request;
  std::string message;     // the reply is "error: " + message
  // An empty string skips the check and does not demand silence: code 2 has one here, although it
  // too is reported on that stream.
  std::string infoLines;   // on the info stream before the refusal ("" for none)
};

const std::vector<RefusalCase> refusalCases = {
  {"time of two values", bytes(36, "[1;2]"), "wrong size of given double t!", ""},
  {"time that is no vector", bytes(36, "[1;abc"),
   "The stream does not contain a valid scalar, vector or matrix expression.", ""},
  {"raw time of 4 bytes", bytes(41, "1234"), "wrong size of given double t! (8 bytes expected, 4 given)", ""},
  {"state of three values", bytes(71, "[1;2;3]"), "wrong size of given vector z!",
   "==== wrong size of given vector z! ===\n  interface2jorvak: [1;2;3]\n"},
  {"state as a row", bytes(71, "[1,2]"), "wrong size of given vector z!", "  z_.size(): 1\n  zSize: 2\n"},
  {"inputs of the wrong length", bytes(161, "[1;2]"), "wrong size of given input vector!",
   "  z_.size(): 2\n  inputSize: 3\n"},
  {"precision of two values", bytes(186, "[6;7]"), "wrong size of given value!", ""},
  {"precision nan", bytes(186, "[nan]"),
   "wrong value of the precision: a number of digits up to 30 expected, not nan", ""},
  {"precision above 30", bytes(186, "[30.5]"),
   "wrong value of the precision: a number of digits up to 30 expected, not 3.05e01", ""},
  {"precision infinite", bytes(186, "[inf]"),
   "wrong value of the precision: a number of digits up to 30 expected, not inf", ""},
  {"time nan", bytes(36, "[nan]"), "time must be finite, not nan; the time stays 0", ""},
  {"raw time infinite", bytes(41, raw(-HUGE_VAL)), "time must be finite, not -inf", ""},
  {"state with nan", bytes(71, "[1;nan]"), "state entry 2 must be finite, not nan; the state stays", ""},
  {"state with inf", bytes(71, "[inf;0]"), "state entry 1 must be finite, not inf", ""},
  {"inputs with nan", bytes(161, "[1;nan;3]"),
   "input signals entry 2 must be finite, not nan; the inputs stay as they were", ""},
  {"inputs with inf", bytes(161, "[1;2;-inf]"), "input signals entry 3 must be finite, not -inf", ""},
  {"unknown code 0 (an empty datagram)", bytes(0), "unknown request code 0: the codes are 1, 6, 11", "Unknown IPC message!!!\n"},
  {"unknown code 2", bytes(2), "unknown request code 2: the codes are 1, 6, 11", ""},
  {"unknown code 187", bytes(187), "unknown request code 187", ""},
  {"unknown code 255", bytes(255), "unknown request code 255", ""},
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.what; }

class Refusals : public Protocol, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AnsweredAndTheServingGoesOn) {
  const RefusalCase &c = GetParam();
  serve([&](ScriptedServer &s) {
    const std::string reply = s.ask(c.request);
    // 7 is the length of "error: ". Only the start is compared, so a case may leave out the rest
    // of a long message.
    EXPECT_EQ(reply.substr(0, 7 + c.message.size()), "error: " + c.message) << reply;
    EXPECT_EQ(reply.back(), '\0');
    EXPECT_EQ(reply.find('\0'), reply.size() - 1) << "one zero byte";
    // Nothing changed, and the next request is served.
    EXPECT_EQ(s.ask(bytes(21)), "[0.000000000000000000e+00]" + zero);
    EXPECT_EQ(s.ask(bytes(56)), list({0, 0}) + zero);
  });
  EXPECT_NE(messages.str().find("error: " + c.message), std::string::npos) << messages.str();
  if (!c.infoLines.empty()) {
    EXPECT_NE(messages.str().find(c.infoLines), std::string::npos) << messages.str();
  }
  EXPECT_NE(log().find("  message: >>>error: " + c.message), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Requests, Refusals, ::testing::ValuesIn(refusalCases),
                         caseName<RefusalCase>);

TEST_F(Protocol, ModelErrorsEndTheRunWithTheLogClosed) {
  // An error thrown by the model does not become an "error: " reply like a refused request. It
  // leaves ask(), the script and integrate(), so the line after the shift request is not reached.
  system->onShift = [&] { throw Jorvak::JorvakError(system.get(), "the shift failed"); };
  try {
    serve([](ScriptedServer &s) {
      s.ask(bytes(46));
      s.ask(bytes(126));
      ADD_FAILURE() << "served on after the error";
    });
    FAIL() << "no error";
  } catch (const Jorvak::JorvakError &e) {
    EXPECT_EQ(e.getErrorMessage(), "the shift failed");
  }
  // Everything logged is in the file: the request that failed is its last block.
  const std::string text = log();
  EXPECT_NE(text.find("requestIdentifier: _SI_shift_SI_\n  message: >>> >>>NO-FURTHER-MESSAGE<<< <<<\n"),
            std::string::npos);
  // The search starts at the shift request, so the logged reply to code 46 before it does not
  // count.
  EXPECT_EQ(text.find("jorvak2interface:", text.find("_SI_shift_SI_")), std::string::npos) << "no reply to it";
}

TEST_F(Protocol, UserExitRequestEndsTheServing) {
  Jorvak::DynamicSystemSolver::exitRequest = true;
  try {
    serve([](ScriptedServer &s) { s.integrator_()->stopOnUserExitRequest(); });
    // ADD_FAILURE goes on where FAIL would return from the test, so the flag is lowered below even
    // if no error comes. It is static, and left set it would carry over into later tests of the
    // process.
    ADD_FAILURE() << "no error";
  } catch (const Jorvak::JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find("serving ended by the user's exit request"), std::string::npos) << e.what();
  }
  Jorvak::DynamicSystemSolver::exitRequest = false;
  EXPECT_NE(messages.str().find("Jorvak: User exit request: Ask integrator to terminate!"), std::string::npos);
}

// ---- The communication log --------------------------------------------------------------------

TEST_F(Protocol, LogHoldsEachRequestAndReply) {
  serve([](ScriptedServer &s) {
    s.ask(bytes(36, "[0.5]"));
    s.ask(bytes(21));
  });
  // The lengths include the final zero byte, so an empty reply has 1 char. The second has 27: two
  // brackets, 20 characters for "5." and 18 zeros, 4 for the exponent and the zero byte.
  const std::string expected = std::string("interface2jorvak\n"
                                           "  requestIdentifier: _SI_setTime_asciiString_SI_\n"
                                           "  message: >>>[0.5]<<<\n"
                                           "jorvak2interface:\n"
                                           "  length of message: 1 chars.\n"
                                           "  message: >>>") +
                               zero +
                               "<<<\n\n\n"
                               "interface2jorvak\n"
                               "  requestIdentifier: _SI_getTime_asciiString_SI_\n"
                               "  message: >>> >>>NO-FURTHER-MESSAGE<<< <<<\n"
                               "jorvak2interface:\n"
                               "  length of message: 27 chars.\n"
                               "  message: >>>[5.000000000000000000e-01]" +
                               zero + "<<<\n\n\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(Protocol, LogSwitchedOffLogsItsRequestAndOnItsReply) {
  serve([](ScriptedServer &s) {
    s.ask(bytes(181));
    s.ask(bytes(46));
    s.ask(bytes(176));
  });
  // Three requests leave one request entry and one reply entry. Nothing of code 46 appears, whose
  // reply would be 2 chars long, and the request with code 176 is absent because logging is still
  // off when it arrives.
  const std::string expected = std::string("interface2jorvak\n"
                                           "  requestIdentifier: _SI_donotPrintCommunication_SI_\n"
                                           "  message: >>> >>>NO-FURTHER-MESSAGE<<< <<<\n"
                                           "jorvak2interface:\n"
                                           "  length of message: 1 chars.\n"
                                           "  message: >>>") +
                               zero + "<<<\n\n\n";
  EXPECT_EQ(log(), expected);
}

TEST_F(Protocol, UnwritableLogLeavesTheServingWorking) {
  // The directory does not exist, so the log cannot be opened. That costs a message, while the
  // request is answered as usual.
  integrator.setName("no-such-directory/Integrator");
  serve([](ScriptedServer &s) { EXPECT_EQ(s.ask(bytes(46)), "2" + zero); });
  EXPECT_NE(messages.str().find("cannot write the communication log no-such-directory/Integrator.plt"),
            std::string::npos)
    << messages.str();
}

// ---- Finding the signals ----------------------------------------------------------------------

TEST_F(Protocol, SignalReferencesCleanedAndCheckedForTheirKind) {
  // The name in the brackets counts, so "/Group[In1]" finds In1, as do "In1Signal" and a bare
  // "/In2" their sources. References without a link or with one of the wrong kind are dropped with
  // a warning. Of the four outputs In2 and In1 remain, in the order given, hence the sizes [1;2].
  integrator.setOutputSignalNames({"/Signal[In2]", "/Signal[Missing]", "/Signal[A]", "/Group[In1]"});
  integrator.setInputSignalNames({"/ExternSignalSource[A]", "/ExternSignalSource[In1Signal]", "/In2"});
  serve([](ScriptedServer &s) {
    EXPECT_EQ(s.ask(bytes(136)), "[1;2]" + zero);
    EXPECT_EQ(s.ask(bytes(156)), "[2;1]" + zero);
  });
  EXPECT_EQ(integrator.getResolvedOutputNames(), (std::vector<std::string>{"In2", "In1"}));
  EXPECT_EQ(integrator.getResolvedInputNames(), (std::vector<std::string>{"In1", "In2"}));
  const std::string text = messages.str();
  for (const char *warning :
       {"Could not find Signal >>Missing<<", "Link >>A<< is not of JorvakControl::Signal-Type.",
        "Link >>A<< is not of JorvakControl::ExternSignalSource-Type."})
    EXPECT_NE(text.find(warning), std::string::npos) << warning << "\n" << text;
  EXPECT_NE(text.find("interfaceIntegrator: \n  output signals: \n    0: In2 with size 1\n    1: In1 with size 2\n"
                      "  -> total size of output: 3\n  input signals: \n    0: In1 with size 2\n"
                      "    1: In2 with size 1\n  -> total size of input: 3\n"),
            std::string::npos)
    << text;
}

TEST_F(Protocol, NoSignalsGiveEmptyLists) {
  // Replaces the names from SetUp. Without sources "[]" is a valid input of size 0, so code 161
  // gets its plain zero byte and no size error.
  integrator.setOutputSignalNames({});
  integrator.setInputSignalNames({});
  serve([](ScriptedServer &s) {
    EXPECT_EQ(s.ask(bytes(136)), "[]" + zero);
    EXPECT_EQ(s.ask(bytes(141)), "[]" + zero);
    EXPECT_EQ(s.ask(bytes(161, "[]")), zero);
  });
}

// ---- Hot path -----------------------------------------------------------------------------------

TEST_F(Protocol, RawRequestsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  serve([](ScriptedServer &s) {
    // Logging is switched off first so that its output takes no part in the counts.
    s.ask(bytes(181));
    for (unsigned char code : {26, 61, 86, 111}) {
      // A plain array and direct calls take the place of ask(), whose strings may allocate
      // themselves and would spoil the count.
      char request[2] = {static_cast<char>(code), 0};
      s.reply.reset();
      s.integrator_()->integratorCommunication(request, request + 1, 0, s.reply); // warm-up
      const long n = jorvak_test::allocationsOf([&] {
        for (int i = 0; i < 3; ++i) {
          s.reply.reset();
          s.integrator_()->integratorCommunication(request, request + 1, 0, s.reply);
        }
      });
      EXPECT_EQ(n, 0) << "request " << static_cast<int>(code);
    }
  });
}

// ---- Server settings ----------------------------------------------------------------------------

TEST(ServerSettings, RefusedWithTheirReason) {
  // No integrator is needed, because the server is not started: only setters and the peer check
  // run.
  JorvakInterface::JorvakTcpServer s(nullptr);
  const std::vector<std::pair<std::function<void()>, std::string>> refused = {
    {[&] { s.setPort(70000); }, "port must lie in [0, 65535], not 70000"},
    {[&] { s.setPort(-1); }, "port must lie in [0, 65535], not -1"},
    {[&] { s.setListenAddress("localhost"); }, "listenAddress must be an IPv4 address in dotted form"},
    {[&] { s.addAllowedPeer("10.0.0"); }, "allowedPeer must be an IPv4 address in dotted form"},
    {[&] { s.setOutputPrecision(31); }, "outputPrecision must lie in [0, 30], not 31"},
  };
  for (const auto &r : refused) {
    try {
      r.first();
      ADD_FAILURE() << "accepted: " << r.second;
    } catch (const std::invalid_argument &e) {
      // Position 0 means that the message begins with the expected text; more may follow.
      EXPECT_EQ(std::string(e.what()).find(r.second), 0u) << e.what();
    }
  }
  s.setListenAddress("127.0.0.5");
  EXPECT_NO_THROW(s.checkPeerRules()) << "the loopback network needs no peer";
  s.setListenAddress("0.0.0.0");
  EXPECT_THROW(s.checkPeerRules(), std::invalid_argument);
  s.addAllowedPeer("192.168.1.7");
  EXPECT_NO_THROW(s.checkPeerRules());
}

} // namespace
