// The linear system analyzer run by the runner program on the example chain of three
// masses and on two single-mass fixtures, each in a fresh directory; the result files are
// read with h5py and checked against numpy and scipy (references computed in the scripts
// from the models' parameters) and against the figures of the closed forms. Settings are
// varied by replacing the analyzer's text of a model. Then the errors: each run ends with a
// non-zero exit and a message located at the analyzer's element or the setting.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"

namespace {

const std::string chain = RUNNER_MODEL_DIR "/linear_system_analysis.jorvak.xml";
const std::string damped = CONTROL_FIXTURE_DIR "/damped_oscillator.jorvak.xml";
const std::string undamped = CONTROL_FIXTURE_DIR "/undamped_oscillator.jorvak.xml";

const std::string prelude = R"py(
import h5py, numpy as np
h5py.get_config().complex_names = ("real", "imag")
r = h5py.File("linear_system_analysis.h5", "r")
def close(a, b, tol, what):
    a, b = np.asarray(a), np.asarray(b)
    assert a.shape == b.shape, (what, a.shape, b.shape)
    assert np.allclose(a, b, rtol=0, atol=tol), (what, a, b)
def rows(plot, body):
    return h5py.File(plot, "r")["objects/" + body + "/data"][:]
def signal(plot, name):
    return h5py.File(plot, "r")["links/" + name + "/data"][:]
# The chain: springs k and dampers d ground-1-2-3, masses 1.
def chain(k=100., d=0.5):
    K = k * np.array([[2., -1, 0], [-1, 2, -1], [0, -1, 1]])
    return np.block([[np.zeros((3, 3)), np.eye(3)], [-K, -K * d / k]])
)py";

bool exists(const char *file) { return access(file, F_OK) == 0; }

// Texts of a model replaced before it runs (each must be found).
using Replacements = std::vector<std::pair<std::string, std::string>>;

class LinearSystemAnalyzer : public jorvak_test::RunDirectoryTest {
 protected:
  // Runs the model with the replacements applied, from a copy in the run directory.
  jorvak_test::RunResult runVariant(const std::string &model, const Replacements &replacements = {}) {
    std::string text = jorvak_test::readFile(model);
    for (const auto &[from, to] : replacements) {
      const auto at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    jorvak_test::writeFile("model.jorvak.xml", text);
    return jorvak_test::run(RUNNER_PROGRAM, {"model.jorvak.xml"}, {}, jorvak_test::ChildProcess::Errors::merge);
  }
  // Runs it and expects success.
  std::string runModel(const std::string &model, const Replacements &replacements = {}) {
    const auto r = runVariant(model, replacements);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  void check(const std::string &script) { python(prelude + script); }
  void expectTables(const std::string &inputs, const std::string &outputs) {
    EXPECT_EQ(jorvak_test::readFile("inputtable.asc"), inputs);
    EXPECT_EQ(jorvak_test::readFile("outputtable.asc"), outputs);
  }
};

// The runner validates the model: settings go in at their place in the schema's sequence,
// in front of an anchor (by default the end of the analyzer's element).
const std::string tail = "</ctl:LinearSystemAnalyzer>";
const std::string frequencies = "<ctl:excitationFrequencies>";
std::pair<std::string, std::string> before(const std::string &anchor, const std::string &text) {
  return {anchor, text + anchor};
}
Replacements settings(const std::string &text) { return {before(tail, text)}; }

} // namespace

// Model (a): A against the closed form, the eigenvalues against numpy, the modes, the tables
// and the layout of the result file.
TEST_F(LinearSystemAnalyzer, ChainOfThreeMasses) {
  runModel(chain);
  expectTables("/Link[u] u 0\n", "/Link[y] y 0\n");
  check(R"py(
A = r["lti system/system matrix"][:]
Aref = chain()
close(A, Aref, 1e-6 * np.linalg.norm(Aref), "system matrix")
close(r["lti system/input matrix"][:], np.array([[0, 0, 0, 1, 0, 0]]).T, 1e-6, "B: the force on mass 1")
close(r["lti system/output matrix"][:], np.array([[0, 0, 1, 0, 0, 0]]), 1e-6, "C: the position of mass 3")
close(r["lti system/feedthrough matrix"][:], np.zeros((1, 1)), 1e-6, "D")
w, V = np.linalg.eig(Aref)
ours = r["eigenanalysis/eigenvalues"][:]
assert len(ours) == 6
for l in w:
    assert np.min(abs(ours - l)) < 1e-6, ("eigenvalue as a set", l, ours)
lam = r["modal analysis/eigenvalues"][:]
f = lam.imag / (2 * np.pi)
close(f, [0.7082622900, 1.9836650642, 2.8649615235], 1e-9, "natural frequencies, ascending")
assert np.all(lam.imag > 0)
close(lam[0], -0.04951557 + 4.45014321j, 1e-8, "first eigenvalue")
modes = r["modal analysis/state modes"][:]
assert modes.shape == (6, 3)
for k in range(3):
    l = np.argmin(abs(w - lam[k]))
    close(modes[:, k], V[:, l], 1e-6, ("state mode", k))
close(r["modal analysis/output modes"][:], modes[2:3, :], 1e-12, "output modes: C times state modes")
close(np.linalg.norm(r["eigenanalysis/eigenvectors"][:], axis=0), np.ones(6), 1e-12, "unit eigenvectors")
close(r["initial output/state (z)"][:], np.zeros(6), 0, "relaxed")
assert r["lti system/initial state"].shape == (0,)
)py");
  const auto dump = jorvak_test::run("h5dump", {"-H", "-q", "creation_order", "linear_system_analysis.h5"});
  ASSERT_EQ(dump.status, 0) << dump.output;
  // Groups and data sets in the order the editor's dialogs expect; shapes: the script above.
  std::string names;
  for (const char *name : {"initial output", "state (z)", "output (y)", "frequency response analysis",
                           "excitation frequencies", "state response", "output response", "modal analysis",
                           "eigenvalues", "state modes", "output modes", "eigenanalysis", "eigenvalues",
                           "eigenvectors", "lti system", "system matrix", "input matrix", "output matrix",
                           "feedthrough matrix", "initial state"})
    names += std::string(name) + "|";
  std::string found;
  for (std::size_t at = 0; (at = dump.output.find_first_of("\n", at)) != std::string::npos; ++at) {
    const auto line = dump.output.substr(at + 1, dump.output.find('\n', at + 1) - at - 1);
    for (const char *kind : {"GROUP \"", "DATASET \""}) {
      const auto k = line.find(kind);
      if (k == std::string::npos) continue;
      const auto s = k + std::string(kind).size();
      const auto name = line.substr(s, line.find('"', s) - s);
      if (name != "/") found += name + "|";
    }
  }
  EXPECT_EQ(found, names);
}

// Model (c): the responses are 1/(k − mΩ² + idΩ); the state responses are (H, iΩH).
TEST_F(LinearSystemAnalyzer, DampedOscillatorFrequencyResponse) {
  runModel(damped);
  check(R"py(
f = r["frequency response analysis/excitation frequencies"][:]
close(f, [0.5, 1, 2], 0, "frequencies as given")
W = 2 * np.pi * f
H = 1 / (50 - 2 * W**2 + 2j * W)
y = r["frequency response analysis/output response"][:]
assert y.shape == (1, 3)
for got, want in zip(y[0], [0.03168026005 - 0.006577916062j, -0.02906110717 - 0.01261162142j,
                            -0.003728511773 - 0.0003525134821j]):
    assert abs(got - want) <= 1e-6 * abs(want), (got, want)
assert np.all(abs(y[0] - H) <= 1e-6 * abs(H)), (y, H)
x = r["frequency response analysis/state response"][:]
assert np.all(abs(x - np.vstack([H, 1j * W * H])) <= 1e-6 * abs(np.vstack([H, 1j * W * H])))
)py");
}

// Model (b): one mode at 1 Hz, within a bound just above it and gone below it; without
// sources and sinks B and D have no columns and C and D no rows.
TEST_F(LinearSystemAnalyzer, UndampedOscillatorModeBoundsAndNoSignals) {
  runModel(undamped);
  expectTables("", "");
  check(R"py(
lam = r["modal analysis/eigenvalues"][:]
close(lam.imag / (2 * np.pi), [1.0], 1e-8, "one mode at 1 Hz")
assert lam[0].imag > 0
close(r["lti system/system matrix"][:], [[0, 1], [-(2 * np.pi)**2, 0]], 1e-6 * (2 * np.pi)**2, "A")
for name, shape in (("input matrix", (2, 0)), ("output matrix", (0, 2)), ("feedthrough matrix", (0, 0))):
    assert r["lti system/" + name].shape == shape, (name, r["lti system/" + name].shape)
assert r["modal analysis/output modes"].shape == (0, 1)
assert r["initial output/output (y)"].shape == (0,)
g = r["frequency response analysis"]
assert g["excitation frequencies"].shape == (0,)
assert g["state response"].shape == (2, 0) and g["output response"].shape == (0, 0)
)py");
  runModel(undamped, {{"1.000001", "0.999999"}});
  check(R"py(
assert r["modal analysis/eigenvalues"].shape == (0,)
assert r["modal analysis/state modes"].shape == (2, 0)
assert r["eigenanalysis/eigenvalues"].shape == (2,)
)py");
}

// Two scale values for three modes: the warning once, the third scaled by 1.
TEST_F(LinearSystemAnalyzer, ShortModeScaleIsCompleted) {
  const auto out = runModel(chain, {before(frequencies, "<ctl:normalModeScale>[2;3]</ctl:normalModeScale>")});
  const std::string warning = "LinearSystemAnalyzer: size of mode scale does not match number of modes!";
  const auto first = out.find(warning);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << out;
  check(R"py(
V = r["eigenanalysis/eigenvectors"][:]
w = r["eigenanalysis/eigenvalues"][:]
lam = r["modal analysis/eigenvalues"][:]
modes = r["modal analysis/state modes"][:]
for k, s in enumerate([2, 3, 1]):
    l = list(w).index(lam[k])
    close(modes[:, k], s * V[:, l], 1e-14, ("scaled mode", k))
)py");
}

// Model (b): 5 periods of 1 Hz at steps of 0.01 are 502 frames, the next mode starts at
// 5.01; every frame is q0 + Re(mode e^{iΩt}).
TEST_F(LinearSystemAnalyzer, NormalModeAnimation) {
  runModel(undamped, settings(R"(<ctl:visualizeNormalModes><ctl:modeNumbers>[1;1]</ctl:modeNumbers></ctl:visualizeNormalModes><ctl:plotStepSize>0.01</ctl:plotStepSize>)"));
  check(R"py(
d = rows("UndampedOscillator.jvkh5", "Mass")
assert d.shape[0] == 2 * 502, d.shape
t, q = d[:, 0], d[:, 1]
close(t[:502], np.arange(502) * 0.01, 1e-12, "first mode from 0")
close(t[502], 5.01, 1e-12, "the next mode starts at 5.01")
mode = r["modal analysis/state modes"][:, 0]
W = r["modal analysis/eigenvalues"][0].imag
close(q, (mode[0] * np.exp(1j * W * t)).real, 1e-12, "q(t) = q0 + Re(mode e^{iΩt})")
)py");
}

// Model (a): mode 2 twice, one after the other; a mode scaled by 0 plots nothing.
TEST_F(LinearSystemAnalyzer, ModeNumbersAndZeroScale) {
  const std::string twice =
    R"(<ctl:visualizeNormalModes><ctl:modeNumbers>[2;2]</ctl:modeNumbers></ctl:visualizeNormalModes>)";
  runModel(chain, {{"<ctl:visualizeNormalModes/>", twice}, {"<ctl:visualizeFrequencyResponse/>", ""}});
  check(R"py(
t = rows("LinearSystemAnalysis.jvkh5", "M1")[:, 0]
f = r["modal analysis/eigenvalues"][1].imag / (2 * np.pi)
P = 2 / f
n = len(np.arange(0, P + 0.01 - 1e-9, 0.01))
assert abs(len(t) - 2 * n) <= 2, (len(t), n)
half = len(t) // 2
close(t[half], P + 0.01, 1e-9, "the second run of mode 2 starts after the first")
)py");
  runModel(chain, {before(frequencies, "<ctl:normalModeScale>[1;0;1]</ctl:normalModeScale>"),
                   {"<ctl:visualizeNormalModes/>",
                    "<ctl:visualizeNormalModes><ctl:modeNumbers>[2]</ctl:modeNumbers></ctl:visualizeNormalModes>"},
                   {"<ctl:visualizeFrequencyResponse/>", ""}});
  check(R"py(
assert h5py.File("LinearSystemAnalysis.jvkh5", "r")["objects/M1/data"].shape[0] == 0
)py");
}

// Model (c): the input column is a cos(Ωt − φ) and the state the response about z0; a
// frequency outside the range plots nothing and takes no time.
TEST_F(LinearSystemAnalyzer, FrequencyResponseAnimation) {
  runModel(damped, settings(R"(<ctl:excitationPhaseFunction><jv:ConstantFunction><jv:a0>0.3</jv:a0></jv:ConstantFunction></ctl:excitationPhaseFunction>
    <ctl:visualizeFrequencyResponse><ctl:frequencyRange>[0.8;1.5]</ctl:frequencyRange></ctl:visualizeFrequencyResponse>
    <ctl:plotStepSize>0.01</ctl:plotStepSize><ctl:loops>2</ctl:loops>)"));
  check(R"py(
u = signal("DampedOscillator.jvkh5", "u")
t = u[:, 0]
close(t, np.arange(len(t)) * 0.01, 1e-12, "only 1 Hz, from 0")
assert len(t) in (201, 202), len(t)
close(u[:, 1], np.cos(2 * np.pi * t - 0.3), 1e-12, "a cos(Ωt − φ)")
q = rows("DampedOscillator.jvkh5", "Mass")[:, 1]
X = r["frequency response analysis/state response"][0, 1]
close(q, (X * np.exp(2j * np.pi * t)).real, 1e-12, "q about z0")
H = 1 / (50 - 2 * (2 * np.pi)**2 + 2j * 2 * np.pi)
close(X, H * np.exp(-0.3j), 1e-6 * abs(H), "the phase enters as e^{-iφ}")
)py");
}

// Model (c) under 3 cos(2π·0.7t − 0.2) from rest, with its transient, against solve_ivp;
// without the transient it oscillates about z0.
TEST_F(LinearSystemAnalyzer, SuperposedSolution) {
  const std::string array = R"(<ctl:visualizeSuperposedSolution>
      <ctl:frequencyAmplitudePhaseArray><ctl:ele>[0.7,3,0.2]</ctl:ele></ctl:frequencyAmplitudePhaseArray>
      <ctl:timeSpan>4</ctl:timeSpan>)";
  runModel(damped, settings(array + "</ctl:visualizeSuperposedSolution><ctl:plotStepSize>0.01</ctl:plotStepSize>"));
  check(R"py(
from scipy.integrate import solve_ivp
d = rows("DampedOscillator.jvkh5", "Mass")
t, q = d[:, 0], d[:, 1]
rhs = lambda t, x: [x[1], (3 * np.cos(2 * np.pi * 0.7 * t - 0.2) - 2 * x[1] - 50 * x[0]) / 2]
ref = solve_ivp(rhs, (0, 4.01), [0, 0], rtol=1e-12, atol=1e-14, dense_output=True)
for T, Q in ((0.5, 0.0595744671), (1, -0.1244036441), (2, 0.0548079167), (4, -0.1361428733)):
    i = np.argmin(abs(t - T))
    close(t[i], T, 1e-9, "a frame at T")
    close(q[i], Q, 1e-8, ("q", T))
close(q, ref.sol(t)[0], 1e-8, "solve_ivp")
u = signal("DampedOscillator.jvkh5", "u")
close(u[:, 1], 3 * np.cos(2 * np.pi * 0.7 * t - 0.2), 1e-12, "input")
)py");
  runModel(damped, settings(array + R"(<ctl:includeTransientSolution>0</ctl:includeTransientSolution>
    </ctl:visualizeSuperposedSolution><ctl:plotStepSize>0.01</ctl:plotStepSize>)"));
  check(R"py(
d = rows("DampedOscillator.jvkh5", "Mass")
t, q = d[:, 0], d[:, 1]
W = 2 * np.pi * 0.7
Z = 3 * np.exp(-0.2j) / (50 - 2 * W**2 + 2j * W)
close(q, (Z * np.exp(1j * W * t)).real, 1e-8, "about z0 = 0")
)py");
}

// An empty list leaves the transient alone: the free decay from the initial state, no input.
TEST_F(LinearSystemAnalyzer, SuperposedSolutionWithoutExcitation) {
  runModel(damped, {before(frequencies, "<ctl:initialState>[0.1;0]</ctl:initialState>"),
                    before(tail, R"(<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray/>
      <ctl:timeSpan>2</ctl:timeSpan></ctl:visualizeSuperposedSolution><ctl:plotStepSize>0.01</ctl:plotStepSize>)")});
  check(R"py(
from scipy.integrate import solve_ivp
d = rows("DampedOscillator.jvkh5", "Mass")
t, q = d[:, 0], d[:, 1]
close(t[[0, -1]], [0, 2], 1e-9, "from 0 over the time span")
ref = solve_ivp(lambda t, x: [x[1], (-2 * x[1] - 50 * x[0]) / 2], (0, 2.01), [0.1, 0], rtol=1e-12, atol=1e-14,
                dense_output=True)
close(q, ref.sol(t)[0], 1e-8, "free decay")
close(signal("DampedOscillator.jvkh5", "u")[:, 1], 0 * t, 0, "no input")
close(r["lti system/initial state"][:], [0.1, 0], 0, "the initial state as read")
)py");
}

// Sources of sizes 2 and 1: lines 0, 1 for the first, 0 for the second.
TEST_F(LinearSystemAnalyzer, TableOfSeveralSources) {
  runModel(damped, {{R"(<ctl:ExternSignalSource name="u">)",
                     R"(<ctl:ExternSignalSource name="a"><ctl:sourceSize>2</ctl:sourceSize></ctl:ExternSignalSource>
      <ctl:ExternSignalSource name="u">)"},
                    {"<ctl:excitationFrequencies>[0.5;1;2]</ctl:excitationFrequencies>", ""}});
  expectTables("/Link[a] u 0\n/Link[a] u 1\n/Link[u] u 0\n", "/Link[y] y 0\n");
  check(R"py(
B = r["lti system/input matrix"][:]
close(B, [[0, 0, 0], [0, 0, 0.5]], 1e-6, "the unused source has zero columns")
)py");
}

// The three result files are replaced together and whole. A run whose disk fills, whose
// result file's rename is refused, or that is killed there leaves the last run's three byte
// for byte (with no temporary beside them, but for a killed run's, which the next run
// sweeps); a run that succeeds then replaces all three.
TEST_F(LinearSystemAnalyzer, FailedRunKeepsTheLastResults) {
  runModel(damped);
  const char *files[] = {"linear_system_analysis.h5", "inputtable.asc", "outputtable.asc"};
  std::vector<std::string> last;
  for (const char *file : files) last.push_back(jorvak_test::readFile(file));
  // Another source (and no excitation, which has one amplitude): other tables and another
  // input matrix.
  const std::string other = jorvak_test::writeVariant(
    damped, {{R"(<ctl:ExternSignalSource name="u">)",
              R"(<ctl:ExternSignalSource name="a"><ctl:sourceSize>2</ctl:sourceSize></ctl:ExternSignalSource>
      <ctl:ExternSignalSource name="u">)"},
             {"<ctl:excitationFrequencies>[0.5;1;2]</ctl:excitationFrequencies>", ""}});
  // The run's renames: the result file's is the first (the tables follow it; the plot file
  // is never published, the analyser plots no row here).
  auto traced = [&](const std::string &inject) {
    return jorvak_test::run("strace", {"-f", "-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:" + inject + ":when=1",
                                       RUNNER_PROGRAM, other},
                            jorvak_test::withoutLeakScan(), jorvak_test::ChildProcess::Errors::merge);
  };
  struct Failure {
    const char *what;
    std::function<jorvak_test::RunResult()> run;
    std::string message; // "" for a killed run
  };
  const Failure failures[] = {
    // Room for the shared-memory blocks, not for the result file.
    {"full disk", [&] { return jorvak_test::runWithFileSizeLimit(6000, RUNNER_PROGRAM, {other}); }, "File too large"},
    {"refused rename", [&] { return traced("error=EACCES"); }, "Permission denied"},
    {"killed at the rename", [&] { return traced("signal=SIGKILL"); }, ""},
  };
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.what);
    const auto r = f.run();
    if (f.message.empty())
      EXPECT_FALSE(r.exited() && r.status == 0) << r.output;
    else {
      ASSERT_TRUE(r.exited()) << "signal " << r.signal << ": " << r.output;
      EXPECT_NE(r.status, 0) << r.output;
      EXPECT_NE(r.output.find(f.message), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("linear_system_analysis.h5"), std::string::npos) << r.output;
      EXPECT_EQ(jorvak_test::replacementTemporariesIn("."), "");
    }
    for (std::size_t i = 0; i < last.size(); ++i) EXPECT_TRUE(jorvak_test::readFile(files[i]) == last[i]) << files[i];
  }
  runModel(other);
  EXPECT_EQ(jorvak_test::replacementTemporariesIn("."), "");
  expectTables("/Link[a] u 0\n/Link[a] u 1\n/Link[u] u 0\n", "/Link[y] y 0\n");
  check(R"py(
assert r["lti system/input matrix"].shape == (2, 3)
)py");
}

// SIGINT while a mode is animated: that loop ends, the first frame of the response animation
// ends execute with the kernel's error, and the result file is whole.
TEST_F(LinearSystemAnalyzer, InterruptDuringAnimation) {
  std::string text = jorvak_test::readFile(damped);
  text.replace(text.find(tail), tail.size(),
               "<ctl:visualizeNormalModes/><ctl:visualizeFrequencyResponse/><ctl:loops>100000000</ctl:loops>" + tail);
  jorvak_test::writeFile("model.jorvak.xml", text);
  jorvak_test::ChildProcess runner(RUNNER_PROGRAM, {"model.jorvak.xml"});
  ASSERT_NE(runner.waitFor("Done initializing stage 3/3", 20000), "");
  // The result file is written before the first frame; then wait until the mode's frames are
  // being plotted (three rows in the plot file, read as a reader follows a writer).
  for (int i = 0; i < 200 && !exists("linear_system_analysis.h5"); ++i) usleep(10000);
  python(R"py(
import h5py, time
end = time.monotonic() + 20
while True:
    try:
        with h5py.File("DampedOscillator.jvkh5", "r", swmr=True) as f:
            if f["objects/Mass/data"].shape[0] >= 3:
                break
    except (OSError, KeyError):
        pass
    assert time.monotonic() < end, "no frame of the mode plotted within 20 s"
    time.sleep(0.01)
)py");
  runner.signal(SIGINT);
  const auto r = runner.finish();
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("User exit request"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Integrator has not stopped integration"), std::string::npos) << r.output;
  check(R"py(
for g in ("initial output", "frequency response analysis", "modal analysis", "eigenanalysis", "lti system"):
    assert g in r, g
assert r["frequency response analysis/output response"].shape == (1, 3)
t = rows("DampedOscillator.jvkh5", "Mass")[:, 0]
assert len(t) > 2
assert np.all(np.diff(t[:-1]) > 0), "the mode's frames"
assert t[-1] == 0, "an interrupted mode animation leaves the running time: the response's one frame is at 0"
)py");
}

namespace {

struct Failure {
  const char *what;
  const char *model; // "chain", "damped" or "undamped"
  Replacements replacements;
  std::string message;
  std::string where;     // part of the location
  bool filesWritten{true}; // whether the result file may exist afterwards
};

const std::string inAnalyzer = "model.jorvak.xml:";

const Failure failures[] = {
  {"initial state of three values", "chain", {before(frequencies, "<ctl:initialState>[1;2;3]</ctl:initialState>")},
   "(LinearSystemAnalyzer::execute): size of z0 does not match, must be 6, but is 3.", inAnalyzer, false},
  {"initial state without the internal state", "damped",
   {{"</links>", R"(<ctl:StateMachine name="machine"><ctl:state name="A" value="0"/></ctl:StateMachine></links>)"},
    before(frequencies, "<ctl:initialState>[0;0]</ctl:initialState>")},
   "(LinearSystemAnalyzer::execute): size of z0 does not match, must be 3, but is 2.", inAnalyzer, false},
  {"initial input of two values", "damped", {before(frequencies, "<ctl:initialInput>[1;2]</ctl:initialInput>")},
   "(LinearSystemAnalyzer::execute): size of u0 does not match, must be 1, but is 2.", inAnalyzer, false},
  {"frequencies without amplitude function", "damped",
   {{"<ctl:excitationAmplitudeFunction><jv:ConstantFunction><jv:a0>1</jv:a0></jv:ConstantFunction></"
     "ctl:excitationAmplitudeFunction>",
     ""}},
   "(LinearSystemAnalyzer::execute): excitation amplitude function must be defined", inAnalyzer, false},
  {"amplitude function of the wrong size", "undamped",
   {{tail, "<ctl:excitationFrequencies>[1]</ctl:excitationFrequencies><ctl:excitationAmplitudeFunction><jv:"
           "ConstantFunction><jv:a0>1</jv:a0></jv:ConstantFunction></ctl:excitationAmplitudeFunction>" +
             tail}},
   "(LinearSystemAnalyzer::execute): size of excitation amplitude function does not match, must be 0, but is 1.",
   inAnalyzer, false},
  {"array of two for one input", "damped",
   {{tail, "<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray><ctl:ele>[1,1,0]</"
           "ctl:ele><ctl:ele>[1,1,0]</ctl:ele></ctl:frequencyAmplitudePhaseArray></ctl:visualizeSuperposedSolution>" +
             tail}},
   "(LinearSystemAnalyzer::execute): size of frequency amplitude phase array does not match, must be 1, but is 2.",
   inAnalyzer, false},
  {"mode number beyond", "chain",
   {{"<ctl:visualizeNormalModes/>",
     "<ctl:visualizeNormalModes><ctl:modeNumbers>[1;4]</ctl:modeNumbers></ctl:visualizeNormalModes>"}},
   "(LinearSystemAnalyzer::execute): mode numbers do not match, must be within the range [1,3]", inAnalyzer},
  {"frequency range of three values", "chain",
   {{"<ctl:visualizeFrequencyResponse/>",
     "<ctl:visualizeFrequencyResponse><ctl:frequencyRange>[0;1;2]</ctl:frequencyRange></"
     "ctl:visualizeFrequencyResponse>"}},
   "'frequencyRange' must hold two values (lower and upper bound in Hz), not 3", inAnalyzer, false},
  {"superposed solution without array", "damped",
   {{tail, "<ctl:visualizeSuperposedSolution><ctl:timeSpan>1</ctl:timeSpan></ctl:visualizeSuperposedSolution>" +
             tail}},
   "frequencyAmplitudePhaseArray", inAnalyzer, false},
  {"array of two columns", "damped",
   {{tail, "<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray><ctl:ele>[1,1]</ctl:ele></"
           "ctl:frequencyAmplitudePhaseArray></ctl:visualizeSuperposedSolution>" +
             tail}},
   "A frequency-amplitude-phase matrix must have three columns (frequency in Hz, amplitude, phase in rad), not 2",
   inAnalyzer, false},
  // A step or period of zero would never end the frame loop.
  {"plot step of zero", "chain", {{"<ctl:plotStepSize>0.01", "<ctl:plotStepSize>0"}},
   "(LinearSystemAnalyzer::execute): plotStepSize must be > 0, not 0 (an animation steps by it)", inAnalyzer},
  {"excitation frequency of zero", "damped",
   {{"[0.5;1;2]", "[0;1]"}, {tail, "<ctl:visualizeFrequencyResponse/>" + tail}},
   "(LinearSystemAnalyzer::execute): excitationFrequencies entry 1 must be > 0, not 0 Hz: a frequency within "
   "frequencyRange is animated",
   inAnalyzer},
  {"endless time span", "damped",
   {before(tail, "<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray/><ctl:timeSpan>inf</"
                 "ctl:timeSpan></ctl:visualizeSuperposedSolution>")},
   "(LinearSystemAnalyzer::execute): timeSpan must be finite, not inf (the superposed solution runs over it)", inAnalyzer},
  // Settings no analysis can mean, refused at their line before anything is computed.
  {"natural frequency band reversed", "chain",
   {before(frequencies, "<ctl:minimumNaturalFrequency>100</ctl:minimumNaturalFrequency>"
                        "<ctl:maximumNaturalFrequency>1</ctl:maximumNaturalFrequency>")},
   "minimumNaturalFrequency (100) must not be greater than maximumNaturalFrequency (1)", inAnalyzer + "121", false},
  {"negative minimum natural frequency", "chain",
   {before(frequencies, "<ctl:minimumNaturalFrequency>-1</ctl:minimumNaturalFrequency>")},
   "minimumNaturalFrequency must be ≥ 0, not -1", inAnalyzer + "121", false},
  {"no excitation frequency", "chain", {{"[0.5;1;2]</ctl:excitationFrequencies>", "[]</ctl:excitationFrequencies>"}},
   "excitationFrequencies must hold at least one frequency (in Hz)", inAnalyzer + "121", false},
  {"negative excitation frequency", "chain", {{"[0.5;1;2]</ctl:excitationFrequencies>", "[0.5;-1;2]</ctl:excitationFrequencies>"}},
   "excitationFrequencies entry 2 must be ≥ 0, not -1", inAnalyzer + "121", false},
  {"frequency range reversed", "chain",
   {{"<ctl:visualizeFrequencyResponse/>",
     "<ctl:visualizeFrequencyResponse><ctl:frequencyRange>[10;1]</ctl:frequencyRange></ctl:visualizeFrequencyResponse>"}},
   "frequencyRange must be ordered [lower; upper], not [10; 1]", inAnalyzer + "124", false},
  {"frequency range below zero", "chain",
   {{"<ctl:visualizeFrequencyResponse/>",
     "<ctl:visualizeFrequencyResponse><ctl:frequencyRange>[-1;1]</ctl:frequencyRange></ctl:visualizeFrequencyResponse>"}},
   "frequencyRange entry 1 must be ≥ 0, not -1", inAnalyzer + "124", false},
  {"negative loop count", "chain", {{"<ctl:loops>2<", "<ctl:loops>-1<"}}, "loops must lie in [0, 1000000000], not -1",
   inAnalyzer + "126", false},
  {"fractional loop count", "chain", {{"<ctl:loops>2<", "<ctl:loops>1.5<"}}, "loops must be a whole number, not 1.5",
   inAnalyzer + "126", false},
  {"mode number zero", "chain",
   {{"<ctl:visualizeNormalModes/>",
     "<ctl:visualizeNormalModes><ctl:modeNumbers>[0;1]</ctl:modeNumbers></ctl:visualizeNormalModes>"}},
   "modeNumbers must be ≥ 1, not 0", inAnalyzer + "123", false},
  {"negative time span", "damped",
   {before(tail, "<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray/><ctl:timeSpan>-1</"
                 "ctl:timeSpan></ctl:visualizeSuperposedSolution>")},
   "timeSpan must be ≥ 0, not -1", inAnalyzer, false},
  {"array row of a negative frequency", "damped",
   {{tail, "<ctl:visualizeSuperposedSolution><ctl:frequencyAmplitudePhaseArray><ctl:ele>[1,1,0;-2,1,0]</ctl:ele></"
           "ctl:frequencyAmplitudePhaseArray></ctl:visualizeSuperposedSolution>" +
             tail}},
   "row 2 frequency must be ≥ 0, not -2", inAnalyzer, false},
  {"mode of zero frequency", "undamped",
   {{"39.47841760435743", "0"},
    before("<ctl:maximumNaturalFrequency>", "<ctl:minimumNaturalFrequency>0</ctl:minimumNaturalFrequency>"),
    before(tail, "<ctl:visualizeNormalModes/>")},
   "(LinearSystemAnalyzer::execute): mode 1 has the natural frequency 0 Hz and cannot be animated",
   inAnalyzer},
};

void PrintTo(const Failure &f, std::ostream *os) { *os << f.what; }

class LinearSystemAnalyzerErrors : public LinearSystemAnalyzer, public ::testing::WithParamInterface<Failure> {};

} // namespace

TEST_P(LinearSystemAnalyzerErrors, EndWithALocatedMessage) {
  const Failure &f = GetParam();
  const std::string model = std::string(f.model) == "chain" ? chain : std::string(f.model) == "damped" ? damped : undamped;
  const auto r = runVariant(model, f.replacements);
  // A refusal, never a crash.
  EXPECT_TRUE(r.exited()) << "ended by signal " << r.signal << ": " << r.output;
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(f.message), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(f.where), std::string::npos) << r.output;
  if (!f.filesWritten) {
    EXPECT_FALSE(exists("inputtable.asc"));
    EXPECT_FALSE(exists("linear_system_analysis.h5"));
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, LinearSystemAnalyzerErrors, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure> &info) {
                           std::string name = info.param.what;
                           for (char &c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A table that cannot be written is an error naming it, not a silent gap.
TEST_F(LinearSystemAnalyzer, UnwritableTableIsAnError) {
  for (const char *table : {"inputtable.asc", "outputtable.asc"}) {
    SCOPED_TRACE(table);
    ASSERT_EQ(mkdir(table, 0755), 0);
    const auto r = runVariant(damped);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("(LinearSystemAnalyzer::execute): cannot open ") + table + " for writing"),
              std::string::npos)
      << r.output;
    EXPECT_NE(r.output.find(inAnalyzer), std::string::npos) << r.output;
    ASSERT_EQ(rmdir(table), 0);
  }
}
