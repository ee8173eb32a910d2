// The interpreter's lock of a host's Python while the host ends that interpreter: a thread
// that asks for it then is refused with an error, instead of never getting it.
#include "evaluators/ophidra/python_call.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testsupport/child_process.h"

namespace {

// Called by an object's finaliser while the interpreter is being finalized: another thread
// asks for the lock and tells what it got (or that it got nothing within seconds).
PyObject *askFromAnotherThread(PyObject *, PyObject *) {
  auto answer = std::make_shared<std::promise<std::string>>();
  std::future<std::string> got = answer->get_future();
  std::thread([answer] {
    try {
      PythonCpp::InterpreterLock lock;
      answer->set_value("taken");
    } catch (const std::exception &ex) {
      answer->set_value(ex.what());
    }
  }).detach();
  if (got.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    std::printf("no answer\n");
    std::fflush(stdout);
    ::_exit(0);
  }
  std::printf("%s\n", got.get().c_str());
  std::fflush(stdout);
  Py_RETURN_NONE;
}

TEST(InterpreterLock, ThreadArrivingWhileTheHostFinalizesIsRefused) {
  const jorvak_test::RunResult r = jorvak_test::runInChild([] {
    Py_InitializeEx(0);
    PythonCpp::setInterpreterOfHost(true);
    static PyMethodDef ask = {"ask", askFromAnotherThread, METH_NOARGS, nullptr};
    PyModule_AddObject(PyImport_AddModule("__main__"), "ask", PyCFunction_New(&ask, nullptr));
    // Released when the finalization clears the module, after it has begun.
    PyRun_SimpleString("class Late:\n    def __del__(self):\n        ask()\nlate = Late()\n");
    // This thread leaves the lock to the finalization, which takes it again.
    Py_FinalizeEx();
  });
  EXPECT_EQ(r.output.rfind("The Python interpreter of the host program is being finalized: the suite's Python code "
                           "cannot run any more.",
                           0),
            0u)
      << r.output;
}

} // namespace
