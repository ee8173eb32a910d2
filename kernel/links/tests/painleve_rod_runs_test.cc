// Painlevé's rod: a sliding rod whose friction drives its end into the plane faster than any
// normal force lifts it. No contact force meets the laws there: every event-driven code refuses
// the start at the contact, saying that the configuration is inconsistent and what would serve
// (no limit of iterations can help); either side of the friction coefficient where the
// configuration turns inconsistent, sliding the other way, and under time stepping (an impulse
// serves), the rod runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

const std::string model = KERNEL_LINKS_MODEL_DIR "/painleve_rod.jorvak.xml";

Edits frictionCoefficient(const char *mu) {
  return {{"<SpatialCoulombFriction><frictionCoefficient>1.5<",
           std::string("<SpatialCoulombFriction><frictionCoefficient>") + mu + "<"},
          {"<SpatialCoulombImpact><frictionCoefficient>1.5<", std::string("<SpatialCoulombImpact><frictionCoefficient>") + mu + "<"}};
}
Edits code(const std::string &element) {
  return {{"<DOPRI5Integrator", "<" + element}, {"</DOPRI5Integrator>", "</" + element + ">"}};
}
Edits timeStepping() {
  Edits e = code("TimeSteppingIntegrator");
  e.push_back({"<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>", "<stepSize>1e-4</stepSize>"});
  e.push_back({"<relativeToleranceScalar>1e-8</relativeToleranceScalar>", ""});
  return e;
}

struct RodCase {
  const char *what;
  Edits edits;
  bool inconsistent;
};
void PrintTo(const RodCase &c, std::ostream *os) { *os << c.what; }

class PainleveRod : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<RodCase> {
 protected:
  PainleveRod() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(PainleveRod, IsRefusedAsInconsistentOrRuns) {
  const RodCase &c = GetParam();
  std::string text;
  const jorvak_test::RunResult r = runEdited(model, c.edits, text);
  ASSERT_TRUE(r.exited()) << r.output;
  if (c.inconsistent) {
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string where = "painleve_rod.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, "<Contact name=\"Ground\">"));
    for (const std::string &part : std::vector<std::string>{"No force of the laws of /Link[Ground] meets them at t=0", "(an inconsistent configuration",
                                   "TimeSteppingIntegrator", "a regularized normal or friction law", where})
      EXPECT_NE(r.output.find(part), std::string::npos) << part << ": " << r.output;
    EXPECT_EQ(r.output.find("maximumNumberOfIterations"), std::string::npos) << "a setting that cannot help: " << r.output;
    return;
  }
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("inconsistent"), std::string::npos) << r.output;
  // The end stays on or above the plane, pressed or free, never pulled.
  check(R"py(
c = h5py.File("PainleveRod.jvkh5", "r")["links/Ground/Ground_0/data"]
g, la = col(c, "generalized relative position (0)"), col(c, "generalized force (0)")
assert g.min() > -1e-6, ("the end below the plane", g.min())
assert la.min() > -1e-6, ("a pull", la.min())
)py");
}

Edits both(Edits a, const Edits &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, PainleveRod,
    ::testing::Values(RodCase{"mu_1_5_DOPRI5", {}, true}, RodCase{"mu_1_4_just_beyond", frictionCoefficient("1.4"), true},
                      RodCase{"mu_3_far_beyond", frictionCoefficient("3"), true},
                      RodCase{"mu_1_5_RADAU5", code("RADAU5Integrator"), true},
                      RodCase{"mu_1_5_LSODE", code("LSODEIntegrator"), true},
                      RodCase{"mu_1_3_just_inside", frictionCoefficient("1.3"), false},
                      RodCase{"mu_1_5_sliding_away_from_the_foot", {{"<generalizedInitialVelocity>[-1;", "<generalizedInitialVelocity>[1;"}}, false},
                      RodCase{"mu_1_5_time_stepping", timeStepping(), false},
                      RodCase{"mu_1_4_time_stepping", both(timeStepping(), frictionCoefficient("1.4")), false}),
    [](const ::testing::TestParamInfo<RodCase> &i) { return std::string(i.param.what); });

} // namespace
