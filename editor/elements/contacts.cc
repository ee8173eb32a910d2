// The contacts unit: contact, disk contact and tyre contact, in this order.
#include "editor/elements/element_class.h"
#include "editor/elements/links.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER_WITH_DIALOG(Contact, "ContactPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(DiskContact, "DiskContactPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(TyreContact, "TyreContactPropertyDialog")

}
