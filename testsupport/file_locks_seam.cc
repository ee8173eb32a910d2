#include "testsupport/file_locks_seam.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <fcntl.h>

namespace {

// 0: the C library's answer; else 1 + the seam's mode.
std::atomic<int> active{0};
std::string below; // the folder, with a slash at its end

bool isBelow(int fd) {
  char path[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  return n > 0 && std::string(path, static_cast<std::size_t>(n)).compare(0, below.size(), below) == 0;
}

using Fcntl = int (*)(int, int, ...);

Fcntl next() {
  static const Fcntl real = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, "fcntl"));
  return real;
}

} // namespace

namespace testsupport {

FileLocksSeam::FileLocksSeam(Mode mode, const std::string &folder) {
  below = folder + "/";
  active = 1 + static_cast<int>(mode);
}
FileLocksSeam::~FileLocksSeam() { active = 0; }

} // namespace testsupport

// Every request's third argument is an int or a pointer; both pass as a pointer-sized word.
extern "C" int fcntl(int fd, int cmd, ...) {
  va_list list;
  va_start(list, cmd);
  void *argument = va_arg(list, void *);
  va_end(list);
  const int mode = active.load();
  if (mode != 0 && (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW) && isBelow(fd)) {
    if (mode == 1 + static_cast<int>(testsupport::FileLocksSeam::Mode::refused)) {
      errno = ENOLCK;
      return -1;
    }
    return 0;
  }
  return next()(fd, cmd, argument);
}
