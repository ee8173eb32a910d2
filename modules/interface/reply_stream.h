#ifndef JORVAK_INTERFACE_REPLY_STREAM_H
#define JORVAK_INTERFACE_REPLY_STREAM_H

// ReplyStream: the reply of one request of the remote interface, built in one buffer that a
// server keeps for its whole serving. It is an output stream, so its number format (scientific
// notation, the precision of the text replies) stays in force from request to request, and it
// appends raw bytes and number lists straight into its buffer. reset() empties it and keeps its
// capacity and format: once the buffer has grown to the largest reply, building a reply
// allocates nothing.

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>

#include "modules/interface/export.h"

namespace JorvakInterface {

class JORVAK_INTERFACE_EXPORT ReplyStream : public std::ostream {
 public:
  //! Scientific notation with 18 digits after the point.
  ReplyStream();
  ~ReplyStream() override;
  ReplyStream(const ReplyStream &) = delete;
  ReplyStream &operator=(const ReplyStream &) = delete;

  //! Empties the reply; capacity and number format stay.
  void reset() { buffer.truncate(0); }
  //! Drops what follows the first n bytes.
  void truncate(std::size_t n) { buffer.truncate(n); }
  const char *data() const { return buffer.data(); }
  std::size_t size() const { return buffer.size(); }

  //! The n bytes unchanged.
  void appendBytes(const void *bytes, std::size_t n) { buffer.append(static_cast<const char *>(bytes), n); }
  //! "[v0;v1;...]" in scientific notation with the stream's precision ("[]" for none); the
  //! text of each value is that of printf's "%.<precision>e".
  void appendList(const double *v, std::size_t n);
  //! "[i0;i1;...]" in decimal ("[]" for none).
  void appendList(const int *v, std::size_t n);

 private:
  // Growable storage without a put area: every write goes through overflow or xsputn.
  class Buffer : public std::streambuf {
   public:
    void truncate(std::size_t n) {
      if (n < used) used = n;
    }
    const char *data() const { return store.get(); }
    std::size_t size() const { return used; }
    void append(const char *s, std::size_t n);
    //! Room for n more bytes at the end; the caller writes there and calls commit.
    char *tail(std::size_t n);
    void commit(char *end) { used = static_cast<std::size_t>(end - store.get()); }

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;

   private:
    std::unique_ptr<char[]> store;
    std::size_t capacity{0}, used{0};
  };
  Buffer buffer;
};

} // namespace JorvakInterface

#endif
