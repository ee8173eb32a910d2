#include "xmlhelper/whole_file.h"
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <fcntl.h>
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

}

void writeWholeFile(const bfs::path &file, const void *data, std::size_t size) {
  const bfs::path destination = destinationOf(file);
  auto fail = [&](int err) {
    throw std::runtime_error("Writing " + file.string() + " failed: " + std::strerror(err));
  };
  // Beside the destination, so that the rename stays within one file system; created as a
  // plain creation would create the file (the umask applies).
  static std::atomic<unsigned> serial{0};
  bfs::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = destination.parent_path() / ("." + destination.filename().string() + ".part" +
                                             std::to_string(::getpid()) + "-" + std::to_string(serial++));
    do
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != EEXIST)
      fail(errno);
  }
  if (fd < 0)
    fail(EEXIST);
  int err = 0;
  struct stat st {};
  if (::stat(destination.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0)
    err = errno;
  if (err == 0 && !writeAll(fd, static_cast<const char *>(data), size))
    err = errno;
  if (::close(fd) != 0 && err == 0)
    err = errno;
  if (err == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0)
    err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    fail(err);
  }
}

}
}
