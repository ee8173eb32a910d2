#ifndef JORVAK_FUZZ_INPUT_H
#define JORVAK_FUZZ_INPUT_H

// Shared by the fuzz targets: the entry point every target defines, and input files for
// the readers that only read files.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace jorvak_fuzz {

// Writes the input to `name` in a directory of this process (made at the first call,
// removed at exit) and returns the file's path.
std::string inputFile(const std::uint8_t *data, std::size_t size, const std::string &name);

// Stops the process with a message: a property of the readers does not hold.
[[noreturn]] void fail(const std::string &what);

// The text of a value by its stream writer.
template <class T> std::string written(const T &a) {
  std::ostringstream out;
  out << a;
  return out.str();
}

// Reads a T from `text` with its stream reader. Refused text is fine; whatever reads is
// written (a value without a text form is fine too), and that text must read back and be
// written again unchanged.
template <class T> void checkRoundTrip(const std::string &text) {
  T a;
  std::string first;
  try {
    std::istringstream s(text);
    s >> a;
    first = written(a);
  } catch (const std::exception &) {
    return;
  }
  T b;
  try {
    std::istringstream s(first);
    s >> b;
  } catch (const std::exception &e) {
    fail("the written text «" + first + "» does not read back: " + e.what());
  }
  const std::string second = written(b);
  if (second != first) fail("«" + first + "» reads back as «" + second + "»");
}

} // namespace jorvak_fuzz

#endif
