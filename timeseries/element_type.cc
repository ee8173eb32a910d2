#include "timeseries/element_type.h"

#include <stdexcept>

namespace H5 {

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

namespace {
// The cached string type; -1 until built. Never closed.
hid_t varLenStrDatatypeID = -1;
} // namespace

hid_t returnVarLenStrDatatypeID() {
  if (varLenStrDatatypeID >= 0)
    return varLenStrDatatypeID;
  H5open();
  varLenStrDatatypeID = H5Tcopy(H5T_C_S1);
  if (H5Tset_size(varLenStrDatatypeID, H5T_VARIABLE) < 0)
    throw std::runtime_error("Internal error: Can not create varaible length string datatype.");
  return varLenStrDatatypeID;
}

template <class T> hid_t returnComplexDoubleDatatypeID() {
  static hid_t complexDataType = -1;
  static bool init = true;
  if (!init)
    return complexDataType;
  complexDataType = H5Tcreate(H5T_COMPOUND, 2 * sizeof(T));
  H5Tinsert(complexDataType, "real", 0, toH5Type<T>());
  H5Tinsert(complexDataType, "imag", sizeof(T), toH5Type<T>());
  init = false;
  return complexDataType;
}

template hid_t returnComplexDoubleDatatypeID<float>();
template hid_t returnComplexDoubleDatatypeID<double>();

} // namespace H5
