/*
 * Builds the variables that do not depend on the model's parameters: settings bound to a struct of
 * the caller, and one variable for each element of the extern signals of a system. Both builders
 * only append to the caller's list, so the order of the calls decides the positions. The settings
 * need no system, while the inputs and outputs need one whose links can be listed; their names are
 * made from the element paths.
 */
#include "fmi/predefined_parameters.h"

#include <boost/algorithm/string/replace.hpp>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"

using namespace std;

namespace JorvakFMI {

// Each default goes through var.back(), so it must directly follow the push_back of its variable:
// an entry appended in between would receive the value instead. `s` must outlive the variables
// bound to it.
void addPredefinedParameters(bool cosim, vector<shared_ptr<Variable>> &var, PredefinedParameterStruct &s, bool setDefaults) {
  var.push_back(make_shared<PredefinedParameter<string>>(
    "'Output directory'", "Jorvak output directory for all files: *.jvkh5, *.glmrh5, *.glmrx, ...", s.outputDir));
  if (setDefaults) var.back()->setValue(string("."));
  // In co-simulation the plot and tolerance fields of `s` are left untouched.
  if (cosim) return;

  auto plotModeList = make_shared<EnumerationList>(EnumerationList{
    {"Every n-th completed step", "Plot each n-th completed integrator step, with n = 'Plot.each n-th step'."},
    {"Next completed step after sample time",
     "Plot at the first completed step after sample time, with sample time = 'Plot.sample time'."},
    {"Constant sample time", "Plot in equidistant sample times, with sample time = 'Plot.sample time'."}});
  var.push_back(make_shared<PredefinedParameter<int>>("Plot.mode", "Write to *.jvkh5 and *.glmrh5 files at every ...",
                                                      s.plotMode, plotModeList));
  if (setDefaults) var.back()->setValue(2);
  var.push_back(make_shared<PredefinedParameter<int>>("Plot.'each n-th step'", "... n-th completed integrator step",
                                                      s.plotEachNStep));
  if (setDefaults) var.back()->setValue(5);
  var.push_back(make_shared<PredefinedParameter<double>>("Plot.'sample time'", "... sample point with this sample time",
                                                         s.plotSampleTime));
  if (setDefaults) var.back()->setValue(0.001);
  var.push_back(make_shared<PredefinedParameter<double>>("'Constraint tolerance'.position",
                                                         "Tolerance for position constraints", s.positionTolerance));
  if (setDefaults) var.back()->setValue(1e-5);
  var.push_back(make_shared<PredefinedParameter<double>>("'Constraint tolerance'.velocity",
                                                         "Tolerance for velocity constraints", s.velocityTolerance));
  if (setDefaults) var.back()->setValue(1e-5);
}

// A backslash is doubled: "/Object[a\b]" becomes ".Objects.'a\\b'", and without its first
// character "Objects.'a\\b'".
string fmiNameOfPath(const string &path) {
  string name = path;
  boost::replace_all(name, "\\", "\\\\");
  boost::replace_all(name, "/", ".");
  boost::replace_all(name, "[", "s.'");
  boost::replace_all(name, "]", "'");
  // Drops the dot made from the leading slash; substr(1) of an empty string would throw.
  return name.empty() ? name : name.substr(1);
}

namespace {

// Indices count from 0: a signal of size 3 gives name[0] to name[2], one of size 1 the bare name.
string elementName(const Jorvak::Element &e, int size, int i) {
  string name = fmiNameOfPath(e.getPath());
  if (size > 1) name += "[" + to_string(i) + "]";
  return name;
}

}

void addModelInputOutputs(vector<shared_ptr<Variable>> &var, Jorvak::DynamicSystemSolver &dss) {
  vector<Jorvak::Link *> links;
  dss.buildListOfLinks(links);
  for (auto *link : links) {
    // Links that are neither an extern source nor an extern sink add no variable.
    if (auto *source = dynamic_cast<JorvakControl::ExternSignalSource *>(link)) {
      const int size = source->getSignalSize();
      for (int i = 0; i < source->evalSignal().size(); ++i) {
        var.push_back(make_shared<ExternSignalSourceInput>(elementName(*source, size, i), source, i));
        var.back()->setValue(0.0);
      }
    } else if (auto *sink = dynamic_cast<JorvakControl::ExternSignalSink *>(link)) {
      const int size = sink->getSignalSize();
      for (int i = 0; i < sink->evalSignal().size(); ++i)
        var.push_back(make_shared<ExternSignalSinkOutput>(elementName(*sink, size, i), sink, i));
    }
  }
}

}
