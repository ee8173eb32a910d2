#ifndef JORVAK_TESTSUPPORT_MOUNT_WITHOUT_LINKS_H
#define JORVAK_TESTSUPPORT_MOUNT_WITHOUT_LINKS_H

// A folder on a file system without hard links and without renames that refuse to replace (as
// FUSE exFAT and the other file systems of libfuse 2 are): a FUSE pass-through of a backing
// folder (fuse_without_links.c) mounted for the life of the object. Mounting needs /dev/fuse
// and the right to mount (root, as the tests run in CI); where either is missing, mounted() is
// false and why() says what failed, for the test to skip with.

#include <memory>
#include <string>
#include "testsupport/child_process.h"

namespace jorvak_test {

class MountWithoutLinks {
public:
  // Mounts `folder`/mounted, a view of `folder`/backing (both made here; `folder` exists).
  explicit MountWithoutLinks(const std::string &folder);
  ~MountWithoutLinks();
  MountWithoutLinks(const MountWithoutLinks &) = delete;
  MountWithoutLinks &operator=(const MountWithoutLinks &) = delete;
  bool mounted() const { return isMounted; }
  // The folder without hard links.
  const std::string &path() const { return mountPoint; }
  const std::string &why() const { return failure; }

private:
  std::string mountPoint, failure;
  std::unique_ptr<ChildProcess> server;
  bool isMounted = false;
};

} // namespace jorvak_test

#endif
