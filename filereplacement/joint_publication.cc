#include "filereplacement/joint_publication.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/names_beside.h"
#include "filereplacement/replacement_temporary.h"
#include "filereplacement/whole_file_lock.h"

namespace JorvakFileReplacement {

namespace {

const char keptInfix[] = ".kept";
const char journalInfix[] = ".publication";
const char journalHead[] = "jorvak joint publication 1\n";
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

int lockJournal(int fd) { return lockWholeFile(fd, F_WRLCK); }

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

std::string field(const std::string &text) { return std::to_string(text.size()) + ":" + text; }

// Reads "<length>:<bytes>" at `at`.
bool readField(const std::string &text, std::size_t &at, std::string &out) {
  const std::size_t colon = text.find(':', at);
  if (colon == std::string::npos || colon == at || colon - at > 5)
    return false;
  const std::size_t length = std::stoul(text.substr(at, colon - at));
  if (colon + 1 + length > text.size())
    return false;
  out = text.substr(colon + 1, length);
  at = colon + 1 + length;
  return true;
}

std::string journalText(const std::vector<PublicationEntry> &entries) {
  std::string text = journalHead + std::to_string(entries.size()) + "\n";
  for (const PublicationEntry &e : entries)
    text += std::to_string(e.device) + " " + std::to_string(e.inode) + " " + field(e.destination) + field(e.kept) +
            "\n";
  return text;
}

bool parseJournal(const std::string &text, std::vector<PublicationEntry> &entries) {
  const std::size_t head = sizeof(journalHead) - 1;
  if (text.compare(0, head, journalHead) != 0)
    return false;
  try {
    std::size_t at = head;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      return false;
    const std::size_t count = std::stoul(text.substr(at, end - at));
    at = end + 1;
    for (std::size_t i = 0; i < count; ++i) {
      PublicationEntry e;
      std::size_t used = 0;
      e.device = std::stoull(text.substr(at), &used);
      at += used + 1;
      e.inode = std::stoull(text.substr(at), &used);
      at += used + 1;
      if (!readField(text, at, e.destination) || !readField(text, at, e.kept) || at >= text.size() ||
          text[at] != '\n' || e.destination.empty() || e.destination[0] != '/')
        return false;
      ++at;
      entries.push_back(e);
    }
    return at == text.size();
  } catch (...) {
    return false;
  }
}

// Whether the destination holds another file than its last version (inode 0: it had none).
bool renamedOver(const PublicationEntry &e) {
  struct stat st {};
  if (::lstat(e.destination.c_str(), &st) != 0)
    return false;
  return e.inode == 0 || st.st_dev != e.device || st.st_ino != e.inode;
}

// Completes (`mayComplete` and every destination renamed) or undoes the set.
void settle(const std::vector<PublicationEntry> &entries, bool mayComplete) {
  bool all = mayComplete;
  for (const PublicationEntry &e : entries)
    all = all && renamedOver(e);
  std::vector<std::string> changed;
  for (const PublicationEntry &e : entries) {
    if (all) {
      if (!e.kept.empty())
        ::unlink(e.kept.c_str());
      continue;
    }
    struct stat st {};
    const bool present = ::lstat(e.destination.c_str(), &st) == 0;
    if (e.inode != 0 && e.kept.empty())
      continue; // a last version not kept yet, so not replaced yet either
    if (!e.kept.empty()) {
      // Direct write: the last version put back over a file of the publication undone.
      if (renamedOver(e) || !present ? ::rename(e.kept.c_str(), e.destination.c_str()) == 0
                                     : ::unlink(e.kept.c_str()) == 0)
        changed.push_back(e.destination);
    } else if (renamedOver(e) && ::unlink(e.destination.c_str()) == 0)
      changed.push_back(e.destination);
  }
  syncFoldersOf(changed);
}

std::string readWhole(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || text.size() > (1 << 20))
      return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The pid in a journal's name ".<base>.publication<pid>-<n>", or 0.
pid_t publisherOf(const std::string &entry) {
  const std::size_t at = entry.rfind(journalInfix);
  if (entry.empty() || entry[0] != '.' || at == std::string::npos)
    return 0;
  return pidIn(entry, entry.substr(0, at + sizeof(journalInfix) - 1), false);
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
    // Direct write: the journal of a publication, a file of the suite's own.
    journalFd = ::open(journal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    int err = journalFd < 0 ? errno : 0;
    if (err == 0 && lockJournal(journalFd) == EAGAIN)
      err = EAGAIN;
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
    settle(entries, !putBack);
  } catch (...) {
  }
  ::unlink(journal.c_str());
  ::close(journalFd);
  journalFd = -1;
  entries.clear();
  journal.clear();
}

void settleAbandonedPublications(const std::string &file) noexcept {
  try {
    const std::string folder = folderOf(file);
    std::vector<std::string> journals;
    if (DIR *dir = ::opendir(folder.c_str())) {
      while (const dirent *e = ::readdir(dir)) {
        const pid_t pid = publisherOf(e->d_name);
        if (pid > 0 && pid != ::getpid())
          journals.push_back(e->d_name);
      }
      ::closedir(dir);
    }
    for (const std::string &name : journals) {
      const std::string path = folder + "/" + name;
      const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0)
        continue;
      struct stat st {};
      std::vector<PublicationEntry> recorded;
      // The lock keeps out a second settlement; one that came first has unlinked the journal.
      if (lockJournal(fd) == 0 && !otherWriterMayLive(publisherOf(name), fd, path) && ::fstat(fd, &st) == 0 &&
          st.st_nlink > 0 && parseJournal(readWhole(fd), recorded)) {
        settle(recorded, true);
        ::unlink(path.c_str());
        syncFolderOf(path);
        // The new files that the publisher never renamed.
        for (const PublicationEntry &e : recorded)
          removeAbandonedTemporaries(e.destination);
      }
      ::close(fd);
    }
  } catch (...) {
  }
}

} // namespace JorvakFileReplacement
