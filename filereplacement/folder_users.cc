/*
 * Passes a folder's write bits for group and others on to an open file, and words a uid for
 * messages.
 */
#include "filereplacement/folder_users.h"

#include <vector>
#include <pwd.h>
#include <sys/stat.h>

namespace JorvakFileReplacement {

void shareLikeItsFolder(int fd, const std::string &folder) noexcept {
  struct stat st {};
  // A 0775 folder gives 0664; under a 0755 one the file's mode stays.
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    ::fchmod(fd, 0644 | (st.st_mode & (S_IWGRP | S_IWOTH)));
}

std::string userText(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
  // Reached for an unknown uid and a failed lookup alike.
  return "uid " + std::to_string(uid);
}

} // namespace JorvakFileReplacement
