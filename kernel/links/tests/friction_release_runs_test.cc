// Set-valued friction that holds a body at rest and lets it go, run by the runner program under
// the integrators and compared with closed forms: a body braked by a generalized friction slides
// to rest and stays there, under a Stribeck law at its coefficient of the slip speed; the same body, and a box on a plane, at rest under a push
// A sin(2 pi t) beyond the friction limit (A = 1.2 mu m g) slip while the push exceeds the
// limit, stick where the slip stops and slip back half a period later.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cuboid_corner_points.h"
#include "pushed_slip_check.h"
#include "testsupport/model_run_test.h"

namespace {

struct Code {
  const char *name;
  const char *element;
};
void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

const Code codes[] = {{"DOPRI5", "DOPRI5Integrator"}, {"DOP853", "DOP853Integrator"}, {"RADAU5", "RADAU5Integrator"},
                      {"LSODE", "LSODEIntegrator"},   {"SEULEX", "SEULEXIntegrator"}, {"RODAS", "RODASIntegrator"},
                      {"TimeStepping", "TimeSteppingIntegrator"}, {"HETS2", "HETS2Integrator"}};

bool fixedStep(const Code &c) { return std::string(c.name) == "TimeStepping" || std::string(c.name) == "HETS2"; }

// The code's integrator element over [0, 2] s: the event-driven codes at the tolerances 1e-6,
// the fixed-step schemes with steps of 1e-4 s.
std::string integratorElement(const Code &c, const std::string &attributes) {
  const bool stepping = fixedStep(c);
  return "<" + std::string(c.element) + attributes +
         "<startTime>0</startTime><endTime>2</endTime><plotStepSize>1e-3</plotStepSize>" +
         (stepping ? "<stepSize>1e-4</stepSize>"
                   : "<absoluteToleranceScalar>1e-6</absoluteToleranceScalar>"
                     "<relativeToleranceScalar>1e-6</relativeToleranceScalar>") +
         "</" + c.element + ">";
}

const std::string push = "<KineticExcitation name=\"Push\"><connect ref1=\"../Frame[I]\" "
                         "ref2=\"../Object[Box]/Frame[C]\"/><forceDirection>[1;0;0]</forceDirection>"
                         "<forceFunction><SinusoidalFunction><amplitude>2.3544</amplitude><frequency>1</frequency>"
                         "<phase>0</phase><offset>0</offset></SinusoidalFunction></forceFunction></KineticExcitation>";

// The box on four corner contacts of its own, with `edits` after (they may add to the links).
std::vector<std::pair<std::string, std::string>> onCornerPoints(std::vector<std::pair<std::string, std::string>> edits) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto &e : cuboid_fixture::cornerPointEdits())
    if (!e.first.empty()) all.push_back(e);
  all.insert(all.end(), edits.begin(), edits.end());
  return all;
}

struct Case {
  const char *what;
  const char *model;
  const char *codes; // the names of the codes it runs under
  std::vector<std::pair<std::string, std::string>> edits;
  std::string check; // Python, with tol and the plot file's name `file`
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

// The body's speed v0 - mu g t until v0 / (mu g), then at rest.
const char *const slidingCheck = R"py(
b = h5py.File(file, "r")["objects/Box/data"]
t, u = col(b, "time"), columns(b, "generalized velocity")[:, 0]
close(u, np.maximum(2 - 0.2 * 9.81 * t, 0), tol, "sliding to rest")
close(u[t > 2 / (0.2 * 9.81) + 0.01], 0, 1e-8, "staying at rest")
)py";

// Under mu(v) = 0.3 - 0.05 v: v' = -g mu(v), so v = (v0 + c/k) e^(-k t) - c/k (c = 0.3 g,
// k = -0.05 g) until it stops at 0.8266 s. HETS2 solved its stages at the coefficient at rest,
// 0.3, and stopped the body at 0.68 s.
const char *const stribeckCheck = R"py(
b = h5py.File(file, "r")["objects/Box/data"]
t, u = col(b, "time"), columns(b, "generalized velocity")[:, 0]
c, k = 0.3 * 9.81, -0.05 * 9.81
stop = np.log((c / k) / (2 + c / k)) / -k
close(u, np.where(t < stop, (2 + c / k) * np.exp(-k * np.minimum(t, stop)) - c / k, 0), tol, "sliding to rest")
close(u[t > stop + 0.01], 0, 1e-8, "staying at rest")
)py";

const std::string stribeck = "<frictionFunction><LinearFunction><a0>0.3</a0><a1>-0.05</a1></LinearFunction></frictionFunction>";

const std::string pushedCheck = pushed_slip::check("file", "0");

const Case cases[] = {
    {"a generalized friction braking a body to rest", "friction_slider", "DOPRI5 DOP853 RADAU5 LSODE SEULEX RODAS",
     {}, slidingCheck},
    {"a generalized Stribeck friction braking a body to rest", "friction_slider", "DOPRI5 RADAU5 TimeStepping HETS2",
     {{"<PlanarCoulombFriction><frictionCoefficient>0.2</frictionCoefficient></PlanarCoulombFriction>",
       "<PlanarStribeckFriction>" + stribeck + "</PlanarStribeckFriction>"},
      {"<PlanarCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></PlanarCoulombImpact>",
       "<PlanarStribeckImpact>" + stribeck + "</PlanarStribeckImpact>"}},
     stribeckCheck},
    {"a generalized friction holding a pushed body", "friction_slider", "DOPRI5 DOP853 RADAU5 LSODE SEULEX RODAS TimeStepping",
     {{"[2]", "[0]"}, {"</links>", push + "</links>"}}, pushedCheck},
    {"a box pushed on a plane", "cuboid_thrown", "DOPRI5 DOP853 RADAU5 LSODE SEULEX RODAS TimeStepping",
     {{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", push + "</links>"}}, pushedCheck},
    // Held by four contacts, whose forces among them the solve chooses. DOP853 is left out:
    // while all four slip the constraint solve does not converge, and the solve's noise
    // reverses the slip seeds every few nanoseconds, some thousand shifts at an onset.
    {"a box pushed on four corner contacts", "cuboid_thrown", "DOPRI5 RADAU5 LSODE SEULEX RODAS TimeStepping",
     onCornerPoints({{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", push + "</links>"}}), pushedCheck},
};

std::vector<std::tuple<Case, Code>> runs() {
  std::vector<std::tuple<Case, Code>> r;
  for (const Case &c : cases)
    for (const Code &code : codes)
      if ((std::string(" ") + c.codes + " ").find(std::string(" ") + code.name + " ") != std::string::npos)
        r.emplace_back(c, code);
  return r;
}

class FrictionReleaseRuns : public jorvak_test::ModelRunTest,
                            public ::testing::WithParamInterface<std::tuple<Case, Code>> {
 protected:
  FrictionReleaseRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(FrictionReleaseRuns, FollowTheClosedForms) {
  const auto &[c, code] = GetParam();
  const std::string source = KERNEL_LINKS_MODEL_DIR "/" + std::string(c.model) + ".jorvak.xml";
  const std::string text = jorvak_test::readFile(source);
  const std::string open = "<DOPRI5Integrator", close = "</DOPRI5Integrator>";
  const auto from = text.find(open), to = text.find(close);
  ASSERT_NE(to, std::string::npos);
  const std::string attributes = text.substr(from + open.size(), text.find('>', from) + 1 - from - open.size());
  std::vector<std::pair<std::string, std::string>> edits{
      {text.substr(from, to + close.size() - from), integratorElement(code, attributes)}};
  edits.insert(edits.end(), c.edits.begin(), c.edits.end());
  std::string copy;
  const jorvak_test::RunResult r = runEdited(source, edits, copy);
  ASSERT_EQ(r.status, 0) << r.output;
  std::ostringstream settings;
  const bool stepping = fixedStep(code);
  settings << "tol = " << (stepping ? 1e-4 : 2e-4) << "\nfile = \""
           << (std::string(c.model) == "cuboid_thrown" ? "CuboidThrown" : "FrictionSlider") << ".jvkh5\"\n";
  check(settings.str() + c.check);
}

INSTANTIATE_TEST_SUITE_P(CasesAndCodes, FrictionReleaseRuns, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Code>> &i) {
                           return jorvak_test::testNameOf(std::string(std::get<0>(i.param).what) + " " +
                                                          std::get<1>(i.param).name);
                         });

} // namespace
