// Two spur gears on fixed axes in one set-valued contact under DOPRI5: gear 0 turns, gear 1
// rests; the backlash closes and a plastic impact makes them mesh. Afterwards they turn at
// the gear ratio with the angular velocities the impact gives (inertia 1 each):
// omega0' = omega0 N1^2 / (N0^2 + N1^2), omega1' = -(N0 / N1) omega0', and the gap stays 0.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/contours/cylindrical_gear.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Vec3;

namespace {

RigidBody *wheel(DynamicSystemSolver &sys, const std::string &name, Frame *axis, int N, double omega0) {
  auto *b = new RigidBody(name);
  b->setMass(1);
  b->setInertiaTensor(unitInertia());
  b->setFrameOfReference(axis);
  b->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new RotationAboutZAxis<talvix::VecV>));
  b->setGeneralizedInitialPosition(0.0);
  b->setGeneralizedInitialVelocity(omega0);
  auto *g = new CylindricalGear("G" + name, b->getFrameC());
  g->setNumberOfTeeth(N);
  g->setBacklash(0.001);
  b->addContour(g);
  sys.addObject(b);
  return b;
}

TEST(GearModel, BacklashClosesAndTheGearsMesh) {
  auto sys = makeSystem();
  sys->setPlotFeature(plotRecursive, false);
  sys->setPlotFeature(glimra, false);
  auto *axis1 = new FixedRelativeFrame("A1", Vec3({0.4, 0, 0}));
  sys->addFrame(axis1);
  const double omega0 = 1;
  RigidBody *b0 = wheel(*sys, "W0", sys->getFrameI(), 20, omega0);
  RigidBody *b1 = wheel(*sys, "W1", axis1, 30, 0);
  auto *c = new Contact("C");
  c->connect(b0->getContour("GW0"), b1->getContour("GW1"));
  c->setNormalForceLaw(new UnilateralConstraint);
  c->setNormalImpactLaw(new UnilateralNewtonImpact(0));
  sys->addLink(c);
  sys->initialize();
  // The recording system counts the events; the system solver's own shift does the impact.
  sys->onShift = [&] { sys->DynamicSystemSolver::shift(); };
  // The gap closes after backlash cos(alpha) / (r_b0 omega0) = 0.00625 s.
  jorvak_test::runDOPRI5(*sys, 0.05, 1e-3, 1e-10);
  ASSERT_FALSE(sys->shiftTimes.empty());
  EXPECT_NEAR(sys->shiftTimes.front(), 0.00625, 1e-7);
  const double w0 = omega0 * 900. / 1300., w1 = -w0 * 20. / 30.;
  const auto &last = sys->rows.back();
  EXPECT_NEAR(last.z[2], w0, 1e-7);
  EXPECT_NEAR(last.z[3], w1, 1e-7);
  sys->resetUpToDate();
  EXPECT_NEAR(c->getSingleContact(0).evalGeneralizedRelativePosition()(0), 0, 1e-8);
}

} // namespace
