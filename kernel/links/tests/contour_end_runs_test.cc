// Contacts whose contour ends or whose base jumps, run by the runner program under the
// event-driven codes and read back with h5py, against closed forms: a point sliding off the
// end of a line segment falls free from there whatever the force it had, and turns back at a
// wall beyond (the projection after that impact leaves it on its parabola); a box riding a belt
// that stops at once slips on its four corners and rests after v0^2 / (2 mu g); a ball resting
// on a platform that drops at once falls free from where it was, and one on a platform whose
// velocity jumps up is struck, rides along and flies on where the platform stops. A code that
// finds no events says where a base jumps under a closed contact.
#include <gtest/gtest.h>

#include <algorithm>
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
  void runUnderCode(const std::string &model, std::vector<std::pair<std::string, std::string>> edits = {}) {
    const std::string element = GetParam().element;
    edits.push_back({"<DOPRI5Integrator", "<" + element});
    edits.push_back({"</DOPRI5Integrator>", "</" + element + ">"});
    std::string text;
    const jorvak_test::RunResult r = runEdited(fixture(model), edits, text);
    ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  }
};

// The platform's height in the fixture (a drop by 0.1 m at 0.2 s), and in its place a rise at
// 1 m/s from 0.2 s to 0.5 s.
const std::string platformDrop =
    "<LimitedFunction><function><ConstantFunction><a0>-0.1</a0></ConstantFunction></function><limit>1e9</limit>";
const std::string platformRise =
    "<LimitedFunction><function><LinearFunction><a0>-0.2</a0><a1>1.0</a1></LinearFunction></function>"
    "<limit>0.5</limit></LimitedFunction>"
    "<LimitedFunction><function><ConstantFunction><a0>0.3</a0></ConstantFunction></function><limit>1e9</limit>";

// Reads the ball and the contact of the platform fixture.
const char *platformRows = R"py(
f = h5py.File("Platform.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Rest/Rest_0/data"]
t, y, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
force, g = col(c, "generalized force (0)"), 9.81
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
)py";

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

TEST_P(ContourEndRuns, ABallOnAPlatformThatDropsAtOnceFallsFreeAndLandsOnIt) {
  runUnderCode("platform_jump");
  check(std::string(platformRows) + R"py(
h, jump = 0.1, 0.2
land = jump + np.sqrt(2 * h / g)
fall = np.clip(t - jump, 0, land - jump)
away = (np.abs(t - jump) > 1e-3) & (np.abs(t - land) > 1e-3)
close(y[away], -g / 2 * fall[away]**2, 1e-6, "at rest, then the free fall from where it was, then on the platform")
close(v[away], np.where((t > jump) & (t < land), -g * fall, 0)[away], 1e-5, "the free fall's speed")
close(force[(t > jump + 1e-3) & (t < land - 1e-3)], 0, 1e-9, "no force while the platform is away")
close(force[t > land + 1e-3], g, 1e-6, "its weight on the platform once it landed")
)py");
}

TEST_P(ContourEndRuns, ABallOnAPlatformWhoseVelocityJumpsIsStruckRidesAlongAndFliesOnWhereItStops) {
  runUnderCode("platform_jump", {{platformDrop, platformRise}});
  check(std::string(platformRows) + R"py(
speed, jump, stop = 1.0, 0.2, 0.5
land = stop + 2 * speed / g
base = np.clip(t - jump, 0, stop - jump) * speed
flight = np.maximum(t - stop, 0)
flying = (t > stop) & (t < land)
away = (np.abs(t - jump) > 1e-3) & (np.abs(t - stop) > 1e-3) & (np.abs(t - land) > 1e-3)
close(y[away], np.where(flying, base + speed * flight - g / 2 * flight**2, base)[away], 1e-6,
      "struck to the platform's speed, riding along, flying on from where it stopped, landing on it")
close(v[away], np.where(flying, speed - g * flight, np.where((t > jump) & (t < stop), speed, 0))[away], 1e-5,
      "the platform's speed, then the flight's")
close(force[flying & away], 0, 1e-9, "no force in the flight")
)py");
}

INSTANTIATE_TEST_SUITE_P(EventDriven, ContourEndRuns,
                         ::testing::Values(Code{"DOPRI5", "DOPRI5Integrator"}, Code{"DOP853", "DOP853Integrator"},
                                           Code{"ODEX", "ODEXIntegrator"}, Code{"RADAU5", "RADAU5Integrator"},
                                           Code{"LSODE", "LSODEIntegrator"}, Code{"LSODA", "LSODAIntegrator"}),
                         [](const ::testing::TestParamInfo<Code> &i) { return std::string(i.param.name); });


// PHEM56 holds the relative velocities of closed contacts itself, so that its steps carried the
// ball with a platform whose velocity jumps and kept it on the platform where it stops (0.051 m
// below its flight), and a point on a belt that stops stopped with it, silently: it stops where
// the velocity it holds jumps and says so, naming the contact and the time.
class HeldVelocityJump : public jorvak_test::ModelRunTest {
 protected:
  HeldVelocityJump() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_F(HeldVelocityJump, PHEM56StopsWhereTheVelocityItHoldsJumpsAndSaysSo) {
  std::string text;
  const jorvak_test::RunResult r = runEdited(fixture("platform_jump"),
                                             {{"<DOPRI5Integrator", "<PHEM56Integrator"},
                                              {"</DOPRI5Integrator>", "</PHEM56Integrator>"},
                                              {platformDrop, platformRise}},
                                             text);
  EXPECT_NE(r.status, 0);
  const auto integrator = text.find("<PHEM56Integrator");
  ASSERT_NE(integrator, std::string::npos);
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(integrator), '\n');
  EXPECT_NE(r.output.find("platform_jump.jorvak.xml:" + std::to_string(line) +
                          ": Integrator PHEM56 stopped: the relative velocity of /Link[Rest] that it holds jumps at "
                          "t = 0.2"),
            std::string::npos)
      << r.output;
}

// The Euler schemes find no events: where the platform drops from under the ball, or its
// velocity jumps up against it, the run stops and says so at the contact's line; without that
// it ran on with the ball held in the air, or the platform rising through it.
struct EulerJump {
  const char *name, *element, *motionFrom, *motionTo, *what;
};
void PrintTo(const EulerJump &c, std::ostream *os) { *os << c.name; }

class BaseJumpWithoutEvents : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<EulerJump> {
 protected:
  BaseJumpWithoutEvents() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(BaseJumpWithoutEvents, StopsWhereTheBaseJumpsAndSaysSo) {
  const EulerJump &c = GetParam();
  std::vector<std::pair<std::string, std::string>> edits = {
      {"<DOPRI5Integrator", std::string("<") + c.element},
      {"</DOPRI5Integrator>", std::string("</") + c.element + ">"},
      {"<absoluteToleranceScalar>1e-08</absoluteToleranceScalar>", ""},
      {"<relativeToleranceScalar>1e-08</relativeToleranceScalar>", "<stepSize>1e-4</stepSize>"}};
  if (c.motionTo) edits.push_back({c.motionFrom, c.motionTo});
  std::string text;
  const jorvak_test::RunResult r = runEdited(fixture("platform_jump"), edits, text);
  EXPECT_NE(r.status, 0);
  const auto contact = text.find("<Contact name=\"Rest\">");
  ASSERT_NE(contact, std::string::npos);
  const auto lineOfContact = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(contact), '\n');
  const std::string line = "platform_jump.jorvak.xml:" + std::to_string(lineOfContact) + ":";
  EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  EXPECT_NE(r.output.find("finds no events"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(c.what), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("at t = 0.2"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Euler, BaseJumpWithoutEvents,
    ::testing::Values(EulerJump{"ExplicitEulerDrop", "ExplicitEulerIntegrator", nullptr, nullptr, "its base left it"},
                      EulerJump{"ImplicitEulerDrop", "ImplicitEulerIntegrator", nullptr, nullptr, "its base left it"},
                      EulerJump{"ExplicitEulerRise", "ExplicitEulerIntegrator", platformDrop.c_str(),
                                platformRise.c_str(), "its base struck it"},
                      EulerJump{"ImplicitEulerRise", "ImplicitEulerIntegrator", platformDrop.c_str(),
                                platformRise.c_str(), "its base struck it"}),
    [](const ::testing::TestParamInfo<EulerJump> &i) { return std::string(i.param.name); });

} // namespace
