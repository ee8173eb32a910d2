// Values no fluid, valve or pipe can have, each written into a shipped example and refused by
// the runner at its element's line with the admissible range (exit status 1, never a signal);
// and the laminar pipe law used past its flow regime, run with one located warning.

#include <gtest/gtest.h>

#include <string>

#include "testsupport/model_run_test.h"

namespace {

// Builds the viscosity-law element that two rows of the table put in place of the constant
// viscosity. Only the first temperature and viscosity pair varies; the second stays at a positive
// 373.15 and 6.8e-6, so a refusal can concern only the first. The text holds no line break,
// because one would move every later element of the model down and away from the line number its
// row expects.
std::string walterUbbelohde(const char *t1, const char *nu1) {
  return std::string("<hyd:walterUbbeohdeKinematicViscosity><hyd:temperature1>") + t1 +
         "</hyd:temperature1><hyd:kinematicViscosity1>" + nu1 +
         "</hyd:kinematicViscosity1><hyd:temperature2>373.15</hyd:temperature2><hyd:kinematicViscosity2>6.8e-6"
         "</hyd:kinematicViscosity2></hyd:walterUbbeohdeKinematicViscosity>";
}
// Both the text searched for in the model and the element that is replaced, so it has to match the
// example character for character. It stands above the table because namespace-scope objects of
// one file are initialised in the order of their definition.
const std::string constantViscosity = "<hyd:constantKinematicViscosity>1e-5</hyd:constantKinematicViscosity>";

// Each row gives a name, the model, the text to find, its replacement, the expected message and
// the expected file and line. A bound of > 0 is mostly tried with 0 or a negative value, a bound
// of ≥ 0 with a negative one. Messages print the parsed number, not the text of the model: -1e5
// comes back as -100000 and -46e-6 as -4.6e-05. Search texts reach into the neighbouring tags
// where the value alone would not say which element is meant, as with the width inside GapHeight.
// Adding or removing lines in a model shifts the numbers given here.
const jorvak_test::ModelVariant variants[] = {
    // The fluid.
    {"negative kinematic viscosity", "hydraulic_laminar_pipe", ">1e-5</hyd:constantKinematicViscosity>",
     ">-1e-5</hyd:constantKinematicViscosity>", "constantKinematicViscosity must be > 0, not -1e-05",
     "hydraulic_laminar_pipe.jorvak.xml:56"},
    {"temperature of -40 K", "hydraulic_laminar_pipe", "<hyd:fluidTemperature>313.16<", "<hyd:fluidTemperature>-40<",
     "fluidTemperature must be > 0, not -40", "hydraulic_laminar_pipe.jorvak.xml:59"},
    {"negative environment pressure", "hydraulic_laminar_pipe", "<hyd:environmentPressure>1e5<",
     "<hyd:environmentPressure>-1e5<", "environmentPressure must be ≥ 0, not -100000",
     "hydraulic_laminar_pipe.jorvak.xml:54"},
    {"zero density", "hydraulic_laminar_pipe", ">850</hyd:constantSpecificMass>", ">0</hyd:constantSpecificMass>",
     "constantSpecificMass must be > 0, not 0", "hydraulic_laminar_pipe.jorvak.xml:55"},
    {"zero polytropic exponent", "hydraulic_laminar_pipe", "<hyd:kappa>1.4<", "<hyd:kappa>0<",
     "kappa must be > 0, not 0", "hydraulic_laminar_pipe.jorvak.xml:58"},
    {"viscosity law at a negative temperature", "hydraulic_laminar_pipe", constantViscosity,
     walterUbbelohde("-313.15", "46e-6"), "temperature1 must be > 0, not -313.15",
     "hydraulic_laminar_pipe.jorvak.xml:56"},
    {"viscosity law of a negative viscosity", "hydraulic_laminar_pipe", constantViscosity,
     walterUbbelohde("313.15", "-46e-6"), "kinematicViscosity1 must be > 0, not -4.6e-05",
     "hydraulic_laminar_pipe.jorvak.xml:56"},
    // The check valve.
    {"negative maximal opening", "hydraulic_check_valve", "<hyd:maximalOpening>0.002<",
     "<hyd:maximalOpening>-0.002<", "maximalOpening must be ≥ 0, not -0.002", "hydraulic_check_valve.jorvak.xml:37"},
    {"negative minimal opening", "hydraulic_check_valve", "<hyd:minimalXOpen>1e-5<", "<hyd:minimalXOpen>-1e-5<",
     "minimalXOpen must be ≥ 0, not -1e-05", "hydraulic_check_valve.jorvak.xml:22"},
    {"negative spring length", "hydraulic_check_valve", "<hyd:unloadedLength>0.004<", "<hyd:unloadedLength>-0.004<",
     "unloadedLength must be ≥ 0, not -0.004", "hydraulic_check_valve.jorvak.xml:31"},
    {"massless ball", "hydraulic_check_valve", "<hyd:mass>0.01<", "<hyd:mass>0<", "mass must be > 0, not 0",
     "hydraulic_check_valve.jorvak.xml:26"},
    {"negative ball radius", "hydraulic_check_valve", "<hyd:ballRadius>0.005<", "<hyd:ballRadius>-0.005<",
     "ballRadius must be > 0, not -0.005", "hydraulic_check_valve.jorvak.xml:21"},
    {"valve line of length zero", "hydraulic_check_valve", "<hyd:length>0.02<", "<hyd:length>0<",
     "length must be > 0, not 0", "hydraulic_check_valve.jorvak.xml:18"},
    {"valve line of negative diameter", "hydraulic_check_valve", "<hyd:diameter>0.006<", "<hyd:diameter>-0.006<",
     "diameter must be > 0, not -0.006", "hydraulic_check_valve.jorvak.xml:19"},
    // Nodes, lines and laws of the test models.
    {"air fraction above one", "oscillator", "<hyd:fracAir>0<", "<hyd:fracAir>2<", "fracAir must lie in [0, 1], not 2",
     "oscillator.jorvak.xml:34"},
    {"negative cavitation pressure", "cavitation", "<hyd:cavitationPressure>0<", "<hyd:cavitationPressure>-1e5<",
     "cavitationPressure must be ≥ 0, not -100000", "cavitation.jorvak.xml:22"},
    {"negative loss coefficient", "closing_line", "<hyd:zeta>1<", "<hyd:zeta>-1<", "zeta must be ≥ 0, not -1",
     "closing_line.jorvak.xml:17"},
    {"negative surface roughness", "turbulent_pipe", "<hyd:surfaceRoughness>0<", "<hyd:surfaceRoughness>-1e-5<",
     "surfaceRoughness must be ≥ 0, not -1e-05", "turbulent_pipe.jorvak.xml:19"},
    {"negative Lehr damping", "galerkin_step", "<hyd:dLehr>0<", "<hyd:dLehr>-0.1<", "dLehr must be ≥ 0, not -0.1",
     "galerkin_step.jorvak.xml:16"},
    {"plot point beyond the line", "galerkin_step", "<hyd:relativePlotPoints>[0.25]<",
     "<hyd:relativePlotPoints>[1.5]<", "relativePlotPoints entry 1 must lie in [0, 1], not 1.5", "galerkin_step.jorvak.xml:20"},
    {"ansatz of negative order", "galerkin_step", "<hyd:order>2<", "<hyd:order>-3<", "order must be ≥ 0, not -3",
     "galerkin_step.jorvak.xml:19"},
    {"elastic line of length zero", "galerkin_step", "<hyd:length>1<", "<hyd:length>0<", "length must be > 0, not 0",
     "galerkin_step.jorvak.xml:18"},
    {"eccentricity past contact", "vocabulary", "<hyd:eccentricity>0.5<", "<hyd:eccentricity>1.5<",
     "eccentricity must lie in [0, 1], not 1.5", "vocabulary.jorvak.xml:135"},
    {"gap of zero width", "vocabulary", "<hyd:width>0.01</hyd:width></hyd:GapHeight", "<hyd:width>0</hyd:width></hyd:GapHeight",
     "width must be > 0, not 0", "vocabulary.jorvak.xml:71"},
    // Directions and the piston's surface.
    {"piston surface of zero normal", "hydraulic_piston", "<hyd:normal>[1;0;0]<", "<hyd:normal>[0;0;0]<",
     "normal must be a direction of finite, non-zero length, not [0; 0; 0]", "hydraulic_piston.jorvak.xml:59"},
    {"piston surface of an infinite normal", "hydraulic_piston", "<hyd:normal>[1;0;0]<", "<hyd:normal>[inf;0;0]<",
     "normal must be a direction of finite, non-zero length", "hydraulic_piston.jorvak.xml:59"},
    {"piston surface of zero area", "hydraulic_piston", "<hyd:area>1e-3<", "<hyd:area>0<", "area must be > 0, not 0",
     "hydraulic_piston.jorvak.xml:60"},
    {"line of a direction not a number", "orifices", "<hyd:direction>[0;0;-5]<", "<hyd:direction>[0;nan;-5]<",
     "direction must be finite, not", "orifices.jorvak.xml:67"},
};

// Takes one row of the table as its parameter; finding, editing, running and comparing are left to
// the base class.
class RefusedHydraulicValues : public jorvak_test::ModelVariantTest {
 protected:
  RefusedHydraulicValues() : ModelVariantTest(RUNNER_PROGRAM) {}
};

// For runs that go through to the end and whose output the test examines itself, unlike the
// table-driven refusals above.
class LaminarPipeRegime : public jorvak_test::ModelRunTest {
 protected:
  LaminarPipeRegime() : ModelRunTest(RUNNER_PROGRAM) {}

  // Runs the model `model` of `directory` with the text `from` replaced by `to`.
  jorvak_test::RunResult runReplaced(const std::string &directory, const std::string &model, const std::string &from,
                                     const std::string &to) const {
    // The bare name serves twice: appended to the directory it is the file read, alone it is the
    // edited copy in the current directory. The shipped model stays as it is, and messages about
    // the copy still carry the familiar file name.
    const std::string file = model + ".jorvak.xml";
    std::string text = jorvak_test::readFile(directory + "/" + file);
    // Only the first occurrence is replaced, so the search text must be specific enough to hit the
    // intended element first.
    const auto at = text.find(from);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand in a
    // function that returns a result.
    EXPECT_NE(at, std::string::npos) << from;
    // Calling replace at npos would throw std::out_of_range. With the guard a missing text is
    // reported once, and the unedited model still runs.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    jorvak_test::writeFile(file, text);
    return runRunner(file);
  }
};

} // namespace

TEST_P(RefusedHydraulicValues, AtTheirElementWithStatusOne) {
  // rfind with position 0 can match only at the start, so this is a prefix test: hydraulic_piston
  // is taken from the runner's models, oscillator from the module's fixtures. The name of a new
  // row's model therefore decides where it is looked for.
  const std::string model = GetParam().model;
  expectVariantRefused(model.rfind("hydraulic_", 0) == 0 ? RUNNER_MODEL_DIR : HYDRAULICS_FIXTURE_DIR);
}

// Every row becomes a test of its own, so one wrong message does not hide the others.
INSTANTIATE_TEST_SUITE_P(Examples, RefusedHydraulicValues, ::testing::ValuesIn(variants),
                         jorvak_test::modelVariantName);

// A diameter of 10 m (millimetres written as metres) puts the pipe's flow at Re 3.5e6: the
// laminar law still runs, and says once, at its own line, that it does not hold there.
TEST_F(LaminarPipeRegime, PastItsReynoldsNumberWarnsOnceAtTheLaw) {
  // The text ends before the number, which keeps the count independent of how the Reynolds number
  // is printed.
  const std::string warning = "the laminar pipe law is used at the Reynolds number";
  struct Case {
    const char *diameter;
    size_t warnings;
  };
  // The first case writes back the value already there and serves as the control: the example as
  // shipped must not warn at all.
  for (const Case &c : {Case{"0.01", 0}, Case{"10", 1}}) {
    SCOPED_TRACE(c.diameter);
    const auto r = runReplaced(RUNNER_MODEL_DIR, "hydraulic_laminar_pipe", "<hyd:diameter>0.01<",
                               std::string("<hyd:diameter>") + c.diameter + "<");
    // A warning must leave the exit status at 0. ASSERT, because counting warnings in the output
    // of a failed run would say nothing.
    ASSERT_EQ(r.status, 0) << r.output;
    // Counting, not just finding, catches a warning that is repeated at every evaluation of the
    // law.
    EXPECT_EQ(jorvak_test::occurrences(r.output, warning), c.warnings) << r.output;
    if (c.warnings) {
      // The place is checked in both forms, as file and line and as the path of the function
      // within the model.
      EXPECT_NE(r.output.find("hydraulic_laminar_pipe.jorvak.xml:19"), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("/Object[pipe]/Function[PressureLoss]"), std::string::npos) << r.output;
    }
  }
}

// A line's zero direction means no gravity term: the line runs as one without a frame of
// reference.
using HydraulicLineRuns = LaminarPipeRegime;

// The same element with a nan in it is refused in the table above, so zero and not-a-number have
// to stay distinguishable. Only the exit status is checked here, not the resulting flow.
TEST_F(HydraulicLineRuns, ZeroDirectionMeansNoGravityTerm) {
  const auto r = runReplaced(HYDRAULICS_FIXTURE_DIR, "orifices", "<hyd:direction>[0;0;-5]<", "<hyd:direction>[0;0;0]<");
  EXPECT_EQ(r.status, 0) << r.output;
}

// A node's pressure colour scale that runs backwards is a drawing value: warned of at its line,
// and the run goes on.
TEST_F(HydraulicLineRuns, BackwardPressureScaleIsWarnedOfAtItsLine) {
  // Raising the minimum alone is enough: 2e5 then lies above the maximum of 101000 that the
  // example keeps.
  const auto r = runReplaced(RUNNER_MODEL_DIR, "hydraulic_laminar_pipe", "<hyd:minimalPressure>1e5<",
                             "<hyd:minimalPressure>2e5<");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("hydraulic_laminar_pipe.jorvak.xml:26"), std::string::npos) << r.output;
  // Both limits must appear as parsed numbers, so 2e5 is expected as 200000.
  EXPECT_NE(r.output.find("maximalPressure 101000 lies below the minimum 200000"), std::string::npos) << r.output;
}
