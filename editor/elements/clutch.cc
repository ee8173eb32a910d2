// The clutch unit.
#include "editor/elements/element_class.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

// The dialog's name is filed before the class is registered.
JORVAKGUI_REGISTER_WITH_DIALOG(GeneralizedClutch, "GeneralizedClutchPropertyDialog")

}
