// Octave's operators and indexing on the symbolic classes, in an embedded interpreter: operand
// order and constants, the classes of the results, sums, products and transposes element by
// element, element access and assignment, and the failures (size assertions, conversions,
// operators without functions, bad indices).

#include <functional>

#include "bindings/octave/tests/octave_session.h"

using namespace std;
using namespace octave_binding_test;

namespace {

// GoogleTest constructs a new fixture for each test, so the member initialisers below run again
// every time and a test may change the objects freely.
class Operators : public ::testing::Test {
  protected:
    // Fresh objects for every test, made before the members below take them.
    static bool prepare() {
      // Apart from A(1, 1), which is x, an element of A shows its own position: A(2, 3) is 23. Z
      // has two rows and no columns, so Z*z0 is a valid product whose sums have no terms.
      run("x = new_IndependentVariable(); y = new_IndependentVariable(); v = new_VectorIndep(3);"
          "w = new_VectorSym(3); w(1) = x; w(2) = y; w(3) = 7; w1 = new_VectorSym(1); w2 = new_VectorSym(2);"
          "A = new_MatrixSym(2, 3); for i = 1:2, for j = 1:3, A(i, j) = 10*i + j; end, end; A(1, 1) = x;"
          "Z = new_MatrixSym(2, 0); z0 = new_VectorSym(0);");
      // The value exists only so that a member can be initialised by this call. A failing
      // statement is reported by run() itself, not through this result.
      return true;
    }
    // Has to stay the first data member: members are initialised in the order of their
    // declaration, and those below read the workspace variables that this call creates.
    const bool prepared = prepare();
    // The returned value is a temporary, but references taken to its object outlast it as long as
    // the workspace variable still holds a share.
    static octave_value var(const string &name) { return interpreter().varval(name); }
    const SE X = object<SE>(var("x")), Y = object<SE>(var("y"));
    // V, W and A are references, not copies, so an assignment made in Octave shows up here: after
    // w(2) = 5, W(1) is the new element. Binding v, w or A to another object during a test could
    // leave them dangling.
    const VectorIndep &V = object<VectorIndep>(var("v"));
    const VectorSym &W = object<VectorSym>(var("w"));
    const MatrixSym &A = object<MatrixSym>(var("A"));
};

// Scalar arithmetic keeps the operands' order; a double is a floating constant.
TEST_F(Operators, ScalarArithmetic) {
  struct Case {
      string code;
      function<SE(const SE &, const SE &)> expected;
  } cases[] = {
    {"2*x", [](const SE &x, const SE &) { return 2.0 * x; }},
    {"x*2", [](const SE &x, const SE &) { return x * SE(2.0); }},
    {"x^2", [](const SE &x, const SE &) { return talvix::pow(x, SE(2.0)); }},
    {"2^x", [](const SE &x, const SE &) { return talvix::pow(SE(2.0), x); }},
    {"x^y", [](const SE &x, const SE &y) { return talvix::pow(x, y); }},
    {"1 - x", [](const SE &x, const SE &) { return 1.0 - x; }},
    {"x - y", [](const SE &x, const SE &y) { return x - y; }},
    {"3/x + y", [](const SE &x, const SE &y) { return 3.0 / x + y; }},
    {"x/y*x", [](const SE &x, const SE &y) { return x / y * x; }},
    {"-x", [](const SE &x, const SE &) { return -x; }},
    {"-(x*y)", [](const SE &x, const SE &y) { return -(x * y); }},
  };
  // Comparing the text rather than a number makes the order of the operands part of the
  // expectation, so 2*x and x*2 are told apart.
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    octave_value r = value(c.code);
    EXPECT_EQ(typeOf(r), "SymbolicExpression");
    EXPECT_EQ(textOf(object<SE>(r)), textOf(c.expected(X, Y)));
  }
  // The constant stays where it was written.
  EXPECT_EQ(textOf(object<SE>(value("2*x"))).rfind("mult(2.0e00,", 0), 0u);
  // The mirror of the check above: x*2 has to end with the constant, where 2*x has to begin with
  // it.
  EXPECT_TRUE(endsWith(textOf(object<SE>(value("x*2"))), ",2.0e00)"));
}

// The class follows the operands and not only the size: A*v is a VectorSym of 2 elements, while
// A*[1; 2; 3] is a MatrixSym of 2 by 1, because the numeric column counts as a matrix there. For
// scalar results the two sizes are unused.
TEST_F(Operators, ResultClassesFollowTheShape) {
  struct Case {
      string code, type;
      int rows, cols; // of a vector (cols 1) or matrix result
  } cases[] = {
    {"2*v", "VectorSym", 3, 1},          {"v*2", "VectorSym", 3, 1},       {"-v", "VectorSym", 3, 1},
    {"v/x", "VectorSym", 3, 1},          {"x*v", "VectorSym", 3, 1},       {"v + w", "VectorSym", 3, 1},
    {"[1; 2; 3] - v", "VectorSym", 3, 1}, {"A*v", "VectorSym", 2, 1},      {"[1 2 3]*v", "VectorSym", 1, 1},
    {"[1 2; 3 4]*x", "MatrixSym", 2, 2}, {"y*[1 2]", "MatrixSym", 1, 2},   {"[1; 2]/x", "MatrixSym", 2, 1},
    {"-A", "MatrixSym", 2, 3},           {"A'", "MatrixSym", 3, 2},        {"A*A'", "MatrixSym", 2, 2},
    {"A*[1; 2; 3]", "MatrixSym", 2, 1},  {"[1 2]*A", "MatrixSym", 1, 3},   {"A + ones(2, 3)", "MatrixSym", 2, 3},
    {"-x", "SymbolicExpression", 0, 0},  {"x + 1", "SymbolicExpression", 0, 0}, {"v(1)", "IndependentVariable", 0, 0},
    {"w(1)", "SymbolicExpression", 0, 0}, {"A(1, 2)", "SymbolicExpression", 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    octave_value r = value(c.code);
    // Must stop the test on a mismatch: object<T> casts the address without checking the class, so
    // going on would read the object as the wrong type.
    ASSERT_EQ(typeOf(r), c.type);
    if (c.type == "VectorSym") {
      EXPECT_EQ(object<VectorSym>(r).size(), c.rows);
    } else if (c.type == "MatrixSym") {
      EXPECT_EQ(object<MatrixSym>(r).rows(), c.rows);
      EXPECT_EQ(object<MatrixSym>(r).cols(), c.cols);
    }
  }
  // A new object each time, the operands unchanged.
  run("u = 2*w; u(1) = 0;");
  // u came from an operator and is an object of its own, so assigning to its first element leaves
  // w alone. A plain u = w would share the object instead.
  EXPECT_EQ(W(0), X);
}

// Every element is the left operand of a scaling, whichever side the scalar stood on.
TEST_F(Operators, ElementWiseResults) {
  for (const char *code : {"2*v", "v*2"}) {
    SCOPED_TRACE(code);
    // The temporary is gone after this line, but value() leaves the result in the workspace
    // variable r, which keeps the object alive until the next call replaces it.
    const VectorSym &r = object<VectorSym>(value(code));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(r(i), V(i) * SE(2.0));
  }
  // Each result in a variable of its own, which keeps it alive.
  run("p = w + [1; 2; 3]; m = [1; 2; 3] - w; n = -v; s = [1 2; 3 4]*x; q = A*w; z = Z*z0; t = A';");
  const VectorSym &plus = object<VectorSym>(var("p"));
  const VectorSym &minus = object<VectorSym>(var("m"));
  const VectorSym &negated = object<VectorSym>(var("n"));
  // The numeric operand holds doubles, so the expected constants are floating ones. For i = 0 the
  // three checks are x + 1.0, 1.0 - x and the negated first variable of v.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plus(i), W(i) + SE(i + 1.0));
    EXPECT_EQ(minus(i), (i + 1.0) - W(i));
    EXPECT_EQ(negated(i), -V(i));
  }
  const MatrixSym &scaled = object<MatrixSym>(var("s"));
  // Row 1, column 0 in the library's counting is Octave's s(2, 1), where the numeric factor is 3.
  EXPECT_EQ(scaled(1, 0), 3.0 * X);

  // The product sums from the integer constant 0, the left factor first.
  const VectorSym &product = object<VectorSym>(var("q"));
  // For row 0 this builds 0 + x*W(0) + 12*W(1) + 13*W(2), term by term in the order of the
  // columns.
  for (int i = 0; i < 2; ++i) {
    SE sum(0);
    for (int k = 0; k < 3; ++k)
      sum += A(i, k) * W(k);
    EXPECT_EQ(product(i), sum);
  }
  // With no columns to sum over, both elements keep the starting value of the sum, which prints as
  // the integer constant 0. The size is asserted first so that the two reads stay in range.
  const VectorSym &empty = object<VectorSym>(var("z"));
  ASSERT_EQ(empty.size(), 2);
  EXPECT_EQ(textOf(empty(0)), "0");
  EXPECT_EQ(textOf(empty(1)), "0");

  // A is 2 by 3 and t is 3 by 2, so the loops run over A's shape and swap the indices for t.
  const MatrixSym &t = object<MatrixSym>(var("t"));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(t(j, i), A(i, j));
}

TEST_F(Operators, ElementAccessAndAssignment) {
  // Octave counts from 1 and the library from 0, so v(2) is V(1) and A(2, 3) is A(1, 2), which
  // prepare() set to 23.
  EXPECT_EQ(object<SE>(value("v(2)")), V(1));
  EXPECT_EQ(object<SE>(value("A(2, 3)")), SE(23.0));
  // Covers a number and a variable as the right-hand side. An element of v can only take an
  // IndependentVariable, which is why v(3) gets x; the number 5 arrives as a floating constant.
  run("w(2) = 5; A(2, 1) = 5; A(1, 2) = y; v(3) = x;");
  EXPECT_EQ(textOf(W(1)), textOf(SE(5.0)));
  EXPECT_EQ(A(1, 0), SE(5.0));
  EXPECT_EQ(A(0, 1), Y);
  EXPECT_EQ(V(2), X);
  // A copy of the reference shares the object.
  run("u = w; u(3) = y;");
  // This element was 7 before; it is y now although only u was assigned to.
  EXPECT_EQ(W(2), Y);

  // Bad indices are reported in zero-based terms: w(0) asks for element -1 and fails i>=0, and
  // w(4) asks for element 3 of 3 and fails i<M. Fractions, ranges and a colon are no int and are
  // refused by the argument check instead.
  struct Case {
      string code, message; // message: the end of the failure's text
  } cases[] = {
    {"r = w(0)", "Assertion `i>=0' failed."},
    {"r = w(4)", "Assertion `i<M' failed."},
    {"w(4) = x", "Assertion `i<M' failed."},
    {"r = A(3, 1)", "Assertion `i<M' failed."},
    {"A(1, 4) = 1", "Assertion `j<N' failed."},
    {"r = w(1.5)", "argument 1: expected an integral real scalar in the range of an int"},
    {"r = w(1:2)", "argument 1: expected an integral real scalar in the range of an int"},
    {"r = w(:)", "argument 1: expected an integral real scalar in the range of an int"},
    {"r = w(1, 1)", "VectorSym.__paren__: must be called with 1 argument"},
    {"r = A(1)", "MatrixSym.__paren__: must be called with 2 arguments"},
    {"v(1) = 5", "VectorIndep.__paren_asgn__: argument 2: expected IndependentVariable"},
    {"w(1) = 'a'", "argument 2: expected a SymbolicExpression, an IndependentVariable or a real scalar"},
    {"r = x(1)", "IndependentVariable has no member '__paren__'"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    const string message = failure(c.code + ";");
    EXPECT_TRUE(endsWith(message, c.message)) << message;
  }
  EXPECT_EQ(W(2), Y); // failed assignments changed nothing
  EXPECT_EQ(V(0), object<VectorIndep>(var("v"))(0));
}

// The library's own members under their names, with its 0-based conventions.
TEST_F(Operators, Members) {
  // A member without arguments may be written with or without parentheses, and A.T().rows() shows
  // that a chain goes on with the result of the previous call.
  struct Case {
      string code;
      double expected;
  } cases[] = {
    {"v.size()", 3}, {"v.size", 3}, {"w.rows()", 3}, {"w.cols()", 1}, {"A.rows()", 2},
    {"A.cols()", 3}, {"A.T().rows()", 3}, {"Z.cols()", 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(value(c.code).double_value(), c.expected);
  }
  // resize changes the object in place, so no assignment is needed. The element read below, index
  // 4, lies beyond the former size of 3 and is a zero constant.
  run("w.resize(5); A.resize(1, 1);");
  EXPECT_EQ(object<VectorSym>(var("w")).size(), 5);
  EXPECT_EQ(object<MatrixSym>(var("A")).cols(), 1);
  EXPECT_EQ(textOf(object<VectorSym>(var("w"))(4)), "0");
  EXPECT_TRUE(endsWith(failure("w.resize(-1);"), "argument 1: a size cannot be negative"));
  // The whole message is compared here, so it must carry the name of the class as well as that of
  // the member.
  EXPECT_EQ(failure("r = w.nothing();"), "VectorSym has no member 'nothing'");
}

TEST_F(Operators, Failures) {
  // Dispatch looks up a function by the names of the operator and both operand types. These are
  // the messages when there is none, as for x + 1i, or for w + 1, where a vector meets a scalar.
  const string binary = "could not dispatch binary operator", unary = "could not dispatch unary operator";
  // exact marks messages that are compared in full. For the library's assertions only the end is,
  // because other text stands in front of them.
  struct Case {
      string code, message;
      bool exact;
  } cases[] = {
    {"w + [1 2 3]", "Matrix contains more than 1 column, cannot convert to vector.", true},
    {"w + [1; 2]", ": Assertion `a1.size() == a2.size()' failed.", false},
    {"w - [1; 2]", ": Assertion `a1.size() == a2.size()' failed.", false},
    {"v + w2", ": Assertion `a1.size() == a2.size()' failed.", false},
    {"A*w2", ": Assertion `A.cols() == x.size()' failed.", false},
    {"A*[1 2; 3 4]", ": Assertion `A1.cols() == A2.rows()' failed.", false},
    {"A - [1 2; 3 4; 5 6]", ": Assertion `A1.rows() == A2.rows()' failed.", false},
    {"A + ones(2, 2)", ": Assertion `A1.cols() == A2.cols()' failed.", false},
    {"v .* w", binary, true},
    {"A .^ 2", binary, true},
    {"w + 1", binary, true},
    {"x < y", binary, true},
    {"x == y", binary, true},
    {"x + 1i", binary, true},
    {"x + int32(1)", binary, true},
    {"v * w", binary, true},
    {"A \\ w", binary, true},
    {"x & y", binary, true},
    {"[1 2] + x", binary, true},
    {"v ^ 2", binary, true},
    {"A.'", unary, true},
    {"x'", unary, true},
    {"!x", unary, true},
  };
  // Sizes are no part of the dispatch name, so a pair such as w and [1; 2] finds its function and
  // fails only inside, in the conversion or in the library's size check.
  for (auto &c : cases) {
    SCOPED_TRACE(c.code);
    const string message = failure("r = " + c.code + ";");
    if (c.exact) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_TRUE(endsWith(message, c.message)) << message;
    }
  }
  // The library's exceptions pass through the interpreter, which goes on working, also when
  // they leave a called function: its frame is gone.
  const double depth = value("numel(dbstack)").double_value();
  // w has 3 elements and the constant 2, so the assertion fails inside the anonymous function,
  // while that function's frame is on the call stack.
  EXPECT_TRUE(endsWith(failure("f = @(a) a - [1; 2]; r = f(w);"), "Assertion `a1.size() == a2.size()' failed."));
  // failure() calls recover_from_exception only for Octave errors, so after a library exception
  // the stack must already be back at the depth measured before.
  EXPECT_EQ(value("numel(dbstack)").double_value(), depth);
  EXPECT_EQ(value("1 + 1").double_value(), 2);
  EXPECT_EQ(W.size(), 3);
}

// Needs no fixture, as it looks only at the references and not at what the objects contain.
TEST(References, SwigThisAndSwigType) {
  run("x = new_IndependentVariable(); M = new_MatrixSym();");
  EXPECT_EQ(typeOf(interpreter().varval("x")), "IndependentVariable");
  EXPECT_EQ(typeOf(interpreter().varval("M")), "MatrixSym");
  // Octave sees one class name for all references; which exposed class is behind one is known only
  // through swig_type.
  EXPECT_EQ(interpreter().varval("x").class_name(), "swig_ref");
  // The address travels as an unsigned 64-bit integer, the form that the object() helper of these
  // tests reads back.
  EXPECT_TRUE(value("swig_this(x)").is_uint64_type());
  // Both functions take exactly one argument and it must be a reference; the messages start with
  // the name of the function called.
  for (const string f : {"swig_this", "swig_type"}) {
    EXPECT_EQ(failure(f + "();"), f + ": must be called with only a single object");
    EXPECT_EQ(failure(f + "(x, x);"), f + ": must be called with only a single object");
    EXPECT_EQ(failure(f + "(1);"), f + ": object is not a swig_ref");
  }
}

}
