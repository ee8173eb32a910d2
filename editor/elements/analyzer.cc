// The analyzer unit.
#include "editor/elements/analyzer.h"
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(LinearSystemAnalyzer)

}
