#include "testsupport/system_call_seam.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<void(const testsupport::SystemCall &)> *observer = nullptr;
// Set while the observer runs: the calls it makes itself are not told again.
thread_local bool inObserver = false;

template <class F> F real(const char *name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

void tell(testsupport::SystemCall::Kind kind, const char *path, bool made) {
  if (!observer || inObserver)
    return;
  inObserver = true;
  (*observer)({kind, path ? path : "", made});
  inObserver = false;
}

// Tells of the call, makes it, and tells of the name it made.
template <class Call>
int seen(testsupport::SystemCall::Kind kind, const char *path, bool makesName, const Call &call) {
  tell(kind, path, false);
  const int result = call();
  const int err = errno;
  if (result >= 0 && makesName)
    tell(kind, path, true);
  errno = err;
  return result;
}

using Kind = testsupport::SystemCall::Kind;

} // namespace

namespace testsupport {

SystemCallSeam::SystemCallSeam(const std::function<void(const SystemCall &)> &observe) {
  observer = new std::function<void(const SystemCall &)>(observe);
}
SystemCallSeam::~SystemCallSeam() {
  delete observer;
  observer = nullptr;
}

} // namespace testsupport

extern "C" {

int rename(const char *from, const char *to) {
  static const auto next = real<int (*)(const char *, const char *)>("rename");
  return seen(Kind::rename, to, true, [&] { return next(from, to); });
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
  static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
  return seen(Kind::rename, to, true, [&] { return next(fromFolder, from, toFolder, to); });
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) {
  static const auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
  return seen(Kind::rename, to, true, [&] { return next(fromFolder, from, toFolder, to, flags); });
}

int link(const char *from, const char *to) {
  static const auto next = real<int (*)(const char *, const char *)>("link");
  return seen(Kind::link, to, true, [&] { return next(from, to); });
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
  static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
  return seen(Kind::link, to, true, [&] { return next(fromFolder, from, toFolder, to, flags); });
}

int unlink(const char *path) {
  static const auto next = real<int (*)(const char *)>("unlink");
  return seen(Kind::unlink, path, false, [&] { return next(path); });
}

int unlinkat(int folder, const char *path, int flags) {
  static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
  return seen(Kind::unlink, path, false, [&] { return next(folder, path, flags); });
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  return seen(Kind::sync, nullptr, false, [&] { return next(fd); });
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  return seen(Kind::sync, nullptr, false, [&] { return next(fd); });
}

// The mode passes as an int (a mode_t is promoted); it is read only with O_CREAT or O_TMPFILE.
int open(const char *path, int flags, ...) {
  static const auto next = real<int (*)(const char *, int, ...)>("open");
  va_list list;
  va_start(list, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(list, int) : 0;
  va_end(list);
  if (!(flags & O_CREAT))
    return next(path, flags, mode);
  return seen(Kind::create, path, true, [&] { return next(path, flags, mode); });
}

int openat(int folder, const char *path, int flags, ...) {
  static const auto next = real<int (*)(int, const char *, int, ...)>("openat");
  va_list list;
  va_start(list, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(list, int) : 0;
  va_end(list);
  if (!(flags & O_CREAT))
    return next(folder, path, flags, mode);
  return seen(Kind::create, path, true, [&] { return next(folder, path, flags, mode); });
}

} // extern "C"
