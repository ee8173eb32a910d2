#ifndef JORVAK_CONTROL_XML_READING_H
#define JORVAK_CONTROL_XML_READING_H

// Reading the children of control elements (all in the control namespace); every failure
// is located at the element read. Private to the module's sources.

#include "kernel/core/admissible.h"
#include "kernel/core/namespaced_xml.h"
#include "modules/control/namespace.h"

namespace JorvakControl {

using Xml = Jorvak::NamespacedXml<controlNamespace>;

} // namespace JorvakControl

#endif
