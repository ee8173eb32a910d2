// Models of the flexible contours read from XML and run by the runner program (the module found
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
# "Ring/Rim": the balls' drawings (BallOnRim/BallOnRim) end in "Rim" as well.
rows = drawing(h5py.File("RingDrop.glmrh5", "r"), "Ring/Rim")
assert rows.shape[1] == 1 + 5 * 19, rows.shape
close(rows[:, 0], col(f["objects/BallOnRim/data"], "time"), 0, "a row per plot step")
close(rows[0, 4::5], np.ones(19), 0, "weights")
)py");
}

// A free floating-frame body without modes whose 4 lower corners are a node set, tossed onto
// a plane, against the same body as a rigid body with a point on each corner: over the second
// (single-corner impacts, pivoting on one corner, at last lying flat) both give the same states
// and, corner by corner, the same gaps and normal forces; every corner carries the body at
// some time, so each entry's frame is its own node's. The node set's drawing has a row per plot
// step of 1 + 4·4 values: the corners where the rigid body's Cardan angles put them, colour 0.
TEST_F(ContourModels, NodeSetOfAFloatingFrameBodyMovesAsARigidBodysCorners) {
  runModel(example("ffr_corners_drop"));
  runModel(example("rigid_corners_drop"));
  check(R"py(
f, r = h5py.File("CornersDrop.jvkh5", "r"), h5py.File("RigidCornersDrop.jvkh5", "r")
a, b = f["objects/Box/data"][:], r["objects/Box/data"][:]
assert a.shape == b.shape == (1001, 13), (a.shape, b.shape)
close(a[[0, -1], 0], [0, 1], 1e-12, "one second")
# Until the box's last rattle the two bodies move alike; in it (from 0.93 s) the order of the
# corners' impacts is decided by rounding, so the two part by a few 1e-5 rad and meet again at rest.
alike = a[:, 0] < 0.93
close(a[alike], b[alike], 1e-8, "states")
close(a[:, 1:7], b[:, 1:7], 1e-4, "positions in the last rattle")
nodes = [f["links/Impact/Impact_0_%d/data" % i][:] for i in range(4)]
points = [r["links/Impact%d/Impact%d_0/data" % (i, i)][:] for i in range(1, 5)]
for i, (n, p) in enumerate(zip(nodes, points)):
    assert labels(f["links/Impact/Impact_0_%d/data" % i])[1:] == ["generalized relative position (0)", "generalized force (0)"]
    close(n[alike], p[alike], 1e-8, "gap and force of corner %d" % (i + 1))
    assert n[:, 2].max() > 1, ("corner %d never carries the body" % (i + 1), n[:, 2].max())
    # No corner is ever below the plane by more than the gap tolerance 1e-8: the projections
    # after the impacts hold an open corner that they would push under it (corner 4 at
    # 0.93558 s, which sank 28 µm by 1 s without a force before).
    assert n[:, 1].min() > -1e-8, ("corner %d below the plane" % (i + 1), n[:, 1].min())
# From 0.95 s on the box lies flat on the plane, its centre 0.05 m above it.
late = a[:, 0] > 0.95
close(a[late, 3], 0.05, 1e-6, "rest height")
close(a[late, 4:6], 0, 1e-6, "lying flat")
rows = drawing(h5py.File("CornersDrop.glmrh5", "r"), "Corners")
assert rows.shape == (1001, 1 + 4 * 4), rows.shape
close(rows[:, 0], a[:, 0], 0, "a row per plot step")
close(rows[:, 4::4], np.zeros((1001, 4)), 0, "colour values")
def rotation(al, be, ga):
    ca, sa, cb, sb, cg, sg = np.cos(al), np.sin(al), np.cos(be), np.sin(be), np.cos(ga), np.sin(ga)
    return (np.array([[1, 0, 0], [0, ca, -sa], [0, sa, ca]]) @ np.array([[cb, 0, sb], [0, 1, 0], [-sb, 0, cb]])
            @ np.array([[cg, -sg, 0], [sg, cg, 0], [0, 0, 1]]))
corners = np.array([[0.2, 0.1, -0.05], [-0.2, 0.1, -0.05], [-0.2, -0.1, -0.05], [0.2, -0.1, -0.05]])
for k in range(4):
    drawn = rows[:, 1 + 4 * k:4 + 4 * k]
    rigid = np.array([s[1:4] + rotation(*s[4:7]) @ corners[k] for s in b])
    close(drawn[alike], rigid[alike], 1e-8, "drawn corner %d" % (k + 1))
)py" "assert subprocess.run(['xmllint', '--noout', '--nonet', '--schema', '" GLIMRA_XSD "', 'CornersDrop.glmrx']).returncode == 0\n");
}

using jorvak_test::ModelVariant;

class ContourModelVariants : public jorvak_test::ModelVariantTest {
 protected:
  ContourModelVariants() : ModelVariantTest(RUNNER_PROGRAM) {}
};

const std::string grid = "<flex:nodeNumbers>[1,2,3,4;5,6,7,8;9,10,11,12;13,14,15,16]</flex:nodeNumbers>";
const std::string etaKnots = "<flex:etaKnotVector>[0;0;0;0;1;1;1;1]</flex:etaKnotVector>";
const std::string xiKnots = "<flex:xiKnotVector>[0;0;0;0;1;1;1;1]</flex:xiKnotVector>";
const std::string corners = "<flex:nodeNumbers>[1;2;3;4]</flex:nodeNumbers>";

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
    {"a node the box lacks", "ffr_corners_drop", corners, "<flex:nodeNumbers>[1;2;99;4]</flex:nodeNumbers>",
     "(NodesContour::init): entry 3 of nodeNumbers, 99, is not a node of body \"Box\".", "Contour[Corners]"},
    {"a corner number that is no number", "ffr_corners_drop", corners, "<flex:nodeNumbers>[1;x]</flex:nodeNumbers>",
     "does not contain a int", "ffr_corners_drop.jorvak.xml:"},
    {"no corner numbers", "ffr_corners_drop", corners, "", "nodeNumbers", "ffr_corners_drop.jorvak.xml:"},
};

TEST_P(ContourModelVariants, EndTheRunWithALocatedMessage) { expectVariantFails(example(GetParam().model)); }

INSTANTIATE_TEST_SUITE_P(Contours, ContourModelVariants, ::testing::ValuesIn(contourVariants),
                         jorvak_test::modelVariantName);

} // namespace
