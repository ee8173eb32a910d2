// The stereo view on the real window: the stereo window's place and cameras, ending it from
// either window, gestures in the right half, and a stereo window asked for again.
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/dialog_stereo.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::AppSettings;
using GlimraGUI::MainWindow;

class StereoTest : public glimra_test::WindowTest {
  protected:
    void SetUp() override {
      make({});
      GlimraGUI::appSettings->set(AppSettings::shortAniTime, 0);
      showWindow();
      ASSERT_EQ(left()->getTypeId(), SoOrthographicCamera::getClassTypeId());
    }
    SoCamera *left() { return window->viewer3D->getCamera(); }
    SoCamera *right() { return window->secondViewer3D->getCamera(); }
    void stereoOn() {
      window->stereoViewAct->trigger();
      ASSERT_TRUE(window->dialogStereo);
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialogStereo));
      glimra_test::processEventsFor(100);
    }
    // A key typed into a window that the window system has made active (shortcuts of window
    // context answer only there).
    static void typeInto(QWidget *w, Qt::Key key) {
      w->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
      QTest::keyClick(w, key);
      glimra_test::processEventsFor(100);
    }
    void expectMono() {
      EXPECT_FALSE(window->dialogStereo);
      EXPECT_FALSE(window->secondViewer3D);
      EXPECT_FALSE(window->stereoViewAct->isChecked());
      EXPECT_EQ(GlimraGUI::appSettings->get<int>(AppSettings::stereoType), 0);
      EXPECT_EQ(window->touchWidget->parentWidget(), window->centralWidget());
      EXPECT_TRUE(window->disableStereoButton->isHidden());
      // Entering stored the perspective camera: leaving applies it.
      EXPECT_EQ(left()->getTypeId(), SoPerspectiveCamera::getClassTypeId());
      EXPECT_EQ(left()->getStereoMode(), SoCamera::MONOSCOPIC);
      EXPECT_EQ(left()->viewportMapping.getValue(), SoCamera::ADJUST_CAMERA);
      EXPECT_TRUE(window->toggleCameraTypeAct->isEnabled());
      EXPECT_FALSE(window->toggleCameraTypeAct->isChecked());
    }
};

TEST_F(StereoTest, OnThenVInEitherWindowEndsItWithAPerspectiveCamera) {
  stereoOn();
  GlimraGUI::DialogStereo *d = window->dialogStereo;
  EXPECT_EQ(d->geometry(), QRect(50, 50, 750, 550));
  EXPECT_EQ(d->windowTitle(), "Glimra - Stereo View");
  EXPECT_TRUE(d->isAncestorOf(window->touchWidget));
  EXPECT_TRUE(d->isAncestorOf(d->secondTouchWidget));
  EXPECT_FALSE(window->disableStereoButton->isHidden());
  EXPECT_TRUE(window->stereoViewAct->isChecked());
  EXPECT_EQ(GlimraGUI::appSettings->get<int>(AppSettings::stereoType), 1);
  EXPECT_FALSE(window->toggleCameraTypeAct->isEnabled());
  ASSERT_TRUE(window->secondViewer3D);
  EXPECT_EQ(left()->getTypeId(), SoPerspectiveCamera::getClassTypeId());
  EXPECT_EQ(right()->getTypeId(), SoPerspectiveCamera::getClassTypeId());
  EXPECT_EQ(left()->getStereoMode(), SoCamera::LEFT_VIEW);
  EXPECT_EQ(right()->getStereoMode(), SoCamera::RIGHT_VIEW);
  EXPECT_EQ(left()->viewportMapping.getValue(), SoCamera::LEAVE_ALONE);
  EXPECT_EQ(right()->viewportMapping.getValue(), SoCamera::LEAVE_ALONE);
  EXPECT_FLOAT_EQ(window->secondViewer3D->getAspectRatio(), 2);

  typeInto(d, Qt::Key_V);
  expectMono();

  // Again, ended from the main window this time; the eye distance reaches only the one view.
  stereoOn();
  typeInto(window.get(), Qt::Key_V);
  expectMono();
}

// The right half's touch widget moves the left camera; the right camera follows it.
TEST_F(StereoTest, DragInTheRightHalfMovesBothCameras) {
  stereoOn();
  GlimraGUI::MyTouchWidget *view = window->dialogStereo->secondTouchWidget;
  SbRotation R0 = left()->orientation.getValue();
  QPoint start(view->width() / 2, view->height() / 2);
  auto send = [view](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos, ulong t) {
    QMouseEvent e(type, QPointF(pos), QPointF(view->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    e.setTimestamp(t);
    QCoreApplication::sendEvent(view, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, start, 100000);
  send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, start + QPoint(100, 0), 100010);
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, start + QPoint(100, 0), 102000);
  EXPECT_FALSE(left()->orientation.getValue().equals(R0, 1e-3f));
  EXPECT_TRUE(right()->orientation.getValue().equals(left()->orientation.getValue(), 1e-6f));
  EXPECT_LT((right()->position.getValue() - left()->position.getValue()).length(), 1e-6);
  EXPECT_EQ(right()->focalDistance.getValue(), left()->focalDistance.getValue());
}

// A stale choice asks for the stereo view while it is on: the window is replaced and the 3D
// view, a child of the old window, lives on in the new one.
TEST_F(StereoTest, AskingAgainReplacesTheWindowAndKeepsTheView) {
  stereoOn();
  QPointer<QWidget> view = window->touchWidget;
  QPointer<GlimraGUI::DialogStereo> old = window->dialogStereo;
  window->reinit3DView(MainWindow::LeftRight);
  ASSERT_TRUE(view);
  EXPECT_FALSE(old);
  ASSERT_TRUE(window->dialogStereo);
  EXPECT_TRUE(window->dialogStereo->isAncestorOf(window->touchWidget));
  EXPECT_EQ(left()->getStereoMode(), SoCamera::LEFT_VIEW);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialogStereo));
  window->viewer3D->render();
  window->secondViewer3D->render();

  // Closed by the window system it only hides; the button brings the view back.
  window->dialogStereo->close();
  EXPECT_TRUE(window->dialogStereo);
  window->disableStereoButton->click();
  expectMono();
}

}
