#include "timeseries/chunk_deflate.h"

#include <zlib.h>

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

} // namespace

std::size_t deflateBound(std::size_t bytes) { return static_cast<std::size_t>(compressBound(static_cast<uLong>(bytes))); }

std::size_t deflateChunk(const void *data, std::size_t bytes, int level, unsigned char *out, std::size_t capacity) {
  thread_local Deflater deflater;
  return deflater.compress(data, bytes, level, out, capacity);
}

} // namespace Internal
} // namespace H5
