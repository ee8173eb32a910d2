// The bending-torsion beam example run by the runner program: a torque impulse at the tip
// spins the free beam up and excites its first torsion mode; then faulty variants of the
// model, each a non-zero exit with a located message.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "testsupport/model_run_test.h"

namespace {

// Shared by the tests below, the faulty variants included. RUNNER_MODEL_DIR must expand to a
// string literal, because the path is joined from adjacent literals when compiling.
const std::string model = RUNNER_MODEL_DIR "/bta_beam.jorvak.xml";

class BtaBeamModel : public jorvak_test::ModelRunTest {
 protected:
  BtaBeamModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_F(BtaBeamModel, TorqueImpulseSpinsAndTwistsTheBeam) {
  runModel(model);
  // Eight elements have nine nodes with five coordinates each, hence 45 positions, 45 velocities
  // and the time column. Every fifth column from 0 is a nodal twist rate, and column 40 is the
  // tip's twist. The trapezoidal sum is exact for rates that run linearly between the nodes, and
  // is compared with 1e-3 / 1.3083e-5, about 76.4 rad/s. Padding the transform to 2^18 samples
  // refines the frequency grid enough for the 1 % tolerance on the peak. The raw string is closed
  // and reopened once to splice in the schema's path.
  check(R"py(
import glob
f = h5py.File("BtaBeam.jvkh5", "r")
d = f["objects/Beam/data"]
assert d.shape[1] == 1 + 45 + 45, d.shape
t = d[:, 0]
q = columns(d, "generalized position")
u = columns(d, "generalized velocity")
assert q.shape[1] == 45 and u.shape[1] == 45
after = t > 1e-3 + 1e-9
# The angular momentum about the axis is the impulse (1 Nm for 1 ms) once the torque is off.
rates = u[after][:, 0::5]
mean = np.trapz(rates, dx=1 / 8, axis=1)
expected = 1e-3 / (7850 * 1.6666666666666667e-09 * 1)
assert np.max(np.abs(mean / expected - 1)) < 1e-6, np.max(np.abs(mean / expected - 1))
# The tip-minus-root twist oscillates at the first torsion frequency.
twist = q[after, 40] - q[after, 0]
twist = twist - np.mean(twist)
n = 1 << 18
spectrum = np.abs(np.fft.rfft(twist * np.hanning(len(twist)), n))
omega = 2 * np.pi * np.fft.rfftfreq(n, t[1] - t[0])
peak = omega[np.argmax(spectrum)]
assert abs(peak / 10156.5 - 1) < 0.01, peak
# The drawing: 33 spine points at x = 0, 1/32, ..., 1.
g = h5py.File(glob.glob("*.glmrh5")[0], "r")
rows = drawing(g, "Beam")
assert rows.shape[1] == 1 + 4 * 33, rows.shape
close(rows[:, 1::4], np.tile(np.arange(33) / 32, (rows.shape[0], 1)), 1e-12, "spine x")
xmlfile = glob.glob("*.glmrx")[0]
r = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", ")py" GLIMRA_XSD R"py(", xmlfile], capture_output=True, text=True)
assert r.returncode == 0, r.stderr
)py");
}

TEST_F(BtaBeamModel, FrameAtTheEndOfATurnedBeamIsAtLengthAlongItsAxis) {
  // The example with its beam in a turned and shifted frame of reference R, the tip frame's
  // position plotted: at the start (straight beam) it is r_R + A_R·(L, 0, 0).
  std::ifstream in(model);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Changes the first occurrence only. The assertion makes a renamed or reformatted tag in the
  // example show up as a failure instead of leaving the model silently unchanged.
  auto replace = [&](const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  // The first column of this rotation is (0.36, -0.8, 0.48), so the end of the 1 m beam must start
  // at (0.86, -1.8, 2.48).
  replace("<frames/>",
          "<frames><FixedRelativeFrame name=\"R\"><relativePosition>[0.5;-1;2]</relativePosition>"
          "<relativeOrientation>[0.36,0.48,-0.8;-0.8,0.6,0;0.48,0.64,0.6]</relativeOrientation>"
          "</FixedRelativeFrame></frames>");
  replace("<flex:massProportionalDamping>", "<frameOfReference ref=\"../Frame[R]\"/><flex:massProportionalDamping>");
  replace("<flex:Frame1s name=\"Tip\">", "<flex:Frame1s name=\"Tip\"><plotFeature value=\"jv:position\">1</plotFeature>");
  {
    // The inner scope closes the stream, so the whole text is on disk before the runner opens the
    // file.
    std::ofstream out("bta_beam_turned.jorvak.xml");
    out << text;
  }
  runModel("bta_beam_turned.jorvak.xml");
  // The tip's data set is searched by the end of its path, and exactly one match is required. Row
  // 0 is the start, where the beam is still straight.
  check(R"py(
f = h5py.File("BtaBeam.jvkh5", "r")
found = []
f.visititems(lambda n, o: found.append(o) if isinstance(o, h5py.Dataset) and n.endswith("Tip/data") else None)
assert len(found) == 1, found
r = vec(found[0], "position")[0]
A = np.array([[0.36, 0.48, -0.8], [-0.8, 0.6, 0], [0.48, 0.64, 0.6]])
close(r, np.array([0.5, -1, 2]) + A @ np.array([1.0, 0, 0]), 1e-12, "tip at s = L")
)py");
}

namespace {

// Each entry gives the test's name, the model, the text to replace, its replacement, a part of the
// message and the expected location. The replaced text must match the example exactly, line breaks
// and indentation included. The node frame is located by its object's path, the other cases by the
// model file.
const jorvak_test::ModelVariant variants[] = {
    {"no number of elements", "bta_beam", "<flex:numberOfElements>8</flex:numberOfElements>", "", "numberOfElements",
     "bta_beam.jorvak.xml:"},
    {"zero elements", "bta_beam", "<flex:numberOfElements>8<", "<flex:numberOfElements>0<",
     "numberOfElements must be ≥ 1, not 0", "bta_beam.jorvak.xml:"},
    {"drawing without spine extrusion", "bta_beam",
     "<gl:SpineExtrusion name=\"Beam\">\n"
     "            <gl:contour>[-0.005,-0.005,1;0.005,-0.005,1;0.005,0.005,1;-0.005,0.005,1;-0.005,-0.005,1]</gl:contour>\n"
     "            <gl:scaleFactor>1</gl:scaleFactor>\n"
     "            <gl:initialRotation>[0;0;0]</gl:initialRotation>\n"
     "          </gl:SpineExtrusion>",
     "<gl:Cuboid name=\"Beam\"><gl:length>[1;1;1]</gl:length></gl:Cuboid>",
     "A SpineExtrusion element is expected here, not ", "bta_beam.jorvak.xml:"},
    {"no Young's modulus", "bta_beam", "<flex:youngsModulus>2.1e11</flex:youngsModulus>", "", "youngsModulus",
     "bta_beam.jorvak.xml:"},
    {"node frame on the beam", "bta_beam", "<flex:Frame1s name=\"Tip\"><flex:parameter>1</flex:parameter></flex:Frame1s>",
     "<flex:NodeFrame name=\"Tip\"><flex:nodeNumber>9</flex:nodeNumber></flex:NodeFrame>",
     "(FlexibleBody1s23BTA::updatePositions): Not implemented.", "Object[Beam]"},
};

class BtaBeamModelErrors : public jorvak_test::ModelVariantTest {
 protected:
  BtaBeamModelErrors() : ModelVariantTest(RUNNER_PROGRAM) {}
};

} // namespace

TEST_P(BtaBeamModelErrors, EndWithALocatedMessage) { expectVariantFails(model); }

INSTANTIATE_TEST_SUITE_P(Variants, BtaBeamModelErrors, ::testing::ValuesIn(variants), jorvak_test::modelVariantName);
