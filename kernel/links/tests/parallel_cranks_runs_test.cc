// A parallelogram closed by a joint, run by the runner program under the index forms: each
// stops on its way to the horizontal passage or at it, where the joint's rows lose rank, saying
// so at the integrator's line with the joint, the time and what to set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

class ParallelCranks : public jorvak_test::ModelRunTest {
 protected:
  ParallelCranks() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The time the parallelogram's rods lie on one line, from its energy.
constexpr double horizontalPassage = 0.70845;

// Before, RADAU5's index-3 form shrank its steps to 6e-16 s at 0.7055 s, before a step of it
// ended within the passage's approach, and said only that the step size became too small; the
// others stopped at a step end on the approach.
TEST_F(ParallelCranks, AnIndexFormStopsOnItsWayToThePassageNamingTheJointTheTimeAndWhatToSet) {
  const struct {
    const char *code, *form;
  } cases[] = {{"RADAU5Integrator", "DAE3"}, {"RADAUIntegrator", "DAE3"}, {"RADAU5Integrator", "GGL"},
               {"RADAU5Integrator", "DAE2"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.form);
    std::string text;
    const jorvak_test::RunResult run =
        runEdited(KERNEL_LINKS_MODEL_DIR "/parallel_cranks.jorvak.xml",
                  {{"<RADAU5Integrator", std::string("<") + c.code},
                   {"</RADAU5Integrator>", std::string("</") + c.code + ">"},
                   {"<formalism>\"DAE3\"</formalism>", std::string("<formalism>\"") + c.form + "\"</formalism>"}},
                  text);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string where =
        "parallel_cranks.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, std::string("<") + c.code)) + ": ";
    EXPECT_NE(run.output.find(where), std::string::npos) << where << run.output;
    const std::string joint = "the constraints of /Link[Loop1] ", at = " at t = ";
    const std::size_t said = run.output.find(joint);
    ASSERT_NE(said, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("a singular position of the mechanism", said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("integrate it in the ODE form (formalism \"ODE\")", said), std::string::npos)
        << run.output;
    const std::size_t time = run.output.find(at, said);
    ASSERT_NE(time, std::string::npos) << run.output;
    EXPECT_LT(std::fabs(std::stod(run.output.substr(time + at.size())) - horizontalPassage), 0.01) << run.output;
  }
}

} // namespace
