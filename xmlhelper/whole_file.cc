#include "xmlhelper/whole_file.h"
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bfs = boost::filesystem;

namespace Plexary {
namespace Detail {

namespace {

const std::string partInfix = ".part";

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

// The process id in the name of a temporary of `prefix` (".<name>.part<pid>-<n>"), else 0.
pid_t writerOf(const std::string &entry, const std::string &prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0)
    return 0;
  std::size_t i = prefix.size();
  long long pid = 0;
  const std::size_t pidStart = i;
  while (i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && i - pidStart < 12)
    pid = pid * 10 + (entry[i++] - '0');
  if (i == pidStart || i == entry.size() || entry[i] != '-' || ++i == entry.size())
    return 0;
  for (; i < entry.size(); ++i)
    if (entry[i] < '0' || entry[i] > '9')
      return 0;
  return static_cast<pid_t>(pid);
}

// A writer killed between its write and its rename leaves its temporary: removed once its
// process is gone (a living one may still be writing it).
void removeAbandonedParts(const bfs::path &destination) {
  const bfs::path folder = destination.has_parent_path() ? destination.parent_path() : bfs::path(".");
  DIR *dir = ::opendir(folder.c_str());
  if (!dir)
    return;
  const std::string prefix = "." + destination.filename().string() + partInfix;
  while (const dirent *entry = ::readdir(dir)) {
    const pid_t writer = writerOf(entry->d_name, prefix);
    if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH)
      continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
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

// The rename is durable once the folder's entry is on disk. A file system that cannot sync a
// folder (or fails to) has the new file all the same: nothing to report then.
void syncFolder(const bfs::path &destination) {
  const bfs::path folder = destination.has_parent_path() ? destination.parent_path() : bfs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

int replace(const bfs::path &file, const void *data, std::size_t size, mode_t newFileMode) {
  const bfs::path destination = destinationOf(file);
  removeAbandonedParts(destination);
  struct stat existing {};
  const bool exists = ::stat(destination.c_str(), &existing) == 0;
  // Beside the destination, so that the rename stays within one file system. A new file is
  // created as a plain creation would create it (the umask applies); a replacement is private
  // until it is complete and gets the old file's mode then.
  static std::atomic<unsigned> serial{0};
  bfs::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = destination.parent_path() / ("." + destination.filename().string() + partInfix +
                                             std::to_string(::getpid()) + "-" + std::to_string(serial++));
    do
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, exists ? 0600 : newFileMode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST)
      return errno;
  }
  if (fd < 0)
    return EEXIST;
  int err = 0;
  if (!writeAll(fd, static_cast<const char *>(data), size))
    err = errno;
  // Renamed before its blocks are on disk, the file could be empty after a loss of power.
  if (err == 0 && ::fsync(fd) != 0)
    err = errno;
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
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    return err;
  }
  syncFolder(destination);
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
