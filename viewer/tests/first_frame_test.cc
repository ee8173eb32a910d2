// The 3D view as a user first sees it: the whole window (menus, docks, tool bars, no window
// manager) at the default size and at two "--geometry" sizes, frame 0, nothing asked to
// redraw. The view fills its widget (the background gradient up to its edges), the camera
// fits the scene, and a flat body shows its lit faces where its centre projects, on the
// screen and in the PNG export.
#include <array>
#include <ostream>
#include <list>
#include <string>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QGLWidget>
#include <Inventor/SbViewVolume.h>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCamera.h>
#include "testsupport/child_process.h"
#include "viewer/window/my_touch_widget.h"
#include "viewer/tests/window_fixture.h"

namespace {

using glimra_test::Rgb;

struct SizeCase {
    const char *name;
    std::list<std::string> args;
    QSize window;
};
void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

// The fixture's bar: red (hue 0) where the head light meets its top face.
bool red(const Rgb &c) { return c.r > 150 && c.r > c.g + 60 && c.r > c.b + 60; }
// The gradient behind the scene: grey-blue, red and green equal.
bool background(const Rgb &c) { return std::abs(c.r - c.g) <= 6 && c.b > c.r + 30; }
std::string text(const Rgb &c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class FirstFrame : public glimra_test::WindowTest, public testing::WithParamInterface<SizeCase> {
  protected:
    // Points near the view's edges that neither the overlay texts nor the logo cover.
    static std::array<QPoint, 4> edgePoints(const QSize &s) {
      return {QPoint(s.width() - 6, 6), QPoint(6, s.height() - 6), QPoint(6, s.height() / 2),
              QPoint(s.width() / 2, 6)};
    }
    static bool filled(const QImage &image) {
      for (const QPoint &p : edgePoints(image.size()))
        if (!background(at(image, p.x(), p.y())))
          return false;
      return true;
    }
    // The view pixel (x right, y down) that the world point p is drawn at.
    QPoint pixelOf(const SbVec3f &p) {
      const SbViewportRegion &region = window->viewer3D->getViewportRegion();
      const SbVec2s size = region.getViewportSizePixels();
      SbVec3f screen;
      window->viewer3D->getCamera()->getViewVolume(region.getViewportAspectRatio()).projectToScreen(p, screen);
      return QPoint(int(screen[0] * size[0]), int((1 - screen[1]) * size[1]));
    }
};

TEST_P(FirstFrame, ViewFilledAndBodySolid) {
  auto result = jorvak_test::run(GLIMRA_FIXTURE_WRITER, {dir.path()});
  ASSERT_EQ(result.status, 0) << result.output;
  std::list<std::string> args = GetParam().args;
  args.push_back(dir / "solid.glmrx");
  make(args);
  showWindow();
  ASSERT_EQ(window->size(), GetParam().window);
  ASSERT_EQ(window->frameField->getValue(), 0u);

  // The GL widget fills the touch widget, and both viewports (Coin's and GL's) are its size,
  // once the layout has given the view its share (on a busy machine a moment after the show).
  auto *gl = static_cast<QGLWidget *>(window->viewer3D->getGLWidget());
  glimra_test::waitUntil([&]() { return gl->size() == window->touchWidget->size(); }, 10000);
  EXPECT_EQ(gl->size(), window->touchWidget->size());
  const SbVec2s viewport = window->viewer3D->getViewportRegion().getViewportSizePixels();
  EXPECT_EQ(QSize(viewport[0], viewport[1]), gl->size());

  // What the screen shows: the gradient at the view's edges once the window has settled (a
  // view drawn into a buffer of another size stays black around it).
  QImage shot;
  const bool settled = glimra_test::waitUntil([&]() { return filled(shot = grabScreen()); }, 10000);
  shot.save(QString::fromStdString(dir / "screen.png"));
  EXPECT_TRUE(settled) << "the view does not fill its widget; see " << dir / "screen.png";
  // GL's viewport is the one of the last drawing: asked before the window settled, it may
  // still be that of a size the window had on its way.
  gl->makeCurrent();
  GLint glViewport[4] = {0, 0, 0, 0};
  QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, glViewport);
  EXPECT_EQ(QSize(glViewport[2], glViewport[3]), gl->size());
  for (const QPoint &p : edgePoints(shot.size()))
    EXPECT_TRUE(background(at(shot, p.x(), p.y()))) << p.x() << ", " << p.y() << ": " << text(at(shot, p.x(), p.y()));

  // The bar's top face at its centre, at frame 0.
  const QPoint centre = pixelOf(SbVec3f(0, 0, 0.05f));
  ASSERT_TRUE(shot.rect().contains(centre)) << centre.x() << ", " << centre.y();
  EXPECT_TRUE(red(at(shot, centre.x(), centre.y()))) << text(at(shot, centre.x(), centre.y()));

  // The PNG export of the same frame, at the view's size.
  const std::string png = dir / "frame0.png";
  window->exportCurrentAsPNG(1, false, QString::fromStdString(png));
  QImage exported(QString::fromStdString(png));
  ASSERT_EQ(exported.size(), gl->size()) << png;
  EXPECT_TRUE(red(at(exported, centre.x(), centre.y()))) << text(at(exported, centre.x(), centre.y()));
  EXPECT_TRUE(filled(exported));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, FirstFrame,
                         testing::Values(SizeCase{"default", {}, QSize(830, 560)},
                                         SizeCase{"geometry830x560", {"--geometry", "830x560"}, QSize(830, 560)},
                                         SizeCase{"geometry1000x800", {"--geometry", "1000x800"}, QSize(1000, 800)}),
                         [](const testing::TestParamInfo<SizeCase> &i) { return std::string(i.param.name); });

}
