// Replays inputs through a fuzz target without libFuzzer: every file named on the command
// line, or found in a directory named there, is handed to LLVMFuzzerTestOneInput once.
// Used by ctest to run the checked-in corpus in every build.

#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

int main(int argc, char **argv) {
  namespace bfs = boost::filesystem;
  std::vector<bfs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (bfs::is_directory(argv[i])) {
      for (const auto &entry : bfs::directory_iterator(argv[i]))
        if (bfs::is_regular_file(entry.path())) files.push_back(entry.path());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (const auto &f : files) {
    std::ifstream in(f.string(), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", f.c_str());
      return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s\n", f.filename().c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(data.data()), data.size());
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
