// The frame slider's two ranges and the signals it emits for them.
#include "viewer/widgets/qtriple_slider.h"
#include <QSignalSpy>
#include <QSlider>
#include <gtest/gtest.h>

namespace {

using GlimraGUI::QTripleSlider;

// Both ends belong to the range, so {0, 0} holds one value.
struct Range {
  int min, max;
};

// A slider with a given total and current range and value, its signals recorded from then on.
class SliderTest : public testing::Test {
  protected:
    // The total range is set before the current one, which is clamped to it. The spies are created
    // last, so the tests count no signal from this setup.
    void setUpSlider(Range total, Range current, int value) {
      slider.resize(30, 400);
      slider.setTotalRange(total.min, total.max);
      slider.setCurrentRange(current.min, current.max);
      slider.setValue(value);
      rangeChanged = std::make_unique<QSignalSpy>(&slider, &QTripleSlider::currentRangeChanged);
      moved = std::make_unique<QSignalSpy>(&slider, &QTripleSlider::sliderMoved);
    }
    void expectCurrent(Range r) {
      EXPECT_EQ(slider.getCurrentMinimum(), r.min);
      EXPECT_EQ(slider.getCurrentMaximum(), r.max);
    }
    QTripleSlider slider;
    // Null until setUpSlider has run.
    std::unique_ptr<QSignalSpy> rangeChanged, moved;
};

// Uses spies of its own because the slider must still be as constructed when its first total range
// arrives.
TEST_F(SliderTest, FirstTotalRangePullsTheCurrentRange) {
  QSignalSpy spy(&slider, &QTripleSlider::currentRangeChanged);
  QSignalSpy movedSpy(&slider, &QTripleSlider::sliderMoved);
  slider.setTotalRange(0, 0);
  expectCurrent({0, 0});
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 0);
  EXPECT_EQ(spy[0][1].toInt(), 0);
  EXPECT_EQ(movedSpy.size(), 0);
  EXPECT_EQ(slider.sizes()[0], 0);
  EXPECT_EQ(slider.sizes()[2], 0);
}

struct TotalCase {
  const char *name;
  Range total, current;
  int value;
  Range newTotal, expected;
  // Signals expected from the one setTotalRange call under test.
  int rangeSignals, movedSignals;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TotalCase &c, std::ostream *os) { *os << c.name; }

class SetTotalRange : public SliderTest, public testing::WithParamInterface<TotalCase> {};

// A current end lying on the total's end moves with it; an inner end stays unless the new total
// cuts it off. With {50, 70} and value 60, a new total of {0, 40} clamps both ends and the value
// to 40, giving one signal of each kind.
TEST_P(SetTotalRange, MovesEndsOnTheTotalEndsAndClamps) {
  const TotalCase &c = GetParam();
  setUpSlider(c.total, c.current, c.value);
  slider.setTotalRange(c.newTotal.min, c.newTotal.max);
  expectCurrent(c.expected);
  EXPECT_EQ(rangeChanged->size(), c.rangeSignals);
  EXPECT_EQ(moved->size(), c.movedSignals);
  EXPECT_EQ(slider.getTotalMaximum(), c.newTotal.max);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, SetTotalRange,
  testing::Values(TotalCase{"grow_follows_end", {0, 0}, {0, 0}, 0, {0, 499}, {0, 499}, 1, 0},
                  TotalCase{"inner_range_stays", {0, 499}, {100, 199}, 150, {0, 999}, {100, 199}, 0, 0},
                  TotalCase{"unchanged_total_is_silent", {0, 9}, {0, 9}, 4, {0, 9}, {0, 9}, 0, 0},
                  TotalCase{"shrink_clamps_value", {0, 99}, {0, 99}, 80, {0, 49}, {0, 49}, 1, 1},
                  TotalCase{"shrink_below_inner_range", {0, 99}, {50, 70}, 60, {0, 40}, {40, 40}, 1, 1}),
  [](const auto &info) { return std::string(info.param.name); });

TEST_F(SliderTest, CurrentRangeIsClampedAndNeverSignalsItsChange) {
  setUpSlider({0, 999}, {0, 999}, 3);
  slider.setCurrentRange(-5, 2000);
  expectCurrent({0, 999});
  // Value 3 falls below the new minimum and is pulled up to 5, which is reported by sliderMoved
  // alone.
  slider.setCurrentMinimum(5);
  expectCurrent({5, 999});
  EXPECT_EQ(slider.value(), 5);
  EXPECT_EQ(rangeChanged->size(), 0);
  ASSERT_EQ(moved->size(), 1);
  EXPECT_EQ((*moved)[0][0].toInt(), 5);
}

TEST_F(SliderTest, DraggingTheLowerHandleNarrowsTheRange) {
  setUpSlider({0, 999}, {0, 999}, 100);
  QList<int> s = slider.sizes();
  // The pixels that stand for values: the inner slider's minimum height is taken off, as it
  // represents none.
  int span = s[0] + s[1] + s[2] - slider.getSlider()->minimumSizeHint().height();
  ASSERT_GT(span, 0);
  // A quarter of the span goes to the last pane, below the current range, so the minimum becomes
  // about 999 / 4 = 250. One pixel covers more than two values, hence the tolerance of 3.
  slider.setSizes({0, s[1] - span / 4, span / 4});
  // QSplitter::setSizes does not emit this signal itself.
  emit slider.splitterMoved(0, 2); // what a user's drag of the handle reports
  EXPECT_NEAR(slider.getCurrentMinimum(), 250, 3);
  EXPECT_EQ(rangeChanged->size(), 1);
  ASSERT_EQ(moved->size(), 1);
  EXPECT_EQ(slider.value(), slider.getCurrentMinimum());
}

}
