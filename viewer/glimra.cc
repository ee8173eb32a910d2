// The standalone viewer: glimra [options] [files or directories]. Exits with 1 when the
// display offers no OpenGL or the window cannot be built, and under --autoExit also when a
// file argument or its data file did not open, a directory argument held no visualisation
// file, or an object could not show its data.
#include <csignal>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>
#include "viewer/scene/opengl_available.h"
#include "viewer/window/mainwindow.h"
#include "viewer/scene/unix_signal_watcher.h"
#include "xmlhelper/program_help.h"

namespace {

const char usage[] =
  "Usage: glimra [--fullscreen] [--closeall] [--nodecoration] [--maximized]\n"
  "              [--geometry <w>x<h>[+<x>[+<y>]]] [--wst <window state file>]\n"
  "              [--play | --lastframe] [--speed <factor>] [--camera <camera file>]\n"
  "              [--headlight <Inventor file>] [--autoExit] [<file.glmrx> | <directory> ...]\n"
  "\n"
  "Shows the visualisation files given, and those (*.glmrx) of the directories given.\n"
  "--fullscreen      start full screen\n"
  "--closeall        hide the docks, tool bars, menu bar, status bar and frame slider\n"
  "--nodecoration    a window without frame\n"
  "--maximized       start maximized\n"
  "--geometry        the window's size and position\n"
  "--wst             restore the docks and tool bars from a window state file\n"
  "--play            start the animation; --lastframe: follow the last frame\n"
  "--speed           the animation speed\n"
  "--camera          load a camera file\n"
  "--headlight       the head light from a directional light in an Inventor file\n"
  "--autoExit        close once everything is shown; the status is 1 when a file or its data\n"
  "                  could not be shown\n";

}

int main(int argc, char *argv[]) {
  // Before the application: a help request needs no display.
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << usage;
    return 0;
  }
  QApplication app(argc, argv);
  std::list<std::string> args(argv + 1, argv + argc);
  // The 3D view's toolkit would stop at a modal box without GL: say why there is no window.
  if (!GlimraGUI::displayHasOpenGL()) {
    std::cerr << "glimra: the display offers no OpenGL: the 3D view cannot be shown." << std::endl;
    return 1;
  }
  std::unique_ptr<GlimraGUI::MainWindow> window;
  try {
    window = std::make_unique<GlimraGUI::MainWindow>(args, false);
  } catch (const std::exception &ex) {
    std::cerr << "glimra: " << ex.what() << std::endl;
    return 1;
  }
  // What the window left of a file argument did not open: openFile reported a file that
  // exists; a name that is neither file nor directory is reported here.
  bool autoExit = false, failed = false;
  for (const std::string &a : args) {
    if (a == "--autoExit")
      autoExit = true;
    else if (a.rfind("--", 0) != 0) {
      failed = true;
      if (!QFileInfo::exists(QString::fromStdString(a)))
        window->reportError(QString("No such file or directory: %1").arg(QString::fromStdString(a)));
    }
  }

  UnixSignalWatcher watcher;
  watcher.watchForSignal(SIGINT);
  watcher.watchForSignal(SIGTERM);
  QObject::connect(&watcher, &UnixSignalWatcher::unixSignal, window.get(), &QWidget::close);

  if (window->startFullScreen)
    window->showFullScreen();
  else
    window->show();
  int status = app.exec();
  bool openErrors = window->openErrors > 0;
  const int dataErrors = window->dataErrors;
  window.reset(); // writes the settings back
  if (status == 0 && autoExit && dataErrors > 0)
    std::cerr << "glimra: the files hold data that could not be shown (named above)" << std::endl;
  return status != 0 ? status : (autoExit && (failed || openErrors || dataErrors > 0) ? 1 : 0);
}
