#ifndef XMLHELPER_XML_FILE_LOCK_H
#define XMLHELPER_XML_FILE_LOCK_H

#include <functional>
#include <boost/filesystem/path.hpp>
#include "xmlhelper/export.h"

namespace Plexary {

//! Advisory lock of an XML file, held through its lock file: the hidden file beside it,
//! named "." + file name + ".lock", created empty when missing and never truncated or
//! removed. Exclusive while a file is written, shared while it is read; the constructor
//! waits until the lock is granted. Only writers make lock files: a reader takes the lock
//! when there is a lock file (whileReading), so reading leaves nothing beside its input (a
//! read-only directory, a system directory, another user's files). The lock belongs to the open file description
//! (an OFD lock), so two threads of one process exclude each other as two processes do.
//! The lock file is never opened through a symbolic link. One made in a folder that others
//! may write takes the folder's group and other write bits, so that it keeps no user out.
//! Throws std::system_error (naming the lock file) when it cannot be opened or locked.
class PLEXARYHELPER_EXPORT XMLFileLock {
  public:
    XMLFileLock(const boost::filesystem::path &xmlFile, bool exclusive);
    //! Releases the lock (errors ignored) and closes the lock file.
    ~XMLFileLock();
    XMLFileLock(const XMLFileLock &) = delete;
    XMLFileLock &operator=(const XMLFileLock &) = delete;

    //! The lock file of an XML file.
    static boost::filesystem::path lockFileName(const boost::filesystem::path &xmlFile);

    //! Runs `read` (which may run twice) under a shared lock of the file when it has a lock
    //! file. Without one it reads unlocked and, when a writer made the lock file meanwhile,
    //! reads again under the lock. Never makes a lock file.
    static void whileReading(const boost::filesystem::path &xmlFile, const std::function<void()> &read);

  private:
    explicit XMLFileLock(int lockedFd);
    int fd;
};

}

#endif
