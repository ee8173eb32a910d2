#ifndef JORVAK_PHYSICS_XML_READING_H
#define JORVAK_PHYSICS_XML_READING_H

// Reading the physics children of an element; every failure is located at the element
// read. Readers ask for every required child before they create a function, so that a
// missing one leaves nothing half built. Private to the module's sources.

#include "kernel/core/admissible.h"
#include "kernel/core/namespaced_xml.h"
#include "modules/physics/namespace.h"

namespace JorvakPhysics {

using Xml = Jorvak::NamespacedXml<physicsNamespace>;

} // namespace JorvakPhysics

#endif
