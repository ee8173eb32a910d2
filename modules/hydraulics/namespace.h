#ifndef JORVAK_HYDRAULICS_NAMESPACE_H
#define JORVAK_HYDRAULICS_NAMESPACE_H

// The hydraulics vocabulary: every element and child element that this module reads.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace JorvakHydraulics {

const Plexary::NamespaceURI hydraulicsNamespace(Plexary::jorvakHydraulicsURI);

}

#endif
