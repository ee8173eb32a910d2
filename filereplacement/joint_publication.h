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
// publisher killed on the way leaves its journal (and a mark of it in each other folder):
// settlePublications completes the set when every destination holds its new file, undoes it
// when the set is as the publisher left it part way, and otherwise changes nothing. The
// publisher lives while its journal is locked.

#include <string>
#include <utility>
#include <vector>
#include "filereplacement/export.h"
#include "filereplacement/file_system_support.h"
#include "filereplacement/file_versions.h"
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

// A publication left part way as it was found, for a reader that asks its user what to do.
struct Unsettled {
  std::string journal;
  std::vector<FileVersions> files; // of a journal left alone: the files only, their versions unknown
  // Whether every file's version of that save, or every one's from before it, lies somewhere:
  // what settleAsChosen can do (never for a journal left alone).
  bool mayComplete = false, mayUndo = false;
  std::string said; // the settlement's warning
};

// What the settlement of a folder found and did (settlePublications).
struct Settlements {
  // One sentence for each publication completed or undone: its journal, who settled it, its files.
  std::vector<std::string> done;
  // One for each journal left alone and each publication left as it was found (see below).
  std::vector<std::string> warnings;
  // The absolute files of publications left part way whose files are not all of one version,
  // each with the warning said of its publication: a reader refuses to read them as a whole.
  std::vector<std::pair<std::string, std::string>> halfDone;
  // The publications of `halfDone`, one each.
  std::vector<Unsettled> unsettled;
};

// Settles the publications whose publishers are gone that name files of the folder of `file`:
// the journals beside it and, through the marks beside its files, those of other folders. A
// publication is completed (every file renamed) or undone only while every file it names, in
// every folder, is as its publisher left it: each new file holds its recorded identity, each
// last version is the very file recorded (its inode, length and time of change), named in the
// order the publisher renames; and each change is checked as it is made (kept and new files
// exchanged, what came out compared), so that a file written meanwhile is left as it is. In
// every other case (a file written since by rename or in place, removed, made where the
// publisher made none, a folder that cannot be reached or changed) nothing is changed and
// every version stays: a warning names the journal, each file that differs, where the other
// versions lie and what the user can do, and its files are in `halfDone`. Whoever settles
// records what it did beside the first file (takeSettlementNotes) and says it in `done`; the
// temporaries of a settled publication are swept (removeAbandonedTemporaries).
//
// Called by a writer before it makes the files of a new publication there, and by a reader
// before it reads a file. Only a journal that this process can trust is settled: a regular
// file of its user that no other may write, not reached through a symbolic link, the very file
// its publisher wrote here (its device and inode), beside its first file and named after it,
// naming absolute files and kept names of the publisher's own form beside them, exactly as
// begin() writes it. Every other journal is left alone, nothing changed; a warning for each
// names it, its owner and what is wrong with it ("The journal <path> of an unfinished
// publication, owned by <user> (uid <n>), is left alone: <reason>."): a journal of an earlier
// version of the suite, one held open or locked by another process than its publisher (named,
// with its user); its files are in `halfDone` where they are of two versions. A journal whose
// folder cannot be read or whose file system has no locks stays without a word, and so does
// the journal of a living publisher.
JORVAKFILEREPLACEMENT_EXPORT Settlements settlePublications(const std::string &file) noexcept;
// What the user of a reader chose for a publication left part way (Unsettled).
enum class Chosen { versionsOfThatSave, versionsFromBefore };
// Settles the publication of the journal `journal` (an Unsettled one's) as its user chose, when
// it can be trusted as settlePublications trusts one and its publisher is gone: every file gets
// the version chosen, as long as each one's lies somewhere; each change is checked as it is
// made, and a file written since the save is never removed but kept beside itself under a name
// of its own, said. Recorded and said in `done` as settlePublications does; otherwise nothing
// is changed and `warnings` says why.
JORVAKFILEREPLACEMENT_EXPORT Settlements settleAsChosen(const std::string &journal, Chosen chosen) noexcept;
// After a publication of `published` (absolute files, each written by it): the publication left
// part way of `journal` (an Unsettled one's), trusted as settlePublications trusts one and its
// publisher gone, whose every file, in every folder, is one of `published` and holds none of its
// versions, is superseded: the versions it left beside its files (each kept last version, each
// new file never put in place) are moved to visible names "<name>.before-save-<n>" beside them,
// never removed, and its journal and marks go; `done` says where each version lies. A
// publication with a file left out is left as it is, unsaid; one whose journal cannot be
// trusted too, its warning saying why.
JORVAKFILEREPLACEMENT_EXPORT Settlements setAsideSupersededPublication(const std::string &journal,
                                                                      const std::vector<std::string> &published) noexcept;
// The warnings of settlePublications.
JORVAKFILEREPLACEMENT_EXPORT std::vector<std::string> settleAbandonedPublications(const std::string &file) noexcept;

// Removes the temporaries that writers now gone left beside any file of the folder of `file`
// (removeAbandonedTemporaries of each), but those of `keep` (a file that is missing, whose
// temporary may hold its only text), unless a journal or a mark of a publication lies there
// still: one that was left as it was found keeps its new files there.
JORVAKFILEREPLACEMENT_EXPORT void removeAbandonedTemporariesIn(const std::string &file,
                                                              const std::string &keep) noexcept;

// The records of settlements made beside the files of the folder of `file`
// (".<name>.settled", of this user, a line for each), oldest first; each goes once read.
JORVAKFILEREPLACEMENT_EXPORT std::vector<std::string> takeSettlementNotes(const std::string &file) noexcept;

} // namespace JorvakFileReplacement

#endif
