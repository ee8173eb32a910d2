// The settlement of the publications that killed publishers left (settleAbandonedPublications).
//
// A journal is a list of files to delete and to rename: anyone who may make a file in the
// folder (a shared sticky folder, a results folder copied from elsewhere) could make one. So
// only a journal this run can trust is settled: a regular file of this user that no one else
// may write, reached without a symbolic link, and exactly of the form its publisher writes
// (journal_form.h): its files beside it in this very folder, the first one named in its own
// name, each last version kept under the publisher's kept name beside its file. Every other
// journal is left alone with a warning that names it and its owner.
//
// Its publisher lives while the journal is locked. A process of the journal's pid that has it
// open is taken for its publisher too (in the moment before its lock, or where a view of the
// folder keeps its locks to itself); any other process of that pid is one that took the pid
// again, and keeps nothing.

#include "filereplacement/folder_users.h"
#include "filereplacement/joint_publication.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/folder_users.h"
#include "filereplacement/journal_form.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/open_files.h"
#include "filereplacement/replacement_temporary.h"

namespace JorvakFileReplacement {

namespace {

// A journal found in an open folder.
struct FoundJournal {
  int folder;
  struct stat folderStat;
  std::string folderPath; // absolute
  std::string name;
  pid_t publisher;
  std::string path() const { return (folderPath == "/" ? "" : folderPath) + "/" + name; }
};

std::string leftAlone(const FoundJournal &journal, const std::string &owner, const std::string &reason) {
  return "The journal " + journal.path() + " of an unfinished publication, owned by " + owner + ", is left alone: " +
         reason + ".";
}

std::string absoluteFolder(const std::string &folder) {
  if (!folder.empty() && folder[0] == '/')
    return folder;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd))
    return folder;
  return folder == "." ? std::string(cwd) : std::string(cwd) + "/" + folder;
}

// Whether `folder` is an absolute folder as its publisher names it (the working folder, a
// link's resolved target): no empty, "." or ".." step.
bool plainFolder(const std::string &folder) {
  if (folder.empty() || folder[0] != '/')
    return false;
  if (folder == "/")
    return true;
  for (std::size_t at = 1;;) {
    const std::size_t slash = folder.find('/', at);
    const std::string step = folder.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (step.empty() || step == "." || step == "..")
      return false;
    if (slash == std::string::npos)
      return true;
    at = slash + 1;
  }
}

// The name in the journal's folder of a file the journal names: "" when it names a file of
// another folder (or through "..", or no file).
std::string nameBeside(const FoundJournal &journal, const std::string &file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || file.find('\0') != std::string::npos)
    return "";
  const std::string folder = folderOf(file), name = file.substr(slash + 1);
  struct stat st {};
  if (name.empty() || name == "." || name == ".." || !plainFolder(folder) || ::stat(folder.c_str(), &st) != 0 ||
      st.st_dev != journal.folderStat.st_dev || st.st_ino != journal.folderStat.st_ino)
    return "";
  return name;
}

// Why the recorded entries are not of the form their publisher writes ("" when they are);
// their names become names in the journal's folder.
std::string formFault(const FoundJournal &journal, std::vector<PublicationEntry> &entries) {
  if (entries.empty())
    return "it names no file";
  const std::string pid = std::to_string(journal.publisher);
  for (PublicationEntry &e : entries) {
    const std::string name = nameBeside(journal, e.destination);
    if (name.empty())
      return "it names " + e.destination + ", not a file in its own folder";
    if ((e.inode == 0) != e.kept.empty())
      return "its entry of " + e.destination + (e.inode == 0 ? " names a kept last version but records none"
                                                             : " records a last version but no kept name");
    if (!e.kept.empty()) {
      const std::string keptPrefix = "." + baseOf(e.destination) + keptInfix;
      const std::string kept = folderOf(e.kept) == folderOf(e.destination) ? nameBeside(journal, e.kept) : "";
      if (kept.empty() || pidIn(kept, keptPrefix, false) != journal.publisher)
        return "it keeps " + e.destination + " as " + e.kept + ", not as " + keptPrefix + pid + "-<n> beside it";
      e.kept = kept;
    }
    e.destination = name;
  }
  const std::string journalPrefix = "." + baseOf(entries.front().destination) + journalInfix;
  if (pidIn(journal.name, journalPrefix, false) != journal.publisher)
    return "it is not named after its first file " + entries.front().destination + " (" + journalPrefix + pid + "-<n>)";
  return "";
}

// Whether a lock is held on the file (by another open of it, this process's too).
bool lockHeld(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

class Descriptor {
public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int fd;
};

// Settles one journal when it can be trusted and its publisher is gone. Returns the warning of
// a journal left alone for want of trust, "" otherwise (settled, or its publisher at work).
std::string settle(const FoundJournal &journal) {
  std::unique_lock<std::mutex> guard(journalLockGuard());
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Descriptor fd(::openat(journal.folder, journal.name.c_str(), O_RDWR | flags));
  const bool writable = fd.fd >= 0;
  if (!writable && errno == EACCES)
    fd.fd = ::openat(journal.folder, journal.name.c_str(), O_RDONLY | flags);
  if (fd.fd < 0) {
    const int err = errno;
    struct stat st {};
    if (::fstatat(journal.folder, journal.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return ""; // gone meanwhile: settled or finished
    return leftAlone(journal, userText(st.st_uid),
                     err == ELOOP ? std::string("it is a symbolic link")
                                  : "it cannot be opened: " + std::string(std::strerror(err)));
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0)
    return "";
  const std::string owner = userText(st.st_uid);
  if (!S_ISREG(st.st_mode))
    return leftAlone(journal, owner, "it is not a regular file");
  if (lockHeld(fd.fd))
    return ""; // its publisher, or another settlement, is at work on it
  if (st.st_uid != ::geteuid())
    return leftAlone(journal, owner, "it belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return leftAlone(journal, owner, std::string("others may write it (mode ") + mode + ")");
  }
  if (!writable)
    return leftAlone(journal, owner, "it cannot be opened for writing, so not locked while it is settled");
  // The lock keeps out a second settlement; one that came first has unlinked the journal.
  // A file system without such locks cannot tell a living publisher: its journals stay.
  struct stat named {};
  if (lockJournal(fd.fd) != 0 || ::fstat(fd.fd, &st) != 0 || st.st_nlink == 0 ||
      ::fstatat(journal.folder, journal.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    return "";
  if (journal.publisher != ::getpid() && holdsOpen(journal.publisher, st, journal.name) == 1)
    return "";
  guard.unlock();
  std::vector<PublicationEntry> entries;
  const std::string text = readWhole(fd.fd);
  if (text.empty()) {
    // Its publisher was killed before it wrote it: it is on disk before the first file is
    // kept or renamed, so none was.
    ::unlinkat(journal.folder, journal.name.c_str(), 0);
    return "";
  }
  if (!parseJournal(text, entries))
    return leftAlone(journal, owner, "it is not the journal of a publication of this version");
  if (const std::string fault = formFault(journal, entries); !fault.empty())
    return leftAlone(journal, owner, fault);
  settleEntries(journal.folder, entries, true, st.st_uid);
  ::unlinkat(journal.folder, journal.name.c_str(), 0);
  ::fsync(journal.folder);
  // The new files that the publisher never renamed.
  for (const PublicationEntry &e : entries)
    removeAbandonedTemporaries((journal.folderPath == "/" ? "" : journal.folderPath) + "/" + e.destination);
  return "";
}

} // namespace

std::vector<std::string> settleAbandonedPublications(const std::string &file) noexcept {
  std::vector<std::string> warnings;
  try {
    const std::string folderName = folderOf(file);
    FoundJournal journal{::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, absoluteFolder(folderName),
                         "", 0};
    const Descriptor folder(journal.folder);
    if (folder.fd < 0 || ::fstat(folder.fd, &journal.folderStat) != 0)
      return warnings;
    std::vector<std::string> names;
    const int listed = ::dup(folder.fd);
    if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent *e = ::readdir(dir))
        if (publisherOf(e->d_name) > 0)
          names.push_back(e->d_name);
      ::closedir(dir);
    } else if (listed >= 0)
      ::close(listed);
    for (const std::string &name : names) {
      journal.name = name;
      journal.publisher = publisherOf(name);
      if (std::string warning = settle(journal); !warning.empty())
        warnings.push_back(std::move(warning));
    }
  } catch (...) {
  }
  return warnings;
}

} // namespace JorvakFileReplacement
