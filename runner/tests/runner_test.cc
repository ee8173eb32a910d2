// The runner program as a child process, run in a fresh directory of its own.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "runner/tests/test_module_files.h"
#include "testsupport/block_mutex_word.h"
#include "testsupport/chain_model.h"
#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"

using namespace std;
using jorvak_test::ChildProcess;
using jorvak_test::RunResult;

namespace {

string model(const string &name) { return string(RUNNER_MODEL_DIR) + "/" + name + ".jorvak.xml"; }

string variant(const string &name, const vector<pair<string, string>> &replacements) {
  return jorvak_test::writeVariant(model(name), replacements);
}

bool exists(const string &file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0;
}

struct timespec mtime(const string &file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0)
    throw runtime_error("no file " + file);
  return st.st_mtim;
}

bool notBefore(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Whether a run's new file `file` (empty until its first row) holds its first row within
// `timeoutMs`: a run interrupted from then on has its rows.
bool publishedWithin(const string &file, int timeoutMs) {
  const auto end = chrono::steady_clock::now() + chrono::milliseconds(timeoutMs);
  while (jorvak_test::fileSize(file) <= 0) {
    if (chrono::steady_clock::now() > end)
      return false;
    this_thread::sleep_for(chrono::milliseconds(10));
  }
  return true;
}

// Whether the series `series` of the plot file `file` holds at least `rows` rows within
// `timeoutMs`, as a reader sees them (it asks the writer to flush, as a viewer does).
bool rowsWithin(const string &file, const string &series, size_t rows, int timeoutMs) {
  const auto end = chrono::steady_clock::now() + chrono::milliseconds(timeoutMs);
  H5::File reader(file, H5::File::read);
  auto *data = reader.openChildObject<H5::VectorSerie<double>>(series);
  for (;;) {
    reader.refresh();
    if (data->getRows() >= rows)
      return true;
    if (chrono::steady_clock::now() > end)
      return false;
    reader.requestFlush();
    this_thread::sleep_for(chrono::milliseconds(10));
  }
}

// Whether the child `pid` has ended (it is not reaped here).
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

class Runner : public jorvak_test::RunDirectoryTest {
 protected:
  Runner() : RunDirectoryTest("jorvak-runner-") {}

  static RunResult runner(const vector<string> &args, const jorvak_test::Environment &env = {},
                          ChildProcess::Errors errors = ChildProcess::Errors::merge) {
    return jorvak_test::run(RUNNER_PROGRAM, args, env, errors);
  }
};

TEST_F(Runner, FallingBody) {
  RunResult r = runner({model("falling_body")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Info: Integration CPU times: "), string::npos) << r.output;
  python(R"py(
import h5py, numpy as np
f = h5py.File("FallingBody.jvkh5", "r")
d = f["/objects/Body0/data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
t = d[:, labels.index("time")]
y = d[:, labels.index("generalized position (0)")]
assert d.shape[0] == 101, d.shape
assert np.max(np.abs(t - np.linspace(0, 1, 101))) < 1e-12, t
err = np.max(np.abs(y - (t - 4.905 * t**2)))
assert err < 1e-9, err
)py");
}

// A rod released horizontally reaches the other horizontal position after half a period,
// from the complete elliptic integral of the first kind.
TEST_F(Runner, Pendulum) {
  RunResult r = runner({model("pendulum")});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np
from scipy.special import ellipk
T = 4 * ellipk(0.5) / np.sqrt(3 * 9.81 / 2)
assert abs(T - 1.9333348544) < 1e-9, T
d = h5py.File("Pendulum.jvkh5", "r")["/objects/Rod/data"]
labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
t, phi, om = d[-1, 0], d[-1, labels.index("generalized position (0)")], d[-1, labels.index("generalized velocity (0)")]
assert d.shape[0] == 101 and abs(t - 0.9666674272) < 1e-12, (d.shape, t)
assert abs(phi + np.pi) < 1e-6 and abs(om) < 1e-6, (phi + np.pi, om)
)py");
}

// A mass on a spring-damper along x (m 2, c 200, d 4, unloaded length 1, released at rest
// from 1.1): the positions at 0.5, 1 and 2 s against the damped oscillation, and the spring's
// deflection column equal to x - 1.
TEST_F(Runner, MassSpringDamper) {
  RunResult r = runner({model("mass_spring_damper")});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np
f = h5py.File("MassSpringDamper.jvkh5", "r")
def column(path, label):
    d = f[path]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, 0], d[:, labels.index(label)]
t, x = column("/objects/Mass/data", "generalized position (0)")
m, c, d, xe, x0 = 2.0, 200.0, 4.0, 1.0, 1.1
w0, zeta = np.sqrt(c / m), d / (2 * np.sqrt(c * m))
wd, s0 = w0 * np.sqrt(1 - zeta**2), zeta * w0
oscillation = lambda t: xe + (x0 - xe) * np.exp(-s0 * t) * (np.cos(wd * t) + s0 / wd * np.sin(wd * t))
for time, expected in [(time, oscillation(time)) for time in (0.5, 1, 2)]:
    i = int(np.argmin(np.abs(t - time)))
    assert abs(t[i] - time) < 1e-12 and abs(x[i] - expected) < 1e-7, (time, x[i], expected)
ts, s = column("/links/Spring/data", "deflection")
assert np.array_equal(ts, t) and np.max(np.abs(s - (x - 1))) < 1e-12
)py");
}

// Two rods, the second turning about the tip of the first: both angles against SciPy's
// solution of the equations of motion derived from the Lagrangian, and the energy.
TEST_F(Runner, DoublePendulum) {
  RunResult r = runner({model("double_pendulum")});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np, sympy as sp
from scipy.integrate import solve_ivp
g, m, l, I = 9.81, 1.0, 1.0, 1.0 / 12
a, b, ad, bd = sp.symbols("a b ad bd")
e = lambda x: sp.Matrix([sp.cos(x), sp.sin(x)])
c1, c2 = l / 2 * e(a), l * e(a) + l / 2 * e(a + b)
q, qd = sp.Matrix([a, b]), sp.Matrix([ad, bd])
v1, v2 = c1.jacobian(q) * qd, c2.jacobian(q) * qd
T = m / 2 * (v1.dot(v1) + v2.dot(v2)) + I / 2 * (ad**2 + (ad + bd)**2)
V = m * g * (c1[1] + c2[1])
M = sp.hessian(T, qd)
L = T - V
rhs = sp.Matrix([sp.diff(L, x) for x in q]) - (sp.Matrix([sp.diff(L, x) for x in qd]).jacobian(q) * qd)
Mf, rf = sp.lambdify((a, b, ad, bd), M), sp.lambdify((a, b, ad, bd), rhs)
E = sp.lambdify((a, b, ad, bd), T + V)
def f(t, y):
    acc = np.linalg.solve(np.array(Mf(*y), float), np.array(rf(*y), float).ravel())
    return [y[2], y[3], acc[0], acc[1]]
f1 = h5py.File("DoublePendulum.jvkh5", "r")
def col(body, name):
    d = f1["/objects/" + body + "/data"]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, labels.index(name)]
t = col("Rod1", "time")
assert len(t) == 201 and abs(t[-1] - 2) < 1e-12, (len(t), t[-1])
p1, p2 = col("Rod1", "generalized position (0)"), col("Rod2", "generalized position (0)")
w1, w2 = col("Rod1", "generalized velocity (0)"), col("Rod2", "generalized velocity (0)")
ref = solve_ivp(f, (0, 2), [0, 0, 0, 0], method="DOP853", rtol=1e-12, atol=1e-12, t_eval=t)
err = max(np.max(np.abs(p1 - ref.y[0])), np.max(np.abs(p2 - ref.y[1])))
assert err < 1e-6, err
energy = np.array([E(*s) for s in zip(p1, p2, w1, w2)])
assert np.max(np.abs(energy - energy[0])) < 1e-8, np.max(np.abs(energy - energy[0]))
)py");
}

// A ball dropped onto a plane with Newton's impact law (restitution 0.5): the apexes of the
// first two bounces, then at rest on the plane from 1.3546 s on, the contact's normal force
// carrying the weight m·g.
TEST_F(Runner, BouncingBall) {
  RunResult r = runner({model("bouncing_ball")});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np
f = h5py.File("BouncingBall.jvkh5", "r")
def column(path, label):
    d = f[path]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, 0], d[:, labels.index(label)]
t, y = column("/objects/Ball/data", "generalized position (0)")
_, v = column("/objects/Ball/data", "generalized velocity (0)")
T = np.sqrt(2 / 9.81)
for a, b, apex in [(T, 2 * T, 0.25), (2 * T, 2.5 * T, 0.0625)]:
    i = np.argmax(t > a + 1e-3)
    assert abs(y[i] + v[i] ** 2 / (2 * 9.81) - apex) < 1e-6, (a, y[i], v[i])
tl, la = column("/links/Impact/Impact_0/data", "generalized force (0)")
rest = t > 1.3546
assert np.array_equal(tl, t) and rest.sum() > 100
assert np.max(np.abs(y[rest])) < 1e-7 and np.max(np.abs(v[rest])) < 1e-7
assert np.max(np.abs(la[rest] - 9.81)) < 1e-8, np.max(np.abs(la[rest] - 9.81))
)py");
}

// Events a few milliseconds apart late in time are no loop of events at one time: a ball that
// bounces from 1 mm without losing energy (a bounce every 28.6 ms) runs 40 s from t = 1e7,
// where the round-off of t is 1.9e-9 s, to its end time; its height stays near the start's
// (the round-off of the steps' times costs it a few per cent over 1400 bounces).
TEST_F(Runner, BouncesMillisecondsApartRunAtALateStartTime) {
  const string late = variant("bouncing_ball", {{"<restitutionCoefficient>0.5<", "<restitutionCoefficient>1<"},
                                                {"<generalizedInitialPosition>[1]<", "<generalizedInitialPosition>[1e-3]<"},
                                                {"<startTime>0<", "<startTime>1e7<"},
                                                {"<endTime>1.5<", "<endTime>10000040<"},
                                                {"<plotStepSize>0.001<", "<plotStepSize>0.1<"}});
  RunResult r = runner({late});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("The system shifted"), string::npos) << r.output;
  // An impact every 28.6 ms (a little less often as the height grows).
  EXPECT_NEAR(static_cast<double>(jorvak_test::occurrences(r.output, "System shift at t = ")), 1400, 20);
  python(R"py(
import h5py
d = h5py.File("BouncingBall.jvkh5", "r")["/objects/Ball/data"]
assert d.shape[0] == 401 and d[-1, 0] == 10000040, (d.shape, d[-1, 0])
assert abs(d[:, 1].max() - 1e-3) < 5e-5 and d[:, 1].min() >= -1e-9, (d[:, 1].min(), d[:, 1].max())
)py");
}

TEST_F(Runner, StateFiles) {
  RunResult r = runner({"--savestatetable", model("falling_body"), "--savefinalstatevector"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(jorvak_test::readFile("statetable.asc"), "/Object[Body0] q 0\n/Object[Body0] u 0\n");
  python(R"py(
import re
lines = open("statevector.asc").read().split("\n")
assert lines[-1] == "" and len(lines) == 3, lines
assert all(re.fullmatch(r"-\d\.\d{16}e[+-]\d\d", x) for x in lines[:2]), lines
y, v = map(float, lines[:2])
assert abs(y + 3.905) < 1e-9 and abs(v + 8.81) < 1e-9, (y, v)
)py");
}

// A state file that cannot be written is an error naming the file, not silence.
TEST_F(Runner, UnwritableStateFiles) {
  for (const char *file : {"statetable.asc", "statevector.asc"}) {
    ASSERT_EQ(mkdir(file, 0755), 0);
    RunResult r = runner({"--savestatetable", "--savefinalstatevector", "--donotintegrate", model("falling_body")});
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_NE(r.output.find(string("'") + file + "'"), string::npos) << r.output;
    ASSERT_EQ(rmdir(file), 0);
  }
}

TEST_F(Runner, StopAfterFirstStep) {
  // The state table is written at the start of main, after the visualisation file pair:
  // their modification times after it show that they were touched.
  RunResult r = runner({"--savestatetable", "--stopafterfirststep", model("falling_body")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("Integration CPU times"), string::npos) << r.output;
  EXPECT_TRUE(notBefore(mtime("FallingBody.glmrx"), mtime("statetable.asc")));
  EXPECT_TRUE(notBefore(mtime("FallingBody.glmrh5"), mtime("statetable.asc")));
  python(R"py(
import h5py
d = h5py.File("FallingBody.jvkh5", "r")["/objects/Body0/data"]
assert d.shape[0] == 1 and list(d[0]) == [0, 0, 1], d[:]
)py");
  // With the system's visualisation off nothing is touched (and no pair is written).
  string noGlimra = variant("falling_body", {{"<frames/>", "<plotFeature value=\"jv:glimra\">0</plotFeature><frames/>"}});
  for (const char *f : {"FallingBody.glmrx", "FallingBody.glmrh5"})
    ASSERT_EQ(unlink(f), 0);
  r = runner({"--stopafterfirststep", noGlimra});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_FALSE(exists("FallingBody.glmrx"));
}

TEST_F(Runner, DoNotIntegrate) {
  for (const vector<string> &args : {vector<string>{"--donotintegrate"}, {"--donotintegrate", "--stopafterfirststep"}}) {
    vector<string> all(args);
    all.insert(all.end(), {"--savefinalstatevector", model("falling_body")});
    RunResult r = runner(all);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Integration CPU times"), string::npos) << r.output;
    EXPECT_FALSE(exists("FallingBody.glmrh5"));
    EXPECT_EQ(jorvak_test::run("xmllint", {"--noout", "FallingBody.glmrx"}).status, 0);
    // The initial state: height 0, thrown upwards at 1 m/s.
    EXPECT_EQ(jorvak_test::readFile("statevector.asc"), "0.0000000000000000e+00\n1.0000000000000000e+00\n");
    python(R"py(
import h5py
f = h5py.File("FallingBody.jvkh5", "r")
d = f["/objects/Body0"]
assert "data" not in d or d["data"].shape[0] == 0, list(d.keys())
)py");
    ASSERT_EQ(unlink("FallingBody.glmrx"), 0);
  }
}

// Every error: status 1, the message on standard error.
TEST_F(Runner, Errors) {
  jorvak_test::writeFile("malformed.xml", "<?xml version=\"1.0\"?>\n<a>\n<b></a>\n");
  struct Case {
    const char *what;
    vector<string> args;
    string message;
  };
  const string xmlURI = "http://www.jorvak.org/JorvakXML";
  const string wrongRoot = variant("falling_body", {{"<JorvakProject", "<JorvakProjekt"}, {"</JorvakProject>", "</JorvakProjekt>"}});
  const string embedRoot = variant("falling_body", {{"<JorvakProject", "<pv:Embed xmlns:pv=\"http://www.jorvak.org/Plexary\"><JorvakProject"},
                                                    {"</JorvakProject>", "</JorvakProject></pv:Embed>"}});
  const string runHint = " Hint: use jorvakxml, or plexarypp and then jorvakflatxml, for a project with parameters or Embeds.";
  const string doctype = variant("falling_body", {{"?>", "?>\n<!DOCTYPE JorvakProject [<!ENTITY e \"x\">]>"}});
  const string octave = variant("falling_body", {{">xmlflat<", ">octave<"}});
  vector<Case> cases{
    {"wrong root", {wrongRoot}, wrongRoot + ":4: The oot element of a Jorvak file must be {" + xmlURI + "}JorvakProject." + runHint},
    // A project that still needs the preprocessor: the hint names the programs that run it.
    {"Embed root", {embedRoot}, embedRoot + ":4: The oot element of a Jorvak file must be {" + xmlURI + "}JorvakProject." + runHint},
    {"DOCTYPE", {doctype}, doctype + ":2: Fatal error: A document type declaration (DOCTYPE) is not accepted"},
    {"misspelt optional setting", {variant("falling_body", {{"relativeToleranceScalar", "relativeToleranceScalr"}, {"relativeToleranceScalar", "relativeToleranceScalr"}})},
     "relativeToleranceScalr"},
    // At the evaluator element, with what to do instead.
    {"octave", {octave}, octave + ":5: The evaluator must be 'xmlflat'. This project is evaluated by 'octave': it needs the preprocessor"},
    {"module path last", {model("falling_body"), "--modulePath"}, "Invalid argument"},
    {"initial state of 3, first step", {"--stopafterfirststep", variant("falling_body", {{"</plotStepSize>", "</plotStepSize><initialState>[0;1;2]</initialState>"}})},
     "Size of z0 does not match, must be 2, but is 3"},
    {"initial state of 3, full run", {variant("falling_body", {{"</plotStepSize>", "</plotStepSize><initialState>[0;1;2]</initialState>"}})},
     "size of z0 does not match, must be 2, but is 3"},
    {"unknown element", {variant("falling_body", {{"DOPRI5Integrator", "DOPRI7Integrator"}, {"DOPRI5Integrator", "DOPRI7Integrator"}})},
     "DOPRI7Integrator"},
    {"missing file", {"no-such-model.xml"}, "no-such-model.xml"},
    {"malformed", {"malformed.xml"}, "malformed.xml:3"},
  };
  for (const Case &c : cases) {
    RunResult r = runner(c.args, {}, ChildProcess::Errors::merge);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), string::npos) << c.what << ": " << r.output;
  }
  // The messages go to standard error: standard output does not have them.
  RunResult r = runner({variant("falling_body", {{">xmlflat<", ">octave<"}})}, {}, ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.find("The evaluator must be"), string::npos) << r.output;
}

// The error that ends the program goes where the caller sent the error stream, framed as
// every other error; with the error type off it still reaches standard error.
TEST_F(Runner, FatalErrorThroughTheChosenErrorStream) {
  const string octave = variant("falling_body", {{">xmlflat<", ">octave<"}});
  const vector<string> framing{"--stdout", "info~<I>~</I>", "--stdout", "error~<E>~</E>"};
  struct Case {
    const char *what;
    vector<string> args;
    string message;
  };
  const vector<Case> cases{
    {"model error", {octave}, "The evaluator must be 'xmlflat'."},
    {"module path without value", {model("falling_body"), "--modulePath"}, "Invalid argument"},
  };
  for (const Case &c : cases) {
    vector<string> args = framing;
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = runner(args, {}, ChildProcess::Errors::inherit);
    EXPECT_EQ(r.status, 1) << c.what;
    const size_t start = r.output.find("<E>");
    ASSERT_NE(start, string::npos) << c.what << ": " << r.output;
    const size_t end = r.output.find("</E>", start);
    ASSERT_NE(end, string::npos) << c.what << ": " << r.output;
    EXPECT_NE(r.output.substr(start, end - start).find(c.message), string::npos) << c.what << ": " << r.output;
  }
  RunResult off = runner({"--stdout", "info~<I>~</I>", octave}, {}, ChildProcess::Errors::merge);
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.output.find("The evaluator must be 'xmlflat'."), string::npos) << off.output;
  EXPECT_EQ(off.output.find("<I>The evaluator"), string::npos) << off.output;
}

// Text of the model quoted in a message framed as HTML is text, the error's location a link.
TEST_F(Runner, HTMLFramedMessagesShowTheModelsTextAsWritten) {
  const string probe = variant("falling_body", {{"<mass>1</mass>", "<mass>&lt;img src=\"probe.png\"&gt;&lt;b&gt;BOLD&lt;script&gt;x</mass>"}});
  RunResult r = runner({"--stdout", "error~<span class=\"E\">~</span>", probe}, {{"PLEXARY_ERROROUTPUT", "HTMLXPATH"}},
                       ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.rfind("<span class=\"E\"><span class=\"PLEXARY_ERROROUTPUT\"><a href=\"", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("'&lt;img src=&quot;probe.png&quot;&gt;&lt;b&gt;BOLD&lt;script&gt;x'"), string::npos) << r.output;
  EXPECT_EQ(r.output.find("<img"), string::npos) << r.output;
  EXPECT_EQ(r.output.find("<script"), string::npos) << r.output;
}

// Models with which a run would not end, or would compute nonsense, are refused with a
// located message; "@F@" stands for the model file.
TEST_F(Runner, RefusedModels) {
  struct Case {
    const char *what;
    string model;
    vector<pair<string, string>> replacements;
    vector<string> messages;
    vector<string> options = {};
  };
  const string integrator = "<DOPRI5Integrator xmlns=\"http://www.jorvak.org/Jorvak\">";
  const vector<Case> cases{
    {"endTime inf", "falling_body", {{"<endTime>1<", "<endTime>inf<"}}, {"@F@:", "endTime must be finite, not inf"}},
    {"endTime nan", "falling_body", {{"<endTime>1<", "<endTime>nan<"}}, {"@F@:", "endTime must be finite, not nan"}},
    {"startTime -inf", "falling_body", {{"<startTime>0<", "<startTime>-inf<"}}, {"startTime must be finite, not -inf"}},
    {"endTime before startTime", "falling_body", {{"<endTime>1<", "<endTime>-1<"}},
     {"@F@:", "startTime (0) must not be greater than endTime (-1)"}},
    {"plot step for 10^12 rows", "falling_body", {{"<plotStepSize>0.01<", "<plotStepSize>1e-12<"}},
     {"@F@:", "plotStepSize 1e-12 gives 1000000000001 plot rows from 0 to 1, more than maximumPlotRows = 100000000"}},
    {"plot rows over a bound of its own", "falling_body",
     {{"<plotStepSize>0.01</plotStepSize>", "<plotStepSize>0.01</plotStepSize><maximumPlotRows>50</maximumPlotRows>"}},
     {"plotStepSize 0.01 gives 101 plot rows from 0 to 1, more than maximumPlotRows = 50"}},
    {"absolute tolerance 0", "falling_body", {{"<absoluteToleranceScalar>1e-12<", "<absoluteToleranceScalar>0<"}},
     {"@F@:43: absoluteToleranceScalar must be > 0, not 0"}},
    {"relative tolerance negative", "falling_body",
     {{"<relativeToleranceScalar>1e-12<", "<relativeToleranceScalar>-1e-6<"}},
     {"@F@:44: relativeToleranceScalar must be > 0, not -1e-06"}},
    {"tolerance vector with nan", "falling_body",
     {{"<absoluteToleranceScalar>1e-12</absoluteToleranceScalar>", "<absoluteTolerance>[1e-12;nan]</absoluteTolerance>"}},
     {"@F@:43: absoluteTolerance entry 2 must be finite and > 0, not nan"}},
    {"nan in the initial state", "falling_body", {{"<generalizedInitialVelocity>[1]<", "<generalizedInitialVelocity>[nan]<"}},
     {"@F@:11:", "the state is not finite at t = 0: z(1) = nan, entry u 0 of /Object[Body0]", "At Jorvak element /Object[Body0]"}},
    {"nan in gravity", "falling_body", {{"[0;-9.81;0]", "[0;nan;0]"}},
     {"@F@:29: accelerationOfGravity entry 2 must be finite, not nan"}},
    {"mass nan", "falling_body", {{"<mass>1<", "<mass>nan<"}},
     {"@F@:11:", "The mass must be finite, not nan: the mass matrix would not be positive definite.", "/Object[Body0]"}},
    {"mass inf", "falling_body", {{"<mass>1<", "<mass>inf<"}},
     {"@F@:11:", "The mass must be finite, not inf: the mass matrix would not be positive definite.", "/Object[Body0]"}},
    {"mass 0 of a body that translates", "falling_body", {{"<mass>1<", "<mass>0<"}},
     {"@F@:11:", "The mass must be > 0, not 0: a body with translational degrees of freedom needs one",
      "/Object[Body0]"}},
    {"no mass and no inertia on a turning rod", "pendulum",
     {{"<mass>1<", "<mass>0<"}, {"[0.001,0,0;0,0.08333333333333333,0;0,0,0.08333333333333333]", "[0,0,0;0,0,0;0,0,0]"}},
     {"@F@:", "mass matrix not positive definite at t = 0", "dpotrf exited with info=1", "/Object[Rod]"}},
    {"indefinite inertia with a positive diagonal", "falling_body",
     {{"[0.01,0,0;0,0.01,0;0,0,0.01]", "[1,2,0;2,1,0;0,0,1]"}},
     {"@F@:16: The inertia tensor must be positive semi-definite"}},
    {"restitution above 1", "bouncing_ball", {{"<restitutionCoefficient>0.5<", "<restitutionCoefficient>1.5<"}},
     {"@F@:52: restitutionCoefficient must lie in [0, 1], not 1.5"}},
    {"restitution below 0", "bouncing_ball", {{"<restitutionCoefficient>0.5<", "<restitutionCoefficient>-0.5<"}},
     {"restitutionCoefficient must lie in [0, 1], not -0.5"}},
    {"ball above the plane under explicit Euler", "bouncing_ball",
     {{"<DOPRI5Integrator", "<ExplicitEulerIntegrator"}, {"</DOPRI5Integrator>", "</ExplicitEulerIntegrator>"},
      {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", ""},
      {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", ""}},
     {"@F@:46:", "The ExplicitEulerIntegrator finds no events", "starts open, separating or slipping (1 of its 1",
      "with a code that finds events"}},
    {"ball above the plane under implicit Euler", "bouncing_ball",
     {{"<DOPRI5Integrator", "<ImplicitEulerIntegrator"}, {"</DOPRI5Integrator>", "</ImplicitEulerIntegrator>"},
      {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", ""},
      {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", ""}},
     {"@F@:46:", "The ImplicitEulerIntegrator finds no events"}},
    {"ball above the plane under the quasi-static integrator", "bouncing_ball",
     {{"<DOPRI5Integrator", "<QuasiStaticIntegrator"}, {"</DOPRI5Integrator>", "</QuasiStaticIntegrator>"},
      {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", ""},
      {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", ""}},
     {"@F@:46:", "The QuasiStaticIntegrator finds no events", "starts open, separating or slipping (1 of its 1"}},
    {"no DynamicSystemSolver", "falling_body",
     {{"<DynamicSystemSolver name=", "<DynamicSystemSolverX name="}, {"</DynamicSystemSolver>", "</DynamicSystemSolverX>"}},
     {"@F@:6: Error: no declaration found for element 'DynamicSystemSolverX'"}},
    {"no integrator", "falling_body", {{integrator, "<!--"}, {"</DOPRI5Integrator>", "-->"}},
     {"@F@:46: Error: missing elements in content model '(evaluator?,(DynamicSystemSolver|Embed),(Solver|Embed))'"}},
    {"integrator failure", "falling_body",
     {{"<relativeToleranceScalar>1e-12</relativeToleranceScalar>",
       "<relativeToleranceScalar>1e-12</relativeToleranceScalar><stepLimit>3</stepLimit>"}},
     {"Integrator DOPRI5 failed with idid = -2: too many steps: more than the step limit (stepLimit) are needed; the "
      "integration reached t = 0."}},
    {"module path that does not exist", "falling_body", {},
     {"The module path \"/nonexistent\" does not exist (given with --modulePath)."}, {"--modulePath", "/nonexistent"}},
  };
  for (const Case &c : cases) {
    const string file = variant(c.model, c.replacements);
    vector<string> args(c.options);
    args.push_back(file);
    RunResult r = runner(args);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
    for (string m : c.messages) {
      for (size_t p; (p = m.find("@F@")) != string::npos;)
        m.replace(p, 3, file);
      EXPECT_NE(r.output.find(m), string::npos) << c.what << ": " << m << "\n" << r.output;
    }
  }
}

// Errors name the line of the node at fault, not that of the element before it: an element
// the schema does not know at its own line, content that ends without a required element at
// the end tag where it ends, a value that is no number at its element.
TEST_F(Runner, LocatedErrorsNameTheLineOfTheNodeAtFault) {
  struct Case {
    const char *what;
    vector<pair<string, string>> replacements;
    string message;
  };
  const vector<Case> cases{
    {"unknown element", {{"<mass>1</mass>", "<mas>1</mas>"}}, "@F@:15: Error: no declaration found for element 'mas'"},
    {"missing required element",
     {{"<environments>", "<!--"}, {"</environments>", "-->"}},
     "@F@:38: Error: missing elements in content model"},
    {"wrong value", {{"<endTime>1<", "<endTime>abc<"}},
     "@F@:41: The text 'abc' of element {http://www.jorvak.org/Jorvak}endTime is not a double."},
  };
  for (const Case &c : cases) {
    const string file = variant("falling_body", c.replacements);
    RunResult r = runner({file});
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
    string m = c.message;
    m.replace(m.find("@F@"), 3, file);
    EXPECT_NE(r.output.find(m), string::npos) << c.what << ": " << m << "\n" << r.output;
  }
}

// Vectors and matrices written entry by entry (as the editor writes them, units included) run
// as their texts do, bit for bit; an entry that is no number is refused at its own line.
TEST_F(Runner, EntryFormsRunAsTheirTexts) {
  const vector<pair<string, string>> entryForms{
    {"<generalizedInitialVelocity>[1]</generalizedInitialVelocity>",
     "<generalizedInitialVelocity unit=\"mm/s\"><pv:xmlVector><pv:ele>1000</pv:ele></pv:xmlVector>"
     "</generalizedInitialVelocity>"},
    {"<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>",
     "<inertiaTensor><pv:xmlMatrix><pv:row><pv:ele>0.01</pv:ele><pv:ele>0</pv:ele><pv:ele>0</pv:ele></pv:row>"
     "<pv:row><pv:ele>0</pv:ele><pv:ele>0.01</pv:ele><pv:ele>0</pv:ele></pv:row>"
     "<pv:row><pv:ele>0</pv:ele><pv:ele>0</pv:ele><pv:ele>0.01</pv:ele></pv:row></pv:xmlMatrix></inertiaTensor>"},
    {"<plotStepSize>0.01</plotStepSize>",
     "<plotStepSize>0.01</plotStepSize>\n<initialState><pv:xmlVector><pv:ele>0</pv:ele>"
     "<pv:ele>1</pv:ele></pv:xmlVector></initialState>"},
  };
  RunResult r = runner({model("falling_body")});
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_EQ(rename("FallingBody.jvkh5", "text.jvkh5"), 0);
  r = runner({variant("falling_body", entryForms)});
  ASSERT_EQ(r.status, 0) << r.output;
  python(R"py(
import h5py, numpy as np
a, b = h5py.File("text.jvkh5", "r"), h5py.File("FallingBody.jvkh5", "r")
names = []
a.visititems(lambda name, node: names.append(name) if isinstance(node, h5py.Dataset) else None)
assert names
for name in names:
    assert np.array_equal(a[name][()], b[name][()]), name
)py");

  const string bad = variant("falling_body", {{"<generalizedInitialVelocity>[1]</generalizedInitialVelocity>",
                                               "<generalizedInitialVelocity><pv:xmlVector>\n<pv:ele>abc</pv:ele>"
                                               "</pv:xmlVector></generalizedInitialVelocity>"}});
  r = runner({"--donotintegrate", bad}, {{"PLEXARY_ERROROUTPUT", "GCCNONE"}});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(bad + ":15: "), string::npos) << r.output;
}

TEST_F(Runner, NoEvaluatorElementIsDeprecatedOnly) {
  RunResult r = runner({variant("falling_body", {{"<pv:evaluator>xmlflat</pv:evaluator>", ""}})});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("No {http://www.jorvak.org/Plexary}evaluator element defined."), string::npos) << r.output;
}

// A model too large for the memory the process may have (a long chain under an address-space
// limit, as shared machines set one) ends with what the run was doing and how much it held,
// status 1, not with "std::bad_alloc" (put at the element whose reading ran out, it did).
TEST_F(Runner, ARunOutOfMemorySaysWhatItWasDoingAndHowMuchItHeld) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
  jorvak_test::ChainModel chain;
  chain.links = 40000;  // some 900 MB: its document and its elements (the tree needs no mass matrix)
  chain.endTime = 1e-3;
  chain.plotStep = 0;
  jorvak_test::writeFile("chain.jorvak.xml", jorvak_test::chainModel(chain));
  const RunResult r = jorvak_test::run("/bin/sh", {"-c", string("ulimit -v 700000; exec ") + RUNNER_PROGRAM + " chain.jorvak.xml"});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Out of memory while "), string::npos) << r.output;
  EXPECT_NE(r.output.find(" GB when "), string::npos) << r.output;
  EXPECT_NE(r.output.find(" could not be had (the machine's memory"), string::npos) << r.output;
  EXPECT_EQ(r.output.find("std::bad_alloc"), string::npos) << r.output;
  if (getenv("JORVAK_SHOW_OUTPUT"))
    cout << r.output;
#endif
}

// SIGINT, SIGTERM and SIGHUP (a closed terminal) end a long run within a step: the user's
// request is reported, the integrator ends the run at its next step and says so, the status
// is not 0 and the plot file is readable up to its last row (h5py refuses a file still
// flagged open for write).
TEST_F(Runner, InterruptedRun) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // The last round's file goes, so that the new one is seen when it holds its first row.
    ::unlink("FallingBody.jvkh5");
    ChildProcess child(RUNNER_PROGRAM, {longRun});
    ASSERT_NE(child.waitFor("Done initializing stage 3/3", 20000), "");
    ASSERT_TRUE(publishedWithin("FallingBody.jvkh5", 20000));
    ASSERT_TRUE(rowsWithin("FallingBody.jvkh5", "objects/Body0/data", 2, 20000));
    child.signal(sig);
    RunResult r = child.finish();
    EXPECT_EQ(r.signal, 0) << sig;
    EXPECT_NE(r.status, 0) << sig;
    EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
    EXPECT_NE(r.output.find("The integration was interrupted by the user's request at t = "), string::npos) << r.output;
    EXPECT_EQ(r.output.find("Terminate NOW"), string::npos) << r.output;
    python(R"py(
import h5py, numpy as np
d = h5py.File("FallingBody.jvkh5", "r")["/objects/Body0/data"][:]
assert d.shape[0] > 1 and np.all(np.diff(d[:, 0]) > 0), d.shape
)py");
  }
}

// A signal while the run makes its files: SIGTERM is handled as during the run (the run ends
// by no signal, before its first row or at its start); SIGKILL leaves the last run's files, or
// new files if it came after they were published. Either way both data files open, and the next run writes them.
TEST_F(Runner, SignalsWhileTheFilesAreMadeLeaveWholeFiles) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  ASSERT_EQ(runner({model("falling_body")}).status, 0);
  for (int sig : {SIGTERM, SIGKILL}) {
    ChildProcess child(RUNNER_PROGRAM, {longRun});
    ASSERT_NE(child.waitFor("Initializing stage 2/3 \"plotting\"", 20000), "") << sig;
    child.signal(sig);
    RunResult r = child.finish();
    if (sig == SIGTERM) {
      EXPECT_EQ(r.signal, 0) << r.output;
      EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
    }
    python(R"py(
import h5py
for name in ["FallingBody.jvkh5", "FallingBody.glmrh5"]:
    h5py.File(name, "r").close()
)py");
  }
  // After the killed one (whose entry expires first).
  EXPECT_EQ(runner({model("falling_body")}).status, 0);
}

// Interrupts that keep coming while the first is served (an impatient user) do not end the
// process before its files are closed: afterwards they read as closed.
TEST_F(Runner, RepeatedInterruptsLeaveTheFilesClosed) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  for (int round = 0; round < 3; ++round) {
    // The last round's file goes, so that the new one is seen when it holds its first row.
    ::unlink("FallingBody.jvkh5");
    ChildProcess child(RUNNER_PROGRAM, {longRun});
    ASSERT_NE(child.waitFor("Done initializing stage 3/3", 20000), "");
    ASSERT_TRUE(publishedWithin("FallingBody.jvkh5", 20000));
    ASSERT_TRUE(rowsWithin("FallingBody.jvkh5", "objects/Body0/data", 2, 20000));
    // Interrupts every 250 µs until the run has ended (20 s at most).
    const auto end = chrono::steady_clock::now() + chrono::seconds(20);
    while (!hasEnded(child.pid()) && chrono::steady_clock::now() < end) {
      kill(child.pid(), SIGINT);
      this_thread::sleep_for(chrono::microseconds(250));
    }
    EXPECT_TRUE(hasEnded(child.pid()));
    RunResult r = child.finish();
    EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
    python(R"py(
import h5py, numpy as np
for name in ["FallingBody.jvkh5", "FallingBody.glmrh5"]:
    h5py.File(name, "r").close()
d = h5py.File("FallingBody.jvkh5", "r")["/objects/Body0/data"][:]
assert d.shape[0] > 1 and np.all(np.diff(d[:, 0]) > 0), d.shape
)py");
  }
}

// A run that ends before its first row replaces none of the last run's files and says which
// are kept: after a good run, a copy whose integrator is refused (three absolute tolerances
// for two states) and one interrupted during its initialisation (while it waits for a reader
// of its plot file to close, so that the interrupt surely comes during it).
// Afterwards the plot file and the visualisation pair are the good run's, byte for byte, and
// nothing else is left beside them; a good run then replaces them again.
TEST_F(Runner, RunThatEndsBeforeItsFirstRowKeepsTheLastResults) {
  ASSERT_EQ(runner({model("falling_body")}).status, 0);
  const vector<string> results = {"FallingBody.jvkh5", "FallingBody.glmrx", "FallingBody.glmrh5"};
  vector<string> before;
  for (const string &file : results)
    before.push_back(jorvak_test::readFile(file));
  const string kept = "Info: The run ended before its first row: the last results in FallingBody.jvkh5, "
                      "FallingBody.glmrx and FallingBody.glmrh5 are kept.";
  auto unchanged = [&](const string &which) {
    for (size_t i = 0; i < results.size(); ++i)
      EXPECT_TRUE(jorvak_test::readFile(results[i]) == before[i]) << which << ": " << results[i];
    for (const auto &e : boost::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".part"), string::npos) << which << ": " << e.path();
  };

  const string refused = variant("falling_body", {{"<absoluteToleranceScalar>1e-12</absoluteToleranceScalar>",
                                                   "<absoluteTolerance>[1e-12;1e-12;1e-12]</absoluteTolerance>"}});
  RunResult r = runner({refused});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find(kept), string::npos) << r.output;
  unchanged("refused");

  {
    ChildProcess child(RUNNER_PROGRAM, {model("falling_body")});
    {
      H5::File reader("FallingBody.jvkh5", H5::File::read);
      ASSERT_NE(child.waitFor("Blocking until all readers have closed.", 20000), "") << child.pending();
      child.signal(SIGINT);
    }
    r = child.finish();
  }
  EXPECT_EQ(r.signal, 0) << r.output;
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
  EXPECT_NE(r.output.find("The run was interrupted by the user's request during its initialisation."), string::npos)
      << r.output;
  EXPECT_NE(r.output.find(kept), string::npos) << r.output;
  unchanged("interrupted");

  // The disk fills at the first row (room for the shared-memory blocks only): no file is
  // published, none of the three is replaced.
  r = jorvak_test::runWithFileSizeLimit(6000, RUNNER_PROGRAM, {model("falling_body")});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("'File too large'"), string::npos) << r.output;
  EXPECT_NE(r.output.find(kept), string::npos) << r.output;
  unchanged("full disk at the first row");

  // The plot file's rename is refused (strace fails the call): no file is published either.
  // The run's renames are the three publications, in the main thread, the plot file's first.
  r = jorvak_test::run("strace", {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                  "inject=rename:error=EACCES:when=1", RUNNER_PROGRAM, model("falling_body")},
                       jorvak_test::withoutLeakScan());
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Permission denied"), string::npos) << r.output;
  EXPECT_NE(r.output.find(kept), string::npos) << r.output;
  unchanged("plot file's rename refused");

  r = runner({model("falling_body")});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("are kept"), string::npos) << r.output;
  python(R"py(
import h5py
assert h5py.File("FallingBody.jvkh5", "r")["/objects/Body0/data"].shape[0] == 101
)py");
}

// A run killed at each rename of its first row (strace sends SIGKILL instead of the call):
// whatever was renamed, the visualisation pair is of one run, or the new data beside the last
// run's description of the same tree (the data go first), never a description without data;
// and the data files renamed hold the first row, in both of them.
TEST_F(Runner, KillAtEachRenameOfTheFirstRowLeavesAPairOfOneRun) {
  ASSERT_EQ(runner({model("falling_body")}).status, 0);
  const vector<string> results = {"FallingBody.jvkh5", "FallingBody.glmrh5", "FallingBody.glmrx"};
  // A rename gives the name a new file (the description's text is the same in every run).
  auto inodes = [&] {
    vector<ino_t> numbers;
    for (const string &file : results) {
      struct stat st {};
      numbers.push_back(stat(file.c_str(), &st) == 0 ? st.st_ino : 0);
    }
    return numbers;
  };
  vector<ino_t> before = inodes();
  // A long run: a kill after the last rename comes while its first rows stand in the files.
  const string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  for (size_t renamed = 0; renamed <= results.size(); ++renamed) {
    SCOPED_TRACE(renamed);
    // The run's renames are the three publications, in the main thread and in the order of
    // `results`: killed at the next one, or (all renamed) 50 ms after the last one.
    vector<string> args{"-f", "-o", "/dev/null", "-e", "trace=rename"};
    if (renamed < results.size())
      args.insert(args.end(), {"-e", "inject=rename:signal=SIGKILL:when=" + to_string(renamed + 1)});
    args.insert(args.end(), {RUNNER_PROGRAM, longRun});
    ChildProcess child("strace", args, jorvak_test::withoutLeakScan());
    if (renamed == results.size()) {
      const auto end = chrono::steady_clock::now() + chrono::seconds(20);
      while (inodes().back() == before.back() && chrono::steady_clock::now() < end)
        this_thread::sleep_for(chrono::milliseconds(5));
      this_thread::sleep_for(chrono::milliseconds(50));
      child.killAndReap();
    }
    const RunResult r = child.finish();
    const vector<ino_t> after = inodes();
    for (size_t i = 0; i < results.size(); ++i)
      EXPECT_EQ(after[i] == before[i], i >= renamed) << results[i] << r.output;
    python(R"py(
import h5py
rows = lambda f, d: h5py.File(f, "r", swmr=True, locking=False)[d].shape[0]
data, pair = rows("FallingBody.jvkh5", "/objects/Body0/data"), rows("FallingBody.glmrh5", "/objects/Body0/Body0/data")
assert data >= 1 and pair >= 1, (data, pair)
)py");
    // The next run settles what the killed one left and publishes whole files again.
    ASSERT_EQ(runner({model("falling_body")}).status, 0);
    before = inodes();
  }
}

// The first row publishes the plot file and the visualisation pair together or not at all.
// After a run of the model, a run of it with its body renamed (so that all three files
// differ) is killed at each of its three renames or after them, has its third rename
// refused, or finds the description unreplaceable; each fault in a process of its own. Once
// the next run (one refused before its first row) has settled what a killed one left, the
// three files are byte for byte the last run's, or all three those the new run left, and
// nothing stands beside them.
TEST_F(Runner, FirstRowPublishesTheThreeFilesOfOneRunOrNone) {
  const vector<string> results = {"FallingBody.jvkh5", "FallingBody.glmrh5", "FallingBody.glmrx"};
  auto contents = [&] {
    vector<string> all;
    for (const string &file : results)
      all.push_back(exists(file) ? jorvak_test::readFile(file) : "");
    return all;
  };
  const string moved = variant("falling_body", {{"<RigidBody name=\"Body0\">", "<RigidBody name=\"Moved\">"},
                                                {"<gl:Sphere name=\"Body0\">", "<gl:Sphere name=\"Moved\">"},
                                                {"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  const string refusedBeforeItsFirstRow =
      variant("falling_body", {{"<absoluteToleranceScalar>1e-12</absoluteToleranceScalar>",
                                "<absoluteTolerance>[1e-12;1e-12;1e-12]</absoluteTolerance>"}});
  const bool mayMount = jorvak_test::run("unshare", {"-rm", "true"}).status == 0;
  // Runs `args` with FallingBody.glmrx mounted read-only onto itself (rename and writes refused).
  const vector<string> readOnlyMount = {"unshare", "-rm", "sh", "-c",
                                        "mount --bind FallingBody.glmrx FallingBody.glmrx && "
                                        "mount -o remount,bind,ro FallingBody.glmrx && exec \"$0\" \"$@\""};
  enum class Fault { killAtRename, killAfterRenames, refuseRename, readOnly, immutable };
  struct Case {
    const char *what;
    Fault fault;
    int rename; // the rename (1 to 3, in the order of `results`) that the fault hits
    const char *said;
  };
  const vector<Case> cases = {
      {"killed at the plot file's rename", Fault::killAtRename, 1, ""},
      {"killed at the data's rename", Fault::killAtRename, 2, ""},
      {"killed at the description's rename", Fault::killAtRename, 3, ""},
      {"killed after its renames", Fault::killAfterRenames, 0, ""},
      {"its description's rename refused", Fault::refuseRename, 3, "Operation not permitted"},
      {"its description on a read-only mount", Fault::readOnly, 0,
       "cannot be replaced: Read-only file system."},
      {"its description immutable", Fault::immutable, 0, "cannot be replaced: Operation not permitted."},
  };
  const string kept = "Info: The run ended before its first row: the last results in FallingBody.jvkh5, "
                      "FallingBody.glmrx and FallingBody.glmrh5 are kept.";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(runner({model("falling_body")}).status, 0);
    const vector<string> last = contents();
    struct stat lastDescription {};
    ASSERT_EQ(stat("FallingBody.glmrx", &lastDescription), 0);
    RunResult r;
    if (c.fault == Fault::killAtRename || c.fault == Fault::refuseRename) {
      const string inject = c.fault == Fault::killAtRename ? "signal=SIGKILL" : "error=EPERM";
      r = jorvak_test::run("strace", {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e",
                                      "inject=rename:" + inject + ":when=" + to_string(c.rename), RUNNER_PROGRAM,
                                      moved},
                           jorvak_test::withoutLeakScan());
    } else if (c.fault == Fault::killAfterRenames) {
      ChildProcess child(RUNNER_PROGRAM, {moved});
      // The description is renamed last: a new inode under its name.
      const auto end = chrono::steady_clock::now() + chrono::seconds(20);
      struct stat now {};
      while (stat("FallingBody.glmrx", &now) == 0 && now.st_ino == lastDescription.st_ino &&
             chrono::steady_clock::now() < end)
        this_thread::sleep_for(chrono::milliseconds(5));
      child.killAndReap();
      r = child.finish();
    } else if (c.fault == Fault::readOnly) {
      if (!mayMount) {
        std::cout << "[ SKIPPED CASE ] no mount namespace for this user\n";
        continue;
      }
      vector<string> args(readOnlyMount.begin() + 1, readOnlyMount.end());
      args.insert(args.end(), {RUNNER_PROGRAM, moved});
      r = jorvak_test::run(readOnlyMount[0], args);
    } else {
      if (jorvak_test::run("chattr", {"+i", "FallingBody.glmrx"}).status != 0) {
        std::cout << "[ SKIPPED CASE ] chattr +i needs CAP_LINUX_IMMUTABLE\n";
        continue;
      }
      r = runner({moved});
      jorvak_test::run("chattr", {"-i", "FallingBody.glmrx"});
    }
    const bool killed = c.fault == Fault::killAtRename || c.fault == Fault::killAfterRenames;
    if (!killed) {
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_NE(r.output.find(c.said), string::npos) << r.output;
      EXPECT_NE(r.output.find(kept), string::npos) << r.output;
    }
    const vector<string> left = contents();
    RunResult next = runner({refusedBeforeItsFirstRow});
    EXPECT_EQ(next.status, 1) << next.output;
    EXPECT_NE(next.output.find(kept), string::npos) << next.output;
    const vector<string> after = contents();
    if (c.fault == Fault::killAfterRenames) {
      EXPECT_TRUE(after == left) << "the new run's files, completed";
      EXPECT_NE(after[2].find("name=\"Moved\""), string::npos) << after[2];
    } else {
      for (size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(after[i] == last[i]) << results[i] << " is not the last run's\n" << r.output;
    }
    for (const auto &e : boost::filesystem::directory_iterator(".")) {
      const string name = e.path().filename().string();
      for (const char *infix : {".part", ".kept", ".publication"})
        EXPECT_EQ(name.find(infix), string::npos) << name;
    }
  }
}

// A journal of a publication that anyone could have written (here one that others may write,
// left by a gone process) naming a file of another folder to delete and one to put over the
// plot file: the run leaves it alone, says so naming it and its owner, and touches neither.
TEST_F(Runner, UntrustedJournalIsLeftAloneWithAWarning) {
  boost::filesystem::create_directory("elsewhere");
  const string here = boost::filesystem::current_path().string();
  const string secret = here + "/elsewhere/secret.txt", config = here + "/elsewhere/config.txt";
  jorvak_test::writeFile(secret, "secret");
  jorvak_test::writeFile(config, "config");
  ChildProcess gone([] { return 0; });
  gone.finish();
  const string journal = here + "/.FallingBody.jvkh5.publication" + to_string(gone.pid()) + "-0";
  const string plotFile = here + "/FallingBody.jvkh5";
  auto field = [](const string &text) { return to_string(text.size()) + ":" + text; };
  jorvak_test::writeFile(journal, "jorvak joint publication 1\n2\n1 1 " + field(plotFile) + field(config) + "\n0 0 " +
                                      field(secret) + field("") + "\n");
  ASSERT_EQ(chmod(journal.c_str(), 0666), 0);
  const RunResult r = runner({model("falling_body")});
  EXPECT_EQ(r.status, 0) << r.output;
  const passwd *user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(r.output.find("The journal " + journal + " of an unfinished publication, owned by " + user->pw_name +
                          " (uid " + to_string(geteuid()) + "), is left alone: others may write it (mode 0666)."),
            string::npos)
      << r.output;
  for (const auto &[file, text] : {pair<string, string>{secret, "secret"}, {config, "config"}})
    EXPECT_EQ(exists(file) ? jorvak_test::readFile(file) : "-", text) << file;
  EXPECT_TRUE(exists(journal));
}

// The first run in a new folder, killed before its first row (here while it waits for another
// writer of its visualisation data file), leaves no file under a result's name; the next run
// sweeps its temporaries and publishes whole files.
TEST_F(Runner, FirstRunKilledBeforeItsFirstRowLeavesNoResultFile) {
  {
    H5::File other("FallingBody.glmrh5", H5::File::write);
    ChildProcess child(RUNNER_PROGRAM, {model("falling_body")});
    ASSERT_NE(child.waitFor("Blocking until other writer has finished.", 20000), "") << child.pending();
    child.killAndReap();
    other.discard();
  }
  for (const auto &e : boost::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().rfind("FallingBody.", 0), string::npos) << e.path();
  RunResult r = runner({model("falling_body")});
  ASSERT_EQ(r.status, 0) << r.output;
  for (const auto &e : boost::filesystem::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find(".part"), string::npos) << e.path();
  python(R"py(
import h5py
assert h5py.File("FallingBody.jvkh5", "r")["/objects/Body0/data"].shape[0] == 101
assert len(h5py.File("FallingBody.glmrh5", "r").keys()) > 0
)py");
}

// A second run in the directory of a running one waits for its files: a warning says so and
// names the process that writes them.
TEST_F(Runner, SecondRunInTheSameDirectoryWarnsOfTheWait) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  ChildProcess first(RUNNER_PROGRAM, {longRun});
  ASSERT_NE(first.waitFor("Done initializing stage 3/3", 20000), "");
  ChildProcess second(RUNNER_PROGRAM, {model("falling_body")});
  const string warning = second.waitFor("Warn: Chronak: FallingBody.", 20000);
  EXPECT_NE(warning.find(": Blocking until other writer has finished. The process " + to_string(first.pid()) +
                         " writes this file; waiting until it has closed it."),
            string::npos)
      << warning << second.pending();
  first.signal(SIGINT);
  EXPECT_NE(first.finish().status, 0);
  RunResult r = second.finish();
  EXPECT_EQ(r.status, 0) << r.output;
}

// A run that waits for another run's files ends on an interrupt as a run does, with its
// message; the other run goes on.
TEST_F(Runner, WaitForAnotherRunEndsOnAnInterrupt) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  ChildProcess first(RUNNER_PROGRAM, {longRun});
  ASSERT_NE(first.waitFor("Done initializing stage 3/3", 20000), "");
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ChildProcess second(RUNNER_PROGRAM, {model("falling_body")});
    ASSERT_NE(second.waitFor("Blocking until other writer has finished.", 20000), "") << second.pending();
    second.signal(sig);
    RunResult r = second.finish();
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
    EXPECT_NE(r.output.find("The run was interrupted by the user's request during its initialisation."),
              string::npos)
        << r.output;
  }
  EXPECT_EQ(first.waitFor("Error", 100), "") << first.pending();
  first.signal(SIGINT);
  EXPECT_NE(first.finish().status, 0);
}

// A run whose plot file's block has its mutex word set to a living process that has the block
// open and never lets go (any program of the user can do so) says for whom it waits and ends on
// an interrupt as a run does; the run that uses the block goes on once the word is free again.
TEST_F(Runner, RunWaitingForABlockMutexEndsOnAnInterrupt) {
  string longRun = variant("falling_body", {{"<endTime>1</endTime>", "<endTime>1e5</endTime>"}});
  ChildProcess first(RUNNER_PROGRAM, {longRun});
  ASSERT_NE(first.waitFor("Done initializing stage 3/3", 20000), "");
  // A holder uses the block: it has it open.
  const string block = "/dev/shm/" + H5::File::blockNameOf("FallingBody.jvkh5");
  ChildProcess holder(jorvak_test::keepsBlockOpen(block));
  const auto holderPid = static_cast<unsigned>(holder.pid());
  jorvak_test::BlockMutexWord word(block,
                                   offsetof(H5::File::SharedMemObject, mutex), sizeof(H5::File::SharedMemObject));
  ASSERT_TRUE(word.set(0, holderPid));
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ChildProcess second(RUNNER_PROGRAM, {model("falling_body")});
    const string told = second.waitFor("Waiting for a mutex of its shared-memory block", 20000);
    EXPECT_NE(told.find("the process " + to_string(holderPid) + " ("), string::npos) << told << second.pending();
    second.signal(sig);
    RunResult r = second.finish();
    EXPECT_EQ(r.signal, 0) << r.output;
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("The run was interrupted by the user's request during its initialisation."), string::npos)
        << r.output;
  }
  ASSERT_TRUE(word.set(holderPid, 0));
  // It goes on: its plot file grows again (an interrupt before that would end its wait, not
  // its integration).
  const long long sizeWhenFree = jorvak_test::fileSize("FallingBody.jvkh5");
  bool grew = false;
  for (int i = 0; i < 400 && !grew; ++i) {
    this_thread::sleep_for(chrono::milliseconds(50));
    grew = jorvak_test::fileSize("FallingBody.jvkh5") > sizeWhenFree;
  }
  ASSERT_TRUE(grew) << first.pending();
  first.signal(SIGINT);
  RunResult r = first.finish();
  EXPECT_EQ(r.signal, 0) << r.output;
  EXPECT_NE(r.output.find("Jorvak: User exit request: Ask integrator to terminate!"), string::npos) << r.output;
}

// The status line ("t = ..., dt = ...", rewritten in place) is for a terminal: in a file or a
// pipe the output is lines only, and every message begins on a line of its own.
TEST_F(Runner, StatusLineOnlyOnATerminal) {
  RunResult r = jorvak_test::run("/bin/sh", {"-c", string("exec ") + RUNNER_PROGRAM + " " + model("pendulum") + " > out.txt 2>&1"});
  ASSERT_EQ(r.status, 0) << r.output;
  const string file = jorvak_test::readFile("out.txt");
  EXPECT_EQ(file.find('\r'), string::npos) << file;
  EXPECT_EQ(file.find("t = "), string::npos) << file;
  EXPECT_NE(file.find("\nInfo: Integration CPU times: "), string::npos) << file;

  // Under a pseudo-terminal the status line shows; the message after it erases its line.
  int master;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const string prj = model("pendulum");
    execl(RUNNER_PROGRAM, RUNNER_PROGRAM, prj.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  string text;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
    text.append(buffer, n);
  close(master);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  EXPECT_NE(text.find("   t = "), string::npos) << text;
  EXPECT_NE(text.find(",\tdt = "), string::npos) << text;
  const size_t info = text.find("\x1b[KInfo: Integration CPU times: ");
  ASSERT_NE(info, string::npos) << text;
  EXPECT_TRUE(info > 0 && (text[info - 1] == '\r' || text[info - 1] == '\n')) << text;
}

// ---- Modules ------------------------------------------------------------------------------

using runner_test::cppLibrary;
using runner_test::moduleFile;

// The falling body integrated by the class the test module registers.
string moduleModel() {
  return variant("falling_body", {{"<DOPRI5Integrator xmlns=\"http://www.jorvak.org/Jorvak\">",
                                   "<ModuleIntegrator xmlns=\"urn:jorvak-runner-test-module\" xmlns:jv=\"http://www.jorvak.org/Jorvak\">"},
                                  {"<startTime>0</startTime>\n    <endTime>1</endTime>\n    <plotStepSize>0.01</plotStepSize>\n"
                                   "    <absoluteToleranceScalar>1e-12</absoluteToleranceScalar>\n"
                                   "    <relativeToleranceScalar>1e-12</relativeToleranceScalar>\n  </DOPRI5Integrator>",
                                   "<jv:startTime>0</jv:startTime><jv:endTime>1</jv:endTime><jv:plotStepSize>0.01</jv:plotStepSize>"
                                   "</ModuleIntegrator>"}});
}

TEST_F(Runner, ModuleFromModulePath) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  jorvak_test::writeFile("mods/m.jorvakmodule.xml", moduleFile(cppLibrary("good")));
  EXPECT_EQ(jorvak_test::run("xmllint", {"--noout", "--schema", JORVAKMODULE_XSD, "mods/m.jorvakmodule.xml"}).status, 0);
  string prj = moduleModel();
  RunResult r = runner({"--modulePath", "mods", prj});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Searching for JorvakXML plugins in directory: \"mods\"\n"), string::npos) << r.output;
  EXPECT_NE(r.output.find(" - load library for m.jorvakmodule.xml\n"), string::npos) << r.output;
  EXPECT_NE(r.output.find("Integration CPU times: "), string::npos) << r.output;
  // Without the module the class is unknown.
  r = runner({prj});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("ModuleIntegrator"), string::npos) << r.output;
}

// The library directory: @JORVAKLIBDIR@ is the lib directory of the installation (here the
// build tree); the global attribute's spellings all load.
TEST_F(Runner, ModuleLocations) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  string prj = moduleModel();
  for (const string &lib : {cppLibrary("good", "@JORVAKLIBDIR@/../tests/runner-modules"),
                            cppLibrary("good", "@JORVAKLIBDIR@/../tests/runner-modules", "1"),
                            cppLibrary("good", RUNNER_TEST_MODULE_DIR, "true"),
                            cppLibrary("good", RUNNER_TEST_MODULE_DIR, "True")}) {
    jorvak_test::writeFile("mods/m.jorvakmodule.xml", moduleFile(lib));
    RunResult r = runner({"--modulePath", "mods", prj});
    EXPECT_EQ(r.status, 0) << lib << r.output;
  }
}

TEST_F(Runner, ModuleErrors) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  string prj = moduleModel();
  struct Case {
    const char *what;
    string module;
    vector<string> messages;
  };
  for (const Case &c : vector<Case>{
         {"registered twice", moduleFile(cppLibrary("twice")),
          {"The following errors occured during the loading of Jorvak modules object factory:\n"
           "Internal error: Redundant registration of a class in the XML object factory.\n",
           "Exiting now.\n"}},
         {"wrong root", "<JorvakModul xmlns=\"http://www.jorvak.org/JorvakModule\"/>",
          {"The root element Jorvak module XML file must be {http://www.jorvak.org/JorvakModule}JorvakModule"}},
         {"python module", moduleFile("<PythonModule moduleName=\"jorvakthing\" location=\".\"/>"),
          {"m.jorvakmodule.xml", "Importing the Python module 'jorvakthing' failed:", "ModuleNotFoundError"}},
         {"missing library", moduleFile(cppLibrary("missing")), {"Unable to load the library '", "librunnertestmodulemissing.so"}},
       }) {
    jorvak_test::writeFile("mods/m.jorvakmodule.xml", c.module);
    RunResult r = runner({"--modulePath", "mods", prj});
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
    for (const string &m : c.messages)
      EXPECT_NE(r.output.find(m), string::npos) << c.what << ": " << r.output;
  }
}

// A module's library is loaded only for a project that uses its vocabulary: a library that
// cannot be loaded fails only such a project. A module without a vocabulary is loaded for
// every project.
TEST_F(Runner, ModulesAreLoadedForTheProjectsThatUseThem) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  struct Case {
    const char *what;
    string module;
    string project;
    int status;
  };
  const string withoutVocabulary = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<JorvakModule xmlns=\"http://www.jorvak.org/JorvakModule\"><libraries>" +
                                   cppLibrary("missing") + "</libraries><schemas/></JorvakModule>\n";
  for (const Case &c : vector<Case>{
         {"used", moduleFile(cppLibrary("missing")), moduleModel(), 1},
         {"not used", moduleFile(cppLibrary("missing")), model("falling_body"), 0},
         {"no vocabulary", withoutVocabulary, model("falling_body"), 1},
       }) {
    jorvak_test::writeFile("mods/m.jorvakmodule.xml", c.module);
    RunResult r = runner({"--modulePath", "mods", c.project});
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
    EXPECT_EQ(r.output.find("librunnertestmodulemissing.so") != string::npos, c.status == 1) << c.what << ": " << r.output;
  }
}

// The schema a module file names: its target namespace is read from its root element alone,
// the schema as a whole is compiled by the validating parser. A schema that cannot be read,
// is malformed (before or after its root element) or has a DOCTYPE is refused with its file
// and line; a good one validates the module's projects (ModuleFromModulePath).
TEST_F(Runner, ModuleSchemaErrors) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  const string prj = moduleModel();
  const string schema = dir.path() + "/m.xsd";
  const string good = jorvak_test::readFile(RUNNER_TEST_MODULE_XSD);
  const size_t root = good.find("<xs:schema");
  ASSERT_NE(root, string::npos);
  struct Case {
    const char *what;
    string content; // of m.xsd; empty: no such file
    vector<string> messages;
  };
  const vector<Case> cases{
      {"missing", "", {"XML document " + schema + " not found"}},
      {"malformed before the root", "<?xml version=\"1.0\"?>\n<!-- c --\n" + good.substr(root), {schema + ":", "Fatal error: "}},
      {"malformed after the root", good.substr(0, good.rfind("</xs:schema>")) + "</xs:schem>\n",
       {schema + ":", "Fatal error: "}},
      {"DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE xs:schema [<!ENTITY e \"x\">]>\n" + good.substr(root),
       {schema + ":2: Fatal error: a schema has no DOCTYPE."}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    unlink(schema.c_str());
    if (!c.content.empty())
      jorvak_test::writeFile(schema, c.content);
    jorvak_test::writeFile("mods/m.jorvakmodule.xml",
                           "<JorvakModule xmlns=\"http://www.jorvak.org/JorvakModule\"><libraries>" + cppLibrary("good") +
                               "</libraries><schemas><File namespace=\"urn:jorvak-runner-test-module\" location=\"" +
                               schema + "\"/></schemas></JorvakModule>\n");
    RunResult r = runner({"--modulePath", "mods", prj});
    EXPECT_EQ(r.status, 1) << r.output;
    for (const string &m : c.messages)
      EXPECT_NE(r.output.find(m), string::npos) << m << "\n" << r.output;
  }
}

// A Python module is imported from its location (relative to the module file).
TEST_F(Runner, PythonModule) {
  ASSERT_EQ(mkdir("mods", 0755), 0);
  ASSERT_EQ(mkdir("mods/py", 0755), 0);
  jorvak_test::writeFile("mods/py/jorvakpymodule.py", "print('jorvakpymodule imported', flush=True)\n");
  jorvak_test::writeFile("mods/m.jorvakmodule.xml",
                         moduleFile(cppLibrary("good") + "<PythonModule moduleName=\"jorvakpymodule\" location=\"py\"/>"));
  RunResult r = runner({"--modulePath", "mods", moduleModel()});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("jorvakpymodule imported"), string::npos) << r.output;
}

// The current directory is searched only when asked for (--modulePath .): a model folder
// from elsewhere does not choose the libraries the runner loads. Without HOME no module
// path file is read, not even one below the current directory.
TEST_F(Runner, ModuleSearchLeavesOutTheCurrentDirectory) {
  string prj = moduleModel();
  jorvak_test::writeFile("m.jorvakmodule.xml", moduleFile(cppLibrary("good")));
  RunResult r = runner({prj});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output.find(" - load library for m.jorvakmodule.xml"), string::npos) << r.output;
  r = runner({"--modulePath", ".", prj});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" - load library for m.jorvakmodule.xml"), string::npos) << r.output;
  ASSERT_EQ(unlink("m.jorvakmodule.xml"), 0);

  // The module path file below HOME (the run directory is HOME here) names "mods".
  ASSERT_EQ(mkdir("mods", 0755), 0);
  jorvak_test::writeFile("mods/m.jorvakmodule.xml", moduleFile(cppLibrary("good")));
  ASSERT_EQ(system("mkdir -p .config/jorvak-suite"), 0);
  jorvak_test::writeFile(".config/jorvak-suite/jorvakxml.modulepath", dir.path() + "/mods");
  r = runner({prj}, {{"HOME", dir.path()}});
  EXPECT_EQ(r.status, 0) << r.output;
  r = jorvak_test::run("env", {"-u", "HOME", RUNNER_PROGRAM, prj});
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output.find(" - load library for m.jorvakmodule.xml"), string::npos) << r.output;
}

TEST_F(Runner, UsageTextWithoutArguments) {
  RunResult r = runner({}, {}, ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, jorvak_test::readFile(RUNNER_TEST_DIR "/fixtures/usage.txt"));
  // Options only, no project file: the usage text after the module search.
  r = runner({"--donotintegrate", ""}, {}, ChildProcess::Errors::inherit);
  EXPECT_EQ(r.status, 1);
  string usage = jorvak_test::readFile(RUNNER_TEST_DIR "/fixtures/usage.txt");
  ASSERT_GE(r.output.size(), usage.size());
  EXPECT_EQ(r.output.substr(r.output.size() - usage.size()), usage);
}

}
