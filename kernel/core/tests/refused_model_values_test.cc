// Values no model can mean, each put into a shipped example (one value changed, or one element
// added) and run by the runner program: the run ends with status 1 (never a signal) and a
// message that names the value and its range, located at the file and line of the element
// that holds it. One table per area of the kernel's readers.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

// One row of a table. It is an aggregate whose last two members have defaults, so a row usually
// stops after message. A row that sets inPropertyFile has to write at as well, because members are
// given in order: the tyre rows pass "" there to keep the default line.
struct Refused {
  // Serves both as the printed parameter and, through caseName, as the test's name. Two rows of
  // one suite therefore need texts that give different names, since gtest does not accept a
  // duplicate.
  std::string what;
  std::string model;                                    // the example's name without ".jorvak.xml"
  // Applied in order, each to the first occurrence in the text that the edits before it have left.
  // A later edit can thus match text that an earlier one put in, and the order of the pairs
  // matters.
  std::vector<std::pair<std::string, std::string>> edits; // each text replaced once
  std::string message;                                  // part of the output
  // Looked up in the edited text, after the last edit. It is needed where the reader reports
  // another element than the one edited: a spring whose connect element is changed is reported at
  // the line of its SpringDamper element.
  std::string at = "";   // the text whose line the message names; the first edit's new text by default
  bool inPropertyFile = false; // the edits and the line are those of the tyre property file
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Refused.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const Refused &r, std::ostream *os) { *os << r.what; }

// The name generator that the suites below pass as their last argument. gtest allows only letters,
// digits and underscores in a test name, while the rows are described in words with spaces, such
// as "Tyre width NaN".
std::string caseName(const ::testing::TestParamInfo<Refused> &info) { return jorvak_test::testNameOf(info.param.what); }

using jorvak_test::lineOf;

// The fixture behind the refusal suites: a row comes in as the test's parameter, and expectRefused
// does the whole test with it, from the edited copy of the example to the check of the run.
class RefusedValue : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Refused> {
 protected:
  RefusedValue() : ModelRunTest(RUNNER_PROGRAM) {}

  // Reads the example, applies the row's edits, works out the line to expect, writes the edited
  // copy and runs it. The ASSERT macros return from this function only; that is enough to end the
  // test, because the TEST_P bodies consist of this one call. It hides the base class's function
  // of the same name.
  void expectRefused() const {
    const Refused &r = GetParam();
    const std::string model = r.model + ".jorvak.xml";
    const std::string prop = "rolling_wheel.prop";
    // RUNNER_MODEL_DIR has to be a string literal, as it is joined with "/" at compile time. The
    // parentheses keep the choice of the file name together; without them the + would bind before
    // the ?: operator.
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/" + (r.inPropertyFile ? prop : model));
    for (const auto &[from, to] : r.edits) {
      const auto at = text.find(from);
      // Fails with the missing text when an example no longer holds what a row wants to replace.
      // Without this stop, replace would throw std::out_of_range for the position npos, and the
      // failure would not say which text was meant.
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    const std::string edited = r.inPropertyFile ? prop : model;
    // The line is taken from the edited text because an edit can move lines. Replacing the
    // three-line Plane element of bouncing_ball by a one-line Cylinder moves everything below it,
    // the Contact included, up by two lines. With at empty, the line is that of the first edit's
    // new text, so that edit should be the one that brings in the refused value.
    const int line = lineOf(text, r.at.empty() ? r.edits.front().second : r.at);
    // Stops when the text was not found in the edited file, for instance because a later edit
    // changed the first edit's new text. Otherwise a meaningless line number would be looked for
    // in the output.
    ASSERT_GT(line, 0) << r.at;
    // Written under its bare name, so it lands in the working directory and the shipped example
    // stays as it is.
    jorvak_test::writeFile(edited, text);
    // The wheel model and its tyre property file are needed together, whichever of the two was
    // edited, so the other one is copied unchanged. The other examples used here consist of the
    // model file alone.
    if (r.inPropertyFile)
      jorvak_test::writeFile(model, jorvak_test::readFile(RUNNER_MODEL_DIR "/" + model));
    else if (r.model == "rolling_wheel")
      jorvak_test::writeFile(prop, jorvak_test::readFile(RUNNER_MODEL_DIR "/" + prop));
    ModelRunTest::expectRefused(model, r.message, edited + ":" + std::to_string(line) + ":");
  }
};

// The rows of the values that a setter called from Python takes too: the Python binding's
// test sets each of them and expects the same message ("what | example | text replaced | by |
// message | setter | value" per line, '#' a comment).
// The parts of a field joined by " && " (several edits in one row).
std::vector<std::string> joined(const std::string &field) {
  // Returns at least one part: a field without a separator comes back whole, and an empty field
  // gives one empty string. So a row with a single edit takes the same path as one with several.
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    // For "a && b" the separator is found at 1, "a" is stored and the search goes on at 1 + 4 = 5,
    // where "b" starts. No further separator is found then, so substr takes the rest and the loop
    // ends.
    const std::size_t at = field.find(" && ", from);
    parts.push_back(field.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 4;
  }
}

// Turns the shared settings file into rows. gtest calls it while it registers the parameterised
// tests, so an exception thrown for a malformed line comes before any test has run, and a broken
// table cannot pass as a shorter one.
std::vector<Refused> settableRows() {
  std::vector<Refused> rows;
  std::istringstream lines(jorvak_test::readFile(REFUSED_SETTINGS_FILE));
  for (std::string line; std::getline(lines, line);) {
    // The test for an empty line comes first, so that line[0] is read only where there is a
    // character. A '#' counts as a comment only in the first column; after a blank the line would
    // be split into fields like any other.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> field;
    for (std::size_t from = 0;;) {
      // Bar and blanks together are the separator, so a '|' without blanks around it stays part of
      // its field. An empty field in the middle is written as two blanks between the bars, and an
      // empty last field needs the blank after its bar, or the line comes out one field short.
      const std::size_t bar = line.find(" | ", from);
      field.push_back(line.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 3;
    }
    // The fields 0 to 4 make up the row. The last two, setter and value, are for the Python
    // binding's test and are not read here, but they are counted, so that a line lacking them is
    // noticed by this test too.
    if (field.size() != 7) throw std::runtime_error("not 7 fields: " + line);
    const std::vector<std::string> from = joined(field[2]), to = joined(field[3]);
    // Both fields are split at " && " and paired by position. With fewer replacements than texts,
    // the loop below would read past the end of to.
    if (from.size() != to.size()) throw std::runtime_error("not as many replacements as texts: " + line);
    // The members at and inPropertyFile keep their defaults, so a row of this file is always an
    // edit of the model and is expected at the line of its first replacement. A value reported at
    // another element cannot be written in this table.
    Refused row{field[0], field[1], {}, field[4]};
    for (std::size_t i = 0; i < from.size(); ++i) row.edits.emplace_back(from[i], to[i]);
    rows.push_back(row);
  }
  return rows;
}

using SettableValues = RefusedValue;
// SettableValues and the aliases like it further down name one and the same class, but gtest keys
// a parameterised suite by the name written here. Each alias therefore gets a suite and a table of
// its own; with RefusedValue written each time, the generated test classes would have the same
// name and clash.
TEST_P(SettableValues, AreRefusedAtTheirLine) { expectRefused(); }
INSTANTIATE_TEST_SUITE_P(Settable, SettableValues, ::testing::ValuesIn(settableRows()), caseName);

// A friction or contact law after the ball's normal impact law.
const std::string impactLawEnd = "</normalImpactLaw>";
// The new text starts with the closing tag it replaces, so the laws follow the impact law as its
// siblings. They are put on the same line, which is why the line of the first edit's new text is
// also the line of the refused coefficient.
std::string withLaws(const std::string &laws) { return impactLawEnd + laws; }
const std::string unilateral = "<normalForceLaw><UnilateralConstraint/></normalForceLaw>";
// The numbers are passed as text, so that a row decides how they are written in the model. The
// message shows the number that was read: "-1e5" comes back as -100000.
std::string regularizedNormal(const std::string &c, const std::string &d) {
  return "<normalForceLaw><RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
         "<stiffnessCoefficient>" + c + "</stiffnessCoefficient><dampingCoefficient>" + d +
         "</dampingCoefficient></LinearRegularizedUnilateralConstraint></forceFunction>"
         "</RegularizedUnilateralConstraint></normalForceLaw>";
}
// The element name is a parameter because the spatial, planar and regularized laws, for friction
// and for impact, hold the coefficient in the same child element. The first literal is made a
// std::string, as two character pointers cannot be added.
std::string coulomb(const char *law, const char *mu) {
  return std::string("<") + law + "><frictionCoefficient>" + mu + "</frictionCoefficient></" + law + ">";
}

using LawValues = RefusedValue;
// The impact rows put a valid friction law of 0.3 or 0.1 in front of the refused impact law, so
// the negative number in the message can only come from the impact law. The restitution row needs
// no added law, it changes the 0.5 that the example has to 1.5.
TEST_P(LawValues, AreRefusedAtTheirLine) { expectRefused(); }
// In the two regularized rows the first edit exchanges the contact's force law, and the next two
// turn the impact law's tags into "<!--" and "-->", which leaves that law inside an XML comment.
// NaN gets the same "must be ≥ 0" message as a negative number: a comparison with NaN is false, so
// a check written as "≥ 0 or refuse" catches both.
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
                "restitutionCoefficient must lie in [0, 1], not 1.5"}),
    caseName);

// The ball's contact point made another contour: its type and its settings after the frame.
std::vector<std::pair<std::string, std::string>> ballContour(const std::string &type, const std::string &settings) {
  // The edit that adds the settings comes first, since its new text gives the expected line.
  // Opening and closing tag are separate edits, and both are needed to keep the XML well-formed.
  // With empty settings, as in the row of two planes, the first edit leaves the text unchanged,
  // and that row names its line itself.
  const std::string frame = "<frameOfReference ref=\"../Frame[C]\"/>";
  return {{frame, frame + settings}, {"<Point name=\"P\">", "<" + type + " name=\"P\">"}, {"</Point>", "</" + type + ">"}};
}

using ContourValues = RefusedValue;
// The thickness row does not use ballContour: it keeps the Point and writes its element directly
// after the opening tag. The tyre's width is an element of the model and not an entry of the
// property file, so that row leaves inPropertyFile unset and the property file is copied as
// shipped.
TEST_P(ContourValues, AreRefusedAtTheirLine) { expectRefused(); }
// The bounds differ in whether zero is allowed. A radius or a length has to be above 0, so rows
// with exactly 0 are refused as well, while height, topRadius and thickness may be 0 and are tried
// with negative numbers. For a vector the message shows the offending entry, -0.2 of
// [0.1;-0.2;0.1]. The disk breaks a relation between two values that are each fine, 0.2 inside
// 0.1, so its message names both.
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
        Refused{"Tyre width NaN", "rolling_wheel", {{"<width>0.2</width>", "<width>nan</width>"}},
                "width must be finite, not nan"}),
    caseName);

// Has to match the example character for character. The closing tag is left out here, so the
// replacements leave it out too and the example's own one closes the element.
const std::string rodInertia = "<inertiaTensor>[0.001,0,0;0,0.08333333333333333,0;0,0,0.08333333333333333]";

using BodyValues = RefusedValue;
// The second and third row would pass a check of the diagonal alone. In
// [0.2,0.1,0;0.1,0.2,0;0,0,0.1] the diagonal meets the inequality, 0.2 + 0.1 ≥ 0.2, but the
// principal moments give 0.1 + 0.1 < 0.3. In [1,2,0;2,1,0;0,0,1] each diagonal entry is 1, yet the
// principal moments are 3, 1 and -1. The reader has to work with eigenvalues.
TEST_P(BodyValues, AreRefusedAtTheirLine) { expectRefused(); }
// The first row's tensor is diagonal, so its moments can be read off: 0.001 + 0.0833 is far below
// 0.5. It is positive definite all the same, which keeps it apart from the last row, where the
// message is about the sign of a moment.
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

// Gravity that is not finite, refused where it is given: a row of the settable values' table.

// The system solver's own settings, given after the ball's environment: iteration counts of 0
// or more, tolerances above 0 and finite, the position correction value above 0, the velocity
// one 0 or more.
std::vector<std::pair<std::string, std::string>> solverSetting(const std::string &name, const std::string &value) {
  // The name serves as the element's name in both tags, so a misspelt one would give an unknown
  // element and not the range message a row expects. The setting stands on the line of the closing
  // environments tag, which begins the new text and so gives the expected line.
  return {{"</environments>", "</environments><" + name + ">" + value + "</" + name + ">"}};
}

using SolverValues = RefusedValue;
// The link row checks a name instead of a number. Its contact is put in front of the closing links
// tag and is a second one named "Impact"; the new text begins with that contact, so the expected
// line is the second contact's and not the first one's.
TEST_P(SolverValues, AreRefusedAtTheirLine) { expectRefused(); }
// Two kinds of message are expected for numbers that are not finite. NaN fails the range itself,
// so it is reported as "must be > 0, not nan" or "must be ≥ 0, not nan". Infinity is above 0 and
// meets the range, so it is refused with "must be finite" instead. Zero is tried where the bound
// is strict; the iteration counts allow it and are tried with negative numbers.
INSTANTIATE_TEST_SUITE_P(
    Solver, SolverValues,
    ::testing::Values(
        // The ball fell through the ground.
        Refused{"Position correction negative", "bouncing_ball",
                solverSetting("generalizedRelativePositionCorrectionValue", "-1e-3"),
                "generalizedRelativePositionCorrectionValue must be > 0, not -0.001"},
        // The ball's gap stood at 0 after its first bounce, on neither side: it fell through.
        Refused{"Position correction zero", "bouncing_ball",
                solverSetting("generalizedRelativePositionCorrectionValue", "0"),
                "generalizedRelativePositionCorrectionValue must be > 0, not 0: a contact that lets go of its contour "
                "is lifted off it by this gap, so that its gap starts above zero"},
        Refused{"Velocity correction NaN", "bouncing_ball",
                solverSetting("generalizedRelativeVelocityCorrectionValue", "nan"),
                "generalizedRelativeVelocityCorrectionValue must be ≥ 0, not nan"},
        Refused{"Projection tolerance negative", "bouncing_ball", solverSetting("projectionTolerance", "-1e-15"),
                "projectionTolerance must be > 0, not -1e-15"},
        Refused{"Local solver tolerance NaN", "bouncing_ball", solverSetting("localSolverTolerance", "nan"),
                "localSolverTolerance must be > 0, not nan"},
        Refused{"Newton tolerance zero", "bouncing_ball", solverSetting("dynamicSystemSolverTolerance", "0"),
                "dynamicSystemSolverTolerance must be > 0, not 0"},
        Refused{"Force tolerance infinite", "bouncing_ball", solverSetting("generalizedForceTolerance", "inf"),
                "generalizedForceTolerance must be finite, not inf"},
        Refused{"Position tolerance zero", "bouncing_ball",
                solverSetting("generalizedRelativePositionTolerance", "0"),
                "generalizedRelativePositionTolerance must be > 0, not 0"},
        // Was refused far away, at a joint.
        Refused{"Iterations negative", "bouncing_ball", solverSetting("maximumNumberOfIterations", "-5"),
                "maximumNumberOfIterations must be ≥ 0, not -5"},
        Refused{"High iterations negative", "bouncing_ball", solverSetting("highNumberOfIterations", "-1"),
                "highNumberOfIterations must be ≥ 0, not -1"},
        // A second link of a name: at the second, not at the system.
        Refused{"Two links of one name", "bouncing_ball",
                {{"</links>", "<Contact name=\"Impact\"><connect ref1=\"../Contour[Ground]\" "
                              "ref2=\"../Object[Ball]/Contour[P]\"/><normalForceLaw><UnilateralConstraint/>"
                              "</normalForceLaw></Contact></links>"}},
                "DynamicSystem can only comprise one Link by the name \"Impact\"!"}),
    caseName);

// A joint added to the double pendulum, between its first rod and the world.
std::string joint(const std::string &ref1, const std::string &directions) {
  // Each column of directions is one force direction, and rows are separated by semicolons. The
  // second frame is fixed to the first rod's C, so a joint from a frame to itself is made by
  // passing that same frame as ref1. The whole joint is written on one line, and a refusal at any
  // of its elements has the line of the new text.
  return "<links><Joint name=\"J\"><connect ref1=\"" + ref1 + "\" ref2=\"../Object[Rod1]/Frame[C]\"/>"
         "<forceDirection>" + directions + "</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint></links>";
}
// Only ref2 is given, and the spring's other end is then the world frame. One row below depends on
// this: with "../Frame[I]" as ref2 and still no ref1, the spring is refused because it connects
// /Frame[I] to itself.
const std::string wallSpring = "<connect ref2=\"../Object[Mass]/Frame[C]\"/>";

using LinkValues = RefusedValue;
// Many rows here name their line. The edit changes a connect element, the ground or the ball's
// contour, while the refusal is located at the link that joins them, such as the Contact "Impact".
// The rows without such a text have the refused direction or the whole joint in the first edit's
// new text.
TEST_P(LinkValues, AreRefusedAtTheirLine) { expectRefused(); }
// The direction matrices are read by columns. [1,-2;0,0;0,0] holds (1,0,0) and (-2,0,0), which are
// parallel though opposite and of different length. [1,0,1;0,1,1;0,0,0] holds (1,0,0), (0,1,0) and
// their sum (1,1,0): no two are parallel, but the three lie in one plane. In [1,0;nan,1;0,0] the
// NaN is the second entry of the first column, hence "column 1" in the message.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkValues,
    ::testing::Values(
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
        Refused{"Friction of a body with itself", "mass_spring_damper",
                {{"<links>", "<links><GeneralizedFriction name=\"F\"><connect ref1=\"../Object[Mass]\" "
                             "ref2=\"../Object[Mass]\"/><generalizedFrictionForceLaw><RegularizedPlanarFriction>"
                             "<frictionForceFunction><LinearRegularizedCoulombFriction><frictionCoefficient>0.3"
                             "</frictionCoefficient></LinearRegularizedCoulombFriction></frictionForceFunction>"
                             "</RegularizedPlanarFriction></generalizedFrictionForceLaw>"
                             "<generalizedNormalForceFunction><ConstantFunction><a0>1</a0></ConstantFunction>"
                             "</generalizedNormalForceFunction></GeneralizedFriction>"}},
                "connects the body /Object[Mass] to itself: ref1 and ref2 must name two different bodies.",
                "<GeneralizedFriction name=\"F\">"},
        // The ball as a cylinder dropped onto a cylinder, a pair only the general search takes on.
        Refused{"Contact pair the kinematics cannot handle", "bouncing_ball",
                {{"<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>",
                  "<Cylinder name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>0.2</radius>"
                  "<height>1</height></Cylinder>"},
                 {"<frameOfReference ref=\"../Frame[C]\"/>",
                  "<frameOfReference ref=\"../Frame[C]\"/><radius>0.15</radius><height>1</height>"},
                 {"<Point name=\"P\">", "<Cylinder name=\"P\">"},
                 {"</Point>", "</Cylinder>"}},
                "The contact kinematics of the contour pair /Contour[Ground] (Jorvak::Cylinder) and "
                "/Object[Ball]/Contour[P] (Jorvak::Cylinder) cannot handle the contours' configuration at t = 0: "
                "(ContactKinematicsSpatialContourSpatialContour:updateg): contact search failed! The Newton iteration "
                "stopped: Exception in slvLU: dgesv exited with info=4",
                "<Contact name=\"Impact\">"},
        // The ball as a point dropped onto a cuboid: no pair kinematics serves it, and a point
        // has no surface for the general search.
        Refused{"Contact of a point with a cuboid", "bouncing_ball",
                {{"<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>",
                  "<Cuboid name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><length>[1;1;1]</length></Cuboid>"}},
                "There is no contact kinematics for the contours /Contour[Ground] (Jorvak::Cuboid) and "
                "/Object[Ball]/Contour[P] (Jorvak::Point), and the general search cannot take them: a Cuboid is paired "
                "element by element. Contacts are offered for a Cuboid with Plane, Frustum, Room and Cuboid; for a Point with Room, Plate, Frustum, Line, Circle, "
                "Plane, Sphere, PlaneWithFrustum, LineSegment, Cylinder, PolynomialFrustum, ContourInterpolation, "
                "PlanarContour, PlanarNurbsContour, SpatialContour and SpatialNurbsContour.",
                "<Contact name=\"Impact\">"},
        // The ground as a spatial contour of a kinematic translation, which maps generalized
        // positions, not the two contour parameters.
        Refused{"Spatial contour of a linear translation", "bouncing_ball",
                {{"<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>",
                  "<SpatialContour name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><etaNodes>[-1;1]</etaNodes>"
                  "<xiNodes>[-1;1]</xiNodes><contourFunction><LinearTranslation><translationVectors>[0,0;1,0;0,1]"
                  "</translationVectors></LinearTranslation></contourFunction></SpatialContour>"}},
                "contourFunction must be a function of the two contour parameters (eta, xi) giving a point (Vec3 of a "
                "Vec2); a LinearTranslation is none."},
        // The ball as a cylinder inside a hollow one: the general search knows no inside.
        Refused{"Contact inside a hollow cylinder by the general search", "bouncing_ball",
                {{"<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>",
                  "<Cylinder name=\"Ground\"><frameOfReference ref=\"../Frame[F]\"/><radius>2</radius>"
                  "<height>1</height><solid>0</solid></Cylinder>"},
                 {"<frameOfReference ref=\"../Frame[C]\"/>",
                  "<frameOfReference ref=\"../Frame[C]\"/><radius>0.15</radius><height>1</height>"},
                 {"<Point name=\"P\">", "<Cylinder name=\"P\">"},
                 {"</Point>", "</Cylinder>"}},
                "There is no contact kinematics for the contours /Contour[Ground] (Jorvak::Cylinder) and "
                "/Object[Ball]/Contour[P] (Jorvak::Cylinder), and the general search cannot take them: it would take "
                "the hollow Cylinder (solid 0) for a solid one. Contacts are offered for a Cylinder with Point and Sphere; for a Cylinder with Point and Sphere.",
                "<Contact name=\"Impact\">"},
        // The ball as a ring (a hollow circle) on the plane: the circle-plane kinematics touch a
        // circle from outside only.
        Refused{"Hollow circle on a plane", "bouncing_ball",
                {{"<frameOfReference ref=\"../Frame[C]\"/>",
                  "<frameOfReference ref=\"../Frame[C]\"/><radius>0.1</radius><solid>0</solid>"},
                 {"<Point name=\"P\">", "<Circle name=\"P\">"},
                 {"</Point>", "</Circle>"}},
                "The contact cannot take the contours /Contour[Ground] (Jorvak::Plane) and /Object[Ball]/Contour[P] "
                "(Jorvak::Circle): the kinematics of a Circle with a Plane touch the circle from outside only, and a "
                "hollow circle (solid 0) is touched from inside. Make the circle solid, or pair the hollow circle with "
                "a Point, a Circle or a Frustum.",
                "<Contact name=\"Impact\">"},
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
// These rows edit the property file: the last argument is true, and the "" before it keeps the
// default line, that of the changed entry. The texts to replace include the blanks that align the
// file's columns, so they stop matching when the file is aligned differently.
TEST_P(TyreValues, AreRefusedAtTheirLine) { expectRefused(); }
// The load range row replaces just the key. "FZMAX" becomes "FZMAX = 1 $", and the old equals sign
// and number are left behind the '$', where they are not read as the value. FZMIN keeps its 100,
// which is now greater than 1, and the message names both entries.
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
                "[VERTICAL_FORCE_RANGE] entry FZMIN (100) must not be greater than FZMAX (1)", "", true}),
    caseName);

// Starts inside the function element and runs on to the limit, so that it picks out the piece that
// ends at 1e-3. A replacement therefore has to bring the closing function tag and the limit again,
// or the XML is no longer well-formed.
const std::string firstPiece = "<ConstantFunction><a0>1</a0></ConstantFunction></function><limit>1e-3</limit>";

using FunctionValues = RefusedValue;
// The bounds row gives 5 and -5, each a valid number, so only their order can be refused. The
// expected text of the non-periodic spline stops at "f(0)=", which is enough to tell it from the
// row before, where the number of points is refused by the same function.
TEST_P(FunctionValues, AreRefusedAtTheirLine) { expectRefused(); }
// A limit has to be greater than the one before it, and the first one greater than 0: after 1e-3 a
// limit of 1e-4 is refused with "must be > 0.001". The periodic spline with values [1;2;3;4]
// begins at 1 and ends at 4, so it does not close. In the abscissae [0;2;1] the last step goes
// back from 2 to 1, which the spline and the table both refuse with the same message.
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

// The rods of the double pendulum coupled by a gear; the input's text given.
std::string gear(const std::string &input) {
  // The output is always the first rod, so a row that names that rod as an input makes the gear
  // drive itself. The inputs are counted from 1 in the message: with Rod2 first and Rod1 second,
  // it is "gear input 2" that is refused. The text goes in for the empty links element and stays
  // on one line.
  return "<links><GeneralizedGear name=\"G\"><gearOutput ref=\"../Object[Rod1]\"/>" + input +
         "<generalizedForceLaw><BilateralConstraint/></generalizedForceLaw></GeneralizedGear></links>";
}
// The first piece of the beam's load made another function.
std::string piece(const std::string &function) { return function + "</function><limit>1e-3</limit>"; }
// What the CylindricalGear rows have in common; the setting under test is added behind it. The
// Rack rows write out their own list, which has a height as well.
const std::string gearTeeth = "<numberOfTeeth>20</numberOfTeeth><width>0.05</width>";

// Numbers of functions, gears and links that no model can mean: a coefficient that is not
// finite, a ratio that drops its input or squares beyond the range of double, a matrix of the
// wrong shape; and pairings the kernel has no kinematics or no derivatives for.
using GearAndFunctionValues = RefusedValue;
// Angles are in radians, so a pressure angle of 20 lies far above the upper end of pi / 2. The
// intervals are open: the right angle itself is refused, and it is printed with 15 digits, so that
// bound and value read the same in the message. Vector entries are counted from 1, so the NaN in
// [1;nan;3] is "y entry 2".
TEST_P(GearAndFunctionValues, AreRefusedAtTheirLine) { expectRefused(); }
// The ends of the ratio's range are the square roots of the smallest normal and the largest
// double, so that the squared ratio stays in range; 1e160 squared would be 1e320. For a module of
// 0.004 and no helix angle the tooth is pi * 0.004 / 2 = 0.00628 thick, just below the backlash of
// 0.0063. The Rack row gives no module: its bound of 0.02513 corresponds to 0.016, and 0.0252 is
// just above it.
INSTANTIATE_TEST_SUITE_P(
    GearsAndFunctions, GearAndFunctionValues,
    ::testing::Values(
        Refused{"Gear ratio zero", "double_pendulum",
                {{"<links/>", gear("<gearInput ref=\"../Object[Rod2]\" ratio=\"0\"/>")}},
                "gearInput ratio must be finite and non-zero, of a magnitude in [1.49166814624004e-154, "
                "1.34078079299426e+154], not 0",
                "<gearInput"},
        Refused{"Gear ratio squared beyond double", "double_pendulum",
                {{"<links/>", gear("<gearInput ref=\"../Object[Rod2]\" ratio=\"1e160\"/>")}},
                "not 1e+160", "<gearInput"},
        Refused{"Gear ratio NaN", "double_pendulum",
                {{"<links/>", gear("<gearInput ref=\"../Object[Rod2]\" ratio=\"nan\"/>")}}, "not nan",
                "<gearInput"},
        Refused{"Gear input is its output", "double_pendulum",
                {{"<links/>", gear("<gearInput ref=\"../Object[Rod2]\" ratio=\"2\"/>"
                                   "<gearInput ref=\"../Object[Rod1]\" ratio=\"3\"/>")}},
                "gear input 2 (/Object[Rod1]) is the gear output", "<GeneralizedGear"},
        Refused{"Helix angle of a right angle", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<helixAngle>1.5707963267948966</helixAngle>"),
                "helixAngle must lie in (-1.5707963267949, 1.5707963267949), not 1.5707963267949", "<helixAngle>"},
        Refused{"Pressure angle in degrees", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<pressureAngle>20</pressureAngle>"),
                "pressureAngle must lie in (0, 1.5707963267949), not 20", "<pressureAngle>"},
        Refused{"Pressure angle zero", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<pressureAngle>0</pressureAngle>"),
                "pressureAngle must lie in (0, 1.5707963267949), not 0", "<pressureAngle>"},
        Refused{"Rack pressure angle of a right angle", "bouncing_ball",
                ballContour("Rack", "<numberOfTeeth>20</numberOfTeeth><height>0.05</height><width>0.05</width>"
                                    "<pressureAngle>1.5707963267948966</pressureAngle>"),
                "pressureAngle must lie in (0, 1.5707963267949), not 1.5707963267949", "<pressureAngle>"},
        Refused{"Module infinite", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<module>inf</module>"), "module must be finite, not inf",
                "<module>"},
        Refused{"Module NaN", "bouncing_ball", ballContour("CylindricalGear", gearTeeth + "<module>nan</module>"),
                "module must be > 0, not nan", "<module>"},
        Refused{"Backlash negative", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<backlash>-0.001</backlash>"),
                "backlash must be ≥ 0, not -0.001", "<backlash>"},
        Refused{"Backlash infinite", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<backlash>inf</backlash>"),
                "backlash must be finite, not inf", "<backlash>"},
        // A backlash that thins a tooth's arc thickness on the pitch circle, pi m / (2 cos beta),
        // to nothing or less.
        Refused{"Backlash wider than the tooth", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<module>0.004</module><backlash>0.0063</backlash>"),
                "backlash must be < 0.00628318530717959 (pi module / (2 cos helixAngle), the teeth's arc thickness "
                "on the pitch circle, which the backlash thins), not 0.0063",
                "<backlash>"},
        Refused{"Backlash of a metre", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<module>0.004</module><backlash>1</backlash>"),
                "backlash must be < 0.00628318530717959", "<backlash>"},
        Refused{"Rack backlash wider than the tooth", "bouncing_ball",
                ballContour("Rack", "<numberOfTeeth>20</numberOfTeeth><height>0.05</height><width>0.05</width>"
                                    "<backlash>0.0252</backlash>"),
                "backlash must be < 0.0251327412287183", "<backlash>"},
        Refused{"Outside radius NaN", "bouncing_ball",
                ballContour("CylindricalGear", gearTeeth + "<outsideRadius>nan</outsideRadius>"),
                "outsideRadius must be finite, not nan", "<outsideRadius>"},
        Refused{"Contact between two planes", "bouncing_ball", ballContour("Plane", ""),
                "There is no contact kinematics for the contours /Contour[Ground] (Jorvak::Plane) and "
                "/Object[Ball]/Contour[P] (Jorvak::Plane)",
                "<Contact name=\"Impact\">"},
        Refused{"Tyre initial guess of five entries", "rolling_wheel",
                {{"</tyreModel>", "</tyreModel><initialGuess>[0;0;0;0;0]</initialGuess>"}},
                "initialGuess needs the two contour parameters of the road, not 5 value(s)", "<initialGuess>"},
        Refused{"Sinusoid frequency NaN", "bta_beam",
                {{firstPiece, piece("<SinusoidalFunction><amplitude>1</amplitude><frequency>nan</frequency>"
                                    "</SinusoidalFunction>")}},
                "frequency must be finite, not nan", "<frequency>"},
        Refused{"Linear slope infinite", "bta_beam",
                {{firstPiece, piece("<LinearFunction><a1>inf</a1></LinearFunction>")}}, "a1 must be finite, not inf",
                "<a1>"},
        Refused{"Modulo denominator zero", "bta_beam",
                {{firstPiece, piece("<ModuloFunction><denominator>0</denominator></ModuloFunction>")}},
                "denominator must not be 0", "<denominator>"},
        Refused{"Fourier coefficients of three columns", "bta_beam",
                {{firstPiece, piece("<FourierFunction><frequency>1</frequency><ab>[1,2,3;4,5,6]</ab></FourierFunction>")}},
                "ab needs exactly two columns (a and b), not 3", "<ab>"},
        Refused{"Table entry NaN", "bta_beam",
                {{firstPiece, piece("<TabularFunction><x>[0;1;2]</x><y>[1;nan;3]</y></TabularFunction>")}},
                "y entry 2 must be finite, not nan", "<y>"},
        Refused{"Piecewise limit NaN", "bta_beam", {{"<limit>1e9</limit>", "<limit>nan</limit>"}},
                "limit must lie in [-inf, inf], not nan"}),
    caseName);

// Admissible edge cases run: a thin disk and a thin rod meet the triangle inequality with
// equality, here with moments written to six digits.
class AdmissibleEdges : public jorvak_test::ModelRunTest {
 protected:
  AdmissibleEdges() : ModelRunTest(RUNNER_PROGRAM) {}
  // For values at the edge of the admissible range: replaces one text in the double pendulum and
  // expects the run to end with status 0. It starts from the shipped file on each call, so calls
  // do not build on each other. A failed ASSERT returns from this helper only, and the test goes
  // on with its next call.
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

// A negative tyre width means none was given: it is derived from the cross-section (0 for the
// flat tyre of the example). A width of 0 is that same derived value.
TEST_F(AdmissibleEdges, TyreWidthNotGivenRuns) {
  // The shipped text is read anew for each width, since the first pass would otherwise have used
  // up the 0.2 to be replaced. This is the width element of the model; the WIDTH entry of the
  // property file has a stricter rule and is refused at 0.
  for (const char *width : {"<width>-1</width>", "<width>0</width>"}) {
    SCOPED_TRACE(width);
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/rolling_wheel.jorvak.xml");
    const auto at = text.find("<width>0.2</width>");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("<width>0.2</width>").size(), width);
    jorvak_test::writeFile("rolling_wheel.jorvak.xml", text);
    // The model is run from the working directory, so the property file is put beside it under its
    // own name, unchanged.
    jorvak_test::writeFile("rolling_wheel.prop", jorvak_test::readFile(RUNNER_MODEL_DIR "/rolling_wheel.prop"));
    const jorvak_test::RunResult r = runRunner("rolling_wheel.jorvak.xml");
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// The disk's moments add up to 0.0833333 + 0.0833333 = 0.1666666, which is 4e-7 less than the
// rounded 0.166667. An exact comparison would refuse it, so the check needs a tolerance above
// that. The rod meets the inequality exactly, 0 + 0.0833333 = 0.0833333, and its zero moment shows
// that the tensor may be semi-definite.
TEST_F(AdmissibleEdges, ThinDiskAndRodRun) {
  runWith(rodInertia, "<inertiaTensor>[0.0833333,0,0;0,0.0833333,0;0,0,0.166667]");
  runWith(rodInertia, "<inertiaTensor>[0,0,0;0,0.0833333,0;0,0,0.0833333]");
}

// A plot feature the element does not offer: the run goes on, and a warning at the feature's
// line says it is ignored; the other observer keeps its data. Elements whose parts write the
// data (contacts, the system) give no such warning: the shipped examples run without it.
TEST_F(AdmissibleEdges, PlotFeatureNotOfferedIsIgnoredWithAWarning) {
  // The warning starts at the colon behind the line number; file and line are put in front of it
  // in the loop, as they depend on the model and on the edited text.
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
      // Beside features the element does offer.
      {"mass_spring_damper", "<plotFeature value=\"jv:deflection\">1</plotFeature>",
       "<plotFeature value=\"jv:deflection\">1</plotFeature><plotFeature value=\"jv:energy\">1</plotFeature>",
       ": plotFeature jv:energy is ignored: Jorvak::SpringDamper writes no data for it"},
      {"pendulum", "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>",
       "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><plotFeature value=\"jv:position\">1</plotFeature>",
       ": plotFeature jv:position is ignored: Jorvak::RigidBody writes no data for it"},
  };
  for (const Case &c : cases) {
    const std::string file = std::string(c.model) + ".jorvak.xml";
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/" + file);
    const std::string from = c.from;
    ASSERT_NE(text.find(from), std::string::npos) << from;
    // Only the first occurrence is exchanged. In the double pendulum this leaves the energy
    // feature of the other observer in place, which the check after the loop relies on.
    text.replace(text.find(from), from.size(), c.to);
    jorvak_test::writeFile(file, text);
    const jorvak_test::RunResult r = runRunner(file);
    ASSERT_EQ(r.status, 0) << r.output;
    // The new text is looked up as a whole. Where the unoffered feature is added beside one that
    // is offered, the two stand on one line, so the line of the text's start is also that of the
    // ignored feature.
    const std::string warning = file + ":" + std::to_string(lineOf(text, c.to)) + c.warning;
    EXPECT_NE(r.output.find(warning), std::string::npos) << warning << "\n" << r.output;
  }
  // Reads the output of the first case, the only one run on the double pendulum; the later cases
  // use other models. That the run ended with status 0 does not yet show that the ignored feature
  // left the data of Energy2 alone.
  check(R"py(
f = h5py.File("DoublePendulum.jvkh5", "r")
assert "data" in f["observers/Energy2"], list(f["observers/Energy2"])
)py");
  // The counterpart to the loop: a contact's data is written by its parts, and the model as
  // shipped must not be told that its features are ignored. The search is for the bare words, so a
  // warning for any feature would be found.
  const jorvak_test::RunResult shipped = runRunner(RUNNER_MODEL_DIR "/bouncing_ball.jorvak.xml");
  ASSERT_EQ(shipped.status, 0) << shipped.output;
  EXPECT_EQ(shipped.output.find("is ignored"), std::string::npos) << shipped.output;
}

// The pendulum's rod held by a position excitation instead of its own gravity swing.
std::vector<std::pair<std::string, std::string>> excitation(const std::string &function, const std::string &u0) {
  // The initial velocity u0 has to equal the slope of the function at t = 0, or the motion would
  // already start off the prescribed one. For the sinusoid of amplitude 0.5 and frequency 1 that
  // is 0.5 * 2 pi = 3.14159, for the kink 0.5 / 0.5 = 1, and for the constant first piece of the
  // jump 0.
  return {{"<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>",
           "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><generalizedInitialVelocity>[" + u0 +
               "]</generalizedInitialVelocity>"},
          {"<links/>", "<links><GeneralizedPositionExcitation name=\"E\"><connect ref=\"../Object[Rod]\"/>"
                       "<generalizedForceLaw><BilateralConstraint/></generalizedForceLaw><excitationFunction>" +
                           function + "</excitationFunction></GeneralizedPositionExcitation></links>"}};
}

// Prescribed motions: a smooth one is followed without a word; a kink or a jump in the position,
// which the acceleration-level constraint cannot follow, is warned of at the excitation's line
// and the run goes on; a function without the derivatives the excitation needs is refused there
// before the integration.
TEST_F(AdmissibleEdges, PositionExcitations) {
  // Status and message vary independently: a motion that cannot be followed ends with status 0 and
  // a warning, while the missing derivatives end the run with status 1 and an error. Both are
  // expected at the line of the excitation.
  struct Case {
    const char *what;
    std::string function, u0;
    int status;
    std::string message;  // empty: no warning of the kind
  };
  // Shared by the cases that expect the warning and by the one that must not have it, so that the
  // search for its absence uses the same words as the search for its presence.
  const std::string notFollowed = "The prescribed motion is not followed";
  const Case cases[] = {
      {"smooth", "<SinusoidalFunction><amplitude>0.5</amplitude><frequency>1</frequency></SinusoidalFunction>",
       "3.141592653589793", 0, ""},
      {"kink", "<PiecewisePolynomFunction><x>[0;0.5;1]</x><y>[0;0.5;0.5]</y><interpolationMethod>"
               "\"piecewiseLinear\"</interpolationMethod></PiecewisePolynomFunction>",
       "1", 0, notFollowed},
      {"jump", "<PiecewiseDefinedFunction><limitedFunctions><LimitedFunction><function><ConstantFunction><a0>0</a0>"
               "</ConstantFunction></function><limit>0.5</limit></LimitedFunction><LimitedFunction><function>"
               "<ConstantFunction><a0>1</a0></ConstantFunction></function><limit>10</limit></LimitedFunction>"
               "</limitedFunctions></PiecewiseDefinedFunction>",
       "0", 0, notFollowed},
      {"clamp without derivatives", "<BoundedFunction><lowerBound>0</lowerBound><upperBound>1</upperBound></BoundedFunction>",
       "1", 1,
       "parDer must be overloaded by derived class. The position excitation needs a function with first and "
       "second derivatives in time"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/pendulum.jorvak.xml");
    for (const auto &[from, to] : excitation(c.function, c.u0)) {
      ASSERT_NE(text.find(from), std::string::npos) << from;
      text.replace(text.find(from), from.size(), to);
    }
    jorvak_test::writeFile("pendulum.jorvak.xml", text);
    const jorvak_test::RunResult r = runRunner("pendulum.jorvak.xml");
    EXPECT_EQ(r.status, c.status) << r.output;
    const std::string at = "pendulum.jorvak.xml:" + std::to_string(lineOf(text, "<GeneralizedPositionExcitation")) + ":";
    // Without an expected message there is no location to check either. The case only has to show
    // that the warning is absent, so that a smooth motion does not raise a false alarm.
    if (c.message.empty()) {
      EXPECT_EQ(r.output.find(notFollowed), std::string::npos) << r.output;
      continue;
    }
    const auto found = r.output.find(c.message);
    ASSERT_NE(found, std::string::npos) << r.output;
    // Searches backwards from the message for the location of the excitation. The two need not be
    // adjacent, as other text may stand between them; it is enough that the location was printed
    // before the message.
    EXPECT_NE(r.output.rfind(at, found), std::string::npos) << at << "\n" << r.output;
  }
}

// An initial state off its constraints is projected onto them before the first row, as before,
// and each violated link says so at its line, with the coordinates moved and by how much; both
// runner programs, never a signal.
TEST_F(AdmissibleEdges, InitialProjectionMovesAreWarnedOf) {
  // Each case starts a model away from what its link demands. The link is located by a text of its
  // own, as the edit that moves the initial state belongs to the body and comes first, on another
  // line than the link's.
  struct Case {
    const char *what, *model;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string link;    // the text of the link's line
    std::string warning; // part of the warning
  };
  // The pendulum gets two translations in front of its rotation, so it has three coordinates, and
  // [0.05;0;0] moves the rod 0.05 away from the joint that should hold it. The expected text stops
  // before the number there. The ball starts at -0.05, which is a gap of -0.05, and is lifted by
  // 0.05 to close it; these numbers are part of the expected text.
  const Case cases[] = {
      {"pendulum off its pivot", "pendulum",
       {{"<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>",
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>"
         "<generalizedInitialPosition>[0.05;0;0]</generalizedInitialPosition>"},
        {"<stateDependentRotation>",
         "<stateDependentTranslation><TranslationAlongAxesXY/></stateDependentTranslation><stateDependentRotation>"},
        {"<links/>", "<links><Joint name=\"Pivot\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[Rod]/Frame[P]\"/>"
                     "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw>"
                     "</Joint></links>"}},
       "<Joint name=\"Pivot\">",
       "The initial positions violate this constraint by "},
      {"ball 5 cm in the ground", "bouncing_ball",
       {{"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
         "<generalizedInitialPosition>[-0.05]</generalizedInitialPosition>"}},
       "<Contact name=\"Impact\">",
       "The initial positions violate this constraint by -0.05 (gap entry 0, tolerance 1e-08): the initial "
       "projection moved the generalized positions /Object[Ball] q(0) by 0.05"},
      // The output rod at 0.3 against the gear relation q1 = 2 q2 with q2 = 0: rrel = -0.3 (the
      // projection once read a right-hand side of no entries and ended by a signal).
      {"gear off its relation", "double_pendulum",
       {{"<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>",
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>"
         "<generalizedInitialPosition>[0.3]</generalizedInitialPosition>"},
        {"<links/>", gear("<gearInput ref=\"../Object[Rod2]\" ratio=\"2\"/>")}},
       "<GeneralizedGear name=\"G\">",
       "The initial positions violate this constraint by -0.3 (gap entry 0, tolerance 1e-08): the initial "
       "projection moved the generalized positions "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = std::string(c.model) + ".jorvak.xml";
    std::string text = jorvak_test::readFile(RUNNER_MODEL_DIR "/" + file);
    for (const auto &[from, to] : c.edits) {
      ASSERT_NE(text.find(from), std::string::npos) << from;
      text.replace(text.find(from), from.size(), to);
    }
    jorvak_test::writeFile(file, text);
    // The same edited file is run by both programs. The helper runRunner is not used here, since
    // the fixture was constructed with RUNNER_PROGRAM; run takes the program as an argument. Error
    // output is merged into the output, so the warning is found whichever stream it was written
    // to.
    for (const char *runner : {RUNNER_PROGRAM, PREPROCESSING_RUNNER_PROGRAM}) {
      SCOPED_TRACE(runner);
      const jorvak_test::RunResult r = jorvak_test::run(runner, {file}, {}, jorvak_test::ChildProcess::Errors::merge);
      // Checked before the status, because a program ended by a signal has no exit status of its
      // own. The failure then shows the signal's number and the output up to that point.
      ASSERT_TRUE(r.exited()) << "ended by signal " << r.signal << "\n" << r.output;
      ASSERT_EQ(r.status, 0) << r.output;
      // Location and warning are joined into one text, so the warning has to follow directly
      // behind the line of its own link. A warning printed for another link of the model would not
      // match.
      const std::string warning = file + ":" + std::to_string(lineOf(text, c.link)) + ": " + c.warning;
      EXPECT_NE(r.output.find(warning), std::string::npos) << warning << "\n" << r.output;
    }
  }
  // The shipped models start consistent: no such warning.
  for (const char *model : {"slider_crank", "bouncing_ball", "double_pendulum"}) {
    // These models are run from where they are shipped, without an edit. The words searched for
    // come from the part of the warning that reports the move, so a projection that leaves the
    // coordinates where they are stays silent.
    const jorvak_test::RunResult shipped = runRunner(std::string(RUNNER_MODEL_DIR "/") + model + ".jorvak.xml");
    ASSERT_EQ(shipped.status, 0) << shipped.output;
    EXPECT_EQ(shipped.output.find("initial projection moved"), std::string::npos) << shipped.output;
  }
}

} // namespace
