// Settings of the shipped examples' integrators changed by one value, run by the runner program:
// each run goes on, with one warning at the line of the element it concerns; the shipped
// examples themselves give none of these warnings.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

struct Warned {
  const char *what;
  const char *model;                                      // the example's name without ".jorvak.xml"
  std::vector<std::pair<std::string, std::string>> edits;  // each text replaced once
  std::string at;                                         // the text of the line warned at
  std::string warning;                                    // after "file:line: "
};

void PrintTo(const Warned &w, std::ostream *os) { *os << w.what; }

// How often part stands in text.
size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string penaltyLaw =
    "<normalForceLaw><RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
    "<stiffnessCoefficient>1e6</stiffnessCoefficient><dampingCoefficient>0</dampingCoefficient>"
    "</LinearRegularizedUnilateralConstraint></forceFunction></RegularizedUnilateralConstraint></normalForceLaw>";
const std::string impactLaw =
    "<normalImpactLaw>\n          <UnilateralNewtonImpact><restitutionCoefficient>0.5</restitutionCoefficient>"
    "</UnilateralNewtonImpact>\n        </normalImpactLaw>";

class IntegratorWarning : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Warned> {
 protected:
  IntegratorWarning() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(IntegratorWarning, IsSaidOnceAtTheElementsLine) {
  const Warned &c = GetParam();
  const std::string file = std::string(c.model) + ".jorvak.xml";
  std::string text;
  const jorvak_test::RunResult r = runEdited(RUNNER_MODEL_DIR "/" + file, c.edits, text);
  ASSERT_EQ(r.status, 0) << r.output;
  const int line = jorvak_test::lineOf(text, c.at);
  ASSERT_GT(line, 0) << c.at;
  const std::string warning = file + ":" + std::to_string(line) + ": " + c.warning;
  EXPECT_EQ(count(r.output, warning), 1u) << warning << "\n" << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, IntegratorWarning,
    testing::Values(
        // The elastic volume's own initial pressure, where the integrator's initial state gives
        // another one: the integrator's wins.
        Warned{"initial pressure overridden",
               "hydraulic_rigid_junction",
               {{"<hyd:initialPressure>1e5</hyd:initialPressure>", "<hyd:initialPressure>5e5</hyd:initialPressure>"}},
               "<hyd:ElasticNode name=\"volume\">",
               "the own initial state [500000] of volume is overridden by the initialState of the integrator: "
               "[100000] is used"},
        // The ball on a penalty contact (1e6 N/m) started twice as deep as its static rest
        // m g / K under its weight: ½ K (2 m g / K)² J stored, ¾ of it beyond the rest.
        Warned{"regularized contact started below its static rest",
               "bouncing_ball",
               {{"<generalizedInitialPosition>[1]", "<generalizedInitialPosition>[-1.962e-5]"},
                {"<normalForceLaw><UnilateralConstraint/></normalForceLaw>", penaltyLaw},
                {impactLaw, ""}},
               "<Contact name=\"Impact\">",
               "The contact starts penetrated by 1.962e-05 (gap -1.962e-05 at its point; tolerance 1e-08): its "
               "normal force law stores 0.000192472 J there, 0.000144354 J more than at its static rest under the "
               "start's loads, which the start releases into the motion."},
        Warned{"plot step longer than the run",
               "pendulum",
               {{"<plotStepSize>0.009666674272</plotStepSize>", "<plotStepSize>100</plotStepSize>"}},
               "<DOPRI5Integrator",
               "plotStepSize 100 is longer than the run from 0 to "}),
    [](const testing::TestParamInfo<Warned> &i) { return jorvak_test::testNameOf(i.param.what); });

class ShippedIntegratorSettings : public jorvak_test::ModelRunTest {
 protected:
  ShippedIntegratorSettings() : ModelRunTest(RUNNER_PROGRAM) {}
};

// Started at its static rest depth m g / K the ball is held there by its weight: nothing is
// released, so no word, and it stays at rest.
TEST_F(ShippedIntegratorSettings, RegularizedContactStartedAtItsStaticRestIsNotWarnedOf) {
  std::string text;
  const jorvak_test::RunResult r =
      runEdited(RUNNER_MODEL_DIR "/bouncing_ball.jorvak.xml",
                {{"<generalizedInitialPosition>[1]", "<generalizedInitialPosition>[-9.81e-6]"},
                 {"<normalForceLaw><UnilateralConstraint/></normalForceLaw>", penaltyLaw},
                 {impactLaw, ""}},
                text);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("starts penetrated"), std::string::npos) << r.output;
  check(R"py(
b = h5py.File("BouncingBall.jvkh5", "r")["objects/Ball/data"]
close(col(b, "generalized position (0)"), -9.81e-6, 1e-9, "rest depth")
close(col(b, "generalized velocity (0)"), 0, 1e-6, "at rest")
)py");
}

// The shipped examples, whose initial states and plot steps fit: none of these warnings.
TEST_F(ShippedIntegratorSettings, GiveNoneOfTheseWarnings) {
  for (const char *model : {"hydraulic_rigid_junction", "pendulum", "bouncing_ball"}) {
    SCOPED_TRACE(model);
    const jorvak_test::RunResult r = runRunner(std::string(RUNNER_MODEL_DIR "/") + model + ".jorvak.xml");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char *part : {"is overridden by the initialState", "is longer than the run", "plot-Step"})
      EXPECT_EQ(r.output.find(part), std::string::npos) << r.output;
  }
}

} // namespace
