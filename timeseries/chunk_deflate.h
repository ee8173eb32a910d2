#ifndef CHRONAK_CHUNK_DEFLATE_H
#define CHRONAK_CHUNK_DEFLATE_H

// Private to the library: zlib compression of whole dataset chunks for direct chunk writes.
// The bytes are those of HDF5's own deflate filter (a zlib stream at the given level, default
// window and memory level), so readers see ordinary deflate chunks; the stream's state is
// kept per thread and reset between chunks instead of being set up anew for each one.
//
// Full chunks are compressed by the compression workers of the process (a few threads that
// share one queue), so that the thread that appends rows only copies them; it hands the
// results to HDF5 itself (every HDF5 call stays on the owner's thread).

#include <atomic>
#include <cstddef>
#include <vector>

namespace H5 {
namespace Internal {

// The largest compressed size of `bytes` input bytes.
std::size_t deflateBound(std::size_t bytes);

// Compresses `bytes` bytes at `data` at `level` (1 … 9) into out[0 .. capacity); returns the
// compressed size, or 0 when zlib failed or the result did not fit (the caller then stores
// the chunk unfiltered, as HDF5 does when its optional deflate filter fails).
std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity);

class CompressionPool;

// The most compression workers a process starts.
constexpr int maxCompressionWorkers = 4;

// One chunk on its way through the compression workers. Owned by a series; between
// submitChunk and waitForChunk only a compression worker touches raw, packed and
// packedSize.
struct ChunkJob {
  explicit ChunkJob(std::size_t bytes) : raw(bytes), packed(deflateBound(bytes)) {}
  ChunkJob(const ChunkJob &) = delete;
  ChunkJob &operator=(const ChunkJob &) = delete;

  std::vector<unsigned char> raw;    // the chunk as stored without filter
  std::vector<unsigned char> packed; // room for its deflated bytes
  std::size_t packedSize{0};         // deflated size; 0: store raw
  int level{1};
  std::atomic<bool> busy{false}; // submitted and not yet finished
  CompressionPool *pool{nullptr};
  ChunkJob *next{nullptr}; // queue link
};

// Queues the job (busy until done) to this process's compression workers, started on first
// use; allocates nothing once they run. A sleeping worker is woken when `startNow`, else by
// startQueuedChunks or by a wait for one of its jobs.
void submitChunk(ChunkJob &job, bool startNow);
// Wakes sleeping compression workers, as many as jobs wait for them: called once per plot row
// (from the file's flushIfRequested), so that the chunks a row fills in many series cost one
// wake-up per worker they keep busy. Cheap when there is nothing to do (one atomic load).
void startQueuedChunks();
// Returns when the job is done. A job queued before this process was forked is compressed
// here (the workers that had it exist only in the parent).
void waitForChunk(ChunkJob &job);

} // namespace Internal
} // namespace H5

#endif
