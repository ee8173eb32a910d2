/*
 * Turns the set of a joint publication into the text of its journal and reads it back strictly, so
 * that text cut short or altered is refused as a whole. The writing side lays down a head and the
 * entries; lines appended later tell first of copies, then of a settlement, and the parser accepts
 * them in that order alone. File identities, digested over the bytes read, supply the numbers
 * stored in the entries. Marks in the other folders hold the journal's path, and their names are
 * derived anew from the entries and the journal's name whenever they are needed.
 */
#include "filereplacement/journal_form.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/descriptor.h"
#include "filereplacement/names_beside.h"
#include "filereplacement/whole_file_lock.h"

namespace JorvakFileReplacement {

namespace {

// The two heads must stay equally long: parseJournal measures journalHead and skips that many
// bytes for either form.
const char journalHead[] = "jorvak joint publication 4\n", headWithoutDigests[] = "jorvak joint publication 3\n";
const char *const earlierHeads[] = {"jorvak joint publication 1\n", "jorvak joint publication 2\n"};
const char completedLine[] = "settling completed\n", undoneLine[] = "settling undone\n", copiedWord[] = "copied ";

// The length in front makes escaping needless, even for a space or a line break in a name: "/a b"
// becomes "4:/a b", an empty text "0:".
std::string field(const std::string &text) { return std::to_string(text.size()) + ":" + text; }

// Reads the decimal number at `at`, followed by `end`.
bool readNumber(const std::string &text, std::size_t &at, char end, unsigned long long &out) {
  // Worked out in locals, so that a refused number leaves `at` and `out` as they were.
  unsigned long long value = 0;
  std::size_t i = at;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (__builtin_mul_overflow(value, 10ULL, &value) ||
        __builtin_add_overflow(value, static_cast<unsigned long long>(text[i] - '0'), &value))
      return false;
  // At least one digit and the end character are required: "12 " with ' ' gives 12 and moves `at`
  // by 3, while "12" at the end of the text is refused as cut short.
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
  // The distance counts the digits and the colon, so 99999 is the longest length taken and 100000
  // is refused. The subtraction cannot wrap, because readNumber leaves `at` no further than the
  // end of the text.
  if (!readNumber(text, at, ':', length) || at - start > 6 || length > text.size() - at)
    return false;
  out = text.substr(at, length);
  at += length;
  return true;
}

// Reads a digest followed by ' ' at `at`: a number, or "-" for none.
bool readDigest(const std::string &text, std::size_t &at, bool &given, unsigned long long &digest) {
  if (text.compare(at, 2, "- ") == 0) {
    given = false;
    at += 2;
    return true;
  }
  given = true;
  return readNumber(text, at, ' ', digest);
}

} // namespace

// The device and inode are those of the journal file itself, which is why record() creates the
// file before it composes the text; a rename keeps both. The order of the numbers must match
// parseJournal, and any change of it needs a new head.
std::string journalText(unsigned long long device, unsigned long long inode,
                        const std::vector<PublicationEntry> &entries) {
  std::string text =
      journalHead + std::to_string(device) + " " + std::to_string(inode) + "\n" + std::to_string(entries.size()) + "\n";
  for (const PublicationEntry &e : entries)
    text += std::to_string(e.device) + " " + std::to_string(e.inode) + " " + std::to_string(e.lastSize) + " " +
            std::to_string(e.lastModified) + " " + (e.lastDigested ? std::to_string(e.lastDigest) : "-") + " " +
            std::to_string(e.put.device) + " " +
            std::to_string(e.put.inode) + " " + std::to_string(e.put.size) + " " + std::to_string(e.put.digest) + " " +
            field(e.destination) + field(e.kept) + "\n";
  return text;
}

std::string settlingLine(Settling decision) {
  return decision == Settling::completed ? completedLine : decision == Settling::undone ? undoneLine : "";
}

std::string copiedLine(std::size_t index, unsigned long long digest) {
  return copiedWord + std::to_string(index) + " " + std::to_string(digest) + "\n";
}

// Finding the end and writing there are two steps, so a second writer in between would be
// overwritten: the caller must be the only one appending.
int appendToJournal(int fd, const std::string &line) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return errno;
  if (::pwrite(fd, line.data(), line.size(), st.st_size) != static_cast<ssize_t>(line.size()))
    return errno != 0 ? errno : ENOSPC;
  // The line has to be on disk before the caller goes on: begin() lets no rename start before its
  // copies are recorded.
  return ::fdatasync(fd) == 0 ? 0 : errno;
}

// `entries` must come in empty, since copied lines count from its first element. After any result
// but JournalForm::current the outputs may be partly filled and are not to be used.
JournalForm parseJournal(const std::string &text, unsigned long long &device, unsigned long long &inode,
                         std::vector<PublicationEntry> &entries, Settling &settling) {
  const std::size_t head = sizeof(journalHead) - 1;
  settling = Settling::not_yet;
  const bool withDigests = text.compare(0, head, journalHead) == 0;
  if (!withDigests && text.compare(0, head, headWithoutDigests) != 0) {
    for (const JournalForm form : {JournalForm::earlier, JournalForm::previous}) {
      const char *earlier = earlierHeads[form == JournalForm::earlier ? 0 : 1];
      if (text.compare(0, std::char_traits<char>::length(earlier), earlier) == 0)
        return form;
    }
    return JournalForm::other;
  }
  std::size_t at = head;
  unsigned long long count = 0;
  if (!readNumber(text, at, ' ', device) || !readNumber(text, at, '\n', inode) || !readNumber(text, at, '\n', count))
    return JournalForm::other;
  // The count is not used to reserve memory: one larger than the entries present fails at the
  // first number missing.
  for (unsigned long long i = 0; i < count; ++i) {
    PublicationEntry e;
    if (!readNumber(text, at, ' ', e.device) || !readNumber(text, at, ' ', e.inode) ||
        !readNumber(text, at, ' ', e.lastSize) || !readNumber(text, at, ' ', e.lastModified) ||
        (withDigests && !readDigest(text, at, e.lastDigested, e.lastDigest)) ||
        !readNumber(text, at, ' ', e.put.device) || !readNumber(text, at, ' ', e.put.inode) ||
        !readNumber(text, at, ' ', e.put.size) || !readNumber(text, at, ' ', e.put.digest) ||
        !readField(text, at, e.destination) || !readField(text, at, e.kept) || at >= text.size() ||
        text[at] != '\n' || e.destination.empty() || e.destination[0] != '/')
      return JournalForm::other;
    ++at;
    entries.push_back(e);
  }
  // The copies kept, each once, of entries that keep a last version.
  const std::size_t copied = sizeof(copiedWord) - 1;
  // The form without digests has no such lines; one found there stays unread and makes the journal
  // JournalForm::other below.
  while (withDigests && text.compare(at, copied, copiedWord) == 0) {
    unsigned long long index = 0, digest = 0;
    at += copied;
    // With two entries, index 2 is refused, and so is a second line for index 0.
    if (!readNumber(text, at, ' ', index) || !readNumber(text, at, '\n', digest) || index >= entries.size() ||
        entries[index].kept.empty() || entries[index].copied)
      return JournalForm::other;
    entries[index].copied = true;
    entries[index].copyDigest = digest;
  }
  // A settling line must be all that remains: one cut short, or followed by anything, matches
  // neither decision and ends as JournalForm::other.
  for (const Settling decision : {Settling::completed, Settling::undone})
    if (text.compare(at, std::string::npos, settlingLine(decision)) == 0) {
      settling = decision;
      return JournalForm::current;
    }
  return at == text.size() ? JournalForm::current : JournalForm::other;
}

// Reads by position, so the descriptor's own offset neither matters nor moves. A failed read gives
// "", the same as an empty file.
std::string readWhole(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return "";
    if (n == 0)
      return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The last infix counts, since the base name may contain one itself: with ".kept",
// ".x.kept1-0.kept12-3" is split after the second. A name without a leading dot or the infix gives
// 0.
pid_t publisherOf(const std::string &entry, const char *infix) {
  const std::size_t at = entry.rfind(infix);
  if (entry.empty() || entry[0] != '.' || at == std::string::npos)
    return 0;
  return pidIn(entry, entry.substr(0, at + std::char_traits<char>::length(infix)), false);
}

// `identity` is set on success alone. Anything but a regular file gives EINVAL before a byte is
// read.
int identityOf(int fd, FileIdentity &identity) {
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return errno;
  if (!S_ISREG(st.st_mode))
    return EINVAL;
  unsigned long long digest = digestStart;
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
    digest = digestMore(digest, buffer, static_cast<std::size_t>(n));
    // The size is counted from the bytes read, not taken from fstat, so that it and the digest
    // describe the same bytes.
    size += static_cast<unsigned long long>(n);
  }
  identity = {st.st_dev, st.st_ino, size, digest};
  return 0;
}

// The result does not depend on how the bytes are divided into calls, so a copy digested while it
// is written compares with a file read later. Digests are stored in journals: another formula
// would make those already written match nothing.
unsigned long long digestMore(unsigned long long digest, const char *bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    digest = (digest ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ULL;
  return digest;
}

// In nanoseconds: 5 s and 7 ns give 5000000007.
unsigned long long modifiedAt(const struct stat &st) {
  return static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ULL +
         static_cast<unsigned long long>(st.st_mtim.tv_nsec);
}

// One mark for each folder other than the journal's, named after the first entry there. For the
// journal "/a/.x.publication12-0" and the files /a/x, /b/y and /b/z, that is a single mark in /b,
// named after y and ending in "12-0".
std::vector<std::string> marksOf(const std::vector<PublicationEntry> &entries, const std::string &journal) {
  const std::size_t infix = journal.rfind(journalInfix);
  const std::string suffix =
      infix == std::string::npos ? "" : journal.substr(infix + std::char_traits<char>::length(journalInfix));
  std::vector<std::string> folders{folderOf(journal)}, marks;
  for (const PublicationEntry &e : entries) {
    const std::string folder = folderOf(e.destination);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end())
      continue;
    folders.push_back(folder);
    // The root folder is left out of the path, which would otherwise start with two slashes.
    marks.push_back((folder == "/" ? "" : folder) + "/." + baseOf(e.destination) + markInfix + suffix);
  }
  return marks;
}

// All marks or none: after a failure those already made are removed and the errno is returned.
int writeMarks(const std::vector<PublicationEntry> &entries, const std::string &journal) {
  const std::string text = journal + "\n";
  std::vector<std::string> written;
  for (const std::string &mark : marksOf(entries, journal)) {
    // Direct write: a mark of the suite's own beside the files of a publication.
    const Descriptor fd(::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    int err = fd.fd < 0 ? errno : writeAll(fd.fd, text.data(), text.size());
    if (err == 0 && ::fsync(fd.fd) != 0)
      err = errno;
    // Noted even when its writing failed, so that a partial mark goes too. A name that was already
    // taken was never opened here and is not removed.
    if (fd.fd >= 0)
      written.push_back(mark);
    if (err != 0) {
      for (const std::string &w : written)
        ::unlink(w.c_str());
      return err;
    }
  }
  return 0;
}

// Needs the same destinations and journal name as writeMarks had, so close() calls it before
// clearing them. A mark already gone is passed over.
void removeMarks(const std::vector<PublicationEntry> &entries, const std::string &journal) noexcept {
  try {
    for (const std::string &mark : marksOf(entries, journal))
      ::unlink(mark.c_str());
  } catch (...) {
  }
}

// A write lock needs a descriptor open for writing.
int lockJournal(int fd) { return lockWholeFile(fd, F_WRLCK); }

} // namespace JorvakFileReplacement
