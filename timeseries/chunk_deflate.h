#ifndef CHRONAK_CHUNK_DEFLATE_H
#define CHRONAK_CHUNK_DEFLATE_H

// Private to the library: zlib compression of whole dataset chunks for direct chunk writes.
// The bytes are those of HDF5's own deflate filter (a zlib stream at the given level, default
// window and memory level), so readers see ordinary deflate chunks; the stream's state is
// kept per thread and reset between chunks instead of being set up anew for each one.

#include <cstddef>

namespace H5 {
namespace Internal {

// The largest compressed size of `bytes` input bytes.
std::size_t deflateBound(std::size_t bytes);

// Compresses `bytes` bytes at `data` at `level` (1 … 9) into out[0 .. capacity); returns the
// compressed size, or 0 when zlib failed or the result did not fit (the caller then stores
// the chunk unfiltered, as HDF5 does when its optional deflate filter fails).
std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity);

} // namespace Internal
} // namespace H5

#endif
