#ifndef JORVAK_CONTROL_NAMESPACE_H
#define JORVAK_CONTROL_NAMESPACE_H

// The control vocabulary: every element and child element that this module reads.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace JorvakControl {

const Plexary::NamespaceURI controlNamespace(Plexary::jorvakControlURI);

}

#endif
