#ifndef JORVAKGUI_TESTS_OPENED_WINDOW_H
#define JORVAKGUI_TESTS_OPENED_WINDOW_H

// The window opens the project of its arguments from the event loop, after its construction:
// tests that want the project open wait for it here.

#include "editor/mainwindow/mainwindow.h"
#include <QApplication>
#include <QStringList>

namespace window_test {

//! Runs the event loop until the window has opened the project of its arguments.
inline void waitForProject(const JorvakGUI::MainWindow &w) {
  while (w.isOpeningProject())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

//! The window with the project of its arguments open once it is constructed.
class OpenedWindow : public JorvakGUI::MainWindow {
  public:
    explicit OpenedWindow(const QStringList &arguments) : MainWindow(arguments) { waitForProject(*this); }
};

}

#endif
