// A system integrated twice in one process (a host that runs it again, the Python binding, an
// FMU's reset): each run starts from the model's own settings and state. The cart with its
// pinned arm, whose contact lands, slips and sticks, is read by the runner's library in
// process and run by one code, then by a second; the rows and warnings of the second run are
// those of a first run of that code on a fresh system, bit for bit (its warnings said once a run
// among them), and the settings the model gave the system are its own again after each run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"
#include "kernel/links/link.h"
#include "matrix/atom.h"
#include "runner/jorvak_xml.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"

namespace {

namespace fs = boost::filesystem;

// The integrator elements of the codes, over the fixture's half second with a row every ms.
const std::string span = "<startTime>0</startTime><endTime>0.5</endTime><plotStepSize>1e-3</plotStepSize>";
const std::map<std::string, std::string> codes = {
    {"DOPRI5", "<DOPRI5Integrator>" + span +
                   "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>"
                   "<relativeToleranceScalar>1e-8</relativeToleranceScalar></DOPRI5Integrator>"},
    {"RADAU5", "<RADAU5Integrator>" + span +
                   "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>"
                   "<relativeToleranceScalar>1e-8</relativeToleranceScalar></RADAU5Integrator>"},
    {"LSODE", "<LSODEIntegrator>" + span +
                  "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>"
                  "<relativeToleranceScalar>1e-8</relativeToleranceScalar></LSODEIntegrator>"},
    {"HETS2", "<HETS2Integrator>" + span + "<stepSize>1e-4</stepSize></HETS2Integrator>"},
    {"TimeStepping", "<TimeSteppingIntegrator>" + span + "<stepSize>1e-4</stepSize></TimeSteppingIntegrator>"},
    {"TimeSteppingSSC", "<TimeSteppingSSCIntegrator>" + span + "</TimeSteppingSSCIntegrator>"},
    // Settings a run adjusts for itself: an extrapolation's order above 3 under the control, an
    // embedded method's safety factor, and a method of fixed steps, which extrapolate.
    {"TimeSteppingSSCOrder4",
     "<TimeSteppingSSCIntegrator>" + span + "<maximumOrder>4</maximumOrder></TimeSteppingSSCIntegrator>"},
    {"TimeSteppingSSCEmbedded", "<TimeSteppingSSCIntegrator>" + span +
                                    "<method>\"embedded\"</method><maximumOrder>2</maximumOrder>"
                                    "<safetyFactor>0.9</safetyFactor></TimeSteppingSSCIntegrator>"},
    {"TimeSteppingSSCFixedEmbedded", "<TimeSteppingSSCIntegrator>" + span +
                                         "<method>\"embedded\"</method><stepSizeControl>false</stepSizeControl>"
                                         "<initialStepSize>1e-4</initialStepSize><maximumOrder>2</maximumOrder>"
                                         "</TimeSteppingSSCIntegrator>"},
    {"ThetaTimeStepping",
     "<ThetaTimeSteppingIntegrator>" + span + "<stepSize>1e-4</stepSize></ThetaTimeSteppingIntegrator>"},
    {"ImplicitEuler", "<ImplicitEulerIntegrator>" + span + "<stepSize>1e-4</stepSize></ImplicitEulerIntegrator>"},
    {"ExplicitEuler", "<ExplicitEulerIntegrator>" + span + "<stepSize>1e-4</stepSize></ExplicitEulerIntegrator>"},
};

// The Euler schemes find no events: their cart starts at rest on the floor and sticks there
// (friction 1) while the arm swings.
const std::vector<std::pair<std::string, std::string>> resting = {
    {"<generalizedInitialPosition>[0;0.02]</generalizedInitialPosition>",
     "<generalizedInitialPosition>[0;0]</generalizedInitialPosition>"},
    {"<generalizedInitialVelocity>[1;0]</generalizedInitialVelocity>",
     "<generalizedInitialVelocity>[0;0]</generalizedInitialVelocity>"},
    {"<generalizedInitialPosition>[0;0.02;-1]</generalizedInitialPosition>",
     "<generalizedInitialPosition>[0;0;-1]</generalizedInitialPosition>"},
    {"<generalizedInitialVelocity>[1;0;0]</generalizedInitialVelocity>",
     "<generalizedInitialVelocity>[0;0;0]</generalizedInitialVelocity>"},
    {"<frictionCoefficient>0.3</frictionCoefficient>", "<frictionCoefficient>1</frictionCoefficient>"},
    {"<frictionCoefficient>0.3</frictionCoefficient>", "<frictionCoefficient>1</frictionCoefficient>"},
};

struct TwoRuns {
  const char *first, *second;  // the codes, or "own": the fixture's
  bool atRest;                 // the resting variant of the cart
  const char *model = "cart_pendulum";
  const char *said = nullptr;  // words a run says once, in each run
  const char *directory = MODEL_DIR;
};

std::ostream &operator<<(std::ostream &o, const TwoRuns &c) {
  return o << c.model << ": " << c.first << " then " << c.second;
}

// Every series of a plot file by its path.
using Rows = std::map<std::string, std::vector<std::vector<double>>>;

void readSeries(H5::GroupBase &group, const std::string &path, Rows &rows) {
  for (const std::string &name : group.getChildObjectNames()) {
    H5::Object *child = group.openChildObject(name, nullptr, nullptr);
    if (auto *sub = dynamic_cast<H5::GroupBase *>(child))
      readSeries(*sub, path + name + "/", rows);
    else if (auto *serie = dynamic_cast<H5::VectorSerie<double> *>(child))
      for (hsize_t i = 0; i < serie->getRows(); ++i) rows[path + name].push_back(serie->getRow(static_cast<int>(i)));
  }
}

// The settings of the model a scheme may take for its run, as the system and its links hold them.
struct ModelSettings {
  bool useConstraintSolverForPlot;
  std::vector<std::pair<double, double>> linkTolerances;  // acceleration, force
  bool operator==(const ModelSettings &o) const {
    return useConstraintSolverForPlot == o.useConstraintSolverForPlot && linkTolerances == o.linkTolerances;
  }
};

ModelSettings settingsOf(const Jorvak::DynamicSystemSolver &s) {
  ModelSettings m{s.getUseConstraintSolverForPlot(), {}};
  for (const Jorvak::Link *l : s.getLinks())
    m.linkTolerances.emplace_back(l->getGeneralizedRelativeAccelerationTolerance(),
                                  l->getGeneralizedForceTolerance());
  return m;
}

// The settings of the model's integrator a scheme chooses its run's from (empty where it has none).
std::string integratorSettingsOf(const Jorvak::Integrator &integ) {
  std::ostringstream o;
  if (const auto *ssc = dynamic_cast<const Jorvak::TimeSteppingSSCIntegrator *>(&integ))
    o << "method " << ssc->getMethod() << ", maximum order " << ssc->getMaximumOrder() << ", safety factor "
      << ssc->getSafetyFactor();
  return o.str();
}

// What a run leaves to compare: its rows and the warnings it gave.
struct RunResult {
  Rows rows;
  std::string warnings;
};

class TwoRunsOfOneSystem : public jorvak_test::KernelTempDirTest, public testing::WithParamInterface<TwoRuns> {
 protected:
  struct Loaded {
    std::unique_ptr<Jorvak::DynamicSystemSolver> system;
    std::unique_ptr<Jorvak::Solver> solver;
    Jorvak::Integrator &integrator() const { return dynamic_cast<Jorvak::Integrator &>(*solver); }
  };

  void SetUp() override {
    KernelTempDirTest::SetUp();
    // Warnings into the test's stream, the progress and the summaries (processor times) nowhere.
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
    for (auto type : {talvix::Atom::Info, talvix::Atom::Status, talvix::Atom::Debug})
      talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false),
                                            std::make_shared<std::ostringstream>());
    std::ifstream in(std::string(GetParam().directory) + "/" + GetParam().model + ".jorvak.xml");
    model.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(model.empty());
    if (GetParam().model == std::string("kinematic_wheel")) lowerTheWheelIntoTheRoad();
    // A fixture that plots nothing gets its ball's state plotted, on the same line.
    const std::string ball = "<RigidBody name=\"Ball\">";
    if (model.find("plotFeature") == std::string::npos && model.find(ball) != std::string::npos)
      model.insert(model.find(ball) + ball.size(),
                   "<plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
                   "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature>");
    if (GetParam().atRest)
      for (const auto &[from, to] : resting) model.replace(model.find(from), from.size(), to);
  }

  // The wheel lowered at 10 m/s from 0.25 m: its rim enters the road (radius 0.19 m) at 6 ms;
  // rows every ms, steps of at most 0.1 ms.
  void lowerTheWheelIntoTheRoad() {
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"<ConstantFunction><a0>{HEIGHT}</a0></ConstantFunction>",
         "<LinearFunction><a0>0.25</a0><a1>-10</a1></LinearFunction>"},
        {"{VY}", "0"},
        {"{OMEGA}", "36"},
        {"{MODEL_OPTIONS}",
         "<relaxationLengthForLongitudinalSlip>0</relaxationLengthForLongitudinalSlip>"
         "<relaxationLengthForSideslip>0</relaxationLengthForSideslip>"},
        {"{OBSERVERS}", ""},
        {"<plotStepSize>0.01</plotStepSize>", "<plotStepSize>0.001</plotStepSize><maximumStepSize>1e-4</maximumStepSize>"}};
    for (const auto &[from, to] : edits)
      for (std::size_t at = model.find(from); at != std::string::npos; at = model.find(from, at + to.size()))
        model.replace(at, from.size(), to);
    std::ifstream in(TYRE_FIXTURE_DIR "/mf62_small.prop");
    std::ofstream(dir / "mf62_small.prop") << in.rdbuf();
  }

  // The fixture under `code`, written once; every system reads the same file, so that their
  // warnings name the same lines.
  std::string projectOf(const std::string &code) {
    const std::string file = (dir / (code + ".jorvak.xml")).string();
    if (fs::exists(file)) return file;
    std::string text = model;
    if (code == "own") {
      std::ofstream(file) << text;
      return file;
    }
    const std::size_t from = text.find("<DOPRI5Integrator"), to = text.find("</DOPRI5Integrator>");
    std::string element = codes.at(code);
    element.insert(element.find('>'), " xmlns=\"" + namespaceOf(text) + "\"");
    text.replace(from, to + std::string("</DOPRI5Integrator>").size() - from, element);
    std::ofstream(file) << text;
    return file;
  }

  static std::string namespaceOf(const std::string &text) {
    const std::string mark = "<DOPRI5Integrator xmlns=\"";
    const std::size_t at = text.find(mark) + mark.size();
    return text.substr(at, text.find('"', at) - at);
  }

  // The system and the integrator of the project of `code`; the system initialised, kept for
  // another run, in the current directory.
  static Loaded load(const std::string &project, bool initialise) {
    const Jorvak::JorvakXML::Options options(std::list<std::string>{project});
    Loaded l;
    EXPECT_EQ(Jorvak::JorvakXML::preInit(options, l.system, l.solver), 0);
    if (initialise) {
      l.system->keepPlotTreeForAnotherRun();
      Jorvak::JorvakXML::initDynamicSystemSolver(options, l.system);
    }
    return l;
  }

  // A run of `integ` on `s` as a host makes it: new plot files for a run after the first, the
  // files ended with the run; its rows read back.
  RunResult run(Jorvak::Integrator &integ, Jorvak::DynamicSystemSolver &s) {
    const std::size_t said = warnings->str().size();
    if (s.havePlotFilesClosed()) s.remakePlotFiles();
    integ.setSystem(&s);
    s.beginRunOfPlotFiles();
    integ.integrate();
    s.endRunOfPlotFiles();
    RunResult r;
    r.warnings = warnings->str().substr(said);
    H5::File file(fs::current_path() / (s.getName() + ".jvkh5"), H5::File::read);
    readSeries(file, "", r.rows);
    return r;
  }

  std::string model;
  std::shared_ptr<std::ostringstream> warnings = std::make_shared<std::ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore{&current};
};

// Bit for bit: the same steps of the same code from the same start.
void expectSameRows(const Rows &fresh, const Rows &again) {
  ASSERT_FALSE(fresh.empty());
  for (const auto &[path, rows] : fresh) {
    SCOPED_TRACE(path);
    const auto found = again.find(path);
    ASSERT_NE(found, again.end());
    ASSERT_EQ(found->second.size(), rows.size());
    // The first difference of each series: where it starts tells the cause.
    [&] {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(found->second[i].size(), rows[i].size());
        for (std::size_t j = 0; j < rows[i].size(); ++j)
          ASSERT_EQ(found->second[i][j], rows[i][j]) << "row " << i << " at t = " << rows[i][0] << ", column " << j;
      }
    }();
  }
}

TEST_P(TwoRunsOfOneSystem, TheSecondRunIsAFirstRunOnAFreshSystem) {
  const TwoRuns &c = GetParam();
  fs::create_directory("fresh");
  fs::create_directory("again");
  const std::string firstProject = projectOf(c.first), secondProject = projectOf(c.second);

  fs::current_path(dir / "fresh");
  RunResult fresh;
  {
    Loaded l = load(secondProject, true);
    fresh = run(l.integrator(), *l.system);
  }

  fs::current_path(dir / "again");
  Loaded l = load(firstProject, true);
  const ModelSettings given = settingsOf(*l.system);
  const std::string integratorGiven = integratorSettingsOf(l.integrator());
  run(l.integrator(), *l.system);
  EXPECT_TRUE(settingsOf(*l.system) == given) << "the first run left the system its scheme's settings";
  EXPECT_EQ(integratorSettingsOf(l.integrator()), integratorGiven) << "the first run left the integrator its own";
  // The second code's integrator, read with a system of its own that is never initialised.
  Loaded second = c.second == std::string(c.first) ? Loaded() : load(secondProject, false);
  Jorvak::Integrator &integ = second.solver ? second.integrator() : l.integrator();
  const RunResult again = run(integ, *l.system);
  EXPECT_TRUE(settingsOf(*l.system) == given) << "the second run left the system its scheme's settings";
  fs::current_path(dir);

  expectSameRows(fresh.rows, again.rows);
  // The system's lines are those of the file it was read from, the first code's.
  std::string said = again.warnings;
  for (std::size_t at = said.find(firstProject); at != std::string::npos; at = said.find(firstProject, at + secondProject.size()))
    said.replace(at, firstProject.size(), secondProject);
  EXPECT_EQ(said, fresh.warnings);
  if (c.said) {
    EXPECT_NE(fresh.warnings.find(c.said), std::string::npos) << fresh.warnings;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, TwoRunsOfOneSystem,
                         testing::Values(TwoRuns{"DOPRI5", "DOPRI5", false}, TwoRuns{"RADAU5", "RADAU5", false},
                                         TwoRuns{"LSODE", "LSODE", false}, TwoRuns{"HETS2", "HETS2", false},
                                         TwoRuns{"TimeStepping", "TimeStepping", false},
                                         TwoRuns{"TimeSteppingSSC", "TimeSteppingSSC", false},
                                         TwoRuns{"TimeSteppingSSCOrder4", "TimeSteppingSSCOrder4", false},
                                         TwoRuns{"TimeSteppingSSCEmbedded", "TimeSteppingSSCEmbedded", false},
                                         TwoRuns{"TimeSteppingSSCFixedEmbedded", "TimeSteppingSSCFixedEmbedded", false},
                                         TwoRuns{"ThetaTimeStepping", "ThetaTimeStepping", false},
                                         TwoRuns{"ImplicitEuler", "ImplicitEuler", true},
                                         TwoRuns{"HETS2", "DOPRI5", false}, TwoRuns{"TimeStepping", "RADAU5", false},
                                         TwoRuns{"TimeSteppingSSC", "HETS2", false},
                                         TwoRuns{"ExplicitEuler", "ExplicitEuler", true},
                                         TwoRuns{"HETS2", "ImplicitEuler", true}),
                         [](const testing::TestParamInfo<TwoRuns> &i) {
                           return std::string(i.param.first) + "_then_" + i.param.second;
                         });

// What a contact says once a run, each run says: a graze at a ceiling and a landing on a rounded
// end that the fixed step cannot resolve, by time stepping; a tyre's rim entering the road.
INSTANTIATE_TEST_SUITE_P(
    SaidOnceARun, TwoRunsOfOneSystem,
    testing::Values(TwoRuns{"own", "own", false, "ceiling_graze", "the fixed step cannot resolve this graze"},
                    TwoRuns{"own", "own", false, "rounded_end", "the fixed step cannot resolve the rounding"},
                    TwoRuns{"own", "own", false, "kinematic_wheel", "enters the road", TYRE_BUILD_FIXTURE_DIR}),
    [](const testing::TestParamInfo<TwoRuns> &i) { return std::string(i.param.model); });

} // namespace
