// Cuboid contours in contact with a plane and with each other, run by the runner program
// under each integrator that handles set-valued contacts and compared with closed forms: a
// box thrown sliding on a plane (on its cuboid contour, or on four corner points), a box
// landing flat (four corners at once) on a plane and on a fixed box, two bars crossed and
// dropped edge on edge, and three, seven and eight equal boxes stacked face on face, the
// tall stack pushed beyond its top's friction refused at the start.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cuboid_corner_points.h"
#include "testsupport/model_run_test.h"

namespace {

std::string fixture(const std::string &model) { return KERNEL_LINKS_MODEL_DIR "/" + model + ".jorvak.xml"; }

struct Code {
  const char *name;
  const char *element; // the integrator's element, the fixture's DOPRI5 replaced by it
  double tol;          // of positions and velocities against the closed forms
};
void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

const std::string eventDrivenSettings = R"(
    <startTime>0</startTime><endTime>END</endTime><plotStepSize>1e-3</plotStepSize>
    <toleranceForPositionConstraints>1e-8</toleranceForPositionConstraints>
    <absoluteToleranceScalar>TOL</absoluteToleranceScalar><relativeToleranceScalar>TOL</relativeToleranceScalar>
  )";

// The fixture's integrator block `block` (DOPRI5) as the code's, ending at `end`; an
// event-driven code with the tolerances `tol`.
std::string integrator(const std::string &block, const Code &c, const std::string &end,
                       const std::string &tol = "1e-8") {
  std::string settings = std::string(c.element) == "TimeSteppingIntegrator"
                             ? "<startTime>0</startTime><endTime>END</endTime><plotStepSize>1e-3</plotStepSize>"
                               "<stepSize>1e-4</stepSize>"
                               "<toleranceForPositionConstraints>1e-8</toleranceForPositionConstraints>"
                             : eventDrivenSettings;
  settings.replace(settings.find("END"), 3, end);
  for (auto at = settings.find("TOL"); at != std::string::npos; at = settings.find("TOL")) settings.replace(at, 3, tol);
  const std::string name = "<DOPRI5Integrator";
  const std::string attributes = block.substr(name.size(), block.find('>') + 1 - name.size());
  return "<" + std::string(c.element) + attributes + settings + "</" + c.element + ">";
}

// The fixture text's integrator block (DOPRI5), empty where there is none.
std::string integratorBlock(const std::string &text) {
  const std::string end = "</DOPRI5Integrator>";
  const auto from = text.find("<DOPRI5Integrator"), to = text.find(end);
  return to == std::string::npos ? std::string() : text.substr(from, to + end.size() - from);
}

// A test's name from its scenario's and its code's.
template <class S>
std::string nameOf(const ::testing::TestParamInfo<std::tuple<S, Code>> &i) {
  return jorvak_test::testNameOf(std::string(std::get<0>(i.param).what) + " " + std::get<1>(i.param).name);
}

struct Scenario {
  const char *what;
  const char *model;
  const char *end; // end time
  std::vector<std::pair<std::string, std::string>> edits;
  const char *check; // Python, with tol, the tolerance of the code
};
void PrintTo(const Scenario &s, std::ostream *os) { *os << s.what; }

// Shared by the checks: the contact points' normal forces of a contact, one column each, and
// the rows between the events (after the first row).
const std::string prelude = R"py(
def normalForces(f, link):
    return np.column_stack([col(f["links/%s/%s/data" % (link, p)], "generalized force (0)") for p in f["links/" + link]])
def frictionForces(f, link):
    d = [f["links/%s/%s/data" % (link, p)] for p in f["links/" + link]]
    return np.column_stack([np.hypot(col(x, "generalized force (1)"), col(x, "generalized force (2)")) for x in d])
g, mu = 9.81, 0.2
)py";

// Thrown at v0 = 2 m/s along the long side: sliding on four corners (the contacts `links`),
// normal forces summing to m g and none negative, friction forces to mu m g, at every row the
// first included (time stepping's first row held every corner sticking, without friction),
// decelerating at mu g, no lift and no pitch,
// at rest after v0 / (mu g) = 1.01937 s and v0^2 / (2 mu g) = 1.01937 m, and staying there
// (four contacts at rest carry the body redundantly: their forces are not unique).
const char *const thrownCheck = R"py(
f = h5py.File("CuboidThrown.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
N = np.column_stack([normalForces(f, link) for link in links])
T = np.column_stack([frictionForces(f, link) for link in links])
tStop = 2 / (mu * g)
sliding = t < tStop - 0.01
close(N[sliding].sum(axis=1), g, 1e-6, "normal forces summing to m g")
assert N[sliding].min() > -1e-9, ("a negative normal force", N[sliding].min())
close(T[sliding].sum(axis=1), mu * g, 1e-6, "friction forces summing to mu m g")
close(u[sliding, 0], 2 - mu * g * t[sliding], tol, "decelerating at mu g")
close(q[:, 1], 0.05, 1e-8, "on the plane")
close(q[:, 3:], 0, 1e-8, "no pitch")
stopped = np.abs(u[:, 0]) < 1e-8
assert stopped.any(), ("never stops", u[-1])
assert abs(t[np.argmax(stopped)] - tStop) < 2e-3, ("stop time", t[np.argmax(stopped)], tStop)
close(q[-1, 0], 2**2 / (2 * mu * g), tol, "distance")
resting = t > tStop + 0.01
close(u[resting], 0, 1e-8, "staying at rest")
close(q[resting, 0], 2**2 / (2 * mu * g), tol, "staying where it stopped")
)py";

// Dropped flat from h = 1 m with restitution e = 0.5: the first three apexes e^(2k) h above
// the rest height y0 (an apex is y + v^2 / (2 g) at the last row before the velocity turns),
// flat throughout, never below the rest height, at rest on it at the end.
const char *const landingCheck = R"py(
f = h5py.File("CuboidLanding.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
y, v = q[:, 1], u[:, 1]
turns = np.where((v[:-1] > 0) & (v[1:] <= 0))[0]
apexes = y[turns] + v[turns]**2 / (2 * g) - y0
assert len(apexes) >= 3, ("apexes", apexes)
close(apexes[:3], [0.5**(2 * k) for k in (1, 2, 3)], tol, "apexes e^(2k) h")
close(q[:, 3:], 0, 1e-8, "flat")
assert y.min() > y0 - 1e-8, ("below the rest height", y.min() - y0, t[np.argmin(y)])
close(y[-1], y0, 1e-8, "rest height")
close(u[-1], 0, 1e-6, "at rest")
)py";

// n equal boxes face on face: the contacts carry n, n - 1, ..., 1 m g at every row (the first
// one included), no point pulls, and no box moves.
const char *const stackCheck = R"py(
f = h5py.File("CuboidStack.jvkh5", "r")
contacts = ["Ground"] + ["Box%dOnBox%d" % (k, k + 1) for k in range(n - 1)]
for k, link in enumerate(contacts):
    load = (n - k) * g
    N = normalForces(f, link)
    t = col(f["links/%s/%s/data" % (link, list(f["links/" + link])[0])], "time")
    close(N.sum(axis=1), load, 1e-6 * load, link + " carrying its load")
    assert t[0] == 0, (link, "no row at the start", t[0])
    assert N.min() > -1e-9, (link, "a negative normal force", N.min())
for i in range(n):
    b = f["objects/Box%d/data" % i]
    q, u = columns(b, "generalized position"), columns(b, "generalized velocity")
    close(q - q[0], 0, 1e-9, "box %d drifting" % i)
    close(u, 0, 1e-8, "box %d moving" % i)
)py";

// The boxes `from` … `to` − 1 of the stack of the fixture on top of its three, each resting
// on the one below by a contact as the fixture's.
std::vector<std::pair<std::string, std::string>> stackedBoxes(int from, int to) {
  std::string boxes, contacts;
  const std::string law = R"(
        <normalForceLaw><UnilateralConstraint/></normalForceLaw>
        <normalImpactLaw><UnilateralNewtonImpact><restitutionCoefficient>0.5</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>
        <tangentialForceLaw><SpatialCoulombFriction><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombFriction></tangentialForceLaw>
        <tangentialImpactLaw><SpatialCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombImpact></tangentialImpactLaw>)";
  for (int k = from; k < to; ++k) {
    const std::string box = "Box" + std::to_string(k), below = "Box" + std::to_string(k - 1);
    boxes += "<RigidBody name=\"" + box + "\">" +
             R"(<plotFeature value="jv:generalizedPosition">1</plotFeature>
        <plotFeature value="jv:generalizedVelocity">1</plotFeature>
        <generalizedInitialPosition>[0;)" +
             jorvak_test::exactText(0.05 + 0.1 * k) + R"(;0;0;0;0]</generalizedInitialPosition>
        <frames/>
        <contours><Cuboid name="Block"><frameOfReference ref="../Frame[C]"/><length>[0.4;0.1;0.2]</length></Cuboid></contours>
        <mass>1</mass>
        <inertiaTensor>[0.00416666666666667,0,0;0,0.0166666666666667,0;0,0,0.0141666666666667]</inertiaTensor>
        <stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>
        <stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation>
        <generalizedVelocityOfRotation>"coordinatesOfAngularVelocityWrtFrameForKinematics"</generalizedVelocityOfRotation>
      </RigidBody>)";
    contacts += "<Contact name=\"" + below + "On" + box + "\">" +
                R"(<plotFeature value="jv:generalizedForce">1</plotFeature><connect ref1="../Object[)" + below +
                R"(]/Contour[Block]" ref2="../Object[)" + box + R"(]/Contour[Block]"/>)" + law + "</Contact>";
  }
  return {{"</objects>", boxes + "</objects>"}, {"</links>", contacts + "</links>"}, {"", "n = " + std::to_string(to) + "\n"}};
}

const char *const plane = "<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>";

// A bar (0.1 x 0.1 x 1, along z) turned 45 degrees about its axis, dropped from 1 m edge down
// across a fixed bar along x turned 45 degrees about its own: the edges cross at right angles
// over both centres, so it bounces straight up to e^2 h = 0.25 m above its rest height
// y0 = 0.1 sqrt(2) (the first apex, the last row before the velocity turns), never sinks below
// it and does not tip.
const char *const crossedCheck = R"py(
f = h5py.File("CuboidLanding.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
y, v = q[:, 1], u[:, 1]
assert y.min() > y0 - 1e-8, ("below the rest height", y.min() - y0, t[np.argmin(y)])
turns = np.where((v[:-1] > 0) & (v[1:] <= 0))[0]
assert len(turns) >= 1, ("no bounce", y.min())
close(y[turns[0]] + v[turns[0]]**2 / (2 * g) - y0, 0.25, tol, "first apex e^2 h")
close(q[:, 3:5], 0, 1e-6, "not tipping")
)py";

// The same crossing the other way round and on until rest: a bar along x turned 45 degrees
// about its axis dropped across a fixed bar along z turned 45 degrees about its own. Both
// apexes, 0.25 and 0.0625 m above the rest height; at rest from 1.3546 s on, at that height,
// without tipping, and the projection onto the resting edge contact keeps converging.
const char *const crossedToRestCheck = R"py(
f = h5py.File("CuboidLanding.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
y, v = q[:, 1], u[:, 1]
assert t[-1] > 2 - 1e-9, ("the run ended early", t[-1])
assert y.min() > y0 - 1e-8, ("below the rest height", y.min() - y0, t[np.argmin(y)])
turns = np.where((v[:-1] > 0) & (v[1:] <= 0))[0]
assert len(turns) >= 2, ("fewer than two bounces", len(turns))
for k, apex in enumerate((0.25, 0.0625)):
    close(y[turns[k]] + v[turns[k]]**2 / (2 * g) - y0, apex, tol, "apex %d" % k)
rest = t > 1.36
close(y[rest], y0, 1e-6, "rest height")
close(u[rest], 0, 1e-5, "at rest")
close(q[:, 3], np.pi / 4, 1e-6, "the bar's turn about its axis")
close(q[:, 4:6], 0, 1e-6, "not tipping")
)py";

const Scenario scenarios[] = {
    {"thrown sliding on a plane", "cuboid_thrown", "1.5", {{"", "links = ['Ground']\n"}}, thrownCheck},
    {"thrown sliding on four corner points", "cuboid_thrown", "1.5", cuboid_fixture::cornerPointEdits(), thrownCheck},
    {"landing flat on a plane", "cuboid_landing", "2", {{"", "y0 = 0.05\n"}}, landingCheck},
    {"landing flat on a fixed cuboid",
     "cuboid_landing",
     "2",
     {{plane, "<Cuboid name=\"Ground\"><length>[1;0.2;1]</length></Cuboid>"},
      {"[0;1.05;0;0;0;0]", "[0;1.15;0;0;0;0]"},
      {"", "y0 = 0.15\n"}},
     landingCheck},
    {"crossed bars dropped edge on edge",
     "cuboid_landing",
     "0.8",
     {{"<FixedRelativeFrame name=\"F\">",
       "<FixedRelativeFrame name=\"E\"><relativeOrientation>[1,0,0;0,0.707106781186548,-0.707106781186548;0,"
       "0.707106781186548,0.707106781186548]</relativeOrientation></FixedRelativeFrame><FixedRelativeFrame name=\"F\">"},
      {plane, "<Cuboid name=\"Ground\"><frameOfReference ref=\"../Frame[E]\"/><length>[1;0.1;0.1]</length></Cuboid>"},
      {"[0;1.05;0;0;0;0]", "[0;1.14142135623731;0;0;0;0.785398163397448]"},
      {"<length>[0.4;0.1;0.2]</length>", "<length>[0.1;0.1;1]</length>"},
      {"[0.00416666666666667,0,0;0,0.0166666666666667,0;0,0,0.0141666666666667]",
       "[0.0841666666666667,0,0;0,0.0841666666666667,0;0,0,0.00166666666666667]"},
      {"", "y0 = 0.1 * np.sqrt(2)\n"}},
     crossedCheck},
    {"crossed bars dropped edge on edge until rest",
     "cuboid_landing",
     "2",
     {{"<FixedRelativeFrame name=\"F\">",
       "<FixedRelativeFrame name=\"E\"><relativeOrientation>[0.707106781186548,-0.707106781186548,0;"
       "0.707106781186548,0.707106781186548,0;0,0,1]</relativeOrientation></FixedRelativeFrame>"
       "<FixedRelativeFrame name=\"F\">"},
      {plane, "<Cuboid name=\"Ground\"><frameOfReference ref=\"../Frame[E]\"/><length>[0.1;0.1;1]</length></Cuboid>"},
      {"[0;1.05;0;0;0;0]", "[0;1.14142135623731;0;0.785398163397448;0;0]"},
      {"<length>[0.4;0.1;0.2]</length>", "<length>[1;0.1;0.1]</length>"},
      {"[0.00416666666666667,0,0;0,0.0166666666666667,0;0,0,0.0141666666666667]",
       "[0.00166666666666667,0,0;0,0.0841666666666667,0;0,0,0.0841666666666667]"},
      {"", "y0 = 0.1 * np.sqrt(2)\n"}},
     crossedToRestCheck},
    {"stacked face on face", "cuboid_stack", "1", {{"", "n = 3\n"}}, stackCheck},
};

const Code codes[] = {
    {"DOPRI5", "DOPRI5Integrator", 1e-6},
    {"DOP853", "DOP853Integrator", 1e-6},
    {"LSODE", "LSODEIntegrator", 1e-6},
    {"RADAU5", "RADAU5Integrator", 1e-6},
    {"TimeStepping", "TimeSteppingIntegrator", 2e-4},
};

class CuboidContactRuns : public jorvak_test::ModelRunTest,
                          public ::testing::WithParamInterface<std::tuple<Scenario, Code>> {
 protected:
  CuboidContactRuns() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

TEST_P(CuboidContactRuns, FollowTheClosedForms) {
  const auto &[s, c] = GetParam();
  const std::string source = fixture(s.model);
  const std::string block = integratorBlock(jorvak_test::readFile(source));
  ASSERT_FALSE(block.empty());
  // An edit from "" sets a value of the check script instead of editing the model.
  std::vector<std::pair<std::string, std::string>> edits{{block, integrator(block, c, s.end)}};
  std::string settings = "tol = " + std::to_string(c.tol) + "\n";
  for (const auto &e : s.edits)
    if (e.first.empty())
      settings += e.second;
    else
      edits.push_back(e);
  std::string copy;
  const jorvak_test::RunResult r = runEdited(source, edits, copy);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("no convergence"), std::string::npos) << r.output;
  check(settings + s.check);
}

INSTANTIATE_TEST_SUITE_P(PairsAndCodes, CuboidContactRuns,
                         ::testing::Combine(::testing::ValuesIn(scenarios), ::testing::ValuesIn(codes)),
                         nameOf<Scenario>);

// Seven and eight boxes stacked as the three: the fixed-point sweeps, ever slower with the
// height of the stack, do not converge at the start (six take 6394 iterations); the forces of
// the stack at rest, every contact pressing and sticking, are taken where they meet every law.
const Scenario tallStack[] = {{"seven stacked face on face", "cuboid_stack", "1", stackedBoxes(3, 7), stackCheck},
                              {"eight stacked face on face", "cuboid_stack", "1", stackedBoxes(3, 8), stackCheck}};
INSTANTIATE_TEST_SUITE_P(TallStack, CuboidContactRuns,
                         ::testing::Combine(::testing::ValuesIn(tallStack), ::testing::ValuesIn(codes)),
                         nameOf<Scenario>);

class StackStart : public jorvak_test::ModelRunTest {
 protected:
  StackStart() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

// The eight boxes with the top one pushed along x by 1.2 mu m g, more than its contact's
// friction holds: the sweeps do not converge at the start, nor do the forces of the stack at
// rest hold there (the top contact would carry the push). The run says so at the start, naming
// the contact, instead of shifting at t = 0 one event after another.
TEST_F(StackStart, ASolveThatCannotConvergeIsRefusedAtTheStartNamingTheLinks) {
  const std::string push = "<KineticExcitation name=\"Push\"><connect ref1=\"../Frame[I]\" "
                           "ref2=\"../Object[Box7]/Frame[C]\"/><forceDirection>[1;0;0]</forceDirection>"
                           "<forceFunction><ConstantFunction><a0>2.3544</a0></ConstantFunction></forceFunction>"
                           "</KineticExcitation>";
  std::vector<std::pair<std::string, std::string>> edits;
  for (const auto &e : stackedBoxes(3, 8))
    if (!e.first.empty()) edits.push_back(e);
  edits.push_back({"</links>", push + "</links>"});
  std::string copy;
  const jorvak_test::RunResult r = runEdited(fixture("cuboid_stack"), edits, copy);
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("The constraint solver did not converge at the start (t=0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("closed and sticking meet those of /Link[Box6OnBox7]."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("System shift"), std::string::npos) << r.output;
}

// A box thrown on the plane slides on its four corners, all slipping along the throw: its
// centre decelerates at mu g along it and stops at v0 / (mu g) after v0^2 / (2 mu g), never
// moving across the throw or turning about the normal; from there on it sticks. Run at the
// codes' everyday tolerances (1e-6), under which what is left across the throw and of the turn
// is of the order of the tolerance and meets zero at other times than the slip along it does.
struct Throw {
  const char *what;
  double x, z;       // unit direction in the plane
  bool cornerPoints; // on four corner points instead of the cuboid contour
  double beside{0};  // the speed of a second box thrown along the first one 1 m beside it (0: none)
};
void PrintTo(const Throw &w, std::ostream *os) { *os << w.what; }

const char *const slidingToRestCheck = R"py(
f = h5py.File("CuboidThrown.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
e = np.array([ex, 0, ez])
tStop = 2 / (mu * g)
sliding = (t > 0) & (t < tStop - 0.01)
close(u[sliding, :3] @ e, 2 - mu * g * t[sliding], tol, "decelerating at mu g along the throw")
close(u[:, :3] @ np.array([-ez, 0, ex]), 0, tol, "no slip across the throw")
close(q[:, 1], 0.05, 1e-7, "on the plane")
close(q[:, 3:], 0, tol, "not turning")
speed = np.hypot(u[:, 0], u[:, 2])
stopped = speed < 1e-8
assert stopped.any(), ("never stops", u[-1])
assert abs(t[np.argmax(stopped)] - tStop) < 2e-3, ("stop time", t[np.argmax(stopped)], tStop)
resting = t > tStop + 0.01
close(u[resting], 0, 1e-8, "staying at rest")
close(q[resting, :3] @ e, 2**2 / (2 * mu * g), 10 * tol, "distance")
if beside:
    # Still slipping where the first box sticks: it slides on until its own stop.
    b2 = f["objects/Box2/data"]
    t2, u2 = col(b2, "time"), columns(b2, "generalized velocity")
    tStop2 = beside / (mu * g)
    close(u2[t2 < tStop2 - 1e-4, 0], beside - mu * g * t2[t2 < tStop2 - 1e-4], tol, "the second box sliding on")
    close(u2[t2 > tStop2 + 0.01], 0, 1e-8, "the second box at rest")
)py";

const double diagonal = 0.70710678118654752;
const Throw throws[] = {{"along the long side", 1, 0, false},
                        {"diagonally", diagonal, diagonal, false},
                        {"along the long side on corner points", 1, 0, true},
                        {"diagonally on corner points", diagonal, diagonal, true},
                        {"beside a box sliding 0.2 s longer", 1, 0, false, 2.2},
                        {"beside a box sliding 1 ms longer", 1, 0, false, 2.002}};

const Code slidingCodes[] = {
    {"RADAU5", "RADAU5Integrator", 1e-5}, {"SEULEX", "SEULEXIntegrator", 1e-5},
    {"RODAS", "RODASIntegrator", 1e-5},   {"DOPRI5", "DOPRI5Integrator", 1e-5},
    {"LSODE", "LSODEIntegrator", 1e-5},   {"TimeStepping", "TimeSteppingIntegrator", 2e-4},
};

class CuboidSlidingToRest : public jorvak_test::ModelRunTest,
                            public ::testing::WithParamInterface<std::tuple<Throw, Code>> {
 protected:
  CuboidSlidingToRest() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

TEST_P(CuboidSlidingToRest, SticksWhereItStops) {
  const auto &[w, c] = GetParam();
  const std::string source = fixture("cuboid_thrown");
  const std::string block = integratorBlock(jorvak_test::readFile(source));
  ASSERT_FALSE(block.empty());
  std::ostringstream v0;
  v0.precision(17);
  v0 << "[" << 2 * w.x << ";0;" << 2 * w.z << ";0;0;0]";
  std::vector<std::pair<std::string, std::string>> edits{{block, integrator(block, c, "1.5", "1e-6")},
                                                         {"[2;0;0;0;0;0]", v0.str()}};
  if (w.cornerPoints)
    for (const auto &e : cuboid_fixture::cornerPointEdits())
      if (!e.first.empty()) edits.push_back(e);
  if (w.beside > 0) {
    // A copy of the box and of its contact, 1 m along z from it.
    const std::string text = jorvak_test::readFile(source);
    std::string box = text.substr(text.find("<RigidBody"), text.find("</objects>") - text.find("<RigidBody"));
    std::string contact = text.substr(text.find("<Contact"), text.find("</links>") - text.find("<Contact"));
    std::ostringstream v;
    v.precision(17);
    v << "[" << w.beside << ";0;0;0;0;0]";
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"Box\"", "\"Box2\""},
                            {"[0;0.05;0;0;0;0]", "[0;0.05;1;0;0;0]"},
                            {"[2;0;0;0;0;0]", v.str()}})
      box.replace(box.find(from), from.size(), to);
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"Ground\"", "\"Ground2\""},
                            {"Object[Box]", "Object[Box2]"}})
      contact.replace(contact.find(from), from.size(), to);
    edits.push_back({"</objects>", box + "</objects>"});
    edits.push_back({"</links>", contact + "</links>"});
  }
  std::string copy;
  const jorvak_test::RunResult r = runEdited(source, edits, copy);
  ASSERT_EQ(r.status, 0) << r.output;
  // Each event of the slide's end is one shift: the four corners stopping, one by one or at once.
  const std::string shift = "System shift at";
  int shifts = 0;
  for (auto at = r.output.find(shift); at != std::string::npos; at = r.output.find(shift, at + 1)) ++shifts;
  EXPECT_LE(shifts, 8) << r.output;
  std::ostringstream settings;
  settings.precision(17);
  settings << "tol = " << c.tol << "\nex, ez = " << w.x << ", " << w.z << "\nbeside = " << w.beside << "\n";
  check(settings.str() + slidingToRestCheck);
}

INSTANTIATE_TEST_SUITE_P(ThrowsAndCodes, CuboidSlidingToRest,
                         ::testing::Combine(::testing::ValuesIn(throws), ::testing::ValuesIn(slidingCodes)),
                         nameOf<Throw>);

} // namespace
