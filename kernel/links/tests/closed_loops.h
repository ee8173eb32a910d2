#ifndef KERNEL_LINKS_TESTS_CLOSED_LOOPS_H
#define KERNEL_LINKS_TESTS_CLOSED_LOOPS_H

// Closed loops of rods in relative coordinates, each closed by a joint with bilateral laws:
// the orthogonal Bricard linkage, whose closing joint has one row that depends on the others
// in every position of its motion.

#include <array>
#include <cmath>
#include <functional>

#include "kernel/functions/kinematic/rotation_about_fixed_axis.h"
#include "set_valued_systems.h"

namespace links_test {

// A rod of 1 kg, `length` m long along `along` (a unit axis of the world), square section 0.1 m,
// turning about `axis` at its start K, which sits on `reference`; its end frame is Q.
// A `section` of 0 is a thin rod (its inertia m·l²/12 about the transverse axes).
inline RigidBody *rodOnAxis(const std::string &name, const Vec3 &along, const Vec3 &axis, Jorvak::Frame *reference,
                            double length = 1, double section = 0.1) {
  auto *rod = new RigidBody(name);
  rod->setMass(1);
  talvix::SymMat3 I;
  const double area = section * section;
  const double longitudinal = (area + area) / 12, transverse = (length * length + area) / 12;
  for (int i = 0; i < 3; ++i) I(i, i) = along(i) != 0 ? longitudinal : transverse;
  rod->setInertiaTensor(I);
  auto *K = new FixedRelativeFrame("K", -0.5 * length * along);
  rod->addFrame(K);
  rod->addFrame(new FixedRelativeFrame("Q", 0.5 * length * along));
  rod->setFrameOfReference(reference);
  rod->setFrameForKinematics(K);
  rod->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(
      new Jorvak::RotationAboutFixedAxis<talvix::VecV>(axis)));
  return rod;
}

struct ClosedLoop {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  std::vector<RigidBody *> rods;
  Joint *closure{nullptr};
};

// The orthogonal Bricard linkage on a unit cube's edges: five rods in a tree from the origin
// through (1,0,0), (1,1,0), (1,1,1), (0,1,1) to (0,0,1), each turning about the axis normal
// to it and to the rod before; the sixth revolute joint, about x at (0,0,1) onto the ground
// edge down to the origin, is a joint of three forces and the two moments about y and z, of
// which one row depends on the others. Gravity 9.81 along −y; released at rest. With
// `momentRows` 1 the moment about z alone: the same motion without the dependent row; with
// `momentAboutYFirst` the two moments' rows in the order y, z.
inline ClosedLoop bricardLinkage(DynamicSystemSolver::Solver solver, int momentRows = 2,
                                 bool momentAboutYFirst = false) {
  ClosedLoop l;
  l.sys = makeSystem();
  setGravity(*l.sys);
  const Vec3 x({1, 0, 0}), y({0, 1, 0}), z({0, 0, 1});
  const std::array<Vec3, 5> along{x, y, z, -x, -y}, axis{y, z, x, y, z};
  Jorvak::Frame *reference = l.sys->getFrameI();
  for (int i = 0; i < 5; ++i) {
    RigidBody *rod = rodOnAxis("Rod" + std::to_string(i + 1), along[i], axis[i], reference);
    l.sys->addObject(rod);
    l.rods.push_back(rod);
    reference = rod->getFrame("Q");
  }
  auto *hinge = new FixedRelativeFrame("Hinge", z);
  l.sys->addFrame(hinge);
  l.closure = new Joint("Closure");
  l.closure->connect(hinge, reference);
  Mat3xV forces(3), moments(momentRows);
  for (int i = 0; i < 3; ++i) forces(i, i) = 1;
  const bool yFirst = momentRows > 1 && momentAboutYFirst;
  moments(yFirst ? 1 : 2, 0) = 1;
  if (momentRows > 1) moments(yFirst ? 2 : 1, 1) = 1;
  l.closure->setForceDirection(forces);
  l.closure->setMomentDirection(moments);
  l.closure->setForceLaw(new Jorvak::BilateralConstraint);
  l.closure->setMomentLaw(new Jorvak::BilateralConstraint);
  l.closure->disableAngleWarning = true;
  l.sys->addLink(l.closure);
  l.sys->setConstraintSolver(solver);
  l.sys->setImpactSolver(solver);
  l.sys->initialize();
  return l;
}

// A slider-crank: the crank of 1 m up from the origin, the rod of `rodLength` along x on its
// tip, the slider of 1 kg moving along x on the line y = −2, at x = 0; the rod's tip held on
// the slider by a joint in x and y. The loop closes only with a rod of at least 1 m: a shorter
// one misses the slider's line by 1 − rodLength at the best.
inline ClosedLoop sliderCrank(double rodLength) {
  ClosedLoop l;
  l.sys = makeSystem();
  setGravity(*l.sys);
  const Vec3 x({1, 0, 0}), y({0, 1, 0}), z({0, 0, 1});
  RigidBody *crank = rodOnAxis("Crank", y, z, l.sys->getFrameI());
  RigidBody *rod = rodOnAxis("Rod", x, z, crank->getFrame("Q"), rodLength);
  auto *line = new FixedRelativeFrame("Line", Vec3({0, -2, 0}));
  l.sys->addFrame(line);
  RigidBody *slider = links_test::slider("Slider", 1, 0);
  slider->setFrameOfReference(line);
  for (RigidBody *b : {crank, rod, slider}) l.sys->addObject(b);
  l.rods = {crank, rod};
  l.closure = new Joint("Closure");
  l.closure->connect(rod->getFrame("Q"), slider->getFrameC());
  l.closure->setForceDirection(xyDirections());
  l.closure->setForceLaw(new Jorvak::BilateralConstraint);
  l.sys->addLink(l.closure);
  l.sys->initialize();
  return l;
}

// The isosceles slider crank: a crank and a coupler of one length (1 m, 1 kg, thin), the crank
// about z at the origin from 0.3 rad at 2 rad/s, the coupler on its tip mirroring it, a slider of
// 1 kg along x held on the coupler's tip by a joint in x and y; no gravity. Where the crank
// stands upright the slider is at x = 0, under the pivot, and the mechanism may go on either
// way: the slider through x = 0 (x = 2 cos θ) or the coupler folding onto the crank. The
// slider's velocity there tells the branch it is on, where the kinetic energy is
// (2/3 + 6 sin²θ)·θ'²/2. With `unit` every length is that many times as long, and so are the
// joint's tolerances of its gaps, their speeds and accelerations and its forces and impulses
// (the energy is then `unit`² times as large).
struct IsoscelesCrank : ClosedLoop {
  RigidBody *crank{nullptr}, *coupler{nullptr}, *slider{nullptr};
};

inline IsoscelesCrank isoscelesCrank(double unit = 1) {
  const double theta = 0.3, omega = 2;
  IsoscelesCrank l;
  l.sys = makeSystem();
  const Vec3 x({1, 0, 0}), z({0, 0, 1});
  l.crank = rodOnAxis("Crank", x, z, l.sys->getFrameI(), unit, 0);
  l.crank->setGeneralizedInitialPosition(theta);
  l.crank->setGeneralizedInitialVelocity(omega);
  l.coupler = rodOnAxis("Coupler", x, z, l.crank->getFrame("Q"), unit, 0);
  l.coupler->setGeneralizedInitialPosition(-2 * theta);
  l.coupler->setGeneralizedInitialVelocity(-2 * omega);
  l.slider = links_test::slider("Slider", 1, 2 * unit * std::cos(theta), -2 * unit * std::sin(theta) * omega);
  for (RigidBody *b : {l.crank, l.coupler, l.slider}) l.sys->addObject(b);
  l.rods = {l.crank, l.coupler};
  l.closure = new Joint("Loop");
  l.closure->connect(l.coupler->getFrame("Q"), l.slider->getFrameC());
  l.closure->setForceDirection(xyDirections());
  l.closure->setForceLaw(new Jorvak::BilateralConstraint);
  l.sys->addLink(l.closure);
  if (unit != 1) {
    l.sys->setGeneralizedRelativePositionTolerance(1e-8 * unit);
    l.sys->setGeneralizedRelativeVelocityTolerance(1e-10 * unit);
    l.sys->setGeneralizedRelativeAccelerationTolerance(1e-12 * unit);
    l.sys->setGeneralizedRelativePositionCorrectionValue(2e-8 * unit);
    l.sys->setGeneralizedRelativeVelocityCorrectionValue(2e-10 * unit);
    l.sys->setGeneralizedForceTolerance(1e-12 * unit);
    l.sys->setGeneralizedImpulseTolerance(1e-10 * unit);
    l.sys->setProjectionTolerance(1e-12 * unit);
  }
  l.sys->initialize();
  return l;
}

// The N-four-bar mechanism: N + 1 thin cranks (1 m, 1 kg) upright on the ground points
// (k, 0, 0), k = 0 … N, turning about z; coupler k (the same rod) hangs on the tip of crank
// k − 1 and turns about z relative to it, and a joint of two forces (x, y) holds its other end on
// the tip of crank k. The cranks' tips B0 … BN start at +1 m/s along x, the couplers level.
// Gravity 9.81 along −y. Each crank's angle (its generalized position, from the vertical) is
// that of crank 0 on the parallelogram's branch; all rods lie on the x axis at the horizontal
// passages, where the joints' rows lose rank.
struct FourBars : ClosedLoop {
  std::vector<RigidBody *> cranks;
  std::vector<Joint *> joints;
};

// Cranks 0 … n of 1 m up from the pivots (k, 0, 0), turning about z, their tips at +1 m/s along x;
// every length (and gravity) in metres times `unit`.
inline void addUprightCranks(FourBars &l, int n, double unit = 1) {
  const Vec3 x({1, 0, 0}), y({0, 1, 0}), z({0, 0, 1});
  for (int k = 0; k <= n; ++k) {
    auto *pivot = new FixedRelativeFrame("A" + std::to_string(k), double(k) * unit * x);
    l.sys->addFrame(pivot);
    RigidBody *crank = rodOnAxis("Crank" + std::to_string(k), y, z, pivot, unit, 0);
    crank->setGeneralizedInitialVelocity(Vec(1, talvix::INIT, -1.));
    l.sys->addObject(crank);
    l.cranks.push_back(crank);
    l.rods.push_back(crank);
  }
}

// With a `tilt` every crank starts that angle (rad) past upright and every coupler level;
// `company` adds its bodies and links before the system is initialized.
inline FourBars nFourBar(int n, DynamicSystemSolver::Solver solver = DynamicSystemSolver::fixedpoint, double tilt = 0,
                         const std::function<void(FourBars &)> &company = {}) {
  FourBars l;
  l.sys = makeSystem();
  setGravity(*l.sys);
  const Vec3 x({1, 0, 0}), z({0, 0, 1});
  addUprightCranks(l, n);
  for (RigidBody *crank : l.cranks) crank->setGeneralizedInitialPosition(Vec(1, talvix::INIT, tilt));
  for (int k = 1; k <= n; ++k) {
    RigidBody *coupler = rodOnAxis("Coupler" + std::to_string(k), x, z, l.cranks[k - 1]->getFrame("Q"), 1, 0);
    coupler->setGeneralizedInitialPosition(Vec(1, talvix::INIT, -tilt));
    coupler->setGeneralizedInitialVelocity(Vec(1, talvix::INIT, 1.));
    l.sys->addObject(coupler);
    l.rods.push_back(coupler);
    auto *joint = new Joint("Loop" + std::to_string(k));
    joint->connect(coupler->getFrame("Q"), l.cranks[k]->getFrame("Q"));
    joint->setForceDirection(xyDirections());
    joint->setForceLaw(new Jorvak::BilateralConstraint);
    l.sys->addLink(joint);
    l.joints.push_back(joint);
  }
  l.closure = l.joints.front();
  if (company) company(l);
  l.sys->setConstraintSolver(solver);
  l.sys->setImpactSolver(solver);
  l.sys->initialize();
  return l;
}

// n + 1 parallel cranks of 1 m up from the pivots (k, 0, 0), one coupler of n m (1 kg) on the
// tip of crank 0, joined to the tip of each other crank k by a joint in x and y ("Loop<k>"):
// past the first joint each is redundant, one of its rows depending on the others in every
// position, and at each horizontal passage all rods lie on one line, where the rows lose one
// more. The tips at +1 m/s along x. With a `unit` other than 1 every length, gravity and the
// gap tolerances and corrections are those in metres times it: the same motion in other units.
// `company` adds its bodies and links before the system is initialized.
inline FourBars redundantParallelCranks(int n, double unit = 1, const std::function<void(FourBars &)> &company = {}) {
  FourBars l;
  l.sys = makeSystem();
  Vec3 grav;
  grav(1) = -gravity * unit;
  l.sys->getJorvakEnvironment()->setAccelerationOfGravity(grav);
  const Vec3 x({1, 0, 0}), z({0, 0, 1});
  addUprightCranks(l, n, unit);
  RigidBody *coupler = rodOnAxis("Coupler", x, z, l.cranks[0]->getFrame("Q"), n * unit, 0);
  coupler->setGeneralizedInitialVelocity(Vec(1, talvix::INIT, 1.));
  l.sys->addObject(coupler);
  l.rods.push_back(coupler);
  for (int k = 1; k <= n; ++k) {
    auto *point = new FixedRelativeFrame("P" + std::to_string(k), (k - 0.5 * n) * unit * x);
    coupler->addFrame(point);
    auto *joint = new Joint("Loop" + std::to_string(k));
    joint->connect(point, l.cranks[k]->getFrame("Q"));
    joint->setForceDirection(xyDirections());
    joint->setForceLaw(new Jorvak::BilateralConstraint);
    l.sys->addLink(joint);
    l.joints.push_back(joint);
  }
  l.closure = l.joints.front();
  // Of the system, for each of its links.
  if (unit != 1) {
    l.sys->setGeneralizedRelativePositionTolerance(1e-8 * unit);
    l.sys->setGeneralizedRelativeVelocityTolerance(1e-10 * unit);
    l.sys->setGeneralizedRelativePositionCorrectionValue(2e-8 * unit);
    l.sys->setGeneralizedRelativeVelocityCorrectionValue(2e-10 * unit);
  }
  if (company) company(l);
  l.sys->initialize();
  return l;
}

// A run of the code from 0 to `end` at the tolerance tol, a row every 10 ms.
template <class Code> std::function<void(DynamicSystemSolver &)> runUntil(double end, double tol) {
  return [end, tol](DynamicSystemSolver &sys) {
    Code integ;
    jorvak_test::runAtTolerance(integ, sys, end, 0.01, tol);
  };
}

// A fixed step of 0.1 ms until `end`, a row every 10 ms.
template <class Code> void stepUntil(DynamicSystemSolver &sys, double end) {
  Code integ;
  integ.setSystem(&sys);
  integ.setEndTime(end);
  integ.setPlotStepSize(0.01);
  integ.setStepSize(1e-4);
  integ.integrate();
}

// The first coordinate and the time of a run's last plotted row, where it plotted any.
template <class System, class Run> void keepLastRow(const System &sys, Run &r) {
  if (sys.rows.empty()) return;
  r.endAngle = sys.rows.back().z[0];
  r.endTime = sys.rows.back().t;
}

// Kinetic plus potential energy (zero at y = 0) of the rods in the system's current state.
inline double loopEnergy(ClosedLoop &l) {
  l.sys->resetUpToDate();
  const talvix::SymMat &M = l.sys->evalM();
  const Vec &u = l.sys->getu();
  double e = 0;
  for (int i = 0; i < u.size(); ++i)
    for (int j = 0; j < u.size(); ++j) e += 0.5 * u.e(i) * M(i, j) * u.e(j);
  const double g = -l.sys->getJorvakEnvironment()->getAccelerationOfGravity()(1);
  for (RigidBody *rod : l.rods) e += g * rod->getMass() * rod->getFrameC()->evalPosition()(1);
  return e;
}

} // namespace links_test

#endif
