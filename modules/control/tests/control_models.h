#ifndef JORVAK_CONTROL_TESTS_CONTROL_MODELS_H
#define JORVAK_CONTROL_TESTS_CONTROL_MODELS_H

// The fixture of the control models run by the runner program: each runs in a fresh directory
// and its plot files are read by Python checks that start with `prelude` (h5py and NumPy; a
// signal is read from /links/<name>/data as its columns "signal (i)").

#include <string>

#include <gtest/gtest.h>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"

namespace jorvak_control_test {

inline std::string fixture(const std::string &model) { return CONTROL_FIXTURE_DIR "/" + model + ".jorvak.xml"; }

inline const std::string prelude = R"py(
import h5py, numpy as np
def text(x):
    return x.decode() if isinstance(x, bytes) else x
def labels(d):
    return [text(x) for x in d.attrs["Column Label"]]
def signal(f, name):
    d = f["links/" + name + "/data"]
    n = len(labels(d)) - 1
    assert labels(d) == ["time"] + ["signal (%d)" % i for i in range(n)], labels(d)
    return d[:, 0], d[:, 1:]
def drawing(g, path):
    found = []
    g.visititems(lambda n, o: found.append(o) if isinstance(o, h5py.Dataset) and n.endswith(path + "/data") else None)
    assert len(found) == 1, (path, found)
    return found[0][:]
def close(a, b, tol, what):
    assert np.allclose(a, b, rtol=0, atol=tol), (what, np.max(np.abs(np.asarray(a) - np.asarray(b))))
)py";

class ControlModels : public jorvak_test::RunDirectoryTest {
 protected:
  void runModel(const std::string &file) {
    const auto r = jorvak_test::run(RUNNER_PROGRAM, {file}, {}, jorvak_test::ChildProcess::Errors::merge);
    ASSERT_EQ(r.status, 0) << r.output;
  }
  void check(const std::string &script) { python(prelude + script); }
};

} // namespace jorvak_control_test

#endif
