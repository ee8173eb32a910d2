// Andrews' squeezing mechanism (the model file of a modeller: a tree of revolute joints closed
// by three joints at one point) run by the runner program to 0.03 s under every code and every
// index form a code offers, its seven angles against the published reference solution.
//
// The mechanism, its data (masses, inertias, the points of the ground and the bodies, the
// spring c0 = 4530 N/m with l0 = 0.07785 m, the drive torque 0.033 N m), its consistent initial
// angles and the end time come from the problem "Andrews' squeezing mechanism" of the Test Set
// for Initial Value Problem Solvers (F. Mazzia, C. Magherini, University of Bari; formerly
// W. M. Lioen, J. J. B. de Swart, CWI Amsterdam), its section "Mathematical description of the
// problem"; the problem is that of E. Hairer, G. Wanner, "Solving Ordinary Differential Equations
// II", Section VII.7 ("Computation of multibody mechanisms"). The reference angles at t = 0.03 s
// are the table "Reference solution at the end of the integration interval" of the problem's
// section "Numerical solution of the problem" (y1 … y7: beta, theta, gamma, phi, delta, omega,
// epsilon).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

struct Form {
  const char *what;      // the test's name
  const char *element;   // the integrator's element
  const char *settings;  // the form's settings, after the tolerances
  double errorPerTolerance;  // the bound of the error over the tolerance asked for
};
void PrintTo(const Form &f, std::ostream *os) { *os << f.what; }

// Each code in its state equations and in each index form it offers. errorPerTolerance: the
// bound of each angle's error at the end (rad; relative above 1 rad) over the tolerance; what
// a code loses over the run is of its kind (the index-3 form of the Radau codes scales the
// error estimate of the velocities by the step, the multistep codes carry their global error).
const Form daspkDAE2{"DASPK DAE2", "DASPKIntegrator", "<formalism>\"DAE2\"</formalism>", 100};
const Form daspkGGL{"DASPK GGL", "DASPKIntegrator", "<formalism>\"GGL\"</formalism>", 100};
const Form forms[] = {
    {"DOPRI5", "DOPRI5Integrator", "", 30},
    {"DOP853", "DOP853Integrator", "", 10},
    {"ODEX", "ODEXIntegrator", "", 10},
    {"RKSuite", "RKSuiteIntegrator", "", 10},
    {"LSODE", "LSODEIntegrator", "", 300},
    {"LSODA", "LSODAIntegrator", "", 100},
    {"LSODI ODE", "LSODIIntegrator", "<formalism>\"ODE\"</formalism>", 1000},
    {"LSODI DAE2", "LSODIIntegrator", "<formalism>\"DAE2\"</formalism>", 100},
    {"LSODI GGL", "LSODIIntegrator", "<formalism>\"GGL\"</formalism>", 100},
    {"RADAU5 ODE", "RADAU5Integrator", "", 10},
    {"RADAU5 DAE1", "RADAU5Integrator", "<formalism>\"DAE1\"</formalism>", 10},
    {"RADAU5 DAE2", "RADAU5Integrator", "<formalism>\"DAE2\"</formalism>", 30},
    {"RADAU5 DAE3", "RADAU5Integrator", "<formalism>\"DAE3\"</formalism>", 3000},
    {"RADAU5 GGL", "RADAU5Integrator", "<formalism>\"GGL\"</formalism>", 10},
    {"RADAU ODE", "RADAUIntegrator", "", 10},
    {"RADAU DAE1", "RADAUIntegrator", "<formalism>\"DAE1\"</formalism>", 10},
    {"RADAU DAE2", "RADAUIntegrator", "<formalism>\"DAE2\"</formalism>", 10},
    {"RADAU DAE3", "RADAUIntegrator", "<formalism>\"DAE3\"</formalism>", 3000},
    {"RADAU GGL", "RADAUIntegrator", "<formalism>\"GGL\"</formalism>", 10},
    {"RODAS ODE", "RODASIntegrator", "", 10},
    {"RODAS DAE1", "RODASIntegrator", "<formalism>\"DAE1\"</formalism>", 10},
    {"SEULEX ODE", "SEULEXIntegrator", "", 30},
    {"SEULEX DAE1", "SEULEXIntegrator", "<formalism>\"DAE1\"</formalism>", 10},
    {"DASPK ODE", "DASPKIntegrator", "<formalism>\"ODE\"</formalism>", 300},
    {"DASPK DAE1", "DASPKIntegrator", "<formalism>\"DAE1\"</formalism>", 1000},
    daspkDAE2,
    daspkGGL,
    {"PHEM56", "PHEM56Integrator", "", 10},
    {"PHEM56 projecting each step", "PHEM56Integrator",
     "<initialProjection>1</initialProjection><numberOfStepsBetweenProjections>1</numberOfStepsBetweenProjections>", 10},
    {"PHEM56 projecting onto the index 1 manifold", "PHEM56Integrator",
     "<initialProjection>1</initialProjection><numberOfStepsBetweenProjections>1</numberOfStepsBetweenProjections>"
     "<projectOntoIndex1ConstraintManifold>1</projectOntoIndex1ConstraintManifold>",
     100},
};

const char *const tolerances[] = {"1e-4", "1e-6", "1e-8", "1e-10"};

std::string nameOf(const ::testing::TestParamInfo<std::tuple<Form, const char *>> &i) {
  return jorvak_test::testNameOf(std::string(std::get<0>(i.param).what) + " " + std::get<1>(i.param));
}

class SqueezerRun : public jorvak_test::ModelRunTest {
 protected:
  SqueezerRun() : ModelRunTest(RUNNER_PROGRAM) {}

  // The model file under `code` with its tolerances at `tolerance` and the form's `settings`,
  // and any further edits.
  jorvak_test::RunResult runSqueezer(const std::string &code, const std::string &tolerance, const std::string &settings,
                                     const std::vector<std::pair<std::string, std::string>> &more = {}) const {
    const std::string tolerances = code == "RKSuiteIntegrator"
                                       ? "<relativeToleranceScalar>" + tolerance + "</relativeToleranceScalar><thresholdScalar>" +
                                             tolerance + "</thresholdScalar>"
                                       : "<absoluteToleranceScalar>" + tolerance + "</absoluteToleranceScalar>" +
                                             "<relativeToleranceScalar>" + tolerance + "</relativeToleranceScalar>";
    std::vector<std::pair<std::string, std::string>> edits{
        {"<DOPRI5Integrator", "<" + code},
        {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>\n"
         "    <relativeToleranceScalar>1e-10</relativeToleranceScalar>",
         tolerances + settings},
        {"</DOPRI5Integrator>", "</" + code + ">"}};
    edits.insert(edits.end(), more.begin(), more.end());
    std::string file;
    return runEdited(KERNEL_LINKS_MODEL_DIR "/andrews_squeezer.jorvak.xml", edits, file);
  }
};

class AndrewsSqueezer : public SqueezerRun, public ::testing::WithParamInterface<std::tuple<Form, const char *>> {};

TEST_P(AndrewsSqueezer, ReachesTheReferenceAnglesAtTheEnd) {
  const auto &[form, tol] = GetParam();
  const jorvak_test::RunResult run = runSqueezer(form.element, tol, form.settings);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  check("tol, lost = " + std::string(tol) + ", " + std::to_string(form.errorPerTolerance) + R"py(
reference = {"Beta": 0.1581077119629904e2, "Theta": -0.1575637105984298e2, "Gamma": 0.4082224013073101e-1,
             "Phi": -0.5347301163226948, "Delta": 0.5244099658805304, "Omega": 0.5347301163226948,
             "Epsilon": 0.1048080741042263e1}
f = h5py.File("AndrewsSqueezer.jvkh5", "r")
for body, angle in reference.items():
    d = f["objects/%s/data" % body]
    t, q = col(d, "time"), col(d, "generalized position (0)")
    assert abs(t[-1] - 0.03) < 1e-12, ("the run ended early", body, t[-1])
    close(q[-1], angle, lost * tol * max(1, abs(angle)), body)
)py");
}

INSTANTIATE_TEST_SUITE_P(CodesAndForms, AndrewsSqueezer,
                         ::testing::Combine(::testing::ValuesIn(forms), ::testing::ValuesIn(tolerances)), nameOf);

// Tolerances past the table's for DASPK's velocity-level forms: the increments of their
// iteration matrix by differences must not shrink with the tolerance below the residual's
// rounding (a position at zero would lose its column, and the corrector diverge in the first
// steps; at 1e-12 GGL's multipliers, standing at zero, lost theirs, and the corrector failed
// at 0.0211 s).
INSTANTIATE_TEST_SUITE_P(PastTheTableTolerances, AndrewsSqueezer,
                         ::testing::Values(std::make_tuple(daspkDAE2, "1e-11"), std::make_tuple(daspkGGL, "1e-11"),
                                           std::make_tuple(daspkGGL, "1e-12")),
                         nameOf);

// The rows plotted inside the steps, not only the steps' ends, are the solution's to the
// tolerance: SEULEX in its mass-matrix form at 1e-8 and 1e-10 against DOP853 at 1e-13, every
// angle at each 0.1 ms (before, the interpolation was held to the tolerance only
// without a mass matrix: an angle 0.147 rad and a rate 0.19 rad/s off at 1e-10).
class AndrewsSqueezerRows : public SqueezerRun {};

TEST_F(AndrewsSqueezerRows, SeulexMassMatrixFormPlotsTheSolutionInsideItsSteps) {
  const std::vector<std::pair<std::string, std::string>> fine{
      {"<plotStepSize>1e-3</plotStepSize>", "<plotStepSize>1e-4</plotStepSize>"}};
  const jorvak_test::RunResult reference = runSqueezer("DOP853Integrator", "1e-13", "", fine);
  ASSERT_EQ(reference.status, 0) << reference.output.substr(0, 4000);
  check(R"py(
import os
os.replace("AndrewsSqueezer.jvkh5", "reference.jvkh5")
)py");
  for (const char *tol : {"1e-8", "1e-10"}) {
    SCOPED_TRACE(tol);
    const jorvak_test::RunResult run =
        runSqueezer("SEULEXIntegrator", tol, "<formalism>\"DAE1\"</formalism>", fine);
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    check("tol = " + std::string(tol) + R"py(
ref, f = h5py.File("reference.jvkh5", "r"), h5py.File("AndrewsSqueezer.jvkh5", "r")
for body in ["Beta", "Theta", "Gamma", "Phi", "Delta", "Omega", "Epsilon"]:
    d, r = f["objects/%s/data" % body], ref["objects/%s/data" % body]
    assert len(d) == len(r) == 301, (body, len(d), len(r))
    a, b = col(d, "generalized position (0)"), col(r, "generalized position (0)")
    off = np.abs(a - b) / np.maximum(1, np.abs(b))
    assert np.max(off) < 100 * tol, (body, np.max(off), float(col(d, "time")[np.argmax(off)]))
)py");
  }
}

// Over ten of the table's intervals (0.3 s) LSODI's index forms reach the end, their angles there
// within what a multistep code loses over such a run (its state equations: 4.4e4 times 1e-6) of
// DOP853 at 1e-13. Before, the chord iteration left the constraint rows unmet by more than the
// error test allows at some accepted step, and the next step failed that test at every length:
// DAE2 stopped at 0.123 s at 1e-6, 0.147 s at 1e-8 and 0.299 s at 1e-10, GGL at 0.222 s at 1e-6.
TEST_F(AndrewsSqueezerRows, LsodiIndexFormsGoOnOverTenIntervals) {
  const std::vector<std::pair<std::string, std::string>> longer{{"<endTime>0.03</endTime>", "<endTime>0.3</endTime>"}};
  const jorvak_test::RunResult reference = runSqueezer("DOP853Integrator", "1e-13", "", longer);
  ASSERT_EQ(reference.status, 0) << reference.output.substr(0, 4000);
  check(R"py(
import os
os.replace("AndrewsSqueezer.jvkh5", "reference.jvkh5")
)py");
  for (const char *form : {"DAE2", "GGL"})
    for (const char *tol : {"1e-6", "1e-8", "1e-10"}) {
      SCOPED_TRACE(std::string(form) + " " + tol);
      const jorvak_test::RunResult run =
          runSqueezer("LSODIIntegrator", tol, "<formalism>\"" + std::string(form) + "\"</formalism>", longer);
      ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
      check("tol = " + std::string(tol) + R"py(
ref, f = h5py.File("reference.jvkh5", "r"), h5py.File("AndrewsSqueezer.jvkh5", "r")
for body in ["Beta", "Theta", "Gamma", "Phi", "Delta", "Omega", "Epsilon"]:
    d, r = f["objects/%s/data" % body], ref["objects/%s/data" % body]
    t, a, b = col(d, "time"), col(d, "generalized position (0)"), col(r, "generalized position (0)")
    assert abs(t[-1] - 0.3) < 1e-12, ("the run ended early", body, t[-1])
    close(a[-1], b[-1], 1e5 * tol * max(1, abs(b[-1])), body)
)py");
    }
}

// Past the table's tolerances (1e-12, 1e-13) an index form may stop on its own account (its steps
// or its corrector at the rounding); the squeezer has no singular position, and a stop does not
// blame one. Before, every stop at 1e-13 (RADAU5, RADAU and LSODI in GGL, RODAS and SEULEX in
// DAE1, DASPK in DAE2 and GGL) said "a singular position of the mechanism" at the joints of E:
// their rows there are 4e-3 of the largest in their own scale, plainly independent.
class AndrewsSqueezerFinerStill : public AndrewsSqueezer {};

TEST_P(AndrewsSqueezerFinerStill, BlamesNoSingularPositionWhereItStops) {
  const auto &[form, tol] = GetParam();
  const jorvak_test::RunResult run = runSqueezer(form.element, tol, form.settings);
  EXPECT_EQ(run.output.find("singular position"), std::string::npos) << run.output.substr(0, 4000);
}

std::vector<Form> indexForms() {
  std::vector<Form> index;
  for (const Form &f : forms)
    if (std::string(f.settings).find("formalism") != std::string::npos &&
        std::string(f.settings).find("\"ODE\"") == std::string::npos)
      index.push_back(f);
  return index;
}

INSTANTIATE_TEST_SUITE_P(IndexForms, AndrewsSqueezerFinerStill,
                         ::testing::Combine(::testing::ValuesIn(indexForms()), ::testing::Values("1e-12", "1e-13")),
                         nameOf);

} // namespace
