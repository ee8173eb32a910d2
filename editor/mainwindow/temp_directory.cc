#include "editor/mainwindow/temp_directory.h"
#include "timeseries/file.h"
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace bfs = boost::filesystem;

namespace JorvakGUI {

namespace {

const char ownerFile[] = ".owner";

bfs::path defaultBase() {
  boost::system::error_code ec;
  return bfs::is_directory("/dev/shm", ec) ? bfs::path("/dev/shm") : bfs::temp_directory_path();
}

// The start time of the process (clock ticks since boot, field 22 of its stat line): with
// the process id it names one process, whatever ids are used again later. 0 when it is gone.
unsigned long long processStart(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line))
    return 0;
  // The command name in parentheses may hold spaces: the fields after it are counted.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  unsigned long long start = 0;
  fields >> start;
  return start;
}

std::string ownerText(long pid) { return std::to_string(pid) + " " + std::to_string(processStart(pid)) + "\n"; }

// Whether the editor named in the run directory's owner file has ended. A directory without
// a readable owner (one being made, or of another program) is never abandoned.
bool abandoned(const bfs::path &dir) {
  std::ifstream in((dir / ownerFile).string());
  long pid = 0;
  unsigned long long start = 0;
  if (!(in >> pid >> start) || pid <= 0 || start == 0)
    return false;
  return processStart(pid) != start;
}

}

bfs::path makeUniqueTempDirectory(const bfs::path &base_) {
  const bfs::path base = base_.empty() ? defaultBase() : base_;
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
    if (mkdir(dir.c_str(), 0700) == 0) {
      // Who owns it, for the editors that start after this one has died.
      // Direct write: the owner file of the editor's own run directory.
      std::ofstream((dir / ownerFile).string()) << ownerText(getpid());
      return dir;
    }
    if (errno != EEXIST)
      throw std::runtime_error("Cannot create the temporary directory " + dir.string() + ": " + std::strerror(errno));
  }
  throw std::runtime_error("Cannot create a temporary directory in " + base.string() + ": every name drawn exists");
}

bool removeSharedMemoryOfRunDirectory(const bfs::path &dir) {
  // The blocks of the series files that were in it: their names begin with the directory's.
  std::string prefix;
  try {
    prefix = H5::File::blockNamePrefixOf(dir);
  } catch (const std::exception &) {
    return false;
  }
  boost::system::error_code listError;
  for (bfs::directory_iterator block("/dev/shm", listError), blocksEnd; !listError && block != blocksEnd;
       block.increment(listError)) {
    const std::string name = block->path().filename().string();
    if (name.rfind(prefix, 0) == 0)
      boost::interprocess::shared_memory_object::remove(name.c_str());
  }
  return true;
}

std::vector<bfs::path> removeAbandonedRunDirectories(const bfs::path &base_) {
  const bfs::path base = base_.empty() ? defaultBase() : base_;
  std::vector<bfs::path> removed;
  boost::system::error_code ec;
  for (bfs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const bfs::path dir = it->path();
    struct stat st;
    if (dir.filename().string().rfind("jorvakgui_", 0) != 0 || lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid() || !abandoned(dir))
      continue;
    if (!removeSharedMemoryOfRunDirectory(dir))
      continue;
    boost::system::error_code removeError;
    bfs::remove_all(dir, removeError);
    if (!removeError)
      removed.push_back(dir);
  }
  return removed;
}

}
