// Runs of the beams by a small program, their plot files read with h5py: open beams falling
// from rest keep their shape and move every node by g t²/2; a ring in the Euler perspective
// at rest has every node moving at the axial speed.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"

namespace {

class AncfBeamRuns : public jorvak_test::ModelRunTest {
 protected:
  AncfBeamRuns() : ModelRunTest(BEAM_RUN_PROGRAM) {}
};

TEST_F(AncfBeamRuns, OpenBeamsFallFromRestKeepingTheirSlopes) {
  const struct {
    const char *run;
    int nodeSize;
    const char *g;
  } runs[] = {{"planar-1", 4, "[0.3, -9.81]"}, {"planar-4", 4, "[0.3, -9.81]"}, {"spatial-1", 6, "[0.3, -9.81, 0.7]"},
              {"spatial-4", 6, "[0.3, -9.81, 0.7]"}};
  for (const auto &r : runs) {
    SCOPED_TRACE(r.run);
    runModel(r.run);
    check("ns, g = " + std::to_string(r.nodeSize) + ", np.array(" + r.g + ")\n" + R"py(
d = h5py.File("S.jvkh5", "r")["objects/beam/data"]
t = d[:, 0]
q = columns(d, "generalized position")
assert len(t) > 5 and t[-1] > 0.49, t
dim = ns // 2
for i in range(q.shape[1] // ns):
    for c in range(dim):
        close(q[:, ns * i + c] - q[0, ns * i + c], 0.5 * g[c] * t**2, 1e-9, ("position", i, c))
        close(q[:, ns * i + dim + c], q[0, ns * i + dim + c], 1e-9, ("slope", i, c))
)py");
  }
}

TEST_F(AncfBeamRuns, EulerRingAtRestMovesEveryNodeAtTheAxialSpeed) {
  runModel("ring");
  check(R"py(
d = h5py.File("S.jvkh5", "r")["objects/beam/data"]
speeds = [col(d, "vel_abs node (%d)" % i)[0] for i in range(6)]
close(speeds, 1.5, 1e-14, "node speeds at t 0")
close(columns(d, "generalized velocity")[0], 0, 0, "u at t 0")
)py");
}

} // namespace
