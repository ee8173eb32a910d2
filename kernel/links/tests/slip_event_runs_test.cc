// Slip events against closed forms, run by the runner program and read back with h5py: a slip
// that slows and speeds up again without stopping is never stuck, one that reaches zero sticks
// there (both for a body braked by a generalized friction and for a box on a plane); a box's stop
// sticks its own contacts and leaves another box's slow slip alone, whatever the slip velocity a
// contact is seeded with (LSODE's Adams method, which meets the slow slip as a stiff motion, says
// so and stops, naming the stiff method); a box pushed a hair below its friction limit stays at
// rest; one pushed past it by a push that turns is never driven across the push, and one started
// late in time, whose stick at its limit lags such a push, says so, as one that slips on within
// ten times the velocity error its code allows; and a pushed body slips and sticks alike however
// late its run starts.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cuboid_corner_points.h"
#include "pushed_slip_check.h"
#include "testsupport/model_run_test.h"

namespace {

using jorvak_test::exactText;
using Edits = std::vector<std::pair<std::string, std::string>>;

struct Code {
  const char *name;
  const char *element;
  const char *tolerance;  // both scalars
  const char *settings = "";  // the code's own, after the plot step
};

const Code dopri5{"DOPRI5", "DOPRI5Integrator", "1e-10"}, radau5{"RADAU5", "RADAU5Integrator", "1e-8"},
    dop853{"DOP853", "DOP853Integrator", "1e-8"}, seulex{"SEULEX", "SEULEXIntegrator", "1e-8"},
    lsode{"LSODE", "LSODEIntegrator", "1e-8"}, lsodeStiff{"LSODE_BDF", "LSODEIntegrator", "1e-8", "<method>\"stiff\"</method>"};

// The fixture's DOPRI5 element replaced by `code`'s over [from, to].
Edits integratedBy(const std::string &text, const Code &code, double from, double to) {
  const std::string open = "<DOPRI5Integrator", close = "</DOPRI5Integrator>";
  const auto begin = text.find(open), end = text.find(close);
  const std::string attributes = text.substr(begin + open.size(), text.find('>', begin) + 1 - begin - open.size());
  const std::string element = std::string("<") + code.element + attributes + "<startTime>" + exactText(from) +
                              "</startTime><endTime>" + exactText(to) +
                              "</endTime><plotStepSize>1e-3</plotStepSize>" + code.settings + "<absoluteToleranceScalar>" +
                              code.tolerance + "</absoluteToleranceScalar><relativeToleranceScalar>" +
                              code.tolerance + "</relativeToleranceScalar></" + code.element + ">";
  return {{text.substr(begin, end + close.size() - begin), element}};
}

std::string fixture(const std::string &model) {
  return jorvak_test::readFile(KERNEL_LINKS_MODEL_DIR "/" + model + ".jorvak.xml");
}

std::string applied(std::string text, const Edits &edits) {
  for (const auto &[from, to] : edits) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

std::string push(const std::string &body, const std::string &function) {
  return "<KineticExcitation name=\"Push" + body + "\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[" + body +
         "]/Frame[C]\"/><forceDirection>[1;0;0]</forceDirection><forceFunction>" + function +
         "</forceFunction></KineticExcitation>";
}

std::string linear(double a0, double a1) {
  return "<LinearFunction><a0>" + exactText(a0) + "</a0><a1>" + exactText(a1) + "</a1></LinearFunction>";
}

// The box on four corner contacts of its own.
Edits onCornerPoints() {
  Edits all;
  for (const auto &e : cuboid_fixture::cornerPointEdits())
    if (!e.first.empty()) all.push_back(e);
  return all;
}

class SlipEventRuns : public jorvak_test::ModelRunTest {
 protected:
  SlipEventRuns() : ModelRunTest(RUNNER_PROGRAM) {}
  jorvak_test::RunResult run(const std::string &model, const std::string &text) const {
    jorvak_test::writeFile(model + ".jorvak.xml", text);
    return runRunner(model + ".jorvak.xml");
  }
  // The run of the thrown box's fixture as `model` to t = 1, and the Python `checks` on its
  // series b, their times t and d, the push's excess.
  void boxRunChecked(double excess, const std::string &model, const std::string &checks) const {
    const jorvak_test::RunResult r = run("cuboid_thrown", model);
    ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
    check("d = " + exactText(excess) + R"py(
b = h5py.File("CuboidThrown.jvkh5", "r")["objects/Box/data"]
t = col(b, "time")
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
)py" + checks);
  }
};

// ---- Slips that slow down: to a stop, or short of one -------------------------------------------

// The thrown box's fixture with the box on one point of its bottom, a body that only translates.
Edits asAPoint() {
  return {{"<frames/>", "<frames><FixedRelativeFrame name=\"K\"><relativePosition>[0;-0.05;0]</relativePosition>"
                        "</FixedRelativeFrame></frames>"},
          {"<Cuboid name=\"Block\">\n            <frameOfReference ref=\"../Frame[C]\"/>\n"
           "            <length>[0.4;0.1;0.2]</length>\n          </Cuboid>",
           "<Point name=\"P\"><frameOfReference ref=\"../Frame[K]\"/></Point>"},
          {"[0;0.05;0;0;0;0]", "[0;0.05;0]"},
          {"<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation>", ""},
          {"<generalizedVelocityOfRotation>\"coordinatesOfAngularVelocityWrtFrameForKinematics\""
           "</generalizedVelocityOfRotation>",
           ""},
          {"Contour[Block]", "Contour[P]"}};
}

// Pushed along its slip by a + b t, with m = 1 and the friction limit mu m g = 1.962 N: the slip
// v = v0 + (a - 1.962) t + b t^2 / 2 stops where it reaches zero, sticks while the push is below
// the limit and slips again from where it reaches it. Where the slip's minimum is above zero it
// never stops, however close to zero the rate at a long step's start would take it.
struct Slowing {
  const char *what;
  const char *body;  // "slider": braked by a generalized friction; "point", "box": on the plane
  double v0, a, b, end;
  Code code;
};
void PrintTo(const Slowing &s, std::ostream *os) { *os << s.what << " by " << s.code.name; }

class SlowingSlips : public SlipEventRuns, public ::testing::WithParamInterface<Slowing> {};

TEST_P(SlowingSlips, StopOnlyWhereTheSlipReachesZero) {
  const Slowing &c = GetParam();
  const std::string body = c.body, model = body == "slider" ? "friction_slider" : "cuboid_thrown";
  const std::string text = fixture(model);
  Edits edits = integratedBy(text, c.code, 0, c.end);
  if (body == "point") {
    const Edits point = asAPoint();
    edits.insert(edits.end(), point.begin(), point.end());
  }
  const std::string v0 = exactText(c.v0);
  if (body == "slider")
    edits.push_back({"[2]", "[" + v0 + "]"});
  else
    edits.push_back({"[2;0;0;0;0;0]", "[" + v0 + (body == "point" ? ";0;0]" : ";0;0;0;0;0]")});
  edits.push_back({"</links>", push("Box", linear(c.a, c.b)) + "</links>"});
  const jorvak_test::RunResult r = run(model, applied(text, edits));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  check("v0, a, b, end = " + v0 + ", " + exactText(c.a) + ", " + exactText(c.b) + ", " + exactText(c.end) +
        "\nfile = \"" + (body == "slider" ? "FrictionSlider" : "CuboidThrown") + ".jvkh5\"" + R"py(
d = h5py.File(file, "r")["objects/Box/data"]
t, u = col(d, "time"), columns(d, "generalized velocity")[:, 0]
assert t[-1] > end - 1e-9, ("the run ended early", t[-1])
limit = 1.962
slip = lambda s: v0 + (a - limit) * s + b / 2 * s**2
disc = (a - limit)**2 - 2 * b * v0
expected = slip(t)
if disc > 0:
    stop = (limit - a - np.sqrt(disc)) / b
    release = (limit - a) / b
    again = (a - limit) * (t - release) + b / 2 * (t**2 - release**2)
    expected = np.where(t < stop, slip(t), np.where(t < release, 0, again))
close(u, expected, 1e-5, "the slip")
)py");
}

std::vector<Slowing> slowings() {
  std::vector<Slowing> all;
  for (const Code &code : {dopri5, radau5, dop853, seulex, lsode}) {
    // v = c + (t - 0.5)^2 under the push mu m g + 2 (t - 0.5), c = 1e-3 and -1e-3.
    for (const char *body : {"slider", "point"}) {
      all.push_back({"slowing to 1e-3 and speeding up", body, 0.251, 0.962, 2, 1, code});
      all.push_back({"reaching zero short of its minimum", body, 0.249, 0.962, 2, 1, code});
    }
    // Thrown at 1 m/s and pushed by 1.964 t: its slip's minimum 0.0199 m/s at 0.999 s; by 1.9 t
    // it stops at 0.9156 s (and would slip again from 1.0326 s, after the run).
    all.push_back({"slowing to 0.02 m/s and speeding up", "box", 1, 0, 1.964, 1.5, code});
    all.push_back({"reaching zero", "box", 1, 0, 1.9, 1, code});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(SlipsAndCodes, SlowingSlips, ::testing::ValuesIn(slowings()),
                         [](const ::testing::TestParamInfo<Slowing> &i) {
                           return jorvak_test::testNameOf(std::string(i.param.body) + " " + i.param.what + " " +
                                                          i.param.code.name);
                         });

// ---- Two boxes on one plane: one stop is not the other's -----------------------------------------

// Box 1 thrown at 1 m/s stops after 1 / (mu g) = 0.5097 s; box 2, 1 m beside it, pushed by
// 0.999 mu m g and sliding at 1.5e-3 m/s, slows at 0.001 mu g and is still at 5e-4 m/s there;
// it stops after 0.7645 s at 5.7339e-4 m.
struct TwoBoxes {
  std::string what;
  bool cornerPoints;
  double gdCorr;  // 0: the default
  Code code;
  double push = 0.999;  // box 2's, of its friction limit mu m g
  double v0 = 1.5e-3;  // box 2's
  bool alone = false;  // box 2 by itself, without box 1
};
void PrintTo(const TwoBoxes &c, std::ostream *os) { *os << c.what << " by " << c.code.name; }

class TwoBoxesOnAPlane : public SlipEventRuns, public ::testing::WithParamInterface<TwoBoxes> {
 protected:
  // Box 1 thrown at 1 m/s and box 2 pushed along (or box 2 by itself), as the case says, run to 1 s.
  jorvak_test::RunResult runTwoBoxes(const TwoBoxes &c) const;
};

// The fixture's box and its links copied as Box2 at z = 1, with its own contacts.
std::string withSecondBox(std::string text, double v0) {
  const auto bodyAt = text.find("<RigidBody name=\"Box\">");
  const auto bodyEnd = text.find("</RigidBody>", bodyAt) + std::string("</RigidBody>").size();
  std::string body = text.substr(bodyAt, bodyEnd - bodyAt);
  body = applied(body, {{"name=\"Box\"", "name=\"Box2\""},
                        {"[0;0.05;0;0;0;0]", "[0;0.05;1;0;0;0]"},
                        {"[1;0;0;0;0;0]", "[" + exactText(v0) + ";0;0;0;0;0]"}});
  text.insert(bodyEnd, body);
  const auto linksAt = text.find("<links>") + std::string("<links>").size();
  auto linksEnd = text.find("<!--", linksAt);
  if (linksEnd == std::string::npos) linksEnd = text.find("</links>", linksAt);
  std::string links = text.substr(linksAt, linksEnd - linksAt);
  for (const auto &[from, to] : Edits{{"Object[Box]", "Object[Box2]"}, {"<Contact name=\"", "<Contact name=\"Second"}})
    for (auto at = links.find(from); at != std::string::npos; at = links.find(from, at + to.size()))
      links.replace(at, from.size(), to);
  text.insert(linksAt, links);
  return text;
}

jorvak_test::RunResult TwoBoxesOnAPlane::runTwoBoxes(const TwoBoxes &c) const {
  const std::string text = fixture("cuboid_thrown");
  Edits edits = integratedBy(text, c.code, 0, 1);
  if (c.cornerPoints) {
    const Edits corners = onCornerPoints();
    edits.insert(edits.end(), corners.begin(), corners.end());
  }
  edits.push_back({"[2;0;0;0;0;0]", c.alone ? "[" + exactText(c.v0) + ";0;0;0;0;0]" : "[1;0;0;0;0;0]"});
  if (c.gdCorr > 0)
    edits.push_back({"</environments>", "</environments><generalizedRelativeVelocityCorrectionValue>" +
                                            exactText(c.gdCorr) + "</generalizedRelativeVelocityCorrectionValue>"});
  const std::string pushed = c.alone ? "Box" : "Box2";
  std::string model = c.alone ? applied(text, edits) : withSecondBox(applied(text, edits), c.v0);
  model = applied(model, {{"</links>", push(pushed, "<ConstantFunction><a0>" + exactText(c.push * 1.962) +
                                                        "</a0></ConstantFunction>") +
                                           "</links>"}});
  return run("cuboid_thrown", model);
}

// Each box's rows on its closed form, up to the last row written; the run reached 1 s where
// `toTheEnd`.
std::string eachBoxOnItsClosedForm(const TwoBoxes &c, bool toTheEnd) {
  return "v0, push = " + exactText(c.v0) + ", " + exactText(c.push) + "\ntoTheEnd = " + (toTheEnd ? "True" : "False") +
         "\nalone = " + (c.alone ? "True" : "False") + R"py(
f = h5py.File("CuboidThrown.jvkh5", "r")
def along(body, v0, a):
    d = f["objects/" + body + "/data"]
    t = col(d, "time")
    assert not toTheEnd or t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
    s = np.minimum(t, v0 / a) if a > 0 else t
    close(columns(d, "generalized position")[:, 0], v0 * s - a / 2 * s**2, 1e-7 + 1e-6 * v0, body + " x")
    close(columns(d, "generalized velocity")[:, 0], v0 - a * s, 1e-7 + 1e-5 * v0, body + " v")
if alone:
    along("Box", v0, (1 - push) * 1.962)
else:
    along("Box", 1, 1.962)
    along("Box2", v0, (1 - push) * 1.962)
)py";
}

TEST_P(TwoBoxesOnAPlane, EachBoxStopsWhereItsOwnSlipEnds) {
  const jorvak_test::RunResult r = runTwoBoxes(GetParam());
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  check(eachBoxOnItsClosedForm(GetParam(), true));
}

// LSODE's own method (Adams) meets box 2's slow slip as a stiff motion: the friction's direction
// follows the slip, so the box's sideways slip and its turning are damped at about mu g / |v|,
// and the code's steps, held by its corrector's convergence, shrink with the slip. The run says
// so when it happens and stops once it stays so, naming the stiff method, instead of crawling
// towards the stop; what it wrote up to there holds.
class AdamsOnTwoBoxes : public TwoBoxesOnAPlane {};

TEST_P(AdamsOnTwoBoxes, StopsWhereBoxTwosSlipTurnsStiffNamingTheStiffMethod) {
  const jorvak_test::RunResult r = runTwoBoxes(GetParam());
  EXPECT_EQ(r.status, 1) << r.output.substr(0, 4000);
  const std::string stiff = "set <method>\"stiff\"</method> (BDF)";
  const auto notice = r.output.find("LSODE's Adams method meets a stiff motion at t = ");
  const auto stop = r.output.find("LSODE's Adams method stopped at t = ");
  ASSERT_NE(notice, std::string::npos) << r.output.substr(0, 4000);
  ASSERT_NE(stop, std::string::npos) << r.output.substr(0, 4000);
  EXPECT_LT(notice, stop);
  EXPECT_NE(r.output.find(stiff, stop), std::string::npos) << r.output.substr(stop, 1000);
  // After box 1's stop (0.5097 s), short of the run's end.
  const double at = std::stod(r.output.substr(stop + std::string("LSODE's Adams method stopped at t = ").size()));
  EXPECT_GT(at, 0.5097);
  EXPECT_LT(at, 1);
  check(eachBoxOnItsClosedForm(GetParam(), false));
}

std::vector<TwoBoxes> twoBoxes(std::initializer_list<Code> codes) {
  std::vector<TwoBoxes> all;
  for (const Code &code : codes)
    for (double gdCorr : {0., 1e-3, 1e-2}) {
      const std::string seed = gdCorr > 0 ? ", gdCorr " + exactText(gdCorr) : "";
      all.push_back({"cuboids" + seed, false, gdCorr, code});
      all.push_back({"corner points" + seed, true, gdCorr, code});
    }
  return all;
}

std::string twoBoxesName(const ::testing::TestParamInfo<TwoBoxes> &i) {
  return jorvak_test::testNameOf(i.param.what + " " + i.param.code.name);
}

INSTANTIATE_TEST_SUITE_P(SeedsAndCodes, TwoBoxesOnAPlane, ::testing::ValuesIn(twoBoxes({dopri5, radau5, lsodeStiff})),
                         twoBoxesName);
INSTANTIATE_TEST_SUITE_P(AdamsSteps, AdamsOnTwoBoxes, ::testing::ValuesIn(twoBoxes({lsode})), twoBoxesName);

// Box 2 nearer its friction limit, on both sides of it, beside box 1 and by itself: pushed by
// 0.9999 mu m g from 1.5e-4 m/s it stops at the same 0.7645 s and stays, held by a reserve of
// 2e-4 N that its four redundant corners can hold only shared in proportion to their normal
// forces; pushed by 1.0001 mu m g it speeds up and never sticks, box 1's stop notwithstanding.
std::vector<TwoBoxes> nearTheLimit(std::initializer_list<Code> codes, std::initializer_list<double> pushes) {
  std::vector<TwoBoxes> all;
  for (const Code &code : codes)
    for (double push : pushes)
      for (bool alone : {false, true})
        for (bool corners : {false, true}) {
          const std::string what = std::string(corners ? "corner points" : "cuboids") + (alone ? " alone" : "") +
                                   " pushed by " + (push < 1 ? "0.9999" : "1.0001");
          all.push_back({what, corners, 0., code, push, 1.5e-4, alone});
        }
  return all;
}

INSTANTIATE_TEST_SUITE_P(NearTheLimit, TwoBoxesOnAPlane,
                         ::testing::ValuesIn(nearTheLimit({dopri5, radau5, lsodeStiff}, {1.0001})), twoBoxesName);
INSTANTIATE_TEST_SUITE_P(StuckNearTheLimit, TwoBoxesOnAPlane,
                         ::testing::ValuesIn(nearTheLimit({dopri5, radau5, lsodeStiff}, {0.9999})), twoBoxesName);

// ---- A push that grazes the limit ------------------------------------------------------------------

// The box at rest pushed by A sin 2 pi t, A a hair below mu m g (or past it): it stays at rest,
// held by the reserve of 2e-6 N its four corners keep shared by their friction limits (past the
// limit, what slip there is never reaches 1e-9 m/s: A - mu m g is 2e-6 N for 0.45 ms).
struct GrazingPush {
  double excess;  // A / (mu m g) - 1
  bool cornerPoints;
  Code code;
};
void PrintTo(const GrazingPush &c, std::ostream *os) { *os << c.excess << " by " << c.code.name; }

class GrazingPushes : public SlipEventRuns, public ::testing::WithParamInterface<GrazingPush> {};

// The thrown box's fixture with the box at rest over [0, 1] on its cuboid or its corner points,
// pushed along x by `function`.
std::string pushedBoxAtRest(const Code &code, bool cornerPoints, const std::string &function) {
  const std::string text = fixture("cuboid_thrown");
  Edits edits = integratedBy(text, code, 0, 1);
  if (cornerPoints) {
    const Edits corners = onCornerPoints();
    edits.insert(edits.end(), corners.begin(), corners.end());
  }
  edits.push_back({"[2;0;0;0;0;0]", "[0;0;0;0;0;0]"});
  edits.push_back({"</links>", push("Box", function) + "</links>"});
  return applied(text, edits);
}

TEST_P(GrazingPushes, LeaveTheBoxAtRest) {
  const GrazingPush &c = GetParam();
  const jorvak_test::RunResult r =
      run("cuboid_thrown", pushedBoxAtRest(c.code, c.cornerPoints,
                                           "<SinusoidalFunction><amplitude>" + exactText(1.962 * (1 + c.excess)) +
                                               "</amplitude><frequency>1</frequency><phase>0</phase><offset>0</offset>"
                                               "</SinusoidalFunction>"));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  check(R"py(
d = h5py.File("CuboidThrown.jvkh5", "r")["objects/Box/data"]
t = col(d, "time")
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
close(columns(d, "generalized velocity")[:, 0], 0, 1e-8, "at rest")
close(columns(d, "generalized position")[:, 0], 0, 1e-8, "in place")
)py");
}

std::vector<GrazingPush> grazingPushes(double excess, std::initializer_list<Code> codes = {dopri5, radau5, lsode, dop853}) {
  std::vector<GrazingPush> all;
  for (const Code &code : codes)
    for (bool corners : {false, true}) all.push_back({excess, corners, code});
  return all;
}

std::string grazingPushName(const ::testing::TestParamInfo<GrazingPush> &i) {
  return jorvak_test::testNameOf(std::string(i.param.cornerPoints ? "corner points " : "cuboid ") + i.param.code.name);
}

INSTANTIATE_TEST_SUITE_P(BelowTheLimit, GrazingPushes, ::testing::ValuesIn(grazingPushes(-1e-6)), grazingPushName);
// Past the limit by a hair (1e-6 of it) the same box is a case of the sweep (family slip), on both
// sides of the limit and under every event-driven code.

// The box at rest pushed by mu m g (1 - d + 4 d t), d = 1e-6: past the limit from t = 0.25 on and
// ever more, it slips from there as v = 2 d mu g (t - 0.25)^2 (2.2e-6 m/s at t = 1) and never
// sticks.
class RampedPastTheLimit : public SlipEventRuns, public ::testing::WithParamInterface<GrazingPush> {
 protected:
  static std::string rampedModel(const GrazingPush &c) {
    return pushedBoxAtRest(c.code, c.cornerPoints, linear(1.962 * (1 - c.excess), 1.962 * 4 * c.excess));
  }
  // The run of `model` to t = 1, its slip velocity and slip against the Python expressions of
  // s = t - 0.25 (0 before) and d, the push's excess.
  void slipsAs(const GrazingPush &c, const std::string &model, const std::string &velocity,
               const std::string &position) const {
    boxRunChecked(c.excess, model, R"py(
s = np.maximum(t - 0.25, 0)
close(columns(b, "generalized velocity")[:, 0], )py" + velocity + R"py(, 2e-8, "slip velocity")
close(columns(b, "generalized position")[:, 0], )py" + position + R"py(, 1e-8, "slip")
)py");
  }
};

TEST_P(RampedPastTheLimit, SlipsAsTheExcessOfThePushDrivesIt) {
  const GrazingPush &c = GetParam();
  slipsAs(c, rampedModel(c), "2 * d * 1.962 * s**2", "2 / 3 * d * 1.962 * s**3");
}

// Every code slips as the closed form on either contour: the slip keeps the direction its stick
// held, its friction constant at the reach, and the codes take it in long steps (under a second
// each; DOP853 took 40 s on the corner points, DOPRI5 8 s on the cuboid and 14 s on the corner
// points, and LSODE's Adams method stopped at t = 0.517 and 0.464 s in a motion it found stiff,
// while the friction followed the slip's velocity and damped any velocity across it at
// mu g / |v|). LSODE runs at tighter tolerances: at 1e-8 its slip is off by its global error,
// under BDF about 3.4 times its tolerance on either contour (3.4e-8 m at 1e-8, 3.5e-9 at 1e-9,
// 3.7e-10 at 1e-10), under Adams about twice (1.9e-8 m at 1e-8; at 1e-9, 1.9e-9 on the cuboid and
// 4.4e-9 on the corner points).
const Code lsodeStiffTight{"LSODE_BDF", "LSODEIntegrator", "1e-10", "<method>\"stiff\"</method>"},
    lsodeStiffAt1e9{"LSODE_BDF_1e-9", "LSODEIntegrator", "1e-9", "<method>\"stiff\"</method>"},
    lsodeAt1e9{"LSODE_1e-9", "LSODEIntegrator", "1e-9"};
INSTANTIATE_TEST_SUITE_P(PastTheLimitThroughout, RampedPastTheLimit,
                         ::testing::Values(GrazingPush{1e-6, false, radau5}, GrazingPush{1e-6, true, radau5},
                                           GrazingPush{1e-6, false, dopri5}, GrazingPush{1e-6, true, dopri5},
                                           GrazingPush{1e-6, false, lsodeStiffTight},
                                           GrazingPush{1e-6, true, lsodeStiffTight},
                                           GrazingPush{1e-6, true, lsodeStiffAt1e9}, GrazingPush{1e-6, false, dop853},
                                           GrazingPush{1e-6, true, dop853}, GrazingPush{1e-6, false, lsodeAt1e9},
                                           GrazingPush{1e-6, true, lsodeAt1e9}),
                         grazingPushName);

// The same ramped push on a Stribeck coefficient that falls with the slip speed, mu(v) = 0.2 -
// 0.05 v: v' = 4 d mu(0) g s + 0.05 g v, so v = c / k^2 (e^(k s) - 1 - k s), c = 4 d mu(0) g and
// k = 0.05 g (10% above the Coulomb slip at t = 1). The slip keeps its direction throughout and its
// coefficient is taken at its own speed, not at the unit speed of the direction alone (0.15).
class RampedStribeckPastTheLimit : public RampedPastTheLimit {};

TEST_P(RampedStribeckPastTheLimit, SlipsAtTheCoefficientOfItsSpeed) {
  const GrazingPush &c = GetParam();
  std::string text = rampedModel(c);
  const std::string function = "<frictionFunction><LinearFunction><a0>0.2</a0><a1>-0.05</a1></LinearFunction>"
                               "</frictionFunction>";
  for (const auto &[from, to] :
       Edits{{"<SpatialCoulombFriction><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombFriction>",
              "<SpatialStribeckFriction>" + function + "</SpatialStribeckFriction>"},
             {"<SpatialCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombImpact>",
              "<SpatialStribeckImpact>" + function + "</SpatialStribeckImpact>"}})
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  // c / k^2 with c = 4 d mu(0) g and k = 0.05 g.
  const std::string scale = "4 * d * 0.2 * 9.81 / (0.05 * 9.81)**2", k = "(0.05 * 9.81)";
  slipsAs(c, text, scale + " * (np.exp(" + k + " * s) - 1 - " + k + " * s)",
          scale + " * ((np.exp(" + k + " * s) - 1) / " + k + " - s - " + k + " * s**2 / 2)");
}

INSTANTIATE_TEST_SUITE_P(StribeckPastTheLimit, RampedStribeckPastTheLimit,
                         ::testing::Values(GrazingPush{1e-6, false, radau5}, GrazingPush{1e-6, true, radau5},
                                           GrazingPush{1e-6, false, lsodeAt1e9}, GrazingPush{1e-6, true, lsodeAt1e9}),
                         grazingPushName);

// ---- A push that turns --------------------------------------------------------------------------

// The box at rest pushed by (1 + 1e-3) mu m g turning from x to z over the second: the slip from
// rest takes up the friction that follows its velocity where its velocity turns from the direction
// its stick held, and the code restarts its step there. Carried on with the Jacobian of the held
// friction, RADAU5 took a step whose velocity turned past the slip direction, and the friction then
// drove the box across the push, against its turning, at 2e-4 m/s. The slip is never faster than
// the push's excess over the friction limit drives it, 1.962e-3 t, nor runs against the turning.
class TurningPushes : public SlipEventRuns, public ::testing::WithParamInterface<GrazingPush> {};

// The box's push of (1 + excess) mu m g turning from x to z at `frequency` turns a second.
std::string turningPushes(double excess, double frequency) {
  const auto turning = [&](const char *name, const char *phase, const char *direction) {
    return "<KineticExcitation name=\"" + std::string(name) +
           "\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[Box]/Frame[C]\"/><forceDirection>" +
           std::string(direction) + "</forceDirection><forceFunction><SinusoidalFunction><amplitude>" +
           exactText(1.962 * (1 + excess)) + "</amplitude><frequency>" + exactText(frequency) + "</frequency><phase>" +
           phase + "</phase><offset>0</offset></SinusoidalFunction></forceFunction></KineticExcitation>";
  };
  return turning("PushX", "1.5707963267948966", "[1;0;0]") + turning("PushZ", "0", "[0;0;1]");
}

TEST_P(TurningPushes, NeverDriveTheBoxAcrossThePush) {
  const GrazingPush &c = GetParam();
  // The fixture's push along x is left at naught.
  std::string text = pushedBoxAtRest(c.code, c.cornerPoints, "<ConstantFunction><a0>0</a0></ConstantFunction>");
  text = applied(text, {{"</links>", turningPushes(c.excess, 0.25) + "</links>"}});
  boxRunChecked(c.excess, text, R"py(
v = columns(b, "generalized velocity")
speed = np.hypot(v[:, 0], v[:, 2])
close(np.minimum(v[:, 2], 0), 0, 1e-7, "no slip against the push's turning")
close(np.maximum(speed - d * 1.962 * t, 0), 0, 1e-7, "no slip faster than the push's excess drives it")
)py");
}

INSTANTIATE_TEST_SUITE_P(QuarterTurn, TurningPushes,
                         ::testing::Values(GrazingPush{1e-3, false, radau5}, GrazingPush{1e-3, true, radau5}),
                         grazingPushName);

// The box as one point of its bottom, at rest and pushed by (1 + d) mu m g, d = 1e-6, turning at
// w = 0.015 rad/s (the sweep's family turning_slip puts such pushes to the closed form under
// every event-driven code). Where its friction follows the slow slip's velocity, the motion is
// stiff at mu g / |v|, 1e7 / s at 3e-7 m/s: DOP853, held there by its stability and off by some
// 1e-5 m/s, says so at the model, naming the codes that take such a motion.
TEST_F(SlipEventRuns, DOP853SaysTheStiffMotionOfATurningSlowSlip) {
  const double excess = 1e-6, w = 0.015;
  const std::string text = fixture("cuboid_thrown");
  Edits edits = integratedBy(text, dop853, 0, 1);
  const Edits point = asAPoint();
  edits.insert(edits.end(), point.begin(), point.end());
  edits.push_back({"[2;0;0;0;0;0]", "[0;0;0]"});
  edits.push_back({"</links>", turningPushes(excess, w / (2 * M_PI)) + "</links>"});
  const jorvak_test::RunResult r = run("cuboid_thrown", applied(text, edits));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  for (const char *said : {"cuboid_thrown.jorvak.xml:", "DOP853 meets a stiff motion at t = ",
                           "integrate it with RADAU5 or LSODE's BDF method"})
    EXPECT_NE(r.output.find(said), std::string::npos) << said << "\n" << r.output.substr(0, 4000);
}

// The box as one point, at rest and pushed by (1 + 1e-6) mu m g turning at pi rad/s, under RADAU5
// from t0. A stick at its limit holds its friction against its acceleration, along the push, and
// its velocity lags the push by half the angle the push turned until the slip is faster than a
// stick holds. From t0 = 1e8 the time's rounding widens the window of events that speed grows with
// to 3.5e-7 m/s: the stick at its limit holds for 0.18 s and its velocity lags by 0.28 rad, 1e-7
// m/s across the push, where the closed form has it along the push: said at the model's line,
// naming the start time. From t0 = 0 it hands over at 2e-8 m/s, 0.016 rad behind, and says
// nothing of that; at 1e-8 that speed is within ten times the velocity error the code allows, and
// the slip's friction follows a velocity whose direction the code holds to that error only: said,
// naming the tolerances; at 1e-10 neither.
struct SlowHandOver {
  double t0;
  Code code;
  bool saysLag, saysVelocityError;
};
void PrintTo(const SlowHandOver &c, std::ostream *os) { *os << "from " << c.t0 << " at " << c.code.tolerance; }

class SlowHandOvers : public SlipEventRuns, public ::testing::WithParamInterface<SlowHandOver> {};

TEST_P(SlowHandOvers, SayWhatTheySlipOnWith) {
  const SlowHandOver &c = GetParam();
  const std::string text = fixture("cuboid_thrown");
  Edits edits = integratedBy(text, c.code, c.t0, c.t0 + 0.3);
  const Edits point = asAPoint();
  edits.insert(edits.end(), point.begin(), point.end());
  edits.push_back({"[2;0;0;0;0;0]", "[0;0;0]"});
  edits.push_back({"</links>", turningPushes(1e-6, 0.5) + "</links>"});
  const jorvak_test::RunResult r = run("cuboid_thrown", applied(text, edits));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  const auto says = [&r](const char *words) { return r.output.find(words) != std::string::npos; };
  EXPECT_EQ(says("the velocity of a stick at its limit lags a push that turns"), c.saysLag) << r.output.substr(0, 4000);
  EXPECT_EQ(says("within ten times the velocity error the integrator's tolerances allow"), c.saysVelocityError)
      << r.output.substr(0, 4000);
  if (c.saysLag) {
    EXPECT_TRUE(says("Start the run nearer t = 0 (startTime)")) << r.output.substr(0, 4000);
  }
  if (c.saysVelocityError) {
    EXPECT_TRUE(says("Set the integrator's tolerances of the velocities")) << r.output.substr(0, 4000);
  }
  if (c.saysLag || c.saysVelocityError) {
    EXPECT_TRUE(says("cuboid_thrown.jorvak.xml:")) << r.output.substr(0, 4000);
  }
}

const Code radau5Fine{"RADAU5", "RADAU5Integrator", "1e-10"};

INSTANTIATE_TEST_SUITE_P(StartTimesAndTolerances, SlowHandOvers,
                         ::testing::Values(SlowHandOver{0, radau5, false, true}, SlowHandOver{0, radau5Fine, false, false},
                                           SlowHandOver{1e8, radau5, true, false}),
                         [](const ::testing::TestParamInfo<SlowHandOver> &i) {
                           return std::string("from_") + std::to_string(static_cast<long long>(i.param.t0)) + "_at_" +
                                  (i.param.code.tolerance[3] == '8' ? "1e_8" : "1e_10");
                         });

// ---- A late start ----------------------------------------------------------------------------------

// The body braked by a generalized friction, at rest and pushed by 1.2 mu m g sin 2 pi t (whole
// periods from the start), over 2 s from t0: four events a period, as from 0.
struct LateStart {
  double t0;
  Code code;
};
void PrintTo(const LateStart &c, std::ostream *os) { *os << c.t0 << " by " << c.code.name; }

class LateStarts : public SlipEventRuns, public ::testing::WithParamInterface<LateStart> {};

TEST_P(LateStarts, SlipAndStickAsFromZero) {
  const LateStart &c = GetParam();
  const std::string text = fixture("friction_slider");
  Edits edits = integratedBy(text, c.code, c.t0, c.t0 + 2);
  edits.push_back({"[2]", "[0]"});
  edits.push_back({"</links>", push("Box", "<SinusoidalFunction><amplitude>2.3544</amplitude><frequency>1</frequency>"
                                           "<phase>0</phase><offset>0</offset></SinusoidalFunction>") +
                                   "</links>"});
  const jorvak_test::RunResult r = run("friction_slider", applied(text, edits));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  const auto shifts = jorvak_test::occurrences(r.output, "System shift at t = ");
  EXPECT_GE(shifts, 8u);
  EXPECT_LE(shifts, 9u);
  check("tol = 2e-4\n" + pushed_slip::check("\"FrictionSlider.jvkh5\"", exactText(c.t0)) +
        "assert t[-1] > 2 - 1e-6, ('the run ended early', t[-1])\n");
}

std::vector<LateStart> lateStarts() {
  std::vector<LateStart> all;
  for (const Code &code : {dopri5, lsode})
    for (double t0 : {0., 1e6, 1e7, 3e7, 1e8}) all.push_back({t0, code});
  return all;
}

INSTANTIATE_TEST_SUITE_P(StartsAndCodes, LateStarts, ::testing::ValuesIn(lateStarts()),
                         [](const ::testing::TestParamInfo<LateStart> &i) {
                           std::ostringstream name;
                           name << i.param.code.name << "_from_" << static_cast<long long>(i.param.t0);
                           return name.str();
                         });

} // namespace
