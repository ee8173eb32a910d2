// The tyre models in a tyre contact, run by the runner program: a wheel moved along a plane
// with its slips fixed by its motion; the plot columns read with h5py against values of a
// separate implementation of the formulas. Then the set-up errors and warnings of the models,
// each a located message of a run that fails (or goes on).

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "testsupport/child_process.h"
#include "testsupport/run_directory_test.h"
#include "testsupport/temp_directory.h"

namespace {

std::string readText(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void replaceAll(std::string &text, const std::string &key, const std::string &value) {
  for (size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, key.size(), value);
}

const std::string prelude = R"py(
import h5py, numpy as np
def text(x):
    return x.decode() if isinstance(x, bytes) else x
def labels(d):
    return [text(x) for x in d.attrs["Column Label"]]
def col(d, label):
    return d[:, labels(d).index(label)]
def near(value, reference, tol, what):
    assert abs(value - reference) <= tol * max(1, abs(reference)), (what, value, reference)
f = h5py.File("Wheel.jvkh5", "r")
d = f["links/Contact/data"]
)py";

class TyreModels : public jorvak_test::RunDirectoryTest {
 protected:
  // Writes the wheel model with these settings and the small property file beside it.
  void writeWheel(const std::map<std::string, std::string> &settings, const std::string &prop = "") {
    std::string model = readText(TYRE_BUILD_FIXTURE_DIR "/kinematic_wheel.jorvak.xml");
    std::map<std::string, std::string> s = {{"{VY}", "0"}, {"{HEIGHT}", "0.28"}, {"{OMEGA}", "36"}, {"{MODEL_OPTIONS}", ""}};
    for (const auto &[k, v] : settings) s[k] = v;
    for (const auto &[k, v] : s) replaceAll(model, k, v);
    jorvak_test::writeFile("wheel.jorvak.xml", model);
    jorvak_test::writeFile("mf62_small.prop", prop.empty() ? readText(TYRE_FIXTURE_DIR "/mf62_small.prop") : prop);
  }
  jorvak_test::RunResult runWheel() {
    return jorvak_test::run(RUNNER_PROGRAM, {"wheel.jorvak.xml"}, {}, jorvak_test::ChildProcess::Errors::merge);
  }
  void check(const std::string &script) { python(prelude + script); }
};

const std::string noStates =
    "<relaxationLengthForLongitudinalSlip>0</relaxationLengthForLongitudinalSlip>"
    "<relaxationLengthForSideslip>0</relaxationLengthForSideslip>";

} // namespace

TEST_F(TyreModels, MagicFormula62OnAPlane) {
  struct Case {
    const char *height, *vy, *omega, *expectations;
  };
  const Case cases[] = {
      {"0.28", "0", "36", R"py(
near(col(d, "longitudinal slip")[-1], 0.04892405602, 1e-6, "kappa")
near(col(d, "generalized force (0)")[-1], 3344.566431, 1e-6, "Fx")
near(col(d, "generalized force (1)")[-1], 0, 1e-6, "Fy")
near(col(d, "generalized force (2)")[-1], 4000, 1e-6, "Fz")
near(col(d, "generalized force (4)")[-1], -12, 1e-6, "My")
near(col(d, "generalized force (5)")[-1], 22.46739859, 1e-6, "Mz")
near(col(d, "generalized relative position (0)")[-1], -0.02, 1e-9, "g")
)py"},
      {"0.27", "0.3", "33", R"py(
near(col(d, "longitudinal slip")[-1], -0.04147630907, 1e-6, "kappa")
near(col(d, "generalized force (0)")[-1], -4125.801304, 1e-6, "Fx")
near(col(d, "generalized force (1)")[-1], -1749.351902, 1e-6, "Fy")
near(col(d, "generalized force (2)")[-1], 6000, 1e-6, "Fz")
near(col(d, "generalized force (5)")[-1], 21.32903845, 1e-6, "Mz")
)py"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("height ") + c.height);
    writeWheel({{"{HEIGHT}", c.height}, {"{VY}", c.vy}, {"{OMEGA}", c.omega}, {"{MODEL_OPTIONS}", noStates}});
    const auto r = runWheel();
    ASSERT_EQ(r.status, 0) << r.output;
    check(std::string(R"py(
assert labels(d)[:10] == ["time", "camber angle", "rolling velocity", "spin component of longitudinal velocity",
    "longitudinal slip", "cornering stiffness", "relaxation length for longitudinal slip",
    "relaxation length for sideslip", "slip angle", "deflection"], labels(d)
)py") + c.expectations);
  }
}
