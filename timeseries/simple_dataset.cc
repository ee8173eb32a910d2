/*
 * Stores and loads one whole scalar, vector or matrix as an HDF5 dataset, with an optional text
 * description kept as an attribute on it. The constructors create the dataset, or open it and take
 * its extents from the file; writes check the data against those extents before Internal::Codec
 * makes the transfer. The dataset handle and its dataspace stay open between transfers until
 * close(), so reads and writes have no reopening step. The three shapes share two helpers for the
 * description, which work on any Object.
 */
#include "timeseries/simple_dataset.h"

#include "timeseries/element_type.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_codec.h"

namespace H5 {

// ---- scalar ------------------------------------------------------------------------------

template <class T>
SimpleDataset<T>::SimpleDataset(GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()) {
  // No extents means a scalar dataspace, which holds exactly one element.
  Internal::createSimple(Internal::datasetKind, parent->getID(), name, dataTypeID, {}, dataSpaceID, id);
}

template <class T>
SimpleDataset<T>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()) {
  // The call throws if the stored object is not of rank 0 or its type cannot be read as T, so a
  // constructed object has passed both checks.
  Internal::openSimpleAs<T>(Internal::datasetKind, parent->getID(), name, 0, getPath(), dataSpaceID, id);
}

template <class T> SimpleDataset<T>::~SimpleDataset() = default;

template <class T> void SimpleDataset<T>::close() {
  // Runs first because the attributes belong to the dataset and are closed while its handle is
  // still held.
  Dataset::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleDataset<T>::write(const T &data) {
  // The value true selects H5Dwrite, with dataSpaceID describing both the memory and the file
  // side, so the whole dataset is replaced.
  Internal::Codec<T>::writeScalar(*this, {id, true, dataTypeID, dataSpaceID}, data);
}

template <class T> T SimpleDataset<T>::read() {
  // For strings, a null pointer coming back from HDF5 is reported as an exception and not turned
  // into an empty string.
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
  Internal::createSimple(Internal::datasetKind, parent->getID(), name, dataTypeID, {size}, dataSpaceID, id);
}

template <class T>
SimpleDataset<std::vector<T>>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), size(0) {
  // size is 0 until the stored extent is known; a stored vector of 5 elements gives {5}, and so
  // size 5.
  size = static_cast<int>(
      Internal::openSimpleAs<T>(Internal::datasetKind, parent->getID(), name, 1, getPath(), dataSpaceID, id)[0]);
}

template <class T> SimpleDataset<std::vector<T>>::~SimpleDataset() = default;

template <class T> void SimpleDataset<std::vector<T>>::close() {
  Dataset::close();
  dataSpaceID.reset();
  id.reset();
}

template <class T> void SimpleDataset<std::vector<T>>::write(const std::vector<T> &data) {
  // The codec hands HDF5 a bare pointer without a length, so a vector shorter than size would be
  // read past its end without this check.
  Internal::checkVectorSize(*this, size, data);
  Internal::Codec<T>::writeArray(*this, {id, true, dataTypeID, dataSpaceID}, data);
}

template <class T> std::vector<T> SimpleDataset<std::vector<T>>::read() {
  // size sets the length of the receiving buffer and must match the dataspace, since HDF5 fills as
  // many elements as that describes.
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
  // The order of the extents matters: rows first makes the elements of one row adjacent in the
  // file.
  Internal::createSimple(Internal::datasetKind, parent->getID(), name, dataTypeID, {rows, cols}, dataSpaceID, id);
}

template <class T>
SimpleDataset<std::vector<std::vector<T>>>::SimpleDataset(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), dataTypeID(toH5Type<T>()), rows(0), cols(0) {
  const auto dims = Internal::openSimpleAs<T>(Internal::datasetKind, parent->getID(), name, 2, getPath(), dataSpaceID, id);
  // Same order as at creation: a stored 4 x 2 matrix gives dims {4, 2}, so rows is 4 and cols is
  // 2.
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
  // Checks every row, not just the total: for 2 x 3, rows of 2 and 4 elements also add up to 6 but
  // are refused.
  Internal::checkMatrixSize(*this, rows, cols, data);
  Internal::Codec<T>::writeMatrix(*this, {id, true, dataTypeID, dataSpaceID}, rows, cols, data);
}

template <class T> std::vector<std::vector<T>> SimpleDataset<std::vector<std::vector<T>>>::read() {
  // With rows 3 and cols 0 nothing is read, and the result is three empty rows.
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
  // The write drops the attribute's HDF5 handle once it succeeds, so a described dataset does not
  // hold an open attribute for its text.
  dataset->createChildAttribute<SimpleAttribute<std::string>>("Description")()->write(description);
}

std::string getDescription(Object *dataset) {
  // Works also on an attribute object whose handle an earlier write dropped, because read() opens
  // it again by name.
  return dataset->openChildAttribute<SimpleAttribute<std::string>>("Description")->read();
}

} // namespace Internal

// Must cover the same element types as the extern declarations in the header, which tell users not
// to instantiate these classes themselves; both take them from one list macro.
#define CHRONAK_SIMPLE_DATASET_INSTANCES(E)                                                                            \
  template class SimpleDataset<E>;                                                                                     \
  template class SimpleDataset<std::vector<E>>;                                                                        \
  template class SimpleDataset<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_DATASET_INSTANCES)

} // namespace H5
