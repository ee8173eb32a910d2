// Registry of the Files attached to a block and their keep-alive threads.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/chrono/duration.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/thread/exceptions.hpp>
#include <boost/uuid/uuid_io.hpp>
#include "timeseries/file.h"
#include "timeseries/settings.h"

namespace H5 {

using talvix::Atom;

namespace {

constexpr int defaultFixAfter = 3000;
constexpr int defaultPingFrequency = 1000;

// CHRONAK_FIXAFTER, converted once per process: its value when set, 0 when unset. A value
// that is no integer is reported once (through `problem`) and taken as unset.
struct FixAfterOverride {
  std::once_flag once;
  int value{0};
  std::string problem;
};

FixAfterOverride &fixAfterOverride() {
  static FixAfterOverride override_;
  std::call_once(override_.once, [] {
    const char *text = std::getenv("CHRONAK_FIXAFTER");
    if (!text)
      return;
    try {
      override_.value = boost::lexical_cast<int>(text);
    } catch (const boost::bad_lexical_cast &) {
      override_.problem = std::string("The environment variable CHRONAK_FIXAFTER='") + text +
                          "' is no integer (milliseconds); it is ignored.";
    }
  });
  return override_;
}

// The bytes of the block's shared-memory object that carry the liveness locks, far beyond
// its data (locks beyond the end of a file are allowed and cost no space): one fixed byte
// for the writer role, and one per File, from 61 random bits of its UUID (a clash of two
// live Files of one block is out of reach).
constexpr off_t writerRoleByte = off_t(1) << 61;
// Held shared by every File from its attaching to its detaching.
constexpr off_t attachmentByte = writerRoleByte + 1;

off_t entryByte(const boost::uuids::uuid &uuid) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, uuid.data, sizeof(bits));
  return static_cast<off_t>((bits & ((std::uint64_t(1) << 61) - 1)) | (std::uint64_t(1) << 62));
}

int setByteLock(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int result;
  do
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

} // namespace

void File::openLivenessDescriptor() {
  const int fd = ::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0)
    throw Exception(getPath(), "Opening the shared-memory block " + shmName + " of " + filename + " failed: " +
                                   std::strerror(errno) + ".");
  // The same object as the one mapped: a name replaced in between is no block of this File.
  struct stat mapped {}, opened {};
  if (::fstat(shm.get_mapping_handle().handle, &mapped) != 0 || ::fstat(fd, &opened) != 0 ||
      mapped.st_dev != opened.st_dev || mapped.st_ino != opened.st_ino) {
    ::close(fd);
    throw Exception(getPath(), "The shared-memory block " + shmName + " of " + filename +
                                   " was replaced while it was opened.");
  }
  const int error = setByteLock(fd, attachmentByte, F_RDLCK);
  // A lock for writing there is no File's (they share it): a program that is none of the
  // suite holds the block, which then shows in use.
  if (error == 0 || error == EAGAIN || error == EACCES) {
    livenessFd = fd;
    return;
  }
  ::close(fd);
  // Without such locks the counts, time stamps and pids decide.
  if (error != EINVAL && error != EOPNOTSUPP)
    throw Exception(getPath(), "Locking the shared-memory block " + shmName + " of " + filename + " failed: " +
                                   std::strerror(error) + ".");
}

File::Liveness File::othersAttached() const {
  // Through this File's own descriptor, whose locks do not count: every lock of another File
  // from the writer role's byte on.
  return livenessOfLocks(livenessFd, writerRoleByte, 0);
}

void File::dropEntryLocks() noexcept {
  if (livenessFd >= 0) {
    setByteLock(livenessFd, entryByte(processUUID), F_UNLCK);
    setByteLock(livenessFd, writerRoleByte, F_UNLCK);
  }
  holdsWriterRoleLock = false;
}

void File::closeLivenessDescriptor() noexcept {
  // The attachment's lock goes with the descriptor.
  if (livenessFd >= 0)
    ::close(livenessFd);
  livenessFd = -1;
  holdsWriterRoleLock = false;
}

// An entry's and the role's locks are probed through the mapping's descriptor: the locks of
// this File's own one show too.
File::Liveness File::livenessOf(const ProcessInfo &entry) const {
  return livenessOfLocks(shm.get_mapping_handle().handle, entryByte(entry.UUID), 1);
}

File::Liveness File::writerRoleLiveness() const {
  return livenessOfLocks(shm.get_mapping_handle().handle, writerRoleByte, 1);
}

bool File::mayBeReadableNow(const boost::filesystem::path &filename_) {
  std::string name;
  try {
    name = blockNameOf(filename_);
  } catch (...) {
    return true; // no folder: the open says so
  }
  const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0)
    return true; // no block: no writer
  bool readable = true;
  struct stat object {};
  if (::fstat(fd, &object) == 0 && object.st_size >= static_cast<off_t>(sizeof(SharedMemObject))) {
    void *mapped = ::mmap(nullptr, sizeof(SharedMemObject), PROT_READ, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED) {
      const auto *block = static_cast<const SharedMemObject *>(mapped);
      if (__atomic_load_n(&block->mark, __ATOMIC_ACQUIRE) == SharedMemObject::markOf(object)) {
        const WriterState state = __atomic_load_n(&block->writerState, __ATOMIC_ACQUIRE);
        if (state != none && state != swmr) {
          // The holder of the role keeps a lock on its byte while it lives.
          const Liveness holder = locksLiveness(fd, writerRoleByte, 1);
          if (holder != Liveness::unknown)
            readable = holder == Liveness::gone;
          else {
            // Without such locks, by its process.
            const std::int32_t pid = __atomic_load_n(&block->writerPid, __ATOMIC_ACQUIRE);
            readable = pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
          }
        }
        // A holder stopped inside one of its moments under a lock holds it until it goes on.
        if (readable && (block->mutex.heldByTheLivingNow() || block->cond.getWaitersMutex().heldByTheLivingNow()))
          readable = false;
      }
      ::munmap(mapped, sizeof(SharedMemObject));
    }
  }
  ::close(fd);
  return readable;
}

File::Liveness File::livenessOfLocks(int fd, off_t start, off_t length) const {
  return livenessFd < 0 ? Liveness::unknown : locksLiveness(fd, start, length);
}

File::Liveness File::locksLiveness(int fd, off_t start, off_t length) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
    return Liveness::unknown;
  return probe.l_type == F_UNLCK ? Liveness::gone : Liveness::alive;
}

void File::takeWriterRole(WriterState state) {
  sharedData->writerState = state;
  sharedData->writerPid = static_cast<std::int32_t>(::getpid());
  ownsWriterState = true;
  if (livenessFd >= 0 && !holdsWriterRoleLock) {
    if (const int error = setByteLock(livenessFd, writerRoleByte, F_WRLCK))
      throw Exception(getPath(), "Locking the writer role of " + filename + " failed: " + std::strerror(error) + ".");
    holdsWriterRoleLock = true;
  }
}

void File::giveBackWriterRole() {
  if (holdsWriterRoleLock)
    setByteLock(livenessFd, writerRoleByte, F_UNLCK);
  holdsWriterRoleLock = false;
}

bool File::ownedWriterState(const ProcessInfo &entry) const {
  switch (writerRoleLiveness()) {
  case Liveness::gone:
    return true;
  case Liveness::alive:
    return false; // the holder lives: the entry was a writer that waited
  case Liveness::unknown:
    break;
  }
  return sharedData->writerPid == 0 || sharedData->writerPid == entry.pid;
}

void File::initProcessInfo() {
  trace("init process info and start thread");
  // A count beyond the registry's room is none that a File wrote: the block was written over.
  if (sharedData->processesSize > Internal::maxProcesses)
    throw Exception(getPath(), "The shared-memory block /dev/shm/" + shmName + " of " + filename +
                                   " is damaged: its registry counts " + std::to_string(sharedData->processesSize) +
                                   " attached Files, where it has room for " + std::to_string(Internal::maxProcesses) +
                                   ". Remove the block once the runs and readers of the file have ended (chronak-shm "
                                   "remove " + filename + "), then run again.");
  if (sharedData->processCount() >= Internal::maxProcesses)
    throw Exception(getPath(), "Too many processes are accessing the file " + filename + ": its shared-memory block "
                                   "lists " + std::to_string(Internal::maxProcesses) + " attached Files, all it has "
                                   "room for. Close one of its readers or writers, then open it again.");
  // The entry's lock is taken before the entry is listed (both under the mutex): a listed
  // entry without lock is one whose process has ended. Only a file system without such
  // locks leaves the decision to the time stamp and the pid.
  if (livenessFd >= 0)
    if (const int error = setByteLock(livenessFd, entryByte(processUUID), F_WRLCK))
      throw Exception(getPath(), "Locking the registry entry of " + filename + " failed: " + std::strerror(error) +
                                     ".");
  ProcessInfo &entry = sharedData->processes[sharedData->processCount()];
  entry.UUID = processUUID;
  entry.lastAliveTime = boost::posix_time::microsec_clock::universal_time();
  entry.type = access;
  entry.pid = static_cast<std::int32_t>(::getpid());
  sharedData->processesSize = sharedData->processCount() + 1;
  registered = true;
  Internal::withSignalsBlocked([this] { pingThread = boost::thread(&File::stillAlivePing, this); });
}

void File::stopPingThread() {
  pingThread.interrupt();
  if (pingThread.get_id() == boost::this_thread::get_id())
    throw boost::thread_resource_error(EDEADLK, "boost thread: trying joining itself");
  if (pingThread.joinable())
    pingThread.join();
}

void File::deinitProcessInfo() {
  trace("Interrupt thread and join");
  stopPingThread();
  trace("Thread joined");
  if (!sharedData)
    return;
  {
    Internal::ScopedLock lock(sharedData->mutex, this, "deinitProcessInfo");
    for (std::size_t i = 0; i < sharedData->processCount(); ++i)
      if (sharedData->processes[i].UUID == processUUID) {
        sharedData->removeProcess(i);
        break;
      }
  }
  dropEntryLocks();
}

bool File::takeOutGoneFiles(const boost::posix_time::ptime &now, const boost::posix_time::time_duration *timeout) {
  auto debugLine = [this](const std::string &text) {
    if (msgAct(Atom::Debug))
      Internal::writeLine(msg(Atom::Debug), text);
  };
  bool takenOut = false;
  for (std::size_t i = 0; i < sharedData->processCount();) {
    ProcessInfo &entry = sharedData->processes[i];
    // A free liveness lock proves the entry's File gone at once; a held one alive, however
    // old its time stamp (a stopped process). Without such locks an old time stamp alone
    // proves nothing: the entry is taken out only when its pid is gone as well.
    const Liveness liveness = entry.UUID == processUUID ? Liveness::alive : livenessOf(entry);
    if (liveness == Liveness::gone || (liveness == Liveness::unknown && timeout &&
                                       entry.lastAliveTime + *timeout < now && Internal::processGone(entry.pid))) {
      Internal::writeLine(msg(Atom::Info), "Chronak: Found process with too old keep alive timestamp: " +
                                               boost::uuids::to_string(entry.UUID) +
                                               " Assume that this process crashed. Remove it from shared memory.");
      if (entry.type == read) {
        debugLine("Chronak: Decrement activeReaders and shmUseCount, since a reader seem to have crashed, and "
                  "notify");
        if (sharedData->activeReaders > 0)
          --sharedData->activeReaders;
      } else if (ownedWriterState(entry)) {
        debugLine("Chronak: Set writerState=none and decrement shmUseCount, since the writer seem to have "
                  "crashed, and notify");
        sharedData->writerState = none;
        sharedData->writerPid = 0;
      } else {
        // A writer that crashed while it waited for another one: the state belongs to
        // the other one.
        debugLine("Chronak: Decrement shmUseCount, since a waiting writer seem to have crashed, and notify");
      }
      if (sharedData->shmUseCount > 0)
        --sharedData->shmUseCount;
      sharedData->removeProcess(i);
      sharedData->cond.notifyAll();
      takenOut = true;
    } else
      ++i;
  }
  // A role whose holder's lock is free: its holder ended after its entry was taken out (or
  // its entry was lost in a torn change).
  if (sharedData->writerState != none && !ownsWriterState && writerRoleLiveness() == Liveness::gone) {
    debugLine("Chronak: Set writerState=none, since the writer role is held by no live process, and notify");
    sharedData->writerState = none;
    sharedData->writerPid = 0;
    sharedData->cond.notifyAll();
    takenOut = true;
  }
  return takenOut;
}

std::string File::writerRoleHolder() const {
  switch (writerRoleLiveness()) {
  case Liveness::gone:
    return "";
  case Liveness::alive: {
    struct stat block {};
    bool unreadable = false;
    std::vector<pid_t> holders;
    if (::fstat(shm.get_mapping_handle().handle, &block) == 0)
      holders = Internal::processesHoldingLock(block, writerRoleByte, &unreadable);
    if (!holders.empty() && holders.front() == ::getpid())
      return "This process (" + std::to_string(holders.front()) +
             ") writes this file through another of its writers (a system or file of the same name whose run has "
             "not ended: it waits for that writer to close the file, from another thread, or until interrupted)";
    if (!holders.empty())
      return "The process " + std::to_string(holders.front()) + " writes this file";
    return unreadable ? "A process that this user cannot see (of another user, or in another pid namespace) writes "
                        "this file"
                      : "A process in another pid namespace writes this file";
  }
  case Liveness::unknown:
    break;
  }
  // Without liveness locks: the pid that took the role, which may deceive.
  const pid_t pid = sharedData->writerPid;
  if (pid > 0 && !Internal::processGone(pid))
    return "The process " + std::to_string(pid) + " writes this file";
  return "The process that took the role (pid " + std::to_string(pid) +
         " where it took it) is not seen here: it has ended or runs in another pid namespace";
}

void File::stillAlivePing() {
  // A problem is reported once, not at every pass.
  std::string lastProblem;
  auto report = [&](const std::string &problem) {
    if (!problem.empty() && problem != lastProblem)
      warn("Chronak: " + filename + ": " + problem);
    lastProblem = problem;
  };

  while (true) {
    // The settings are read outside the mutex, and a setting that cannot be had falls back
    // to its default: a missing HOME, a torn or damaged settings file or a bad
    // CHRONAK_FIXAFTER never ends the keep-alive.
    std::string problem;
    int fixAfter = defaultFixAfter;
    int pingFrequency = defaultPingFrequency;
    try {
      FixAfterOverride &override_ = fixAfterOverride();
      if (!override_.problem.empty())
        problem = override_.problem;
      if (override_.value > 0)
        fixAfter = override_.value;
      else
        fixAfter = Settings::getValue<int>("keepAlive/fixAfter", defaultFixAfter);
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Cannot read keepAlive/fixAfter (" + ex.what() +
                 "); using " + std::to_string(defaultFixAfter) + " ms.";
    }
    try {
      pingFrequency = Settings::getValue<int>("keepAlive/pingFrequency", defaultPingFrequency);
      if (pingFrequency <= 0) {
        problem += std::string(problem.empty() ? "" : " ") + "keepAlive/pingFrequency=" +
                   std::to_string(pingFrequency) + " is not positive; using " +
                   std::to_string(defaultPingFrequency) + " ms.";
        pingFrequency = defaultPingFrequency;
      }
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Cannot read keepAlive/pingFrequency (" + ex.what() +
                 "); using " + std::to_string(defaultPingFrequency) + " ms.";
    }

    try {
      Internal::ScopedLock lock(sharedData->mutex, this, "stillAlivePing", Internal::Party::keepAlive);
      const auto now = boost::posix_time::microsec_clock::universal_time();
      if (ProcessInfo *own = sharedData->findProcess(processUUID))
        own->lastAliveTime = now;
      const auto timeout = boost::posix_time::microseconds(static_cast<std::int64_t>(fixAfter) * 1000);
      takeOutGoneFiles(now, &timeout);
    } catch (const boost::thread_interrupted &) {
      throw;
    } catch (const std::exception &ex) {
      problem += std::string(problem.empty() ? "" : " ") + "Keep-alive pass failed: " + ex.what();
    } catch (...) {
      problem += std::string(problem.empty() ? "" : " ") + "Keep-alive pass failed by an unknown exception.";
    }
    try {
      refreshTemporary();
    } catch (...) {
    }
    try {
      report(problem);
    } catch (...) {
    }

    try {
      boost::this_thread::sleep_for(boost::chrono::milliseconds(pingFrequency));
    } catch (const boost::thread_interrupted &) {
      return; // the File closes
    }
  }
}

} // namespace H5
