#ifndef CHRONAK_SIMPLE_ATTRIBUTE_H
#define CHRONAK_SIMPLE_ATTRIBUTE_H

#include <complex>
#include <string>
#include <vector>
#include <hdf5.h>
#include "timeseries/exception.h"
#include "timeseries/object.h"
#include "timeseries/simple_transfer.h"
#include "timeseries/export.h"

// Simple attributes: one value of type T on a group, dataset or file, always written and
// read whole; the same element types, shapes, checks and failures as H5::SimpleDataset
// (timeseries/simple_dataset.h), on an H5::Object parent and without description.
//
//   SimpleAttribute<E>                              a scalar (rank 0)
//   SimpleAttribute<std::vector<E>>                 a vector of fixed length (rank 1)
//   SimpleAttribute<std::vector<std::vector<E>>>    a matrix of fixed rows x cols (rank 2)
//
// The constructors do not register the attribute with its object: use the object's
// openChildAttribute<T> / createChildAttribute<T>, which own what they return. A write closes
// the HDF5 attribute after it (its id is then -1; an open attribute costs HDF5 some kilobytes
// and most are written once); the next read or write opens it again by name.

namespace H5 {

// Scalar shape.
template <class T> class CHRONAK_EXPORT SimpleAttribute : public Attribute {
public:
  SimpleAttribute(Object *parent_, const std::string &name_);
  SimpleAttribute(int, Object *parent_, const std::string &name_);
  ~SimpleAttribute() override;

  // Closes the dataspace and the attribute; the object stays registered.
  void close() override;

  void write(const T &data);
  T read();

private:
  // Opens the attribute again where a write let its handle go.
  void reopen();

  hid_t dataTypeID;
  ScopedHID dataSpaceID;
  bool letGo{false}; // the last write closed the HDF5 attribute
};

// Vector shape.
template <class T> class CHRONAK_EXPORT SimpleAttribute<std::vector<T>> : public Attribute {
public:
  SimpleAttribute(Object *parent_, const std::string &name_, int size_);
  SimpleAttribute(int, Object *parent_, const std::string &name_);
  ~SimpleAttribute() override;

  void close() override;

  // Throws H5::Exception(path, "Size mismatch in write.") when data has not `size`
  // elements ("the dimension does not match" for strings).
  void write(const std::vector<T> &data);
  std::vector<T> read();

  int getSize() const { return size; }

private:
  // Opens the attribute again where a write let its handle go.
  void reopen();

  hid_t dataTypeID;
  ScopedHID dataSpaceID;
  bool letGo{false}; // the last write closed the HDF5 attribute
  int size;
};

// Matrix shape.
template <class T> class CHRONAK_EXPORT SimpleAttribute<std::vector<std::vector<T>>> : public Attribute {
public:
  SimpleAttribute(Object *parent_, const std::string &name_, int rows_, int cols_);
  SimpleAttribute(int, Object *parent_, const std::string &name_);
  ~SimpleAttribute() override;

  void close() override;

  // Throws H5::Exception(path, "Size mismatch in write.") for a wrong number of rows or a
  // row of a wrong length.
  void write(const std::vector<std::vector<T>> &data);
  std::vector<std::vector<T>> read();

  int getRows() const { return rows; }
  int getColumns() const { return cols; }

private:
  // Opens the attribute again where a write let its handle go.
  void reopen();

  hid_t dataTypeID;
  ScopedHID dataSpaceID;
  bool letGo{false}; // the last write closed the HDF5 attribute
  int rows;
  int cols;
};

#define CHRONAK_SIMPLE_ATTRIBUTE_EXTERN(E)                                                                             \
  extern template class SimpleAttribute<E>;                                                                            \
  extern template class SimpleAttribute<std::vector<E>>;                                                               \
  extern template class SimpleAttribute<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_ATTRIBUTE_EXTERN)
#undef CHRONAK_SIMPLE_ATTRIBUTE_EXTERN

} // namespace H5

#endif
