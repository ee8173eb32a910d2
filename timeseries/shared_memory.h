#ifndef CHRONAK_SHARED_MEMORY_H
#define CHRONAK_SHARED_MEMORY_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <pthread.h>
#include <sys/types.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/uuid/uuid.hpp>
#include "timeseries/export.h"

// The shared-memory block through which the writer and the readers of one data file meet,
// and the interprocess helpers around it. The block holds no pointers and no heap data: it
// is mapped at a different address in every process. Its layout (5120 bytes) is binding for
// every program of the suite.

namespace H5 {

class CHRONAK_EXPORT File;

namespace Internal {

// A process-shared pthread mutex (40 bytes, the layout of a pthread_mutex_t), made robust:
// when the process that holds it dies, the next locker gets it (EOWNERDEAD), marks it
// consistent again and is told so (see takeOwnerDied), instead of every other process
// blocking for ever.
class CHRONAK_EXPORT RobustMutex {
public:
  // Initialises the mutex in place (process-shared, robust). Throws
  // boost::interprocess::interprocess_exception "pthread_mutexattr_xxxx failed" or
  // "pthread_mutex_init failed".
  void init();
  void destroy();

  // Blocking lock. Returns true (and remembers it for this thread, see takeOwnerDied) when
  // the previous owner died while holding the mutex. Throws boost::interprocess::lock_exception
  // when the mutex cannot be locked. Another process may hold the mutex as long as it likes
  // (or its lock word may name a process that never locked it): the wait goes by the thread's
  // LockWaiter (see awaitLock), ending by its exception.
  bool lock();
  // Non-blocking; true when locked (also after a dead owner, remembered as above).
  bool try_lock();
  void unlock();

  // True once after a lock of this thread found the owner dead; clears the mark.
  static bool takeOwnerDied();

  // Why the mutex cannot be locked as it is (empty when it can): a block made by another
  // program, or scribbled over, may hold bytes on which the C library's lock blocks for ever
  // or ends the process by an assertion, so a mutex of a block found in place is judged by
  // its bytes before its first lock. It must be of the kind init() makes and not be left
  // unrecoverable, and a holder it names must exist (a real holder is waited for a moment).
  // The holder of a mutex in a shared-memory object (`object`, else the one of this thread's
  // LockWaiter) must be one of the processes that have the object open (mutexHolderOf).
  std::string unusableState(const struct stat *object = nullptr) const;

  // Whether a live thread holds the mutex at this moment, read from its word without locking:
  // a lock would wait for it. A holder that died, or a word that names nobody, counts as free
  // (the lock finds out).
  bool heldByTheLivingNow() const;

private:
  // The contended lock: awaitLock with slices of pthread_mutex_clocklock; the C library's code.
  int lockWaiting();

  pthread_mutex_t mutex;
};
static_assert(sizeof(RobustMutex) == 40, "layout of the shared-memory block");

using Lock = boost::interprocess::scoped_lock<RobustMutex>;

// The party of a thread that waits for a lock that another process may hold (a mutex of a
// block, a block's lock file): it says when the wait is to end and tells the user of a long
// one. Set for a scope by WaitingAs, so that every lock of the thread inside it (the relock
// after a condition wait, the waiters' mutex too) goes by it.
class LockWaiter {
public:
  // Asked between the slices of a wait, without the lock: whether to give up now.
  virtual bool stopRequested() const = 0;
  // Once per wait, when it has lasted longLockWait: `what` is waited for, `holder` holds it
  // (in words: "the process N (name)").
  virtual void holdsTooLong(const std::string &what, const std::string &holder) = 0;
  // Ends the wait by an exception: stopped (`why` empty), or the lock can never be had (`why`
  // says what is wrong with it).
  [[noreturn]] virtual void giveUp(const std::string &what, const std::string &holder, const std::string &why) = 0;
  // The shared-memory object whose mutexes this thread waits for (false: none known), by which
  // their holders are judged (mutexHolderOf).
  virtual bool lockedObject(struct stat &object) const {
    (void)object;
    return false;
  }

  virtual ~LockWaiter() = default;
};

// Makes `waiter` the LockWaiter of this thread while it lives (the one before comes back).
class WaitingAs {
public:
  explicit WaitingAs(LockWaiter &waiter);
  ~WaitingAs();
  WaitingAs(const WaitingAs &) = delete;
  WaitingAs &operator=(const WaitingAs &) = delete;

private:
  LockWaiter *previous;
};

// A wait is tried in slices of lockWaitSlice: a stop request ends it at the end of its slice
// (so a lock taken after an interrupt still gets one slice, far more than anybody holds a
// block's lock in use). Once it has lasted longLockWait it is told (LockWaiter::holdsTooLong).
inline constexpr std::chrono::milliseconds lockWaitSlice{100};
inline constexpr std::chrono::milliseconds longLockWait{1000};

// Whether the waits of this process for its series files are to end (File::interruptWaits,
// from a signal handler too); asked where a thread has no LockWaiter.
bool waitsInterrupted() noexcept;
void setWaitsInterrupted(bool interrupted) noexcept;

// Waits for a lock that another process may hold, by this thread's LockWaiter (without one:
// until waitsInterrupted, then std::runtime_error). `trySlice` tries to take the lock for at
// most one slice and says whether it did; `holder` names the holder in words; `unusable`,
// asked after every slice, says why the lock can never be had (empty: it can). `what` names
// what is waited for.
void awaitLock(const std::string &what, const std::function<bool(std::chrono::milliseconds)> &trySlice,
               const std::function<std::string()> &holder, const std::function<std::string()> &unusable);

// Words of a holder that is not to be seen from here (it runs in a pid namespace that this one
// does not contain, or its descriptors cannot be read): nobody can be told to end it by a
// number of this namespace, nor to remove the block it uses.
inline constexpr std::string_view unseenHolder = "not to be seen from here";

// The process (or thread) `tid` in words, as this pid namespace sees it: "the process N
// (name)", "the thread T of the process N (name)", or that it is not to be seen from here.
std::string processInWords(pid_t tid);
// Whether this process sees every process of the machine under the numbers of its own pid
// namespace (it runs in the first one, with its own /proc).
bool seesEveryProcess();

// The holder of a mutex in the shared-memory object `object` whose lock word names the thread
// `tid`. The word holds the thread's number in its own pid namespace, which in another one may
// be nobody's or another process's: the processes that have the object open (as /proc/*/fd
// shows them) decide. The thread of one of them whose innermost number is `tid` is named by
// this namespace's numbers (with its own number where they differ). Where none is and some
// process may not be seen from here (this process runs outside the first pid namespace, or another
// user's descriptors cannot be read), the holder is unseen (its words say unseenHolder);
// otherwise the word names no holder at all (`gone`: it can never let go).
struct MutexHolder {
  std::string words;
  bool gone;
};
MutexHolder mutexHolderOf(pid_t tid, const struct stat &object);

// A condition variable that works across processes by polling: a waiter registers a random
// identity and polls (every 40 ms) until a notification empties the list, then re-checks its
// predicate under the caller's mutex. N is the number of threads (of all processes) that can
// wait at one moment.
template <std::size_t N> class CHRONAK_EXPORT ConditionVariable {
public:
  void init();
  void destroy();

  // Returns once pred() holds, with the caller's lock owned again. pred is evaluated only
  // while the lock is owned. A non-empty `stop` is asked at every poll (without the lock; it
  // must be cheap and async-signal-safe in what it reads): once it holds, the wait returns
  // with the lock owned again although pred may not hold. Throws
  // boost::interprocess::lock_exception when the lock is not owned, std::runtime_error "Too
  // many threads are waiting in ConditionVariable." when N threads wait already (the caller
  // still owns its lock).
  void wait(Lock &lock, const std::function<bool()> &pred, const std::function<bool()> &stop = {});
  // Wakes every waiter.
  void notifyAll();

  std::uint64_t getWaiterCount() const { return waitersSize; }
  const RobustMutex &getWaitersMutex() const { return waitersMutex; }

private:
  // Locks waitersMutex; a dead previous owner may have left the count torn.
  void lockWaiters();

  boost::uuids::uuid waiters[N];
  std::uint64_t waitersSize;
  RobustMutex waitersMutex;
};

inline constexpr std::size_t maxWaiters = 110;
inline constexpr std::size_t maxProcesses = 101;

// Creates the named shared-memory object exclusively with permissions 0644 (whatever the
// umask) and sets its size; on a failure to set the size the descriptor is closed and
// boost::interprocess::interprocess_exception with the platform's error is raised (the
// empty object stays).
boost::interprocess::shared_memory_object SharedMemoryCreate(const char *name, boost::interprocess::mode_t mode,
                                                             std::uint64_t size);

// Whether the process `pid` is proven gone: it does not exist (ESRCH) or it is a zombie.
// A process that is only stopped or that belongs to another user is alive.
CHRONAK_EXPORT bool processGone(pid_t pid);

// The processes of this pid namespace, as it numbers them, that hold an open-file-description
// lock for writing on the byte `byte` of the file `file` (through a descriptor of theirs: a
// child that inherited the holder's descriptor counts too). `unreadable` tells whether the
// descriptors of some process could not be read (another user's, for a user other than root).
std::vector<pid_t> processesHoldingLock(const struct stat &file, off_t byte, bool *unreadable);

// Writes one line whole (the text and a newline, flushed) to a stream shared by several
// threads; every trace line of the library goes through here.
void writeLine(std::ostream &stream, std::string_view text);
// The same for several lines, each its own message, none interleaved with another thread's.
void writeLines(std::ostream &stream, std::initializer_list<std::string> lines);

// Runs a thread-creating function with every asynchronous signal blocked, so that the new
// thread inherits a mask in which the signals that programs handle are blocked.
void withSignalsBlocked(const std::function<void()> &createThread);

} // namespace Internal
} // namespace H5

#endif
