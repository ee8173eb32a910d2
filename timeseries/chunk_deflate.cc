#include "timeseries/chunk_deflate.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>
#include "timeseries/shared_memory.h"

namespace H5 {
namespace Internal {

namespace {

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

void compressJob(ChunkJob &job) {
  job.packedSize = deflateChunk(job.raw.data(), job.raw.size(), job.level, job.packed.data(), job.packed.size());
}

} // namespace

std::size_t deflateBound(std::size_t bytes) { return static_cast<std::size_t>(compressBound(static_cast<uLong>(bytes))); }

std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity) {
  thread_local Deflater deflater;
  return deflater.compress(data, bytes, level, out, capacity);
}

namespace {

// The process's id, kept up to date across fork without a system call at every chunk.
std::atomic<pid_t> processId{0};

void forkedChild() { processId.store(getpid(), std::memory_order_relaxed); }

pid_t currentProcess() {
  static const bool registered = [] {
    processId.store(getpid(), std::memory_order_relaxed);
    return pthread_atfork(nullptr, nullptr, &forkedChild) == 0;
  }();
  return registered ? processId.load(std::memory_order_relaxed) : getpid();
}

} // namespace

// The compression thread of one process. Never destroyed: it sleeps until the process ends
// (series wait for their own jobs before they go), and a forked child starts its own.
class CompressionThread {
public:
  const pid_t pid = currentProcess();

  CompressionThread() {
    withSignalsBlocked([this] { std::thread(&CompressionThread::run, this).detach(); });
  }

  // A sleeping thread is woken at once only when `now`; else by wakeUp (or a wait), so that
  // the chunks of one plot row, which fill together, cost one wake-up and not one each.
  void submit(ChunkJob &job, bool now) {
    job.thread = this;
    job.next = nullptr;
    job.busy.store(true, std::memory_order_relaxed);
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex);
      (tail ? tail->next : head) = &job;
      tail = &job;
      // One wake-up for a sleeping thread: jobs that come while it wakes find it awake.
      wake = now && sleeping && !woken;
      woken = woken || wake;
      if (sleeping && !woken)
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
      wake = head && sleeping && !woken;
      woken = woken || wake;
    }
    if (wake)
      work.notify_one();
  }

  void wait(ChunkJob &job) {
    wakeUp();
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return !job.busy.load(std::memory_order_acquire); });
  }

  // Set while a job waits for a sleeping thread that nobody has woken yet.
  static std::atomic<bool> wakeWanted;

private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (!head) {
        sleeping = true;
        work.wait(lock, [this] { return head != nullptr; });
        sleeping = woken = false;
      }
      ChunkJob &job = *head;
      head = job.next;
      if (!head)
        tail = nullptr;
      lock.unlock();
      try {
        compressJob(job);
      } catch (...) {
        job.packedSize = 0; // stored unfiltered; zlib itself throws nothing
      }
      lock.lock();
      job.busy.store(false, std::memory_order_release);
      done.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable work, done;
  ChunkJob *head{nullptr}, *tail{nullptr};
  bool sleeping{false}, woken{false}; // waiting for work; a wake-up is on its way
};

std::atomic<bool> CompressionThread::wakeWanted{false};

namespace {
std::mutex threadMutex;
CompressionThread *compressionThread = nullptr;
} // namespace

void startQueuedChunks() {
  if (!CompressionThread::wakeWanted.load(std::memory_order_acquire))
    return;
  CompressionThread *thread;
  {
    std::lock_guard<std::mutex> lock(threadMutex);
    thread = compressionThread;
  }
  if (thread && thread->pid == currentProcess())
    thread->wakeUp();
  else
    CompressionThread::wakeWanted.store(false, std::memory_order_relaxed); // a forked child's flag
}

void submitChunk(ChunkJob &job, bool startNow) {
  CompressionThread *thread = nullptr;
  try {
    std::lock_guard<std::mutex> lock(threadMutex);
    if (!compressionThread || compressionThread->pid != currentProcess())
      compressionThread = new CompressionThread; // a forked child's copy has no thread behind it
    thread = compressionThread;
  } catch (const std::exception &) {
    // No thread to be had: the chunk is compressed here and now.
    job.thread = nullptr;
    compressJob(job);
    job.busy.store(false, std::memory_order_relaxed);
    return;
  }
  thread->submit(job, startNow);
}

void waitForChunk(ChunkJob &job) {
  if (!job.busy.load(std::memory_order_acquire))
    return;
  if (job.thread->pid != currentProcess()) {
    // Queued in the parent before the fork: nobody here will take it.
    compressJob(job);
    job.busy.store(false, std::memory_order_relaxed);
    return;
  }
  job.thread->wait(job);
}

} // namespace Internal
} // namespace H5
