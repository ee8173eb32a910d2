/*
 * Puts its own rename, link, unlink, sync and open functions before those of the C library, so
 * that a test can watch file calls, make some fail or kill the process at one. A wrapper passes
 * its call to seen, which tells the observer, makes or refuses the call, and tells the observer
 * again; an open without O_CREAT goes straight on. The observer and the folder without links are
 * pointers for the whole process, null while unused and changed without a lock. Hold one
 * SystemCallSeam and one WithoutHardLinks at a time, and make and destroy them while no other
 * thread makes these calls.
 */
#include "testsupport/system_call_seam.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A plain pointer is null before any constructor runs, so a wrapper called during the start of the
// program finds a valid state.
std::function<void(const testsupport::SystemCall &)> *observer = nullptr;
// The folder below which links and renames that refuse to replace fail (WithoutHardLinks).
std::string *withoutLinksBelow = nullptr;
int refusedLinkError = EPERM;
// Set while the observer runs: the calls it makes itself are not told again.
thread_local bool inObserver = false;

// RTLD_NEXT finds the definition after this one in the search order; calling the function by its
// name here would enter the wrapper again. Each wrapper looks its function up once, at its first
// call.
template <class F> F real(const char *name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

std::string linkTarget(const std::string &link) {
  char path[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
  // readlink writes no terminating null, so the length comes from its result. A failure gives "".
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// The path a call names, made absolute from its folder's descriptor or the working folder.
std::string absolute(int folder, const char *path) {
  // Calls without a source pass null here, and the observer gets "". Otherwise names are only
  // joined, not resolved: "./a" in /tmp/x becomes "/tmp/x/./a".
  if (!path)
    return {};
  if (path[0] == '/')
    return path;
  const std::string base =
    folder == AT_FDCWD ? linkTarget("/proc/self/cwd") : linkTarget("/proc/self/fd/" + std::to_string(folder));
  return base + "/" + path;
}

using Kind = testsupport::SystemCall::Kind;

// One call as the observer is told of it; the paths are made only when someone is told.
struct Told {
  // The wrappers fill these fields by position, the target before the source, so their order must
  // stay.
  Kind kind;
  int folder;
  const char *path;
  int fromFolder = AT_FDCWD;
  const char *from = nullptr;
  int descriptor = -1; // a sync's

  void tell(bool returned, bool made) const {
    if (!observer || inObserver)
      return;
    // The observer and the lookup of the paths may change errno, but the program must find the
    // value its own call left.
    const int err = errno;
    // The flag is per thread: file calls the observer makes are passed on untold, while those of
    // other threads are still told.
    inObserver = true;
    const std::string named =
      descriptor >= 0 ? linkTarget("/proc/self/fd/" + std::to_string(descriptor)) : absolute(folder, path);
    (*observer)({kind, named, absolute(fromFolder, from), returned, made});
    inObserver = false;
    errno = err;
  }
};

bool refusesLinks(int folder, const char *path) {
  if (!withoutLinksBelow)
    return false;
  const std::string named = absolute(folder, path);
  // The slash in the comparison keeps neighbours out: for /tmp/x, "/tmp/x/a" matches and "/tmp/xy"
  // does not. Only the target of a link or rename is judged.
  return named.compare(0, withoutLinksBelow->size() + 1, *withoutLinksBelow + "/") == 0;
}

// A call refused as a file system without it refuses it.
int refused(int err) {
  errno = err;
  return -1;
}

// Tells of the call, makes it, and tells that it returned (and whether it made its name).
template <class Call> int seen(const Told &told, bool makesName, const Call &call) {
  // A refused call is told in the same way, since the refusal happens inside call.
  told.tell(false, false);
  const int result = call();
  // Success is 0 for most calls but a descriptor for open, hence >= 0. unlink and the syncs pass
  // makesName as false, so made stays false for them.
  told.tell(true, result >= 0 && makesName);
  return result;
}

} // namespace

namespace testsupport {

SystemCallSeam::SystemCallSeam(const std::function<void(const SystemCall &)> &observe) {
  observer = new std::function<void(const SystemCall &)>(observe);
}
SystemCallSeam::~SystemCallSeam() {
  delete observer;
  observer = nullptr;
}

KillAtCall::KillAtCall(const std::string &f, int n)
    : folder(f), killAt(n), seam([this](const SystemCall &call) {
        // The count goes up only when all the conditions before it hold: failed calls count too,
        // creates do not, and a rename within the folder counts once. As calls is at least 1 when
        // compared, killAt = 0 never kills. The lambda holds this, and seam is the last data
        // member, so it is made after the counters it uses and destroyed before them.
        if (call.returned && call.kind != SystemCall::Kind::create && (isBelow(call.path) || isBelow(call.from)) &&
            ++calls == killAt)
          ::raise(SIGKILL);
      }) {
  // isBelow adds its own slash, so "/tmp/x/" is cut to "/tmp/x"; otherwise no file below it would
  // match.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
}

WithoutHardLinks::WithoutHardLinks(const std::string &folder, int linkError) {
  refusedLinkError = linkError;
  withoutLinksBelow = new std::string(folder);
  while (withoutLinksBelow->size() > 1 && withoutLinksBelow->back() == '/')
    withoutLinksBelow->pop_back();
}
WithoutHardLinks::~WithoutHardLinks() {
  delete withoutLinksBelow;
  withoutLinksBelow = nullptr;
}

bool KillAtCall::isBelow(const std::string &path) const {
  // The folder itself counts as well, since a sync of the folder names exactly that path.
  return !path.empty() && (path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0);
}

} // namespace testsupport

extern "C" {

int rename(const char *from, const char *to) {
  static const auto next = real<int (*)(const char *, const char *)>("rename");
  return seen({Kind::rename, AT_FDCWD, to, AT_FDCWD, from}, true, [&] { return next(from, to); });
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) {
  static const auto next = real<int (*)(int, const char *, int, const char *)>("renameat");
  return seen({Kind::rename, toFolder, to, fromFolder, from}, true,
              [&] { return next(fromFolder, from, toFolder, to); });
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags) {
  static const auto next = real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
  return seen({Kind::rename, toFolder, to, fromFolder, from}, true,
              [&] {
                // With flags 0 this is an ordinary rename, which such a file system does support,
                // so it goes through.
                return flags != 0 && refusesLinks(toFolder, to) ? refused(EINVAL)
                                                                 : next(fromFolder, from, toFolder, to, flags);
              });
}

int link(const char *from, const char *to) {
  static const auto next = real<int (*)(const char *, const char *)>("link");
  return seen({Kind::link, AT_FDCWD, to, AT_FDCWD, from}, true,
              [&] { return refusesLinks(AT_FDCWD, to) ? refused(refusedLinkError) : next(from, to); });
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
  static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
  return seen({Kind::link, toFolder, to, fromFolder, from}, true,
              [&] { return refusesLinks(toFolder, to) ? refused(refusedLinkError) : next(fromFolder, from, toFolder, to, flags); });
}

int unlink(const char *path) {
  static const auto next = real<int (*)(const char *)>("unlink");
  return seen({Kind::unlink, AT_FDCWD, path}, false, [&] { return next(path); });
}

int unlinkat(int folder, const char *path, int flags) {
  static const auto next = real<int (*)(int, const char *, int)>("unlinkat");
  return seen({Kind::unlink, folder, path}, false, [&] { return next(folder, path, flags); });
}

int fsync(int fd) {
  static const auto next = real<int (*)(int)>("fsync");
  // A sync has no path; tell finds the name from the descriptor in the last field.
  return seen({Kind::sync, AT_FDCWD, nullptr, AT_FDCWD, nullptr, fd}, false, [&] { return next(fd); });
}

int fdatasync(int fd) {
  static const auto next = real<int (*)(int)>("fdatasync");
  return seen({Kind::sync, AT_FDCWD, nullptr, AT_FDCWD, nullptr, fd}, false, [&] { return next(fd); });
}

// The mode passes as an int (a mode_t is promoted); it is read only with O_CREAT or O_TMPFILE.
int open(const char *path, int flags, ...) {
  static const auto next = real<int (*)(const char *, int, ...)>("open");
  va_list list;
  va_start(list, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(list, int) : 0;
  va_end(list);
  // Without O_CREAT no name appears in a folder, and this holds for O_TMPFILE too, so the observer
  // is not told.
  if (!(flags & O_CREAT))
    return next(path, flags, mode);
  return seen({Kind::create, AT_FDCWD, path}, true, [&] { return next(path, flags, mode); });
}

int openat(int folder, const char *path, int flags, ...) {
  static const auto next = real<int (*)(int, const char *, int, ...)>("openat");
  va_list list;
  va_start(list, flags);
  const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(list, int) : 0;
  va_end(list);
  if (!(flags & O_CREAT))
    return next(folder, path, flags, mode);
  return seen({Kind::create, folder, path}, true, [&] { return next(folder, path, flags, mode); });
}

} // extern "C"
