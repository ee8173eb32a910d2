// A ball (a point on a body moving along y) resting on the planar NURBS contour of a clamped
// floating-frame cantilever of one mode, run by the runner program under every code and read
// back with h5py against the static closed form.
//
// The beam: length 1, mass 1 along x, five nodes, the mode the tip-load shape
// phi(x) = (3 x^2 - x^3) / 2 in y, modal mass 0.2357, stiffness k = 100 N/m, damping 12 N s/m
// (near critical), its own weight on the mode g S with S = 0.375. The ball of 0.1 kg starts at
// rest on the undeformed beam at x = a and settles where k q = -g (m phi(a) + S): q = -0.0451309,
// the ball at phi(a) q = -0.0383838 m for a = 0.9; q = phi(1) q = -0.0465975 at the tip (a = 1),
// where the beam slopes down to its end and the foot of the ball's point passes the end by the
// slope times the gap. The contour runs from the tip to the root (its normal up) and is followed
// through its acceleration terms, which need the derivative of its normal.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

struct Code {
  const char *name;
  const char *settings;
};
void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

const char *const eventDriven = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                                "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";
const Code codes[] = {
    {"DOPRI5Integrator", eventDriven},
    {"RADAU5Integrator", eventDriven},
    {"LSODEIntegrator", eventDriven},
    {"TimeSteppingIntegrator", "<stepSize>1e-4</stepSize><toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>"},
};

double phi(double x) { return (3 * x * x - x * x * x) / 2; }

std::string cantilever(double a, const Code &code) {
  std::string nodes, shapes;
  for (double x : {1.0, 0.75, 0.5, 0.25, 0.0}) {
    nodes += "<flex:ele>[" + number(x) + ";0;0]</flex:ele>";
    shapes += "<flex:ele>[0;" + number(phi(x)) + ";0]</flex:ele>";
  }
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>"
         "<DynamicSystemSolver name=\"Cantilever\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" +
         Plexary::jorvakURI + "\" xmlns:flex=\"" + Plexary::jorvakFlexibleBodyURI + "\">"
         "<frames><FixedRelativeFrame name=\"A\"><relativePosition>[" + number(a) +
         ";0;0]</relativePosition></FixedRelativeFrame></frames><contours/><groups/><objects>"
         "<flex:FlexibleFfrBody name=\"Beam\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<flex:frames/><flex:contours><flex:FlexiblePlanarFfrNurbsContour name=\"Top\">"
         "<flex:interpolation>true</flex:interpolation><flex:nodeNumbers>[1;2;3;4;5]</flex:nodeNumbers>"
         "<flex:open>true</flex:open></flex:FlexiblePlanarFfrNurbsContour></flex:contours>"
         "<flex:mass>1</flex:mass><flex:positionIntegral>[0.5;0;0]</flex:positionIntegral>"
         "<flex:positionPositionIntegral>[0.33333333333333331,0,0;0,0,0;0,0,0]</flex:positionPositionIntegral>"
         "<flex:shapeFunctionIntegral>[0;0.375;0]</flex:shapeFunctionIntegral>"
         "<flex:positionShapeFunctionIntegral>[0;0.275;0;0;0;0;0;0;0]</flex:positionShapeFunctionIntegral>"
         "<flex:shapeFunctionShapeFunctionIntegral>[0;0;0;0;0.23571428571428571;0;0;0;0]"
         "</flex:shapeFunctionShapeFunctionIntegral><flex:stiffnessMatrix>[100]</flex:stiffnessMatrix>"
         "<flex:dampingMatrix>[12]</flex:dampingMatrix><flex:nodalRelativePositionArray>" + nodes +
         "</flex:nodalRelativePositionArray><flex:nodalShapeMatrixOfTranslationArray>" + shapes +
         "</flex:nodalShapeMatrixOfTranslationArray></flex:FlexibleFfrBody>"
         "<RigidBody name=\"Ball\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><frameOfReference ref=\"../Frame[A]\"/>"
         "<contours><Point name=\"P\"><frameOfReference ref=\"../Frame[C]\"/></Point></contours><mass>0.1</mass>"
         "<inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
         "<stateDependentTranslation><TranslationAlongYAxis/></stateDependentTranslation></RigidBody></objects>"
         "<links><Contact name=\"Rest\"><connect ref1=\"../Object[Ball]/Contour[P]\" ref2=\"../Object[Beam]/Contour[Top]\"/>"
         "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
         "<restitutionCoefficient>0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
         "<initialGuess>[" + number(1 - a) + "]</initialGuess></Contact></links><constraints/><observers/>"
         "<environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity>"
         "</JorvakEnvironment></environments></DynamicSystemSolver><" + code.name + " xmlns=\"" + Plexary::jorvakURI +
         "\"><startTime>0</startTime><endTime>2</endTime><plotStepSize>1e-3</plotStepSize>" + code.settings + "</" +
         code.name + "></JorvakProject>\n";
}

// Where the ball rests: inside the contour, and at its ends: the tip, where the foot of the
// ball's point on the deflected beam lies past the end whenever the ball is below it, and the
// clamped root, where the beam stays level (q = -g S / k = -0.0367875, the ball at 0).
struct Place {
  const char *name;
  double a;
};
void PrintTo(const Place &p, std::ostream *os) { *os << p.name; }
const Place places[] = {{"AtNineTenths", 0.9}, {"AtTheTip", 1.0}, {"AtTheRoot", 0.0}};

class CantileverContactRuns : public jorvak_test::ModelRunTest,
                              public ::testing::WithParamInterface<std::tuple<Place, Code>> {
 protected:
  CantileverContactRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(CantileverContactRuns, ABallSettlesAtTheStaticDeflection) {
  const double a = std::get<0>(GetParam()).a;
  jorvak_test::writeFile("cantilever.jorvak.xml", cantilever(a, std::get<1>(GetParam())));
  const jorvak_test::RunResult r = runRunner("cantilever.jorvak.xml");
  ASSERT_EQ(r.status, 0) << r.output;
  check("a = " + number(a) + R"py(
g, m, k, S = 9.81, 0.1, 100.0, 0.375
phi = (3 * a**2 - a**3) / 2
q = -g * (m * phi + S) / k
expected = {0.9: [-0.0451309, -0.0383838], 1.0: [-0.0465975, -0.0465975], 0.0: [-0.0367875, 0]}[a]
close([q, phi * q], expected, 1e-7, "closed form")
f = h5py.File("Cantilever.jvkh5", "r")
b, e = f["objects/Ball/data"], f["objects/Beam/data"]
t, y, qe = col(b, "time"), col(b, "generalized position (0)"), col(e, "generalized position (0)")
assert t[-1] > 2 - 1e-9, ("the run ended early", t[-1])
settled = t > 1.8
close(qe[settled], q, 1e-6, "modal coordinate")
close(y[settled], phi * q, 1e-6, "the ball on the deflected beam")
)py");
}

INSTANTIATE_TEST_SUITE_P(PlacesAndCodes, CantileverContactRuns,
                         ::testing::Combine(::testing::ValuesIn(places), ::testing::ValuesIn(codes)),
                         [](const ::testing::TestParamInfo<std::tuple<Place, Code>> &i) {
                           return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

// A pair neither the kernel's nor the module's table serves (a circle on the beam: the circle
// pairs do not follow the turning of the beam's normal as it bends) is refused naming what each
// table offers, the module's pairs included.
TEST_F(CantileverContactRuns, APairNoTableServesNamesThePairsOffered) {
  for (const char *other : {"<Circle name=\"P\"><frameOfReference ref=\"../Frame[C]\"/><radius>0.01</radius></Circle>",
                            "<Line name=\"P\"><frameOfReference ref=\"../Frame[C]\"/></Line>"}) {
    SCOPED_TRACE(other);
    std::string text = cantilever(0.9, codes[0]);
    const std::string point = "<Point name=\"P\"><frameOfReference ref=\"../Frame[C]\"/></Point>";
    text.replace(text.find(point), point.size(), other);
    jorvak_test::writeFile("cantilever.jorvak.xml", text);
    expectLocatedFailure("cantilever.jorvak.xml", "; for a FlexiblePlanarFfrNurbsContour with Point.", "Link[Rest]");
  }
}

} // namespace
