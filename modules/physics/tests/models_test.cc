// Physics models read from XML and run by the runner program, each in a fresh directory,
// their plot files read with h5py against closed forms and scipy references; then the
// errors of variants of the fixtures, each a non-zero exit with a located message.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

// PHYSICS_FIXTURE_DIR is a string literal macro that the compiler joins with the slash, so
// fixture("weight_drop") gives that directory followed by /weight_drop.jorvak.xml.
std::string fixture(const std::string &model) { return PHYSICS_FIXTURE_DIR "/" + model + ".jorvak.xml"; }
std::string example(const std::string &model) { return RUNNER_MODEL_DIR "/" + model + ".jorvak.xml"; }

// Times where y passes 0 upwards, by a cubic through the four rows around each.
const std::string prelude = R"py(
def crossings(t, y):
    out = []
    for k in range(2, len(y) - 2):
        if y[k - 1] < 0 <= y[k]:
            p = np.polyfit(t[k - 2:k + 2] - t[k], y[k - 2:k + 2], 3)
            r = [x.real for x in np.roots(p) if abs(x.imag) < 1e-12 and -0.02 <= x.real <= 0.02]
            out.append(t[k] + r[0])
    return np.array(out)
)py";

class PhysicsModels : public jorvak_test::ModelRunTest {
 protected:
  // The prelude goes to the base so that the scripts below can call crossings. They also use h5py,
  // np, columns and close without defining them, so those have to come from the test support.
  PhysicsModels() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

} // namespace

TEST_F(PhysicsModels, CircularOrbit) {
  runModel(example("orbit"));
  check(R"py(
f = h5py.File("Orbit.jvkh5", "r")
g = f["links/Gravitation/data"]
t = g[:, 0]
d = columns(g, "generalized relative position")[:, 0]
# The given speed is the circular one rounded to 1e-7 m/s: the orbit it starts is an ellipse
# whose distance differs from 10 m by up to 2.5e-7 m; against the two-body problem from the
# same start the distance agrees to 1e-7.
from scipy.integrate import solve_ivp
k = 2 * 6.67408e-11 * 1e12
ref = solve_ivp(lambda t, z: [z[2], z[3], -k * z[0] / np.hypot(z[0], z[1])**3, -k * z[1] / np.hypot(z[0], z[1])**3],
                (0, t[-1]), [10, 0, 0, 2 * 1.8267567], method="DOP853", rtol=1e-13, atol=1e-13, dense_output=True)
close(d, np.hypot(*ref.sol(t)[:2]), 1e-7, "distance")
close(d, 10, 3e-7, "distance from 10 m")
q = columns(f["objects/B/data"], "generalized position")
# B starts on the x-axis moving up: its first upward crossing ends one period.
c = crossings(t, q[:, 1])
assert len(c) == 1, c
close(c[0], 17.197652, 1e-6, "period")
)py");
}

// The closest approach falls between plot rows, so a quartic through the five rows around the
// smallest distance is differentiated, and its real root within 0.02 of the middle row gives the
// minimum. Energy and angular momentum may drift by 1e-9 of their first value; a force off the
// connecting line would change the latter. An arrow row holds the point from column 1, the force
// in columns 4 to 6 and its magnitude in column 7.
TEST_F(PhysicsModels, EccentricOrbitAndArrows) {
  runModel(fixture("eccentric_orbit"));
  check(R"py(
f = h5py.File("EccentricOrbit.jvkh5", "r")
g = f["links/Gravitation/data"]
t = g[:, 0]
d = columns(g, "generalized relative position")[:, 0]
k = np.argmin(d)
p = np.polyfit(t[k - 2:k + 3] - t[k], d[k - 2:k + 3], 4)
r = np.roots(np.polyder(p))
r = [x.real for x in r if abs(x.imag) < 1e-12 and abs(x.real) < 0.02][0]
close(np.polyval(p, r), 5.085803, 1e-6, "closest approach")
qa = columns(f["objects/A/data"], "generalized position")
qb = columns(f["objects/B/data"], "generalized position")
ua = columns(f["objects/A/data"], "generalized velocity")
ub = columns(f["objects/B/data"], "generalized velocity")
T = np.diff(crossings(t, qb[:, 1]))
close(T, 11.266184, 1e-6, "period")
m, G = 1e12, 6.67408e-11
E = 0.5 * m * (np.sum(ua**2, 1) + np.sum(ub**2, 1)) - G * m * m / np.hypot(*(qb - qa).T)
L = m * (qa[:, 0] * ua[:, 1] - qa[:, 1] * ua[:, 0] + qb[:, 0] * ub[:, 1] - qb[:, 1] * ub[:, 0])
assert abs(E[0] / -4.42408e12 - 1) < 1e-5, E[0]
assert np.max(np.abs(E / E[0] - 1)) < 1e-9, np.max(np.abs(E / E[0] - 1))
assert np.max(np.abs(L / L[0] - 1)) < 1e-9, np.max(np.abs(L / L[0] - 1))
# Both arrows: point of application i and force i, coloured by |F|.
import glob
x = open(glob.glob("*.glmrx")[0]).read()
assert "Gravitation_Force0" in x and "Gravitation_Force1" in x, x
h = h5py.File(glob.glob("*.glmrh5")[0], "r")
rows = {}
h.visititems(lambda n, o: rows.__setitem__(n.split("/")[-2], o[:]) if isinstance(o, h5py.Dataset) and "Gravitation_Force" in n else None)
a0, a1 = rows["Gravitation_Force0"], rows["Gravitation_Force1"]
close(a0[:, 1:3], qa[:len(a0)], 1e-12, "point 0")
close(a1[:, 1:3], qb[:len(a1)], 1e-12, "point 1")
Fn = G * m * m / np.hypot(*(qb - qa).T)[:len(a1)]**2
assert np.allclose(a1[:, 7], Fn, rtol=1e-12, atol=0), "colour"
close(a0[:, 4:7], -a1[:, 4:7], 1e-9, "opposite")
)py");
}

// The closed form belongs to a drag of 0.01·v² per unit mass: it balances the pull at vt =
// sqrt(9.81/0.01) = 31.320920 m/s, the speed approaches that as a tanh, and its integral gives the
// logarithm for the depth. The signs are turned because the fall runs towards negative y.
TEST_F(PhysicsModels, DragFall) {
  runModel(example("drag_fall"));
  check(R"py(
f = h5py.File("DragFall.jvkh5", "r")
d = f["objects/Body/data"]
t = d[:, 0]
y = columns(d, "generalized position")[:, 0]
v = columns(d, "generalized velocity")[:, 0]
g, vt = 9.81, np.sqrt(9.81 / 0.01)
assert abs(vt - 31.320920) < 1e-6
close(-v, vt * np.tanh(g * t / vt), 1e-8, "speed")
close(-y, vt**2 / g * np.log(np.cosh(g * t / vt)), 1e-8, "fall")
)py");
}

TEST_F(PhysicsModels, WeightUnderFallingGravity) {
  runModel(fixture("weight_drop"));
  check(R"py(
from scipy.integrate import solve_ivp
import glob
f = h5py.File("WeightDrop.jvkh5", "r")
d = f["objects/Body/data"]
t = d[:, 0]
y = columns(d, "generalized position")[:, 0]
g0, R = 9.80665, 1000
ref = solve_ivp(lambda t, z: [z[1], -g0 * (R / (R + z[0]))**2], (0, t[-1]), [500, 0], method="DOP853",
                rtol=1e-12, atol=1e-12, dense_output=True)
close(y, ref.sol(t)[0], 1e-8, "height")
x = open(glob.glob("*.glmrx")[0]).read()
assert "Weight_Force" in x and "Buoyancy_Force" in x, x
assert "Weight_Force0" not in x and "Buoyancy_Force0" not in x, x
)py");
}

// Aerodynamic coefficients over the two flow angles from a model file, by each kind of
// function that takes them: at 10 m/s in air of density 1.2 with S = 1, laF = −60·(c1, −c2,
// −c3) at the start; after it the (1, 0, 0) bodies slow down as v = 10/(1 + 6t).
TEST_F(PhysicsModels, AerodynamicCoefficientsOfEveryKind) {
  // The 60 is half of 1.2·10²·1. OnConstant expects (-30, 30, 30), which means 0.5 for all three
  // coefficients. The slowing down solves v' = -0.6·v² from v = 10, since 0.6·10 gives the 6 in
  // the denominator.
  runModel(fixture("aerodynamics"));
  check(R"py(
f = h5py.File("Aerodynamics.jvkh5", "r")
for link, laF in (("OnSymbolic", [-60, 0, 0]), ("OnPolynomial", [-60, 0, 0]), ("OnTable", [-60, 0, 0]),
                  ("OnConstant", [-30, 30, 30])):
    close(columns(f["links/%s/data" % link], "generalized force")[0], laF, 1e-12, link)
for body in ("Symbolic", "Polynomial", "Table"):
    d = f["objects/%s/data" % body]
    close(col(d, "generalized velocity (0)"), 10 / (1 + 6 * col(d, "time")), 1e-8, body)
)py");
}

// With the feature glimra off for the weight, it draws no arrow; the buoyancy still does.
TEST_F(PhysicsModels, NoArrowWithGlimraOff) {
  std::string text = jorvak_test::readFile(fixture("weight_drop"));
  const std::string at = R"(<phy:Weight name="Weight">)";
  // Stops here if the fixture no longer contains the tag; replace would otherwise be called with
  // npos and throw std::out_of_range.
  ASSERT_NE(text.find(at), std::string::npos);
  // The tag is put back in front of the new element, so the feature becomes the first child of the
  // weight.
  text.replace(text.find(at), at.size(), at + R"(<plotFeature value="jv:glimra">0</plotFeature>)");
  jorvak_test::writeFile("weight_drop.jorvak.xml", text);
  runModel("weight_drop.jorvak.xml");
  check(R"py(
import glob
x = open(glob.glob("*.glmrx")[0]).read()
assert "Weight_Force" not in x and "Buoyancy_Force" in x, x
)py");
}

namespace {

using Variant = jorvak_test::ModelVariant;

// The strings are read by position: test name, model, text to find, its replacement, part of the
// expected message, and the expected location. An empty replacement removes the element. Errors
// found while reading are located by file name, those found during init by the path of the link.
// With one of ref1 and ref2 missing, the gravitation skips its connect call, so its bodies stay
// null and init reports them.
const Variant variants[] = {
  {"gravitation with ref1 only", "eccentric_orbit", R"(ref1="../Object[A]" ref2="../Object[B]")",
   R"(ref1="../Object[A]")", "Not all connections are given!", "/Link[Gravitation]"},
  {"gravitation with ref2 only", "eccentric_orbit", R"(ref1="../Object[A]" ref2="../Object[B]")",
   R"(ref2="../Object[B]")", "Not all connections are given!", "/Link[Gravitation]"},
  {"gravitation without connect", "eccentric_orbit", R"(<phy:connect ref1="../Object[A]" ref2="../Object[B]"/>)", "",
   "connect", "eccentric_orbit.jorvak.xml:"},
  {"frame of reference unknown", "weight_drop", R"(<connect ref2="../Object[Body]/Frame[C]"/>)",
   R"(<connect ref2="../Object[Body]/Frame[C]"/><frameOfReference>"thirdFrame"</frameOfReference>)",
   "(FloatingFrameLink::init): frame of reference unknown", "/Link[Buoyancy]"},
  {"name on the gravity function", "weight_drop", "<phy:GravityFunction><phy:meanRadius>",
   R"(<phy:GravityFunction name="g"><phy:meanRadius>)", "attribute 'name' is not declared for element 'GravityFunction'",
   "weight_drop.jorvak.xml:"},
  {"weight without gravity function", "weight_drop",
   "<phy:gravityFunction><phy:GravityFunction><phy:meanRadius>1000</phy:meanRadius></phy:GravityFunction></phy:gravityFunction>",
   "", "gravityFunction", "weight_drop.jorvak.xml:"},
  {"buoyancy without density", "weight_drop",
   "<phy:densityFunction><ConstantFunction><a0>0</a0></ConstantFunction></phy:densityFunction>", "",
   "densityFunction", "weight_drop.jorvak.xml:"},
};

class PhysicsModelErrors : public jorvak_test::ModelVariantTest {
 protected:
  PhysicsModelErrors() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_P(PhysicsModelErrors, EndWithALocatedMessage) { expectVariantFails(fixture(GetParam().model)); }

INSTANTIATE_TEST_SUITE_P(Variants, PhysicsModelErrors, ::testing::ValuesIn(variants), jorvak_test::modelVariantName);

namespace {

// Values no force element can mean, refused at their element's line: status 1, never a signal.
const Variant refusedValues[] = {
  {"negative drag coefficient", "drag_fall", "<a2>0.01</a2>", "<a2>-0.01</a2>",
   "the dragFunction gives the drag -", "drag_fall.jorvak.xml:27"},
  {"negative displaced volume", "weight_drop", "<phy:displacedVolume>0.001<", "<phy:displacedVolume>-0.001<",
   "displacedVolume must be ≥ 0, not -0.001", "weight_drop.jorvak.xml:33"},
  {"planet of radius zero", "weight_drop", "<phy:meanRadius>1000<", "<phy:meanRadius>0<",
   "meanRadius must be > 0, not 0", "weight_drop.jorvak.xml:28"},
  {"negative reference surface", "aerodynamics", "<phy:referenceSurface>1<", "<phy:referenceSurface>-1<",
   "referenceSurface must be ≥ 0, not -1", "aerodynamics.jorvak.xml:53"},
  // A density is refused wherever the function gives a negative one: at the start of the run, or
  // once the body has fallen below 480 m (it starts at 500 m), at the density function's line.
  {"negative buoyancy density", "weight_drop", "<ConstantFunction><a0>0</a0>", "<ConstantFunction><a0>-1000</a0>",
   "the densityFunction's density must be ≥ 0, not -1000 kg/m^3", "weight_drop.jorvak.xml:34"},
  {"buoyancy density negative below 480 m", "weight_drop", "<ConstantFunction><a0>0</a0></ConstantFunction>",
   "<LinearFunction><a0>-480</a0><a1>1</a1></LinearFunction>", "kg/m^3 at the height 47", "weight_drop.jorvak.xml:34"},
  {"negative aerodynamic density", "aerodynamics", "<ConstantFunction><a0>1.2</a0>", "<ConstantFunction><a0>-1.2</a0>",
   "the densityFunction's density must be ≥ 0, not -1.2 kg/m^3", "aerodynamics.jorvak.xml:49"},
  {"negative gravitational constant", "orbit", R"(<phy:connect ref1="../Object[A]" ref2="../Object[B]"/>)",
   R"(<phy:connect ref1="../Object[A]" ref2="../Object[B]"/><phy:gravitationalConstant>-1</phy:gravitationalConstant>)",
   "gravitationalConstant must be ≥ 0, not -1", "orbit.jorvak.xml:44"},
};

class PhysicsRefusedValues : public jorvak_test::ModelVariantTest {
 protected:
  PhysicsRefusedValues() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_P(PhysicsRefusedValues, AtTheirElementWithStatusOne) {
  // drag_fall and orbit are example models and lie in another directory than the fixtures. A row
  // for a further example model has to be added to the condition below, or it is looked for among
  // the fixtures.
  const std::string model = GetParam().model;
  expectVariantRefused(model == "drag_fall" || model == "orbit" ? RUNNER_MODEL_DIR : PHYSICS_FIXTURE_DIR);
}

INSTANTIATE_TEST_SUITE_P(Values, PhysicsRefusedValues, ::testing::ValuesIn(refusedValues),
                         jorvak_test::modelVariantName);
