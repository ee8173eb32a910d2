#ifndef KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H
#define KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H

// Reference values computed by a Python script with SciPy when the test runs: each output
// line is split into words.

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kernel_utils_test {

//! The lines of the standard output of JORVAK_PYTHON running the test script `script`
//! (beside this file) with `args`, each split at blanks. Throws when the script fails.
inline std::vector<std::vector<std::string>> scipyLines(const std::string &script, const std::string &args = "") {
  std::string command = std::string(JORVAK_PYTHON) + " " KERNEL_UTILS_TEST_DIR "/" + script + " " + args;
  FILE *p = popen(command.c_str(), "r");
  if (!p)
    throw std::runtime_error("cannot run " + command);
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0)
    text.append(buffer, n);
  if (pclose(p) != 0)
    throw std::runtime_error(command + " failed");
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    lines.emplace_back();
    for (std::string w; words >> w;)
      lines.back().push_back(w);
  }
  return lines;
}

}

#endif
