// The record of refused trial states on its own: what it keeps, what goes on at once, and when
// a step taken again after a refusal can no longer shrink.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "kernel/integrators/trial_state_refusals.h"

using namespace Jorvak;

namespace {

StateBeyondCoordinates refusal(const std::string &text) {
  return StateBeyondCoordinates(text, "/Body", Plexary::DOMEvalException());
}

// The message of what `f` throws, empty where it throws nothing.
template <class F>
std::string thrownBy(F &&f) {
  try {
    f();
  } catch (const JorvakError &e) {
    return e.getErrorMessage();
  }
  return "";
}

struct Calls {
  int evaluated = 0, failed = 0;
};

// One evaluation through the record: refused with `text` where given.
bool evaluateOnce(TrialStateRefusals &r, Calls &c, bool atAccepted, const std::string &text = "",
                  double unknown = 1) {
  return r.evaluate(
      1, &unknown, [&] { return atAccepted; },
      [&] {
        ++c.evaluated;
        if (!text.empty()) throw refusal(text);
      },
      [&] { ++c.failed; });
}

TEST(TrialStateRefusals, ARefusedTrialStateFailsInTheCodesConventionAndIsKeptUntilTheCodeGivesUp) {
  TrialStateRefusals r;
  Calls c;
  EXPECT_FALSE(evaluateOnce(r, c, false, "past at t = 2"));
  EXPECT_EQ(c.failed, 1);
  EXPECT_TRUE(r.any());
  // Unknowns formed from the refused evaluation fail unevaluated; finite ones are evaluated.
  EXPECT_FALSE(evaluateOnce(r, c, false, "", std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(c.evaluated, 1);
  EXPECT_TRUE(evaluateOnce(r, c, false));
  EXPECT_EQ(c.evaluated, 2);
  EXPECT_EQ(thrownBy([&] { r.raiseKept(); }), "past at t = 2");
  EXPECT_FALSE(r.any());
  EXPECT_EQ(thrownBy([&] { r.raiseKept(); }), "");
}

TEST(TrialStateRefusals, AnAcceptedStepForgetsTheRefusal) {
  TrialStateRefusals r;
  Calls c;
  evaluateOnce(r, c, false, "past");
  r.forget();
  EXPECT_FALSE(r.any());
  EXPECT_EQ(thrownBy([&] { r.raiseKept(); }), "");
}

TEST(TrialStateRefusals, ARefusalAtTheAcceptedStateAndAnyOtherErrorGoOnAtOnce) {
  TrialStateRefusals r;
  Calls c;
  EXPECT_EQ(thrownBy([&] { evaluateOnce(r, c, true, "of the motion"); }), "of the motion");
  const auto other = [] { throw std::runtime_error("other"); };
  EXPECT_THROW(r.evaluate(0, nullptr, TrialStateRefusals::never, other, [&] { ++c.failed; }), std::runtime_error);
  EXPECT_EQ(c.failed, 0);
  EXPECT_FALSE(r.any());
}

struct Retake {
  const char *name;
  double start, length;
  bool raises;
};

// After a first retake of a step of length 1 from t = 10, a second one from `start`.
TEST(TrialStateRefusals, AStepTakenAgainHalvesUntilItCannotShrink) {
  const double eps = std::numeric_limits<double>::epsilon();
  const Retake cases[] = {
      {"shorter from the same start", 10, 0.5, false},
      {"as long from the same start", 10, 1, true},
      {"longer from the same start", 10, 2, true},
      {"as long from a later start", 10.5, 1, false},
      {"lost in the rounding of its start", 11, 16 * eps * 11, true},
  };
  for (const Retake &k : cases) {
    TrialStateRefusals r;
    Calls c;
    evaluateOnce(r, c, false, "past");
    EXPECT_EQ(r.halvedRetake(10, 1), 0.5) << k.name;
    const std::string raised = thrownBy([&] { EXPECT_EQ(r.halvedRetake(k.start, k.length), k.length / 2); });
    EXPECT_EQ(raised, k.raises ? "past" : "") << k.name;
  }
}

} // namespace
