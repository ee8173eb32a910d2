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

} // namespace
