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

int File::defaultCompression = 1;
double File::minimalDeflateGain = 0.2;
int File::defaultChunkSize = 100;
int File::defaultCacheSize = 100;
double File::defaultFlushInterval = 1.0;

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

namespace {

// The hidden lock file beside the data file: ".<name>.lock".
fs::path lockFileName(const fs::path &dataFile) {
  return dataFile.parent_path() / ("." + dataFile.filename().string() + ".lock");
}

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

// A monotonic clock read at every plot row: the coarse one costs a few nanoseconds and is
// exact to some milliseconds, enough for flush intervals of a second.
std::int64_t coarseNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// `interval` nanoseconds after `from`; an infinite interval never comes.
std::int64_t later(std::int64_t from, std::int64_t interval) {
  return interval > std::numeric_limits<std::int64_t>::max() - from ? std::numeric_limits<std::int64_t>::max()
                                                                     : from + interval;
}

// A flush interval in seconds (0: every row, infinity: never) as nanoseconds.
std::int64_t intervalNanoseconds(double seconds, const std::string &path) {
  if (!(seconds >= 0))
    throw Exception(path, "The flush interval must be ≥ 0 s, not " + talvix::toString(seconds, 15) + ".");
  if (seconds >= 1e9) // some 30 years: never
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

// Unsigned counters never drop below zero, whatever a recovery did before.
void decrement(std::uint64_t &counter) {
  if (counter > 0)
    --counter;
}

} // namespace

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

// ---- scoped lock ---------------------------------------------------------------------

namespace Internal {

bool BlockLockWaiter::stopRequested() const {
  switch (party) {
  case Party::keepAlive:
    return boost::this_thread::interruption_requested();
  case Party::listener:
    return file.exitThread.load();
  case Party::owner:
    break;
  }
  return waitsInterrupted();
}

bool BlockLockWaiter::lockedObject(struct stat &object) const {
  const int fd = file.shm.get_mapping_handle().handle;
  return fd >= 0 && ::fstat(fd, &object) == 0;
}

void BlockLockWaiter::holdsTooLong(const std::string &what, const std::string &holder) {
  // A holder that cannot be seen from here is nobody this user could be told to end by a
  // number, and its block is not to be removed while it may live.
  if (holder.find(unseenHolder) != std::string::npos) {
    file.warn("Chronak: " + file.filename + ": Waiting for " + what + ", which " + holder +
              " has held for a second already, where the runs and readers of the file hold it for moments only. If "
              "a run or reader of the file in a container or under another user hangs, end it there. An interrupt "
              "(Ctrl-C) ends this wait.");
    return;
  }
  file.warn("Chronak: " + file.filename + ": Waiting for " + what + ", which " + holder +
            " has held for a second already, where the runs and readers of the file hold it for moments only. If that "
            "process hangs, end it; if it is no program of this suite, or the wait goes on once it has ended, the "
            "shared-memory block /dev/shm/" + file.shmName + " of the file is damaged: end the runs and readers of "
            "the file, remove the block (chronak-shm remove " + file.filename + ") and run again. An interrupt "
            "(Ctrl-C) ends this wait.");
}

void BlockLockWaiter::giveUp(const std::string &what, const std::string &holder, const std::string &why) {
  if (why.empty() && party == Party::keepAlive)
    throw boost::thread_interrupted();
  if (why.empty())
    throw Exception(file.getPath(), "Waiting for the file " + file.filename + " was interrupted by the user's request (" +
                                        what + " is held by " + holder + ").");
  throw Exception(file.getPath(), "The file " + file.filename + " cannot be used: " + what + " cannot be locked: " +
                                      why + ". Remove the block /dev/shm/" + file.shmName +
                                      " once the runs and readers of the file have ended (chronak-shm remove " +
                                      file.filename + "), then run again.");
}

ScopedLock::ScopedLock(RobustMutex &mutex, File *file_, std::string_view context_, Party party)
    : waiter(*file_, party), lock(mutex, ipc::defer_lock), file(file_), context(context_) {
  if (file->msgAct(Atom::Debug))
    file->trace(std::string("Trying to lock mutex: ").append(context));
  lock.lock();
  try {
    if (RobustMutex::takeOwnerDied() && file->sharedData && &mutex == &file->sharedData->mutex) {
      file->sharedData->repairAfterOwnerDied();
      writeLine(file->msg(Atom::Info), "Chronak: " + file->filename +
                                           ": A process died while it held the shared-memory mutex; "
                                           "the counts of the shared memory were repaired.");
    }
    if (file->msgAct(Atom::Debug))
      file->trace(std::string("Mutex locked: ").append(context));
  } catch (...) {
    lock.unlock();
    throw;
  }
}

ScopedLock::~ScopedLock() {
  try {
    if (file->msgAct(Atom::Debug))
      file->trace(std::string(lock.mutex() ? "Unlock mutex: " : "Nothing to unlock, moved to other lock: ")
                      .append(context));
  } catch (...) {
  }
  // The scoped lock unlocks, if it refers to a mutex and owns it.
}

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

void File::lockLockFile(ipc::scoped_lock<ipc::file_lock> &locked) {
  if (locked.try_lock())
    return;
  Internal::BlockLockWaiter waiter(*this, Internal::Party::owner);
  Internal::awaitLock(
      "its lock file " + lockFile.string(),
      [&](std::chrono::milliseconds slice) {
        const auto ns = std::chrono::nanoseconds(slice).count();
        timespec pause{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        nanosleep(&pause, nullptr);
        return locked.try_lock();
      },
      [this] { return lockFileHolder(); }, [] { return std::string(); });
}

std::string File::lockFileHolder() const {
  // Read from the kernel's table of locks: a descriptor of the lock file opened and closed here
  // would drop every lock of this process on it (another File's of this process too).
  struct stat st {};
  if (::stat(lockFile.c_str(), &st) != 0)
    return "a holder that has just let it go";
  char device[64];
  std::snprintf(device, sizeof device, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream table("/proc/locks");
  for (std::string line; std::getline(table, line);) {
    const auto at = line.find(device);
    if (at == std::string::npos || line.find(" WRITE ") == std::string::npos)
      continue;
    // "N: POSIX  ADVISORY  WRITE <pid> <device> <start> <end>": the pid before the device.
    const auto pidStart = line.rfind(' ', at - 1);
    const long pid = std::strtol(line.c_str() + pidStart + 1, nullptr, 10);
    if (pid <= 0)
      return "a program that locks it by an open file description (which names no process)";
    return Internal::processInWords(static_cast<pid_t>(pid));
  }
  // The table leaves out the locks of processes that this pid namespace does not contain.
  return Internal::seesEveryProcess()
             ? "a holder that has just let it go"
             : "a process that is " + std::string(Internal::unseenHolder) + " (in another pid namespace)";
}

void File::interruptWaits() noexcept { Internal::setWaitsInterrupted(true); }

void File::resumeWaits() noexcept { Internal::setWaitsInterrupted(false); }

void File::wait(Internal::ScopedLock &lock, std::string_view message, const std::function<bool()> &condition,
                bool interruptible) {
  trace(std::string("Waiting for: ").append(message));
  if (interruptible && Internal::waitsInterrupted() && !condition())
    throw Exception(getPath(), "Waiting for the file " + filename + " was interrupted by the user's request.");
  if (!message.empty() && !condition())
    Internal::writeLine(msg(Atom::Info), std::string("Chronak: ").append(filename).append(": ").append(message));
  std::function<bool()> stop;
  if (interruptible)
    stop = [] { return Internal::waitsInterrupted(); };
  sharedData->cond.wait(lock.getLock(), condition, stop);
  if (Internal::RobustMutex::takeOwnerDied())
    sharedData->repairAfterOwnerDied();
  if (!condition())
    throw Exception(getPath(), "Waiting for the file " + filename + " was interrupted by the user's request.");
  trace(std::string("Waiting condition passed, continue: ").append(message));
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

// ---- closing -------------------------------------------------------------------------

bool File::ownEntryLost() {
  if (registered && !entryLost && !sharedData->findProcess(processUUID))
    entryLost = true;
  return entryLost;
}

void File::closeReader() {
  closeRole("Close HDF5 reader file", "closeReader", [this] {
    trace("Decrement activeReaders, set thread exit flag and notify");
    if (countedAsReader && !ownEntryLost())
      decrement(sharedData->activeReaders);
    countedAsReader = false;
    exitThread = true;
  });
}

void File::closeWriter() {
  closeRole("Close HDF5 writer file", "closeWriter", [this] {
    trace("Set writerState=none and notify");
    giveUpWriterRole();
  });
}

void File::closeRole(std::string_view closeTrace, std::string_view lockContext,
                     const std::function<void()> &giveBack) {
  trace(closeTrace);
  std::exception_ptr failure;
  try {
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

void File::release() noexcept {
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
      closeReader();
    else
      closeWriter();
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
