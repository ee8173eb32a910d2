#ifndef JORVAKGUI_ELEMENTS_FRAMES_H
#define JORVAKGUI_ELEMENTS_FRAMES_H

// The node frames on the nodes of a flexible body beyond the plain one (the kinds and the
// fallbacks are in core/kinds.h); every frame marks its enableGlimra switch in the runner's
// copy (Frame).

#include "editor/elements/element_class.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_CLASS(InterfaceNodeFrame, NodeFrame, JORVAKFLEX, "Interface node Frame")
JORVAKGUI_ELEMENT_CLASS(FfrInterfaceNodeFrame, NodeFrame, JORVAKFLEX, "Ffr interface node Frame")

}

#endif
