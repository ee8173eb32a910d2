#ifndef XMLHELPER_XML_FILE_LOCK_H
#define XMLHELPER_XML_FILE_LOCK_H

#include <boost/filesystem/path.hpp>
#include "xmlhelper/export.h"

namespace Plexary {

//! Advisory lock of an XML file, held through its lock file: the hidden file beside it,
//! named "." + file name + ".lock", created empty when missing and never truncated or
//! removed. Shared while a file is read, exclusive while it is written; the constructor
//! waits until the lock is granted. The lock belongs to the open file description
//! (an OFD lock), so two threads of one process exclude each other as two processes do.
//! The lock file is never opened through a symbolic link.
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

  private:
    int fd;
};

}

#endif
