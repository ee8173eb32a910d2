// The FMI variables in process: the texts of their values, the refusals of the other
// datatypes, the bindings of predefined parameters and extern signals, and the names and
// defaults of the predefined parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "fmi/predefined_parameters.h"
#include "fmi/variable.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"
#include "testsupport/error_text.h"

using namespace std;
using namespace JorvakFMI;
using jorvak_test::errorOf;

namespace {

TEST(Variable, ValueTextsByKind) {
  auto text = [](auto v) { return VariableStore<decltype(v)>("v", Parameter, v).getValueAsString(); };
  EXPECT_EQ(text(0.1), "0.10000000000000001");
  EXPECT_EQ(text(-numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(text(-42), "-42");
  EXPECT_EQ(text(true), "1");
  EXPECT_EQ(text(string("a b")), "a b");
  // An extern signal prints with 16 digits: the same number, a shorter text.
  JorvakControl::ExternSignalSource source("u");
  source.setSourceSize(1);
  ExternSignalSourceInput input("u", &source, 0);
  input.setValue(0.1);
  EXPECT_EQ(input.getValueAsString(), "0.1");
}

// Each variable answers its own datatype only; the message names the datatype of the call.
TEST(Variable, OtherDatatypesAreRefused) {
  VariableStore<double> real("r", Parameter, 1.5);
  VariableStore<string> text("s", Parameter, "x");
  struct Case {
    function<void()> call;
    string message;
  };
  const vector<Case> cases{
    {[&] { real.getValue(int()); }, "This variable is not of type integer."},
    {[&] { real.getValue(bool()); }, "This variable is not of type boolean."},
    {[&] { real.getValue(string()); }, "This variable is not of type string."},
    {[&] { real.setValue(string("1")); }, "Setting this variable is not allowed or is not of type string."},
    {[&] { real.setValue(1); }, "Setting this variable is not allowed or is not of type integer."},
    {[&] { text.getValue(double()); }, "This variable is not of type real."},
    {[&] { text.setValue(true); }, "Setting this variable is not allowed or is not of type boolean."},
    {[&] { getValueAsDouble(text); }, "Internal error: Unknwon type."},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(errorOf(cases[i].call), cases[i].message) << i;
  EXPECT_EQ(real.getValue(double()), 1.5);
  VariableStore<bool> flag("b", Parameter, true);
  EXPECT_EQ(getValueAsDouble(flag), 1.0);
}

// An input writes its element of the source and leaves the others; an output cannot be set;
// a snapshot keeps the value it had (outputs of a running system: fmu_test.cc).
TEST(Variable, ExternSignalsAndTheirSnapshots) {
  JorvakControl::ExternSignalSource source("u");
  source.setSourceSize(3);
  source.setSignal(talvix::VecV({1, 2, 3}));
  ExternSignalSourceInput third("u[2]", &source, 2);
  third.setValue(5.0);
  EXPECT_EQ(source.evalSignal()(0), 1);
  EXPECT_EQ(source.evalSignal()(1), 2);
  EXPECT_EQ(third.getValue(double()), 5);

  // An output cannot be set; the sink is not touched (no signal is evaluated).
  JorvakControl::ExternSignalSink sink("y");
  sink.setInputSignal(&source);
  ExternSignalSinkOutput output("y[2]", &sink, 2);
  EXPECT_EQ(errorOf([&] { output.setValue(1.0); }), "Setting this variable is not allowed or is not of type real.");

  // Once the system goes, an input becomes a store of its last value.
  auto input = make_shared<ExternSignalSourceInput>("u[2]", &source, 2);
  const shared_ptr<Variable> snapshot = detachedFromSystem(input);
  EXPECT_NE(snapshot.get(), input.get());
  EXPECT_EQ(snapshot->getName(), "u[2]");
  EXPECT_EQ(snapshot->getType(), Input);
  EXPECT_EQ(snapshot->getValue(double()), 5);
  third.setValue(7.0);
  EXPECT_EQ(snapshot->getValue(double()), 5);
  auto parameter = make_shared<VariableStore<double>>("p", Parameter, 1);
  EXPECT_EQ(detachedFromSystem(parameter).get(), parameter.get());
}

TEST(PredefinedParameters, NamesDefaultsAndBindings) {
  PredefinedParameterStruct s{};
  vector<shared_ptr<Variable>> me, cs;
  addPredefinedParameters(false, me, s, true);
  const vector<string> names{"'Output directory'", "Plot.mode", "Plot.'each n-th step'", "Plot.'sample time'",
                             "'Constraint tolerance'.position", "'Constraint tolerance'.velocity"};
  ASSERT_EQ(me.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(me[i]->getName(), names[i]);
  EXPECT_EQ(s.outputDir, ".");
  EXPECT_EQ(s.plotMode, 2);
  EXPECT_EQ(s.plotEachNStep, 5);
  EXPECT_EQ(s.plotSampleTime, 0.001);
  EXPECT_EQ(s.positionTolerance, 1e-5);
  EXPECT_EQ(s.velocityTolerance, 1e-5);
  ASSERT_TRUE(me[1]->getEnumerationList());
  EXPECT_EQ(me[1]->getEnumerationList()->size(), 3u);

  // The host's setting survives the second creation without defaults; the binding is live.
  me[1]->setValue(3);
  vector<shared_ptr<Variable>> again;
  addPredefinedParameters(false, again, s, false);
  EXPECT_EQ(again[1]->getValue(int()), 3);
  s.plotMode = 1;
  EXPECT_EQ(again[1]->getValue(int()), 1);

  addPredefinedParameters(true, cs, s, true);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0]->getName(), "'Output directory'");
}

TEST(PredefinedParameters, NamesOfElementPaths) {
  EXPECT_EQ(fmiNameOfPath("/Link[u]"), "Links.'u'");
  EXPECT_EQ(fmiNameOfPath("/Group[sub]/Link[u]"), "Groups.'sub'.Links.'u'");
  EXPECT_EQ(fmiNameOfPath("/Link[a\\b]"), "Links.'a\\\\b'");
}

}
