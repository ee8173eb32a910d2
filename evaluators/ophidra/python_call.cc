#include "evaluators/ophidra/python_call.h"

#include <atomic>
#include <cfenv>
#include <mutex>
#include <stdexcept>

using namespace std;

namespace PythonCpp {

namespace {

bool hostInterpreter = false;
// Set at the very end of the host's Py_FinalizeEx: the interpreter has ended, not ending.
std::atomic<bool> hostInterpreterEnded{false};

void markHostInterpreterEnded() { hostInterpreterEnded = true; }

// Whether the thread that started the suite's interpreter has lent it to another one.
std::atomic<int> interpreterLent{0};

// Whether the host's interpreter has begun to end (and stays so once it has ended).
bool hostIsFinalizing() {
#if PY_VERSION_HEX >= 0x030d0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

} // namespace

void setInterpreterOfHost(bool ofHost) {
  static std::once_flag watched;
  if (ofHost)
    std::call_once(watched, [] { Py_AtExit(markHostInterpreterEnded); });
  hostInterpreter = ofHost;
}

bool interpreterOfHost() { return hostInterpreter; }

void markInterpreterLent(bool lent) { interpreterLent += lent ? 1 : -1; }

// While the host finalizes its interpreter, a thread that asks for the lock is never given it
// (the interpreter ends such threads), and without it no Python code may run. The finalizing
// thread holds the lock already; once the interpreter has ended, what is left (references to
// let go) needs no lock.
bool interpreterRefusesThisThread() {
  return hostInterpreter && hostIsFinalizing() && !hostInterpreterEnded && !PyGILState_Check();
}

// The suite's own interpreter is the thread's that started it, and the suite's other threads
// call it without its lock, one at a time (an FMU's instances under the model building lock):
// such a thread must not wait for a lock the starting thread never gives up. Only while that
// thread lends the interpreter (Eval::lendInterpreter) does every thread without the lock take it.
InterpreterLock::InterpreterLock()
  : taken(Py_IsInitialized() && (hostInterpreter || (interpreterLent > 0 && !PyGILState_Check()))), state() {
  if (taken) {
    state = PyGILState_Ensure();
    return;
  }
  if (interpreterRefusesThisThread())
    throw runtime_error("The Python interpreter of the host program is being finalized: the suite's Python code "
                        "cannot run any more. End the FMU instances (or other work of the suite) before the host "
                        "ends Python.");
}

InterpreterLock::~InterpreterLock() {
  // A host that ended its interpreter meanwhile (at its exit) has no lock left to give back.
  if (taken && Py_IsInitialized())
    PyGILState_Release(state);
}

DisableFPE::DisableFPE() : savedExcepts(fedisableexcept(FE_ALL_EXCEPT)) {}

DisableFPE::~DisableFPE() {
  if (savedExcepts > 0)
    feenableexcept(savedExcepts);
}

PythonException::PythonException(const char *file_, int line_) : file(file_ ? file_ : ""), line(line_) {
  InterpreterLock lock;
  if (!PyErr_Occurred())
    throw runtime_error("Internal error: PythonException object created but no python error occured.");
  PyObject *t, *v, *tb;
  PyErr_Fetch(&t, &v, &tb);
  PyErr_NormalizeException(&t, &v, &tb);
  if (tb && v)
    PyException_SetTraceback(v, tb);
  type = PyO(t);
  value = PyO(v);
  traceback = PyO(tb);
}

// The references are copied under the interpreter's lock (operator=).
PythonException::PythonException(const PythonException &other) : std::exception(other), line(other.line) {
  *this = other;
}

PythonException &PythonException::operator=(const PythonException &other) {
  InterpreterLock lock;
  file = other.file;
  line = other.line;
  type = other.type;
  value = other.value;
  traceback = other.traceback;
  msg = other.msg;
  return *this;
}

// The references go with the interpreter's lock: the exception may leave the evaluator's
// work in a host's interpreter, and end where that lock is no longer held.
PythonException::~PythonException() noexcept {
  if (!Py_IsInitialized() || interpreterRefusesThisThread()) {
    // The interpreter ended (the process's exit), or ends and gives this thread no lock:
    // nothing left to release the objects to.
    type.release();
    value.release();
    traceback.release();
    return;
  }
  InterpreterLock lock;
  traceback.reset();
  value.reset();
  type.reset();
}

string PythonException::getTypeName() const {
  InterpreterLock lock;
  if (!type || !PyType_Check(type.get()))
    return {};
  return reinterpret_cast<PyTypeObject *>(type.get())->tp_name;
}

const char *PythonException::what() const noexcept {
  if (!msg.empty())
    return msg.c_str();
  if (interpreterRefusesThisThread())
    return "A Python error whose text cannot be rendered: the host program's interpreter is being finalized.";
  InterpreterLock lock;
  // Rendered exactly as Python prints it, into an in-memory file put in place of sys.stderr.
  // PyErr_Display, not PyErr_Print: the latter would end the process for a SystemExit.
  PyObject *savedType, *savedValue, *savedTb;
  PyErr_Fetch(&savedType, &savedValue, &savedTb);
  auto restorePending = [&] { PyErr_Restore(savedType, savedValue, savedTb); };
  // A failed step leaves its own error behind: dropped before the pending one comes back.
  auto fail = [&](const char *reason) {
    PyErr_Clear();
    restorePending();
    return reason;
  };
  PyObject *oldStderr = PySys_GetObject("stderr");
  if (!oldStderr) {
    restorePending();
    return "Unable to create Python error message: no sys.stderr available.";
  }
  PyO stderrKeep(oldStderr);
  stderrKeep.incRef();
  PyO io(PyImport_ImportModule("io"));
  if (!io)
    return fail("Unable to create Python error message: cannot load io module.");
  PyO stringIO(PyObject_GetAttrString(io.get(), "StringIO"));
  if (!stringIO)
    return fail("Unable to create Python error message: cannot get in memory file class.");
  PyO buffer(PyObject_CallNoArgs(stringIO.get()));
  if (!buffer)
    return fail("Unable to create Python error message: cannot create new in memory file instance");
  if (PySys_SetObject("stderr", buffer.get()) != 0)
    return fail("Unable to create Python error message: cannot redirect stderr");
  {
    DisableFPE fpe;
    PyErr_Display(type.get(), value.get(), traceback.get());
  }
  PyErr_Clear();
  if (PySys_SetObject("stderr", stderrKeep.get()) != 0)
    return fail("Unable to create Python error message: cannot revert redirect stderr");
  PyO getvalue(PyObject_GetAttrString(buffer.get(), "getvalue"));
  if (!getvalue)
    return fail("Unable to create Python error message: cannot get getvalue attribute");
  PyO text(PyObject_CallNoArgs(getvalue.get()));
  if (!text)
    return fail("Unable to create Python error message: cannot get string from in memory file output");
  const char *utf8 = PyUnicode_AsUTF8(text.get());
  if (!utf8)
    return fail("Unable to create Python error message: cannot get c string");
  msg = string("Python exception:\n") + utf8;
  restorePending();
  return msg.c_str();
}

void checkPythonError() {
  if (PyErr_Occurred())
    throw PythonException("", 0);
}

}
