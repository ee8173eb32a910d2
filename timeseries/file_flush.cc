// A series file at work: the writer's flushes, its switch to SWMR and the publication of its
// new file, the reader's refresh and its listener for the writer's requests.
#include "timeseries/file.h"
#include "timeseries/flush_clock.h"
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

using Internal::coarseNanoseconds;
using Internal::intervalNanoseconds;
using Internal::later;

// ---- operations ----------------------------------------------------------------------

void File::requestFlush() {
  if (!sharedData)
    return;
  Internal::ScopedLock lock(sharedData->mutex, this, "requestFlush");
  trace("Set flushRequest and notify");
  sharedData->flushRequest = true;
  flushRequested = true;
  sharedData->cond.notifyAll();
}

bool File::requestFlush(NoWait) {
  if (!sharedData)
    return true;
  Internal::ScopedLock lock(sharedData->mutex, this, "requestFlush without waiting", std::try_to_lock);
  if (!lock.owns())
    return false;
  trace("Set flushRequest");
  sharedData->flushRequest = true;
  flushRequested = true;
  // Not notified: no waiter waits for the request itself (the writer looks at it at its rows,
  // the listeners wait for it to be served), and the list of waiters has a lock of its own
  // that a stopped writer may hold as well.
  return true;
}

void File::flushIfRequested() {
  if (access != write)
    throw Exception(getPath(), "flushIfRequested() can only be called for writing files");
  refuseInForkedCopy();
  // Called at every plot row: the chunks that the row's series handed to the compression
  // thread start now, with one wake-up. A look at the flag spares the shared mutex while
  // nobody asks; the flag is set under the mutex, a request seen a row late is served then.
  Internal::startQueuedChunks();
  const std::int64_t now = coarseNanoseconds();
  const bool due = now >= nextFlushAt;
  if (!due && !__atomic_load_n(&sharedData->flushRequest, __ATOMIC_ACQUIRE) && !msgAct(Atom::Debug))
    return;
  bool requested;
  {
    Internal::ScopedLock lock(sharedData->mutex, this, "flushIfRequested, before flush");
    requested = sharedData->flushRequest;
  }
  if (!requested && !due) {
    trace("No flush request");
    return;
  }
  trace(requested ? "Flushing now" : "Flushing now: the flush interval has passed");
  // The next interval counts from this flush, so that a slow flush is not repeated at once.
  nextFlushAt = later(now, flushIntervalNs);
  flushWholeFile();
  if (!requested)
    return;
  Internal::ScopedLock lock(sharedData->mutex, this, "flushIfRequested, after flush");
  trace("Unset flushRequest and notify");
  sharedData->flushRequest = false;
  sharedData->cond.notifyAll();
}

void File::setFlushInterval(double seconds) {
  if (access != write)
    throw Exception(getPath(), "setFlushInterval() can only be called for writing files");
  flushIntervalNs = intervalNanoseconds(seconds, getPath());
  nextFlushAt = later(coarseNanoseconds(), flushIntervalNs);
}

void File::enableSWMR() {
  prepareSWMR();
  publishSWMR();
}

void File::prepareSWMR() {
  if (access != write)
    throw Exception(getPath(), "enableSWMR() can only be called for writing files");
  refuseInForkedCopy();
  trace("enableSWMR in writer and call H5Fstart_swmr_write");
  GroupBase::enableSWMR();
  if (H5Fstart_swmr_write(id) < 0)
    throw Exception(getPath(), "Switching the file " + filename +
                                   " to SWMR writing failed (an attribute still open, or the file cannot be written).",
                    Internal::hdf5ErrorStack());
  // On disk before the rename: a loss of power leaves the old file or the whole new one. HDF5
  // holds its own descriptor; the temporary's, which holds the lock, syncs the same file.
  if (!creatingName.empty())
    if (const int error = temporary->sync())
      throw Exception(getPath(), "Writing the new file " + creatingName + " to disk failed: " +
                                     std::strerror(error) + ".");
}

void File::publishSWMR(bool syncFolder) {
  if (access != write)
    throw Exception(getPath(), "enableSWMR() can only be called for writing files");
  refuseInForkedCopy();
  // Its structure is written: under its own name from now on, before any reader comes in.
  publish(true, syncFolder);
  Internal::ScopedLock lock(sharedData->mutex, this, "enableSWMR");
  trace("Set writerState=swmr and notify");
  if (!ownEntryLost())
    sharedData->writerState = swmr;
  sharedData->cond.notifyAll();
}

void File::flushWholeFile() {
  GroupBase::writeCached();
  if (id.valid() && H5Fflush(id, H5F_SCOPE_LOCAL) < 0)
    throw Exception(getPath(), "Flushing the file failed.", Internal::hdf5ErrorStack());
}

void File::refresh() {
  if (access != read)
    throw Exception(getPath(), "refresh() can only be called for reading files");
  GroupBase::refresh();
}

std::vector<std::function<void()>> File::refreshSteps() {
  if (access != read)
    throw Exception(getPath(), "refresh() can only be called for reading files");
  std::vector<std::function<void()>> steps;
  appendRefreshSteps(steps);
  return steps;
}

std::vector<std::function<void()>> File::closeSteps() {
  if (access != read)
    throw Exception(getPath(), "closeSteps() can only be called for reading files");
  std::vector<std::function<void()>> steps;
  appendCloseSteps(steps);
  return steps;
}

void File::publish(bool synced, bool syncFolder) {
  if (creatingName.empty())
    return;
  trace("Rename " + creatingName + " to " + publishedName);
  // On disk before the rename and the rename in the folder after it: a loss of power leaves
  // the old file or the whole new one. HDF5 holds its own descriptor; the temporary's, which
  // holds the lock, syncs the same file.
  int error = synced ? 0 : temporary->sync();
  // Direct write: the rename that publishes the locked temporary.
  if (error == 0 && ::rename(creatingName.c_str(), publishedName.c_str()) != 0)
    error = errno;
  if (error != 0) {
    const std::string created = creatingName;
    discardCreated();
    throw Exception(getPath(), "Renaming the new file " + created + " to " + publishedName +
                                   " failed: " + std::strerror(error) + ".");
  }
  // The lock goes with the temporary's name: on the data file it would block the block's
  // tools, which lock the data file itself.
  {
    std::lock_guard<std::mutex> guard(temporaryGuard);
    temporary->renamed();
    temporary->close();
    creatingName.clear();
  }
  if (syncFolder)
    JorvakFileReplacement::syncFolderOf(publishedName);
}

void File::discardCreated() noexcept {
  if (creatingName.empty())
    return;
  std::lock_guard<std::mutex> guard(temporaryGuard);
  temporary->removeName();
  creatingName.clear();
}

void File::refreshTemporary() {
  std::lock_guard<std::mutex> guard(temporaryGuard);
  if (!temporary || !temporary->isOpen() || temporary->path().empty())
    return;
  // Only where it is getting old: a writer at work changes it itself.
  struct stat st {};
  if (::fstat(temporary->descriptor(), &st) == 0 &&
      ::time(nullptr) - st.st_mtime >= JorvakFileReplacement::liveWriterRefreshSeconds / 2)
    temporary->refresh();
}

void File::listenForRequest() {
  auto call = [this](const std::function<void()> &callback) {
    try {
      callback();
    } catch (const std::exception &ex) {
      warn("Chronak: " + filename + ": Exception in a callback of the reader: " + ex.what());
    } catch (...) {
      warn("Chronak: " + filename + ": Unknown exception in a callback of the reader.");
    }
  };
  try {
    trace("Thread started");
    Internal::ScopedLock lock(sharedData->mutex, this, "listenForRequest", Internal::Party::listener);
    auto served = [this] { return flushRequested && !sharedData->flushRequest; };
    auto writerEnded = [this] { return lastWriterState != none && sharedData->writerState == none; };
    while (true) {
      wait(lock, "", [&] { return sharedData->writerState == writeRequest || served() || writerEnded() || exitThread; });
      if (served() || writerEnded()) {
        flushRequested = false;
        if (refreshCallback) {
          trace("The writer has flushed this file. Notify the reader.");
          call(refreshCallback);
        } else
          trace("The writer has flushed this file but the reader does not handle such nofitications.");
      }
      lastWriterState = sharedData->writerState;
      if (sharedData->writerState == writeRequest) {
        if (closeRequestCallback) {
          trace("The writer wants to write this file. Notify the reader.");
          call(closeRequestCallback);
        } else
          trace("The writer wants to write this file but the reader does not handle such requests.");
        break;
      }
      if (exitThread)
        break;
    }
  } catch (const std::exception &ex) {
    warn("Chronak: " + filename + ": The listener thread ended by an exception: " + ex.what());
  } catch (...) {
    warn("Chronak: " + filename + ": The listener thread ended by an unknown exception.");
  }
}

} // namespace H5
