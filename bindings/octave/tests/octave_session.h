#ifndef BINDINGS_OCTAVE_TESTS_OCTAVE_SESSION_H
#define BINDINGS_OCTAVE_TESTS_OCTAVE_SESSION_H

// The tests' embedded interpreter with the symbolic module loaded: one per process, started
// at the first use and never finalised (as the evaluator runs it).

#include <octave/oct.h>
#include <octave/interpreter.h>
#include <octave/parse.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bindings/octave/symbolic_ref.h"

namespace octave_binding_test {

// The module's classes and their library types (only the aliases of its header are used).
using talvix_octave::IV;
using talvix_octave::MatrixSym;
using talvix_octave::SE;
using talvix_octave::VectorIndep;
using talvix_octave::VectorSym;

inline octave::interpreter &interpreter() {
  static octave::interpreter *interp = [] {
    auto i = std::make_unique<octave::interpreter>();
    i->initialize_history(false);
    i->interactive(false);
    if (i->execute() != 0)
      throw std::runtime_error("cannot start the Octave interpreter");
    octave::feval("addpath", ovl(octave_value(SYMBOLIC_MODULE_DIR)), 0);
    octave::feval("talvix_symbolic_octave", octave_value_list(), 0);
    return i.release();
  }();
  return *interp;
}

//! Runs the statements; fails the test when they fail.
inline void run(const std::string &code) {
  int status = 0;
  try {
    interpreter().eval_string(code, true, status, 0);
  } catch (const octave::execution_exception &ex) {
    interpreter().recover_from_exception();
    ADD_FAILURE() << code << ": " << ex.message();
  }
}

//! The value of "r = <expression>".
inline octave_value value(const std::string &expression) {
  run("r = " + expression + ";");
  return interpreter().varval("r");
}

//! The message of the failure of the statements: an Octave error or the library's exception.
inline std::string failure(const std::string &code) {
  int status = 0;
  try {
    interpreter().eval_string(code, true, status, 0);
  } catch (const octave::execution_exception &ex) {
    interpreter().recover_from_exception();
    return ex.message();
  } catch (const std::exception &ex) {
    return ex.what();
  }
  return "";
}

inline bool endsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

//! The class of a reference, as swig_type gives it.
inline std::string typeOf(const octave_value &v) { return octave::feval("swig_type", ovl(v), 1)(0).string_value(); }

//! The object behind a reference, through swig_this.
template<class T> T &object(const octave_value &v) {
  return *reinterpret_cast<T *>(octave::feval("swig_this", ovl(v), 1)(0).uint64_scalar_value().value());
}

inline std::string textOf(const SE &e) {
  std::ostringstream os;
  os << e;
  return os.str();
}

}

#endif
