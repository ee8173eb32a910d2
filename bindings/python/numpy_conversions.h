#ifndef BINDINGS_PYTHON_NUMPY_CONVERSIONS_H
#define BINDINGS_PYTHON_NUMPY_CONVERSIONS_H

// The exchange of the matrix library's vectors and matrices with numpy arrays, instantiated
// in each binding module (numpy's interface table is per module: include this after the
// module's NPY_NO_DEPRECATED_API / numpy/arrayobject.h). Incoming arrays are always copied
// into an object of the declared type; results are copies, or views on the kernel's memory
// for non-const references and data members. A view keeps the proxy of the object owning its
// memory alive as the array's base, so that the memory outlives a dropped proxy.
//
// Every failure is a std::runtime_error with the texts the users of the binding see after
// the wrapper's "In function <name>, argument <n>: " prefix.

#include <Python.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "matrix/matrices.h"
#include "matrix/nested_rows.h"

namespace jorvak_binding {

// ---- what the types are -------------------------------------------------------------------

template<class T> struct IsVector : std::false_type {};
template<class S, class AT> struct IsVector<talvix::Vector<S, AT>> : std::true_type {};

template<class T> struct IsSparse : std::false_type {};
template<class AT> struct IsSparse<talvix::Matrix<talvix::Sparse, talvix::Ref, talvix::Ref, AT>> : std::true_type {};

template<class T> struct IsSymmetric : std::false_type {};
template<class R, class C, class AT> struct IsSymmetric<talvix::Matrix<talvix::Symmetric, R, C, AT>> : std::true_type {};

template<class T> struct IsRotation : std::false_type {};
template<class AT> struct IsRotation<talvix::Matrix<talvix::Rotation, talvix::Fixed<3>, talvix::Fixed<3>, AT>> : std::true_type {};

template<class T> using ElementOf = typename T::value_type;

// The element type of outgoing arrays: 32-bit integers for int vectors (NPY_INT32 is NPY_INT
// here), doubles for all others.
template<class T> constexpr int numpyTypeOf() { return std::is_same_v<ElementOf<T>, int> ? NPY_INT32 : NPY_DOUBLE; }

// ---- element types ------------------------------------------------------------------------

//! Whether numpy's type number is accepted for the target (int or double): the integer types
//! short to unsigned long long for both, float to long double for double targets only.
template<class AT> bool _checkNumPyType(int type, bool throwError) {
  constexpr bool isInt = std::is_same_v<AT, int>;
  bool ok = type >= NPY_SHORT && type <= (isInt ? NPY_ULONGLONG : NPY_LONGDOUBLE);
  if (!ok && throwError)
    throw std::runtime_error(isInt ? "Value is not of type integer." : "Value is not of type floating point.");
  return ok;
}

inline bool do_checkNumPyType(PyArrayObject *a) { return _checkNumPyType<double>(PyArray_TYPE(a), false); }

namespace detail {

template<class AT, class Src> AT convertElement(Src v) {
  if constexpr (std::is_same_v<AT, int> && std::is_integral_v<Src> && (sizeof(Src) > sizeof(int) || std::is_unsigned_v<Src>)) {
    // Keeping the low 32 bits would hand the kernel another number than the one given.
    if (v > static_cast<Src>(INT_MAX) || (std::is_signed_v<Src> && static_cast<long long>(v) < INT_MIN))
      throw std::runtime_error("Value " + std::to_string(v) + " does not fit into a 32-bit integer.");
  }
  return static_cast<AT>(v);
}

}

//! Element (i, j) (j = -1 for one dimension) of the array, read at its own type.
template<class AT> AT _arrayGet(PyArrayObject *a, int type, int i, int j) {
  const char *p = static_cast<const char *>(PyArray_DATA(a)) + static_cast<npy_intp>(i) * PyArray_STRIDE(a, 0) +
                  (j == -1 ? 0 : static_cast<npy_intp>(j) * PyArray_STRIDE(a, 1));
  using detail::convertElement;
  switch (type) {
    case NPY_SHORT: return convertElement<AT>(*reinterpret_cast<const npy_short *>(p));
    case NPY_USHORT: return convertElement<AT>(*reinterpret_cast<const npy_ushort *>(p));
    case NPY_INT: return convertElement<AT>(*reinterpret_cast<const npy_int *>(p));
    case NPY_UINT: return convertElement<AT>(*reinterpret_cast<const npy_uint *>(p));
    case NPY_LONG: return convertElement<AT>(*reinterpret_cast<const npy_long *>(p));
    case NPY_ULONG: return convertElement<AT>(*reinterpret_cast<const npy_ulong *>(p));
    case NPY_LONGLONG: return convertElement<AT>(*reinterpret_cast<const npy_longlong *>(p));
    case NPY_ULONGLONG: return convertElement<AT>(*reinterpret_cast<const npy_ulonglong *>(p));
    default: break;
  }
  if constexpr (std::is_same_v<AT, double>) {
    switch (type) {
      case NPY_FLOAT: return *reinterpret_cast<const npy_float *>(p);
      case NPY_DOUBLE: return *reinterpret_cast<const npy_double *>(p);
      case NPY_LONGDOUBLE: return static_cast<double>(*reinterpret_cast<const npy_longdouble *>(p));
      default: throw std::runtime_error("Value is not of type floating point (wrong element type).");
    }
  }
  throw std::runtime_error("Value is not of type integer (wrong element type).");
}

// ---- shapes of incoming arrays ------------------------------------------------------------

namespace detail {

template<class AT> void shapeLocal(talvix::Vector<talvix::Ref, AT> &v, int m, int) { v.resize(m); }
template<class AT> void shapeLocal(talvix::Vector<talvix::Var, AT> &v, int m, int) { v.resize(m); }
template<int M, class AT> void shapeLocal(talvix::Vector<talvix::Fixed<M>, AT> &, int m, int) {
  if (m != M)
    throw std::runtime_error("A fixed vector cannot be resized.");
}
template<class AT> void shapeLocal(talvix::Matrix<talvix::General, talvix::Ref, talvix::Ref, AT> &A, int m, int n) {
  A.resize(m, n);
}
template<class AT> void shapeLocal(talvix::Matrix<talvix::General, talvix::Var, talvix::Var, AT> &A, int m, int n) {
  A.resize(m, n);
}
template<int M, class AT> void shapeLocal(talvix::Matrix<talvix::General, talvix::Fixed<M>, talvix::Var, AT> &A, int m, int n) {
  if (m != M)
    throw std::runtime_error("A fixed-var matrix can only be resized in the second dimension.");
  A.resize(n);
}
template<int M, int N, class AT>
void shapeLocal(talvix::Matrix<talvix::General, talvix::Fixed<M>, talvix::Fixed<N>, AT> &, int m, int n) {
  if (m != M || n != N)
    throw std::runtime_error("A fixed matrix cannot be resized.");
}
template<class AT>
void shapeLocal(talvix::Matrix<talvix::Rotation, talvix::Fixed<3>, talvix::Fixed<3>, AT> &, int m, int n) {
  if (m != 3 || n != 3)
    throw std::runtime_error("A fixed matrix cannot be resized.");
}
template<class AT> void shapeLocal(talvix::SquareMatrix<talvix::Ref, AT> &A, int m, int n) {
  if (m != n)
    throw std::runtime_error("Cannot resize a square matrix with different dimensions for rows and columns.");
  A.resize(m);
}
template<int M, class AT> void shapeLocal(talvix::SquareMatrix<talvix::Fixed<M>, AT> &, int m, int n) {
  if (m != M || n != M)
    throw std::runtime_error("A fixed matrix cannot be resized.");
}
template<class AT> void shapeLocal(talvix::Matrix<talvix::Symmetric, talvix::Ref, talvix::Ref, AT> &A, int m, int n) {
  if (m != n)
    throw std::runtime_error("A symmetric matrix cannot have different dimensions for rows and columns.");
  A.resize(m);
}
template<int M, class AT>
void shapeLocal(talvix::Matrix<talvix::Symmetric, talvix::Fixed<M>, talvix::Fixed<M>, AT> &, int m, int n) {
  if (m != M || n != M)
    throw std::runtime_error("A fixed symmetric matrix cannot be resized.");
}
// Room for every element: row i holds columns 0 .. n-1.
template<class AT> void shapeLocal(talvix::Matrix<talvix::Sparse, talvix::Ref, talvix::Ref, AT> &A, int m, int n) {
  A.resize(m, n, m * n);
  for (int i = 0; i <= m; ++i)
    A.Ip()[i] = i * n;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      A.Jp()[i * n + j] = j;
}

template<class T> void setElement(T &A, int i, int j, ElementOf<T> v) {
  if constexpr (IsVector<T>::value)
    A(i) = v;
  else if constexpr (IsSparse<T>::value)
    A()[A.Ip()[i] + j] = v;
  else if constexpr (IsSymmetric<T>::value)
    A(std::max(i, j), std::min(i, j)) = v;
  else
    A(i, j) = v;
}

template<class T> ElementOf<T> getElement(const T &A, int i, int j) {
  if constexpr (IsVector<T>::value)
    return A(i);
  else
    return A(i, j);
}

template<class T> int rowsOf(const T &A) {
  if constexpr (IsVector<T>::value)
    return A.size();
  else
    return A.rows();
}
template<class T> int colsOf(const T &A) {
  if constexpr (IsVector<T>::value)
    return 1;
  else
    return A.cols();
}

}

// ---- in -----------------------------------------------------------------------------------

//! Fills target from the numpy array obj (checked: array, dimensions, element type, shape).
template<class T> void fillFromArray(T &target, PyObject *obj) {
  if (!PyArray_Check(obj))
    throw std::runtime_error("Wrong type.");
  auto *a = reinterpret_cast<PyArrayObject *>(obj);
  constexpr bool vec = IsVector<T>::value;
  if (PyArray_NDIM(a) != (vec ? 1 : 2))
    throw std::runtime_error(vec ? "Must have 1 dimension." : "Must have 2 dimension.");
  int type = PyArray_TYPE(a);
  _checkNumPyType<ElementOf<T>>(type, true);
  if (PyArray_DIM(a, 0) > INT_MAX || (!vec && PyArray_DIM(a, 1) > INT_MAX))
    throw std::runtime_error("Array too large.");
  int m = static_cast<int>(PyArray_DIM(a, 0));
  int n = vec ? 1 : static_cast<int>(PyArray_DIM(a, 1));
  detail::shapeLocal(target, m, n);
  // A symmetric target keeps one triangle: an array whose other triangle differs is refused as
  // the matrix reader refuses it, rather than losing that triangle without a word.
  if constexpr (IsSymmetric<T>::value)
    for (int i = 0; i < m; ++i)
      for (int j = i + 1; j < n; ++j)
        if (talvix::detail::notSymmetric(_arrayGet<ElementOf<T>>(a, type, i, j), _arrayGet<ElementOf<T>>(a, type, j, i)))
          talvix::detail::throwNotSymmetric();
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      detail::setElement(target, i, j, _arrayGet<ElementOf<T>>(a, type, i, vec ? -1 : j));
}

//! The wrapped object itself when obj is one, else local filled from the array.
template<class T> T *_typemapInPtr(T *&result, PyObject *obj, swig_type_info *type, T &local) {
  void *p = nullptr;
  if (type && SWIG_IsOK(SWIG_ConvertPtr(obj, &p, type, 0)) && p) {
    result = static_cast<T *>(p);
    return result;
  }
  fillFromArray(local, obj);
  result = &local;
  return result;
}
template<class T> T *_typemapInVecPtr(T *&result, PyObject *obj, swig_type_info *type, T &local) {
  return _typemapInPtr(result, obj, type, local);
}
template<class T> T *_typemapInMatPtr(T *&result, PyObject *obj, swig_type_info *type, T &local) {
  return _typemapInPtr(result, obj, type, local);
}

namespace detail {

// Replaces the held object by a copy of src: copy construction gives every storage its own
// block of src's size (assigning would keep the held object's size).
template<class T, class Holder> void replaceHeld(Holder &holder, const T &src) {
  if constexpr (std::is_same_v<Holder, T>) {
    holder.~T();
    new (&holder) T(src);
  } else
    holder = src;  // the generator's value holder copy-constructs
}

}

//! A new object in the holder (the declared type or the generator's value holder of it).
template<class T, class Holder> void _typemapInValue(Holder &holder, PyObject *obj, swig_type_info *type) {
  void *p = nullptr;
  if (type && SWIG_IsOK(SWIG_ConvertPtr(obj, &p, type, 0)) && p) {
    detail::replaceHeld(holder, *static_cast<T *>(p));
    return;
  }
  T local;
  fillFromArray(local, obj);
  detail::replaceHeld(holder, local);
}
template<class T, class Holder> void _typemapInVecValue(Holder &holder, PyObject *obj, swig_type_info *type) {
  _typemapInValue<T>(holder, obj, type);
}
template<class T, class Holder> void _typemapInMatValue(Holder &holder, PyObject *obj, swig_type_info *type) {
  _typemapInValue<T>(holder, obj, type);
}

// ---- argout -------------------------------------------------------------------------------

//! Writes local back into the caller's array after the call (nothing for a wrapped object).
template<class T> void _typemapArgout(T *arg, PyObject *obj, swig_type_info *, T &local) {
  if (arg != &local)
    return;
  if (!PyArray_Check(obj))
    throw std::runtime_error("Wrong type.");
  auto *a = reinterpret_cast<PyArrayObject *>(obj);
  if (PyArray_TYPE(a) != numpyTypeOf<T>())
    throw std::runtime_error("Wrong type of numpy array.");
  constexpr bool vec = IsVector<T>::value;
  int m = detail::rowsOf(local), n = detail::colsOf(local);
  if (vec) {
    if (PyArray_DIM(a, 0) != m)
      throw std::runtime_error("Dimension has changed");
  } else {
    if (PyArray_DIM(a, 0) != m)
      throw std::runtime_error("Number of rows has changed");
    if (PyArray_DIM(a, 1) != n)
      throw std::runtime_error("Number of cols has changed");
  }
  char *data = static_cast<char *>(PyArray_DATA(a));
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      *reinterpret_cast<ElementOf<T> *>(data + static_cast<npy_intp>(i) * PyArray_STRIDE(a, 0) +
                                         (vec ? 0 : static_cast<npy_intp>(j) * PyArray_STRIDE(a, 1))) =
        detail::getElement(local, i, j);
}
template<class T> void _typemapArgoutVec(T *arg, PyObject *obj, swig_type_info *type, T &local) {
  _typemapArgout(arg, obj, type, local);
}
template<class T> void _typemapArgoutMat(T *arg, PyObject *obj, swig_type_info *type, T &local) {
  _typemapArgout(arg, obj, type, local);
}

// ---- out ----------------------------------------------------------------------------------

//! A new array holding a copy; result is set before anything else can fail.
template<class T> void _typemapOutOwnMemory(const T &A, PyObject *&result) {
  constexpr bool vec = IsVector<T>::value;
  npy_intp dims[2] = {detail::rowsOf(A), detail::colsOf(A)};
  result = PyArray_SimpleNew(vec ? 1 : 2, dims, numpyTypeOf<T>());
  if (!result)
    throw std::runtime_error("Cannot create ndarray");
  auto *a = reinterpret_cast<PyArrayObject *>(result);
  auto *data = static_cast<ElementOf<T> *>(PyArray_DATA(a));
  if constexpr (vec) {
    if (dims[0] > 0)
      std::copy(&A(0), &A(0) + dims[0], data);
  } else {
    for (int i = 0; i < dims[0]; ++i)
      for (int j = 0; j < dims[1]; ++j)
        data[i * dims[1] + j] = A(i, j);
  }
}
template<class T> void _typemapOutVecOwnMemory(const T &A, PyObject *&result) { _typemapOutOwnMemory(A, result); }
template<class T> void _typemapOutMatOwnMemory(const T &A, PyObject *&result) { _typemapOutOwnMemory(A, result); }

//! An array viewing A's memory; owner (the proxy of the object holding A, may be null)
//! becomes the array's base, so the memory lives as long as the array.
template<class T> void _typemapOutShareMemory(T &A, PyObject *&result, PyObject *owner) {
  constexpr bool vec = IsVector<T>::value;
  constexpr npy_intp es = sizeof(ElementOf<T>);
  npy_intp dims[2] = {detail::rowsOf(A), detail::colsOf(A)};
  npy_intp strides[2] = {es, es};
  if constexpr (IsSparse<T>::value) {
    A.blasOrder();  // throws: compressed rows have no storage order to view
  } else if constexpr (IsRotation<T>::value) {
    strides[0] = 3 * es;  // row-major inside the object
  } else if constexpr (!vec) {
    if (A.blasOrder() == CblasRowMajor)
      strides[0] = static_cast<npy_intp>(A.ldim()) * es;
    else
      strides[1] = static_cast<npy_intp>(A.ldim()) * es;
  }
  void *data = dims[0] * dims[1] > 0 ? static_cast<void *>(A()) : nullptr;
  result = PyArray_New(&PyArray_Type, vec ? 1 : 2, dims, numpyTypeOf<T>(), strides, data, 0,
                       NPY_ARRAY_WRITEABLE | NPY_ARRAY_ALIGNED, nullptr);
  if (!result)
    throw std::runtime_error("Cannot create ndarray");
  PyArray_UpdateFlags(reinterpret_cast<PyArrayObject *>(result), NPY_ARRAY_C_CONTIGUOUS | NPY_ARRAY_F_CONTIGUOUS);
  if (owner) {
    Py_INCREF(owner);
    if (PyArray_SetBaseObject(reinterpret_cast<PyArrayObject *>(result), owner) != 0) {
      Py_DECREF(result);
      result = nullptr;
      throw std::runtime_error("Cannot create ndarray");
    }
  }
}
template<class T> void _typemapOutVecShareMemory(T &A, PyObject *&result, PyObject *owner) {
  _typemapOutShareMemory(A, result, owner);
}
template<class T> void _typemapOutMatShareMemory(T &A, PyObject *&result, PyObject *owner) {
  _typemapOutShareMemory(A, result, owner);
}

// ---- overloads ----------------------------------------------------------------------------

template<class T> bool _typemapChecktype(PyObject *obj, swig_type_info *type) {
  void *p = nullptr;
  if (type && SWIG_IsOK(SWIG_ConvertPtr(obj, &p, type, SWIG_POINTER_NO_NULL)))
    return true;
  if (!PyArray_Check(obj))
    return false;
  auto *a = reinterpret_cast<PyArrayObject *>(obj);
  if (PyArray_NDIM(a) != (IsVector<T>::value ? 1 : 2))
    return false;
  return _checkNumPyType<ElementOf<T>>(PyArray_TYPE(a), false);
}
template<class T> bool _typemapChecktypeVec(PyObject *obj, swig_type_info *type) { return _typemapChecktype<T>(obj, type); }
template<class T> bool _typemapChecktypeMat(PyObject *obj, swig_type_info *type) { return _typemapChecktype<T>(obj, type); }

}

#endif
