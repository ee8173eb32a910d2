// lib/libjorvakxml-python.so: the runner's use of the embedded Python interpreter, loaded by
// the runner's libraries only when a module needs Python (runner/python_modules.h). The
// entry points are plain C names, looked up by name; errors leave them as exceptions.

#include <string>

#include <boost/filesystem/path.hpp>

#include "evaluators/ophidra/python_cpp.h"
#include "runner/module_files.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace {

// Starts Python at its first use (program name bin/<program>), with the installation's bin
// and its site-packages directory (inside the installation only) appended to the search path.
void startPython(const char *program) {
  static bool started = false;
  if (started)
    return;
  const bfs::path &P = Jorvak::ModuleFiles::installPrefix();
  PythonCpp::initializePython(P / "bin" / program, PythonCpp::pythonVersion, {},
                              {P / "bin", P / "jorvak-suite-python-site-packages"}, {P, "/usr"},
                              {P / "jorvak-suite-python-site-packages" / "lib"});
  started = true;
}

}

#define JORVAKXML_PYTHON_EXPORT extern "C" __attribute__((visibility("default")))

JORVAKXML_PYTHON_EXPORT void jorvakPythonAppendToSysPath(const char *program, const char *dir) {
  startPython(program);
  PythonCpp::PyO path = CALLPY(PySys_GetObject, "path");
  path.incRef();
  PythonCpp::PyO entry = CALLPY(PyUnicode_FromString, dir);
  CALLPY(PyList_Append, path, entry);
}

JORVAKXML_PYTHON_EXPORT void jorvakPythonImportModule(const char *program, const char *moduleName) {
  startPython(program);
  CALLPY(PyImport_ImportModule, moduleName);
}

JORVAKXML_PYTHON_EXPORT void jorvakPythonGenerateSchema(const char *program, const char *moduleName, const char *file) {
  using PythonCpp::PyO;
  startPython(program);
  PyO module = CALLPY(PyImport_ImportModule, moduleName);
  PyO generate = CALLPY(PyObject_GetAttrString, module, "generateXMLSchemaFile");
  PyO root = CALLPY(PyObject_CallNoArgs, generate);
  PyO etree = CALLPY(PyImport_ImportModule, "xml.etree.ElementTree");
  PyO treeClass = CALLPY(PyObject_GetAttrString, etree, "ElementTree");
  PyO tree = CALLPY(PyObject_CallFunctionObjArgs, treeClass.get(), root.get(), nullptr);
  PyO write = CALLPY(PyObject_GetAttrString, tree, "write");
  PyO fileName = CALLPY(PyUnicode_FromString, file);
  PyO encoding = CALLPY(PyUnicode_FromString, "UTF-8");
  CALLPY(PyObject_CallFunctionObjArgs, write.get(), fileName.get(), encoding.get(), Py_True, nullptr);
}
