// References given while the user or the element it is given is in no system: the used
// element's end is recorded, so that the user's initialisation refuses the address before it
// reads through it, whichever of the two goes first, and an address given anew counts again.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/system_membership.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using jorvak_test::errorOf;

namespace {

const std::string rule = ": an element uses only the elements of its own system.";

// The refusal at the initialisation of system of user's frame f ("" when accepted).
std::string atInitialisation(const Element &user, const DynamicSystemSolver &system, const Element *f) {
  return errorOf([&] { refuseOtherSystems(user, &system, {{f, "frame"}}); });
}

TEST(ReferenceRecord, AUsedElementDeletedWithItsSystemIsRefusedAtTheUsersInitialisation) {
  auto a = std::make_unique<DynamicSystemSolver>("A");
  Frame *i = a->getFrameI();
  auto user = new FixedRelativeFrame("P");
  user->setFrameOfReference(i); // the user is in no system yet
  a.reset();
  DynamicSystemSolver b("B");
  b.addFrame(user);
  EXPECT_EQ(atInitialisation(*user, b, i), "The frame \"I\" of system \"A\" given to the element \"P\" was deleted "
                                           "before the initialisation of system \"B\"" + rule);
}

TEST(ReferenceRecord, AUsedElementOfNoSystemDeletedIsRefusedAtTheUsersInitialisation) {
  DynamicSystemSolver b("B");
  auto user = new FixedRelativeFrame("P");
  b.addFrame(user);
  auto lone = std::make_unique<FixedRelativeFrame>("F");
  const Element *address = lone.get();
  user->setFrameOfReference(lone.get());
  lone.reset();
  EXPECT_EQ(atInitialisation(*user, b, address),
            "The frame \"F\" given to the element \"P\" was deleted before the initialisation of system \"B\"" + rule);
}

TEST(ReferenceRecord, EitherMayGoFirst) {
  // The user first: the used element's record of it goes with it, so the used element lives
  // on usable by a user given it later (the address sanitizer sees a record that kept it).
  {
    auto used = std::make_unique<FixedRelativeFrame>("F");
    auto user = std::make_unique<FixedRelativeFrame>("P");
    user->setFrameOfReference(used.get());
    user.reset();
    DynamicSystemSolver b("B");
    auto later = new FixedRelativeFrame("Q");
    b.addFrame(later);
    later->setFrameOfReference(used.get());
    EXPECT_EQ(atInitialisation(*later, b, used.get()), "");
  }
  // A whole system whose element used one of no system, and the other way round, each order:
  // whichever goes first, the one left refuses the deleted one at its initialisation.
  for (bool systemFirst : {true, false}) {
    SCOPED_TRACE(systemFirst ? "the system first" : "the lone element first");
    auto lone = std::make_unique<FixedRelativeFrame>("F");
    auto a = std::make_unique<DynamicSystemSolver>("A");
    auto inA = new FixedRelativeFrame("P");
    a->addFrame(inA);
    inA->setFrameOfReference(lone.get());
    const Element *frameI = a->getFrameI();
    lone->setFrameOfReference(a->getFrameI());
    if (systemFirst) {
      a.reset();
      DynamicSystemSolver b("B");
      FixedRelativeFrame *left = lone.release();
      b.addFrame(left);
      EXPECT_EQ(atInitialisation(*left, b, frameI), "The frame \"I\" of system \"A\" given to the element \"F\" was "
                                                    "deleted before the initialisation of system \"B\"" + rule);
    } else {
      const Element *address = lone.get();
      lone.reset();
      EXPECT_EQ(atInitialisation(*inA, *a, address),
                "The frame \"F\" given to the element \"P\" was deleted before the initialisation of system \"A\"" +
                    rule);
    }
  }
}

TEST(ReferenceRecord, AFreedAddressGivenAnewToANewElementIsAccepted) {
  DynamicSystemSolver b("B");
  auto user = new FixedRelativeFrame("P");
  b.addFrame(user);
  // Two elements one after the other in the same storage: the second at the first's address.
  alignas(FixedRelativeFrame) unsigned char storage[sizeof(FixedRelativeFrame)];
  auto *first = new (storage) FixedRelativeFrame("F");
  user->setFrameOfReference(first);
  first->~FixedRelativeFrame();
  auto *second = new (storage) FixedRelativeFrame("G");
  // Held but not given anew, the address is still the deleted element's.
  EXPECT_NE(atInitialisation(*user, b, second), "");
  user->setFrameOfReference(second);
  EXPECT_EQ(atInitialisation(*user, b, second), "");
  second->~FixedRelativeFrame();
}

} // namespace
