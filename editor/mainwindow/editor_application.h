#ifndef JORVAKGUI_EDITOR_APPLICATION_H
#define JORVAKGUI_EDITOR_APPLICATION_H

// The editor's application: no exception crosses Qt's event handling. One that escapes a
// handler (memory running out at any step, a thread that cannot start) is said once on the
// standard error stream, naming what the editor was doing and on which file (the form of
// Plexary::outOfMemoryMessage for a lack of memory), and the event loops end with status 1.
// An exception that ends the process on another path (a thread's, a destructor's) is said the
// same way and the process exits with status 1, not by an abort.

#include <QApplication>
#include <QString>
#include "editor/core/export.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT EditorApplication : public QApplication {
  public:
    //! Before the application and its threads: under an address-space limit (ulimit -v) the
    //! allocator keeps two arenas (of 64 MB of address space each, one per thread by default,
    //! they took half of a limit of 1.2 GB before anything was open), and room for the end is
    //! held (Plexary::holdAddressSpaceForTheEnd).
    static void fitUnderTheAddressSpaceLimit();
    EditorApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    //! What the editor does from now on, for the message of a failure that does not say it
    //! ("opening /p/model.jvkx").
    static void setDoing(const QString &doing);
    //! The message of the exception being handled: out of memory in Plexary's form, else
    //! "The editor failed while <doing>: <what>".
    static std::string currentFailureMessage();

  private:
    // Said once: the handlers that run while the loops end may fail as well.
    bool failureSaid = false;
};

//! The refusal of an evaluation of the project `file` whose thread cannot start.
JORVAKGUI_EXPORT QString noThreadText(const QString &file);

}

#endif
