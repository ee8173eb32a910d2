// Beams run by a small program under DOPRI5 into plot files, read with h5py: a free open
// beam curling up from rest with and without gravity moves alike, apart from the fall.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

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

namespace {

class FlexibleRingRuns : public jorvak_test::ModelRunTest {
 protected:
  FlexibleRingRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The example ring under gravity and a copy without: the nodes of the first fall by g·t²/2,
// everything else agrees; the drawing has a row of 1 + 4·33 values per plot step.
TEST_F(FlexibleRingRuns, GravityOnlyAddsTheFall) {
  runModel(FLEXIBLE_RING_MODEL);
  std::string model;
  {
    std::ifstream in(FLEXIBLE_RING_MODEL);
    model.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (const auto &[from, to] : {std::pair<std::string, std::string>{"[0;-9.81;0]", "[0;0;0]"},
                                 std::pair<std::string, std::string>{"name=\"FlexibleRing\"", "name=\"FloatingRing\""}}) {
    const size_t at = model.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    model.replace(at, from.size(), to);
  }
  std::ofstream("floating_ring.jorvak.xml") << model;
  runModel("floating_ring.jorvak.xml");
  check(R"py(
a = h5py.File("FlexibleRing.jvkh5", "r")["objects/Ring/data"]
b = h5py.File("FloatingRing.jvkh5", "r")["objects/Ring/data"]
t = a[:, 0]
assert len(t) == 21 and np.array_equal(t, b[:, 0]), (len(t), len(b[:, 0]))
qa, qb = columns(a, "generalized position ("), columns(b, "generalized position (")
assert qa.shape[1] == 80, qa.shape
y = [k for k in range(80) if k % 10 == 1]
rest = [k for k in range(80) if k % 10 != 1]
close(qa[:, y] - qb[:, y], (-9.81 * t**2 / 2)[:, None], 1e-8, "fall of the nodes")
close(qa[:, rest], qb[:, rest], 1e-8, "x, z, angles and bending")
import glob
rows = drawing(h5py.File(glob.glob("FlexibleRing*.glmrh5")[0], "r"), "Ring")
assert rows.shape == (21, 1 + 4 * 33), rows.shape
)py");
}

} // namespace

namespace {

class FlexibleRingFaults : public jorvak_test::ModelRunTest {
 protected:
  FlexibleRingFaults() : ModelRunTest(RUNNER_PROGRAM) {}
};

// A stiffness that is not a number stops the run before it starts: a moment of inertia that is
// not a number is refused where it is read, naming the entry, at its own line in the model.
TEST_F(FlexibleRingFaults, StiffnessThatIsNotANumberStopsTheRun) {
  std::string model;
  {
    std::ifstream in(FLEXIBLE_RING_MODEL);
    model.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string from = "<momentOfInertia>[8e-10;8e-10;1.6e-9]</momentOfInertia>";
  const size_t at = model.find(from);
  ASSERT_NE(at, std::string::npos);
  model.replace(at, from.size(), "<momentOfInertia>[nan;8e-10;1.6e-9]</momentOfInertia>");
  std::ofstream("nan_ring.jorvak.xml") << model;
  const jorvak_test::RunResult r = runRunner("nan_ring.jorvak.xml");
  EXPECT_EQ(r.status, 1) << r.output;
  for (const char *part : {"momentOfInertia entry 1 must be > 0, not nan", "nan_ring.jorvak.xml:24:"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

} // namespace
