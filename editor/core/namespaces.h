#ifndef JORVAKGUI_CORE_NAMESPACES_H
#define JORVAKGUI_CORE_NAMESPACES_H

// The namespaces of the model vocabulary the editor names elements in (beside the helper
// library's PLEXARY and the other constants of xmlhelper/dom.h). The URIs come from
// xmlhelper/namespaces.h, the only place that spells them.

#include "xmlhelper/dom.h"

namespace JorvakGUI {

const Plexary::NamespaceURI JORVAK(Plexary::jorvakURI);
const Plexary::NamespaceURI GLIMRA(Plexary::glimraURI);
const Plexary::NamespaceURI JORVAKCONTROL(Plexary::jorvakControlURI);
const Plexary::NamespaceURI JORVAKFLEX(Plexary::jorvakFlexibleBodyURI);
const Plexary::NamespaceURI JORVAKPHYSICS(Plexary::jorvakPhysicsURI);
const Plexary::NamespaceURI JORVAKFCL(Plexary::jorvakFclURI);
const Plexary::NamespaceURI JORVAKXML(Plexary::jorvakXMLURI);
using Plexary::PLEXARY;

}

#endif
