#ifndef JORVAKFILEREPLACEMENT_JOURNAL_FORM_H
#define JORVAKFILEREPLACEMENT_JOURNAL_FORM_H

// The journal of a joint publication (internal): its names, its text, its lock and the
// settlement of the entries it records, shared by the publisher (joint_publication.cc) and
// the settlement of an abandoned one (abandoned_publications.cc).
//
// The journal is ".<first name>.publication<pid>-<n>" beside the first destination; the last
// version of each destination is kept as ".<name>.kept<pid>-<n>" beside that destination, the
// pid being the publisher's; every other folder of the set holds a mark
// ".<name>.publishing<pid>-<n>" beside its first destination there, whose text is the
// journal's absolute name and a newline, so that a reader of any of its files finds the
// journal. Its text is the head line, the journal's own device and inode (a journal copied,
// unpacked or moved from another file system is not the one its publisher wrote), the number
// of entries, and per entry "<device> <inode> <length> <changed> <new device> <new inode>
// <new size> <new digest> <length>:<destination><length>:<kept>": absolute names, inode 0 and
// no kept name for a destination that had no last version, the last version's length and time
// of change, and the identity of the file the publisher renames over it; after <changed> the
// last version's digest, or "-" where its time tells (publication_entry.h). Each kept copy,
// once whole and on disk, adds a line "copied <entry> <digest>" (the entry's index from 0). A
// settlement that acts adds the line "settling completed" or "settling undone" before its
// first change, so that one that is ended part way is finished by the next. The form before
// (head "... 3", without digests of last versions or copies) is read as one whose last versions
// are told by their times and whose copies are never taken for kept versions; those of the
// earlier forms (heads "... 1" and "... 2", without the last versions' times) are recognised so
// that they can be refused by name.

#include <cstddef>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include "filereplacement/publication_entry.h"

namespace JorvakFileReplacement {

inline constexpr char keptInfix[] = ".kept";
inline constexpr char journalInfix[] = ".publication";
inline constexpr char markInfix[] = ".publishing";
inline constexpr char settledInfix[] = ".settled";

// What a settlement that acted on the journal recorded before its first change.
enum class Settling { not_yet, completed, undone };

std::string journalText(unsigned long long device, unsigned long long inode,
                        const std::vector<PublicationEntry> &entries);
// The line that records a settlement's decision, appended to the text.
std::string settlingLine(Settling decision);
// The line that records the digest of the kept copy of entry `index`, appended to the text.
std::string copiedLine(std::size_t index, unsigned long long digest);
// Appends a line to the journal open on `fd`, on disk before it returns: 0, or the errno.
int appendToJournal(int fd, const std::string &line);

// earlier: the first form, without the files put in; previous: without the last versions' times.
enum class JournalForm { current, earlier, previous, other };
// The entries of a journal's text, the journal's device and inode as it records them, and
// what a settlement recorded in it.
JournalForm parseJournal(const std::string &text, unsigned long long &device, unsigned long long &inode,
                         std::vector<PublicationEntry> &entries, Settling &settling);
// The whole content of a journal, however long; "" where it cannot be read.
std::string readWhole(int fd);
// The pid in a journal's name ".<base>.publication<pid>-<n>" (a mark's, with markInfix), or 0.
pid_t publisherOf(const std::string &entry, const char *infix = journalInfix);

// The identity of the regular file open on `fd` (its bytes read once): 0, or the errno.
int identityOf(int fd, FileIdentity &identity);
// The digest of a file's bytes (FNV-1a, 64 bits) is made in steps: `digestStart` takes each
// piece in turn.
inline constexpr unsigned long long digestStart = 14695981039346656037ULL;
unsigned long long digestMore(unsigned long long digest, const char *bytes, std::size_t size);
// The time of the last change of a file's bytes, as a journal records it.
unsigned long long modifiedAt(const struct stat &st);

// The marks of the journal `journal` (absolute) in the other folders of its entries, absolute.
std::vector<std::string> marksOf(const std::vector<PublicationEntry> &entries, const std::string &journal);
// Writes each mark whole and on disk: 0, or the errno (the marks written go again).
int writeMarks(const std::vector<PublicationEntry> &entries, const std::string &journal);
// Removes the marks of the journal.
void removeMarks(const std::vector<PublicationEntry> &entries, const std::string &journal) noexcept;

// The journal's write lock, held by its publisher while it lives and by a settlement while it
// settles: 0, or the errno (EAGAIN: held by another).
int lockJournal(int fd);

} // namespace JorvakFileReplacement

#endif
