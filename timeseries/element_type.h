#ifndef CHRONAK_ELEMENT_TYPE_H
#define CHRONAK_ELEMENT_TYPE_H

#include <complex>
#include <string>
#include <hdf5.h>
#include "timeseries/export.h"

namespace H5 {

// Kind and shape of a stored object. The values cross the library's interface.
enum ElementType {
  simpleDatasetScalar = 0,   // dataset of rank 0                      -> SimpleDataset<T>
  simpleDatasetVector = 1,   // dataset of rank 1, fixed length        -> SimpleDataset<std::vector<T>>
  simpleDatasetMatrix = 2,   // dataset of rank 2, both fixed          -> SimpleDataset<std::vector<std::vector<T>>>
  vectorSerie = 3,           // rank 2, first unlimited, second fixed  -> VectorSerie<T>
  simpleAttributeScalar = 4, // attribute of rank 0                    -> SimpleAttribute<T>
  simpleAttributeVector = 5, // attribute of rank 1                    -> SimpleAttribute<std::vector<T>>
  simpleAttributeMatrix = 6  // attribute of rank 2                    -> SimpleAttribute<std::vector<std::vector<T>>>
};

// The HDF5 datatype of an element type, for files and for memory. Declared for exactly the
// fifteen element types char, signed char, unsigned char, short, unsigned short, int,
// unsigned int, long, unsigned long, float, double, long double, std::string,
// std::complex<float>, std::complex<double>. The caller never closes the returned id: it
// belongs to HDF5 (the native types) or to the process-wide cache of this library (the
// string and complex types). After the first call nothing is created.
template <class T> CHRONAK_EXPORT hid_t toH5Type();

template <> hid_t toH5Type<char>();
template <> hid_t toH5Type<signed char>();
template <> hid_t toH5Type<unsigned char>();
template <> hid_t toH5Type<short>();
template <> hid_t toH5Type<unsigned short>();
template <> hid_t toH5Type<int>();
template <> hid_t toH5Type<unsigned int>();
template <> hid_t toH5Type<long>();
template <> hid_t toH5Type<unsigned long>();
template <> hid_t toH5Type<float>();
template <> hid_t toH5Type<double>();
template <> hid_t toH5Type<long double>();
template <> hid_t toH5Type<std::string>();
template <> hid_t toH5Type<std::complex<float>>();
template <> hid_t toH5Type<std::complex<double>>();

// The process-wide variable-length, null-terminated ASCII string type (a copy of H5T_C_S1
// with size H5T_VARIABLE); built on first use, never closed. Throws std::runtime_error
// "Internal error: Can not create varaible length string datatype." if the size cannot be
// set. Calls from several threads get the one type (the first builds it, the others wait).
CHRONAK_EXPORT hid_t returnVarLenStrDatatypeID();

// The process-wide compound {real at 0, imag at sizeof(T)} of size 2*sizeof(T): the memory
// layout of std::complex<T>. Instantiated for float and double; built on first use, never
// closed. Calls from several threads get the one type (the first builds it, the others
// wait). Throws H5::Exception when HDF5 refuses to build it.
template <class T> CHRONAK_EXPORT hid_t returnComplexDoubleDatatypeID();

// A value that stands for a type, to hand element types to generic code.
template <class T> struct TypeTag {
  using type = T;
};

namespace Internal {

// Calls f(TypeTag<E>{}) for the first of the fifteen element types E, in the binding order
// of the type table, whose datatype compares equal (H5Tequal) to `nativeType`; returns
// false without calling f when none does. Since char and signed char map to the same HDF5
// type, signed 8-bit integers always come out as char.
template <class F> bool dispatchElementType(hid_t nativeType, F &&f);

template <class F, class E, class... Rest> bool dispatchElementTypeImpl(hid_t nativeType, F &f) {
  if (H5Tequal(nativeType, toH5Type<E>()) > 0) {
    f(TypeTag<E>{});
    return true;
  }
  if constexpr (sizeof...(Rest) > 0)
    return dispatchElementTypeImpl<F, Rest...>(nativeType, f);
  else
    return false;
}

template <class F> bool dispatchElementType(hid_t nativeType, F &&f) {
  return dispatchElementTypeImpl<F, char, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                                 unsigned long, float, double, long double, std::string, std::complex<float>,
                                 std::complex<double>>(nativeType, f);
}

} // namespace Internal

} // namespace H5

#endif
