#ifndef JORVAK_TESTSUPPORT_SYSTEM_CALL_SEAM_H
#define JORVAK_TESTSUPPORT_SYSTEM_CALL_SEAM_H

// The calls that change a folder or put a file on disk, seen by a test as they happen: a
// program that uses the seam has its own rename, renameat, renameat2, link, linkat, unlink,
// unlinkat, fsync, fdatasync, open and openat, which every library of the process calls in
// place of the C library's. While a SystemCallSeam lives, its observer is told of each call
// before it is made (a test that kills the process there, at the n-th one) and, for a call
// that makes a name (a rename's or a link's target, a file created by open), after it too.
// Calls the C library makes within itself are not seen.

#include <functional>
#include <string>

namespace testsupport {

struct SystemCall {
  enum class Kind { rename, link, unlink, sync, create };
  Kind kind;
  std::string path; // the name made, removed or opened ("" for a sync, which names a descriptor)
  bool made;        // false: before the call; true: after it, which made `path`
};

class SystemCallSeam {
public:
  explicit SystemCallSeam(const std::function<void(const SystemCall &)> &observer);
  ~SystemCallSeam();
  SystemCallSeam(const SystemCallSeam &) = delete;
  SystemCallSeam &operator=(const SystemCallSeam &) = delete;
};

} // namespace testsupport

#endif
