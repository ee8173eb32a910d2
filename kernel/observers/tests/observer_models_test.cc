// Observers read from XML and run by the runner program: each model of the fixtures is run
// in a fresh directory, its plot file read with h5py by column label and its visualisation
// file with xmllint; the values are checked against closed forms. Then the errors: each a
// model that ends with a non-zero exit and the message located at the observer's element.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

std::string fixture(const std::string &model) { return OBSERVER_FIXTURE_DIR "/" + model + ".jorvak.xml"; }

class ObserverModels : public jorvak_test::ModelRunTest {
 protected:
  ObserverModels() : ModelRunTest(RUNNER_PROGRAM) {}
};

} // namespace

// The frame observer's groups and columns; a frame at radius 0.5 on a disk turning at 2 rad/s
// about z against its closed-form motion, in world axes and in a frame turned by 90 degrees.
TEST_F(ObserverModels, FrameObserver) {
  runModel(fixture("kinematics"));
  check(R"py(
from scipy.spatial.transform import Rotation
f = h5py.File("Kinematics.jvkh5", "r")
fo = f["observers/fo"]
assert text(fo.attrs["Description"]) == "Object of class: Jorvak::FrameObserver"
assert text(fo["data"].attrs["Description"]) == "Default dataset for class: Jorvak::FrameObserver"
assert labels(fo["data"]) == ["time", "position (x)", "position (y)", "position (z)"], labels(fo["data"])
# Only plotRecursive and glimra: no plot group, but a visualisation group.
assert "bare" not in f["observers"], list(f["observers"])
for name in ("fo", "bare"):
    assert xpath("Kinematics.glmrx", "string(//*[@name='observers']/*[@name='%s']/@expand)" % name) == "false", name

d = f["observers/all/data"]
assert len(labels(d)) == 19, labels(d)
t = col(d, "time")
w = 2.0
r = 0.5 * np.column_stack([np.cos(w * t), np.sin(w * t), 0 * t])
om = np.column_stack([0 * t, 0 * t, w + 0 * t])
close(vec(d, "position"), r, 1e-9, "r")
close(vec(d, "velocity"), np.cross(om, r), 1e-9, "v")
close(vec(d, "acceleration"), -w * w * r, 1e-9, "a")
close(vec(d, "angular velocity"), om, 1e-9, "omega")
close(vec(d, "angular acceleration"), 0 * r, 1e-9, "psi")
R = Rotation.from_euler("z", w * t).as_matrix()
angles = Rotation.from_matrix(R).as_euler("XYZ")
close(np.column_stack([col(d, "angle (" + a + ")") for a in ("alpha", "beta", "gamma")]), angles, 1e-9, "angles")

# The output frame turned by 90 degrees about z: world (x, y, z) reads (y, -x, z).
e = f["observers/turned/data"]
turn = lambda v: np.column_stack([v[:, 1], -v[:, 0], v[:, 2]])
for name in ("position", "velocity", "acceleration", "angular velocity"):
    close(vec(e, name), turn(vec(d, name)), 1e-12, name)
for a in ("alpha", "beta", "gamma"):
    close(col(e, "angle (" + a + ")"), col(d, "angle (" + a + ")"), 0, a)

g = h5py.File("Kinematics.glmrh5", "r")
rows = drawing(g, "observers/all/AbsolutePosition")
close(rows[:, 0:7], np.column_stack([t, 0 * r, r]), 1e-9, "AbsolutePosition")
close(rows[:, 7], 0.5, 0, "colour none")
rows = drawing(g, "observers/all/AbsoluteAngularVelocity")
close(rows[:, 1:7], np.column_stack([r, om]), 1e-9, "AbsoluteAngularVelocity")
close(rows[:, 7], w, 1e-12, "colour |omega|")
)py");
}

// A spring between the origin and a mass on x: force 1 (on the mass) is the spring force,
// force 0 its negative; `action` draws one "Force" at the mass, `both` Force0 and Force1.
TEST_F(ObserverModels, MechanicalLinkObserver) {
  runModel(fixture("kinematics"));
  check(R"py(
f = h5py.File("Kinematics.jvkh5", "r")
d = f["observers/act/data"]
x = col(f["observers/mass/data"], "position (x)")
F = np.column_stack([-10 * (x - 0.5), 0 * x, 0 * x])
close(vec(d, "force 1"), F, 1e-9, "force 1")
close(vec(d, "force 0"), -F, 1e-9, "force 0")
assert "both" not in f["observers"], list(f["observers"])
g = h5py.File("Kinematics.glmrh5", "r")
rows = drawing(g, "observers/act/Force")
close(rows[:, 1:4], np.column_stack([x, 0 * x, 0 * x]), 1e-9, "point 1")
close(rows[:, 4:7], F, 1e-9, "force 1 drawn")
close(rows[:, 7], np.abs(F[:, 0]), 1e-9, "colour |F1|")
rows0, rows1 = drawing(g, "observers/both/Force0"), drawing(g, "observers/both/Force1")
close(rows0[:, 1:7], np.column_stack([0 * F, -F]), 1e-9, "Force0")
close(rows1[:, 4:7], F, 1e-9, "Force1")
close(rows1[:, 7], 1, 0, "colour none")
names = xpath("Kinematics.glmrx", "//*[@name='observers']/*[@name='act']/*/@name")
assert names.split() == ['name="Force"'], names
)py");
}

// The rigid body observer: a body of mass 2 falling from rest (momentum, weight, energies),
// a body spinning about the world's z axis (its screw axis), a body at rest (no axis).
TEST_F(ObserverModels, RigidBodyObserver) {
  runModel(fixture("falling"));
  check(R"py(
f = h5py.File("Falling.jvkh5", "r")
d = f["observers/rbo/data"]
t = col(d, "time")
m, g = 2.0, 9.81
close(col(d, "kinetic energy"), m * g * g * t * t / 2, 1e-9, "T")
close(col(d, "potential energy"), -m * g * g * t * t / 2, 1e-9, "V")
close(col(d, "total energy"), 0 * t, 1e-9, "E")
close(col(d, "momentum (y)"), -m * g * t, 1e-9, "p")
close(vec(d, "weight"), np.column_stack([0 * t, -m * g + 0 * t, 0 * t]), 1e-12, "W")
assert not any(l.startswith("joint") for l in labels(d)), labels(d)
e = f["observers/energyOnly/data"]
assert labels(e) == ["time", "kinetic energy", "potential energy", "total energy"], labels(e)
gl = h5py.File("Falling.glmrh5", "r")
rows = drawing(gl, "observers/rbo/DerivativeOfMomentum")
close(rows[:, 4:8], np.column_stack([0 * t, -m * g + 0 * t, 0 * t, 1 + 0 * t]), 1e-9, "dp")
)py");
  runModel(fixture("kinematics"));
  check(R"py(
f = h5py.File("Kinematics.jvkh5", "r")
d = f["observers/spin/data"]
t = col(d, "time")
close(vec(d, "position"), 0 * vec(d, "direction"), 1e-9, "axis point")
close(vec(d, "direction"), np.column_stack([0 * t, 0 * t, 1 + 0 * t]), 1e-12, "axis direction")
# About the world origin: L = Θ_W ω + r_S × m v_S = (0, 0, 0.3·3 + 1·3).
close(vec(d, "angular momentum"), np.column_stack([0 * t, 0 * t, 3.9 + 0 * t]), 1e-9, "L")
s = f["observers/still/data"]
close(vec(s, "direction"), 0 * vec(s, "position"), 0, "no axis")
g = h5py.File("Kinematics.glmrh5", "r")
close(drawing(g, "observers/still/AxisOfRotation")[:, 4:8], 0, 0, "axis arrow at rest")
close(drawing(g, "observers/spin/AxisOfRotation")[:, 7], 1, 1e-12, "|e| as colour")
)py");
}

// With inverse kinetics: a rod hanging at rest is held by its joint with m·g against gravity,
// a body held by a joint constraint likewise; `both` draws JointForce0 and JointForce1.
TEST_F(ObserverModels, InverseKinetics) {
  runModel(fixture("hanging"));
  check(R"py(
f = h5py.File("Hanging.jvkh5", "r")
d = f["observers/rod/data"]
F1 = vec(d, "joint force 1")
close(F1, np.column_stack([0 * F1[:, 0], 2 * 9.81 + 0 * F1[:, 0], 0 * F1[:, 0]]), 1e-8, "joint force 1")
close(vec(d, "joint force 0"), -F1, 1e-8, "joint force 0")
names = xpath("Hanging.glmrx", "//*[@name='observers']/*[@name='rod']/*/@name")
assert names.split() == ['name="JointForce0"', 'name="JointForce1"'], names
)py");
  runModel(fixture("joint_constraint"));
  check(R"py(
f = h5py.File("Held.jvkh5", "r")
d = f["observers/reaction/data"]
F1 = vec(d, "force 1")
close(F1, np.column_stack([0 * F1[:, 0], 3 * 9.81 + 0 * F1[:, 0], 0 * F1[:, 0]]), 1e-8, "force 1")
assert "moment 1 (z)" in labels(d), labels(d)
names = xpath("Held.glmrx", "//*[@name='observers']/*[@name='reaction']/*/@name")
assert names.split() == ['name="Force0"', 'name="Force1"'], names
)py");
  runModel(fixture("arm"));
  check(R"py(
f = h5py.File("Arm.jvkh5", "r")
d = f["observers/ik/data"]
assert len(labels(d)) == 13, labels(d)
assert labels(d)[1] == "force 0 (x)" and labels(d)[12] == "moment 1 (z)", labels(d)
names = xpath("Arm.glmrx", "//*[@name='observers']/*[@name='ik']/*/@name")
assert names.split() == ['name="Force0"', 'name="Force1"', 'name="Moment0"', 'name="Moment1"'], names
)py");
}

// A sphere of mass 2 resting on a plane: the contact observer's child Contact_0_0 lies in its
// group, which has no data; the normal force m·g along y at contact point 1 (`action`), its
// negative at point 0 (`reaction` side of `both`); the tangential arrow's colour 1 while it
// sticks, 0.5 under a regularized law; the two contact frames drawn per child.
TEST_F(ObserverModels, ContactObserver) {
  runModel(fixture("contact"));
  check(R"py(
f = h5py.File("Resting.jvkh5", "r")
co = f["observers/co"]
assert "data" not in co and "Contact_0_0" in co, list(co)
d = co["Contact_0_0/data"]
assert labels(d)[1:] == ["position 0 (x)", "position 0 (y)", "position 0 (z)", "position 1 (x)", "position 1 (y)", "position 1 (z)"], labels(d)
g = h5py.File("Resting.glmrh5", "r")
n = drawing(g, "observers/co/Contact_0_0/NormalForce_B")
close(n[:, 1:4], vec(d, "position 1"), 1e-9, "at point 1")
close(n[:, 4:7], np.column_stack([0 * n[:, 0], 2 * 9.81 + 0 * n[:, 0], 0 * n[:, 0]]), 1e-8, "normal force")
close(drawing(g, "observers/co/Contact_0_0/TangentialForce_B")[:, 7], 1, 0, "sticking")
b0 = drawing(g, "observers/both/Contact_0_0/NormalForce_0")
b1 = drawing(g, "observers/both/Contact_0_0/NormalForce_1")
close(b0[:, 4:7], -b1[:, 4:7], 1e-12, "reaction negated")
close(b0[:, 1:4], vec(d, "position 0"), 1e-9, "at point 0")
frames = xpath("Resting.glmrx", "//*[@name='Contact_0_0']/*[local-name()='Frame']/@name")
assert frames.split() == ['name="Frame_A"', 'name="Frame_B"'], frames
)py");
  const std::string regularized = jorvak_test::writeVariant(
      fixture("contact"),
      {{"<UnilateralConstraint/>", "<RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
                                   "<stiffnessCoefficient>1e5</stiffnessCoefficient><dampingCoefficient>1e3"
                                   "</dampingCoefficient></LinearRegularizedUnilateralConstraint></forceFunction>"
                                   "</RegularizedUnilateralConstraint>"},
       {"<normalImpactLaw><UnilateralNewtonImpact><restitutionCoefficient>0</restitutionCoefficient>"
        "</UnilateralNewtonImpact></normalImpactLaw>",
        ""},
       {"<SpatialCoulombFriction><frictionCoefficient>0.5</frictionCoefficient></SpatialCoulombFriction>",
        "<RegularizedSpatialFriction><frictionForceFunction><LinearRegularizedCoulombFriction><frictionCoefficient>0.5"
        "</frictionCoefficient></LinearRegularizedCoulombFriction></frictionForceFunction></RegularizedSpatialFriction>"},
       {"<tangentialImpactLaw><SpatialCoulombImpact><frictionCoefficient>0.5</frictionCoefficient>"
        "</SpatialCoulombImpact></tangentialImpactLaw>",
        ""}});
  runModel(regularized);
  check(R"py(
g = h5py.File("Resting.glmrh5", "r")
close(drawing(g, "observers/co/Contact_0_0/TangentialForce_B")[:, 7], 0.5, 0, "regularized: slipping")
)py");
}

// A Maxwell contact of two contour pairs: one child per pair, each with its two frames.
TEST_F(ObserverModels, MaxwellContactObserver) {
  runModel(fixture("maxwell"));
  check(R"py(
f = h5py.File("Maxwell.jvkh5", "r")
assert sorted(f["observers/mco"]) == ["MaxwellContact_0_0", "MaxwellContact_1_0"], list(f["observers/mco"])
for child in ("MaxwellContact_0_0", "MaxwellContact_1_0"):
    frames = xpath("Maxwell.glmrx", "//*[@name='%s']/*[local-name()='Frame']/@name" % child)
    assert frames.split() == ['name="Frame_A"', 'name="Frame_B"'], (child, frames)
    # The copies keep the settings read from XML.
    sizes = xpath("Maxwell.glmrx", "//*[@name='%s']/*[local-name()='Frame']/*[local-name()='size']/text()" % child)
    assert sizes.split() == ["0.5", "0.5"], (child, sizes)
)py");
}

// Each faulty model ends with a non-zero exit, the message and the observer's element
// (file and line: the observer stands on line 3 of its own in the variant).
TEST_F(ObserverModels, Errors) {
  const struct {
    std::string model;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::string message;
  } cases[] = {
      {"kinematics", {{"<FrameObserver name=\"bare\">", "<FrameObserver name=\"fo\">"}},
       "DynamicSystem can only comprise one Observer by the name \"fo\"!"},
      {"kinematics", {{"<frame ref=\"../Object[Disk]/Frame[P]\"/>\n      </FrameObserver>\n      <FrameObserver name=\"bare\">",
                       "<frame ref=\"\"/>\n      </FrameObserver>\n      <FrameObserver name=\"bare\">"}},
       "Frame is not given!"},
      {"kinematics", {{"<rigidBody ref=\"../Object[Spinner]\"/>", "<rigidBody ref=\"\"/>"}}, "Rigid body is not given!"},
      {"kinematics", {{"<mechanicalLink ref=\"../Link[Spring]\"/>", "<mechanicalLink ref=\"\"/>"}},
       "Mechanical link is not given!"},
      {"kinematics", {{"<enableGlimraPosition/>", "<enableGlimraPosition><colorRepresentation>\"foo\"</colorRepresentation></enableGlimraPosition>"}},
       "colorRepresentation 'foo' is none of 'none', 'absoluteValue'"},
      {"kinematics", {{"<sideOfInteraction>\"both\"</sideOfInteraction>", "<sideOfInteraction>\"neither\"</sideOfInteraction>"}},
       "sideOfInteraction 'neither' is none of 'action', 'reaction', 'both'"},
      {"kinematics", {{"<MechanicalLinkObserver name=\"act\">", "<SingleContactObserver name=\"act\">"},
                      {"</MechanicalLinkObserver>\n      <MechanicalLinkObserver name=\"both\">",
                       "</SingleContactObserver>\n      <MechanicalLinkObserver name=\"both\">"}},
       "is not a single contact."},
      {"hanging", {{"<inverseKinetics>1</inverseKinetics>", ""}}, "(RigidBodyObserver::init()): inverse kinetics not enabled"},
      {"joint_constraint", {{"<inverseKinetics>1</inverseKinetics>", ""}, {"<enableGlimraForce>", "<enableGlimraMoment>"},
                            {"</enableGlimraForce>", "</enableGlimraMoment>"}},
       "(MechanicalConstraintObserver::init()): inverse kinetics not enabled"},
      {"arm", {{"<inverseKinetics>1</inverseKinetics>", ""}}, "(InverseKinematicsConstraintObserver::init()): inverse kinetics not enabled"},
      {"arm", {{"<inverseKinematicsConstraint ref=\"../Constraint[IK]\"/>", "<inverseKinematicsConstraint ref=\"\"/>"}},
       "Inverse kinematics constraint is not given!"},
      {"joint_constraint", {{"<mechanicalConstraint ref=\"../Constraint[Tip]\"/>", "<mechanicalConstraint ref=\"\"/>"}},
       "Mechanical constraint is not given!"},
      {"contact", {{"<contact ref=\"../Link[Touch]\"/>", "<contact ref=\"\"/>"}}, "Contact is not given!"},
      {"maxwell", {{"<maxwellContact ref=\"../Link[MC]\"/>", "<maxwellContact ref=\"\"/>"}}, "Maxwell contact is not given!"},
  };
  for (const auto &c : cases) {
    const std::string file = jorvak_test::writeVariant(fixture(c.model), c.replacements);
    expectLocatedFailure(file, c.message, file + ":");
  }
}

// Without inverse kinetics the constraint observers with `force` and `moment` on but no
// arrows write no columns (their links do not exist) and refuse nothing.
TEST_F(ObserverModels, ConstraintObserversWithoutInverseKinetics) {
  runModel(jorvak_test::writeVariant(
      fixture("joint_constraint"),
      {{"<inverseKinetics>1</inverseKinetics>", ""},
       {"<enableGlimraForce><sideOfInteraction>\"both\"</sideOfInteraction></enableGlimraForce>", ""}}));
  runModel(jorvak_test::writeVariant(fixture("arm"), {{"<inverseKinetics>1</inverseKinetics>", ""}, {"<enableGlimra/>", ""}}));
  check(R"py(
for file, name in (("Held.jvkh5", "reaction"), ("Arm.jvkh5", "ik")):
    o = h5py.File(file, "r")["observers/" + name]
    assert "data" not in o, (name, list(o))
)py");
}

// A contact observer that asks for columns of its children only (plotFeatureForChildren)
// has no plot group of its own until a child needs one: the child's makes it on demand.
TEST_F(ObserverModels, ContactObserverGroupOnDemand) {
  runModel(jorvak_test::writeVariant(
      fixture("contact"), {{"<plotFeature value=\"jv:position\">1</plotFeature>\n        <contact",
                            "<plotFeatureForChildren value=\"jv:position\">1</plotFeatureForChildren>\n        <contact"}}));
  check(R"py(
f = h5py.File("Resting.jvkh5", "r")
d = f["observers/co/Contact_0_0/data"]
assert labels(d)[1] == "position 0 (x)", labels(d)
assert text(f["observers/co"].attrs["Description"]) == "Object of class: Jorvak::ContactObserver"
)py");
}

// The shipped examples: the double pendulum's two energy observers add up to a constant
// total energy; the bouncing ball's contact observer draws the normal force at the ball,
// m·g along y once the ball rests.
TEST_F(ObserverModels, ShippedExamples) {
  runModel(RUNNER_MODEL_DIR "/double_pendulum.jorvak.xml");
  check(R"py(
f = h5py.File("DoublePendulum.jvkh5", "r")
E = col(f["observers/Energy1/data"], "total energy") + col(f["observers/Energy2/data"], "total energy")
close(E, E[0], 1e-8, "total energy")
assert np.max(np.abs(col(f["observers/Energy1/data"], "kinetic energy"))) > 1, "the rods move"
)py");
  runModel(RUNNER_MODEL_DIR "/bouncing_ball.jorvak.xml");
  check(R"py(
g = h5py.File("BouncingBall.glmrh5", "r")
rows = drawing(g, "observers/ImpactForces/Contact_0_0/NormalForce_B")
rest = rows[:, 0] > 1.3546
assert rest.sum() > 100
close(rows[rest, 4:7], np.column_stack([0 * rows[rest, 0], 9.81 + 0 * rows[rest, 0], 0 * rows[rest, 0]]), 1e-8, "weight carried")
close(rows[rest, 7], 9.81, 1e-8, "colour |F|")
)py");
}
