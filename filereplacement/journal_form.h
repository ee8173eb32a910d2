#ifndef JORVAKFILEREPLACEMENT_JOURNAL_FORM_H
#define JORVAKFILEREPLACEMENT_JOURNAL_FORM_H

// The journal of a joint publication (internal): its names, its text, its lock and the
// settlement of the entries it records, shared by the publisher (joint_publication.cc) and
// the settlement of an abandoned one (abandoned_publications.cc).
//
// The journal is ".<first name>.publication<pid>-<n>" beside the first destination; the last
// version of each destination is kept as ".<name>.kept<pid>-<n>" beside that destination, the
// pid being the publisher's. Its text is the head line, the journal's own device and inode
// (a journal copied, unpacked or moved from another file system is not the one its publisher
// wrote), the number of entries, and per entry "<device> <inode> <new device> <new inode>
// <new size> <new digest> <length>:<destination><length>:<kept>": absolute names, inode 0 and
// no kept name for a destination that had no last version, and the identity of the file the
// publisher renames over it. The journals of the earlier form (head "... 1", no identities)
// are recognised so that they can be refused by name.

#include <string>
#include <vector>
#include <sys/types.h>
#include "filereplacement/publication_entry.h"

namespace JorvakFileReplacement {

inline constexpr char keptInfix[] = ".kept";
inline constexpr char journalInfix[] = ".publication";

std::string journalText(unsigned long long device, unsigned long long inode,
                        const std::vector<PublicationEntry> &entries);

enum class JournalForm { current, earlier, other };
// The entries of a journal's text and the journal's device and inode as it records them.
JournalForm parseJournal(const std::string &text, unsigned long long &device, unsigned long long &inode,
                         std::vector<PublicationEntry> &entries);
// The whole content of a journal (at most about a megabyte).
std::string readWhole(int fd);
// The pid in a journal's name ".<base>.publication<pid>-<n>", or 0.
pid_t publisherOf(const std::string &entry);

// The identity of the regular file open on `fd` (its bytes read once): 0, or the errno.
int identityOf(int fd, FileIdentity &identity);

// The journal's write lock, held by its publisher while it lives and by a settlement while it
// settles: 0, or the errno (EAGAIN: held by another).
int lockJournal(int fd);

struct Settled {
  std::vector<std::string> changed;  // the destinations given another file
  std::vector<std::string> warnings; // one for each destination left as someone else made it
};

// Completes (`mayComplete` and no destination holds its last version or lacks its file) or
// undoes the set of absolute names, recorded in the journal `journal` (named in warnings).
// A destination is changed only while it holds the very file its publisher put there (its
// identity) or, where the last version was kept, no file; one that holds another file (made
// since, by the user or another program) is left as it is, its kept last version too, and
// said. One removed since while the others are complete stays removed, its kept last version
// too, and is said. A kept file is moved or removed only when it is a file of the user
// `publisher` (the owner of the journal) or, while its destination is there, the last version
// itself.
Settled settleEntries(const std::vector<PublicationEntry> &entries, bool mayComplete, uid_t publisher,
                      const std::string &journal);

} // namespace JorvakFileReplacement

#endif
