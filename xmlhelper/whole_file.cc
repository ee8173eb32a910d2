#include "xmlhelper/whole_file.h"
#include "matrix/replacement_temporary.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bfs = boost::filesystem;

namespace Plexary {
namespace Detail {

namespace {

// The file that the content goes to: the target of a symbolic link, else the name itself.
bfs::path destinationOf(const bfs::path &file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char *resolved = ::realpath(file.c_str(), nullptr);
    if (resolved) {
      bfs::path target(resolved);
      std::free(resolved);
      return target;
    }
  }
  return file;
}

bool writeAll(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int replace(const bfs::path &file, const void *data, std::size_t size, mode_t newFileMode) {
  const bfs::path destination = destinationOf(file);
  struct stat existing {};
  const bool exists = ::stat(destination.c_str(), &existing) == 0;
  // Beside the destination, so that the rename stays within one file system, and locked while
  // it is written, so that no other writer's sweep takes it for abandoned. A new file is
  // created as a plain creation would create it (the umask applies); a replacement is private
  // until it is complete and gets the old file's mode then.
  talvix::ReplacementTemporary temporary;
  if (const int err = temporary.create(destination.string(), exists ? 0600 : newFileMode))
    return err;
  const int fd = temporary.descriptor();
  int err = 0;
  if (!writeAll(fd, static_cast<const char *>(data), size))
    err = errno;
  // Renamed before its blocks are on disk, the file could be empty after a loss of power.
  if (err == 0)
    err = temporary.sync();
  if (err == 0 && exists) {
    // The owner (root saving another user's file) and the group stay where this user may set
    // them; the mode comes after, as a change of owner may clear its set-id bits.
    struct stat made {};
    if (::fstat(fd, &made) == 0 && (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
      [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    if (::fchmod(fd, existing.st_mode & 07777) != 0)
      err = errno;
  }
  // Renamed while still locked; the sync has reported every write error, the close only
  // gives the lock back.
  // Direct write: the rename that replaces the file by its whole temporary.
  if (err == 0 && ::rename(temporary.path().c_str(), destination.c_str()) != 0)
    err = errno;
  if (err != 0) {
    temporary.removeName();
    return err;
  }
  temporary.renamed();
  temporary.close();
  talvix::syncFolderOf(destination.string());
  return 0;
}

}

int replaceWholeFile(const bfs::path &file, const void *data, std::size_t size, mode_t newFileMode) noexcept {
  try {
    return replace(file, data, size, newFileMode);
  } catch (const std::bad_alloc &) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}

void writeWholeFile(const bfs::path &file, const void *data, std::size_t size) {
  if (const int err = replaceWholeFile(file, data, size))
    throw std::runtime_error("Writing " + file.string() + " failed: " + std::strerror(err));
}

}
}
