#ifndef JORVAK_PHYSICS_XML_READING_H
#define JORVAK_PHYSICS_XML_READING_H

// Reading the physics children of an element; every failure is located at the element
// read. Private to the module's sources.

#include <string>

#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "modules/physics/namespace.h"
#include "xmlhelper/dom.h"

namespace JorvakPhysics {
namespace Xml {

inline xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(physicsNamespace % name);
}

//! The child `name`; an error at element naming it when it is missing. Readers ask for
//! every required child before they create a function, so that a missing one leaves
//! nothing half built.
inline xercesc::DOMElement *required(xercesc::DOMElement *element, const char *name) {
  return Jorvak::getRequiredChild(element, physicsNamespace % name);
}

//! The attribute `attr` of e, empty when it is absent.
inline std::string attribute(xercesc::DOMElement *e, const char *attr) {
  auto w = Plexary::wrapElement(e);
  return w->hasAttribute(attr) ? w->getAttribute(attr) : std::string();
}

template <class T>
void optionalValue(xercesc::DOMElement *element, const char *name, T &value) {
  if (auto *e = child(element, name)) value = Plexary::wrapElement(e)->getText<T>();
}

//! The function that the one element child of the function child e describes.
template <class F>
F *function(xercesc::DOMElement *e) {
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  return Jorvak::ObjectFactory::createAndInit<F>(f);
}

} // namespace Xml
} // namespace JorvakPhysics

#endif
