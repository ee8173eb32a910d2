// The files a self-contained copy of a model evaluated by Python needs: the package plexary
// and the Python standard library with numpy, sympy and mpmath, found through sysconfig.

#include "evaluators/python/py_eval.h"

#include <regex>
#include <set>

#include <boost/filesystem.hpp>

using namespace std;
using namespace PythonCpp;
namespace bfs = boost::filesystem;

namespace Plexary {

namespace {

// Asks the running interpreter itself, so the directory belongs to the Python in use; the caller
// must hold the interpreter's lock.
bfs::path pythonStdlib() {
  PyO sysconfig = CALLPY(PyImport_ImportModule, "sysconfig");
  PyO text = CALLPY(PyObject_CallMethod, sysconfig, "get_path", "s", "stdlib");
  // The characters belong to text and a failed conversion gives null, so the error check comes
  // before s becomes the returned path.
  const char *s = PyUnicode_AsUTF8(text.get());
  checkPythonError();
  return s;
}

bool isLibrary(const bfs::path &p) {
  // Versioned names count too: for libz.so.1.2 the extension is only .2, but the whole file name
  // matches.
  static const regex sharedObject(R"(.*\.so(\..*)*)");
  string ext = p.extension().string();
  return ext == ".dll" || ext == ".pyd" || regex_match(p.filename().string(), sharedObject);
}

}

// Fills one map shared by the whole process and returns a reference to it; a non-empty map is
// returned as it is, without another scan.
const Eval::RequiredFiles &PyEval::requiredFiles() const {
  InterpreterLock lock;
  static RequiredFiles files;
  if (!files.empty())
    return files;

  msgStatic(Info) << "Generate file list for Plexary py-files." << endl;
  const bfs::path share = bfs::path("share") / "plexary" / "python";
  for (auto &entry : bfs::directory_iterator(installPath / share))
    if (!bfs::is_directory(entry.path()))
      files[entry.path()] = {share, false};

  msgStatic(Info) << "Generate file list for Python files." << endl;
  const bfs::path lib = pythonStdlib();
  const bfs::path dest = bfs::path("lib") / lib.filename();
  // The packages of the installed site directories: only those the evaluator imports.
  const set<string> packages{"numpy", "sympy", "mpmath"};
  for (auto it = bfs::recursive_directory_iterator(lib); it != bfs::recursive_directory_iterator(); ++it) {
    const bfs::path &p = it->path();
    if (bfs::is_symlink(p) && bfs::is_directory(p))
      it.disable_recursion_pending();
    if (bfs::is_directory(p))
      continue;
    // The file's directory below lib: empty for os.py, site-packages/numpy/core for a file there,
    // so c is compared with the end before it is read.
    bfs::path rel = p.lexically_relative(lib).parent_path();
    auto c = rel.begin();
    if (c != rel.end() && (*c == "site-packages" || *c == "dist-packages")) {
      // A file lying directly in the packages directory has no second component and is left out.
      auto second = next(c);
      if (second == rel.end() || !packages.count(second->string()))
        continue;
    }
    if (c != rel.end() && *c == "config")
      continue;
    files[p] = {dest / rel, isLibrary(p)};
  }
  return files;
}

}
