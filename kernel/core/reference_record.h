#ifndef KERNEL_CORE_REFERENCE_RECORD_H
#define KERNEL_CORE_REFERENCE_RECORD_H

// The references an element was given while it or the element it was given was in no system.
// The check where a reference is given cannot tell then whether both will end in one system,
// nor can the system's end free the used element before the user: the used element may be
// deleted (its system, its body, or itself) while the user still holds its address. Such
// references are recorded on both sides, so that the used element's end tells the user, and
// the user's initialisation refuses the address it knows is gone before it reads through it.
//
// An element that never takes part holds only a null pointer to its record (Element).

#include <cstddef>
#include <string>
#include <vector>

namespace Jorvak {

class Element;

//! An element that was deleted while another one held its address: the address, and the
//! deleted element in a message, named as it was when it went ("C" of system "A").
struct DeletedElement {
  const Element *address;
  std::string text;
};

//! An element given to a user, and the user's place in the element's referrers.
struct UsedReference {
  const Element *element;
  std::size_t place;
};

//! The record behind Element::referenceRecord.
struct ReferenceRecord {
  //! The elements this one was given to. A frame of reference may be given to every body of
  //! a large model: a referrer that goes is taken out in constant time, the last one put in
  //! its place (its UsedReference is told the new place).
  std::vector<const Element *> referrers;
  //! The elements this one was given.
  std::vector<UsedReference> used;
  //! The elements this one was given that were deleted since.
  std::vector<DeletedElement> deleted;
};

//! Records that user was given used.
void recordReference(const Element &user, const Element &used);

//! Forgets that an element at address was deleted under user: the address is being given
//! anew, and a new element may live where the deleted one was.
void forgetDeletedAt(const Element &user, const Element *address);

//! The deleted element user held at address; null when none was deleted there.
const DeletedElement *deletedAt(const Element &user, const Element *address);

//! Ends e's part in the references recorded: its referrers learn that it is gone, the
//! elements it used forget it as a referrer. Called by e's destructor, which tells whether e
//! keeps a path of its own (given by the system solver's renaming).
void releaseReferences(const Element &e, bool pathKept);

} // namespace Jorvak

#endif
