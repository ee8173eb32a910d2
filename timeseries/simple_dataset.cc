#include "timeseries/simple_dataset.h"

#include "timeseries/element_type.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_codec.h"

namespace H5 {

namespace {

// Creates the dataset `name` in `parent` with the given datatype and dataspace. Its
// attributes go to dense storage from the first one; layout, filters and fill value are
// HDF5's defaults.
hid_t createDataset(GroupBase *parent, const std::string &name, hid_t type, hid_t space) {
  ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
  H5Pset_attr_phase_change(dcpl, 0, 0);
  return H5Dcreate2(parent->getID(), name.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
}

// Refuses a stored dataset that the class of element type E and the given rank cannot
// read: wrong number of dimensions, or a datatype that does not convert to E.
template <class E> void checkStoredDataset(hid_t dataset, hid_t space, int rank, const std::string &path) {
  Internal::checkStoredShape(space, rank, path);
  ScopedHID type(H5Dget_type(dataset), &H5Tclose);
  Internal::checkStoredType(type, Internal::ElementInfo<E>::kind, Internal::elementTypeName<E>(), path);
}

hsize_t widen(int n) { return static_cast<hsize_t>(static_cast<hssize_t>(n)); }

} // namespace

// ---- scalar ------------------------------------------------------------------------------

template <class T>
SimpleDataset<T>::SimpleDataset(GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()) {
  dataSpaceID.reset(H5Screate(H5S_SCALAR), &H5Sclose);
  id.reset(createDataset(parent, name, dataTypeID, dataSpaceID), &H5Dclose);
}

template <class T>
SimpleDataset<T>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()) {
  id.reset(H5Dopen2(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Dclose);
  {
    ScopedHID storedSpace(H5Dget_space(id), &H5Sclose);
    checkStoredDataset<T>(id, storedSpace, 0, getPath());
  }
  dataSpaceID.reset(H5Screate(H5S_SCALAR), &H5Sclose);
}

template <class T> SimpleDataset<T>::~SimpleDataset() = default;

template <class T> void SimpleDataset<T>::close() {
  Dataset::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleDataset<T>::write(const T &data) {
  Internal::Codec<T>::writeScalar(*this, {id, true, dataTypeID, dataSpaceID}, data);
}

template <class T> T SimpleDataset<T>::read() {
  return Internal::Codec<T>::readScalar(*this, {id, true, dataTypeID, dataSpaceID});
}

template <class T> void SimpleDataset<T>::setDescription(const std::string &description) {
  Internal::setDescription(this, description);
}

template <class T> std::string SimpleDataset<T>::getDescription() { return Internal::getDescription(this); }

// ---- vector ------------------------------------------------------------------------------

template <class T>
SimpleDataset<std::vector<T>>::SimpleDataset(GroupBase *parent_, const std::string &name_, int size_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), size(size_) {
  const hsize_t dims[1] = {widen(size)};
  dataSpaceID.reset(H5Screate_simple(1, dims, nullptr), &H5Sclose);
  id.reset(createDataset(parent, name, dataTypeID, dataSpaceID), &H5Dclose);
}

template <class T>
SimpleDataset<std::vector<T>>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), size(0) {
  id.reset(H5Dopen2(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Dclose);
  dataSpaceID.reset(H5Dget_space(id), &H5Sclose);
  checkStoredDataset<T>(id, dataSpaceID, 1, getPath());
  hsize_t dims[1];
  H5Sget_simple_extent_dims(dataSpaceID, dims, nullptr);
  size = static_cast<int>(dims[0]);
}

template <class T> SimpleDataset<std::vector<T>>::~SimpleDataset() = default;

template <class T> void SimpleDataset<std::vector<T>>::close() {
  Dataset::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleDataset<std::vector<T>>::write(const std::vector<T> &data) {
  Internal::checkVectorSize(*this, size, data);
  Internal::Codec<T>::writeArray(*this, {id, true, dataTypeID, dataSpaceID}, data);
}

template <class T> std::vector<T> SimpleDataset<std::vector<T>>::read() {
  return Internal::Codec<T>::readArray(*this, {id, true, dataTypeID, dataSpaceID}, static_cast<std::size_t>(size));
}

template <class T> void SimpleDataset<std::vector<T>>::setDescription(const std::string &description) {
  Internal::setDescription(this, description);
}

template <class T> std::string SimpleDataset<std::vector<T>>::getDescription() {
  return Internal::getDescription(this);
}

// ---- matrix ------------------------------------------------------------------------------

template <class T>
SimpleDataset<std::vector<std::vector<T>>>::SimpleDataset(GroupBase *parent_, const std::string &name_, int rows_,
                                                          int cols_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), rows(rows_), cols(cols_) {
  const hsize_t dims[2] = {widen(rows), widen(cols)};
  dataSpaceID.reset(H5Screate_simple(2, dims, nullptr), &H5Sclose);
  id.reset(createDataset(parent, name, dataTypeID, dataSpaceID), &H5Dclose);
}

template <class T>
SimpleDataset<std::vector<std::vector<T>>>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), rows(0), cols(0) {
  id.reset(H5Dopen2(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Dclose);
  dataSpaceID.reset(H5Dget_space(id), &H5Sclose);
  checkStoredDataset<T>(id, dataSpaceID, 2, getPath());
  hsize_t dims[2];
  H5Sget_simple_extent_dims(dataSpaceID, dims, nullptr);
  rows = static_cast<int>(dims[0]);
  cols = static_cast<int>(dims[1]);
}

template <class T> SimpleDataset<std::vector<std::vector<T>>>::~SimpleDataset() = default;

template <class T> void SimpleDataset<std::vector<std::vector<T>>>::close() {
  Dataset::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleDataset<std::vector<std::vector<T>>>::write(const std::vector<std::vector<T>> &data) {
  Internal::checkMatrixSize(*this, rows, cols, data);
  Internal::Codec<T>::writeMatrix(*this, {id, true, dataTypeID, dataSpaceID}, rows, cols, data);
}

template <class T> std::vector<std::vector<T>> SimpleDataset<std::vector<std::vector<T>>>::read() {
  return Internal::Codec<T>::readMatrix(*this, {id, true, dataTypeID, dataSpaceID}, rows, cols);
}

template <class T>
void SimpleDataset<std::vector<std::vector<T>>>::setDescription(const std::string &description) {
  Internal::setDescription(this, description);
}

template <class T> std::string SimpleDataset<std::vector<std::vector<T>>>::getDescription() {
  return Internal::getDescription(this);
}

// ---- description -------------------------------------------------------------------------

namespace Internal {

void setDescription(Object *dataset, const std::string &description) {
  dataset->createChildAttribute<SimpleAttribute<std::string>>("Description")()->write(description);
}

std::string getDescription(Object *dataset) {
  return dataset->openChildAttribute<SimpleAttribute<std::string>>("Description")->read();
}

} // namespace Internal

#define CHRONAK_SIMPLE_DATASET_INSTANCES(E)                                                                            \
  template class SimpleDataset<E>;                                                                                     \
  template class SimpleDataset<std::vector<E>>;                                                                        \
  template class SimpleDataset<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_DATASET_INSTANCES)

} // namespace H5
