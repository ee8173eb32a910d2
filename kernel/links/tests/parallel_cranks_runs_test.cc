// A parallelogram closed by a joint, run by the runner program under the index forms: each
// stops on its way to the horizontal passage or at it, where the joint's rows lose rank, saying
// so with the joint, the time and what to set. Where a form stops at a loop, at this one or at
// an isosceles crank's, the refusal stands at the loop's line.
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

// A loop model spanning many lines, its integrator and the settings the rows replace, and the
// element of the loop whose line a refusal must stand at.
struct LoopModel {
  const char *file, *code, *settings, *loop, *path;
};
const LoopModel parallelogram{"parallel_cranks.jorvak.xml", "RADAU5Integrator",
                              "<absoluteToleranceScalar>1e-08</absoluteToleranceScalar>\n"
                              "    <relativeToleranceScalar>1e-08</relativeToleranceScalar>\n"
                              "    <formalism>\"DAE3\"</formalism>",
                              "<Joint name=\"Loop1\">", "/Link[Loop1]"};
const LoopModel isoscelesCrank{"isosceles_crank.jorvak.xml", "DASPKIntegrator",
                               "<absoluteToleranceScalar>1e-08</absoluteToleranceScalar>\n"
                               "    <relativeToleranceScalar>1e-08</relativeToleranceScalar>",
                               "<Joint name=\"Loop\">", "/Link[Loop]"};
const LoopModel isoscelesClosure{"isosceles_crank_closure.jorvak.xml", "ImplicitEulerIntegrator",
                                 "<stepSize>0.0001</stepSize>", "<JointConstraint name=\"Loop\">",
                                 "/Constraint[Loop]"};

std::string toleranceAndForm(const char *form) {
  return std::string("<absoluteToleranceScalar>1e-08</absoluteToleranceScalar>"
                     "<relativeToleranceScalar>1e-08</relativeToleranceScalar><formalism>\"") +
         form + "\"</formalism>";
}

// Before, each refusal stood at the integrator's line, which tells a modeller nothing of which
// loop to look at. Now it stands at the line of the loop it names first, the integrator's own
// words kept in its text. (DASPK and LSODI go on through the parallelogram's passage in each of
// their forms, and the implicit Euler scheme through it and the isosceles crank in both of its
// closures: each row runs a model where its form stops.)
TEST_F(ParallelCranks, EachFormsRefusalStandsAtTheLineOfTheLoopItNames) {
  const struct {
    const char *what;
    const LoopModel &model;
    const char *code, *words;
    std::string settings;
  } cases[] = {
      {"RADAU5 DAE1", parallelogram, "RADAU5Integrator", "Integrator RADAU5 ", toleranceAndForm("DAE1")},
      {"RADAU5 DAE3", parallelogram, "RADAU5Integrator", "Integrator RADAU5 ", toleranceAndForm("DAE3")},
      {"RADAU5 GGL", parallelogram, "RADAU5Integrator", "Integrator RADAU5 ", toleranceAndForm("GGL")},
      {"SEULEX DAE1", parallelogram, "SEULEXIntegrator", "Integrator SEULEX ", toleranceAndForm("DAE1")},
      {"DASPK DAE2", isoscelesCrank, "DASPKIntegrator", "Integrator DASPK stopped: ", toleranceAndForm("DAE2")},
      {"LSODI DAE2", isoscelesCrank, "LSODIIntegrator", "Integrator LSODI stopped: ", toleranceAndForm("DAE2")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const LoopModel &m = c.model;
    std::string text;
    const jorvak_test::RunResult run =
        runEdited(std::string(KERNEL_LINKS_MODEL_DIR "/") + m.file,
                  {{std::string("<") + m.code, std::string("<") + c.code},
                   {m.settings, c.settings},
                   {std::string("</") + m.code + ">", std::string("</") + c.code + ">"}},
                  text);
    EXPECT_EQ(run.status, 1) << run.output;
    const int loopLine = jorvak_test::lineOf(text, m.loop);
    const int integratorLine = jorvak_test::lineOf(text, std::string("<") + c.code);
    ASSERT_NE(loopLine, integratorLine);
    const std::string file = std::string(m.file) + ":";
    const std::size_t at = run.output.find(file + std::to_string(loopLine) + ": ");
    ASSERT_NE(at, std::string::npos) << "line " << loopLine << ": " << run.output;
    EXPECT_EQ(run.output.find(file + std::to_string(integratorLine) + ": "), std::string::npos) << run.output;
    const std::size_t words = run.output.find(c.words, at);
    ASSERT_NE(words, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(m.path, words), std::string::npos) << run.output;
  }
}

// The isosceles crank closed by a joint constraint, the modeller's file as it is, under the
// implicit Euler scheme at its steps of 0.1 ms: the run goes on through both dead centres on the
// branch, the slider at 2·cos θ. Before, it stopped at the first one (t = 1.1812) at the
// constraint's line.
TEST_F(ParallelCranks, ImplicitEulerGoesOnThroughTheIsoscelesClosuresDeadCentres) {
  const LoopModel &m = isoscelesClosure;
  std::string text;
  const jorvak_test::RunResult run = runEdited(std::string(KERNEL_LINKS_MODEL_DIR "/") + m.file, {}, text);
  ASSERT_EQ(run.status, 0) << run.output;
  check(R"py(
f = h5py.File("Isosceles.jvkh5", "r")
crank, slider = f["objects/Crank/data"], f["objects/Slider/data"]
t, theta = col(crank, "time"), col(crank, "generalized position (0)")
assert abs(t[-1] - 4) < 1e-9, ("the run ended early", t[-1])
assert theta[-1] > 3 * np.pi / 2, ("the crank turned back", theta[-1])
close(col(slider, "generalized position (0)"), 2 * np.cos(theta), 1e-2, "on the branch")
)py");
}

} // namespace
