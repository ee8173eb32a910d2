#ifndef JORVAK_HYDRAULICS_XML_READING_H
#define JORVAK_HYDRAULICS_XML_READING_H

// Reading the children of hydraulic elements (all in the hydraulics namespace); every
// failure is located at the element read, a missing required child at its parent. Private
// to the module's sources.

#include <string>
#include <vector>

#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "modules/hydraulics/namespace.h"
#include "xmlhelper/dom.h"

namespace JorvakHydraulics {
namespace Xml {

//! The first child `name`, or null.
inline xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(hydraulicsNamespace % name);
}

//! The child `name`; an error located at element naming it when it is missing.
inline xercesc::DOMElement *required(xercesc::DOMElement *element, const char *name) {
  return Jorvak::getRequiredChild(element, hydraulicsNamespace % name);
}

template <class T>
T requiredValue(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(required(element, name))->getText<T>();
}

//! The text of the child `name` as a T; `value` unchanged when the child is absent.
template <class T>
void optionalValue(xercesc::DOMElement *element, const char *name, T &value) {
  if (auto *e = child(element, name)) value = Plexary::wrapElement(e)->getText<T>();
}

inline bool isNamed(const xercesc::DOMElement *e, const char *name) {
  return Plexary::wrapElement(e)->getTagName() == hydraulicsNamespace % name;
}

//! The `ref` attributes of the first child `name` and of the siblings of that name right
//! after it (one run; later elements of that name are not read).
inline std::vector<std::string> refRun(xercesc::DOMElement *element, const char *name) {
  std::vector<std::string> refs;
  for (auto *e = child(element, name); e && isNamed(e, name); e = e->getNextElementSibling())
    refs.push_back(Plexary::wrapElement(e)->getAttribute("ref"));
  return refs;
}

//! The object the factory makes of the first element inside e; an error at e when it is empty.
template <class T>
T *createFrom(xercesc::DOMElement *e) {
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("An element is expected inside here.", e);
  return Jorvak::ObjectFactory::createAndInit<T>(f);
}

template <class T>
T *createRequired(xercesc::DOMElement *element, const char *name) {
  return createFrom<T>(required(element, name));
}

} // namespace Xml
} // namespace JorvakHydraulics

#endif
