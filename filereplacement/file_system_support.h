#ifndef JORVAKFILEREPLACEMENT_FILE_SYSTEM_SUPPORT_H
#define JORVAKFILEREPLACEMENT_FILE_SYSTEM_SUPPORT_H

// What the errno of a call tells of the file system under a publication: which of the calls it
// relies on that file system lacks, so that a writer takes the slower way it keeps for them.

#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// Whether an errno of link(2) says that the file system has no hard links (FUSE exFAT; EPERM),
// none at all (a FUSE file system without a link operation; ENOSYS) or no more for this file
// (EMLINK): a writer then keeps a copy where it would keep a second name.
JORVAKFILEREPLACEMENT_EXPORT bool noHardLinks(int err) noexcept;

// Whether an errno of renameat2(2) says that the file system cannot exchange two names
// (RENAME_EXCHANGE) or refuse to replace one (RENAME_NOREPLACE): EINVAL from a file system
// without the flag (libfuse 2 ones: exFAT, a USB stick), ENOSYS from a kernel or a filter of
// system calls without renameat2. A writer then looks at the name right before a plain rename.
JORVAKFILEREPLACEMENT_EXPORT bool noRenameFlags(int err) noexcept;

} // namespace JorvakFileReplacement

#endif
