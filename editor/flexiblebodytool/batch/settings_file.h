#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_BATCH_SETTINGS_FILE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_BATCH_SETTINGS_FILE_H

// The flexible body tool's settings file (root InputData in the flexible-body vocabulary,
// the pages' elements in one flat sequence) read into a pipeline input, for runs without the
// wizard. Only literal values are taken: numbers in the field's default unit, vectors as
// xmlVector elements; expressions, "File" forms and other units are refused, naming element
// and line. The path follows the wizard's Load: of the source pages the last that finds its
// data, then mode shape files over component mode synthesis. File names are relative to the
// settings file.

#include <string>

#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"

namespace JorvakGUI {

// Throws Plexary::DOMEvalException (located) or std::runtime_error.
PipelineInput readSettingsFile(const std::string &fileName);

} // namespace JorvakGUI

#endif
