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
// version (a destination that holds no regular file of the journal's user is not the file
// renamed there: it stays, a later run's of another user, say). A publisher killed on the way
// leaves its journal: settleAbandonedPublications completes the set when every destination
// was renamed, and otherwise undoes it from what was kept. The publisher lives while its
// journal is locked (a process of the journal's pid that holds it open is taken for the
// publisher too); a pid that another process took again keeps nothing.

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
// before it makes the files of a new publication there. Only a journal that this process can
// trust is settled: a regular file of its user that no other may write, not reached through a
// symbolic link, naming files beside it in this folder and kept names of the publisher's own
// form beside them, exactly as begin() writes it. Every other journal is left alone; the
// result holds one warning for each, naming it, its owner and what is wrong with it ("The
// journal <path> of an unfinished publication, owned by <user> (uid <n>), is left alone:
// <reason>."). A journal that cannot be settled otherwise (its folder cannot be read, its
// file system has no locks) stays without a word.
JORVAKFILEREPLACEMENT_EXPORT std::vector<std::string> settleAbandonedPublications(const std::string &file) noexcept;

} // namespace JorvakFileReplacement

#endif
