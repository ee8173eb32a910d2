// Start-up of the Python evaluator plug-in: registration, the entry point that starts the
// interpreter, the process-wide Python objects and the two C functions through which Python
// code notes its files and learns the file of the element it is evaluated for.

#include "evaluators/python/py_eval.h"

#include <csignal>

#include <boost/filesystem.hpp>

using namespace std;
using namespace PythonCpp;
namespace bfs = boost::filesystem;

namespace Plexary {

unique_ptr<PyInit> pyInit;

namespace {

struct Register {
    Register() { Eval::registerEvaluator<PyEval>(); }
} registerPython;

string sourceOfElementText;

PyO importAttribute(const char *module, const char *attribute) {
  PyO m = CALLPY(PyImport_ImportModule, module);
  return CALLPY(PyObject_GetAttrString, m, attribute);
}

}

PyO PyOOnDemand::operator()() {
  if (cached)
    return cached;
  if (!producer)
    throw bad_function_call();
  cached = producer();
  return cached;
}

PyInit::PyInit() {
  try {
    const bfs::path &P = Eval::installPath;
    // The suite's own site-packages directory is used only inside the installation, after
    // the interpreter's own entries: nothing beside the installation can shadow a module.
    // A host's interpreter (the plug-in binds to the process's own, py_plugin.cc) is used as
    // it is, under its lock, and never ended here.
    initializePython(P / "bin" / "plexarypp", pythonVersion, {},
                     {P / "share" / "plexary" / "python", P / "bin", P / "jorvak-suite-python-site-packages"},
                     {P, "/usr"}, {P / "jorvak-suite-python-site-packages" / "lib"});
    InterpreterLock lock;
    if (!importNumpy())
      throw PythonException(__FILE__, __LINE__);
    // The interpreter started without its signal handlers, so an interrupt it is asked for
    // (PythonInterrupts) would be dropped: its entry for SIGINT becomes the default handler,
    // which raises KeyboardInterrupt, while the process keeps the program's disposition.
    // Python allows this only on the main thread; elsewhere evaluations are not interrupted.
    // A host's interpreter keeps the host's handlers.
    if (!interpreterOfHost()) {
      struct sigaction program;
      sigaction(SIGINT, nullptr, &program);
      try {
        PyO sigint = importAttribute("signal", "SIGINT");
        CALLPY(PyObject_CallFunctionObjArgs, importAttribute("signal", "signal").get(), sigint.get(),
               importAttribute("signal", "default_int_handler").get(), nullptr);
      } catch (const PythonException &) {
      }
      sigaction(SIGINT, &program, nullptr);
    }
    plexaryModule = PyOOnDemand([] { return CALLPY(PyImport_ImportModule, "plexary"); });
    numpyAsarray = PyOOnDemand([] { return importAttribute("numpy", "asarray"); });
    numpyZeros = PyOOnDemand([] { return importAttribute("numpy", "zeros"); });
    numpyArray = PyOOnDemand([] { return importAttribute("numpy", "array"); });
    sympyDummy = PyOOnDemand([] { return importAttribute("sympy", "Dummy"); });
    plexarySerializeFunction =
      PyOOnDemand([this] { return CALLPY(PyObject_GetAttrString, plexaryModule(), "_serializeFunction"); });
    pprintPformat = PyOOnDemand([] { return importAttribute("pprint", "pformat"); });
    ioStringIO = importAttribute("io", "StringIO");
  } catch (const exception &ex) {
    talvix::Atom::msgStatic(talvix::Atom::Error) << "Exception during Python initialization:" << endl << ex.what() << endl;
    throw;
  } catch (...) {
    talvix::Atom::msgStatic(talvix::Atom::Error) << "Unknown exception during Python initialization." << endl;
    throw;
  }
}

PyInit::~PyInit() {
  // Objects are released only while the interpreter still runs: the suite never ends its
  // own, but the process may be tearing it down already, and a host may have ended its own
  // by now (its exit); the objects went with it.
  const auto onDemand = {&plexaryModule, &numpyAsarray, &numpyZeros, &numpyArray, &sympyDummy,
                         &plexarySerializeFunction, &pprintPformat};
  if (!Py_IsInitialized()) {
    for (auto &entry : plexaryFunctionCache)
      entry.second.release();
    ioStringIO.release();
    for (PyOOnDemand *o : onDemand)
      o->abandon();
    return;
  }
  InterpreterLock lock;
  plexaryFunctionCache.clear();
  ioStringIO.reset();
  for (PyOOnDemand *o : onDemand)
    *o = PyOOnDemand();
}

}

// Called once by the plug-in (py_plugin.cc) after it loaded this library.
extern "C" PLEXARY_EXPORT int plexaryPyEvalStart() {
  try {
    auto init = make_unique<Plexary::PyInit>();
    Plexary::pyInit = std::move(init);
  } catch (...) {
    return 1;
  }
  return 0;
}

extern "C" PLEXARY_EXPORT const char *plexaryPyEvalSourceOfElement() {
  Plexary::sourceOfElementText = originalFilename.string();
  return Plexary::sourceOfElementText.c_str();
}

extern "C" PLEXARY_EXPORT int plexaryPyEvalNoteDependency(const char *path) {
  plexaryStaticDependencies.emplace_back(path);
  return 0;
}

extern "C" PLEXARY_EXPORT long plexaryPyEvalCompileCount() { return Plexary::PyEval::compileCount; }
