// Constraints read from XML and run by the runner program: the shipped slider-crank model
// against its minimal-coordinate solution, and the errors, each a model that ends with a
// non-zero exit and the message located at the constraint's file and line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/python_reference.h"
#include "testsupport/run_directory_test.h"
#include "xmlhelper/namespaces.h"

namespace {

// Writes one RigidBody element with unit mass and identity inertia, on a single line with its line
// break at the end, so each call adds exactly one line to the text. The name of the motion element
// decides the degrees of freedom: TranslationAlongXAxis gives one, TranslationAlongAxesXY two. An
// empty ref leaves the frameOfReference element out instead of writing an empty reference.
std::string slider(const std::string &name, const std::string &motion, const std::string &ref = "") {
  return "<RigidBody name=\"" + name + "\">" + (ref.empty() ? "" : "<frameOfReference ref=\"" + ref + "\"/>") +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><stateDependentTranslation><" + motion +
         "/></stateDependentTranslation></RigidBody>\n";
}

// The model of the error table: sliders S1 and S2 (S2 on S1) along x, a body XY free in the
// plane; the constraint under test on line 20.
std::string model(const std::string &constraint) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") +
                     Plexary::jorvakXMLURI + "\" xmlns:pv=\"" + Plexary::plexaryURI + "\">\n" +
                     "<pv:evaluator>xmlflat</pv:evaluator>\n<DynamicSystemSolver name=\"E\" xmlns=\"" +
                     Plexary::jorvakURI + "\">\n<frames/>\n<contours/>\n<groups/>\n<objects>\n" +
                     slider("S1", "TranslationAlongXAxis") + slider("S2", "TranslationAlongXAxis", "../Object[S1]/Frame[C]") +
                     slider("XY", "TranslationAlongAxesXY") + "</objects>\n<links/>\n";
  // Lines so far: 1 declaration ... 13 links; pad to put <constraints> on line 19.
  for (int line = 14; line < 19; ++line) text += "\n";
  text += "<constraints>\n" + constraint + "\n</constraints>\n<observers/>\n<environments/>\n</DynamicSystemSolver>\n";
  // The end time equals one plot step, so a model that is wrongly accepted still finishes quickly,
  // with status 0, and fails the status check.
  text += std::string("<DOPRI5Integrator xmlns=\"") + Plexary::jorvakURI +
          "\"><startTime>0</startTime><endTime>0.01</endTime><plotStepSize>0.01</plotStepSize>"
          "</DOPRI5Integrator>\n</JorvakProject>\n";
  return text;
}

// A function with a single value, which suits a body of one degree of freedom. With the
// two-coordinate body XY it produces the size mismatch that one of the cases expects.
const std::string constant = "<ConstantFunction><a0>1</a0></ConstantFunction>";

// Wraps the children in the constraint's element. The children are passed as text so that a case
// can leave one out or put them in the wrong order.
std::string position(const std::string &children) {
  return "<GeneralizedPositionConstraint name=\"c\">" + children + "</GeneralizedPositionConstraint>";
}
// Gives an element named by kind whose reference climbs from the constraint to the solver and then
// down to one of its objects, so body("dependentRigidBody", "S1") refers to ../Object[S1].
std::string body(const char *kind, const char *path) { return std::string("<") + kind + " ref=\"../Object[" + path + "]\"/>"; }

// The derived class adds nothing to its base; it gives the tests below their suite name.
class ConstraintModels : public jorvak_test::RunDirectoryTest {};

} // namespace

// Each case is put into the common model, written to a file of its own and run in a child process.
// It must then meet three conditions: a non-zero exit, the expected message in the output, and the
// location of the constraint's line.
TEST_F(ConstraintModels, Errors) {
  // A required child left out is refused by the schema before the constraint sees the model.
  const std::string missing = "Error: missing elements in content model";
  // An element before the required one is refused naming that one.
  const std::string dependentFirst = "Constraint': 'dependentRigidBody' is expected before it.";
  // Each case is meant to break one rule, with the rest of its constraint good enough to reach the
  // check in question. S2 has one coordinate, for example, so one force direction lets the joint
  // get as far as the check of its initial guess, where [0;0] is refused as size 2 instead of 1.
  // When a case is changed, make sure an earlier check does not catch it first.
  const struct {
    // The message is searched for as a part of the output, so it may be a fragment. Those ending
    // in dependentFirst are joined from two pieces: 'GeneralizedPosition and the shared rest
    // together give 'GeneralizedPositionConstraint': 'dependentRigidBody' is expected before it.
    std::string constraint, message;
  } cases[] = {
      {position("<constraintFunction>" + constant + "</constraintFunction>"),
       "Error: element 'constraintFunction' is not allowed here in 'GeneralizedPosition" + dependentFirst},
      {position(body("dependentRigidBody", "S1")), missing},
      {position(body("dependentRigidBody", "XY") + "<constraintFunction>" + constant + "</constraintFunction>"),
       "dof of dependent rigid body does not match function size!"},
      {position(body("dependentRigidBody", "S1") + body("independentRigidBody", "XY") + "<constraintFunction>" +
                constant + "</constraintFunction>"),
       "dependent and indenpendent rigid body must have the same dof!"},
      {"<GeneralizedConnectionConstraint name=\"c\">" + body("dependentRigidBody", "XY") +
           body("independentRigidBody", "S1") + "</GeneralizedConnectionConstraint>",
       "dependent rigid body must have 1 dof!"},
      {"<GeneralizedAccelerationConstraint name=\"c\">" + body("dependentRigidBody", "S1") +
           "<initialState>[1]</initialState><timeDependentConstraintFunction>" + constant +
           "</timeDependentConstraintFunction></GeneralizedAccelerationConstraint>",
       "(Constraint::initz): size of x0 does not match, must be 2"},
      {"<GeneralizedVelocityConstraint name=\"c\">" + body("dependentRigidBody", "S1") +
           "</GeneralizedVelocityConstraint>",
       missing},
      {"<GeneralizedGearConstraint name=\"c\">" + body("dependentRigidBody", "S1") +
           "<independentRigidBody ref=\"../Object[XY]\" ratio=\"2\"/></GeneralizedGearConstraint>",
       "independent rigid bodies must have 1 dof!"},
      {"<GeneralizedGearConstraint name=\"c\">" + body("dependentRigidBody", "S1") +
           "<independentRigidBody ref=\"../Object[S2]\" ratio=\"two\"/></GeneralizedGearConstraint>",
       "stod: the attribute 'ratio' must begin with a number, not 'two'"},
      {"<GeneralizedGearConstraint name=\"c\">" + body("dependentRigidBody", "S1") + "</GeneralizedGearConstraint>",
       missing},
      {"<GeneralizedGearConstraint name=\"c\"><independentRigidBody ref=\"../Object[S2]\" ratio=\"1\"/>"
       "</GeneralizedGearConstraint>",
       "Error: element 'independentRigidBody' is not allowed here in 'GeneralizedGear" + dependentFirst},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           "<connect ref1=\"../Object[S2]/Frame[C]\" ref2=\"../Frame[I]\"/></JointConstraint>",
       "No independent rigid bodies given!"},
      {"<JointConstraint name=\"c\">" + body("independentRigidBody", "S1") +
           "<connect ref1=\"../Object[S2]/Frame[C]\" ref2=\"../Frame[I]\"/></JointConstraint>",
       "No dependent rigid bodies given!"},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") + "<connect ref1=\"\" ref2=\"../Frame[I]\"/></JointConstraint>",
       "Not all connections are given!"},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") + "</JointConstraint>",
       missing},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") +
           "<connect ref1=\"../Object[S2]/Frame[C]\" ref2=\"../Frame[I]\"/>"
           "<frameOfReference>\"thirdFrame\"</frameOfReference></JointConstraint>",
       "(JointConstraint::init): frame of reference unknown"},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") +
           "<connect ref1=\"../Object[S2]/Frame[C]\" ref2=\"../Frame[I]\"/>"
           "<forceDirection>[1;0;0]</forceDirection><initialGuess>[0;0]</initialGuess></JointConstraint>",
       "(JointConstraint::initz): size of q0 does not match, must be 1, but is 2."},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") +
           "<connect ref1=\"../Object[S2]/Frame[C]\" ref2=\"../Frame[I]\"/>"
           "<forceDirection>[1,0;0,1;0,0]</forceDirection></JointConstraint>",
       "The number of force and moment directions (2) must equal the number of generalized positions (1) and of "
       "generalized velocities (1) of the dependent rigid bodies."},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnSecondSide", "S2") +
           body("independentRigidBody", "S1") +
           "<connect ref1=\"../Object[S1]/Frame[C]\" ref2=\"../Frame[I]\"/><forceDirection>[1;0;0]</forceDirection>"
           "</JointConstraint>",
       "The second connected frame does not move with the dependent rigid body"},
      {"<JointConstraint name=\"c\">" + body("dependentRigidBodyOnFirstSide", "S2") +
           body("independentRigidBody", "S1") +
           "<connect ref1=\"../Frame[I]\" ref2=\"../Object[S2]/Frame[C]\"/><forceDirection>[1;0;0]</forceDirection>"
           "</JointConstraint>",
       "The first connected frame does not move with the dependent rigid body"},
      {"<InverseKinematicsConstraint name=\"c\"><kinematics>\"round\"</kinematics><frame ref=\"../Object[S2]/Frame[C]\"/>"
       "<translation><ConstantFunction><a0>1</a0></ConstantFunction></translation></InverseKinematicsConstraint>",
       "(InverseKinematicsConstraint::init): kinematics unknown!"},
      {"<InverseKinematicsConstraint name=\"c\"><frame ref=\"\"/>"
       "<translation><ConstantFunction><a0>1</a0></ConstantFunction></translation></InverseKinematicsConstraint>",
       "Frame must be given!"},
      {"<InverseKinematicsConstraint name=\"c\"><kinematics>\"planar\"</kinematics><frame ref=\"../Object[S1]/Frame[C]\"/>"
       "<translation><ConstantFunction><a0>1</a0></ConstantFunction></translation></InverseKinematicsConstraint>",
       "Body must be given!"},
      {"<InverseKinematicsConstraint name=\"c\"><kinematics>\"planar\"</kinematics><frame ref=\"../Object[S2]/Frame[C]\"/>"
       "<translation><ConstantFunction><a0>1</a0></ConstantFunction></translation><initialGuess>[1]</initialGuess>"
       "</InverseKinematicsConstraint>",
       "(InverseKinematicsConstraint::initz): size of q0 does not match, must be 2, but is 1."},
      {"<InverseKinematicsConstraint name=\"c\"><kinematics>\"spatial\"</kinematics><frame ref=\"../Object[S2]/Frame[C]\"/>"
       "<translation><ConstantFunction><a0>1</a0></ConstantFunction></translation></InverseKinematicsConstraint>",
       "Body must be given!"},
  };
  // Counts the cases from 1, as it is incremented before use: the first file is model1.jorvak.xml.
  // The location check below uses the same number, so the increment must stay ahead of both uses.
  int n = 0;
  for (const auto &c : cases) {
    const std::string file = "model" + std::to_string(++n) + ".jorvak.xml";
    jorvak_test::writeFile(file, model(c.constraint));
    // The errors are asked for merged because the checks below search r.output alone.
    const auto r = jorvak_test::run(RUNNER_PROGRAM, {file}, {}, jorvak_test::ChildProcess::Errors::merge);
    // These are expectations and not assertions, so one failing case does not hide the ones after
    // it. The expected message is printed with each failure to tell which case it was.
    EXPECT_NE(r.status, 0) << c.message << ": " << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.message << ": " << r.output;
    // File name and line are checked together. The 20 is the line on which model() puts the
    // constraint, and both have to change together.
    EXPECT_NE(r.output.find("model" + std::to_string(n) + ".jorvak.xml:20"), std::string::npos)
        << c.message << ": " << r.output;
  }
}

// The shipped model: the joint constraint read from XML closes the loop; the last plotted row
// agrees with the one-coordinate solution.
TEST_F(ConstraintModels, SliderCrank) {
  const auto r = jorvak_test::run(RUNNER_PROGRAM, {RUNNER_MODEL_DIR "/slider_crank.jorvak.xml"});
  // An assertion, since after a failed run there would be no result worth reading below.
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string script = "last.py";
  // Takes the last row of each body's data and prints its second column, all on one line. The
  // order Crank, Coupler, Slider fixes the indices 0, 1 and 2 used in the comparisons.
  jorvak_test::writeFile(script, "import h5py, sys\n"
                                 "f = h5py.File(sys.argv[1], 'r')\n"
                                 "print(*[f['objects/' + n + '/data'][-1][1] for n in ('Crank', 'Coupler', 'Slider')])\n");
  const auto last = jorvak_test::pythonLines(script, {"SliderCrank.jvkh5"});
  const auto ref = jorvak_test::pythonLines(KERNEL_CONSTRAINTS_TEST_DIR "/slider_crank_reference.py", {"0.3", "2", "1.5"});
  // Both sizes are asserted before the first row is indexed; empty output from a script would
  // otherwise be read out of bounds.
  ASSERT_EQ(last.size(), 1u);
  ASSERT_EQ(ref.size(), 1u);
  // The reference prints more columns than are compared: its columns 1, 3 and 4 belong to crank,
  // coupler and slider.
  EXPECT_NEAR(std::stod(last[0][0]), std::stod(ref[0][1]), 1e-6);
  EXPECT_NEAR(std::stod(last[0][1]), std::stod(ref[0][3]), 1e-6);
  EXPECT_NEAR(std::stod(last[0][2]), std::stod(ref[0][4]), 1e-6);
}

// Every generalized constraint read from XML: a slider A started at unit speed carries B
// (position t² over A), E (gear, ratio 3) and F (connection); C has the acceleration 2 and D
// the velocity −x from x = 2. The last plotted positions at t = 1 are the closed forms.
TEST_F(ConstraintModels, GeneralizedConstraintsFromXml) {
  // Unlike slider(), this turns on the plotting of the generalized position, which the script
  // reads back, and takes extra child elements, placed ahead of the mass. No body names a frame of
  // reference, so what ties B, E and F to A is the constraints alone.
  auto plotted = [](const std::string &name, const std::string &extra = "") {
    return "<RigidBody name=\"" + name + "\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>" + extra +
           "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><stateDependentTranslation>"
           "<TranslationAlongXAxis/></stateDependentTranslation></RigidBody>\n";
  };
  // The two fragments meet inside an attribute: this one stops after the opening bracket and the
  // next one starts with the closing bracket. Thus dependent + "B" + independent gives both
  // complete elements, while C, D and E close the reference in their own text.
  const std::string dependent = "<dependentRigidBody ref=\"../Object[";
  const std::string independent = "]\"/><independentRigidBody ref=\"../Object[A]\"/>";
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") +
                     Plexary::jorvakXMLURI + "\" xmlns:pv=\"" + Plexary::plexaryURI +
                     "\">\n<pv:evaluator>xmlflat</pv:evaluator>\n<DynamicSystemSolver name=\"G\" xmlns=\"" +
                     Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
                     "\">\n<frames/><contours/><groups/><objects>\n" +
                     plotted("A", "<generalizedInitialVelocity>[1]</generalizedInitialVelocity>") + plotted("B") +
                     plotted("C") + plotted("D") + plotted("E") + plotted("F") + "</objects><links/><constraints>\n";
  // With a2 = 1 the function is t², so B is 1 ahead of A at t = 1 and has the constant relative
  // acceleration 2 that enters the motion of A.
  text += "<GeneralizedPositionConstraint name=\"b\">" + dependent + "B" + independent +
          "<constraintFunction><QuadraticFunction><a2>1</a2></QuadraticFunction></constraintFunction>"
          "</GeneralizedPositionConstraint>\n";
  // No initial state is given; the expected position 1 is that of a start at rest from 0, as 2 ·
  // 1²/2 = 1.
  text += "<GeneralizedAccelerationConstraint name=\"c\">" + dependent +
          "C]\"/><timeDependentConstraintFunction><ConstantFunction><a0>2</a0></ConstantFunction>"
          "</timeDependentConstraintFunction></GeneralizedAccelerationConstraint>\n";
  // The state here is the position alone, so one initial value is enough, whereas the acceleration
  // constraint in the error cases needs two. From x' = −x and x(0) = 2 follows x(1) = 2/e, about
  // 0.7358.
  text += "<GeneralizedVelocityConstraint name=\"d\">" + dependent +
          "D]\"/><initialState>[2]</initialState><stateDependentConstraintFunction><LinearFunction><a1>-1</a1>"
          "</LinearFunction></stateDependentConstraintFunction></GeneralizedVelocityConstraint>\n";
  // E moves three times as far as A, so its unit mass counts as 3² = 9 in A's generalized mass of
  // 12.
  text += "<GeneralizedGearConstraint name=\"e\">" + dependent +
          "E]\"/><independentRigidBody ref=\"../Object[A]\" ratio=\"3\"/></GeneralizedGearConstraint>\n";
  text += "<GeneralizedConnectionConstraint name=\"f\">" + dependent + "F" + independent +
          "</GeneralizedConnectionConstraint>\n";
  // The end time is a multiple of the plot step, so the last row lies at t = 1, the time for which
  // the expected values are worked out. The integrator tolerances of 1e-12 leave room below the
  // 1e-9 of the comparison.
  text += "</constraints><observers/><environments/></DynamicSystemSolver>\n<DOPRI5Integrator xmlns=\"" + std::string(Plexary::jorvakURI) +
          "\"><startTime>0</startTime><endTime>1</endTime><plotStepSize>0.5</plotStepSize>"
          "<absoluteToleranceScalar>1e-12</absoluteToleranceScalar><relativeToleranceScalar>1e-12"
          "</relativeToleranceScalar></DOPRI5Integrator>\n</JorvakProject>\n";
  jorvak_test::writeFile("generalized.jorvak.xml", text);
  const auto r = jorvak_test::run(RUNNER_PROGRAM, {"generalized.jorvak.xml"});
  ASSERT_EQ(r.status, 0) << r.output;
  // The result file is named after the solver, G, and not after the XML file. The letters ABCDEF
  // set the order of the printed values.
  jorvak_test::writeFile("last.py", "import h5py\n"
                                    "f = h5py.File('G.jvkh5', 'r')\n"
                                    "print(*[f['objects/' + n + '/data'][-1][1] for n in 'ABCDEF'])\n");
  const auto last = jorvak_test::pythonLines("last.py");
  ASSERT_EQ(last.size(), 1u);
  // B, E and F ride on A: A's generalized mass is 1 + 1 + 3² + 1 and B's relative acceleration
  // 2 pushes back on it, so A accelerates at −2/12.
  const double qA = 1 - 1.0 / 12;
  // A starts at speed 1 and accelerates at −1/6, so qA = 1 − 1/12, about 0.9167; B is then 1.9167
  // and E 2.75. C and D are not tied to A and do not affect it. The entries must keep the order in
  // which the script prints them.
  const double expected[] = {qA, qA + 1, 1, 2 * std::exp(-1.0), 3 * qA, qA};
  // Indexing the string literal adds the body's letter to a failure message.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(std::stod(last[0][k]), expected[k], 1e-9) << "ABCDEF"[k];
}
