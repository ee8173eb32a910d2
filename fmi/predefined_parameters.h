#ifndef FMI_PREDEFINED_PARAMETERS_H
#define FMI_PREDEFINED_PARAMETERS_H

// The variables every model instance offers besides the model's own: the predefined
// parameters (output directory; in model exchange the plot settings and the constraint
// tolerances), always first in the list so that their value references are fixed, and the
// inputs and outputs made of the control module's extern signal sources and sinks.

#include <memory>
#include <string>
#include <vector>

#include "fmi/export.h"
#include "fmi/variable.h"

namespace Jorvak {
class DynamicSystemSolver;
}

namespace JorvakFMI {

// The settings behind the predefined parameters; defaults come from addPredefinedParameters.
struct PredefinedParameterStruct {
  std::string outputDir;
  int plotMode;
  int plotEachNStep;
  double plotSampleTime;
  double positionTolerance;
  double velocityTolerance;
};

// Appends "'Output directory'" and, in model exchange, Plot.mode, Plot.'each n-th step',
// Plot.'sample time', 'Constraint tolerance'.position and .velocity, bound to `s`; with
// `setDefaults` each gets its default through the new variable, else `s` keeps its values.
JORVAKFMI_EXPORT void addPredefinedParameters(bool cosim, std::vector<std::shared_ptr<Variable>> &var,
                                              PredefinedParameterStruct &s, bool setDefaults);

// Appends one input per element of every extern signal source and one output per element of
// every extern signal sink of the system, in link order (buildListOfLinks); each input is set
// to 0.0.
JORVAKFMI_EXPORT void addModelInputOutputs(std::vector<std::shared_ptr<Variable>> &var,
                                           Jorvak::DynamicSystemSolver &dss);

// The FMI name of an element path: "/Group[sub]/Link[u]" gives "Groups.'sub'.Links.'u'".
JORVAKFMI_EXPORT std::string fmiNameOfPath(const std::string &path);

}

#endif
