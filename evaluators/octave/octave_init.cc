// Start-up of the process's one Octave interpreter. It runs in the plug-in's entry point, not
// in a static initialiser, so that a failing start is reported as a failed load instead of an
// exception thrown through the dynamic loader.

#include "evaluators/octave/octave_eval.h"

#include <octave/parse.h>
#include <octave/quit.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <boost/filesystem.hpp>

using namespace std;
namespace bfs = boost::filesystem;

namespace Plexary {

OctInit octInit;

bfs::path octaveModuleDir() { return Eval::installPath / "lib"; }

namespace {

struct Register {
    Register() { Eval::registerEvaluator<OctEval>(); }
} registerOctave;

// An installation that carries Octave's own files is the interpreter's home, unless the
// environment names one.
void chooseOctaveHome() {
  if (getenv("OCTAVE_HOME"))
    return;
  for (const bfs::path &home : {Eval::installPath, bfs::path("/3rdparty/local")})
    if (bfs::exists(home / "share" / "octave")) {
      setenv("OCTAVE_HOME", home.string().c_str(), 1);
      return;
    }
}

void startInterpreter() {
  chooseOctaveHome();
  ProgramSignals programSignals;
  auto interp = make_unique<octave::interpreter>();
  interp->initialize_history(false);
  interp->interactive(false);
  if (interp->execute() != 0)
    throw runtime_error("Cannot execute octave interpreter.");
  octave::feval("warning", octArgs({octave_value("error"), octave_value("Octave:divide-by-zero")}), 0);
  octave::feval("addpath", octArgs({octave_value(octaveModuleDir().string())}), 0);
  // The symbolic module: symbolic functions written in Octave compute with its objects, and
  // its mathematical functions take the place of Octave's for all evaluated code.
  if (bfs::exists(octaveModuleDir() / "talvix_symbolic_octave.oct"))
    octave::feval("talvix_symbolic_octave", octave_value_list(), 0);
  octInit.initialPath = octave::feval("path", octave_value_list(), 1)(0).string_value();
  octave::feval("atexit", octArgs({octave_value("__finish__"), octave_value(false)}), 0);
  octInit.interpreter = interp.release();
}

}

}

extern "C" PLEXARY_EXPORT int Plexary_SharedLibrary_init() {
  using talvix::Atom;
  if (Plexary::octInit.interpreter)
    return 0;
  auto failed = [](const string &text) {
    Atom::msgStatic(Atom::Error) << "Exception during octave initialization:" << endl << text << endl;
    return 1;
  };
  try {
    Plexary::startInterpreter();
  } catch (const octave::execution_exception &ex) {
    return failed(ex.message());
  } catch (const octave::exit_exception &) {
    return failed("Exit exception");
  } catch (const octave::interrupt_exception &) {
    return failed("Interrupt exception");
  } catch (const exception &ex) {
    return failed(ex.what());
  } catch (...) {
    Atom::msgStatic(Atom::Error) << "Unknown exception during octave initialization." << endl;
    return 1;
  }
  return 0;
}
