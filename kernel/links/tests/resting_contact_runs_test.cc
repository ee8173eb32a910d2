// Contacts that come to rest after impacts and then carry their load, run by the runner
// program and read back with h5py. After an impact that leaves a contact separating, the
// projection opens it to its correction gap (2e-8 m); a pressing acceleration a brings it
// back at sqrt(2 a gCorr), which Newton's law restitutes from a of about 25 m/s² on: the
// contact must close then instead of bouncing on its correction gap for ever.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

using jorvak_test::exactText;

struct Code {
  const char *what;
  const char *integrator; // the element, without its namespace
  const char *settings;   // its own settings after the common ones
  double forceTolerance;    // on the contact force, relative to the load
  double positionTolerance; // on the follower's height
};

const char *const tight = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                          "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";

// ---- The shipped bouncing ball under stronger gravities -----------------------------------------

struct Gravity {
  double a;
};
void PrintTo(const Gravity &g, std::ostream *os) { *os << g.a << " m/s²"; }

class BallComesToRest : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Gravity> {
 protected:
  BallComesToRest() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The ball (1 kg, dropped from 1 m, e = 0.5) is at rest after the geometric series of its
// bounces, 3·sqrt(2/a) (the fade of the restitution ends it a little earlier): from there on
// it lies on the plane and the contact force is m·a at every row, after a few dozen impacts.
TEST_P(BallComesToRest, AndCarriesItsWeightUnderAnyGravity) {
  const double a = GetParam().a, t1 = std::sqrt(2 / a);
  std::string text;
  const jorvak_test::RunResult run = runEdited(
      EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml",
      {{"[0;-9.81;0]", "[0;" + exactText(-a) + ";0]"},
       {"<endTime>1.5</endTime>", "<endTime>" + exactText(4 * t1) + "</endTime>"},
       {"<plotStepSize>0.001</plotStepSize>", "<plotStepSize>" + exactText(t1 / 1000) + "</plotStepSize>"}},
      text);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_LT(jorvak_test::occurrences(run.output, "System shift at t = "), 100u);
  check("a, t1 = " + exactText(a) + ", " + exactText(t1) + R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y, v = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized velocity (0)")
la = col(c, "generalized force (0)")
assert t[-1] > 4 * t1 * (1 - 1e-9), ("the run ended early", t[-1])
rest = t > 3 * t1 * (1 + 1e-3)
assert rest.sum() > 900, rest.sum()
close(y[rest], 0, 1e-7, "on the plane")
close(v[rest], 0, 1e-7, "at rest")
close(la[rest] / a, 1, 1e-8, "the weight carried")
)py");
}

INSTANTIATE_TEST_SUITE_P(Gravities, BallComesToRest, ::testing::Values(Gravity{9.81}, Gravity{26}, Gravity{100}, Gravity{1000}),
                         [](const ::testing::TestParamInfo<Gravity> &i) {
                           return "a" + std::to_string(static_cast<int>(i.param.a));
                         });

// ---- Fixed steps without events ---------------------------------------------------------------------

class BallRestingUnderEuler : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<const char *> {
 protected:
  BallRestingUnderEuler() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The shipped ball lying on the plane under `code` at steps of 1e-4 s, its gravity up or down.
std::vector<std::pair<std::string, std::string>> onThePlane(const std::string &code, bool gravityUp) {
  std::vector<std::pair<std::string, std::string>> edits{
      {"<generalizedInitialPosition>[1]<", "<generalizedInitialPosition>[0]<"},
      {"<DOPRI5Integrator", "<" + code},
      {"</DOPRI5Integrator>", "</" + code + ">"},
      {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", ""},
      {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", "<stepSize>1e-4</stepSize>"}};
  if (gravityUp) edits.push_back({"<accelerationOfGravity>[0;-9.81;0]", "<accelerationOfGravity>[0;9.81;0]"});
  return edits;
}

const char *const heldShut = "finds no events, so this closed contact is held shut where its normal force would let it go";

// The ball lying still on the plane stays there under a scheme that finds no events, the
// contact carrying its weight from the start, with no word of a violated constraint; a ball
// above the plane is refused (the runner's table of refused models). The half-explicit
// scheme's rows plot the forces of the step before them: its first row too carries the weight.
TEST_P(BallRestingUnderEuler, StaysOnThePlaneCarryingItsWeight) {
  const std::string code = GetParam();
  std::string text;
  const jorvak_test::RunResult run = runEdited(EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml", onThePlane(code, false), text);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_EQ(run.output.find("violate"), std::string::npos) << run.output.substr(0, 4000);
  EXPECT_EQ(run.output.find(heldShut), std::string::npos) << run.output.substr(0, 4000);
  check(R"py(
f = h5py.File("BouncingBall.jvkh5", "r")
b, c = f["objects/Ball/data"], f["links/Impact/Impact_0/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
assert t[-1] > 1.5 - 1e-3, ("the run ended early", t[-1])
close(y, 0, 1e-9, "on the plane")
close(col(c, "generalized force (0)"), 9.81, 1e-9, "the weight carried")
)py");
}

// Gravity up: the ball on the plane would leave it at once, but a scheme without events holds
// the contact shut, its force pulling with the weight; the run says so at the contact's line,
// once, with the time of the first row, and stops there: it could never open the contact.
class BallLiftedUnderEuler : public BallRestingUnderEuler {};

TEST_P(BallLiftedUnderEuler, IsSaidHeldShutWhereItsForcePulls) {
  const std::string code = GetParam();
  std::string text;
  const jorvak_test::RunResult run = runEdited(EXAMPLE_MODEL_DIR "/bouncing_ball.jorvak.xml", onThePlane(code, true), text);
  EXPECT_EQ(run.status, 1) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("at t = 0 s it would open"), std::string::npos) << run.output.substr(0, 4000);
  // A scheme that plots its first row before its first step says the pull there too, once.
  const std::size_t at = run.output.find(heldShut);
  if (at != std::string::npos) {
    EXPECT_EQ(run.output.find(heldShut, at + 1), std::string::npos) << "said more than once";
    EXPECT_NE(run.output.find("at t = 0 s it pulls with -9.81 N", at), std::string::npos) << run.output.substr(at, 400);
  }
  EXPECT_NE(run.output.find("/Link[Impact]"), std::string::npos) << run.output.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BallRestingUnderEuler,
                         ::testing::Values("ExplicitEulerIntegrator", "ImplicitEulerIntegrator", "QuasiStaticIntegrator",
                                           "HETS2Integrator"));
INSTANTIATE_TEST_SUITE_P(Schemes, BallLiftedUnderEuler,
                         ::testing::Values("ExplicitEulerIntegrator", "ImplicitEulerIntegrator"));

// A project of the flat evaluator up to the opening of its system's element.
std::string projectHead(const std::string &system) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"" + system + "\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" +
         Plexary::jorvakURI + "\">";
}

// A point sliding at 1 m/s along the open line y = 0, x from -1 to 1, reaches its end at
// 0.5 s, where a code that finds events lets it fly. Held closed by a scheme that finds none it
// would be pulled round the end's rounding (some 200 N): the run says so at the contact's line,
// with the time it reached the end (its gap rising at once there, or its force pulling).
std::string offTheEndProject(const std::string &code) {
  return projectHead("End") + "<frames/><contours><PlanarNurbsContour name=\"Ground\"><interpolation>\"none\"</interpolation>"
         "<controlPoints>[1,0,0;-1,0,0]</controlPoints><numberOfControlPoints>2</numberOfControlPoints>"
         "<knotVector>[0;0;1;1]</knotVector><degree>1</degree><open>1</open></PlanarNurbsContour></contours>"
         "<groups/><objects><RigidBody name=\"Ball\"><generalizedInitialPosition>[0.5;0]</generalizedInitialPosition>"
         "<generalizedInitialVelocity>[1;0]</generalizedInitialVelocity><contours><Point name=\"P\">"
         "<frameOfReference ref=\"../Frame[C]\"/></Point></contours><mass>1</mass>"
         "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor><stateDependentTranslation>"
         "<TranslationAlongAxesXY/></stateDependentTranslation></RigidBody></objects><links><Contact name=\"Impact\">"
         "<connect ref1=\"../Contour[Ground]\" ref2=\"../Object[Ball]/Contour[P]\"/><normalForceLaw>"
         "<UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact><restitutionCoefficient>0"
         "</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw></Contact></links><constraints/>"
         "<observers/><environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>"
         "</JorvakEnvironment></environments></DynamicSystemSolver><" +
         code + " xmlns=\"" + Plexary::jorvakURI + "\"><startTime>0</startTime><endTime>1</endTime>"
         "<plotStepSize>1e-3</plotStepSize><stepSize>1e-4</stepSize></" + code + "></JorvakProject>\n";
}

class BallOffAnEndUnderEuler : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<const char *> {
 protected:
  BallOffAnEndUnderEuler() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(BallOffAnEndUnderEuler, IsSaidAtTheContactWithTheTime) {
  const std::string code = GetParam();
  jorvak_test::writeFile("end.jorvak.xml", offTheEndProject(code));
  const jorvak_test::RunResult run = runRunner("end.jorvak.xml");
  ASSERT_NE(run.status, 0) << run.output.substr(0, 4000);
  for (const std::string &words :
       {"end.jorvak.xml:2: The " + code + " finds no events", std::string("at t = 0.50"), std::string("and the run could"),
        std::string("/Link[Impact]")})
    EXPECT_NE(run.output.find(words), std::string::npos) << words << "\n" << run.output.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Schemes, BallOffAnEndUnderEuler,
                         ::testing::Values("ExplicitEulerIntegrator", "ImplicitEulerIntegrator"));

// ---- A cam and a flat follower pressed by a spring -----------------------------------------------

// The cam is a circle (radius R = 0.05 m) whose centre turns at e = 0.01 m about the z axis at
// w rad/s; the follower (1 kg) slides along y with a line below it, pressed onto the cam by
// gravity and a spring (stiffness k = 1000 N/m) from 1 m above, compressed by 0.05 m when
// the follower sits at R. In contact the follower is at y = R + e sin(w t), and the contact
// force is m g + k (0.05 + e sin(w t)) - m e w² sin(w t): 50.8 to 68.8 N at 10 rad/s, 20.8 to
// 98.8 N at 70 rad/s. The follower starts 1 mm above the cam at rest and bounces (e = 0.5)
// before it follows.
struct CamCase {
  double w;
  Code code;
};
void PrintTo(const CamCase &c, std::ostream *os) { *os << c.code.what << " at " << c.w << " rad/s"; }

std::string camProject(const CamCase &c) {
  const std::string code = c.code.integrator;
  return projectHead("Cam") + "<frames><FixedRelativeFrame name=\"Above\"><relativePosition>[0;1;0]</relativePosition>"
         "</FixedRelativeFrame></frames><contours/><groups/><objects>"
         "<RigidBody name=\"Cam\"><frames><FixedRelativeFrame name=\"Centre\"><relativePosition>[0.01;0;0]"
         "</relativePosition></FixedRelativeFrame></frames><contours><Circle name=\"Disc\">"
         "<frameOfReference ref=\"../Frame[Centre]\"/><radius>0.05</radius></Circle></contours>"
         "<mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
         "<timeDependentRotation><CompositeFunction><innerFunction><LinearFunction><a1>" +
         exactText(c.w) +
         "</a1></LinearFunction></innerFunction><outerFunction><RotationAboutZAxis/></outerFunction>"
         "</CompositeFunction></timeDependentRotation></RigidBody>"
         "<RigidBody name=\"Follower\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>"
         "<generalizedInitialPosition>[0.051]</generalizedInitialPosition><frames>"
         "<FixedRelativeFrame name=\"Face\"><relativeOrientation>[0,1,0;-1,0,0;0,0,1]</relativeOrientation>"
         "</FixedRelativeFrame></frames><contours><Line name=\"Flat\"><frameOfReference ref=\"../Frame[Face]\"/>"
         "</Line></contours><mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
         "<stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation></RigidBody></objects>"
         "<links><SpringDamper name=\"Spring\"><connect ref1=\"../Frame[Above]\" ref2=\"../Object[Follower]/Frame[C]\"/>"
         "<forceFunction><LinearSpringDamperForce><stiffnessCoefficient>1000</stiffnessCoefficient>"
         "<dampingCoefficient>0</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
         "<unloadedLength>1</unloadedLength></SpringDamper>"
         "<Contact name=\"Touch\"><plotFeature value=\"jv:generalizedForce\">1</plotFeature>"
         "<connect ref1=\"../Object[Cam]/Contour[Disc]\" ref2=\"../Object[Follower]/Contour[Flat]\"/>"
         "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
         "<restitutionCoefficient>0.5</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
         "</Contact></links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>"
         "[0;-9.81;0]</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver><" +
         code + " xmlns=\"" + Plexary::jorvakURI +
         "\"><startTime>0</startTime><endTime>1</endTime><plotStepSize>1e-3</plotStepSize>" + c.code.settings +
         "</" + code + "></JorvakProject>\n";
}

class CamFollowerRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<CamCase> {
 protected:
  CamFollowerRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// From 0.5 s on the follower keeps to the cam and the contact force is the closed form's at
// every row: at the row's time for the event-driven codes, its mean since the row before
// (1 ms) for time stepping, whose rows show the impulses since the last row over their time.
TEST_P(CamFollowerRuns, TheFollowerKeepsToTheCamAndCarriesTheClosedFormForce) {
  const CamCase &c = GetParam();
  jorvak_test::writeFile("cam.jorvak.xml", camProject(c));
  const jorvak_test::RunResult run = runRunner("cam.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_LT(jorvak_test::occurrences(run.output, "System shift at t = "), 200u);
  const bool mean = std::string(c.code.integrator) == "TimeSteppingIntegrator";
  check("w, tol, ytol, mean = " + exactText(c.w) + ", " + exactText(c.code.forceTolerance) + ", " +
        exactText(c.code.positionTolerance) + ", " + (mean ? "True" : "False") + R"py(
f = h5py.File("Cam.jvkh5", "r")
b, d = f["objects/Follower/data"], f["links/Touch/Touch_0/data"]
t, y = col(b, "time"), col(b, "generalized position (0)")
la = col(d, "generalized force (0)")
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
late = t > 0.5
s = np.sin(w * t[late])
close(y[late], 0.05 + 0.01 * s, ytol, "on the cam")
# sin(w t), or its mean over the millisecond before each row
m = (np.cos(w * (t[late] - 1e-3)) - np.cos(w * t[late])) / (w * 1e-3) if mean else s
N = 9.81 + 1000 * (0.05 + 0.01 * m) - 0.01 * w**2 * m
close(la[late] / N, 1, tol, "the contact force")
)py");
}

const Code camCodes[] = {
    {"DOPRI5", "DOPRI5Integrator", tight, 1e-6, 1e-8},
    {"RADAU5", "RADAU5Integrator", tight, 1e-6, 1e-8},
    {"LSODE", "LSODEIntegrator", tight, 1e-6, 1e-8},
    // First order in the step.
    {"TimeStepping", "TimeSteppingIntegrator", "<stepSize>1e-5</stepSize>", 1e-2, 1e-4},
};

std::vector<CamCase> camCases() {
  std::vector<CamCase> all;
  for (double w : {10., 70.})
    for (const Code &c : camCodes) all.push_back({w, c});
  return all;
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndCodes, CamFollowerRuns, ::testing::ValuesIn(camCases()),
                         [](const ::testing::TestParamInfo<CamCase> &i) {
                           return std::string(i.param.code.what) + "_w" + std::to_string(static_cast<int>(i.param.w));
                         });

} // namespace
