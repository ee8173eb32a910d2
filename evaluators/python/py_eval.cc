// The Python evaluator's values: kinds, conversions from and to plain values, indices,
// calls of the functions of the package plexary and symbolic functions.

#define PY_ARRAY_UNIQUE_SYMBOL plexary_py_eval_ARRAY_API
// This has to stand before the numpy headers to take effect. It hides the deprecated interface,
// which is why array fields are read through accessors such as PyArray_DIM and PyArray_TYPE.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include "evaluators/python/py_eval.h"

#include <numpy/arrayobject.h>
#include <numpy/arrayscalars.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace std;
using namespace PythonCpp;

namespace Plexary {

namespace {

// Element of a numeric array at p (type numbers 0 to 13) as double.
double elementAsDouble(const char *p, int type) {
  // The element is read in its own type and then widened. A double holds integers exactly up to
  // 2^53, so a 64-bit 9007199254740993 comes back as 9007199254740992.
  switch (type) {
    case NPY_BOOL: return *reinterpret_cast<const npy_bool *>(p);
    case NPY_BYTE: return *reinterpret_cast<const npy_byte *>(p);
    case NPY_UBYTE: return *reinterpret_cast<const npy_ubyte *>(p);
    case NPY_SHORT: return *reinterpret_cast<const npy_short *>(p);
    case NPY_USHORT: return *reinterpret_cast<const npy_ushort *>(p);
    case NPY_INT: return *reinterpret_cast<const npy_int *>(p);
    case NPY_UINT: return *reinterpret_cast<const npy_uint *>(p);
    case NPY_LONG: return *reinterpret_cast<const npy_long *>(p);
    case NPY_ULONG: return static_cast<double>(*reinterpret_cast<const npy_ulong *>(p));
    case NPY_LONGLONG: return static_cast<double>(*reinterpret_cast<const npy_longlong *>(p));
    case NPY_ULONGLONG: return static_cast<double>(*reinterpret_cast<const npy_ulonglong *>(p));
    case NPY_FLOAT: return *reinterpret_cast<const npy_float *>(p);
    case NPY_DOUBLE: return *reinterpret_cast<const npy_double *>(p);
    case NPY_LONGDOUBLE: return static_cast<double>(*reinterpret_cast<const npy_longdouble *>(p));
  }
  throw runtime_error("Internal error: unknown type.");
}

// PyArray_GETPTR1 follows the array's strides, so src may be a slice or another non-contiguous
// view. For unsigned types the sum is modular: 3 with d = -1 gives 2.
template<class T> void shiftElements(PyArrayObject *src, PyArrayObject *dst, npy_intp n, int d) {
  for (npy_intp i = 0; i < n; ++i)
    *static_cast<T *>(PyArray_GETPTR1(dst, i)) = static_cast<T>(*static_cast<const T *>(PyArray_GETPTR1(src, i)) + d);
}

}

// PyArray_SimpleNew is a macro: a function for callPy.
PyObject *newArray(int nd, npy_intp *dims, int type) { return PyArray_SimpleNew(nd, dims, type); }

// Fills the table of numpy functions that the PyArray_ calls use, so it must succeed before any of
// them runs. On false the Python error is still pending for the caller.
bool importNumpy() {
  DisableFPE fpe;
  return _import_array() >= 0;
}

// Type numbers below NPY_CFLOAT are bool, the integers and the real floats up to long double, the
// range elementAsDouble handles. Complex, object and half precision arrays have higher numbers and
// are refused.
bool isPyArray(PyObject *o, int ndim) {
  return PyArray_Check(o) && PyArray_NDIM(reinterpret_cast<PyArrayObject *>(o)) == ndim &&
         PyArray_TYPE(reinterpret_cast<PyArrayObject *>(o)) < NPY_CFLOAT;
}

bool isPyScalar(PyObject *o) {
  // Python's bool derives from int and numpy's float64 from float, so both are accepted here
  // already.
  if (PyFloat_Check(o) || PyLong_Check(o))
    return true;
  if (PyArray_IsScalar(o, Generic)) {
    // The descriptor is a new reference: its type number has to be read before the reference is
    // given back.
    PyArray_Descr *descr = PyArray_DescrFromScalar(o);
    checkPythonError();
    bool numeric = descr->type_num < NPY_CFLOAT;
    Py_DECREF(descr);
    return numeric;
  }
  // An array without dimensions holds a single number and counts as a scalar too.
  return isPyArray(o, 0);
}

// ---------------------------------------------------------------------------------
// Kinds and conversions.

bool PyEval::valueIsOfType(const Value &value, ValueType type) const {
  InterpreterLock lock;
  PyObject *o = pyObject(value).get();
  // Arrays of symbolic expressions have numpy's object type, so they are neither vector nor matrix
  // here. Any tuple counts as a function, whatever it contains.
  switch (type) {
    case ScalarType: return isPyScalar(o);
    case VectorType: return isPyArray(o, 1);
    case MatrixType: return isPyArray(o, 2);
    case StringType: return PyUnicode_Check(o);
    case FunctionType: return PyTuple_Check(o);
  }
  throw runtime_error("Internal error: Unknwon ValueType.");
}

double PyEval::cast_double(const Value &value) const {
  InterpreterLock lock;
  PyObject *o = pyObject(value).get();
  if (PyFloat_Check(o))
    return PyFloat_AsDouble(o);
  // An int beyond 64 bits, such as 2**63, raises OverflowError in Python, which CALLPY throws as a
  // PythonException.
  if (PyLong_Check(o))
    return static_cast<double>(CALLPY(PyLong_AsLongLong, o));
  if (PyArray_IsScalar(o, Generic) || PyArray_Check(o)) {
    // Numpy scalars and arrays both get here; arrays with dimensions and non-real element types
    // are turned away before Python tries its own conversion.
    if (!isPyScalar(o))
      throw runtime_error("Cannot cast this value to double: it is an array, not a number.");
    return CALLPY(PyFloat_AsDouble, o);
  }
  throw runtime_error("Cannot cast this value to double.");
}

vector<double> PyEval::cast_vector_double(const Value &value) const {
  InterpreterLock lock;
  PyObject *o = pyObject(value).get();
  if (!isPyArray(o, 1))
    throw runtime_error("Value is not of type vector.");
  auto *a = reinterpret_cast<PyArrayObject *>(o);
  // The numbers are copied, so the result does not depend on the array's lifetime. Integer and
  // bool arrays are accepted as well, since each element goes through elementAsDouble.
  vector<double> v(PyArray_DIM(a, 0));
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = elementAsDouble(static_cast<const char *>(PyArray_GETPTR1(a, i)), PyArray_TYPE(a));
  return v;
}

vector<vector<double>> PyEval::cast_vector_vector_double(const Value &value) const {
  InterpreterLock lock;
  PyObject *o = pyObject(value).get();
  if (!isPyArray(o, 2))
    throw runtime_error("Value is not of type matrix.");
  auto *a = reinterpret_cast<PyArrayObject *>(o);
  // The column count lives only in the inner vectors: a 0 x 3 array becomes an empty vector, and
  // the 3 is lost.
  vector<vector<double>> m(PyArray_DIM(a, 0), vector<double>(PyArray_DIM(a, 1)));
  for (size_t r = 0; r < m.size(); ++r)
    for (size_t c = 0; c < m[r].size(); ++c)
      m[r][c] = elementAsDouble(static_cast<const char *>(PyArray_GETPTR2(a, r, c)), PyArray_TYPE(a));
  return m;
}

string PyEval::cast_string(const Value &value) const {
  InterpreterLock lock;
  // The text belongs to the Python object and is copied into the result on return. For an object
  // that is not a string the pointer is null with a TypeError pending, so the check has to come
  // before s is used.
  const char *s = PyUnicode_AsUTF8(pyObject(value).get());
  checkPythonError();
  return s;
}

Value PyEval::create_double(const double &v) const {
  InterpreterLock lock;
  int n;
  // A value that tryDouble2Int accepts becomes a Python int, any other a float. convertIndex
  // relies on this to get an int back after calculating in double.
  if (tryDouble2Int(v, n))
    return makeValue(CALLPY(PyLong_FromLong, n));
  return makeValue(CALLPY(PyFloat_FromDouble, v));
}

Value PyEval::create_vector_double(const vector<double> &v) const {
  // The lock is declared before the PyO objects and so is destroyed after them: their references
  // are released while it is still held, also when an exception leaves the method.
  InterpreterLock lock;
  npy_intp dims[1] = {static_cast<npy_intp>(v.size())};
  // The new array's memory is not initialised; the loop has to write every element.
  PyO a = CALLPY(newArray, 1, dims, NPY_DOUBLE);
  auto *arr = reinterpret_cast<PyArrayObject *>(a.get());
  for (size_t i = 0; i < v.size(); ++i)
    *static_cast<double *>(PyArray_GETPTR1(arr, i)) = v[i];
  return makeValue(a);
}

Value PyEval::create_vector_vector_double(const vector<vector<double>> &m) const {
  InterpreterLock lock;
  npy_intp dims[2] = {static_cast<npy_intp>(m.size()), static_cast<npy_intp>(m.empty() ? 0 : m[0].size())};
  PyO a = CALLPY(newArray, 2, dims, NPY_DOUBLE);
  auto *arr = reinterpret_cast<PyArrayObject *>(a.get());
  for (size_t r = 0; r < m.size(); ++r) {
    // The width was taken from the first row, so each row is checked before it is written: a
    // longer one would run past the array's memory, a shorter one would leave elements unset.
    if (m[r].size() != m[0].size())
      throw runtime_error("All rows of a matrix must have the same number of elements.");
    for (size_t c = 0; c < m[r].size(); ++c)
      *static_cast<double *>(PyArray_GETPTR2(arr, r, c)) = m[r][c];
  }
  return makeValue(a);
}

Value PyEval::create_string(const string &v) const {
  InterpreterLock lock;
  // The length is passed along, so embedded zero bytes are kept. With "strict", invalid UTF-8
  // raises an error instead of being replaced.
  return makeValue(CALLPY(PyUnicode_DecodeUTF8, v.data(), static_cast<Py_ssize_t>(v.size()), "strict"));
}

string PyEval::getStringRepresentation(const Value &x) const {
  InterpreterLock lock;
  // A width of 1 makes the printer break the line wherever it can, so nested values are spread
  // over indented lines.
  PyO indent = CALLPY(PyLong_FromLong, 4), width = CALLPY(PyLong_FromLong, 1);
  PyO text = CALLPY(PyObject_CallFunctionObjArgs, (*pyInit).pprintPformat().get(), pyObject(x).get(), indent.get(),
                    width.get(), nullptr);
  const char *s = PyUnicode_AsUTF8(text.get());
  checkPythonError();
  return s;
}

// ---------------------------------------------------------------------------------
// Indices: Python counts from 0.

void PyEval::convertIndex(Value &v, bool evalTo1Base) {
  InterpreterLock lock;
  // Towards the evaluator's counterpart 1 is added, so Python's index 0 becomes 1; the other way 1
  // is subtracted.
  int d = evalTo1Base ? 1 : -1;
  PyObject *o = pyObject(v).get();
  if (isPyScalar(o)) {
    // The assignment may release the object o points to, so o must not be used afterwards.
    v = create_double(cast_double(v) + d);
    return;
  }
  if (!isPyArray(o, 1))
    throw runtime_error("Only scalars and vectors can be handled as indices.");
  auto *a = reinterpret_cast<PyArrayObject *>(o);
  npy_intp n = PyArray_DIM(a, 0);
  // This comes before the type check because numpy gives an empty list the type double: an empty
  // index vector would otherwise be refused as not integer.
  if (n == 0)
    return;
  int type = PyArray_TYPE(a);
  // The range runs over numpy's consecutive numbers for short to unsigned long long. Bool and the
  // one-byte integers lie below it and are refused, the floating-point types lie above.
  if (type < NPY_SHORT || type > NPY_ULONGLONG)
    throw runtime_error("Value is not of type integer.");
  npy_intp dims[1] = {n};
  // The shifted indices go into a new array of the same type, because other values may share the
  // original one and must not see it change.
  PyO copy = CALLPY(newArray, 1, dims, type);
  auto *c = reinterpret_cast<PyArrayObject *>(copy.get());
  switch (type) {
    case NPY_SHORT: shiftElements<npy_short>(a, c, n, d); break;
    case NPY_USHORT: shiftElements<npy_ushort>(a, c, n, d); break;
    case NPY_INT: shiftElements<npy_int>(a, c, n, d); break;
    case NPY_UINT: shiftElements<npy_uint>(a, c, n, d); break;
    case NPY_LONG: shiftElements<npy_long>(a, c, n, d); break;
    case NPY_ULONG: shiftElements<npy_ulong>(a, c, n, d); break;
    case NPY_LONGLONG: shiftElements<npy_longlong>(a, c, n, d); break;
    case NPY_ULONGLONG: shiftElements<npy_ulonglong>(a, c, n, d); break;
  }
  // This must stay last: a points into the object v held until now.
  v = makeValue(copy);
}

// ---------------------------------------------------------------------------------
// Evaluation on a lent thread.

namespace {
// The Python thread id of the thread inside runLent (0: none) and the number of its
// evaluation; read and written with the lock held only, so that an interrupt never reaches a
// thread after its evaluation ended, nor a later evaluation.
unsigned long lentThread = 0;
// lentEvaluations only grows and is raised before use, so numbers start at 1 and 0 is free to mean
// that no evaluation runs.
unsigned long long lentNumber = 0, lentEvaluations = 0;
// The same, readable without the lock: whether an evaluation runs lent, and which.
std::atomic<unsigned long long> lentNow{0};
// Whether a request waits for the lock already.
std::atomic<bool> requestWaiting{false};
}

shared_ptr<void> PyEval::lendInterpreter() {
  // A thread without the lock has nothing to lend; the null result then has no effect when it is
  // dropped.
  if (!Py_IsInitialized() || !PyGILState_Check())
    return nullptr;
  // Saving the thread state gives the lock up, so the caller must not touch Python until the
  // returned handle is gone.
  PyThreadState *state = PyEval_SaveThread();
  PythonCpp::markInterpreterLent(true);
  // The handle carries the saved thread state, and its deleter takes the interpreter back. It has
  // to run on the lending thread, whose state this is, and it waits until the borrowing thread has
  // released the lock.
  return shared_ptr<void>(state, [](void *s) {
    PythonCpp::markInterpreterLent(false);
    PyEval_RestoreThread(static_cast<PyThreadState *>(s));
  });
}

void PyEval::runLent(const function<void()> &work) {
  // The lock comes first, since the variables read next are guarded by it. The outer values are
  // kept so that calls can nest: if evaluation 5 starts 6, then 5 is current again once 6 ends.
  const PyGILState_STATE gil = PyGILState_Ensure();
  const unsigned long outer = lentThread;
  const unsigned long long outerNumber = lentNumber;
  lentThread = PyThread_get_thread_ident();
  lentNumber = ++lentEvaluations;
  lentNow = lentNumber;
  // A request that came too late for this evaluation goes with the thread state.
  struct Restore {
      PyGILState_STATE gil;
      unsigned long outer;
      unsigned long long outerNumber;
      // As a destructor this also runs when work throws. The bookkeeping is put back before the
      // lock is released, so a request waiting for that lock finds the evaluation already gone.
      ~Restore() {
        lentThread = outer;
        lentNumber = outerNumber;
        lentNow = outer ? outerNumber : 0;
        PyGILState_Release(gil);
      }
  } restore{gil, outer, outerNumber};
  work();
}

void PyEval::interruptLent() {
  // The exception is set with the interpreter's lock held, which the evaluation holds for as
  // long as it runs one call of a builtin (sum over a long range): the lending thread must
  // never wait for it. The request waits on a thread of its own, and reaches the evaluation
  // at its next check, unless that evaluation has ended by then.
  const unsigned long long number = lentNow;
  // The number is tested first so that a call with nothing running does not set the flag. The
  // exchange lets one request through; further ones return while it still waits.
  if (number == 0 || requestWaiting.exchange(true))
    return;
  try {
    std::thread([number] {
      const PyGILState_STATE gil = PyGILState_Ensure();
      // The state may have changed while the thread waited: a request made for evaluation 7 is
      // dropped if 8 runs by now. Setting the exception needs the lock and Python's own thread id,
      // which runLent recorded.
      if (lentThread != 0 && lentNumber == number)
        PyThreadState_SetAsyncExc(lentThread, PyExc_KeyboardInterrupt);
      requestWaiting = false;
      PyGILState_Release(gil);
    }).detach();
  } catch (const std::system_error &) {
    // No thread for it now: the next request tries again.
    requestWaiting = false;
  }
}

// ---------------------------------------------------------------------------------
// Functions of the package plexary.

Value PyEval::callFunction(const string &name, const vector<Value> &args) const {
  InterpreterLock lock;
  // Each function is looked up once and then kept by name. An entry is added only after the lookup
  // succeeded, so a failed one is tried again at the next call.
  auto &cache = pyInit->plexaryFunctionCache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    PyO module = pyInit->plexaryModule();
    // PyModule_GetDict and PyDict_GetItemString return borrowed references, but CALLPY wraps them
    // as owned ones. Each incRef makes up for the release in PyO's destructor; without it the
    // module would lose a reference. An unknown name gives a null pointer without a Python error,
    // which CALLPY reports as a runtime_error.
    PyO dict = CALLPY(PyModule_GetDict, module);
    dict.incRef();
    PyO func = CALLPY(PyDict_GetItemString, dict, name.c_str());
    func.incRef();
    it = cache.emplace(name, func).first;
  }
  PyO tuple = CALLPY(PyTuple_New, static_cast<Py_ssize_t>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) {
    // item keeps its own reference and incRef adds the one the tuple takes over, so both can
    // release theirs.
    PyO item = pyObject(args[i]);
    // PyTuple_SetItem steals the reference handed over.
    CALLPY(PyTuple_SetItem, tuple, static_cast<Py_ssize_t>(i), item.incRef().get());
  }
  PythonInterrupts interrupts;
  return makeValue(CALLPY(PyObject_CallObject, it->second, tuple));
}

// ---------------------------------------------------------------------------------
// Symbolic functions: sympy dummies, numpy arrays of expressions, a tuple as function.

Value PyEval::createFunctionIndep(int dim) const {
  InterpreterLock lock;
  PyO dummy = pyInit->sympyDummy();
  // Each call of sympy's Dummy creates a symbol distinct from all others, even from those with the
  // same name. Dimension 0 returns the bare symbol instead of an array.
  if (dim == 0)
    return makeValue(CALLPY(PyObject_CallNoArgs, dummy));
  PyO list = CALLPY(PyList_New, static_cast<Py_ssize_t>(dim));
  for (int i = 0; i < dim; ++i) {
    PyO d = CALLPY(PyObject_CallNoArgs, dummy);
    // As with tuples, PyList_SetItem takes over the reference it is given, hence the extra one.
    CALLPY(PyList_SetItem, list, static_cast<Py_ssize_t>(i), d.incRef().get());
  }
  return makeValue(CALLPY(PyObject_CallFunctionObjArgs, pyInit->numpyArray().get(), list.get(), nullptr));
}

Value PyEval::createFunctionDep(const vector<Value> &v) const {
  InterpreterLock lock;
  PyO list = CALLPY(PyList_New, static_cast<Py_ssize_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    PyO item = pyObject(v[i]);
    CALLPY(PyList_SetItem, list, static_cast<Py_ssize_t>(i), item.incRef().get());
  }
  // Numpy picks the element type from the contents: expressions give an object array, while
  // numbers alone give a numeric one that valueIsOfType reports as an ordinary vector.
  return makeValue(CALLPY(PyObject_CallFunctionObjArgs, pyInit->numpyArray().get(), list.get(), nullptr));
}

Value PyEval::createFunctionDep(const vector<vector<Value>> &m) const {
  InterpreterLock lock;
  // A list of row lists is built first, and numpy makes the two-dimensional array from it. Row
  // lengths are not compared here, so the caller has to pass equal ones.
  PyO rows = CALLPY(PyList_New, static_cast<Py_ssize_t>(m.size()));
  for (size_t r = 0; r < m.size(); ++r) {
    PyO row = CALLPY(PyList_New, static_cast<Py_ssize_t>(m[r].size()));
    for (size_t c = 0; c < m[r].size(); ++c) {
      PyO item = pyObject(m[r][c]);
      CALLPY(PyList_SetItem, row, static_cast<Py_ssize_t>(c), item.incRef().get());
    }
    CALLPY(PyList_SetItem, rows, static_cast<Py_ssize_t>(r), row.incRef().get());
  }
  return makeValue(CALLPY(PyObject_CallFunctionObjArgs, pyInit->numpyArray().get(), rows.get(), nullptr));
}

Value PyEval::createFunction(const vector<Value> &indeps, const Value &dep) const {
  InterpreterLock lock;
  PyO tuple = CALLPY(PyTuple_New, static_cast<Py_ssize_t>(indeps.size() + 1));
  // The loop includes indeps.size(): with two arguments, i = 0 and 1 take the arguments and i = 2
  // the value, the order serializeFunction expects.
  for (size_t i = 0; i <= indeps.size(); ++i) {
    PyO item = pyObject(i < indeps.size() ? indeps[i] : dep);
    CALLPY(PyTuple_SetItem, tuple, static_cast<Py_ssize_t>(i), item.incRef().get());
  }
  return makeValue(tuple);
}

string PyEval::serializeFunction(const Value &x) const {
  InterpreterLock lock;
  const PyO &f = pyObject(x);
  // The last entry is the value, so a tuple of 3 has n = 2 arguments and is written as "f(a,b)=c",
  // where a, b and c are the texts of its entries.
  Py_ssize_t n = CALLPY(PyTuple_Size, f) - 1;
  PyO serialize = pyInit->plexarySerializeFunction();
  auto text = [&](Py_ssize_t i) {
    PyO item = CALLPY(PyTuple_GetItem, f, i);
    // PyTuple_GetItem lends its reference, so one is added before item releases it.
    item.incRef();
    PyO s = CALLPY(PyObject_CallFunctionObjArgs, serialize.get(), item.get(), nullptr);
    const char *utf8 = PyUnicode_AsUTF8(s.get());
    checkPythonError();
    // The characters belong to s, which ends with this call, so they are copied into a string of
    // their own.
    return string(utf8);
  };
  string result = "f(";
  for (Py_ssize_t i = 0; i < n; ++i)
    result += (i ? "," : "") + text(i);
  return result + ")=" + text(n);
}

}
