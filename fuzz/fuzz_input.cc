/*
 * Puts a fuzz input on disk under a chosen name, in one temporary directory shared by all calls,
 * so a repeated name overwrites the earlier file.
 */
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <boost/filesystem/operations.hpp>

namespace jorvak_fuzz {

namespace {

struct Directory {
  std::string path;
  Directory() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/jorvak-fuzz-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("Cannot make a directory for fuzz inputs.");
    path = name;
  }
  ~Directory() {
    boost::system::error_code ec;
    boost::filesystem::remove_all(path, ec);
  }
};

} // namespace

std::string inputFile(const std::uint8_t *data, std::size_t size, const std::string &name) {
  static Directory dir;
  const std::string file = dir.path + "/" + name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the check below also catches late write errors.
  out.close();
  if (!out) throw std::runtime_error("Cannot write the fuzz input " + file + ".");
  return file;
}

void fail(const std::string &what) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
  // abort runs no static destructors, so the directory with the failing input stays.
  std::abort();
}

} // namespace jorvak_fuzz
