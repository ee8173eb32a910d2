#ifndef KERNEL_CORE_OWNED_H
#define KERNEL_CORE_OWNED_H

// The laws and functions an element owns: installed with the element as parent (and its
// system solver, once it has one), handed the solver and the initialisation stages on. The
// links of the kernel and the elements of the modules share them.
//
// Every slot that owns goes through takeOver (or install, which calls it): a slot given what
// it holds changes nothing, and an object that some owner holds already (another element, or
// this owner in another slot) is refused before anything changes, so that nothing is ever
// deleted twice or used after its owner freed it. A parent is always the one owner: a slot
// that only borrows (lend) leaves the parent as it is. While the owner's system runs, no slot
// takes anything new.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kernel/core/element.h"
#include "kernel/core/owner_record.h"
#include "kernel/core/system_membership.h"

namespace Jorvak {

//! Refuses, through owner's error, a null where an object is to be given.
inline void refuseNull(const Element *owner, const void *value, const std::string &kind) {
  if (!value) owner->throwError("No " + kind + " given (a null pointer).");
}

//! Refuses, through owner's error, an element that another element owns already: every owner
//! deletes what it owns, a second one would delete it twice. kind names it in the message
//! ("frame", "Link", "function").
inline void refuseOtherOwner(const Element *owner, const Element *value, const std::string &kind) {
  const Element *other = value ? value->getParent() : nullptr;
  if (other && other != owner)
    owner->throwError("The " + kind + " " + named(*value) + " belongs to " + namedOwner(*other) +
                      " already; an element has one owner only.");
}

//! Refuses, through owner's error, owner itself or an element that holds owner: each would
//! delete the other. O(depth of owner).
inline void refuseHolderOf(const Element *owner, const Element *value, const std::string &kind) {
  for (const Element *e = owner; e; e = e->getParent())
    if (e == value)
      owner->throwError("The " + kind + " " + named(*value) + " cannot be owned by \"" + owner->getPath() +
                        "\": it is that element or holds it.");
}

//! Checks that owner may put value into a slot that holds held now; false when the slot
//! holds value already (nothing is to change). Refused through owner's error, with nothing
//! changed: any change while owner's system runs, owner itself or an element that holds
//! owner, an element of another owner, and one that owner holds in another place already (its
//! parent is owner, not this slot's). slot names the place asked for in the message (null:
//! "another slot"). O(depth of owner).
inline bool takeOver(const Element *owner, const Element *held, const Element *value, const std::string &kind,
                     const char *slot = nullptr) {
  if (value == held) return false;
  if (value)
    refuseWhileRunning(*owner, [&] { return "The " + kind + " " + named(*value); }, "put into");
  else
    refuseWhileRunning(*owner, [&] { return "The " + kind + " held"; }, "taken from");
  if (!value) return true;
  refuseHolderOf(owner, value, kind);
  refuseOtherOwner(owner, value, kind);
  if (value->getParent() == owner)
    owner->throwError("The " + kind + " \"" + value->getPath() + "\" is held by \"" + owner->getPath() +
                      "\" already; it cannot fill " + (slot ? "its slot \"" + std::string(slot) + "\"" : "another slot") +
                      " too: an element has one owner only.");
  return true;
}

//! takeOver for an object that is no element (a contact kinematics). The same object again
//! changes nothing (false); while owner's system runs nothing new is taken, since the run
//! evaluates the object it started with. An object with an OwnerRecord that another element
//! owns is refused, naming both; one without a record is seen by its own slot only.
template <class T>
bool takeOverObject(const Element *owner, const T *held, const T *value, const std::string &kind) {
  if (value == held) return false;
  refuseWhileRunning(*owner, [&] { return "The " + kind + (value ? " given" : " held"); },
                     value ? "put into" : "taken from");
  if constexpr (std::is_base_of_v<OwnerRecord, T>) {
    const Element *other = value ? value->getOwner() : nullptr;
    if (other && other != owner)
      owner->throwError("The " + kind + " given belongs to " + namedOwner(*other) + " already; it cannot be put into \"" +
                        owner->getPath() + "\" too: an object has one owner only.");
  }
  return true;
}

//! takeOver or takeOverObject, as T is an element or not.
template <class T>
bool mayTake(const Element *owner, const T *held, const T *value, const char *kind, const char *slot) {
  if constexpr (std::is_base_of_v<Element, T>)
    return takeOver(owner, held, value, kind, slot);
  else
    return takeOverObject(owner, held, value, kind);
}

//! Frees an object that a setter taking ownership refuses before any slot took it: its giver
//! let go of it, so the setter deletes it, unless it is the one held (held) or an owner holds
//! it (it stays that owner's).
template <class T>
void freeRefused(T *value, const T *held = nullptr) {
  if (value && value != held && !value->getParent()) delete value;
}

//! Makes owner the parent of an object it has just taken over, names it (name non-null) and
//! hands it owner's system solver, once owner has one.
inline void adopt(Element *value, Element *owner, const char *name) {
  if (!value) return;
  value->setParent(owner);
  if (name) value->setName(name);
  if (owner->getDynamicSystemSolver()) value->setDynamicSystemSolver(owner->getDynamicSystemSolver());
}

//! Replaces the object in slot, makes owner its parent and names it (name non-null). slot is
//! a pointer the owner deletes, a unique_ptr, or a shared_ptr it shares with its helpers (the
//! old object goes with its last user). The same object again changes nothing; one that is
//! owned already (by another element, or by owner in another slot) is refused, and the slot
//! keeps what it held. kind names value in the message. An object that is no element (a
//! contact kinematics) gets no parent and no name: takeOverObject's checks are all it has,
//! and owner is written into its OwnerRecord, if it has one.
template <class Slot, class T>
void install(Slot &slot, T *value, Element *owner, const char *name = nullptr, const char *kind = "element") {
  if constexpr (std::is_pointer_v<Slot>) {
    if (!mayTake(owner, slot, value, kind, name)) return;
    delete slot;
    slot = value;
  } else {
    if (!mayTake(owner, slot.get(), value, kind, name)) return;
    slot.reset(value);
  }
  if constexpr (std::is_base_of_v<Element, T>) adopt(value, owner, name);
  if constexpr (std::is_base_of_v<OwnerRecord, T>)
    if (value) value->setOwner(owner);
}

//! The same for a slot whose replaced object is not deleted: it goes back to whoever gave it,
//! no longer parented by owner.
template <class T>
void installReleasing(T *&slot, T *value, Element *owner, const char *name = nullptr, const char *kind = "function") {
  if (!takeOver(owner, slot, value, kind, name)) return;
  if (slot) slot->setParent(nullptr);
  slot = value;
  adopt(slot, owner, name);
}

//! For a constructor that takes several objects over: when a later one is refused, gives back
//! those taken before (their parent cleared) and lets the refusal pass, so that the object
//! under construction, which is freed, leaves them as they were.
template <class Take, class... Taken>
void takeAllOrNone(Take take, Taken *...taken) {
  try {
    take();
  } catch (...) {
    for (Element *e : {static_cast<Element *>(taken)...})
      if (e) e->setParent(nullptr);
    throw;
  }
}

//! Appends value to an owning list, with the checks of install: null, an object in the list
//! already, or one owned elsewhere, is refused and the list stays as it was.
template <class T>
void installAppended(std::vector<T *> &list, T *value, Element *owner, const char *name = nullptr,
                     const char *kind = "element") {
  refuseNull(owner, value, kind);
  takeOver(owner, nullptr, value, kind, name);
  list.push_back(value);
  adopt(value, owner, name);
}

//! Puts value into a slot that borrows it: a link that evaluates a function its giver keeps
//! (the constraint that made the link, a caller). The slot sets no parent and deletes nothing,
//! so that the giver's ownership, and every check of it, is as it was. kept holds what a giver
//! shares (shared, the same object as value): it stays alive for as long as the slot holds it;
//! a plain pointer stays its giver's to keep alive meanwhile. Names value (name non-null) and
//! hands it owner's system solver. Refused while owner's system runs.
template <class T>
void lend(T *&slot, std::shared_ptr<T> &kept, T *value, std::shared_ptr<T> shared, Element *owner, const char *name,
          const char *kind = "function") {
  // The same object again as a plain pointer changes nothing: what keeps it alive stays (the
  // giver that shared it may hold it no more).
  if (value == slot && !shared) return;
  if (value != slot) {
    if (value)
      refuseWhileRunning(*owner, [&] { return std::string("The ") + kind + " " + named(*value); }, "lent to");
    else
      refuseWhileRunning(*owner, [&] { return std::string("The ") + kind + " held"; }, "taken from");
  }
  slot = value;
  kept = std::move(shared);
  if (!value) return;
  if (name) value->setName(name);
  if (owner->getDynamicSystemSolver()) value->setDynamicSystemSolver(owner->getDynamicSystemSolver());
}

//! A slot that owns what it is given with ownership and borrows what it is lent (a position
//! excitation owns the function read for it and borrows the constraint's that made it).
//! Owning, it follows install: owner becomes the parent and the slot deletes it. Borrowing, it
//! follows lend: the parent stays as it is, and a shared object stays alive for as long as
//! the slot holds it. The object it holds given again, in either form, changes nothing; a
//! refusal leaves the slot as it was, with what it held alive; what the slot replaces goes
//! only once the new object is in: an owned one is deleted, a borrowed one left to its giver.
template <class T>
class OwnedOrLent {
 public:
  OwnedOrLent() = default;
  OwnedOrLent(const OwnedOrLent &) = delete;
  OwnedOrLent &operator=(const OwnedOrLent &) = delete;
  ~OwnedOrLent() {
    if (owning) delete held;
  }

  T *get() const { return held; }
  T *operator->() const { return held; }
  T &operator*() const { return *held; }
  explicit operator bool() const { return held; }

  //! Takes value over, with install's checks. A borrowed object given now with ownership is
  //! taken over when it is free; one shared with the slot is refused, its share would delete
  //! it too.
  void install(T *value, Element *owner, const char *name, const char *kind = "function") {
    if (value == held && (owning || !value)) return;
    if (value && value == held && kept)
      owner->throwError(std::string("The ") + kind + " " + named(*value) + " is shared with \"" + owner->getPath() +
                        "\", which borrows it; it cannot be given with ownership too.");
    if (!takeOver(owner, value ? nullptr : held, value, kind, name)) return;
    T *const replaced = owning ? held : nullptr;
    held = value;
    kept.reset();
    owning = true;
    delete replaced;
    adopt(value, owner, name);
  }

  //! Borrows value (kept alive by shared when given, the same object), with lend's checks.
  //! The object the slot owns lent again as a plain pointer stays owned; lent shared, its
  //! shares delete it from then on, and the slot lets it go free and keeps one. An object that
  //! the owned one holds is refused: it would go with the one it replaces.
  void lend(T *value, std::shared_ptr<T> shared, Element *owner, const char *name, const char *kind = "function") {
    if (owning && value && value == held) {
      if (!shared) return;
      value->setParent(nullptr);
      kept = std::move(shared);
      owning = false;
      return;
    }
    if (owning && held && value)
      for (const Element *e = value->getParent(); e; e = e->getParent())
        if (e == held)
          owner->throwError(std::string("The ") + kind + " " + named(*value) + " is part of " + named(*held) +
                            ", which \"" + owner->getPath() + "\" deletes when it is replaced; lend the part "
                            "elsewhere or give the whole.");
    T *const replaced = owning ? held : nullptr;
    Jorvak::lend(held, kept, value, std::move(shared), owner, name, kind);
    owning = false;
    delete replaced;
  }

 private:
  T *held{nullptr};
  std::shared_ptr<T> kept;  // a borrowed object's share, when its giver shares it
  bool owning{false};
};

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
