#ifndef GLIMRAGUI_TESTS_WINDOW_FIXTURE_H
#define GLIMRAGUI_TESTS_WINDOW_FIXTURE_H

// A real main window under the X server the test runs on (xvfb-run): built with the
// program's arguments, shown, rendered and grabbed. One window at a time (a second is
// refused while one lives); every test of these programs runs in a process of its own.

#include <chrono>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <gtest/gtest.h>
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"
#include "viewer/window/mainwindow.h"
#include "viewer/window/so_qt_my_viewer.h"
#include "viewer/widgets/touch_tree_widget.h"

namespace glimra_test {

// Processes events until done() or the time-out; true when done.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

inline void processEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs act on the first modal widget (or popup menu) of type T once it is shown: the
// window's dialogs and menus run their own event loop, so the test acts from a timer.
template<class T> void whenShown(const std::function<void(T *)> &act, int timeoutMs = 60000) {
  auto *timer = new QTimer;
  auto *started = new QElapsedTimer;
  started->start();
  QObject::connect(timer, &QTimer::timeout, [timer, started, act, timeoutMs]() {
    QWidget *w = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    if (auto *t = qobject_cast<T *>(w)) {
      timer->stop();
      act(t);
    } else if (started->elapsed() < timeoutMs)
      return;
    timer->deleteLater();
    delete started;
  });
  timer->start(50);
}

struct Rgb {
  int r, g, b;
};

// Top view of the plane z = 0 in a 300 x 300 view: world (x, y) is pixel (50 (x + 3), 150 - 50 y).
constexpr const char *topCamera = "#Inventor V2.1 ascii\n\nOrthographicCamera {\n  position 0 0 10\n  height 6\n}\n";

class WindowTest : public testing::Test {
  protected:
    //! Builds the window from the arguments (the list keeps what it did not consume).
    GlimraGUI::MainWindow &make(std::list<std::string> args) {
      arguments = std::move(args);
      window = std::make_unique<GlimraGUI::MainWindow>(arguments, false);
      return *window;
    }
    //! The arguments of the screenshot tests: no bars, 300 x 300 at (0, 0), the top camera.
    std::list<std::string> screenshotArgs(std::list<std::string> files) {
      jorvak_test::writeFile(dir / "top.camera.iv", topCamera);
      std::list<std::string> args{"--closeall", "--geometry", "300x300+0+0", "--camera", dir / "top.camera.iv"};
      args.splice(args.end(), files);
      return args;
    }
    void showWindow() {
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      QWidget *gl = window->viewer3D->getGLWidget();
      ASSERT_TRUE(waitUntil([gl] { return gl->isVisible() && gl->width() > 0 && gl->height() > 0; }));
    }
    //! The 3D view's pixels after a redraw at the current frame.
    QImage grabView() {
      QCoreApplication::processEvents();
      window->viewer3D->render();
      // The drawing's requests reach the display server before its pixels are read back.
      QGuiApplication::sync();
      return grabScreen();
    }
    //! The 3D view's pixels as the screen shows them, without a redraw.
    QImage grabScreen() {
      QWidget *gl = window->viewer3D->getGLWidget();
      QPoint origin = gl->mapToGlobal(QPoint(0, 0));
      return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), gl->width(), gl->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
    }
    static Rgb at(const QImage &image, int x, int y) {
      QRgb c = image.pixel(x, y);
      return {qRed(c), qGreen(c), qBlue(c)};
    }
    static bool near(const Rgb &a, const Rgb &b, int tol = 3) {
      return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    void setFrame(unsigned frame) {
      window->frameField->setValue(frame);
      processEventsFor(50);
    }
    std::string timeText() { return window->timeText->string[0].getString(); }
    //! The column-0 texts of the object tree's top-level items (the files' names).
    std::vector<std::string> topLevelTexts() {
      std::vector<std::string> texts;
      for (int i = 0; i < window->objectTree->topLevelItemCount(); ++i)
        texts.push_back(window->objectTree->topLevelItem(i)->text(0).toStdString());
      return texts;
    }
    std::string status() { return window->statusBar()->currentMessage().toStdString(); }
    //! Writes the circle example's file pair (visualisation-example) into the test directory.
    std::string circleFile() {
      auto result = jorvak_test::run(GLIMRA_VISUALISATION_EXAMPLE, {dir.path()});
      EXPECT_EQ(result.status, 0) << result.output;
      return dir / "circle.glmrx";
    }

    jorvak_test::TestDirectory dir{"glimra-window-", jorvak_test::TestDirectory::Home::keep};
    std::list<std::string> arguments;
    std::unique_ptr<GlimraGUI::MainWindow> window;
};

}

#endif
