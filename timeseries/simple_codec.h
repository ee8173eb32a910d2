#ifndef CHRONAK_SIMPLE_CODEC_H
#define CHRONAK_SIMPLE_CODEC_H

// Private to the library: how the values of the three shapes are moved to and from HDF5.
// Shared by the simple datasets and the simple attributes, which differ only in the
// HDF5 calls that one Transfer stands for.

#include "timeseries/exception.h"
#include "timeseries/simple_transfer.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace H5 {
namespace Internal {

// The HDF5 calls in which simple datasets and simple attributes differ.
struct SimpleKind {
  bool dataset;
  hid_t (*open)(hid_t location, const char *name, hid_t accessList); // H5Dopen2, H5Aopen
  herr_t (*close)(hid_t);                                             // H5Dclose, H5Aclose
  hid_t (*getSpace)(hid_t);                                           // H5Dget_space, H5Aget_space
  hid_t (*getType)(hid_t);                                            // H5Dget_type, H5Aget_type
  // Creates the object (a dataset with its attributes in dense storage).
  hid_t (*create)(hid_t location, const char *name, hid_t type, hid_t space);
};
extern const SimpleKind datasetKind;
extern const SimpleKind attributeKind;

// Creates the object `name` at `location` with the datatype `type` and a dataspace of the
// extents `sizes` (none: a scalar dataspace), which goes to `space`; the object goes to `id`.
void createSimple(const SimpleKind &kind, hid_t location, const std::string &name, hid_t type,
                  std::initializer_list<int> sizes, ScopedHID &space, ScopedHID &id);

// Opens the object `name` at `location` into `id` and checks that it has `rank` dimensions
// and a datatype readable as an element of kind `elementKind` (errors with `path`). `space`
// gets a new scalar dataspace (rank 0) or the object's own. Returns the extents.
std::vector<hsize_t> openSimple(const SimpleKind &kind, hid_t location, const std::string &name, int rank,
                                ElementKind elementKind, const char *elementName, const std::string &path,
                                ScopedHID &space, ScopedHID &id);

template <class E>
std::vector<hsize_t> openSimpleAs(const SimpleKind &kind, hid_t location, const std::string &name, int rank,
                                  const std::string &path, ScopedHID &space, ScopedHID &id) {
  return openSimple(kind, location, name, rank, ElementInfo<E>::kind, elementTypeName<E>(), path, space, id);
}

// One whole-value transfer of a dataset (H5Dwrite/H5Dread with `space` as memory and file
// dataspace) or of an attribute (H5Awrite/H5Aread). Returns the HDF5 status.
struct Transfer {
  hid_t obj;
  bool dataset;
  hid_t type;
  hid_t space;
  herr_t write(const void *buf) const;
  herr_t read(void *buf) const;
};

[[noreturn]] void throwTransferFailed(const std::string &path, bool write);
[[noreturn]] void throwNullString(const std::string &path);
[[noreturn]] void throwSizeMismatch(const std::string &path, const char *msg);

// Numeric and complex elements: the value's own storage is the transfer buffer.
template <class E> struct Codec {
  static constexpr const char *sizeMismatchMessage = "Size mismatch in write.";

  template <class Owner> static void writeScalar(Owner &o, const Transfer &t, const E &v) {
    if (t.write(&v) < 0)
      throwTransferFailed(o.getPath(), true);
  }
  template <class Owner> static E readScalar(Owner &o, const Transfer &t) {
    E v{};
    if (t.read(&v) < 0)
      throwTransferFailed(o.getPath(), false);
    return v;
  }
  // `v` has the object's size (checked by the caller).
  template <class Owner> static void writeArray(Owner &o, const Transfer &t, const std::vector<E> &v) {
    if (v.empty())
      return; // nothing to store; HDF5 refuses a null buffer for attributes
    if (t.write(v.data()) < 0)
      throwTransferFailed(o.getPath(), true);
  }
  template <class Owner> static std::vector<E> readArray(Owner &o, const Transfer &t, std::size_t n) {
    std::vector<E> v(n);
    if (n > 0 && t.read(v.data()) < 0)
      throwTransferFailed(o.getPath(), false);
    return v;
  }
  // The matrix (checked to be rows x cols by the caller) packed row after row.
  template <class Owner>
  static void writeMatrix(Owner &o, const Transfer &t, int rows, int cols, const std::vector<std::vector<E>> &m) {
    std::vector<E> buf(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    auto it = buf.begin();
    for (const auto &row : m)
      it = std::copy(row.begin(), row.end(), it);
    writeArray(o, t, buf);
  }
  template <class Owner>
  static std::vector<std::vector<E>> readMatrix(Owner &o, const Transfer &t, int rows, int cols) {
    const std::vector<E> buf = readArray(o, t, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::vector<std::vector<E>> m(rows);
    for (int i = 0; i < rows; ++i)
      m[i].assign(buf.begin() + static_cast<std::ptrdiff_t>(i) * cols, buf.begin() + static_cast<std::ptrdiff_t>(i + 1) * cols);
    return m;
  }
};

// Strings: variable-length C strings. Written from malloc'ed copies (the scalar from the
// caller's own characters), read into an H5::VecStr that frees what HDF5 allocated.
template <> struct Codec<std::string> {
  static constexpr const char *sizeMismatchMessage = "the dimension does not match";

  template <class Owner> static void writeScalar(Owner &o, const Transfer &t, const std::string &v) {
    const char *p = v.c_str();
    if (t.write(&p) < 0)
      throwTransferFailed(o.getPath(), true);
  }
  template <class Owner> static std::string readScalar(Owner &o, const Transfer &t) {
    VecStr buf(1);
    if (t.read(buf.data()) < 0)
      throwTransferFailed(o.getPath(), false);
    if (!buf[0])
      throwNullString(o.getPath());
    return std::string(buf[0]);
  }
  template <class Owner> static void writeArray(Owner &o, const Transfer &t, const std::vector<std::string> &v) {
    if (v.empty())
      return;
    VecStr buf(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
      buf[i] = mallocCopy(v[i]);
    if (t.write(buf.data()) < 0)
      throwTransferFailed(o.getPath(), true);
  }
  template <class Owner> static std::vector<std::string> readArray(Owner &o, const Transfer &t, std::size_t n) {
    std::vector<std::string> v;
    if (n == 0)
      return v;
    VecStr buf(n);
    if (t.read(buf.data()) < 0)
      throwTransferFailed(o.getPath(), false);
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!buf[i])
        throwNullString(o.getPath());
      v.emplace_back(buf[i]);
    }
    return v;
  }
  template <class Owner>
  static void writeMatrix(Owner &o, const Transfer &t, int rows, int cols, const std::vector<std::vector<std::string>> &m) {
    std::vector<std::string> flat;
    flat.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (const auto &row : m)
      flat.insert(flat.end(), row.begin(), row.end());
    writeArray(o, t, flat);
  }
  template <class Owner>
  static std::vector<std::vector<std::string>> readMatrix(Owner &o, const Transfer &t, int rows, int cols) {
    std::vector<std::string> flat = readArray(o, t, static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::vector<std::vector<std::string>> m(rows);
    for (int i = 0; i < rows; ++i)
      m[i].assign(std::make_move_iterator(flat.begin() + static_cast<std::ptrdiff_t>(i) * cols),
                  std::make_move_iterator(flat.begin() + static_cast<std::ptrdiff_t>(i + 1) * cols));
    return m;
  }
};

// Size checks of write: the vector's length, the matrix's rows and then every row's length.
template <class E, class Owner> void checkVectorSize(Owner &o, int size, const std::vector<E> &v) {
  if (static_cast<int>(v.size()) != size)
    throwSizeMismatch(o.getPath(), Codec<E>::sizeMismatchMessage);
}
template <class E, class Owner> void checkMatrixSize(Owner &o, int rows, int cols, const std::vector<std::vector<E>> &m) {
  if (static_cast<int>(m.size()) != rows)
    throwSizeMismatch(o.getPath(), "Size mismatch in write.");
  for (const auto &row : m)
    if (static_cast<int>(row.size()) != cols)
      throwSizeMismatch(o.getPath(), "Size mismatch in write.");
}

} // namespace Internal
} // namespace H5

#endif
