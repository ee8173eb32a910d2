#include "xmlhelper/whole_file.h"
#include "filereplacement/replacement_temporary.h"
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

int replace(const bfs::path &file, const void *data, std::size_t size, mode_t newFileMode) {
  PendingWholeFile pending;
  if (const int err = pending.prepare(file, data, size, newFileMode))
    return err;
  if (const int err = pending.commit())
    return err;
  JorvakFileReplacement::syncFolderOf(pending.destination());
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

PendingWholeFile::~PendingWholeFile() { abandon(); }

bool PendingWholeFile::isPending() const { return temporary.isOpen(); }

void PendingWholeFile::abandon() noexcept {
  if (temporary.isOpen())
    temporary.removeName();
}

int PendingWholeFile::prepare(const bfs::path &file, const void *data, std::size_t size, mode_t newFileMode) noexcept {
  try {
    abandon();
    target = destinationOf(file).string();
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // Beside the destination, so that the rename stays within one file system, and locked while
    // it is written, so that no other writer's sweep takes it for abandoned. A new file is
    // created as a plain creation would create it (the umask applies); a replacement is private
    // until it is complete and gets the old file's mode then.
    JorvakFileReplacement::ReplacementTemporary &made = temporary;
    if (const int err = made.create(target, exists ? 0600 : newFileMode))
      return err;
    const int fd = made.descriptor();
    int err = made.write(data, size);
    // Renamed before its blocks are on disk, the file could be empty after a loss of power.
    if (err == 0)
      err = made.sync();
    if (err == 0 && exists) {
      // The owner (root saving another user's file) and the group stay where this user may set
      // them; the mode comes after, as a change of owner may clear its set-id bits.
      struct stat st {};
      if (::fstat(fd, &st) == 0 && (st.st_uid != existing.st_uid || st.st_gid != existing.st_gid) &&
          ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
      }
      if (::fchmod(fd, existing.st_mode & 07777) != 0)
        err = errno;
    }
    if (err != 0)
      made.removeName();
    return err;
  } catch (const std::bad_alloc &) {
    abandon();
    return ENOMEM;
  } catch (...) {
    abandon();
    return EIO;
  }
}

int PendingWholeFile::commit() noexcept {
  JorvakFileReplacement::ReplacementTemporary &made = temporary;
  if (!made.isOpen())
    return EBADF;
  // Renamed while still locked; the sync has reported every write error, the close only
  // gives the lock back.
  // Direct write: the rename that replaces the file by its whole temporary.
  if (::rename(made.path().c_str(), target.c_str()) != 0) {
    const int err = errno;
    made.removeName();
    return err;
  }
  made.renamed();
  made.close();
  return 0;
}

void writeWholeFile(const bfs::path &file, const void *data, std::size_t size) {
  if (const int err = replaceWholeFile(file, data, size))
    throw std::runtime_error("Writing " + file.string() + " failed: " + std::strerror(err));
}

}
}
