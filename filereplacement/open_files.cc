/*
 * Finds who has a file open by walking /proc and comparing the device and inode behind each
 * descriptor. holdsOpen looks at one pid and can also match by name; forEachDescriptorOf walks the
 * processes and passes the fdinfo text of each match to a callback, from which holdersOf builds
 * one Holder per process. Descriptors may open and close during a walk, so an answer holds only
 * for the moment it was read.
 */
#include "filereplacement/open_files.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"

namespace JorvakFileReplacement {

namespace {

// The text of a descriptor's entry in /proc/<pid>/fdinfo (at most 64 KiB).
std::string fdinfoText(const std::string &fdinfo) {
  const Descriptor info(::open(fdinfo.c_str(), O_RDONLY | O_CLOEXEC));
  std::string text;
  char buffer[4096];
  ssize_t n;
  // The limit is tested before each read, so the text can pass 64 KiB by less than one buffer. A
  // failed open gives an empty text.
  while (info.fd >= 0 && text.size() < (1 << 16) && ((n = ::read(info.fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

} // namespace

std::string baseOfLink(std::string target) {
  const std::string deleted = " (deleted)";
  // The kernel appends this suffix to the link of an unlinked file: "/d/a.txt (deleted)" becomes
  // "a.txt".
  if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
    target.resize(target.size() - deleted.size());
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

int holdsOpen(pid_t pid, const struct stat &file, const std::string &name) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR *dir = ::opendir(fds.c_str());
  if (!dir)
    return errno == ENOENT ? 0 : -1;
  int found = 0;
  while (const dirent *e = ::readdir(dir)) {
    if (e->d_name[0] == '.')
      continue;
    struct stat st {};
    // Flags of 0 follow the link to the open file itself, which works even after its name is gone.
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
      found = 1;
      break;
    }
    char target[4096];
    // readlinkat writes no terminating null, so the string is built from the returned length.
    const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target - 1);
    if (!name.empty() && n > 0 && baseOfLink(std::string(target, static_cast<std::size_t>(n))) == name) {
      found = 1;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void forEachDescriptorOf(const struct stat &file,
                         const std::function<void(pid_t pid, uid_t user, const std::string &fdinfo)> &visit,
                         bool *unreadable) {
  DIR *processes = ::opendir("/proc");
  if (!processes)
    return;
  while (const dirent *p = ::readdir(processes)) {
    char *end = nullptr;
    const long pid = std::strtol(p->d_name, &end, 10);
    struct stat process {};
    // Entries such as "self" parse as 0 and are skipped; the stat supplies the owner passed to the
    // callback.
    if (pid <= 0 || *end != '\0' || ::fstatat(::dirfd(processes), p->d_name, &process, 0) != 0)
      continue;
    const std::string base = std::string("/proc/") + p->d_name;
    DIR *fds = ::opendir((base + "/fd").c_str());
    if (!fds) {
      if (errno == EACCES && unreadable)
        *unreadable = true;
      continue;
    }
    while (const dirent *e = ::readdir(fds)) {
      struct stat st {};
      if (e->d_name[0] == '.' || ::fstatat(::dirfd(fds), e->d_name, &st, 0) != 0 || st.st_dev != file.st_dev ||
          st.st_ino != file.st_ino)
        continue;
      visit(static_cast<pid_t>(pid), process.st_uid, fdinfoText(base + "/fdinfo/" + e->d_name));
    }
    ::closedir(fds);
  }
  ::closedir(processes);
}

std::vector<Holder> holdersOf(const struct stat &file) {
  std::vector<Holder> holders;
  forEachDescriptorOf(file, [&holders](pid_t pid, uid_t user, const std::string &fdinfo) {
    // Comparing with the last holder alone is enough because one process's descriptors arrive
    // together.
    if (holders.empty() || holders.back().pid != pid)
      holders.push_back({pid, user, false});
    // The locks of the open file description behind this descriptor.
    if (("\n" + fdinfo).find("\nlock:") != std::string::npos)
      holders.back().locks = true;
  });
  return holders;
}

} // namespace JorvakFileReplacement
