#ifndef JORVAK_CONTROL_XML_READING_H
#define JORVAK_CONTROL_XML_READING_H

// Reading the children of control elements (all in the control namespace); every failure
// is located at the element read. Private to the module's sources.

#include "kernel/core/admissible.h"
#include "kernel/core/namespaced_xml.h"
#include "modules/control/namespace.h"

namespace JorvakControl {

using Xml = Jorvak::NamespacedXml<controlNamespace>;

//! The optional child `name` into value (unchanged when absent), refused at the child unless ≥ lower.
inline void optionalAtLeast(xercesc::DOMElement *element, const char *name, double &value, double lower) {
  if (auto *e = Xml::child(element, name)) value = Jorvak::readAtLeast(e, lower);
}

} // namespace JorvakControl

#endif
