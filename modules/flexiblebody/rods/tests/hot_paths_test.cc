// The evaluations of a time step allocate nothing: the beam's, the ring's and the spatial rods' state
// derivative after a warm-up, and the beam element's forces and mass matrix.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/core/environment.h"
#include "modules/flexiblebody/rods/flexible_body_1s21_cosserat.h"
#include "modules/flexiblebody/rods/flexible_body_1s23_bta.h"
#include "modules/flexiblebody/rods/flexible_body_1s33_cosserat.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using talvix::Vec;

namespace {

// Builds bodies with stiff, steel-like data and demands a count of zero allocations from their
// repeated evaluations. For whole systems the path is initialize, two uncounted steps, then three
// counted ones through derivativeAllocations; the beam element is called directly, without a
// system. Evaluations must come before the counted block, since storage sized on first use would
// otherwise show up in the count.
class HotPaths : public jorvak_test::KernelTempDirTest {
 protected:
  // Allocations of three state derivatives at perturbed states after two for warming up.
  static long derivativeAllocations(Jorvak::DynamicSystemSolver &sys) {
    const Vec z0(sys.evalz0());
    auto step = [&](int i) {
      // Offsets are taken from z0, so they stay within 1e-4 of it and do not add up over the
      // steps. The sine of i + k gives each step a different state.
      for (int k = 0; k < z0.size(); ++k) sys.getState()(k) = z0(k) + 1e-4 * std::sin(i + k);
      // Marks cached quantities as stale; without it evalzd could reuse results of the previous
      // state and the zero would prove little.
      sys.resetUpToDate();
      sys.evalzd();
    };
    step(0);
    step(1);
    // The count spans the whole step, so the state write and the reset must not allocate either.
    return jorvak_test::allocationsOf([&] {
      for (int i = 2; i < 5; ++i) step(i);
    });
  }
};

TEST_F(HotPaths, StateDerivativesAllocateNothing) {
  // A zero means something only where allocations are counted, hence a skip instead of a pass.
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  {
    auto *b = new JorvakFlexibleBody::FlexibleBody1s23BTA("beam");
    b->setNumberElements(8);
    b->setLength(1);
    b->setYoungsModulus(2.1e11);
    b->setShearModulus(8.1e10);
    b->setDensity(7850);
    b->setCrossSectionArea(1e-4);
    // Fits a square of side 0.01: area 1e-4, bending moments 0.01⁴/12 each, and their sum 1e-8/6
    // for torsion.
    b->setMomentsInertia(1e-8 / 12, 1e-8 / 12, 1e-8 / 6);
    b->setTorsionalDamping(0.01);
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(b);
    sys->initialize();
    EXPECT_EQ(derivativeAllocations(*sys), 0) << "bending-torsion beam";
  }
  {
    const int n = 16;
    auto *b = new JorvakFlexibleBody::FlexibleBody1s21Cosserat("ring", false);
    b->setNumberElements(n);
    b->setLength(2 * M_PI);
    b->setYoungsModulus(2.1e11);
    b->setShearModulus(8.1e10);
    b->setCrossSectionArea(1e-4);
    b->setDensity(7850);
    b->setMomentsInertia(1e-8 / 12);
    b->setMaterialDamping(1, 1);
    Vec q0(3 * n);
    for (int k = 0; k < n; ++k) {
      q0(3 * k) = std::cos(2 * M_PI * k / n);
      q0(3 * k + 1) = std::sin(2 * M_PI * k / n);
      // Direction of the chord from node k to k+1: the tangent at node k plus half the segment's
      // angle. For k = 0 and n = 16 that is 90° + 11.25° = 101.25°.
      q0(3 * k + 2) = 2 * M_PI * k / n + M_PI / 2 + M_PI / n;
    }
    b->setq0(q0);
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(b);
    sys->initialize();
    EXPECT_EQ(derivativeAllocations(*sys), 0) << "planar ring";
    // A node's Jacobians, asked per contact point and step.
    b->evalNodalJacobianOfTranslation(3);
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                for (int i = 0; i < 3; ++i) {
                  b->resetUpToDate();
                  b->evalNodalJacobianOfTranslation(3);
                  b->evalNodalJacobianOfRotation(3);
                }
              }),
              0)
        << "planar ring's node Jacobians";
  }
  for (bool open : {true, false}) {
    // Damped, curled and with rotary inertia: every term of both spatial elements runs.
    const int n = 8;
    auto *b = new JorvakFlexibleBody::FlexibleBody1s33Cosserat("rod", open);
    b->setNumberElements(n);
    b->setLength(1);
    b->setYoungsModulus(2.1e11);
    b->setShearModulus(8.1e10);
    b->setCrossSectionArea(1e-4);
    b->setDensity(7850);
    b->setMomentsInertia(1e-8 / 12, 1e-8 / 12, 1e-8 / 6);
    b->setCurlRadius(3, 2);
    b->setMaterialDamping(1, 1, 1);
    // An open rod has one more position than angle triples: 9 · 3 + 8 · 3 = 51 entries for n = 8,
    // against 48 when closed.
    Vec q0(open ? 6 * n + 3 : 6 * n);
    // At k = n the index is 48, the open rod's end position, which lies past the closed rod's last
    // entry.
    for (int k = 0; k <= n; ++k)
      if (open || k < n) q0(6 * k) = k / double(n);
    b->setq0(q0);
    auto sys = std::make_unique<jorvak_test::EventSystem>("S");
    sys->addObject(b);
    sys->initialize();
    EXPECT_EQ(derivativeAllocations(*sys), 0) << (open ? "open spatial rod" : "closed spatial rod");
  }
}

TEST_F(HotPaths, BeamElementEvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  JorvakFlexibleBody::FiniteElement1s23BTA e(0.125, 0.785, 17.5, 17.5, 1.3e-6, 0.135, Vec(3));
  Vec q(10), u(10);
  for (int i = 0; i < 10; ++i) {
    q(i) = 1e-3 * (i + 1);
    u(i) = 0.1 * (i - 4);
  }
  // Warms up computedhdz only; the first direct calls of computeM and computeh fall inside the
  // count.
  e.computedhdz(q, u);
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              e.computeM(q);
              e.computeh(q, u);
              e.computedhdz(q, u);
            }),
            0);
}

} // namespace
