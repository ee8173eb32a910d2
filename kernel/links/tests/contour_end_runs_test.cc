// Contacts whose contour ends or whose base jumps, run by the runner program under the
// event-driven codes and read back with h5py, against closed forms: a point sliding off the
// end of a line segment falls free from there whatever the force it had, and turns back at a
// wall beyond (the projection after that impact leaves it on its parabola); a box riding a belt
// that stops at once slips on its four corners and rests after v0^2 / (2 mu g).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

std::string fixture(const std::string &model) { return KERNEL_LINKS_MODEL_DIR "/" + model + ".jorvak.xml"; }

struct Code {
  const char *name, *element;
};
void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

class ContourEndRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Code> {
 protected:
  ContourEndRuns() : ModelRunTest(RUNNER_PROGRAM) {}
  // The fixture integrated by this case's code, which must end with status 0.
  void runUnderCode(const std::string &model) {
    const std::string element = GetParam().element;
    std::string text;
    const jorvak_test::RunResult r = runEdited(
        fixture(model), {{"<DOPRI5Integrator", "<" + element}, {"</DOPRI5Integrator>", "</" + element + ">"}}, text);
    ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  }
};

TEST_P(ContourEndRuns, APointFallsFreeFromTheEndOfASegmentAndTurnsBackAtAWallBeyond) {
  runUnderCode("segment_end");
  check(R"py(
f = h5py.File("Ends.jvkh5", "r")
b, top = f["objects/Ball/data"], f["links/Top/Top_0/data"]
t, x, y = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized position (1)")
g, h, v = 9.81, 0.5, 1.0
t_end, fall = 0.1 / v, np.sqrt(2 * h / g)
wall = 0.5 + v * fall / 2
tau = np.maximum(t - t_end, 0)
along = 0.4 + v * t
along = np.where(along > wall, 2 * wall - along, along)
height = np.where(tau < fall, h - g / 2 * tau**2, 0.0)
away = (np.abs(t - t_end) > 1e-3) & (np.abs(t - t_end - fall / 2) > 1e-3) & (np.abs(t - t_end - fall) > 1e-3)
assert t[-1] > 0.8 - 1e-9, ("the run ended early", t[-1])
close(y[away], height[away], 1e-5, "on the segment, then the free fall from its end, then on the floor")
close(x[away], along[away], 1e-5, "along x at 1 m/s, turned back by the wall")
close(col(top, "generalized force (0)")[t > t_end + 1e-3], 0, 1e-9, "no force past the segment's end")
)py");
}

TEST_P(ContourEndRuns, ABoxOnABeltThatStopsAtOnceSlidesOnAndRestsAfterItsBrakingDistance) {
  runUnderCode("belt_stop");
  check(R"py(
f = h5py.File("Belt.jvkh5", "r")
b = f["objects/Box/data"]
t, x, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
g, mu, v0, ts = 9.81, 0.3, 1.0, 0.1
a, tau = mu * g, np.maximum(t - ts, 0)
slide = np.where(tau < v0 / a, v0 * tau - a / 2 * tau**2, v0**2 / (2 * a))
expected = v0 * np.minimum(t, ts) + slide
away = (np.abs(t - ts) > 1e-3) & (np.abs(t - ts - v0 / a) > 1e-3)
assert t[-1] > 0.8 - 1e-9, ("the run ended early", t[-1])
close(x[away], expected[away], 1e-5, "rides along, then braked at mu g to rest")
close(v[t > ts + v0 / a + 1e-3], 0, 1e-6, "at rest after its braking distance")
)py");
}

INSTANTIATE_TEST_SUITE_P(EventDriven, ContourEndRuns,
                         ::testing::Values(Code{"DOPRI5", "DOPRI5Integrator"}, Code{"DOP853", "DOP853Integrator"},
                                           Code{"ODEX", "ODEXIntegrator"}, Code{"RADAU5", "RADAU5Integrator"},
                                           Code{"LSODE", "LSODEIntegrator"}, Code{"LSODA", "LSODAIntegrator"}),
                         [](const ::testing::TestParamInfo<Code> &i) { return std::string(i.param.name); });

} // namespace
