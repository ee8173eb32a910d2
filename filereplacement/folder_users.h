#ifndef FILEREPLACEMENT_FOLDER_USERS_H
#define FILEREPLACEMENT_FOLDER_USERS_H

// The users of a folder others may write: the lock files the suite makes there, and the
// names its messages give a file's owner by.

#include <string>
#include <sys/types.h>
#include "filereplacement/export.h"

namespace JorvakFileReplacement {

// Gives the lock file just made (fd) in `folder` the folder's group and other write bits: in a
// folder others may write, the first user's lock file must not keep the others out.
JORVAKFILEREPLACEMENT_EXPORT void shareLikeItsFolder(int fd, const std::string &folder) noexcept;

// "name (uid N)", or "uid N" for a user without an entry.
JORVAKFILEREPLACEMENT_EXPORT std::string userText(uid_t uid);

} // namespace JorvakFileReplacement

#endif
