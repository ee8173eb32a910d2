// Models of the NURBS contours read from XML and run by the runner program (the module found
// without options), each in a fresh directory; what they wrote is read with h5py.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"

namespace {

std::string example(const std::string &model) { return CONTOURS_EXAMPLE_DIR "/" + model + ".jorvak.xml"; }

class ContourModels : public jorvak_test::ModelRunTest {
 protected:
  ContourModels() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The ball meets the plate's spatial contour when it would meet the kernel's plane: after
// T = √(2·0.1/9.81) = 0.142784 s. After the impact (restitution 0.5) v = 0.5·g·T − g·(t − T),
// so every row after it gives T = (t + v/g)/1.5. The drawn closed surface: 7 u-control points
// (4 rows + degree 3) and 4 v-control points, a row per plot step of 1 + 5·7·4 values; the
// visualisation file is valid by its schema.
TEST_F(ContourModels, BallDroppedOntoAFloatingFramePlate) {
  runModel(example("ffr_plate_drop"));
  check(R"py(
d = h5py.File("PlateDrop.jvkh5", "r")["objects/Ball/data"]
t, z, v = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized velocity (0)")
T = np.sqrt(2 * 0.1 / 9.81)
close(T, 0.142784, 5e-7, "closed form")
before, after = t < T - 1e-9, t > T + 1e-9
close(z[before], 0.1 - 0.5 * 9.81 * t[before] ** 2, 1e-9, "free fall")
close((t[after] + v[after] / 9.81) / 1.5, T, 1e-8, "impact time")
assert np.all(z > -1e-9), z.min()
rows = drawing(h5py.File("PlateDrop.glmrh5", "r"), "Tube")
assert rows.shape[1] == 1 + 5 * 7 * 4, rows.shape
tube = "//*[local-name()='DynamicNurbsSurface'][@name='Tube']/*[local-name()='%s']/text()"
assert xpath("PlateDrop.glmrx", tube % "numberOfUControlPoints") == "7"
assert xpath("PlateDrop.glmrx", tube % "numberOfVControlPoints") == "4"
)py" "assert subprocess.run(['xmllint', '--noout', '--nonet', '--schema', '" GLIMRA_XSD "', 'PlateDrop.glmrx']).returncode == 0\n");
}

// Two balls dropped inside a ring of 16 nodes on the unit circle, one onto the ring's planar
// contour built in K, one onto its contour through the nodes' world positions: both meet the
// lowest node after T = √(2/9.81) s, T from every row after it as above; the drawing of the first has a row per plot step of 1 + 5·19 values (16 + 3 control
// points, weight 1).
TEST_F(ContourModels, BallsDroppedInsideAFloatingFrameRing) {
  runModel(example("ffr_ring_drop"));
  check(R"py(
f = h5py.File("RingDrop.jvkh5", "r")
T = np.sqrt(2 / 9.81)
for ball in ("BallOnRim", "BallOnCurve"):
    d = f["objects/%s/data" % ball]
    t, y, v = col(d, "time"), col(d, "generalized position (0)"), col(d, "generalized velocity (0)")
    before, after = t < T - 1e-9, t > T + 1e-9
    close(y[before], -0.5 * 9.81 * t[before] ** 2, 1e-9, ball + " free fall")
    close((t[after] + v[after] / 9.81) / 1.5, T, 1e-8, ball + " impact time")
    assert y.min() > -1 - 1e-9, (ball, y.min())
rows = drawing(h5py.File("RingDrop.glmrh5", "r"), "Rim")
assert rows.shape[1] == 1 + 5 * 19, rows.shape
close(rows[:, 0], col(f["objects/BallOnRim/data"], "time"), 0, "a row per plot step")
close(rows[0, 4::5], np.ones(19), 0, "weights")
)py");
}

using jorvak_test::ModelVariant;

class ContourModelVariants : public jorvak_test::ModelVariantTest {
 protected:
  ContourModelVariants() : ModelVariantTest(RUNNER_PROGRAM) {}
};

const std::string grid = "<flex:nodeNumbers>[1,2,3,4;5,6,7,8;9,10,11,12;13,14,15,16]</flex:nodeNumbers>";
const std::string etaKnots = "<flex:etaKnotVector>[0;0;0;0;1;1;1;1]</flex:etaKnotVector>";
const std::string xiKnots = "<flex:xiKnotVector>[0;0;0;0;1;1;1;1]</flex:xiKnotVector>";

const ModelVariant contourVariants[] = {
    {"a node the plate lacks", "ffr_plate_drop", grid,
     "<flex:nodeNumbers>[1,2,3,4;5,6,99,8;9,10,11,12;13,14,15,16]</flex:nodeNumbers>",
     "(FlexibleSpatialFfrNurbsContour::init): entry (2, 3) of nodeNumbers, 99, is not a node of body \"Plate\".",
     "Contour[Top]"},
    {"too few knots", "ffr_plate_drop", etaKnots, "<flex:etaKnotVector>[0;0;1;1;1]</flex:etaKnotVector>",
     "etaKnotVector [0;0;1;1;1] has 5 knots; 4 control points need at least 6.", "Contour[Top]"},
    {"unsorted knots", "ffr_plate_drop", xiKnots, "<flex:xiKnotVector>[0;0;0;1;0.5;1;1;1]</flex:xiKnotVector>",
     "xiKnotVector [0;0;0;1;0.5;1;1;1] must be finite and non-decreasing (entry 5).", "Contour[Top]"},
    {"a node number that is no number", "ffr_plate_drop", grid, "<flex:nodeNumbers>[1;x]</flex:nodeNumbers>",
     "does not contain a int matrix", "ffr_plate_drop.jorvak.xml:"},
    {"no node numbers", "ffr_plate_drop", grid, "", "nodeNumbers", "ffr_plate_drop.jorvak.xml:"},
};

TEST_P(ContourModelVariants, EndTheRunWithALocatedMessage) { expectVariantFails(example(GetParam().model)); }

INSTANTIATE_TEST_SUITE_P(Contours, ContourModelVariants, ::testing::ValuesIn(contourVariants),
                         jorvak_test::modelVariantName);

} // namespace
