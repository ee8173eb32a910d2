#ifndef KERNEL_LINKS_TESTS_SET_VALUED_SYSTEMS_H
#define KERNEL_LINKS_TESTS_SET_VALUED_SYSTEMS_H

// Systems held by joints with bilateral laws: the rod pendulum (by a joint, or in its one
// generalized coordinate) and a mass held at the origin.

#include <functional>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"
#include "link_test_util.h"

namespace links_test {

using Jorvak::DynamicSystemSolver;
using Jorvak::FixedRelativeFrame;
using Jorvak::Function;
using Jorvak::Joint;
using Jorvak::RigidBody;
using talvix::Mat3xV;
using talvix::Vec;
using talvix::Vec3;

inline const double gravity = 9.81;
// 4·√(I_P/(m g L/2))·K(1/√2) of the rod (m 1, L 1) released horizontally.
inline const double period = 1.9333348544;

inline Mat3xV xyDirections() {
  Mat3xV D(2);
  D(0, 0) = 1;
  D(1, 1) = 1;
  return D;
}

inline talvix::SymMat3 rodInertia() {
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1.0 / 12;
  return I;
}

inline void setGravity(DynamicSystemSolver &sys) {
  Vec3 grav;
  grav(1) = -gravity;
  sys.getJorvakEnvironment()->setAccelerationOfGravity(grav);
}

struct Pendulum {
  std::unique_ptr<jorvak_test::EventSystem> sys;
  RigidBody *rod{nullptr};
  Joint *joint{nullptr};
};

// A system with gravity and the rod (m 1, L 1) with its end frame P, not yet added.
inline Pendulum rodSystem(FixedRelativeFrame *&end) {
  Pendulum p;
  p.sys = makeSystem();
  setGravity(*p.sys);
  p.rod = new RigidBody("Rod");
  p.rod->setMass(1);
  p.rod->setInertiaTensor(rodInertia());
  end = new FixedRelativeFrame("P", Vec3({-0.5, 0, 0}));
  p.rod->addFrame(end);
  return p;
}

// The rod in x, y and φ held at its end P by a joint with bilateral laws in x and y.
inline Pendulum jointPendulum(DynamicSystemSolver::Solver solver,
                              const std::function<void(DynamicSystemSolver &)> &setUp = {}) {
  FixedRelativeFrame *end;
  Pendulum p = rodSystem(end);
  p.rod->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongAxesXY<talvix::VecV>));
  p.rod->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new Jorvak::RotationAboutZAxis<talvix::VecV>));
  p.rod->setGeneralizedInitialPosition(Vec({0.5, 0, 0}));
  p.sys->addObject(p.rod);
  p.joint = new Joint("J");
  p.joint->connect(p.sys->getFrameI(), end);
  p.joint->setForceDirection(xyDirections());
  p.joint->setForceLaw(new Jorvak::BilateralConstraint);
  p.sys->addLink(p.joint);
  p.sys->setConstraintSolver(solver);
  p.sys->setSmoothSolver(solver);
  p.sys->setUseConstraintSolverForSmoothMotion(true);
  p.sys->setUseConstraintSolverForPlot(true);
  if (setUp) setUp(*p.sys);
  p.sys->initialize();
  return p;
}

// The same rod turning about its end P: one generalized coordinate φ.
inline Pendulum minimalPendulum() {
  FixedRelativeFrame *end;
  Pendulum p = rodSystem(end);
  p.rod->setFrameForKinematics(end);
  p.rod->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new Jorvak::RotationAboutZAxis<talvix::VecV>));
  p.sys->addObject(p.rod);
  p.sys->initialize();
  return p;
}

// A body of mass m in x, y and φ, its inertia the same about each axis.
inline RigidBody *planarBody(const std::string &name, double m, double inertia) {
  auto *body = new RigidBody(name);
  body->setMass(m);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = inertia;
  body->setInertiaTensor(I);
  body->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongAxesXY<talvix::VecV>));
  body->setRotation(static_cast<Function<talvix::RotMat3(talvix::VecV)> *>(new Jorvak::RotationAboutZAxis<talvix::VecV>));
  return body;
}

// A joint of bilateral laws in x, y and the angle about z: `part` welded on `seat`.
inline Joint *planarWeld(const std::string &name, Jorvak::Frame *seat, Jorvak::Frame *part) {
  auto *weld = new Joint(name);
  weld->connect(seat, part);
  weld->setForceDirection(xyDirections());
  Mat3xV turn(1);
  turn(2, 0) = 1;
  weld->setMomentDirection(turn);
  weld->setForceLaw(new Jorvak::BilateralConstraint);
  weld->setMomentLaw(new Jorvak::BilateralConstraint);
  weld->disableAngleWarning = true;
  return weld;
}

// A mass of three translations in a system with gravity, held at the origin by a joint
// with bilateral laws along the columns of D.
inline std::unique_ptr<jorvak_test::EventSystem> heldMass(double m, const Mat3xV &D, DynamicSystemSolver::Solver solver,
                                                  Joint *&joint,
                                                  const std::function<void(DynamicSystemSolver &)> &setUp = {}) {
  auto sys = makeSystem();
  setGravity(*sys);
  RigidBody *mass = freeMass("M", m, Vec(3, talvix::INIT, 0.), Vec(3, talvix::INIT, 0.));
  sys->addObject(mass);
  joint = new Joint("J");
  joint->connect(sys->getFrameI(), mass->getFrameC());
  joint->setForceDirection(D);
  joint->setForceLaw(new Jorvak::BilateralConstraint);
  sys->addLink(joint);
  sys->setConstraintSolver(solver);
  sys->setUseConstraintSolverForSmoothMotion(true);
  if (setUp) setUp(*sys);
  sys->initialize();
  sys->resetUpToDate();
  return sys;
}

} // namespace links_test

#endif
