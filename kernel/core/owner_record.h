#ifndef KERNEL_CORE_OWNER_RECORD_H
#define KERNEL_CORE_OWNER_RECORD_H

namespace Jorvak {

class Element;

//! What an object that is no element keeps of the element that owns it (a contact kinematics
//! of its contact), in place of the parent an element has: an owning slot (owned.h) reads it
//! to see that another owner holds the object, and install sets it. A copy is a new object,
//! owned by none.
class OwnerRecord {
 public:
  OwnerRecord() = default;
  OwnerRecord(const OwnerRecord &) {}
  OwnerRecord &operator=(const OwnerRecord &) { return *this; }
  const Element *getOwner() const { return owner; }
  //! For an owner that makes the object itself and takes it without install.
  void setOwner(const Element *e) { owner = e; }

 private:
  const Element *owner{nullptr};
};

} // namespace Jorvak

#endif
