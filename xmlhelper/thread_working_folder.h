#ifndef XMLHELPER_THREAD_WORKING_FOLDER_H
#define XMLHELPER_THREAD_WORKING_FOLDER_H

// Working in a model's folder without moving the process there. An element is evaluated in the
// folder of its file (its Python or Octave code opens data files by names relative to it) and an
// FMU writes its results in its output folder; the working folder is the process's, though, so
// a change of it reached every other thread: a host stepping two FMUs on two threads, or the
// editor's window beside a background evaluation, opened its own relative names in one model's
// folder, and two scopes ending crosswise restored each other's folder. Here each thread that
// works in a folder first gets a working folder of its own (Linux's unshare of CLONE_FS, once a
// thread): what it enters and restores is its own, and the other threads, the host's among
// them, keep theirs.
//
// That thread's folder then no longer follows a change of folder that another thread of the
// process makes later; it starts as the process's folder at the first scope and comes back to
// its own after each.

#include "xmlhelper/export.h"

#include <boost/filesystem/path.hpp>

namespace Plexary {

//! Gives the calling thread a working folder of its own (a no-op after the first call on a
//! thread). False where the system refuses it: a change of folder is then the process's.
PLEXARYHELPER_EXPORT bool ownWorkingFolderForThisThread();

//! Works in `folder` on this thread for the lifetime of the object (an empty folder: where the
//! thread is); the thread's previous folder comes back also when the scope is left by an
//! exception. Entering throws the file system's error; returning never throws.
class PLEXARYHELPER_EXPORT InFolderOfThisThread {
  public:
    explicit InFolderOfThisThread(const boost::filesystem::path &folder = {});
    ~InFolderOfThisThread();
    InFolderOfThisThread(const InFolderOfThisThread &) = delete;
    InFolderOfThisThread &operator=(const InFolderOfThisThread &) = delete;

  private:
    boost::filesystem::path previous;
};

}

#endif
