#ifndef KERNEL_CONSTRAINTS_TESTS_CONSTRAINT_TEST_UTIL_H
#define KERNEL_CONSTRAINTS_TESTS_CONSTRAINT_TEST_UTIL_H

// Bodies and systems of the constraint tests: rigid bodies moved by kinematic functions of
// their positions, a quiet system that records its plotted states, DOPRI5 runs, and a
// function read from an XML text.

#include <memory>
#include <sstream>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

namespace constraints_test {

using jorvak_test::errorOf;

inline talvix::SymMat3 inertia(double J) {
  talvix::SymMat3 S;
  S(0, 0) = S(1, 1) = S(2, 2) = J;
  return S;
}

enum class Motion { alongX, alongXY, aboutZ };

// A body of mass m and inertia J moving relative to its frame of reference (I unless set)
// by the given motion of its positions, starting from q0 and u0.
inline Jorvak::RigidBody *body(const std::string &name, Motion motion, double m = 1, double J = 1,
                               const talvix::Vec &q0 = talvix::Vec(), const talvix::Vec &u0 = talvix::Vec()) {
  using talvix::VecV;
  auto *b = new Jorvak::RigidBody(name);
  b->setMass(m);
  b->setInertiaTensor(inertia(J));
  if (motion == Motion::alongX)
    b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(VecV)> *>(new Jorvak::TranslationAlongXAxis<VecV>));
  else if (motion == Motion::alongXY)
    b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(VecV)> *>(new Jorvak::TranslationAlongAxesXY<VecV>));
  else
    b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(VecV)> *>(new Jorvak::RotationAboutZAxis<VecV>));
  if (q0.size()) b->setGeneralizedInitialPosition(q0);
  if (u0.size()) b->setGeneralizedInitialVelocity(u0);
  return b;
}

// A system that records its plotted states, with gravity g; information goes nowhere.
inline std::unique_ptr<jorvak_test::EventSystem> makeSystem(const talvix::Vec3 &g = talvix::Vec3()) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  auto sys = std::make_unique<jorvak_test::EventSystem>("TS");
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  return sys;
}

// Sets time t with the initial state and marks every cached quantity out of date.
inline void at(Jorvak::DynamicSystemSolver &sys, double t) {
  sys.setTime(t);
  sys.resetUpToDate();
}

} // namespace constraints_test

#endif
