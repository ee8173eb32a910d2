// The model editor: one main window on the project named by the arguments (or a new one).
// The exit status is 0 exactly when nothing the editor did reported a failure.
#include "editor/mainwindow/mainwindow.h"
#include <iostream>
#include <QApplication>
#include "xmlhelper/program_help.h"

int main(int argc, char *argv[]) {
  // Before the application: a help request needs no display.
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << "Usage: jorvakgui [--maximized] [--autoExit] [<project file (.jvkx)> | <directory>]\n"
                 "\n"
                 "Opens the project, or the first project file (*.jvkx, by name) of the directory; without\n"
                 "one a new project. --maximized shows the window maximized; --autoExit closes it once no\n"
                 "program that the editor started runs any more (the status is 1 when one failed).\n"
                 "Evaluators run the code of model files by design: open only models you trust.\n";
    return 0;
  }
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
