// The gesture widget: raw event sequences and the gesture handlers they give.
#include "viewer/widgets/touch_widget.h"
#include <string>
#include <vector>
#include <QApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Writes every handler call as one word into a log.
class Recorder : public GlimraGUI::TouchWidget<QWidget> {
  public:
    Recorder() : TouchWidget<QWidget>(nullptr, true, true) {}
    std::string log;
    // Runs the timeout handler directly, so a test decides when the finger has rested long enough
    // and need not wait for a timer.
    void touchLongTapNow() { touchLongTapTimedOut1(); }

  protected:
    // Words are joined by single spaces, so one string comparison checks which handlers ran, in
    // what order and with which logged arguments. A handler that should stay silent shows up as an
    // extra word.
    void add(const std::string &s) { log += (log.empty() ? "" : " ") + s; }
    static std::string at(const QPoint &p) { return "@" + std::to_string(p.x()) + "," + std::to_string(p.y()); }
    void mouseLeftClick(Mods, const QPoint &p) override { add("click" + at(p)); }
    void mouseRightClick(Mods, const QPoint &p) override { add("rclick" + at(p)); }
    void mouseLeftDoubleClick(Mods, const QPoint &p) override { add("dclick" + at(p)); }
    void mouseLeftMoveSave(Mods, const QPoint &p) override { add("save" + at(p)); }
    void mouseRightMoveSave(Mods, const QPoint &p) override { add("rsave" + at(p)); }
    void mouseLeftMoveReset(Mods) override { add("reset"); }
    void mouseLeftMove(Mods, const QPoint &s, const QPoint &p) override { add("move" + at(s) + at(p)); }
    void mouseRightMove(Mods, const QPoint &, const QPoint &) override { add("rmove"); }
    // The cast cuts the fraction off towards zero, so 15.9 degrees would be logged as wheel15.
    void mouseWheel(Mods, double deg, const QPoint &) override { add("wheel" + std::to_string(int(deg))); }
    void touchTap(Mods, const QPoint &p) override { add("tap" + at(p)); }
    void touchDoubleTap(Mods, const QPoint &p) override { add("dtap" + at(p)); }
    void touchLongTap(Mods, const QPoint &p) override { add("longtap" + at(p)); }
    void touchMoveSave1(Mods, const QPoint &p) override { add("save1" + at(p)); }
    void touchMoveSave2(Mods, const Pos2 &) override { add("save2"); }
    void touchMoveReset1(Mods) override { add("reset1"); }
    void touchMoveReset2(Mods) override { add("reset2"); }
    void touchMove1(Mods, const QPoint &, const QPoint &p) override { add("move1" + at(p)); }
    void touchMove2(Mods, const Pos2 &, const Pos2 &) override { add("move2"); }
};

// One raw event: kind, position (or a second finger's), time in ms, buttons involved.
struct Step {
  // The mouse kinds must stay before the touch kinds: send() takes everything up to Release as a
  // mouse event.
  enum Kind { Press, Move, Release, TouchBegin, TouchUpdate, TouchEnd } kind;
  QPoint pos;
  unsigned long time;
  Qt::MouseButton button{Qt::LeftButton};
  // The buttons still down after the event, as Qt reports them. A release of the only button must
  // therefore override this default with Qt::NoButton.
  Qt::MouseButtons held{Qt::LeftButton};
  // Read for touch steps only, which in turn ignore pos, button and held; the tables fill those
  // with {}.
  std::vector<QPoint> fingers{};
};

void send(Recorder &w, const Step &s) {
  if (s.kind <= Step::Release) {
    QEvent::Type type = s.kind == Step::Press ? QEvent::MouseButtonPress
                        : s.kind == Step::Move ? QEvent::MouseMove : QEvent::MouseButtonRelease;
    // Qt names no causing button for a move, so a Move step sends Qt::NoButton whatever its button
    // field says; the pressed buttons travel in held.
    QMouseEvent ev(type, s.pos, s.pos, s.pos, s.kind == Step::Move ? Qt::NoButton : s.button, s.held, Qt::NoModifier);
    // The widget sees the times of the table, so a case that spans a second runs without any
    // waiting.
    ev.setTimestamp(s.time);
    // Calling event() directly bypasses QApplication's delivery, so the recorder need not be shown
    // or have focus.
    w.event(&ev);
    return;
  }
  // The points carry a position but neither an id nor a state. The expected logs thus rest on the
  // event type and on the number, order and positions of the fingers.
  QList<QTouchEvent::TouchPoint> points;
  for (const QPoint &f : s.fingers) {
    QTouchEvent::TouchPoint tp;
    tp.setPos(f);
    points.append(tp);
  }
  QEvent::Type type = s.kind == Step::TouchBegin ? QEvent::TouchBegin
                      : s.kind == Step::TouchUpdate ? QEvent::TouchUpdate : QEvent::TouchEnd;
  QTouchEvent ev(type, nullptr, Qt::NoModifier, Qt::TouchPointStates(), points);
  ev.setTimestamp(s.time);
  w.event(&ev);
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
struct Case {
  const char *name;
  std::vector<Step> steps;
  const char *log;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class Gestures : public testing::TestWithParam<Case> {};

TEST_P(Gestures, GiveTheirHandlerCalls) {
  // The cases are written for these two limits, so they are set here and not left to the desktop's
  // settings: a press of 100 ms is a click, one of 1000 ms is not.
  QApplication::setDoubleClickInterval(400);
  QApplication::setStartDragDistance(10);
  Recorder w;
  for (const Step &s : GetParam().steps)
    send(w, s);
  EXPECT_EQ(w.log, GetParam().log);
}

using S = Step;
// Against the drag distance of 10, p1 is a small move, 3 across and 1 down from p0, while far lies
// 50 to the right and is a drag.
const QPoint p0(10, 10), p1(13, 11), far(60, 10);

// A press saves the start at once, before it is known what the gesture will be. Small moves are
// therefore reported too and taken back by a reset before the click, whereas a real drag keeps its
// result. The second press at 1200 comes 150 ms after the release at 1050, within the 400 ms, so
// it is a double click and its own move and release log nothing. For touch, reset1 comes before
// the tap or before save2.
INSTANTIATE_TEST_SUITE_P(
  Cases, Gestures,
  testing::Values(
    Case{"still_click", {{S::Press, p0, 1000}, {S::Release, p0, 1100, Qt::LeftButton, Qt::NoButton}}, "save@10,10 click@10,10"},
    Case{"small_moves_reset_before_click",
         {{S::Press, p0, 1000}, {S::Move, p1, 1050}, {S::Release, p1, 1100, Qt::LeftButton, Qt::NoButton}},
         "save@10,10 move@10,10@13,11 reset click@13,11"},
    Case{"drag_ends_without_reset",
         {{S::Press, p0, 1000}, {S::Move, far, 1050}, {S::Release, far, 1100, Qt::LeftButton, Qt::NoButton}},
         "save@10,10 move@10,10@60,10"},
    Case{"double_click_swallows_its_release",
         {{S::Press, p0, 1000},
          {S::Release, p0, 1050, Qt::LeftButton, Qt::NoButton},
          {S::Press, p0, 1200},
          {S::Move, far, 1250},
          {S::Release, far, 1300, Qt::LeftButton, Qt::NoButton}},
         "save@10,10 click@10,10 dclick@10,10"},
    Case{"slow_press_is_no_click", {{S::Press, p0, 1000}, {S::Release, p0, 2000, Qt::LeftButton, Qt::NoButton}}, "save@10,10"},
    Case{"left_wins_when_both_held",
         {{S::Press, p0, 1000}, {S::Press, p0, 1000, Qt::RightButton, Qt::LeftButton | Qt::RightButton},
          {S::Move, far, 1050, Qt::NoButton, Qt::LeftButton | Qt::RightButton}},
         "save@10,10 rsave@10,10 move@10,10@60,10"},
    Case{"move_without_button_is_consumed", {{S::Move, far, 1000, Qt::NoButton, Qt::NoButton}}, ""},
    Case{"tap", {{S::TouchBegin, {}, 1000, {}, {}, {p0}}, {S::TouchEnd, {}, 1100, {}, {}, {p0}}}, "save1@10,10 reset1 tap@10,10"},
    Case{"second_finger_turns_drag_into_two_finger_gesture",
         {{S::TouchBegin, {}, 1000, {}, {}, {p0}}, {S::TouchUpdate, {}, 1050, {}, {}, {far}},
          {S::TouchUpdate, {}, 1100, {}, {}, {far, p1}}},
         "save1@10,10 move1@60,10 reset1 save2 move2"},
    Case{"three_fingers_report_nothing",
         {{S::TouchBegin, {}, 1000, {}, {}, {p0, p1, far}}, {S::TouchUpdate, {}, 1050, {}, {}, {p1, far, p0}},
          {S::TouchEnd, {}, 1100, {}, {}, {p0}}},
         ""},
    Case{"one_to_three_fingers_without_two_finger_save",
         {{S::TouchBegin, {}, 1000, {}, {}, {p0}}, {S::TouchUpdate, {}, 1050, {}, {}, {p0, p1, far}}},
         "save1@10,10 reset1"}),
  [](const auto &info) { return std::string(info.param.name); });

TEST(GestureWidget, WheelTakesTheDominantAxis) {
  struct WheelCase {
    QPoint delta;
    const char *log;
  };
  // Qt gives the angle in eighths of a degree: 120 / 8 = 15 and -240 / 8 = -30. The second case
  // shows that size counts without the sign, since -240 beats 120. With equal axes either one
  // gives 15.
  for (const WheelCase &c : {WheelCase{{0, 120}, "wheel15"}, WheelCase{{-240, 120}, "wheel-30"}, WheelCase{{120, 120}, "wheel15"}}) {
    Recorder w;
    QWheelEvent ev(QPointF(5, 5), QPointF(5, 5), QPoint(), c.delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(w.event(&ev));
    EXPECT_EQ(w.log, c.log);
  }
}

TEST(GestureWidget, SynthesisedMouseEventIsAcceptedButNotHandled) {
  Recorder w;
  QMouseEvent ev(QEvent::MouseButtonPress, p0, p0, p0, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                 Qt::MouseEventSynthesizedBySystem);
  // A new event starts out accepted, so without this the check of isAccepted() below would pass
  // even if the widget did nothing.
  ev.ignore();
  EXPECT_FALSE(w.event(&ev));
  EXPECT_TRUE(ev.isAccepted());
  EXPECT_EQ(w.log, "");
}

TEST(GestureWidget, LongTapAtTheStartPositionThenNothingMore) {
  Recorder w;
  send(w, {S::TouchBegin, {}, 1000, {}, {}, {p0}});
  // p1 is within the drag distance, so the finger still counts as resting although the small move
  // is reported.
  send(w, {S::TouchUpdate, {}, 1300, {}, {}, {p1}});
  // The timeout takes the small move back with reset1 and reports the start p0, not the current
  // p1. The TouchEnd after it must not add a tap.
  w.touchLongTapNow();
  send(w, {S::TouchEnd, {}, 1800, {}, {}, {p1}});
  EXPECT_EQ(w.log, "save1@10,10 move1@13,11 reset1 longtap@10,10");
}

}
