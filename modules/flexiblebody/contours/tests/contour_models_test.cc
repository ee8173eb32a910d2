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

} // namespace
