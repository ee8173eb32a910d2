#ifndef KERNEL_CORE_OWNED_H
#define KERNEL_CORE_OWNED_H

// The laws and functions an element owns: installed with the element as parent (and its
// system solver, once it has one), handed the solver and the initialisation stages on. The
// links of the kernel and the elements of the modules share them.

#include "kernel/core/element.h"

namespace Jorvak {

//! Refuses, through owner's error, an element that another element owns already: every owner
//! deletes what it owns, a second one would delete it twice. kind names it in the message
//! ("frame", "Link", "function").
inline void refuseOtherOwner(const Element *owner, const Element *value, const std::string &kind) {
  const Element *other = value ? value->getParent() : nullptr;
  if (other && other != owner)
    owner->throwError("The " + kind + " \"" + value->getName() + "\" belongs to \"" + other->getPath() +
                      "\" already; an element has one owner only.");
}

//! Replaces the object in slot (deleting the old one), makes owner its parent and names it.
//! An object of another owner is refused, and the slot keeps what it held.
template <class T>
void install(T *&slot, T *value, Element *owner, const char *name = nullptr) {
  refuseOtherOwner(owner, value, "element");
  if (slot != value) delete slot;
  slot = value;
  if (!slot) return;
  slot->setParent(owner);
  if (name) slot->setName(name);
  if (owner->getDynamicSystemSolver()) slot->setDynamicSystemSolver(owner->getDynamicSystemSolver());
}

//! Hands the system solver on to an owned object that is set.
inline void handOn(Element *owned, DynamicSystemSolver *sys) {
  if (owned) owned->setDynamicSystemSolver(sys);
}

//! Passes an initialisation stage on to an owned object that is set.
inline void initOwned(Element *owned, Element::InitStage stage, const InitConfigSet &config) {
  if (owned) owned->init(stage, config);
}

} // namespace Jorvak

#endif
