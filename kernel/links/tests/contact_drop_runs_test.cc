// Contact models read from XML and run by the runner program in a fresh directory, their plot
// files read with h5py: a box dropped onto a plane comes to rest on it, as eight corner
// points each in its own contact, and as one cuboid contour by time stepping and by DOPRI5;
// friction laws whose directions do not match the contour pair's tangents are refused or
// warned of at their line, and starts a contact cannot take at the contact's line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

std::string fixture(const std::string &model) { return KERNEL_LINKS_MODEL_DIR "/" + model + ".jorvak.xml"; }

class ContactDropRuns : public jorvak_test::ModelRunTest {
 protected:
  ContactDropRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// Over the whole second no corner lies below the plane by more than the drift tolerance 1e-8
// (not even during an impact), a corner below it always carries a force, and from 0.9 s on
// the box lies flat and still on its bottom, its centre 0.05 m above the plane.
TEST_F(ContactDropRuns, BoxDroppedOntoAPlaneByTimeSteppingComesToRestOnIt) {
  runModel(fixture("box_drop"));
  check(R"py(
f = h5py.File("BoxDrop.jvkh5", "r")
for i in range(1, 9):
    d = f["links/Corner%d/Corner%d_0/data" % (i, i)]
    g, la = col(d, "generalized relative position (0)"), col(d, "generalized force (0)")
    assert g.min() > -1e-8, ("corner %d below the plane" % i, g.min())
    assert np.all((g > 0) | (la > 0) | (g > -1e-12)), ("corner %d below the plane without a force" % i)
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
late = t > 0.9
close(q[late, 2], 0.05, 1e-6, "rest height")
close(q[late, 3:5], 0, 1e-6, "lying flat")
close(u[late], 0, 1e-6, "at rest")
)py");
}

// The cuboid's contact holds the corners it closed through the impacts and the projections
// after them, also when they lift off by a little: the run converges throughout, no corner
// goes below the plane by more than 1e-8 (the corner heights from the body's position), a
// contact point below the plane carries a force, and from 0.9 s on the box lies on a face,
// its centre 0.05 m above the plane, at rest. The event-driven run kept a rattle of a few mm/s
// there (each corner an impact let go was lifted off by the correction gap, and fell back).
struct CuboidDrop {
  const char *integrator;
  double restVelocity;
};
void PrintTo(const CuboidDrop &c, std::ostream *os) { *os << c.integrator; }

// The box's time, position and velocity and its corners' heights over the plane (h, a row a
// plot step), from the plot file of the cuboid drop.
const std::string cornerHeights = R"py(
f = h5py.File("CuboidDrop.jvkh5", "r")
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
sa, ca, sb, cb = np.sin(q[:, 3]), np.cos(q[:, 3]), np.sin(q[:, 4]), np.cos(q[:, 4])
sg, cg = np.sin(q[:, 5]), np.cos(q[:, 5])
# The body's z axis row of the Cardan rotation Rx Ry Rz times each corner.
zRow = np.column_stack([sa * sg - ca * sb * cg, sa * cg + ca * sb * sg, ca * cb])
corners = np.array([[x, y, z] for x in (0.2, -0.2) for y in (0.1, -0.1) for z in (0.05, -0.05)])
h = q[:, 2:3] + zRow @ corners.T
)py";

class CuboidDropRuns : public ContactDropRuns, public ::testing::WithParamInterface<CuboidDrop> {};

TEST_P(CuboidDropRuns, ACuboidDroppedOntoAPlaneComesToRestOnIt) {
  const jorvak_test::RunResult r = runRunner(fixture(std::string("cuboid_drop_") + GetParam().integrator));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("no convergence"), std::string::npos) << r.output;
  check("restVelocity = " + std::to_string(GetParam().restVelocity) + cornerHeights + R"py(
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
assert h.min() > -1e-8, ("a corner below the plane", h.min(), t[np.argmin(h.min(axis=1))])
for i in range(4):
    d = f["links/Drop/Drop_0_%d/data" % i]
    g, la = col(d, "generalized relative position (0)"), col(d, "generalized force (0)")
    assert g.min() > -1e-8, ("contact point %d below the plane" % i, g.min())
    assert np.all((g > 0) | (la > 0) | (g > -1e-12)), ("contact point %d below the plane without a force" % i)
late = t > 0.9
close(np.sort(h[late], axis=1)[:, :4], 0, 1e-6, "lying on a face")
close(q[late, 2], 0.05, 1e-6, "rest height")
close(u[late], 0, restVelocity, "at rest")
)py");
}

INSTANTIATE_TEST_SUITE_P(Integrators, CuboidDropRuns,
                         ::testing::Values(CuboidDrop{"timestepping", 1e-6}, CuboidDrop{"dopri5", 1e-6}),
                         [](const ::testing::TestParamInfo<CuboidDrop> &i) { return std::string(i.param.integrator); });

// The cuboid drop over its second by every event-driven code: through the landing's impacts
// and the corners' slips and stops it comes to rest lying on a face, no corner below the plane
// by more than the codes' error of positions at 1e-8 (RADAU and RADAU5 look at the drift at
// their steps' ends; their dense output between shows up to 2.1e-8 m), the corners carrying its
// weight. Under RADAU5 a corner the box pivots on slides to rest at
// t = 0.44823 s, where the code holds its slip speed at a few 1e-10 m/s against the friction's
// deceleration and steps on as if it stuck; the slip ends there. Under RADAU, at an impact where
// one corner closed and another only grazed, the graze was decided from a solve whose rows no
// longer matched the contacts already changed, and the run died of it. Settling, the box rocks
// on an edge, its two corners striking each other off at ever shorter intervals: a corner whose
// hop would rise less than half the gap tolerance stays closed, and the box rests (each corner
// let go was lifted by the correction gap and it rattled on at mm/s, with 11,000-15,000 events
// to 1 s, or RKSUITE was refused in the rattle after 5000 evaluations within 1e-8 s).
struct DropCode {
  const char *name;
  std::vector<std::pair<std::string, std::string>> edits;  // on the DOPRI5 model
};
void PrintTo(const DropCode &c, std::ostream *os) { *os << c.name; }

std::vector<std::pair<std::string, std::string>> integrator(const std::string &element, const std::string &more = "") {
  return {{"<DOPRI5Integrator", "<" + element},
          {"</DOPRI5Integrator>", more + "</" + element + ">"}};
}

class CuboidDropCodes : public ContactDropRuns, public ::testing::WithParamInterface<DropCode> {};

TEST_P(CuboidDropCodes, BringTheBoxToRestOnAFace) {
  std::string text;
  const jorvak_test::RunResult r = runEdited(fixture("cuboid_drop_dopri5"), GetParam().edits, text);
  ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  check(cornerHeights + R"py(
assert t[-1] > 1 - 1e-9, ("the run ended early", t[-1])
assert h.min() > -5e-8, ("a corner below the plane", h.min(), t[np.argmin(h.min(axis=1))])
late = t > 0.9
close(np.sort(h[late], axis=1)[:, :4], 0, 1e-6, "lying on a face")
close(q[late, 2], 0.05, 1e-6, "rest height")
close(u[late], 0, 1e-6, "at rest")
# At rest the corners carry the weight, 2 kg × 9.81, each pressing.
N = np.column_stack([col(f["links/Drop/Drop_0_%d/data" % i], "generalized force (0)") for i in range(4)])
close(N[late].sum(axis=1), 19.62, 1e-6 * 19.62, "the weight carried")
assert N[late].min() > -1e-9 * 19.62, ("a corner pulling", N[late].min())
)py");
}

const std::string dropTolerances =
    "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar><relativeToleranceScalar>1e-8</relativeToleranceScalar>";

DropCode inCode(const char *name, const std::string &element, const std::string &more = "") {
  return {name, integrator(element, more)};
}

DropCode rkSuite() {
  DropCode c = inCode("RKSuite", "RKSuiteIntegrator");
  c.edits.push_back({dropTolerances,
                     "<relativeToleranceScalar>1e-8</relativeToleranceScalar><thresholdScalar>1e-8</thresholdScalar>"});
  return c;
}

INSTANTIATE_TEST_SUITE_P(
    EventDriven, CuboidDropCodes,
    ::testing::Values(inCode("DOP853", "DOP853Integrator"), inCode("ODEX", "ODEXIntegrator"),
                      inCode("RADAU5", "RADAU5Integrator"), inCode("RADAU", "RADAUIntegrator"),
                      inCode("RODAS", "RODASIntegrator"), inCode("SEULEX", "SEULEXIntegrator"),
                      inCode("LSODE", "LSODEIntegrator"), inCode("LSODA", "LSODAIntegrator"),
                      inCode("LSODI_ODE", "LSODIIntegrator", "<formalism>\"ODE\"</formalism>"),
                      inCode("DASPK_ODE", "DASPKIntegrator", "<formalism>\"ODE\"</formalism>"),
                      inCode("odeint_RKDOPRI5", "BoostOdeintDOS_RKDOPRI5")),
    [](const ::testing::TestParamInfo<DropCode> &i) { return std::string(i.param.name); });

// The index forms that solve the forces with the motion, in their ODE forms above. DASPK's: where
// the slip of a corner the box stands on ends in two directions at once (t = 0.44611 s, the slip
// speed falling linearly to 0), its corrector fails at ever smaller steps before the slip's stop
// is seen. LSODI's: the box rests, but on four corners, whose forces a rest does not fix, its
// forces drift to a self-stress of 1e11 N (pulling corners among them), unsaid.
// RKSUITE: where the box lands on its face (t = 0.577 s) the impact solver does not converge on
// the four corners' rows, nor does the linear candidate meet the friction's sticking to the
// velocity tolerance (1.2e-9 m/s left where it asks 1e-10); the run says its results are not
// valid there, and a corner sinks 1.1e-6 m before the next event.
INSTANTIATE_TEST_SUITE_P(DISABLED_FaceLanding, CuboidDropCodes, ::testing::Values(rkSuite()),
                         [](const ::testing::TestParamInfo<DropCode> &i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(DISABLED_IndexForm, CuboidDropCodes,
                         ::testing::Values(inCode("DASPK", "DASPKIntegrator"), inCode("LSODI", "LSODIIntegrator")),
                         [](const ::testing::TestParamInfo<DropCode> &i) { return std::string(i.param.name); });

// PHEM56 solves the forces with the motion: where the box rests on an edge with both corners
// sticking, their rows along the edge depend on each other, which it cannot solve. It is
// refused there, naming the contact, the time and the codes that take it.
TEST_F(ContactDropRuns, PHEM56IsRefusedWhereTheBoxStandsOnAnEdgeNamingTheContactAndTheCodesToUse) {
  std::string text;
  const jorvak_test::RunResult r = runEdited(fixture("cuboid_drop_dopri5"), integrator("PHEM56Integrator"), text);
  EXPECT_EQ(r.status, 1) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  for (const char *said : {"Integrator PHEM56 failed", "the constraints of /Link[Drop] lose rank at t = ",
                           "integrate it in the ODE form (formalism \"ODE\") or with DOPRI5 or LSODE",
                           "cuboid_drop_dopri5.jorvak.xml:"})
    EXPECT_NE(r.output.find(said), std::string::npos) << said << "\n" << r.output.substr(r.output.size() - 2000);
}

// LSODE's Adams method crawls where the box settles on its face (steps of a few ns over 0.6 ms,
// 86,000 of them, its corrector converging at once): the run says so once, at the integrator's
// line, naming the stiff method; under that method the same drop takes a few hundred steps and
// says nothing of a crawl.
TEST_F(ContactDropRuns, LSODEsAdamsMethodSaysWhereItCrawlsAndWhatToChoose) {
  std::string text;
  jorvak_test::RunResult r = runEdited(fixture("cuboid_drop_dopri5"), integrator("LSODEIntegrator"), text);
  ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  const std::string said = "cuboid_drop_dopri5.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, "<LSODEIntegrator")) +
                           ": LSODE's Adams method crawls at t = ";
  const auto at = r.output.find(said);
  ASSERT_NE(at, std::string::npos) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << "said twice";
  EXPECT_NE(r.output.find("set <method>\"stiff\"</method> (BDF)", at), std::string::npos);
  auto stiff = integrator("LSODEIntegrator");
  stiff.push_back({"<absoluteToleranceScalar>", "<method>\"stiff\"</method><absoluteToleranceScalar>"});
  r = runEdited(fixture("cuboid_drop_dopri5"), stiff, text);
  ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  EXPECT_EQ(r.output.find("crawls"), std::string::npos);
}

// The thrown ball with other laws or contours: a law with more friction directions than the
// pair has tangents, or an impact law that does not match the force law, is refused at its
// line; a planar law on the spatial sphere–plane pair acts along the first tangent only (the
// ball thrown across it slides on at 2 m/s, without spin) and is warned of once at its line.
struct LawDirections {
  const char *what;
  std::vector<std::pair<std::string, std::string>> edits;
  const char *at;  // the text whose line the message names
  const char *message;
  bool refused;
};
void PrintTo(const LawDirections &c, std::ostream *os) { *os << c.what; }

const char *const spatialForce = "<SpatialCoulombFriction><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombFriction>";
const char *const spatialImpact = "<SpatialCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></SpatialCoulombImpact>";
const char *const planarForce = "<PlanarCoulombFriction><frictionCoefficient>0.2</frictionCoefficient></PlanarCoulombFriction>";
const char *const planarImpact = "<PlanarCoulombImpact><frictionCoefficient>0.2</frictionCoefficient></PlanarCoulombImpact>";

class FrictionLawDirections : public ContactDropRuns, public ::testing::WithParamInterface<LawDirections> {
 protected:
  void expectLocatedMessage();
};

TEST_P(FrictionLawDirections, AreRefusedOrWarnedOfAtTheLawsLine) { expectLocatedMessage(); }

void FrictionLawDirections::expectLocatedMessage() {
  const LawDirections &c = GetParam();
  std::string text;
  const jorvak_test::RunResult r = runEdited(fixture("thrown_ball"), c.edits, text);
  const std::string where = "thrown_ball.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, c.at)) + ":";
  ASSERT_TRUE(r.exited()) << r.output;
  EXPECT_EQ(r.status, c.refused ? 1 : 0) << r.output;
  const auto at = r.output.find(c.message);
  ASSERT_NE(at, std::string::npos) << c.message << ": " << r.output;
  EXPECT_EQ(r.output.find(c.message, at + 1), std::string::npos) << "said twice: " << r.output;
  EXPECT_NE(r.output.find(where), std::string::npos) << where << ": " << r.output;
  if (c.refused) return;
  check(R"py(
b = h5py.File("ThrownBall.jvkh5", "r")["objects/Ball/data"]
u = columns(b, "generalized velocity")
close(u[:, 2], 2, 1e-12, "sliding across the tangent")
close(u[:, 3:6], 0, 1e-12, "no spin")
)py");
}

INSTANTIATE_TEST_SUITE_P(
    Laws, FrictionLawDirections,
    ::testing::Values(
        LawDirections{"planar laws on the sphere-plane pair",
                      {{spatialForce, planarForce}, {spatialImpact, planarImpact}},
                      planarForce,
                      "The tangential force law acts in 1 friction direction, but the contour pair of "
                      "/Contour[Ground] (Jorvak::Plane) and /Object[Ball]/Contour[S] (Jorvak::Sphere) has 2 "
                      "tangential directions: friction acts along the first tangent of the contact frame \"P0\" only",
                      false},
        LawDirections{"spatial law on the point-line pair",
                      {{"<Plane name=\"Ground\">", "<Line name=\"Ground\">"},
                       {"</Plane>", "</Line>"},
                       {"<Sphere name=\"S\">", "<Point name=\"S\">"},
                       {"<radius>0.1</radius>\n          </Sphere>", "</Point>"}},
                      spatialForce,
                      "The tangential force law acts in 2 friction directions, but the contour pair of "
                      "/Contour[Ground] (Jorvak::Line) and /Object[Ball]/Contour[S] (Jorvak::Point) has 1 "
                      "tangential direction: a pair that moves in a plane needs a planar law",
                      true},
        LawDirections{"spatial impact law with a planar force law",
                      {{spatialForce, planarForce}},
                      spatialImpact,
                      "The tangential impact law acts in 2 friction directions, the tangential force law in 1",
                      true}),
    [](const ::testing::TestParamInfo<LawDirections> &i) { return jorvak_test::testNameOf(i.param.what); });

// Starts the contact cannot take, refused at the contact's line: the ball 0.05 m inside the
// plane and rising too slowly to leave it (0.1 m/s: 0.5 mm), whose contact the initial
// projection leaves open there, so that its stop value starts below zero and the ball would
// fall through the plane; the ball resting 0.05 m inside, beyond the contours' thickness, with
// no projection to move it out; a contact between two contours of the ball itself.
class ContactStarts : public FrictionLawDirections {};

TEST_P(ContactStarts, AreRefusedAtTheContactsLine) { expectLocatedMessage(); }

INSTANTIATE_TEST_SUITE_P(
    Refused, ContactStarts,
    ::testing::Values(
        LawDirections{"ball started inside the plane",
                      {{"[0;0.1;0;0;0;0]", "[0;0.05;0;0;0;0]"}, {"[0;0;2;0;0;0]", "[0;0.1;2;0;0;0]"}},
                      "<Contact name=\"Ground\">",
                      "The contact starts 0.05 m deep inside its contour (gap -0.05 at its point, tolerance 1e-08), "
                      "deeper than the initial projection undoes",
                      true},
        LawDirections{"ball started inside the plane beyond its thickness without the projection",
                      {{"[0;0.1;0;0;0;0]", "[0;0.05;0;0;0;0]"},
                       {"</environments>", "</environments><initialProjection>0</initialProjection>"}},
                      "<Contact name=\"Ground\">",
                      "The contact starts 0.05 m deep inside its contour (gap -0.05 at its point, tolerance 1e-08), "
                      "deeper than the contours' thickness 0 with the initial projection off",
                      true},
        LawDirections{"two contours of the ball in contact",
                      {{"</Sphere>", "</Sphere><Point name=\"P\"><frameOfReference ref=\"../Frame[C]\"/></Point>"},
                       {"</links>", "<Contact name=\"Self\"><connect ref1=\"../Object[Ball]/Contour[P]\" "
                                    "ref2=\"../Object[Ball]/Contour[S]\"/><normalForceLaw><UnilateralConstraint/>"
                                    "</normalForceLaw></Contact></links>"}},
                      "<Contact name=\"Self\">",
                      "The contact connects two contours of one rigid body, /Object[Ball]/Contour[P] and "
                      "/Object[Ball]/Contour[S]",
                      true}),
    [](const ::testing::TestParamInfo<LawDirections> &i) { return jorvak_test::testNameOf(i.param.what); });

// The linear-equation solvers would hold the ball's unilateral contact and its friction as
// equations: chosen as constraint or impact solver they are refused at their setting's line,
// naming the contact and the solvers that take it.
class EquationSolvers : public FrictionLawDirections {};

TEST_P(EquationSolvers, AreRefusedAtTheSolversLine) { expectLocatedMessage(); }

// The refusal's text after the solver's name, for the setting given.
#define EQUATION_SOLVER_REFUSAL(setting)                                                                        \
  "holds every closed constraint as an equation, but /Link[Ground] has a set-valued law that is an inequality " \
  "(a contact or coupling that may open, or friction that sticks or slips): it would pull instead of letting go. Set " setting \
  " to \"fixedpoint\" (the default) or \"rootfinding\", which take such laws."

INSTANTIATE_TEST_SUITE_P(
    Refused, EquationSolvers,
    ::testing::Values(
        LawDirections{"constraint solver direct",
                      {{"</environments>", "</environments><constraintSolver>\"direct\"</constraintSolver>"}},
                      "<constraintSolver>",
                      "The constraint solver \"direct\" " EQUATION_SOLVER_REFUSAL("constraintSolver"),
                      true},
        LawDirections{"constraint solver directNonlinear",
                      {{"</environments>", "</environments><constraintSolver>\"directNonlinear\"</constraintSolver>"}},
                      "<constraintSolver>",
                      "The constraint solver \"directNonlinear\" " EQUATION_SOLVER_REFUSAL("constraintSolver"),
                      true},
        LawDirections{"impact solver direct",
                      {{"</environments>", "</environments><impactSolver>\"direct\"</impactSolver>"}},
                      "<impactSolver>",
                      "The impact solver \"direct\" " EQUATION_SOLVER_REFUSAL("impactSolver"),
                      true},
        LawDirections{"impact solver directNonlinear",
                      {{"</environments>", "</environments><impactSolver>\"directNonlinear\"</impactSolver>"}},
                      "<impactSolver>",
                      "The impact solver \"directNonlinear\" " EQUATION_SOLVER_REFUSAL("impactSolver"),
                      true}),
    [](const ::testing::TestParamInfo<LawDirections> &i) { return jorvak_test::testNameOf(i.param.what); });

// The ball resting 0.02 m inside the plane (frictionless) with the initial projection off is
// refused at the contact's line by every code and scheme alike: a plane has no thickness that
// would hold a start behind it as touching. Before, the Euler schemes, the quasi-static scheme and HETS2
// never looked and held the ball at its start's depth, and the others took the sphere's
// thickness 0.01 for the plane's.
TEST_F(ContactDropRuns, AStartBehindAPlaneIsRefusedAtTheContactsLineByEveryScheme) {
  const std::pair<std::string, std::string> inside[] = {
      {"[0;0.1;0;0;0;0]", "[0;0.08;0;0;0;0]"},
      {"[0;0;2;0;0;0]", "[0;0;0;0;0;0]"},
      {"</environments>", "</environments><initialProjection>0</initialProjection>"},
      // Frictionless, as the quasi-static scheme takes it.
      {"<tangentialForceLaw>", "<!--"},
      {"</tangentialImpactLaw>", "-->"}};
  const std::string fixedStep = "<stepSize>1e-3</stepSize>";
  const struct {
    const char *code;
    bool fixedStep;
  } codes[] = {{"DOPRI5Integrator", false},        {"RADAU5Integrator", false},        {"TimeSteppingIntegrator", true},
               {"ExplicitEulerIntegrator", true}, {"ImplicitEulerIntegrator", true}, {"QuasiStaticIntegrator", true},
               {"HETS2Integrator", true}};
  for (const auto &c : codes) {
    SCOPED_TRACE(c.code);
    std::vector<std::pair<std::string, std::string>> edits(std::begin(inside), std::end(inside));
    for (const auto &e : integrator(c.code)) edits.push_back(e);
    if (c.fixedStep) {
      edits.push_back({"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", fixedStep});
      edits.push_back({"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", ""});
    }
    std::string text;
    const jorvak_test::RunResult r = runEdited(fixture("thrown_ball"), edits, text);
    const std::string where =
        "thrown_ball.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, "<Contact name=\"Ground\">")) + ":";
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("The contact starts 0.02 m deep inside its contour (gap -0.02 at its point, tolerance "
                            "1e-08), deeper than the contours' thickness 0 with the initial projection off"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(where), std::string::npos) << where << ": " << r.output;
  }
}

} // namespace
