/*
 * Stores and loads one whole scalar, vector or matrix as an HDF5 attribute. The constructors
 * create the attribute, or open it and take its extents from the file, and Internal::Codec moves
 * the values. A write ends by dropping the attribute and dataspace handles and setting letGo; the
 * next read or write goes through reopen(), which opens the attribute by name again. The extents
 * stay in the object, so sizes can be checked while no handle is held.
 */
#include "timeseries/simple_attribute.h"

#include "timeseries/element_type.h"
#include "timeseries/simple_codec.h"

namespace H5 {

namespace {
// A written attribute lets its HDF5 handle go: an open attribute holds a copy of its value,
// type and shape in HDF5's memory, some kilobytes for each of the many attributes a model's
// plot file has, while most are written once and never read by their writer. A later read
// or write opens it again.
void letGoAfterWrite(ScopedHID &id, ScopedHID &space, bool &letGo) {
  space.reset();
  id.reset();
  // Tells a handle dropped here from one ended by close(), which clears the flag; reopen() brings
  // back just the former.
  letGo = true;
}
} // namespace

// ---- scalar ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<T>::SimpleAttribute(Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()) {
  // The empty extent list gives a scalar dataspace. The handle made here serves the first write,
  // which therefore needs no reopening.
  Internal::createSimple(Internal::attributeKind, parent->getID(), name, dataTypeID, {}, dataSpaceID, id);
}

template <class T>
SimpleAttribute<T>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()) {
  // Asking for rank 0 makes a stored vector or matrix fail here instead of at the first read.
  Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 0, getPath(), dataSpaceID, id);
}

template <class T> SimpleAttribute<T>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<T>::close() {
  // Cleared so that a read or write after close() does not open the attribute again; the transfer
  // then gets an invalid id and throws.
  letGo = false;
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleAttribute<T>::reopen() {
  if (letGo && id.getID() < 0)
    Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 0, getPath(), dataSpaceID, id);
  // Not reached when the opening throws, so the flag stays set and the next call tries again.
  letGo = false;
}

template <class T> void SimpleAttribute<T>::write(const T &data) {
  reopen();
  Internal::Codec<T>::writeScalar(*this, {id, false, dataTypeID, dataSpaceID}, data);
  // A failed transfer throws before this step and leaves the handle open for another try.
  letGoAfterWrite(id, dataSpaceID, letGo);
}

template <class T> T SimpleAttribute<T>::read() {
  reopen();
  // The handle stays open after a read, so further reads reuse it until a write or close().
  return Internal::Codec<T>::readScalar(*this, {id, false, dataTypeID, dataSpaceID});
}

// ---- vector ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<std::vector<T>>::SimpleAttribute(Object *parent_, const std::string &name_, int size_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), size(size_) {
  Internal::createSimple(Internal::attributeKind, parent->getID(), name, dataTypeID, {size}, dataSpaceID, id);
}

template <class T>
SimpleAttribute<std::vector<T>>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), size(0) {
  // A stored rank other than 1 throws inside the call, so element 0 exists when it is taken.
  size = static_cast<int>(
      Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 1, getPath(), dataSpaceID, id)[0]);
}

template <class T> SimpleAttribute<std::vector<T>>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<std::vector<T>>::close() {
  letGo = false;
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleAttribute<std::vector<T>>::reopen() {
  // The returned extents are not used here, because the constructor has already set size.
  if (letGo && id.getID() < 0)
    Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 1, getPath(), dataSpaceID, id);
  letGo = false;
}

template <class T> void SimpleAttribute<std::vector<T>>::write(const std::vector<T> &data) {
  // Comes before reopen(), so wrong data opens nothing: with size 3, a vector of 2 elements throws
  // and the stored value stays.
  Internal::checkVectorSize(*this, size, data);
  reopen();
  Internal::Codec<T>::writeArray(*this, {id, false, dataTypeID, dataSpaceID}, data);
  letGoAfterWrite(id, dataSpaceID, letGo);
}

template <class T> std::vector<T> SimpleAttribute<std::vector<T>>::read() {
  reopen();
  // For size 0 the codec returns an empty vector without calling HDF5.
  return Internal::Codec<T>::readArray(*this, {id, false, dataTypeID, dataSpaceID}, static_cast<std::size_t>(size));
}

// ---- matrix ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<std::vector<std::vector<T>>>::SimpleAttribute(Object *parent_, const std::string &name_, int rows_,
                                                              int cols_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), rows(rows_), cols(cols_) {
  Internal::createSimple(Internal::attributeKind, parent->getID(), name, dataTypeID, {rows, cols}, dataSpaceID, id);
}

template <class T>
SimpleAttribute<std::vector<std::vector<T>>>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), rows(0), cols(0) {
  const auto dims = Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 2, getPath(), dataSpaceID, id);
  rows = static_cast<int>(dims[0]);
  cols = static_cast<int>(dims[1]);
}

template <class T> SimpleAttribute<std::vector<std::vector<T>>>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<std::vector<std::vector<T>>>::close() {
  letGo = false;
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T>
void SimpleAttribute<std::vector<std::vector<T>>>::write(const std::vector<std::vector<T>> &data) {
  // Besides reporting errors, this protects the packing in writeMatrix, whose buffer has room for
  // exactly rows * cols elements.
  Internal::checkMatrixSize(*this, rows, cols, data);
  reopen();
  // Rows go out one after another: {{1,2,3},{4,5,6}} with rows 2 and cols 3 is sent as
  // 1,2,3,4,5,6.
  Internal::Codec<T>::writeMatrix(*this, {id, false, dataTypeID, dataSpaceID}, rows, cols, data);
  letGoAfterWrite(id, dataSpaceID, letGo);
}

template <class T> void SimpleAttribute<std::vector<std::vector<T>>>::reopen() {
  if (letGo && id.getID() < 0)
    Internal::openSimpleAs<T>(Internal::attributeKind, parent->getID(), name, 2, getPath(), dataSpaceID, id);
  letGo = false;
}

template <class T> std::vector<std::vector<T>> SimpleAttribute<std::vector<std::vector<T>>>::read() {
  reopen();
  // Row i is cut from the flat buffer at i * cols, so in a 2 x 3 matrix row 1 takes elements 3 to
  // 5.
  return Internal::Codec<T>::readMatrix(*this, {id, false, dataTypeID, dataSpaceID}, rows, cols);
}

// The member definitions are visible just in this source, so each element type needs its three
// shapes instantiated here for users to link.
#define CHRONAK_SIMPLE_ATTRIBUTE_INSTANCES(E)                                                                          \
  template class SimpleAttribute<E>;                                                                                   \
  template class SimpleAttribute<std::vector<E>>;                                                                      \
  template class SimpleAttribute<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_ATTRIBUTE_INSTANCES)

} // namespace H5
