/*
 * Builds hidden names beside a user's file and reads the pid back out of them. takeNameBeside
 * joins folder, cut base, infix, this process's pid and a shared serial, and leaves claiming the
 * name to its callback; pidIn undoes that joining for a given prefix. writeAll stands apart and
 * needs only a descriptor.
 */
#include "filereplacement/names_beside.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace JorvakFileReplacement {

namespace {

std::atomic<unsigned> serial{0};

bool allDigits(const std::string &text, std::size_t from, std::size_t to) {
  if (from >= to)
    return false;
  for (std::size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9')
      return false;
  return true;
}

} // namespace

std::string folderOf(const std::string &file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string baseOf(const std::string &file) {
  const std::size_t slash = file.rfind('/');
  return (slash == std::string::npos ? file : file.substr(slash + 1)).substr(0, longestBaseBeside);
}

int takeNameBeside(const std::string &file, const char *infix, const std::function<int(const std::string &)> &take) {
  const std::string folder = folderOf(file);
  const std::string prefix =
      (folder == "/" ? "" : folder) + "/." + baseOf(file) + infix + std::to_string(::getpid()) + "-";
  // Each attempt uses up a serial, even a refused one, so threads working at once offer different
  // names.
  for (int attempt = 0; attempt < 100; ++attempt)
    if (const int err = take(prefix + std::to_string(serial++)); err != EEXIST)
      return err;
  return EEXIST;
}

// With the prefix ".a.part", ".a.part812-3" gives 812, while ".a.part812-" gives 0 because
// allDigits refuses an empty range.
pid_t pidIn(const std::string &entry, const std::string &prefix, bool bare) {
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0)
    return 0;
  const std::size_t end = bare ? entry.size() : entry.find('-', prefix.size());
  // At most nine digits pass, so the number fits a 32-bit pid and std::stol cannot overflow.
  if (end == std::string::npos || end - prefix.size() > 9 || !allDigits(entry, prefix.size(), end))
    return 0;
  if (!bare && !allDigits(entry, end + 1, entry.size()))
    return 0;
  return static_cast<pid_t>(std::stol(entry.substr(prefix.size(), end - prefix.size())));
}

int writeAll(int fd, const void *data, std::size_t size) noexcept {
  const char *next = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return errno;
    }
    if (written == 0)
      return ENOSPC;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

} // namespace JorvakFileReplacement
