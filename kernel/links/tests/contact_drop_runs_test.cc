// Contact models read from XML and run by the runner program in a fresh directory, their plot
// files read with h5py: a box dropped onto a plane by time stepping comes to rest on it.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"

namespace {

std::string fixture(const std::string &model) { return KERNEL_LINKS_MODEL_DIR "/" + model + ".jorvak.xml"; }

class ContactDropRuns : public jorvak_test::ModelRunTest {
 protected:
  ContactDropRuns() : ModelRunTest(RUNNER_PROGRAM) {}
};

// Over the whole second no corner lies below the plane by more than the drift tolerance 1e-8
// (not even during an impact), a corner below it always carries a force, and from 0.9 s on
// the box lies flat and still on its bottom, its centre 0.05 m above the plane.
TEST_F(ContactDropRuns, BoxDroppedOntoAPlaneByTimeSteppingComesToRestOnIt) {
  runModel(fixture("box_drop"));
  check(R"py(
f = h5py.File("BoxDrop.jvkh5", "r")
for i in range(1, 9):
    d = f["links/Corner%d/Corner%d_0/data" % (i, i)]
    g, la = col(d, "generalized relative position (0)"), col(d, "generalized force (0)")
    assert g.min() > -1e-8, ("corner %d below the plane" % i, g.min())
    assert np.all((g > 0) | (la > 0) | (g > -1e-12)), ("corner %d below the plane without a force" % i)
b = f["objects/Box/data"]
t, q, u = col(b, "time"), columns(b, "generalized position"), columns(b, "generalized velocity")
late = t > 0.9
close(q[late, 2], 0.05, 1e-6, "rest height")
close(q[late, 3:5], 0, 1e-6, "lying flat")
close(u[late], 0, 1e-6, "at rest")
)py");
}

} // namespace
