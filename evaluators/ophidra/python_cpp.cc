#include "evaluators/ophidra/python_cpp.h"

#include <cfenv>
#include <cstdlib>
#include <mutex>

#include <boost/filesystem.hpp>
#include <boost/locale/encoding_utf.hpp>

using namespace std;
namespace bfs = boost::filesystem;

namespace PythonCpp {

DisableFPE::DisableFPE() : savedExcepts(fedisableexcept(FE_ALL_EXCEPT)) {}

DisableFPE::~DisableFPE() {
  if (savedExcepts > 0)
    feenableexcept(savedExcepts);
}

PythonException::PythonException(const char *file_, int line_) : file(file_ ? file_ : ""), line(line_) {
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

PythonException::~PythonException() noexcept = default;

string PythonException::getTypeName() const {
  if (!type || !PyType_Check(type.get()))
    return {};
  return reinterpret_cast<PyTypeObject *>(type.get())->tp_name;
}

const char *PythonException::what() const noexcept {
  if (!msg.empty())
    return msg.c_str();
  // Rendered exactly as Python prints it, into an in-memory file put in place of sys.stderr.
  // PyErr_Display, not PyErr_Print: the latter would end the process for a SystemExit.
  PyObject *savedType, *savedValue, *savedTb;
  PyErr_Fetch(&savedType, &savedValue, &savedTb);
  auto restorePending = [&] { PyErr_Restore(savedType, savedValue, savedTb); };
  PyObject *oldStderr = PySys_GetObject("stderr");
  if (!oldStderr) {
    restorePending();
    return "Unable to create Python error message: no sys.stderr available.";
  }
  PyO stderrKeep(oldStderr);
  stderrKeep.incRef();
  PyO io(PyImport_ImportModule("io"));
  if (!io) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot load io module.";
  }
  PyO stringIO(PyObject_GetAttrString(io.get(), "StringIO"));
  if (!stringIO) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot get in memory file class.";
  }
  PyO buffer(PyObject_CallNoArgs(stringIO.get()));
  if (!buffer) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot create new in memory file instance";
  }
  if (PySys_SetObject("stderr", buffer.get()) != 0) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot redirect stderr";
  }
  {
    DisableFPE fpe;
    PyErr_Display(type.get(), value.get(), traceback.get());
  }
  PyErr_Clear();
  if (PySys_SetObject("stderr", stderrKeep.get()) != 0) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot revert redirect stderr";
  }
  PyO getvalue(PyObject_GetAttrString(buffer.get(), "getvalue"));
  if (!getvalue) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot get getvalue attribute";
  }
  PyO text(PyObject_CallNoArgs(getvalue.get()));
  if (!text) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot get string from in memory file output";
  }
  const char *utf8 = PyUnicode_AsUTF8(text.get());
  if (!utf8) {
    PyErr_Clear();
    restorePending();
    return "Unable to create Python error message: cannot get c string";
  }
  msg = string("Python exception:\n") + utf8;
  restorePending();
  return msg.c_str();
}

void checkPythonError() {
  if (PyErr_Occurred())
    throw PythonException("", 0);
}

namespace {

bool isDir(const bfs::path &p) {
  boost::system::error_code ec;
  return bfs::is_directory(p, ec);
}

bool pathExists(const bfs::path &p) {
  boost::system::error_code ec;
  return bfs::exists(p, ec);
}

// Appends a directory to an environment variable holding a ':' list, once. setenv copies
// the text: no static buffer, no length limit.
void appendToPathVariable(const char *name, const bfs::path &dir) {
  const char *old = getenv(name);
  string value = old ? old : "";
  string entry = dir.string();
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(':', start);
    if (end == string::npos)
      end = value.size();
    if (value.compare(start, end - start, entry) == 0 && end - start == entry.size())
      return;
    start = end + 1;
  }
  value = value.empty() ? entry : value + ":" + entry;
  setenv(name, value.c_str(), 1);
}

}

void initializePython(const bfs::path &programPath, const string &pythonVersion, const vector<bfs::path> &sysPathPrepend,
                      const vector<bfs::path> &sysPathAppend, const vector<bfs::path> &possiblePythonHomes,
                      const vector<bfs::path> &libraryPathAppend) {
  bfs::path home;
  for (auto &d : possiblePythonHomes) {
    if (isDir(d / "lib64" / ("python" + pythonVersion) / "encodings") ||
        isDir(d / "lib" / ("python" + pythonVersion) / "encodings") || pathExists(d / "bin" / "python") ||
        pathExists(d / "bin" / "python3")) {
      home = d;
      break;
    }
  }
  if (getenv("PYTHONHOME"))
    home.clear();
  else if (!home.empty())
    setenv("PYTHONHOME", home.string().c_str(), 1);

  if (!Py_IsInitialized()) {
    PyConfig config;
    PyConfig_InitPythonConfig(&config);
    // The host program keeps its handlers of interrupt and termination signals.
    config.install_signal_handlers = 0;
    // No entry for the current directory or a script's directory in front of sys.path.
    config.safe_path = 1;
    config.parse_argv = 0;
    wstring name = boost::locale::conv::utf_to_utf<wchar_t>(programPath.string());
    PyStatus status = PyConfig_SetString(&config, &config.program_name, name.c_str());
    if (!PyStatus_Exception(status))
      status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
      throw runtime_error(string("Unable to start the Python interpreter: ") + (status.err_msg ? status.err_msg : "") +
                          (status.func ? string(" (") + status.func + ")" : string()));
  }

  if (!home.empty() && isDir(home / "lib"))
    appendToPathVariable("LD_LIBRARY_PATH", home / "lib");
  for (auto &d : libraryPathAppend)
    if (isDir(d))
      appendToPathVariable("LD_LIBRARY_PATH", d);

  PyO sysPath = CALLPY(PySys_GetObject, "path");
  sysPath.incRef();
  // Drop current-directory entries, whatever put them there.
  for (Py_ssize_t i = CALLPY(PyList_Size, sysPath) - 1; i >= 0; --i) {
    PyO item = CALLPY(PyList_GetItem, sysPath, i);
    item.incRef();
    const char *text = PyUnicode_Check(item.get()) ? PyUnicode_AsUTF8(item.get()) : nullptr;
    checkPythonError();
    if (text && (string(text).empty() || string(text) == "."))
      CALLPY(PySequence_DelItem, sysPath, i);
  }
  for (auto it = sysPathPrepend.rbegin(); it != sysPathPrepend.rend(); ++it) {
    PyO str = CALLPY(PyUnicode_FromString, it->string().c_str());
    CALLPY(PyList_Insert, sysPath, 0, str);
  }
  for (auto &p : sysPathAppend) {
    PyO str = CALLPY(PyUnicode_FromString, p.string().c_str());
    CALLPY(PyList_Append, sysPath, str);
  }
}

}
