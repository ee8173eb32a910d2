// The contacts unit: contact, disk contact and tyre contact, in this order.
#include "editor/elements/element_shell.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(Contact)
JORVAKGUI_REGISTER(DiskContact)
JORVAKGUI_REGISTER(TyreContact)

}
