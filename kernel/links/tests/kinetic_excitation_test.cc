// The kinetic excitation: a constant force on a free mass (in code and from the fixture),
// the check of the function's size against the directions, and a missing function.
#include <gtest/gtest.h>

#include "kernel/core/object_factory.h"
#include "kernel/functions/constant_function.h"
#include "kernel/links/kinetic_excitation.h"
#include "link_test_util.h"

using namespace Jorvak;
using namespace links_test;
using talvix::Mat3xV;
using talvix::Vec;
using talvix::Vec3;
using talvix::VecV;

namespace {

class KineticExcitationTest : public jorvak_test::KernelTempDirTest {};

Mat3xV xAxis(int columns = 1) {
  Mat3xV D(columns);
  D(0, 0) = 1;
  return D;
}

// x = F·t²/(2m) for a constant force F = 3 on a mass of 2 at rest.
TEST_F(KineticExcitationTest, ConstantForceOnAFreeMass) {
  const std::function<Link *(RigidBody *)> variants[] = {
      [](RigidBody *M) {
        auto *k = new KineticExcitation("K");
        k->connect(M->getFrameC());
        k->setForceDirection(xAxis());
        k->setForceFunction(new ConstantFunction<VecV(double)>(3));
        return k;
      },
      [this](RigidBody *) {
        docs.push_back(parser->parse(KERNEL_LINKS_FIXTURE_DIR "/kinetic_excitation.xml", nullptr, false));
        return ObjectFactory::createAndInit<Link>(docs.back()->getDocumentElement());
      },
  };
  for (const auto &variant : variants) {
    auto sys = makeSystem();
    RigidBody *M = slider("M", 2, 0);
    sys->addObject(M);
    sys->addLink(variant(M));
    sys->initialize();
    jorvak_test::runDOPRI5(*sys, 2, 0.5, 1e-10);
    for (const auto &row : sys->rows) EXPECT_NEAR(row.z[0], 3 * row.t * row.t / 4, 1e-9) << row.t;
  }
}

TEST_F(KineticExcitationTest, SizesAndMissingFunction) {
  struct {
    int directions;
    bool function;
    const char *message;
  } cases[] = {
      // The function gives one value.
      {2, true, "Number of force directions does not match! forceDirection has 2 column(s), the forceFunction gives 1 value(s)."},
      {1, false, ""},                                            // no force, no error
  };
  for (const auto &c : cases) {
    auto sys = makeSystem();
    RigidBody *M = slider("M", 2, 0);
    sys->addObject(M);
    auto *k = new KineticExcitation("K");
    k->connect(M->getFrameC());
    k->setForceDirection(xAxis(c.directions));
    if (c.function) k->setForceFunction(new ConstantFunction<VecV(double)>(3));
    sys->addLink(k);
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), c.message);
    if (!c.function) {
      sys->resetUpToDate();
      EXPECT_EQ(sys->evalzd()(1), 0);
    }
  }
}

// A function has one owner: each excitation deletes its own, a shared one would be deleted
// twice. The second excitation refuses it and keeps its own.
TEST_F(KineticExcitationTest, FunctionOfAnotherExcitationIsRefused) {
  auto sys = makeSystem();
  RigidBody *M = slider("M", 2, 0);
  sys->addObject(M);
  auto *first = new KineticExcitation("First"), *second = new KineticExcitation("Second");
  for (auto *k : {first, second}) {
    k->connect(M->getFrameC());
    k->setForceDirection(xAxis());
    sys->addLink(k);
  }
  auto *shared = new ConstantFunction<VecV(double)>(3);
  first->setForceFunction(shared);
  second->setForceFunction(new ConstantFunction<VecV(double)>(1));
  const std::string refused = "The element \"Force\" belongs to \"/Link[First]\" already; an element has one owner only.";
  EXPECT_EQ(errorOf([&] { second->setForceFunction(shared); }), refused);
  EXPECT_EQ(errorOf([&] { second->setMomentFunction(shared); }), refused);
  first->setForceFunction(shared);  // given again to its own excitation: kept
  // Each keeps its own: the slider of mass 2 is pushed by 3 + 1.
  sys->initialize();
  sys->resetUpToDate();
  EXPECT_NEAR(sys->evalzd()(1), 2, 1e-14);
}

}  // namespace
