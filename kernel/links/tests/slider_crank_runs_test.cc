// A slider crank whose piston reaches a unilateral stop at the end of its stroke, run by the
// runner program under the event-driven codes: the piston only grazes the stop at each outer
// dead centre (at rest there, its acceleration taking it back), so the crank turns on and the
// mechanism keeps its kinetic energy.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"

namespace {

class SliderCrank : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<const char *> {
 protected:
  SliderCrank() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(SliderCrank, TurnsOnThroughTheDeadCentreWhereItsPistonGrazesTheStop) {
  const std::string code = GetParam();
  const std::string tolerance = code == "DOPRI5Integrator" ? "1e-10" : "1e-8";
  // RKSuite takes a relative tolerance and a threshold.
  const bool threshold = code == "RKSuiteIntegrator";
  std::string file;
  const jorvak_test::RunResult run = runEdited(
      KERNEL_LINKS_MODEL_DIR "/slider_crank.jorvak.xml",
      {{"<DOPRI5Integrator", "<" + code},
       {"</DOPRI5Integrator>", "</" + code + ">"},
       {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>",
        threshold ? "" : "<absoluteToleranceScalar>" + tolerance + "</absoluteToleranceScalar>"},
       {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>",
        "<relativeToleranceScalar>" + tolerance + "</relativeToleranceScalar>" +
            (threshold ? "<thresholdScalar>" + tolerance + "</thresholdScalar>" : "")}},
      file);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(R"py(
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
)py");
}

INSTANTIATE_TEST_SUITE_P(Codes, SliderCrank,
                         ::testing::Values("DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator",
                                           "RADAU5Integrator", "RADAUIntegrator", "RODASIntegrator",
                                           "LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator",
                                           "SEULEXIntegrator", "DASPKIntegrator", "PHEM56Integrator", "RKSuiteIntegrator",
                                           "BoostOdeintDOS_RKDOPRI5"));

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

INSTANTIATE_TEST_SUITE_P(Codes, SteppedSliderCrank,
                         ::testing::Values("TimeSteppingIntegrator", "ThetaTimeSteppingIntegrator"));

} // namespace
