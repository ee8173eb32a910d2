#include "filereplacement/journal_form.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "filereplacement/names_beside.h"
#include "filereplacement/whole_file_lock.h"

namespace JorvakFileReplacement {

namespace {

const char journalHead[] = "jorvak joint publication 1\n";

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

// Whether the destination holds another file than its last version (inode 0: it had none).
bool renamedOver(int folder, const PublicationEntry &e) {
  struct stat st {};
  if (::fstatat(folder, e.destination.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  return e.inode == 0 || st.st_dev != e.device || st.st_ino != e.inode;
}

// Whether the file under the entry's kept name is the last version its publisher kept: a copy
// or a last version of the publisher's own user, or a hard link to the last version (its
// inode). Another file there (one planted at a name the publisher had not taken yet) is not
// moved. The inode alone tells only while the destination is there: a kept link holds the
// last version's inode, but once no name holds it the number may be given to a new file.
bool keptByPublisher(int folder, const PublicationEntry &e, uid_t publisher, bool destinationPresent) {
  struct stat st {};
  return ::fstatat(folder, e.kept.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
         (st.st_uid == publisher || (destinationPresent && st.st_dev == e.device && st.st_ino == e.inode));
}

} // namespace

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

int lockJournal(int fd) { return lockWholeFile(fd, F_WRLCK); }

std::mutex &journalLockGuard() {
  static std::mutex guard;
  return guard;
}

std::vector<std::string> settleEntries(int folder, const std::vector<PublicationEntry> &entries, bool mayComplete,
                                       uid_t publisher) {
  bool all = mayComplete;
  for (const PublicationEntry &e : entries)
    all = all && renamedOver(folder, e);
  std::vector<std::string> changed;
  for (const PublicationEntry &e : entries) {
    struct stat st {};
    const bool present = ::fstatat(folder, e.destination.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!e.kept.empty() && !keptByPublisher(folder, e, publisher, present))
      continue;
    if (all) {
      if (!e.kept.empty())
        ::unlinkat(folder, e.kept.c_str(), 0);
      continue;
    }
    if (e.inode != 0 && e.kept.empty())
      continue; // a last version not kept yet, so not replaced yet either
    // What the publisher renamed there is a file of its own: another (a later run's of
    // another user in a shared folder) stays.
    const bool publishers = present && S_ISREG(st.st_mode) && st.st_uid == publisher;
    const bool replaced = renamedOver(folder, e);
    if (!e.kept.empty()) {
      // Direct write: the last version put back over a file of the publication undone.
      if (!present || (replaced && publishers) ? ::renameat(folder, e.kept.c_str(), folder, e.destination.c_str()) == 0
                                               : ::unlinkat(folder, e.kept.c_str(), 0) == 0)
        changed.push_back(e.destination);
    } else if (replaced && publishers && ::unlinkat(folder, e.destination.c_str(), 0) == 0)
      changed.push_back(e.destination);
  }
  return changed;
}

} // namespace JorvakFileReplacement
