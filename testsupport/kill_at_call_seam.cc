/*
 * Defines the C library's file-changing functions anew, so that calls on one folder can be counted
 * and the process ended after a chosen one. Each replacement first decides from paths or
 * descriptors whether the call concerns the folder, then makes the real call, and passes both
 * results to the counting step. The folder, the count and the target are process-wide state set by
 * the KillAtCall constructor, so one object at a time can be in use.
 */
#include "testsupport/kill_at_call_seam.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> armed{false};
std::atomic<int> calls{0};
int killAt = 0;
std::string folder; // without a slash at its end

// readlink writes no terminating null, so the string is built from the returned length; a failure
// gives an empty string.
std::string linkTarget(const std::string &link) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Compares text only, with the slash included: for folder /tmp/a, /tmp/a/x matches and /tmp/ab
// does not.
bool isBelow(const std::string &path) {
  return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The path a call names, made absolute from its folder's descriptor or the working folder.
bool namesBelow(int dirfd, const char *path) {
  if (!path)
    return false;
  if (path[0] == '/')
    return isBelow(path);
  const std::string base =
    dirfd == AT_FDCWD ? linkTarget("/proc/self/cwd") : linkTarget("/proc/self/fd/" + std::to_string(dirfd));
  return isBelow(base + "/" + path);
}

// Counts a call that was made, and kills the process at the chosen one.
int counted(bool below, int result) {
  // The count rises only while armed and for calls below the folder, failed ones included. With
  // killAt 2 the first such call returns normally and the second ends the process after its real
  // work. The count is at least 1 here, so 0 never matches.
  if (armed.load() && below && ++calls == killAt)
    ::raise(SIGKILL);
  return result;
}

// The C library's function of that name.
template<class F> F next(const char *name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

} // namespace

namespace testsupport {

// The folder must be absolute, since it is compared with absolute paths.
KillAtCall::KillAtCall(const std::string &f, int n) {
  folder = f;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  killAt = n;
  calls = 0;
  // Armed last, so that no call is counted against a half-set folder or target.
  armed = true;
}
KillAtCall::~KillAtCall() { armed = false; }
int KillAtCall::counted() { return calls.load(); }

} // namespace testsupport

extern "C" {

int rename(const char *from, const char *to) noexcept {
  static const auto real = next<int (*)(const char *, const char *)>("rename");
  // Decided before the real call, which may change what the paths and descriptors lead to. A move
  // with both ends below counts once.
  const bool below = armed.load() && (namesBelow(AT_FDCWD, from) || namesBelow(AT_FDCWD, to));
  return counted(below, real(from, to));
}

int renameat(int fromDir, const char *from, int toDir, const char *to) noexcept {
  static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
  const bool below = armed.load() && (namesBelow(fromDir, from) || namesBelow(toDir, to));
  return counted(below, real(fromDir, from, toDir, to));
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags) noexcept {
  static const auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
  const bool below = armed.load() && (namesBelow(fromDir, from) || namesBelow(toDir, to));
  return counted(below, real(fromDir, from, toDir, to, flags));
}

int link(const char *from, const char *to) noexcept {
  static const auto real = next<int (*)(const char *, const char *)>("link");
  const bool below = armed.load() && (namesBelow(AT_FDCWD, from) || namesBelow(AT_FDCWD, to));
  return counted(below, real(from, to));
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags) noexcept {
  static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
  const bool below = armed.load() && (namesBelow(fromDir, from) || namesBelow(toDir, to));
  return counted(below, real(fromDir, from, toDir, to, flags));
}

int unlink(const char *path) noexcept {
  static const auto real = next<int (*)(const char *)>("unlink");
  const bool below = armed.load() && (namesBelow(AT_FDCWD, path));
  return counted(below, real(path));
}

int unlinkat(int dir, const char *path, int flags) noexcept {
  static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
  const bool below = armed.load() && (namesBelow(dir, path));
  return counted(below, real(dir, path, flags));
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const bool below = armed.load() && isBelow(linkTarget("/proc/self/fd/" + std::to_string(fd)));
  return counted(below, real(fd));
}

} // extern "C"
