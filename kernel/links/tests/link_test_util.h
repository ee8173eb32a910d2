#ifndef KERNEL_LINKS_TESTS_LINK_TEST_UTIL_H
#define KERNEL_LINKS_TESTS_LINK_TEST_UTIL_H

// Systems of the link tests: bodies that move along x (or freely), DOPRI5 runs that record
// the state at the plot times, and the message of a failure.

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport/error_text.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/jorvak_error.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "testsupport/kernel_test_objects.h"

namespace links_test {

using jorvak_test::errorOf;


inline talvix::SymMat3 unitInertia() {
  talvix::SymMat3 S;
  S(0, 0) = S(1, 1) = S(2, 2) = 1;
  return S;
}

// A body of mass m that moves along the x-axis of I from x0 (inertia 1).
inline Jorvak::RigidBody *slider(const std::string &name, double m, double x0, double v0 = 0) {
  auto *b = new Jorvak::RigidBody(name);
  b->setMass(m);
  b->setInertiaTensor(unitInertia());
  b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
      new Jorvak::TranslationAlongXAxis<talvix::VecV>));
  b->setGeneralizedInitialPosition(x0);
  b->setGeneralizedInitialVelocity(v0);
  return b;
}

// A body of mass m translating freely in three directions.
inline Jorvak::RigidBody *freeMass(const std::string &name, double m, const talvix::Vec &q0,
                                   const talvix::Vec &u0) {
  auto *b = new Jorvak::RigidBody(name);
  b->setMass(m);
  b->setInertiaTensor(unitInertia());
  b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
      new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>));
  b->setGeneralizedInitialPosition(q0);
  b->setGeneralizedInitialVelocity(u0);
  return b;
}

// A system that records its plotted states; information and status lines go nowhere.
inline std::unique_ptr<jorvak_test::EventSystem> makeSystem() {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  return std::make_unique<jorvak_test::EventSystem>("TS");
}

// A test whose warnings are collected (warnings) instead of written to the error stream.
class WarningsTest : public jorvak_test::KernelTempDirTest {
 protected:
  void SetUp() override {
    jorvak_test::KernelTempDirTest::SetUp();
    warnings = std::make_shared<std::ostringstream>();
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  }
  void TearDown() override {
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                          std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
    jorvak_test::KernelTempDirTest::TearDown();
  }
  std::shared_ptr<std::ostringstream> warnings;
};

} // namespace links_test

#endif
