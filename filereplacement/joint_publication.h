#ifndef FILEREPLACEMENT_JOINT_PUBLICATION_H
#define FILEREPLACEMENT_JOINT_PUBLICATION_H

// Several files that replace their last versions together, all or none (a run's plot file
// and its visualisation pair): a reader must never find some of them of one run and some of
// another.
//
// begin() checks that every destination can be replaced, keeps each existing one aside under
// a second name (a hard link ".<name>.kept<pid>-<n>" beside it; a copy where the file system
// has no hard links, see copiesNotice()) and records the set in a journal ".<first name>.publication<pid>-<n>"
// beside the first destination: for each destination its last version and the new file that
// is renamed over it (its inode, length and a digest of its bytes). The journal is written and
// locked under a temporary name and gets its own only then, so that no settlement finds it
// unlocked while its publisher lives; it is on disk before the first rename and names files
// of any folder. The caller then renames its new files over the destinations. finish() drops
// what was kept; undo() (also the destructor of an unfinished publication) puts the kept
// files back over the destinations renamed so far and removes those that had no last
// version. Either changes a destination only while it holds the file this publication put
// there: one that another program has replaced or rewritten since is left as it is. A
// publisher killed on the way leaves its journal: settleAbandonedPublications completes the
// set when no destination holds its last version any more, and otherwise undoes it from what
// was kept, by the same rule. The publisher lives while its journal is locked.

#include <string>
#include <vector>
#include "filereplacement/export.h"
#include "filereplacement/publication_entry.h"
#include "filereplacement/replacement_temporary.h"

namespace JorvakFileReplacement {

// A destination and the new file renamed over it (a whole file beside it, under a temporary
// name, that is not changed any more before its rename).
struct Replacement {
  std::string destination, newFile;
};

class JORVAKFILEREPLACEMENT_EXPORT JointPublication {
public:
  JointPublication() = default;
  ~JointPublication();
  JointPublication(const JointPublication &) = delete;
  JointPublication &operator=(const JointPublication &) = delete;

  // Checks, keeps aside and records (see above) the absolute destinations, distinct, in the
  // order the caller renames over them, with their new files (each read once for its digest).
  // Returns 0, or the errno of the first destination that cannot be replaced or kept (its
  // name in `refused`; nothing is changed then): its folder not writable, a file that cannot
  // be written (immutable, append-only, on a read-only mount) or that is a mount point of its
  // own, or a new file that is not a regular file that can be read.
  int begin(const std::vector<Replacement> &files, std::string &refused) noexcept;
  // Every destination was renamed: the kept files and the journal go.
  void finish() noexcept;
  // A rename was refused or never came: the destinations get their last versions back.
  void undo() noexcept;
  bool isOpen() const { return journalFile.isOpen(); }
  // After a begin() that had to keep copies and take the journal's name by a placeholder (a
  // file system without hard links and without renames that refuse to replace, such as a FUSE
  // file system of libfuse 2): one sentence naming those folders that this process has not
  // named before, for the user; "" otherwise. The publication is as safe, slower for large
  // files.
  const std::string &copiesNotice() const { return notice; }

private:
  int record(const std::vector<PublicationEntry> &recorded, std::string &refused);
  void close(bool putBack) noexcept;

  std::vector<PublicationEntry> entries;
  std::string journal, notice;
  bool withoutLinks = false;
  ReplacementTemporary journalFile; // the journal's descriptor and lock, under its name once named
};

// Settles the publications recorded beside `file` (in its folder) whose publishers are gone,
// in every folder they touched: completed or undone (see above); the temporaries they left
// beside their files are swept (removeAbandonedTemporaries). Called by a writer before it
// makes the files of a new publication there. Only a journal that this process can trust is
// settled: a regular file of its user that no other may write, not reached through a
// symbolic link, the very file its publisher wrote here (its device and inode), beside its
// first file and named after it, naming absolute files and kept names of the publisher's own
// form beside them, exactly as begin() writes it. Every other journal is left alone, nothing
// changed; the result holds one warning for each, naming it, its owner and what is wrong with
// it ("The journal <path> of an unfinished publication, owned by <user> (uid <n>), is left
// alone: <reason>."): a journal of an earlier version of the suite, one held open or locked
// by another process than its publisher (named, with its user). The result also names each
// destination that was left as it is because it holds a file made since (or, in a completed
// set, because it was removed since), and where its last version is kept. A journal that cannot be settled otherwise (its folder cannot be read, its
// file system has no locks) stays without a word, and so does the journal of a living
// publisher.
JORVAKFILEREPLACEMENT_EXPORT std::vector<std::string> settleAbandonedPublications(const std::string &file) noexcept;

} // namespace JorvakFileReplacement

#endif
