// The shared-memory block of a series file: its name (by the folder's device and inode) and the
// block's own object (registry, counts and their repair).
#include "timeseries/file.h"
#include "timeseries/chunk_deflate.h"
#include "timeseries/untorn_metadata_driver.h"
#include "timeseries/process_id.h"
#include "filereplacement/replacement_temporary.h"
#include "matrix/to_string.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <fcntl.h>
#include <fstream>
#include <sys/sysmacros.h>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <boost/filesystem/operations.hpp>
#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace H5 {

namespace ipc = boost::interprocess;
namespace fs = boost::filesystem;
using talvix::Atom;

static_assert(offsetof(File::ProcessInfo, lastAliveTime) == 16, "layout of the shared-memory block");
static_assert(offsetof(File::ProcessInfo, type) == 24, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, mutex) == 8, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, cond) == 48, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, writerState) == 1856, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, writerPid) == 1860, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, activeReaders) == 1864, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, processes) == 1872, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, processesSize) == 5104, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, flushRequest) == 5112, "layout of the shared-memory block");
static_assert(offsetof(File::SharedMemObject, mark) == 5116, "layout of the shared-memory block");
static_assert(sizeof(File::SharedMemObject) == 5120, "layout of the shared-memory block");

// ---- shared-memory block -------------------------------------------------------------

namespace {

// The name of a block whose encoded name is too long for a name: a fixed-length digest of what
// it encodes. No encoded name takes its form (its device number is hexadecimal).
std::string hashedShmName(const std::string &identity) {
  // A namespace of its own for the names of blocks, so that they are no UUID of anything else.
  static const boost::uuids::uuid blockNames = boost::uuids::string_generator()("6f1e2b9c-4d3a-5c8e-9a71-0b2d4e6f8a13");
  const boost::uuids::uuid id = boost::uuids::name_generator_sha1(blockNames)(identity);
  static const char digits[] = "0123456789abcdef";
  std::string name = "chronakShm_sha1_";
  for (std::uint8_t byte : id) {
    name += digits[byte >> 4];
    name += digits[byte & 15];
  }
  return name;
}

// "chronakShm_<device>_<inode>_" of a folder, both in hexadecimal: one folder has one prefix
// however it is reached (a link, a bind mount, another mount namespace), where its path would
// differ from one way to another.
std::string prefixOfFolder(const fs::path &folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0)
    throw fs::filesystem_error("Cannot name the shared-memory block of a file in this folder", folder,
                               boost::system::error_code(errno, boost::system::system_category()));
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "chronakShm_%llx_%llx_", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return prefix;
}

// The block of the file `name` in `folder` (a canonical one): the folder's prefix and the name,
// letters and digits kept, any other byte b as "_<b>_".
std::string shmNameIn(const fs::path &folder, const std::string &name) {
  std::string block = prefixOfFolder(folder);
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      block += static_cast<char>(c);
    else
      block += "_" + std::to_string(static_cast<unsigned>(c)) + "_";
  }
  // The platform takes names of up to NAME_MAX bytes (the leading "/" not counted).
  return block.size() <= NAME_MAX ? block : hashedShmName(block);
}

std::string shmNameOfCanonical(const fs::path &canonical) {
  return shmNameIn(canonical.parent_path(), canonical.filename().string());
}

} // namespace

// The block's name of a data file that may not exist yet: the name it has once a writer has
// made it there (no link can be in its place then).
std::string File::blockNameOf(const fs::path &filename_) {
  boost::system::error_code ec;
  if (fs::symlink_status(filename_, ec).type() != fs::file_not_found)
    return shmNameOfCanonical(fs::canonical(filename_));
  const fs::path absolute = fs::absolute(filename_);
  return shmNameIn(fs::canonical(absolute.parent_path()), absolute.filename().string());
}

std::string File::createShmName(const fs::path &filename_) { return shmNameOfCanonical(fs::canonical(filename_)); }

std::string File::blockNamePrefixOf(const fs::path &folder) { return prefixOfFolder(fs::canonical(folder)); }

File::SharedMemObject::SharedMemObject(std::uint32_t mark_) : shmUseCount(0) {
  mutex.init();
  try {
    cond.init();
  } catch (...) {
    mutex.destroy();
    throw;
  }
  writerState = none;
  writerPid = 0;
  activeReaders = 0;
  processesSize = 0;
  flushRequest = false;
  std::memset(reserved, 0, sizeof(reserved));
  mark = mark_;
}

std::uint32_t File::SharedMemObject::markOf(const struct stat &object) {
  // A 64-bit mix (splitmix64's finaliser) of what identifies the object, folded to 32 bits.
  auto mix = [](std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  };
  std::uint64_t h = mix(suiteMark);
  for (std::uint64_t part : {static_cast<std::uint64_t>(object.st_dev), static_cast<std::uint64_t>(object.st_ino),
                             static_cast<std::uint64_t>(object.st_uid)})
    h = mix(h ^ part);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::string File::SharedMemObject::unusableState(const struct stat *object) const {
  std::string why = mutex.unusableState(object);
  if (!why.empty())
    return "its mutex cannot be locked: " + why;
  why = cond.getWaitersMutex().unusableState(object);
  if (!why.empty())
    return "the mutex of its waiters cannot be locked: " + why;
  return "";
}

std::size_t File::SharedMemObject::processCount() const {
  return static_cast<std::size_t>(std::min<std::uint64_t>(processesSize, Internal::maxProcesses));
}

File::ProcessInfo *File::SharedMemObject::findProcess(const boost::uuids::uuid &uuid) {
  auto n = processCount();
  for (std::size_t i = 0; i < n; ++i)
    if (processes[i].UUID == uuid)
      return &processes[i];
  return nullptr;
}

void File::SharedMemObject::removeProcess(std::size_t index) {
  auto n = processCount();
  if (index >= n)
    return;
  for (std::size_t i = index + 1; i < n; ++i)
    processes[i - 1] = processes[i];
  processesSize = n - 1;
}

void File::SharedMemObject::repairAfterOwnerDied() {
  processesSize = processCount();
  // A removal torn in the middle leaves one entry twice in a row.
  for (std::size_t i = 1; i < processCount();) {
    if (processes[i].UUID == processes[i - 1].UUID)
      removeProcess(i);
    else
      ++i;
  }
  std::uint64_t readers = 0;
  bool writer = false;
  for (std::size_t i = 0; i < processCount(); ++i) {
    if (processes[i].type == write)
      writer = writer || writerPid == 0 || processes[i].pid == writerPid;
    else
      ++readers;
  }
  // Every active reader and the writer that holds the writer state are registered, and
  // every registered File is attached.
  activeReaders = std::min(activeReaders, readers);
  if (!writer || writerState < none || writerState > swmr) {
    writerState = none;
    writerPid = 0;
  }
  shmUseCount = std::max<std::uint64_t>(shmUseCount, processCount());
  cond.notifyAll();
}

} // namespace H5
