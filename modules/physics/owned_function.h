#ifndef JORVAK_PHYSICS_OWNED_FUNCTION_H
#define JORVAK_PHYSICS_OWNED_FUNCTION_H

// Taking over a function of an element: the previous one is deleted, the new one gets the
// element as parent and its fixed name. Private to the module's sources.

#include <string>

#include "kernel/core/element.h"

namespace JorvakPhysics {

template <class F>
void adopt(F *&slot, F *f, Jorvak::Element *owner, const char *name) {
  if (slot != f) delete slot;
  slot = f;
  if (!f) return;
  f->setParent(owner);
  f->setName(name);
}

} // namespace JorvakPhysics

#endif
