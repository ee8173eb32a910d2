#include "filereplacement/replacement_temporary.h"
#include "filereplacement/journal_form.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/open_files.h"
#include "filereplacement/whole_file_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace JorvakFileReplacement {

namespace {

const char partInfix[] = ".part";
const char oldToolInfix[] = ".writing-";
const char oldSeriesSuffix[] = ".new";

// Whether `entry` is "<prefix><uuid>.new" (the series files' earlier temporaries).
bool isOldSeriesTemporary(const std::string &entry, const std::string &prefix) {
  const std::size_t uuidLength = 36, suffixLength = sizeof(oldSeriesSuffix) - 1;
  if (entry.size() != prefix.size() + uuidLength + suffixLength || entry.compare(0, prefix.size(), prefix) != 0 ||
      entry.compare(entry.size() - suffixLength, suffixLength, oldSeriesSuffix) != 0)
    return false;
  for (std::size_t i = 0; i < uuidLength; ++i) {
    const char c = entry[prefix.size() + i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

bool processGone(pid_t pid) { return pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

bool young(const struct stat &file) {
  return ::time(nullptr) - file.st_mtime < unjudgedWriterKeptSeconds;
}

// Whether the writer named by a temporary's pid may still be at work on it although no lock
// is seen (see the header): it has not taken its lock yet, or this process cannot see it.
bool writerMayLive(pid_t pid, const struct stat &file, const std::string &name) {
  if (pid == ::getpid())
    return true;
  if (processGone(pid))
    return false;
  if (holdsOpen(pid, file, name) == 1)
    return true;
  return young(file);
}

// Removes `entry` of the folder when no lock is held on it and its writer (`pid`, 0 for a
// name without one) is not at work on it, holding a lock itself meanwhile (a writer that
// comes later never takes a name that exists). The name must still be the file that was
// locked. Returns whether it was removed.
bool removeUnlocked(int folder, const std::string &entry, pid_t pid) {
  const int fd = ::openat(folder, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  bool removed = false;
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && lockWholeFile(fd, F_RDLCK) == 0 &&
      (pid == 0 || !writerMayLive(pid, opened, entry)) &&
      ::fstatat(folder, entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
      named.st_ino == opened.st_ino)
    removed = ::unlinkat(folder, entry.c_str(), 0) == 0;
  ::close(fd);
  return removed;
}

// The entries of an open folder from the first on; `folder` stays open.
DIR *listing(int folder) {
  const int copy = ::dup(folder);
  DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    if (copy >= 0)
      ::close(copy);
    return nullptr;
  }
  // The duplicate shares the position of an earlier reading.
  ::rewinddir(dir);
  return dir;
}

void removeNamedAfter(int folder, const std::string &temporary) {
  // Its lock file and nested temporary (".<temporary>.…"), and the file a library makes to
  // replace it in turn ("<temporary>.…", libzip's).
  const std::string hidden = "." + temporary + ".", helper = temporary + ".";
  DIR *dir = listing(folder);
  if (!dir)
    return;
  while (const dirent *e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry.compare(0, hidden.size(), hidden) == 0 || entry.compare(0, helper.size(), helper) == 0)
      ::unlinkat(folder, entry.c_str(), 0);
  }
  ::closedir(dir);
}

void sweep(const std::string &destination, bool seriesWriterRole) {
  const int folder = ::open(folderOf(destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return;
  DIR *dir = listing(folder);
  if (!dir) {
    ::close(folder);
    return;
  }
  const std::string base = "." + baseOf(destination);
  const std::string partPrefix = base + partInfix, toolPrefix = base + oldToolInfix, seriesPrefix = base + ".";
  std::vector<std::pair<std::string, pid_t>> candidates;
  // While a publication's journal or mark lies here, a temporary may be its new file, kept
  // with every other version of a publication left as it was found: none goes.
  bool publication = false;
  while (const dirent *e = ::readdir(dir)) {
    const std::string entry = e->d_name;
    publication = publication || publisherOf(entry) > 0 || publisherOf(entry, markInfix) > 0;
    pid_t writer = pidIn(entry, partPrefix, false);
    if (writer == 0)
      writer = pidIn(entry, toolPrefix, true);
    if (writer > 0 || (seriesWriterRole && isOldSeriesTemporary(entry, seriesPrefix)))
      candidates.emplace_back(entry, writer);
  }
  ::closedir(dir);
  if (publication)
    candidates.clear();
  for (const auto &[entry, writer] : candidates)
    if (removeUnlocked(folder, entry, writer))
      removeNamedAfter(folder, entry);
  ::close(folder);
}

} // namespace

bool otherWriterMayLive(pid_t pid, int fd, const std::string &path) noexcept {
  struct stat file {};
  if (pid <= 0 || pid == ::getpid() || ::fstat(fd, &file) != 0)
    return false;
  try {
    return writerMayLive(pid, file, baseOfLink(path));
  } catch (...) {
    return true;
  }
}

ReplacementTemporary::~ReplacementTemporary() { close(); }

ReplacementTemporary::ReplacementTemporary(ReplacementTemporary &&other) noexcept
    : fd(other.fd), name(std::move(other.name)) {
  other.fd = -1;
  other.name.clear();
}

ReplacementTemporary &ReplacementTemporary::operator=(ReplacementTemporary &&other) noexcept {
  if (this != &other) {
    close();
    fd = other.fd;
    name = std::move(other.name);
    other.fd = -1;
    other.name.clear();
  }
  return *this;
}

int ReplacementTemporary::create(const std::string &destination, mode_t mode, bool seriesWriterRole) noexcept {
  try {
    close();
    name.clear();
    removeAbandonedTemporaries(destination, seriesWriterRole);
    return takeNameBeside(destination, partInfix, [&](const std::string &candidate) {
      int made;
      do
        made = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      while (made < 0 && errno == EINTR);
      if (made < 0)
        return errno;
      const int locked = lockWholeFile(made, F_WRLCK);
      if (locked != 0 && locked != EINVAL && locked != ENOLCK && locked != EOPNOTSUPP) {
        // Locked by another: a sweeper that took the name for abandoned in the instant
        // before this lock. Its file is not this one's to keep.
        ::close(made);
        return EEXIST;
      }
      // A sweeper that removed the name before the lock leaves this descriptor nameless.
      struct stat opened {}, named {};
      if (::fstat(made, &opened) != 0 || ::stat(candidate.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
          opened.st_dev != named.st_dev) {
        ::close(made);
        return EEXIST;
      }
      fd = made;
      name = candidate;
      return 0;
    });
  } catch (const std::bad_alloc &) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}

int ReplacementTemporary::write(const void *data, std::size_t size) const noexcept {
  return fd < 0 ? EBADF : writeAll(fd, data, size);
}

int ReplacementTemporary::refresh() const noexcept {
  if (fd < 0)
    return EBADF;
  return ::futimens(fd, nullptr) == 0 ? 0 : errno;
}

int ReplacementTemporary::sync() const noexcept {
  if (fd < 0)
    return EBADF;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int ReplacementTemporary::close() noexcept {
  if (fd < 0)
    return 0;
  const int result = ::close(fd);
  fd = -1;
  return result == 0 ? 0 : errno;
}

void ReplacementTemporary::removeName() noexcept {
  if (!name.empty())
    ::unlink(name.c_str());
  name.clear();
  close();
}

void removeAbandonedTemporaries(const std::string &destination, bool seriesWriterRole) noexcept {
  try {
    sweep(destination, seriesWriterRole);
  } catch (...) {
    // A sweep that cannot finish leaves what it has not reached: the next writer tries again.
  }
}

void syncFolderOf(const std::string &file) noexcept {
  try {
    const int fd = ::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return;
    ::fsync(fd);
    ::close(fd);
  } catch (...) {
  }
}

void syncFoldersOf(const std::vector<std::string> &files) noexcept {
  try {
    std::vector<std::string> folders;
    for (const std::string &file : files) {
      std::string folder = folderOf(file);
      if (std::find(folders.begin(), folders.end(), folder) != folders.end())
        continue;
      syncFolderOf(file);
      folders.push_back(std::move(folder));
    }
  } catch (...) {
  }
}

} // namespace JorvakFileReplacement
