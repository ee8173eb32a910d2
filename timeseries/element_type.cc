/*
 * Maps C++ element types to HDF5 datatype ids. Native types hand out HDF5's own ids, while the
 * string and complex types are built on first request and kept in function-local statics. The
 * complex builder asks toH5Type again for its component type.
 */
#include "timeseries/element_type.h"

#include <stdexcept>
#include <string>
#include "timeseries/exception.h"

namespace H5 {

// The native ids are variables that HDF5 fills in when it initialises, so H5open runs before they
// are read; repeating it is harmless.
template <> hid_t toH5Type<char>() { H5open(); return H5T_NATIVE_CHAR; }
template <> hid_t toH5Type<signed char>() { H5open(); return H5T_NATIVE_SCHAR; }
template <> hid_t toH5Type<unsigned char>() { H5open(); return H5T_NATIVE_UCHAR; }
template <> hid_t toH5Type<short>() { H5open(); return H5T_NATIVE_SHORT; }
template <> hid_t toH5Type<unsigned short>() { H5open(); return H5T_NATIVE_USHORT; }
template <> hid_t toH5Type<int>() { H5open(); return H5T_NATIVE_INT; }
template <> hid_t toH5Type<unsigned int>() { H5open(); return H5T_NATIVE_UINT; }
template <> hid_t toH5Type<long>() { H5open(); return H5T_NATIVE_LONG; }
template <> hid_t toH5Type<unsigned long>() { H5open(); return H5T_NATIVE_ULONG; }
template <> hid_t toH5Type<float>() { H5open(); return H5T_NATIVE_FLOAT; }
template <> hid_t toH5Type<double>() { H5open(); return H5T_NATIVE_DOUBLE; }
template <> hid_t toH5Type<long double>() { H5open(); return H5T_NATIVE_LDOUBLE; }
template <> hid_t toH5Type<std::string>() { return returnVarLenStrDatatypeID(); }
template <> hid_t toH5Type<std::complex<float>>() { return returnComplexDoubleDatatypeID<float>(); }
template <> hid_t toH5Type<std::complex<double>>() { return returnComplexDoubleDatatypeID<double>(); }

// The built types are made once per process by the first call (magic statics: a call that
// races with the first waits for it) and never closed. A failed build throws and is tried
// again by the next call.

namespace {

hid_t makeVarLenStrDatatype() {
  H5open();
  // Predefined types are immutable, so the size is set on a copy.
  const hid_t type = H5Tcopy(H5T_C_S1);
  if (type < 0)
    throw Exception("<string datatype>", "Copying the C string datatype failed.", Internal::hdf5ErrorStack());
  if (H5Tset_size(type, H5T_VARIABLE) < 0) {
    // The static stays unset after a throw and the next call copies again, so an unclosed copy
    // would leak at each attempt.
    H5Tclose(type);
    throw std::runtime_error("Internal error: Can not create varaible length string datatype.");
  }
  return type;
}

template <class T> hid_t makeComplexDatatype() {
  const std::string path = std::string("<complex datatype of ") + (sizeof(T) == sizeof(float) ? "float" : "double") + ">";
  hid_t type = H5Tcreate(H5T_COMPOUND, 2 * sizeof(T));
  if (type < 0)
    throw Exception(path, "Creating the datatype failed.", Internal::hdf5ErrorStack());
  // Offsets follow std::complex's layout, real part first: for double 0 and 8 in 16 bytes, for
  // float 0 and 4 in 8.
  if (H5Tinsert(type, "real", 0, toH5Type<T>()) < 0 || H5Tinsert(type, "imag", sizeof(T), toH5Type<T>()) < 0) {
    // Read before H5Tclose, which would clear the error stack.
    std::string errors = Internal::hdf5ErrorStack();
    H5Tclose(type);
    throw Exception(path, "Inserting the members real and imag failed.", std::move(errors));
  }
  return type;
}

} // namespace

hid_t returnVarLenStrDatatypeID() {
  static const hid_t type = makeVarLenStrDatatype();
  return type;
}

template <class T> hid_t returnComplexDoubleDatatypeID() {
  // Each T has its own static, so float and double never share an id.
  static const hid_t type = makeComplexDatatype<T>();
  return type;
}

// The template's body is visible only here, so other sources link against these two
// instantiations.
template hid_t returnComplexDoubleDatatypeID<float>();
template hid_t returnComplexDoubleDatatypeID<double>();

} // namespace H5
