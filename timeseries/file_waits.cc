// The waits of a series file for its block: the block's mutex held for a scope, a lock that
// another process holds waited for in slices, the lock file, the condition waits.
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

// ---- scoped lock ---------------------------------------------------------------------

namespace Internal {

// Each party has its own stop signal, and asking does not consume it: boost's
// interruption_requested leaves the request pending. The owner's flag is the one that
// File::interruptWaits sets.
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

// Asks through the open descriptor, not by name, so the answer concerns the object this File holds
// even if the name now belongs to another block.
bool BlockLockWaiter::lockedObject(struct stat &object) const {
  const int fd = file.shm.get_mapping_handle().handle;
  return fd >= 0 && ::fstat(fd, &object) == 0;
}

// The holder comes as words, so the unseen case is recognised by the phrase unseenHolder inside
// them; lockFileHolder builds its text with the same constant.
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

// Every path throws. An empty why means that the wait was stopped, a filled one that the lock
// cannot be taken. A stopped keep-alive thread gets boost::thread_interrupted, which is no
// std::exception, so a handler for that type does not catch it.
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

// The lock is bound with defer_lock so that the trace line comes before any waiting. The waiter
// dereferences file_, which must not be null.
ScopedLock::ScopedLock(RobustMutex &mutex, File *file_, std::string_view context_, Party party)
    : waiter(*file_, party), lock(mutex, ipc::defer_lock), file(file_), context(context_) {
  if (file->msgAct(Atom::Debug))
    file->trace(std::string("Trying to lock mutex: ").append(context));
  lock.lock();
  locked(mutex);
}

// If the mutex is held by another, the object is still constructed but owns nothing, and locked()
// with its repair is skipped: ownership must be checked before the guarded data is touched.
ScopedLock::ScopedLock(RobustMutex &mutex, File *file_, std::string_view context_, std::try_to_lock_t)
    : waiter(*file_, Party::owner), lock(mutex, ipc::defer_lock), file(file_), context(context_) {
  if (!lock.try_lock()) {
    if (file->msgAct(Atom::Debug))
      file->trace(std::string("Mutex held by another, not waiting: ").append(context));
    return;
  }
  locked(mutex);
}

void ScopedLock::locked(RobustMutex &mutex) {
  try {
    // The counts belong to the block, so they are repaired only when the mutex taken is the
    // block's own, told by its address.
    if (RobustMutex::takeOwnerDied() && file->sharedData && &mutex == &file->sharedData->mutex) {
      file->sharedData->repairAfterOwnerDied();
      writeLine(file->msg(Atom::Info), "Chronak: " + file->filename +
                                           ": A process died while it held the shared-memory mutex; "
                                           "the counts of the shared memory were repaired.");
    }
    if (file->msgAct(Atom::Debug))
      file->trace(std::string("Mutex locked: ").append(context));
  } catch (...) {
    // An exception here leaves the constructor, so ~ScopedLock does not run; the mutex is given
    // back before the exception goes on.
    lock.unlock();
    throw;
  }
}

ScopedLock::~ScopedLock() {
  // Building the trace can throw, and an exception leaving a destructor ends the program, so it is
  // dropped. The line is written before the unlock, since members are destroyed after this body.
  try {
    if (file->msgAct(Atom::Debug))
      file->trace(std::string(lock.mutex() ? "Unlock mutex: " : "Nothing to unlock, moved to other lock: ")
                      .append(context));
  } catch (...) {
  }
  // The scoped lock unlocks, if it refers to a mutex and owns it.
}

} // namespace Internal

void File::lockLockFile(ipc::scoped_lock<ipc::file_lock> &locked) {
  // A free lock file is taken at once; only a held one is polled, with a sleep of one slice before
  // each further try.
  if (locked.try_lock())
    return;
  Internal::BlockLockWaiter waiter(*this, Internal::Party::owner);
  Internal::awaitLock(
      "its lock file " + lockFile.string(),
      [&](std::chrono::milliseconds slice) {
        const auto ns = std::chrono::nanoseconds(slice).count();
        // timespec wants whole seconds and a rest below one second: a slice of 1500 ms gives 1 s
        // and 500000000 ns. A signal may cut the sleep short, which only brings the next try
        // forward.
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
  // Device numbers in hex and the inode in decimal, as the table prints them: major 8, minor 1,
  // inode 131 give " 08:01:131 ". The blanks at both ends keep inode 131 from matching 1310.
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
    // The match begins at the blank after the pid, so searching back from at - 1 finds the blank
    // before it: in "WRITE 1234 08:01:131 0 EOF" strtol reads 1234.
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

// The flag names no File, so it is not limited to the waits of this one. While it is set, an
// interruptible wait whose condition does not hold yet fails at once.
void File::interruptWaits() noexcept { Internal::setWaitsInterrupted(true); }

void File::resumeWaits() noexcept { Internal::setWaitsInterrupted(false); }

// The caller holds the block's mutex through lock. The condition is evaluated several times, so it
// must be repeatable and free of side effects.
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
  // The wait gives the mutex up and takes it again without passing through ScopedLock::locked, so
  // a holder that died meanwhile is handled here, before the condition is read from the counts
  // once more.
  if (Internal::RobustMutex::takeOwnerDied())
    sharedData->repairAfterOwnerDied();
  // The condition decides, not the flag: an interrupt that arrives when the condition already
  // holds does not fail the wait.
  if (!condition())
    throw Exception(getPath(), "Waiting for the file " + filename + " was interrupted by the user's request.");
  trace(std::string("Waiting condition passed, continue: ").append(message));
}

} // namespace H5
