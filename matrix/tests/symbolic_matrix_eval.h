#ifndef TALVIX_TESTS_SYMBOLIC_MATRIX_EVAL_H
#define TALVIX_TESTS_SYMBOLIC_MATRIX_EVAL_H

// Test helpers for matrices of symbolic expressions: the elements of a container in row
// order, the value slots of variables, and a runner of compiled byte code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"
#include "testsupport/test_seed.h"

namespace talvix {
namespace symtest {

using SE = SymbolicExpression;
using IV = IndependentVariable;

// Elements (i, j) of a container, row by row.
template <class C> std::vector<SE> elementsOf(const C& c) {
  std::vector<SE> e;
  for (int i = 0; i < c.rows(); ++i)
    for (int j = 0; j < c.cols(); ++j) e.push_back(c(i, j));
  return e;
}
inline std::vector<SE> elementsOf(const SE& e) { return {e}; }

inline double& slot(const IV& x) { return static_cast<const AST::Symbol&>(*x.get()).value(); }

template <class S> void setValues(const Vector<S, IV>& x, const std::vector<double>& v) {
  for (int i = 0; i < x.size(); ++i) slot(x(i)) = v[i];
}

// Number of distinct nodes below and including the roots (arguments of operations).
inline std::size_t countNodes(const std::vector<SE>& roots) {
  std::set<const AST::Vertex*> seen;
  std::vector<const AST::Vertex*> todo;
  for (auto& r : roots) todo.push_back(r.get());
  while (!todo.empty()) {
    const AST::Vertex* v = todo.back();
    todo.pop_back();
    if (!seen.insert(v).second) continue;
    if (auto op = dynamic_cast<const AST::Operation*>(v))
      for (auto& a : op->getArgs()) todo.push_back(a.get());
  }
  return seen.size();
}

// The roots compiled once into one step vector (reserved in full, so steps never move);
// each run evaluates every step in order and returns the roots' values.
class Compiled {
 public:
  explicit Compiled(const std::vector<SE>& roots) : roots_(roots) {
    steps_.reserve(countNodes(roots));
    for (auto& r : roots) positions_.push_back(r->dumpByteCode(steps_, map_));
  }
  std::vector<double> operator()() {
    for (auto& s : steps_) s.func(s.ret, s.arg);
    std::vector<double> v;
    for (auto p : positions_) v.push_back(*steps_[p].ret);
    return v;
  }

 private:
  std::vector<SE> roots_;  // keeps the compiled graph alive
  std::vector<AST::ByteCode> steps_;
  AST::ByteCodeMap map_;
  std::vector<std::ptrdiff_t> positions_;
};

// The values of the elements of c (row by row) with the variables x set to v.
template <class C, class S> std::vector<double> valuesAt(const C& c, const Vector<S, IV>& x, const std::vector<double>& v) {
  Compiled f(elementsOf(c));
  setValues(x, v);
  return f();
}

// Random generator whose seed is printed and can be set by JORVAK_TEST_SEED.
inline std::mt19937& rng() { return jorvak_test::randomEngine(); }
inline std::vector<double> randomPoint(int n, double lo = -1.5, double hi = 1.5) {
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(n);
  for (auto& x : v) x = d(rng());
  return v;
}

// The message of a failed talvix_assert: "<source>:<line>: <function>: Assertion `<text>' failed."
inline ::testing::AssertionResult failsWith(const std::function<void()>& f, const std::string& source,
                                            const std::string& text) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    const std::string tail = ": Assertion `" + text + "' failed.";
    if (m.rfind(source + ":", 0) == 0 && m.size() > tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "message: " << m;
  }
  return ::testing::AssertionFailure() << "nothing thrown";
}

} // namespace symtest
} // namespace talvix

#endif
