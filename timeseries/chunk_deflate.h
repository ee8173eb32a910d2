#ifndef CHRONAK_CHUNK_DEFLATE_H
#define CHRONAK_CHUNK_DEFLATE_H

// Private to the library: deflating whole dataset chunks for direct chunk writes, and the
// compression workers that do it off the appending thread.
//
// Gain: the chunks of a series that deflate by less than its minimal gain (File::
// minimalDeflateGain) are stored as they are, as where compression fails; every
// probeInterval-th full chunk is deflated again to see whether that has changed. The measure
// is kept per series in its ChunkTarget (the chunks of plot series are alike: the time column
// and states of a smooth motion deflate to a third, those of a chaotic one by a tenth).
//
// Which series: a compressed time series whose row cache is a whole number of chunks (the
// kernel's 100/100) deflates its chunks itself and stores them with H5Dwrite_chunk; a series
// without any filter and such a cache stores its chunks the same way, as they are (level 0:
// nothing to compress, the bytes HDF5 would store), so that neither makes the appending thread
// pass its blocks through HDF5's chunk cache. The bytes
// are a zlib stream at the series' level, which HDF5's deflate filter reads as its own:
// libdeflate's where the build found it (faster at the same level), else zlib's with HDF5's
// stream settings (then the very bytes of HDF5's filter). Either way the rows read back are
// the same. The compressor's state is kept per thread and reused from chunk to chunk.
//
// Workers: full chunks go to the process's compression workers (one queue; one thread per
// processor the process may use beyond the first, at most maxCompressionWorkers: one worker
// compresses more slowly than ten series fill their chunks). Where the HDF5 library is
// thread-safe (Debian's is; workersStoreChunks) the worker that compressed a chunk also
// stores it, first extending the dataset to the rows the owner had counted (ChunkTarget:
// the dataset and its extent, set under one store lock that a fork also takes, so that no
// child inherits HDF5's API lock held by a worker); the owner then makes no HDF5 call for
// full chunks. Without thread safety the owner stores them once done. The owner retires its
// jobs in order and reports a failed store at its next store, at the latest by flush/close.
//
// Exit: an atexit handler, registered on the owner's thread when the first such series is
// made (after HDF5's own, so it runs before HDF5's clean-up), stops the workers' stores: they
// leave their chunks to the owners, which store them if they still close their files.
//
// Partial chunks: a chunk that a flush writes in part is compressed and stored at once by the
// owner (which then sets the extent itself, under the same lock) and written again when
// complete; nothing waits in HDF5's chunk cache for the file's close. While the workers lag
// behind, a series queues up to 16 chunks more than its cache holds; the chunks beyond that
// its owner stores at once as they are (no compression, no wait for a worker: the
// integrating thread never waits for the workers to catch up, it pays a larger file
// instead). The first time a series meets that limit, the Info stream says so (once per
// process).
//
// Memory: a series allocates its row cache and its chunk jobs at its first row, so that the
// many series of a model that is only initialised hold none; the deflated bytes go to one
// buffer per thread (threadDeflateBuffer), not one per job, and are copied into the job only
// where its owner stores it.
//
// Waking: when every worker sleeps, the appending thread wakes one: once per plot row
// (File::flushIfRequested calls startQueuedChunks), by a wait for one of their jobs, or at
// once for a chunk queued behind an older one of the same series; a worker that takes a job
// wakes the next while jobs are left, so the chunks that one row fills in many series cost
// the appending thread one wake-up. For 50 ms after the pool's last job one worker (never
// more) looks for work by itself, at intervals that grow from 0.1 to 3.2 ms, and counts as
// awake: during a run the appending thread seldom needs a wake-up call, and idle workers
// block instead of waking every millisecond.

#include "timeseries/export.h"

#include <atomic>
#include <cstddef>
#include <hdf5.h>
#include <string>
#include <vector>

namespace H5 {
namespace Internal {

// The largest compressed size of `bytes` input bytes.
std::size_t deflateBound(std::size_t bytes);

// Compresses `bytes` bytes at `data` at `level` (1 … 9) into out[0 .. capacity); returns the
// compressed size, or 0 when compression failed or the result did not fit (the caller then stores
// the chunk unfiltered, as HDF5 does when its optional deflate filter fails). Level 0 (a series
// without filter) compresses nothing and returns 0.
std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity);

class CompressionPool;

// The most compression workers a process starts.
constexpr int maxCompressionWorkers = 4;

// Whether the compression workers store the chunks they compressed: only when the HDF5
// library was built thread-safe. The first call registers the exit and fork handlers: a
// series makes it on its owner's thread when it is created.
bool workersStoreChunks();

// H5Dwrite_chunk of the chunk that starts at `firstRow`: its `packedSize` deflated bytes, or
// where there are none (packedSize 0) its `rawSize` bytes as they are: at level 0 (no filter) as
// HDF5 stores them, else (compression failed) with the deflate filter's bit in the mask as HDF5
// does where its filter fails. False when it failed.
bool storeChunk(hid_t dataset, hsize_t firstRow, int level, const void *raw, std::size_t rawSize, const void *packed,
                std::size_t packedSize);

// The dataset that a series' full chunks go to, and its extent in rows as last set: whoever
// stores a chunk beyond it extends the dataset first, so that the owner makes no HDF5 call
// for full chunks where the workers store them. Owned by a series, which keeps it (and the
// dataset open) until its jobs are done; `extent` is read and set only under the store lock
// (setExtent, storeHere, the workers).
struct ChunkTarget {
  hid_t dataset{-1};
  hsize_t cols{0};
  hsize_t extent{0};
  double minimalGain{0}; // store chunks raw that deflate by less (0: deflate every chunk)
  // The measure of the gain: full chunks seen, and whether the last one deflated poorly.
  std::atomic<unsigned> chunksSeen{0};
  std::atomic<bool> deflatesPoorly{false};
};

// How often a series whose chunks deflate poorly still deflates one.
constexpr unsigned probeInterval = 16;

// deflateChunk for a chunk of the target's series, unless its chunks deflate poorly (then 0,
// except for every probeInterval-th full chunk, which renews the measure; a partial chunk,
// not `measure`d, only follows it).
std::size_t deflateIfWorthIt(ChunkTarget &target, bool measure, const void *data, std::size_t bytes, int level,
                             unsigned char *out, std::size_t capacity);

// Sets the target's extent to `rows` rows (either way) under the store lock; false when
// HDF5 failed (the HDF5 error stack then tells).
bool setExtent(ChunkTarget &target, hsize_t rows);

struct ChunkJob;

// Stores a job that its worker left to the owner, as the worker would have.
bool storeHere(ChunkJob &job);

// Stores a chunk of the target's series as it is (`rawSize` bytes at `raw`, the deflate
// filter skipped where `level` > 0) at firstRow, under the store lock, after extending the
// dataset to rowsAfter rows where it is shorter: what the owner does with the chunks beyond
// its queue's limit. False when HDF5 failed.
bool storeRawHere(ChunkTarget &target, hsize_t firstRow, hsize_t rowsAfter, int level, const void *raw,
                  std::size_t rawSize);

// This thread's buffer for deflated chunks of `bytes` bytes: `capacity` (at least
// deflateBound(bytes)) bytes, grown when needed and kept for the thread's next chunks.
// Null (capacity 0) when no memory could be had or the thread's buffer is gone (at exit).
unsigned char *threadDeflateBuffer(std::size_t bytes, std::size_t &capacity);

// One chunk on its way through the compression workers. Owned by a series; between
// submitChunk and waitForChunk only a compression worker touches raw, packed, packedSize,
// stored and storeErrors.
struct ChunkJob {
  explicit ChunkJob(std::size_t bytes) : raw(bytes) {}
  ChunkJob(const ChunkJob &) = delete;
  ChunkJob &operator=(const ChunkJob &) = delete;

  std::vector<unsigned char> raw;    // the chunk as stored without filter
  std::vector<unsigned char> packed; // its deflated bytes where the owner stores it (leftToOwner)
  std::size_t packedSize{0};         // deflated size; 0: store raw
  int level{1};                      // 0: a series without filter
  // Stored at firstRow of the target, after extending the dataset to rowsAfter rows (the
  // rows its owner had counted when it queued the job) where it is shorter: by the worker
  // that compressed it (stored tells the outcome, storeErrors the HDF5 error stack of a
  // failure), or where that worker left it to the owner, by the owner with storeHere.
  ChunkTarget *target{nullptr};
  hsize_t firstRow{0};
  hsize_t rowsAfter{0};
  bool stored{false};
  bool leftToOwner{false}; // HDF5 is not thread-safe, or the process is ending
  std::string storeErrors;
  std::atomic<bool> busy{false}; // submitted and not yet finished
  CompressionPool *pool{nullptr};
  ChunkJob *next{nullptr}; // queue link
};

// Queues the job (busy until done) to this process's compression workers, started on first
// use; allocates nothing on the calling thread once they run (a worker grows its buffer for
// a larger chunk than it had, and copies the deflated bytes of a job it leaves to the
// owner). A sleeping worker
// is woken when `startNow`, else by startQueuedChunks or by a wait for one of its jobs.
void submitChunk(ChunkJob &job, bool startNow);
// Wakes sleeping compression workers, as many as jobs wait for them: called once per plot row
// (from the file's flushIfRequested), so that the chunks a row fills in many series cost one
// wake-up per worker they keep busy. Cheap when there is nothing to do (one atomic load).
void startQueuedChunks();
// True at the first call in the process only: a series that meets its queue limit reports the
// workers' backlog once.
bool firstBacklogReport();

// For tests of a writer whose workers fall behind: while one lives, no compression worker
// of this process takes a new job (as if each were busy with a large chunk), so queues grow
// as far as their limits. Nobody may wait for a queued job meanwhile (the wait would not
// end): the series must not close while it lives.
class CHRONAK_EXPORT HeldCompressionWorkers {
public:
  HeldCompressionWorkers();
  ~HeldCompressionWorkers();
  HeldCompressionWorkers(const HeldCompressionWorkers &) = delete;
  HeldCompressionWorkers &operator=(const HeldCompressionWorkers &) = delete;

private:
  CompressionPool &pool;
};

// Returns when the job is done. A job queued before this process was forked is compressed
// (and stored) here (the workers that had it exist only in the parent).
void waitForChunk(ChunkJob &job);

} // namespace Internal
} // namespace H5

#endif
