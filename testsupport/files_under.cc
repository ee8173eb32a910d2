#include "testsupport/files_under.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace jorvak_test {

namespace {
void collect(const fs::path &folder, std::vector<std::string> &files) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // Folders are entered as a recursive iterator enters them (not through a link); a file
    // counts through a link too.
    std::error_code typeError;
    if (fs::is_directory(it->symlink_status(typeError)))
      collect(it->path(), files);
    else if (!typeError && fs::is_regular_file(it->status(typeError)))
      files.push_back(it->path().string());
  }
}
} // namespace

std::vector<std::string> filesUnder(const std::string &root) {
  std::vector<std::string> files;
  collect(root, files);
  std::sort(files.begin(), files.end());
  return files;
}

} // namespace jorvak_test
