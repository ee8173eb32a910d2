#ifndef EVALUATORS_OPHIDRA_PYTHON_CALL_H
#define EVALUATORS_OPHIDRA_PYTHON_CALL_H

// The pieces of Python embedding that need no interpreter of their own: a counted object
// reference, the checked call of every Python API function (a pending Python error becomes a
// PythonException, a broken reference never reaches Python) and a guard that keeps
// floating-point traps off while Python runs. Their library links no libpython, so Python
// extension modules loaded by an interpreter that lives in its executable use them too.

#include <Python.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#define OPHIDRA_EXPORT __attribute__((visibility("default")))

namespace PythonCpp {

//! Switches every floating-point trap off while it lives (Python code expects IEEE results).
class OPHIDRA_EXPORT DisableFPE {
  public:
    DisableFPE();
    ~DisableFPE();
    DisableFPE(const DisableFPE &) = delete;
    DisableFPE &operator=(const DisableFPE &) = delete;

  private:
    int savedExcepts;
};

//! Whether the process's interpreter belongs to a host (a Python program that loaded the suite,
//! such as an FMI host on the system's interpreter) rather than to the suite: then the host's
//! threads may hold its lock, and the suite's code takes it for each piece of work
//! (InterpreterLock). Set once by the code that finds the interpreter running when it starts it.
OPHIDRA_EXPORT void setInterpreterOfHost(bool ofHost);
OPHIDRA_EXPORT bool interpreterOfHost();
//! Said by the thread that started the suite's interpreter as it lends it to another thread
//! (true) and takes it back (false): meanwhile InterpreterLock takes the lock on every thread.
OPHIDRA_EXPORT void markInterpreterLent(bool lent);

//! The interpreter's lock for the calling thread while it lives (PyGILState_Ensure), when the
//! interpreter is a host's; when the suite started it, only while it is lent (markInterpreterLent)
//! and for a thread that does not hold the lock (the starting thread keeps it otherwise).
//! Nests. While the host finalizes its interpreter, a thread that does not
//! hold the lock is refused (std::runtime_error) instead of waiting for a lock it never gets.
//! Whether InterpreterLock refuses the calling thread now (the host finalizes its interpreter):
//! for the code that must not throw (destructors), which then lets its references go unreleased.
OPHIDRA_EXPORT bool interpreterRefusesThisThread();

class OPHIDRA_EXPORT InterpreterLock {
  public:
    InterpreterLock();
    ~InterpreterLock();
    InterpreterLock(const InterpreterLock &) = delete;
    InterpreterLock &operator=(const InterpreterLock &) = delete;

  private:
    bool taken;
    PyGILState_STATE state;
};

//! One owned reference to a Python object (or none).
class PyO {
  public:
    PyO() = default;
    //! Adopts a new reference.
    explicit PyO(PyObject *p_) : p(p_) {}
    PyO(const PyO &r) : p(r.p) { Py_XINCREF(p); }
    PyO(PyO &&r) noexcept : p(r.p) { r.p = nullptr; }
    ~PyO() { Py_XDECREF(p); }
    PyO &operator=(const PyO &r) {
      Py_XINCREF(r.p);
      Py_XDECREF(p);
      p = r.p;
      return *this;
    }
    PyO &operator=(PyO &&r) noexcept {
      std::swap(p, r.p);
      return *this;
    }
    //! Takes one more reference: for a borrowed reference just wrapped.
    PyO &incRef() {
      Py_XINCREF(p);
      return *this;
    }
    PyObject *get() const { return p; }
    explicit operator bool() const { return p != nullptr; }
    void reset() {
      Py_XDECREF(p);
      p = nullptr;
    }
    //! Gives the reference up without releasing it.
    void release() { p = nullptr; }

  private:
    PyObject *p = nullptr;
};

//! A Python error taken over from the interpreter; what() renders it as Python prints it.
class OPHIDRA_EXPORT PythonException : public std::exception {
  public:
    PythonException(const char *file_, int line_);
    PythonException(const PythonException &other);
    PythonException &operator=(const PythonException &other);
    ~PythonException() noexcept override;
    const char *what() const noexcept override;
    //! The exception's Python type name ("ZeroDivisionError").
    std::string getTypeName() const;

  private:
    std::string file;
    int line;
    PyO type, value, traceback;
    mutable std::string msg;
};

//! Throws PythonException when a Python error is pending.
OPHIDRA_EXPORT void checkPythonError();

// The Python type tests as ordinary functions (usable with callPy).
inline int PyBool_Check_func(PyObject *o) { return PyBool_Check(o); }
inline int PyList_Check_func(PyObject *o) { return PyList_Check(o); }
inline int PyLong_Check_func(PyObject *o) { return PyLong_Check(o); }
inline int PyUnicode_Check_func(PyObject *o) { return PyUnicode_Check(o); }

//! The raw pointer of a handle (checked), any other argument unchanged.
template<class T> decltype(auto) convertArg(T &&o) {
  if constexpr (std::is_same_v<std::decay_t<T>, PyO>) {
    if (o && Py_REFCNT(o.get()) <= 0)
      throw std::runtime_error("Internal error: access object with reference count <= 0. Check the source code.");
    return o.get();
  } else
    return std::forward<T>(o);
}

template<class T> struct MapRetType {
    using type = T;
    static T convert(T r) { return r; }
};
template<> struct MapRetType<PyObject *> {
    using type = PyO;
    static PyO convert(PyObject *p) {
      if (!p)
        throw std::runtime_error("Internal error: Expected python object but got NULL pointer and no python exception is set.");
      if (Py_REFCNT(p) <= 0)
        throw std::runtime_error(
          "Internal error: Expected python object but a python object with 0 refcount and no python exception is set.");
      return PyO(p);
    }
};

//! Calls a Python API function with traps off; a pending Python error throws.
template<class F, class... Args>
auto callPy(const char *file, int line, F f, Args &&...args) ->
  typename MapRetType<decltype(f(convertArg(std::forward<Args>(args))...))>::type {
  using R = decltype(f(convertArg(std::forward<Args>(args))...));
  R r;
  {
    DisableFPE fpe;
    r = f(convertArg(std::forward<Args>(args))...);
  }
  if (PyErr_Occurred())
    throw PythonException(file, line);
  return MapRetType<R>::convert(r);
}

}

#define CALLPY(...) PythonCpp::callPy(__FILE__, __LINE__, __VA_ARGS__)

#endif
