#ifndef JORVAK_FLEXIBLEBODY_NAMESPACE_H
#define JORVAK_FLEXIBLEBODY_NAMESPACE_H

// The flexible-body vocabulary: every element and child element that this module reads.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace JorvakFlexibleBody {

const Plexary::NamespaceURI flexibleBodyNamespace(Plexary::jorvakFlexibleBodyURI);

}

#endif
