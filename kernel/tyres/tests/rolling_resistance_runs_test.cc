// The shipped rolling wheel (a Magic Formula 6.2 tyre on a level road) started otherwise, run
// by the runner program and read back with h5py: the rolling resistance moment resists the
// rolling, so a wheel standing still stays where it stands, and one rolling backwards is
// braked as one rolling forwards is.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

const std::string models = JORVAK_EXAMPLE_MODELS;

class RollingResistance : public jorvak_test::ModelRunTest {
 protected:
  RollingResistance() : ModelRunTest(RUNNER_PROGRAM) {}

  // The shipped wheel started at the hub velocity `hub` with the wheel's spin `spin`, without
  // lateral velocity, over 3 s.
  void runWheel(const std::string &hub, const std::string &spin) {
    jorvak_test::writeFile("rolling_wheel.prop", jorvak_test::readFile(models + "/rolling_wheel.prop"));
    std::string text;
    const jorvak_test::RunResult r =
        runEdited(models + "/rolling_wheel.jorvak.xml",
                  {{"<generalizedInitialVelocity>[10;0.5;0]</generalizedInitialVelocity>",
                    "<generalizedInitialVelocity>[" + hub + ";0;0]</generalizedInitialVelocity>"},
                   {"<generalizedInitialVelocity>[32.7]</generalizedInitialVelocity>",
                    "<generalizedInitialVelocity>[" + spin + "]</generalizedInitialVelocity>"},
                   {"<endTime>0.4</endTime>", "<endTime>3</endTime>"}},
                  text);
    ASSERT_EQ(r.status, 0) << r.output;
  }
};

const std::string hubSeries = R"py(
f = h5py.File("RollingWheel.jvkh5", "r")
h = f["objects/Hub/data"]
t, x, v = col(h, "time"), col(h, "generalized position (0)"), col(h, "generalized velocity (0)")
assert t[-1] > 3 - 1e-9, ("the run ended early", t[-1])
)py";

// Nothing drives a wheel at rest: the hub keeps its place along the road.
TEST_F(RollingResistance, AWheelStandingOnALevelRoadStandsStill) {
  runWheel("0", "0");
  check(hubSeries + R"py(
close(x, 0, 1e-6, "hub position")
close(v, 0, 1e-6, "hub velocity")
)py");
}

// Once the start's slip has settled (0.5 s), the wheel rolling backwards slows down all the
// time, and by as much as the one rolling forwards: the moment is the same, reversed.
TEST_F(RollingResistance, AWheelRollingBackwardsSlowsDownAsOneRollingForwards) {
  runWheel("10", "33");
  check(hubSeries + R"py(
np.save("forward.npy", np.column_stack([t, v]))
)py");
  runWheel("-10", "-33");
  check(hubSeries + R"py(
forward = np.load("forward.npy")
late = t >= 0.5
assert np.all(np.diff(v[late]) > 0), ("backwards: not slowing down", v[late].min(), v[late].max())
assert np.all(np.diff(forward[late, 1]) < 0), "forwards: not slowing down"
loss = lambda u: abs(u[late][0]) - abs(u[late][-1])
assert loss(v) > 0, ("backwards: speed gained", loss(v))
close(loss(v), loss(forward[:, 1]), 0.05 * loss(forward[:, 1]), "speed lost backwards and forwards")
)py");
}

} // namespace
