// Set-valued friction that holds a body at rest and lets it go, run by the runner program under
// the integrators and compared with closed forms: a body braked by a generalized friction slides
// to rest and stays there, under a Stribeck law at its coefficient of the slip speed; the same body, and a box on a plane, at rest under a push
// A sin(2 pi t) beyond the friction limit (A = 1.2 mu m g) slip while the push exceeds the
// limit, stick where the slip stops and slip back half a period later.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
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

// The code's integrator element over [0, 2] s: the event-driven codes at the tolerances
// `absolute` and `relativeScalar`, the fixed-step schemes with steps of 1e-4 s.
// `absolute` is a scalar, or a vector "[…]" of one tolerance per state component.
std::string integratorElement(const Code &c, const std::string &attributes, const std::string &absolute = "1e-6",
                              const std::string &relativeScalar = "1e-6") {
  const bool stepping = fixedStep(c);
  // A vector of absolute tolerances takes a relative one of its own size.
  const std::size_t components = std::count(absolute.begin(), absolute.end(), ';') + 1;
  std::string relative = "[" + relativeScalar;
  for (std::size_t i = 1; i < components; ++i) relative += ";" + relativeScalar;
  relative += "]";
  const bool perComponent = !absolute.empty() && absolute.front() == '[';
  const std::string tolerances =
      perComponent ? "<absoluteTolerance>" + absolute + "</absoluteTolerance><relativeTolerance>" + relative +
                         "</relativeTolerance>"
                   : "<absoluteToleranceScalar>" + absolute +
                         "</absoluteToleranceScalar><relativeToleranceScalar>" + relativeScalar +
                         "</relativeToleranceScalar>";
  return "<" + std::string(c.element) + attributes +
         "<startTime>0</startTime><endTime>2</endTime><plotStepSize>1e-3</plotStepSize>" +
         (stepping ? "<stepSize>1e-4</stepSize>" : tolerances) + "</" + c.element + ">";
}

// The push A sin(2 pi t) along x on the box, A = 1.2 mu m g of the base model.
std::string pushOf(const std::string &amplitude) {
  return "<KineticExcitation name=\"Push\"><connect ref1=\"../Frame[I]\" "
         "ref2=\"../Object[Box]/Frame[C]\"/><forceDirection>[1;0;0]</forceDirection>"
         "<forceFunction><SinusoidalFunction><amplitude>" + amplitude + "</amplitude><frequency>1</frequency>"
         "<phase>0</phase><offset>0</offset></SinusoidalFunction></forceFunction></KineticExcitation>";
}
const std::string push = pushOf("2.3544");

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
  const char *tolerance = "1e-6"; // the event-driven codes' absolute and relative tolerances
  // The codes whose run still says, with a warning, that its constraint solver did not converge
  // (the run goes on with those forces); every other run's solves converge throughout.
  const char *unconvergedUnder = "";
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

// A push a hair past the friction limit (by 1e-6 of it) slips the box for about half a
// millisecond at each peak, never faster than 6e-10 m/s: it stays at rest and in place to well
// within 1e-8. A slip from rest whose direction followed the rounding of its first velocity, or
// whose stop went unwatched, kept slipping at up to 3e-7 m/s.
const std::string grazingPush = pushOf("1.962001962");
const char *const restingCheck = R"py(
b = h5py.File(file, "r")["objects/Box/data"]
t, x, u = col(b, "time"), columns(b, "generalized position")[:, 0], columns(b, "generalized velocity")[:, 0]
close(u, 0, 1e-8, "staying at rest")
close(x, 0, 1e-8, "staying in place")
)py";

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
    // RODAS's slip onsets leave the all-slip solve unconverged (its closed form holds).
    {"a box pushed on a plane", "cuboid_thrown", "DOPRI5 DOP853 RADAU5 LSODE SEULEX RODAS TimeStepping",
     {{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", push + "</links>"}}, pushedCheck, "1e-6", "RODAS"},
    // At 1e-8 DOP853's box comes to rest turning at 1e-5 rad/s: two corners stop, sideways at
    // 2e-6 m/s, the other two, farther from the turn's centre, still slip. Their stick takes the
    // whole planar motion, the others' slip too; left slipping, the stuck corners' accelerations
    // met no force and the constraint solver did not converge at each stop.
    {"a box pushed on a plane at tolerances of 1e-8", "cuboid_thrown", "DOP853",
     {{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", push + "</links>"}}, pushedCheck, "1e-8"},
    // Held by four contacts, whose forces among them the solve chooses: all four reach their
    // limit together and slip as one (their solve, which does not converge there, is taken at
    // their reach), seeded alike.
    {"a box pushed on four corner contacts", "cuboid_thrown", "DOPRI5 DOP853 RADAU5 LSODE SEULEX RODAS TimeStepping",
     onCornerPoints({{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", push + "</links>"}}), pushedCheck, "1e-6",
     "RODAS"},
    {"a box pushed a hair past its friction limit", "cuboid_thrown", "DOPRI5 DOP853 RADAU5 LSODE",
     {{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", grazingPush + "</links>"}}, restingCheck},
    {"a box on four corner contacts pushed a hair past its friction limit", "cuboid_thrown", "DOPRI5 DOP853 RADAU5 LSODE",
     onCornerPoints({{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"}, {"</links>", grazingPush + "</links>"}}), restingCheck},
};

bool namesCode(const char *names, const Code &code) {
  return (std::string(" ") + names + " ").find(std::string(" ") + code.name + " ") != std::string::npos;
}

std::vector<std::tuple<Case, Code>> runs() {
  std::vector<std::tuple<Case, Code>> r;
  for (const Case &c : cases)
    for (const Code &code : codes)
      if (namesCode(c.codes, code)) r.emplace_back(c, code);
  return r;
}

class FrictionReleaseRuns : public jorvak_test::ModelRunTest,
                            public ::testing::WithParamInterface<std::tuple<Case, Code>> {
 protected:
  FrictionReleaseRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The edit of a model's integrator element into the code's, its absolute tolerance `absolute`.
std::pair<std::string, std::string> integratorEdit(const std::string &source, const Code &code,
                                                   const std::string &absolute = "1e-6",
                                                   const std::string &relative = "1e-6") {
  const std::string text = jorvak_test::readFile(source);
  const std::string open = "<DOPRI5Integrator", close = "</DOPRI5Integrator>";
  const auto from = text.find(open), to = text.find(close);
  EXPECT_NE(to, std::string::npos);
  if (to == std::string::npos) return {};
  const std::string attributes = text.substr(from + open.size(), text.find('>', from) + 1 - from - open.size());
  return {text.substr(from, to + close.size() - from), integratorElement(code, attributes, absolute, relative)};
}

TEST_P(FrictionReleaseRuns, FollowTheClosedForms) {
  const auto &[c, code] = GetParam();
  const std::string source = KERNEL_LINKS_MODEL_DIR "/" + std::string(c.model) + ".jorvak.xml";
  std::vector<std::pair<std::string, std::string>> edits{integratorEdit(source, code, c.tolerance, c.tolerance)};
  ASSERT_FALSE(edits[0].first.empty());
  edits.insert(edits.end(), c.edits.begin(), c.edits.end());
  std::string copy;
  const jorvak_test::RunResult r = runEdited(source, edits, copy);
  ASSERT_EQ(r.status, 0) << r.output;
  // Forces that meet no law are taken as they are, with a warning, and the run goes on.
  const bool unconverged = r.output.find("no convergence in constraint solver") != std::string::npos;
  if (namesCode(c.unconvergedUnder, code))
    EXPECT_TRUE(unconverged) << "now holds: its solves converge; take the code off unconvergedUnder";
  else
    EXPECT_FALSE(unconverged) << r.output;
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

// The pushed box in other units of mass and of length: every input of a dimension times its
// unit (a mass by m, a length by l, gravity by l so that the motion keeps its times, a force by
// m l, an inertia by m l^2), the system's tolerances and corrections at their defaults in the new
// units and the integrator's absolute tolerance with the lengths where they shrink. Its corners
// let go where the push passes the friction limit, at the same times as at the base scale,
// and its speed, read in the new unit of length, follows the same closed form.
// The integrator's absolute tolerance is 1e-6 of each component's own unit: the box's
// translations and their rates in its unit of length where that shrinks, its rotations and
// their rates in radians. `rotations` below 1 gives the rotations the translations' tolerance
// too, as a single scalar tolerance would in small units (1e-9 rad in millimetres): before the
// corners let go together, that tight tolerance left DOPRI5's box stuck through its third slip
// at every scale and stopped LSODE's Adams method at 0.157 s.
struct Scale {
  const char *name;
  double mass, length;
  double rotations = 1;  // the rotations' unit of tolerance
};
void PrintTo(const Scale &s, std::ostream *os) { *os << s.name; }

const Scale scales[] = {{"mass x1e-3", 1e-3, 1},
                        {"mass x1e4", 1e4, 1},
                        {"length x1e-3", 1, 1e-3},
                        {"length x1e2", 1, 1e2}};

// State order of the box: x, y, z, its three rotations, then their six rates.
std::string scaledAbsoluteTolerance(double length, double rotations) {
  const std::string a = jorvak_test::exactText(1e-6 * std::min(length, 1.0));
  const std::string r = jorvak_test::exactText(1e-6 * rotations);
  const std::string half = a + ";" + a + ";" + a + ";" + r + ";" + r + ";" + r;
  return "[" + half + ";" + half + "]";
}

std::string scaledText(std::initializer_list<double> values, double factor) {
  std::string text;
  for (double v : values) text += (text.empty() ? "[" : ";") + jorvak_test::exactText(v * factor);
  return text + "]";
}

std::vector<std::pair<std::string, std::string>> scaledBoxEdits(const Scale &s) {
  const double m = s.mass, l = s.length;
  const auto tolerance = [](const char *element, double value) {
    return "<" + std::string(element) + ">" + jorvak_test::exactText(value) + "</" + element + ">";
  };
  const double inertia = m * l * l;
  return {{"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"},
          {"[0;0.05;0;0;0;0]", "[0;" + jorvak_test::exactText(0.05 * l) + ";0;0;0;0]"},
          {"<length>[0.4;0.1;0.2]</length>", "<length>" + scaledText({0.4, 0.1, 0.2}, l) + "</length>"},
          {"<mass>1</mass>", "<mass>" + jorvak_test::exactText(m) + "</mass>"},
          {"[0.00416666666666667,0,0;0,0.0166666666666667,0;0,0,0.0141666666666667]",
           "[" + jorvak_test::exactText(0.00416666666666667 * inertia) + ",0,0;0," +
               jorvak_test::exactText(0.0166666666666667 * inertia) + ",0;0,0," +
               jorvak_test::exactText(0.0141666666666667 * inertia) + "]"},
          {"[0;-9.81;0]", scaledText({0, -9.81, 0}, l)},
          {"</environments>",
           "</environments>" + tolerance("generalizedRelativePositionTolerance", 1e-8 * l) +
               tolerance("generalizedRelativeVelocityTolerance", 1e-10 * l) +
               tolerance("generalizedRelativeAccelerationTolerance", 1e-12 * l) +
               tolerance("generalizedForceTolerance", 1e-12 * m * l) +
               tolerance("generalizedImpulseTolerance", 1e-10 * m * l) +
               tolerance("generalizedRelativePositionCorrectionValue", 2e-8 * l) +
               tolerance("generalizedRelativeVelocityCorrectionValue", 2e-10 * l)},
          {"</links>", pushOf(jorvak_test::exactText(2.3544 * m * l)) + "</links>"}};
}

// The cells of the table whose run misses the closed form, with what goes wrong. Such a run is
// skipped with those words while it stays wrong, and fails with "now holds" once it meets the
// closed form: then its line goes.
struct KnownFault {
  const char *scale, *code, *what;
};
// None now: the corners let go together at every scale and under every code.
const std::vector<KnownFault> knownFaults = {};

const KnownFault *knownFaultOf(const Scale &s, const Code &c) {
  for (const KnownFault &k : knownFaults)
    if (std::string(k.scale) == s.name && std::string(k.code) == c.name) return &k;
  return nullptr;
}

class ScaledFrictionReleaseRuns : public jorvak_test::ModelRunTest,
                                  public ::testing::WithParamInterface<std::tuple<Scale, Code>> {
 protected:
  ScaledFrictionReleaseRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(ScaledFrictionReleaseRuns, APushedBoxLetsGoAtItsClosedForm) {
  const auto &[scale, code] = GetParam();
  const KnownFault *known = knownFaultOf(scale, code);
#ifdef JORVAK_SANITIZE
  // A known fault's run crawls where it goes wrong (DOPRI5 in millimetres: two minutes in the
  // default build, past the test's limit under the sanitizers); the default build watches it.
  if (known) GTEST_SKIP() << "known fault, watched by the default build: " << known->what;
#endif
  const std::string source = KERNEL_LINKS_MODEL_DIR "/cuboid_thrown.jorvak.xml";
  std::vector<std::pair<std::string, std::string>> edits{
      integratorEdit(source, code, scaledAbsoluteTolerance(scale.length, scale.rotations))};
  ASSERT_FALSE(edits[0].first.empty());
  const auto scaled = scaledBoxEdits(scale);
  edits.insert(edits.end(), scaled.begin(), scaled.end());
  std::string copy;
  const jorvak_test::RunResult r = runEdited(source, edits, copy);
  const bool stepping = std::string(code.name) == "TimeStepping";
  std::ostringstream settings;
  settings << "tol = " << (stepping ? 1e-4 : 2e-4) << "\nfile = \"CuboidThrown.jvkh5\"\n";
  const std::string script = settings.str() + pushed_slip::check("file", "0", jorvak_test::exactText(scale.length));
  if (!known) {
    ASSERT_EQ(r.status, 0) << r.output;
    check(script);
    return;
  }
  jorvak_test::writeFile("check.py", jorvak_test::h5pyPrelude + script);
  if (r.status == 0 && jorvak_test::run("/usr/bin/python3", {"check.py"}).status == 0)
    FAIL() << "now holds: delete its line of knownFaults (" << known->what << ")";
  GTEST_SKIP() << "known fault: " << known->what;
}

std::string scaleAndCodeName(const ::testing::TestParamInfo<std::tuple<Scale, Code>> &i) {
  return jorvak_test::testNameOf(std::string(std::get<0>(i.param).name) + " " + std::get<1>(i.param).name);
}

INSTANTIATE_TEST_SUITE_P(ScalesAndCodes, ScaledFrictionReleaseRuns,
                         ::testing::Combine(::testing::ValuesIn(scales), ::testing::ValuesIn(codes)), scaleAndCodeName);

// The rotations held to the tolerance of millimetres at the base scale. LSODE's Adams method
// crawls through each stick there (more than six minutes for the run), so it is
// left out of this row.
const Scale tightRotations[] = {{"rotations held as millimetres", 1, 1, 1e-3}};
const Code tightRotationCodes[] = {{"DOPRI5", "DOPRI5Integrator"}, {"DOP853", "DOP853Integrator"},
                                   {"RADAU5", "RADAU5Integrator"}, {"SEULEX", "SEULEXIntegrator"},
                                   {"RODAS", "RODASIntegrator"}};
INSTANTIATE_TEST_SUITE_P(TightRotations, ScaledFrictionReleaseRuns,
                         ::testing::Combine(::testing::ValuesIn(tightRotations), ::testing::ValuesIn(tightRotationCodes)),
                         scaleAndCodeName);

} // namespace
