#ifndef TESTSUPPORT_PYTHON_REFERENCE_H
#define TESTSUPPORT_PYTHON_REFERENCE_H

// Reference values computed by a Python script (Debian's /usr/bin/python3, which has NumPy
// and SciPy) when the test runs: each line of its standard output split into words.

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "testsupport/child_process.h"

namespace jorvak_test {

//! The lines of the standard output of /usr/bin/python3 running `script` (a path) with
//! `args`, each split at blanks. Throws when the script fails.
inline std::vector<std::vector<std::string>> pythonLines(const std::string &script,
                                                         const std::vector<std::string> &args = {}) {
  std::vector<std::string> words{script};
  words.insert(words.end(), args.begin(), args.end());
  const auto result = run("/usr/bin/python3", words, {}, ChildProcess::Errors::inherit);
  if (result.status != 0)
    throw std::runtime_error(script + " failed");
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(result.output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream lineWords(line);
    lines.emplace_back();
    for (std::string w; lineWords >> w;)
      lines.back().push_back(w);
  }
  return lines;
}

}

#endif
