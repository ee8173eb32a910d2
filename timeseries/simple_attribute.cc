#include "timeseries/simple_attribute.h"

#include "timeseries/element_type.h"
#include "timeseries/simple_codec.h"

namespace H5 {

namespace {

hid_t createAttribute(Object *parent, const std::string &name, hid_t type, hid_t space) {
  return H5Acreate2(parent->getID(), name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT);
}

// Refuses a stored attribute that the class of element type E and the given rank cannot
// read: wrong number of dimensions, or a datatype that does not convert to E.
template <class E> void checkStoredAttribute(hid_t attribute, hid_t space, int rank, const std::string &path) {
  Internal::checkStoredShape(space, rank, path);
  ScopedHID type(H5Aget_type(attribute), &H5Tclose);
  Internal::checkStoredType(type, Internal::ElementInfo<E>::kind, Internal::elementTypeName<E>(), path);
}

hsize_t widen(int n) { return static_cast<hsize_t>(static_cast<hssize_t>(n)); }

} // namespace

// ---- scalar ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<T>::SimpleAttribute(Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()) {
  dataSpaceID.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  id.reset(createAttribute(parent, name, dataTypeID, dataSpaceID), &H5Aclose);
}

template <class T>
SimpleAttribute<T>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()) {
  id.reset(H5Aopen(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Aclose);
  {
    ScopedHID storedSpace(H5Aget_space(id), &H5Sclose);
    checkStoredAttribute<T>(id, storedSpace, 0, getPath());
  }
  dataSpaceID.reset(H5Screate(H5S_SCALAR), &H5Sclose);
}

template <class T> SimpleAttribute<T>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<T>::close() {
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleAttribute<T>::write(const T &data) {
  Internal::Codec<T>::writeScalar(*this, {id, false, dataTypeID, dataSpaceID}, data);
}

template <class T> T SimpleAttribute<T>::read() {
  return Internal::Codec<T>::readScalar(*this, {id, false, dataTypeID, dataSpaceID});
}

// ---- vector ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<std::vector<T>>::SimpleAttribute(Object *parent_, const std::string &name_, int size_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), size(size_) {
  const hsize_t dims[1] = {widen(size)};
  dataSpaceID.reset(H5Screate_simple(1, dims, nullptr), &H5Sclose);
  id.reset(createAttribute(parent, name, dataTypeID, dataSpaceID), &H5Aclose);
}

template <class T>
SimpleAttribute<std::vector<T>>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), size(0) {
  id.reset(H5Aopen(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Aclose);
  dataSpaceID.reset(H5Aget_space(id), &H5Sclose);
  checkStoredAttribute<T>(id, dataSpaceID, 1, getPath());
  hsize_t dims[1];
  H5Sget_simple_extent_dims(dataSpaceID, dims, nullptr);
  size = static_cast<int>(dims[0]);
}

template <class T> SimpleAttribute<std::vector<T>>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<std::vector<T>>::close() {
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleAttribute<std::vector<T>>::write(const std::vector<T> &data) {
  Internal::checkVectorSize(*this, size, data);
  Internal::Codec<T>::writeArray(*this, {id, false, dataTypeID, dataSpaceID}, data);
}

template <class T> std::vector<T> SimpleAttribute<std::vector<T>>::read() {
  return Internal::Codec<T>::readArray(*this, {id, false, dataTypeID, dataSpaceID}, static_cast<std::size_t>(size));
}

// ---- matrix ------------------------------------------------------------------------------

template <class T>
SimpleAttribute<std::vector<std::vector<T>>>::SimpleAttribute(Object *parent_, const std::string &name_, int rows_,
                                                              int cols_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), rows(rows_), cols(cols_) {
  const hsize_t dims[2] = {widen(rows), widen(cols)};
  dataSpaceID.reset(H5Screate_simple(2, dims, nullptr), &H5Sclose);
  id.reset(createAttribute(parent, name, dataTypeID, dataSpaceID), &H5Aclose);
}

template <class T>
SimpleAttribute<std::vector<std::vector<T>>>::SimpleAttribute(int, Object *parent_, const std::string &name_)
    : Attribute(parent_, name_), dataTypeID(toH5Type<T>()), rows(0), cols(0) {
  id.reset(H5Aopen(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Aclose);
  dataSpaceID.reset(H5Aget_space(id), &H5Sclose);
  checkStoredAttribute<T>(id, dataSpaceID, 2, getPath());
  hsize_t dims[2];
  H5Sget_simple_extent_dims(dataSpaceID, dims, nullptr);
  rows = static_cast<int>(dims[0]);
  cols = static_cast<int>(dims[1]);
}

template <class T> SimpleAttribute<std::vector<std::vector<T>>>::~SimpleAttribute() = default;

template <class T> void SimpleAttribute<std::vector<std::vector<T>>>::close() {
  Attribute::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T>
void SimpleAttribute<std::vector<std::vector<T>>>::write(const std::vector<std::vector<T>> &data) {
  Internal::checkMatrixSize(*this, rows, cols, data);
  Internal::Codec<T>::writeMatrix(*this, {id, false, dataTypeID, dataSpaceID}, rows, cols, data);
}

template <class T> std::vector<std::vector<T>> SimpleAttribute<std::vector<std::vector<T>>>::read() {
  return Internal::Codec<T>::readMatrix(*this, {id, false, dataTypeID, dataSpaceID}, rows, cols);
}

#define CHRONAK_SIMPLE_ATTRIBUTE_INSTANCES(E)                                                                          \
  template class SimpleAttribute<E>;                                                                                   \
  template class SimpleAttribute<std::vector<E>>;                                                                      \
  template class SimpleAttribute<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_ATTRIBUTE_INSTANCES)

} // namespace H5
