// The model editor: one main window on the project named by the arguments (or a new one).
// The exit status is 0 exactly when nothing the editor did reported a failure; ended by
// SIGTERM or SIGINT, the editor closes its window as at its normal end (the run directory and
// the inline view's shared memory go with it, unsaved changes stay in the recovery file) and
// exits with 128 plus the signal's number; an evaluation of model code that runs then is
// interrupted first.
#include "editor/mainwindow/editor_application.h"
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/mainwindow.h"
#include <iostream>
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
  // Before anything else: a signal while the application starts is kept for its loop.
  JorvakGUI::catchEndingSignals();
  JorvakGUI::EditorApplication::fitUnderTheAddressSpaceLimit();
  JorvakGUI::EditorApplication app(argc, argv);
  QApplication::setOrganizationName("jorvak-suite");
  QApplication::setApplicationName("jorvakgui");
  JorvakGUI::quitOnEndingSignals();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  // Ended by a signal, the status says which, whatever else happened.
  const auto status = [](int otherwise) {
    return JorvakGUI::endingSignal() ? 128 + JorvakGUI::endingSignal() : otherwise;
  };
  try {
    JorvakGUI::MainWindow window(arguments);
    // A signal during the window's construction is read as soon as the loop runs; the window
    // opens its project from the loop.
    window.show();
    QApplication::exec();
  } catch (...) {
    std::cerr << JorvakGUI::EditorApplication::currentFailureMessage() << std::endl;
    return status(1);
  }
  // The window's destructor has had its say on the flag too.
  return status(JorvakGUI::MainWindow::exitOK ? 0 : 1);
}
