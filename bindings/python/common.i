// Shared by every binding module: the hand-written set-up, the error guard of all wrapped
// operations, and the conversions of the matrix library's types (opaque to the generator,
// exchanged as numpy arrays) and of DOM elements (exchanged as ElementTree elements).

%begin %{
#define SWIG_PYTHON_CAST_MODE
%}

%{
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>
#include "bindings/python/numpy_conversions.h"
#include "bindings/python/module_setup.h"
%}

%init %{
  if (!jorvak_binding::initGlobals())
    return NULL;
  import_array();
%}

%include <std_string.i>
%include <std_shared_ptr.i>

// A kernel error reaches Python as MemoryError with its text; the error a Python override
// raised reaches it as itself (module_setup.h, setKernelError).
%exception {
  try {
    $action
  } catch (abi::__forced_unwind &) {
    // A thread that wants the interpreter back after its end is ended by an unwind, which must
    // go on: one that is caught ends the process (SIGABRT).
    throw;
  } catch (const std::exception &ex) {
    jorvak_binding::setKernelError(ex, PyExc_MemoryError, "$parentclasssymname", "$name");
    SWIG_fail;
  } catch (...) {
    PyErr_SetString(PyExc_MemoryError, "Unknown c++ exception");
    SWIG_fail;
  }
}

// The place of a failed override: its Python class and method, and the kernel element the
// director is (elementPathOf: the kernel modules' overload, proxy_registry.h).
%{
#define JORVAK_OVERRIDE_PLACE jorvak_binding::overridePlace(swig_get_self(), __func__, jorvak_binding::elementPathOf(this))
%}
%feature("director:except") %{
  if ($error != NULL)
    jorvak_binding::_directorExcept($error, JORVAK_OVERRIDE_PLACE);
%}

%define JORVAK_CONVERSION_FAIL(code)
  try {
    code
  } catch (const std::exception &ex) {
    PyErr_SetString(PyExc_RuntimeError, (std::string("In function $symname, argument $argnum: ") + ex.what()).c_str());
    SWIG_fail;
  }
%enddef

%define JORVAK_RESULT_FAIL(code)
  try {
    code
  } catch (const std::exception &ex) {
    Py_XDECREF($result);
    $result = nullptr;
    PyErr_SetString(PyExc_RuntimeError, (std::string("In function $symname, result: ") + ex.what()).c_str());
    SWIG_fail;
  }
%enddef

// The typemaps of one matrix type; KIND is Vec or Mat.
%define JORVAK_MATRIX_TYPE(TYPE, KIND)

%typemap(in) const TYPE & (TYPE temp), const TYPE * (TYPE temp) {
  JORVAK_CONVERSION_FAIL(jorvak_binding::_typemapIn ## KIND ## Ptr($1, $input, $descriptor(TYPE *), temp);)
}
%typemap(in) TYPE & (TYPE temp), TYPE * (TYPE temp) {
  JORVAK_CONVERSION_FAIL(jorvak_binding::_typemapIn ## KIND ## Ptr($1, $input, $descriptor(TYPE *), temp);)
}
%typemap(argout) TYPE &, TYPE * {
  JORVAK_CONVERSION_FAIL(jorvak_binding::_typemapArgout ## KIND($1, $input, $descriptor(TYPE *), temp$argnum);)
}
%typemap(argout) const TYPE &, const TYPE * "";
%typemap(in) TYPE {
  JORVAK_CONVERSION_FAIL(jorvak_binding::_typemapIn ## KIND ## Value<TYPE>($1, $input, $descriptor(TYPE *));)
}
%typemap(out) TYPE {
  JORVAK_RESULT_FAIL(jorvak_binding::_typemapOut ## KIND ## OwnMemory(static_cast<const TYPE &>($1), $result);)
}
%typemap(out) const TYPE & {
  JORVAK_RESULT_FAIL(jorvak_binding::_typemapOut ## KIND ## OwnMemory(*$1, $result);)
}
// Non-const references and data members view the object's memory; the proxy of the object
// (the first argument) keeps it alive.
%typemap(out) TYPE &, TYPE * {
  if (!$1) {
    $result = SWIG_Py_Void();
  } else {
    JORVAK_RESULT_FAIL(jorvak_binding::_typemapOut ## KIND ## ShareMemory(*$1, $result, swig_obj[0]);)
  }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) TYPE, const TYPE &, TYPE &, TYPE *, const TYPE * {
  $1 = jorvak_binding::_typemapChecktype ## KIND<TYPE>($input, $descriptor(TYPE *)) ? 1 : 0;
}
// Arguments handed to a Python override are copies; its results are converted back.
%typemap(directorin) const TYPE &, TYPE & {
  PyObject *array = nullptr;
  jorvak_binding::_typemapOut ## KIND ## OwnMemory(static_cast<const TYPE &>($1), array);
  $input = array;
}
%typemap(directorin) TYPE {
  PyObject *array = nullptr;
  jorvak_binding::_typemapOut ## KIND ## OwnMemory(static_cast<const TYPE &>($1), array);
  $input = array;
}
%typemap(directorout) TYPE {
  jorvak_binding::_typemapIn ## KIND ## Value<TYPE>($result, $input, $descriptor(TYPE *));
}
%enddef

// The matrix library's types, declared opaque: the generator never reads matrix/.
// Results by value are held as the wrapper's value holder, which copy-constructs: assigning to
// a default Ref matrix would write into its empty block (Ref assignment never resizes).
%feature("valuewrapper") talvix::Vec;
%feature("valuewrapper") talvix::VecInt;
%feature("valuewrapper") talvix::Mat;
%feature("valuewrapper") talvix::SqrMat;
%feature("valuewrapper") talvix::SymMat;
%feature("valuewrapper") talvix::SparseMat;
%feature("novaluewrapper") talvix::VecV;
%feature("novaluewrapper") talvix::Vec2;
%feature("novaluewrapper") talvix::Vec3;
%feature("novaluewrapper") talvix::MatV;
%feature("novaluewrapper") talvix::Mat3xV;
%feature("novaluewrapper") talvix::Mat3x2;
%feature("novaluewrapper") talvix::SqrMat3;
%feature("novaluewrapper") talvix::SymMat3;
%feature("novaluewrapper") talvix::RotMat3;
namespace talvix {
class Vec; class VecV; class Vec2; class Vec3; class VecInt;
class Mat; class MatV; class Mat3xV; class Mat3x2; class SqrMat; class SqrMat3;
class SymMat; class SymMat3; class SparseMat; class RotMat3;
}
JORVAK_MATRIX_TYPE(talvix::Vec, Vec)
JORVAK_MATRIX_TYPE(talvix::VecV, Vec)
JORVAK_MATRIX_TYPE(talvix::Vec2, Vec)
JORVAK_MATRIX_TYPE(talvix::Vec3, Vec)
JORVAK_MATRIX_TYPE(talvix::VecInt, Vec)
JORVAK_MATRIX_TYPE(talvix::Mat, Mat)
JORVAK_MATRIX_TYPE(talvix::MatV, Mat)
JORVAK_MATRIX_TYPE(talvix::Mat3xV, Mat)
JORVAK_MATRIX_TYPE(talvix::Mat3x2, Mat)
JORVAK_MATRIX_TYPE(talvix::SqrMat, Mat)
JORVAK_MATRIX_TYPE(talvix::SqrMat3, Mat)
JORVAK_MATRIX_TYPE(talvix::SymMat, Mat)
JORVAK_MATRIX_TYPE(talvix::SymMat3, Mat)
JORVAK_MATRIX_TYPE(talvix::SparseMat, Mat)
JORVAK_MATRIX_TYPE(talvix::RotMat3, Mat)

namespace Jorvak { class PlotFeatureEnum; }

// The XML of Python-derived elements: ElementTree elements in Python.
namespace xercesc { class DOMElement; }
%typemap(in) xercesc::DOMElement * {
  JORVAK_CONVERSION_FAIL(jorvak_binding::_typemapInDOMElement($1, $input);)
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) xercesc::DOMElement * { $1 = 1; }
// A director call of initializeUsingXML registers its element pair from the conversion of its
// argument until it returns; on a failure of the override the exception handler releases it.
%typemap(directorin) xercesc::DOMElement * {
  if (swig_get_self())
    $input = jorvak_binding::directorDOMArgument($1);
}
%typemap(directorargout) xercesc::DOMElement * {
  jorvak_binding::endDirectorDOMCall();
}
%feature("director:except") Jorvak::Element::initializeUsingXML %{
  if ($error != NULL) {
    jorvak_binding::endDirectorDOMCall();
    jorvak_binding::_directorExcept($error, JORVAK_OVERRIDE_PLACE);
  }
  jorvak_binding::endDirectorDOMCall();
%}

// For tests: the record this module uses.
%inline %{
unsigned long long _jorvakGlobalsAddress() { return reinterpret_cast<unsigned long long>(jorvak_binding::globals); }
%}
