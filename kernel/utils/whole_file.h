#ifndef JORVAK_UTILS_WHOLE_FILE_H
#define JORVAK_UTILS_WHOLE_FILE_H

// Files the kernel and the modules write beside a run's results, replaced whole.

#include <string>
#include "kernel/export.h"

namespace Jorvak {

//! Replaces `file` by `text`: written to a temporary beside it, synced and renamed over it, so
//! that a writer killed meanwhile or a failure (a full disk) leaves the old file whole; the
//! file keeps its mode and owner. Returns 0 or the errno of the failure.
JORVAK_EXPORT int replaceFileWhole(const std::string &file, const std::string &text) noexcept;

} // namespace Jorvak

#endif
