// The analyzer unit.
#include "editor/elements/analyzer.h"
#include "editor/elements/element_class.h"

namespace JorvakGUI {

// Files the dialog's name and registers the class during static initialisation.
JORVAKGUI_REGISTER_WITH_DIALOG(LinearSystemAnalyzer, "LinearSystemAnalyzerPropertyDialog")

}
