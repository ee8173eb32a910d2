// The fixed views, the key rotations, the animated orbit and the engineering drawing on
// the real window.
#include <cmath>
#include <Inventor/SbMatrix.h>
#include <Inventor/fields/SoMFColor.h>
#include <Inventor/nodes/SoCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::AppSettings;
using GlimraGUI::MainWindow;

class ViewTest : public glimra_test::WindowTest {
  protected:
    void open(std::list<std::string> files = {}) {
      make(std::move(files));
      GlimraGUI::appSettings->set(AppSettings::shortAniTime, 0);
      showWindow();
      camera()->position.setValue(1, 2, 10);
      camera()->focalDistance.setValue(4);
    }
    SoCamera *camera() { return window->viewer3D->getCamera(); }
    SbVec3f focalPoint() {
      SbVec3f z;
      camera()->orientation.getValue().multVec(SbVec3f(0, 0, 1), z);
      return camera()->position.getValue() - camera()->focalDistance.getValue() * z;
    }
    static void expectOrientation(const SbRotation &r, const std::array<double, 4> &q, const char *name) {
      const float *v = r.getValue();
      double same = 0, opposite = 0;
      for (int i = 0; i < 4; ++i) {
        same = std::max(same, std::abs(v[i] - q[i]));
        opposite = std::max(opposite, std::abs(v[i] + q[i]));
      }
      EXPECT_LT(std::min(same, opposite), 1e-5)
        << name << ": " << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
    }
};

// References: scipy's Rotation.from_matrix of the view's direction rows (x, y, z, w).
TEST_F(ViewTest, FixedViewsKeepTheFocalPoint) {
  open();
  struct Case {
    MainWindow::ViewSide side;
    std::array<double, 4> q;
    const char *name;
  };
  const Case cases[] = {
    {MainWindow::Isometric, {0.17592, 0.42471, 0.82047, 0.33985}, "Isometric"},
    {MainWindow::Dimetric, {0.47093, -0.33174, -0.47074, 0.66826}, "Dimetric"},
    {MainWindow::Front, {0.707107, 0, 0, 0.707107}, "Front"},
  };
  for (const Case &c : cases) {
    SbVec3f focal = focalPoint();
    window->viewChange(c.side);
    expectOrientation(camera()->orientation.getValue(), c.q, c.name);
    EXPECT_LT((focalPoint() - focal).length(), 1e-5) << c.name;
    EXPECT_FLOAT_EQ(camera()->focalDistance.getValue(), 4) << c.name;
  }
  // The view the camera has already: nothing moves; a value past the table does nothing.
  SbVec3f p = camera()->position.getValue();
  window->viewChange(MainWindow::Front);
  window->viewChange(MainWindow::ViewSide(20));
  EXPECT_LT((camera()->position.getValue() - p).length(), 1e-5);
}

TEST_F(ViewTest, VerticalAxisChoosesTheUpOfAxialViews) {
  open();
  window->touchWidget->verticalAxis = 1;
  window->viewChange(MainWindow::Right); // +y up, +x toward the viewer
  SbMatrix M;
  camera()->orientation.getValue().getValue(M);
  EXPECT_NEAR(M[1][1], 1, 1e-6);
  EXPECT_NEAR(M[2][0], 1, 1e-6);
  window->touchWidget->verticalAxis = 0;
  window->viewChange(MainWindow::Top); // +x up
  camera()->orientation.getValue().getValue(M);
  EXPECT_NEAR(M[1][0], 1, 1e-6);
}

TEST_F(ViewTest, KeyRotationsTurnAboutWorldAndScreenAxes) {
  open();
  GlimraGUI::appSettings->set(AppSettings::anglePerKeyPress, 90.0);
  window->viewChange(MainWindow::Top);
  SbVec3f focal = focalPoint();
  // The scene turns by +90 degrees about world z: the camera by -90 degrees.
  window->viewChange(MainWindow::RotateZpWorld);
  SbVec3f right;
  camera()->orientation.getValue().multVec(SbVec3f(1, 0, 0), right);
  EXPECT_LT((right - SbVec3f(0, -1, 0)).length(), 1e-6);
  EXPECT_LT((focalPoint() - focal).length(), 1e-5);
  window->viewChange(MainWindow::RotateZmWorld);
  // About the screen's vertical axis: the view from the top becomes one along world x.
  window->viewChange(MainWindow::RotateYpScreen);
  SbVec3f back;
  camera()->orientation.getValue().multVec(SbVec3f(0, 0, 1), back);
  EXPECT_LT((back - SbVec3f(-1, 0, 0)).length(), 1e-6);
}

// The camera moves along the chord: halfway through a 90 degree orbit it is 0.7071 f from
// the focal point; the animation ends exactly at its target.
TEST_F(ViewTest, AnimatedOrbitFollowsTheChord) {
  open();
  window->viewChange(MainWindow::Top);
  SbVec3f focal = focalPoint();
  GlimraGUI::appSettings->set(AppSettings::shortAniTime, 300);
  window->viewChange(MainWindow::Front);
  ASSERT_TRUE(window->shortAniFunc);
  window->shortAniFunc(0.5);
  EXPECT_NEAR((camera()->position.getValue() - focal).length(), 0.70711 * 4, 1e-4);
  ASSERT_TRUE(glimra_test::waitUntil([this]() { return !window->shortAniTimer->isActive(); }, 5000));
  expectOrientation(camera()->orientation.getValue(), {0.707107, 0, 0, 0.707107}, "Front");
  EXPECT_LT((focalPoint() - focal).length(), 1e-5);

  // A camera switch while an orbit runs ends the orbit: it never writes the old camera.
  window->viewChange(MainWindow::Top);
  ASSERT_TRUE(window->shortAniTimer->isActive());
  window->toggleCameraTypeAct->trigger();
  EXPECT_FALSE(window->shortAniTimer->isActive());
  EXPECT_FALSE(window->shortAniFunc);
}

TEST_F(ViewTest, EngineeringDrawingOnAndOff) {
  open({circleFile()});
  QTreeWidgetItem *top = window->objectTree->topLevelItem(0);
  ASSERT_NE(dynamic_cast<GlimraGUI::Object *>(top->child(0)), nullptr);
  // The dialog outlives the rebuilds a toggled outline causes; the cube object does not.
  GlimraGUI::PropertyDialog *dialog = dynamic_cast<GlimraGUI::Object *>(top->child(0))->getProperties();
  auto action = [dialog](const char *name) -> QAction * {
    for (QAction *a : dialog->getActions())
      if (a->objectName() == name)
        return a;
    return nullptr;
  };
  action("Body::outLine")->setChecked(false);
  SbColor top0 = (*window->fgColorTop)[0], bg0 = (*window->bgColor)[0];
  window->engDrawingAct->trigger();
  EXPECT_EQ((*window->bgColor)[2], SbColor(1, 1, 1));
  EXPECT_EQ((*window->fgColorTop)[0], SbColor(0, 0, 0));
  EXPECT_TRUE(action("Body::outLine")->isChecked());
  EXPECT_TRUE(action("Body::shilouetteEdge")->isChecked());
  window->engDrawingAct->trigger();
  EXPECT_EQ((*window->bgColor)[0], bg0);
  EXPECT_EQ((*window->fgColorTop)[0], top0);
  EXPECT_TRUE(action("Body::outLine")->isChecked());
  EXPECT_FALSE(action("Body::shilouetteEdge")->isChecked());
}

}
