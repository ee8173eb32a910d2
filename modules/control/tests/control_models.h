#ifndef JORVAK_CONTROL_TESTS_CONTROL_MODELS_H
#define JORVAK_CONTROL_TESTS_CONTROL_MODELS_H

// The fixture of the control models run by the runner program: each runs in a fresh directory
// and its plot files are read by Python checks that start with the shared h5py prelude and
// `prelude`.

#include <string>

#include <gtest/gtest.h>

#include "testsupport/model_run_test.h"

namespace jorvak_control_test {

inline std::string fixture(const std::string &model) { return CONTROL_FIXTURE_DIR "/" + model + ".jorvak.xml"; }

// Read a signal from /links/<name>/data as its columns "signal (i)".
inline const std::string prelude = R"py(
def signal(f, name):
    d = f["links/" + name + "/data"]
    n = len(labels(d)) - 1
    assert labels(d) == ["time"] + ["signal (%d)" % i for i in range(n)], labels(d)
    return d[:, 0], d[:, 1:]
)py";

class ControlModels : public jorvak_test::ModelRunTest {
 protected:
  ControlModels() : ModelRunTest(RUNNER_PROGRAM, prelude) {}
};

} // namespace jorvak_control_test

#endif
