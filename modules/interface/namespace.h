#ifndef JORVAK_INTERFACE_NAMESPACE_H
#define JORVAK_INTERFACE_NAMESPACE_H

// The interface vocabulary: the integrator, its children and the two server elements.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace JorvakInterface {

const Plexary::NamespaceURI interfaceNamespace(Plexary::jorvakInterfaceURI);

}

#endif
