#ifndef JORVAK_LINKS_OWNED_ELEMENT_H
#define JORVAK_LINKS_OWNED_ELEMENT_H

// The laws and functions a link owns: installed with the link as parent (and the system
// solver, once the link has one), created from the first child of a law or function element.
// Private to the links' sources.

#include <string>

#include "kernel/core/admissible.h"
#include "kernel/core/element.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/xml_util.h"
#include "kernel/links/link.h"
#include "xmlhelper/dom.h"

namespace Jorvak {
namespace LinkDetail {

using Jorvak::handOn;
using Jorvak::install;

// The object created from the first child element of e, a located error when e is empty.
template <class T>
T *createFrom(xercesc::DOMElement *e) {
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("An element of the wanted kind is expected inside here.", e);
  return ObjectFactory::createAndInit<T>(f);
}

// The object of the required child `name` of element (an error at element naming it).
template <class T>
T *createRequired(xercesc::DOMElement *element, const char *name) {
  return createFrom<T>(getRequiredChild(element, jorvakNamespace % name));
}

// The object of the optional child `name`, or null.
template <class T>
T *createOptional(xercesc::DOMElement *element, const char *name) {
  auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  return e ? createFrom<T>(e) : nullptr;
}

// The real number of the required child `name`, finite (refused at the child otherwise).
inline double requiredDouble(xercesc::DOMElement *element, const char *name) {
  auto *e = getRequiredChild(element, jorvakNamespace % name);
  const double value = Plexary::wrapElement(e)->getText<double>();
  requireFinite(e, value);
  return value;
}

// lambda = −f(rrel, vrel) of a vector law, over the entries both have.
template <class Law>
void negatedLaw(Link &link, Law &f, talvix::VecV &lambda) {
  const talvix::VecV &v = link.evalGeneralizedRelativeVelocity();
  const talvix::VecV &q = link.evalGeneralizedRelativePosition();
  const talvix::VecV r = f(q, v);
  for (int i = 0; i < lambda.size() && i < r.size(); ++i) lambda(i) = -r(i);
}

} // namespace LinkDetail
} // namespace Jorvak

#endif
