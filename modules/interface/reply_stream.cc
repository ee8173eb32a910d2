/*
 * Collects a reply in one growable char array that is written by two routes. Formatted output of
 * the stream operators arrives through overflow and xsputn, which copy it with append; appendList
 * instead reserves the largest possible size once with tail, prints in place and records the real
 * end with commit. A pointer from tail holds only until the next growth, so nothing else may write
 * between tail and commit.
 */
#include "modules/interface/reply_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace JorvakInterface {

ReplyStream::ReplyStream() : std::ostream(nullptr) {
  // The base class is constructed before the member buffer, so it starts with a null buffer and
  // gets the real one here; rdbuf also clears the error state that the null buffer set.
  rdbuf(&buffer);
  setf(std::ios::scientific, std::ios::floatfield);
  precision(18);
  buffer.tail(64 * 1024);
}

ReplyStream::~ReplyStream() = default;

char *ReplyStream::Buffer::tail(std::size_t n) {
  if (capacity - used < n) {
    // At least doubling keeps repeated small appends cheap: with capacity 65536, used 65000 and n
    // 1000 the new capacity is 131072, not 66000.
    const std::size_t wanted = std::max(2 * capacity, used + n);
    std::unique_ptr<char[]> grown(new char[wanted]);
    if (used > 0) std::memcpy(grown.get(), store.get(), used);
    store = std::move(grown);
    capacity = wanted;
  }
  return store.get() + used;
}

void ReplyStream::Buffer::append(const char *s, std::size_t n) {
  if (n == 0) return;
  std::memcpy(tail(n), s, n);
  used += n;
}

ReplyStream::Buffer::int_type ReplyStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  append(&ch, 1);
  return c;
}

std::streamsize ReplyStream::Buffer::xsputn(const char *s, std::streamsize n) {
  append(s, static_cast<std::size_t>(n));
  return n;
}

void ReplyStream::appendList(const double *v, std::size_t n) {
  const int digits = static_cast<int>(std::max<std::streamsize>(precision(), 0));
  // Sign, leading digit, point, the digits, "e", the exponent's sign and three digits, ";".
  const std::size_t perValue = static_cast<std::size_t>(digits) + 10;
  char *p = buffer.tail(2 + n * perValue);
  char *const end = p + 2 + n * perValue;
  *p++ = '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) *p++ = ';';
    p = std::to_chars(p, end, v[i], std::chars_format::scientific, digits).ptr;
  }
  *p++ = ']';
  buffer.commit(p);
}

void ReplyStream::appendList(const int *v, std::size_t n) {
  // The longest 32-bit value with its separator, "-2147483648;", takes 12 characters.
  const std::size_t perValue = 12;
  char *p = buffer.tail(2 + n * perValue);
  char *const end = p + 2 + n * perValue;
  *p++ = '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) *p++ = ';';
    p = std::to_chars(p, end, v[i]).ptr;
  }
  *p++ = ']';
  buffer.commit(p);
}

} // namespace JorvakInterface
