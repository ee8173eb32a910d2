#include "filereplacement/joint_publication.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/journal_form.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/replacement_temporary.h"

namespace JorvakFileReplacement {

namespace {

// A name ".<base><infix><pid>-<n>" beside `file` that is not taken, in `name`: 0 or the errno
// of the name that cannot be tried (one too long for a path, say).
int freeNameBeside(const std::string &file, const char *infix, std::string &name) {
  return takeNameBeside(file, infix, [&](const std::string &candidate) {
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0)
      return EEXIST;
    if (errno != ENOENT)
      return errno;
    name = candidate;
    return 0;
  });
}

// Whether the destination can be replaced by a rename beside it: 0 or the errno. A file this
// user may not write is still replaced (the folder decides), one that no one may change is not.
int replaceable(const std::string &destination, bool &exists) {
  const std::string folder = folderOf(destination);
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return errno;
  struct stat st {}, folderStat {};
  exists = ::lstat(destination.c_str(), &st) == 0;
  if (!exists)
    return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(st.st_mode))
    return EISDIR;
  if (::stat(folder.c_str(), &folderStat) == 0 && folderStat.st_dev != st.st_dev)
    return EBUSY;
  if (S_ISREG(st.st_mode)) {
    // Direct write: opened to see whether the file may be changed, nothing written.
    const int fd = ::open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno != EACCES)
      return errno;
    if (fd >= 0)
      ::close(fd);
  }
  return 0;
}

// A copy of `file` under `kept`, on disk: for a file system without hard links.
int copyAside(const std::string &file, const std::string &kept) {
  const int in = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0)
    return errno;
  // Direct write: the kept copy of a file about to be replaced, never a user's file.
  const int out = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    if ((err = writeAll(out, buffer, static_cast<std::size_t>(n))) != 0)
      break;
  }
  struct stat st {};
  if (err == 0 && ::fstat(in, &st) == 0 && ::fchmod(out, st.st_mode & 07777) != 0)
    err = errno;
  if (err == 0 && ::fsync(out) != 0)
    err = errno;
  ::close(in);
  if (::close(out) != 0 && err == 0)
    err = errno;
  if (err != 0)
    ::unlink(kept.c_str());
  return err;
}

int keepAside(const std::string &file, const std::string &kept) {
  if (::link(file.c_str(), kept.c_str()) == 0)
    return 0;
  const int err = errno;
  // A hard link into the same folder fails across mounts only: the file is a mount of its own.
  if (err == EXDEV)
    return EBUSY;
  if (err == EPERM || err == EOPNOTSUPP || err == EMLINK)
    return copyAside(file, kept);
  return err;
}

} // namespace

JointPublication::~JointPublication() { close(true); }

int JointPublication::begin(const std::vector<std::string> &destinations, std::string &refused) noexcept {
  close(true);
  try {
    std::vector<PublicationEntry> recorded;
    for (const std::string &destination : destinations) {
      bool exists = false;
      if (const int err = replaceable(destination, exists)) {
        refused = destination;
        return err;
      }
      PublicationEntry e{destination, "", 0, 0};
      struct stat st {};
      if (exists && ::lstat(destination.c_str(), &st) == 0) {
        if (const int err = freeNameBeside(destination, keptInfix, e.kept)) {
          refused = destination;
          return err;
        }
        e.device = st.st_dev;
        e.inode = st.st_ino;
      }
      recorded.push_back(e);
    }
    if (recorded.empty())
      return 0;
    // The journal first, then what it names: a publisher killed in between leaves names that
    // the settlement finds missing, never kept files that no journal names.
    const std::string text = journalText(recorded);
    if (const int err = freeNameBeside(destinations.front(), journalInfix, journal)) {
      refused = destinations.front();
      return err;
    }
    int err = 0;
    {
      std::lock_guard<std::mutex> guard(journalLockGuard());
      // Direct write: the journal of a publication, a file of the suite's own.
      journalFd = ::open(journal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      err = journalFd < 0 ? errno : 0;
      if (err == 0 && lockJournal(journalFd) == EAGAIN)
        err = EAGAIN;
    }
    if (err == 0)
      err = writeAll(journalFd, text.data(), text.size());
    if (err == 0 && ::fsync(journalFd) != 0)
      err = errno;
    std::vector<std::string> folders{journal};
    for (std::size_t i = 0; err == 0 && i < recorded.size(); ++i) {
      entries.push_back({recorded[i].destination, "", recorded[i].device, recorded[i].inode});
      if (recorded[i].kept.empty())
        continue;
      if ((err = keepAside(recorded[i].destination, recorded[i].kept)) != 0)
        refused = recorded[i].destination;
      else {
        entries.back().kept = recorded[i].kept;
        folders.push_back(recorded[i].kept);
      }
    }
    if (err != 0) {
      if (refused.empty())
        refused = journal;
      close(true);
      return err;
    }
    syncFoldersOf(folders);
    return 0;
  } catch (...) {
    refused = destinations.empty() ? std::string() : destinations.front();
    close(true);
    return ENOMEM;
  }
}

void JointPublication::finish() noexcept { close(false); }

void JointPublication::undo() noexcept { close(true); }

void JointPublication::close(bool putBack) noexcept {
  if (journalFd < 0)
    return;
  try {
    struct stat journalStat {};
    const uid_t publisher = ::fstat(journalFd, &journalStat) == 0 ? journalStat.st_uid : ::geteuid();
    syncFoldersOf(settleEntries(AT_FDCWD, entries, !putBack, publisher));
  } catch (...) {
  }
  ::unlink(journal.c_str());
  ::close(journalFd);
  journalFd = -1;
  entries.clear();
  journal.clear();
}

} // namespace JorvakFileReplacement
