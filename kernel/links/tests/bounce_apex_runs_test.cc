// A ball (1 kg, radius 0.1 m) dropped from 1 m above its contact onto a fixed contour, in a
// unilateral contact with Newton's impact law (e = 0.5), run by the runner program under each
// integrator and read back with h5py: it bounces to the apex heights e^(2k) h = 0.25, 0.0625
// and 0.015625 m above the contact and never sinks into the contour. Free fall is exact for
// the codes, so one step may span the whole passage through a curved contour, whose gap is
// positive again at the step's end: the contact must still be found.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

struct Pair {
  const char *what;
  const char *frames;   // the system's frames
  const char *ground;   // the fixed contour, on the frame F
  const char *ball;     // the ball's contour on its frame C
  double contactHeight; // the ball's centre at the contact, above the world origin
};

const Pair pairs[] = {
    {"SphereOnSphere", "<FixedRelativeFrame name=\"F\"/>", "<Sphere name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>0.2</radius></Sphere>",
     "<Sphere name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Sphere>", 0.3},
    // A cylinder lying along z (its axis, the frame's y, turned onto z), the ball above its
    // middle.
    {"SphereOnFrustumAcross",
     "<FixedRelativeFrame name=\"F\"><relativePosition>[0;0;-0.2]</relativePosition>"
     "<relativeOrientation>[1,0,0;0,0,-1;0,1,0]</relativeOrientation></FixedRelativeFrame>",
     "<Frustum name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><baseRadius>0.2</baseRadius>"
     "<topRadius>0.2</topRadius><height>0.4</height><solid/></Frustum>",
     "<Sphere name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Sphere>", 0.3},
    // Inside a hollow cylinder lying along z (radius 1.2), onto the lowest line of its wall.
    {"SphereInHollowCylinder", "<FixedRelativeFrame name=\"F\"/>",
     "<Cylinder name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>1.2</radius><height>1</height>"
     "<solid>0</solid></Cylinder>",
     "<Sphere name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Sphere>", -1.1},
    // A point inside the same hollow cylinder, and inside a ring (a hollow circle) in the
    // x-y plane.
    {"PointInHollowCylinder", "<FixedRelativeFrame name=\"F\"/>",
     "<Cylinder name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>1.2</radius><height>1</height>"
     "<solid>0</solid></Cylinder>",
     "<Point name=\"B\"><frameOfReference ref=\"../Frame[C]\"/></Point>", -1.2},
    {"PointInRing", "<FixedRelativeFrame name=\"F\"/>",
     "<Circle name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>1.2</radius><solid>0</solid></Circle>",
     "<Point name=\"B\"><frameOfReference ref=\"../Frame[C]\"/></Point>", -1.2},
    {"CircleOnCircle", "<FixedRelativeFrame name=\"F\"/>", "<Circle name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>0.2</radius></Circle>",
     "<Circle name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Circle>", 0.3},
    // The plane y = 0 (its normal, the frame's x, turned onto y).
    {"SphereOnPlane",
     "<FixedRelativeFrame name=\"F\"><relativeOrientation>[0,-1,0;1,0,0;0,0,1]</relativeOrientation>"
     "</FixedRelativeFrame>",
     "<Plane name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/></Plane>",
     "<Sphere name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Sphere>", 0.1},
};

struct Code {
  const char *what;
  const char *integrator; // the element, without its namespace and its common settings
  double tolerance;       // on the apex heights
};

const char *const tight = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                          "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";

const Code codes[] = {
    {"DOPRI5", "DOPRI5Integrator", 1e-7},
    {"DOP853", "DOP853Integrator", 1e-7},
    {"LSODE", "LSODEIntegrator", 1e-7},
    {"RADAU5", "RADAU5Integrator", 1e-7},
    // Codes that look at their steps in their own loop, and one more with dense output.
    {"DASPK", "DASPKIntegrator", 1e-7},
    {"LSODI", "LSODIIntegrator", 1e-7},
    {"OdeintDOPRI5", "BoostOdeintDOS_RKDOPRI5", 1e-7},
    {"PHEM56", "PHEM56Integrator", 1e-7},
    // First order in the step: the apexes fall short by about g dt per impact.
    {"TimeStepping", "TimeSteppingIntegrator", 2e-4},
};

struct Case {
  Pair pair;
  Code code;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.pair.what << " by " << c.code.what; }

using jorvak_test::exactText;

std::string project(const Case &c) {
  const std::string code = c.code.integrator;
  const bool stepping = code == "TimeSteppingIntegrator";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Drop\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames>" + c.pair.frames + "</frames><contours>" + c.pair.ground +
         "</contours><groups/><objects><RigidBody name=\"Ball\">"
         "<plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>"
         "<generalizedInitialPosition>[0;" +
         exactText(c.pair.contactHeight + 1) + ";0]</generalizedInitialPosition><contours>" + c.pair.ball +
         "</contours><mass>1</mass><inertiaTensor>[0.004,0,0;0,0.004,0;0,0,0.004]</inertiaTensor>"
         "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation></RigidBody></objects>"
         "<links><Contact name=\"Impact\"><connect ref1=\"../Contour[Ground]\" ref2=\"../Object[Ball]/Contour[B]\"/>"
         "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
         "<restitutionCoefficient>0.5</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
         "</Contact></links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>"
         "[0;-9.81;0]</accelerationOfGravity></JorvakEnvironment></environments></DynamicSystemSolver><" +
         code + " xmlns=\"" + Plexary::jorvakURI +
         "\"><startTime>0</startTime><endTime>1.2</endTime><plotStepSize>1e-3</plotStepSize>" +
         (stepping ? "<stepSize>1e-5</stepSize>" : tight) + "</" + code + "></JorvakProject>\n";
}

class BounceApexRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Case> {
 protected:
  BounceApexRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// Between the impacts (at 0.4515, 0.9030 and 1.1288 s) the height above the contact plus
// v^2 / 2g is the apex height of that flight.
TEST_P(BounceApexRuns, ReachTheApexesOfTheClosedForm) {
  const Case &c = GetParam();
  jorvak_test::writeFile("drop.jorvak.xml", project(c));
  const jorvak_test::RunResult run = runRunner("drop.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  check("yc, tol = " + exactText(c.pair.contactHeight) + ", " + exactText(c.code.tolerance) + R"py(
b = h5py.File("Drop.jvkh5", "r")["objects/Ball/data"]
t, y, v = col(b, "time"), col(b, "generalized position (1)"), col(b, "generalized velocity (1)")
assert t[-1] > 1.2 - 1e-9, ("the run ended early", t[-1])
assert (y - yc).min() > -max(tol, 1e-8), ("the ball sank into the contour", (y - yc).min(), t[np.argmin(y)])
apex = y - yc + v**2 / (2 * 9.81)
t1 = np.sqrt(2 / 9.81)
impacts = [0, t1, 2 * t1, 2.5 * t1, 1.2]
for k in range(4):
    flight = (t > impacts[k] + 0.01) & (t < impacts[k + 1] - 0.01)
    assert flight.any(), k
    close(apex[flight], 0.25**k, tol, "apex %d" % k)
close(col(b, "generalized position (0)"), 0, 1e-9, "no sideways motion")
)py");
}

class CrossedAxesRun : public jorvak_test::ModelRunTest {
 protected:
  CrossedAxesRun() : ModelRunTest(RUNNER_PROGRAM) {}
};

// A circle falling past a cylinder whose axis (along x) crosses its own (z) at right angles,
// 0.3 off the circle's plane: the plane misses the cylinder (radius 0.2), so the circle falls
// freely past it (its gap never below 0.1).
TEST_F(CrossedAxesRun, ACircleFallsFreelyPastACylinder) {
  const Pair beside{"CircleBesideCrossedCylinder",
                    "<FixedRelativeFrame name=\"F\"><relativePosition>[-0.2;0;0.3]</relativePosition>"
                    "<relativeOrientation>[0,1,0;-1,0,0;0,0,1]</relativeOrientation></FixedRelativeFrame>",
                    "<Frustum name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><baseRadius>0.2</baseRadius>"
                    "<topRadius>0.2</topRadius><height>0.4</height><solid/></Frustum>",
                    "<Circle name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Circle>", 0.3};
  jorvak_test::writeFile("drop.jorvak.xml", project({beside, codes[0]}));
  const jorvak_test::RunResult run = runRunner("drop.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("indefinite"), std::string::npos) << run.output;
  check(R"py(
b = h5py.File("Drop.jvkh5", "r")["objects/Ball/data"]
t, y = col(b, "time"), col(b, "generalized position (1)")
assert t[-1] > 1.2 - 1e-9, ("the run ended early", t[-1])
close(y, 1.3 - 9.81 / 2 * t**2, 1e-9, "free fall")
)py");
}

// A ball thrown at 1 m/s across a vertical tube of radius 0.3 (met from inside) while it falls
// along the tube's axis: it hits the walls at x = 0.2 (t = 0.2 s) and, back at 0.5 m/s, at
// x = -0.2 (t = 1 s), leaving at 0.25 m/s; x = -0.15 at 1.2 s. Free flight is exact for the
// codes: one step after the first impact may reach past the far wall, and past the tube's
// lower end, which the ball falls out of just after it meets the far wall (a tube from
// y = -5: the ball's centre is 0.095 m above that end at 1 s).
struct Tube {
  const char *what;
  const char *frame, *wall;
};

const Tube tubes[] = {
    {"Frustum", "<FixedRelativeFrame name=\"F\"><relativePosition>[0;-10;0]</relativePosition></FixedRelativeFrame>",
     "<Frustum name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><baseRadius>0.3</baseRadius>"
     "<topRadius>0.3</topRadius><height>20</height></Frustum>"},
    {"FrustumLeftBelowTheFarWall",
     "<FixedRelativeFrame name=\"F\"><relativePosition>[0;-5;0]</relativePosition></FixedRelativeFrame>",
     "<Frustum name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><baseRadius>0.3</baseRadius>"
     "<topRadius>0.3</topRadius><height>10</height></Frustum>"},
    // The cylinder's axis, its frame's z, turned onto y.
    {"HollowCylinder",
     "<FixedRelativeFrame name=\"F\"><relativePosition>[0;-10;0]</relativePosition>"
     "<relativeOrientation>[1,0,0;0,0,1;0,-1,0]</relativeOrientation></FixedRelativeFrame>",
     "<Cylinder name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>0.3</radius><height>40</height>"
     "<solid>0</solid></Cylinder>"},
};

struct Throw {
  Tube tube;
  Code code;
};
void PrintTo(const Throw &c, std::ostream *os) { *os << c.tube.what << " by " << c.code.what; }

class TubeRuns : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Throw> {
 protected:
  TubeRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(TubeRuns, MeetBothWallsOfTheClosedForm) {
  const Throw &c = GetParam();
  const Pair inside{c.tube.what, c.tube.frame, c.tube.wall,
                    "<Sphere name=\"B\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius></Sphere>", 0};
  std::string text = project({inside, c.code});
  const std::string start = "<generalizedInitialPosition>[0;1;0]</generalizedInitialPosition>";
  const auto at = text.find(start);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, start.size(),
               "<generalizedInitialPosition>[0;0;0]</generalizedInitialPosition>"
               "<generalizedInitialVelocity>[1;0;0]</generalizedInitialVelocity>");
  jorvak_test::writeFile("tube.jorvak.xml", text);
  const jorvak_test::RunResult run = runRunner("tube.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  check("tol = " + exactText(c.code.tolerance) + R"py(
b = h5py.File("Drop.jvkh5", "r")["objects/Ball/data"]
t, x, y = col(b, "time"), col(b, "generalized position (0)"), col(b, "generalized position (1)")
assert t[-1] > 1.2 - 1e-9, ("the run ended early", t[-1])
wall = np.where(t < 0.2, t, np.where(t < 1, 0.2 - 0.5 * (t - 0.2), -0.2 + 0.25 * (t - 1)))
close(x, wall, 10 * tol, "across the tube")
close(y, -9.81 / 2 * t**2, max(10 * tol, 1e-6), "down the tube")
)py");
}

std::vector<Throw> throws() {
  std::vector<Throw> all;
  for (const Tube &tube : tubes)
    for (const Code &c : codes) all.push_back({tube, c});
  return all;
}

INSTANTIATE_TEST_SUITE_P(TubesAndCodes, TubeRuns, ::testing::ValuesIn(throws()),
                         [](const ::testing::TestParamInfo<Throw> &i) {
                           return std::string(i.param.tube.what) + "_" + i.param.code.what;
                         });

std::vector<Case> cases() {
  std::vector<Case> all;
  for (const Pair &p : pairs)
    for (const Code &c : codes) all.push_back({p, c});
  return all;
}

INSTANTIATE_TEST_SUITE_P(PairsAndCodes, BounceApexRuns, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &i) {
                           return std::string(i.param.pair.what) + "_" + i.param.code.what;
                         });

} // namespace
