#ifndef JORVAKGUI_MAINWINDOW_ENDING_SIGNALS_H
#define JORVAKGUI_MAINWINDOW_ENDING_SIGNALS_H

// SIGTERM and SIGINT end the editor as its normal end does, from the event loop: the handler
// only writes the signal's number into a socket pair that the loop watches.

#include "editor/core/export.h"

namespace JorvakGUI {

//! Installs the handlers of SIGTERM and SIGINT. Call it before the QApplication is made, so
//! that no signal of the start finds the default action; a signal before the loop runs waits
//! in the socket pair. Failing, it says why on standard error (the signals then keep their
//! default action).
JORVAKGUI_EXPORT void catchEndingSignals();

//! Once the QApplication exists: the loop reads the socket pair; a signal tells each main
//! window (MainWindow::endBySignal) and quits the application.
JORVAKGUI_EXPORT void quitOnEndingSignals();

//! The first ending signal received (0 when none).
JORVAKGUI_EXPORT int endingSignal();

}

#endif
