// The fixtures run by the runner program and driven over loopback sockets by clients of
// /usr/bin/python3: the requests and their replies, stepping by explicit Euler from the client
// against the runner's own explicit Euler, signals, a large input, framing, the end of a run, bad
// input, the peer rules and the user's interrupt. Every run works in a fresh directory; the
// server listens on a port the system chooses, which the test reads from the runner's output.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/child_process.h"
#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

using jorvak_test::ChildProcess;
using jorvak_test::RunResult;
using jorvak_test::writeFile;

namespace {

// The pieces are joined as adjacent literals, so INTERFACE_FIXTURE_DIR must be defined as a string
// literal.
std::string fixture(const std::string &model) { return INTERFACE_FIXTURE_DIR "/" + model + ".jorvak.xml"; }

// What every client script starts with: the port (its first argument), a TCP and a UDP client
// whose ask returns a reply without its final zero byte (raw: the reply's length is given), and
// the text lists of the replies as floats.
const std::string clientPrelude = R"py(
import socket, struct, sys, time
port = int(sys.argv[1])
class Tcp:
    def __init__(self, source=None):
        self.s = socket.create_connection(("127.0.0.1", port), source_address=source, timeout=20)
        self.rest = b""
    def send(self, b):
        self.s.sendall(b)
    def reply(self, raw=None):
        while (raw is None and b"\0" not in self.rest) or (raw is not None and len(self.rest) < raw + 1):
            more = self.s.recv(1 << 20)
            assert more, "connection closed before the reply"
            self.rest += more
        n = self.rest.index(b"\0") if raw is None else raw
        r, self.rest = self.rest[:n], self.rest[n + 1:]
        return r
    def ask(self, code, payload=b"", raw=None):
        self.send(bytes([code]) + payload)
        return self.reply(raw)
    def closed(self):
        return self.s.recv(1) == b""
class Udp:
    def __init__(self, source=("127.0.0.1", 0)):
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.bind(source)
        self.s.settimeout(20)
    def ask(self, code, payload=b"", raw=None):
        self.s.sendto(bytes([code]) + payload, ("127.0.0.1", port))
        r, _ = self.s.recvfrom(1 << 17)
        assert r.endswith(b"\0") and (raw is None or len(r) == raw + 1), r
        return r[:-1]
def floats(text):
    assert text[:1] == b"[" and text[-1:] == b"]", text
    return [float(x) for x in text[1:-1].split(b";")] if len(text) > 2 else []
def vec(values):
    return ("[" + ";".join(repr(float(v)) for v in values) + "]").encode()
)py";

// Holds the runner process of one test. A test calls startServer, drives the server with client
// and collects the result with finishServer; the files are named relative to the run directory,
// where the runner and the Python scripts also find them.
class Clients : public jorvak_test::RunDirectoryTest {
 protected:
  Clients() : RunDirectoryTest("jorvak-interface-") {}

  // Starts the runner on `model` (a file of the run directory or a fixture) with `options` and
  // returns the port it listens on (-1 when it printed none).
  int startServer(const std::string &model, const std::vector<std::string> &options = {}) {
    std::vector<std::string> args = options;
    args.push_back(model);
    runner = std::make_unique<ChildProcess>(RUNNER_PROGRAM, args);
    const std::string line = runner->waitFor("listening on 127.0.0.1:", 20000);
    if (line.empty()) return -1;
    return std::stoi(line.substr(line.rfind(':') + 1));
  }
  // Runs a client script (after the prelude) against the port; its output on failure.
  static void client(int port, const std::string &script) {
    writeFile("client.py", clientPrelude + script);
    const RunResult r = jorvak_test::run("/usr/bin/python3", {"client.py", std::to_string(port)});
    // A failed assert in the script ends Python with a non-zero status and its traceback in the
    // output. The check does not abort, so the caller still goes on to finish the server.
    EXPECT_EQ(r.status, 0) << r.output;
  }
  // The runner's end and what it wrote before.
  RunResult finishServer() {
    RunResult r = runner->finish();
    // After this the runner is null, so a test must use the returned output and no longer
    // runner->pending().
    runner.reset();
    return r;
  }
  // Writes a variant of a fixture (each replacement must take place) under `file`.
  static void variant(const std::string &model, const std::string &file,
                      const std::vector<std::pair<std::string, std::string>> &replacements) {
    std::string text = jorvak_test::readFile(fixture(model));
    for (const auto &[from, to] : replacements) {
      // Finds the first occurrence in the text as the earlier replacements left it. A failed
      // ASSERT returns from this function alone; the calling test goes on.
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    writeFile(file, text);
  }
  // The fixture served over UDP.
  static void udpVariant(const std::string &model, const std::string &file) {
    // The opening and closing tags are replaced separately, because each replacement changes one
    // occurrence and both must match for the XML to be well formed.
    variant(model, file, {{"<JorvakTcpServer>", "<JorvakUdpServer>"}, {"</JorvakTcpServer>", "</JorvakUdpServer>"}});
  }

  std::unique_ptr<ChildProcess> runner;
};

// Walks through the simple requests and their exact reply texts. After request 186 with 3 the time
// shows six digits after the point, with 7.5 it shows eight, and 18 restores the long form. The
// state [1;0] must give the derivative [0;-4], which fixes the spring's factor of 4 that other
// tests rely on.
TEST_F(Clients, RequestsOverTcp) {
  const int port = startServer(fixture("mass_spring"));
  // startServer gives -1 when no port was printed; the runner's output so far then explains why.
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Tcp()
assert c.ask(46) == b"2"
assert c.ask(21) == b"[0.000000000000000000e+00]"
assert c.ask(56) == b"[1.000000000000000000e+00;0.000000000000000000e+00]", "the initial state"
assert c.ask(71, b"[1;0]") == b""
assert c.ask(81) == b"[0.000000000000000000e+00;-4.000000000000000000e+00]"
assert c.ask(186, b"[3]") == b"" and c.ask(21) == b"[0.000000e+00]"
assert c.ask(186, b"[7.5]") == b"" and c.ask(21) == b"[0.00000000e+00]"
assert c.ask(186, b"[18]") == b""
for code in (0, 2, 187):
    assert c.ask(code).startswith(b"error: unknown request code %d: " % code), code
assert c.ask(96) == b"0" and c.ask(106) == b"[]"
assert c.ask(136) == b"[1]" and c.ask(156) == b"[1]"
assert c.ask(121) == b"" and c.ask(121) == b""
assert c.ask(131) == b""
assert c.closed(), "the server closes after the exit request"
)py");
  // Status 0 depends on request 131 at the end of the script: without the exit request the TCP
  // server ends the run with an error.
  const RunResult r = finishServer();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Unknown IPC message!!!"), std::string::npos) << r.output;
  // Runs after the runner has ended, so both files are complete. Two plot requests must give two
  // rows, and the codes 0, 2 and 187 three unknown entries in the log. The logged length of 27 is
  // the 24 characters of the number, two brackets and the final zero byte.
  python(jorvak_test::h5pyPrelude + R"py(
f = h5py.File("MassSpring.jvkh5", "r")
assert f["objects/Mass/data"].shape[0] == 2, "a row per plot request"
log = open("Integrator.plt", "rb").read()
assert log.count(b"  requestIdentifier: UNKNOWN IPC MESSAGE\n") == 3
assert b"interface2jorvak\n  requestIdentifier: _SI_setAsciiPrecision_asciiString_SI_\n  message: >>>[3]<<<\n" \
       b"jorvak2interface:\n  length of message: 1 chars.\n  message: >>>\0<<<\n\n\n" in log
assert b"  requestIdentifier: _SI_getTime_asciiString_SI_\n  message: >>> >>>NO-FURTHER-MESSAGE<<< <<<\n" \
       b"jorvak2interface:\n  length of message: 27 chars.\n" in log
)py");
}

// Checks that an input signal reaches the derivative (2.5 - 4 * 0.75 = -0.5) and then the framing.
// Two requests in one write must be split, and the pauses of 0.3 seconds make the pieces of a text
// and of a raw double arrive in separate receives, which must be joined again.
TEST_F(Clients, SignalsAndRequestsBackToBack) {
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Tcp()
c.ask(71, b"[0.75;0]")
assert c.ask(161, b"[2.5]") == b""
assert floats(c.ask(81)) == [0.0, 2.5 - 4 * 0.75], "the force in the next derivative"
assert floats(c.ask(141)) == [0.75], "the position"
# Two requests in one write, answered in order.
c.send(bytes([36]) + b"[0.5]" + bytes([21]))
assert c.reply() == b""
assert c.reply() == b"[5.000000000000000000e-01]"
# A payload that arrives in pieces is one request.
c.send(bytes([71]) + b"[0.2")
time.sleep(0.3)
c.send(b"5;1]")
assert c.reply() == b""
assert floats(c.ask(56)) == [0.25, 1.0]
c.send(bytes([41]) + struct.pack("d", 2.0)[:3])
time.sleep(0.3)
c.send(struct.pack("d", 2.0)[3:])
assert c.reply() == b"" and c.ask(26, raw=8) == struct.pack("d", 2.0)
assert c.ask(131) == b""
)py");
  EXPECT_EQ(finishServer().status, 0);
}

// The payload is longer than 200000 bytes, so it normally needs several receives, yet stays below
// the limit of 1048576. The values must come back exactly equal: repr writes text that reads back
// as the same double, and 18 digits after the point in the reply keep it too.
TEST_F(Clients, LargeInputTakenWhole) {
  const int port = startServer(fixture("wide_input"));
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Tcp()
assert c.ask(156) == b"[1;10000]"
values = [0.5] + [(-1) ** i * (i + 1) / 7 * 1e-5 for i in range(10000)]
payload = vec(values)
assert len(payload) > 200000, len(payload)
assert c.ask(161, payload) == b""
out = floats(c.ask(141))
assert out[1:] == values[1:], "the wide source back as an output"
assert floats(c.ask(81))[1] == 0.5 - 4, "and the force"
assert c.ask(131) == b""
)py");
  EXPECT_EQ(finishServer().status, 0);
}

// Explicit Euler from the client, against the runner's explicit Euler at the same step: every
// plot row and the final state are equal bit for bit.
struct Stepping {
  // Serves as the test's name and as the text printed for the parameter.
  const char *what;
  // Selects both the model variant and the client class, which must agree.
  bool udp;
  // Python pasted into the script: setTime is a statement, derivative an expression. Both may use
  // the script's names c and t and the modules of the prelude.
  std::string setTime, derivative; // the client's code
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const Stepping &s, std::ostream *os) { *os << s.what; }

class SteppingClients : public Clients, public ::testing::WithParamInterface<Stepping> {};

// Text with 18 digits after the point and raw doubles both carry a double without loss, so each
// transport can be held to bitwise equality.
const Stepping steppings[] = {
  {"TcpText", false, "c.ask(36, vec([t]))", "floats(c.ask(81))"},
  {"TcpRaw", false, "c.ask(41, struct.pack('d', t))", "struct.unpack('2d', c.ask(86, raw=16))"},
  {"Udp", true, "c.ask(36, vec([t]))", "floats(c.ask(81))"},
};

// Runs the model twice, first with the runner's own integrator and then with the steps computed by
// the client, and compares the plot files and the final states. The two runs need separate
// directories because they write files of the same names.
TEST_P(SteppingClients, EqualToTheRunnersExplicitEuler) {
  const Stepping &s = GetParam();
  ASSERT_EQ(mkdir("euler", 0755), 0);
  {
    // The same model under the runner's explicit Euler.
    std::string text = jorvak_test::readFile(fixture("mass_spring"));
    // The two positions bound the integrator element that is cut out, from the indentation of its
    // opening tag to the line of its closing tag.
    const auto from = text.find("  <InterfaceIntegrator "), to = text.find("</InterfaceIntegrator>\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // 10 is the length of xmlns:jv=" so uri points at the first character of the namespace, which
    // runs to the next quote.
    const auto uri = text.find("xmlns:jv=\"", from) + 10;
    const std::string kernel = text.substr(uri, text.find('"', uri) - uri);
    // 23 is the length of the closing tag with its newline, so the whole element is replaced. The
    // new element declares the kernel namespace as its default, which its children need to be
    // found under the right name.
    text.replace(from, to + 23 - from,
                 "  <ExplicitEulerIntegrator xmlns=\"" + kernel +
                   "\">\n    <startTime>0</startTime>\n    <endTime>1</endTime>\n    <plotStepSize>1e-3</plotStepSize>\n"
                   "    <stepSize>1e-3</stepSize>\n  </ExplicitEulerIntegrator>\n");
    writeFile("euler/model.jorvak.xml", text);
  }
  ASSERT_EQ(chdir("euler"), 0);
  const RunResult euler = jorvak_test::run(RUNNER_PROGRAM, {"--savefinalstatevector", "model.jorvak.xml"});
  // The way back comes before the check of the run's status, so a failed run does not leave the
  // test in the subdirectory.
  ASSERT_EQ(chdir(".."), 0);
  ASSERT_EQ(euler.status, 0) << euler.output;

  if (s.udp) udpVariant("mass_spring", "model.jorvak.xml");
  else writeFile("model.jorvak.xml", jorvak_test::readFile(fixture("mass_spring")));
  const int port = startServer("model.jorvak.xml", {"--savefinalstatevector"});
  ASSERT_GT(port, 0) << runner->pending();
  // The first setTime lands in the loop behind the four blanks that end the raw string, the second
  // at the start of a line after the loop. Time is k * dt and not a running sum, which would
  // gather rounding errors and spoil the bitwise comparison. With dt 1e-3 the loop plots 1000
  // times, and the final plot makes 1001 rows.
  client(port, std::string(s.udp ? "c = Udp()\n" : "c = Tcp()\n") + R"py(
z = floats(c.ask(56))
# As the runner's explicit Euler: t = t0 + k·dt, steps while more than rounding is left.
t, dt, k = 0.0, 1e-3, 0
while 1.0 - t > 8 * sys.float_info.epsilon * max(abs(t), 1.0):
    )py" + s.setTime + R"py(
    c.ask(71, vec(z))
    c.ask(121)
    zd = )py" + s.derivative + R"py(
    z = [z[i] + dt * zd[i] for i in range(2)]
    k += 1
    t = 0.0 + k * dt
# The runner's last row is the state at the end time after the last step.
)py" + s.setTime + R"py(
c.ask(71, vec(z))
c.ask(121)
c.ask(131)
)py");
  const RunResult served = finishServer();
  ASSERT_EQ(served.status, 0) << served.output;
  // Collects every dataset whose path ends in /data. The names are compared first, so a series
  // that one file lacks fails the test instead of being passed over. The last condition rules out
  // that both runs merely kept the initial position 1.0.
  python(jorvak_test::h5pyPrelude + R"py(
a, b = h5py.File("MassSpring.jvkh5", "r"), h5py.File("euler/MassSpring.jvkh5", "r")
def series(f):
    found = {}
    f.visititems(lambda n, o: found.__setitem__(n, o[:]) if isinstance(o, h5py.Dataset) and n.endswith("/data") else None)
    return found
sa, sb = series(a), series(b)
assert sorted(sa) == sorted(sb), (sorted(sa), sorted(sb))
assert sa["objects/Mass/data"].shape[0] > 990, sa["objects/Mass/data"].shape
for n in sa:
    assert sa[n].shape == sb[n].shape and np.array_equal(sa[n], sb[n]), n
za = [float(x) for x in open("statevector.asc").read().split()]
zb = [float(x) for x in open("euler/statevector.asc").read().split()]
assert za == zb and za[0] != 1.0, (za, zb)
)py");
}

// The name becomes the last part of the test's name, as in TcpText, so it must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Transports, SteppingClients, ::testing::ValuesIn(steppings),
                         [](const ::testing::TestParamInfo<Stepping> &info) { return std::string(info.param.what); });

// A client that leaves before its exit request did not finish the run: it ends with an error
// that says so, its rows and log complete.
TEST_F(Clients, ClientClosingMidRunEndsTheRunWithItsFilesComplete) {
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  // The reply to the last request is left unread. Whether the server fails while writing it or
  // sees the end of the connection afterwards, it leaves its loop and reports the same error.
  client(port, R"py(
c = Tcp()
for i in range(5):
    c.ask(36, vec([i * 0.1]))
    c.ask(121)
c.send(bytes([46]))   # not waited for
c.s.close()
)py");
  const RunResult r = finishServer();
  EXPECT_NE(r.status, 0) << r.output;
  // The client's port differs from run to run, so the message is checked in two parts around it.
  EXPECT_NE(r.output.find("(InterfaceIntegrator::integrate): the client 127.0.0.1:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" closed the connection before it asked the run to end (_SI_exitRequest_SI_): the run did not "
                          "finish"),
            std::string::npos)
    << r.output;
  // The five rows must carry exactly the times the client set, and the log must end with a
  // finished entry and not in the middle of one.
  python(jorvak_test::h5pyPrelude + R"py(
f = h5py.File("MassSpring.jvkh5", "r")
d = f["objects/Mass/data"]
assert d.shape[0] == 5 and list(d[:, 0]) == [i * 0.1 for i in range(5)], d[:, 0]
assert open("Integrator.plt", "rb").read().endswith(b"<<<\n\n\n")
)py");
}

// Each refused request is answered with its error, and the next one is served.
TEST_F(Clients, BadInputOverTcp) {
  // Request 46 after each bad one shows that the framing is in step again. "[1;abc" has no closing
  // bracket and is answered because "b" cannot stand in a vector. The long payload has 1200003
  // bytes, more than the buffer, and is dropped up to its bracket. Last, a raw time with 4 of its
  // 8 bytes is held back until the client shuts down its sending side, then refused with a reply
  // that still arrives.
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Tcp()
bad = [
    (36, b"[1;2]", b"error: wrong size of given double t!"),
    (71, b"[1;2;3]", b"error: wrong size of given vector z!"),
    (161, b"[1;2]", b"error: wrong size of given input vector!"),
    (71, b"[1;abc", b"error: The stream does not contain a valid scalar, vector or matrix expression."),
    (186, b"[nan]", b"error: wrong value of the precision"),
    (186, b"[31]", b"error: wrong value of the precision"),
    (161, b"[" + b"1;" * 600000 + b"1]", b"error: request longer than 1048576 bytes, discarded up to its closing ']'"),
]
for code, payload, error in bad:
    r = c.ask(code, payload)
    assert r.startswith(error), (code, r[:100])
    assert c.ask(46) == b"2", code
assert floats(c.ask(56)) == [1.0, 0.0], "nothing changed"
# A raw time of 4 bytes: the server waits for the rest, and takes what came when the client stops sending.
c.send(bytes([41]) + b"1234")
c.s.shutdown(socket.SHUT_WR)
assert c.reply() == b"error: wrong size of given double t! (8 bytes expected, 4 given)"
assert c.closed()
)py");
  // The client stopped sending before its exit request: the run did not finish.
  const RunResult r = finishServer();
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("before it asked the run to end"), std::string::npos) << r.output;
  // The refusals must show in the runner's own output too, not just in the replies.
  for (const char *text : {"==== wrong size of given vector z! ===", "  zSize: 2", "Warn: error: wrong size of given double t!"})
    EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
}

TEST_F(Clients, UdpServesItsFirstSenderOnly) {
  udpVariant("wide_input", "model.jorvak.xml");
  const int port = startServer("model.jorvak.xml");
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Udp()
assert c.ask(46) == b"2"
other = Udp()
other.s.settimeout(0.5)
try:
    other.ask(46)
    assert False, "a second sender was answered"
except socket.timeout:
    pass
stranger = Udp(("127.0.0.2", 0))
stranger.s.settimeout(0.5)
try:
    stranger.ask(46)
    assert False, "a peer not allowed was answered"
except socket.timeout:
    pass
r = c.ask(141)
assert r.startswith(b"error: a reply of ") and r.endswith(b": use the TCP server for replies this long"), r
assert c.ask(41, b"1234") == b"error: wrong size of given double t! (8 bytes expected, 4 given)"
c.s.sendto(b"", ("127.0.0.1", port))
r = c.s.recvfrom(256)[0]
assert r.startswith(b"error: unknown request code 0: ") and r.endswith(b"\0"), r
assert c.ask(131) == b""
)py");
  const RunResult r = finishServer();
  EXPECT_EQ(r.status, 0) << r.output;
  // One warning for the sender with the wrong port, one for the address that is not allowed.
  EXPECT_NE(r.output.find("dropped a datagram of 127.0.0.1:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("dropped a datagram of 127.0.0.2:"), std::string::npos) << r.output;
}

TEST_F(Clients, TcpServesOneAllowedClient) {
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.2", 0), timeout=20)
s.sendall(bytes([46]))
try:
    assert s.recv(16) == b"", "no reply"
except ConnectionResetError:
    pass
c = Tcp()
assert c.ask(46) == b"2"
# A second client is told at once that the interface is busy, and closed; the first is served on.
d = Tcp()
busy = d.reply()
assert busy.startswith(b"error: the interface is busy: it serves the client 127.0.0.1:"), busy
assert d.closed()
assert c.ask(46) == b"2"
assert c.ask(131) == b""
)py");
  const RunResult r = finishServer();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("refused the connection of 127.0.0.2:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("turned away the client 127.0.0.1:"), std::string::npos) << r.output;
}

TEST_F(Clients, MissingSignalAndUnwritableLogLeaveTheServingWorking) {
  // The output now refers to a signal that does not exist, so request 136 must list no outputs.
  variant("mass_spring", "model.jorvak.xml", {{"/Signal[Position]", "/Signal[Nowhere]"}});
  // A directory of this name cannot be opened for writing as a file, which makes the log fail
  // whatever rights the user has.
  ASSERT_EQ(mkdir("Integrator.plt", 0755), 0);
  const int port = startServer("model.jorvak.xml");
  ASSERT_GT(port, 0) << runner->pending();
  client(port, R"py(
c = Tcp()
assert c.ask(136) == b"[]" and c.ask(46) == b"2"
assert c.ask(131) == b""
)py");
  const RunResult r = finishServer();
  // Both problems are reported, but neither may change the status of a run that the client ended
  // properly.
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Could not find Signal >>Nowhere<<"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("cannot write the communication log Integrator.plt"), std::string::npos) << r.output;
}

// No client ever connects, so the signal meets the server while it waits for its first connection.
TEST_F(Clients, UserInterruptWhileWaitingEndsTheRun) {
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  const auto start = std::chrono::steady_clock::now();
  runner->signal(SIGTERM);
  const RunResult r = finishServer();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The waits last at most 200 ms each, so the signal must be noticed well within a second.
  EXPECT_LT(seconds, 1.0);
  // The process must end by its own exit, with an error status, and not be killed by the signal.
  EXPECT_TRUE(r.exited()) << r.output;
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("serving ended by the user's exit request"), std::string::npos) << r.output;
  // The log was opened but holds no entry, as no request came.
  python(jorvak_test::h5pyPrelude + R"py(
import os
# Ended before its first row: no plot file replaces the last run's (there was none).
assert not os.path.exists("MassSpring.jvkh5"), os.listdir(".")
assert open("Integrator.plt", "rb").read() == b""
)py");
}

TEST_F(Clients, UserInterruptWhileAClientIsConnectedEndsTheRunWithItsRows) {
  const int port = startServer(fixture("mass_spring"));
  ASSERT_GT(port, 0) << runner->pending();
  // The client plots three rows and stays connected without a request while the user stops the run.
  writeFile("client.py", clientPrelude + R"py(
c = Tcp()
for i in range(3):
    c.ask(121)
print("plotted", flush=True)
assert c.closed(), "the server closes when the run ends"
)py");
  // The client runs as a child process here, since client() would block until the script ends and
  // the signal has to come while the client is connected.
  ChildProcess client("/usr/bin/python3", {"client.py", std::to_string(port)});
  // Each plot request was answered before this word is printed, so the three rows exist when the
  // signal is sent.
  ASSERT_NE(client.waitFor("plotted", 20000), "") << client.pending();
  const auto start = std::chrono::steady_clock::now();
  runner->signal(SIGTERM);
  const RunResult r = finishServer();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), std::string::npos) << r.output;
  // The script ends well only if it sees the connection closed, so this also checks that the
  // server closes its socket on this way out.
  EXPECT_EQ(client.finish().status, 0);
  // The rows plotted before the interrupt must be in the file, each with its entry in the log.
  python(jorvak_test::h5pyPrelude + R"py(
f = h5py.File("MassSpring.jvkh5", "r")
assert f["objects/Mass/data"].shape[0] == 3
assert open("Integrator.plt", "rb").read().count(b"_SI_plot_SI_") == 3
)py");
}

TEST_F(Clients, PortInUseEndsTheRunWithTheSocketError) {
  // This socket takes a free port and keeps it, so the runner's bind must fail on it.
  const int busy = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(busy, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  socklen_t len = sizeof a;
  // The port was left at 0 for the system to choose; this call writes the chosen one into the
  // address, in network byte order, hence ntohs below.
  ASSERT_EQ(getsockname(busy, reinterpret_cast<sockaddr *>(&a), &len), 0);
  variant("mass_spring", "model.jorvak.xml", {{"<port>0</port>", "<port>" + std::to_string(ntohs(a.sin_port)) + "</port>"}});
  const RunResult r = jorvak_test::run(RUNNER_PROGRAM, {"model.jorvak.xml"});
  // Closed before the expectations; the runner has already ended, so the port is no longer needed.
  close(busy);
  EXPECT_NE(r.status, 0) << r.output;
  // The word "bind" is the step that start names when it reports a socket error.
  EXPECT_NE(r.output.find("(InterfaceIntegrator::integrate): bind: Address already in use"), std::string::npos)
    << r.output;
  EXPECT_NE(r.output.find("model.jorvak.xml:"), std::string::npos) << "located at the integrator: " << r.output;
}

// Settings refused before serving, each located in the model.
struct SettingVariant {
  // Also picks the special case in the test body, so the name UnknownServer must stay the same in
  // both places.
  const char *what;
  // The text to find must match the fixture character by character, including line breaks and
  // indentation; message is a part of the expected error.
  std::string from, to, message;
};

// The entry with the open listen address replaces both elements by one and so removes the allowed
// peer as well; with the peer left in, the address would be accepted. The port 70000 lies above
// the limit of 65535, and "127.1.1" has three parts where the dotted form needs four.
const SettingVariant settingVariants[] = {
  {"UnknownServer", "<JorvakTcpServer>\n        <port>0</port>", "<JorvakPipeServer>\n        <port>0</port>",
   "JorvakPipeServer"},
  {"PortBeyond16Bits", "<port>0</port>", "<port>70000</port>", "port must lie in [0, 65535], not 70000"},
  {"OpenListenAddressWithoutPeer", "<listenAddress>\"127.0.0.1\"</listenAddress>\n        <allowedPeer>\"127.0.0.1\"</allowedPeer>",
   "<listenAddress>\"0.0.0.0\"</listenAddress>",
   "listenAddress 0.0.0.0 lies off the loopback network: name the clients that may drive the model, at least one allowedPeer"},
  {"ListenAddressNoAddress", "\"127.0.0.1\"</listenAddress>", "\"127.1.1\"</listenAddress>",
   "listenAddress must be an IPv4 address in dotted form such as 127.0.0.1, not '127.1.1'"},
};

void PrintTo(const SettingVariant &v, std::ostream *os) { *os << v.what; }

class SettingClients : public Clients, public ::testing::WithParamInterface<SettingVariant> {};

TEST_P(SettingClients, RefusedAtTheElement) {
  const SettingVariant &v = GetParam();
  // Here the closing tag must change along with the opening one. Otherwise the document would not
  // be well formed, and the parser would refuse it before the server's name is looked at.
  if (std::string(v.what) == "UnknownServer") {
    variant("mass_spring", "model.jorvak.xml", {{v.from, v.to}, {"</JorvakTcpServer>", "</JorvakPipeServer>"}});
  } else {
    variant("mass_spring", "model.jorvak.xml", {{v.from, v.to}});
  }
  // The runner is expected to end by itself, so it is run to its end instead of being started with
  // startServer, which waits for a port.
  const RunResult r = jorvak_test::run(RUNNER_PROGRAM, {"model.jorvak.xml"});
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(v.message), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("model.jorvak.xml:"), std::string::npos) << r.output;
  // The setting must be refused before the server listens, so no port may have been printed.
  EXPECT_EQ(r.output.find("listening on"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Models, SettingClients, ::testing::ValuesIn(settingVariants),
                         [](const ::testing::TestParamInfo<SettingVariant> &info) { return std::string(info.param.what); });

} // namespace
