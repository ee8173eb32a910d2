#include "filereplacement/open_files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace JorvakFileReplacement {

std::string baseOfLink(std::string target) {
  const std::string deleted = " (deleted)";
  if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
    target.resize(target.size() - deleted.size());
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

int holdsOpen(pid_t pid, const struct stat &file, const std::string &name) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR *dir = ::opendir(fds.c_str());
  if (!dir)
    return errno == ENOENT ? 0 : -1;
  int found = 0;
  while (const dirent *e = ::readdir(dir)) {
    if (e->d_name[0] == '.')
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
      found = 1;
      break;
    }
    char target[4096];
    const ssize_t n = ::readlinkat(::dirfd(dir), e->d_name, target, sizeof target - 1);
    if (!name.empty() && n > 0 && baseOfLink(std::string(target, static_cast<std::size_t>(n))) == name) {
      found = 1;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

} // namespace JorvakFileReplacement
