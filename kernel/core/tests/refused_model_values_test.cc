// Values no model can mean, each put into a shipped example (one value changed, or one element
// added) and run by the runner program: the run ends with status 1 (never a signal) and a
// message that names the value and its range, located at the file and line of the element
// that holds it. One table per area of the kernel's readers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

struct Refused {
  const char *what;
  const char *model;                                    // the example's name without ".jorvak.xml"
  std::vector<std::pair<std::string, std::string>> edits; // each text replaced once
  std::string message;                                  // part of the output
  std::string at = "";   // the text whose line the message names; the first edit's new text by default
  bool inPropertyFile = false; // the edits and the line are those of the tyre property file
};

void PrintTo(const Refused &r, std::ostream *os) { *os << r.what; }

std::string caseName(const ::testing::TestParamInfo<Refused> &info) { return jorvak_test::testNameOf(info.param.what); }

int lineOf(const std::string &text, const std::string &part) {
  const auto at = text.find(part);
  if (at == std::string::npos) return 0;
  int line = 1;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

class RefusedValue : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Refused> {
 protected:
  RefusedValue() : ModelRunTest(RUNNER_PROGRAM) {}

  void expectRefused() const {
    const Refused &r = GetParam();
    const std::string model = std::string(r.model) + ".jorvak.xml";
    const std::string prop = "rolling_wheel.prop";
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/" + (r.inPropertyFile ? prop : model));
    for (const auto &[from, to] : r.edits) {
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    const std::string edited = r.inPropertyFile ? prop : model;
    const int line = lineOf(text, r.at.empty() ? r.edits.front().second : r.at);
    ASSERT_GT(line, 0) << r.at;
    jorvak_test::writeFile(edited, text);
    if (r.inPropertyFile)
      jorvak_test::writeFile(model, jorvak_test::readFile(RUNNER_MODEL_DIR "/" + model));
    else if (std::string(r.model) == "rolling_wheel")
      jorvak_test::writeFile(prop, jorvak_test::readFile(RUNNER_MODEL_DIR "/" + prop));
    ModelRunTest::expectRefused(model, r.message, edited + ":" + std::to_string(line) + ":");
  }
};

// A friction or contact law after the ball's normal impact law.
const std::string impactLawEnd = "</normalImpactLaw>";
std::string withLaws(const std::string &laws) { return impactLawEnd + laws; }
const std::string unilateral = "<normalForceLaw><UnilateralConstraint/></normalForceLaw>";
std::string regularizedNormal(const std::string &c, const std::string &d) {
  return "<normalForceLaw><RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
         "<stiffnessCoefficient>" + c + "</stiffnessCoefficient><dampingCoefficient>" + d +
         "</dampingCoefficient></LinearRegularizedUnilateralConstraint></forceFunction>"
         "</RegularizedUnilateralConstraint></normalForceLaw>";
}
std::string coulomb(const char *law, const char *mu) {
  return std::string("<") + law + "><frictionCoefficient>" + mu + "</frictionCoefficient></" + law + ">";
}

using LawValues = RefusedValue;
TEST_P(LawValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Laws, LawValues,
    ::testing::Values(
        Refused{"SpatialCoulombFriction negative", "bouncing_ball",
                {{impactLawEnd, withLaws("<tangentialForceLaw>" + coulomb("SpatialCoulombFriction", "-0.3") +
                                         "</tangentialForceLaw>")}},
                "frictionCoefficient must be ≥ 0, not -0.3"},
        Refused{"SpatialCoulombImpact negative", "bouncing_ball",
                {{impactLawEnd, withLaws("<tangentialForceLaw>" + coulomb("SpatialCoulombFriction", "0.3") +
                                         "</tangentialForceLaw><tangentialImpactLaw>" +
                                         coulomb("SpatialCoulombImpact", "-0.3") + "</tangentialImpactLaw>")}},
                "frictionCoefficient must be ≥ 0, not -0.3"},
        Refused{"PlanarCoulombFriction negative", "bouncing_ball",
                {{impactLawEnd, withLaws("<tangentialForceLaw>" + coulomb("PlanarCoulombFriction", "-1e-3") +
                                         "</tangentialForceLaw>")}},
                "frictionCoefficient must be ≥ 0, not -0.001"},
        Refused{"PlanarCoulombImpact negative", "bouncing_ball",
                {{impactLawEnd, withLaws("<tangentialForceLaw>" + coulomb("PlanarCoulombFriction", "0.1") +
                                         "</tangentialForceLaw><tangentialImpactLaw>" +
                                         coulomb("PlanarCoulombImpact", "-0.1") + "</tangentialImpactLaw>")}},
                "frictionCoefficient must be ≥ 0, not -0.1"},
        Refused{"Regularized Coulomb friction negative", "bouncing_ball",
                {{impactLawEnd,
                  withLaws("<tangentialForceLaw><RegularizedSpatialFriction><frictionForceFunction>" +
                           coulomb("LinearRegularizedCoulombFriction", "-0.3") +
                           "</frictionForceFunction></RegularizedSpatialFriction></tangentialForceLaw>")}},
                "frictionCoefficient must be ≥ 0, not -0.3"},
        Refused{"Friction coefficient NaN", "bouncing_ball",
                {{impactLawEnd, withLaws("<tangentialForceLaw>" + coulomb("SpatialCoulombFriction", "nan") +
                                         "</tangentialForceLaw>")}},
                "frictionCoefficient must be ≥ 0, not nan"},
        Refused{"Regularized contact stiffness negative", "bouncing_ball",
                {{unilateral, regularizedNormal("-1e5", "10")}, {"<normalImpactLaw>", "<!--"},
                 {"</normalImpactLaw>", "-->"}},
                "stiffnessCoefficient must be ≥ 0, not -100000"},
        Refused{"Regularized contact damping negative", "bouncing_ball",
                {{unilateral, regularizedNormal("1e5", "-10")}, {"<normalImpactLaw>", "<!--"},
                 {"</normalImpactLaw>", "-->"}},
                "dampingCoefficient must be ≥ 0, not -10"},
        Refused{"Restitution above 1", "bouncing_ball",
                {{"<restitutionCoefficient>0.5</restitutionCoefficient>",
                  "<restitutionCoefficient>1.5</restitutionCoefficient>"}},
                "The restitution coefficient must lie between 0 and 1, not 1.5"}),
    caseName);

// The ball's contact point made another contour: its type and its settings after the frame.
std::vector<std::pair<std::string, std::string>> ballContour(const std::string &type, const std::string &settings) {
  const std::string frame = "<frameOfReference ref=\"../Frame[C]\"/>";
  return {{frame, frame + settings}, {"<Point name=\"P\">", "<" + type + " name=\"P\">"}, {"</Point>", "</" + type + ">"}};
}

using ContourValues = RefusedValue;
TEST_P(ContourValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Contours, ContourValues,
    ::testing::Values(
        Refused{"Sphere radius negative", "bouncing_ball",
                ballContour("Sphere", "<radius>-0.15</radius>"),
                "radius must be > 0, not -0.15"},
        Refused{"Sphere radius zero", "bouncing_ball", ballContour("Sphere", "<radius>0</radius>"),
                "radius must be > 0, not 0"},
        Refused{"Circle radius negative", "bouncing_ball",
                ballContour("Circle", "<radius>-1</radius>"), "radius must be > 0, not -1"},
        Refused{"Cylinder radius zero", "bouncing_ball",
                ballContour("Cylinder", "<radius>0</radius><height>1</height>"),
                "radius must be > 0, not 0"},
        Refused{"Cylinder height negative", "bouncing_ball",
                ballContour("Cylinder", "<radius>1</radius><height>-1</height>"),
                "height must be ≥ 0, not -1"},
        Refused{"Cuboid length negative", "bouncing_ball",
                ballContour("Cuboid", "<length>[0.1;-0.2;0.1]</length>"),
                "length must be > 0, not -0.2"},
        Refused{"LineSegment length zero", "bouncing_ball",
                ballContour("LineSegment", "<length>0</length>"),
                "length must be > 0, not 0"},
        Refused{"Frustum radius negative", "bouncing_ball",
                ballContour("Frustum", "<baseRadius>1</baseRadius><topRadius>-0.5</topRadius>"
                            "<height>1</height>"),
                "topRadius must be ≥ 0, not -0.5"},
        Refused{"Disk inner radius above outer", "bouncing_ball",
                ballContour("Disk", "<outerRadius>0.1</outerRadius><width>0.01</width>"
                            "<innerRadius>0.2</innerRadius>"),
                "innerRadius (0.2) must not be greater than outerRadius (0.1)"},
        Refused{"Contour thickness negative", "bouncing_ball",
                {{"<Point name=\"P\">", "<Point name=\"P\"><thickness>-1</thickness>"}},
                "thickness must be ≥ 0, not -1"},
        Refused{"Tyre width negative", "rolling_wheel", {{"<width>0.2</width>", "<width>-0.2</width>"}},
                "width must be > 0, not -0.2"}),
    caseName);

const std::string rodInertia = "<inertiaTensor>[0.001,0,0;0,0.08333333333333333,0;0,0,0.08333333333333333]";

using BodyValues = RefusedValue;
TEST_P(BodyValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyValues,
    ::testing::Values(
        Refused{"Principal moments beyond the triangle inequality", "double_pendulum",
                {{rodInertia, "<inertiaTensor>[0.001,0,0;0,0.08333333333333333,0;0,0,0.5]"}},
                "The principal moments of the inertia tensor must satisfy the triangle inequality"},
        // Principal moments 0.3, 0.1 and 0.1 in axes turned about z.
        Refused{"Turned tensor beyond the triangle inequality", "double_pendulum",
                {{rodInertia, "<inertiaTensor>[0.2,0.1,0;0.1,0.2,0;0,0,0.1]"}},
                "The principal moments of the inertia tensor must satisfy the triangle inequality"},
        Refused{"Negative principal moment", "double_pendulum",
                {{rodInertia, "<inertiaTensor>[1,2,0;2,1,0;0,0,1]"}},
                "The inertia tensor must be positive semi-definite"}),
    caseName);

// A joint added to the double pendulum, between its first rod and the world.
std::string joint(const std::string &ref1, const std::string &directions) {
  return "<links><Joint name=\"J\"><connect ref1=\"" + ref1 + "\" ref2=\"../Object[Rod1]/Frame[C]\"/>"
         "<forceDirection>" + directions + "</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint></links>";
}
const std::string wallSpring = "<connect ref2=\"../Object[Mass]/Frame[C]\"/>";

using LinkValues = RefusedValue;
TEST_P(LinkValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Links, LinkValues,
    ::testing::Values(
        Refused{"Spring unloaded length negative", "mass_spring_damper",
                {{"<unloadedLength>1</unloadedLength>", "<unloadedLength>-1</unloadedLength>"}},
                "unloadedLength must be ≥ 0, not -1"},
        Refused{"Spring from a frame to itself", "mass_spring_damper",
                {{wallSpring, "<connect ref1=\"../Object[Mass]/Frame[C]\" ref2=\"../Object[Mass]/Frame[C]\"/>"}},
                "connects the frame /Object[Mass]/Frame[C] to itself", "<SpringDamper name=\"Spring\">"},
        Refused{"Spring from the world frame to itself", "mass_spring_damper",
                {{wallSpring, "<connect ref2=\"../Frame[I]\"/>"}}, "connects the frame /Frame[I] to itself",
                "<SpringDamper name=\"Spring\">"},
        Refused{"Joint from a frame to itself", "double_pendulum",
                {{"<links/>", joint("../Object[Rod1]/Frame[C]", "[1;0;0]")}},
                "connects the frame /Object[Rod1]/Frame[C] to itself"},
        Refused{"Joint force direction zero", "double_pendulum", {{"<links/>", joint("../Frame[I]", "[0;0;0]")}},
                "forceDirection must be a direction of finite, non-zero length, not [0; 0; 0]"},
        Refused{"Joint force direction NaN", "double_pendulum", {{"<links/>", joint("../Frame[I]", "[1;nan;0]")}},
                "forceDirection must be a direction of finite, non-zero length"},
        Refused{"Joint force directions parallel", "double_pendulum",
                {{"<links/>", joint("../Frame[I]", "[1,-2;0,0;0,0]")}},
                "forceDirection must hold two directions that are not parallel"},
        Refused{"Joint force directions in one plane", "double_pendulum",
                {{"<links/>", joint("../Frame[I]", "[1,0,1;0,1,1;0,0,0]")}},
                "forceDirection must hold three directions that do not lie in one plane"},
        Refused{"Kinetic excitation force direction zero", "pid_position_control",
                {{"<forceDirection>[1;0;0]</forceDirection>", "<forceDirection>[0;0;0]</forceDirection>"}},
                "forceDirection must be a direction of finite, non-zero length, not [0; 0; 0]"},
        Refused{"Kinetic excitation moment direction zero", "bta_beam",
                {{"<momentDirection>[1;0;0]</momentDirection>", "<momentDirection>[0;0;0]</momentDirection>"}},
                "momentDirection must be a direction of finite, non-zero length, not [0; 0; 0]"},
        Refused{"Directional spring direction zero", "mass_spring_damper",
                {{"<SpringDamper name=\"Spring\">", "<DirectionalSpringDamper name=\"Spring\">"},
                 {"</SpringDamper>", "</DirectionalSpringDamper>"},
                 {"<forceFunction>", "<forceDirection>[0;0;0]</forceDirection><forceFunction>"}},
                "forceDirection must be a direction of finite, non-zero length", "<forceDirection>[0;0;0]"},
        Refused{"Contact of a contour with itself", "bouncing_ball",
                {{"<connect ref1=\"../Contour[Ground]\" ref2=\"../Object[Ball]/Contour[P]\"/>",
                  "<connect ref1=\"../Contour[Ground]\" ref2=\"../Contour[Ground]\"/>"}},
                "connects the contour /Contour[Ground] to itself", "<Contact name=\"Impact\">"},
        Refused{"Joint constraint force direction NaN", "slider_crank",
                {{"<forceDirection>[1,0;0,1;0,0]</forceDirection>", "<forceDirection>[1,0;nan,1;0,0]</forceDirection>"}},
                "forceDirection column 1 must be a direction of finite, non-zero length"},
        Refused{"Joint constraint force directions parallel", "slider_crank",
                {{"<forceDirection>[1,0;0,1;0,0]</forceDirection>", "<forceDirection>[1,2;0,0;0,0]</forceDirection>"}},
                "forceDirection must hold two directions that are not parallel"}),
    caseName);

using TyreValues = RefusedValue;
TEST_P(TyreValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Tyres, TyreValues,
    ::testing::Values(
        Refused{"Vertical stiffness negative", "rolling_wheel",
                {{"VERTICAL_STIFFNESS       = 200000.0", "VERTICAL_STIFFNESS       = -200000.0"}},
                "[VERTICAL] entry VERTICAL_STIFFNESS must be ≥ 0, not -200000", "", true},
        Refused{"Vertical damping negative", "rolling_wheel",
                {{"VERTICAL_DAMPING         = 500", "VERTICAL_DAMPING         = -500"}},
                "[VERTICAL] entry VERTICAL_DAMPING must be ≥ 0, not -500", "", true},
        Refused{"Nominal speed zero", "rolling_wheel", {{"LONGVL                   = 16.7", "LONGVL = 0"}},
                "[MODEL] entry LONGVL must be > 0, not 0", "", true},
        Refused{"Width zero", "rolling_wheel", {{"WIDTH                    = 0.2", "WIDTH = 0"}},
                "[DIMENSION] entry WIDTH must be > 0, not 0", "", true},
        Refused{"Load range reversed", "rolling_wheel", {{"FZMAX", "FZMAX = 1 $"}},
                "[VERTICAL_FORCE_RANGE] entry FZMAX (1) must not be less than FZMIN", "", true}),
    caseName);

const std::string firstPiece = "<ConstantFunction><a0>1</a0></ConstantFunction></function><limit>1e-3</limit>";

using FunctionValues = RefusedValue;
TEST_P(FunctionValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(
    Functions, FunctionValues,
    ::testing::Values(
        Refused{"Piecewise limits not increasing", "bta_beam",
                {{"<limit>1e9</limit>", "<limit>1e-4</limit>"}}, "limit must be > 0.001, not 0.0001"},
        Refused{"Piecewise length zero", "bta_beam",
                {{"<limit>1e-3</limit>", "<limit>0</limit>"}, {"</limitedFunctions>", "</limitedFunctions><shiftAbscissa>1</shiftAbscissa>"}},
                "limit must be > 0, not 0"},
        Refused{"Bounded function bounds crossed", "bta_beam",
                {{firstPiece, "<BoundedFunction><lowerBound>5</lowerBound><upperBound>-5</upperBound>"
                              "</BoundedFunction></function><limit>1e-3</limit>"}},
                "lowerBound (5) must not be greater than upperBound (-5)"},
        // Refused at preInit, located at the function's element.
        Refused{"Periodic spline too short", "bta_beam",
                {{firstPiece, "<PiecewisePolynomFunction><x>[0;1;2]</x><y>[1;2;3]</y><interpolationMethod>"
                              "\"cSplinePeriodic\"</interpolationMethod></PiecewisePolynomFunction></function>"
                              "<limit>1e-3</limit>"}},
                "(PiecewisePolynomFunction::calculateSplinePeriodic): number of datapoints does not match"},
        Refused{"Periodic spline not periodic", "bta_beam",
                {{firstPiece, "<PiecewisePolynomFunction><x>[0;1;2;3]</x><y>[1;2;3;4]</y><interpolationMethod>"
                              "\"cSplinePeriodic\"</interpolationMethod></PiecewisePolynomFunction></function>"
                              "<limit>1e-3</limit>"}},
                "(PiecewisePolynomFunction::calculateSplinePeriodic): f(0)="},
        Refused{"Spline abscissae not increasing", "bta_beam",
                {{firstPiece, "<PiecewisePolynomFunction><x>[0;2;1]</x><y>[1;2;3]</y><interpolationMethod>"
                              "\"cSplineNatural\"</interpolationMethod></PiecewisePolynomFunction></function>"
                              "<limit>1e-3</limit>"}},
                "Values of x must be strictly monotonic increasing!"},
        Refused{"Tabular abscissae not increasing", "bta_beam",
                {{firstPiece, "<TabularFunction><x>[0;2;1]</x><y>[1;2;3]</y></TabularFunction></function>"
                              "<limit>1e-3</limit>"}},
                "Values of x must be strictly monotonic increasing!"}),
    caseName);

// Admissible edge cases run: a thin disk and a thin rod meet the triangle inequality with
// equality, here with moments written to six digits.
class AdmissibleEdges : public jorvak_test::ModelRunTest {
 protected:
  AdmissibleEdges() : ModelRunTest(RUNNER_PROGRAM) {}
  void runWith(const std::string &from, const std::string &to) {
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/double_pendulum.jorvak.xml");
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), to);
    jorvak_test::writeFile("double_pendulum.jorvak.xml", text);
    const jorvak_test::RunResult r = runRunner("double_pendulum.jorvak.xml");
    EXPECT_EQ(r.status, 0) << to << "\n" << r.output;
  }
};

TEST_F(AdmissibleEdges, ThinDiskAndRodRun) {
  runWith(rodInertia, "<inertiaTensor>[0.0833333,0,0;0,0.0833333,0;0,0,0.166667]");
  runWith(rodInertia, "<inertiaTensor>[0,0,0;0,0.0833333,0;0,0,0.0833333]");
}

// A plot feature the element does not offer: the run goes on, and a warning at the feature's
// line says it is ignored; the other observer keeps its data. Elements whose parts write the
// data (contacts, the system) give no such warning: the shipped examples run without it.
TEST_F(AdmissibleEdges, PlotFeatureNotOfferedIsIgnoredWithAWarning) {
  struct Case {
    const char *model, *from, *to, *warning;
  };
  const Case cases[] = {
      {"double_pendulum", "<plotFeature value=\"jv:energy\">1</plotFeature>",
       "<plotFeature value=\"jv:deflection\">1</plotFeature>",
       ": plotFeature jv:deflection is ignored: Jorvak::RigidBodyObserver writes no data for it"},
      {"mass_spring_damper", "<plotFeature value=\"jv:deflection\">1</plotFeature>",
       "<plotFeature value=\"jv:energy\">1</plotFeature>",
       ": plotFeature jv:energy is ignored: Jorvak::SpringDamper writes no data for it"},
  };
  for (const Case &c : cases) {
    const std::string file = std::string(c.model) + ".jorvak.xml";
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/" + file);
    const std::string from = c.from;
    ASSERT_NE(text.find(from), std::string::npos) << from;
    text.replace(text.find(from), from.size(), c.to);
    jorvak_test::writeFile(file, text);
    const jorvak_test::RunResult r = runRunner(file);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string warning = file + ":" + std::to_string(lineOf(text, c.to)) + c.warning;
    EXPECT_NE(r.output.find(warning), std::string::npos) << warning << "\n" << r.output;
  }
  check(R"py(
f = h5py.File("DoublePendulum.jvkh5", "r")
assert "data" in f["observers/Energy2"], list(f["observers/Energy2"])
)py");
  const jorvak_test::RunResult shipped = runRunner(RUNNER_MODEL_DIR "/bouncing_ball.jorvak.xml");
  ASSERT_EQ(shipped.status, 0) << shipped.output;
  EXPECT_EQ(shipped.output.find("is ignored"), std::string::npos) << shipped.output;
}

} // namespace
