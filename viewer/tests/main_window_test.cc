// The main window as it stands after construction, its singleton rule, its GUI view toggles,
// the window state and camera files.
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTreeWidget>
#include <Inventor/nodes/SoOrthographicCamera.h>
#include <Inventor/nodes/SoPerspectiveCamera.h>
#include "viewer/scene/app_settings.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using GlimraGUI::AppSettings;
using GlimraGUI::MainWindow;
using glimra_test::WindowTest;

TEST_F(WindowTest, WithoutArgumentsAndSecondWindowRefused) {
  MainWindow &w = make({});
  EXPECT_EQ(w.size(), QSize(830, 560));
  EXPECT_TRUE(arguments.empty());
  EXPECT_TRUE(w.stopAct->isChecked());
  EXPECT_FALSE(w.playAct->isChecked() || w.lastFrameAct->isChecked());
  EXPECT_EQ(w.fpsLabel->text(), "FPS: -");
  EXPECT_EQ(w.frameSlider->getTotalMinimum(), 0);
  EXPECT_EQ(w.frameSlider->getTotalMaximum(), 0);
  EXPECT_EQ(w.objectTree->topLevelItemCount(), 0);
  EXPECT_EQ(MainWindow::getInstance(), &w);
  // Orthographic by the stored default: the camera toggle starts checked.
  EXPECT_TRUE(w.toggleCameraTypeAct->isChecked());
  EXPECT_EQ(w.viewer3D->getCamera()->getTypeId(), SoOrthographicCamera::getClassTypeId());

  std::list<std::string> none;
  // FAIL() ends the test by returning, not by throwing, so the handler below sees only what the
  // constructor throws. An exception of another type would leave the test body and be reported as
  // a failure.
  try {
    MainWindow second(none, false);
    FAIL() << "a second window was built";
  } catch (const std::runtime_error &ex) {
    EXPECT_STREQ(ex.what(), "The class MainWindow is a singleton class!");
  }
  // The refused construction must neither clear nor replace the registered instance.
  EXPECT_EQ(MainWindow::getInstance(), &w);
}

// Qt reports a child widget as visible only while its window is shown, so without showWindow() the
// checks for hidden bars would pass whatever the actions did.
TEST_F(WindowTest, GuiViewTogglesFollowTheirActions) {
  MainWindow &w = make({});
  showWindow();
  w.toggleMenuBarAct->trigger();
  EXPECT_FALSE(w.menuBar()->isVisible());
  w.toggleStatusBarAct->trigger();
  EXPECT_FALSE(w.statusBar()->isVisible());
  w.toggleFrameSliderAct->trigger();
  EXPECT_FALSE(w.frameSlider->isVisible());
  w.toggleFrameSliderAct->trigger();
  EXPECT_TRUE(w.frameSlider->isVisible());
  w.toggleDecorationAct->trigger();
  // Qt hides a window when its flags change, so the next check proves that it was shown again
  // afterwards.
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, DepthShortcutsFollowTheObjectsDock) {
  MainWindow &w = make({});
  showWindow();
  auto *dock = w.findChild<QDockWidget *>("MainWindow::objectListDW");
  auto enabledShortcuts = [&w]() {
    int n = 0;
    // Adds 1 for each enabled shortcut on a bare digit: "3" counts, "Ctrl+3" is too long. The size
    // test comes first so that an empty key sequence is never indexed.
    for (auto *sc : w.findChildren<QShortcut *>())
      n += sc->key().toString().size() == 1 && sc->key().toString()[0].isDigit() && sc->isEnabled();
    return n;
  };
  EXPECT_EQ(enabledShortcuts(), 9);
  dock->hide();
  EXPECT_TRUE(glimra_test::waitUntil([&] { return enabledShortcuts() == 0; }, 5000)) << enabledShortcuts();
}

// Window state files: three flag bytes, then the toolkit's state.
TEST_F(WindowTest, WindowStateFileSetsTheBarsAndShortFilesChangeNothing) {
  MainWindow &w = make({});
  showWindow();
  QByteArray state = w.saveState(0);
  // The length is given because the flags contain null bytes; without it the string would end
  // before the first one. The bytes stand for menu bar, status bar and frame slider, so 0, 1, 0
  // leaves only the status bar shown.
  jorvak_test::writeFile(dir / "hidden.glmrwst", std::string("\0\1\0", 3) + state.toStdString());
  jorvak_test::writeFile(dir / "short.glmrwst", std::string("\1\1", 2));
  jorvak_test::writeFile(dir / "shown.glmrwst", std::string("\1\1\1", 3) + state.toStdString());

  w.loadWindowState(dir / "hidden.glmrwst");
  EXPECT_FALSE(w.toggleMenuBarAct->isChecked());
  EXPECT_FALSE(w.menuBar()->isVisible());
  EXPECT_TRUE(w.toggleStatusBarAct->isChecked());
  EXPECT_FALSE(w.toggleFrameSliderAct->isChecked());
  // A load that flipped the actions instead of setting them would bring the menu bar back here.
  w.loadWindowState(dir / "hidden.glmrwst"); // again: stays hidden
  EXPECT_FALSE(w.menuBar()->isVisible());

  // Both bytes of the short file are 1, so applying even the first would check the menu bar action
  // again.
  w.loadWindowState(dir / "short.glmrwst");
  EXPECT_FALSE(w.toggleMenuBarAct->isChecked());
  EXPECT_NE(status().find("short.glmrwst"), std::string::npos) << status();

  w.loadWindowState(dir / "missing.glmrwst");
  EXPECT_NE(status().find("missing.glmrwst"), std::string::npos) << status();

  w.loadWindowState(dir / "shown.glmrwst");
  EXPECT_TRUE(w.menuBar()->isVisible());
  EXPECT_TRUE(w.toggleFrameSliderAct->isChecked());
}

struct CameraCase {
  const char *name;
  const char *content;
  const char *type; // of the view's camera afterwards
  // Camera type expected in the settings: 1 for perspective, 0 for orthographic.
  int setting;
  // Whole status text expected, empty when the file is accepted.
  const char *message;
};
// GoogleTest finds this through the namespace of CameraCase and prints the case name instead of
// the raw bytes.
void PrintTo(const CameraCase &c, std::ostream *os) { *os << c.name; }

// WithParamInterface adds only the parameter, as the window fixture already brings the test base
// class.
class CameraFile : public WindowTest, public testing::WithParamInterface<CameraCase> {};

TEST_P(CameraFile, SwitchesTheViewOrIsRefused) {
  const CameraCase &c = GetParam();
  MainWindow &w = make({});
  showWindow();
  jorvak_test::writeFile(dir / "view.camera.iv", c.content);
  w.loadCamera(dir / "view.camera.iv");
  EXPECT_STREQ(w.viewer3D->getCamera()->getTypeId().getName().getString(), c.type);
  EXPECT_EQ(GlimraGUI::appSettings->get<int>(AppSettings::cameraType), c.setting);
  EXPECT_EQ(status(), c.message);
  if (std::string(c.name) == "perspective") {
    auto *camera = static_cast<SoPerspectiveCamera *>(w.viewer3D->getCamera());
    EXPECT_FLOAT_EQ(camera->position.getValue()[2], 7);
    EXPECT_FLOAT_EQ(camera->heightAngle.getValue(), 0.5f);
  }
}

// The last argument names each test after its case, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
  Cases, CameraFile,
  testing::Values(
    CameraCase{"perspective", "#Inventor V2.1 ascii\nPerspectiveCamera { position 0 0 7 heightAngle 0.5 }\n",
               "PerspectiveCamera", 1, ""},
    CameraCase{"orthographic", "#Inventor V2.1 ascii\nOrthographicCamera { height 6 }\n", "OrthographicCamera", 0, ""},
    CameraCase{"no_camera", "#Inventor V2.1 ascii\nCube { }\n", "OrthographicCamera", 0,
               "Only SoPerspectiveCamera and SoOrthographicCamera are allowed!"}),
  [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowTest, SkippedWindowStateKeepsTheStoredLayout) {
  std::list<std::string> none;
  window = std::make_unique<MainWindow>(none, true);
  showWindow();
  window->close();
  // The stored geometry shows that settings were written, so the empty state below means that the
  // state alone was left out.
  EXPECT_FALSE(GlimraGUI::appSettings->get<QByteArray>(AppSettings::mainwindow_geometry).isEmpty());
  EXPECT_TRUE(GlimraGUI::appSettings->get<QByteArray>(AppSettings::mainwindow_state).isEmpty());
}

}
