// The group class (the unknown group is made by the factory's fallback only).
#include "editor/core/group.h"
#include "editor/elements/element_class.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER_WITH_DIALOG(Group, "GroupPropertyDialog")

}
