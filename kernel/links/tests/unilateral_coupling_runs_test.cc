// Set-valued couplings with an inequality law met by each constraint solver, run by the runner
// program: a unilateral generalized connection and a unilateral gear let go where their force
// would pull under the solvers that take inequalities, and the linear-equation solvers, which
// would hold them shut, are refused at their line naming the link; the same for a set-valued
// generalized friction, which would never slip.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

// The couplings' model (see its comment) under these system settings: the connection leaves at
// 0.5 s, y(1) = 9.81 (1/2)³ / 3 = 0.40875 m; the gear's bodies part at 0.5 s, the pushed one at
// x = 1/4 t² - 1/6 t³ = 1/24 m coasting at 1/8 m/s, the pusher driven back by 1 - 2t
// (x(1) = 1/16 m); neither force is ever below zero.
struct Settings {
  const char *what;
  const char *settings;   // after the system's environments
  const char *refusal;    // empty: the run holds the closed forms
  const char *where;      // the element whose line the refusal names; empty: the system's
};

// "<file>:<line>:" of the first line of `text` that holds `element`.
std::string lineOf(const std::string &file, const std::string &text, const std::string &element) {
  const auto at = text.find(element);
  EXPECT_NE(at, std::string::npos) << element;
  return file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + (at == std::string::npos ? 0 : at), '\n')) +
         ":";
}
void PrintTo(const Settings &s, std::ostream *os) { *os << s.what; }

class UnilateralCouplings : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Settings> {
 protected:
  UnilateralCouplings() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(UnilateralCouplings, LetGoWhereTheirForceWouldPullOrAreRefusedAtTheSolversLine) {
  const Settings &s = GetParam();
  std::string file;
  const jorvak_test::RunResult run = runEdited(KERNEL_LINKS_MODEL_DIR "/unilateral_couplings.jorvak.xml",
                                               {{"</environments>", std::string("</environments>") + s.settings}}, file);
  if (*s.refusal) {
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(s.refusal), std::string::npos) << run.output;
    const std::string where = lineOf("unilateral_couplings.jorvak.xml", file, *s.where ? s.where : "<DynamicSystemSolver");
    EXPECT_NE(run.output.find(where + " " + s.refusal), std::string::npos) << where << ": " << run.output;
    EXPECT_EQ(run.output.find("shifted"), std::string::npos) << run.output;
    return;
  }
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check(R"py(
f = h5py.File("UnilateralCouplings.jvkh5", "r")
t = col(f["objects/Lifted/data"], "time")
y = col(f["objects/Lifted/data"], "generalized position (0)")
xa, xb = (col(f["objects/%s/data" % b], "generalized position (0)") for b in ("Pusher", "Pushed"))
stop, gear = (col(f["links/%s/data" % l], "generalized force (0)") for l in ("Stop", "Contact"))
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
g, held, free = 9.81, t < 0.5, t > 0.5
close(y[held], 0, 1e-9, "held at the stop")
close(y[free], g * (t[free] - 0.5)**3 / 3, 1e-8, "the lift")
close(y[-1], 0.40875, 1e-8, "the height at 1 s")
close(stop[held], g * (1 - 2 * t[held]), 1e-6, "the stop's force")
close(stop[free], 0, 1e-6, "no force once it let go")
together = t**2 / 4 - t**3 / 6
close(xa[held], together[held], 1e-9, "the pusher with the other")
close(xb[held], together[held], 1e-9, "the pushed body with the pusher")
s = t[free] - 0.5
close(xb[free], 1 / 24 + s / 8, 1e-9, "the pushed body coasting")
close(xa[free], 1 / 24 + s / 8 + s**2 / 2 - ((t[free]**3 - 1 / 8) / 3 - s / 4), 1e-9, "the pusher driven back")
close(gear[held], (1 - 2 * t[held]) / 2, 1e-6, "the gear's push")
close(gear[free], 0, 1e-6, "no push once they part")
assert min(stop.min(), gear.min()) > -1e-9 * g, ("a unilateral coupling pulled", stop.min(), gear.min())
)py");
}

#define UNILATERAL_SOLVER(solver) "<constraintSolver>\"" solver "\"</constraintSolver>"
#define SMOOTH_BY_IT "<useConstraintSolverForSmoothMotion>true</useConstraintSolverForSmoothMotion>"
#define HOLDS_IT(which, solver) "The " which " solver \"" solver "\" holds every closed constraint as an equation, but "

const Settings settings[] = {
    {"fixedpoint, smooth motion by it", UNILATERAL_SOLVER("fixedpoint") SMOOTH_BY_IT, "", ""},
    {"rootfinding, smooth motion by it", UNILATERAL_SOLVER("rootfinding") SMOOTH_BY_IT, "", ""},
    // The default smooth solver ("direct") would hold the couplings: no event of theirs ends it.
    {"the defaults", "", HOLDS_IT("smooth", "direct") "/Link[Stop] has a set-valued law that is an inequality",
     ""},
    {"fixedpoint", UNILATERAL_SOLVER("fixedpoint"),
     HOLDS_IT("smooth", "direct") "/Link[Stop] has a set-valued law that is an inequality", ""},
    {"smoothSolver direct", "<smoothSolver>\"direct\"</smoothSolver>",
     HOLDS_IT("smooth", "direct") "/Link[Stop]", "<smoothSolver>"},
    {"direct", UNILATERAL_SOLVER("direct"), HOLDS_IT("constraint", "direct") "/Link[Stop]", "<constraintSolver>"},
    {"direct, smooth motion by it", UNILATERAL_SOLVER("direct") SMOOTH_BY_IT,
     HOLDS_IT("constraint", "direct") "/Link[Stop]", "<constraintSolver>"},
    {"directNonlinear", UNILATERAL_SOLVER("directNonlinear"), HOLDS_IT("constraint", "directNonlinear") "/Link[Stop]",
     "<constraintSolver>"},
    {"directNonlinear, smooth motion by it", UNILATERAL_SOLVER("directNonlinear") SMOOTH_BY_IT,
     HOLDS_IT("constraint", "directNonlinear") "/Link[Stop]", "<constraintSolver>"},
    {"impactSolver direct, smooth motion by fixedpoint", "<impactSolver>\"direct\"</impactSolver>" SMOOTH_BY_IT,
     HOLDS_IT("impact", "direct") "/Link[Stop]", "<impactSolver>"},
};
#undef HOLDS_IT
#undef SMOOTH_BY_IT
#undef UNILATERAL_SOLVER

INSTANTIATE_TEST_SUITE_P(ConstraintSolvers, UnilateralCouplings, ::testing::ValuesIn(settings),
                         [](const ::testing::TestParamInfo<Settings> &i) { return jorvak_test::testNameOf(i.param.what); });

// The braked box of friction_slider under the linear-equation constraint solvers: its friction
// would never slip; refused at the start, at the solver's line, not after the shifts at a stop
// held as an equation.
class FrictionUnderEquationSolvers : public jorvak_test::ModelRunTest,
                                     public ::testing::WithParamInterface<const char *> {
 protected:
  FrictionUnderEquationSolvers() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(FrictionUnderEquationSolvers, AreRefusedAtTheSolversLine) {
  const std::string solver = GetParam();
  std::string file;
  const jorvak_test::RunResult run = runEdited(
      KERNEL_LINKS_MODEL_DIR "/friction_slider.jorvak.xml",
      {{"</environments>", "</environments><constraintSolver>\"" + solver + "\"</constraintSolver>"}}, file);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("The constraint solver \"" + solver +
                            "\" holds every closed constraint as an equation, but /Link[Brake] has a set-valued law "
                            "that is an inequality"),
            std::string::npos)
      << run.output;
  const std::string where = lineOf("friction_slider.jorvak.xml", file, "<constraintSolver>");
  EXPECT_NE(run.output.find(where + " The constraint solver"), std::string::npos) << where << ": " << run.output;
  EXPECT_NE(run.output.find("\"fixedpoint\" (the default) or \"rootfinding\""), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("shifted"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Refused, FrictionUnderEquationSolvers, ::testing::Values("direct", "directNonlinear"));

} // namespace
