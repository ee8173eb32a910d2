// The close of a series file: the HDF5 file closed and published or dropped, the role given
// back, the block detached; a forked copy's close that touches nothing of its opener's.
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

extern "C" void *H5I_remove(hid_t id);

namespace H5 {

namespace ipc = boost::interprocess;
namespace fs = boost::filesystem;
using talvix::Atom;

namespace {

// Unsigned counters never drop below zero, whatever a recovery did before.
void decrement(std::uint64_t &counter) {
  if (counter > 0)
    --counter;
}

} // namespace

// ---- closing -------------------------------------------------------------------------

namespace {
std::atomic<bool> leftUnclosed{false};

// HDF5 1.10 releases a file whose last writes fail at its close (a full disk) but keeps its
// id, on the released memory; its exit handler closes that id again and crashes, in every
// program that uses the library (a Python or Java host, an FMU's host). The id is taken out
// of HDF5's table without a second release. Where that fails the file stays counted as left
// unclosed (the runner then ends without HDF5's exit handler).
// H5I_remove is HDF5's own (exported, not in its public headers): it takes an id out of the
// table and gives back the object without releasing it.
void forgetFailedFileID(hid_t fileID) {
  if (H5Iis_valid(fileID) > 0 && !H5I_remove(fileID))
    leftUnclosed.store(true);
  H5Eclear2(H5E_DEFAULT);
}
}

bool File::anyFileLeftUnclosed() { return leftUnclosed.load(); }

void File::close() { closeFile(true); }

void File::discard() { closeFile(false); }

void File::closeFile(bool publishNewFile) {
  // A forked copy's close leaves the opener's file, block and threads as they are: the copy's
  // HDF5 objects go with the File, writing nothing (the file driver's part).
  if (!openedHere())
    return;
  // The tree is closed whatever failed in it (a row that could not be written): the file is
  // released all the same, and the first failure raised.
  std::exception_ptr failure;
  if (keepsTree && !remakeFailed && id.valid()) {
    treeKept = false;
    try {
      GroupBase::keepForRemake();
      treeKept = true;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  try {
    GroupBase::close();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  if (!id.valid()) {
    if (failure)
      std::rethrow_exception(failure);
    return;
  }
  const unsigned types = H5F_OBJ_DATASET | H5F_OBJ_GROUP | H5F_OBJ_DATATYPE | H5F_OBJ_ATTR | H5F_OBJ_LOCAL;
  ssize_t count = H5Fget_obj_count(id, types);
  if (count < 0)
    throw Exception(getPath(), "Internal error: H5Fget_obj_count failed");
  if (count > 0) {
    std::vector<hid_t> ids(count);
    ssize_t got = H5Fget_obj_ids(id, types, count, ids.data());
    if (got < 0)
      throw Exception(getPath(), "Internal error: H5Fget_obj_ids failed");
    std::string message =
        "Internal error: Can not close file since " + std::to_string(count) + " elements are still open:\n";
    for (ssize_t i = 0; i < got; ++i) {
      char objName[1000];
      ssize_t length = H5Iget_name(ids[i], objName, sizeof(objName));
      if (length <= 0)
        throw Exception(getPath(), "Internal error: H5Iget_name");
      message += "type=" + std::to_string(static_cast<int>(H5Iget_type(ids[i]))) + " name=" + objName + "\n";
    }
    if (failure)
      std::rethrow_exception(failure);
    throw Exception(getPath(), message);
  }
  // Closing writes what HDF5 still holds, which fails on a full disk: the holder lets go of
  // its reference (an extra one taken first) and the last one is closed here, checked.
  const hid_t fileID = id.getID();
  H5Iinc_ref(fileID);
  id.reset();
  const bool closed = H5Fclose(fileID) >= 0;
  if (!closed) {
    if (!failure)
      failure = std::make_exception_ptr(
          Exception(getPath(), "Closing the file " + filename + " failed.", Internal::hdf5ErrorStack()));
    forgetFailedFileID(fileID);
  }
  // A new file that was never published: a whole one takes its name now (unless it is to be
  // discarded); one whose last writes failed is dropped, and the old file stays. One
  // published before is not synced again: the one sync at its publication keeps the file
  // whole, and a short run (a parameter sweep of many) must not wait for the disk twice.
  if (closed) {
    try {
      if (!creatingName.empty() && publishNewFile)
        publish(false, true);
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  discardCreated();
  // A closed writer writes nothing more: it gives its role back at once, not at its end, so
  // that another writer of the file (another system of this process, another process) may
  // write it while this File lives; remake takes the role again as the first open did.
  if (access == write && sharedData) {
    try {
      Internal::ScopedLock lock(sharedData->mutex, this, "close");
      trace("Set writerState=none until remake and notify");
      giveUpWriterRole();
      sharedData->cond.notifyAll();
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  if (failure)
    std::rethrow_exception(failure);
}

bool File::ownEntryLost() {
  if (registered && !entryLost && !sharedData->findProcess(processUUID))
    entryLost = true;
  return entryLost;
}

void File::closeReader(bool closeHDF5File) {
  closeRole("Close HDF5 reader file", "closeReader", [this] {
    trace("Decrement activeReaders, set thread exit flag and notify");
    if (countedAsReader && !ownEntryLost())
      decrement(sharedData->activeReaders);
    countedAsReader = false;
    exitThread = true;
  }, closeHDF5File);
}

void File::closeWriter(bool closeHDF5File) {
  closeRole("Close HDF5 writer file", "closeWriter", [this] {
    trace("Set writerState=none and notify");
    giveUpWriterRole();
  }, closeHDF5File);
}

void File::closeRole(std::string_view closeTrace, std::string_view lockContext,
                     const std::function<void()> &giveBack, bool closeHDF5File) {
  trace(closeTrace);
  std::exception_ptr failure;
  try {
    if (closeHDF5File)
      close();
  } catch (...) {
    failure = std::current_exception();
  }
  if (sharedData) {
    try {
      Internal::ScopedLock lock(sharedData->mutex, this, lockContext);
      giveBack();
      sharedData->cond.notifyAll();
    } catch (...) {
      // Without the mutex the listener cannot be told in order; tell it all the same, so
      // that it is not left running on a File that goes away.
      exitThread = true;
      sharedData->cond.notifyAll();
      if (!failure)
        failure = std::current_exception();
    }
  }
  try {
    deinitProcessInfo();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  if (listenerThread.joinable() && listenerThread.get_id() != std::this_thread::get_id()) {
    trace("Join thread");
    listenerThread.join();
    trace("Thread joined");
  }
  if (failure)
    std::rethrow_exception(failure);
}

void File::detach() {
  trace("Trying to lock file: dtor");
  ipc::file_lock fileLock(lockFile.c_str());
  ipc::scoped_lock<ipc::file_lock> fileLocked(fileLock, ipc::defer_lock);
  lockLockFile(fileLocked);
  trace("File locked: dtor");
  std::uint64_t count;
  {
    Internal::ScopedLock lock(sharedData->mutex, this, "dtor");
    if (!entryLost)
      decrement(sharedData->shmUseCount);
    count = sharedData->shmUseCount;
    attached = false;
    trace("Decrement shmUseCount");
  }
  // Counts that no live File holds (those of processes killed before their detach) do not
  // keep the block.
  if (count == 0 || othersAttached() == Liveness::gone) {
    trace("Shared memory is no longer used, remove it");
    sharedData->cond.destroy();
    sharedData->mutex.destroy();
    ipc::shared_memory_object::remove(shmName.c_str());
  }
  trace("Unlock file: dtor");
}

bool File::openedHere() const { return opener == Internal::currentProcessId(); }

void File::refuseInForkedCopy() const {
  if (!openedHere())
    throw Exception(getPath(), "The file " + filename + " belongs to the process " + std::to_string(opener) +
                                   ", which opened it: this process (" + std::to_string(Internal::currentProcessId()) +
                                   "), made from it by fork, writes nothing of it.");
}

void File::abandonForkedCopy() noexcept {
  // The threads are the opener's (this process has none of them), and so are the temporary's
  // name, the block's counts and the liveness locks, which this process shares by its inherited
  // descriptors: nothing of them is waited for, removed, counted down or unlocked here.
  if (pingThread.joinable())
    pingThread.detach();
  if (listenerThread.joinable())
    listenerThread.detach();
  std::lock_guard<std::mutex> guard(temporaryGuard);
  (void)temporary.release();
  creatingName.clear();
  livenessFd = -1;
  holdsWriterRoleLock = false;
  attached = false;
}

namespace {

// The Files of this process from their construction to their release, for
// leaveOpenFilesForExit. Never destroyed: a File of a static object may outlive the statics.
struct OpenFiles {
  std::mutex guard;
  std::vector<File *> files;
};

OpenFiles &openFiles() {
  static OpenFiles *const all = new OpenFiles;
  return *all;
}

} // namespace

void File::listAsOpen() {
  OpenFiles &all = openFiles();
  std::lock_guard<std::mutex> guard(all.guard);
  all.files.push_back(this);
}

void File::unlistAsOpen() noexcept {
  OpenFiles &all = openFiles();
  std::lock_guard<std::mutex> guard(all.guard);
  all.files.erase(std::remove(all.files.begin(), all.files.end(), this), all.files.end());
}

void File::leaveOpenFilesForExit() noexcept {
  // Held throughout: a File that another thread destroys meanwhile waits for it in its
  // release, and then finds itself left.
  OpenFiles &all = openFiles();
  std::lock_guard<std::mutex> guard(all.guard);
  for (File *file : all.files) {
    file->release(false);
    file->leftForExit = true;
  }
  all.files.clear();
}

void File::release(bool closeHDF5File) noexcept {
  if (closeHDF5File)
    unlistAsOpen();
  if (leftForExit)
    return;
  if (!openedHere()) {
    abandonForkedCopy();
    return;
  }
  auto report = [this](const std::exception_ptr &failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception &ex) {
      warn(std::string("Chronak: Exception during destructor: ") + ex.what());
    } catch (...) {
      warn("Chronak: Unknown exception during destructor.");
    }
  };
  try {
    if (access == read)
      closeReader(closeHDF5File);
    else
      closeWriter(closeHDF5File);
  } catch (...) {
    report(std::current_exception());
  }
  // Whatever failed above, no thread may outlive this object.
  try {
    stopPingThread();
  } catch (...) {
    report(std::current_exception());
  }
  dropEntryLocks();
  if (listenerThread.joinable()) {
    exitThread = true;
    if (sharedData)
      sharedData->cond.notifyAll();
    if (listenerThread.get_id() == std::this_thread::get_id()) {
      // Destroyed from its own callback (which callbacks must not do): never wait for itself.
      warn("Chronak: " + filename + ": A File was destroyed by its own callback.");
      listenerThread.detach();
    } else
      listenerThread.join();
  }
  if (sharedData && attached) {
    try {
      detach();
    } catch (...) {
      report(std::current_exception());
    }
  }
  closeLivenessDescriptor();
}

} // namespace H5
