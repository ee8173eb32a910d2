// Gears without backlash in a set-valued contact, run by the runner program and read back
// with h5py: a 20-tooth driver turned at 1 rad/s meshes with a 40-tooth wheel that carries a
// load of 1 N·m, and a 20-tooth pinion turned at 1 rad/s drives a rack that carries a load of
// 1 N, through every change of tooth pair under every code. The wheel turns at the ratio
// (-0.5 rad/s), the rack at the pitch speed (0.16 m/s for spur teeth); the tooth force is
// the load's tangential force over cos(alpha) cos(beta) (3.32556 N on the wheel, 1.06418 N
// on the spur rack); the closed flank's gap and its rate stay shut, for spur teeth and for
// helical ones of either hand.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "model_text.h"
#include "testsupport/event_code_rows.h"
#include "testsupport/model_run_test.h"
#include "testsupport/tooth_contact_text.h"
#include "xmlhelper/namespaces.h"

namespace {

const double module = 0.016, alpha = 0.349065850398866;

using contact_kinematics_test::number;

std::string element(const std::string &name, const std::string &content) {
  return "<" + name + ">" + content + "</" + name + ">";
}

std::string gear(int teeth, double helixAngle) {
  return "<contours><CylindricalGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/>" +
         element("numberOfTeeth", std::to_string(teeth)) + "<width>0.05</width>" +
         element("helixAngle", number(helixAngle)) + "</CylindricalGear></contours>";
}

const std::string plotted = "<plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
                            "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>";

// The driver: turned about the world z axis at 1 rad/s from its zero angle.
std::string driver(double helixAngle) {
  return "<RigidBody name=\"Driver\">" + gear(20, helixAngle) +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentRotation>"
         "<CompositeFunction><innerFunction><LinearFunction><a1>1</a1></LinearFunction></innerFunction>"
         "<outerFunction><RotationAboutZAxis/></outerFunction></CompositeFunction></timeDependentRotation>"
         "</RigidBody>";
}

struct Integrator {
  const char *name;
  const char *settings;
};

void PrintTo(const Integrator &i, std::ostream *os) { *os << i.name; }

const Integrator integrators[] = {
    {"DOPRI5Integrator", jorvak_test::tightTolerances},
    {"RADAU5Integrator", jorvak_test::tightTolerances},
    {"LSODEIntegrator", jorvak_test::tightTolerances},
    {"TimeSteppingIntegrator",
     "<stepSize>1e-4</stepSize><toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>"},
    {"TimeSteppingSSCIntegrator", "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar><relativeToleranceScalar>1e-8"
                                  "</relativeToleranceScalar><maximumStepSize>1e-4</maximumStepSize>"},
};

// The project: the driver at the origin, the driven body with its frames, load and contact.
std::string project(const std::string &frames, const std::string &driven, const std::string &load,
                    const Integrator &integrator) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Mesh\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames>" + frames + "</frames><contours/><groups/><objects>" + driven +
         "</objects><links>" + load + jorvak_test::rigidToothContact("Driver", "Driven", true) +
         jorvak_test::systemEndAndIntegrator(integrator.name, "2", integrator.settings);
}

const std::string loadMoment = "<momentDirection>[0;0;1]</momentDirection><momentFunction>";
const std::string loadForce = "<forceDirection>[1;0;0]</forceDirection><forceFunction>";

// The load on the driven body: `direction` (a moment or a force function's element) of `load`.
std::string loadOf(const std::string &direction, double load) {
  const std::string function = direction == loadMoment ? "momentFunction" : "forceFunction";
  return "<KineticExcitation name=\"Load\"><connect ref1=\"../Frame[I]\" ref2=\"../Object[Driven]/Frame[C]\"/>" +
         direction + "<ConstantFunction>" + element("a0", number(load)) + "</ConstantFunction></" + function +
         "></KineticExcitation>";
}

// The driven body, placed on frame A, at q0 and u0 along its one coordinate.
std::string driven(double q0, double u0, const std::string &contour, const std::string &motion) {
  return "<RigidBody name=\"Driven\">" + plotted + element("generalizedInitialPosition", "[" + number(q0) + "]") +
         element("generalizedInitialVelocity", "[" + number(u0) + "]") + "<frameOfReference ref=\"../Frame[A]\"/>" +
         contour + "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,0.1]</inertiaTensor>" + motion + "</RigidBody>";
}

std::string frameA(double x, double y) {
  return "<FixedRelativeFrame name=\"A\"><relativePosition>[" + number(x) + ";" + number(y) +
         ";0]</relativePosition></FixedRelativeFrame>";
}

// A 40-tooth wheel on the axis at the centre distance along x, turned half a pitch into
// mesh, at the ratio, loaded by `load` N·m about z; its helix angle is `hand` times the
// driver's (external gears mesh at opposite hands: hand -1).
std::string wheelPairOfHand(double hand, double helixAngle, double load, const Integrator &integrator) {
  const double mt = module / std::cos(helixAngle);
  return project(frameA(30 * mt, 0),
                 driver(helixAngle) + driven(M_PI / 40, -0.5, gear(40, hand * helixAngle),
                                             "<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>"),
                 loadOf(loadMoment, load), integrator);
}
std::string wheelPair(double helixAngle, double load, const Integrator &integrator) {
  return wheelPairOfHand(-1, helixAngle, load, integrator);
}

// A rack below the driver, its reference line on the pitch circle, shifted half a pitch
// into mesh, moving along x at the pitch speed, loaded by `load` N along x; its helix angle
// is `hand` times the driver's (a rack meshes at the gear's opposite hand: hand -1).
std::string rackPairOfHand(double hand, double helixAngle, double load, const Integrator &integrator,
                           double farther = 0) {
  const double mt = module / std::cos(helixAngle);
  const std::string rack = "<contours><Rack name=\"T\"><frameOfReference ref=\"../Frame[C]\"/>"
                           "<numberOfTeeth>40</numberOfTeeth><height>0.05</height><width>0.05</width>" +
                           element("helixAngle", number(hand * helixAngle)) + "</Rack></contours>";
  return project(frameA(0, -10 * mt - farther),
                 driver(helixAngle) + driven(M_PI * mt / 2, 10 * mt, rack,
                                             "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation>"),
                 loadOf(loadForce, load), integrator);
}
std::string rackPair(double helixAngle, double load, const Integrator &integrator) {
  return rackPairOfHand(-1, helixAngle, load, integrator);
}

struct Case {
  const char *what;
  std::string (*model)(double, double, const Integrator &);
  double helixAngle, load;
  double speed;     // of the driven body
  double leverArm;  // of the tangential tooth force for the load (1 for the rack)
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class BacklashFreeMesh : public jorvak_test::ModelRunTest,
                         public ::testing::WithParamInterface<std::tuple<Case, Integrator>> {
 protected:
  BacklashFreeMesh() : ModelRunTest(RUNNER_PROGRAM) {}
};

// From the first row on, the tooth force is the load's tangential force over cos alpha cos beta
// (at the start both flanks are shut, and the load is on the one it presses, whichever is kept
// first), and the closed flank stays shut.
TEST_P(BacklashFreeMesh, TurnsAtTheRatioWithTheToothForceOfTheLoad) {
  const Case &c = std::get<0>(GetParam());
  const std::string model = c.model(c.helixAngle, c.load, std::get<1>(GetParam()));
  jorvak_test::writeFile("mesh.jorvak.xml", model);
  const jorvak_test::RunResult run = runRunner("mesh.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("no convergence"), std::string::npos) << run.output;
  const double force = std::fabs(c.load) / c.leverArm / (std::cos(alpha) * std::cos(c.helixAngle));
  check("speed, force = " + number(c.speed) + ", " + number(force) + R"py(
f = h5py.File("Mesh.jvkh5", "r")
d, m = f["objects/Driven/data"], f["links/Teeth/Teeth_0/data"]
t, u = col(d, "time"), col(d, "generalized velocity (0)")
g, gd = col(m, "generalized relative position (0)"), col(m, "generalized relative velocity (0)")
la = col(m, "generalized force (0)")
assert t[-1] > 2 - 1e-9, ("the run ended early", t[-1])
close(u, speed, 1e-6, "driven speed")
close(g[1:], 0, 1e-9, "gap of the closed flank")
close(gd[1:], 0, 1e-8, "gap rate of the closed flank")
close(la, force, 1e-5 * force, "tooth force")
)py");
}

const double pitchRadius = 10 * module, degree = M_PI / 180, helix = 15 * degree;

// A helical wheel of 20 on 40 teeth at the helix angle beta (of the driver), and a helical
// rack under the same driver; the lever arm is the pitch radius of the wheel.
Case helicalWheel(const char *what, double beta) {
  return {what, wheelPair, beta, 1, -0.5, 2 * pitchRadius / std::cos(beta)};
}
Case helicalRack(const char *what, double beta) {
  return {what, rackPair, beta, -1, pitchRadius / std::cos(beta), 1};
}

const Case cases[] = {
    {"WheelLoadedAgainstItsTurning", wheelPair, 0, 1, -0.5, 2 * pitchRadius},
    {"WheelLoadedAlongItsTurning", wheelPair, 0, -1, -0.5, 2 * pitchRadius},
    {"RackLoadedAgainstItsRun", rackPair, 0, -1, pitchRadius, 1},
    {"RackLoadedAlongItsRun", rackPair, 0, 1, pitchRadius, 1},
    // Helical teeth, of either hand: the contact point moves across the face width as the
    // teeth turn, and stays on the face up to the steep angles where it spans the whole face.
    helicalWheel("HelicalWheel", helix),
    helicalWheel("HelicalWheelOfTheOtherHand", -helix),
    helicalWheel("HelicalWheelAt28Degrees", 28 * degree),
    helicalWheel("HelicalWheelAt30Degrees", 30 * degree),
    helicalWheel("HelicalWheelAt35Degrees", 35 * degree),
    helicalWheel("HelicalWheelAt40Degrees", 40 * degree),
    helicalRack("HelicalRack", helix),
    helicalRack("HelicalRackOfTheOtherHand", -helix),
    helicalRack("HelicalRackAt28Degrees", 28 * degree),
    helicalRack("HelicalRackAt30Degrees", 30 * degree),
    helicalRack("HelicalRackAt35Degrees", 35 * degree),
    helicalRack("HelicalRackAt40Degrees", 40 * degree),
};

INSTANTIATE_TEST_SUITE_P(Gears, BacklashFreeMesh, ::testing::Combine(::testing::ValuesIn(cases), ::testing::ValuesIn(integrators)),
                         [](const ::testing::TestParamInfo<std::tuple<Case, Integrator>> &i) {
                           return std::string(std::get<0>(i.param).what) + "_" + std::get<1>(i.param).name;
                         });

// Pairs the contact cannot serve as given, refused at the contact's line (the project puts
// the contact on a line of its own): tooth lines that cross where the gears touch (a pair of
// one hand, a ring of the other hand than its pinion, a rack of the gear's hand), and a crown
// gear with a cylindrical pinion, which no kinematics pairs.
struct RefusedPair {
  const char *what;
  std::string model;
  std::string message;
};

void PrintTo(const RefusedPair &r, std::ostream *os) { *os << r.what; }

class RefusedMesh : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<RefusedPair> {
 protected:
  RefusedMesh() : ModelRunTest(RUNNER_PROGRAM) {}
};

const std::string contactStart = "<Contact name=\"Teeth\">";

// The model with the contact on a line of its own.
std::string contactOnItsLine(std::string model) {
  model.replace(model.find(contactStart), contactStart.size(), "\n" + contactStart);
  return model;
}

TEST_P(RefusedMesh, AtTheContactsLine) {
  jorvak_test::writeFile("mesh.jorvak.xml", contactOnItsLine(GetParam().model));
  expectRefused("mesh.jorvak.xml", GetParam().message, "mesh.jorvak.xml:3:");
}

const Integrator &dopri5 = integrators[0];

// An internal ring of `teeth` around the driver, at the helix angle `hand` times the driver's,
// its centre `nearer` m nearer the driver's than the nominal distance.
std::string ringOfHand(double hand, double helixAngle, int teeth = 50, double nearer = 0) {
  const double mt = module / std::cos(helixAngle);
  return project(frameA((teeth - 20) * mt / 2 - nearer, 0),
                 driver(helixAngle) +
                     driven(0, 20.0 / teeth,
                            "<contours><CylindricalGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/>" +
                                element("numberOfTeeth", std::to_string(teeth)) + "<width>0.05</width>" +
                                element("helixAngle", number(hand * helixAngle)) +
                                "<externalToothed>0</externalToothed></CylindricalGear></contours>",
                            "<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>"),
                 loadOf(loadMoment, 1), dopri5);
}

// A crown gear of 40 teeth driven by the cylindrical driver.
std::string crownGearOnCylindricalPinion() {
  return project(frameA(0, -0.2),
                 driver(0) + driven(0, 0.5,
                                    "<contours><PlanarGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/>"
                                    "<numberOfTeeth>40</numberOfTeeth><height>0.05</height><width>0.05</width>"
                                    "</PlanarGear></contours>",
                                    "<stateDependentRotation><RotationAboutYAxis/></stateDependentRotation>"),
                 loadOf(loadMoment, 1), dopri5);
}

const std::string crossing = "have tooth lines that cross at ";

INSTANTIATE_TEST_SUITE_P(
    Gears, RefusedMesh,
    ::testing::Values(
        RefusedPair{"WheelOfTheSameHand", wheelPairOfHand(1, helix, 1, dopri5),
                    "/Object[Driver]/Contour[T] (helixAngle 0.261799387799149) and /Object[Driven]/Contour[T] "
                    "(helixAngle 0.261799387799149) " + crossing + "0.523598775598299 rad where they touch: two "
                    "external gears on parallel axes mesh with helix angles of opposite sign (opposite hands) "
                    "(crossed helical gears are not served). Give /Object[Driven]/Contour[T] the helixAngle "
                    "-0.261799387799149."},
        RefusedPair{"WheelOfTheSameHandAt40Degrees", wheelPairOfHand(1, 40 * degree, 1, dopri5),
                    crossing + "1.39626340159546 rad"},
        RefusedPair{"RingOfTheOtherHand", ringOfHand(-1, helix),
                    crossing + "0.523598775598299 rad where they touch: an internal gear meshes with its pinion at "
                               "the same helix angle (one hand)"},
        RefusedPair{"RackOfTheGearsHand", rackPairOfHand(1, helix, -1, dopri5),
                    crossing + "0.523598775598299 rad where they touch: a rack meshes with a gear whose helix angle "
                               "has the opposite sign (the opposite hand)"},
        RefusedPair{"RackOfTheGearsHandAt40Degrees", rackPairOfHand(1, 40 * degree, -1, dopri5),
                    crossing + "1.39626340159546 rad"},
        // Rigid pairs that cannot hold their mesh: a rack 20 mm farther from the driver than
        // its reference line on the pitch circle (a contact ratio of 0.53), and a 60-tooth ring
        // 2.5 mm nearer the driver than the distance of a contact ratio of 1,
        // sqrt((pb + ra1' - ra0')^2 + (rb1 - rb0)^2) = 0.307560 m (pb the base pitch, ra' =
        // sqrt(ra^2 - rb^2), the ring's tip circle r1 - m); once a held pair runs out of reach,
        // the rack ran on as if meshed and the run ended in a state derivative that is not finite.
        RefusedPair{"RackTwentyMillimetresBeyondItsMesh", rackPairOfHand(-1, 0, -1, dopri5, 0.02),
                    "the gear /Object[Driver]/Contour[T] and the rack /Object[Driven]/Contour[T] mesh with the "
                    "gear's centre at distances from 0.16 m (both flanks shut) to 0.172420358147298 m (a contact "
                    "ratio of 1) from the rack's reference line, and it is 0.18 m from it at the start: the teeth do "
                    "not hold the mesh from one pair to the next, or do not reach. Place them within that range. A "
                    "set-valued normal force law holds a flank pair until its force lets go"},
        RefusedPair{"RingShortOfItsMesh", ringOfHand(1, 0, 60, 0.32 - 0.307560308656867 + 0.0025),
                    "the gears /Object[Driver]/Contour[T] and /Object[Driven]/Contour[T] mesh at centre distances "
                    "from 0.307560308656867 m (a contact ratio of 1) to 0.32 m (both flanks shut), and their centres "
                    "are 0.305060308656867 m apart at the start: their teeth do not hold the mesh from one pair to "
                    "the next, or do not reach. Place them within that range. A set-valued normal force law holds a "
                    "flank pair until its force lets go"},
        RefusedPair{"CrownGearOnCylindricalPinion", crownGearOnCylindricalPinion(),
                    "There is no contact kinematics for the contours /Object[Driver]/Contour[T] "
                    "(Jorvak::CylindricalGear) and /Object[Driven]/Contour[T] (Jorvak::PlanarGear), and the "
                    "general search cannot take them: a CylindricalGear meshes only through the kinematics of a "
                    "gear pair, which choose the tooth flank it shows. Contacts are offered for a CylindricalGear "
                    "with CylindricalGear and Rack; for a PlanarGear with BevelGear."}),
    [](const ::testing::TestParamInfo<RefusedPair> &i) { return std::string(i.param.what); });

} // namespace
