// The plot program: plotrana <file.jvkh5> shows the elements and columns of a plot file and
// plots the chosen ones against time, following the file while a run writes it.
#include "editor/plotrana/plot_window.h"
#include <csignal>
#include <iostream>
#include <QApplication>
#include "viewer/scene/unix_signal_watcher.h"
#include "xmlhelper/program_help.h"

int main(int argc, char *argv[]) {
  const char usage[] = "Usage: plotrana <plot file (.jvkh5)>\n";
  // Before the application: a help request needs no display.
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << usage;
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setOrganizationName("jorvak-suite");
  QApplication::setApplicationName("plotrana");
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::cerr << usage;
    return 1;
  }
  // Ended by SIGTERM or SIGINT as by a close: the window lets go of the plot file, and with
  // it of the file's shared-memory block. Watched before the window opens the file.
  UnixSignalWatcher watcher;
  watcher.watchForSignal(SIGINT);
  watcher.watchForSignal(SIGTERM);
  Plotrana::PlotWindow window(arguments[1]);
  QObject::connect(&watcher, &UnixSignalWatcher::unixSignal, &window, &QWidget::close);
  window.resize(1000, 600);
  window.show();
  return QApplication::exec();
}
