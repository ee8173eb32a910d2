/*
 * Carries SIGTERM and SIGINT from the signal handler into the event loop over a socket pair. The
 * handler only sets a flag and writes a byte, as it may interrupt code at any point; windows are
 * dealt with by the notifier's function in the loop. catchEndingSignals has to come first, since
 * quitOnEndingSignals does nothing without the pair.
 */
#include "editor/mainwindow/ending_signals.h"
#include "editor/mainwindow/mainwindow.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <QApplication>
#include <QSocketNotifier>
#include <sys/socket.h>
#include <unistd.h>

namespace JorvakGUI {

namespace {

int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void onEndingSignal(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  if (!firstSignal)
    firstSignal = signal;
  const char byte = static_cast<char>(signal);
  // Never blocks: a full pair already holds a signal the loop has still to read.
  [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
  errno = saved;
}

}

void catchEndingSignals() {
  // A second call keeps the pair that is already there.
  if (signalPipe[0] >= 0)
    return;
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0 ||
      fcntl(signalPipe[1], F_SETFL, O_NONBLOCK) != 0) {
    std::cerr << "jorvakgui: no handler for SIGTERM and SIGINT: " << std::strerror(errno) << std::endl;
    return;
  }
  struct sigaction action {};
  action.sa_handler = onEndingSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls that can be restarted go on instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void quitOnEndingSignals() {
  if (signalPipe[0] < 0)
    return;
  // The application is the parent, so the notifier is deleted with it.
  auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
    char byte;
    [[maybe_unused]] const ssize_t n = read(signalPipe[0], &byte, 1);
    // The end is under way: a later signal must not reach a window being taken apart.
    notifier->setEnabled(false);
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *window = qobject_cast<MainWindow *>(w))
        window->endBySignal(byte);
    QApplication::quit();
  });
}

int endingSignal() { return firstSignal; }

}
