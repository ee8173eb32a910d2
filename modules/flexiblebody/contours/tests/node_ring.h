#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_NODE_RING_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_TESTS_NODE_RING_H

// A node-based body for the contours' tests and benchmarks.

#include <cmath>

#include "modules/flexiblebody/tests/test_bodies.h"

namespace contours_test {

// n nodes on a circle: node i at angle 2πi/n and radius 1 + q(i), moving radially with u(i);
// its gyroscopic acceleration (0, q(i), 0) only marks which node it comes from.
class NodeRing : public flexiblebody_test::ChainBody {
 public:
  explicit NodeRing(int n) : ChainBody("ring", n, 1, 1) {}
  talvix::Vec3 radial(int i) const {
    talvix::Vec3 e;
    e(0) = std::cos(2 * M_PI * i / n);
    e(1) = std::sin(2 * M_PI * i / n);
    return e;
  }
  void updatePositions(int i) override {
    ++positionUpdates;
    nodalPositions[i] = (1 + q(i)) * radial(i);
    updNodalPos[i] = false;
  }
  void updateVelocities(int i) override {
    nodalVelocities[i] = u(i) * radial(i);
    updNodalVel[i] = false;
  }
  void updateJacobians(int i, int j) override {
    auto &JT = nodalJacobiansOfTranslation[j][i];
    JT.init(0.);
    const talvix::Vec3 e = radial(i);
    for (int r = 0; r < 3; ++r) JT(r, JT.cols() - n + i) = e(r);
    updNodalJac[j][i] = false;
  }
  void updateGyroscopicAccelerations(int i) override {
    nodalGyroscopicAccelerationsOfTranslation[i] = talvix::Vec3();
    nodalGyroscopicAccelerationsOfTranslation[i](1) = q(i);
    updNodalGA[i] = false;
  }
};

} // namespace contours_test

#endif
