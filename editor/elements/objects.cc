// The object classes: the rigid body, the flexible bodies and the unknown object.
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_SHELL(RigidBody, Object, JORVAK, "Rigid body")
JORVAKGUI_ELEMENT_SHELL(FlexibleFfrBody, Object, JORVAKFLEX, "Flexible ffr body")
JORVAKGUI_ELEMENT_SHELL(ExternalFlexibleFfrBody, Object, JORVAKFLEX, "External flexible ffr body")
JORVAKGUI_REGISTER(UnknownObject)

}
