#include "evaluators/ophidra/python_cpp.h"

#include <cfenv>
#include <cstdlib>
#include <mutex>

#include <boost/filesystem.hpp>
#include <boost/locale/encoding_utf.hpp>

using namespace std;
namespace bfs = boost::filesystem;

namespace PythonCpp {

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
  // The environment is the interpreter's start-up input: a running interpreter (a host's, or
  // one started before) keeps the process's environment as it is.
  const bool starting = !Py_IsInitialized();
  // An interpreter that runs though no call here started it is a host's (a Python program
  // that loaded the suite): the suite's code then takes its lock for each piece of work.
  static bool startedHere = false;
  if (!starting && !startedHere)
    setInterpreterOfHost(true);
  if (getenv("PYTHONHOME") || !starting)
    home.clear();
  else if (!home.empty())
    setenv("PYTHONHOME", home.string().c_str(), 1);

  if (starting) {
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
    startedHere = true;
  }

  if (starting) {
    if (!home.empty() && isDir(home / "lib"))
      appendToPathVariable("LD_LIBRARY_PATH", home / "lib");
    for (auto &d : libraryPathAppend)
      if (isDir(d))
        appendToPathVariable("LD_LIBRARY_PATH", d);
  }

  // A host's interpreter: its lock for the search path's change.
  InterpreterLock lock;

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
