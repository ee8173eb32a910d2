// The plot program: plotrana <file.jvkh5> shows the elements and columns of a plot file and
// plots the chosen ones against time, following the file while a run writes it.
#include "editor/plotrana/plot_window.h"
#include <iostream>
#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("jorvak-suite");
  QApplication::setApplicationName("plotrana");
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 2) {
    std::cerr << "Usage: plotrana <plot file (.jvkh5)>" << std::endl;
    return 1;
  }
  Plotrana::PlotWindow window(arguments[1]);
  window.resize(1000, 600);
  window.show();
  return QApplication::exec();
}
