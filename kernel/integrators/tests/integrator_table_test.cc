// What every integrator shares, one row per integrator: the row at the end time whatever the
// plot step and after an event just before it, a model without state, the settings read from
// XML refused out of their range at their own element, and the warning of a relative
// tolerance that asks for no accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"
#include "kernel/integrators/boost_odeint_dos.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/hets2_integrator.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/quasi_static_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/rksuite_integrator.h"
#include "kernel/integrators/tests/integrator_test_util.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

using Make = MakeIntegrator;

constexpr double fixedStep = binaryStep;

struct Scheme {
  const char *name;
  Make make;
  // Whether it writes its rows on the grid k·plotStepSize (the fixed-step schemes write them
  // every round(plotStepSize / stepSize) steps).
  bool onTheGrid;
  // Whether it runs a model without state (else it refuses it).
  bool runsWithoutState;
  // Rows besides those of the grid: the step-size controlled scheme also writes the end of its
  // first step.
  std::size_t extraRows = 0;
};

void PrintTo(const Scheme &c, std::ostream *os) { *os << c.name; }

const Scheme schemes[] = {
    {"DOPRI5", code<DOPRI5Integrator>(), true, false},
    {"DOP853", code<DOP853Integrator>(), true, false},
    {"ODEX", code<ODEXIntegrator>(), true, false},
    {"RADAU5", code<RADAU5Integrator>(), true, false},
    {"RADAU", code<RADAUIntegrator>(), true, false},
    {"RODAS", code<RODASIntegrator>(), true, false},
    {"SEULEX", code<SEULEXIntegrator>(), true, false},
    {"LSODE", code<LSODEIntegrator>(), true, false},
    {"LSODA", code<LSODAIntegrator>(), true, false},
    {"LSODI", code<LSODIIntegrator>(), true, false},
    {"DASPK", code<DASPKIntegrator>([](DASPKIntegrator &i) { i.setFormalism(DASPKIntegrator::ODE); }), true, false},
    {"PHEM56", code<PHEM56Integrator>(), true, false},
    {"RKSUITE", code<RKSuiteIntegrator>(), true, false},
    {"Boost_RKDOPRI5", code<BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>>(), true, true},
    {"Boost_BulirschStoer", code<BoostOdeintDOS<BoostOdeintHelper::BulirschStoer>>(), true, true},
    {"Boost_Rosenbrock4", code<BoostOdeintDOS<BoostOdeintHelper::Rosenbrock4>>(), true, false},
    {"Boost_Euler",
     code<BoostOdeintDOS<BoostOdeintHelper::Euler>>(
         [](BoostOdeintDOS<BoostOdeintHelper::Euler> &i) { i.setInitialStepSize(fixedStep); }),
     true, true},
    {"ExplicitEuler", fixedStepScheme<ExplicitEulerIntegrator>(), false, true},
    {"ImplicitEuler", fixedStepScheme<ImplicitEulerIntegrator>(), false, true},
    {"TimeStepping", fixedStepScheme<TimeSteppingIntegrator>(), false, true},
    {"ThetaTimeStepping", fixedStepScheme<ThetaTimeSteppingIntegrator>(), false, true},
    {"HETS2", fixedStepScheme<HETS2Integrator>(), false, true},
    {"QuasiStatic", fixedStepScheme<QuasiStaticIntegrator>(), false, true},
    {"TimeSteppingSSC", code<TimeSteppingSSCIntegrator>([](TimeSteppingSSCIntegrator &i) {
       i.setInitialStepSize(fixedStep);
       i.setMaximumStepSize(fixedStep);
     }),
     true, true, 1},
};

class EveryIntegratorTest : public IntegratorTest, public testing::WithParamInterface<Scheme> {
 protected:
  // A point mass without gravity moving at (1, 0, 0): every scheme integrates it exactly,
  // the quasi-static one finds it in equilibrium.
  std::unique_ptr<EventSystem> drifting() {
    auto s = std::make_unique<EventSystem>("TS");
    s->addObject(new jorvak_test::FallingPoint("P"));
    s->initialize();
    return s;
  }

  std::unique_ptr<Integrator> over(EventSystem *s, double t1, double plot) {
    auto integ = GetParam().make();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setPlotStepSize(plot);
    return integ;
  }
};

// The last row is at the end time whether the plot step divides the span (0.25), does not
// (0.3) or exceeds it (5), and no row is written twice.
TEST_P(EveryIntegratorTest, LastRowIsAtTheEndTimeAndNoRowIsWrittenTwice) {
  struct Span {
    double plot;
    std::size_t gridRows;
  };
  for (const Span span : {Span{0.25, 9}, Span{0.3, 8}, Span{5, 2}}) {
    SCOPED_TRACE(span.plot);
    auto s = drifting();
    auto integ = over(s.get(), 2, span.plot);
    runQuietly(*integ);
    ASSERT_GE(s->rows.size(), 2u);
    EXPECT_EQ(s->rows.front().t, 0);
    EXPECT_NEAR(s->rows.back().t, 2, 1e-12);
    for (std::size_t k = 1; k < s->rows.size(); ++k) EXPECT_GT(s->rows[k].t, s->rows[k - 1].t) << "row " << k;
    if (GetParam().onTheGrid || span.plot != 0.3) {
      EXPECT_EQ(s->rows.size(), span.gridRows + GetParam().extraRows);
    }
  }
}

// Started late (t = 1e8, where a sum of 20,480 steps rounds by 2e-3 s, two of them), the last
// row is still at the end time: a scheme that steps on the grid t0 + k·stepSize reads the end
// within the grid's rounding, one that sums its steps never by half a step or more (explicit and
// implicit Euler and the quasi-static scheme left out the end row, a row of a step before it
// taken for it).
TEST_P(EveryIntegratorTest, StartedLateTheLastRowIsStillAtTheEndTime) {
  auto s = drifting();
  auto integ = over(s.get(), 1e8 + 20, fixedStep);
  integ->setStartTime(1e8);
  runQuietly(*integ);
  ASSERT_GE(s->rows.size(), 2u);
  EXPECT_EQ(s->rows.front().t, 1e8);
  EXPECT_NEAR(s->rows.back().t, 1e8 + 20, 1e-6);
}

// A model whose every motion is prescribed has no state: each scheme either runs it, writing
// the rows at each plot step, or refuses it naming the cause and the schemes that run it.
TEST_P(EveryIntegratorTest, ModelWithoutStateRunsOrIsRefusedNamingTheCause) {
  auto s = makeSystem();
  ASSERT_EQ(s->getzSize(), 0);
  auto integ = over(s.get(), 1, 0.25);
  std::string message;
  try {
    runQuietly(*integ);
  } catch (const std::exception &e) {
    message = e.what();
  }
  EXPECT_EQ(message.empty(), GetParam().runsWithoutState) << message;
  if (message.empty()) {
    ASSERT_EQ(s->rows.size(), 5u + GetParam().extraRows);
    EXPECT_EQ(s->rows.front().t, 0);
    EXPECT_NEAR(s->rows.back().t, 1, 1e-12);
  } else {
    EXPECT_NE(message.find("the model has no state to integrate (every motion is prescribed): "
                           "ExplicitEulerIntegrator"),
              std::string::npos)
        << message;
    EXPECT_TRUE(s->rows.empty());
  }
}

// A system whose initialisation was never run (or failed) is refused by every scheme as such,
// saying what to call, not as a model without state.
TEST_P(EveryIntegratorTest, SystemNotInitialisedIsRefusedSayingWhatToCall) {
  auto fresh = std::make_unique<EventSystem>("TS");
  fresh->addObject(new jorvak_test::FallingPoint("P"));
  auto failed = std::make_unique<EventSystem>("TS");
  failed->setConstraintSolver(DynamicSystemSolver::unknownSolver);
  EXPECT_THROW(failed->initialize(), JorvakError);
  const std::pair<EventSystem *, const char *> cases[] = {
      {fresh.get(), "the system \"TS\" is not initialised: call its initialize() before the integration"},
      {failed.get(), "the system \"TS\" is not initialised: its initialize() failed"},
  };
  for (const auto &[system, text] : cases) {
    auto integ = over(system, 1, 0.25);
    const std::string message = errorOf([&] { runQuietly(*integ); });
    EXPECT_NE(message.find(text), std::string::npos) << message;
    EXPECT_EQ(message.find("dimension of the system"), std::string::npos) << message;
    EXPECT_TRUE(system->rows.empty());
  }
}

// An event 1e-9 before the end time, closer to it than the codes can step: those that locate
// events handle it there, and every whole run still ends at the end time with its row and the
// state there.
TEST_P(EveryIntegratorTest, EventJustBeforeTheEndTimeKeepsTheEndRow) {
  auto s = makeSystem(new jorvak_test::LevelCrossing("L", eventJustBeforeTheEnd));
  auto integ = over(s.get(), 1, 0.25);
  const bool locatesEvents = dynamic_cast<const RootFindingIntegrator *>(integ.get()) != nullptr;
  expectEventJustBeforeTheEndKeepsTheEndRow(*integ, *s, locatesEvents, GetParam().extraRows);
}

INSTANTIATE_TEST_SUITE_P(All, EveryIntegratorTest, testing::ValuesIn(schemes),
                         [](const testing::TestParamInfo<Scheme> &info) { return std::string(info.param.name); });

// Every integrator of the kernel's XML vocabulary has its row above: an integrator added
// without one fails here, not silently outside the shared checks.
TEST(IntegratorTable, EveryIntegratorOfTheVocabularyHasARow) {
  std::set<std::string> rows;
  for (const Scheme &scheme : schemes) {
    const auto integ = scheme.make();
    const Integrator &made = *integ;
    // A class template's element names its argument: BoostOdeintDOS<...::Euler> is BoostOdeintDOS_Euler.
    const std::string type = demangledTypeName(typeid(made));
    std::string name = fixXMLLocalName(type);
    if (const auto lt = type.find('<'); lt != std::string::npos) {
      const std::string argument = type.substr(lt + 1, type.rfind('>') - lt - 1);
      name += "_" + argument.substr(argument.rfind(':') + 1);
    }
    rows.insert(name);
  }
  std::ifstream schema(JORVAK_INTEGRATORS_SCHEMA);
  ASSERT_TRUE(schema) << JORVAK_INTEGRATORS_SCHEMA;
  const std::regex integrator("<xs:element name=\"([A-Za-z0-9_]+)\"[^>]*substitutionGroup=\"Integrator\"");
  std::string line;
  int found = 0;
  while (std::getline(schema, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, integrator)) continue;
    ++found;
    EXPECT_EQ(rows.count(m[1]), 1u) << m[1] << " has no row in the table of schemes";
  }
  EXPECT_GE(found, 20);
}

// Element, child on line 5 (or the span's own lines 2 to 4) and the message.
struct Refusal {
  const char *integrator;
  std::string children;
  int line;
  const char *message;
};

const std::string span01 = span("0", "1", "1e-3");

std::vector<Refusal> refusals() {
  std::vector<Refusal> r = {
      {"DOPRI5Integrator", span("0", "1", "0"), 4, "plotStepSize must be > 0, not 0"},
      {"ExplicitEulerIntegrator", span("0", "1", "-1e-3"), 4, "plotStepSize must be > 0, not -0.001"},
      {"LSODEIntegrator", span("0", "1", "inf"), 4, "plotStepSize must be finite, not inf"},
      {"TimeSteppingIntegrator", span("0", "1", "nan"), 4, "plotStepSize must be > 0, not nan"},
      {"DOPRI5Integrator", span("nan", "1", "1e-3"), 2, "startTime must be finite, not nan"},
      {"ODEXIntegrator", span("-inf", "1", "1e-3"), 2, "startTime must be finite, not -inf"},
      {"LSODIIntegrator", span("0", "nan", "1e-3"), 3, "endTime must be finite, not nan"},
      {"RADAU5Integrator", span("0", "inf", "1e-3"), 3, "endTime must be finite, not inf"},
      {"DOPRI5Integrator", span("1", "0.5", "1e-3"), 3, "startTime (1) must not be greater than endTime (0.5)"},
      {"DOPRI5Integrator", span01 + "\n<j:maximumPlotRows>0</j:maximumPlotRows>", 5, "maximumPlotRows must be ≥ 1, not 0"},
      {"DOPRI5Integrator", span01 + "\n<j:rootFindingAccuracy>-1e-10</j:rootFindingAccuracy>", 5,
       "rootFindingAccuracy must be ≥ 0, not -1e-10"},
      {"RADAU5Integrator", span01 + "\n<j:rootFindingAccuracy>nan</j:rootFindingAccuracy>", 5,
       "rootFindingAccuracy must be ≥ 0, not nan"},
      {"LSODAIntegrator", span01 + "\n<j:toleranceForPositionConstraints>nan</j:toleranceForPositionConstraints>", 5,
       "toleranceForPositionConstraints must be finite, not nan"},
      {"DOP853Integrator", span01 + "\n<j:toleranceForVelocityConstraints>inf</j:toleranceForVelocityConstraints>", 5,
       "toleranceForVelocityConstraints must be finite, not inf"},
      {"TimeSteppingIntegrator", span01 + "\n<j:toleranceForPositionConstraints>-inf</j:toleranceForPositionConstraints>",
       5, "toleranceForPositionConstraints must be finite, not -inf"},
      {"ThetaTimeSteppingIntegrator", span01 + "\n<j:theta>-1</j:theta>", 5, "theta must lie in [0, 1], not -1"},
      {"ThetaTimeSteppingIntegrator", span01 + "\n<j:theta>2</j:theta>", 5, "theta must lie in [0, 1], not 2"},
      {"ThetaTimeSteppingIntegrator", span01 + "\n<j:theta>nan</j:theta>", 5, "theta must lie in [0, 1], not nan"},
      {"PHEM56Integrator", span01 + "\n<j:numberOfStepsBetweenProjections>-1</j:numberOfStepsBetweenProjections>", 5,
       "numberOfStepsBetweenProjections must be ≥ 0, not -1"},
      {"RKSuiteIntegrator", span01 + "\n<j:relativeToleranceScalar>-1</j:relativeToleranceScalar>", 5,
       "relativeToleranceScalar must be > 0, not -1"},
      {"RKSuiteIntegrator", span01 + "\n<j:thresholdScalar>0</j:thresholdScalar>", 5,
       "thresholdScalar must be > 0, not 0"},
      {"RKSuiteIntegrator", span01 + "\n<j:threshold>[1e-8;-1]</j:threshold>", 5,
       "threshold entry 2 must be finite and > 0, not -1"},
      {"RKSuiteIntegrator", span01 + "\n<j:initialStepsize>-1e-3</j:initialStepsize>", 5,
       "initialStepsize must be ≥ 0, not -0.001"},
      {"BoostOdeintDOS_RKDOPRI5", span01 + "\n<j:absoluteToleranceScalar>0</j:absoluteToleranceScalar>", 5,
       "absoluteToleranceScalar must be > 0, not 0"},
      {"BoostOdeintDOS_RKDOPRI5", span01 + "\n<j:relativeToleranceScalar>-1e-6</j:relativeToleranceScalar>", 5,
       "relativeToleranceScalar must be > 0, not -1e-06"},
      {"BoostOdeintDOS_Rosenbrock4", span01 + "\n<j:maximumStepSize>-1</j:maximumStepSize>", 5,
       "maximumStepSize must be ≥ 0, not -1"},
      {"BoostOdeintDOS_Euler", span01 + "\n<j:initialStepSize>-1e-3</j:initialStepSize>", 5,
       "initialStepSize must be ≥ 0, not -0.001"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:initialStepSize>-1</j:initialStepSize>", 5,
       "initialStepSize must be ≥ 0, not -1"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:maximumStepSize>-1e-3</j:maximumStepSize>", 5,
       "maximumStepSize must be ≥ 0, not -0.001"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:minimumStepSize>nan</j:minimumStepSize>", 5,
       "minimumStepSize must be finite, not nan"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:maximumOrder>-1</j:maximumOrder>", 5,
       "maximumOrder must be ≥ 0, not -1"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:gapTolerance>nan</j:gapTolerance>", 5,
       "gapTolerance must be finite, not nan"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:safetyFactor>0</j:safetyFactor>", 5,
       "safetyFactor must be > 0, not 0"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:maximumGain>-2</j:maximumGain>", 5,
       "maximumGain must be > 0, not -2"},
      {"TimeSteppingSSCIntegrator", span01 + "\n<j:safetyFactor>inf</j:safetyFactor>", 5,
       "safetyFactor must be finite, not inf"},
  };
  // The step size of every fixed-step scheme.
  for (const char *name : {"ExplicitEulerIntegrator", "ImplicitEulerIntegrator", "TimeSteppingIntegrator",
                           "ThetaTimeSteppingIntegrator", "HETS2Integrator", "QuasiStaticIntegrator"}) {
    r.push_back({name, span01 + "\n<j:stepSize>0</j:stepSize>", 5, "stepSize must be > 0, not 0"});
    r.push_back({name, span01 + "\n<j:stepSize>-1e-3</j:stepSize>", 5, "stepSize must be > 0, not -0.001"});
    r.push_back({name, span01 + "\n<j:stepSize>inf</j:stepSize>", 5, "stepSize must be finite, not inf"});
  }
  // The step settings of every wrapper of a published code that reads them.
  for (const char *name : {"DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RADAU5Integrator",
                           "RADAUIntegrator", "RODASIntegrator", "SEULEXIntegrator", "PHEM56Integrator",
                           "DASPKIntegrator", "LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator"}) {
    r.push_back({name, span01 + "\n<j:initialStepSize>-1e-3</j:initialStepSize>", 5,
                 "initialStepSize must be ≥ 0, not -0.001"});
    r.push_back({name, span01 + "\n<j:initialStepSize>nan</j:initialStepSize>", 5,
                 "initialStepSize must be ≥ 0, not nan"});
    r.push_back({name, span01 + "\n<j:maximumStepSize>nan</j:maximumStepSize>", 5,
                 "maximumStepSize must be finite, not nan"});
  }
  for (const char *name : {"DOPRI5Integrator", "RADAU5Integrator", "RODASIntegrator", "PHEM56Integrator",
                           "LSODEIntegrator", "LSODIIntegrator"})
    r.push_back({name, span01 + "\n<j:stepLimit>-1</j:stepLimit>", 5, "stepLimit must be ≥ 0, not -1"});
  for (const char *name : {"LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator"})
    r.push_back({name, span01 + "\n<j:minimumStepSize>-1e-12</j:minimumStepSize>", 5,
                 "minimumStepSize must be ≥ 0, not -1e-12"});
  return r;
}

// A value out of its range is refused where it is read, at its own line, naming the element,
// the value and the range.
TEST_F(IntegratorTest, SettingsOutOfRangeAreRefusedAtTheirElement) {
  for (const Refusal &c : refusals()) {
    SCOPED_TRACE(std::string(c.integrator) + ": " + c.message);
    try {
      read(c.integrator, c.children);
      ADD_FAILURE() << "accepted";
    } catch (const Plexary::DOMEvalException &e) {
      const std::string expected = "model.xml:" + std::to_string(c.line) + ": " + c.message;
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
    }
  }
}

// Set in code, the times and the plot step are refused when set, as when read, and keep their
// value; the order of the start and the end, which either setter may come before, when the run
// starts, before any row.
TEST_F(IntegratorTest, SettingsSetInCodeAreRefusedWhenSetOrWhenTheRunStarts) {
  struct SetCase {
    std::function<void(Integrator &)> set;
    const char *message;
  };
  const SetCase setCases[] = {
      {[](Integrator &i) { i.setPlotStepSize(0); }, "plotStepSize must be > 0, not 0"},
      {[](Integrator &i) { i.setPlotStepSize(INFINITY); }, "plotStepSize must be finite, not inf"},
      {[](Integrator &i) { i.setEndTime(std::nan("")); }, "endTime must be finite, not nan"},
      {[](Integrator &i) { i.setStartTime(-INFINITY); }, "startTime must be finite, not -inf"},
  };
  for (const SetCase &c : setCases) {
    DOPRI5Integrator integ;
    integ.setPlotStepSize(0.1);
    EXPECT_EQ(errorOf([&] { c.set(integ); }), c.message);
    EXPECT_EQ(integ.getPlotStepSize(), 0.1) << c.message;
    EXPECT_TRUE(std::isfinite(integ.getStartTime()) && std::isfinite(integ.getEndTime())) << c.message;
  }
  {
    auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
    DOPRI5Integrator integ;
    integ.setSystem(s.get());
    integ.setPlotStepSize(0.1);
    integ.setStartTime(2);
    EXPECT_NE(errorOf([&] { integ.integrate(); }).find("(Integrator::debugInit): startTime (2) must not be greater than endTime (1)"),
              std::string::npos);
    EXPECT_TRUE(s->rows.empty());
  }
  // The settings of the schemes, in the form of the readers' checks.
  struct SchemeCase {
    std::function<std::unique_ptr<Integrator>()> make;
    const char *message;
  };
  const SchemeCase schemeCases[] = {
      {[] {
         auto i = std::make_unique<TimeSteppingSSCIntegrator>();
         i->setSafetyFactor(0);
         return i;
       },
       "(TimeSteppingSSCIntegrator::integrate): safetyFactor must be > 0, not 0"},
      {[] {
         auto i = std::make_unique<TimeSteppingSSCIntegrator>();
         i->setMaximumGain(INFINITY);
         return i;
       },
       "(TimeSteppingSSCIntegrator::integrate): maximumGain must be finite, not inf"},
      {[] {
         auto i = std::make_unique<TimeSteppingSSCIntegrator>();
         i->setStepSizeControl(false);
         i->setMaximumOrder(5);
         return i;
       },
       "(TimeSteppingSSCIntegrator::integrate): without step-size control, maximumOrder must be ≤ 4, not 5"},
      {[] {
         auto i = std::make_unique<BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>>();
         i->setInitialStepSize(0);
         return i;
       },
       "(BoostOdeintDOS_RKDOPRI5::debugInit): initialStepSize must be > 0, not 0"},
  };
  for (const SchemeCase &c : schemeCases) {
    auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
    auto integ = c.make();
    integ->setSystem(s.get());
    integ->setEndTime(0.1);
    integ->setPlotStepSize(0.1);
    EXPECT_NE(errorOf([&] { integ->integrate(); }).find(c.message), std::string::npos) << c.message;
    EXPECT_TRUE(s->rows.empty()) << c.message;
  }
}

// Set in code, a tolerance or a step setting is refused by its setter with the reader's words
// (the rows that the Python binding sets too are in testsupport/refused_settings.txt), and the
// value held before stays.
TEST_F(IntegratorTest, SettingsSetInCodeAreRefusedAsWhenRead) {
  using RKDOPRI5 = BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>;
  struct Case {
    const char *what;
    std::function<void()> set;
    const char *message;
  };
  TimeSteppingSSCIntegrator ssc;
  RKDOPRI5 boost;
  DOPRI5Integrator dopri;
  TimeSteppingIntegrator timeStepping;
  const Case cases[] = {
      {"SSC absolute tolerance entry", [&] { ssc.setAbsoluteTolerance(talvix::Vec({1e-6, -1})); },
       "absoluteTolerance entry 2 must be finite and > 0, not -1"},
      {"SSC relative tolerance", [&] { ssc.setRelativeTolerance(0.0); }, "relativeToleranceScalar must be > 0, not 0"},
      {"SSC initial step", [&] { ssc.setInitialStepSize(-1); }, "initialStepSize must be ≥ 0, not -1"},
      {"SSC largest step", [&] { ssc.setMaximumStepSize(INFINITY); }, "maximumStepSize must be finite, not inf"},
      {"SSC smallest step", [&] { ssc.setMinimumStepSize(std::nan("")); }, "minimumStepSize must be finite, not nan"},
      {"Boost absolute tolerance", [&] { boost.setAbsoluteTolerance(0); }, "absoluteToleranceScalar must be > 0, not 0"},
      {"Boost relative tolerance", [&] { boost.setRelativeTolerance(-1e-6); },
       "relativeToleranceScalar must be > 0, not -1e-06"},
      {"Boost initial step", [&] { boost.setInitialStepSize(-1e-3); }, "initialStepSize must be ≥ 0, not -0.001"},
      {"Boost largest step", [&] { boost.setMaximumStepSize(-1); }, "maximumStepSize must be ≥ 0, not -1"},
      {"Root-finding accuracy", [&] { dopri.setRootFindingAccuracy(-1e-10); },
       "rootFindingAccuracy must be ≥ 0, not -1e-10"},
      {"Position drift tolerance", [&] { dopri.setToleranceForPositionConstraints(std::nan("")); },
       "toleranceForPositionConstraints must be finite, not nan"},
      {"Velocity drift tolerance", [&] { dopri.setToleranceForVelocityConstraints(INFINITY); },
       "toleranceForVelocityConstraints must be finite, not inf"},
      {"Time-stepping drift tolerance", [&] { timeStepping.setToleranceForPositionConstraints(-INFINITY); },
       "toleranceForPositionConstraints must be finite, not -inf"},
      {"Time-stepping step", [&] { timeStepping.setStepSize(-1e-3); }, "stepSize must be > 0, not -0.001"},
  };
  for (const Case &c : cases) EXPECT_EQ(errorOf(c.set), c.message) << c.what;
  EXPECT_EQ(ssc.getAbsoluteTolerance().size(), 0);
}

// The bounds themselves are admissible.
TEST_F(IntegratorTest, SettingsAtTheirBoundsAreRead) {
  EXPECT_NO_THROW(read("ThetaTimeSteppingIntegrator", span01 + "\n<j:theta>0</j:theta>"));
  EXPECT_NO_THROW(read("ThetaTimeSteppingIntegrator", span01 + "\n<j:theta>1</j:theta>"));
  EXPECT_NO_THROW(read("DOPRI5Integrator", span01 + "\n<j:rootFindingAccuracy>0</j:rootFindingAccuracy>"));
  EXPECT_NO_THROW(read("LSODEIntegrator", span01 + "\n<j:minimumStepSize>0</j:minimumStepSize>"));
  EXPECT_NO_THROW(read("PHEM56Integrator",
                       span01 + "\n<j:numberOfStepsBetweenProjections>0</j:numberOfStepsBetweenProjections>"));
  EXPECT_NO_THROW(read("DOPRI5Integrator", span("1", "1", "1e-3")));
}

// Settings read from XML and then run.
class SettingsRunTest : public IntegratorTest {
 protected:
  // Runs integ on the falling point over [0, 0.5] with a row every 0.25: its last row is at 0.5.
  void expectRunToTheEnd(Integrator &integ) {
    auto s = fallingPointSystem();
    integ.setSystem(s.get());
    integ.setEndTime(0.5);
    integ.setPlotStepSize(0.25);
    ASSERT_NO_THROW(runQuietly(integ));
    ASSERT_FALSE(s->rows.empty());
    EXPECT_NEAR(s->rows.back().t, 0.5, 1e-12);
  }
};

// What the editor writes for a ticked step row is 0, the value that leaves the code its own first
// step, its default largest step and its default number of steps; a drift tolerance of -1 is
// off. Each code reads them and runs with them to the end time.
TEST_F(SettingsRunTest, ZeroStepSettingsLeaveEachCodeItsDefaultsAndRun) {
  const std::string zeros = span01 + "\n<j:initialStepSize>0</j:initialStepSize>\n<j:maximumStepSize>0</j:maximumStepSize>"
                                     "\n<j:stepLimit>0</j:stepLimit>\n<j:initialStepsize>0</j:initialStepsize>"
                                     "\n<j:toleranceForPositionConstraints>-1</j:toleranceForPositionConstraints>"
                                     "\n<j:toleranceForVelocityConstraints>-1</j:toleranceForVelocityConstraints>";
  for (const char *name : {"DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RADAU5Integrator",
                           "RADAUIntegrator", "RODASIntegrator", "SEULEXIntegrator", "PHEM56Integrator",
                           "DASPKIntegrator", "LSODEIntegrator", "LSODAIntegrator", "LSODIIntegrator",
                           "RKSuiteIntegrator", "BoostOdeintDOS_RKDOPRI5", "BoostOdeintDOS_BulirschStoer",
                           "TimeSteppingSSCIntegrator"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Integrator> integ;
    ASSERT_NO_THROW(integ = read(name, zeros));
    if (std::string(name) == "DASPKIntegrator") static_cast<DASPKIntegrator &>(*integ).setFormalism(DASPKIntegrator::ODE);
    expectRunToTheEnd(*integ);
  }
  for (const char *name : {"TimeSteppingIntegrator", "ThetaTimeSteppingIntegrator"})
    EXPECT_NO_THROW(read(name, span01 + "\n<j:toleranceForPositionConstraints>-1</j:toleranceForPositionConstraints>"))
        << name;
  EXPECT_NO_THROW(read("TimeSteppingSSCIntegrator", span01 + "\n<j:maximumOrder>0</j:maximumOrder>"));
  EXPECT_NO_THROW(read("TimeSteppingSSCIntegrator", span01 + "\n<j:minimumStepSize>-1</j:minimumStepSize>"));
}

// Settings the step-size-controlled time stepping reads but does not use as given: any finite
// gapTolerance (read only), and a safetyFactor of 0 where the embedded methods replace it or
// where no step-size control uses it. Each runs to the end.
TEST_F(SettingsRunTest, SSCSettingsItDoesNotUseAreAccepted) {
  for (const std::string children :
       {"<j:gapTolerance>0</j:gapTolerance>", "<j:gapTolerance>-1e-6</j:gapTolerance>",
        "<j:method>\"embedded\"</j:method>\n<j:safetyFactor>0</j:safetyFactor>",
        "<j:stepSizeControl>false</j:stepSizeControl>\n<j:safetyFactor>0</j:safetyFactor>"}) {
    SCOPED_TRACE(children);
    std::unique_ptr<Integrator> integ;
    ASSERT_NO_THROW(integ = read("TimeSteppingSSCIntegrator", span01 + "\n" + children));
    expectRunToTheEnd(*integ);
  }
}

// An initial state of the integrator that overrides an element's own initial values is said
// once, at the element, with both values; values equal to the element's own, or set where the
// element's own is 0 (none given), are not. The integrator's values are the ones the run starts
// from.
TEST_F(IntegratorTest, InitialStateOverridingAnElementsOwnValuesIsWarnedOfOnce) {
  struct Scheme {
    const char *name;
    std::function<std::unique_ptr<Integrator>()> make;
  };
  const Scheme schemes[] = {
      {"DOPRI5", [] { return std::make_unique<DOPRI5Integrator>(); }},
      {"ExplicitEuler",
       [] {
         auto i = std::make_unique<ExplicitEulerIntegrator>();
         i->setStepSize(1e-3);
         return i;
       }},
      {"BoostOdeintDOS_RKDOPRI5", [] { return std::make_unique<BoostOdeintDOS<BoostOdeintHelper::RKDOPRI5>>(); }},
      {"TimeSteppingSSC", [] { return std::make_unique<TimeSteppingSSCIntegrator>(); }},
  };
  struct Case {
    talvix::Vec z0;
    const char *warning;  // nullptr: none
  };
  // The oscillator's own initial state is (1, 0.5).
  const Case cases[] = {
      {talvix::Vec({1, 2}), "the own initial state [0.5] of X is overridden by the initialState of the integrator: [2] is used"},
      {talvix::Vec({3, 2}),
       "the own initial state [1; 0.5] of X is overridden by the initialState of the integrator: [3; 2] is used"},
      {talvix::Vec({1, 0.5}), nullptr},
  };
  for (const Scheme &scheme : schemes)
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(scheme.name) + ", " + (c.warning ? c.warning : "no warning"));
      auto warnings = std::make_shared<std::ostringstream>();
      talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
      auto s = oscillatorSystem();
      auto integ = scheme.make();
      integ->setSystem(s.get());
      integ->setEndTime(0.1);
      integ->setPlotStepSize(0.1);
      integ->setInitialState(c.z0);
      runQuietly(*integ);
      talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(false),
                                            std::make_shared<std::ostringstream>());
      const std::string text = warnings->str();
      if (c.warning) {
        const auto at = text.find(c.warning);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("is overridden", at + std::string(c.warning).size()), std::string::npos) << text;
      } else {
        EXPECT_EQ(text.find("is overridden"), std::string::npos) << text;
      }
      ASSERT_FALSE(s->rows.empty());
      EXPECT_EQ(s->rows.front().z[0], c.z0(0));
      EXPECT_EQ(s->rows.front().z[1], c.z0(1));
    }
  // The oscillator from rest: its own 0 is no value given.
  auto warnings = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  talvix::SqrMat A(2);
  A(0, 1) = 1;
  auto s = makeSystem(new jorvak_test::LinearStates("X", A, talvix::Vec({0, 0})));
  DOPRI5Integrator integ;
  integ.setSystem(s.get());
  integ.setEndTime(0.1);
  integ.setPlotStepSize(0.1);
  integ.setInitialState(talvix::Vec({1, 2}));
  integ.integrate();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
  EXPECT_EQ(warnings->str().find("is overridden"), std::string::npos) << warnings->str();
}

// A negative largest step asks for the code's default, as 0 does: a warning at its line, and the
// code gets 0 (some refuse a negative one as illegal input).
TEST_F(SettingsRunTest, NegativeMaximumStepSizeIsWarnedOfAndRunsWithTheDefault) {
  auto warnings = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  for (const char *name : {"DOPRI5Integrator", "LSODEIntegrator", "PHEM56Integrator", "RADAU5Integrator"}) {
    SCOPED_TRACE(name);
    warnings->str("");
    auto integ = read(name, span01 + "\n<j:maximumStepSize>-1</j:maximumStepSize>");
    EXPECT_NE(warnings->str().find("model.xml:5: maximumStepSize -1 is negative: the code's default largest step is used"),
              std::string::npos)
        << warnings->str();
    expectRunToTheEnd(*integ);
  }
  // Set in code, the same warning (with the integrator's path) and the same run.
  for (const char *name : {"DOPRI5Integrator", "LSODEIntegrator", "PHEM56Integrator", "RADAU5Integrator"}) {
    SCOPED_TRACE(name);
    warnings->str("");
    auto integ = read(name, span01);
    if (auto *dense = dynamic_cast<ExplicitDenseOutputIntegrator *>(integ.get())) dense->setMaximumStepSize(-1);
    if (auto *odepack = dynamic_cast<OdepackIntegrator *>(integ.get())) odepack->setMaximumStepSize(-1);
    if (auto *phem = dynamic_cast<PHEM56Integrator *>(integ.get())) phem->setMaximumStepSize(-1);
    if (auto *radau = dynamic_cast<RadauFamilyIntegrator *>(integ.get())) radau->setMaximumStepSize(-1);
    EXPECT_NE(warnings->str().find("maximumStepSize -1 is negative: the code's default largest step is used"),
              std::string::npos)
        << warnings->str();
    expectRunToTheEnd(*integ);
  }
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
}

// A relative tolerance below what double precision can reach would shrink the step for ever: it
// is raised to the smallest reachable one with a warning at its line, and the run ends.
TEST_F(SettingsRunTest, UnreachableRelativeToleranceIsRaisedWithAWarning) {
  auto warnings = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  struct Case {
    const char *integrator;
    const char *children;
    const char *warning;  // null: none
  };
  const Case cases[] = {
      {"DOPRI5Integrator",
       "<j:relativeToleranceScalar>1e-30</j:relativeToleranceScalar>\n<j:absoluteToleranceScalar>1e-30</j:absoluteToleranceScalar>",
       "model.xml:5: relativeToleranceScalar 1e-30 is below what double precision can reach: 1e-14 is used instead"},
      {"LSODAIntegrator", "<j:relativeTolerance>[1e-6;1e-20;0.5e-30]</j:relativeTolerance>",
       "model.xml:5: relativeTolerance 5e-31 is below what double precision can reach: 1e-14 is used instead"},
      {"BoostOdeintDOS_RKDOPRI5", "<j:relativeToleranceScalar>1e-16</j:relativeToleranceScalar>",
       "model.xml:5: relativeToleranceScalar 1e-16 is below what double precision can reach"},
      {"DOPRI5Integrator", "<j:relativeToleranceScalar>1e-14</j:relativeToleranceScalar>", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.integrator + std::string(" ") + c.children);
    warnings->str("");
    auto integ = read(c.integrator, span01 + "\n" + c.children);
    if (c.warning) {
      EXPECT_NE(warnings->str().find(c.warning), std::string::npos) << warnings->str();
    } else {
      EXPECT_EQ(warnings->str().find("double precision"), std::string::npos) << warnings->str();
    }
  }
  // The run of the first case ends, with the raised tolerance.
  auto integ = read("DOPRI5Integrator", span01 + "\n" + cases[0].children);
  expectRunToTheEnd(*integ);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
}

// A relative tolerance of 1 or more asks for no correct digit: a warning at its line, one per
// reading; below 1 none.
TEST_F(IntegratorTest, RelativeToleranceOfOneOrMoreIsWarnedOfAtItsLine) {
  auto warnings = std::make_shared<std::ostringstream>();
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), warnings);
  struct Case {
    const char *integrator;
    const char *child;
    bool warns;
  };
  const Case cases[] = {
      {"DOPRI5Integrator", "<j:relativeToleranceScalar>1</j:relativeToleranceScalar>", true},
      {"RADAU5Integrator", "<j:relativeToleranceScalar>10</j:relativeToleranceScalar>", true},
      {"LSODEIntegrator", "<j:relativeTolerance>[1e-6;2]</j:relativeTolerance>", true},
      {"RKSuiteIntegrator", "<j:relativeToleranceScalar>1</j:relativeToleranceScalar>", true},
      {"BoostOdeintDOS_RKDOPRI5", "<j:relativeToleranceScalar>3</j:relativeToleranceScalar>", true},
      {"TimeSteppingSSCIntegrator", "<j:relativeToleranceScalar>1</j:relativeToleranceScalar>", true},
      {"DASPKIntegrator", "<j:relativeToleranceScalar>0.999</j:relativeToleranceScalar>", false},
      {"DOPRI5Integrator", "<j:relativeToleranceScalar>1e-6</j:relativeToleranceScalar>", false},
  };
  for (const Case &c : cases) {
    warnings->str("");
    read(c.integrator, span01 + "\n" + c.child);
    const std::string text = warnings->str();
    if (c.warns) {
      EXPECT_NE(text.find("model.xml:5: relativeTolerance"), std::string::npos) << c.integrator << ": " << text;
    }
    EXPECT_EQ(text.find("is 1 or more: the results are not accurate to a single digit") != std::string::npos,
              c.warns)
        << c.integrator << ": " << text;
  }
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(false),
                                        std::make_shared<std::ostringstream>());
}

} // namespace

namespace {

// The fixed-step schemes with a step size of their own; the quasi-static one runs the point
// without gravity (it has an equilibrium there), the others the falling point.
struct FixedStepScheme {
  const char *name;
  std::function<std::unique_ptr<FixedStepIntegrator>()> make;
  bool withGravity;
};

template <class T>
std::function<std::unique_ptr<FixedStepIntegrator>()> makeFixed() {
  return [] { return std::make_unique<T>(); };
}

const FixedStepScheme fixedStepSchemes[] = {
    {"ExplicitEuler", makeFixed<ExplicitEulerIntegrator>(), true},
    {"ImplicitEuler", makeFixed<ImplicitEulerIntegrator>(), true},
    {"TimeStepping", makeFixed<TimeSteppingIntegrator>(), true},
    {"ThetaTimeStepping", makeFixed<ThetaTimeSteppingIntegrator>(), true},
    {"HETS2", makeFixed<HETS2Integrator>(), true},
    {"QuasiStatic", makeFixed<QuasiStaticIntegrator>(), false},
};

class FixedStepTest : public IntegratorTest {
 protected:
  std::unique_ptr<EventSystem> system(const FixedStepScheme &scheme) {
    if (scheme.withGravity) return fallingPointSystem();
    auto s = std::make_unique<EventSystem>("TS");
    s->addObject(new jorvak_test::FallingPoint("P"));
    s->initialize();
    return s;
  }
  std::unique_ptr<FixedStepIntegrator> over(const FixedStepScheme &scheme, EventSystem *s, double t1, double dt,
                                            double plot) {
    auto integ = scheme.make();
    integ->setSystem(s);
    integ->setEndTime(t1);
    integ->setStepSize(dt);
    integ->setPlotStepSize(plot);
    return integ;
  }
};

// A step that does not divide the span: the last step is shortened, so the last row is at the
// end time itself and no row lies past it.
TEST_F(FixedStepTest, LastStepIsShortenedToEndAtTheEndTime) {
  for (const FixedStepScheme &scheme : fixedStepSchemes)
    for (const double dt : {3e-3, 0.3, 7e-3}) {
      SCOPED_TRACE(scheme.name + std::string(" ") + numberText(dt));
      auto s = system(scheme);
      auto integ = over(scheme, s.get(), 1, dt, dt);
      runQuietly(*integ);
      ASSERT_FALSE(s->rows.empty());
      EXPECT_EQ(s->rows.back().t, 1.0);
      EXPECT_EQ(s->getTime(), 1.0);
      for (const auto &row : s->rows) EXPECT_LE(row.t, 1.0);
      EXPECT_EQ(integ->getStepCount(), static_cast<int>(std::ceil(1 / dt)));
    }
}

// A co-simulation's steps of 0.01 (the host adds them up): each piece ends exactly at its
// communication point, with a step that divides 0.01 or one that does not; with one that
// divides it the rows are those of a whole run, on the plot grid (a running sum of a hundred
// steps of 1e-4 falls a rounding short of it).
TEST_F(FixedStepTest, PiecewiseRunEndsAtEachCommunicationPoint) {
  for (const FixedStepScheme &scheme : fixedStepSchemes)
    for (const double dt : {1e-3, 1e-4, 3e-3}) {
      SCOPED_TRACE(scheme.name + std::string(" ") + numberText(dt));
      auto whole = system(scheme);
      auto wholeRun = over(scheme, whole.get(), 0.2, dt, 0.01);
      runQuietly(*wholeRun);

      auto s = system(scheme);
      auto integ = over(scheme, s.get(), 0.2, dt, 0.01);
      EXPECT_TRUE(integ->runsPiecewise());
      integ->preIntegrate();
      double t = 0;
      for (int k = 0; k < 20; ++k) {
        t += 0.01;
        integ->subIntegrate(t);
        ASSERT_EQ(s->getTime(), t) << "piece " << k + 1;
      }
      integ->postIntegrate();
      if (dt == 3e-3) continue;
      // The piecewise run writes the rows at the starts of its steps; the end time's row only
      // the quasi-static scheme, whose last piece ends at the end time with its solve there.
      ASSERT_LE(s->rows.size(), whole->rows.size());
      ASSERT_GE(s->rows.size() + 1, whole->rows.size());
      for (std::size_t r = 0; r < s->rows.size(); ++r) {
        EXPECT_NEAR(s->rows[r].t, whole->rows[r].t, 1e-12) << "row " << r;
        EXPECT_NEAR(whole->rows[r].t, 0.01 * static_cast<double>(r), 1e-12) << "row " << r;
        ASSERT_EQ(s->rows[r].z.size(), whole->rows[r].z.size());
        for (std::size_t i = 0; i < s->rows[r].z.size(); ++i)
          EXPECT_NEAR(s->rows[r].z[i], whole->rows[r].z[i], 1e-12 * (1 + std::fabs(whole->rows[r].z[i])))
              << "row " << r << ", entry " << i;
      }
    }
}

} // namespace
