#ifndef CHRONAK_SIMPLE_TRANSFER_H
#define CHRONAK_SIMPLE_TRANSFER_H

#include <hdf5.h>

#include <complex>
#include <cstddef>
#include <string>
#include <vector>
#include "timeseries/export.h"

// Applies the macro X to each of the fifteen element types, e.g. for explicit instantiation.
#define CHRONAK_FOR_EACH_ELEMENT_TYPE(X)                                                                               \
  X(char)                                                                                                              \
  X(signed char)                                                                                                       \
  X(unsigned char)                                                                                                     \
  X(short)                                                                                                             \
  X(unsigned short)                                                                                                    \
  X(int)                                                                                                               \
  X(unsigned int)                                                                                                      \
  X(long)                                                                                                              \
  X(unsigned long)                                                                                                     \
  X(float)                                                                                                             \
  X(double)                                                                                                            \
  X(long double)                                                                                                       \
  X(std::string)                                                                                                       \
  X(std::complex<float>)                                                                                               \
  X(std::complex<double>)

namespace H5 {

// Transfer buffer of variable-length strings: an array of C-string pointers, each either
// null or a string allocated with malloc (by us or by the HDF5 library). The destructor
// frees every pointer with free() and then the array, so a read whose result is being
// built when an exception passes loses no memory.
class CHRONAK_EXPORT VecStr {
public:
  explicit VecStr(std::size_t n = 0) : ptr(n, nullptr) {}
  ~VecStr();
  VecStr(const VecStr &) = delete;
  VecStr &operator=(const VecStr &) = delete;

  // Appends a pointer; the buffer takes ownership of it.
  void push_back(char *p);
  // The pointer array as HDF5 wants it for writing and reading.
  char **data() { return ptr.data(); }
  std::size_t size() const { return ptr.size(); }
  char *&operator[](std::size_t i) { return ptr[i]; }
  char *operator[](std::size_t i) const { return ptr[i]; }

private:
  std::vector<char *> ptr;
};

namespace Internal {

// The kind of an element type, as far as opening checks and transfers care.
enum class ElementKind { numeric, string, complex };

template <class E> struct ElementInfo {
  static constexpr ElementKind kind = ElementKind::numeric;
  static constexpr std::size_t size = sizeof(E);
};
template <> struct ElementInfo<std::string> {
  static constexpr ElementKind kind = ElementKind::string;
  // A transferred string is one pointer to its characters.
  static constexpr std::size_t size = sizeof(char *);
};
template <class R> struct ElementInfo<std::complex<R>> {
  static constexpr ElementKind kind = ElementKind::complex;
  static constexpr std::size_t size = sizeof(std::complex<R>);
};

// The C++ spelling of an element type, for error messages ("double", "std::string", ...).
template <class E> CHRONAK_EXPORT const char *elementTypeName();
#define CHRONAK_ELEMENT_TYPE_NAME(E) template <> const char *elementTypeName<E>();
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_ELEMENT_TYPE_NAME)
#undef CHRONAK_ELEMENT_TYPE_NAME

// Checks, when an existing dataset or attribute is opened with a class of a given shape,
// that its dataspace has `rank` dimensions (0: a scalar dataspace) and that its element
// count fits an int. Returns the current extents. Throws H5::Exception with `path`.
std::vector<hsize_t> checkStoredShape(hid_t space, int rank, const std::string &path);

// Checks that a stored datatype can be read as an element of the given kind: integer or
// float classes for the numeric types, variable-length strings for std::string, a
// compound with numeric members "real" and "imag" for the complex types. Throws
// H5::Exception with `path`, naming `elementName`.
void checkStoredType(hid_t storedType, ElementKind kind, const char *elementName, const std::string &path);

// Copies a string into a new malloc'ed C string (up to its first NUL character).
char *mallocCopy(const std::string &s);

} // namespace Internal

} // namespace H5

#endif
