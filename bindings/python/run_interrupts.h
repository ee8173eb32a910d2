#ifndef BINDINGS_PYTHON_RUN_INTERRUPTS_H
#define BINDINGS_PYTHON_RUN_INTERRUPTS_H

// Ctrl-C during a run started from Python, or while its initialisation waits for another writer
// of its plot files. Python's own handler only notes the signal for the interpreter's next
// step, which a run that calls no Python never takes: the run would go on to its end, the wait
// until the other writer ends. For the call the kernel's handler takes SIGINT instead (as in
// the runners): the integrator ends the run at its next step, the run's files are closed (a
// wait ends at once), and the call raises KeyboardInterrupt with the kernel's text. Only
// where Python's default handler is in force, in the main thread (where Python delivers
// KeyboardInterrupt): a handler of the script's own, or an ignored SIGINT, stays as it is.
//
// Elsewhere (a call on a worker thread, a script's own handler) Python's handler runs on the
// main thread only, which waits for the interpreter while the call holds it: a wait of the
// call for another writer would outlast every Ctrl-C. There SIGINT and SIGTERM, where a
// handler takes them, first end the waits of the call's files and then go on to that handler,
// and the call raises KeyboardInterrupt once its wait has ended so.

#include <Python.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <csignal>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/solver.h"
#include "timeseries/file.h"

namespace jorvak_binding {

namespace {

// Whether Python's default SIGINT handler is in force and this is the main thread. Clears
// any error of the checks (then: no).
[[maybe_unused]] bool pythonDefaultInterruptHandling() {
  bool result = false;
  PyObject *signalModule = PyImport_ImportModule("signal");
  PyObject *threading = signalModule ? PyImport_ImportModule("threading") : nullptr;
  if (threading) {
    PyObject *handler = PyObject_CallMethod(signalModule, "getsignal", "i", SIGINT);
    PyObject *defaultHandler = PyObject_GetAttrString(signalModule, "default_int_handler");
    PyObject *current = PyObject_CallMethod(threading, "current_thread", nullptr);
    PyObject *main = PyObject_CallMethod(threading, "main_thread", nullptr);
    result = handler && defaultHandler && handler == defaultHandler && current && current == main;
    Py_XDECREF(handler);
    Py_XDECREF(defaultHandler);
    Py_XDECREF(current);
    Py_XDECREF(main);
  }
  Py_XDECREF(threading);
  Py_XDECREF(signalModule);
  PyErr_Clear();
  return result;
}

int runDepth = 0;  // runs in progress (a run started from a Python callback of another)

// The handlers that endWaitsAndPassOn hands SIGINT and SIGTERM on to, and whether it ended the
// waits since its installation.
struct sigaction passedOnInt = {}, passedOnTerm = {};
std::atomic<bool> waitsEndedBySignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void endWaitsAndPassOn(int signum, siginfo_t *info, void *context) {
  H5::File::interruptWaits();
  waitsEndedBySignal.store(true);
  const struct sigaction &next = signum == SIGINT ? passedOnInt : passedOnTerm;
  if ((next.sa_flags & SA_SIGINFO) != 0)
    next.sa_sigaction(signum, info, context);
  else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN)
    next.sa_handler(signum);
}

// Puts endWaitsAndPassOn before the handler of `signum`; false where none is installed (the
// default action ends the process, an ignored signal stays ignored).
bool endWaitsBefore(int signum, struct sigaction &passedOn) {
  struct sigaction current = {};
  if (sigaction(signum, nullptr, &current) != 0) return false;
  const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                       (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
  if (!handled) return false;
  passedOn = current;
  struct sigaction chained = current;
  chained.sa_flags = (current.sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
  chained.sa_sigaction = &endWaitsAndPassOn;
  return sigaction(signum, &chained, nullptr) == 0;
}

// The systems a run of this module integrates now, innermost last.
std::vector<const Jorvak::DynamicSystemSolver *> runningSystems;

}

//! For the lifetime of a run of integrator: its system counts as running. A run of a system
//! that runs already (started from one of its own callbacks) is refused before anything of
//! either run changes: the outer run goes on. A run of a system whose plot files were closed
//! makes new ones first (DynamicSystemSolver::remakePlotFiles).
//!
//! Each run ends the files it wrote to, as a runner's run does, so that the script reads them as
//! soon as the call returns or raises: end() where the run returned (a close that fails, the
//! last rows lost, is the run's error), endAfterFailure() where it raised (the run's own error
//! is the one to raise; a close that fails as well is written to stderr).
class SystemRun {
  public:
    explicit SystemRun(const Jorvak::Solver *integrator) : system(integrator->getSystem()) {
      if (!system) return;
      if (std::find(runningSystems.begin(), runningSystems.end(), system) != runningSystems.end())
        integrator->throwError("(Integrator::integrate): the system \"" + system->getName() +
                               "\" is running already: a run of it cannot start inside another (from one of its "
                               "callbacks); this call is refused and the running one goes on");
      // A plot file holds one run: one whose files were closed (where its last run ended, or by
      // closePlotFiles()) gets new ones, published at its first row.
      if (system->havePlotFilesClosed()) system->remakePlotFiles();
      runningSystems.push_back(system);
      system->beginRunOfPlotFiles();
    }
    ~SystemRun() {
      if (system) runningSystems.pop_back();
    }

    void end() {
      if (system) system->endRunOfPlotFiles();
    }

    //! Never throws: the caller rethrows the run's failure (or lets the unwind that ends the
    //! thread go on).
    void endAfterFailure() noexcept {
      if (!system) return;
      try {
        system->endRunOfPlotFiles();
      } catch (const std::exception &ex) {
        std::fprintf(stderr, "jorvak: after the failed run the plot files of the system \"%s\" could not be closed: %s\n",
                     system->getName().c_str(), ex.what());
      } catch (...) {
        std::fprintf(stderr, "jorvak: after the failed run the plot files of the system \"%s\" could not be closed\n",
                     system->getName().c_str());
      }
    }
    SystemRun(const SystemRun &) = delete;
    SystemRun &operator=(const SystemRun &) = delete;

  private:
    Jorvak::DynamicSystemSolver *system;
};

//! For the lifetime of a run: the kernel's handler takes SIGINT (see above). A run inside
//! another leaves the outer one's handling in place.
class RunInterrupts {
  public:
    RunInterrupts() {
      if (runDepth++ > 0) return;
      if (!pythonDefaultInterruptHandling()) {
        waitsEndedBySignal.store(false);
        chainedInt = endWaitsBefore(SIGINT, passedOnInt);
        chainedTerm = endWaitsBefore(SIGTERM, passedOnTerm);
        return;
      }
      struct sigaction kernel = {};
      kernel.sa_handler = &Jorvak::DynamicSystemSolver::sigInterruptHandler;
      sigemptyset(&kernel.sa_mask);
      Jorvak::DynamicSystemSolver::withdrawExitRequest();
      installed = sigaction(SIGINT, &kernel, &python) == 0;
    }
    ~RunInterrupts() { finish(); }
    RunInterrupts(const RunInterrupts &) = delete;
    RunInterrupts &operator=(const RunInterrupts &) = delete;

    //! Ends the kernel's handling (again: nothing) and says whether SIGINT came during the run.
    bool finish() {
      if (finished) return wasInterrupted;
      finished = true;
      --runDepth;
      if (chainedInt || chainedTerm) {
        if (chainedInt) sigaction(SIGINT, &passedOnInt, nullptr);
        if (chainedTerm) sigaction(SIGTERM, &passedOnTerm, nullptr);
        wasInterrupted = waitsEndedBySignal.exchange(false);
        // The signal is the script's to handle; the next call's files wait again.
        if (wasInterrupted) H5::File::resumeWaits();
        return wasInterrupted;
      }
      if (!installed) return false;
      sigaction(SIGINT, &python, nullptr);
      wasInterrupted = Jorvak::DynamicSystemSolver::exitRequest.load();
      // A later run of the process starts without the request, and its files wait again.
      Jorvak::DynamicSystemSolver::withdrawExitRequest();
      return wasInterrupted;
    }

    //! Whether the signals went on to the handlers in force (endWaitsBefore), which have seen
    //! any that came.
    bool handedOn() const { return chainedInt || chainedTerm; }

  private:
    struct sigaction python = {};
    bool installed = false;
    bool chainedInt = false, chainedTerm = false;
    bool finished = false;
    bool wasInterrupted = false;
};

}

#endif
