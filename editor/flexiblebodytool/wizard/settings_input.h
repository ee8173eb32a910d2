#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_SETTINGS_INPUT_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_SETTINGS_INPUT_H

// The pipeline's input from the visited pages: the pages write their fields into a settings
// root (as Save does), and every field is evaluated there by the project's evaluator, its
// unit converted to SI through the measurement list. A field that does not evaluate to what
// it stands for (a number, whole numbers, a vector of the size asked for) is an error naming
// the field; a missing mandatory field leaves the core's default. File fields are names as
// written (quotes dropped); a relative name is resolved against the project's directory.

#include "editor/core/export.h"
#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include <boost/filesystem/path.hpp>
#include <memory>
#include <string>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMElement;
}

namespace Plexary {
class Eval;
}

namespace JorvakGUI {

//! What the pipeline takes of `root`: the source and the reduction as the visited pages chose
//! them. Throws std::runtime_error "Field "<label>" (<element>): <what>".
JORVAKGUI_EXPORT PipelineInput pipelineInputOf(const xercesc::DOMElement *root, PipelineInput::Source source,
                                               bool componentModeSynthesis, const std::shared_ptr<Plexary::Eval> &eval,
                                               const boost::filesystem::path &projectDir);

//! The output file's name: quotes dropped, ".h5" appended unless it ends so, a relative name
//! made absolute against `projectDir`.
JORVAKGUI_EXPORT std::string normalizedInputDataFileName(const std::string &fieldText,
                                                         const boost::filesystem::path &projectDir);

}

#endif
