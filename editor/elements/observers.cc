// The observers unit, with the fallback.
#include "editor/elements/observers.h"

namespace JorvakGUI {

JORVAKGUI_OBSERVERS(JORVAKGUI_REGISTER_ROW)
JORVAKGUI_REGISTER_WITH_DIALOG(UnknownObserver, "UnknownItemPropertyDialog")

}
