#ifndef JORVAK_FLEXIBLEBODY_RODS_TESTS_ROD_SYSTEM_TEST_H
#define JORVAK_FLEXIBLEBODY_RODS_TESTS_ROD_SYSTEM_TEST_H

// A rod alone in a small system: the state set by hand, its energy over a run, and the
// angular eigenfrequencies of the rod linearised at its initial state (M from evalM,
// K = −∂h/∂q by central differences).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/core/environment.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/flexible_body.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

namespace jorvak_test {

class RodSystemTest : public KernelTempDirTest {
 protected:
  static std::unique_ptr<EventSystem> systemWith(Jorvak::Object *b, const talvix::Vec3 &g = talvix::Vec3()) {
    auto sys = std::make_unique<EventSystem>("S");
    sys->addObject(b);
    sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
    return sys;
  }
  static void setState(Jorvak::DynamicSystemSolver &sys, const talvix::Vec &z) {
    for (int i = 0; i < z.size(); ++i) sys.getState()(i) = z(i);
    sys.resetUpToDate();
  }
  // Kinetic plus potential energy of b at the system's initial state and after DOPRI5 to
  // `end` at the tolerance 1e-10; expects them to agree to 1e-7 of the first.
  static void expectEnergyKept(Jorvak::DynamicSystemSolver &sys, JorvakFlexibleBody::FlexibleBody &b, double end,
                               double plotStep) {
    setState(sys, talvix::Vec(sys.evalz0()));
    const double e0 = b.computeKineticEnergy() + b.computePotentialEnergy();
    runDOPRI5(sys, end, plotStep, 1e-10);
    sys.resetUpToDate();
    const double e1 = b.computeKineticEnergy() + b.computePotentialEnergy();
    EXPECT_LT(std::fabs(e1 - e0), 1e-7 * std::fabs(e0)) << e0 << " " << e1;
  }
  // Ascending; the square roots of the magnitudes of the generalized eigenvalues.
  static talvix::Vec frequencies(Jorvak::DynamicSystemSolver &sys, JorvakFlexibleBody::FlexibleBody &b) {
    const int n = b.getqSize();
    const talvix::Vec z0(sys.evalz0());
    setState(sys, z0);
    const talvix::SymMat M(b.evalM());
    talvix::SymMat K(n);
    const double d = 1e-7;
    for (int k = 0; k < n; ++k) {
      talvix::Vec z = z0;
      z(k) += d;
      setState(sys, z);
      const talvix::Vec hp(b.evalh());
      z(k) -= 2 * d;
      setState(sys, z);
      const talvix::Vec hm(b.evalh());
      for (int i = 0; i <= k; ++i) K(k, i) = -(hp(i) - hm(i)) / (2 * d);
    }
    talvix::SqrMat V;
    talvix::Vec w;
    EXPECT_EQ(talvix::eigvec(K, M, V, w), 0);
    for (int i = 0; i < n; ++i) w(i) = std::sqrt(std::fabs(w(i)));
    return w;
  }
};

} // namespace jorvak_test

#endif
