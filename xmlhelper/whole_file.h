#ifndef XMLHELPER_WHOLE_FILE_H
#define XMLHELPER_WHOLE_FILE_H

// Writing a file so that it is either whole or not replaced: the library's serializer and the
// editor's saves write through it (the header is not installed).

#include "xmlhelper/export.h"
#include "filereplacement/replacement_temporary.h"
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <boost/filesystem/path.hpp>

#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMNode;
}

namespace Plexary {
namespace Detail {

// The bytes that DOMParser::serialize writes to `file` for a document or element, not written
// (for a writer that replaces several files together). Throws std::runtime_error as
// serialize does.
PLEXARYHELPER_EXPORT std::string serializedFileBytes(XERCES_CPP_NAMESPACE::DOMNode *n, const boost::filesystem::path &file);

// Writes `size` bytes to a temporary file beside `file` (".<name>.part<pid>-<n>", locked while
// it is written: filereplacement/replacement_temporary.h) and renames it to `file` once every
// byte is written and on disk; the folder is synced after the rename,
// so that a loss of power leaves the old file or the new one, never an empty one. An existing
// file keeps its mode and, where this user may give them, its owner and group; a symbolic
// link keeps its target, which gets the content. A new file is created with `newFileMode`
// less the umask. The temporary is readable by this user only until it is complete. On any
// failure (a full disk, a file-size limit) the temporary is removed and `file` stays as it
// was; temporaries that writers killed before their rename left beside `file` (their process
// is gone and their lock with it) are removed by the next write. Returns 0 or the errno of the failure.
PLEXARYHELPER_EXPORT int replaceWholeFile(const boost::filesystem::path &file, const void *data, std::size_t size,
                                          mode_t newFileMode = 0666) noexcept;

// replaceWholeFile, a failure thrown as std::runtime_error "Writing <file> failed: <cause>".
void writeWholeFile(const boost::filesystem::path &file, const void *data, std::size_t size);

// replaceWholeFile in two steps, for a writer that replaces several files together: prepare()
// writes the whole new content to the temporary and syncs it (mode and owner as
// replaceWholeFile gives them), commit() renames it over the file. The folder is not synced
// (JorvakFileReplacement::syncFolderOf, once for all the files of a folder). A temporary not
// committed is removed by abandon() or the destructor, and the file stays as it was.
class PLEXARYHELPER_EXPORT PendingWholeFile {
public:
  PendingWholeFile() = default;
  ~PendingWholeFile();
  PendingWholeFile(const PendingWholeFile &) = delete;
  PendingWholeFile &operator=(const PendingWholeFile &) = delete;

  // Returns 0 or the errno of the failure (nothing is left then).
  int prepare(const boost::filesystem::path &file, const void *data, std::size_t size,
              mode_t newFileMode = 0666) noexcept;
  // Returns 0 or the errno of the rename (the temporary is removed then).
  int commit() noexcept;
  void abandon() noexcept;
  bool isPending() const;
  // Where commit() puts the content: the file, or the target of the link it is.
  const std::string &destination() const { return target; }
  // The temporary that commit() renames over the destination (empty once it is committed or
  // abandoned).
  const std::string &temporaryName() const { return temporary.path(); }

private:
  JorvakFileReplacement::ReplacementTemporary temporary;
  std::string target;
};

}
}

#endif
