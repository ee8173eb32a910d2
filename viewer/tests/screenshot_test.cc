// What the 3D view shows of the circle example (a cube on a circle of radius 2 about the
// origin, its velocity arrow): grabbed pixels in the top view of 300 x 300 pixels.
#include <QAction>
#include <QTextEdit>
#include <QTreeWidget>
#include "viewer/objects/object.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::MainWindow;
using glimra_test::Rgb;
using glimra_test::WindowTest;

int px(double x) { return int(50 * (x + 3)); }
int py(double y) { return int(150 - 50 * y); }

// The cube's light blue (0.6, 0.8, 1) against the grey-blue background, whose red and green
// are equal; the arrow's green.
bool bluish(const Rgb &c) { return c.g > c.r + 25 && c.b > 220; }
bool green(const Rgb &c) { return c.g > c.r + 50 && c.g > c.b + 50; }

class CircleView : public WindowTest {
  protected:
    void SetUp() override {
      make(screenshotArgs({circleFile()}));
      showWindow();
    }
    GlimraGUI::Object *item(const std::string &path) {
      QTreeWidgetItem *i = window->objectTree->topLevelItem(0);
      std::string rest = path;
      while (!rest.empty()) {
        std::string name = rest.substr(0, rest.find('/'));
        rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
        QTreeWidgetItem *found = nullptr;
        for (int c = 0; c < i->childCount(); ++c)
          if (i->child(c)->text(0).toStdString() == name)
            found = i->child(c);
        if (!found)
          return nullptr;
        i = found;
      }
      return dynamic_cast<GlimraGUI::Object *>(i);
    }
};

TEST_F(CircleView, CubeAndArrowAtTheirPlaces) {
  QImage frame0 = grabView();
  ASSERT_EQ(frame0.size(), QSize(300, 300));
  frame0.save(QString::fromStdString(dir / "frame0.png"));
  Rgb cube = at(frame0, px(2), py(0));
  EXPECT_TRUE(bluish(cube)) << cube.r << " " << cube.g << " " << cube.b;
  Rgb arrow = at(frame0, px(2), py(1));
  EXPECT_TRUE(green(arrow)) << arrow.r << " " << arrow.g << " " << arrow.b;

  setFrame(50);
  EXPECT_EQ(timeText(), "Time: 3.14159");
  QImage frame50 = grabView();
  frame50.save(QString::fromStdString(dir / "frame50.png"));
  EXPECT_TRUE(bluish(at(frame50, px(-2), py(0))));
  // Where the cube was, the background shows again (the same as an empty spot of its row).
  EXPECT_TRUE(near(at(frame50, px(2), py(0)), at(frame50, px(2.8), py(0))));
}

// A window built after the previous one is gone shows the same picture, its file opened by
// openFile as a host opens it; two at once stay refused.
TEST_F(CircleView, AWindowBuiltAgainOnceThePreviousIsGoneDrawsTheSame) {
  const QImage first = grabView();
  const std::string file = dir / "circle.glmrx";
  std::list<std::string> none;
  EXPECT_THROW(MainWindow second(none, false), std::runtime_error);
  window.reset();
  EXPECT_EQ(MainWindow::getInstance(), nullptr);
  EXPECT_EQ(GlimraGUI::SceneContext::current(), nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    make(screenshotArgs({}));
    EXPECT_EQ(MainWindow::getInstance(), window.get());
    ASSERT_TRUE(window->openFile(file));
    window->loadCamera(dir / "top.camera.iv");
    showWindow();
    const QImage again = grabView();
    ASSERT_EQ(again.size(), first.size());
    EXPECT_TRUE(bluish(at(again, px(2), py(0))));
    EXPECT_TRUE(green(at(again, px(2), py(1))));
    EXPECT_TRUE(near(at(again, px(2), py(0)), at(first, px(2), py(0))));
    EXPECT_TRUE(near(at(again, px(0), py(0)), at(first, px(0), py(0))));
    window.reset();
  }
}

TEST_F(CircleView, TreeAndArrowInfo) {
  QTreeWidgetItem *top = window->objectTree->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->childCount(), 2);
  EXPECT_EQ(top->child(0)->text(0), "cube");
  EXPECT_EQ(top->child(1)->text(0), "vectors");
  GlimraGUI::Object *arrow = item("vectors/velocity");
  ASSERT_NE(arrow, nullptr);
  window->objectTree->setCurrentItem(arrow);
  EXPECT_TRUE(window->objectInfo->toHtml().contains("Length:"));
  EXPECT_TRUE(arrow->getInfo().endsWith("<b>Length:</b> 2")) << arrow->getInfo().toStdString();
}

// Following the cube, the camera keeps the cube at its pixel while the cube moves.
TEST_F(CircleView, CameraMovesWithTheCube) {
  GlimraGUI::Object *cube = item("cube");
  ASSERT_NE(cube, nullptr);
  QAction *follow = nullptr;
  for (QAction *a : cube->getProperties()->getContextMenu()->actions())
    if (a->text() == "Move camera with this body")
      follow = a;
  ASSERT_NE(follow, nullptr);
  follow->trigger();
  QImage frame0 = grabView();
  EXPECT_TRUE(bluish(at(frame0, px(2), py(0))));
  setFrame(50);
  QImage frame50 = grabView();
  frame50.save(QString::fromStdString(dir / "follow50.png"));
  EXPECT_TRUE(bluish(at(frame50, px(2), py(0))));
  EXPECT_FALSE(bluish(at(frame50, px(-2), py(0))));

  // Released, the picture does not jump; the camera stays where it was carried to (over
  // the origin, turned by half a turn), so at frame 0 the cube shows on the other side.
  window->releaseCameraFromBodySlot();
  EXPECT_TRUE(bluish(at(grabView(), px(2), py(0))));
  setFrame(0);
  EXPECT_TRUE(bluish(at(grabView(), px(-2), py(0))));
}

}
