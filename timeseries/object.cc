/*
 * Gives the nodes of the tree their error reporting, their ownership of HDF5 ids and the
 * operations that pass over their attributes. A failed HDF5 call that should yield an id shows up
 * when its result reaches a ScopedHID, which throws with a placeholder path;
 * Object::rethrowForChild can then put the child's real path in its place. The error stack has to
 * be read before the next ordinary HDF5 call, which clears it. Failures from exhausted memory are
 * told apart and leave as std::bad_alloc by way of the new handler. For a remake, keepForRemake
 * fills the list that remakeAttributes later writes out.
 */
#include "timeseries/object.h"

#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>
#include "timeseries/group.h"
#include "timeseries/file.h"

namespace H5 {

// ---- Exception -----------------------------------------------------------------------

Exception::Exception(std::string path_, std::string msg_, std::string hdf5Errors_)
    : path(std::move(path_)), msg(std::move(msg_)), hdf5Errors(std::move(hdf5Errors_)) {}

Exception::~Exception() = default;

// The text is built anew in whatMsg at each call, so a pointer from an earlier call may no longer
// hold after the next one. Path f/a and message "x" give "In element f/a: x". Building it can run
// out of memory, and as the method is noexcept that must not escape.
const char *Exception::what() const noexcept {
  try {
    whatMsg = "In element " + path + ": " + msg;
    if (!hdf5Errors.empty())
      whatMsg += " HDF5 error stack: " + hdf5Errors;
  } catch (...) {
    return "In element <unknown>: (out of memory while formatting the message)";
  }
  return whatMsg.c_str();
}

namespace Internal {

namespace {
herr_t appendErrorStackEntry(unsigned, const H5E_error2_t *err, void *clientData) {
  auto *text = static_cast<std::string *>(clientData);
  try {
    if (!text->empty())
      *text += "; ";
    *text += std::string(err->func_name ? err->func_name : "?") + "(): " + (err->desc ? err->desc : "");
  } catch (...) {
    return -1; // no memory: stop the walk, keep what was collected
  }
  return 0;
}
} // namespace

// The walk starts at the API function that was called and ends at the innermost cause. It leaves
// the stack in place, so the memory check and this text can both read the same failure.
std::string hdf5ErrorStack() {
  std::string text;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, &appendErrorStackEntry, &text);
  return text;
}

} // namespace Internal

// ---- ScopedHID -----------------------------------------------------------------------

namespace {

herr_t noteAllocationFailure(unsigned, const H5E_error2_t *err, void *clientData) {
  if (err->min_num == H5E_CANTALLOC || err->min_num == H5E_NOSPACE)
    *static_cast<bool *>(clientData) = true;
  // The walk goes on and the flag is never cleared again, so one matching entry anywhere in the
  // stack is enough.
  return 0;
}

// Whether an HDF5 call failed as memory ran out: its error stack tells of an allocation of its
// own that failed, or (memory run out makes it fail in other ways too) a block of a megabyte
// cannot be had either.
bool hdf5RanOutOfMemory() {
  bool failed = false;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, &noteAllocationFailure, &failed);
  if (failed)
    return true;
  void *probe = std::malloc(std::size_t(1) << 20);
  std::free(probe);
  return !probe;
}

// Said as every failed allocation of the program is: the new handler (a program's notes what
// it held) throws std::bad_alloc.
[[noreturn]] void allocationFailed() {
  // Unlike operator new, this does not try the allocation again when the handler returns; it then
  // throws std::bad_alloc itself, as it does with no handler set.
  if (std::new_handler handler = std::get_new_handler())
    handler();
  throw std::bad_alloc();
}

} // namespace

namespace Internal {
// Returns normally when the failure had another cause, so that the caller can throw its own
// exception. Call it right after the failed HDF5 call, while the error stack still describes it.
void throwWhereHDF5RanOutOfMemory() {
  if (hdf5RanOutOfMemory())
    allocationFailed();
}
} // namespace Internal

ScopedHID::ScopedHID(hid_t id_, CloseFunc closeFunc_) {
  // Memory is checked first, since building the Exception below needs allocations of its own.
  if (id_ < 0 && hdf5RanOutOfMemory())
    allocationFailed();
  if (id_ < 0)
    throw Exception("<unknown>", "Calling the HDF5 function failed.", Internal::hdf5ErrorStack());
  if (!closeFunc_)
    throw Exception("<unknown>", "No close function defined.");
  id = id_;
  closeFunc = closeFunc_;
}

ScopedHID::~ScopedHID() { reset(); }

ScopedHID::ScopedHID(ScopedHID &&other) noexcept
    : id(std::exchange(other.id, -1)), closeFunc(std::exchange(other.closeFunc, nullptr)) {}

// Without the self-assignment test, reset would close the very id that is to be kept.
ScopedHID &ScopedHID::operator=(ScopedHID &&other) noexcept {
  if (this != &other) {
    reset();
    id = std::exchange(other.id, -1);
    closeFunc = std::exchange(other.closeFunc, nullptr);
  }
  return *this;
}

void ScopedHID::reset() {
  if (id >= 0 && closeFunc)
    closeFunc(id);
  id = -1;
  closeFunc = nullptr;
}

// The old id is closed in any case, so after a throw the object is empty rather than still holding
// it. The new id must not be the one already held: it would be closed before being stored.
void ScopedHID::reset(hid_t id_, CloseFunc closeFunc_) {
  // The error stack first: closing the old id clears it.
  std::string hdf5Errors = id_ < 0 ? Internal::hdf5ErrorStack() : std::string();
  const bool outOfMemory = id_ < 0 && hdf5RanOutOfMemory();
  reset();
  if (outOfMemory)
    allocationFailed();
  if (id_ < 0)
    throw Exception("<unknown>", "Calling the HDF5 function failed (during reset).", std::move(hdf5Errors));
  if (!closeFunc_)
    throw Exception("<unknown>", "No close function defined.");
  id = id_;
  closeFunc = closeFunc_;
}

// ---- Element -------------------------------------------------------------------------

Element::Element(std::string name_) : name(std::move(name_)) {}

Element::~Element() = default;

// These do nothing but give the overrides a base version to call, so a node without work of its
// own needs no override.
void Element::close() {}
void Element::refresh() {}
void Element::flush() {}
void Element::enableSWMR() {}
void Element::writeCached() {}

// ---- Object --------------------------------------------------------------------------

Object::Object(GroupBase *parent_, const std::string &name_)
    : Element(name_), parent(parent_), file(parent_ ? parent_->getFile() : nullptr) {}

Object::~Object() = default; // the attribute registry deletes the attributes in name order

void Object::close() {
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->close();
  Element::close();
}

void Object::refresh() {
  Element::refresh();
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->refresh();
}

void Object::flush() {
  Element::flush();
  for (auto &[attrName, attr] : childMap)
    if (attr)
      attr->flush();
}

void Object::enableSWMR() {
  Element::enableSWMR();
  // Closing alone would leave the objects registered; HDF5 does not start SWMR writing while
  // attributes are open in the file.
  clearInNameOrder();
}

// The object must still be open. If reading fails, the list kept before stays as it was, since it
// is replaced only once the new one is complete.
void Object::keepForRemake() { keptAttributes = Internal::KeptAttribute::readAll(id, getPath()); }

void Object::remake() {
  throw Exception(getPath(), "This object cannot be made anew in a new file: only groups and series made by the "
                             "file's writer can.");
}

// The id must already be that of the object in the new file. The first attribute that HDF5 refuses
// ends the loop, and those after it in name order are not written.
void Object::remakeAttributes() {
  clearInNameOrder();
  for (const Internal::KeptAttribute &attribute : keptAttributes)
    attribute.writeTo(id, getPath());
}

std::string Object::notOpenReason() const { return "The element " + getPath() + " is not open."; }

void Object::rethrowForChild(const std::string &childName) const {
  try {
    // Throws the current exception again just to learn its type, so an exception must be in flight
    // or the program terminates. Anything but an H5::Exception, std::bad_alloc for one, passes
    // through unchanged, as does one that already names a path. A placeholder for child x of f/g
    // becomes f/g/x.
    throw;
  } catch (const Exception &ex) {
    if (ex.getPath() != "<unknown>")
      throw;
    const std::string childPath = getPath() + "/" + childName;
    if (!id.valid())
      throw Exception(childPath, notOpenReason(), notOpenHDF5Errors());
    throw Exception(childPath, ex.getMessage(), ex.getHDF5Errors());
  }
}

std::string Object::getPath() const {
  if (!parent)
    return name;
  return parent->getPath() + "/" + name;
}

Object *Object::getFileAsObject() { return file; }

Object *Object::getAttrParent(const std::string &path, std::size_t pos) {
  auto *group = dynamic_cast<GroupBase *>(this);
  if (!group)
    throw Exception(getPath(), "Got a path (including /) but this object is not a group");
  // For the path a/b/unit the last slash is at 3, so a/b is opened.
  return group->openChildObject(path.substr(0, pos), nullptr, nullptr);
}

// ---- Dataset -------------------------------------------------------------------------

Dataset::Dataset(GroupBase *parent_, const std::string &name_) : Object(parent_, name_) {}

Dataset::~Dataset() = default;

void Dataset::close() { Object::close(); }

// A closed dataset has nothing to refresh or flush. An open one whose refresh or flush
// HDF5 refuses throws: a reader must not go on with rows it takes for fresh, nor a writer
// tell its readers that rows are visible which are not.
void Dataset::refresh() {
  Object::refresh();
  if (id.valid() && H5Drefresh(id) < 0)
    throw Exception(getPath(), "Refreshing the dataset failed.", Internal::hdf5ErrorStack());
}

void Dataset::flush() {
  Object::flush();
  if (id.valid() && H5Dflush(id) < 0)
    throw Exception(getPath(), "Flushing the dataset failed.", Internal::hdf5ErrorStack());
}

void Dataset::enableSWMR() { Object::enableSWMR(); }

// Asks HDF5 at each call, so the dataset must be open. A series of 500 rows and 3 columns gives
// {500, 3}; the maximum dimensions are fetched but not returned.
std::vector<hsize_t> Dataset::getExtentDims() {
  ScopedHID space(H5Dget_space(id), &H5Sclose);
  const int rank = H5Sget_simple_extent_ndims(space);
  if (rank < 0)
    throw Exception(getPath(), "Calling the HDF5 function failed.");
  std::vector<hsize_t> dims(rank), maxDims(rank);
  H5Sget_simple_extent_dims(space, dims.data(), maxDims.data());
  return dims;
}

// ---- Attribute -----------------------------------------------------------------------

Attribute::Attribute(Object *parent_, const std::string &name_)
    : Element(name_), parent(parent_), file(parent_ ? parent_->getFile() : nullptr) {}

Attribute::~Attribute() = default;

void Attribute::close() { Element::close(); }
void Attribute::refresh() { Element::refresh(); }
void Attribute::flush() { Element::flush(); }

std::string Attribute::getPath() const {
  if (!parent)
    return name;
  return parent->getPath() + "/" + name;
}

} // namespace H5
