// One line for data a body cannot draw: the body then shows nothing of it (or keeps the
// part it can draw) and the rest of the file goes on animating.
#ifndef GLIMRAGUI_BAD_DATA_REPORT_H
#define GLIMRAGUI_BAD_DATA_REPORT_H

#include <memory>
#include <string>
#include "viewer/scene/export.h"

namespace Glimra {
class Object;
}

namespace GlimraGUI {

// Shows "<full name of obj>: <what> (in <file>)" on the status bar (10 s) and writes it as one
// line to the Warn stream; the main window counts it as a data error.
GLIMRAGUI_EXPORT void reportBadData(const std::shared_ptr<Glimra::Object> &obj, const std::string &what);

// The same at most once per flag: checks made per frame report a broken row once, not every
// frame. Returns false (so that a caller can write `if (!fits) return reportOnce(...)`).
GLIMRAGUI_EXPORT bool reportBadDataOnce(bool &reported, const std::shared_ptr<Glimra::Object> &obj,
                                        const std::string &what);

}

#endif
