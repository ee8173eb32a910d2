/*
 * Recognises gestures by remembering where and when a press began and how far it strayed, then
 * deciding at the release. Events enter through event(), which either hands them to the wrapped
 * widget class or passes them on to handleMouse or handleTouch. A drag is reported from its first
 * movement, before it is known whether the gesture will end as a click or tap, and is taken back
 * by a reset if it does. The long tap is the one gesture decided by a timer, which shares the
 * touch state with handleTouch.
 */
#ifndef GLIMRAGUI_TOUCH_WIDGET_H
#define GLIMRAGUI_TOUCH_WIDGET_H

// A widget that turns raw mouse, wheel and touch events into gesture handlers: click,
// double click and drag of three mouse buttons, wheel turns, tap, double tap and long tap
// of one finger, drags of one and of two fingers. A drag is reported as a move save when it
// may begin, moves from the start position, and a move reset when it turns out to be
// something else (the subclass then restores the saved state). Every handler is virtual and
// empty; subclasses override what they need.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

namespace GlimraGUI {

// Derives from its template argument, so the same recognition can be put over different Qt widget
// classes. The member functions are defined in this header because each instantiation needs their
// bodies.
template<class Widget> class TouchWidget : public Widget {
  public:
    enum MouseButton { Left = 0, Right = 1, Mid = 2 };

    // A flag that is false leaves that kind of input to Widget::event, so the base widget keeps
    // its usual behaviour for it.
    TouchWidget(QWidget *parent, bool handleMouseEvents_, bool handleTouchEvents_)
      : Widget(parent), handleMouseEvents(handleMouseEvents_), handleTouchEvents(handleTouchEvents_) {
      // Without this attribute Qt does not deliver touch events to the widget. The explicit this->
      // is required because the base class depends on the template parameter.
      this->setAttribute(Qt::WA_AcceptTouchEvents);
      touchLongTapTimer = new QTimer(this);
      touchLongTapTimer->setSingleShot(true);
      touchLongTapTimer->setInterval(700);
      QObject::connect(touchLongTapTimer, &QTimer::timeout, this, [this]() { touchLongTapTimedOut1(); });
    }

    bool event(QEvent *event) override;
    void touchLongTapTimedOut1();

  protected:
    using Mods = Qt::KeyboardModifiers;
    using Pos2 = std::array<QPoint, 2>;
    // A save may be followed by a click without a reset in between, namely when no movement was
    // left to undo. Overrides should therefore not wait for a reset to end a gesture.
    virtual void mouseLeftClick(Mods, const QPoint &) {}
    virtual void mouseRightClick(Mods, const QPoint &) {}
    virtual void mouseMidClick(Mods, const QPoint &) {}
    virtual void mouseLeftDoubleClick(Mods, const QPoint &) {}
    virtual void mouseRightDoubleClick(Mods, const QPoint &) {}
    virtual void mouseMidDoubleClick(Mods, const QPoint &) {}
    virtual void mouseLeftMoveSave(Mods, const QPoint &) {}
    virtual void mouseRightMoveSave(Mods, const QPoint &) {}
    virtual void mouseMidMoveSave(Mods, const QPoint &) {}
    virtual void mouseLeftMoveReset(Mods) {}
    virtual void mouseRightMoveReset(Mods) {}
    virtual void mouseMidMoveReset(Mods) {}
    virtual void mouseLeftMove(Mods, const QPoint &, const QPoint &) {}
    virtual void mouseRightMove(Mods, const QPoint &, const QPoint &) {}
    virtual void mouseMidMove(Mods, const QPoint &, const QPoint &) {}
    virtual void mouseWheel(Mods, double, const QPoint &) {}
    virtual void touchTap(Mods, const QPoint &) {}
    virtual void touchDoubleTap(Mods, const QPoint &) {}
    virtual void touchLongTap(Mods, const QPoint &) {}
    virtual void touchMoveSave1(Mods, const QPoint &) {}
    virtual void touchMoveSave2(Mods, const Pos2 &) {}
    virtual void touchMoveReset1(Mods) {}
    virtual void touchMoveReset2(Mods) {}
    virtual void touchMove1(Mods, const QPoint &, const QPoint &) {}
    virtual void touchMove2(Mods, const Pos2 &, const Pos2 &) {}

    bool handleMouseEvents;
    bool handleTouchEvents;
    // The mouse arrays are indexed by MouseButton, so each button keeps its own press, movement
    // and flags.
    std::array<QPoint, 3> mouseButtonPressPos{};
    std::array<QPoint, 3> mouseButtonLastPos{};
    std::array<uint64_t, 3> mouseButtonPressTime{};
    // The largest squared distance from the press position, not the latest one, so that dragging
    // away and back does not count as a click.
    std::array<int, 3> mouseButtonMaxMoveSqr{};
    // Set by a double click; it suppresses moves and the release of that button until the release
    // clears it.
    std::array<bool, 3> mouseIgnoreRelease{};
    std::array<bool, 3> mouseMoveSaved{};

  public:
    QTimer *touchLongTapTimer;

  protected:
    QPoint touchStartPos;
    uint64_t touchStartTime{0};
    uint64_t touchLastTapTime{0};
    QPoint touchLastTapPos;
    int touchMaxMoveSqr{0};
    // The two Done flags close the one-finger and the two-finger gesture for the rest of the touch
    // sequence. A one-finger TouchBegin reopens both.
    bool touchOneFingerDone{false};
    bool touchTwoFingerDone{false};
    // Kept for the long tap, because the timer has no event to take modifiers from.
    Qt::KeyboardModifiers touchStartModifiers;
    std::array<QPoint, 2> touchStartPos2{};
    QPoint touchLastPos1;
    QPoint touchLastPos2;
    bool touchMoveSaved1{false};
    bool touchMoveSaved2{false};

  private:
    // Ties a button to its handlers so that handleMouse needs one code path for all three. Calls
    // through these member pointers are still virtual and reach the override of the subclass.
    struct MouseAction {
      MouseButton button;
      Qt::MouseButton qtButton;
      void (TouchWidget::*click)(Mods, const QPoint &);
      void (TouchWidget::*doubleClick)(Mods, const QPoint &);
      void (TouchWidget::*moveSave)(Mods, const QPoint &);
      void (TouchWidget::*moveReset)(Mods);
      void (TouchWidget::*move)(Mods, const QPoint &, const QPoint &);
    };
    static const std::array<MouseAction, 3> &mouseActions() {
      static const std::array<MouseAction, 3> table{{
        {Left, Qt::LeftButton, &TouchWidget::mouseLeftClick, &TouchWidget::mouseLeftDoubleClick,
         &TouchWidget::mouseLeftMoveSave, &TouchWidget::mouseLeftMoveReset, &TouchWidget::mouseLeftMove},
        {Right, Qt::RightButton, &TouchWidget::mouseRightClick, &TouchWidget::mouseRightDoubleClick,
         &TouchWidget::mouseRightMoveSave, &TouchWidget::mouseRightMoveReset, &TouchWidget::mouseRightMove},
        {Mid, Qt::MiddleButton, &TouchWidget::mouseMidClick, &TouchWidget::mouseMidDoubleClick,
         &TouchWidget::mouseMidMoveSave, &TouchWidget::mouseMidMoveReset, &TouchWidget::mouseMidMove},
      }};
      return table;
    }
    // Clears a save flag before its reset; a reset without save is a logic error of the
    // event stream (the platform delivered a release or cancel without its press).
    static void checkAndClear(bool &saved) {
      if (!saved)
        throw std::runtime_error("TouchWidget reset called without save before.");
      saved = false;
    }
    // The comparison is strict: with an interval of 400 ms, 399 is quick and 400 is not.
    static bool quick(uint64_t elapsed) { return elapsed < uint64_t(QApplication::doubleClickInterval()); }
    // Compares squares to avoid a root. With a drag distance of 10 an offset of (6, 7) gives 85
    // and is still, while (6, 8) gives 100 and is not.
    static bool still(int distSqr) {
      int d = QApplication::startDragDistance();
      return distSqr < d * d;
    }
    static int sqr(const QPoint &a, const QPoint &b) {
      QPoint d = a - b;
      return d.x() * d.x() + d.y() * d.y();
    }
    void handleMouse(QMouseEvent *event);
    void handleTouch(QTouchEvent *event);
};

template<class Widget> bool TouchWidget<Widget>::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
      if (!handleMouseEvents)
        return Widget::event(event);
      event->accept();
      Qt::MouseEventSource source = event->type() == QEvent::Wheel ? static_cast<QWheelEvent *>(event)->source()
                                                                   : static_cast<QMouseEvent *>(event)->source();
      // Mouse events synthesized from touch are dropped, otherwise one finger would trigger both
      // the touch and the mouse handlers.
      if (source != Qt::MouseEventNotSynthesized)
        return false;
      if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QPoint delta = wheel->angleDelta();
        // The axis with the larger turn wins. Qt reports eighths of a degree, so the factor 0.125
        // makes degrees: a usual wheel step of 120 becomes 15.
        int d = std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
        mouseWheel(wheel->modifiers(), d * 0.125, wheel->position().toPoint());
      } else
        handleMouse(static_cast<QMouseEvent *>(event));
      return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      if (!handleTouchEvents)
        return Widget::event(event);
      event->accept();
      handleTouch(static_cast<QTouchEvent *>(event));
      return true;
    default:
      return Widget::event(event);
  }
}

template<class Widget> void TouchWidget<Widget>::handleMouse(QMouseEvent *event) {
  QPoint pos = event->localPos().toPoint();
  Mods mods = event->modifiers();
  // Press and release events name the button that changed, but move events carry only the set of
  // held buttons. If several are held, the first in table order gets the move: left, then right,
  // then mid.
  auto findButton = [&](bool held) -> const MouseAction * {
    for (const MouseAction &a : mouseActions())
      if (held ? bool(event->buttons() & a.qtButton) : event->button() == a.qtButton)
        return &a;
    return nullptr;
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const MouseAction *a = findButton(false);
      if (!a)
        return;
      int b = a->button;
      // Double clicks are recognised by this timing, not by Qt's event type, which is why both
      // press types arrive here. With an interval of 400 ms, presses at 1000 and 1300 ms form a
      // double click if the first one stayed still.
      if (quick(event->timestamp() - mouseButtonPressTime[b]) && still(mouseButtonMaxMoveSqr[b])) {
        (this->*a->doubleClick)(mods, pos);
        mouseIgnoreRelease[b] = true;
        return;
      }
      mouseButtonPressPos[b] = mouseButtonLastPos[b] = pos;
      mouseButtonPressTime[b] = event->timestamp();
      mouseButtonMaxMoveSqr[b] = 0;
      // The state is saved on each ordinary press, since it is not yet known whether a drag will
      // follow.
      mouseMoveSaved[b] = true;
      (this->*a->moveSave)(mods, pos);
      return;
    }
    case QEvent::MouseMove: {
      const MouseAction *a = findButton(true);
      if (!a)
        return;
      int b = a->button;
      if (mouseIgnoreRelease[b])
        return;
      // Updated before the handler runs and also at the release, so the later click test sees the
      // whole path.
      mouseButtonMaxMoveSqr[b] = std::max(mouseButtonMaxMoveSqr[b], sqr(pos, mouseButtonPressPos[b]));
      if (pos != mouseButtonLastPos[b]) {
        (this->*a->move)(mods, mouseButtonPressPos[b], pos);
        mouseButtonLastPos[b] = pos;
      }
      return;
    }
    case QEvent::MouseButtonRelease: {
      const MouseAction *a = findButton(false);
      if (!a)
        return;
      int b = a->button;
      if (mouseIgnoreRelease[b]) {
        mouseIgnoreRelease[b] = false;
        return;
      }
      mouseButtonMaxMoveSqr[b] = std::max(mouseButtonMaxMoveSqr[b], sqr(pos, mouseButtonPressPos[b]));
      // A quick release that stayed close is a click, even if small moves were already reported.
      // Those moves are undone first, so the click handler meets the state from before the press.
      // If the last reported position equals the press position there is nothing to undo.
      if (quick(event->timestamp() - mouseButtonPressTime[b]) && still(mouseButtonMaxMoveSqr[b])) {
        if (mouseButtonLastPos[b] != mouseButtonPressPos[b]) {
          // A release without its press (the platform lost it) has no save to undo: skip the reset.
          if (mouseMoveSaved[b]) {
            checkAndClear(mouseMoveSaved[b]);
            (this->*a->moveReset)(mods);
          }
          mouseButtonLastPos[b] = mouseButtonPressPos[b];
        }
        (this->*a->click)(mods, pos);
        return;
      }
      // The release may lie beyond the last move event, so the drag is brought to its final
      // position.
      if (pos != mouseButtonLastPos[b]) {
        (this->*a->move)(mods, mouseButtonPressPos[b], pos);
        mouseButtonLastPos[b] = pos;
      }
      return;
    }
    default:
      return;
  }
}

template<class Widget> void TouchWidget<Widget>::handleTouch(QTouchEvent *event) {
  const auto &points = event->touchPoints();
  int n = points.size();
  Mods mods = event->modifiers();
  auto finger = [&](int i) { return points[i].pos().toPoint(); };
  switch (event->type()) {
    case QEvent::TouchBegin:
      if (n == 1) {
        touchStartPos = touchLastPos1 = finger(0);
        touchMaxMoveSqr = 0;
        touchOneFingerDone = touchTwoFingerDone = false;
        touchStartTime = event->timestamp();
        touchMoveSaved1 = true;
        touchStartModifiers = mods;
        touchMoveSave1(mods, touchStartPos);
        touchLongTapTimer->start();
      } else if (n == 2) {
        // A sequence starting with two fingers closes the one-finger gesture, so no one-finger
        // move or tap can come from it.
        touchOneFingerDone = true;
        touchTwoFingerDone = false;
        touchStartPos2 = {finger(0), finger(1)};
        touchLastPos1 = finger(0);
        touchLastPos2 = finger(1);
        touchMoveSaved2 = true;
        touchMoveSave2(mods, touchStartPos2);
      } else
        touchOneFingerDone = touchTwoFingerDone = true;
      return;
    case QEvent::TouchUpdate:
      if (n == 1) {
        // A finger left over after a gesture of several fingers, or still down after a long tap,
        // must not go on as a drag.
        if (touchOneFingerDone)
          return;
        touchMaxMoveSqr = std::max(touchMaxMoveSqr, sqr(finger(0), touchStartPos));
        if (finger(0) != touchLastPos1) {
          touchMove1(mods, touchStartPos, finger(0));
          touchLastPos1 = finger(0);
        }
      } else if (n == 2) {
        if (touchTwoFingerDone)
          return;
        // The second finger has joined. The one-finger drag is undone before the two-finger state
        // is saved, otherwise that save would contain the unfinished drag.
        if (!touchOneFingerDone) {
          touchOneFingerDone = true;
          checkAndClear(touchMoveSaved1);
          touchMoveReset1(mods);
          touchStartPos2 = {finger(0), finger(1)};
          touchMoveSaved2 = true;
          touchMoveSave2(mods, touchStartPos2);
        }
        if (finger(0) != touchLastPos1 || finger(1) != touchLastPos2) {
          touchMove2(mods, touchStartPos2, {finger(0), finger(1)});
          touchLastPos1 = finger(0);
          touchLastPos2 = finger(1);
        }
      } else if (n >= 3) {
        // Three or more fingers are no gesture here: both kinds are closed, and lifting back to
        // two fingers does not resume them.
        if (!touchOneFingerDone) {
          touchOneFingerDone = true;
          checkAndClear(touchMoveSaved1);
          touchMoveReset1(mods);
        }
        if (!touchTwoFingerDone) {
          touchTwoFingerDone = true;
          // A sequence that never saved a two-finger gesture has nothing to reset.
          if (touchMoveSaved2) {
            touchMoveSaved2 = false;
            touchMoveReset2(mods);
          }
        }
      }
      return;
    case QEvent::TouchEnd: {
      // Stopped before any early return, so a finished touch cannot turn into a long tap.
      touchLongTapTimer->stop();
      if (n != 1 || touchOneFingerDone)
        return;
      QPoint p = finger(0);
      touchMaxMoveSqr = std::max(touchMaxMoveSqr, sqr(p, touchStartPos));
      bool tapLike = quick(event->timestamp() - touchStartTime) && still(touchMaxMoveSqr);
      // The second tap is measured from the end of the first one and must land near it. Since a
      // single tap is reported at once, without waiting for a second, touchDoubleTap comes after a
      // touchTap for the first tap.
      if (tapLike && quick(event->timestamp() - touchLastTapTime) && still(sqr(p, touchLastTapPos))) {
        checkAndClear(touchMoveSaved1);
        touchMoveReset1(mods);
        touchDoubleTap(mods, p);
      } else if (tapLike) {
        checkAndClear(touchMoveSaved1);
        touchMoveReset1(mods);
        // Remembered only for a single tap, as the reference for a following double tap.
        touchLastTapPos = p;
        touchLastTapTime = event->timestamp();
        touchTap(mods, p);
      }
      return;
    }
    case QEvent::TouchCancel:
      touchLongTapTimer->stop();
      if (!touchOneFingerDone && touchMoveSaved1) {
        touchMoveSaved1 = false;
        touchMoveReset1(mods);
      }
      if (!touchTwoFingerDone && touchMoveSaved2) {
        touchMoveSaved2 = false;
        touchMoveReset2(mods);
      }
      return;
    default:
      return;
  }
}

template<class Widget> void TouchWidget<Widget>::touchLongTapTimedOut1() {
  // The timer is not stopped when the finger moves or a second one joins; such a timeout is
  // discarded here.
  if (!still(touchMaxMoveSqr) || touchOneFingerDone)
    return;
  checkAndClear(touchMoveSaved1);
  touchMoveReset1(touchStartModifiers);
  touchLongTap(touchStartModifiers, touchStartPos);
  // Makes the updates and the TouchEnd that follow do nothing, so lifting the finger does not also
  // report a tap.
  touchOneFingerDone = true;
}

}

#endif
