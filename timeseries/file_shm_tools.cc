// Diagnostics of the shared-memory block of a data file: dump and forced removal.
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <boost/filesystem/operations.hpp>
#include <boost/date_time/posix_time/posix_time_io.hpp>
#include <boost/date_time/posix_time/time_formatters.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/sync/file_lock.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/uuid/uuid_io.hpp>
#include "timeseries/file.h"

namespace H5 {

namespace ipc = boost::interprocess;
namespace fs = boost::filesystem;
using talvix::Atom;

namespace {

void debugLine(const fs::path &filename_, const std::string &text) {
  if (Atom::msgActStatic(Atom::Debug))
    Internal::writeLine(Atom::msgStatic(Atom::Debug), "Chronak: " + filename_.string() + text);
}

const char *writerStateName(File::WriterState state) {
  switch (state) {
  case File::none:
    return "none";
  case File::writeRequest:
    return "writeRequest";
  case File::active:
    return "active";
  case File::swmr:
    return "swmr";
  }
  return "";
}

} // namespace

void File::dumpSharedMemory(const fs::path &filename_) { dumpSharedMemory(filename_, std::cout); }

namespace {

// The block of a data file, also of one that its writer has not published yet (the file is
// missing then); a missing file without block fails as createShmName does.
std::string blockOf(const fs::path &filename_, bool &dataFileExists) {
  boost::system::error_code ec;
  dataFileExists = fs::symlink_status(filename_, ec).type() != fs::file_not_found;
  if (!dataFileExists) {
    try {
      const std::string name = File::blockNameOf(filename_);
      ipc::shared_memory_object shm(ipc::open_only, name.c_str(), ipc::read_only);
      return name;
    } catch (...) {
    }
  }
  return File::createShmName(filename_);
}

} // namespace

void File::dumpSharedMemory(const fs::path &filename_, std::ostream &out) {
  bool dataFileExists;
  const std::string name = blockOf(filename_, dataFileExists);
  std::unique_ptr<ipc::file_lock> fileLock;
  ipc::scoped_lock<ipc::file_lock> fileLocked;
  if (dataFileExists) {
    fileLock = std::make_unique<ipc::file_lock>(filename_.c_str());
    debugLine(filename_, ": Trying to lock file: dumpSharedMemory");
    fileLocked = ipc::scoped_lock<ipc::file_lock>(*fileLock);
    debugLine(filename_, ": File locked: dumpSharedMemory");
  }

  debugLine(filename_, ": Try to open shared memory named " + name);
  ipc::mapped_region region;
  struct stat object {};
  try {
    ipc::shared_memory_object shm(ipc::open_only, name.c_str(), ipc::read_write);
    if (::fstat(shm.get_mapping_handle().handle, &object) != 0)
      throw ipc::interprocess_exception("unreadable");
    region = ipc::mapped_region(shm, ipc::read_write);
    // A block that is too small (left empty by a failed creation) is not read.
    if (region.get_size() < sizeof(SharedMemObject))
      throw ipc::interprocess_exception("too small");
  } catch (...) {
    out << "The Chronak HDF5 file of the following name does not have an associated shared memory."
              << std::endl;
    out << "filename: " << filename_.string() << std::endl;
    return;
  }
  auto *data = static_cast<SharedMemObject *>(region.get_address());

  out << "Dump of the shared memory associated with a Chronak HDF5 file." << std::endl;
  out << "This dump prints the shared memory WITHOUT locking the memory." << std::endl;
  out << "filename: " << filename_.string() << std::endl;
  out << "shared memory name: " << name << std::endl;
  out << "shmUseCount: " << data->shmUseCount << std::endl;
  // A mutex in a state it cannot be locked in (a block made by another program) is not tried:
  // the C library could end the tool by an assertion.
  const std::string unusable = data->mutex.unusableState(&object);
  if (!unusable.empty()) {
    out << "mutex: unusable (" << unusable << "; remove the block: chronak-shm remove " << filename_.string() << ")"
        << std::endl;
  } else {
    bool locked = !data->mutex.try_lock();
    if (!locked) {
      // A holder that died leaves the counts to be repaired by whoever locks next.
      if (Internal::RobustMutex::takeOwnerDied())
        data->repairAfterOwnerDied();
      data->mutex.unlock();
    }
    out << "mutex: " << (locked ? "locked" : "unlocked") << std::endl;
  }
  out << "writerState: " << writerStateName(data->writerState) << std::endl;
  out << "activeReaders: " << data->activeReaders << std::endl;
  for (std::size_t i = 0; i < data->processCount(); ++i) {
    const ProcessInfo &entry = data->processes[i];
    out << "processes: UUID=" << boost::uuids::to_string(entry.UUID)
              << " lastAliveTime=" << boost::posix_time::to_simple_string(entry.lastAliveTime)
              << " type=" << (entry.type == write ? "write" : "read") << std::endl;
  }
  debugLine(filename_, ": Unlock file: dumpSharedMemory");
}

void File::removeSharedMemory(const fs::path &filename_) { removeSharedMemory(filename_, std::cout); }

void File::removeSharedMemory(const fs::path &filename_, std::ostream &out) {
  bool dataFileExists;
  const std::string name = blockOf(filename_, dataFileExists);
  out << "Remove shared memory for Chronak HDF5 file." << std::endl;
  out << "filename: " << filename_.string() << std::endl;
  out << "shared memory name: " << name << std::endl;
  ipc::shared_memory_object::remove(name.c_str());
}

} // namespace H5
