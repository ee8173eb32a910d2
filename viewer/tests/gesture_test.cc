// Mouse gestures on the 3D view of the real window: drags and the wheel move the camera
// from the state at the gesture's start, clicks pick and select bodies, and gestures that
// are not allowed are reported without changing the view.
#include <cmath>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/objects/body.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/tests/object_fixture.h"
#include "visualisation/cube.h"

namespace {

using GlimraGUI::MainWindow;
using GlimraGUI::MyTouchWidget;

class GestureTest : public glimra_test::ObjectTest {
  protected:
    void SetUp() override {
      ObjectTest::SetUp();
      GlimraGUI::appSettings->set(GlimraGUI::AppSettings::shortAniTime, 0);
      showWindow();
      SoCamera *c = camera();
      c->position.setValue(0, 0, 10);
      c->orientation.setValue(SbRotation::identity());
      c->focalDistance.setValue(10);
      static_cast<SoOrthographicCamera *>(c)->height.setValue(6);
    }
    SoCamera *camera() { return window->viewer3D->getCamera(); }
    MyTouchWidget *view() { return window->touchWidget; }
    // Time stamps well apart from the widget's initial press time, so that no press counts
    // as the second of a double click unless meant to.
    void mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos,
               Qt::KeyboardModifiers mods = Qt::NoModifier, unsigned long dt = 10) {
      time += dt;
      QMouseEvent e(type, QPointF(pos), QPointF(view()->mapToGlobal(pos)), button, buttons, mods);
      e.setTimestamp(time);
      QCoreApplication::sendEvent(view(), &e);
    }
    void press(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pos, mods, 10000);
    }
    void moveTo(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pos, mods);
    }
    void release(QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier, unsigned long dt = 10) {
      mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pos, mods, dt);
    }
    void wheel(Qt::KeyboardModifiers mods) {
      QPoint pos(150, 150);
      QWheelEvent e(QPointF(pos), QPointF(view()->mapToGlobal(pos)), QPoint(), QPoint(0, 120), Qt::NoButton, mods,
                    Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(view(), &e);
    }
    unsigned long time = 1000000;
};

TEST_F(GestureTest, LeftDragTurnsAboutTheStartScreenAxesAndBackRestoresTheStart) {
  SbRotation R0 = camera()->orientation.getValue();
  SbVec3f P0 = camera()->position.getValue();
  press({150, 150});
  moveTo({250, 150});
  // 100 px at 0.2 deg/px: -20 degrees about the start's screen y axis, about the focal point.
  SbRotation expected = R0 * SbRotation(SbVec3f(0, 1, 0), float(-20 * M_PI / 180));
  EXPECT_TRUE(camera()->orientation.getValue().equals(expected, 1e-6f));
  SbVec3f back;
  expected.multVec(SbVec3f(0, 0, 1), back);
  EXPECT_LT((camera()->position.getValue() - 10 * back).length(), 1e-5);
  moveTo({150, 150});
  EXPECT_EQ(camera()->orientation.getValue(), R0);
  EXPECT_EQ(camera()->position.getValue(), P0);
  release({150, 150}, Qt::NoModifier, 2000);
  EXPECT_EQ(camera()->orientation.getValue(), R0);
}

// A click whose pointer moved a little: the moves turned the camera, the reset puts it back
// exactly and the click then selects (nothing under the pointer here).
TEST_F(GestureTest, ClickWithASmallMoveResetsThenClicks) {
  std::vector<std::string> selected;
  QObject::connect(window.get(), &MainWindow::objectSelected,
                   [&selected](std::string id, GlimraGUI::Object *) { selected.push_back(id); });
  SbRotation R0 = camera()->orientation.getValue();
  press({100, 100});
  moveTo({101, 100});
  EXPECT_FALSE(camera()->orientation.getValue() == R0);
  release({101, 100});
  EXPECT_EQ(camera()->orientation.getValue(), R0);
  EXPECT_EQ(selected, std::vector<std::string>{""});
}

TEST_F(GestureTest, WheelZoomsAnOrthographicCamera) {
  wheel(Qt::ShiftModifier); // Shift: zoom
  EXPECT_NEAR(static_cast<SoOrthographicCamera *>(camera())->height.getValue() / 6, std::pow(1.005, 15), 1e-5);
  EXPECT_NEAR(std::pow(1.005, 15), 1.0777, 1e-4);
}

// Gestures the tables allow no action for, or that cannot move: a message, the view unchanged.
TEST_F(GestureTest, RejectedGesturesLeaveTheViewAlone) {
  view()->mouseWheelAction[0] = int(MyTouchWidget::MoveAction::CameraAngle);
  SbVec3f P0 = camera()->position.getValue();
  wheel(Qt::NoModifier);
  EXPECT_EQ(status(), "Invalid move action for mouse wheel event.");
  EXPECT_EQ(camera()->position.getValue(), P0);
  EXPECT_FLOAT_EQ(static_cast<SoOrthographicCamera *>(camera())->height.getValue(), 6);

  // A release whose press was lost: nothing to move from, nothing moves.
  release({120, 120}, Qt::NoModifier, 5);
  EXPECT_EQ(status(), "TouchWidget reset called without save before.");
  EXPECT_EQ(camera()->position.getValue(), P0);

  // Alt + left drag changes the frame; 0 pixels per frame changes none.
  view()->pixelPerFrame = 0;
  unsigned frame = window->frameField->getValue();
  press({150, 150}, Qt::AltModifier);
  moveTo({150, 100}, Qt::AltModifier);
  release({150, 100}, Qt::AltModifier, 2000);
  EXPECT_EQ(window->frameField->getValue(), frame);
}

// Two unit cubes on the view axis, the one at z = 2 nearer to the camera at z = 10.
class PickTest : public GestureTest {
  protected:
    void SetUp() override {
      GestureTest::SetUp();
      auto top = add<Glimra::Group>("top");
      topObject = show(top);
      for (auto [name, z] : {std::pair<const char *, double>{"far", 0}, {"near", 2}}) {
        auto c = add<Glimra::Cube>(name, top);
        c->setInitialTranslation(0, 0, z);
        (std::string(name) == "far" ? far : near) = dynamic_cast<GlimraGUI::Body *>(show(c, topObject));
      }
      ASSERT_TRUE(far && near);
      glimra_test::processEventsFor(100);
      centre = QPoint(view()->width() / 2, view()->height() / 2);
    }
    GlimraGUI::Object *topObject{nullptr};
    GlimraGUI::Body *far{nullptr}, *near{nullptr};
    QPoint centre;
};

TEST_F(PickTest, RayListsBodiesNearestFirstAndSelectObjectTakesTheNearer) {
  MyTouchWidget::HitList hits = view()->getObjectsByRay(centre);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].first, near);
  EXPECT_EQ(hits[1].first, far);
  // Front and back face of each cube, once each (the outline draws the shape again): the
  // clipping planes enclose the whole scene.
  const float centreZ[] = {2, 0};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(hits[i].second.size(), 2u) << i;
    float zMin = 1e9f, zMax = -1e9f;
    for (const SbVec3f &p : hits[i].second) {
      zMin = std::min(zMin, p[2]);
      zMax = std::max(zMax, p[2]);
    }
    EXPECT_NEAR(zMax, centreZ[i] + 0.5, 1e-4) << i;
    EXPECT_NEAR(zMin, centreZ[i] - 0.5, 1e-4) << i;
  }
  EXPECT_EQ(status().rfind("Point [", 0), 0u) << status();

  view()->selectObject(centre, false, false);
  EXPECT_EQ(window->objectTree->currentItem(), near);

  // "Select any object": a menu of both, nearer first; choosing the second selects it.
  QStringList offered;
  glimra_test::whenShown<QMenu>([&offered](QMenu *menu) {
    for (QAction *a : menu->actions())
      offered << a->text();
    menu->setActiveAction(menu->actions().value(1));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  view()->selectObject(centre, false, true);
  EXPECT_EQ(offered, QStringList({"top/near", "top/far"}));
  EXPECT_EQ(window->objectTree->currentItem(), far);

  // Nothing under the pointer: no current item.
  view()->selectObject(QPoint(2, 2), false, false);
  EXPECT_EQ(window->objectTree->currentItem(), nullptr);
}

TEST_F(PickTest, RotationPointIsTheMeanOfThePickedPoints) {
  view()->setRotationPointAndCursorSz(centre, near);
  SbVec3f focal, back;
  camera()->orientation.getValue().multVec(SbVec3f(0, 0, 1), back);
  focal = camera()->position.getValue() - camera()->focalDistance.getValue() * back;
  EXPECT_NEAR(focal[2], 2, 1e-3); // the centre of the nearer cube
  EXPECT_NEAR(focal[0], 0, 0.05);
}

}
