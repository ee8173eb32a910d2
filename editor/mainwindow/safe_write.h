#ifndef JORVAKGUI_MAINWINDOW_SAFE_WRITE_H
#define JORVAKGUI_MAINWINDOW_SAFE_WRITE_H

// Writing a document so that a failure never leaves half a file: the text goes into a new
// file beside the target, which then replaces the target in one rename once it is on disk.

#include "editor/core/export.h"
#include <xercesc/util/XercesDefs.hpp>
#include <cstddef>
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
//! Several texts written to their files together or not at all: prepare() checks each as
//! writeTextSafely does and puts it whole and synced into a temporary beside its file; once all
//! are ready, commit() renames them over their files in the order prepared and syncs their
//! folders. Until then no file is touched: a failed prepare, or an object destroyed without
//! commit, removes the temporaries and leaves every file as it was.
class JORVAKGUI_EXPORT FilesWrittenTogether {
  public:
    FilesWrittenTogether();
    ~FilesWrittenTogether();
    FilesWrittenTogether(const FilesWrittenTogether &) = delete;
    FilesWrittenTogether &operator=(const FilesWrittenTogether &) = delete;
    //! Throws std::runtime_error as writeTextSafely (nothing of this file is left then).
    void prepare(const std::string &text, const std::string &path);
    //! The paths replaced, in order; a rename that fails (which a folder of the editor's own
    //! files hardly ever sees) stops there: `failure` gets "Unable to write XML file <path>:
    //! <reason>" and the files after it stay as they were.
    std::vector<std::string> commit(std::string &failure);

  private:
    std::vector<std::pair<std::string, std::unique_ptr<Plexary::Detail::PendingWholeFile>>> pending;
};
//! The file `from` copied byte for byte to `path` as the functions above write (the whole
//! file or nothing, the old one kept on a failure; read-only targets refused). The source is
//! mapped, not read into memory: a result file may be large. Returns the reason of a failure,
//! empty on success; a source that cannot be read gives "cannot read <from>: <reason>".
JORVAKGUI_EXPORT std::string copyFileSafely(const std::string &from, const std::string &path);

}

#endif
