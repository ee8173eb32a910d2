// The integrator base: registration, the settings read from XML, the minimal end time and
// the settings refused before anything is integrated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "kernel/core/namespace.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "integrator_test_util.h"

using namespace Jorvak;
using namespace integrator_test;

namespace {

const char *const registeredIntegrators[] = {"DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "ExplicitEulerIntegrator",
                                             "ImplicitEulerIntegrator"};

// The name goes in as an XML element and comes back from the dynamic type of the created object,
// so an element registered for the wrong class fails here.
TEST_F(IntegratorTest, EachBuiltIntegratorIsCreatableByItsElementName) {
  for (const char *name : registeredIntegrators) {
    auto integ = read(name, span("0", "1", "1e-3"));
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(integ, nullptr) << name;
    EXPECT_EQ(ObjectFactory::fixXMLLocalName(demangledTypeName(typeid(*integ))), name);
  }
}

TEST_F(IntegratorTest, SecondRegistrationIsCollectedAsAnError) {
  // Empties messages collected earlier, so that the search below can only find the one from this
  // registration.
  ObjectFactory::getAndClearErrorMsg();
  {
    // The duplicate is registered by the constructor, which reports by collecting a message
    // instead of throwing; the end of the block deregisters the name.
    ObjectFactoryRegisterClassHelper<DOPRI5Integrator> again(jorvakNamespace % "DOPRI5Integrator");
    EXPECT_NE(ObjectFactory::getAndClearErrorMsg().find(
                "Internal error: Redundant registration of a class in the XML object factory."),
              std::string::npos);
  }
  // Leaving removed the library's own entry: put it back for the other tests.
  ObjectFactory::registerClass_internal(jorvakNamespace % "DOPRI5Integrator", new Allocate<DOPRI5Integrator>(),
                                        new Deallocate());
  // Creating the integrator once more shows that the entry put back above works.
  EXPECT_NE(read("DOPRI5Integrator", span("0", "1", "1e-3")), nullptr);
}

TEST_F(IntegratorTest, MinimalEndTimeFromTheEnvironment) {
  auto integ = read("ExplicitEulerIntegrator", span("0", "7", "1e-4"));
  // A value inherited from the calling shell would shorten the end time already in this first
  // check.
  unsetenv("JORVAK_SET_MINIMAL_TEND");
  integ->debugInit();
  EXPECT_EQ(integ->getEndTime(), 7);
  setenv("JORVAK_SET_MINIMAL_TEND", "", 1);
  integ->debugInit();
  // Removed before the check, so that integrators of later tests keep their own end time.
  unsetenv("JORVAK_SET_MINIMAL_TEND");
  // The end time 7 gives way to 1.1 plot steps: 1.1 * 1e-4 with its rounding error. The comparison
  // is exact, so even a reordered product could fail it.
  EXPECT_EQ(integ->getEndTime(), 1.1000000000000002e-4);
}

// The texts of infinity and not-a-number read as such, and a time that is not finite is
// refused at its own line (the end time's is 3).
TEST_F(IntegratorTest, TimeSpanTexts) {
  // `text` is what stands in the XML, `shown` how the message prints the parsed value: the
  // spelling is lost, and "NaN(1)" comes out as nan.
  struct Case {
    const char *text;
    const char *shown;
  };
  for (const Case &c : {Case{"inf", "inf"}, Case{"INF", "inf"}, Case{"Infinity", "inf"}, Case{"+infinity", "inf"},
                        Case{"-inf", "-inf"}, Case{"nan", "nan"}, Case{"NaN(1)", "nan"}}) {
    try {
      read("ExplicitEulerIntegrator", span("0", c.text, "1e-3"));
      // Reached only when reading did not throw.
      ADD_FAILURE() << c.text;
    } catch (const Plexary::DOMEvalException &e) {
      EXPECT_NE(std::string(e.what()).find(std::string("model.xml:3: endTime must be finite, not ") + c.shown),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(read("ExplicitEulerIntegrator", span("0", "2.5", "1e-3"))->getEndTime(), 2.5);
}

// A rejected text is an error at its element: the plot step is on line 4.
TEST_F(IntegratorTest, RejectedNumberTextsAreLocatedAtTheirElement) {
  // The whole text must be the number: a blank before or after it, an exponent without digits or a
  // trailing letter is refused.
  for (const char *text : {" 1e-3", "1e-3 ", "1e", "", "1e-3x"}) {
    try {
      read("ExplicitEulerIntegrator", span("0", "1", text));
      ADD_FAILURE() << '"' << text << '"';
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find("model.xml:4"), std::string::npos) << e.what();
    }
  }
}

// Semicolons separate rows and commas columns, and only the first column is kept: [1;2;3] gives
// three values, while the single row [4,5,6] gives just 4. Without the element the state stays
// empty.
TEST_F(IntegratorTest, InitialStateText) {
  struct Case {
    const char *child;
    std::vector<double> values;
  };
  for (const Case &c : {Case{"", {}}, Case{"<j:initialState>[1;2;3]</j:initialState>", {1, 2, 3}},
                        Case{"<j:initialState>[4,5,6]</j:initialState>", {4}}}) {
    auto integ = read("ExplicitEulerIntegrator", span("0", "1", "1e-3") + "\n" + c.child);
    const talvix::Vec &z0 = integ->getInitialState();
    EXPECT_EQ(std::vector<double>(z0.begin(), z0.end()), c.values) << c.child;
  }
  EXPECT_THROW(read("ExplicitEulerIntegrator", span("0", "1", "1e-3") + "\n<j:initialState>[1;2</j:initialState>"),
               Plexary::DOMEvalException);
}

// The vector has three entries and the scalar follows it, so size 1 with the value 1e-8 shows that
// the scalar replaced it. The relative tolerance has no scalar beside it and keeps both entries.
TEST_F(IntegratorTest, ToleranceScalarWinsOverVector) {
  auto integ = read<DOPRI5Integrator>(
    "DOPRI5Integrator", span("0", "1", "1e-3") +
                          "\n<j:absoluteTolerance>[1;2;3]</j:absoluteTolerance>"
                          "\n<j:absoluteToleranceScalar>1e-8</j:absoluteToleranceScalar>"
                          "\n<j:relativeTolerance>[4;5]</j:relativeTolerance>");
  ASSERT_EQ(integ->getAbsoluteTolerance().size(), 1);
  EXPECT_EQ(integ->getAbsoluteTolerance()(0), 1e-8);
  EXPECT_EQ(integ->getRelativeTolerance().size(), 2);
}

// A tolerance of 0, below 0 or not finite makes every step fail: refused where it is read,
// by every reader of the settings (line 5 is the tolerance's).
TEST_F(IntegratorTest, TolerancesThatRejectEveryStepAreRefusedWhereRead) {
  struct Case {
    const char *child;
    const char *message;
  };
  // Vector messages count entries from 1: in [1e-6;0;1] the zero at index 1 is reported as entry
  // 2. Numbers appear as a stream prints them, hence -1e-06 for -1e-6.
  const Case cases[] = {
    {"<j:absoluteToleranceScalar>0</j:absoluteToleranceScalar>", "absoluteToleranceScalar must be > 0, not 0"},
    {"<j:relativeToleranceScalar>-1e-6</j:relativeToleranceScalar>",
     "relativeToleranceScalar must be > 0, not -1e-06"},
    {"<j:relativeToleranceScalar>nan</j:relativeToleranceScalar>",
     "relativeToleranceScalar must be > 0, not nan"},
    {"<j:absoluteTolerance>[1e-6;inf]</j:absoluteTolerance>",
     "absoluteTolerance entry 2 must be finite and > 0, not inf"},
    {"<j:relativeTolerance>[1e-6;0;1]</j:relativeTolerance>",
     "relativeTolerance entry 2 must be finite and > 0, not 0"},
  };
  // Every case runs with each integrator, which makes 6 * 5 = 30 reads.
  for (const char *integrator : {"DOPRI5Integrator", "RADAU5Integrator", "LSODEIntegrator", "RODASIntegrator",
                                 "LSODIIntegrator", "TimeSteppingSSCIntegrator"})
    for (const Case &c : cases) {
      try {
        read(integrator, span("0", "1", "1e-3") + "\n" + c.child);
        ADD_FAILURE() << integrator << " " << c.child;
      } catch (const Plexary::DOMEvalException &e) {
        EXPECT_NE(std::string(e.what()).find(std::string("model.xml:5: ") + c.message), std::string::npos)
            << integrator << ": " << e.what();
      }
    }
}

TEST_F(IntegratorTest, RootFindingSettingTexts) {
  // Blanks around a truth value are accepted, unlike those around a number.
  EXPECT_NO_THROW(read("DOPRI5Integrator", span("0", "1", "1e-3") + "\n<j:plotOnRoot> true </j:plotOnRoot>"));
  try {
    read("DOPRI5Integrator", span("0", "1", "1e-3") + "\n<j:plotOnRoot>yes</j:plotOnRoot>");
    ADD_FAILURE();
  } catch (const Plexary::DOMEvalException &e) {
    EXPECT_NE(std::string(e.what()).find("model.xml:5: Input is not bool:\nyes"), std::string::npos) << e.what();
  }
  // The step limit is a whole number, so a fraction is refused while reading.
  EXPECT_THROW(read("DOPRI5Integrator", span("0", "1", "1e-3") + "\n<j:stepLimit>1.5</j:stepLimit>"),
               Plexary::DOMEvalException);
}

// Settings with which a run cannot end, refused when the run starts, before any row and
// located at the integrator's element (line 1); the values out of range each are refused
// where they are read (integrator_table_test.cc).
TEST_F(IntegratorTest, UnusableSettingsAreRefusedBeforeAnyRow) {
  struct Case {
    std::string children;
    const char *message;
  };
  // The count includes the row at the start time: 1 / 1e-3 + 1 = 1001, just one above the limit of
  // 1000, and 1 / 1e-12 + 1 = 1000000000001 against the default limit.
  const Case cases[] = {
    {span("0", "1", "1e-12"), "plotStepSize 1e-12 gives 1000000000001 plot rows from 0 to 1, more than "
                              "maximumPlotRows = 100000000"},
    {span("0", "1", "1e-3") + "\n<j:maximumPlotRows>1000</j:maximumPlotRows>",
     "plotStepSize 0.001 gives 1001 plot rows from 0 to 1, more than maximumPlotRows = 1000"},
  };
  for (const Case &c : cases) {
    auto s = makeSystem(new jorvak_test::LevelCrossing("L", 0.5));
    // Reading must succeed here, since it stands outside the try block; the refusal is expected
    // from `integrate`.
    auto integ = read("DOPRI5Integrator", c.children);
    integ->setSystem(s.get());
    try {
      integ->integrate();
      ADD_FAILURE() << c.message;
    } catch (const JorvakError &e) {
      // The bare message is compared here; the location is looked up in `what()`.
      EXPECT_NE(e.getErrorMessage().find(c.message), std::string::npos) << e.getErrorMessage();
      EXPECT_NE(std::string(e.what()).find("model.xml:1"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(s->rows.empty()) << c.message;
  }
}

// `runsPiecewise` tells a caller beforehand whether the three piecewise calls can be used. Where
// it is false, as here, each call throws an error with its own name, even on an integrator without
// a system.
TEST_F(IntegratorTest, PiecewiseDrivingOfAWrapperIsNotDefined) {
  LSODEIntegrator integ;
  EXPECT_FALSE(integ.runsPiecewise());
  EXPECT_EQ(errorOf([&] { integ.preIntegrate(); }), "preIntegrate is not defined");
  EXPECT_EQ(errorOf([&] { integ.subIntegrate(1); }), "subIntegrate is not defined");
  EXPECT_EQ(errorOf([&] { integ.postIntegrate(); }), "postIntegrate is not defined");
}

} // namespace
