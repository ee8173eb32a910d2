// Contact events against closed forms, on the shipped bouncing ball (1 kg, a point on the
// plane y = 0) run by the runner program and read back with h5py: each impact leaves the ball
// where Newton's law puts it whatever the position correction value, a ball whose impacts
// slow down comes to rest and carries m·a, and a ball lifted off the plane by a force leaves it
// where its contact force would pull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "bouncing_ball_variants.h"
#include "testsupport/event_code_rows.h"
#include "testsupport/model_run_test.h"

namespace {

using bouncing_ball::integratedBy;
using jorvak_test::exactText;

const char *const tight = jorvak_test::tightTolerances;

// ---- Drops: apexes, rest and the load carried ---------------------------------------------------

// A drop from h under a (the ball starts at rest), restitution e: the k-th flight rises to
// e^2k h as long as the impact before it is faster than the fade of Newton's law (0.01 m/s);
// the ball rests from t1 (1 + e) / (1 - e) on (t1 = sqrt(2 h / a); the fade ends it earlier).
struct Drop {
  const char *what;
  double a, h, e;
  double correction;  // generalizedRelativePositionCorrectionValue, 0: the default
  const char *code, *settings;
  double apexTolerance;  // relative to h
};
void PrintTo(const Drop &d, std::ostream *os) { *os << d.what << " by " << d.code; }

class DropRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Drop> {
 protected:
  DropRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(DropRuns, RiseToNewtonsApexesAndComeToRestCarryingTheirLoad) {
  const Drop &d = GetParam();
  const double t1 = std::sqrt(2 * d.h / d.a);
  const double rest = d.e < 1 ? t1 * (1 + d.e) / (1 - d.e) : 0, end = d.e < 1 ? 1.3 * rest : 8 * t1;
  auto edits = integratedBy(d.code, d.settings, end, t1 / 2000);
  edits.push_back({"[0;-9.81;0]", "[0;" + exactText(-d.a) + ";0]"});
  edits.push_back({"<generalizedInitialPosition>[1]<", "<generalizedInitialPosition>[" + exactText(d.h) + "]<"});
  edits.push_back({"<restitutionCoefficient>0.5<", "<restitutionCoefficient>" + exactText(d.e) + "<"});
  if (d.correction > 0)
    edits.push_back(bouncing_ball::systemSetting("generalizedRelativePositionCorrectionValue", d.correction));
  std::string text;
  const jorvak_test::RunResult run = runEdited(EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml", edits, text);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check("a, h, e, t1, rest, tol = " + exactText(d.a) + ", " + exactText(d.h) + ", " + exactText(d.e) + ", " +
        exactText(t1) + ", " + exactText(rest) + ", " + exactText(d.apexTolerance) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
la = col(c, "generalized force (0)")
assert t[-1] > t[0] + 0.99 * (1.3 * rest if e < 1 else 8 * t1), ("the run ended early", t[-1])
# The apexes: the rows above the plane higher than both neighbours (the drop's start is none).
i = np.arange(1, len(y) - 1)
apex = y[i[(y[i] > 1e-4 * h) & (y[i] >= y[i - 1]) & (y[i] > y[i + 1])]]
# The flights after impacts faster than the fade, each to e^2k h.
k = 1
while e**k * np.sqrt(2 * a * h) > 0.01 and k <= len(apex) and e**(2 * k) > 1e-3:
    close(apex[k - 1] / h, e**(2 * k), tol, "apex %d" % k)
    k += 1
assert k > 1, ("no flight", len(apex))
if e < 1:
    at_rest = t > rest * (1 + 1e-3)
    assert at_rest.sum() > 100, at_rest.sum()
    close(y[at_rest], 0, 1e-10, "on the plane")
    close(v[at_rest], 0, 1e-7 * np.sqrt(a * h), "at rest")
    close(la[at_rest] / a, 1, 1e-8, "the load carried")
    assert len(apex) < 200, len(apex)
)py");
}

// 2 gCorr + gTol, the heights near which a flight was taken for the projection's.
const double band = 2 * 2e-8 + 1e-8;

const Drop drops[] = {
    // Each impact added m a gCorr: apexes e² h + gCorr, and above e of about 0.78 no rest.
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "DOPRI5Integrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "RADAU5Integrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "LSODEIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "LSODAIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "SEULEXIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "DASPKIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9", 1000, 0.01, 0.9, 0, "BoostOdeintDOS_RKDOPRI5", tight, 1e-6},
    // The correction value set by the modeller: no apex higher by it.
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "DOPRI5Integrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "DOP853Integrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "ODEXIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "RADAUIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "RODASIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "PHEM56Integrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "LSODIIntegrator", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "BoostOdeintDOS_BulirschStoer", tight, 1e-6},
    {"1 cm under 1000 m/s², e 0.9, gCorr 1e-4", 1000, 0.01, 0.9, 1e-4, "BoostOdeintDOS_Rosenbrock4", tight, 1e-6},
    // The shipped drop with a large correction value: a bounce of 0.017 m closed without
    // restitution.
    {"the shipped drop, gCorr 1e-2", 9.81, 1, 0.5, 1e-2, "DOPRI5Integrator", tight, 1e-6},
    {"the shipped drop, gCorr 1e-2", 9.81, 1, 0.5, 1e-2, "LSODEIntegrator", tight, 1e-6},
    // Just above the heights the closing rule took for the projection's.
    {"1.1 band under 4000 m/s², e 0.5", 4000, 1.1 * band, 0.5, 0, "DOPRI5Integrator", tight, 1e-4},
    {"1.5 band under 4000 m/s², e 0.9", 4000, 1.5 * band, 0.9, 0, "RADAU5Integrator", tight, 1e-4},
    {"3 bands under 4000 m/s², e 1", 4000, 3 * band, 1, 0, "DOPRI5Integrator", tight, 1e-4},
    {"3 bands under 4000 m/s², e 1", 4000, 3 * band, 1, 0, "LSODEIntegrator", tight, 1e-4},
};

INSTANTIATE_TEST_SUITE_P(DropsAndCodes, DropRuns, ::testing::ValuesIn(drops));

// ---- A ball lifted off the plane by a force -------------------------------------------------------

// The ball at rest on the plane from t = 0, lifted by 9.81 - 3 cos 2πt N along +y: the contact
// carries m g - F = 3 cos 2πt N until it would pull at t = 0.25 s; from there y'' = -3 cos 2πt,
// y'(1/4) = 0 gives y' = -3/(2π) (sin 2πt - 1), y(1/4) = 0 gives
// y = 3/(2π) (t - 1/4) + 3/(4π²) cos 2πt (≥ 0, the ball never comes back), 0.91155 m at 2 s.
// Under every code, and whatever step it may take: a step over the whole first second starts
// and ends pressed by the same force, its fall inside it shows only in its values at the step's
// ends and their rates.
struct Lift {
  jorvak_test::CodeSettings code;
  double tolerance;  // on the height in flight
  double leaving;    // on the height in the flight's first 0.05 s and on the contact force
  double plotStep = 1e-3;
};
void PrintTo(const Lift &l, std::ostream *os) { *os << l.code.what; }

class LiftRuns : public jorvak_test::ModelRunTest {
 protected:
  LiftRuns() : ModelRunTest(RUNNER_PROGRAM) {}
  void expectLift(const Lift &l);
};

class LiftedBall : public LiftRuns, public ::testing::WithParamInterface<Lift> {};

void LiftRuns::expectLift(const Lift &l) {
  auto edits = integratedBy(l.code.name, l.code.settings, 2, l.plotStep);
  for (const auto &e : bouncing_ball::liftedBy(9.81, 3, -1.5707963267948966)) edits.push_back(e);
  std::string text;
  const jorvak_test::RunResult run = runEdited(EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml", edits, text);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_LE(jorvak_test::occurrences(run.output, "System shift at t = "), 2u);
  check("tol, leaving, dt = " + exactText(l.tolerance) + ", " + exactText(l.leaving) + ", " +
        exactText(l.plotStep) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
la = col(c, "generalized force (0)")
assert t[-1] > 2 - 1e-9, ("the run ended early", t[-1])
# (The force time stepping writes at t = 0 is not its step's: not looked at here.)
pressed, flying = (t > 0) & (t < 0.25 - dt), t > 0.25 + dt
close(y[pressed], 0, leaving, "on the plane")
close(la[pressed], 3 * np.cos(2 * np.pi * t[pressed]), 10 * leaving, "the contact force")
s = t[flying]
height = 3 / (2 * np.pi) * (s - 0.25) + 3 / (4 * np.pi**2) * np.cos(2 * np.pi * s)
close(y[flying], height, tol, "the flight")
close(y[flying][s < 0.3], height[s < 0.3], leaving, "the flight's start")
close(la[flying], 0, 10 * leaving, "no force in flight")
# Pulling by more than the solve's rounding against the load (9.81 N).
assert la.min() > -1e-9 * 9.81, ("the contact pulled", la.min(), t[np.argmin(la)])
close(y[-1], 0.91155, max(1e-5, tol), "the height at 2 s")
)py");
}

TEST_P(LiftedBall, LeavesThePlaneWhereItsContactForceWouldPull) { expectLift(GetParam()); }

// The event codes leave the plane from where the ball rests, no higher: a lift of the position
// correction value (2e-8 m) would show at the flight's start. The flight as far as each code's
// accuracy at 1e-10 takes it (SEULEX's rows drift by 1.4e-4 m late in the flight).
std::vector<Lift> lifts() {
  using jorvak_test::addCodeRows;
  using jorvak_test::tightAndUpTo;
  std::vector<Lift> rows;
  addCodeRows(rows, tightAndUpTo("DOPRI5", "DOPRI5Integrator", {"0.3", "0.7", "2"}), 1e-9, 1e-9);
  addCodeRows(rows, tightAndUpTo("DOP853", "DOP853Integrator"), 1e-9, 1e-9);
  addCodeRows(rows, tightAndUpTo("RADAU5", "RADAU5Integrator", {"0.7"}), 1e-8, 1e-9);
  addCodeRows(rows, tightAndUpTo("LSODE", "LSODEIntegrator", {"1.3"}), 5e-9, 1e-9);
  addCodeRows(rows, tightAndUpTo("LSODA", "LSODAIntegrator"), 1e-9, 1e-9);
  addCodeRows(rows, tightAndUpTo("SEULEX", "SEULEXIntegrator"), 3e-4, 1e-9);
  // First order in the step.
  rows.push_back({{"TimeStepping", "TimeSteppingIntegrator", "<stepSize>1e-4</stepSize>"}, 2e-3, 2e-3});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Codes, LiftedBall, ::testing::ValuesIn(lifts()),
                         [](const ::testing::TestParamInfo<Lift> &i) { return "case" + std::to_string(i.index); });

// The same lift under every event-driven code at the tolerances 1e-6, 1e-8 and 1e-10, a row
// every 1e-3 or 1e-2 s: the codes take long steps over the ball at rest at the loose ones. The
// flight as far as the tolerance takes it; the leaving time shows in the flight's start.
struct LiftSweep {
  const char *code;
  double tolerance, plotStep;
};
void PrintTo(const LiftSweep &l, std::ostream *os) {
  *os << l.code << " at " << l.tolerance << ", rows every " << l.plotStep << " s";
}

class LiftedBallSweep : public LiftRuns, public ::testing::WithParamInterface<LiftSweep> {};

TEST_P(LiftedBallSweep, LeavesAtAQuarterSecondUnderEveryCodeAndTolerance) {
  const LiftSweep &c = GetParam();
  const std::string settings = bouncing_ball::tolerances(c.tolerance);
  const double flight = std::max(2e-8, 100 * c.tolerance);
  expectLift({{c.code, c.code, settings}, flight, std::max(1e-9, 10 * c.tolerance), c.plotStep});
}

std::vector<LiftSweep> liftSweep() {
  std::vector<LiftSweep> all;
  for (const char *code : {"LSODEIntegrator", "LSODAIntegrator", "DASPKIntegrator", "DOPRI5Integrator",
                           "RADAU5Integrator"})
    for (const double tolerance : {1e-6, 1e-8, 1e-10})
      for (const double plotStep : {1e-3, 1e-2}) all.push_back({code, tolerance, plotStep});
  return all;
}

INSTANTIATE_TEST_SUITE_P(CodesTolerancesRows, LiftedBallSweep, ::testing::ValuesIn(liftSweep()),
                         [](const ::testing::TestParamInfo<LiftSweep> &i) { return "case" + std::to_string(i.index); });

} // namespace
