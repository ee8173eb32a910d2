#include "xmlhelper/xml_file_lock.h"
#include "filereplacement/folder_users.h"
#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bfs = boost::filesystem;

namespace Plexary {

namespace {

// The lock file opened (never through a symbolic link); -1 when `create` is false and there
// is none.
int openLockFile(const bfs::path &lockFile, bool create) {
  int fd = -1;
  // Direct write: the lock file beside the file it guards, never replaced.
  while (create) {
    fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      JorvakFileReplacement::shareLikeItsFolder(fd, lockFile.parent_path().string());
      return fd;
    }
    if (errno == EEXIST) {
      fd = ::open(lockFile.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
      // Removed in between: made again.
      if (fd >= 0 || (errno != ENOENT && errno != EINTR))
        break;
    } else if (errno != EINTR) {
      break;
    }
  }
  if (!create)
    do
      fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
  if (fd < 0 && !(errno == ENOENT && !create))
    throw std::system_error(errno, std::generic_category(), "Cannot open the lock file " + lockFile.string());
  return fd;
}

// Waits for the lock of the whole file; closes fd and throws when it cannot be had.
void lockWhole(int fd, bool exclusive, const bfs::path &lockFile) {
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0; // the whole file
  int ret;
  do
    ret = ::fcntl(fd, F_OFD_SETLKW, &lock);
  while (ret < 0 && errno == EINTR);
  if (ret < 0) {
    const int err = errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "Cannot lock the lock file " + lockFile.string());
  }
}

}

bfs::path XMLFileLock::lockFileName(const bfs::path &xmlFile) {
  return xmlFile.parent_path() / ("." + xmlFile.filename().string() + ".lock");
}

XMLFileLock::XMLFileLock(const bfs::path &xmlFile, bool exclusive) {
  const bfs::path lockFile = lockFileName(xmlFile);
  fd = openLockFile(lockFile, true);
  lockWhole(fd, exclusive, lockFile);
}

XMLFileLock::XMLFileLock(int fd_) : fd(fd_) {}

XMLFileLock::~XMLFileLock() {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd, F_OFD_SETLK, &lock);
  ::close(fd);
}

void XMLFileLock::whileReading(const bfs::path &xmlFile, const std::function<void()> &read) {
  const bfs::path lockFile = lockFileName(xmlFile);
  int fd = openLockFile(lockFile, false);
  if (fd < 0) {
    // No writer of this library has locked the file yet. One that starts now makes the lock
    // file first: seen after the read, the read may have met its writing and is repeated.
    try {
      read();
    } catch (...) {
      fd = openLockFile(lockFile, false);
      if (fd < 0)
        throw;
    }
    if (fd < 0)
      fd = openLockFile(lockFile, false);
    if (fd < 0)
      return;
  }
  lockWhole(fd, false, lockFile);
  XMLFileLock held(fd);
  read();
}

}
