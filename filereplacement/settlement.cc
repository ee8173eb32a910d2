#include "filereplacement/settlement.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"
#include "filereplacement/file_system_support.h"
#include "filereplacement/names_beside.h"

namespace JorvakFileReplacement {

namespace {

std::string nameIn(const std::string &file) { return file.substr(file.rfind('/') + 1); }

// The visible names the settlement gives the versions it moves aside, never removed by it:
// what a save left beside its files, and a file written since that a choice replaces.
constexpr char beforeSaveSuffix[] = ".before-save-", writtenSinceSuffix[] = ".written-since-";

// The visible names "<name of destination><suffix><n>" beside it, n from 1 (the first free one
// is the one a file is moved to).
std::string visibleName(const std::string &destination, const char *suffix, int n) {
  return baseOf(destination) + suffix + std::to_string(n);
}

std::string absoluteBeside(const std::string &destination, const std::string &name) {
  const std::string folderName = folderOf(destination);
  return (folderName == "/" ? "" : folderName) + "/" + name;
}

// The first free visible name of that form beside the destination, in its open folder
// (absolute), or "" where none of 100 is free.
std::string freeVisibleName(int folder, const std::string &destination, const char *suffix) {
  for (int n = 1; n <= 100; ++n) {
    struct stat st {};
    const std::string name = visibleName(destination, suffix, n);
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return absoluteBeside(destination, name);
  }
  return "";
}

// What a name of a publication holds now.
enum class Holds {
  put,        // the file its publisher put there
  last,       // the last version, unchanged since it was recorded
  nothing,    // no file
  other,      // another file, or the last version changed in place
  unreadable  // cannot be told (`error`)
};

// The digest of the regular file `name` in the folder: 0, or the errno.
int digestAt(int folder, const std::string &name, FileIdentity &identity) {
  const Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return fd.fd < 0 ? errno : identityOf(fd.fd, identity);
}

// Whether the name is the last version by where it lies, its length and time of change.
bool mayBeLastVersion(const struct stat &st, const PublicationEntry &e) {
  return S_ISREG(st.st_mode) && e.inode != 0 && st.st_dev == e.device && st.st_ino == e.inode &&
         static_cast<unsigned long long>(st.st_size) == e.lastSize && modifiedAt(st) == e.lastModified;
}

// Whether the name may be a kept copy (where the file system has no hard links): a file of the
// publisher's user of the last version's length that is neither the last version nor the new
// file, whose copy was recorded whole; its bytes tell.
bool mayBeKeptCopy(const struct stat &st, const PublicationEntry &e, uid_t publisher) {
  return S_ISREG(st.st_mode) && st.st_uid == publisher && e.inode != 0 && e.copied &&
         static_cast<unsigned long long>(st.st_size) == e.lastSize && !(st.st_dev == e.device && st.st_ino == e.inode) &&
         !(st.st_dev == e.put.device && st.st_ino == e.put.inode);
}

Holds holdsAt(int folder, const std::string &name, const PublicationEntry &e, bool keptName, uid_t publisher,
              int &error) {
  struct stat st {};
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT)
      return Holds::nothing;
    error = errno;
    return Holds::unreadable;
  }
  // Where its time tells, the last version is known without reading it.
  const bool last = mayBeLastVersion(st, e);
  if (last && !e.lastDigested)
    return Holds::last;
  const bool copy = keptName && mayBeKeptCopy(st, e, publisher);
  const bool put = S_ISREG(st.st_mode) && st.st_dev == e.put.device && st.st_ino == e.put.inode &&
                   static_cast<unsigned long long>(st.st_size) == e.put.size;
  if (!last && !copy && !put)
    return Holds::other;
  FileIdentity now;
  if (const int err = digestAt(folder, name, now)) {
    error = err;
    return Holds::unreadable;
  }
  if (last)
    return now.digest == e.lastDigest ? Holds::last : Holds::other;
  if (copy)
    return now.digest == e.copyDigest ? Holds::last : Holds::other;
  return now == e.put ? Holds::put : Holds::other;
}

// A folder of a publication, open, and its names by inode number (listed once, when asked).
struct Folder {
  std::string path;
  std::shared_ptr<Descriptor> fd;
  int error = 0; // why it cannot be opened
  bool listed = false;
  std::multimap<unsigned long long, std::string> byInode;
};

// The name beside the destination under which the publisher's new file still lies (never
// renamed over it), or "".
std::string newFileBeside(Folder &folder, const PublicationEntry &e) {
  if (!folder.listed) {
    folder.listed = true;
    const int listed = ::dup(folder.fd->fd);
    if (DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr) {
      ::rewinddir(dir);
      while (const dirent *d = ::readdir(dir))
        folder.byInode.emplace(d->d_ino, d->d_name);
      ::closedir(dir);
    } else if (listed >= 0)
      ::close(listed);
  }
  // Its inode number alone may be another file's since: its length and bytes tell. A writer's
  // new file has a hidden name; a backup an editor made of it since (`name~`) does not.
  const auto [from, to] = folder.byInode.equal_range(e.put.inode);
  for (auto it = from; it != to; ++it) {
    if (it->second.empty() || it->second[0] != '.')
      continue;
    int err = 0;
    if (holdsAt(folder.fd->fd, it->second, e, false, 0, err) == Holds::put)
      return it->second;
  }
  return "";
}

// A name of a publication as a settlement finds it.
struct Seen {
  const PublicationEntry *entry;
  std::shared_ptr<Descriptor> folder;
  int folderError = 0;
  std::string name, kept; // in the folder; kept "" where none is recorded
  Holds at = Holds::nothing, keptHolds = Holds::nothing;
  int error = 0;
  struct stat atStat {}; // what the name held when looked at (at: put, last or other)
  std::string newFile; // not renamed: the name its new file still has beside it
  bool newFileThere() const { return !newFile.empty(); }
};

std::vector<Seen> look(const std::vector<PublicationEntry> &entries, uid_t publisher) {
  std::vector<Seen> seen;
  std::vector<Folder> folders;
  for (const PublicationEntry &e : entries) {
    Seen s;
    s.entry = &e;
    const std::string path = folderOf(e.destination);
    auto folder = std::find_if(folders.begin(), folders.end(), [&](const Folder &f) { return f.path == path; });
    if (folder == folders.end()) {
      folders.push_back({path, std::make_shared<Descriptor>(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), 0,
                         false, {}});
      if (folders.back().fd->fd < 0)
        folders.back().error = errno != 0 ? errno : ENOENT;
      folder = folders.end() - 1;
    }
    s.folder = folder->fd;
    s.folderError = folder->error;
    s.name = nameIn(e.destination);
    if (!e.kept.empty() && folderOf(e.kept) == path)
      s.kept = nameIn(e.kept);
    if (s.folder->fd < 0) {
      s.at = Holds::unreadable;
      seen.push_back(std::move(s));
      continue;
    }
    s.at = holdsAt(s.folder->fd, s.name, e, false, publisher, s.error);
    if (::fstatat(s.folder->fd, s.name.c_str(), &s.atStat, AT_SYMLINK_NOFOLLOW) != 0)
      s.atStat = {};
    if (!s.kept.empty())
      s.keptHolds = holdsAt(s.folder->fd, s.kept, e, true, publisher, s.error);
    if (s.at != Holds::put)
      s.newFile = newFileBeside(*folder, e);
    seen.push_back(std::move(s));
  }
  return seen;
}

// Why the name is not as the publisher left it, "" when it is: the publisher kept every last
// version before its first rename (`anyRenamed`: one holds its new file), each file holding
// its last version or its new one (a writer may try a rename and take it back, so not in
// order); a settlement that acted left what `settling` says.
std::string fault(const Seen &s, Settling settling, bool anyRenamed) {
  const PublicationEntry &e = *s.entry;
  if (s.folderError != 0)
    return "the folder of " + e.destination + " cannot be reached (" + std::strerror(s.folderError) + ")";
  if (s.at == Holds::unreadable || s.keptHolds == Holds::unreadable)
    return e.destination + " cannot be read (" + std::strerror(s.error) + ")";
  if (s.at == Holds::other)
    return e.destination + " holds another file than either of its versions (written since)";
  const bool hadLast = e.inode != 0;
  if (s.at == Holds::nothing && hadLast)
    return e.destination + " was removed since";
  if (s.keptHolds == Holds::other)
    return "the version from before of " + e.destination + ", kept as " + e.kept + ", was changed since";
  switch (settling) {
  case Settling::completed:
    if (s.at != Holds::put)
      return e.destination + " does not hold its new file any more";
    return "";
  case Settling::undone:
    if (s.at == Holds::put && hadLast && s.keptHolds != Holds::last)
      return "the version from before of " + e.destination + ", kept as " + e.kept + ", was removed since";
    return "";
  case Settling::not_yet:
    break;
  }
  if (s.keptHolds == Holds::put)
    return "the version from before of " + e.destination + ", kept as " + e.kept + ", was replaced since";
  if (s.at == Holds::put) {
    if (hadLast && s.keptHolds != Holds::last)
      return "the version from before of " + e.destination + ", kept as " + e.kept + ", was removed since";
    return "";
  }
  if (s.at == Holds::nothing && !s.newFileThere())
    return e.destination + ", which it made, was removed since";
  if (anyRenamed && hadLast && s.keptHolds != Holds::last)
    return "the version from before of " + e.destination + ", kept as " + e.kept + ", was removed since";
  return "";
}

// The faults of the set, one for each name that is not as it was left.
std::vector<std::string> faults(const std::vector<Seen> &seen, Settling settling) {
  std::vector<std::string> found;
  bool anyRenamed = false;
  for (const Seen &s : seen)
    anyRenamed = anyRenamed || s.at == Holds::put;
  for (const Seen &s : seen)
    if (const std::string f = fault(s, settling, anyRenamed); !f.empty())
      found.push_back(f);
  return found;
}

// Whether the publisher renamed none of its new files: each still lies beside its destination.
// Whatever the destinations hold then (the user's edits among them) is not the publisher's.
bool noneRenamed(const std::vector<Seen> &seen) {
  for (const Seen &s : seen)
    if (s.at == Holds::put || !s.newFileThere())
      return false;
  return true;
}

// Whether the kept name holds the file the destination holds (a kept link of a last version
// written in place since).
bool keptIsDestination(const Seen &s) {
  struct stat kept {}, now {};
  return ::fstatat(s.folder->fd, s.kept.c_str(), &kept, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstatat(s.folder->fd, s.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && kept.st_dev == now.st_dev &&
         kept.st_ino == now.st_ino;
}

bool allRenamed(const std::vector<Seen> &seen) {
  for (const Seen &s : seen)
    if (s.at != Holds::put)
      return false;
  return true;
}

// A name beside `destination` that is not taken, in its folder.
std::string asideName(const std::string &destination, const char *infix = ".undone") {
  std::string aside;
  takeNameBeside(destination, infix, [&](const std::string &candidate) {
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) == 0)
      return EEXIST;
    aside = nameIn(candidate);
    return 0;
  });
  return aside;
}

bool renameWithoutReplacing(int folder, const std::string &from, const std::string &to) {
  // Direct write: names of a publication only, never over a file.
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (!noRenameFlags(errno))
    return false;
  // A file system whose renames cannot refuse to replace (libfuse 2 ones: exFAT, a USB stick):
  // the name is looked at right before a plain rename; a file made there in that instant is the
  // one write it cannot tell.
  struct stat st {};
  if (::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return false;
  }
  return errno == ENOENT && ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

// Takes the publisher's file away from `name` to a name of its own beside it and checks what
// came: the publisher's file is returned under `aside`; another one (written in between) goes
// back, or stays under `aside` where the name was taken again meanwhile (`said`).
int takeAway(int folder, const Seen &s, std::string &aside, std::string &said) {
  aside = asideName(s.entry->destination);
  if (aside.empty())
    return EEXIST;
  if (!renameWithoutReplacing(folder, s.name, aside))
    return errno;
  int err = 0;
  if (holdsAt(folder, aside, *s.entry, false, 0, err) == Holds::put)
    return 0;
  if (!renameWithoutReplacing(folder, aside, s.name))
    said = s.entry->destination + " was written while it was settled; that file is kept as " +
           folderOf(s.entry->destination) + "/" + aside;
  else
    said = s.entry->destination + " was written while it was settled, and is left as it is";
  return EAGAIN;
}

// Puts the kept last version back over the publisher's file, checked at the change: the two
// names are exchanged and what came out must be the publisher's file, or it is exchanged back.
// Where names cannot be exchanged, the publisher's file is taken away first and the kept one
// takes the empty name without replacing any. 0, EAGAIN (written in between, `said`), or the
// errno of the call that failed.
int putBack(int folder, const Seen &s, std::string &said) {
  if (::renameat2(folder, s.kept.c_str(), folder, s.name.c_str(), RENAME_EXCHANGE) == 0) {
    int err = 0;
    if (holdsAt(folder, s.kept, *s.entry, false, 0, err) == Holds::put)
      return 0;
    if (::renameat2(folder, s.kept.c_str(), folder, s.name.c_str(), RENAME_EXCHANGE) == 0)
      said = s.entry->destination + " was written while it was settled, and is left as it is";
    else
      said = s.entry->destination + " was written while it was settled; that file is kept as " + s.entry->kept +
             " and its version from before is back in its place";
    return EAGAIN;
  }
  if (!noRenameFlags(errno))
    return errno;
  std::string aside;
  if (const int err = takeAway(folder, s, aside, said))
    return err;
  if (!renameWithoutReplacing(folder, s.kept, s.name)) {
    const int err = errno;
    said = s.entry->destination + " was written while it was settled; its new file is kept as " +
           folderOf(s.entry->destination) + "/" + aside;
    return err == EEXIST ? EAGAIN : err;
  }
  ::unlinkat(folder, aside.c_str(), 0);
  return 0;
}

std::string joined(const std::vector<std::string> &items, const char *between) {
  std::string text;
  for (const std::string &item : items)
    text += (text.empty() ? "" : between) + item;
  return text;
}

// What a refused settlement says: the files that differ, where every version lies, what to do.
std::string refusal(const std::vector<Seen> &seen, const std::vector<std::string> &found, const std::string &journal) {
  std::vector<std::string> kept, newFiles;
  for (const Seen &s : seen) {
    if (!s.kept.empty() && s.keptHolds != Holds::nothing)
      kept.push_back(s.entry->kept + " (of " + s.entry->destination + ")");
    if (s.newFileThere())
      newFiles.push_back(folderOf(s.entry->destination) + "/" + s.newFile + " (of " + s.entry->destination + ")");
  }
  std::string text = "A publication that ended part way (its journal " + journal +
                     ") is neither completed nor undone, as not every file it names is as it left it: " +
                     joined(found, "; ") + ". Nothing was changed";
  if (!kept.empty())
    text += "; the versions from before it are kept as " + joined(kept, ", ");
  if (!newFiles.empty())
    text += "; its new files not yet in place are " + joined(newFiles, ", ");
  return text + ". Give each file the version it should have, then remove the journal and the kept files; or put "
                "the files back as it left them, and the next run or opening settles it.";
}

// Each file's versions as the settlement found them, for a user who chooses one for all.
std::vector<FileVersions> versionsOf(const std::vector<Seen> &seen) {
  std::vector<FileVersions> versions;
  for (const Seen &s : seen) {
    const PublicationEntry &e = *s.entry;
    FileVersions v;
    v.file = e.destination;
    v.hadVersionBefore = e.inode != 0;
    if (s.folderError != 0 || s.at == Holds::unreadable) {
      v.holds = "cannot be reached";
      versions.push_back(std::move(v));
      continue;
    }
    v.holds = s.at == Holds::put       ? "the save's new version"
              : s.at == Holds::last    ? "its version from before the save"
              : s.at == Holds::nothing ? "nothing (no file)"
                                       : "another file (written since the save)";
    if (s.at == Holds::put)
      v.newVersion = e.destination;
    else if (s.newFileThere())
      v.newVersion = folderOf(e.destination) + "/" + s.newFile;
    if (s.at == Holds::last)
      v.versionBefore = e.destination;
    else if (!s.kept.empty() && s.keptHolds == Holds::last)
      v.versionBefore = e.kept;
    if (s.at == Holds::other)
      v.movedTo = freeVisibleName(s.folder->fd, e.destination, writtenSinceSuffix);
    versions.push_back(std::move(v));
  }
  return versions;
}

// Whether every file's chosen version lies somewhere: its new file (completed), or its version
// from before, or none for a file the save made (undone).
bool everyVersionLies(const std::vector<FileVersions> &versions, Settling chosen) {
  for (const FileVersions &v : versions)
    if (v.holds == "cannot be reached" ||
        (chosen == Settling::completed ? v.newVersion.empty() : v.hadVersionBefore && v.versionBefore.empty()))
      return false;
  return true;
}

// Appends the decision to the journal, on disk before the first change.
int recordDecision(int journalFd, Settling decision) { return appendToJournal(journalFd, settlingLine(decision)); }

// Where nothing stands in the way (`found` empty) and no decision is recorded yet (`settling`),
// records `decision` (or adds why it cannot be). Returns the decision recorded now.
Settling recordFirst(int journalFd, Settling settling, Settling decision, std::vector<std::string> &found) {
  if (!found.empty() || settling != Settling::not_yet)
    return settling;
  if (const int err = recordDecision(journalFd, decision)) {
    found.push_back("its journal cannot be written (" + std::string(std::strerror(err)) + ")");
    return settling;
  }
  return decision;
}

// The folders of the set, each once, as the settlement must change them: "" when every one
// may be written, or why one may not.
std::string unwritableFolder(const std::vector<Seen> &seen) {
  for (const Seen &s : seen)
    if (::faccessat(s.folder->fd, ".", W_OK, AT_EACCESS) != 0)
      return "the folder of " + s.entry->destination + " cannot be changed (" + std::strerror(errno) + ")";
  return "";
}

// Moves `name` (in the open folder of `destination`) to the first free visible name
// "<name of destination><suffix><n>" beside it, never over a file: 0 (`movedTo` its absolute
// name), or the errno.
int moveToVisibleName(int folder, const std::string &name, const std::string &destination, std::string &movedTo,
                      const char *suffix = beforeSaveSuffix) {
  for (int n = 1; n <= 100; ++n) {
    const std::string to = visibleName(destination, suffix, n);
    if (renameWithoutReplacing(folder, name, to)) {
      movedTo = absoluteBeside(destination, to);
      return 0;
    }
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

// Why the user's choice `chosen` cannot be settled as the publication is found (`settling`:
// what a settlement recorded), one reason each; none where settleChosen can do it. The look
// offers exactly those choices.
std::vector<std::string> whyNotAsChosen(const std::vector<Seen> &seen, Settling settling, Settling chosen) {
  std::vector<std::string> found;
  if (!everyVersionLies(versionsOf(seen), chosen))
    found.push_back(std::string("not every file has its ") +
                    (chosen == Settling::completed ? "new version" : "version from before") + " any more");
  if (settling != Settling::not_yet && settling != chosen)
    found.push_back(std::string("a settlement began to ") + (settling == Settling::completed ? "complete" : "undo") +
                    " it already");
  if (found.empty())
    if (std::string folder = unwritableFolder(seen); !folder.empty())
      found.push_back(std::move(folder));
  return found;
}

// A refused settlement: the files that differ, each file's versions and the choices its user has.
void refused(JournalSettled &settled, const std::vector<Seen> &seen, Settling settling, std::string said) {
  settled.differing.clear();
  for (const Seen &s : seen)
    settled.differing.push_back(s.entry->destination);
  settled.versions = versionsOf(seen);
  settled.mayComplete = whyNotAsChosen(seen, settling, Settling::completed).empty();
  settled.mayUndo = whyNotAsChosen(seen, settling, Settling::undone).empty();
  settled.said = std::move(said);
  settled.outcome = JournalSettled::Outcome::refused;
}

// Whether every file holds a file written since the save: nothing of the save is in place,
// whatever it recorded, and the files are of one version, the one written since. A file the
// save was to make that is missing keeps the question open (the save's version may be the one
// wanted there).
bool everyFileWrittenSince(const std::vector<Seen> &seen) {
  for (const Seen &s : seen)
    if (s.folderError != 0 || s.at != Holds::other)
      return false;
  return true;
}

// Whether the publication recorded its decision and carried it out but for the removal of its
// journal: no kept version and no new file lies beside any of its files, whatever they hold.
bool doneButItsJournal(const std::vector<Seen> &seen, Settling settling) {
  if (settling == Settling::not_yet)
    return false;
  for (const Seen &s : seen)
    if (s.folderError != 0 || s.at == Holds::unreadable || s.keptHolds != Holds::nothing || s.newFileThere())
      return false;
  return true;
}

// Moves each version the publication left beside its files (a kept last version, a new file
// never put in place) to the first free visible name "<name>.before-save-<n>" beside its file,
// one sentence each in `keptAside`; a kept name of the very file that lies there now (a last
// version written in place) goes. Outcome setAside, or refused with `said` (nothing more moved).
JournalSettled setAsideVersions(const std::vector<Seen> &seen) {
  JournalSettled settled;
  for (const Seen &s : seen) {
    const std::string &file = s.entry->destination;
    struct stat st {};
    const bool keptThere = !s.kept.empty() && ::fstatat(s.folder->fd, s.kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const bool keptIsFile = keptThere && keptIsDestination(s);
    if (keptIsFile) {
      ::unlinkat(s.folder->fd, s.kept.c_str(), 0);
      settled.changed.push_back(file);
    }
    const std::pair<std::string, std::string> versions[] = {
      {keptThere && !keptIsFile ? s.kept : "", "the version of " + file + " from before it is kept as "},
      {s.newFile, "its version of " + file + ", never put in place, is kept as "}};
    for (const auto &[name, what] : versions) {
      if (name.empty())
        continue;
      std::string movedTo;
      if (const int err = moveToVisibleName(s.folder->fd, name, file, movedTo)) {
        settled.said = "The versions that the save ended part way left beside " + file +
                       " cannot be kept under names of their own (" + std::strerror(err) + "): its journal stays.";
        return settled;
      }
      settled.changed.push_back(file);
      settled.keptAside.push_back(what + movedTo);
    }
  }
  settled.outcome = JournalSettled::Outcome::setAside;
  return settled;
}

} // namespace

JournalSettled settleRecorded(const std::vector<PublicationEntry> &entries, Settling settling, uid_t publisher,
                              int journalFd, const std::string &journal) {
  JournalSettled settled;
  const std::vector<Seen> seen = look(entries, publisher);
  if (settling == Settling::not_yet && noneRenamed(seen)) {
    // Undone without a change to any destination: what the publisher kept goes, but the
    // version from before of a file the user replaced since.
    settled.leftAsTheyAre = faults(seen, Settling::not_yet);
    for (const Seen &s : seen) {
      if (s.kept.empty() || s.keptHolds == Holds::nothing)
        continue;
      if (s.at == Holds::last || keptIsDestination(s))
        ::unlinkat(s.folder->fd, s.kept.c_str(), 0);
      else
        settled.leftAsTheyAre.push_back("the version from before of " + s.entry->destination + " is kept as " +
                                        s.entry->kept + " (move it back over the file or remove it)");
    }
    settled.outcome = JournalSettled::Outcome::undone;
    return settled;
  }
  if (doneButItsJournal(seen, settling)) {
    settled.outcome = JournalSettled::Outcome::finished;
    return settled;
  }
  if (everyFileWrittenSince(seen) && unwritableFolder(seen).empty()) {
    JournalSettled aside = setAsideVersions(seen);
    if (aside.outcome == JournalSettled::Outcome::setAside) {
      aside.writtenSince = true;
      return aside;
    }
    refused(aside, seen, settling, aside.said);
    return aside;
  }
  std::vector<std::string> found = faults(seen, settling);
  if (found.empty())
    if (std::string folder = unwritableFolder(seen); !folder.empty())
      found.push_back(std::move(folder));
  const Settling decision =
      settling != Settling::not_yet ? settling : allRenamed(seen) ? Settling::completed : Settling::undone;
  // A change refused after the decision was recorded leaves the choices of that decision.
  const Settling decided = recordFirst(journalFd, settling, decision, found);
  const auto refuse = [&] {
    refused(settled, seen, decided, refusal(seen, found, journal));
    return settled;
  };
  if (!found.empty())
    return refuse();
  // First every name that is exchanged or taken away, each checked as it changes; then the
  // kept and taken files go. A settlement ended in between is finished by the next one.
  std::vector<std::pair<int, std::string>> toRemove;
  for (const Seen &s : seen) {
    const int folder = s.folder->fd;
    if (decision == Settling::undone && s.at == Holds::put) {
      std::string said, aside;
      const int err = s.entry->inode != 0 ? putBack(folder, s, said) : takeAway(folder, s, aside, said);
      if (err != 0) {
        found.push_back(!said.empty() ? said
                                      : s.entry->destination + " cannot be changed (" + std::strerror(err) + ")");
        return refuse();
      }
      settled.changed.push_back(s.entry->destination);
      if (!aside.empty())
        toRemove.emplace_back(folder, aside);
    }
    if (!s.kept.empty() && s.keptHolds != Holds::nothing)
      toRemove.emplace_back(folder, s.kept);
  }
  for (const auto &[folder, name] : toRemove)
    if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
      found.push_back("the kept file " + name + " cannot be removed (" + std::strerror(errno) + ")");
      return refuse();
    }
  settled.outcome =
      decision == Settling::completed ? JournalSettled::Outcome::completed : JournalSettled::Outcome::undone;
  return settled;
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && modifiedAt(a) == modifiedAt(b);
}

// Gives `s.name` the file named `from` in the folder, checked at the change: what comes out
// must be what the name held when it was looked at (else it is put back: EAGAIN, `said`). What
// came out lies under `out` then. 0, EAGAIN or the errno of the call that failed.
int replaceChecked(int folder, const std::string &from, const Seen &s, std::string &out, std::string &said) {
  const auto written = [&] { said = s.entry->destination + " was written while it was settled, and is left as it is"; };
  struct stat st {};
  if (::renameat2(folder, from.c_str(), folder, s.name.c_str(), RENAME_EXCHANGE) == 0) {
    out = from;
    if (::fstatat(folder, out.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, s.atStat))
      return 0;
    ::renameat2(folder, from.c_str(), folder, s.name.c_str(), RENAME_EXCHANGE);
    written();
    return EAGAIN;
  }
  if (!noRenameFlags(errno))
    return errno;
  // Without name exchange: taken away to a name of its own, checked, then the name is given.
  out = asideName(s.entry->destination);
  if (out.empty())
    return EEXIST;
  if (!renameWithoutReplacing(folder, s.name, out))
    return errno;
  if (::fstatat(folder, out.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(st, s.atStat)) {
    renameWithoutReplacing(folder, out, s.name);
    written();
    return EAGAIN;
  }
  if (!renameWithoutReplacing(folder, from, s.name)) {
    const int err = errno;
    renameWithoutReplacing(folder, out, s.name);
    return err;
  }
  return 0;
}

// Gives one file the chosen version (`to`: the name in the folder where it lies, "" for no
// file). What the file held goes where it is of the version not chosen; a file written since is
// moved to the first free visible name "<name>.written-since-<n>" beside it (which the look
// named to the user beforehand), said in `keptAside`. 0, or EAGAIN (`said`) or an errno.
int giveVersion(const Seen &s, const std::string &to, std::vector<std::pair<int, std::string>> &toRemove,
                std::vector<std::string> &keptAside, std::string &said) {
  const int folder = s.folder->fd;
  if (to == s.name || (to.empty() && s.at == Holds::nothing))
    return 0;
  if (s.at == Holds::nothing)
    return renameWithoutReplacing(folder, to, s.name) ? 0 : errno == EEXIST ? EAGAIN : errno;
  std::string out;
  if (to.empty() && s.at == Holds::put)
    return takeAway(folder, s, out, said) == 0 ? (toRemove.emplace_back(folder, out), 0) : EAGAIN;
  std::string movedTo;
  if (to.empty()) {
    // A file written where the save was to make one: moved to its own name, checked.
    if (const int err = moveToVisibleName(folder, s.name, s.entry->destination, movedTo, writtenSinceSuffix))
      return err;
    struct stat st {};
    if (::fstatat(folder, nameIn(movedTo).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(st, s.atStat)) {
      renameWithoutReplacing(folder, nameIn(movedTo), s.name);
      said = s.entry->destination + " was written while it was settled, and is left as it is";
      return EAGAIN;
    }
  } else if (const int err = replaceChecked(folder, to, s, out, said))
    return err;
  if (s.at != Holds::other) {
    toRemove.emplace_back(folder, out);
    return 0;
  }
  // What came out lies under the name the chosen version had (a temporary's, which a sweep
  // takes): it gets a visible one of its own.
  if (movedTo.empty() && moveToVisibleName(folder, out, s.entry->destination, movedTo, writtenSinceSuffix) != 0)
    movedTo = absoluteBeside(s.entry->destination, out);
  keptAside.push_back(s.entry->destination + ", written since the save, is kept as " + movedTo);
  return 0;
}

} // namespace

JournalSettled settleChosen(const std::vector<PublicationEntry> &entries, Settling settling, Settling chosen,
                            uid_t publisher, int journalFd, const std::string &journal) {
  JournalSettled settled;
  const std::vector<Seen> seen = look(entries, publisher);
  std::vector<std::string> found = whyNotAsChosen(seen, settling, chosen);
  // A change refused after the decision was recorded leaves the choices of that decision.
  const Settling decided = recordFirst(journalFd, settling, chosen, found);
  const auto refuse = [&] {
    refused(settled, seen, decided,
            "The publication that ended part way (its journal " + journal + ") cannot be " +
                (chosen == Settling::completed ? "completed" : "undone") + " as chosen: " + joined(found, "; ") +
                ". The files are left as they are.");
    return settled;
  };
  if (!found.empty())
    return refuse();
  std::vector<std::pair<int, std::string>> toRemove;
  for (const Seen &s : seen) {
    std::string to;
    if (chosen == Settling::completed)
      to = s.at == Holds::put ? s.name : s.newFile;
    else if (s.entry->inode != 0)
      to = s.at == Holds::last ? s.name : s.kept;
    std::string said;
    if (const int err = giveVersion(s, to, toRemove, settled.keptAside, said)) {
      found.push_back(!said.empty() ? said : s.entry->destination + " cannot be changed (" + std::strerror(err) + ")");
      return refuse();
    }
    if (to != s.name || s.at != Holds::last)
      settled.changed.push_back(s.entry->destination);
    // What the publisher kept and the choice did not put in place goes: a completion's kept
    // last version, and the second name of a last version that stays where it is.
    if (!s.kept.empty() && s.keptHolds == Holds::last && to != s.kept)
      toRemove.emplace_back(s.folder->fd, s.kept);
  }
  for (const auto &[folder, name] : toRemove)
    ::unlinkat(folder, name.c_str(), 0);
  settled.outcome =
      chosen == Settling::completed ? JournalSettled::Outcome::completed : JournalSettled::Outcome::undone;
  settled.asChosen = true;
  return settled;
}

JournalSettled setAsideSuperseded(const std::vector<PublicationEntry> &entries, uid_t publisher,
                                  const std::vector<std::pair<unsigned long long, unsigned long long>> &published) {
  const JournalSettled settled;
  const std::vector<Seen> seen = look(entries, publisher);
  // Only a file that the later publication wrote, and that holds none of this one's versions,
  // tells that its user has decided for it: a file left out keeps the question open.
  for (const Seen &s : seen) {
    const std::pair<unsigned long long, unsigned long long> now{s.atStat.st_dev, s.atStat.st_ino};
    if (s.folderError != 0 || s.at != Holds::other ||
        std::find(published.begin(), published.end(), now) == published.end())
      return settled;
  }
  if (const std::string folder = unwritableFolder(seen); !folder.empty())
    return settled;
  return setAsideVersions(seen);
}

std::vector<std::string> mixedFiles(const std::vector<PublicationEntry> &entries, uid_t publisher) {
  const std::vector<Seen> seen = look(entries, publisher);
  bool allLast = true, allPut = true;
  for (const Seen &s : seen) {
    allLast = allLast && (s.entry->inode != 0 ? s.at == Holds::last : s.at == Holds::nothing);
    allPut = allPut && s.at == Holds::put;
  }
  std::vector<std::string> mixed;
  if (!allLast && !allPut)
    for (const PublicationEntry &e : entries)
      mixed.push_back(e.destination);
  return mixed;
}

std::vector<std::string> endOwnPublication(const std::vector<PublicationEntry> &entries, bool complete,
                                           uid_t publisher, int journalFd) {
  std::vector<std::string> changed;
  recordDecision(journalFd, complete ? Settling::completed : Settling::undone);
  for (const Seen &s : look(entries, publisher)) {
    const int folder = s.folder->fd;
    if (folder < 0)
      continue;
    std::string said, aside;
    if (!complete && s.at == Holds::put) {
      if (s.entry->inode == 0) {
        if (takeAway(folder, s, aside, said) == 0) {
          ::unlinkat(folder, aside.c_str(), 0);
          changed.push_back(s.entry->destination);
        }
        continue;
      }
      if (s.kept.empty() || s.keptHolds != Holds::last || putBack(folder, s, said) != 0)
        continue;
      changed.push_back(s.entry->destination);
    } else if (!complete && s.at == Holds::nothing && s.entry->inode != 0 && s.keptHolds == Holds::last) {
      if (renameWithoutReplacing(folder, s.kept, s.name))
        changed.push_back(s.entry->destination);
      continue;
    } else if (!s.kept.empty() && s.at == Holds::other) {
      continue; // the last version stays beside a file made since
    }
    if (!s.kept.empty())
      ::unlinkat(folder, s.kept.c_str(), 0);
  }
  return changed;
}

} // namespace JorvakFileReplacement
