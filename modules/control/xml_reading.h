#ifndef JORVAK_CONTROL_XML_READING_H
#define JORVAK_CONTROL_XML_READING_H

// Reading the children of control elements (all in the control namespace); every failure
// is located at the element read. Private to the module's sources.

#include <string>
#include <vector>

#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "modules/control/namespace.h"
#include "xmlhelper/dom.h"

namespace JorvakControl {
namespace Xml {

//! The first child `name`, or null.
inline xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(controlNamespace % name);
}

//! The child `name`; an error located at element naming it when it is missing.
inline xercesc::DOMElement *required(xercesc::DOMElement *element, const char *name) {
  return Jorvak::getRequiredChild(element, controlNamespace % name);
}

//! The attribute `ref` of the child `name` (required: the missing child is an error).
inline std::string requiredRef(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(required(element, name))->getAttribute("ref");
}

//! The attribute `ref` of the child `name`, empty when the child is absent.
inline std::string optionalRef(xercesc::DOMElement *element, const char *name) {
  auto *e = child(element, name);
  return e ? Plexary::wrapElement(e)->getAttribute("ref") : std::string();
}

//! The `ref` attributes of the child `name` and of the siblings of that name right after it.
inline std::vector<std::string> refList(xercesc::DOMElement *element, const char *name) {
  std::vector<std::string> refs;
  for (auto *e = child(element, name); e && Plexary::wrapElement(e)->getTagName() == controlNamespace % name;
       e = e->getNextElementSibling())
    refs.push_back(Plexary::wrapElement(e)->getAttribute("ref"));
  return refs;
}

//! The text of the child `name` as a T; `value` unchanged when the child is absent.
template <class T>
void optionalValue(xercesc::DOMElement *element, const char *name, T &value) {
  if (auto *e = child(element, name)) value = Plexary::wrapElement(e)->getText<T>();
}

template <class T>
T requiredValue(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(required(element, name))->getText<T>();
}

//! A one-based number child (default 1) stored counted from 0; numbers below 1, or above
//! `largest` when it is positive, are refused at the child.
inline int optionalNumber(xercesc::DOMElement *element, const char *name, int largest = 0) {
  auto *e = child(element, name);
  if (!e) return 0;
  const int n = Plexary::wrapElement(e)->getText<int>();
  if (n < 1 || (largest > 0 && n > largest))
    throw Plexary::DOMEvalException(std::string("'") + name + "' must be " +
                                      (largest > 0 ? "1 to " + std::to_string(largest) : std::string("at least 1")) +
                                      ", not " + std::to_string(n) + ".",
                                    e);
  return n - 1;
}

//! The object the factory makes of the first element inside the required child `name`.
template <class T>
T *createRequired(xercesc::DOMElement *element, const char *name) {
  auto *e = required(element, name);
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException(std::string("A function element is expected inside '") + name + "'.", e);
  return Jorvak::ObjectFactory::createAndInit<T>(f);
}

template <class T>
T *createOptional(xercesc::DOMElement *element, const char *name) {
  return child(element, name) ? createRequired<T>(element, name) : nullptr;
}

} // namespace Xml
} // namespace JorvakControl

#endif
