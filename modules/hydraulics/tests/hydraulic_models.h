#ifndef JORVAK_HYDRAULICS_TESTS_HYDRAULIC_MODELS_H
#define JORVAK_HYDRAULICS_TESTS_HYDRAULIC_MODELS_H

// Hydraulic models run by the runner program in a fresh directory; their plot files are read
// with h5py by column label (the prelude's helpers), and variants of a model are run with
// text edits to show the located errors.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"

namespace hydraulics_test {

// A fixture of the tests, or an example model (named hydraulic_*).
inline std::string fixture(const std::string &model) {
  return (model.rfind("hydraulic_", 0) == 0 ? RUNNER_MODEL_DIR "/" : HYDRAULICS_FIXTURE_DIR "/") + model + ".jorvak.xml";
}

inline std::string readFile(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const std::string prelude = R"py(
import h5py, numpy as np
def text(x):
    return x.decode() if isinstance(x, bytes) else x
def columns(f, path):
    d = f[path + "/data"]
    return {text(l): d[:, i] for i, l in enumerate(d.attrs["Column Label"])}, [text(l) for l in d.attrs["Column Label"]]
def close(a, b, rtol, what):
    a, b = np.asarray(a), np.asarray(b)
    # relative to the size of the reference over the run (it passes through 0)
    err = np.max(np.abs(a - b)) / max(np.max(np.abs(b)), 1e-300)
    assert err <= rtol, (what, err)
)py";

class HydraulicModels : public jorvak_test::RunDirectoryTest {
 protected:
  std::string runModel(const std::string &file) {
    const auto r = jorvak_test::run(RUNNER_PROGRAM, {file}, {}, jorvak_test::ChildProcess::Errors::merge);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  // Runs a copy of the fixture with each `from` replaced by its `to`; the status and the
  // merged output.
  std::pair<int, std::string> runVariant(const std::string &model,
                                         const std::vector<std::pair<std::string, std::string>> &edits) {
    std::string xml = readFile(fixture(model));
    for (const auto &[from, to] : edits) {
      const auto at = xml.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) xml.replace(at, from.size(), to);
    }
    std::ofstream(model + ".jorvak.xml") << xml;
    const auto r = jorvak_test::run(RUNNER_PROGRAM, {model + ".jorvak.xml"}, {}, jorvak_test::ChildProcess::Errors::merge);
    return {r.status, r.output};
  }
  void check(const std::string &script) { python(prelude + script); }
};

} // namespace hydraulics_test

#endif
