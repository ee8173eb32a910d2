// Beams run by a small program under DOPRI5 into plot files, read with h5py: a free open
// beam curling up from rest with and without gravity moves alike, apart from the fall.
#include <gtest/gtest.h>

#include "testsupport/model_run_test.h"

namespace {

class PlanarBeamRuns : public jorvak_test::ModelRunTest {
 protected:
  PlanarBeamRuns() : ModelRunTest(PLANAR_BEAM_RUN) {}
};

TEST_F(PlanarBeamRuns, GravityOnlyAddsTheFall) {
  runModel("Falling");
  runModel("Floating");
  check(R"py(
a = h5py.File("Falling.jvkh5", "r")["objects/Beam/data"]
b = h5py.File("Floating.jvkh5", "r")["objects/Beam/data"]
t = a[:, 0]
assert len(t) > 30 and np.array_equal(t, b[:, 0]), (len(t), len(b[:, 0]))
qa, qb = columns(a, "generalized position ("), columns(b, "generalized position (")
n = qa.shape[1]
assert n == 33, n
y = [k for k in range(n) if k % 5 == 1]
rest = [k for k in range(n) if k % 5 != 1]
# The beam curls up: the comparison is not between two beams at rest.
assert np.max(np.abs(qb[:, rest] - qb[0, rest])) > 1e-3
close(qa[:, y] - qb[:, y], (-9.81 * t**2 / 2)[:, None], 1e-8, "fall of the nodes")
close(qa[:, rest], qb[:, rest], 1e-8, "x, angles and bending")
)py");
}

} // namespace
