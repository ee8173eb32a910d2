/*
 * Turns an exception nobody handled into one message on standard error and exit status 1. Within
 * event handling, notify catches it and asks the loops to end; elsewhere the terminate handler set
 * by the constructor writes the message and leaves the process. Both take the text from
 * currentFailureMessage, which names the stage last stored by setDoing, and both have a plainer
 * text ready in case building it throws.
 */
#include "editor/mainwindow/editor_application.h"
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <malloc.h>
#include <unistd.h>
#include <sys/resource.h>
#include <QFileInfo>
#include "editor/core/main_window_interface.h"
#include "xmlhelper/out_of_memory.h"

namespace JorvakGUI {

namespace {

// The last word of a process an exception ends outside the loop: no abort, status 1.
[[noreturn]] void endSayingTheFailure() {
  std::string message = "The editor ended while " + Plexary::outOfMemoryStage() + ".";
  // Building the full message allocates and may throw again; the text above then stays as it is.
  try {
    message = EditorApplication::currentFailureMessage();
  } catch (...) {
  }
  message += "\n";
  if (::write(STDERR_FILENO, message.data(), message.size()) < 0) {
  }
  // Unlike exit, this runs no atexit handlers and no destructors of static objects, which other
  // threads may still be using.
  _exit(1);
}

}

void EditorApplication::fitUnderTheAddressSpaceLimit() {
  rlimit limit{};
  // The soft limit decides: without one the allocator keeps its defaults and no room is held.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return;
  mallopt(M_ARENA_MAX, 2);
  Plexary::holdAddressSpaceForTheEnd(std::size_t(64) << 20);
}

EditorApplication::EditorApplication(int &argc, char **argv) : QApplication(argc, argv) {
  setDoing("starting the editor");
  std::set_terminate(endSayingTheFailure);
}

void EditorApplication::setDoing(const QString &doing) { Plexary::setOutOfMemoryStage(doing.toStdString()); }

std::string EditorApplication::currentFailureMessage() {
  try {
    // Rethrows the exception in hand to sort it by type, so the caller must be handling one.
    // bad_alloc has to be caught before its base std::exception, or it would get the general
    // message.
    throw;
  } catch (const std::bad_alloc &e) {
    return Plexary::outOfMemoryMessage(e, "editor");
  } catch (const std::exception &e) {
    return "The editor failed while " + Plexary::outOfMemoryStage() + ": " + e.what();
  } catch (...) {
    return "The editor failed while " + Plexary::outOfMemoryStage() + ": an unknown exception.";
  }
}

QString noThreadText(const QString &file) {
  return "No thread could be started to evaluate the model " + QFileInfo(file).absoluteFilePath() +
         ": the process's limit of threads or of its address space (ulimit -v) is reached.";
}

bool EditorApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The handler's work is lost; the editor cannot tell what state it left, so it ends by
    // its loops, which unwind the handlers above.
    MainWindowInterface::exitOK = false;
    if (!failureSaid) {
      failureSaid = true;
      std::string message;
      try {
        message = currentFailureMessage();
      } catch (...) {
        message = "The editor failed while handling an event.";
      }
      std::cerr << message << std::endl;
    }
    // This only asks the loops to return; handlers that run until then may throw and come through
    // here again.
    QCoreApplication::exit(1);
    return false;
  }
}

}
