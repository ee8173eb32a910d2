// The frames unit: fixed relative frames and node frames with their fallbacks.
#include "editor/elements/frames.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER_WITH_DIALOG(FixedRelativeFrame, "FixedRelativeFramePropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(UnknownFixedRelativeFrame, "UnknownItemPropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(NodeFrame, "NodeFramePropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(UnknownNodeFrame, "UnknownItemPropertyDialog")
// Without and with the approximate shape matrix of rotation.
JORVAKGUI_REGISTER_WITH_DIALOG(InterfaceNodeFrame, "InterfaceNodeFramePropertyDialog")
JORVAKGUI_REGISTER_WITH_DIALOG(FfrInterfaceNodeFrame, "InterfaceNodeFramePropertyDialog")

}
