// The group class (the unknown group is made by the factory's fallback only).
#include "editor/core/group.h"
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(Group)

}
