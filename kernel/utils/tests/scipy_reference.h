#ifndef KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H
#define KERNEL_UTILS_TESTS_SCIPY_REFERENCE_H

// Reference values computed by a Python script with SciPy when the test runs: each output
// line is split into words.

#include "testsupport/python_reference.h"

namespace kernel_utils_test {

//! The lines of the standard output of the test script `script` (beside this file) run
//! with `args`, each split at blanks. Throws when the script fails.
inline std::vector<std::vector<std::string>> scipyLines(const std::string &script,
                                                       const std::vector<std::string> &args = {}) {
  return jorvak_test::pythonLines(KERNEL_UTILS_TEST_DIR "/" + script, args);
}

}

#endif
