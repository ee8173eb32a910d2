#include "filereplacement/joint_publication.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"
#include "filereplacement/journal_form.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/replacement_temporary.h"
#include "filereplacement/settlement.h"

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

// A copy of `file` under `kept`, on disk, and the digest of the bytes copied: for a file
// system without hard links.
int copyAside(const std::string &file, const std::string &kept, unsigned long long &digest) {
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
  digest = digestStart;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    digest = digestMore(digest, buffer, static_cast<std::size_t>(n));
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

// `copied`: set when the file system made a copy necessary, with the digest of the copy's
// bytes in `digest`.
int keepAside(const std::string &file, const std::string &kept, bool &copied, unsigned long long &digest) {
  if (::link(file.c_str(), kept.c_str()) == 0)
    return 0;
  const int err = errno;
  // A hard link into the same folder fails across mounts only: the file is a mount of its own.
  if (err == EXDEV)
    return EBUSY;
  if (!noHardLinks(err))
    return err;
  copied = true;
  return copyAside(file, kept, digest);
}

// Records the digest of the last version where its time of change cannot tell a later write
// in place: changed no earlier than its new file was written (publication_entry.h).
int digestWhereTimeCannotTell(const std::string &destination, const std::string &newFile, PublicationEntry &e) {
  struct stat written {};
  if (::stat(newFile.c_str(), &written) != 0)
    return errno;
  if (e.lastModified < modifiedAt(written))
    return 0;
  const Descriptor fd(::open(destination.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  FileIdentity last;
  // A file no one may read is kept as it is, told by its time alone.
  if (fd.fd < 0)
    return errno == EACCES ? 0 : errno;
  if (const int err = identityOf(fd.fd, last))
    return err;
  e.lastDigested = true;
  e.lastDigest = last.digest;
  return 0;
}

// The identity of a publisher's new file, read through a descriptor of its own.
int identityOfNewFile(const std::string &file, FileIdentity &identity) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return errno;
  const int err = identityOf(fd, identity);
  ::close(fd);
  return err;
}

// Where neither a rename can refuse to replace nor a second link be made: the name is taken
// first by an empty file of this process's own, locked as the journal is, and the whole
// journal is renamed over it. A publisher killed in between leaves an empty journal, which a
// settlement removes as one whose publisher kept and renamed nothing.
int nameOverPlaceholder(const std::string &from, const std::string &to) {
  // Direct write: the name of a journal of the suite's own, taken before the journal has it.
  const Descriptor placeholder(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (placeholder.fd < 0)
    return errno;
  // Without locks on that file system no settlement can tell a living publisher: it leaves
  // every journal there alone, an empty one too.
  lockJournal(placeholder.fd);
  // Direct write: the journal over the empty file this publication made.
  if (::rename(from.c_str(), to.c_str()) == 0)
    return 0;
  const int err = errno;
  ::unlink(to.c_str());
  return err;
}

// Gives the temporary `from` the name `to`, never over a file of that name: 0 or the errno
// (EEXIST: the name is taken). `withoutLinks`: set on a file system without hard links.
int nameWithoutReplacing(const std::string &from, const std::string &to, bool &withoutLinks) {
  // Direct write: a journal of the suite's own gets its name.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (!noRenameFlags(errno))
    return errno;
  // A file system that cannot refuse to replace: a second link, then the first one goes.
  if (::link(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    if (!noHardLinks(err))
      return err;
    withoutLinks = true;
    return nameOverPlaceholder(from, to);
  }
  ::unlink(from.c_str());
  return 0;
}

// The sentence for the folders of `files` whose file system has no hard links, each said
// once in this process; "" when all were said before.
std::string noticeOfCopies(const std::vector<std::string> &files) {
  static std::mutex guard;
  static std::set<std::string> said;
  std::string folders;
  const std::lock_guard<std::mutex> lock(guard);
  for (const std::string &file : files)
    if (said.insert(folderOf(file)).second)
      folders += (folders.empty() ? "" : ", ") + folderOf(file);
  if (folders.empty())
    return "";
  return "No hard links can be made in " + folders +
         " (its file system has none): each file replaced there is first copied beside itself, which takes longer "
         "for large files, so that a save or a run that ends part way is still completed or undone whole.";
}

} // namespace

JointPublication::~JointPublication() { close(true); }

int JointPublication::record(const std::vector<PublicationEntry> &recorded, std::string &refused) {
  const std::string &first = recorded.front().destination;
  for (int attempt = 0;; ++attempt) {
    int err = freeNameBeside(first, journalInfix, journal);
    // Made whole, on disk and locked under a temporary name: under its own name it is never
    // without its lock while its publisher lives.
    if (err == 0)
      err = journalFile.create(journal, 0644);
    struct stat st {};
    if (err == 0 && ::fstat(journalFile.descriptor(), &st) != 0)
      err = errno;
    if (err == 0) {
      const std::string text = journalText(st.st_dev, st.st_ino, recorded);
      err = journalFile.write(text.data(), text.size());
    }
    if (err == 0)
      err = journalFile.sync();
    if (err == 0)
      err = nameWithoutReplacing(journalFile.path(), journal, withoutLinks);
    if (err == 0) {
      journalFile.renamed();
      return 0;
    }
    if (journalFile.isOpen())
      journalFile.removeName();
    if (err != EEXIST || attempt == 10) {
      refused = journal.empty() ? first : journal;
      journal.clear();
      return err;
    }
  }
}

int JointPublication::begin(const std::vector<Replacement> &files, std::string &refused) noexcept {
  close(true);
  withoutLinks = false;
  notice.clear();
  try {
    std::vector<PublicationEntry> recorded;
    for (const Replacement &file : files) {
      const std::string &destination = file.destination;
      bool exists = false;
      PublicationEntry e;
      e.destination = destination;
      int err = replaceable(destination, exists);
      if (err == 0)
        err = identityOfNewFile(file.newFile, e.put);
      struct stat st {};
      if (err == 0 && exists && ::lstat(destination.c_str(), &st) == 0) {
        err = freeNameBeside(destination, keptInfix, e.kept);
        e.device = st.st_dev;
        e.inode = st.st_ino;
        e.lastSize = static_cast<unsigned long long>(st.st_size);
        e.lastModified = modifiedAt(st);
        if (err == 0)
          err = digestWhereTimeCannotTell(destination, file.newFile, e);
      }
      if (err != 0) {
        refused = destination;
        return err;
      }
      recorded.push_back(e);
    }
    if (recorded.empty())
      return 0;
    // The journal first, then what it names: a publisher killed in between leaves names that
    // the settlement finds missing, never kept files that no journal names.
    if (const int err = record(recorded, refused))
      return err;
    entries = recorded;
    for (PublicationEntry &e : entries)
      e.kept.clear();
    int err = writeMarks(recorded, journal);
    if (err != 0)
      refused = journal;
    std::vector<std::string> folders{journal};
    for (std::size_t i = 0; err == 0 && i < recorded.size(); ++i) {
      if (recorded[i].kept.empty())
        continue;
      bool copied = false;
      unsigned long long digest = 0;
      if ((err = keepAside(recorded[i].destination, recorded[i].kept, copied, digest)) != 0) {
        refused = recorded[i].destination;
        break;
      }
      entries[i].kept = recorded[i].kept;
      folders.push_back(recorded[i].kept);
      if (!copied)
        continue;
      withoutLinks = true;
      // The copy is told from one changed since by its bytes: recorded before the first rename.
      if ((err = appendToJournal(journalFile.descriptor(), copiedLine(i, digest))) != 0) {
        refused = journal;
        break;
      }
      entries[i].copied = true;
      entries[i].copyDigest = digest;
    }
    if (err != 0) {
      close(true);
      return err;
    }
    syncFoldersOf(folders);
    if (withoutLinks)
      notice = noticeOfCopies(folders);
    return 0;
  } catch (...) {
    refused = files.empty() ? std::string() : files.front().destination;
    close(true);
    return ENOMEM;
  }
}

void JointPublication::finish() noexcept { close(false); }

void JointPublication::undo() noexcept { close(true); }

void JointPublication::close(bool putBack) noexcept {
  if (!journalFile.isOpen())
    return;
  if (!journalFile.path().empty()) {
    // Never named: nothing was kept or renamed.
    journalFile.removeName();
  } else {
    try {
      struct stat journalStat {};
      const uid_t publisher =
          ::fstat(journalFile.descriptor(), &journalStat) == 0 ? journalStat.st_uid : ::geteuid();
      syncFoldersOf(endOwnPublication(entries, !putBack, publisher, journalFile.descriptor()));
      removeMarks(entries, journal);
    } catch (...) {
    }
    ::unlink(journal.c_str());
    journalFile.close();
  }
  entries.clear();
  journal.clear();
}

} // namespace JorvakFileReplacement
