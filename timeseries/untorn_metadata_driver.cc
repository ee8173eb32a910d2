#include "timeseries/untorn_metadata_driver.h"
#include "timeseries/exception.h"
#include "timeseries/process_id.h"
#include "timeseries/shared_memory.h"
#include "timeseries/written_ranges.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <vector>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Valgrind cannot run a clone that shares the memory outside a thread library: the whole process
// would end at the helper's start. Under it (profiling, memory checks) the writer goes without.
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define CHRONAK_UNDER_VALGRIND() RUNNING_ON_VALGRIND
#else
#define CHRONAK_UNDER_VALGRIND() 0
#endif

#if H5_VERSION_GE(1, 13, 0)
#error "The writer's file driver is written for the driver class of HDF5 1.10 and 1.12"
#endif

namespace H5 {
namespace Internal {

namespace {

// ---- the helper process ------------------------------------------------------------------

// The helper shares this process's memory (CLONE_VM) but is a process of its own: a signal that
// ends the writer does not end it. It runs on a stack of its own with the thread pointer of the
// thread that made it, which may end while the helper runs: its code therefore calls no C library
// function (no errno, no locks), reads no thread-local value (no stack protector, no sanitizer
// instrumentation) and makes its system calls itself.

#define CHRONAK_HELPER_CODE __attribute__((no_sanitize("address", "undefined"), no_stack_protector, noinline))

// The arguments and the result are 64 bits wide as the kernel takes them, also where `long` is
// not (x32): an offset past 2 GiB is passed whole.
using SyscallWord = long long;

template <class P> CHRONAK_HELPER_CODE SyscallWord word(P *pointer) { return static_cast<SyscallWord>(reinterpret_cast<std::uintptr_t>(pointer)); }

#if defined(__x86_64__)
#define CHRONAK_HAS_HELPER 1
CHRONAK_HELPER_CODE SyscallWord rawSyscall(SyscallWord number, SyscallWord a, SyscallWord b, SyscallWord c,
                                           SyscallWord d, SyscallWord e) {
  register SyscallWord r10 __asm__("r10") = d;
  register SyscallWord r8 __asm__("r8") = e;
  SyscallWord result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                   : "rcx", "r11", "memory");
  return result;
}
#elif defined(__aarch64__)
#define CHRONAK_HAS_HELPER 1
CHRONAK_HELPER_CODE SyscallWord rawSyscall(SyscallWord number, SyscallWord a, SyscallWord b, SyscallWord c,
                                           SyscallWord d, SyscallWord e) {
  register SyscallWord x8 __asm__("x8") = number;
  register SyscallWord x0 __asm__("x0") = a;
  register SyscallWord x1 __asm__("x1") = b;
  register SyscallWord x2 __asm__("x2") = c;
  register SyscallWord x3 __asm__("x3") = d;
  register SyscallWord x4 __asm__("x4") = e;
  __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
  return x0;
}
#else
#define CHRONAK_HAS_HELPER 0
#endif

// One write of a request.
struct Piece {
  std::int64_t offset;
  std::size_t size;
  std::size_t at;
};

// What the writer and its helper share. The eventfd system calls order the accesses.
struct Channel {
  int dataFd{-1};    // the file, in the helper's descriptor table
  int requestFd{-1}; // eventfd: a request or the end is posted
  int doneFd{-1};    // eventfd: the request is done
  int parentFd{-1};  // pidfd of the writer (-1: the helper looks at its parent's number)
  pid_t parent{0};
  // The request: `count` writes, each of `pieces[k].size` bytes at `pieces[k].at` of `bytes`.
  const struct Piece *pieces{nullptr};
  std::size_t count{0};
  const unsigned char *bytes{nullptr};
  int error{0}; // errno of the last request, 0: written
  int end{0};
};

#if CHRONAK_HAS_HELPER

// Closes every descriptor but those in `keep` (ascending), so that the helper holds no file, pipe
// or socket of its host open beyond the writer's life.
CHRONAK_HELPER_CODE void closeAllBut(const int *keep, int count) {
  SyscallWord from = 0;
  for (int i = 0; i <= count; ++i) {
    const SyscallWord to = i < count ? keep[i] - 1 : ~0U >> 1;
    if (to >= from && rawSyscall(SYS_close_range, from, to, 0, 0, 0) < 0)
      for (SyscallWord fd = from; fd <= to && fd < 65536; ++fd)
        rawSyscall(SYS_close, fd, 0, 0, 0, 0);
    if (i < count)
      from = keep[i] + 1;
  }
}

CHRONAK_HELPER_CODE int writeWhole(int fd, const unsigned char *bytes, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const SyscallWord written = rawSyscall(SYS_pwrite64, fd, word(bytes + done), static_cast<SyscallWord>(size - done),
                                           offset + static_cast<SyscallWord>(done), 0);
    if (written == -EINTR || written == -EAGAIN)
      continue;
    if (written <= 0)
      return written == 0 ? EIO : static_cast<int>(-written);
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

// The request's writes in their order; the first failure ends it.
CHRONAK_HELPER_CODE int writeRequest(const Channel *channel) {
  for (std::size_t k = 0; k < channel->count; ++k) {
    const Piece &piece = channel->pieces[k];
    if (const int error = writeWhole(channel->dataFd, channel->bytes + piece.at, piece.size, piece.offset))
      return error;
  }
  return 0;
}

// Takes each request wholly before it looks at its writer: a request posted just before the writer
// ended is still written.
CHRONAK_HELPER_CODE int helperMain(void *argument) {
  Channel *channel = static_cast<Channel *>(argument);
  // Out of the writer's session: a signal to its process group (Ctrl-C, a kill of the job) does not
  // reach a write in progress. All signals stay blocked (as made).
  rawSyscall(SYS_setsid, 0, 0, 0, 0, 0);
  static const char name[] = "chronak-meta"; // as it shows in ps and top
  rawSyscall(SYS_prctl, PR_SET_NAME, word(name), 0, 0, 0);
  int keep[4] = {channel->dataFd, channel->requestFd, channel->doneFd, channel->parentFd};
  int count = channel->parentFd >= 0 ? 4 : 3;
  for (int i = 1; i < count; ++i) // insertion sort: no library call
    for (int j = i; j > 0 && keep[j - 1] > keep[j]; --j) {
      const int t = keep[j];
      keep[j] = keep[j - 1];
      keep[j - 1] = t;
    }
  closeAllBut(keep, count);
  // Started: it holds none of its writer's other descriptors (and no lock through them) any more.
  const std::uint64_t started = 1;
  rawSyscall(SYS_write, channel->doneFd, word(&started), sizeof started, 0, 0);
  for (;;) {
    struct pollfd watched[2];
    watched[0].fd = channel->requestFd;
    watched[0].events = POLLIN;
    watched[0].revents = 0;
    watched[1].fd = channel->parentFd;
    watched[1].events = POLLIN;
    watched[1].revents = 0;
    struct timespec slice;
    slice.tv_sec = 0;
    slice.tv_nsec = 100000000;
    const SyscallWord ready = rawSyscall(SYS_ppoll, word(watched), channel->parentFd >= 0 ? 2 : 1,
                                         channel->parentFd >= 0 ? 0 : word(&slice), 0, 8);
    if (ready > 0 && (watched[0].revents & POLLIN)) {
      std::uint64_t posted = 0;
      if (rawSyscall(SYS_read, channel->requestFd, word(&posted), sizeof posted, 0, 0) ==
          sizeof posted) {
        if (channel->end)
          break;
        channel->error = writeRequest(channel);
        const std::uint64_t one = 1;
        rawSyscall(SYS_write, channel->doneFd, word(&one), sizeof one, 0, 0);
      }
      continue;
    }
    if (ready > 0 && (watched[1].revents & (POLLIN | POLLHUP)))
      break;
    if (rawSyscall(SYS_getppid, 0, 0, 0, 0, 0) != channel->parent)
      break;
  }
  rawSyscall(SYS_exit_group, 0, 0, 0, 0, 0);
  return 0;
}

#endif

// ---- the driver --------------------------------------------------------------------------

// What the file's access list gives the driver: the data file's name and where a long wait for
// the helper is told.
struct DriverConfig {
  std::string file;
  std::function<void(const std::string &)> tell;
};

struct DriverFile {
  H5FD_t pub; // first: HDF5 sees this
  int fd{-1};
  haddr_t eoa{0}, eof{0};
  dev_t device{0};
  ino_t inode{0};
  DriverConfig config;
  // The process that opened the file: a copy of this one made by fork writes nothing of it.
  pid_t opener{0};
  // The helper, for a file opened for writing; none in a copy of the process made by fork.
  pid_t owner{0};
  pid_t helper{0};
  void *helperStack{nullptr};
  // A wait for the helper that was interrupted: the helper may still read the request (and runs
  // on its stack), so neither is freed, and the file is written no more.
  bool abandoned{false};
  Channel channel;
  std::mutex requests;
  // The metadata writes not yet handed to the helper, in their order: they go as one request before
  // anything that must find them written (a raw write, a read, a flush, the close).
  std::vector<Piece> pieces;
  std::vector<unsigned char> bytes;
  // Whether a held write spans a page boundary: only such a write can a SIGKILL end part way.
  bool heldSpansPages{false};
  WrittenRanges written;
};

constexpr std::size_t heldBytesAtMost = 4 << 20;

constexpr std::size_t helperStackSize = 64 * 1024;
const haddr_t maximalAddress = (static_cast<haddr_t>(1) << (8 * sizeof(off_t) - 1)) - 1;

void pushError(const char *function, H5E_minor_t minor, const char *what, int error) {
  H5Epush2(H5E_DEFAULT, __FILE__, function, __LINE__, H5E_ERR_CLS, H5E_VFL, minor, "%s: '%s'", what,
           std::strerror(error));
}

void closeQuietly(int &fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

bool inOpener(const DriverFile *file) { return file->opener == currentProcessId(); }

enum class Answer { given, helperEnded, interrupted };

// Waits in slices until `ready(slice)` says the helper has answered, or it has ended. A wait of a
// second is told once, naming the file and the helper; from then on File::interruptWaits (a
// program's SIGINT or SIGTERM) ends it, the helper then left to itself (`abandoned`).
Answer awaitHelper(DriverFile *file, const char *what, const std::function<bool(int)> &ready) {
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    if (ready(static_cast<int>(lockWaitSlice.count())))
      return Answer::given;
    int status = 0;
    const pid_t ended = ::waitpid(file->helper, &status, WNOHANG | __WCLONE);
    if (ended == file->helper || (ended < 0 && errno == ECHILD)) {
      file->helper = 0;
      return Answer::helperEnded;
    }
    const bool keptLong = std::chrono::steady_clock::now() - start >= longLockWait;
    // An interrupt ends only a wait the helper has kept for a second (a helper stopped): a wait
    // of moments, as every close's, is finished, so that interrupts arriving while the files
    // close (an impatient user's second Ctrl-C) leave them closed.
    if (keptLong && waitsInterrupted()) {
      file->abandoned = true;
      return Answer::interrupted;
    }
    if (!told && keptLong && file->config.tell) {
      told = true;
      const std::string pid = std::to_string(file->helper);
      file->config.tell("Chronak: " + file->config.file + ": Waiting for the process " + pid +
                        " (chronak-meta), which writes the file's metadata, " + what +
                        ": it has not answered for a second, where it answers in moments. If it is stopped (by "
                        "SIGSTOP or a debugger), let it go on (kill -CONT " + pid +
                        "). An interrupt (Ctrl-C) ends this wait, and the file is written no more.");
    }
  }
}

// Waits for the helper's answer to a request.
Answer helperAnswered(DriverFile *file) {
  return awaitHelper(file, "to finish a write", [file](int sliceMs) {
    struct pollfd done {
      file->channel.doneFd, POLLIN, 0
    };
    std::uint64_t count = 0;
    return ::poll(&done, 1, sliceMs) > 0 && ::read(file->channel.doneFd, &count, sizeof count) == sizeof count;
  });
}

bool post(DriverFile *file) {
  const std::uint64_t one = 1;
  ssize_t posted;
  do
    posted = ::write(file->channel.requestFd, &one, sizeof one);
  while (posted < 0 && errno == EINTR);
  return posted == sizeof one;
}

void stopHelper(DriverFile *file) {
  if (file->helper <= 0 || file->owner != currentProcessId())
    return;
  file->channel.end = 1;
  if (post(file))
    awaitHelper(file, "to end", [](int) {
      ::usleep(100); // its end is seen by the reap
      return false;
    });
  file->helper = 0;
}

void releaseHelper(DriverFile *file) {
  stopHelper(file);
  closeQuietly(file->channel.requestFd);
  closeQuietly(file->channel.doneFd);
  closeQuietly(file->channel.parentFd);
  if (file->helperStack && !file->abandoned)
    ::munmap(file->helperStack, helperStackSize);
  file->helperStack = nullptr;
}

// Makes the helper; 0 or the errno of the failure.
int startHelper(DriverFile *file) {
#if CHRONAK_HAS_HELPER
  if (CHRONAK_UNDER_VALGRIND())
    return 0;
  Channel &channel = file->channel;
  channel.dataFd = file->fd;
  channel.parent = currentProcessId();
  channel.requestFd = ::eventfd(0, EFD_CLOEXEC);
  channel.doneFd = ::eventfd(0, EFD_CLOEXEC);
  channel.parentFd = static_cast<int>(::syscall(SYS_pidfd_open, channel.parent, 0)); // -1 before Linux 5.3
  if (channel.parentFd >= 0)
    ::fcntl(channel.parentFd, F_SETFD, FD_CLOEXEC);
  void *stack =
      ::mmap(nullptr, helperStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (channel.requestFd < 0 || channel.doneFd < 0 || stack == MAP_FAILED) {
    const int error = errno;
    releaseHelper(file);
    return error;
  }
  file->helperStack = stack;
  // Made with every signal blocked: no handler of the host ever runs in the helper.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // No exit signal: the host's own waits for its children never take the helper.
  const pid_t helper = ::clone(helperMain, static_cast<char *>(stack) + helperStackSize, CLONE_VM, &channel);
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (helper < 0) {
    releaseHelper(file);
    return error;
  }
  file->helper = helper;
  file->owner = channel.parent;
  // Until the helper has closed its copies of this process's descriptors, it holds their files and
  // locks open: the open waits for that.
  if (helperAnswered(file) != Answer::given) {
    const int failed = file->abandoned ? EINTR : ECHILD;
    releaseHelper(file);
    return failed;
  }
#else
  (void)file;
#endif
  return 0;
}

herr_t writeDirectly(int fd, haddr_t addr, std::size_t size, const void *buffer) {
  const auto *bytes = static_cast<const unsigned char *>(buffer);
  while (size > 0) {
    // Direct write: HDF5's writes into the writer's locked temporary, published by rename.
    const ssize_t written = ::pwrite(fd, bytes, size, static_cast<off_t>(addr));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      pushError("writeDirectly", H5E_WRITEERROR, "Writing the file failed", written == 0 ? EIO : errno);
      return -1;
    }
    bytes += written;
    addr += static_cast<haddr_t>(written);
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool byHelper(const DriverFile *file) { return file->helper > 0 && file->owner == currentProcessId(); }

herr_t refuseAbandoned() {
  pushError("writeHeld", H5E_WRITEERROR,
            "The wait for the process that writes the file's metadata was interrupted: the file is written no more",
            EINTR);
  return -1;
}

herr_t writeDirectly(int fd, haddr_t addr, std::size_t size, const void *buffer);

// Writes the held writes where none spans a page: a SIGKILL ends a write only between pages, so
// each is whole, in their order, without the helper's round trip (most flushes of a series).
herr_t writeHeldInPages(DriverFile *file) {
  herr_t status = 0;
  for (const Piece &piece : file->pieces)
    if ((status = writeDirectly(file->fd, static_cast<haddr_t>(piece.offset), piece.size,
                                file->bytes.data() + piece.at)) < 0)
      break;
  file->pieces.clear();
  file->bytes.clear();
  return status;
}

// Hands the held writes to the helper and waits until they are written.
herr_t writeHeld(DriverFile *file) {
  if (file->abandoned)
    return refuseAbandoned();
  if (file->pieces.empty() || !byHelper(file))
    return 0;
  if (!file->heldSpansPages)
    return writeHeldInPages(file);
  file->heldSpansPages = false;
  Channel &channel = file->channel;
  channel.pieces = file->pieces.data();
  channel.count = file->pieces.size();
  channel.bytes = file->bytes.data();
  channel.error = 0;
  const Answer answer = post(file) ? helperAnswered(file) : Answer::helperEnded;
  if (answer == Answer::interrupted)
    return refuseAbandoned(); // the helper may still read the request: it stays
  file->pieces.clear();
  file->bytes.clear();
  if (answer != Answer::given) {
    pushError("writeHeld", H5E_WRITEERROR, "The process that writes the file's metadata has ended", EPIPE);
    return -1;
  }
  if (channel.error != 0) {
    pushError("writeHeld", H5E_WRITEERROR, "Writing the file's metadata failed", channel.error);
    return -1;
  }
  return 0;
}

herr_t holdForHelper(DriverFile *file, haddr_t addr, std::size_t size, const void *buffer) {
  const auto *from = static_cast<const unsigned char *>(buffer);
  static const haddr_t pageSize = static_cast<haddr_t>(::sysconf(_SC_PAGESIZE));
  if (size > 0 && addr / pageSize != (addr + size - 1) / pageSize)
    file->heldSpansPages = true;
  file->pieces.push_back(Piece{static_cast<std::int64_t>(addr), size, file->bytes.size()});
  file->bytes.insert(file->bytes.end(), from, from + size);
  file->written.add(addr, addr + size);
  return file->bytes.size() > heldBytesAtMost ? writeHeld(file) : 0;
}

H5FD_t *driverOpen(const char *name, unsigned flags, hid_t fapl, haddr_t maxaddr) {
  if (!name || !*name || maxaddr == 0 || maxaddr > maximalAddress) {
    pushError("driverOpen", H5E_BADVALUE, "Invalid file name or address space", EINVAL);
    return nullptr;
  }
  int openFlags = (flags & H5F_ACC_RDWR) ? O_RDWR : O_RDONLY;
  // Direct write: HDF5 makes its file in the writer's locked temporary, published by rename.
  openFlags |= ((flags & H5F_ACC_TRUNC) ? O_TRUNC : 0) | ((flags & H5F_ACC_CREAT) ? O_CREAT : 0);
  if (flags & H5F_ACC_EXCL)
    openFlags |= O_EXCL;
  const int fd = ::open(name, openFlags | O_CLOEXEC, 0666);
  if (fd < 0) {
    pushError("driverOpen", H5E_CANTOPENFILE, name, errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    pushError("driverOpen", H5E_BADFILE, name, errno);
    ::close(fd);
    return nullptr;
  }
  auto *file = new DriverFile();
  file->fd = fd;
  file->eof = static_cast<haddr_t>(st.st_size);
  file->device = st.st_dev;
  file->inode = st.st_ino;
  file->opener = currentProcessId();
  if (const auto *config = static_cast<const DriverConfig *>(H5Pget_driver_info(fapl)))
    file->config = *config;
  if (flags & H5F_ACC_RDWR)
    if (const int error = startHelper(file)) {
      pushError("driverOpen", H5E_CANTOPENFILE, "Making the process that writes the file's metadata failed", error);
      ::close(fd);
      if (!file->abandoned) // else the helper may still read its channel
        delete file;
      return nullptr;
    }
  return &file->pub;
}

herr_t driverClose(H5FD_t *handle) {
  auto *file = reinterpret_cast<DriverFile *>(handle);
  if (!inOpener(file)) { // a forked copy: the opener's helper, locks and writes are not its own
    ::close(file->fd);
    delete file;
    return 0;
  }
  const bool held = [&] {
    std::lock_guard<std::mutex> guard(file->requests);
    return writeHeld(file) >= 0;
  }();
  releaseHelper(file);
  const bool closed = ::close(file->fd) == 0 && held;
  const int error = errno;
  if (!file->abandoned) // else the helper may still read its request and channel
    delete file;
  if (!closed) {
    pushError("driverClose", H5E_CANTCLOSEFILE, "Closing the file failed", error);
    return -1;
  }
  return 0;
}

int driverCompare(const H5FD_t *a, const H5FD_t *b) {
  const auto *f1 = reinterpret_cast<const DriverFile *>(a);
  const auto *f2 = reinterpret_cast<const DriverFile *>(b);
  if (f1->device != f2->device)
    return f1->device < f2->device ? -1 : 1;
  if (f1->inode != f2->inode)
    return f1->inode < f2->inode ? -1 : 1;
  return 0;
}

herr_t driverQuery(const H5FD_t *, unsigned long *flags) {
  if (flags)
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA | H5FD_FEAT_POSIX_COMPAT_HANDLE | H5FD_FEAT_SUPPORTS_SWMR_IO |
             H5FD_FEAT_DEFAULT_VFD_COMPATIBLE;
  return 0;
}

haddr_t driverGetEoa(const H5FD_t *handle, H5FD_mem_t) { return reinterpret_cast<const DriverFile *>(handle)->eoa; }

herr_t driverSetEoa(H5FD_t *handle, H5FD_mem_t, haddr_t addr) {
  reinterpret_cast<DriverFile *>(handle)->eoa = addr;
  return 0;
}

haddr_t driverGetEof(const H5FD_t *handle, H5FD_mem_t) { return reinterpret_cast<const DriverFile *>(handle)->eof; }

herr_t driverGetHandle(H5FD_t *handle, hid_t, void **fileHandle) {
  if (!fileHandle)
    return -1;
  *fileHandle = &reinterpret_cast<DriverFile *>(handle)->fd;
  return 0;
}

herr_t driverRead(H5FD_t *handle, H5FD_mem_t, hid_t, haddr_t addr, std::size_t size, void *buffer) {
  auto *file = reinterpret_cast<DriverFile *>(handle);
  std::unique_lock<std::mutex> guard(file->requests, std::defer_lock);
  if (inOpener(file)) { // a forked copy reads what is in the file
    guard.lock();
    if (writeHeld(file) < 0)
      return -1;
  }
  auto *bytes = static_cast<unsigned char *>(buffer);
  while (size > 0) {
    const ssize_t got = ::pread(file->fd, bytes, size, static_cast<off_t>(addr));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      pushError("driverRead", H5E_READERROR, "Reading the file failed", errno);
      return -1;
    }
    if (got == 0) { // beyond the end: zeros, as the POSIX driver gives
      std::memset(bytes, 0, size);
      break;
    }
    bytes += got;
    addr += static_cast<haddr_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return 0;
}

herr_t driverWrite(H5FD_t *handle, H5FD_mem_t type, hid_t, haddr_t addr, std::size_t size, const void *buffer) {
  auto *file = reinterpret_cast<DriverFile *>(handle);
  if (addr > maximalAddress || size > maximalAddress - addr) {
    pushError("driverWrite", H5E_OVERFLOW, "Write beyond the file's address space", EFBIG);
    return -1;
  }
  // A copy of the writer made by fork writes nothing of the opener's file (HDF5's own close at the
  // copy's exit among them): the opener writes on, its file stays whole.
  if (!inOpener(file))
    return 0;
  std::lock_guard<std::mutex> guard(file->requests);
  herr_t status;
  // A raw write into bytes written before (a chunk stored again where HDF5 kept its address: its
  // size is unchanged) goes to the helper too, so that a kill never tears a chunk whose earlier
  // rows were said flushed. Raw writes into new space go directly.
  if (byHelper(file) && (type != H5FD_MEM_DRAW || file->written.overlaps(addr, addr + size)))
    status = holdForHelper(file, addr, size, buffer);
  else { // after the metadata written before it, as HDF5 ordered them
    status = writeHeld(file) < 0 ? -1 : writeDirectly(file->fd, addr, size, buffer);
    if (status >= 0)
      file->written.add(addr, addr + size);
  }
  if (status >= 0 && addr + size > file->eof)
    file->eof = addr + size;
  return status;
}

// A flush returns once every write before it is in the file: what a writer said flushed is there
// for its readers.
herr_t driverFlush(H5FD_t *handle, hid_t, hbool_t) {
  auto *file = reinterpret_cast<DriverFile *>(handle);
  if (!inOpener(file))
    return 0;
  std::lock_guard<std::mutex> guard(file->requests);
  return writeHeld(file);
}

herr_t driverTruncate(H5FD_t *handle, hid_t, hbool_t) {
  auto *file = reinterpret_cast<DriverFile *>(handle);
  if (!inOpener(file))
    return 0;
  std::lock_guard<std::mutex> guard(file->requests);
  if (writeHeld(file) < 0)
    return -1;
  if (file->eoa == file->eof)
    return 0;
  // Direct write: the end of HDF5's file in the writer's locked temporary, published by rename.
  if (::ftruncate(file->fd, static_cast<off_t>(file->eoa)) != 0) {
    pushError("driverTruncate", H5E_SEEKERROR, "Truncating the file failed", errno);
    return -1;
  }
  file->eof = file->eoa;
  return 0;
}

// A forked copy shares the opener's open file description: its lock or unlock would be the opener's.
herr_t driverLock(H5FD_t *handle, hbool_t readWrite) {
  if (!inOpener(reinterpret_cast<DriverFile *>(handle)))
    return 0;
  const int fd = reinterpret_cast<DriverFile *>(handle)->fd;
  if (::flock(fd, (readWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno != ENOSYS) {
    pushError("driverLock", H5E_CANTLOCKFILE, "Locking the file failed", errno);
    return -1;
  }
  return 0;
}

herr_t driverUnlock(H5FD_t *handle) {
  if (!inOpener(reinterpret_cast<DriverFile *>(handle)))
    return 0;
  const int fd = reinterpret_cast<DriverFile *>(handle)->fd;
  if (::flock(fd, LOCK_UN) != 0 && errno != ENOSYS) {
    pushError("driverUnlock", H5E_CANTUNLOCKFILE, "Unlocking the file failed", errno);
    return -1;
  }
  return 0;
}

H5FD_class_t driverClass() {
  H5FD_class_t c{};
  c.name = "chronak_untorn_metadata";
  c.maxaddr = maximalAddress;
  c.fc_degree = H5F_CLOSE_WEAK;
  c.fapl_size = sizeof(DriverConfig);
  c.fapl_get = [](H5FD_t *handle) -> void * { return new DriverConfig(reinterpret_cast<DriverFile *>(handle)->config); };
  c.fapl_copy = [](const void *config) -> void * { return new DriverConfig(*static_cast<const DriverConfig *>(config)); };
  c.fapl_free = [](void *config) -> herr_t {
    delete static_cast<DriverConfig *>(config);
    return 0;
  };
  c.open = driverOpen;
  c.close = driverClose;
  c.cmp = driverCompare;
  c.query = driverQuery;
  c.get_eoa = driverGetEoa;
  c.set_eoa = driverSetEoa;
  c.get_eof = driverGetEof;
  c.get_handle = driverGetHandle;
  c.read = driverRead;
  c.write = driverWrite;
  c.flush = driverFlush;
  c.truncate = driverTruncate;
  c.lock = driverLock;
  c.unlock = driverUnlock;
  const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
  std::memcpy(c.fl_map, map, sizeof map);
  return c;
}

} // namespace

void useUntornMetadataWrites(hid_t fapl, const std::string &path, const std::function<void(const std::string &)> &tell) {
  static const H5FD_class_t theClass = driverClass();
  static hid_t driver = -1;
  static std::once_flag registered;
  std::call_once(registered, [] { driver = H5FDregister(&theClass); });
  const DriverConfig config{path, tell};
  if (driver < 0 || H5Pset_driver(fapl, driver, &config) < 0)
    throw Exception(path, "Setting up the writer's file driver failed.", hdf5ErrorStack());
}

bool helperAvailable() { return CHRONAK_HAS_HELPER && !CHRONAK_UNDER_VALGRIND(); }

} // namespace Internal
} // namespace H5
