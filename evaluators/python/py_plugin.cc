// The Python evaluator plug-in as the preprocessor loads it (libplexary-eval-global-python):
// it links no Python. Its entry point chooses which interpreter the evaluator is to run in
// before any Python symbol is bound, and then loads the evaluator itself (libplexarypyeval,
// beside it) and starts it.
// - A process that carries an interpreter already (a Python program, for instance an FMI host
//   on the system's interpreter, whose executable holds Python itself) has its interpreter
//   used: the evaluator is loaded so that its Python symbols bind to the process's, never to a
//   second copy of libpython beside the first (two interpreters in one process share numpy's
//   modules and the C library's heap and end it with a double free). Such an interpreter must
//   be of the version the evaluator is built for.
// - Any other process gets the evaluator's own libpython, bound as every plug-in is.

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>

#include "matrix/atom.h"
#include "preprocessor/export.h"

using namespace std;

namespace {

#define PYPLUGIN_STR2(x) #x
#define PYPLUGIN_STR(x) PYPLUGIN_STR2(x)
const char *const builtFor = PYPLUGIN_STR(PLEXARY_PYTHON_VERSION);

void anchor() {}

string ownDirectory() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void *>(&anchor), &info) == 0 || !info.dli_fname)
    throw runtime_error("The Python evaluator plug-in cannot find its own file.");
  return boost::filesystem::path(info.dli_fname).parent_path().string();
}

// The evaluator's library, bound to the process's interpreter when it has one.
void *loadEvaluator() {
  int flags = RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE;
  using Version = const char *(*)();
  dlerror();
  if (auto processVersion = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "Py_GetVersion"))) {
    const string version = processVersion();
    const string major_minor = version.substr(0, version.find_first_not_of("0123456789."));
    if (major_minor.compare(0, strlen(builtFor) + 1, string(builtFor) + ".") != 0)
      throw runtime_error("This process runs Python " + major_minor + ", the Python evaluator is built for Python " +
                          builtFor + ": it can run only in a process with that Python or without any.");
  } else {
#if JORVAK_LOAD_DEEPBIND
    flags |= RTLD_DEEPBIND;
#endif
  }
  const string file = ownDirectory() + "/libplexarypyeval.so";
  dlerror();
  void *library = dlopen(file.c_str(), flags);
  if (!library) {
    const char *err = dlerror();
    throw runtime_error("Unable to load the library '" + file + "': " + (err ? err : ""));
  }
  return library;
}

}

extern "C" PLEXARY_EXPORT int Plexary_SharedLibrary_init() {
  try {
    void *evaluator = loadEvaluator();
    auto start = reinterpret_cast<int (*)()>(dlsym(evaluator, "plexaryPyEvalStart"));
    if (!start) throw runtime_error("The Python evaluator's library has no entry plexaryPyEvalStart.");
    return start();
  } catch (const exception &ex) {
    talvix::Atom::msgStatic(talvix::Atom::Error) << "Exception during Python initialization:" << endl << ex.what() << endl;
  }
  return 1;
}
