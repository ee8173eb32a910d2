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
