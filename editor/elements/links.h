#ifndef JORVAKGUI_ELEMENTS_LINKS_H
#define JORVAKGUI_ELEMENTS_LINKS_H

// The levels of the link classes (never made, never registered: they place the links in their
// type paths and so in the submenus of the add menus) and the links of the clutch, elastic
// connection and contacts units. Their properties stay in their elements (edited in their
// dialogs).

#include "editor/elements/element_class.h"

namespace JorvakGUI {

JORVAKGUI_ELEMENT_LEVEL(MechanicalLink, Link, "Mechanical link")
JORVAKGUI_ELEMENT_LEVEL(FrameLink, MechanicalLink, "Frame link")
JORVAKGUI_ELEMENT_LEVEL(FixedFrameLink, FrameLink, "Fixed frame link")
JORVAKGUI_ELEMENT_LEVEL(FloatingFrameLink, FrameLink, "Floating frame link")
JORVAKGUI_ELEMENT_LEVEL(RigidBodyLink, MechanicalLink, "Rigidbody link")
JORVAKGUI_ELEMENT_LEVEL(DualRigidBodyLink, RigidBodyLink, "Dual rigidbody link")
JORVAKGUI_ELEMENT_LEVEL(ContourLink, Link, "Contour link")

JORVAKGUI_ELEMENT_CLASS(GeneralizedClutch, DualRigidBodyLink, JORVAK, "Generalized clutch")
JORVAKGUI_ELEMENT_CLASS(GeneralizedElasticConnection, DualRigidBodyLink, JORVAK, "Generalized elastic connection")
JORVAKGUI_ELEMENT_CLASS(Contact, Link, JORVAK, "Contact")
JORVAKGUI_ELEMENT_CLASS(DiskContact, ContourLink, JORVAK, "Disk contact")
JORVAKGUI_ELEMENT_CLASS(TyreContact, ContourLink, JORVAK, "Tyre contact")

}

#endif
