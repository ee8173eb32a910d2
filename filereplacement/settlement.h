#ifndef JORVAKFILEREPLACEMENT_SETTLEMENT_H
#define JORVAKFILEREPLACEMENT_SETTLEMENT_H

// The one rule by which the files of a joint publication are completed or undone (internal),
// by its publisher at its end and by the settlement of a journal that a killed publisher left:
// a file is changed only while it holds what the publisher (or a settlement before) left
// there, checked at the change itself, so that a file written in between is never replaced.
//
// The states of a journal a killed publisher left, as the look finds them (`settling` the
// decision recorded in it, if any), and what the settlement does; the look offers a user's
// choice (settleChosen) exactly where that settle will make it:
//
// | state found                                       | settleRecorded does                    | look offers |
// |---------------------------------------------------|----------------------------------------|-------------|
// | nothing renamed: every new file still beside      | undone, no file changed; a kept        | nothing     |
// |   (nothing recorded)                              |   version of a file replaced since     |             |
// |                                                   |   stays, said                          |             |
// | a decision recorded, every kept version and every | finished: the journal and its marks    | nothing     |
// |   new file gone, whatever the files hold          |   go, no file changed, nothing said    |             |
// | every file holds a file written since (by rename, | set aside: each version it left moved  | nothing     |
// |   in place, by any program), folders writable     |   to "<name>.before-save-<n>", said    |             |
// | every file its new version (nothing or            | completed: the kept versions go        | nothing     |
// |   "completed" recorded)                           |                                        |             |
// | as the publisher left it part way: each file its  | undone: each kept version exchanged    | nothing     |
// |   last version or its new one, every last version |   back, each file it made removed      |             |
// |   kept (nothing or "undone" recorded)             |                                        |             |
// | anything else: a file written since, removed or   | refused: nothing changed, each file    | the choices |
// |   made where none was; a kept version changed or  |   named with where its versions lie    | below       |
// |   gone; a folder unreachable or read-only         |                                        |             |
//
// The choices of a refused one (mayComplete, mayUndo; whyNotAsChosen in the source):
// - that save's versions: every file's new version lies somewhere (in place or beside), no
//   "undone" recorded, every folder writable;
// - the versions from before it: every file's version from before lies somewhere (in place or
//   kept; none for a file the save made), no "completed" recorded, every folder writable.
//
// A chosen settlement gives every file the version chosen and moves a file written since to
// "<name>.written-since-<n>" (the first free name, which the look gives in FileVersions::movedTo
// beforehand); what the publisher kept and the choice did not put in place goes, so nothing
// of the settlement's own stays beside the files. A later save of every file sets the
// publication aside as above (setAsideSuperseded).
//
// What a name holds is told thus: the new file by its device, inode, length and digest; the
// last version by its device, inode, length and time of change, and also by its digest where
// that time could not tell a later write in place (changed no earlier than the new file was
// written, so a write within the same tick of the file system's clock keeps the time); a kept
// copy (no hard links) by its digest recorded once it was whole. A name that matches none of
// them holds a file written since.

#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>
#include "filereplacement/file_versions.h"
#include "filereplacement/journal_form.h"

namespace JorvakFileReplacement {

// What the settlement of one journal found and did.
struct JournalSettled {
  // finished: carried out but for the removal of its journal, nothing left to do or to say.
  enum class Outcome { completed, undone, setAside, finished, refused } outcome = Outcome::refused;
  std::vector<std::string> changed;   // the destinations given another file
  std::vector<std::string> differing; // refused: what is not as the publisher left it, or not reached
  std::string said; // refused: which files differ, what is kept where and what the user can do
  // Undone before any of its files was put in place: the files that differ all the same (the
  // user's edits), which it left as they are.
  std::vector<std::string> leftAsTheyAre;
  // Refused: each file's versions, and whether every file's new version (or version from
  // before) lies somewhere, so that its user may choose it (settleChosen).
  std::vector<FileVersions> versions;
  bool mayComplete = false, mayUndo = false;
  // Settled as its user chose (settleChosen); where each file written since was kept, one
  // sentence each.
  bool asChosen = false;
  std::vector<std::string> keptAside;
  // Set aside because every file was written since (by any means), not by a later save of them.
  bool writtenSince = false;
};

// Settles the publication of a killed publisher recorded in the journal open on `journalFd`
// (locked; `journal` its name in messages, `publisher` its owner): only when every file it
// names, in every folder, is as the publisher left it (or a settlement that acted on it since,
// after `settling`) and every folder can be changed. All renamed: completed (the kept last
// versions go); otherwise undone (each kept last version exchanged back over the publisher's
// file, which must be what comes out; a file it made where there was none removed the same
// way). Records its decision in the journal before its first change. In every other case
// nothing is changed, every version stays, and `said` names each file that differs.
JournalSettled settleRecorded(const std::vector<PublicationEntry> &entries, Settling settling, uid_t publisher,
                              int journalFd, const std::string &journal);

// Settles the publication as its user chose (`chosen`: completed or undone), whatever its
// files hold, as long as each file's chosen version lies somewhere (a new file in place or still
// beside, a kept last version; a file the save made has none from before) and no settlement
// began the other way (`settling`). Each change is checked as settleRecorded checks it: what
// comes out of a name must be what it held when looked at. A file written since the save is
// never removed: it is kept beside itself (`keptAside`). The decision is recorded first.
JournalSettled settleChosen(const std::vector<PublicationEntry> &entries, Settling settling, Settling chosen,
                            uid_t publisher, int journalFd, const std::string &journal);

// A publication left part way whose every file a later publication has replaced since
// (`published`: the device and inode of each file it wrote, as they are now): each version it
// left beside its files (a kept last version, a new file never put in place) is moved to the
// first free visible name "<name>.before-save-<n>" beside its file, one sentence each in
// `keptAside`; the journal is then the caller's to remove (setAside). Refused, nothing changed,
// while any file it names holds one of its versions, is not one of `published` or cannot be
// reached, or a folder cannot be changed.
JournalSettled setAsideSuperseded(const std::vector<PublicationEntry> &entries, uid_t publisher,
                                  const std::vector<std::pair<unsigned long long, unsigned long long>> &published);

// The destinations of a journal that is left alone when its files are not all of one version
// (not every one its last version, nor every one its new file): what a reader must refuse.
std::vector<std::string> mixedFiles(const std::vector<PublicationEntry> &entries, uid_t publisher);

// The publisher's own end, recorded first in its journal (open on `journalFd`) so that a
// publisher killed on the way leaves what a settlement finishes: `complete` drops the kept
// last versions; otherwise each kept one is put back over the file the publisher put there
// and a file it made where there was none is removed, each checked at its change; a
// destination that holds another file is left, and so is its kept last version. Returns the
// destinations changed.
std::vector<std::string> endOwnPublication(const std::vector<PublicationEntry> &entries, bool complete,
                                           uid_t publisher, int journalFd);

} // namespace JorvakFileReplacement

#endif
