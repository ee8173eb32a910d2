// The model editor: one main window on the project named by the arguments (or a new one).
// The exit status is 0 exactly when nothing the editor did reported a failure; ended by
// SIGTERM or SIGINT, the editor closes its window as at its normal end (the run directory and
// the inline view's shared memory go with it) and exits with 128 plus the signal's number; an
// evaluation of model code that runs then is interrupted first.
#include "editor/mainwindow/mainwindow.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <QApplication>
#include "xmlhelper/program_help.h"
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler only writes the signal's number here; the event loop reads it.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t endingSignal = 0;

extern "C" void onEndingSignal(int signal) {
  endingSignal = signal;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT make the event loop quit, so that everything is taken down in order.
void quitOnEndingSignals(QApplication &app) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    std::cerr << "jorvakgui: no handler for SIGTERM and SIGINT: " << std::strerror(errno) << std::endl;
    return;
  }
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char byte;
    [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
    QApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}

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
  quitOnEndingSignals(app);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  try {
    JorvakGUI::MainWindow window(arguments);
    window.show();
    // A signal during the window's construction is read as soon as the loop runs; the window
    // opens its project from the loop.
    QApplication::exec();
  } catch (const std::exception &e) {
    std::cerr << e.what() << std::endl;
    return 1;
  } catch (...) {
    std::cerr << "Unknown exception." << std::endl;
    return 1;
  }
  if (endingSignal)
    return 128 + endingSignal;
  // The window's destructor has had its say on the flag too.
  return JorvakGUI::MainWindow::exitOK ? 0 : 1;
}
