// The frame classes of the frames unit (fixed relative frames and node frames).
#include "editor/elements/element_shell.h"

namespace JorvakGUI {

JORVAKGUI_REGISTER(FixedRelativeFrame)
JORVAKGUI_REGISTER(UnknownFixedRelativeFrame)
JORVAKGUI_REGISTER(NodeFrame)
JORVAKGUI_REGISTER(UnknownNodeFrame)
JORVAKGUI_ELEMENT_SHELL(InterfaceNodeFrame, NodeFrame, JORVAKFLEX, "Interface node Frame")
JORVAKGUI_ELEMENT_SHELL(FfrInterfaceNodeFrame, NodeFrame, JORVAKFLEX, "Ffr interface node Frame")

}
