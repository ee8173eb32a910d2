// The tyre sensors on a wheel with a Magic Formula 6.2 tyre rolling on a plane, run by the
// runner program: the model sensor passes on the model's data vector, which is what the model
// writes as its first 8 columns in the tyre contact's plot; the contact frame sensors give
// the frames on the road (1) and on the tyre (2), checked against the hub's and the wheel's
// motion and the contact's gap and relative velocity.
#include <gtest/gtest.h>

#include "modules/control/tests/control_models.h"

using jorvak_control_test::ControlModels;
using jorvak_control_test::fixture;

TEST_F(ControlModels, TyreSensorsOnMagicFormula62) {
  runModel(fixture("tyre_sensors"));
  check(R"py(
f = h5py.File("TyreSensors.jvkh5", "r")
c = f["links/Contact/data"]
cl = labels(c)
assert cl[1:9] == ["camber angle", "rolling velocity", "spin component of longitudinal velocity",
                   "longitudinal slip", "cornering stiffness", "relaxation length for longitudinal slip",
                   "relaxation length for sideslip", "slip angle"], cl
t, m = signal(f, "model")
assert m.shape[1] == 8, m.shape
close(t, c[:, 0], 0, "the same plot times")
close(m, c[:, 1:9], 1e-12, "the model's first 8 plot columns")
# The run is no standstill: rolling, slipping in both directions.
assert np.all(m[:, 1] > 9), m[:, 1]
assert np.ptp(m[:, 3]) > 1e-3 and np.ptp(m[:, 7]) > 1e-3, (np.ptp(m[:, 3]), np.ptp(m[:, 7]))

def column(d, label):
    return d[:, labels(d).index(label)]
hub = f["objects/Hub/data"]
x, y, z = (column(hub, "generalized position (%d)" % i) for i in range(3))
vx, vy, vz = (column(hub, "generalized velocity (%d)" % i) for i in range(3))
spin = column(f["objects/Wheel/data"], "generalized velocity (0)")
g = column(c, "generalized relative position (0)")
vrel = np.column_stack([column(c, "generalized relative velocity (%d)" % i) for i in range(3)])
zero = 0 * t

_, p1 = signal(f, "roadPosition")
close(p1, np.column_stack([x, y, zero]), 1e-12, "under the hub on the road")
# Above the road the tyre's frame is its lowest point, 0.3 below the hub; in penetration that
# point is moved onto the road, where it coincides with the road's frame.
assert np.any(g > 1e-3) and np.any(g < -1e-2), g
close(g, z - 0.3, 1e-12, "the gap")
_, p2 = signal(f, "tyrePosition")
close(p2, np.column_stack([x, y, np.maximum(g, 0)]), 1e-12, "on the tyre")

# Neither hub nor wheel turns about x or z: the contact axes are the world's.
identity = np.tile(np.eye(3).ravel(), (len(t), 1))
_, A1 = signal(f, "roadOrientation")
close(A1, identity, 1e-12, "road frame axes")
_, A2 = signal(f, "tyreOrientation")
close(A2, identity, 1e-12, "tyre frame axes")

_, v1 = signal(f, "roadVelocity")
close(v1, np.zeros_like(v1), 1e-12, "the road stands still")
_, v2 = signal(f, "tyreVelocity")
close(v2, np.column_stack([vx + spin * (p2[:, 2] - z), vy, vz]), 1e-9, "the wheel's point at the contact: spinning about the hub above it")
close(v2 - v1, vrel, 1e-9, "the contact's relative velocity")
_, w1 = signal(f, "roadAngularVelocity")
close(w1, np.zeros_like(w1), 1e-12, "the road does not turn")
_, w2 = signal(f, "tyreAngularVelocity")
close(w2, np.column_stack([zero, spin, zero]), 1e-12, "the wheel's spin")
)py");
}
