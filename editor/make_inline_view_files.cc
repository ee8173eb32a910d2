// Writes the files of the editor's inline 3D view into a directory (the build's
// share/jorvakgui):
//   JVK_tmp.glmrx, JVK_tmp.glmrh5  an empty visualisation file pair under the preview's name,
//                                  which the view reads until the first preview replaces it;
//   inlineglimra.glmrwst           the viewer's window state for the embedded use: no menu bar,
//                                  status bar or frame slider, every dock and tool bar hidden
//                                  (the editor takes the scene tool bar and menu itself).
//
//   make_inline_view_files <directory>
//
// The window state is the viewer's file format: three flag bytes (menu bar, status bar, frame
// slider), then the toolkit's state of a window with the viewer's docks and tool bars, matched
// on restore by their object names. It is made on Qt's offscreen platform, without a display.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <QApplication>
#include <QByteArray>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "xmlhelper/program_help.h"

namespace {

// The object names of the viewer window's docks and tool bars.
const char *const viewerDocks[] = {"MainWindow::objectListDW", "MainWindow::objectInfoDW"};
const char *const viewerToolBars[] = {"MainWindow::fileTB", "MainWindow::viewTB", "MainWindow::animationTB"};

void writeSeedPair(const std::string &dir) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName("JVK_tmp");
  top->setFileName(dir + "/JVK_tmp.glmrx");
  top->write();
}

void writeWindowState(const std::string &file) {
  QMainWindow window;
  for (const char *name : viewerDocks) {
    auto *dock = new QDockWidget(name, &window);
    dock->setObjectName(name);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->hide();
  }
  for (const char *name : viewerToolBars) {
    QToolBar *bar = window.addToolBar(name);
    bar->setObjectName(name);
    bar->hide();
  }
  QByteArray data(3, '\0');
  data.append(window.saveState(0));
  // Direct write: a file of the build, made by this build-time program.
  std::ofstream out(file, std::ios::binary);
  out.write(data.constData(), data.size());
  if (!out.flush())
    throw std::runtime_error("cannot write " + file);
}

}

int main(int argc, char **argv) {
  const char usage[] = "usage: make_inline_view_files <directory>\n";
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  try {
    const std::string dir = argv[1];
    writeSeedPair(dir);
    writeWindowState(dir + "/inlineglimra.glmrwst");
  } catch (const std::exception &ex) {
    std::cerr << "make_inline_view_files: " << ex.what() << std::endl;
    return 1;
  }
  return 0;
}
