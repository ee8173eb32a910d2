// A slider crank whose piston reaches a unilateral stop at the end of its stroke, run by the
// runner program under the event-driven codes: the piston only grazes the stop at each outer
// dead centre (at rest there, its acceleration taking it back), so the crank turns on and the
// mechanism keeps its kinetic energy. A stop placed short of the stroke's end is struck: the
// crank turns back with the share of its energy Newton's law gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

// The fixture's integrator replaced by `code` at `tolerance` (RKSuite takes a relative
// tolerance and a threshold).
Edits underCodeAt(const std::string &code, const std::string &tolerance) {
  const bool threshold = code == "RKSuiteIntegrator";
  return {{"<DOPRI5Integrator", "<" + code},
          {"</DOPRI5Integrator>", "</" + code + ">"},
          {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>",
           threshold ? "" : "<absoluteToleranceScalar>" + tolerance + "</absoluteToleranceScalar>"},
          {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>",
           "<relativeToleranceScalar>" + tolerance + "</relativeToleranceScalar>" +
               (threshold ? "<thresholdScalar>" + tolerance + "</thresholdScalar>" : "")}};
}

// DOPRI5 at 1e-10, the others at 1e-8.
Edits underCode(const std::string &code) {
  return underCodeAt(code, code == "DOPRI5Integrator" ? "1e-10" : "1e-8");
}

// The plotted rows of the bodies: the time, the crank's speed and the kinetic energy T.
const std::string mechanismRows = R"py(
f = h5py.File("SliderCrank.jvkh5", "r")
crank, rod, piston = (f["objects/%s/data" % b] for b in ("Crank", "Rod", "Piston"))
t = col(crank, "time")
w = col(crank, "generalized velocity (0)")
vx, vy, wr = (col(rod, "generalized velocity (%d)" % i) for i in range(3))
T = 0.5 * (0.01 * w**2 + vx**2 + vy**2 + 0.01 * wr**2 + col(piston, "generalized velocity (0)")**2)
)py";

const auto eventDrivenCodes =
    ::testing::Values("DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RADAU5Integrator",
                      "RADAUIntegrator", "RODASIntegrator", "LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator",
                      "SEULEXIntegrator", "DASPKIntegrator", "PHEM56Integrator", "RKSuiteIntegrator",
                      "BoostOdeintDOS_RKDOPRI5");

class SliderCrank : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<const char *> {
 protected:
  SliderCrank() : ModelRunTest(RUNNER_PROGRAM) {}
};

class GrazingSliderCrankAtAFineTolerance : public jorvak_test::ModelRunTest {
 protected:
  GrazingSliderCrankAtAFineTolerance() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The crank turns on through every outer dead centre by 0.3 s, keeping its kinetic energy.
const char *const turnsOnKeepingItsEnergy = R"py(
f = h5py.File("SliderCrank.jvkh5", "r")
crank, rod, piston = (f["objects/%s/data" % b] for b in ("Crank", "Rod", "Piston"))
t = col(crank, "time")
assert t[-1] > 0.3 - 1e-9, ("the run ended early", t[-1])
phi, w = col(crank, "generalized position (0)"), col(crank, "generalized velocity (0)")
vx, vy, wr = (col(rod, "generalized velocity (%d)" % i) for i in range(3))
vp = col(piston, "generalized velocity (0)")
# The kinetic energy of the crank (about its axis), the rod and the piston.
T = 0.5 * (0.01 * w**2 + vx**2 + vy**2 + 0.01 * wr**2 + vp**2)
close(T / T[0], 1, 1e-5, "the kinetic energy")
# From -1 rad it passes the outer dead centre (phi = 0 mod 2 pi) at least twice by 0.3 s.
assert phi[-1] > 2 * np.pi + 1, ("the crank stopped", phi[-1], w[-1])
assert w.min() > 0, ("the crank turned back", w.min())
)py";

TEST_P(SliderCrank, TurnsOnThroughTheDeadCentreWhereItsPistonGrazesTheStop) {
  std::string file;
  const jorvak_test::RunResult run = runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml", underCode(GetParam()), file);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(turnsOnKeepingItsEnergy);
}

INSTANTIATE_TEST_SUITE_P(Codes, SliderCrank, eventDrivenCodes);

// DASPK at 1e-10, the stop 2.5e-9 m inside the stroke's end (within the gap tolerance, so the
// piston grazes it at each dead centre). Before, the corrector failed at every step down to
// 1e-16 s after the restart at the second graze (t = 0.1324 s): at the dead centre the joint
// forces across the rod (0.19 N) carry the rounding of those along it (1185 N), and the test
// of the corrector asked 1e-10 N of them.
TEST_F(GrazingSliderCrankAtAFineTolerance, TurnsOnThroughEveryDeadCentreUnderDASPK) {
  for (const char *form : {"DAE2", "GGL"}) {
    SCOPED_TRACE(form);
    Edits edits = underCodeAt("DASPKIntegrator", "1e-10");
    edits.push_back({"<relativePosition>[0.4;0;0]</relativePosition>",
                     "<relativePosition>[0.3999999975;0;0]</relativePosition>"});
    edits[3].second += std::string("<formalism>\"") + form + "\"</formalism>";
    std::string file;
    const jorvak_test::RunResult run = runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml", edits, file);
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    check(turnsOnKeepingItsEnergy);
  }
}

// At 1e-6 a code's path may drift off the loop by more than half the gap tolerance and run into
// the stop beside the dead centre, a few mm/s fast: Newton's law, its restitution faded there,
// turns the crank back with at most a quarter of its energy. Either way, grazing or struck, the
// run goes on to its end with the energy kept between the touches. Where the projection after a
// touch cannot close (RADAU5: it holds the separating stop at its contour, which the loop meets
// only at the dead centre, where their rows depend on each other, and its iterates diverge), it
// keeps its nearest iterate and says so, naming the links and the time; the run stopped there
// on a least-squares failure that named nothing.
class StrokeEndSliderCrank : public SliderCrank {
 protected:
  jorvak_test::RunResult runAtOneMillionth() {
    Edits edits = underCodeAt(GetParam(), "1e-6");
    edits.push_back({"<plotStepSize>1e-3</plotStepSize>", "<plotStepSize>1e-3</plotStepSize><plotOnRoot>true</plotOnRoot>"});
    std::string file;
    return runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml", edits, file);
  }
};

TEST_P(StrokeEndSliderCrank, RunsOnWhereItsPathRunsIntoTheStopBesideTheDeadCentre) {
  const jorvak_test::RunResult run = runAtOneMillionth();
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_EQ(run.output.find("Exception"), std::string::npos) << run.output.substr(0, 4000);
  const std::size_t diverged = run.output.find("diverged");
  if (diverged != std::string::npos) {
    const std::size_t from = run.output.rfind('\n', diverged) + 1;
    const std::string said = run.output.substr(from, run.output.find('\n', diverged) - from);
    for (const char *where : {"generalized positions at t = 0.", "\"/Link[Pin]\"", "\"/Link[Stroke]\"",
                              "stopIfNoConvergence"})
      EXPECT_NE(said.find(where), std::string::npos) << said;
  }
  check(mechanismRows + R"py(
assert t[-1] > 0.3 - 1e-9, ("the run ended early", t[-1])
assert np.all(np.isfinite(T)), "the state left the finite numbers"
turns = np.nonzero(np.sign(w[1:]) != np.sign(w[:-1]))[0]
for i in turns:
    assert 0 < T[i + 1] / T[i] <= 0.25 * (1 + 1e-3), ("the share an impact keeps", t[i], T[i + 1] / T[i])
for a, b in zip(np.concatenate([[0], turns + 1]), np.concatenate([turns + 1, [len(t)]])):
    close(T[a:b] / T[a], 1, 1e-3, "the kinetic energy between touches")
)py");
}

// The projection after the touch moves the positions by the loop's drift only: held at its
// contour there, the separating stop moved the mechanism onto the dead centre, the one place the
// loop and the stop at gap 0 meet, by 3.3e-4 to 3.5e-3 (rad, m) under 10 of the 14 codes.
TEST_P(StrokeEndSliderCrank, MovesNoPositionByMoreThanTheLoopsDriftAfterATouch) {
  const jorvak_test::RunResult run = runAtOneMillionth();
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(mechanismRows + R"py(
q = np.column_stack([columns(d, "generalized position") for d in (crank, rod, piston)])
touches = np.nonzero(np.diff(t) == 0)[0]
if touches.size:
    moved = np.max(np.abs(q[touches + 1] - q[touches]))
    assert moved <= 1e-5, ("the projection after a touch moved the positions", t[touches], moved)
)py");
}

INSTANTIATE_TEST_SUITE_P(Codes, StrokeEndSliderCrank, eventDrivenCodes);

// A code keeps each position within its absolute tolerance plus its relative one times the
// position, so the stop's gap within about 1e-6 + 0.4 m x 1e-6 at 1e-6. Where that is more than
// half the gap tolerance, the depth a graze may reach, the piston's path may run into the stop
// at the dead centre as a slow impact, or pass a stop a few gap tolerances short untouched: the
// run says so once as it starts, at the stop's line, naming the gap tolerance the code's error
// allows. Before, such a run said nothing. On both sides of the bound (2.8e-6 m at 1e-6).
struct GapResolution {
  const char *code, *tolerance;
  const char *gapTolerance;  // the system's, or "" for the default 1e-8 m
  const char *named;         // the gap tolerance the warning names, or nullptr: no warning
};

const GapResolution gapResolutions[] = {
    {"DOPRI5Integrator", "1e-6", "", "2.8e-06 m or more"},
    {"RADAU5Integrator", "1e-6", "", "2.8e-06 m or more"},
    {"DASPKIntegrator", "1e-6", "", "2.8e-06 m or more"},
    {"LSODEIntegrator", "1e-8", "", "2.8e-08 m or more"},
    {"DOPRI5Integrator", "1e-6", "2.7e-6", "2.8e-06 m or more"},
    {"DOPRI5Integrator", "1e-6", "3e-6", nullptr},
    {"DOPRI5Integrator", "1e-10", "", nullptr},
};

TEST_F(GrazingSliderCrankAtAFineTolerance, WarnsWhereTheCodesErrorOfTheGapExceedsHalfItsTolerance) {
  const std::string said = "is below twice the error the integrator's tolerances allow a gap";
  for (const GapResolution &c : gapResolutions) {
    SCOPED_TRACE(std::string(c.code) + " at " + c.tolerance + ", gap tolerance " + c.gapTolerance);
    Edits edits = underCodeAt(c.code, c.tolerance);
    edits.push_back({"<endTime>0.3</endTime>", "<endTime>0.02</endTime>"});
    if (*c.gapTolerance)
      edits.push_back({"</environments>", std::string("</environments><generalizedRelativePositionTolerance>") +
                                              c.gapTolerance + "</generalizedRelativePositionTolerance>"});
    std::string file;
    const jorvak_test::RunResult run = runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml", edits, file);
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    const std::size_t at = run.output.find(said);
    if (!c.named) {
      EXPECT_EQ(at, std::string::npos) << run.output.substr(0, 4000);
      continue;
    }
    ASSERT_NE(at, std::string::npos) << run.output.substr(0, 4000);
    EXPECT_EQ(run.output.find(said, at + 1), std::string::npos) << "said more than once";
    const std::size_t from = run.output.rfind("Warn", at);
    const std::string warning = run.output.substr(from, run.output.find("(At", at) + 40 - from);
    for (const std::string &part : {std::string("/Link[Stroke]"), std::string("generalizedRelativePositionTolerance to ") +
                                                                      c.named})
      EXPECT_NE(warning.find(part), std::string::npos) << warning;
  }
}

// Where the stop lies short of the stroke's end. With one freedom, Newton's law reverses the
// crank's speed times the restitution e, so the kinetic energy keeps e^2 of itself. The
// restitution (0.5) fades out for approaches below 0.01 m/s: e = 0.25 (1 + cos(pi (|v| - 0.01)
// / 0.009)) there. The piston meets a stop s short of its end where 2 r sin^2(phi/2) +
// r^2 sin^2 phi / (l + sqrt(l^2 - r^2 sin^2 phi)) = s (r 0.1, l 0.3 m), approaching at
// |x'(phi)| sqrt(2 T / I(phi)), I(phi) the mechanism's inertia about the crank angle (T0 from
// the start: 32.28 J). At 1e-3 m short that is 0.75 m/s, at 1e-7 m 0.0112 m/s (1.2e-3 rad
// before the dead centre): e^2 = 0.25 both. At 4e-8 m, 7.7e-4 rad before it, 7.1e-3 m/s:
// e^2 = 0.1470. The faded restitution turns steeply with the stop's place, found to within the
// gap tolerance (1e-8 m): between 0.0943 (3e-8 m) and 0.1926 (5e-8 m). So close to the dead
// centre the stop's row nearly depends on the joints', and the impulses are 1.2e4 N s. The
// impact holds the joints' rows at rest: the drift of the loop's velocities off them, about a
// hundred times the code's tolerance (1e-6 m/s), goes into the piston's rebound of 0.0056 m/s,
// so the share is known to 1e-4 of itself.
struct Stop {
  const char *name;
  const char *position;   // of the stop's frame along x
  double lowest, highest;  // the energy's share the impact keeps
};

const Stop strokeStops[] = {
    {"far_short", "[0.399;0;0]", 0.25, 0.25},
    {"short_at_full_restitution", "[0.3999999;0;0]", 0.25, 0.25},
    {"short_at_faded_restitution", "[0.39999996;0;0]", 0.0943, 0.1926},
};

void PrintTo(const Stop &stop, std::ostream *os) { *os << stop.name; }

class StruckSliderCrank : public jorvak_test::ModelRunTest,
                          public ::testing::WithParamInterface<std::tuple<const char *, Stop>> {
 protected:
  StruckSliderCrank() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(StruckSliderCrank, TurnsBackAtTheFirstDeadCentreKeepingTheShareOfItsEnergyNewtonsLawGives) {
  const auto &[code, stop] = GetParam();
  Edits edits = underCode(code);
  edits.push_back({"<relativePosition>[0.4;0;0]</relativePosition>",
                   std::string("<relativePosition>") + stop.position + "</relativePosition>"});
  // The second impact comes after 0.23 s.
  edits.push_back({"<endTime>0.3</endTime>", "<endTime>0.2</endTime>"});
  std::string file;
  const jorvak_test::RunResult run = runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml", edits, file);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check("lowest, highest = " + std::to_string(stop.lowest) + ", " + std::to_string(stop.highest) + mechanismRows +
        R"py(
assert t[-1] > 0.2 - 1e-9, ("the run ended early", t[-1])
turns = np.nonzero(np.sign(w[1:]) != np.sign(w[:-1]))[0]
assert len(turns) == 1 and 0.0145 < t[turns[0]] < 0.018, ("one impact, at the first outer dead centre", t[turns])
i = turns[0]
close(T[:i + 1] / T[0], 1, 1e-5, "the kinetic energy before the impact")
close(T[i + 1:] / T[i + 1], 1, 1e-5, "the kinetic energy after the impact")
share = T[i + 1] / T[i]
assert lowest * (1 - 1e-4) <= share <= highest * (1 + 1e-4), ("the share of the energy the impact keeps", share)
)py");
}

INSTANTIATE_TEST_SUITE_P(Codes, StruckSliderCrank, ::testing::Combine(eventDrivenCodes, ::testing::ValuesIn(strokeStops)),
                         [](const ::testing::TestParamInfo<std::tuple<const char *, Stop>> &info) {
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Time stepping with its drift projection keeping the loop closed: the step that lands the
// piston on its stop at a dead centre leaves it separating of its own motion, so the touch is
// a graze, no impulse. The run is then the run with the stop out of reach (time stepping's
// own energy error, about 6 % at 1e-4 s, included), and the crank turns on.
class SteppedSliderCrank : public SliderCrank {
 protected:
  jorvak_test::RunResult runStepped(const std::string &code, const std::string &stop) {
    std::string file;
    return runEdited(KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml",
                     {{"<relativePosition>[0.4;0;0]</relativePosition>", "<relativePosition>" + stop + "</relativePosition>"},
                      {"<DOPRI5Integrator", "<" + code},
                      {"</DOPRI5Integrator>", "</" + code + ">"},
                      {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", "<stepSize>1e-4</stepSize>"},
                      {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>",
                       "<toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>"}},
                     file);
  }
};

TEST_P(SteppedSliderCrank, TurnsOnWhereItsPistonGrazesTheStopAsWhereTheStopIsOutOfReach) {
  const jorvak_test::RunResult untouched = runStepped(GetParam(), "[0.5;0;0]");
  ASSERT_EQ(untouched.status, 0) << untouched.output.substr(0, 4000);
  check(R"py(
import os
os.replace("SliderCrank.jvkh5", "untouched.jvkh5")
)py");
  const jorvak_test::RunResult run = runStepped(GetParam(), "[0.4;0;0]");
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(R"py(
def energy(f):
    crank, rod, piston = (f["objects/%s/data" % b] for b in ("Crank", "Rod", "Piston"))
    w = col(crank, "generalized velocity (0)")
    vx, vy, wr = (col(rod, "generalized velocity (%d)" % i) for i in range(3))
    vp = col(piston, "generalized velocity (0)")
    return col(crank, "time"), col(crank, "generalized position (0)"), w, \
        0.5 * (0.01 * w**2 + vx**2 + vy**2 + 0.01 * wr**2 + vp**2)
t, phi, w, T = energy(h5py.File("SliderCrank.jvkh5", "r"))
t0, phi0, w0, T0 = energy(h5py.File("untouched.jvkh5", "r"))
assert t[-1] > 0.3 - 1e-9, ("the run ended early", t[-1])
assert phi[-1] > 2 * np.pi + 1, ("the crank stopped", phi[-1], w[-1])
assert w.min() > 0, ("the crank turned back", w.min())
close(T / T[0], T0 / T0[0], 1e-9, "the kinetic energy against the run that never touches")
f = h5py.File("SliderCrank.jvkh5", "r")
rows = []
f["links/Stroke"].visititems(lambda n, o: rows.append(o) if isinstance(o, h5py.Dataset) and n.endswith("data") else None)
force = np.concatenate([columns(d, "generalized force").ravel() for d in rows])
assert rows and np.all(force == 0), ("the stop pushed", force.max() if rows else None)
)py");
}

// A stop 1e-7 m short, struck by a step that ends near the dead centre: Newton's law asks there
// a rebound of the approach at the step's start (5 cm/s, far from the dead centre), which the
// loop gives only by turning the crank several times faster. Those impulses are refused: the
// impact solve is left unconverged (warned), and no energy comes of it.
TEST_P(SteppedSliderCrank, GainsNoEnergyFromARebound) {
  const jorvak_test::RunResult run = runStepped(GetParam(), "[0.3999999;0;0]");
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(R"py(
f = h5py.File("SliderCrank.jvkh5", "r")
crank, rod, piston = (f["objects/%s/data" % b] for b in ("Crank", "Rod", "Piston"))
w = col(crank, "generalized velocity (0)")
vx, vy, wr = (col(rod, "generalized velocity (%d)" % i) for i in range(3))
T = 0.5 * (0.01 * w**2 + vx**2 + vy**2 + 0.01 * wr**2 + col(piston, "generalized velocity (0)")**2)
assert col(crank, "time")[-1] > 0.3 - 1e-9, "the run ended early"
assert T.max() <= T[0] * (1 + 1e-9), ("the crank gained energy", T.max() / T[0])
)py");
}

INSTANTIATE_TEST_SUITE_P(Codes, SteppedSliderCrank,
                         ::testing::Values("TimeSteppingIntegrator", "ThetaTimeSteppingIntegrator"));

} // namespace
