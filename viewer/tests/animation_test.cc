// Play modes, speed and frame controls of the main window on the circle example (101 rows,
// time step 2 pi / 100).
#include <cmath>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <qwt_wheel.h>
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::WindowTest;

const double dt = 2 * M_PI / 100;

class AnimationTest : public WindowTest {
  protected:
    void SetUp() override {
      make({circleFile()});
      showWindow();
    }
    unsigned frame() { return window->frameField->getValue(); }
};

TEST_F(AnimationTest, RangesAndTimeComeFromTheFile) {
  EXPECT_EQ(window->frameSlider->getTotalMaximum(), 100);
  EXPECT_EQ(window->frameMaxSpinBox->maximum(), 100);
  EXPECT_NEAR(window->deltaTime, dt, 1e-9);
  setFrame(50);
  EXPECT_EQ(timeText(), "Time: 3.14159");
  EXPECT_EQ(window->frameSpinBox->value(), 50);
  EXPECT_EQ(window->frameSlider->value(), 50);
}

TEST_F(AnimationTest, PlayRunsInDataTime) {
  window->playAct->trigger();
  glimra_test::processEventsFor(2000);
  // The frame of this moment, not of the last timer tick (a slow render lets it lag a tick).
  window->heavyWorkSlot();
  const double seconds = window->animElapsed->elapsed() / 1000.0;
  EXPECT_NEAR(frame(), int(seconds / dt), 1);
  if (seconds < 2.05) {
    EXPECT_NEAR(frame(), 31, 1); // 2 s of data time
  }
  // A second Play stops.
  window->playAct->trigger();
  EXPECT_TRUE(window->stopAct->isChecked());
  EXPECT_FALSE(window->animTimer->isActive());
}

TEST_F(AnimationTest, PlayWrapsInTheCurrentRange) {
  window->frameSlider->setCurrentRange(10, 19);
  setFrame(15);
  window->playAct->trigger();
  // Seven frames' worth of time: 15 + 7 = 22 lies beyond 19 and wraps to 12.
  ASSERT_TRUE(glimra_test::waitUntil([&] { return window->animElapsed->elapsed() >= 7 * dt * 1000 + 5; }));
  window->heavyWorkSlot();
  if (window->animElapsed->elapsed() < 8 * dt * 1000) {
    EXPECT_EQ(frame(), 12u);
  }
}

// Play without a usable time step keeps the frame; an absurd speed keeps it in the range.
TEST_F(AnimationTest, PlayWithoutTimeStepOrAtHugeSpeedStaysDefined) {
  setFrame(7);
  window->playAct->trigger();
  for (double d : {0.0, -1.0, std::nan("")}) {
    window->deltaTime = d;
    glimra_test::processEventsFor(100);
    window->heavyWorkSlot();
    EXPECT_EQ(frame(), 7u) << d;
  }
  window->deltaTime = 1e-300;
  window->speedSpinBox->setValue(1000000);
  glimra_test::processEventsFor(100);
  window->heavyWorkSlot();
  EXPECT_LE(frame(), 100u);
}

TEST_F(AnimationTest, SpeedKeysAndWheel) {
  window->speedDownSlot();
  EXPECT_NEAR(window->speedSpinBox->value(), 0.909091, 1e-9);
  window->speedSpinBox->setValue(2);
  window->speedWheelPressed();
  window->speedWheelChangedD(10000);
  EXPECT_NEAR(window->speedSpinBox->value(), 20, 1e-9);
  window->speedWheelChangedD(-5000);
  EXPECT_NEAR(window->speedSpinBox->value(), 0.632456, 1e-6);
  window->speedWheelReleased();
  EXPECT_EQ(window->speedWheel->value(), 0);
  EXPECT_NEAR(window->speedSpinBox->value(), 0.632456, 1e-6);
}

TEST_F(AnimationTest, LastFrameTwiceStopsAndLeavesTheRefreshTimerStopped) {
  window->lastFrameAct->trigger();
  EXPECT_TRUE(glimra_test::waitUntil([this] { return frame() == 100u; })) << frame();
  EXPECT_FALSE(window->hdf5RefreshTimer->isActive());
  window->lastFrameAct->trigger();
  EXPECT_TRUE(window->stopAct->isChecked());
  EXPECT_FALSE(window->animTimer->isActive());
  EXPECT_FALSE(window->hdf5RefreshTimer->isActive());
  window->stopAct->trigger();
  EXPECT_TRUE(window->stopAct->isChecked());
  EXPECT_TRUE(window->hdf5RefreshTimer->isActive());
}

TEST_F(AnimationTest, MinimumBoxNarrowsTheRangeAndMovesTheFrame) {
  window->frameSlider->setCurrentRange(0, 9);
  setFrame(3);
  window->frameMinSpinBox->setValue(5);
  EXPECT_TRUE(glimra_test::waitUntil([this] { return frame() == 5u; })) << frame();
  EXPECT_EQ(window->frameSlider->getCurrentMinimum(), 5);
  EXPECT_EQ(window->frameSlider->getCurrentMaximum(), 9);
  EXPECT_EQ(frame(), 5u);
}

}
