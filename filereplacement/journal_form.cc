#include "filereplacement/journal_form.h"

#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/whole_file_lock.h"

namespace JorvakFileReplacement {

namespace {

const char journalHead[] = "jorvak joint publication 2\n";
const char earlierHead[] = "jorvak joint publication 1\n";

std::string field(const std::string &text) { return std::to_string(text.size()) + ":" + text; }

// Reads the decimal number at `at`, followed by `end`.
bool readNumber(const std::string &text, std::size_t &at, char end, unsigned long long &out) {
  unsigned long long value = 0;
  std::size_t i = at;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (__builtin_mul_overflow(value, 10ULL, &value) ||
        __builtin_add_overflow(value, static_cast<unsigned long long>(text[i] - '0'), &value))
      return false;
  if (i == at || i >= text.size() || text[i] != end)
    return false;
  out = value;
  at = i + 1;
  return true;
}

// Reads "<length>:<bytes>" at `at`.
bool readField(const std::string &text, std::size_t &at, std::string &out) {
  unsigned long long length = 0;
  const std::size_t start = at;
  if (!readNumber(text, at, ':', length) || at - start > 6 || length > text.size() - at)
    return false;
  out = text.substr(at, length);
  at += length;
  return true;
}

std::string nameIn(const std::string &file) { return file.substr(file.rfind('/') + 1); }

// What a destination holds now.
enum class Holds {
  put,     // the file its publisher put there
  last,    // its last version (changed in place or not): not replaced
  nothing, // no file
  later    // another file, made there since
};

Holds holds(int folder, const std::string &name, const PublicationEntry &e, struct stat &st) {
  if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Holds::nothing;
  if (e.inode != 0 && st.st_dev == e.device && st.st_ino == e.inode)
    return Holds::last;
  if (!S_ISREG(st.st_mode) || st.st_dev != e.put.device || st.st_ino != e.put.inode ||
      static_cast<unsigned long long>(st.st_size) != e.put.size)
    return Holds::later;
  const Descriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  FileIdentity now;
  return fd.fd >= 0 && identityOf(fd.fd, now) == 0 && now == e.put ? Holds::put : Holds::later;
}

// Whether the file under the entry's kept name is the last version its publisher kept: a copy
// or a last version of the publisher's own user, or a hard link to the last version (its
// inode). Another file there (one planted at a name the publisher had not taken yet) is not
// moved. The inode alone tells only while the destination is there: a kept link holds the
// last version's inode, but once no name holds it the number may be given to a new file.
bool keptByPublisher(int folder, const std::string &kept, const PublicationEntry &e, uid_t publisher,
                     bool destinationPresent) {
  struct stat st {};
  return ::fstatat(folder, kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         (st.st_uid == publisher || (destinationPresent && st.st_dev == e.device && st.st_ino == e.inode));
}

std::string leftAsItIs(const PublicationEntry &e, bool keptThere, const std::string &journal) {
  std::string text = e.destination + " holds another file than the one a publication that ended part way put there "
                                     "(its journal " +
                     journal + "): it was made since, and is left as it is";
  if (keptThere)
    text += "; the version from before that publication is kept as " + e.kept +
            " (move it back over the file or remove it)";
  return text + ".";
}

std::string goneSince(const PublicationEntry &e, const std::string &journal) {
  return e.destination + " was removed since a publication that ended part way kept its last version (its journal " +
         journal + "), and is left so; that version is kept as " + e.kept + " (move it back or remove it).";
}

} // namespace

std::string journalText(unsigned long long device, unsigned long long inode,
                        const std::vector<PublicationEntry> &entries) {
  std::string text =
      journalHead + std::to_string(device) + " " + std::to_string(inode) + "\n" + std::to_string(entries.size()) + "\n";
  for (const PublicationEntry &e : entries)
    text += std::to_string(e.device) + " " + std::to_string(e.inode) + " " + std::to_string(e.put.device) + " " +
            std::to_string(e.put.inode) + " " + std::to_string(e.put.size) + " " + std::to_string(e.put.digest) + " " +
            field(e.destination) + field(e.kept) + "\n";
  return text;
}

JournalForm parseJournal(const std::string &text, unsigned long long &device, unsigned long long &inode,
                         std::vector<PublicationEntry> &entries) {
  const std::size_t head = sizeof(journalHead) - 1;
  if (text.compare(0, head, journalHead) != 0)
    return text.compare(0, sizeof(earlierHead) - 1, earlierHead) == 0 ? JournalForm::earlier : JournalForm::other;
  std::size_t at = head;
  unsigned long long count = 0;
  if (!readNumber(text, at, ' ', device) || !readNumber(text, at, '\n', inode) || !readNumber(text, at, '\n', count))
    return JournalForm::other;
  for (unsigned long long i = 0; i < count; ++i) {
    PublicationEntry e;
    if (!readNumber(text, at, ' ', e.device) || !readNumber(text, at, ' ', e.inode) ||
        !readNumber(text, at, ' ', e.put.device) || !readNumber(text, at, ' ', e.put.inode) ||
        !readNumber(text, at, ' ', e.put.size) || !readNumber(text, at, ' ', e.put.digest) ||
        !readField(text, at, e.destination) || !readField(text, at, e.kept) || at >= text.size() ||
        text[at] != '\n' || e.destination.empty() || e.destination[0] != '/')
      return JournalForm::other;
    ++at;
    entries.push_back(e);
  }
  return at == text.size() ? JournalForm::current : JournalForm::other;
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

pid_t publisherOf(const std::string &entry) {
  const std::size_t at = entry.rfind(journalInfix);
  if (entry.empty() || entry[0] != '.' || at == std::string::npos)
    return 0;
  return pidIn(entry, entry.substr(0, at + sizeof(journalInfix) - 1), false);
}

int identityOf(int fd, FileIdentity &identity) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return errno;
  if (!S_ISREG(st.st_mode))
    return EINVAL;
  unsigned long long digest = 14695981039346656037ULL;
  unsigned long long size = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      break;
    for (ssize_t i = 0; i < n; ++i)
      digest = (digest ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ULL;
    size += static_cast<unsigned long long>(n);
  }
  identity = {st.st_dev, st.st_ino, size, digest};
  return 0;
}

int lockJournal(int fd) { return lockWholeFile(fd, F_WRLCK); }

Settled settleEntries(const std::vector<PublicationEntry> &entries, bool mayComplete, uid_t publisher,
                      const std::string &journal) {
  struct Seen {
    std::unique_ptr<Descriptor> folder;
    std::string name, kept; // in the folder; kept empty: nothing kept that may be moved
    Holds now;
    bool present, gone;
  };
  std::vector<Seen> seen;
  bool complete = mayComplete;
  for (const PublicationEntry &e : entries) {
    Seen s{std::make_unique<Descriptor>(::open(folderOf(e.destination).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
           nameIn(e.destination), "", Holds::nothing, false, false};
    struct stat st {};
    s.now = s.folder->fd < 0 ? Holds::later : holds(s.folder->fd, s.name, e, st);
    s.present = s.now != Holds::nothing;
    if (!e.kept.empty() && folderOf(e.kept) == folderOf(e.destination) &&
        keptByPublisher(s.folder->fd, nameIn(e.kept), e, publisher, s.present))
      s.kept = nameIn(e.kept);
    // A destination removed (or moved away) since its last version was kept: by someone else
    // than its publisher, which never removes one. It does not keep the others from being
    // completed, which would put the last versions back over the new files that are there.
    s.gone = s.now == Holds::nothing && e.inode != 0 && !s.kept.empty();
    complete = complete && (s.now == Holds::put || s.now == Holds::later || s.gone);
    seen.push_back(std::move(s));
  }
  Settled settled;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PublicationEntry &e = entries[i];
    const Seen &s = seen[i];
    if (s.now == Holds::later) {
      settled.warnings.push_back(leftAsItIs(e, !s.kept.empty(), journal));
      continue;
    }
    if (!e.kept.empty() && s.kept.empty())
      continue; // not kept (yet, or under a name another took): not replaced either
    const int folder = s.folder->fd;
    if (complete && s.gone) {
      settled.warnings.push_back(goneSince(e, journal));
      continue;
    }
    if (complete) {
      if (!s.kept.empty())
        ::unlinkat(folder, s.kept.c_str(), 0);
      continue;
    }
    if (e.inode != 0 && e.kept.empty())
      continue; // a last version not kept yet, so not replaced yet either
    if (s.now == Holds::last) {
      ::unlinkat(folder, s.kept.c_str(), 0);
    } else if (!s.kept.empty()) {
      // Direct write: the last version put back over the publisher's own file, or where none is.
      if (::renameat(folder, s.kept.c_str(), folder, s.name.c_str()) == 0)
        settled.changed.push_back(e.destination);
    } else if (s.now == Holds::put && ::unlinkat(folder, s.name.c_str(), 0) == 0)
      settled.changed.push_back(e.destination);
  }
  return settled;
}

} // namespace JorvakFileReplacement
