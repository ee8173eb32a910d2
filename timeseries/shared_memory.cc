#include "timeseries/shared_memory.h"
#include "filereplacement/open_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/interprocess/exceptions.hpp>
#include <boost/uuid/random_generator.hpp>

namespace H5::Internal {

namespace ipc = boost::interprocess;

// ---- RobustMutex ---------------------------------------------------------------------

namespace {
thread_local bool ownerDiedSeen = false;
} // namespace

namespace {

// Initialises `mutex` process-shared and robust; the C library's error code, or 0.
int initRobust(pthread_mutex_t &mutex, const char *&failed) {
  pthread_mutexattr_t attr;
  failed = "pthread_mutexattr_xxxx failed";
  if (pthread_mutexattr_init(&attr) != 0)
    return -1;
  if (pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) != 0 ||
      pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) != 0) {
    pthread_mutexattr_destroy(&attr);
    return -1;
  }
  failed = "pthread_mutex_init failed";
  const int rc = pthread_mutex_init(&mutex, &attr);
  pthread_mutexattr_destroy(&attr);
  return rc;
}

// The kind word the C library keeps in a mutex that init() made (type, robustness and
// sharing bits), learnt from a mutex of this process; -1 when none could be made.
int kindOfRobustMutex() {
  static const int kind = [] {
    pthread_mutex_t reference;
    const char *failed = nullptr;
    if (initRobust(reference, failed) != 0)
      return -1;
    const int k = reference.__data.__kind;
    pthread_mutex_destroy(&reference);
    return k;
  }();
  return kind;
}

// The bits of a robust mutex's lock word (the kernel's robust-futex protocol).
constexpr unsigned holderBits = 0x3fffffffu;
constexpr unsigned ownerDiedBit = 0x40000000u;
// What the C library's owner word holds once a mutex cannot be recovered any more.
constexpr int notRecoverable = 0x7fffffff;

} // namespace

void RobustMutex::init() {
  const char *failed = nullptr;
  if (initRobust(mutex, failed) != 0)
    throw ipc::interprocess_exception(failed);
}

namespace {
thread_local LockWaiter *threadWaiter = nullptr;

// The shared-memory object by which the holders of this thread's locks are judged: `given`, else
// the one of the thread's LockWaiter; null where neither is known.
const struct stat *objectOfLocks(const struct stat *given, struct stat &known) {
  if (given)
    return given;
  return threadWaiter && threadWaiter->lockedObject(known) ? &known : nullptr;
}
} // namespace

std::string RobustMutex::unusableState(const struct stat *object) const {
  struct stat known {};
  const struct stat *block = objectOfLocks(object, known);
  // Read without a lock (a holder may change the words meanwhile): every judgement is
  // repeated on fresh words before the mutex is refused for its holder.
  const int kind = __atomic_load_n(&mutex.__data.__kind, __ATOMIC_ACQUIRE);
  if (kind != kindOfRobustMutex())
    return "its kind word is " + std::to_string(kind) + ", not " + std::to_string(kindOfRobustMutex()) +
           " (a process-shared robust mutex)";
  for (int attempt = 0;; ++attempt) {
    if (__atomic_load_n(&mutex.__data.__owner, __ATOMIC_ACQUIRE) == notRecoverable)
      return "it was left unrecoverable (a process died holding it, and the next holder did not repair it)";
    const unsigned word = __atomic_load_n(reinterpret_cast<const unsigned *>(&mutex.__data.__lock), __ATOMIC_ACQUIRE);
    const auto holder = static_cast<pid_t>(word & holderBits);
    // A dead holder's word carries the owner-died bit, set by the kernel; a holder that never
    // existed is waited for in vain. Its number is of its own pid namespace: the processes that
    // have the block open judge it where they are known.
    if (holder == 0 || (word & ownerDiedBit) != 0)
      return "";
    if (block ? !mutexHolderOf(holder, *block).gone : ::kill(holder, 0) == 0 || errno != ESRCH)
      return "";
    if (attempt == 10)
      return "it names the thread " + std::to_string(holder) + " as its holder, which " +
             (block ? "no process that has the block open runs (it has ended, or the word is no holder's)"
                    : "does not exist");
    timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
}

bool RobustMutex::heldByTheLivingNow() const {
  const unsigned word = __atomic_load_n(reinterpret_cast<const unsigned *>(&mutex.__data.__lock), __ATOMIC_ACQUIRE);
  const auto holder = static_cast<pid_t>(word & holderBits);
  return holder != 0 && (word & ownerDiedBit) == 0 && !processGone(holder);
}

void RobustMutex::destroy() { pthread_mutex_destroy(&mutex); }

bool RobustMutex::lock() {
  int rc = pthread_mutex_trylock(&mutex);
  if (rc == EBUSY)
    rc = lockWaiting();
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&mutex);
    ownerDiedSeen = true;
    return true;
  }
  if (rc != 0)
    throw ipc::lock_exception();
  return false;
}

int RobustMutex::lockWaiting() {
  int rc = EBUSY;
  awaitLock(
      "a mutex of its shared-memory block",
      [&](std::chrono::milliseconds slice) {
        timespec until{};
        clock_gettime(CLOCK_MONOTONIC, &until);
        const auto ns = until.tv_nsec + std::chrono::nanoseconds(slice).count();
        until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
        until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        rc = pthread_mutex_clocklock(&mutex, CLOCK_MONOTONIC, &until);
        return rc != ETIMEDOUT;
      },
      [this] {
        const unsigned word = __atomic_load_n(reinterpret_cast<const unsigned *>(&mutex.__data.__lock), __ATOMIC_ACQUIRE);
        const auto holder = static_cast<pid_t>(word & holderBits);
        if (holder == 0)
          return std::string("a holder that has just let it go");
        struct stat known {};
        const struct stat *block = objectOfLocks(nullptr, known);
        return block ? mutexHolderOf(holder, *block).words : processInWords(holder);
      },
      [this] { return unusableState(); });
  return rc;
}

bool RobustMutex::try_lock() {
  int rc = pthread_mutex_trylock(&mutex);
  if (rc == 0)
    return true;
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(&mutex);
    ownerDiedSeen = true;
    return true;
  }
  if (rc == EBUSY)
    return false;
  throw ipc::lock_exception();
}

void RobustMutex::unlock() { pthread_mutex_unlock(&mutex); }

bool RobustMutex::takeOwnerDied() { return std::exchange(ownerDiedSeen, false); }

// ---- waits for locks that another process may hold -----------------------------------

namespace {
std::atomic<bool> interruptedWaits{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");
} // namespace

WaitingAs::WaitingAs(LockWaiter &waiter) : previous(std::exchange(threadWaiter, &waiter)) {}

WaitingAs::~WaitingAs() { threadWaiter = previous; }

bool waitsInterrupted() noexcept { return interruptedWaits.load(); }

void setWaitsInterrupted(bool interrupted) noexcept { interruptedWaits.store(interrupted); }

void awaitLock(const std::string &what, const std::function<bool(std::chrono::milliseconds)> &trySlice,
               const std::function<std::string()> &holder, const std::function<std::string()> &unusable) {
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  while (!trySlice(lockWaitSlice)) {
    LockWaiter *const waiter = threadWaiter;
    if (waiter ? waiter->stopRequested() : waitsInterrupted()) {
      if (waiter)
        waiter->giveUp(what, holder(), "");
      throw std::runtime_error("Waiting for " + what + ", held by " + holder() + ", was interrupted.");
    }
    if (!told && std::chrono::steady_clock::now() - start >= longLockWait) {
      told = true;
      if (waiter)
        waiter->holdsTooLong(what, holder());
    }
    // The holder may be one that can never let go: one that is not there.
    if (const std::string why = unusable(); !why.empty()) {
      if (waiter)
        waiter->giveUp(what, holder(), why);
      throw std::runtime_error(what + " cannot be locked: " + why + ".");
    }
  }
}

namespace {

// Whether this process's /proc is of its own pid namespace (its numbers are this process's).
bool procIsOwn() {
  char self[32];
  const ssize_t n = ::readlink("/proc/self", self, sizeof self - 1);
  return n > 0 && std::string(self, static_cast<std::size_t>(n)) == std::to_string(::getpid());
}

// Whether this process runs in the first pid namespace, whose inode number the kernel fixes: its
// own /proc shows every process of the machine then.
bool inFirstPidNamespace() {
  char ns[64];
  const ssize_t n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
  return n > 0 && std::string(ns, static_cast<std::size_t>(n)) == "pid:[4026531836]";
}

} // namespace

bool seesEveryProcess() { return procIsOwn() && inFirstPidNamespace(); }

std::string processInWords(pid_t tid) {
  auto field = [](const std::string &status, const std::string &name) {
    const auto at = status.find("\n" + name + ":");
    if (at == std::string::npos)
      return std::string();
    auto begin = status.find_first_not_of(" \t", at + name.size() + 2);
    const auto end = status.find('\n', begin);
    return begin == std::string::npos ? std::string() : status.substr(begin, end - begin);
  };
  // A /proc of another pid namespace shows another process under this number.
  if (!procIsOwn())
    return "a process that is " + std::string(unseenHolder) + " (this /proc is of another pid namespace)";
  std::ifstream in("/proc/" + std::to_string(tid) + "/status");
  std::stringstream text;
  text << "\n" << in.rdbuf();
  const std::string status = text.str();
  const std::string tgid = field(status, "Tgid");
  if (tgid.empty())
    return "the process " + std::to_string(tid) + ", which is not to be seen from here (it has ended, or it runs in "
                                                  "another pid namespace)";
  std::ifstream comm("/proc/" + tgid + "/comm");
  std::string name;
  std::getline(comm, name);
  const std::string self = tgid == std::to_string(::getpid()) ? ", this process" : "";
  if (tgid == std::to_string(tid))
    return "the process " + tgid + " (" + name + self + ")";
  return "the thread " + std::to_string(tid) + " of the process " + tgid + " (" + name + self + ")";
}

// ---- ConditionVariable ---------------------------------------------------------------

template <std::size_t N> void ConditionVariable<N>::init() {
  waitersSize = 0;
  waitersMutex.init();
}

template <std::size_t N> void ConditionVariable<N>::destroy() { waitersMutex.destroy(); }

template <std::size_t N> void ConditionVariable<N>::lockWaiters() {
  const bool pending = ownerDiedSeen; // a mark of the block's mutex stays for its owner
  if (waitersMutex.lock()) {
    // The previous holder died inside its few instructions; a torn count is only clamped:
    // a waiter that is not listed any more re-checks its predicate, which is harmless.
    waitersSize = std::min<std::uint64_t>(waitersSize, N);
    ownerDiedSeen = pending;
  }
}

template <std::size_t N>
void ConditionVariable<N>::wait(Lock &lock, const std::function<bool()> &pred, const std::function<bool()> &stop) {
  if (!lock.owns())
    throw ipc::lock_exception();
  boost::uuids::random_generator_pure gen;
  const boost::uuids::uuid me = gen();
  auto stopped = [&stop] { return stop && stop(); };
  while (true) {
    if (pred() || stopped())
      return;
    lockWaiters();
    if (waitersSize >= N) {
      waitersMutex.unlock();
      throw std::runtime_error("Too many threads are waiting in ConditionVariable.");
    }
    waiters[waitersSize++] = me;
    waitersMutex.unlock();
    lock.unlock();
    bool listed = true;
    while (listed) {
      timespec req{0, 40'000'000}, rem{};
      while (nanosleep(&req, &rem) != 0 && errno == EINTR)
        req = rem;
      const bool leaving = stopped();
      lockWaiters();
      boost::uuids::uuid *const end = waiters + waitersSize, *const found = std::find(waiters, end, me);
      listed = found != end;
      if (listed && leaving) {
        // A waiter that gives up takes its place out, so that the table does not fill up.
        std::copy(found + 1, end, found);
        --waitersSize;
        listed = false;
      }
      waitersMutex.unlock();
    }
    lock.lock();
  }
}

template <std::size_t N> void ConditionVariable<N>::notifyAll() {
  lockWaiters();
  waitersSize = 0;
  waitersMutex.unlock();
}

template class ConditionVariable<maxWaiters>;
static_assert(sizeof(ConditionVariable<maxWaiters>) == 1808, "layout of the shared-memory block");

// ---- helpers -------------------------------------------------------------------------

ipc::shared_memory_object SharedMemoryCreate(const char *name, ipc::mode_t mode, std::uint64_t size) {
  ipc::permissions perm(0644);
  ipc::shared_memory_object shm(ipc::create_only, name, mode, perm);
  // Apply the permissions as given, whatever the file-mode mask.
  fchmod(shm.get_mapping_handle().handle, 0644);
  try {
    shm.truncate(static_cast<ipc::offset_t>(size)); // throws interprocess_exception with the error
  } catch (...) {
    // A block left without its size (a full /dev/shm, a file-size limit) would make every
    // later File of the data file fail: it goes again.
    ipc::shared_memory_object::remove(name);
    throw;
  }
  return shm;
}

bool processGone(pid_t pid) {
  if (pid <= 0)
    return false; // unknown process: never taken as gone
  if (kill(pid, 0) == 0 || errno == EPERM) {
    // It exists; a zombie has ended all the same.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
      return false;
    auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size())
      return false;
    char state = line[close + 2];
    return state == 'Z' || state == 'X';
  }
  return errno == ESRCH;
}

namespace {

// Whether the fdinfo text of a descriptor lists an OFD write lock that starts at `byte`.
bool listsWriteLockAt(const std::string &fdinfo, off_t byte) {
  const std::string start = " " + std::to_string(byte) + " ";
  std::istringstream lines(fdinfo);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("lock:", 0) == 0 && line.find("OFDLCK") != std::string::npos &&
        line.find(" WRITE ") != std::string::npos && line.find(start) != std::string::npos)
      return true;
  return false;
}

} // namespace

namespace {

// The numbers of a task in the pid namespaces from this /proc's down to its own (its status
// line "NSpid:"); empty where it cannot be read.
std::vector<pid_t> namespacePids(const std::string &statusFile) {
  std::ifstream status(statusFile);
  std::vector<pid_t> pids;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("NSpid:", 0) == 0) {
      std::istringstream numbers(line.substr(6));
      for (long pid; numbers >> pid;)
        pids.push_back(static_cast<pid_t>(pid));
      break;
    }
  return pids;
}

// The words of the thread of `pid` whose number in its own pid namespace is `tid`; empty where
// `pid` has no such thread.
std::string threadOfProcess(pid_t pid, pid_t tid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR *dir = ::opendir(tasks.c_str());
  if (!dir)
    return "";
  std::string words;
  while (const dirent *task = ::readdir(dir)) {
    if (task->d_name[0] == '.')
      continue;
    const std::vector<pid_t> pids = namespacePids(tasks + "/" + task->d_name + "/status");
    if (pids.empty() || pids.back() != tid)
      continue;
    words = processInWords(pids.front());
    if (pids.size() > 1)
      words += ", which runs in another pid namespace (where it is numbered " + std::to_string(tid) + ")";
    break;
  }
  ::closedir(dir);
  return words;
}

} // namespace

std::vector<pid_t> processesHoldingLock(const struct stat &file, off_t byte, bool *unreadable) {
  std::vector<pid_t> holders;
  // A /proc of another pid namespace (one that was not mounted anew for this one) numbers its
  // processes otherwise: no pid of it is named.
  if (!procIsOwn())
    return holders;
  JorvakFileReplacement::forEachDescriptorOf(
    file,
    [&holders, byte](pid_t pid, uid_t, const std::string &fdinfo) {
      if ((holders.empty() || holders.back() != pid) && listsWriteLockAt(fdinfo, byte))
        holders.push_back(pid);
    },
    unreadable);
  std::sort(holders.begin(), holders.end());
  return holders;
}

MutexHolder mutexHolderOf(pid_t tid, const struct stat &object) {
  std::vector<pid_t> users;
  bool unreadable = false;
  const bool own = procIsOwn();
  if (own)
    JorvakFileReplacement::forEachDescriptorOf(
      object,
      [&users](pid_t pid, uid_t, const std::string &) {
        if (users.empty() || users.back() != pid)
          users.push_back(pid);
      },
      &unreadable);
  for (pid_t pid : users)
    if (std::string words = threadOfProcess(pid, tid); !words.empty())
      return {words, false};
  if (!own || unreadable || !inFirstPidNamespace())
    return {"a process that is " + std::string(unseenHolder) +
                " (it runs in another pid namespace, or this user cannot read its descriptors; its lock word names "
                "the thread " + std::to_string(tid) + " as that namespace numbers it)",
            false};
  return {"the thread " + std::to_string(tid) + ", which no process that has the block open runs", true};
}

namespace {
std::mutex &lineMutex() {
  static std::mutex m;
  return m;
}
} // namespace

void writeLine(std::ostream &stream, std::string_view text) {
  std::lock_guard<std::mutex> guard(lineMutex());
  stream << text << std::endl;
}

void writeLines(std::ostream &stream, std::initializer_list<std::string> lines) {
  std::lock_guard<std::mutex> guard(lineMutex());
  for (const auto &line : lines) stream << line << std::endl;
}

void withSignalsBlocked(const std::function<void()> &createThread) {
  sigset_t all, old;
  sigfillset(&all);
  // Signals raised by a fault of the thread itself must stay deliverable.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
    sigdelset(&all, sig);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    createThread();
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

} // namespace H5::Internal
