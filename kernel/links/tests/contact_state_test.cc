// What an impact or a time step decides for a contact before it acts, and what takes it back:
// a decision left standing would act again at the next event.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/links/contact_state.h"

using Jorvak::ContactState;

namespace {

// Open on every level, its snapshot too.
ContactState openContact() {
  ContactState s;
  s.startClosed(false);
  s.setClosedOnPosition(false, false);
  s.snapshot();
  return s;
}

// An open contact whose gap came down to zero: root 3.
ContactState touching() {
  ContactState s = openContact();
  s.markRoot(true, true, false);
  return s;
}

TEST(ContactStateAtImpact, OnlyATouchThatGrazesPassesOnGrazing) {
  struct Case {
    std::string what;
    std::function<ContactState()> start;
    bool grazes;
    bool passes;
  };
  const std::vector<Case> cases = {
      {"a touch that only grazes", touching, true, true},
      {"a touch that strikes", touching, false, false},
      // Only a gap that came down to zero grazes: a graze decided for another root is none.
      {"a gap that came up through zero",
       [] {
         ContactState s = openContact();
         s.markRoot(true, false, false);
         return s;
       },
       true, false},
  };
  for (const Case &c : cases) {
    ContactState s = c.start();
    EXPECT_EQ(s.passGrazingAtImpact(c.grazes), c.passes) << c.what;
    EXPECT_EQ(s.isGrazing(), c.passes) << c.what;
    // A graze leaves as one let go at rest, open, its gap counted from zero.
    EXPECT_EQ(s.isLeaving(), c.passes) << c.what;
    EXPECT_EQ(s.closed(), 0u) << c.what;
  }
}

TEST(ContactStateAtImpact, OnlyAContactLeftSeparatingIsSetAsideAndOnlyUntilTakenBack) {
  ContactState separating = touching();
  separating.close();
  separating.setClosedOnVelocity(false);
  ContactState pressed = touching();
  pressed.close();

  pressed.setAsideIfSeparating();
  EXPECT_EQ(pressed.closedForImpactProjection(), 1u) << "a contact the impact keeps closed is projected";

  separating.setAsideIfSeparating();
  EXPECT_EQ(separating.closedForImpactProjection(), 0u);
  // Held where the projection pushes it into its contour, then left out again.
  ASSERT_TRUE(separating.hold(false));
  EXPECT_EQ(separating.closedForImpactProjection(), 1u);
  separating.release();
  EXPECT_EQ(separating.closedForImpactProjection(), 0u);
  // Taken back, a contact that closes again takes part in the next impact's projection.
  separating.takeBackSetAside();
  separating.close();
  EXPECT_EQ(separating.closedForImpactProjection(), 1u);
}

TEST(ContactStateInATimeStep, OnlyASetValuedContactThatJustClosedIsOpenedForTheStep) {
  // watchOpened: a scheme deciding on the step's start positions also watches one that just
  // opened (to close it again where the step's end positions are in); it stays open meanwhile.
  struct Case {
    std::string what;
    bool closedAtSnapshot, closedNow, setValuedNormal, watchOpened, opened, watched;
  };
  const std::vector<Case> cases = {
      {"just closed", false, true, true, false, true, false},
      {"closed since before the step", true, true, true, false, false, false},
      {"open", false, false, true, false, false, false},
      {"just closed, its normal law regularized", false, true, false, false, false, false},
      {"just opened, not watched", true, false, true, false, false, false},
      {"just opened, watched", true, false, true, true, false, true},
      {"open since before the step, watching", false, false, true, true, false, false},
      {"closed since before the step, watching", true, true, true, true, false, false},
      {"just closed, watching", false, true, true, true, true, false},
      {"just opened, its normal law regularized, watching", true, false, false, true, false, false},
  };
  for (const Case &c : cases) {
    ContactState s;
    s.startClosed(false);
    s.setClosedOnPosition(c.closedAtSnapshot, false);
    s.snapshot();
    s.setClosedOnPosition(c.closedNow, false);
    EXPECT_EQ(s.openForStepIfJustClosed(c.setValuedNormal, false, c.watchOpened), c.opened || c.watched) << c.what;
    EXPECT_EQ(s.isOpenForStep(), c.opened) << c.what;
    EXPECT_EQ(s.isWatchedForStep(), c.watched) << c.what;
    EXPECT_EQ(s.closed(), c.closedNow && !c.opened ? 1u : 0u) << c.what;
    if (!c.watched) continue;
    s.closeForStep(false);
    EXPECT_FALSE(s.isWatchedForStep()) << c.what;
    EXPECT_EQ(s.closed(), 1u) << c.what;
  }
  // Closed again where its velocities say it did not only graze: no longer open for the step.
  ContactState s;
  s.startClosed(true);
  s.setClosedOnPosition(false, true);
  s.snapshot();
  s.setClosedOnPosition(true, true);
  ASSERT_TRUE(s.openForStepIfJustClosed(true, true));
  EXPECT_EQ(s.sticks(), 0u) << "opened, its friction does not stick";
  s.closeForStep(true);
  EXPECT_FALSE(s.isOpenForStep());
  EXPECT_EQ(s.closed(), 1u);
  EXPECT_EQ(s.sticks(), 1u);
}

} // namespace
