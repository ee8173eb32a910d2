// The model editor: one main window on the project named by the arguments (or a new one).
// The exit status is 0 exactly when nothing the editor did reported a failure.
#include "editor/mainwindow/mainwindow.h"
#include <iostream>
#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("jorvak-suite");
  QApplication::setApplicationName("jorvakgui");
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  try {
    JorvakGUI::MainWindow window(arguments);
    window.show();
    QApplication::exec();
  } catch (const std::exception &e) {
    std::cerr << e.what() << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "Unknown exception." << std::endl;
    return 1;
  }
  // The window's destructor has had its say on the flag too.
  return JorvakGUI::MainWindow::exitOK ? 0 : 1;
}
