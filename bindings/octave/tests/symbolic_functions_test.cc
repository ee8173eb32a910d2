// Octave's mathematical functions once the module replaced them: numeric arguments keep
// Octave's own results (both outputs of min and max included), symbolic and mixed arguments
// give the library's expressions, heaviside and condition, and the failures.

#include <cmath>
#include <functional>
#include <vector>

#include "bindings/octave/tests/octave_session.h"

using namespace std;
using namespace octave_binding_test;

namespace {

// Each test calls this first. The interpreter is shared by the whole process, so variables set by
// an earlier test would otherwise still be there. v keeps the independent variables it is created
// with, w mixes variables and a product, w1 is the one-element case and e the empty one.
void prepare() {
  run("x = new_IndependentVariable(); y = new_IndependentVariable(); v = new_VectorIndep(2);"
      "w = new_VectorSym(3); w(1) = x; w(2) = y; w(3) = x*y; w1 = new_VectorSym(1); w1(1) = y;"
      "e = new_VectorSym(0);");
}

// Flattens a numeric value in Octave's column-major order. The array is held in a named local
// because both iterators must point into the same storage while the vector is copied.
vector<double> numbers(const octave_value &v) {
  const NDArray a = v.array_value();
  return vector<double>(a.data(), a.data() + a.numel());
}

TEST(Functions, NumericArgumentsKeepOctavesResults) {
  prepare();
  // Only its negation is used: whether heaviside(-NaN) is expected to be 0 or 1 is taken from the
  // sign bit that negating a NaN gives on this platform, not assumed.
  const double nan = numeric_limits<double>::quiet_NaN();
  struct Case {
      string code;
      vector<double> expected;
  } cases[] = {
    {"sin(0.5)", {sin(0.5)}},
    {"sin([0 1])", {0, sin(1.0)}},
    {"sqrt(4)", {2}},
    {"abs(-3)", {3}},
    {"exp([0; 1])", {1, exp(1.0)}},
    {"power(2, 0.5)", {sqrt(2.0)}},
    {"power([1 2 3], 2)", {1, 4, 9}},
    {"atan2(1, 2)", {atan2(1.0, 2.0)}},
    {"min(3, 1)", {1}},
    {"max([1 5; 7 2])", {7, 5}},
    {"norm([3 4])", {5}},
    {"norm([3 4], 1)", {7}},
    {"norm([3 4], Inf)", {4}},
    {"heaviside(-2)", {0}},
    {"heaviside(0)", {0.5}},
    {"heaviside(-0)", {0.5}},
    {"heaviside(3)", {1}},
    {"heaviside(NaN)", {1}},
    {"heaviside(-NaN)", {std::signbit(-nan) ? 0.0 : 1.0}},
  };
  // The ASSERT checks end the whole test, not just the current case. They come first because the
  // element loop indexes both vectors by the size of the result.
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    octave_value r = value(c.code);
    ASSERT_TRUE(r.is_double_type()) << r.class_name();
    vector<double> got = numbers(r);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_DOUBLE_EQ(got[i], c.expected[i]);
  }
  // size gives [1 2] here, and the C++ index 1 is its second entry, the number of columns.
  EXPECT_EQ(value("size(sin([0 1]))").array_value()(1), 2); // a row stays a row

  struct TwoOutputs {
      string code;
      double value, index;
  } pairs[] = {
    {"[m, k] = min([3 1 2]);", 1, 2},
    {"[m, k] = max([3 1 2]);", 3, 1},
    {"[m, k] = max([1 5], [], 2);", 5, 2},
    {"[m, k] = min([4 2 8], [], 2);", 2, 2},
  };
  // These statements name both outputs themselves, since value() assigns only r. The index is
  // Octave's one-based one: max([1 5], [], 2) gives 5 at position 2.
  for (auto &c : pairs) {
    SCOPED_TRACE(c.code);
    run(c.code);
    EXPECT_EQ(interpreter().varval("m").double_value(), c.value);
    EXPECT_EQ(interpreter().varval("k").double_value(), c.index);
  }
}

TEST(Functions, SymbolicAndMixedArguments) {
  prepare();
  // Reading x as an SE works because a variable's reference gives the address of its
  // SymbolicExpression part. X and Y are copies, whereas V and W below refer to the objects
  // themselves and need the workspace variables v and w to keep them alive.
  const SE X = object<SE>(interpreter().varval("x")), Y = object<SE>(interpreter().varval("y"));
  const VectorIndep &V = object<VectorIndep>(interpreter().varval("v"));
  const VectorSym &W = object<VectorSym>(interpreter().varval("w"));
  struct Case {
      string code;
      function<SE()> expected;
  } cases[] = {
    {"sin(x)", [&] { return talvix::sin(X); }},
    {"exp(x*y)", [&] { return talvix::exp(X * Y); }},
    {"abs(y)", [&] { return talvix::abs(Y); }},
    {"sign(x)", [&] { return talvix::sign(X); }},
    {"heaviside(x)", [&] { return talvix::heaviside(X); }},
    {"power(x, 2)", [&] { return talvix::pow(X, SE(2)); }},
    {"power(x, 2.5)", [&] { return talvix::pow(X, SE(2.5)); }},
    {"power(x, y)", [&] { return talvix::pow(X, Y); }},
    {"power(2, x)", [&] { return talvix::pow(SE(2.0), X); }},
    {"power(2, 3)", [&] { return talvix::pow(SE(2.0), SE(3)); }},
    {"atan2(1, x)", [&] { return talvix::atan2(SE(1.0), X); }},
    {"atan2(x, 1)", [&] { return talvix::atan2(X, SE(1.0)); }},
    {"atan2(x, y)", [&] { return talvix::atan2(X, Y); }},
    {"condition(1, 2, 3)", [&] { return SE(2.0); }},
    {"condition(0, 2, 3)", [&] { return SE(3.0); }},
    {"condition(NaN, 2, 3)", [&] { return SE(3.0); }},
    {"condition(x, 2, 3)", [&] { return talvix::condition(X, SE(2.0), SE(3.0)); }},
    {"condition(1, x, y)", [&] { return talvix::condition(SE(1.0), X, Y); }},
    {"min(x)", [&] { return X; }},
    {"max(y)", [&] { return Y; }},
    {"min(w)", [&] { return talvix::min(talvix::min(W(0), W(1)), W(2)); }},
    {"max(w)", [&] { return talvix::max(talvix::max(W(0), W(1)), W(2)); }},
    {"min(w1)", [&] { return Y; }},
    {"norm(v)", [&] { return talvix::sqrt((SE() + talvix::pow(V(0), SE(2))) + talvix::pow(V(1), SE(2))); }},
    {"norm(w)",
     [&] {
       // The parentheses spell out the order of accumulation: start from SE(), then add the
       // squares of elements 0, 1 and 2. The comparison is by text, so the expectation has to be
       // built in the same order.
       return talvix::sqrt(((SE() + talvix::pow(W(0), SE(2))) + talvix::pow(W(1), SE(2))) + talvix::pow(W(2), SE(2)));
     }},
    {"norm(e)", [&] { return talvix::sqrt(SE(0)); }},
  };
  // Results are compared by their printed text, which also tells an integer constant from a
  // floating one. The local r holds a share of the result while object<SE> refers to it.
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    octave_value r = value(c.code);
    ASSERT_EQ(r.class_name(), "swig_ref");
    EXPECT_EQ(typeOf(r), "SymbolicExpression");
    EXPECT_EQ(textOf(object<SE>(r)), textOf(c.expected()));
  }
  // The function's integer exponent differs from the operator's floating one.
  EXPECT_NE(textOf(object<SE>(value("power(x, 2)"))), textOf(object<SE>(value("x^2"))));
}

TEST(Functions, Failures) {
  prepare();
  // The module's own message when no form of a function fits, either by the number of arguments or
  // by their types, as with a string or a row given to condition.
  const string noMatch = "No matching function for overload";
  for (const char *code : {"sin()", "sin(1, 2)", "heaviside()", "power(x)", "atan2(x)", "min()", "min(1, 2, 3, 4)",
                           "norm()", "condition(x, 1)", "condition(x, 'a', 1)", "condition(x, [1 2], 1)"}) {
    SCOPED_TRACE(code);
    // failure() returns an empty string when the statement succeeds, so a call that is
    // unexpectedly accepted fails this comparison too.
    EXPECT_EQ(failure(string("r = ") + code + ";"), noMatch);
  }
  // Symbolic objects that no form takes reach Octave's built-in, which refuses them.
  for (const char *code : {"min(x, y)", "norm(x)", "norm([3 4], 'bad')", "sqrt({1})"}) {
    SCOPED_TRACE(code);
    // Only the presence of some other error is checked, because its wording is not the module's.
    const string message = failure(string("r = ") + code + ";");
    EXPECT_NE(message, "");
    EXPECT_NE(message, noMatch);
  }
  // An empty vector has no first element to start from: index 0 fails the check against size 0.
  // The text in front of the assertion is left open.
  EXPECT_TRUE(endsWith(failure("r = min(e);"), "Assertion `i<M' failed."));
}

}
