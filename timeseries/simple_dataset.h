#ifndef CHRONAK_SIMPLE_DATASET_H
#define CHRONAK_SIMPLE_DATASET_H

#include <complex>
#include <string>
#include <vector>
#include <hdf5.h>
#include "timeseries/exception.h"
#include "timeseries/object.h"
#include "timeseries/simple_transfer.h"
#include "timeseries/export.h"

// Simple datasets: one value of type T below a group, always written and read whole. T is
// one of the fifteen element types E (char, signed char, unsigned char, short, unsigned
// short, int, unsigned int, long, unsigned long, float, double, long double, std::string,
// std::complex<float>, std::complex<double>) in one of three shapes:
//   SimpleDataset<E>                              a scalar (rank 0)
//   SimpleDataset<std::vector<E>>                 a vector of fixed length (rank 1)
//   SimpleDataset<std::vector<std::vector<E>>>    a matrix of fixed rows x cols (rank 2)
//
// Every class has a create constructor (parent, name[, sizes]) that creates the dataset
// (attributes in dense storage, no chunking, no filter) and an open constructor (an int tag,
// always 0, parent, name). The constructors do not register the object with its parent:
// use the parent's openChildObject<T> / createChildObject<T>, which own what they return.
//
// Opening checks the stored object: its dataspace must have the class's rank and its
// datatype must be readable as E (numbers as numbers, variable-length strings as strings,
// "real"/"imag" compounds as complex numbers); else H5::Exception with the dataset's path.
// A stored int dataset opened as double reads the converted values.
//
// Failures: H5::Exception. Failing HDF5 calls of the constructors: path "<unknown>" (see
// H5::ScopedHID); wrong sizes in write and failed transfers: the dataset's path. A failed
// write stores nothing new and leaves the object usable.
//
// Strings are variable-length C strings and are stored up to their first NUL character.

namespace H5 {

// Scalar shape.
template <class T> class CHRONAK_EXPORT SimpleDataset : public Dataset {
public:
  SimpleDataset(GroupBase *parent_, const std::string &name_);
  SimpleDataset(int, GroupBase *parent_, const std::string &name_);
  ~SimpleDataset() override;

  // Closes the attributes, the dataspace and the dataset; the object stays registered.
  void close() override;

  void write(const T &data);
  T read();

  // The "Description" attribute (a scalar string). setDescription creates it (once: a
  // second call, or one on a dataset whose description exists in the file, throws);
  // getDescription reads it (throws when there is none).
  void setDescription(const std::string &description);
  std::string getDescription();

private:
  hid_t dataTypeID;
  ScopedHID dataSpaceID;
};

// Vector shape: `size` elements, fixed at creation (taken from the file when opened).
template <class T> class CHRONAK_EXPORT SimpleDataset<std::vector<T>> : public Dataset {
public:
  SimpleDataset(GroupBase *parent_, const std::string &name_, int size_);
  SimpleDataset(int, GroupBase *parent_, const std::string &name_);
  ~SimpleDataset() override;

  void close() override;

  // Throws H5::Exception(path, "Size mismatch in write.") when data has not `size`
  // elements ("the dimension does not match" for strings).
  void write(const std::vector<T> &data);
  std::vector<T> read();

  int getSize() const { return size; }

  void setDescription(const std::string &description);
  std::string getDescription();

private:
  hid_t dataTypeID;
  ScopedHID dataSpaceID;
  int size;
};

// Matrix shape: `rows` rows of `cols` elements each; the file holds row 0, then row 1, ...
template <class T> class CHRONAK_EXPORT SimpleDataset<std::vector<std::vector<T>>> : public Dataset {
public:
  SimpleDataset(GroupBase *parent_, const std::string &name_, int rows_, int cols_);
  SimpleDataset(int, GroupBase *parent_, const std::string &name_);
  ~SimpleDataset() override;

  void close() override;

  // Throws H5::Exception(path, "Size mismatch in write.") when data has not `rows` rows
  // or any row has not `cols` elements; both checked before anything is written.
  void write(const std::vector<std::vector<T>> &data);
  std::vector<std::vector<T>> read();

  int getRows() const { return rows; }
  int getColumns() const { return cols; }

  void setDescription(const std::string &description);
  std::string getDescription();

private:
  hid_t dataTypeID;
  ScopedHID dataSpaceID;
  int rows;
  int cols;
};

// The library holds the 45 instances; users link against them.
#define CHRONAK_SIMPLE_DATASET_EXTERN(E)                                                                               \
  extern template class SimpleDataset<E>;                                                                              \
  extern template class SimpleDataset<std::vector<E>>;                                                                 \
  extern template class SimpleDataset<std::vector<std::vector<E>>>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_SIMPLE_DATASET_EXTERN)
#undef CHRONAK_SIMPLE_DATASET_EXTERN

namespace Internal {
// The description of a dataset (also used by the time series).
void setDescription(Object *dataset, const std::string &description);
std::string getDescription(Object *dataset);
} // namespace Internal

} // namespace H5

#endif
