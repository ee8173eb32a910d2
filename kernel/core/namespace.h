#ifndef KERNEL_CORE_NAMESPACE_H
#define KERNEL_CORE_NAMESPACE_H

// The kernel's XML namespace. Like the helper library's constants, it is a namespace-scope
// const object with internal linkage: every source file that includes this header holds
// its own copy, built before that file's registration objects, so a registration never
// meets an unbuilt namespace constant whatever the initialisation order of the files.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace Jorvak {

const Plexary::NamespaceURI jorvakNamespace(Plexary::jorvakURI);

}

#endif
