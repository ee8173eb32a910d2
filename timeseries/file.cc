// A series file's construction: the process-wide defaults, the attachment to its block, the
// writer's new file and its role, the reader's open.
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

int File::defaultCompression = 1;
double File::minimalDeflateGain = 0.2;
int File::defaultChunkSize = 100;
int File::defaultCacheSize = 100;
double File::defaultFlushInterval = 1.0;

namespace {

// The hidden lock file beside the data file: ".<name>.lock".
fs::path lockFileName(const fs::path &dataFile) {
  return dataFile.parent_path() / ("." + dataFile.filename().string() + ".lock");
}

// The access list of both roles: the file is closed when nothing is open through it any
// more, and HDF5 takes no file locks of its own (the exclusion of writer and readers is
// this protocol's; an HDF5_USE_FILE_LOCKING of the environment still has the last word).
// The access list of both roles: the file is closed when nothing is open through it any
// more, and HDF5 takes no file locks of its own (the exclusion of writer and readers is
// this protocol's; an HDF5_USE_FILE_LOCKING of the environment still has the last word).
ScopedHID accessList(const std::string &path) {
  ScopedHID fapl(H5Pcreate(H5P_FILE_ACCESS), &H5Pclose);
  H5Pset_fclose_degree(fapl, H5F_CLOSE_SEMI);
  if (H5Pset_file_locking(fapl, false, true) < 0)
    throw Exception(path, "Switching off HDF5's file locking failed.", Internal::hdf5ErrorStack());
  return fapl;
}

} // namespace

namespace Internal {

namespace {

// Switches HDF5's default automatic error printing (the multi-line HDF5-DIAG dump on
// stderr) off, once per process, when it is still the installed handler: the library's
// exceptions carry the error stack in one line instead. A handler the host program
// installed is left alone.
void silenceDefaultErrorPrinting() {
  static std::once_flag once;
  std::call_once(once, [] {
    // HDF5's printer is an internal function: a new error stack starts with it installed.
    H5E_auto2_t installed = nullptr, printer = nullptr;
    void *data = nullptr, *printerData = nullptr;
    const hid_t fresh = H5Ecreate_stack();
    if (fresh < 0)
      return;
    const bool known = H5Eget_auto2(fresh, &printer, &printerData) >= 0;
    H5Eclose_stack(fresh);
    if (known && H5Eget_auto2(H5E_DEFAULT, &installed, &data) >= 0 && installed && installed == printer &&
        data == printerData)
      H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  });
}

} // namespace

} // namespace Internal

using Internal::coarseNanoseconds;
using Internal::intervalNanoseconds;
using Internal::later;

// ---- construction --------------------------------------------------------------------

File::File(const fs::path &filename_, FileAccess type_, const std::function<void()> &closeRequestCallback_,
           const std::function<void()> &refreshCallback_)
    : File(filename_, type_, closeRequestCallback_, refreshCallback_, true) {}

File::File(const fs::path &filename_, FileAccess type_, const std::function<void()> &closeRequestCallback_,
           const std::function<void()> &refreshCallback_, bool waitForWriter_)
    : GroupBase(nullptr, filename_.string()), filename(filename_.string()), access(type_),
      closeRequestCallback(closeRequestCallback_), refreshCallback(refreshCallback_), waitForWriter(waitForWriter_) {
  processUUID = boost::uuids::random_generator_pure()();
  opener = Internal::currentProcessId();

  if (std::getenv("CHRONAK_DEBUG"))
    setMessageStreamActive(Atom::Debug, true);
  trace("Process UUID = " + boost::uuids::to_string(processUUID));
  file = this;
  Internal::silenceDefaultErrorPrinting();

  try {
    listAsOpen();
    try {
      openOrCreateShm();
    } catch (const ipc::interprocess_exception &ex) {
      // Its shared memory counts towards the limits of files (a full /dev/shm, a file-size
      // limit): name the file the failure is about.
      throw Exception(getPath(), "Creating the shared-memory block " + shmName + " of " + filename +
                                     " failed: " + ex.what());
    }
    if (access == read)
      openReader();
    else
      openWriter();
  } catch (...) {
    release();
    throw;
  }
}

File::File(const fs::path &filename_, NoWait, const std::function<void()> &closeRequestCallback_,
           const std::function<void()> &refreshCallback_)
    : File(filename_, read, closeRequestCallback_, refreshCallback_, false) {}

WriterNotReady::~WriterNotReady() = default;

File::~File() { release(); }

void File::trace(std::string_view text) {
  if (!msgAct(Atom::Debug))
    return;
  Internal::writeLine(msg(Atom::Debug), std::string("Chronak: ").append(filename).append(": ").append(text));
}

void File::warn(const std::string &text) {
  try {
    Internal::writeLine(msg(Atom::Warn), text);
  } catch (...) {
  }
}

void File::openOrCreateShm() {
  // No block where this File may not write the data file: a writer refuses, a reader works on
  // its own. A writer makes no empty data file in place of a missing one (the file appears
  // when a run publishes it, whole); a reader does, as its block's name needs the file.
  struct stat before {};
  const bool existed = ::lstat(filename.c_str(), &before) == 0;
  if (access == write && !existed) {
    const fs::path folder = fs::absolute(filename).parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return;
  } else {
    // Direct write: opened to take the writer's lock, nothing written.
    const int fd = ::open(filename.c_str(), O_WRONLY | O_APPEND | (access == write ? 0 : O_CREAT) | O_CLOEXEC, 0666);
    if (fd < 0)
      return;
    ::close(fd);
  }

  trace("Touch file");
  // Absolute, so that the detach finds the same lock file after a change of working folder.
  lockFile = lockFileName(fs::absolute(filename));
  shmName = blockNameOf(filename);

  trace("Trying to lock file: openOrCreateShm");
  ipc::file_lock fileLock = openLockFile();
  ipc::scoped_lock<ipc::file_lock> fileLocked(fileLock, ipc::defer_lock);
  lockLockFile(fileLocked);
  trace("File locked: openOrCreateShm");

  openBlock();
  {
    Internal::ScopedLock lock(sharedData->mutex, this, "openOrCreateShm, increment shmUseCount");
    ++sharedData->shmUseCount;
    attached = true;
  }
  trace("Unlock file: openOrCreateShm");
}

void File::openWriter() {
  if (!sharedData)
    throw Exception(getPath(), "The file " + filename + " is not writeable");
  {
    Internal::ScopedLock lock(sharedData->mutex, this, "openWriter");
    initProcessInfo();
    takeWriterRoleWhenFree(lock);
  }

  flushIntervalNs = intervalNanoseconds(defaultFlushInterval, getPath());
  // A data file that is a link is written where the link points, as in place.
  // Both names are absolute: a process that changes its working folder before the rename (a
  // host that runs several instances, each in its own folder) still publishes where it created.
  boost::system::error_code ec;
  const fs::path target = fs::is_symlink(filename, ec) ? fs::canonical(filename, ec) : fs::path(filename);
  publishedName = fs::absolute(ec ? fs::path(filename) : target).string();
  createNewFile();
}

void File::createNewFile() {
  trace("Create HDF5 file");
  ScopedHID fapl = accessList(getPath());
  H5Pset_libver_bounds(fapl, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
  // A writer killed at any moment leaves every index block whole that it wrote before: the
  // rows it said flushed stay readable.
  Internal::useUntornMetadataWrites(fapl, filename, [this](const std::string &text) { warn(text); });
  ScopedHID fcpl(H5Pcreate(H5P_FILE_CREATE), &H5Pclose);
  H5Pset_link_creation_order(fcpl, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
  // No times in the root group's header: the same content gives the same file.
  H5Pset_obj_track_times(fcpl, 0);
  // The new file is made under a temporary name beside the old one, which stays whole until
  // the new one's structure is written: a writer killed before then leaves the old file.
  // Hidden and locked while this writer lives, in the scheme every replacing writer of the
  // suite uses: the temporaries that killed writers left are removed first (with the writer
  // role held, also those of the earlier ".<uuid>.new" scheme).
  {
    std::lock_guard<std::mutex> guard(temporaryGuard);
    temporary = std::make_unique<JorvakFileReplacement::ReplacementTemporary>();
    if (const int err = temporary->create(publishedName, 0666, true))
      throw Exception(getPath(), "Creating the new file beside " + publishedName + " failed: " + std::strerror(err) + ".");
    creatingName = temporary->path();
  }
  try {
    // Direct write: HDF5 makes the new file in the locked temporary of the replacing writers.
    id.reset(H5Fcreate(creatingName.c_str(), H5F_ACC_TRUNC, fcpl, fapl), &H5Fclose);
  } catch (const Exception &ex) {
    discardCreated();
    throw Exception(getPath(), ex.getMessage(), ex.getHDF5Errors());
  }
  nextFlushAt = later(coarseNanoseconds(), flushIntervalNs);
}

void File::retakeWriterRole() {
  Internal::ScopedLock lock(sharedData->mutex, this, "remake");
  if (ownEntryLost())
    throw Exception(getPath(), "The file " + filename + " cannot be made anew: another process took this writer "
                                                       "for gone and removed its entry.");
  takeWriterRoleWhenFree(lock);
}

void File::takeWriterRoleWhenFree(Internal::ScopedLock &lock) {
  // A holder of the role that has ended is taken out now, not at the next keep-alive pass:
  // only a live one is waited for.
  takeOutGoneFiles(boost::posix_time::microsec_clock::universal_time(), nullptr);
  // Another writer has this file (a second run in the same directory, say): the wait may be
  // long, so it is announced as a warning that names that process.
  if (sharedData->writerState != none) {
    const std::string holder = writerRoleHolder();
    if (!holder.empty())
      Internal::writeLine(msg(Atom::Warn), "Chronak: " + filename + ": Blocking until other writer has finished. " +
                                               holder + "; waiting until it has closed it.");
  }
  wait(lock, "", [this] { return sharedData->writerState == none; }, true);
  activateWriterRole(lock);
}

void File::giveUpWriterRole() {
  // Only the state this File took is given back: a writer that failed while waiting for
  // another one leaves that one's state alone, and so does a File whose entry was removed as
  // crashed (its state was reset then).
  if (ownsWriterState && !ownEntryLost()) {
    sharedData->writerState = none;
    sharedData->writerPid = 0;
  }
  ownsWriterState = false;
  giveBackWriterRole();
}

void File::activateWriterRole(Internal::ScopedLock &lock) {
  if (sharedData->activeReaders != 0) {
    trace("Set writerState=writeRequest and notify");
    takeWriterRole(writeRequest);
    sharedData->cond.notifyAll();
    wait(lock, "Blocking until all readers have closed.", [this] { return sharedData->activeReaders == 0; }, true);
  }
  trace("Set writerState=active and notify");
  takeWriterRole(active);
  sharedData->cond.notifyAll();
}

void File::remake() {
  if (access != write)
    throw Exception(getPath(), "remake() can only be called for writing files");
  refuseInForkedCopy();
  if (id.valid())
    throw Exception(getPath(), "The file " + filename + " is open: only a closed file can be made anew.");
  if (!treeKept)
    throw Exception(getPath(), "The file " + filename + " cannot be made anew: its close kept no tree "
                                                       "(keepTreeForRemake before the close).");
  retakeWriterRole();
  createNewFile();
  try {
    remakeContents();
  } catch (...) {
    // The half-made file goes, the kept tree stays for another try.
    remakeFailed = true;
    try {
      discard();
    } catch (...) {
    }
    remakeFailed = false;
    throw;
  }
}

void File::openReader() {
  if (sharedData) {
    Internal::ScopedLock lock(sharedData->mutex, this, "openReader");
    initProcessInfo();
    takeOutGoneFiles(boost::posix_time::microsec_clock::universal_time(), nullptr);
    if (!waitForWriter && sharedData->writerState != none && sharedData->writerState != swmr)
      throw WriterNotReady(getPath(), "The file " + filename + " is being written and not readable before its writer "
                                      "has written its first row.");
    wait(
        lock, "Blocking until no writer exists or the writer is in SWMR state.",
        [this] { return sharedData->writerState == none || sharedData->writerState == swmr; }, true);
    lastWriterState = sharedData->writerState;
    trace("Increment activeReaders and notify");
    ++sharedData->activeReaders;
    countedAsReader = true;
    sharedData->cond.notifyAll();
    trace("Start thread");
    exitThread = false;
    Internal::withSignalsBlocked([this] { listenerThread = std::thread(&File::listenForRequest, this); });
  }

  trace("Open HDF5 file");
  ScopedHID fapl = accessList(getPath());
  if (H5Pset_metadata_read_attempts(fapl, readerMetadataReadAttempts) < 0)
    throw Exception(getPath(), "Bounding the metadata read attempts failed.", Internal::hdf5ErrorStack());
  hid_t fileID = H5Fopen(filename.c_str(), H5F_ACC_RDONLY | H5F_ACC_SWMR_READ, fapl);
  if (fileID >= 0)
    id.reset(fileID, &H5Fclose);
  else {
    openFailed = true;
    openErrors = Internal::hdf5ErrorStack();
    warn("Chronak: " + filename +
         ": The file cannot be opened as HDF5 file for reading (missing, unreadable, empty or not an HDF5 "
         "file); its content cannot be accessed.");
  }
}

std::string File::notOpenReason() const {
  if (openFailed)
    return "The file " + filename +
           " cannot be opened as HDF5 file for reading (missing, unreadable, empty, truncated or not an HDF5 file).";
  return "The file " + filename + " is closed.";
}

} // namespace H5
