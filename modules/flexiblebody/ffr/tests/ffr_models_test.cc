// FFR models read from XML and run by the runner program (no module options): each
// fixture runs in a fresh directory; /objects/B/data is read with h5py by its column labels
// and checked against closed forms and solve_ivp.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testsupport/ffr_one_mode_data.h"
#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

using jorvak_test::readFile;
using jorvak_test::writeFile;

namespace {

std::string fixture(const std::string &model) { return FFR_FIXTURE_DIR "/" + model + ".jorvak.xml"; }

// The data of body B at the plot times, and a value at a time of the plot grid.
const std::string prelude = R"py(
from scipy.integrate import solve_ivp
def body(file):
    d = h5py.File(file, "r")["objects/B/data"]
    return d, col(d, "time")
def at(t, x, T):
    i = np.argmin(abs(t - T))
    assert abs(t[i] - T) < 1e-12, (T, t[i])
    return x[i]
)py";

class FfrModels : public jorvak_test::ModelRunTest {
 protected:
  FfrModels() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

// 2q'' + 50q = -19.62: q = -0.3924 (1 - cos 5t); the node follows q along z.
TEST_F(FfrModels, DeformingBodyUnderGravity) {
  runModel(fixture("ffr_deforming"));
  check(R"py(
d, t = body("Deforming.jvkh5")
q = col(d, "generalized position (0)")
close(at(t, q, 0.5), -0.70676875, 1e-8, "q(0.5)")
close(at(t, q, 1.0), -0.28109096, 1e-8, "q(1)")
close(q, -0.3924 * (1 - np.cos(5 * t)), 1e-8, "closed form")
close(col(d, "nodal displacement 1 (z)"), q, 1e-14, "node moves with q")
close(col(d, "nodal displacement 1 (x)"), 0 * q, 0, "no x displacement")
nodal = [x for x in labels(d) if x.startswith("nodal")]
assert nodal == ["nodal displacement 1 (%s)" % c for c in "xyz"] + \
    ["nodal stress 1 (%s)" % c for c in ("xx", "yy", "zz", "xy", "yz", "xz")] + ["nodal equivalent stress 1"], nodal
stress = columns(d, "nodal stress 1")
close(stress, np.outer(q, [1, 2, 3, 0.5, 0, 0]), 1e-15, "stress")
close(col(d, "nodal equivalent stress 1"), abs(q) * 1.9364916731037085, 1e-14, "equivalent stress")
)py");
}

// Turned at the rate 1: q'' = 1 - 3q (centrifugal softening), q = (1 - cos √3 t)/3.
TEST_F(FfrModels, TurnedBodyIsSoftenedByTheCentrifugalForce) {
  runModel(fixture("ffr_turning"));
  check(R"py(
d, t = body("Turning.jvkh5")
q = col(d, "generalized position (0)")
close(at(t, q, 1.0), 0.38685218, 1e-8, "q(1)")
close(at(t, q, 2.0), 0.64948107, 1e-8, "q(2)")
ref = solve_ivp(lambda t, y: [y[1], 1 - 3 * y[0]], (0, 2), [0, 0], rtol=1e-12, atol=1e-14, dense_output=True)
close(q, ref.sol(t)[0], 1e-8, "solve_ivp")
# The drawing: per row the time, then the node's position and its x displacement as colour.
v = drawing(h5py.File("Turning.glmrh5", "r"), "objects/B/B")
close(v[:, 0], t, 0, "times")
close(v[:, 1:5], np.column_stack([(1 + q) * np.cos(t), (1 + q) * np.sin(t), 0 * t, q]), 1e-12, "node and colour")
)py");
}

// phi'' = -9.81 cos phi from rest.
TEST_F(FfrModels, RigidPendulumWithoutModes) {
  runModel(fixture("ffr_pendulum"));
  check(R"py(
d, t = body("Pendulum.jvkh5")
phi = col(d, "generalized position (0)")
close(at(t, phi, 0.25), -0.3056066234, 1e-8, "phi(0.25)")
ref = solve_ivp(lambda t, y: [y[1], -9.81 * np.cos(y[0])], (0, 0.25), [0, 0], rtol=1e-12, atol=1e-14,
                dense_output=True)
close(phi, ref.sol(t)[0], 1e-8, "solve_ivp")
)py");
}

// Euler's equations I·w' + w x (I·w) = 0, I = diag(1, 2, 3), for the velocities given as the
// angular velocity in K; the angles follow from w by the transformed Cardan mapping.
TEST_F(FfrModels, FreeRotationInBodyCoordinates) {
  runModel(fixture("ffr_free_rotation"));
  check(R"py(
d, t = body("FreeRotation.jvkh5")
u = np.column_stack([col(d, "generalized velocity (%d)" % i) for i in range(3)])
close(at(t, u, 1.0), [-1.12273367, -1.93377069, 3.01443919], 1e-8, "u(1)")
I = np.array([1.0, 2.0, 3.0])
def rhs(t, y):
    a, b, g = y[:3]
    w = y[3:]
    # Cardan angles x-y-z: w_K = G(a, b, g)·(a', b', g').
    G = np.array([[np.cos(b) * np.cos(g), np.sin(g), 0], [-np.cos(b) * np.sin(g), np.cos(g), 0], [np.sin(b), 0, 1]])
    return np.concatenate([np.linalg.solve(G, w), -np.cross(w, I * w) / I])
ref = solve_ivp(rhs, (0, 1), [0, 0, 0, 1, 2, 3], rtol=1e-12, atol=1e-14, dense_output=True)
close(u, ref.sol(t)[3:].T, 1e-8, "angular velocity")
q = np.column_stack([col(d, "generalized position (%d)" % i) for i in range(3)])
close(q, ref.sol(t)[:3].T, 1e-8, "angles")
)py");
}

} // namespace

namespace {

// The deforming body's data as the flexible body tool writes them; `change` (Python) edits
// the dict of data sets first. h5py writes the file into the run directory beside the model.
const std::string deformingData = jorvak_test::ffrOneModeDataSets;

class FfrInputFile : public FfrModels {
 protected:
  // The model beside its input data file in the run directory.
  std::string prepare(const std::string &change) const {
    writeFile("ffr_deforming_file.jorvak.xml", readFile(fixture("ffr_deforming_file")));
    python(deformingData + change + R"py(
with h5py.File("ffr_deforming.h5", "w") as f:
    for name, value in sets.items():
        f[name] = value
)py");
    return "ffr_deforming_file.jorvak.xml";
  }
};

// The same data from the file: the columns of the XML body, bit for bit; the drawing is the
// line set of the settings, its rows the node and its z displacement as colour.
TEST_F(FfrInputFile, GivesTheColumnsOfTheXmlBody) {
  runModel(prepare(""));
  runModel(fixture("ffr_deforming"));
  check(R"py(
a = h5py.File("DeformingFromFile.jvkh5", "r")["objects/B/data"]
b = h5py.File("Deforming.jvkh5", "r")["objects/B/data"]
assert labels(a) == labels(b), (labels(a), labels(b))
assert np.array_equal(a[:], b[:]), np.max(np.abs(a[:] - b[:]))
assert xpath("DeformingFromFile.glmrx", "count(//*[local-name()='DynamicIndexedLineSet'])") == "1"
v = drawing(h5py.File("DeformingFromFile.glmrh5", "r"), "objects/B/B")
q = col(a, "generalized position (0)")
close(v[:, 3], q, 0, "z of the node")
close(v[:, 4], q, 0, "z displacement as colour")
)py");
}

struct InputFileFault {
  const char *what;
  const char *change;   // Python on the dict `sets`
  const char *message;  // part of the output
};

void PrintTo(const InputFileFault &c, std::ostream *os) { *os << c.what; }

class InputFileFaults : public FfrInputFile, public ::testing::WithParamInterface<InputFileFault> {};

const InputFileFault inputFileFaults[] = {
    {"no_mass", "del sets['mass']",
     "(ExternalFlexibleFfrBody::init): keyword \"mass\" not found in input data file."},
    {"nan_mass", "sets['mass'] = np.float64('nan')",
     "ffr_deforming.h5\": data set \"mass\": mass must be finite and > 0, not nan"},
    {"negative_mass", "sets['mass'] = np.float64(-1)",
     "ffr_deforming.h5\": data set \"mass\": mass must be finite and > 0, not -1"},
    {"unsymmetric_integral",
     "sets['position position integral'] = np.array([[1, 1, 0], [1 + 1e-12, 1, 0], [0, 0, 1.0]])",
     "The input is not symmetric."},
    {"short_shape_products", "sets['shape function shape function integral'] = np.zeros((4, 1))",
     "data set \"shape function shape function integral\": 4 × 1 given, 6 × 1 expected (6 blocks of a row for each "
     "mode, a column for each of the 1 modes of \"shape function integral\")."},
    // Each data set's shape is that of the counts of modes and nodes: one of a body with
    // another count (here each transposed, or with a row or value more) is refused.
    {"four_position_integrals", "sets['position integral'] = np.zeros(4)",
     "data set \"position integral\": 4 values given, 3 expected (x, y and z)."},
    {"stiffness_of_two_modes", "sets['stiffness matrix'] = np.eye(2)",
     "data set \"stiffness matrix\": 2 × 2 given, 1 × 1 expected (a row and a column for each of the 1 modes of "
     "\"shape function integral\")."},
    {"transposed_position_shape_integral", "sets['position shape function integral'] = np.zeros((2, 9))",
     "data set \"position shape function integral\": 2 × 9 given, 9 × 1 expected (3 rows for each of x, y and z, a "
     "column for each of the 1 modes of \"shape function integral\")."},
    {"nodal_positions_of_a_node_and_a_bit", "sets['nodal relative position'] = np.zeros(4)",
     "data set \"nodal relative position\": 4 values given, a multiple of 3 expected (3 for each node)."},
    {"transposed_translation_shapes", "sets['nodal shape matrix of translation'] = np.zeros((2, 3))",
     "data set \"nodal shape matrix of translation\": 2 × 3 given, 3 × 1 expected (3 rows for each of the 1 nodes of "
     "\"nodal relative position\", a column for each of the 1 modes of \"shape function integral\")."},
    {"transposed_stress_matrix", "sets['nodal stress matrix'] = np.zeros((2, 6))",
     "data set \"nodal stress matrix\": 2 × 6 given, 6 × 1 expected (6 rows for each of the 1 nodes of "
     "\"nodal relative position\", a column"},
    {"stress_matrix_of_a_row_more", "sets['nodal stress matrix'] = np.zeros((7, 1))",
     "data set \"nodal stress matrix\": 7 × 1 given, 6 × 1 expected"},
    {"node_numbers_of_two_nodes", "sets['node numbers'] = np.array([1, 2], dtype=np.int32)",
     "data set \"node numbers\": 2 values given, 1 expected (1 number for each of the 1 nodes of \"nodal relative "
     "position\")."},
    {"two_row_shape_integral", "sets['shape function integral'] = np.zeros((2, 1))",
     "The input has 2 rows but 3 rows are required."},
};

TEST_P(InputFileFaults, EndTheRunWithTheBodysPath) {
  expectLocatedFailure(prepare(GetParam().change), GetParam().message, "Object[B]");
}

INSTANTIATE_TEST_SUITE_P(Cases, InputFileFaults, ::testing::ValuesIn(inputFileFaults),
                         [](const ::testing::TestParamInfo<InputFileFault> &info) { return info.param.what; });

TEST_F(FfrInputFile, NamesAMissingFileAndAnEmptyName) {
  writeFile("ffr_deforming_file.jorvak.xml", readFile(fixture("ffr_deforming_file")));
  expectLocatedFailure("ffr_deforming_file.jorvak.xml", "ffr_deforming.h5\" does not exist", "Object[B]");
  std::string text = readFile(fixture("ffr_deforming_file"));
  const std::string name = "\"ffr_deforming.h5\"";
  text.replace(text.find(name), name.size(), "\"\"");
  writeFile("empty_name.jorvak.xml", text);
  expectLocatedFailure("empty_name.jorvak.xml", "(ExternalFlexibleFfrBody::init): Input data file must be defined.",
                       "Object[B]");
}

} // namespace

namespace {

// The example: the turntable arm of TurnedBodyIsSoftenedByTheCentrifugalForce with a frame on
// its tip and one between tip and neighbour; both follow K's turn and the mode along x.
TEST_F(FfrModels, TurntableExampleFramesFollowTheArm) {
  runModel(FFR_EXAMPLE);
  check(R"py(
f = h5py.File("FfrTurntable.jvkh5", "r")
d = f["objects/B/data"]
t = col(d, "time")
q = col(d, "generalized position (0)")
close(q, (1 - np.cos(np.sqrt(3) * t)) / 3, 1e-8, "mode")
tip = vec(f["objects/B/frames/Tip/data"], "position")
between = vec(f["objects/B/frames/Between/data"], "position")
c, s = np.cos(t), np.sin(t)
close(tip, np.column_stack([(1 + q) * c, (1 + q) * s, 0 * t]), 1e-12, "tip")
close(between, np.column_stack([(1 + q) * c - 0.1 * s, (1 + q) * s + 0.1 * c, 0 * t]), 1e-12, "between")
)py");
}

} // namespace

namespace {

using jorvak_test::ModelVariant;

class FfrModelVariants : public jorvak_test::ModelVariantTest {
 protected:
  FfrModelVariants() : ModelVariantTest(RUNNER_PROGRAM) {}
};

const std::string stiffness = "<flex:stiffnessMatrix>[50]</flex:stiffnessMatrix>";
const std::string nodes = "<flex:frames/>";
const std::string approximated = R"(<flex:frames>
          <flex:FfrInterfaceNodeFrame name="P">
            <flex:approximateShapeMatrixOfRotation>1</flex:approximateShapeMatrixOfRotation>
            <flex:nodeNumbers>[1]</flex:nodeNumbers>
          </flex:FfrInterfaceNodeFrame>
        </flex:frames>)";

const ModelVariant ffrVariants[] = {
    {"modal damping of three values", "ffr_deforming", stiffness,
     stiffness + "<flex:modalDamping>[0.1;0.2;0.3]</flex:modalDamping>",
     "(GenericFlexibleFfrBody::init): size of modal damping does not match, must be 1, but is 3.", "Object[B]"},
    {"two position-shape integrals", "ffr_deforming", "[0;0;0;0;0;0;0;0;0]</flex:positionShapeFunctionIntegral>",
     "[0;0;0;0;0;0]</flex:positionShapeFunctionIntegral>",
     "(GenericFlexibleFfrBody::init): size of positionShapeFunctionIntegralArray does not match, is 2 must be 3",
     "Object[B]"},
    {"a mass that is no number", "ffr_deforming", "<flex:mass>2</flex:mass>", "<flex:mass>two</flex:mass>",
     "The text 'two'", "ffr_deforming.jorvak.xml:"},
    {"one approximated node", "ffr_deforming", nodes, approximated, "Exception in slvLL: dposv exited with info=1",
     "Frame[P]"},
    {"an unknown velocity of rotation", "ffr_pendulum", "<RotationAboutZAxis/></flex:stateDependentRotation>",
     "<RotationAboutZAxis/></flex:stateDependentRotation>"
     "<flex:generalizedVelocityOfRotation>\"angularVelocity\"</flex:generalizedVelocityOfRotation>",
     "Generalized velocity of rotation unknown", "Object[B]"},
    {"a frame of reference that is not there", "ffr_deforming", nodes,
     "<frameOfReference ref=\"../Frame[Nowhere]\"/>" + nodes, "comprises no frame \"Nowhere\"",
     "ffr_deforming.jorvak.xml:12"},
    {"a node frame on a number that is no node", "ffr_deforming", nodes,
     "<flex:frames><flex:NodeFrame name=\"N\"><flex:nodeNumber>5</flex:nodeNumber></flex:NodeFrame></flex:frames>",
     "Node number 5 is not a node of this body", "Frame[N]"},
    {"an empty colour representation", "ffr_turning", "<flex:glimraColorRepresentation>\"xDisplacement\"<",
     "<flex:glimraColorRepresentation><", "A quoted string is expected here, not ''.", "ffr_turning.jorvak.xml:"},
};

TEST_P(FfrModelVariants, EndTheRunWithALocatedMessage) {
  expectVariantFails(fixture(GetParam().model));
}

INSTANTIATE_TEST_SUITE_P(Cases, FfrModelVariants, ::testing::ValuesIn(ffrVariants), jorvak_test::modelVariantName);

} // namespace

namespace {

// A negative modal stiffness lets its mode grow (turned at the rate 1, q'' = 1 + 5q): the body
// runs as given, warned of once at the matrix's line; the positive one of the fixture is silent.
TEST_F(FfrModels, NegativeModalStiffnessIsWarnedOfAtItsLine) {
  const std::string warning = "stiffnessMatrix has the negative eigenvalue -4: the mode it belongs to is unstable";
  for (const char *stiffness : {"[4]", "[-4]"}) {
    SCOPED_TRACE(stiffness);
    std::string text = readFile(fixture("ffr_turning"));
    const auto at = text.find("<flex:stiffnessMatrix>[4]<");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 26, std::string("<flex:stiffnessMatrix>") + stiffness + "<");
    writeFile("ffr_turning.jorvak.xml", text);
    const auto r = runRunner("ffr_turning.jorvak.xml");
    ASSERT_EQ(r.status, 0) << r.output;
    const bool unstable = stiffness[1] == '-';
    EXPECT_EQ(jorvak_test::occurrences(r.output, warning), unstable ? 1u : 0u) << r.output;
    EXPECT_EQ(r.output.find("ffr_turning.jorvak.xml:31: stiffnessMatrix") != std::string::npos, unstable) << r.output;
  }
}

} // namespace
