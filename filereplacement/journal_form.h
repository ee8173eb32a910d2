#ifndef JORVAKFILEREPLACEMENT_JOURNAL_FORM_H
#define JORVAKFILEREPLACEMENT_JOURNAL_FORM_H

// The journal of a joint publication (internal): its names, its text, its lock and the
// settlement of the entries it records, shared by the publisher (joint_publication.cc) and
// the settlement of an abandoned one (abandoned_publications.cc).
//
// The journal is ".<first name>.publication<pid>-<n>" beside the first destination; the last
// version of each destination is kept as ".<name>.kept<pid>-<n>" beside that destination, the
// pid being the publisher's. Its text is the head line, the number of entries, and per entry
// "<device> <inode> <length>:<destination><length>:<kept>": absolute names, inode 0 and no kept
// name for a destination that had no last version.

#include <mutex>
#include <string>
#include <vector>
#include <sys/types.h>
#include "filereplacement/joint_publication.h"

namespace JorvakFileReplacement {

inline constexpr char keptInfix[] = ".kept";
inline constexpr char journalInfix[] = ".publication";

std::string journalText(const std::vector<PublicationEntry> &entries);
// The entries of a journal's text; false for a text of another form.
bool parseJournal(const std::string &text, std::vector<PublicationEntry> &entries);
// The whole content of a journal (at most about a megabyte).
std::string readWhole(int fd);
// The pid in a journal's name ".<base>.publication<pid>-<n>", or 0.
pid_t publisherOf(const std::string &entry);

// The journal's write lock, held by its publisher while it lives and by a settlement while it
// settles: 0, or the errno (EAGAIN: held by another).
int lockJournal(int fd);
// Held across a journal's creation and its lock, and across a settlement's opening of a
// journal and its lock: within this process no settlement sees a journal before its lock.
std::mutex &journalLockGuard();

// Completes (`mayComplete` and every destination renamed) or undoes the set, its names taken
// in the folder `folder` (AT_FDCWD for absolute ones). An undo changes only destinations that
// are missing or regular files of the user `publisher` (the owner of the journal, and so of
// the new files its publisher renamed over the destinations), and a kept file is moved or
// removed only when it is a file of that user or, while its destination is there, the last
// version itself (its inode). Returns the destinations it changed.
std::vector<std::string> settleEntries(int folder, const std::vector<PublicationEntry> &entries, bool mayComplete,
                                       uid_t publisher);

} // namespace JorvakFileReplacement

#endif
