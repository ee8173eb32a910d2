#ifndef XMLHELPER_WHOLE_FILE_H
#define XMLHELPER_WHOLE_FILE_H

// Private to the library: writing a file so that it is either whole or not replaced.

#include <cstddef>
#include <boost/filesystem/path.hpp>

namespace Plexary {
namespace Detail {

// Writes `size` bytes to a temporary file beside `file` and renames it to `file` once every
// byte is written and the temporary is closed; an existing file keeps its permissions, and a
// symbolic link its target, which gets the content. On any failure (a full disk, a file-size
// limit) the temporary is removed, `file` stays as it was, and std::runtime_error says
// "Writing <file> failed: <cause>".
void writeWholeFile(const boost::filesystem::path &file, const void *data, std::size_t size);

}
}

#endif
