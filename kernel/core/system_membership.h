#ifndef KERNEL_CORE_SYSTEM_MEMBERSHIP_H
#define KERNEL_CORE_SYSTEM_MEMBERSHIP_H

// Which system an element is of, how refusals name elements and systems, and the refusals that
// keep a system to its own elements:
// - an element uses only elements of its own system: another system's frames are never
//   updated by this one, and they go when that system is deleted;
// - an initialised system takes no new element: its sizes, its state and its plot files were
//   fixed then, and the element would never be integrated nor plotted;
// - a system that runs puts nothing new into the slots of its elements: the new object would
//   not be initialised, and the replaced one could be freed while the run uses it.
//
// An element is named by the name it was given: the system solver renames every element when
// it flattens the tree (Object_absolute_0, ...) and keeps the path it had, which is shown then.

#include <string>
#include <vector>

#include "kernel/core/element.h"

namespace Jorvak {

class DynamicSystemSolver;

//! The system solver e is in (the nearest one above it, or e itself); null while e is in none.
JORVAK_EXPORT const DynamicSystemSolver *systemOf(const Element &e);

//! The name e was given: its name, or, once the system solver renamed it, the name of the
//! last step of the path it keeps.
JORVAK_EXPORT std::string givenName(const Element &e);

//! e in a message: its given name in double quotes, followed, where the system solver renamed
//! it, by the path it keeps in parentheses: "B" (/Group[G]/Object[B]).
JORVAK_EXPORT std::string named(const Element &e);

//! A system in a message: system "S".
JORVAK_EXPORT std::string namedSystem(const DynamicSystemSolver &s);

//! An owner in a message: the system it is (system "S"), or its path in double quotes.
JORVAK_EXPORT std::string namedOwner(const Element &owner);

//! An element that `user` is to use without owning it, and its kind in messages ("frame").
struct UsedElement {
  const Element *element;
  const char *kind;
};

//! Where user is given elements to use (null ones are passed over): refuses, through user's
//! error, one of a system other than the one user is of, or two of two systems. The message
//! names the elements and both systems. Where user or a used element is in no system yet the
//! reference is recorded (reference_record.h): it is checked at the initialisation, and there
//! refused when the used element was deleted in between. An address given anew is no longer
//! one of a deleted element: a new element may live there.
JORVAK_EXPORT void refuseOtherSystemsWhereGiven(const Element &user, const std::vector<UsedElement> &used);

//! At the initialisation of `system` (the system user is of), or where user is added to it:
//! refuses, through user's error, elements user uses (null ones are passed over) that were
//! deleted since they were given (found before anything is read through them), that are of
//! another system than `system`, or two of two systems.
JORVAK_EXPORT void refuseOtherSystems(const Element &user, const DynamicSystemSolver *system,
                                      const std::vector<UsedElement> &used);

//! Refuses, through part's error, a frame of reference that is not a frame of `body`, the body
//! part (a contour) belongs to: the part moves with the body's frames, and on the frame of
//! another element it would stay where that one is while the body moves away. A null frame
//! passes (the body gives its default).
JORVAK_EXPORT void refuseFrameOutsideBody(const Element &part, const Element &body, const Element *frame);

//! A link's two connected elements (frames, contours): connectPair puts a and b into pair,
//! refusing elements of another system than the link's (refuseOtherSystemsWhereGiven) with pair
//! unchanged; refusePairOfOtherSystems checks pair again against system (the link's
//! initialisation).
template <class T>
void connectPair(const Element &link, T *(&pair)[2], T *a, T *b, const char *kind) {
  refuseOtherSystemsWhereGiven(link, {{a, kind}, {b, kind}});
  pair[0] = a;
  pair[1] = b;
}
template <class T>
void refusePairOfOtherSystems(const Element &link, const DynamicSystemSolver *system, T *const (&pair)[2],
                              const char *kind) {
  refuseOtherSystems(link, system, {{pair[0], kind}, {pair[1], kind}});
}

//! Refuses, through owner's error, to add `what` ("The Object \"B\"") to owner once the system
//! owner is of is initialised: the element would never be integrated nor plotted. change
//! names what was asked ("added to").
JORVAK_EXPORT void refuseWhenInitialised(const Element &owner, const std::string &what, const char *change);

//! The refusal of refuseWhileRunning, below.
[[noreturn]] JORVAK_EXPORT void refuseRunningChange(const Element &owner, const std::string &what, const char *change);

//! Whether the system owner is of has started its run.
JORVAK_EXPORT bool systemRuns(const Element &owner);

//! Refuses, through owner's error, to change what a slot of owner holds ("put into", "lent
//! to") once the system owner is of runs: the run evaluates what the slot held when it started
//! (a new object would not be initialised, the replaced one could be freed while in use).
//! what() names the object ("The function \"f\""); it is called only for a refusal, since
//! every hand-over of a build passes here.
template <class What>
void refuseWhileRunning(const Element &owner, What what, const char *change) {
  if (systemRuns(owner)) refuseRunningChange(owner, what(), change);
}

} // namespace Jorvak

#endif
