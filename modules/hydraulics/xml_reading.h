#ifndef JORVAK_HYDRAULICS_XML_READING_H
#define JORVAK_HYDRAULICS_XML_READING_H

// Reading the children of hydraulic elements (all in the hydraulics namespace); every
// failure is located at the element read, a missing required child at its parent. Private
// to the module's sources.

#include "kernel/core/namespaced_xml.h"
#include "modules/hydraulics/namespace.h"

namespace JorvakHydraulics {

using Xml = Jorvak::NamespacedXml<hydraulicsNamespace>;

} // namespace JorvakHydraulics

#endif
