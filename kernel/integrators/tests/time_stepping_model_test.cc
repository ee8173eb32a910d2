// The time-stepping schemes on model files run by the runner program; the rows are read from
// the plot file with h5py (Debian's /usr/bin/python3) and compared with closed forms and
// NumPy transcriptions of the schemes.

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/child_process.h"
#include "testsupport/model_run_test.h"
#include "testsupport/run_directory_test.h"

using namespace std;
using jorvak_test::RunResult;

namespace {

string model(const string &name) { return string(MODEL_DIR) + "/" + name + ".jorvak.xml"; }

string variant(const string &name, const vector<pair<string, string>> &replacements) {
  return jorvak_test::writeVariant(model(name), replacements);
}

class TimeSteppingModels : public jorvak_test::RunDirectoryTest {
 protected:
  TimeSteppingModels() : RunDirectoryTest("jorvak-timestepping-") {}

  static RunResult run(const string &file) { return jorvak_test::run(RUNNER_PROGRAM, {file}); }
  // The model `name`, `from` replaced by `to`, run by the scheme: the warning that begins with
  // `words` (at the contact's line) is said once, holding `cannot`, where `said`, else not at all.
  static void expectSaidOnce(const string &name, const string &from, const string &to, const char *scheme,
                             const string &words, const char *cannot, bool said) {
    const RunResult r = run(variant(name, {{from, to},
                                           {"<TimeSteppingIntegrator", string("<") + scheme},
                                           {"</TimeSteppingIntegrator>", string("</") + scheme + ">"}}));
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t at = r.output.find(words);
    EXPECT_EQ(at != string::npos, said) << r.output;
    if (at == string::npos) return;
    EXPECT_EQ(r.output.find(words, at + 1), string::npos) << "said once";
    EXPECT_NE(r.output.find(cannot, at), string::npos) << r.output;
  }
  // Whether the texts appear in this order.
  static bool inOrder(const string &text, const vector<string> &parts) {
    size_t pos = 0;
    for (const auto &p : parts) {
      pos = text.find(p, pos);
      if (pos == string::npos) return false;
      pos += p.size();
    }
    return true;
  }
};

const char *columns = R"py(
import h5py, numpy as np
def column(file, path, label):
    d = h5py.File(file, "r")[path]
    labels = [x.decode() if isinstance(x, bytes) else x for x in d.attrs["Column Label"]]
    return d[:, 0], d[:, labels.index(label)]
)py";

// The ball falling along x: rows exactly the recursion's y_n = 1 − gΔt²·n(n−1)/2 (n the
// steps before the row), the summary in its order.
TEST_F(TimeSteppingModels, FallingBall) {
  const RunResult r = run(model("falling_ball"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(inOrder(r.output, {"******************************", "INTEGRATION SUMMARY: ", "End time [s]: 0.5",
                                 "Integration time [s]: ", "Integration steps: 5000",
                                 "Maximum number of iterations: 0", "Average number of iterations: 0",
                                 "******************************"}))
      << r.output;
  python(string(columns) + R"py(
t, y = column("FallingBall.jvkh5", "/objects/Ball/data", "generalized position (0)")
assert len(t) == 501, len(t)
n = 10.0 * np.arange(501)
dt, g = 1e-4, 9.81
assert np.max(np.abs(y - (1 - g * dt**2 * n * (n - 1) / 2))) < 1e-12, np.max(np.abs(y - (1 - g * dt**2 * n * (n - 1) / 2)))
assert np.max(np.abs(t - 1e-3 * np.arange(501))) < 1e-12
assert abs(y[100] - 0.95099905) < 1e-12, y[100]
)py");

  const RunResult longer = run(variant("falling_ball", {{"<endTime>0.5</endTime>", "<endTime>2</endTime>"}}));
  ASSERT_EQ(longer.status, 0) << longer.output;
  EXPECT_NE(longer.output.find("Integration steps: 20000\n"), string::npos) << longer.output;

  const RunResult coarse = run(variant("falling_ball", {{"<plotStepSize>1e-3</plotStepSize>", "<plotStepSize>2.5e-3</plotStepSize>"},
                                                        {"<stepSize>1e-4</stepSize>", "<stepSize>1e-3</stepSize>"}}));
  ASSERT_EQ(coarse.status, 0) << coarse.output;
  // At the integrator's line, with the rows' spacing.
  EXPECT_TRUE(std::regex_search(coarse.output, std::regex("falling_ball[-a-z0-9]*\\.jorvak\\.xml:[0-9]+: Due to the plot-Step settings it is "
                                                          "not possible to plot exactly at the correct times\\. plotStepSize "
                                                          "0\\.0025 is no multiple of the step size 0\\.001: the rows come "
                                                          "every 0\\.003 s \\(every 3 steps\\)")))
      << coarse.output;
}

// The same fall run by the other schemes, read from the plot file: the rows on the plot grid
// and the height against 1 − g·t²/2 (exact for the trapezoidal stages of HETS2 and the
// extrapolation of order 2; first order for Euler).
TEST_F(TimeSteppingModels, FallByEveryScheme) {
  struct Case {
    const char *element;
    const char *settings;   // in place of stepSize
    const char *tolerance;  // of the height
    const char *lag;        // of the row times behind the grid; None: SSC plots at step ends
  } cases[] = {
      {"HETS2Integrator", "<stepSize>1e-4</stepSize>", "1e-12", "1e-12"},
      {"ThetaTimeSteppingIntegrator", "<stepSize>1e-4</stepSize><theta>0.5</theta>", "1e-3", "1e-12"},
      {"TimeSteppingSSCIntegrator", "<maximumOrder>2</maximumOrder><initialStepSize>1e-4</initialStepSize>", "1e-9",
       "None"},
      {"BoostOdeintDOS_RKDOPRI5", "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", "1e-9", "1e-12"},
      {"BoostOdeintDOS_BulirschStoer", "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", "1e-9", "1e-12"},
      {"BoostOdeintDOS_Rosenbrock4", "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", "1e-8", "1e-12"},
      {"BoostOdeintDOS_Euler", "<initialStepSize>1e-4</initialStepSize>", "1e-3", "1e-12"},
  };
  for (const Case &c : cases) {
    const string ts = "TimeSteppingIntegrator";
    const RunResult r = run(variant("falling_ball", {{"<stepSize>1e-4</stepSize>", c.settings},
                                                     {"<" + ts, string("<") + c.element},
                                                     {"</" + ts, string("</") + c.element}}));
    ASSERT_EQ(r.status, 0) << c.element << ": " << r.output;
    python(string(columns) + "tolerance, lag = " + c.tolerance + ", " + c.lag + R"py(
t, y = column("FallingBall.jvkh5", "/objects/Ball/data", "generalized position (0)")
assert len(t) >= 500, len(t)
if lag is not None:
    behind = t[:500] - 1e-3 * np.arange(500)
    assert np.min(behind) > -1e-12 and np.max(behind) < lag, (np.min(behind), np.max(behind))
err = np.max(np.abs(y - (1 - 9.81 * t**2 / 2)))
assert err < tolerance, err
)py");
  }
}

const char *bouncingBallCheck = R"py(
t, y = column("BouncingBall.jvkh5", "/objects/Ball/data", "generalized position (0)")
_, u = column("BouncingBall.jvkh5", "/objects/Ball/data", "generalized velocity (0)")
tf, force = column("BouncingBall.jvkh5", "/links/Contact/Contact_0/data", "generalized force (0)")
# An impact reverses the velocity in the step from the row at t[k] to the next: its time is
# taken as the middle of that step.
impacts = np.array([(t[k] + t[k + 1]) / 2 for k in range(len(t) - 1) if u[k] < 0 and u[k + 1] > 0])
expected = np.array([0.45152, 0.90305, 1.12881, 1.24169])
assert len(impacts) >= 4, impacts
assert np.max(np.abs(impacts[:4] - expected)) <= bound, (impacts[:4], expected)
for a, b, apex in [(impacts[0], impacts[1], 0.25), (impacts[1], impacts[2], 0.0625)]:
    m = (t > a) & (t < b)
    assert abs(np.max(y[m]) - apex) < 0.005 * apex, (np.max(y[m]), apex)
# At rest after the Zeno time 1.3546 s, the contact carrying the weight.
rest = t > 1.36
assert np.max(np.abs(y[rest])) < 1e-6, np.max(np.abs(y[rest]))
carried = tf > 1.4
assert np.max(np.abs(force[carried] - 9.81)) < 1e-6, (np.min(force[carried]), np.max(force[carried]))
np.save("rows.npy", np.column_stack((t, y, u)))
if peer:
    # Moreau–Jean's scheme (θ = 0.5, the same h): contact active when q + h/2·v ≤ 0, then
    # v⁺ = max(v − h·g, −e·v), q⁺ = q + h·(v + v⁺)/2; the two schemes differ by O(h).
    h, e, q, v, mj = 1e-4, 0.5, 1.0, 0.0, []
    for k in range(len(t)):
        mj.append(q)
        vf = v - h * 9.81
        vn = max(vf, -e * v) if q + h / 2 * v <= 0 else vf
        q, v = q + h * (v + vn) / 2, vn
    assert np.max(np.abs(y - np.array(mj))) < 1e-3, np.max(np.abs(y - np.array(mj)))
)py";

// The bouncing ball (restitution 0.5, dropped from 1 m) by time stepping with each impact
// solver, by theta time stepping and half-explicit time stepping (Δt = 0.1 ms) and with
// step-size control (dtMax = 0.1 ms): the impacts, the apexes, the rest on the floor with
// the contact force equal to the weight. The impact solvers give the same rows. HETS2 keeps
// the penetration of its impulsive step in the positions, so its impacts drift by up to
// about two steps per bounce: its bound is 3Δt.
TEST_F(TimeSteppingModels, BouncingBall) {
  const string ts = "TimeSteppingIntegrator";
  struct Case {
    const char *what;
    vector<pair<string, string>> replacements;
    const char *bound;   // of the impact times
    const char *output;  // a summary line (the beginning of its number is checked below)
    const char *peer;    // compared with Moreau–Jean's scheme at every row
  };
  const vector<Case> cases{
      {"fixed point", {}, "2e-4", "Integration steps: 20000", "True"},
      {"Gauss-Seidel", {{"\"fixedpoint\"", "\"GaussSeidel\""}}, "2e-4", "Integration steps: 20000", "False"},
      {"root finding", {{"\"fixedpoint\"", "\"rootfinding\""}}, "2e-4", "Integration steps: 20000", "False"},
      {"theta", {{"<" + ts, "<ThetaTimeSteppingIntegrator"}, {"</" + ts, "</ThetaTimeSteppingIntegrator"}},
       "2e-4", "Done initializing", "True"},
      {"HETS2", {{"<" + ts, "<HETS2Integrator"}, {"</" + ts, "</HETS2Integrator"}}, "3e-4",
       "Fraction of impulsive integration steps: ", "False"},
      {"SSC",
       {{"<" + ts, "<TimeSteppingSSCIntegrator"},
        {"</" + ts, "</TimeSteppingSSCIntegrator"},
        {"<stepSize>1e-4</stepSize>", "<maximumStepSize>1e-4</maximumStepSize><initialStepSize>1e-4</initialStepSize>"}},
       "2e-4", "Steps with events: ", "False"},
  };
  for (const Case &c : cases) {
    const RunResult r = run(variant("bouncing_ball", c.replacements));
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
    const size_t pos = r.output.find(c.output);
    ASSERT_NE(pos, string::npos) << c.what << ": " << r.output;
    const string number = r.output.substr(pos + string(c.output).size());
    if (string(c.what) == "HETS2") {
      EXPECT_GT(stod(number), 0) << r.output;
    } else if (string(c.what) == "SSC") {
      EXPECT_GE(stoi(number), 6) << r.output;
    }
    python(string(columns) + "bound, peer = " + c.bound + ", " + c.peer + bouncingBallCheck);
    ASSERT_EQ(rename("rows.npy", (string(c.what) + ".npy").c_str()), 0);
    ASSERT_EQ(unlink("BouncingBall.jvkh5"), 0);
  }
  python(R"py(
import numpy as np
rows = [np.load(name + ".npy") for name in ("fixed point", "Gauss-Seidel", "root finding")]
for other in rows[1:]:
    assert other.shape == rows[0].shape and np.max(np.abs(other - rows[0])) < 1e-8, np.max(np.abs(other - rows[0]))
)py");
}

// Started 1 cm inside the floor, the step-size-controlled scheme steps on from the projected
// state: its rows never go back below the floor.
TEST_F(TimeSteppingModels, StepSizeControlStartsFromTheProjectedState) {
  const string ts = "TimeSteppingIntegrator";
  const RunResult r = run(variant("bouncing_ball", {{"<" + ts, "<TimeSteppingSSCIntegrator"},
                                                    {"</" + ts, "</TimeSteppingSSCIntegrator"},
                                                    {"<endTime>2</endTime>", "<endTime>0.01</endTime>"},
                                                    {"<stepSize>1e-4</stepSize>", "<initialStepSize>1e-4</initialStepSize>"},
                                                    {"</plotStepSize>", "</plotStepSize><initialState>[-0.01;0]</initialState>"}}));
  ASSERT_EQ(r.status, 0) << r.output;
  python(string(columns) + R"py(
t, y = column("BouncingBall.jvkh5", "/objects/Ball/data", "generalized position (0)")
assert len(t) > 10 and np.min(y) > -1e-6, (len(t), np.min(y), y[:5])
)py");
}

// A block pushed at 2 m/s along the floor with Coulomb friction μ = 0.3: the friction force
// μ·m·g while it slides, at rest from the first row after v0/(μg) = 0.679579 s, at
// x = v0²/(2μg) within v0·Δt. On a slope of 30° (gravity turned) it sticks with μ = 0.7,
// the friction carrying the weight's tangential part; with μ = 0.3 it slides down with
// a = g·(sin 30° − μ·cos 30°).
TEST_F(TimeSteppingModels, SlidingBlock) {
  const RunResult r = run(model("sliding_block"));
  ASSERT_EQ(r.status, 0) << r.output;
  python(string(columns) + R"py(
t, x = column("SlidingBlock.jvkh5", "/objects/Block/data", "generalized position (0)")
_, v = column("SlidingBlock.jvkh5", "/objects/Block/data", "generalized velocity (0)")
_, normal = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (0)")
_, friction = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (1)")
tStop = 2 / (0.3 * 9.81)
sliding = (t > 0) & (t < tStop - 1e-4)
assert np.max(np.abs(np.abs(friction[sliding]) - 2.943)) < 1e-9, friction[sliding]
assert np.max(np.abs(normal[1:] - 9.81)) < 1e-9
first = np.argmax(t > tStop)
assert v[first] == 0 and np.all(v[first:] == 0) and v[first - 1] > 0, (t[first], v[first - 1:first + 1])
assert abs(x[-1] - tStop) < 2 * 1e-4, x[-1]
assert np.max(np.abs(friction[first + 1:])) < 1e-12
)py");
  const string gravity = "<accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>";
  const string slope = "<accelerationOfGravity>[-4.905;-8.4957092110635;0]</accelerationOfGravity>";
  for (const char *mu : {"0.7", "0.3"}) {
    const RunResult s = run(variant("sliding_block", {{"[2;0]", "[0;0]"},
                                                      {"<frictionCoefficient>0.3", string("<frictionCoefficient>") + mu},
                                                      {gravity, slope}}));
    ASSERT_EQ(s.status, 0) << s.output;
    python(string(columns) + "mu = " + mu + R"py(
t, x = column("SlidingBlock.jvkh5", "/objects/Block/data", "generalized position (0)")
_, normal = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (0)")
_, friction = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (1)")
assert np.max(np.abs(normal[1:] - 8.4957092110635)) < 1e-9, normal
if mu == 0.7:
    assert np.max(np.abs(x)) < 1e-12 and np.max(np.abs(np.abs(friction[1:]) - 4.905)) < 1e-9, (x, friction)
else:
    a = 9.81 * (0.5 - 0.3 * np.sqrt(3) / 2)
    k = np.argmin(np.abs(t - 0.5))
    assert abs(t[k] - 0.5) < 1e-9 and abs(abs(x[k]) - 0.29454) < a * 1e-4 * 0.5 + 5e-6, (x[k], a * 0.25 / 2)
)py");
  }
}

// The block sliding from 2 m/s under the set-valued Stribeck law μ(v) = 0.3 − 0.05·v, spatial
// (two friction directions) or planar (one): v' = −g·μ(v), so v(t) = (v0 + c/k)·e^(−k·t) − c/k
// (c = 0.3·g, k = −0.05·g) until it sticks at 0.8267 s. HETS2's stages solve the friction for the
// stage's end velocity over the stage's length, under either constraint solver; its friction must
// be the law's at the slip speed, not at that speed over the step (a negative coefficient that
// drove the block on until its forces were NaN), nor the coefficient at rest (the planar law slid
// at 0.3·g and stopped at 0.68 s). Time stepping, on impulses, takes the law at the speed after its
// step.
TEST_F(TimeSteppingModels, StribeckFrictionAtTheSlipSpeed) {
  const string linear = "<frictionFunction><LinearFunction><a0>0.3</a0><a1>-0.05</a1></LinearFunction></frictionFunction>";
  struct Case {
    const char *law, *scheme, *solver;
  };
  const Case cases[] = {
      {"Spatial", "HETS2Integrator", "fixedpoint"},       {"Spatial", "HETS2Integrator", "rootfinding"},
      {"Spatial", "TimeSteppingIntegrator", "fixedpoint"}, {"Planar", "HETS2Integrator", "fixedpoint"},
      {"Planar", "HETS2Integrator", "rootfinding"},       {"Planar", "HETS2Integrator", "GaussSeidel"},
      {"Planar", "TimeSteppingIntegrator", "fixedpoint"}};
  for (const Case &c : cases) {
    const string what = string(c.law) + " " + c.scheme + " " + c.solver, law = c.law;
    SCOPED_TRACE(what);
    const string stribeck = "<" + law + "StribeckFriction>" + linear + "</" + law + "StribeckFriction>";
    const string impact = "<tangentialImpactLaw><" + law + "StribeckImpact>" + linear + "</" + law +
                          "StribeckImpact></tangentialImpactLaw></Contact>";
    const RunResult r = run(variant(
        "sliding_block",
        {{"<PlanarCoulombFriction><frictionCoefficient>0.3</frictionCoefficient></PlanarCoulombFriction>", stribeck},
         {"</Contact>", impact},
         {"<impactSolver>\"fixedpoint\"</impactSolver>", string("<constraintSolver>\"") + c.solver +
                                                             "\"</constraintSolver><impactSolver>\"" + c.solver + "\"</impactSolver>"},
         {"<TimeSteppingIntegrator", string("<") + c.scheme}, {"</TimeSteppingIntegrator", string("</") + c.scheme}}));
    ASSERT_EQ(r.status, 0) << what << ": " << r.output;
    EXPECT_EQ(r.output.find("no convergence"), string::npos) << what << ": " << r.output;
    python(string(columns) + "directions = " + (law == "Spatial" ? "2" : "1") + R"py(
g, v0 = 9.81, 2.0
c, k = 0.3 * g, -0.05 * g
t, v = column("SlidingBlock.jvkh5", "/objects/Block/data", "generalized velocity (0)")
_, f1 = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (1)")
f2 = column("SlidingBlock.jvkh5", "/links/Contact/Contact_0/data", "generalized force (2)")[1] if directions == 2 else 0 * f1
stop = np.log((c / k) / (v0 + c / k)) / -k
assert abs(t[-1] - 1) < 1e-9, t[-1]
ev = np.where(t < stop, (v0 + c / k) * np.exp(-k * np.minimum(t, stop)) - c / k, 0.0)
assert np.max(np.abs(v - ev)) < 1e-3, np.max(np.abs(v - ev))
sliding = (t > 1e-3) & (t < stop - 1e-3)
friction = np.hypot(f1, f2)[sliding]
assert np.max(np.abs(friction - (0.3 - 0.05 * v[sliding]) * g)) < 1e-3, np.max(np.abs(friction - (0.3 - 0.05 * v[sliding]) * g))
assert np.max(np.abs(v[t > stop + 1e-3])) < 1e-12 * v0, np.max(np.abs(v[t > stop + 1e-3]))
stopped = t[np.argmax(np.abs(v) < 1e-12 * v0)]
assert abs(stopped - stop) < 1e-3, (stopped, stop)
)py");
  }
}

// A ball riding on a platform that rises as 0.05 m (1 − cos 2πt): the positions moved with the
// step's start velocities leave the ball off the platform by the step's error, a·Δt²/2 a step,
// into it while the platform speeds up (no drift projection by default) and above it where it
// slows. There the contact never opens by more than its gap tolerance, and every row plots the
// mean of the load m (g + a) over the row's span, to the velocity a·Δt that the step's error
// of the positions may take up within a row where the ball comes out of the platform. The theta
// scheme decides on the step's start positions at t + θΔt, where the platform has moved on: it
// sees the ball open by the platform's travel over θΔt and, but that the step's end positions
// are in, would let it fall for that step (a row of no force). Its rows, at the step's end
// positions, keep the ball off the platform by that travel, 0.05·2π·θΔt at the most. The
// step-size controlled scheme (its steps up to Δt, rows at the first step past each plot time)
// sees the ball open by a sub-step's drift, about the gap tolerance at its largest steps, and
// would let it fall for that sub-step and catch it the next (rows of no force and of twice the
// load); kept closed, the gap the drift opened is closed by one sub-step's impulse, m·gTol/h, and
// taken back by the next, which a row may part: its rows hold the load to a twentieth of the
// weight, the gap within one sub-step's drift of the tolerance.
TEST_F(TimeSteppingModels, BallRidesOnASlowingPlatform) {
  const char *ssc = "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar><relativeToleranceScalar>1e-8"
                    "</relativeToleranceScalar><maximumStepSize>1e-4</maximumStepSize>";
  struct Scheme {
    const char *name, *stepSize, *theta, *gapOver, *forceBound;
  };
  const Scheme schemes[] = {
      {"TimeSteppingIntegrator", "<stepSize>1e-4</stepSize>", "0", "0", "0.05 * w ** 2 * step / 1e-3"},
      {"ThetaTimeSteppingIntegrator", "<stepSize>1e-4</stepSize>", "0.5", "0", "0.05 * w ** 2 * step / 1e-3"},
      {"TimeSteppingSSCIntegrator", ssc, "0", "0.05 * w ** 2 * step ** 2 / 2", "9.81 / 20"}};
  for (const Scheme &c : schemes) {
    SCOPED_TRACE(c.name);
    const RunResult r = run(variant("slowing_platform", {{"<TimeSteppingIntegrator", string("<") + c.name},
                                                         {"</TimeSteppingIntegrator>", string("</") + c.name + ">"},
                                                         {"<stepSize>1e-4</stepSize>", c.stepSize}}));
    ASSERT_EQ(r.status, 0) << r.output;
    python(string(columns) + "w, step = 2 * np.pi, 1e-4\ntheta, gap_over, force_bound = " + c.theta + ", " +
           c.gapOver + ", " + c.forceBound + R"py(
path = "/links/Rest/Rest_0/data"
t, gap = column("SlowingPlatform.jvkh5", path, "generalized relative position (0)")
_, force = column("SlowingPlatform.jvkh5", path, "generalized force (0)")
span = np.diff(t)
load = 9.81 + 0.05 * w * (np.sin(w * t[1:]) - np.sin(w * (t[1:] - span))) / span
assert len(t) >= 1001 and abs(t[-1] - 1) < 1e-9 and np.max(gap) <= 1e-8 + 0.05 * w * theta * step + gap_over, np.max(gap)
off = np.abs(force[1:] - load)
assert np.max(off) < force_bound, (t[np.argmax(off) + 1], np.max(off))
)py");
  }
}

// A ball thrown up to a ceiling at its apex: moved with the step's start velocities, its position
// runs ahead of the parabola by Δt/2 times the speed it lost, 1.5e-4 m at the apex, so time
// stepping meets the ceiling 0.056 m/s short of the apex and takes that speed; whether a ceiling
// within that lead is reached at all the fixed step cannot tell, and it says so once, at the
// contact's line. A ceiling a millimetre below the apex (met at 0.15 m/s, 1.2 mm short of the
// turn) is resolved, and the theta scheme's positions, following the step's mean velocity, run
// ahead of nothing: neither says a word.
TEST_F(TimeSteppingModels, SaysAtTheContactsLineWhereItCannotResolveAGraze) {
  struct Case {
    const char *what, *height, *scheme;
    bool said;
  };
  const Case cases[] = {
      {"at the apex", "0.5", "TimeSteppingIntegrator", true},
      {"1e-6 m above the apex", "0.500001", "TimeSteppingIntegrator", true},
      {"1 mm below the apex", "0.499", "TimeSteppingIntegrator", false},
      {"at the apex, theta scheme", "0.5", "ThetaTimeSteppingIntegrator", false},
  };
  const string words = ".jorvak.xml:35: The contact meets its contour at t = ";  // the Contact's line
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    expectSaidOnce("ceiling_graze", "[0;0.5;0]", string("[0;") + c.height + ";0]", c.scheme, words,
                   "the fixed step cannot resolve this graze", c.said);
  }
}

// A ball dropped beside an open line's end onto its rounding (radius 5 mm): time stepping moves it
// 2.5e-4 m in at once, where the rounding's normal has turned by up to 0.3 rad from where its path
// met it, and says so once, at the contact's line. Dropped onto the line itself, or by the theta
// scheme (whose contacts decide on the step's start positions), nothing is said.
TEST_F(TimeSteppingModels, SaysAtTheContactsLineWhereItCannotResolveARoundedEnd) {
  struct Case {
    const char *what, *x, *scheme;
    bool said;
  };
  const Case cases[] = {
      {"onto the rounding", "1.003", "TimeSteppingIntegrator", true},
      {"onto the line", "0.99", "TimeSteppingIntegrator", false},
      {"onto the rounding, theta scheme", "1.003", "ThetaTimeSteppingIntegrator", false},
  };
  const string words = ".jorvak.xml:39: The contact meets the rounded end of its contour (radius 0.005 m)";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    expectSaidOnce("rounded_end", "[1.003;0.5]", string("[") + c.x + ";0.5]", c.scheme, words,
                   "the fixed step cannot resolve the rounding", c.said);
  }
}

// Theta time stepping on the linear oscillator (m 1, c 100, d 0.5) against a NumPy
// transcription of the scheme: A = m + θΔt·d + θ²Δt²·c, r = h + θΔt·(−c)·u,
// du = r·Δt/A, dq = (u + θ·du)·Δt.
TEST_F(TimeSteppingModels, ThetaOnTheLinearOscillator) {
  for (const char *theta : {"0", "0.5", "1"}) {
    const RunResult r = run(variant("linear_oscillator", {{"<theta>0.5</theta>", string("<theta>") + theta + "</theta>"}}));
    ASSERT_EQ(r.status, 0) << theta << ": " << r.output;
    python(string(columns) + "theta = " + theta + R"py(
t, x = column("Oscillator.jvkh5", "/objects/Mass/data", "generalized position (0)")
m, c, d, dt = 1.0, 100.0, 0.5, 1e-3
q, u, rows = 1.1, 0.0, []
for n in range(1001):
    if n % 10 == 0:
        rows.append(q)
    A = m + theta * dt * d + theta**2 * dt**2 * c
    r = -c * (q - 1) - d * u + theta * dt * (-c) * u
    du = r * dt / A
    q, u = q + (u + theta * du) * dt, u + du
rows = np.array(rows[:len(x)])
assert len(x) >= 100, len(x)
err = np.max(np.abs(x - rows) / np.abs(rows))
assert err < 1e-6, (theta, err)
)py");
  }
}

// A ball thrown up at 1 m/s under a ceiling, by theta time stepping at 1 ms, which decides the
// contact at each step's start: where the apex lies within the depth the step's change of rate
// makes (g·Δt², 9.8e-6 m) of the ceiling, the step can tell neither an impact nor a graze, and
// the run says so at the contact's line, once; an apex a centimetre below says nothing. The
// ceiling is never struck (the ball's speed at the apex is zero) and the run goes on.
TEST_F(TimeSteppingModels, ThetaSaysAnApexWithinItsStepsDepthOfAContour) {
  const string theta = "ThetaTimeSteppingIntegrator", said = "so the step can tell neither an impact nor a graze there";
  struct Case {
    const char *what;
    double above;  // the ceiling over the apex
    int said;      // times the run says it
  };
  for (const Case &c : {Case{"within the step's depth", 1e-7, 1}, Case{"a centimetre above", 1e-2, 0}}) {
    const string ceiling = to_string(1 / (2 * 9.81) + c.above);
    const RunResult r = run(variant(
        "bouncing_ball",
        {{"<relativeOrientation>[0,-1,0;1,0,0;0,0,1]</relativeOrientation>",
          "<relativePosition>[0;" + ceiling + ";0]</relativePosition><relativeOrientation>[0,1,0;-1,0,0;0,0,1]</relativeOrientation>"},
         {"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
          "<generalizedInitialPosition>[0]</generalizedInitialPosition><generalizedInitialVelocity>[1]</generalizedInitialVelocity>"},
         {"<TimeSteppingIntegrator", "<" + theta}, {"</TimeSteppingIntegrator", "</" + theta},
         {"<endTime>2</endTime>", "<endTime>0.2</endTime>"}, {"<stepSize>1e-4</stepSize>", "<stepSize>1e-3</stepSize>"}}));
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
    int times = 0;
    for (size_t pos = r.output.find(said); pos != string::npos; pos = r.output.find(said, pos + 1)) ++times;
    EXPECT_EQ(times, c.said) << c.what << ": " << r.output;
    if (c.said) {
      EXPECT_TRUE(inOrder(r.output, {".jorvak.xml:", said, "(At Jorvak element /Link[Contact])"})) << r.output;
    }
  }
}

// A ball thrown up under a ceiling by HETS2 at 5 ms steps, its apex in the middle of a step
// (0.1025 s): a ceiling 1e-5 m below the apex is reached and left within that step (for
// 2.9 ms), the gap open at both ends. The step is taken again up to where the gap's path meets
// the ceiling, so the ball strikes it at sqrt(2 g 1e-5) = 0.014 m/s (restitution 0.5, not
// faded) and falls from there; 7.5e-9 m below, just past half the gap tolerance, it strikes it
// at 3.8e-4 m/s, where the restitution has faded to 0. A ceiling it only grazes, within half the
// gap tolerance, or one a centimetre above the apex, leaves the free flight as it is. The stages are exact for free
// flight, and the path's meet with them: every row lies on the closed form.
TEST_F(TimeSteppingModels, HETS2MeetsAContourPassedWithinOneStep) {
  const string hets2 = "HETS2Integrator";
  struct Case {
    const char *what;
    double deep;  // the apex above the ceiling
    bool struck;
    double restitution;  // at the approach
  };
  const double g = 9.81, apexTime = 0.1025, v0 = g * apexTime, apex = v0 * v0 / (2 * g);
  for (const Case &c : {Case{"passed 1e-5 m within a step", 1e-5, true, 0.5},
                        Case{"passed just past half its gap tolerance", 7.5e-9, true, 0},
                        Case{"grazed within half its gap tolerance", 2.5e-9, false, 0},
                        Case{"a centimetre above the apex", -1e-2, false, 0}}) {
    const string ceiling = jorvak_test::exactText(apex - c.deep);
    const RunResult r = run(variant(
        "bouncing_ball",
        {{"<relativeOrientation>[0,-1,0;1,0,0;0,0,1]</relativeOrientation>",
          "<relativePosition>[0;" + ceiling + ";0]</relativePosition><relativeOrientation>[0,1,0;-1,0,0;0,0,1]</relativeOrientation>"},
         {"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
          "<generalizedInitialPosition>[0]</generalizedInitialPosition><generalizedInitialVelocity>[" +
              jorvak_test::exactText(v0) + "]</generalizedInitialVelocity>"},
         {"<TimeSteppingIntegrator", "<" + hets2}, {"</TimeSteppingIntegrator", "</" + hets2},
         {"<endTime>2</endTime>", "<endTime>0.2</endTime>"}, {"<plotStepSize>1e-4</plotStepSize>", "<plotStepSize>5e-3</plotStepSize>"},
         {"<stepSize>1e-4</stepSize>", "<stepSize>5e-3</stepSize>"}}));
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
    EXPECT_EQ(r.output.find("within a step"), string::npos) << c.what << ": " << r.output;
    python(string(columns) + "g, v0, top, deep, struck, e = " + jorvak_test::exactText(g) + ", " +
           jorvak_test::exactText(v0) + ", " + ceiling + ", " + jorvak_test::exactText(c.deep) + ", " +
           (c.struck ? "True" : "False") + ", " + jorvak_test::exactText(c.restitution) + R"py(
t, y = column("BouncingBall.jvkh5", "/objects/Ball/data", "generalized position (0)")
_, u = column("BouncingBall.jvkh5", "/objects/Ball/data", "generalized velocity (0)")
assert len(t) == 41 and abs(t[-1] - 0.2) < 1e-12, t
ey, eu = v0 * t - g * t**2 / 2, v0 - g * t
if struck:
    hit, w = v0 / g - np.sqrt(2 * deep / g), np.sqrt(2 * g * deep)
    after = t > hit
    ey[after] = top - e * w * (t[after] - hit) - g * (t[after] - hit)**2 / 2
    eu[after] = -e * w - g * (t[after] - hit)
assert np.max(np.abs(y - ey)) < 1e-12 and np.max(np.abs(u - eu)) < 1e-10, (np.max(np.abs(y - ey)), np.max(np.abs(u - eu)))
)py");
  }
}

// Quasi-static equilibria of a spring pulled by 10·t: x = 0.1·t, a few Newton iterations each;
// the 100 steps' rows and the end time's (its solve counts as no step).
TEST_F(TimeSteppingModels, QuasiStaticPulledSpring) {
  const RunResult r = run(model("pulled_spring"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Integration steps: 100\n"), string::npos) << r.output;
  const size_t pos = r.output.find("Maximum number of iterations: ");
  ASSERT_NE(pos, string::npos) << r.output;
  EXPECT_LE(stoi(r.output.substr(pos + 30)), 3) << r.output;
  python(string(columns) + R"py(
t, x = column("PulledSpring.jvkh5", "/objects/Mass/data", "generalized position (0)")
assert len(t) == 101, len(t)
assert abs(t[-1] - 1) < 1e-12, t[-1]
assert np.max(np.abs(x - 0.1 * t)) < 1e-9, np.max(np.abs(x - 0.1 * t))
)py");
}

// Bad input: every message names what is wrong, the run ends with status 1, and the plot
// file that was opened stays readable.
TEST_F(TimeSteppingModels, BadInput) {
  const string ts = "TimeSteppingIntegrator";
  struct Case {
    const char *what;
    string file;
    const char *message;
  };
  const vector<Case> cases{
      {"initial state of 3 for one dof",
       variant("falling_ball", {{"<stepSize>", "<initialState>[1;0;0]</initialState><stepSize>"}}),
       "(TimeSteppingIntegrator::integrate): size of z0 does not match, must be 2, but is 3"},
      {"step size 0", variant("falling_ball", {{"<stepSize>1e-4</stepSize>", "<stepSize>0</stepSize>"}}),
       "stepSize must be > 0, not 0"},
      {"plot step negative", variant("falling_ball", {{"<plotStepSize>1e-3</plotStepSize>", "<plotStepSize>-1e-3</plotStepSize>"}}),
       "plotStepSize must be > 0, not -0.001"},
      {"SSC error test relative",
       variant("falling_ball", {{"<stepSize>1e-4</stepSize>", "<errorTest>\"relative\"</errorTest>"},
                                {"<" + ts, "<TimeSteppingSSCIntegrator"},
                                {"</" + ts, "</TimeSteppingSSCIntegrator"}}),
       "(TimeSteppingSSCIntegrator::integrate): error test unknown"},
      {"odeint Euler with a tolerance",
       variant("falling_ball", {{"<stepSize>1e-4</stepSize>", "<absoluteToleranceScalar>1e-6</absoluteToleranceScalar>"},
                                {"<" + ts, "<BoostOdeintDOS_Euler"},
                                {"</" + ts, "</BoostOdeintDOS_Euler"}}),
       "absoluteToleranceScalar element used for an fixed step-size stepper."},
      {"odeint initial state",
       variant("falling_ball", {{"<stepSize>1e-4</stepSize>", "<initialState>[1;0;0]</initialState>"},
                                {"<" + ts, "<BoostOdeintDOS_RKDOPRI5"},
                                {"</" + ts, "</BoostOdeintDOS_RKDOPRI5"}}),
       "BoostOdeintDOS:: size of z0 does not match, must be 2, but is 3"},
  };
  for (const Case &c : cases) {
    const RunResult r = run(c.file);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), string::npos) << c.what << ": " << r.output;
    // The error names the model file and the line of the integrator's element.
    EXPECT_NE(r.output.find(c.file), string::npos) << c.what << ": " << r.output;
    python(R"py(
import h5py, os
if os.path.exists("FallingBall.jvkh5"):
    d = h5py.File("FallingBall.jvkh5", "r")["/objects/Ball"]
    assert "data" not in d or d["data"].shape[0] == 0, d["data"].shape
    os.remove("FallingBall.jvkh5")
)py");
  }
}

} // namespace
