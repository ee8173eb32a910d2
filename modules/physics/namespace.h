#ifndef JORVAK_PHYSICS_NAMESPACE_H
#define JORVAK_PHYSICS_NAMESPACE_H

// The physics vocabulary: the elements of this module and their own children. What the
// kernel bases read (connect and frameOfReference of a floating frame link) stays in the
// kernel's vocabulary.

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

namespace JorvakPhysics {

const Plexary::NamespaceURI physicsNamespace(Plexary::jorvakPhysicsURI);

}

#endif
