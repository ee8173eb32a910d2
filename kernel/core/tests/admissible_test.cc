// The range checks of values read from XML: each refusal names the element, the value and the range and is
// located at the element; admissible values, the bounds themselves included where they belong, pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/core/admissible.h"
#include "testsupport/function_fixture.h"

namespace {

using jorvak_test::parseFunctionElement;
using jorvak_test::Schema;

// Most checks take the value as an argument and use the element for its name and location, so the
// default text does not matter to them; the read functions take their value from the text.
xercesc::DOMElement *element(const std::string &name, const std::string &text = "1") {
  return parseFunctionElement("<j:" + name + ">" + text + "</j:" + name + ">", Schema::skip);
}

// A matrix whose columns are the given directions.
talvix::Mat3xV directions(const std::vector<std::vector<double>> &columns) {
  // Each inner vector is one column and must hold at least three numbers, since they are read by
  // unchecked index.
  talvix::Mat3xV d(static_cast<int>(columns.size()));
  for (size_t c = 0; c < columns.size(); ++c)
    for (int r = 0; r < 3; ++r) d(r, static_cast<int>(c)) = columns[c][r];
  return d;
}

// "" when check() throws at an element named name with exactly message, else what differs.
std::string refusal(const std::function<void()> &check, const std::string &message) {
  // Only a DOMEvalException is taken as a refusal; an exception of another type leaves this
  // function and fails the test.
  try {
    check();
  } catch (const Plexary::DOMEvalException &ex) {
    if (ex.getMessage() != message) return "message: " + ex.getMessage();
    // The right message is not enough: an error that does not tell where the element stands counts
    // as a failure too.
    if (ex.getLocationStack().empty()) return "no location";
    return "";
  }
  // Reached only when check() returned normally, so a value that wrongly passes is reported as
  // well.
  return "no error";
}

TEST(Admissible, RefusalsNameTheElementTheValueAndTheRange) {
  // Every ordered comparison with NaN is false, so a check that only asks whether the value is
  // below the bound would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto *e = element("frictionCoefficient");
  struct Case {
    std::function<void()> check;
    std::string message;
  };
  // Positions in the messages count from 1: index 2 of a vector is entry 3. A matrix of one column
  // is reported like a vector, by a single number, and of several bad entries the first one is
  // named. The lambdas hold e, nan and inf by reference and run in the loop below, while these
  // still live.
  const Case cases[] = {
      {[&] { Jorvak::requireAtLeast(e, -0.3, 0); }, "frictionCoefficient must be ≥ 0, not -0.3"},
      {[&] { Jorvak::requireAtLeast(e, nan, 0); }, "frictionCoefficient must be ≥ 0, not nan"},
      {[&] { Jorvak::requireAbove(e, 0, 0); }, "frictionCoefficient must be > 0, not 0"},
      {[&] { Jorvak::requireWithin(e, 2, 0, 1); }, "frictionCoefficient must lie in [0, 1], not 2"},
      {[&] { Jorvak::requireStrictlyWithin(e, 0.5, -1, 0.5); }, "frictionCoefficient must lie in (-1, 0.5), not 0.5"},
      {[&] { Jorvak::requireFinite(e, -inf); }, "frictionCoefficient must be finite, not -inf"},
      {[&] { Jorvak::requireFinite(e, talvix::VecV({1, 2, nan})); }, "frictionCoefficient entry 3 must be finite, not nan"},
      {[&] {
         talvix::MatV m(2, 2, talvix::INIT, 0.);
         // The only entry that is not finite, off the diagonal so that swapped indices would show:
         // row 1, column 0 must read (2, 1), not (1, 2).
         m(1, 0) = inf;
         Jorvak::requireFinite(e, m);
       },
       "frictionCoefficient entry (2, 1) must be finite, not inf"},
      {[&] { Jorvak::requireFinite(e, talvix::MatV(2, 1, talvix::INIT, nan)); },
       "frictionCoefficient entry 1 must be finite, not nan"},
      {[&] { Jorvak::requireIntegerAtLeast(e, 0, 1); }, "frictionCoefficient must be ≥ 1, not 0"},
      {[&] { Jorvak::requireIntegerWithin(e, 10, 0, 9); }, "frictionCoefficient must lie in [0, 9], not 10"},
      {[&] { Jorvak::requireDirection(e, talvix::Vec3{0, 0, 0}); },
       "frictionCoefficient must be a direction of finite, non-zero length, not [0; 0; 0]"},
      {[&] {
         talvix::Mat3xV d(2);
         // Column 1 becomes a valid direction, so the refusal has to name column 2.
         d(0, 0) = 1;
         d(1, 1) = nan;
         Jorvak::requireDirections(e, d);
       },
       "frictionCoefficient column 2 must be a direction of finite, non-zero length, not [0; nan; 0]"},
      {[&] { Jorvak::requireOrdered(element("lowerBound"), 5, element("upperBound"), -5); },
       "lowerBound (5) must not be greater than upperBound (-5)"},
      {[&] { Jorvak::readAbove(element("radius", "-0.15"), 0); }, "radius must be > 0, not -0.15"},
      {[&] { Jorvak::requireIndependentDirections(e, directions({{1, 0, 0}, {-3, 0, 0}})); },
       "frictionCoefficient must hold two directions that are not parallel"},
      // 1e-8 rad apart: parallel up to rounding.
      {[&] { Jorvak::requireIndependentDirections(e, directions({{1, 0, 0}, {1, 1e-8, 0}})); },
       "frictionCoefficient must hold two directions that are not parallel"},
      {[&] { Jorvak::requireIndependentDirections(e, directions({{1, 0, 0}, {0, 1, 0}, {1, 1, 0}})); },
       "frictionCoefficient must hold three directions that do not lie in one plane"},
      {[&] { Jorvak::requireIndependentDirections(e, directions({{1, 0, 0}, {0, 0, 0}})); },
       "frictionCoefficient column 2 must be a direction of finite, non-zero length, not [0; 0; 0]"},
      {[&] { Jorvak::requireEntriesAtLeast(e, talvix::VecV({0, -1, -2}), 0); },
       "frictionCoefficient entry 2 must be ≥ 0, not -1"},
      {[&] { Jorvak::requireEntriesAbove(e, talvix::VecV({1, nan}), 0); },
       "frictionCoefficient entry 2 must be > 0, not nan"},
      {[&] { Jorvak::requireEntriesWithin(e, talvix::VecV({1.5, 0.5}), 0, 1); },
       "frictionCoefficient entry 1 must lie in [0, 1], not 1.5"},
  };
  // Comparing with an empty string makes a failure print what differed, and the expected message
  // tells which case it was.
  for (const auto &c : cases) EXPECT_EQ(refusal(c.check, c.message), "") << c.message;
}

talvix::SqrMat3 matrix3(const std::vector<double> &rows) {
  talvix::SqrMat3 A;
  // The nine numbers are given row by row, as a matrix is written: entry (1, 2) is rows[5].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A(i, j) = rows[3 * i + j];
  return A;
}

// What is no rotation is refused with how far it is from one; rotations written with three
// decimals pass.
TEST(Admissible, OrientationsMustBeRotations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto *e = element("relativeOrientation");
  const std::string mustBe = "relativeOrientation must be a rotation (RᵀR = I and det = 1 within 0.01), not a matrix";
  // Each case fails in its own way. Twice the identity gives RᵀR = 4I, hence 4 − 1 = 3, and det =
  // 8. The reflection is orthogonal and is caught by det = -1 alone; the shear keeps det = 1 and
  // is caught by its columns' product 0.1 alone. The NaN must show in both numbers and not get
  // lost in the maximum.
  const struct {
    const char *what;
    std::vector<double> A;
    std::string message;
  } refused[] = {
      {"twice the identity", {2, 0, 0, 0, 2, 0, 0, 0, 2}, mustBe + " with max |RᵀR − I| = 3 and det = 8"},
      {"a reflection", {0, 1, 0, 1, 0, 0, 0, 0, 1}, mustBe + " with max |RᵀR − I| = 0 and det = -1"},
      {"one column scaled", {0, -1, 0, 2, 0, 0, 0, 0, 1}, mustBe + " with max |RᵀR − I| = 3 and det = 2"},
      {"a shear", {1, 0.1, 0, 0, 1, 0, 0, 0, 1}, mustBe + " with max |RᵀR − I| = 0.1 and det = 1"},
      {"a NaN", {1, 0, 0, 0, nan, 0, 0, 0, 1}, mustBe + " with max |RᵀR − I| = nan and det = nan"},
  };
  for (const auto &c : refused) {
    EXPECT_EQ(refusal([&] { Jorvak::requireRotation(e, matrix3(c.A)); }, c.message), "") << c.what;
    // rotationProblem returns the text that requireRotation throws, with the name passed in
    // instead of taken from an element.
    EXPECT_EQ(Jorvak::rotationProblem("relativeOrientation", matrix3(c.A)), c.message) << c.what;
  }
  // Rounding to three decimals stays far below the limit of 0.01: for 30 degrees 0.866² + 0.5² =
  // 0.999956, for 45 degrees 2 · 0.707² = 0.999698, and for the thirds 2 · 0.667² + 0.333² =
  // 1.000667.
  const struct {
    const char *what;
    std::vector<double> A;
  } accepted[] = {
      {"the identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"a quarter turn", {0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {"30 degrees about z to three decimals", {0.866, -0.5, 0, 0.5, 0.866, 0, 0, 0, 1}},
      {"45 degrees about x to three decimals", {1, 0, 0, 0, 0.707, -0.707, 0, 0.707, 0.707}},
      // thirds rounded: every entry a third of 1e-3 off
      {"a turn about (1, 1, 1) to three decimals", {0.667, -0.333, 0.667, 0.667, 0.667, -0.333, -0.333, 0.667, 0.667}},
  };
  for (const auto &c : accepted) EXPECT_EQ(Jorvak::rotationProblem("relativeOrientation", matrix3(c.A)), "") << c.what;
}

// A setting made in code gets the text of its refusal, or "" at and inside its bounds; a NaN
// fails every rule.
TEST(Admissible, SettingsInCodeGetTheTextOfTheirRefusal) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // These functions return their text and do not throw, so the calls are made while the array is
  // built. withinProblem puts the value behind the caller's own wording, whatever that ends with.
  // Infinity is above 0 and is refused only for not being finite; settingGreater refuses equal
  // values and a NaN on the other side.
  const struct {
    std::string text, expected;
  } cases[] = {
      {Jorvak::withinProblem(1.2, 0, 1, "alpha must be in the range of 0..1!"), "alpha must be in the range of 0..1!, not 1.2"},
      {Jorvak::withinProblem(nan, 0, 1, "alpha must be in the range of 0..1!"), "alpha must be in the range of 0..1!, not nan"},
      {Jorvak::withinProblem(0, 0, 1, "alpha"), ""},
      {Jorvak::withinProblem(1, 0, 1, "alpha"), ""},
      {Jorvak::settingFiniteAbove("tolerance", inf, 0), "tolerance must be finite and > 0, not inf"},
      {Jorvak::settingFiniteAbove("tolerance", nan, 0), "tolerance must be finite and > 0, not nan"},
      {Jorvak::settingFiniteAbove("tolerance", 0, 0), "tolerance must be finite and > 0, not 0"},
      {Jorvak::settingFiniteAbove("tolerance", 1e-300, 0), ""},
      {Jorvak::settingGreater("outerRadius", 0.1, "innerRadius", 0.1), "outerRadius (0.1) must be greater than innerRadius (0.1)"},
      {Jorvak::settingGreater("outerRadius", 0.2, "innerRadius", nan), "outerRadius (0.2) must be greater than innerRadius (nan)"},
      {Jorvak::settingGreater("outerRadius", 0.2, "innerRadius", 0.1), ""},
      {Jorvak::settingIntegerAtLeast("count", 0, 1), "count must be ≥ 1, not 0"},
      {Jorvak::settingIntegerAtLeast("count", 1, 1), ""},
  };
  for (const auto &c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Admissible, AdmissibleValuesPass) {
  auto *e = element("x");
  EXPECT_NO_THROW(Jorvak::requireAtLeast(e, 0, 0));
  // The bound is compared exactly: a value however small above 0 passes, with no tolerance around
  // the bound.
  EXPECT_NO_THROW(Jorvak::requireAbove(e, 1e-300, 0));
  EXPECT_NO_THROW(Jorvak::requireWithin(e, 1, 0, 1));
  // Both bounds are excluded here; 0.5 itself is among the refusals above.
  EXPECT_NO_THROW(Jorvak::requireStrictlyWithin(e, 0.49, -1, 0.5));
  // The square of 1e-200 underflows to 0 in double precision, so a length taken as the plain root
  // of the summed squares would refuse this direction.
  EXPECT_NO_THROW(Jorvak::requireDirection(e, talvix::Vec3{0, 0, 1e-200}));
  // Values near the largest double and below the smallest normal one are still finite.
  EXPECT_NO_THROW(Jorvak::requireFinite(e, talvix::VecV({-1e308, 0, 1e-320})));
  // A matrix without rows has no entry to refuse.
  EXPECT_NO_THROW(Jorvak::requireFinite(e, talvix::MatV(0, 3)));
  // Equal bounds are in order; only a lower bound above the upper one is refused.
  EXPECT_NO_THROW(Jorvak::requireOrdered(element("a"), 1, element("b"), 1));
  // Independent directions of any scale, a tiny one too, pass; so does a single one.
  EXPECT_NO_THROW(Jorvak::requireIndependentDirections(e, directions({{1e-200, 0, 0}, {0, 5, 0}, {1, 1, 1e-3}})));
  // About 1e-5 rad apart, which still counts as two directions, while 1e-8 rad is refused above as
  // parallel.
  EXPECT_NO_THROW(Jorvak::requireIndependentDirections(e, directions({{1, 0, 0}, {1, 1e-5, 0}})));
  EXPECT_NO_THROW(Jorvak::requireIndependentDirections(e, directions({{0, 0, 2}})));
  // The read functions return the number parsed from the element's text once it has passed the
  // check.
  EXPECT_EQ(Jorvak::readWithin(element("theta", "0.5"), 0, 1), 0.5);
  EXPECT_EQ(Jorvak::readAtLeast(element("n", "0"), 0), 0);
  EXPECT_NO_THROW(Jorvak::requireEntriesAtLeast(e, talvix::VecV({0, 3}), 0));
  // An empty vector passes, having no entry that could break the bound.
  EXPECT_NO_THROW(Jorvak::requireEntriesAbove(e, talvix::VecV(), 0));
  EXPECT_NO_THROW(Jorvak::requireEntriesWithin(e, talvix::VecV({0, 1}), 0, 1));
}

} // namespace
