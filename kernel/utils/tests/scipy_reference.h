#ifndef KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H
#define KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H

// Reference values computed by a Python script with SciPy when the test runs: each output
// line is split into words.

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "testsupport/child_process.h"

namespace kernel_utils_test {

//! The lines of the standard output of JORVAK_PYTHON running the test script `script`
//! (beside this file) with `args`, each split at blanks. Throws when the script fails.
inline std::vector<std::vector<std::string>> scipyLines(const std::string &script,
                                                       const std::vector<std::string> &args = {}) {
  std::vector<std::string> words{KERNEL_UTILS_TEST_DIR "/" + script};
  words.insert(words.end(), args.begin(), args.end());
  const auto result = jorvak_test::run(JORVAK_PYTHON, words, {}, jorvak_test::ChildProcess::Errors::inherit);
  if (result.status != 0)
    throw std::runtime_error(script + " failed");
  const std::string &text = result.output;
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
