// The tyre models in a tyre contact, run by the runner program: a wheel moved along a plane
// with its slips fixed by its motion; the plot columns read with h5py against values of a
// separate implementation of the formulas. Then the set-up errors and warnings of the models,
// each a located message of a run that fails (or goes on).

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/tyres/magic_formula_62.h"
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

// Below FZMIN the forces are those at FZMIN scaled by F/FZMIN: F = 200000·rho = 50 here.
TEST_F(TyreModels, MagicFormula62BelowTheLeastLoad) {
  writeWheel({{"{HEIGHT}", "0.29975"}, {"{MODEL_OPTIONS}", noStates}});
  const auto r = runWheel();
  ASSERT_EQ(r.status, 0) << r.output;
  check(R"py(
kappa = col(d, "longitudinal slip")[-1]
near(col(d, "generalized force (2)")[-1], 50, 1e-9, "Fz")
# Fx at Fz = FZMIN = 100 by the formulas of the small file (alpha = gamma = 0).
Fz, Fz0 = 100.0, 4000.0
dfz = (Fz - Fz0) / Fz0
Dx = (1.1 - 0.1 * dfz) * Fz
Bx = 22 * Fz / (1.6 * Dx)
x = Bx * kappa
Fx = Dx * np.sin(1.6 * np.arctan(x - 0.2 * (x - np.arctan(x))))
near(col(d, "generalized force (0)")[-1], 0.5 * Fx, 1e-9, "Fx")
near(col(d, "generalized force (4)")[-1], 0.5 * -0.003 * Fz, 1e-9, "My")
)py");
}

// A left tyre with a file of a right one is the file's tyre at -alpha, -gamma with Fy, Mx and
// Mz negated; its plot shows the slip angle before the mirroring.
TEST_F(TyreModels, MagicFormula62MirroredSide) {
  const std::pair<const char *, const char *> runs[] = {{"0.3", "<tyreSide>\"left\"</tyreSide>"}, {"-0.3", ""}};
  for (const auto &[vy, side] : runs) {
    writeWheel({{"{HEIGHT}", "0.27"}, {"{VY}", vy}, {"{OMEGA}", "33"}, {"{MODEL_OPTIONS}", std::string(side) + noStates}});
    const auto r = runWheel();
    ASSERT_EQ(r.status, 0) << r.output;
    check(std::string("np.save('") + (side[0] ? "left" : "right") + ".npy', d[-1, :])\n");
  }
  check(R"py(
left, right = np.load("left.npy"), np.load("right.npy")
L = labels(d)
for k, sign in [(0, 1), (1, -1), (2, 1), (3, -1), (4, 1), (5, -1)]:
    i = L.index("generalized force (%d)" % k)
    near(left[i], sign * right[i], 1e-9, k)
assert abs(left[L.index("generalized force (1)")]) > 100
i = L.index("slip angle")
near(left[i], -right[i], 1e-12, "alpha")
assert left[i] > 0
)py");
}

TEST_F(TyreModels, MagicFormula62Errors) {
  std::string prop = readText(TYRE_FIXTURE_DIR "/mf62_small.prop");
  const size_t p = prop.find("VERTICAL_STIFFNESS       = 200000.0");
  ASSERT_NE(p, std::string::npos);
  prop.replace(p, 35, "VERTICAL_STIFFNESS       = 2e5x");
  std::string letter = prop;
  letter.replace(letter.find("= 2e5x"), 6, "= x2e5");
  int line = 1;
  for (size_t i = 0; i < p; ++i) line += prop[i] == '\n';
  struct Case {
    std::string options, file, message;
  };
  const Case cases[] = {
      {"", letter, "mf62_small.prop:" + std::to_string(line) + ": [VERTICAL] entry VERTICAL_STIFFNESS: the value 'x2e5' is no number (stod)."},
  };
  for (const Case &c : cases) {
    writeWheel({{"{MODEL_OPTIONS}", c.options}}, c.file);
    const auto r = runWheel();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("wheel.jorvak.xml"), std::string::npos) << r.output;
  }
  // A trailing letter is a remainder the number conversion allows.
  writeWheel({{"{MODEL_OPTIONS}", noStates}}, prop);
  EXPECT_EQ(runWheel().status, 0);
  // A missing file: the message and the path.
  writeWheel({{"{MODEL_OPTIONS}", ""}});
  std::string model = readText("wheel.jorvak.xml");
  replaceAll(model, "\"mf62_small.prop\"", "\"nothere.prop\"");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("(MagicFormula62::init): Input data file does not exist. (nothere.prop)"), std::string::npos)
      << r.output;
}

// Warnings go on: an unknown tyre side, a tyre radius unlike the file's.
TEST_F(TyreModels, MagicFormula62Warnings) {
  writeWheel({{"{MODEL_OPTIONS}", "<tyreSide>\"middle\"</tyreSide>" + noStates}});
  std::string model = readText("wheel.jorvak.xml");
  replaceAll(model, "<radius>0.3</radius>", "<radius>0.31</radius>");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("(MagicFormula62::init): tyre side unknown"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(MagicFormula62::init): unloaded radius of /Object[Wheel]/Contour[Tyre] (0.31) is "
                          "different to unloaded radius of mf62_small.prop (0.3)."),
            std::string::npos)
      << r.output;
}

// The default relaxation lengths give two states; their plot shows -1 until the first
// evaluation in contact, then the computed lengths.
TEST_F(TyreModels, MagicFormula62States) {
  std::string prop = readText(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(prop, "LONGITUDINAL_STIFFNESS   = 0 ", "LONGITUDINAL_STIFFNESS   = 4e5 ");
  replaceAll(prop, "LATERAL_STIFFNESS        = 0 ", "LATERAL_STIFFNESS        = 2e5 ");
  writeWheel({}, prop);
  const auto r = runWheel();
  ASSERT_EQ(r.status, 0) << r.output;
  check(R"py(
near(col(d, "relaxation length for longitudinal slip")[-1], 4000 * 22 / 4e5, 1e-9, "sigma kappa")
Kya0 = -16 * 4000 * np.sin(2 * np.arctan(1 / 1.8))
near(col(d, "relaxation length for sideslip")[-1], abs(Kya0) / 2e5, 1e-9, "sigma alpha")
)py");
  Jorvak::MagicFormula62 m;
  EXPECT_EQ(m.getxSize(), 2);
  m.setRelaxationLengths(0, -1);
  EXPECT_EQ(m.getxSize(), 1);
  m.setRelaxationLengths(0, 0);
  EXPECT_EQ(m.getxSize(), 0);
}
