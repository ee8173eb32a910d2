#ifndef JORVAK_TESTSUPPORT_SYSTEM_CALL_SEAM_H
#define JORVAK_TESTSUPPORT_SYSTEM_CALL_SEAM_H

// The calls that change a folder or put a file on disk, seen by a test as they happen: a
// program that links the seam's library has its own rename, renameat, renameat2, link, linkat,
// unlink, unlinkat, fsync, fdatasync, open and openat, which every library of the process calls
// in place of the C library's. While a SystemCallSeam lives, its observer is told of each call
// before it is made and after it returned (a test that kills the process there, at the n-th
// one). Paths are told absolute: a name relative to a folder's descriptor or the working folder
// is joined to that folder's path, and a sync names the file its descriptor is open on.
// Calls the C library makes within itself are not seen.

#include <functional>
#include <cerrno>
#include <string>

namespace testsupport {

struct SystemCall {
  enum class Kind { rename, link, unlink, sync, create };
  Kind kind;
  std::string path; // the name made, removed, opened or synced
  std::string from; // a rename's or a link's source ("" for the other calls)
  bool returned;    // false: before the call; true: after it returned
  bool made;        // after a call that made `path` (a rename's or link's target, a created file)
};

class SystemCallSeam {
public:
  explicit SystemCallSeam(const std::function<void(const SystemCall &)> &observer);
  ~SystemCallSeam();
  SystemCallSeam(const SystemCallSeam &) = delete;
  SystemCallSeam &operator=(const SystemCallSeam &) = delete;
};

// A writer killed (SIGKILL) right after the n-th of its renames, links, unlinks and syncs of a
// file below `folder` (the folder's own sync among them) has returned, for the tests of what
// such a writer leaves and what the next one makes of it. n from 1; 0 only counts.
class KillAtCall {
public:
  KillAtCall(const std::string &folder, int n);
  KillAtCall(const KillAtCall &) = delete;
  KillAtCall &operator=(const KillAtCall &) = delete;
  //! The calls counted since the seam was made.
  int counted() const { return calls; }

private:
  std::string folder; // without a slash at its end
  int killAt;
  int calls = 0;
  SystemCallSeam seam;
  bool isBelow(const std::string &path) const;
};

// While it lives, the calls of this process below `folder` fail as on a file system that has
// neither hard links nor renames that refuse to replace (a FUSE file system of libfuse 2, such
// as FUSE exFAT): link and linkat with `linkError` (EPERM there; ENOSYS where a sandbox's
// filter of system calls refuses them), renameat2 with flags with EINVAL. A seam's observer is
// still told of them.
class WithoutHardLinks {
public:
  explicit WithoutHardLinks(const std::string &folder, int linkError = EPERM);
  ~WithoutHardLinks();
  WithoutHardLinks(const WithoutHardLinks &) = delete;
  WithoutHardLinks &operator=(const WithoutHardLinks &) = delete;
};

} // namespace testsupport

#endif
