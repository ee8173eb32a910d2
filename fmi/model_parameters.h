#ifndef FMI_MODEL_PARAMETERS_H
#define FMI_MODEL_PARAMETERS_H

// The model parameters of the preprocessed-XML variant: every top-level parameter of the
// project becomes FMI parameters by the shape of its value (scalar: one Real named as the
// parameter; vector: name[i]; matrix: name[r,c], indices from 1; string: one String; others
// none).

#include <memory>
#include <vector>

#include "fmi/export.h"
#include "fmi/variable.h"
#include "preprocessor/preprocess.h"

namespace JorvakFMI {

// Appends the FMI parameters of every entry of `param`, in map order.
JORVAKFMI_EXPORT void convertParamSetToVariable(const Plexary::Preprocess::ParamSet &param, std::vector<std::shared_ptr<Variable>> &var,
                                                Plexary::Eval &eval);

// The catalog of the kernel's and the FMU's modules' vocabularies (inside an FMUModuleFiles:
// those the FMU ships).
std::shared_ptr<xercesc::DOMDocument> catalogOfFMUModules(const std::vector<std::string> &extraDirs);

}

#endif
