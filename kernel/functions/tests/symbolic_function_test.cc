// Symbolic functions read from their definition text: values and derivatives against the
// closed forms and central differences, and the located errors of a malformed definition.

#include <cmath>
#include <sstream>
#include <string>
#include <gtest/gtest.h>

#include "kernel/functions/symbolic_function.h"
#include "testsupport/function_fixture.h"

using namespace talvix;

namespace {

// A variable's printed name is whatever its stream operator gives. The definitions are therefore
// put together from text(x), so that the argument list and the expression name the same variable,
// instead of relying on a fixed letter.
template<class T> std::string text(const T &x) {
  std::ostringstream s;
  s << x;
  return s.str();
}

// The definition is inserted without escaping, so it must not contain characters that are special
// in XML, such as < or &.
std::string symbolic(const std::string &definition) {
  return "<j:SymbolicFunction><j:definition>" + definition + "</j:definition></j:SymbolicFunction>";
}

TEST(SymbolicFunction, ScalarValueAndDerivatives) {
  IndependentVariable x;
  const SymbolicExpression e = x * x * sin(x);
  auto f = jorvak_test::createValidFunction<double(double)>(symbolic("f(" + text(x) + ")=" + text(e)));
  for (double t : {-1.3, 0.4, 2.0}) {
    EXPECT_NEAR((*f)(t), t * t * std::sin(t), 1e-13);
    // The product rule worked out by hand: at t = 0.4 the two terms are about 0.3115 and 0.1474,
    // together 0.4589.
    EXPECT_NEAR(f->parDer(t), 2 * t * std::sin(t) + t * t * std::cos(t), 1e-13);
    EXPECT_NEAR(f->parDer(t), jorvak_test::centralDifference([&](double s) { return (*f)(s); }, t, 1e-6), 1e-8);
    // The second derivative is checked against differences of parDer, which the closed form above
    // has already confirmed at the same point.
    EXPECT_NEAR(f->parDerParDer(t), jorvak_test::centralDifference([&](double s) { return f->parDer(s); }, t, 1e-6),
                1e-8);
  }
}

TEST(SymbolicFunction, VectorOfVectorAndScalar) {
  IndependentVariable q0, q1, t;
  // The vector argument is written as a column of its entries, the scalar follows after a comma,
  // and the result is a column of three expressions.
  const std::string definition = "f([" + text(q0) + ";" + text(q1) + "]," + text(t) + ")=[" + text(q0 * t) + ";" +
                                 text(sin(q1) + q0 * q1) + ";" + text(cos(t)) + "]";
  auto f = jorvak_test::createValidFunction<VecV(VecV, double)>(symbolic(definition));
  EXPECT_EQ(f->getRetSize().first, 3);
  const VecV a({0.3, -0.7});
  const double s = 1.1;
  const VecV v = (*f)(a, s);
  EXPECT_NEAR(v(0), 0.3 * 1.1, 1e-15);
  EXPECT_NEAR(v(1), std::sin(-0.7) + 0.3 * -0.7, 1e-15);
  EXPECT_NEAR(v(2), std::cos(1.1), 1e-15);
  // Rows are result entries and columns are entries of the first argument. The middle row, for
  // example, is (q1, cos(q1) + q0), here about (-0.7, 1.0648), and the last row is zero because
  // cos(t) does not depend on the vector.
  const MatV J = f->parDer1(a, s);
  const auto columns = jorvak_test::centralDifferenceColumns([&](const VecV &b) { return (*f)(b, s); }, a, 1e-6);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(J(i, j), columns[j](i), 1e-8);
  // By the scalar argument the exact result is (q0, 0, -sin(t)), here about (0.3, 0, -0.8912).
  const VecV dt = f->parDer2(a, s), dtNumeric = jorvak_test::centralDifference([&](double r) { return (*f)(a, r); }, s, 1e-6);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(dt(i), dtNumeric(i), 1e-8);
}

TEST(SymbolicFunction, MalformedDefinitionsAreLocatedAtDefinition) {
  IndependentVariable x, y;
  struct Case {
    std::string definition, message;
    // The signature is a template argument and cannot be picked from data at run time, so this
    // flag selects between the two calls in the loop.
    bool twoArguments;
  };
  const std::string xs = text(x), ys = text(y);
  for (const Case &c : {Case{"g(" + xs + ")=" + xs, "Function does not start with 'f(': g(", false},
                        Case{"f(" + xs + ";" + ys + ")=" + xs, "Function must have two arguments: f(", true},
                        Case{"f(" + xs + ")" + xs, "Function does not end with ')=': f(", false}}) {
    SCOPED_TRACE(c.definition);
    if (c.twoArguments)
      EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                    [&] { jorvak_test::createFunction<double(double, double)>(symbolic(c.definition)); }, c.message,
                    "definition"),
                "");
    else
      EXPECT_EQ(jorvak_test::factoryErrorMismatch([&] { jorvak_test::createFunction<double(double)>(symbolic(c.definition)); },
                                                  c.message, "definition"),
                "");
  }
  // Without a definition child there is no such element to point at, so the error is expected at
  // the function element itself.
  EXPECT_EQ(jorvak_test::factoryErrorMismatch([] { jorvak_test::createFunction<double(double)>("<j:SymbolicFunction/>"); },
                                              "'definition' is missing", "SymbolicFunction"),
            "");
}

} // namespace
