/*
 * Pure comparisons of the errno passed in; any value not listed, 0 included, gives false.
 */
#include "filereplacement/file_system_support.h"

#include <cerrno>

namespace JorvakFileReplacement {

bool noHardLinks(int err) noexcept { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK; }

bool noRenameFlags(int err) noexcept { return err == EINVAL || err == ENOSYS; }

} // namespace JorvakFileReplacement
