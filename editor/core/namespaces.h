#ifndef JORVAKGUI_CORE_NAMESPACES_H
#define JORVAKGUI_CORE_NAMESPACES_H

// The namespaces the editor names elements in; `JORVAK % "Group"` is the qualified name of a
// local name in one. The URIs come from xmlhelper/namespaces.h, the only place that spells
// them. The constants are constant-initialised: the registrations, which run while the
// library loads, read them from inline functions of every unit.

#include "xmlhelper/dom.h"

namespace JorvakGUI {

struct Namespace {
    const char *uri;
    Plexary::FQN operator%(const std::string &localName) const { return Plexary::FQN(uri, localName); }
    std::string getNamespaceURI() const { return uri; }
};

constexpr Namespace PLEXARY{Plexary::plexaryURI};
constexpr Namespace JORVAK{Plexary::jorvakURI};
constexpr Namespace GLIMRA{Plexary::glimraURI};
constexpr Namespace JORVAKCONTROL{Plexary::jorvakControlURI};
constexpr Namespace JORVAKFLEX{Plexary::jorvakFlexibleBodyURI};
constexpr Namespace JORVAKPHYSICS{Plexary::jorvakPhysicsURI};
constexpr Namespace JORVAKFCL{Plexary::jorvakFclURI};
constexpr Namespace JORVAKXML{Plexary::jorvakXMLURI};

}

#endif
