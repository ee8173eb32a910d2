#include "editor/mainwindow/temp_directory.h"
#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>

namespace bfs = boost::filesystem;

namespace JorvakGUI {

bfs::path makeUniqueTempDirectory(const bfs::path &base_) {
  bfs::path base = base_;
  if (base.empty()) {
    boost::system::error_code ec;
    base = bfs::is_directory("/dev/shm", ec) ? bfs::path("/dev/shm") : bfs::temp_directory_path();
  }
  static const char hex[] = "0123456789abcdef";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "jorvakgui_";
    for (int group = 0; group < 4; ++group) {
      if (group > 0)
        name += '-';
      for (int i = 0; i < 4; ++i)
        name += hex[random() % 16];
    }
    const bfs::path dir = base / name;
    if (mkdir(dir.c_str(), 0700) == 0)
      return dir;
    if (errno != EEXIST)
      throw std::runtime_error("Cannot create the temporary directory " + dir.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error("Cannot create a temporary directory in " + base.string() + ": every name drawn exists");
}

}
