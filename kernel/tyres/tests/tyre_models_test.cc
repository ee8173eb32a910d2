// The tyre models in a tyre contact, run by the runner program: a wheel moved along a plane
// with its slips fixed by its motion; the plot columns read with h5py against values of a
// separate implementation of the formulas. Then the set-up errors and warnings of the models,
// each a located message of a run that fails (or goes on).

#include <map>
#include <string>

#include <algorithm>
#include <gtest/gtest.h>

#include "kernel/tyres/magic_formula_62.h"
#include "testsupport/model_run_test.h"
#include "testsupport/temp_directory.h"

namespace {

void replaceAll(std::string &text, const std::string &key, const std::string &value) {
  for (size_t p = 0; (p = text.find(key, p)) != std::string::npos; p += value.size()) text.replace(p, key.size(), value);
}

// The contact's series of the wheel model, and a relative tolerance.
const std::string prelude = R"py(
def near(value, reference, tol, what):
    assert abs(value - reference) <= tol * max(1, abs(reference)), (what, value, reference)
f = h5py.File("Wheel.jvkh5", "r")
d = f["links/Contact/data"]
)py";

class TyreModels : public jorvak_test::ModelRunTest {
 protected:
  TyreModels() : ModelRunTest(RUNNER_PROGRAM, prelude) {}

  // Writes the wheel model with these settings and the small property file beside it.
  void writeWheel(const std::map<std::string, std::string> &settings, const std::string &prop = "") {
    std::string model = jorvak_test::readFile(TYRE_BUILD_FIXTURE_DIR "/kinematic_wheel.jorvak.xml");
    std::map<std::string, std::string> s = {{"{VY}", "0"}, {"{HEIGHT}", "0.28"}, {"{OMEGA}", "36"}, {"{MODEL_OPTIONS}", ""}, {"{OBSERVERS}", ""}};
    for (const auto &[k, v] : settings) s[k] = v;
    for (const auto &[k, v] : s) replaceAll(model, k, v);
    jorvak_test::writeFile("wheel.jorvak.xml", model);
    jorvak_test::writeFile("mf62_small.prop", prop.empty() ? jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop") : prop);
  }
  jorvak_test::RunResult runWheel() const { return runRunner("wheel.jorvak.xml"); }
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
near(col(d, "generalized force (Fx)")[-1], 3344.566431, 1e-6, "Fx")
near(col(d, "generalized force (Fy)")[-1], 0, 1e-6, "Fy")
near(col(d, "generalized force (Fz)")[-1], 4000, 1e-6, "Fz")
near(col(d, "generalized force (My)")[-1], -12, 1e-6, "My")
near(col(d, "generalized force (Mz)")[-1], 22.46739859, 1e-6, "Mz")
near(col(d, "generalized relative position (0)")[-1], -0.02, 1e-9, "g")
)py"},
      {"0.27", "0.3", "33", R"py(
near(col(d, "longitudinal slip")[-1], -0.04147630907, 1e-6, "kappa")
near(col(d, "generalized force (Fx)")[-1], -4125.801304, 1e-6, "Fx")
near(col(d, "generalized force (Fy)")[-1], -1749.351902, 1e-6, "Fy")
near(col(d, "generalized force (Fz)")[-1], 6000, 1e-6, "Fz")
near(col(d, "generalized force (Mz)")[-1], 21.32903845, 1e-6, "Mz")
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
# The force columns are named by their component, as the contact's other columns are.
assert [x for x in labels(d) if x.startswith("generalized force")] == [
    "generalized force (" + n + ")" for n in ("Fx", "Fy", "Fz", "Mx", "My", "Mz")], labels(d)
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
near(col(d, "generalized force (Fz)")[-1], 50, 1e-9, "Fz")
# Fx at Fz = FZMIN = 100 by the formulas of the small file (alpha = gamma = 0).
Fz, Fz0 = 100.0, 4000.0
dfz = (Fz - Fz0) / Fz0
Dx = (1.1 - 0.1 * dfz) * Fz
Bx = 22 * Fz / (1.6 * Dx)
x = Bx * kappa
Fx = Dx * np.sin(1.6 * np.arctan(x - 0.2 * (x - np.arctan(x))))
near(col(d, "generalized force (Fx)")[-1], 0.5 * Fx, 1e-9, "Fx")
near(col(d, "generalized force (My)")[-1], 0.5 * -0.003 * Fz, 1e-9, "My")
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
for k, sign in [("Fx", 1), ("Fy", -1), ("Fz", 1), ("Mx", -1), ("My", 1), ("Mz", -1)]:
    i = L.index("generalized force (%s)" % k)
    near(left[i], sign * right[i], 1e-9, k)
assert abs(left[L.index("generalized force (Fy)")]) > 100
i = L.index("slip angle")
near(left[i], -right[i], 1e-12, "alpha")
assert left[i] > 0
)py");
}

TEST_F(TyreModels, MagicFormula62Errors) {
  std::string prop = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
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
  std::string noRoot = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(noRoot, "Q_FZ2                    = 0 ", "Q_FZ2                    = 100 ");
  std::string noSpeed = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(noSpeed, "LONGVL                   = 16.7", "LONGVL                   = 0   ");
  std::string noPressure = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(noPressure, "NOMPRES                  = 220000.0", "NOMPRES                  = 0       ");
  std::string noLoad = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(noLoad, "FNOMIN                   = 4000", "FNOMIN                   = 0   ");
  std::string noNominalLoad = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(noNominalLoad, "FNOMIN                   = 4000              $fnomin\n", "");
  const int vertical = 1 + static_cast<int>(std::count(noNominalLoad.begin(),
                                                       noNominalLoad.begin() + noNominalLoad.find("[VERTICAL]"), '\n'));
  const Case cases[] = {
      {"", letter, "mf62_small.prop:" + std::to_string(line) + ": [VERTICAL] entry VERTICAL_STIFFNESS: the value 'x2e5' is no number (stod)."},
      {"", noNominalLoad, "mf62_small.prop:" + std::to_string(vertical) + ": [VERTICAL] has no entry FNOMIN"},
      // Q_FZ1 = sqrt(15² - 4·100) has no real value.
      {"", noRoot, "(MagicFormula62::init): mf62_small.prop: (VERTICAL_STIFFNESS·UNLOADED_RADIUS/FNOMIN)² - 4·Q_FZ2 = -175 is negative"},
      // Divisors of the force laws.
      {"", noPressure, "(MagicFormula62::init): mf62_small.prop: [OPERATING_CONDITIONS] NOMPRES must be > 0, not 0"},
      {"", noLoad, "(MagicFormula62::init): mf62_small.prop: [VERTICAL] FNOMIN must be > 0, not 0"},
      // V0 = 0 would leave the rolling resistance not finite: refused where it is read.
      {noStates, noSpeed, "mf62_small.prop:16: [MODEL] entry LONGVL must be > 0, not 0."},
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
  std::string model = jorvak_test::readFile("wheel.jorvak.xml");
  replaceAll(model, "\"mf62_small.prop\"", "\"nothere.prop\"");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("(MagicFormula62::init): Input data file does not exist. (nothere.prop)"), std::string::npos)
      << r.output;
}

// Warnings go on, each at the line to change and with the value: an unknown tyre side (the
// tyre is the file's, not mirrored), a tyre radius unlike the file's (the file's is used).
TEST_F(TyreModels, MagicFormula62Warnings) {
  writeWheel({{"{MODEL_OPTIONS}", "<tyreSide>\"middle\"</tyreSide>" + noStates}});
  std::string model = jorvak_test::readFile("wheel.jorvak.xml");
  replaceAll(model, "<radius>0.3</radius>", "<radius>0.31</radius>");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  auto lineOf = [&model](const std::string &part) {  // the last one: the comment names the options too
    const auto at = model.rfind(part);
    return at == std::string::npos ? -1 : 1 + static_cast<int>(std::count(model.begin(), model.begin() + at, '\n'));
  };
  const auto r = runWheel();
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("wheel.jorvak.xml:" + std::to_string(lineOf("<tyreSide>")) +
                          ": (MagicFormula62::init): tyre side unknown: \"middle\" is neither \"left\" nor \"right\"; "
                          "the tyre is not mirrored"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("wheel.jorvak.xml:" + std::to_string(lineOf("<Tyre ")) +
                          ": (MagicFormula62::init): unloaded radius of /Object[Wheel]/Contour[Tyre] (0.31) is "
                          "different to unloaded radius of mf62_small.prop (0.3). The tyre model uses the file's "
                          "radius 0.3; the contour's 0.31 is only drawn."),
            std::string::npos)
      << r.output;
}

// The default relaxation lengths give two states; their plot shows -1 until the first
// evaluation in contact, then the computed lengths.
TEST_F(TyreModels, MagicFormula62States) {
  std::string prop = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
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

// The tyre contact observer: the contact frames' kinematics ahead of the link observer's
// columns; the six arrow kinds at the contact frames (both sides: the road's negated), every
// row ending in the colour 1; the moments of a model with three moment directions.
TEST_F(TyreModels, TyreContactObserver) {
  const std::string observers = R"xml(
      <TyreContactObserver name="Both">
        <plotFeature value="jv:position">1</plotFeature>
        <plotFeature value="jv:angle">1</plotFeature>
        <mechanicalLink ref="../Link[Contact]"/>
        <enableGlimraContactPoints/>
        <enableGlimraNormalForce><sideOfInteraction>"both"</sideOfInteraction></enableGlimraNormalForce>
        <enableGlimraLongitudinalForce><sideOfInteraction>"both"</sideOfInteraction></enableGlimraLongitudinalForce>
        <enableGlimraLateralForce><sideOfInteraction>"both"</sideOfInteraction></enableGlimraLateralForce>
        <enableGlimraOverturningMoment><sideOfInteraction>"both"</sideOfInteraction></enableGlimraOverturningMoment>
        <enableGlimraRollingResistanceMoment><sideOfInteraction>"both"</sideOfInteraction></enableGlimraRollingResistanceMoment>
        <enableGlimraAligningMoment><colorRepresentation>"absoluteValue"</colorRepresentation><sideOfInteraction>"both"</sideOfInteraction></enableGlimraAligningMoment>
      </TyreContactObserver>
      <TyreContactObserver name="Action">
        <mechanicalLink ref="../Link[Contact]"/>
        <enableGlimraNormalForce/>
      </TyreContactObserver>)xml";
  writeWheel({{"{HEIGHT}", "0.27"}, {"{VY}", "0.3"}, {"{OMEGA}", "33"}, {"{MODEL_OPTIONS}", noStates}, {"{OBSERVERS}", observers}});
  const auto r = runWheel();
  ASSERT_EQ(r.status, 0) << r.output;
  check(R"py(
o = f["observers/Both/data"]
L = labels(o)
assert L[1:13] == ["position 0 (x)", "position 0 (y)", "position 0 (z)", "position 1 (x)", "position 1 (y)",
    "position 1 (z)", "angle 0 (x)", "angle 0 (y)", "angle 0 (z)", "angle 1 (x)", "angle 1 (y)", "angle 1 (z)"], L
def drawing(g, path):
    found = []
    g.visititems(lambda n, o: found.append(o) if isinstance(o, h5py.Dataset) and n.endswith(path + "/data") else None)
    assert len(found) == 1, (path, found)
    return found[0][:]
g = h5py.File("Wheel.glmrh5", "r")
la = [col(d, "generalized force (" + k + ")")[-1] for k in ("Fx", "Fy", "Fz", "Mx", "My", "Mz")]
P0 = np.array([col(o, "position 0 (" + c + ")")[-1] for c in "xyz"])
P1 = np.array([col(o, "position 1 (" + c + ")")[-1] for c in "xyz"])
# The contact axes: x, y and z of the world (upright wheel on z = 0).
axes = np.eye(3)
for name, entry, column in [("NormalForce", 2, 2), ("LongitudinalForce", 0, 0), ("LateralForce", 1, 1),
                            ("OverturningMoment", 3, 0), ("RollingResistanceMoment", 4, 1), ("AligningMoment", 5, 2)]:
    a0 = drawing(g, "observers/Both/" + name + "_0")[-1]
    a1 = drawing(g, "observers/Both/" + name + "_1")[-1]
    assert np.allclose(a0[1:4], P0, atol=1e-12) and np.allclose(a1[1:4], P1, atol=1e-12), name
    assert np.allclose(a1[4:7], la[entry] * axes[:, column], rtol=1e-9, atol=1e-9), (name, a1, la[entry])
    assert np.allclose(a0[4:7], -a1[4:7], atol=1e-12), name
    assert a0[7] == 1 and a1[7] == 1, name
for frame in ("Frame_A", "Frame_B"):
    assert drawing(g, "observers/Both/" + frame)[-1][7] == 1, frame
b = drawing(g, "observers/Action/NormalForce_B")[-1]
assert np.allclose(b[1:4], P1, atol=1e-12) and abs(b[6] - la[2]) < 1e-9, b
)py");
}

// A model with one moment direction: the aligning moment is entry 3, the overturning and rolling
// resistance arrows are drawn with zero vectors.
TEST_F(TyreModels, TyreContactObserverOfTheSharpModel) {
  writeWheel({{"{HEIGHT}", "0.2925"}, {"{OBSERVERS}", R"xml(
      <TyreContactObserver name="Sharp">
        <mechanicalLink ref="../Link[Contact]"/>
        <enableGlimraOverturningMoment><sideOfInteraction>"both"</sideOfInteraction></enableGlimraOverturningMoment>
        <enableGlimraRollingResistanceMoment/>
        <enableGlimraAligningMoment/>
      </TyreContactObserver>)xml"}});
  std::string model = jorvak_test::readFile("wheel.jorvak.xml");
  replaceAll(model, "<radius>0.3</radius>",
             "<radius>0.3</radius><shapeOfCrossSectionContour>\"circular\"</shapeOfCrossSectionContour>"
             "<contourParameters>[0.05]</contourParameters>");
  std::string sharp = "<MagicFormulaSharp>";
  for (const char *n : {"cz", "dz", "Fz0", "R0", "pKy1", "pKy2", "pKy3", "pKy4", "pKy5", "pKy6", "pKy7", "pDx1", "pDx2",
                        "pEx1", "pEx2", "pEx3", "pEx4", "pKx1", "pKx2", "pKx3", "Cx", "Cy", "rBx1", "rBx2", "Cxal", "pDy1",
                        "pDy2", "pDy3", "pEy1", "pEy2", "pEy4", "Cga", "Ega", "rBy1", "rBy2", "rBy3", "Cyka", "qHz3",
                        "qHz4", "qBz1", "qBz2", "qBz5", "qBz6", "qBz9", "qBz10", "qDz1", "qDz2", "qDz3", "qDz4", "qDz8",
                        "qDz9", "qDz10", "qDz11", "qEz1", "qEz2", "qEz5", "Ct", "c1Rel", "c2Rel", "c3Rel"}) {
    const std::string name(n);
    const std::string value = name == "cz" ? "2e5" : name == "Fz0" ? "1500" : name == "R0" ? "0.3" : name == "pKy1" ? "20"
                              : name == "pKy2" ? "2" : name == "pKy3" ? "1.5" : name == "pDx1" ? "1.2" : name == "pKx1" ? "25"
                              : name == "Cx" ? "1.6" : name == "Cy" ? "1.3" : name == "pDy1" ? "1.1" : name == "qBz1" ? "10"
                              : name == "qDz1" ? "0.1" : name == "Ct" ? "1.2" : name == "c1Rel" ? "1e-5" : "0";
    sharp += "<" + name + ">" + value + "</" + name + ">";
  }
  sharp += "</MagicFormulaSharp>";
  const size_t b = model.find("<MagicFormula62>"), e = model.find("</MagicFormula62>") + 17;
  model.replace(b, e - b, sharp);
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  ASSERT_EQ(r.status, 0) << r.output;
  check(R"py(
def drawing(g, path):
    found = []
    g.visititems(lambda n, o: found.append(o) if isinstance(o, h5py.Dataset) and n.endswith(path + "/data") else None)
    assert len(found) == 1, (path, found)
    return found[0][:]
assert [x for x in labels(d) if x.startswith("generalized force")] == ["generalized force (" + n + ")" for n in ("Fx", "Fy", "Fz", "Mz")], labels(d)
near(col(d, "generalized force (Fz)")[-1], 1500, 1e-6, "Fz")
g = h5py.File("Wheel.glmrh5", "r")
for name in ("OverturningMoment_0", "OverturningMoment_1", "RollingResistanceMoment_B"):
    a = drawing(g, "observers/Sharp/" + name)
    assert np.all(a[:, 4:7] == 0) and np.all(a[:, 7] == 1), (name, a)
m = drawing(g, "observers/Sharp/AligningMoment_B")[-1]
near(m[6], col(d, "generalized force (Mz)")[-1], 1e-12, "Mz about the normal")
)py");
}

// The observed link must be a tyre contact: refused at resolution, located.
TEST_F(TyreModels, TyreContactObserverOfAnotherLink) {
  writeWheel({{"{MODEL_OPTIONS}", noStates}, {"{OBSERVERS}", R"xml(
      <TyreContactObserver name="Wrong"><mechanicalLink ref="../Link[Spring]"/></TyreContactObserver>)xml"}});
  std::string model = jorvak_test::readFile("wheel.jorvak.xml");
  replaceAll(model, "    </links>", R"xml(      <SpringDamper name="Spring">
        <connect ref1="../Frame[I]" ref2="../Object[Slider]/Frame[C]"/>
        <forceFunction><LinearSpringDamperForce><stiffnessCoefficient>1</stiffnessCoefficient><dampingCoefficient>0</dampingCoefficient></LinearSpringDamperForce></forceFunction>
        <unloadedLength>1</unloadedLength>
      </SpringDamper>
    </links>)xml");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("The mechanical link \"/Link[Spring]\" is not a tyre contact."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("wheel.jorvak.xml:"), std::string::npos) << r.output;
}

// What the tyre contact says of its start, at its element's line: a wheel centre behind the
// plane road is refused with its depth (at the road's surface and beyond), one in front of it
// nearer than the rim radius (0.19 m) is refused naming the rim, one whose deflection asks more
// than the file's FZMAX (20 kN: 0.105 m of deflection, 21 kN) runs warned of, 0.09 m (18 kN)
// runs silent; a road whose normal has no part against gravity is warned of with the angle (a
// road frame left unturned has its normal along x; one turned a degree short of that is a steep
// road).
TEST_F(TyreModels, TyreContactStart) {
  const std::string turned = "<relativeOrientation>[0,0,-1;0,1,0;1,0,0]</relativeOrientation>";
  const double d = M_PI / 180;
  auto orientation = [](double angle) {  // the road's normal turned by `angle` from z about y
    const double c = std::cos(angle), s = std::sin(angle);
    return "<relativeOrientation>[" + jorvak_test::exactText(s) + ",0," + jorvak_test::exactText(-c) + ";0,1,0;" +
           jorvak_test::exactText(c) + ",0," + jorvak_test::exactText(s) + "]</relativeOrientation>";
  };
  struct Case {
    std::string height, road, message;
    bool refused;
    std::string x0{"0"};  // the wheel's place along x at the start
  };
  const std::string behind = "(TyreContact::init): the centre of the wheel '/Object[Wheel]/Contour[Tyre]' starts ";
  const Case cases[] = {
      {"-0.15", turned, behind + "0.15 m behind the road '/Contour[Road]', its tyre 0.45 m deep in it, deeper than its "
                        "free radius 0.3 m", true},
      {"0", turned, behind + "0 m behind the road '/Contour[Road]', its tyre 0.3 m deep in it", true},
      {"0.01", turned, "the rim of the tyre '/Object[Wheel]/Contour[Tyre]' starts in the road '/Contour[Road]': the "
                       "wheel's centre stands 0.01 m above the road, nearer than the rim radius 0.19 m (RIM_RADIUS of "
                       "mf62_small.prop), a deflection of 0.29 m where the nominal load FNOMIN 4000 N deflects the tyre "
                       "0.02 m; start the wheel's centre more than 0.19 m above the road (0.28 m under the nominal load)",
       true},
      {"0.1348", turned, "the rim of the tyre '/Object[Wheel]/Contour[Tyre]' starts in the road '/Contour[Road]': the "
                         "wheel's centre stands 0.1348 m above the road, nearer than the rim radius 0.19 m", true},
      {"0.195", turned, "the tyre '/Object[Wheel]/Contour[Tyre]' starts deflected by 0.105 m: its vertical force law "
                        "asks 21000 N on the road '/Contour[Road]', beyond the property file's range of vertical forces "
                        "(FZMAX 20000 N of mf62_small.prop)", false},
      {"0.21", turned, "", false},
      // The wheel 2 m in front of the road turned up: it falls past it.
      {"0.28", "<relativeOrientation>[1,0,0;0,1,0;0,0,1]</relativeOrientation>",
       "(TyreContact::init): the normal of the road '/Contour[Road]' makes 90 degrees with the upward vertical", false, "2"},
      {"0.28", orientation(120 * d), "the normal of the road '/Contour[Road]' makes 120 degrees with the upward vertical",
       false, "2"},
      {"0.28", orientation(89 * d), "", false, "2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("height " + c.height + ", road " + c.road);
    writeWheel({{"{HEIGHT}", c.height}, {"{MODEL_OPTIONS}", noStates}});
    std::string model = jorvak_test::readFile("wheel.jorvak.xml");
    replaceAll(model, turned, c.road);
    replaceAll(model, "<LinearFunction><a1>10</a1></LinearFunction>", "<LinearFunction><a0>" + c.x0 + "</a0><a1>10</a1></LinearFunction>");
    jorvak_test::writeFile("wheel.jorvak.xml", model);
    const int line = 1 + static_cast<int>(std::count(model.begin(), model.begin() + model.find("<TyreContact "), '\n'));
    const auto r = runWheel();
    EXPECT_EQ(r.status != 0, c.refused) << r.output;
    if (c.message.empty())
      EXPECT_EQ(r.output.find("(TyreContact::init)"), std::string::npos) << r.output;
    else
      EXPECT_NE(r.output.find("wheel.jorvak.xml:" + std::to_string(line) + ": " +
                              (c.message[0] == '(' ? c.message : "(TyreContact::init): " + c.message)),
                std::string::npos)
          << r.output;
  }
}

// A rim that enters the road during the run (the wheel's centre lowered at 10 m/s from 0.25 m,
// below the rim radius 0.19 m from 6 ms on) is said once, at the time, at the contact's line.
// Before, the run said nothing of it.
TEST_F(TyreModels, RimEnteringTheRoadIsSaidOnce) {
  writeWheel({{"{MODEL_OPTIONS}", noStates}});
  std::string model = jorvak_test::readFile("wheel.jorvak.xml");
  replaceAll(model, "<ConstantFunction><a0>0.28</a0></ConstantFunction>",
             "<LinearFunction><a0>0.25</a0><a1>-10</a1></LinearFunction>");
  // Steps of at most 0.1 ms: the first evaluation with the rim in the road comes within one.
  replaceAll(model, "<plotStepSize>0.01</plotStepSize>", "<plotStepSize>0.001</plotStepSize><maximumStepSize>1e-4</maximumStepSize>");
  jorvak_test::writeFile("wheel.jorvak.xml", model);
  const auto r = runWheel();
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string said = "wheel.jorvak.xml:" + std::to_string(jorvak_test::lineOf(model, "<TyreContact ")) +
                           ": (MagicFormula62::updateGeneralizedForces): the rim of the tyre "
                           "'/Object[Wheel]/Contour[Tyre]' enters the road '/Contour[Road]' at t = ";
  const size_t at = r.output.find(said);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(said, at + 1), std::string::npos) << "said twice: " << r.output;
  const double t = std::stod(r.output.substr(at + said.size()));
  EXPECT_GT(t, 0.006);
  EXPECT_LE(t, 0.0062);
  EXPECT_NE(r.output.find("nearer than the rim radius 0.19 m (RIM_RADIUS of mf62_small.prop)", at), std::string::npos)
      << r.output;
}

// With relaxation states the slip settles to the kinematic slip -Vsx / |Vx| of a wheel rolling
// steadily, below the least rolling speed (1 m/s) as above it: the states relax over the
// distance rolled (4 s are 9 relaxation times at 0.5 m/s).
TEST_F(TyreModels, MagicFormula62SteadySlipAtLowSpeed) {
  std::string prop = jorvak_test::readFile(TYRE_FIXTURE_DIR "/mf62_small.prop");
  replaceAll(prop, "LONGITUDINAL_STIFFNESS   = 0 ", "LONGITUDINAL_STIFFNESS   = 4e5 ");
  replaceAll(prop, "LATERAL_STIFFNESS        = 0 ", "LATERAL_STIFFNESS        = 2e5 ");
  for (const char *speed : {"0.5", "0.99", "1.5"}) {
    SCOPED_TRACE(std::string("speed ") + speed);
    const double omega = 1.03 * std::stod(speed) / 0.28;
    writeWheel({{"{OMEGA}", jorvak_test::exactText(omega)}}, prop);
    std::string model = jorvak_test::readFile("wheel.jorvak.xml");
    replaceAll(model, "<LinearFunction><a1>10</a1></LinearFunction>", std::string("<LinearFunction><a1>") + speed + "</a1></LinearFunction>");
    replaceAll(model, "<endTime>0.01</endTime>", "<endTime>4</endTime>");
    jorvak_test::writeFile("wheel.jorvak.xml", model);
    const auto r = runWheel();
    ASSERT_EQ(r.status, 0) << r.output;
    check(std::string("V = ") + speed + R"py(
Vsx = col(d, "spin component of longitudinal velocity")[-1] + col(d, "rolling velocity")[-1]
kappa = col(d, "longitudinal slip")[-1]
assert kappa > 0.01, kappa
assert abs(kappa / (-Vsx / V) - 1) < 1e-3, ("steady slip", kappa, -Vsx / V)
)py");
  }
}
