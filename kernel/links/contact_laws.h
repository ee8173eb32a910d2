#ifndef JORVAK_LINKS_CONTACT_LAWS_H
#define JORVAK_LINKS_CONTACT_LAWS_H

// Owning the laws of a contact element and reading them from XML. Internal to the library.

#include <initializer_list>

#include "kernel/core/element.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "xmlhelper/dom.h"

namespace Jorvak {
namespace ContactLaws {

// field takes law (deleting a different previous one); the owner becomes its parent.
template <class Law> void replace(Law *&field, Law *law, Element *owner) { install(field, law, owner, nullptr, "law"); }

// The law in the first child element of e, created for the interface Law.
template <class Law> Law *read(xercesc::DOMElement *e) {
  auto *l = e->getFirstElementChild();
  if (!l) throw Plexary::DOMEvalException("A law element is expected here.", e);
  return ObjectFactory::createAndInit<Law>(l);
}

// Runs an initialisation stage on every law that is present.
inline void init(std::initializer_list<Element *> laws, Element::InitStage stage, const InitConfigSet &config) {
  for (Element *l : laws)
    if (l) l->init(stage, config);
}

inline void setDynamicSystemSolver(std::initializer_list<Element *> laws, DynamicSystemSolver *sys) {
  for (Element *l : laws)
    if (l) l->setDynamicSystemSolver(sys);
}

} // namespace ContactLaws
} // namespace Jorvak

#endif
