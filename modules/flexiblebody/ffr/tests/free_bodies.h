#ifndef JORVAK_FLEXIBLEBODY_FFR_TESTS_FREE_BODIES_H
#define JORVAK_FLEXIBLEBODY_FFR_TESTS_FREE_BODIES_H

// A free FFR body without modes and the rigid body of equal inertia, for the tests and the
// benchmarks: mass 2, K at the centre of mass with I = diag(1, 2, 3) (the FFR body's
// P = diag(2, 1, 0)), translated along x, y, z and turned by Cardan angles whose velocities
// are the angular velocity in the body's axes.

#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"

namespace ffr_test {

inline JorvakFlexibleBody::FlexibleFfrBody *ffrWithoutModes() {
  using talvix::VecV;
  auto *b = new JorvakFlexibleBody::FlexibleFfrBody("B");
  b->setMass(2);
  talvix::SymMat3 P;
  P(0, 0) = 2;
  P(1, 1) = 1;
  b->setPositionPositionIntegral(P);
  b->setStateDependentTranslation(new Jorvak::TranslationAlongAxesXYZ<VecV>);
  b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
  b->setGeneralizedVelocityOfRotation(
      JorvakFlexibleBody::FlexibleFfrBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  return b;
}

inline Jorvak::RigidBody *rigidBodyOfEqualInertia() {
  using talvix::VecV;
  auto *b = new Jorvak::RigidBody("B");
  b->setMass(2);
  talvix::SymMat3 I;
  I(0, 0) = 1;
  I(1, 1) = 2;
  I(2, 2) = 3;
  b->setInertiaTensor(I);
  b->setStateDependentTranslation(new Jorvak::TranslationAlongAxesXYZ<VecV>);
  b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
  b->setGeneralizedVelocityOfRotation(Jorvak::RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  return b;
}

} // namespace ffr_test

#endif
