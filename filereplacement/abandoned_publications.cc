// The settlement of the publications that killed publishers left (settleAbandonedPublications).
//
// A journal is a list of files to delete and to rename: anyone who may make a file in the
// folder (a shared sticky folder, a results folder copied from elsewhere) could make one. So
// only a journal this run can trust is settled: a regular file of this user that no one else
// may write, reached without a symbolic link, the very file its publisher wrote (it records
// its own device and inode: a copy, an unpacked or a moved one is not), and exactly of the
// form its publisher writes (journal_form.h): beside its first file and named after it, each
// last version kept under the publisher's kept name beside its file. Every other journal is
// left alone with a warning that names it and its owner. What a trusted one changes is only
// what its publisher did: a file is put back or removed only while it is the very file the
// publisher put there (settleEntries).
//
// Its publisher lives while the journal is locked: it is locked before it has its name. A
// lock that its publisher does not hold (another user's read lock, another process's), or a
// process of the publisher's pid that holds it open without the lock (where a view of the
// folder keeps its locks to itself, or a process that took the pid again), keeps the journal
// and is said, naming the process.

#include "filereplacement/joint_publication.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"
#include "filereplacement/folder_users.h"
#include "filereplacement/journal_form.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/open_files.h"
#include "filereplacement/replacement_temporary.h"
#include "filereplacement/settlement.h"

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

std::string nameIn(const std::string &file) { return file.substr(file.rfind('/') + 1); }

// Whether `file` is a file the journal may name: an absolute name in a plain folder.
bool plainFile(const std::string &file) {
  const std::string name = nameIn(file);
  return file.find('\0') == std::string::npos && !name.empty() && name != "." && name != ".." &&
         plainFolder(folderOf(file));
}

// Whether the folder of `file` is the journal's own.
bool besideJournal(const FoundJournal &journal, const std::string &file) {
  struct stat st {};
  return ::stat(folderOf(file).c_str(), &st) == 0 && st.st_dev == journal.folderStat.st_dev &&
         st.st_ino == journal.folderStat.st_ino;
}

// Why the recorded entries are not of the form their publisher writes ("" when they are).
std::string formFault(const FoundJournal &journal, const std::vector<PublicationEntry> &entries) {
  if (entries.empty())
    return "it names no file";
  const std::string pid = std::to_string(journal.publisher);
  for (const PublicationEntry &e : entries) {
    if (!plainFile(e.destination))
      return "it names " + e.destination + ", not a file of an absolute folder without \".\" or \"..\" steps";
    if ((e.inode == 0) != e.kept.empty())
      return "its entry of " + e.destination + (e.inode == 0 ? " names a kept last version but records none"
                                                             : " records a last version but no kept name");
    if (e.put.inode == 0)
      return "its entry of " + e.destination + " records no file put there";
    if (!e.kept.empty()) {
      const std::string keptPrefix = "." + baseOf(e.destination) + keptInfix;
      if (!plainFile(e.kept) || folderOf(e.kept) != folderOf(e.destination) ||
          pidIn(nameIn(e.kept), keptPrefix, false) != journal.publisher)
        return "it keeps " + e.destination + " as " + e.kept + ", not as " + keptPrefix + pid + "-<n> beside it";
    }
  }
  const std::string &first = entries.front().destination;
  if (!besideJournal(journal, first))
    return "it does not lie beside its first file " + first;
  const std::string journalPrefix = "." + baseOf(first) + journalInfix;
  if (pidIn(journal.name, journalPrefix, false) != journal.publisher)
    return "it is not named after its first file " + first + " (" + journalPrefix + pid + "-<n>)";
  return "";
}

// "process <pid> (<user>)", several joined with ", ".
std::string processes(const std::vector<Holder> &holders) {
  std::string text;
  for (const Holder &h : holders)
    text += (text.empty() ? "" : ", ") + std::string("process ") + std::to_string(h.pid) + " (" + userText(h.user) + ")";
  return text;
}

// The lock held on the file by another open of it (this process's too): F_UNLCK for none.
short lockOn(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 ? lock.l_type : F_UNLCK;
}

// Why a locked journal is kept, said with its holder; "" for its publisher at work (or one
// this user cannot see, which only the journal's user, its publisher, can be).
std::string lockedBy(const FoundJournal &journal, short lock, const struct stat &st) {
  std::vector<Holder> holders;
  for (const Holder &h : holdersOf(st))
    if (h.locks)
      holders.push_back(h);
  for (const Holder &h : holders)
    if (lock == F_WRLCK && h.pid == journal.publisher)
      return "";
  if (holders.empty() && lock == F_WRLCK)
    return "";
  return (holders.empty() ? std::string("a process this user cannot see") : processes(holders)) + " holds a " +
         (lock == F_RDLCK ? "read" : "write") + " lock on it, not its publisher (pid " +
         std::to_string(journal.publisher) + "); it is settled once that lock is gone";
}

// The files of a journal left alone that are not all of one version, read where it can be.
std::vector<std::string> mixedFilesOf(const FoundJournal &journal) {
  const Descriptor fd(
      ::openat(journal.folder, journal.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  std::vector<PublicationEntry> entries;
  unsigned long long device = 0, inode = 0;
  Settling settling = Settling::not_yet;
  if (parseJournal(readWhole(fd.fd), device, inode, entries, settling) != JournalForm::current)
    return {};
  return mixedFiles(entries, st.st_uid);
}

std::string thisProcess() {
  std::string name;
  if (const int fd = ::open("/proc/self/comm", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      name.assign(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  }
  while (!name.empty() && name.back() == '\n')
    name.pop_back();
  return "process " + std::to_string(::getpid()) + (name.empty() ? "" : " (" + name + ")");
}

// What a settlement did, as it is said and recorded for the next reader.
std::string doneText(const JournalSettled &settled, const std::vector<PublicationEntry> &entries, pid_t publisher) {
  std::string files;
  for (const PublicationEntry &e : entries)
    files += (files.empty() ? "" : ", ") + e.destination;
  const bool completed = settled.outcome == JournalSettled::Outcome::completed;
  const std::string head =
      "An earlier save of " + files + " ended part way (its writer, pid " + std::to_string(publisher) + ", ended)";
  if (settled.outcome == JournalSettled::Outcome::setAside) {
    std::string keptAside;
    for (const std::string &kept : settled.keptAside)
      keptAside += "; " + kept;
    return head + (settled.writtenSince ? ": every one of its files was written since (by another save or program), so "
                                        : ": this save has written every one of its files since, so ") +
           thisProcess() + " removed its journal" + keptAside + ".";
  }
  if (!settled.leftAsTheyAre.empty()) {
    std::string changed;
    for (const std::string &f : settled.leftAsTheyAre)
      changed += "; " + f;
    return head + " before it put any of its files in place: its own files were removed by " + thisProcess() +
           changed + "; the files are left as they are.";
  }
  std::string keptAside;
  for (const std::string &kept : settled.keptAside)
    keptAside += "; " + kept;
  return head + ": it was " + (completed ? "completed" : "undone") + (settled.asChosen ? " as its user chose" : "") +
         " by " + thisProcess() + keptAside +
         (completed ? "; the files are those of that save." : "; the files are those saved before.");
}

// Records what was done beside the journal's first file, for the next opening to say: one
// note for each file, to which each settlement adds its line.
void recordDone(const std::string &firstFile, const std::string &text) {
  const std::string folder = folderOf(firstFile);
  const std::string note = (folder == "/" ? "" : folder) + "/." + baseOf(firstFile) + settledInfix;
  // Direct write: a note of the suite's own, beside the files it settled.
  const Descriptor fd(::open(note.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  struct stat st {};
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return;
  const std::string line = text + "\n";
  writeAll(fd.fd, line.data(), line.size());
}

using Identities = std::vector<std::pair<unsigned long long, unsigned long long>>;

// Settles one journal when it can be trusted and its publisher is gone. Adds the warning of a
// journal left alone, and that of a publication left as it is found. With `superseding` (the
// files a later publication wrote) it only sets aside a publication that one replaced whole,
// and says nothing otherwise: the next reader asks as before.
void settle(const FoundJournal &journal, Settlements &out, Settling chosen = Settling::not_yet,
            const Identities *superseding = nullptr) {
  std::vector<std::string> &warnings = out.warnings;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Descriptor fd(::openat(journal.folder, journal.name.c_str(), O_RDWR | flags));
  const bool writable = fd.fd >= 0;
  if (!writable && (errno == EACCES || errno == EROFS))
    fd.fd = ::openat(journal.folder, journal.name.c_str(), O_RDONLY | flags);
  // A journal left alone whose files are of two versions keeps its readers from them.
  const auto refuseMixed = [&] {
    Unsettled unsettled{journal.path(), {}, false, false, warnings.back()};
    for (std::string &file : mixedFilesOf(journal)) {
      unsettled.files.push_back({file, "", "", "", true, ""});
      out.halfDone.emplace_back(std::move(file), warnings.back());
    }
    if (!unsettled.files.empty())
      out.unsettled.push_back(std::move(unsettled));
  };
  if (fd.fd < 0) {
    const int err = errno;
    struct stat st {};
    if (::fstatat(journal.folder, journal.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return; // gone meanwhile: settled or finished
    warnings.push_back(leftAlone(journal, userText(st.st_uid),
                                 err == ELOOP ? std::string("it is a symbolic link")
                                              : "it cannot be opened: " + std::string(std::strerror(err))));
    return;
  }
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0)
    return;
  const std::string owner = userText(st.st_uid);
  const auto leave = [&](const std::string &reason) {
    warnings.push_back(leftAlone(journal, owner, reason));
    refuseMixed();
  };
  if (!S_ISREG(st.st_mode))
    return leave("it is not a regular file");
  if (const short lock = lockOn(fd.fd); lock != F_UNLCK) {
    if (const std::string reason = lockedBy(journal, lock, st); !reason.empty())
      leave(reason);
    return;
  }
  if (st.st_uid != ::geteuid())
    return leave("it belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return leave(std::string("others may write it (mode ") + mode + ")");
  }
  if (!writable)
    return leave("it cannot be opened for writing, so not locked while it is settled");
  // The lock keeps out a second settlement; one that came first has unlinked the journal.
  // A file system without such locks cannot tell a living publisher: its journals stay.
  struct stat named {};
  if (lockJournal(fd.fd) != 0 || ::fstat(fd.fd, &st) != 0 || st.st_nlink == 0 ||
      ::fstatat(journal.folder, journal.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != st.st_dev || named.st_ino != st.st_ino)
    return;
  if (journal.publisher != ::getpid() && holdsOpen(journal.publisher, st, "") == 1) {
    struct stat process {};
    const std::string user = ::stat(("/proc/" + std::to_string(journal.publisher)).c_str(), &process) == 0
                                 ? " (" + userText(process.st_uid) + ")"
                                 : "";
    return leave("process " + std::to_string(journal.publisher) + user +
                 ", of its publisher's pid, holds it open without its lock; it is settled once that process ends or "
                 "lets go of it");
  }
  std::vector<PublicationEntry> entries;
  unsigned long long device = 0, inode = 0;
  Settling settling = Settling::not_yet;
  const std::string text = readWhole(fd.fd);
  if (text.empty()) {
    // Named only once written: an empty one is of an earlier version, whose publisher was
    // killed before it wrote it (before it kept or renamed a file).
    ::unlinkat(journal.folder, journal.name.c_str(), 0);
    return;
  }
  const JournalForm form = parseJournal(text, device, inode, entries, settling);
  switch (form) {
  case JournalForm::earlier:
  case JournalForm::previous:
    return leave(std::string("it was written by an earlier version of the suite, which did not record ") +
                 (form == JournalForm::earlier ? "the files its publisher put in"
                                               : "when the files it kept were last changed") +
                 ", so nothing is changed: the files are as it left them, their last versions kept beside them as "
                 ".<name>" + keptInfix + std::to_string(journal.publisher) +
                 "-<n>; remove it once the files are as they should be");
  case JournalForm::other:
    return leave("it is not the journal of a publication of this version");
  case JournalForm::current:
    break;
  }
  if (device != st.st_dev || inode != st.st_ino)
    return leave("it is not the file its publisher wrote here (a copy, or one unpacked or moved from elsewhere)");
  if (const std::string fault = formFault(journal, entries); !fault.empty())
    return leave(fault);
  const JournalSettled settled =
      superseding                 ? setAsideSuperseded(entries, st.st_uid, *superseding)
      : chosen == Settling::not_yet ? settleRecorded(entries, settling, st.st_uid, fd.fd, journal.path())
                                  : settleChosen(entries, settling, chosen, st.st_uid, fd.fd, journal.path());
  syncFoldersOf(settled.changed);
  if (settled.outcome == JournalSettled::Outcome::refused && superseding) {
    if (!settled.said.empty())
      warnings.push_back(settled.said);
    return;
  }
  if (settled.outcome == JournalSettled::Outcome::refused) {
    // Every version stays, the new files not yet renamed too: nothing is swept.
    warnings.push_back(settled.said);
    for (const std::string &file : settled.differing)
      out.halfDone.emplace_back(file, settled.said);
    out.unsettled.push_back({journal.path(), settled.versions, settled.mayComplete, settled.mayUndo, settled.said});
    return;
  }
  removeMarks(entries, journal.path());
  if (::unlinkat(journal.folder, journal.name.c_str(), 0) != 0)
    warnings.push_back(leftAlone(journal, owner, "it is settled but cannot be removed: " +
                                                     std::string(std::strerror(errno))));
  ::fsync(journal.folder);
  // Its publisher (or a settlement) had done all but this: as a save that ended whole, unsaid.
  if (settled.outcome == JournalSettled::Outcome::finished)
    return;
  // The new files that the publisher never renamed.
  for (const PublicationEntry &e : entries)
    removeAbandonedTemporaries(e.destination);
  const std::string done = doneText(settled, entries, journal.publisher);
  // A publication set aside is said by the save that replaced it, once.
  if (!superseding)
    recordDone(entries.front().destination, done);
  out.done.push_back(done);
}

// The journal a mark `name` in the open folder points to ("" for none it may follow); a mark
// whose journal is gone (its settlement ended before it removed it) goes.
std::string journalOfMark(int folder, const std::string &name) {
  const Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return "";
  std::string path = readWhole(fd.fd);
  if (path.empty() || path.back() != '\n')
    return "";
  path.pop_back();
  if (!plainFile(path) || publisherOf(nameIn(path)) != publisherOf(name, markInfix))
    return "";
  struct stat journal {};
  if (::lstat(path.c_str(), &journal) != 0 && errno == ENOENT) {
    ::unlinkat(folder, name.c_str(), 0);
    return "";
  }
  return path;
}

// The journal whose temporary `entry` is (".<journal>.part<pid>-<n>"), or "".
std::string journalOfTemporary(const std::string &entry) {
  const std::size_t at = entry.rfind(".part");
  if (entry.size() < 2 || entry[0] != '.' || at == std::string::npos || at < 2)
    return "";
  const std::string journal = entry.substr(1, at - 1);
  return publisherOf(journal) > 0 ? journal : "";
}


// Settles the journals named `names` in the folder `folderName` (an absolute one, or any for
// the folder of the file given), once each.
void settleIn(const std::string &folderName, const std::vector<std::string> *only, Settlements &out,
              std::vector<std::string> &settled, std::vector<std::string> *marks) {
  FoundJournal journal{::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, absoluteFolder(folderName),
                       "", 0};
  const Descriptor folder(journal.folder);
  if (folder.fd < 0 || ::fstat(folder.fd, &journal.folderStat) != 0)
    return;
  std::vector<std::string> names, unnamed;
  const int listed = ::dup(folder.fd);
  if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
    while (const dirent *e = ::readdir(dir))
      if (publisherOf(e->d_name) > 0)
        names.push_back(e->d_name);
      else if (marks && publisherOf(e->d_name, markInfix) > 0) {
        if (std::string named = journalOfMark(folder.fd, e->d_name); !named.empty())
          marks->push_back(std::move(named));
      } else if (const std::string named = journalOfTemporary(e->d_name); !named.empty())
        unnamed.push_back(named);
    ::closedir(dir);
  } else if (listed >= 0)
    ::close(listed);
  for (const std::string &name : names) {
    journal.name = name;
    if ((only && std::find(only->begin(), only->end(), journal.path()) == only->end()) ||
        std::find(settled.begin(), settled.end(), journal.path()) != settled.end())
      continue;
    settled.push_back(journal.path());
    journal.publisher = publisherOf(name);
    settle(journal, out);
  }
  // The journals that publishers killed before they named them (nothing kept or renamed).
  if (!only)
    for (const std::string &name : unnamed)
      removeAbandonedTemporaries((journal.folderPath == "/" ? "" : journal.folderPath) + "/" + name);
}

// The file whose temporary `entry` is (".<name>.part<pid>-<n>"), or "".
std::string fileOfTemporary(const std::string &entry) {
  const std::size_t at = entry.rfind(".part");
  return entry.size() > 2 && entry[0] == '.' && at != std::string::npos && at > 1 ? entry.substr(1, at - 1) : "";
}

bool isNote(const std::string &name) {
  const std::size_t infix = std::char_traits<char>::length(settledInfix);
  return name.size() > infix + 1 && name[0] == '.' && name.compare(name.size() - infix, infix, settledInfix) == 0;
}

} // namespace

Settlements settlePublications(const std::string &file) noexcept {
  Settlements out;
  try {
    std::vector<std::string> settled, marks;
    settleIn(folderOf(file), nullptr, out, settled, &marks);
    // The journals of other folders that name files of this one, in their folders.
    for (const std::string &journal : marks) {
      const std::vector<std::string> only{journal};
      settleIn(folderOf(journal), &only, out, settled, nullptr);
    }
  } catch (...) {
  }
  return out;
}

namespace {

// Settles the journal `journal` (absolute) as settle() does with `chosen` and `superseding`.
Settlements settleJournal(const std::string &journal, Settling chosen, const Identities *superseding) noexcept {
  Settlements out;
  try {
    const std::string folderName = folderOf(journal);
    FoundJournal found{::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), {}, absoluteFolder(folderName),
                       nameIn(journal), publisherOf(nameIn(journal))};
    const Descriptor folder(found.folder);
    if (folder.fd < 0 || ::fstat(folder.fd, &found.folderStat) != 0 || found.publisher <= 0) {
      out.warnings.push_back("The journal " + journal + " cannot be settled: it is not that of a publication here.");
      return out;
    }
    settle(found, out, chosen, superseding);
  } catch (...) {
  }
  return out;
}

} // namespace

Settlements settleAsChosen(const std::string &journal, Chosen chosen) noexcept {
  return settleJournal(journal, chosen == Chosen::versionsOfThatSave ? Settling::completed : Settling::undone, nullptr);
}

Settlements setAsideSupersededPublication(const std::string &journal, const std::vector<std::string> &published) noexcept {
  try {
    Identities written;
    for (const std::string &file : published)
      if (struct stat st {}; ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        written.emplace_back(st.st_dev, st.st_ino);
    return settleJournal(journal, Settling::not_yet, &written);
  } catch (...) {
    return {};
  }
}

std::vector<std::string> settleAbandonedPublications(const std::string &file) noexcept {
  return settlePublications(file).warnings;
}

void removeAbandonedTemporariesIn(const std::string &file, const std::string &keep) noexcept {
  try {
    const std::string folder = folderOf(file);
    std::vector<std::string> files;
    const Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int listed = opened.fd >= 0 ? ::dup(opened.fd) : -1;
    if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent *e = ::readdir(dir)) {
        // A publication left as it was keeps its new files, which lie here as temporaries.
        if (publisherOf(e->d_name) > 0 || publisherOf(e->d_name, markInfix) > 0) {
          ::closedir(dir);
          return;
        }
        const std::string name = fileOfTemporary(e->d_name);
        const std::string named = (folder == "/" ? "" : folder) + "/" + name;
        if (!name.empty() && named != keep && std::find(files.begin(), files.end(), named) == files.end())
          files.push_back(named);
      }
      ::closedir(dir);
    } else if (listed >= 0)
      ::close(listed);
    for (const std::string &named : files)
      removeAbandonedTemporaries(named);
  } catch (...) {
  }
}

std::vector<std::string> takeSettlementNotes(const std::string &file) noexcept {
  std::vector<std::string> notes;
  try {
    const Descriptor folder(::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
      return notes;
    std::vector<std::string> names;
    const int listed = ::dup(folder.fd);
    if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      while (const dirent *e = ::readdir(dir))
        if (isNote(e->d_name))
          names.push_back(e->d_name);
      ::closedir(dir);
    } else if (listed >= 0)
      ::close(listed);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
      const Descriptor fd(::openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat st {};
      if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
          (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_size > (1 << 16))
        continue;
      const std::string text = readWhole(fd.fd);
      for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos)
          end = text.size();
        if (end > at)
          notes.push_back(text.substr(at, end - at));
      }
      ::unlinkat(folder.fd, name.c_str(), 0);
    }
  } catch (...) {
  }
  return notes;
}

} // namespace JorvakFileReplacement
