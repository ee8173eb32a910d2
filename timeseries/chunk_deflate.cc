#include "timeseries/chunk_deflate.h"
#include "timeseries/process_id.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if CHRONAK_HAVE_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif
#include "timeseries/exception.h"
#include "timeseries/shared_memory.h"

namespace H5 {
namespace Internal {

namespace {

#if CHRONAK_HAVE_LIBDEFLATE
// One libdeflate compressor per thread and level: it allocates some hundred kilobytes, far
// more work than compressing a chunk of a few kilobytes. Its zlib streams are read by HDF5's
// deflate filter like zlib's own (the bytes differ, the rows they hold do not).
class Deflater {
public:
  Deflater() = default;
  Deflater(const Deflater &) = delete;
  Deflater &operator=(const Deflater &) = delete;
  ~Deflater() { libdeflate_free_compressor(compressor); }

  std::size_t compress(const void *data, std::size_t bytes, int wanted, unsigned char *out, std::size_t capacity) {
    if (level != wanted || !compressor) {
      libdeflate_free_compressor(compressor);
      level = wanted;
      compressor = libdeflate_alloc_compressor(wanted);
      if (!compressor)
        return 0;
    }
    return libdeflate_zlib_compress(compressor, data, bytes, out, capacity);
  }

private:
  libdeflate_compressor *compressor{nullptr};
  int level{0};
};
#else
// One zlib stream per thread: setting a stream up allocates and clears some 256 KB, far more
// work than compressing a chunk of a few kilobytes.
class Deflater {
public:
  Deflater() = default;
  Deflater(const Deflater &) = delete;
  Deflater &operator=(const Deflater &) = delete;
  ~Deflater() {
    if (level != 0)
      deflateEnd(&stream);
  }

  std::size_t compress(const void *data, std::size_t bytes, int wanted, unsigned char *out, std::size_t capacity) {
    if (level != wanted) {
      if (level != 0)
        deflateEnd(&stream);
      level = 0;
      stream = z_stream{};
      if (deflateInit(&stream, wanted) != Z_OK)
        return 0;
      level = wanted;
    } else if (deflateReset(&stream) != Z_OK)
      return 0;
    // One call compresses everything: the sizes of a chunk fit zlib's 32-bit counts.
    if (bytes > 0xffffffffu || capacity > 0xffffffffu)
      return 0;
    stream.next_in = static_cast<Bytef *>(const_cast<void *>(data));
    stream.avail_in = static_cast<uInt>(bytes);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
      return 0;
    return static_cast<std::size_t>(stream.total_out);
  }

private:
  z_stream stream{};
  int level{0}; // 0: no stream set up
};
#endif

// Held around a worker's store and across a fork: a child forked while a worker was inside
// HDF5 would find HDF5's API lock taken by a thread it does not have.
pthread_mutex_t storing = PTHREAD_MUTEX_INITIALIZER;
void lockStores() { pthread_mutex_lock(&storing); }
void unlockStores() { pthread_mutex_unlock(&storing); }

// Set when the process ends (before HDF5's own clean-up, registered earlier, runs): from then
// on the workers leave their chunks to the owners, which store them if they close their files
// (a file destroyed at exit), so that no worker calls HDF5 while HDF5 shuts down.
bool storesStopped = false;
void stopWorkerStores() {
  lockStores();
  storesStopped = true;
  unlockStores();
}

bool extendLocked(ChunkTarget &target, hsize_t rows) {
  const hsize_t dims[2] = {rows, target.cols};
  if (H5Dset_extent(target.dataset, dims) < 0)
    return false;
  target.extent = rows;
  return true;
}

bool storeLocked(ChunkTarget &target, hsize_t firstRow, hsize_t rowsAfter, int level, const void *raw,
                 std::size_t rawSize, const void *packed, std::size_t packedSize) {
  return (target.extent >= rowsAfter || extendLocked(target, rowsAfter)) &&
         storeChunk(target.dataset, firstRow, level, raw, rawSize, packed, packedSize);
}

bool storeLocked(ChunkJob &job, const unsigned char *packed) {
  return storeLocked(*job.target, job.firstRow, job.rowsAfter, job.level, job.raw.data(), job.raw.size(), packed,
                     job.packedSize);
}

// Compresses the job's chunk into this thread's buffer and stores it, unless that is left
// to the owner, which then gets the deflated bytes in the job (or, where they cannot be had,
// stores the chunk as it is).
void finishJob(ChunkJob &job) {
  std::size_t capacity = 0;
  unsigned char *out = threadDeflateBuffer(job.raw.size(), capacity);
  job.packedSize =
      out ? deflateIfWorthIt(*job.target, true, job.raw.data(), job.raw.size(), job.level, out, capacity) : 0;
  job.stored = false;
  job.leftToOwner = !workersStoreChunks();
  if (!job.leftToOwner) {
    // HDF5's automatic error printing is per thread: the job carries a failure's account to
    // its owner instead of a dump on standard error (a full disk fails every chunk).
    static thread_local const bool silenced = H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr) >= 0;
    (void)silenced;
    lockStores();
    job.leftToOwner = storesStopped;
    job.stored = !job.leftToOwner && storeLocked(job, out);
    // HDF5's account of a failure is read while the lock still keeps a fork or the exit's
    // stop from coming between the failed call and the read.
    if (!job.stored && !job.leftToOwner) {
      try {
        job.storeErrors = hdf5ErrorStack();
      } catch (const std::exception &) {
        job.storeErrors.clear(); // no memory for the text: the failure itself still tells
      }
    }
    unlockStores();
  }
  if (job.leftToOwner && job.packedSize > 0) {
    try {
      job.packed.assign(out, out + job.packedSize);
    } catch (const std::exception &) {
      job.packedSize = 0;
    }
  }
}

} // namespace

bool workersStoreChunks() {
  static const bool threadSafe = [] {
    hbool_t safe = 0;
    return H5is_library_threadsafe(&safe) >= 0 && safe != 0 &&
           pthread_atfork(&lockStores, &unlockStores, &unlockStores) == 0 && std::atexit(&stopWorkerStores) == 0;
  }();
  return threadSafe;
}

bool storeHere(ChunkJob &job) {
  lockStores();
  const bool stored = storeLocked(job, job.packed.data());
  unlockStores();
  return stored;
}

bool storeRawHere(ChunkTarget &target, hsize_t firstRow, hsize_t rowsAfter, int level, const void *raw,
                  std::size_t rawSize) {
  lockStores();
  const bool stored = storeLocked(target, firstRow, rowsAfter, level, raw, rawSize, nullptr, 0);
  unlockStores();
  return stored;
}

bool setExtent(ChunkTarget &target, hsize_t rows) {
  lockStores();
  const bool set = extendLocked(target, rows);
  unlockStores();
  return set;
}

bool storeChunk(hid_t dataset, hsize_t firstRow, int level, const void *raw, std::size_t rawSize, const void *packed,
                std::size_t packedSize) {
  const hsize_t offset[2] = {firstRow, 0};
  const std::uint32_t rawMask = level > 0 ? 1 : 0; // the deflate filter skipped, or none to skip
  return packedSize == 0 ? H5Dwrite_chunk(dataset, H5P_DEFAULT, rawMask, offset, rawSize, raw) >= 0
                         : H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, offset, packedSize, packed) >= 0;
}

std::size_t deflateBound(std::size_t bytes) {
#if CHRONAK_HAVE_LIBDEFLATE
  return libdeflate_zlib_compress_bound(nullptr, bytes); // for every level
#else
  return static_cast<std::size_t>(compressBound(static_cast<uLong>(bytes)));
#endif
}

std::size_t deflateIfWorthIt(ChunkTarget &target, bool measure, const void *data, std::size_t bytes, int level,
                             unsigned char *out, std::size_t capacity) {
  if (level <= 0)
    return 0;
  const bool probe = measure && target.chunksSeen.fetch_add(1, std::memory_order_relaxed) % probeInterval == 0;
  if (target.deflatesPoorly.load(std::memory_order_relaxed) && !probe)
    return 0;
  const std::size_t packed = deflateChunk(data, bytes, level, out, capacity);
  if (measure && target.minimalGain > 0)
    target.deflatesPoorly.store(packed == 0 || static_cast<double>(packed) > (1 - target.minimalGain) * bytes,
                                std::memory_order_relaxed);
  return packed;
}

std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity) {
  if (level <= 0)
    return 0;
  thread_local Deflater deflater;
  return deflater.compress(data, bytes, level, out, capacity);
}

namespace {
// The deflated bytes of this thread's chunks: one buffer per thread instead of one per
// chunk job and series. Series may still be flushed by the destructors of statics at exit,
// after this thread's buffer went: the state says whether it may be used.
enum class BufferState : unsigned char { unused, alive, destroyed };
thread_local BufferState deflateBufferState = BufferState::unused;
struct DeflateBuffer {
  DeflateBuffer() { deflateBufferState = BufferState::alive; }
  ~DeflateBuffer() { deflateBufferState = BufferState::destroyed; }
  DeflateBuffer(const DeflateBuffer &) = delete;
  DeflateBuffer &operator=(const DeflateBuffer &) = delete;
  std::vector<unsigned char> bytes;
};
thread_local DeflateBuffer deflateBuffer;
} // namespace

unsigned char *threadDeflateBuffer(std::size_t bytes, std::size_t &capacity) {
  capacity = 0;
  if (deflateBufferState == BufferState::destroyed)
    return nullptr;
  std::vector<unsigned char> &buffer = deflateBuffer.bytes;
  const std::size_t wanted = deflateBound(bytes);
  if (buffer.size() < wanted) {
    try {
      buffer.resize(wanted);
    } catch (const std::exception &) {
      return nullptr;
    }
  }
  capacity = buffer.size();
  return buffer.data();
}

// The process's id, kept up to date across fork.
static std::atomic<pid_t> processId{0};

static void forkedChild() { processId.store(getpid(), std::memory_order_relaxed); }

pid_t currentProcessId() {
  static const bool registered = [] {
    processId.store(getpid(), std::memory_order_relaxed);
    return pthread_atfork(nullptr, nullptr, &forkedChild) == 0;
  }();
  return registered ? processId.load(std::memory_order_relaxed) : getpid();
}

// The number of compression workers: one per processor this process may run on beyond the
// appending thread's own, at most maxCompressionWorkers and at least one. A single worker
// compresses a chunk of 1600 bytes in some 30-60 us, slower than a plot row can fill chunks
// in ten series; several share the bursts in which many series fill theirs at one row.
int compressionWorkerCount() {
  int processors = 0;
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
    processors = CPU_COUNT(&allowed);
  if (processors <= 0)
    processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(maxCompressionWorkers, processors - 1));
}

// The compression workers of one process, sharing one queue. Never destroyed: they sleep
// until the process ends (series wait for their own jobs before they go), and a forked child
// starts its own.
class CompressionPool {
public:
  const pid_t pid = currentProcessId();

  // Throws when not even one worker can be started; fewer than wanted are enough.
  CompressionPool() {
    const int count = compressionWorkerCount();
    withSignalsBlocked([this, count] {
      for (int i = 0; i < count; ++i) {
        // Counted before it starts, so that a worker that runs at once finds itself counted.
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++workers;
        }
        try {
          std::thread(&CompressionPool::run, this).detach();
        } catch (const std::exception &) {
          std::lock_guard<std::mutex> lock(mutex);
          --workers;
          if (i == 0)
            throw;
          return;
        }
      }
    });
  }

  // Sleeping workers are woken at once only when `now`; else by wakeUp (or a wait), so that
  // the chunks of one plot row, which fill together, cost the appending thread at most one
  // wake-up: the worker it wakes wakes the next one while jobs are left in the queue.
  void submit(ChunkJob &job, bool now) {
    job.pool = this;
    job.next = nullptr;
    job.busy.store(true, std::memory_order_relaxed);
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex);
      (tail ? tail->next : head) = &job;
      tail = &job;
      wake = now && awake() == 0;
      woken += wake ? 1 : 0;
      if (awake() == 0)
        wakeWanted.store(true, std::memory_order_release);
    }
    if (wake)
      work.notify_one();
  }

  void wakeUp() {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex);
      wakeWanted.store(false, std::memory_order_relaxed);
      wake = head && awake() == 0;
      woken += wake ? 1 : 0;
    }
    if (wake)
      work.notify_one();
  }

  // While held, no worker takes a job (see HeldCompressionWorkers).
  void hold(bool held) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      this->held = held;
    }
    if (!held) {
      work.notify_all();
      poll.notify_all();
    }
  }

  void wait(ChunkJob &job) {
    wakeUp();
    std::unique_lock<std::mutex> lock(mutex);
    if (polling && head)
      poll.notify_one(); // the owner waits: the poller looks now, not at its next interval
    done.wait(lock, [&] { return !job.busy.load(std::memory_order_acquire); });
  }

  // Set while jobs wait for workers that all sleep and that nobody has woken yet.
  static std::atomic<bool> wakeWanted;

private:
  // Workers that run or are about to: those not sleeping and those woken.
  int awake() const { return workers - sleeping + woken; }

  bool jobWaiting() const { return head && !held; }

  void run() {
    pthread_setname_np(pthread_self(), "chronak-deflate");
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      while (!jobWaiting()) {
        if (!polling && std::chrono::steady_clock::now() - lastJob < pollingPeriod) {
          pollForJobs(lock);
          continue;
        }
        // Every return counts as the wake-up of one notification: a spurious one only
        // makes a later call wake one worker more than needed.
        ++sleeping;
        work.wait(lock);
        --sleeping;
        if (woken > 0)
          --woken;
      }
      ChunkJob &job = *head;
      head = job.next;
      if (!head)
        tail = nullptr;
      // The next worker takes what is left while this one compresses.
      const bool wakeNext = head && sleeping > woken;
      woken += wakeNext ? 1 : 0;
      lock.unlock();
      if (wakeNext)
        work.notify_one();
      try {
        finishJob(job);
      } catch (...) {
        job.packedSize = 0; // zlib and HDF5 throw nothing
        job.stored = false;
      }
      lock.lock();
      job.busy.store(false, std::memory_order_release);
      done.notify_all();
      lastJob = std::chrono::steady_clock::now();
    }
  }

  // Soon after the pool's last job one worker looks for the next one by itself, so that the
  // appending thread needs no system call to wake it (waking a thread on another processor
  // costs it some microseconds): at growing intervals, until a job comes or the polling
  // period has passed. It counts as awake meanwhile and waits on a variable of its own
  // (notified only when an owner waits for a job), so notifications of work reach only the
  // sleepers. The others sleep.
  void pollForJobs(std::unique_lock<std::mutex> &lock) {
    polling = true;
    auto interval = firstPollingInterval;
    while (!jobWaiting() && std::chrono::steady_clock::now() - lastJob < pollingPeriod) {
      poll.wait_for(lock, interval);
      interval = std::min(interval * 2, lastPollingInterval);
    }
    polling = false;
  }

  // How long after the pool's last job one worker looks for work by itself, and how often:
  // first soon, then less and less often.
  static constexpr std::chrono::milliseconds pollingPeriod{50};
  static constexpr std::chrono::microseconds firstPollingInterval{100};
  static constexpr std::chrono::microseconds lastPollingInterval{3200};

  std::mutex mutex;
  std::condition_variable work, done, poll; // poll: notified only for a waiting owner
  ChunkJob *head{nullptr}, *tail{nullptr};
  int workers{0};  // started
  int sleeping{0}; // waiting for work
  int woken{0};    // notifications on their way to sleeping workers
  bool polling{false}; // one worker looks for work by itself
  bool held{false};    // the workers take no job
  std::chrono::steady_clock::time_point lastJob{}; // when the last job was done
};

std::atomic<bool> CompressionPool::wakeWanted{false};

namespace {
std::mutex poolMutex;
CompressionPool *compressionPool = nullptr;

// This process's pool, started on first use; throws when no worker can be started.
CompressionPool &processPool() {
  std::lock_guard<std::mutex> lock(poolMutex);
  if (!compressionPool || compressionPool->pid != currentProcessId())
    compressionPool = new CompressionPool; // a forked child's copy has no workers behind it
  return *compressionPool;
}
} // namespace

void startQueuedChunks() {
  if (!CompressionPool::wakeWanted.load(std::memory_order_acquire))
    return;
  CompressionPool *pool;
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    pool = compressionPool;
  }
  if (pool && pool->pid == currentProcessId())
    pool->wakeUp();
  else
    CompressionPool::wakeWanted.store(false, std::memory_order_relaxed); // a forked child's flag
}

void submitChunk(ChunkJob &job, bool startNow) {
  CompressionPool *pool = nullptr;
  try {
    pool = &processPool();
  } catch (const std::exception &) {
    // No workers to be had: the chunk is compressed here and now.
    job.pool = nullptr;
    finishJob(job);
    job.busy.store(false, std::memory_order_relaxed);
    return;
  }
  pool->submit(job, startNow);
}

HeldCompressionWorkers::HeldCompressionWorkers() : pool(processPool()) { pool.hold(true); }

HeldCompressionWorkers::~HeldCompressionWorkers() { pool.hold(false); }

bool firstBacklogReport() {
  static std::atomic<bool> reported{false};
  return !reported.exchange(true);
}

void waitForChunk(ChunkJob &job) {
  if (!job.busy.load(std::memory_order_acquire))
    return;
  if (job.pool->pid != currentProcessId()) {
    // Queued in the parent before the fork: nobody here will take it.
    finishJob(job);
    job.busy.store(false, std::memory_order_relaxed);
    return;
  }
  job.pool->wait(job);
}

} // namespace Internal
} // namespace H5
