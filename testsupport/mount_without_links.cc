/*
 * Starts a child process that serves one folder through FUSE at another, and holds the constructor
 * until the kernel shows that mount. Each failure the constructor notices is put into failure and
 * ends it with isMounted still false, and the destructor then skips the unmount.
 */
#include "testsupport/mount_without_links.h"

#include <chrono>
#include <thread>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace jorvak_test {

namespace {

bool isFuseMount(const std::string &folder) {
  struct statfs st {};
  return ::statfs(folder.c_str(), &st) == 0 && st.f_type == 0x65735546; // FUSE_SUPER_MAGIC
}

} // namespace

MountWithoutLinks::MountWithoutLinks(const std::string &folder) : mountPoint(folder + "/mounted") {
  const std::string backing = folder + "/backing";
  if (::mkdir(backing.c_str(), 0700) != 0 || ::mkdir(mountPoint.c_str(), 0700) != 0) {
    failure = "the folders of the mount cannot be made in " + folder;
    return;
  }
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    failure = "/dev/fuse cannot be opened";
    return;
  }
  server = std::make_unique<ChildProcess>(FUSE_WITHOUT_LINKS_PROGRAM, std::vector<std::string>{backing, mountPoint});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // A running child does not mean a finished mount, and until then statfs answers for the plain
  // folder beneath, so the file system type is polled. Any output of the child before the mount
  // counts as its error message.
  while (!(isMounted = isFuseMount(mountPoint)) && std::chrono::steady_clock::now() < until) {
    if (const std::string said = server->pending(); !said.empty()) {
      failure = "the pass-through did not mount: " + said;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!isMounted)
    failure = "the pass-through did not mount within 20 s";
}

MountWithoutLinks::~MountWithoutLinks() {
  // MNT_DETACH takes the mount out of the tree even while a file on it is still open, where a
  // plain unmount would fail as busy.
  if (isMounted)
    ::umount2(mountPoint.c_str(), MNT_DETACH);
  // Unmounted, the server ends on its own; the child's end reaps it (killed if it lingers).
  server.reset();
}

} // namespace jorvak_test
