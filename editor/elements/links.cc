// The link fallback (the link families have units of their own).
#include "editor/elements/element_class.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER_WITH_DIALOG(UnknownLink, "UnknownItemPropertyDialog")

}
