#ifndef FILEREPLACEMENT_JOINT_PUBLICATION_H
#define FILEREPLACEMENT_JOINT_PUBLICATION_H

// Several files that replace their last versions together, all or none (a run's plot file
// and its visualisation pair): a reader must never find some of them of one run and some of
// another.
//
// begin() checks that every destination can be replaced, keeps each existing one aside under
// a second name (a hard link ".<name>.kept<pid>-<n>" beside it; a copy where the file system
// has no hard links) and records the set in a journal ".<first name>.publication<pid>-<n>"
// beside the first destination, locked while its publisher lives and on disk before the
// first rename. The caller then renames its temporaries over the destinations. finish()
// drops what was kept; undo() (also the destructor of an unfinished publication) puts the
// kept files back over the destinations renamed so far and removes those that had no last
// version. A publisher killed on the way leaves its journal: settleAbandonedPublications
// completes the set when every destination was renamed, and otherwise undoes it from what
// was kept. The publisher's liveness is judged as that of a temporary's writer
// (replacement_temporary.h): the journal's lock, else a process of its pid here that has it open.

#include <string>
#include <vector>
#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// A destination of a publication as its journal records it: the name its last version is
// kept under (empty where there was none, inode 0, or where it is not kept yet) and that
// version's device and inode.
struct PublicationEntry {
  std::string destination, kept;
  unsigned long long device{0}, inode{0};
};

class JORVAKFILEREPLACEMENT_EXPORT JointPublication {
public:
  JointPublication() = default;
  ~JointPublication();
  JointPublication(const JointPublication &) = delete;
  JointPublication &operator=(const JointPublication &) = delete;

  // Checks, keeps aside and records (see above) the absolute `destinations`, distinct, in the
  // order the caller renames over them. Returns 0, or the errno of the first destination
  // that cannot be replaced or kept (its name in `refused`; nothing is changed then): its
  // folder not writable, a file that cannot be written (immutable, append-only, on a
  // read-only mount) or that is a mount point of its own.
  int begin(const std::vector<std::string> &destinations, std::string &refused) noexcept;
  // Every destination was renamed: the kept files and the journal go.
  void finish() noexcept;
  // A rename was refused or never came: the destinations get their last versions back.
  void undo() noexcept;
  bool isOpen() const { return journalFd >= 0; }

private:
  void close(bool putBack) noexcept;

  std::vector<PublicationEntry> entries;
  std::string journal;
  int journalFd{-1};
};

// Settles the publications recorded beside `file` (in its folder) whose publishers are gone:
// completed where every destination holds its new file, undone otherwise; the temporaries
// it left beside them are swept (removeAbandonedTemporaries). Called by a writer
// before it makes the files of a new publication there. Nothing is reported: a journal that
// cannot be read or settled stays.
JORVAKFILEREPLACEMENT_EXPORT void settleAbandonedPublications(const std::string &file) noexcept;

} // namespace JorvakFileReplacement

#endif
