#ifndef JORVAKGUI_MAINWINDOW_SAFE_WRITE_H
#define JORVAKGUI_MAINWINDOW_SAFE_WRITE_H

// Writing a document so that a failure never leaves half a file: the text goes into a new
// file beside the target, which then replaces the target in one rename once it is on disk.

#include "editor/core/export.h"
#include <xercesc/util/XercesDefs.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMLSSerializer;
}

namespace Plexary {
namespace Detail {
class PendingWholeFile;
}
}

namespace JorvakFileReplacement {
struct Unsettled;
}

namespace JorvakGUI {

//! Serializes the document (UTF-8) into a temporary file in the target's directory, syncs it
//! and renames it to the target (through a symbolic link: its target), by
//! Plexary::Detail::replaceWholeFile. The file keeps the mode (and, where it may, the owner and
//! group) of the file it replaces, else gets the one the umask gives a new file. A file whose
//! mode has no write bit is refused, whoever runs the editor. Throws std::runtime_error
//! "Unable to write XML file <path>: <reason>" (a full disk among them: the target is then
//! untouched and no temporary file is left); the serializer's own exceptions pass through.
JORVAKGUI_EXPORT void writeFileSafely(xercesc::DOMDocument *document, xercesc::DOMLSSerializer *serializer,
                                      const std::string &path);
//! The same for a text, which is parsed first: a text that does not parse is refused with
//! the parser's reason ("line L, column C: ...") and the target is left as it was. A new file
//! is created with newFileMode less the umask (0600: never readable by others, not even while
//! it is written).
JORVAKGUI_EXPORT void writeTextSafely(const std::string &text, const std::string &path, mode_t newFileMode = 0666);
//! Several texts written to their files together or not at all, published as a run publishes
//! its files (filereplacement/joint_publication.h): prepare() checks each as writeTextSafely
//! does and puts it whole and synced into a temporary beside its file (settling first what an
//! editor killed in a save left there: settleInterruptedSaves). Until commit() no file is
//! touched: a failed prepare, or an object destroyed without commit, removes the temporaries
//! and leaves every file as it was.
class JORVAKGUI_EXPORT FilesWrittenTogether {
  public:
    FilesWrittenTogether();
    ~FilesWrittenTogether();
    FilesWrittenTogether(const FilesWrittenTogether &) = delete;
    FilesWrittenTogether &operator=(const FilesWrittenTogether &) = delete;
    //! Throws std::runtime_error as writeTextSafely (nothing of this file is left then).
    void prepare(const std::string &text, const std::string &path);
    //! Renames the temporaries over their files in the order prepared and syncs their folders,
    //! all or none. Each file is checked replaceable before the first rename: a file this user
    //! may write but not replace (another user's in a sticky folder) first, then by the library
    //! (its folder, an immutable file), then by trying the rename with the new content and
    //! putting the file back (its name holds a whole file throughout); the files replaced are
    //! kept aside until all are in place and put back on any refused rename. An editor killed
    //! on the way leaves the publication's journal beside the first file, which
    //! settleInterruptedSaves completes or undoes. False, with `failure` "Unable to write XML
    //! file <path>: <reason>; the file is left as it was", when no file was replaced.
    //! `afterRenames` (tests of a save killed part way) is called with the number of files
    //! renamed so far, before the first rename and after each one.
    bool commit(std::string &failure, const std::function<void(std::size_t renamed)> &afterRenames = {});
    //! What the settlements of prepare() could not settle (journals left alone, and why).
    const std::vector<std::string> &settlementWarnings() const { return warnings; }
    //! After commit(): the sentence, said once per folder in a process, that the files of a
    //! file system without hard links are copied beside themselves while they are replaced
    //! (JointPublication::copiesNotice); "" otherwise.
    const std::string &copiesNotice() const { return notice; }

  private:
    std::vector<std::pair<std::string, std::unique_ptr<Plexary::Detail::PendingWholeFile>>> pending;
    std::vector<std::string> warnings;
    std::string notice;
};
//! What a save that ended part way (its editor killed) left that names a file of the folder of
//! `file` (its journal beside it, or a mark of one in another folder): each such publication is
//! completed when all its files were renamed, undone when they are as its editor left them,
//! and otherwise left as it is, as joint_publication.h settles them; publications of a live
//! editor stay. Then, unless a publication was left as it is, the temporaries that saves killed
//! before their journal existed left in the folder go (those of `file` itself only while it is
//! there: one may hold its only text). Returns what was settled, here and by others since the
//! last opening (the notes settlements leave), one sentence each: "An earlier save of <files>
//! ended part way (its writer, pid <n>, ended): it was completed by process <n> (<name>); the
//! files are those of that save." or "... it was undone by ...; the files are those saved
//! before."; then each warning of the settlement (a journal it left alone, or a publication
//! left as it was found, with its files and what the user can do). Those publications, with
//! each file's versions and the settlements the user may choose, are added to `unsettled`.
//! O(entries of the folder).
JORVAKGUI_EXPORT std::vector<std::string>
settleInterruptedSaves(const std::string &file, std::vector<JorvakFileReplacement::Unsettled> *unsettled = nullptr);
//! The file `from` copied byte for byte to `path` as the functions above write (the whole
//! file or nothing, the old one kept on a failure; read-only targets refused). The source is
//! mapped, not read into memory: a result file may be large. Returns the reason of a failure,
//! empty on success; a source that cannot be read gives "cannot read <from>: <reason>".
JORVAKGUI_EXPORT std::string copyFileSafely(const std::string &from, const std::string &path);

}

#endif
