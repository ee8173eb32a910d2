// Simplification, constant folding, byte code and derivatives of symbolic expressions.

#include "matrix/atom.h"
#include "matrix/symbolic_expression.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <iostream>
#include <set>
#include <sstream>
#include "testsupport/test_seed.h"

using talvix::IndependentVariable;
using talvix::SymbolicExpression;
namespace AST = talvix::AST;
using Op = AST::Operation;

namespace {

// Relies on the stream operator, which throws for a tree holding a NativeFunction. As the message
// after a gtest assertion, it is evaluated only when that assertion fails.
std::string text(const SymbolicExpression &e) {
  std::ostringstream os;
  os << e;
  return os.str();
}

// The cast tells the kind apart as well as the value: a double constant 5.0 or an unfolded
// operation gives a null pointer, so the answer is false and getValue is not reached.
bool isInt(const SymbolicExpression &e, long v) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<long>>(e);
  return c && c->getValue() == v;
}

// Equality is exact, with no tolerance. NaN is unequal to itself, so an expected NaN needs the
// second clause.
bool isDouble(const SymbolicExpression &e, double v) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<double>>(e);
  return c && (c->getValue() == v || (std::isnan(v) && std::isnan(c->getValue())));
}

// Compiles the expressions by the runner contract and evaluates them at the given values.
class Compiled {
public:
  // Counts the distinct nodes of all roots first, then dumps every root into one step list. The
  // walk reports a shared node once per path, so the set is what keeps the count to one per node.
  Compiled(const std::vector<SymbolicExpression> &roots) : roots_(roots) {
    std::set<const AST::Vertex *> nodes;
    for (auto &r : roots)
      r->walkVertex([&](const std::shared_ptr<const AST::Vertex> &v) { nodes.insert(v.get()); });
    // The capacity has to be there before the first dump. A step's arg entries point at the ret of
    // earlier steps, which is a retValue inside this very vector, so a reallocation while dumping
    // would leave them dangling.
    steps_.reserve(nodes.size());
    AST::ByteCodeMap existing;
    // One map serves all roots, so a subexpression compiled for an earlier root is reused by later
    // ones. The returned position is the index of the root's step, which need not be the last
    // step.
    for (auto &r : roots) positions_.push_back(r->dumpByteCode(steps_, existing));
  }
  // Steps run in list order because arguments are dumped before the operation that reads them.
  // Every step is evaluated again, whether or not its inputs changed.
  void run() {
    for (auto &s : steps_) s.func(s.ret, s.arg);
  }
  // Gives the result of the latest run(). Before the first run only constants hold a meaningful
  // value.
  double value(size_t i) const { return steps_[positions_[i]].retValue; }
  std::vector<AST::ByteCode> &steps() { return steps_; }

private:
  // Holding the handles keeps the roots and all their arguments alive as long as the steps, even
  // when the caller passed temporaries.
  std::vector<SymbolicExpression> roots_;
  std::vector<AST::ByteCode> steps_;
  std::vector<std::ptrdiff_t> positions_;
};

// The value lives in the symbol node, so all copies of a variable handle write the same slot.
// Compiled results change only with the next run().
double &slot(const IndependentVariable &x) {
  return std::static_pointer_cast<const AST::Symbol>(x)->value();
}

} // namespace

TEST(SymbolicFolding, ConstantsFoldToIntegersOnlyWhereTheResultIsOne) {
  // Above 2^53 neighbouring doubles are 2 apart. The sum 2^53 + 0.5 + 0.5 therefore rounds back to
  // 2^53 at each addition, and 2^53 + 1 converted to double gives 2^53 too, so the row that uses
  // this expects exactly 2^53 as a double.
  const double twoPow53 = 9007199254740992.0;
  const long bigInt = 9007199254740993L; // 2^53 + 1, not a double
  struct Case {
    const char *what;
    SymbolicExpression e;
    std::function<bool(const SymbolicExpression &)> check;
  };
  // Each row checks the kind of the constant along with its value. A whole result becomes an
  // integer even from doubles: 1/3 is stored rounded, but times 3 it rounds to exactly 1. Results
  // outside the range of a 64-bit long stay doubles: 2^62 * 4 is 2^64, and negating -2^63 gives
  // 2^63, one more than the largest long.
  const Case cases[] = {
      {"2 + 3", SymbolicExpression(2) + SymbolicExpression(3), [](auto &e) { return isInt(e, 5); }},
      {"2.0 + 3.0", SymbolicExpression(2.0) + SymbolicExpression(3.0), [](auto &e) { return isInt(e, 5); }},
      {"0.5 + 0.25", SymbolicExpression(0.5) + SymbolicExpression(0.25), [](auto &e) { return isDouble(e, 0.75); }},
      {"1 / 3", SymbolicExpression(1) / SymbolicExpression(3), [](auto &e) { return isDouble(e, 1.0 / 3); }},
      {"3 * (1 / 3)", 3 * (SymbolicExpression(1) / SymbolicExpression(3)), [](auto &e) { return isInt(e, 1); }},
      {"0.1 + 0.2", SymbolicExpression(0.1) + SymbolicExpression(0.2),
       [](auto &e) { return isDouble(e, 0.30000000000000004); }},
      {"sin(0)", sin(SymbolicExpression(0)), [](auto &e) { return isInt(e, 0); }},
      {"cos(0)", cos(SymbolicExpression(0)), [](auto &e) { return isInt(e, 1); }},
      {"sqrt(-4)", sqrt(SymbolicExpression(-4)), [](auto &e) { return isDouble(e, NAN); }},
      {"2^62 * 4", SymbolicExpression(long(1) << 62) * SymbolicExpression(4),
       [](auto &e) { return isDouble(e, 18446744073709551616.0); }},
      // Tiny values stay doubles: an absolute tolerance would make them the integer 0.
      {"1e-9 * 1e-8", SymbolicExpression(1e-9) * SymbolicExpression(1e-8), [](auto &e) { return isDouble(e, 1e-9 * 1e-8); }},
      // Integer arithmetic is exact, or the result stays a double.
      {"(2^53+1) + 1", SymbolicExpression(bigInt) + SymbolicExpression(1), [](auto &e) { return isInt(e, 9007199254740994L); }},
      {"(2^53+1) + 0", SymbolicExpression(bigInt) + SymbolicExpression(0), [](auto &e) { return isInt(e, 9007199254740993L); }},
      {"(2^53+1) + 0.5", SymbolicExpression(bigInt) + SymbolicExpression(0.5),
       [=](auto &e) { return isDouble(e, twoPow53 + 0.5 + 0.5); }},
      {"pow(2, 10)", pow(SymbolicExpression(2), SymbolicExpression(10)), [](auto &e) { return isInt(e, 1024); }},
      {"pow(2, -1)", pow(SymbolicExpression(2), SymbolicExpression(-1)), [](auto &e) { return isDouble(e, 0.5); }},
      {"7 / 2", SymbolicExpression(7) / SymbolicExpression(2), [](auto &e) { return isDouble(e, 3.5); }},
      {"-(-2^63)", -SymbolicExpression(std::numeric_limits<long>::min()),
       [](auto &e) { return isDouble(e, 9223372036854775808.0); }},
  };
  for (const auto &c : cases) EXPECT_TRUE(c.check(c.e)) << c.what << " gave " << text(c.e);
  // The divisor 1e-17 must not fold to 0 and then meet the rule for division by zero.
  IndependentVariable x;
  EXPECT_NO_THROW(x / (SymbolicExpression(1e-9) * SymbolicExpression(1e-8)));
}

// Comparing node pointers is enough here, because equal expressions are interned as one node. The
// first lines also show that a double 0.0 operand or exponent leads to the integer constants 0 and
// 1.
TEST(SymbolicRules, IdentitiesPowersAndIllegalArguments) {
  IndependentVariable x, y;
  EXPECT_EQ((SymbolicExpression(0.0) * x).get(), SymbolicExpression(0).get());
  EXPECT_EQ((x * SymbolicExpression(0.0)).get(), SymbolicExpression(0).get());
  EXPECT_EQ((x / x).get(), SymbolicExpression(1).get());
  EXPECT_EQ(pow(x, SymbolicExpression(0.0)).get(), SymbolicExpression(1).get());
  // Op::intern makes the node without applying any simplification, so the expected side does not
  // depend on the rules under test.
  EXPECT_EQ((x * x).get(), Op::intern(Op::Pow, {x, SymbolicExpression(2)}).get());
  // The inner product is already pow(x,2), so this needs the rule that raises the exponent of an
  // existing power.
  EXPECT_EQ(((x * x) * x).get(), Op::intern(Op::Pow, {x, SymbolicExpression(3)}).get());
  EXPECT_EQ(pow(x, SymbolicExpression(-1)).get(), (SymbolicExpression(1) / x).get());
  EXPECT_EQ((x - x).get(), SymbolicExpression(0).get());
  EXPECT_EQ((SymbolicExpression(0) - x).get(), (-x).get());
  EXPECT_EQ((x * SymbolicExpression(-1.0)).get(), (-x).get());
  EXPECT_TRUE(isDouble(pow(SymbolicExpression(2), SymbolicExpression(-1)), 0.5));
  EXPECT_EQ((SymbolicExpression(0) - SymbolicExpression(0)).get(), SymbolicExpression(0).get());
  // Distinct nodes of equal value are not the same argument.
  EXPECT_NE((x + SymbolicExpression(1)).get(), (x + SymbolicExpression(1.0)).get());

  // The expression is wrapped in a function because the exception comes from building it. Built
  // directly in the table, the first row would end the test.
  struct Illegal {
    std::function<SymbolicExpression()> build;
    std::string text;
  };
  // The message prints the operands in their own kind, so 1/0 and 1.0/0.0 give different texts
  // although both are refused.
  const Illegal illegal[] = {
      {[] { return SymbolicExpression(1) / SymbolicExpression(0); }, "div(1,0)"},
      {[] { return SymbolicExpression(1.0) / SymbolicExpression(0.0); }, "div(1.0e00,0.0e00)"},
      {[] { return SymbolicExpression(0) / SymbolicExpression(0); }, "div(0,0)"},
      {[] { return log(SymbolicExpression(0)); }, "log(0)"},
      {[] { return sqrt(SymbolicExpression(-1)); }, "sqrt(-1)"},
      {[] { return acosh(SymbolicExpression(0)); }, "acosh(0)"},
      {[] { return atanh(SymbolicExpression(1.0)); }, "atanh(1.0e00)"},
  };
  for (const auto &c : illegal) {
    try {
      c.build();
      // A non-fatal failure, so the remaining rows are still tried.
      ADD_FAILURE() << c.text << " did not throw";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), "Illegal constant argument in operation: " + c.text);
    }
  }
  // Not every argument outside the domain throws: log(0) is refused above while log(-1) folds to
  // NaN. In the same way sqrt(-1) throws, but sqrt(-4) in the folding test gives NaN.
  EXPECT_TRUE(isDouble(log(SymbolicExpression(-1)), NAN));
}

// Substitution rebuilds through the simplifying operators, not by swapping a pointer: 0 + y
// collapses to the node y itself. With y = 3 the product becomes x*3, and the multiplication by 0
// then yields the integer 0.
TEST(SymbolicRules, SubstitutionRebuildsAndSimplifies) {
  IndependentVariable x, y;
  SymbolicExpression e = x + y;
  EXPECT_EQ(AST::substScalar(e, x, SymbolicExpression(2)).get(), (SymbolicExpression(2) + y).get());
  EXPECT_EQ(AST::substScalar(e, x, SymbolicExpression(0)).get(), y.get());
  EXPECT_TRUE(isInt(AST::substScalar(x * y, y, SymbolicExpression(3)) * SymbolicExpression(0), 0));
}

TEST(SymbolicByteCode, SharedNodesGetOneStepAndConstantsAreSetAtCompilation) {
  IndependentVariable x;
  Compiled sum({x + x});
  // Fatal on purpose, since the next lines index both steps: step 0 loads x and step 1 adds it to
  // itself through two equal argument pointers.
  ASSERT_EQ(sum.steps().size(), 2u);
  EXPECT_EQ(sum.steps()[1].arg[0], sum.steps()[0].ret);
  EXPECT_EQ(sum.steps()[1].arg[1], sum.steps()[0].ret);

  SymbolicExpression shared = sin(x);
  Compiled two({shared + x, shared * SymbolicExpression(3.5)});
  EXPECT_EQ(two.steps().size(), 5u); // x, sin, plus, 3.5, mult

  Compiled constant({SymbolicExpression(2.5)});
  // Read before any run, so the value must already have been stored while dumping. The second read
  // shows that running leaves it in place.
  EXPECT_EQ(constant.value(0), 2.5);
  constant.run();
  EXPECT_EQ(constant.value(0), 2.5);
}

TEST(SymbolicByteCode, EvaluationFunctionsOfTheOperators) {
  IndependentVariable a, b, c;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    SymbolicExpression e;
    double va, vb, vc, expected;
  };
  // The condition rows fix its rule: the second argument is taken only when the first is greater
  // than 0, so 0 and NaN both choose the third. The last row combines steps: 1/4 - exp(0) = 0.25 -
  // 1 = -0.75.
  const Case cases[] = {
      {sign(a), 0, 0, 0, 0},         {sign(a), -0.0, 0, 0, 0},      {sign(a), -2, 0, 0, -1},
      {heaviside(a), 0, 0, 0, 0.5},  {heaviside(a), -3, 0, 0, 0},   {heaviside(a), 3, 0, 0, 1},
      {condition(a, b, c), 0, 1, 2, 2}, {condition(a, b, c), 1e-300, 1, 2, 1}, {condition(a, b, c), nan, 1, 2, 2},
      {min(a, b), 1, 2, 0, 1},       {max(a, b), 1, 2, 0, 2},       {min(a, b), 1, nan, 0, 1},
      {pow(a, SymbolicExpression(3)), 2, 0, 0, 8}, {pow(a, SymbolicExpression(3.0)), 2, 0, 0, 8},
      {atan2(a, b), 1, -1, 0, std::atan2(1.0, -1.0)}, {abs(a), -0.5, 0, 0, 0.5},
      {a / b - exp(c), 1, 4, 0, -0.75},
  };
  for (const auto &cs : cases) {
    Compiled compiled({cs.e});
    slot(a) = cs.va, slot(b) = cs.vb, slot(c) = cs.vc;
    compiled.run();
    EXPECT_DOUBLE_EQ(compiled.value(0), cs.expected) << text(cs.e) << " at " << cs.va << ", " << cs.vb << ", " << cs.vc;
  }
  // A NaN result needs its own check, as EXPECT_DOUBLE_EQ fails for NaN. Together with the row
  // min(1, NaN) = 1 it shows that the order of arguments matters: with NaN first, the result is
  // NaN.
  Compiled minNan({min(a, b)});
  slot(a) = nan, slot(b) = 1;
  minNan.run();
  EXPECT_TRUE(std::isnan(minNan.value(0)));
}

TEST(SymbolicByteCode, NewValuesTakeEffectOnTheNextRunOnly) {
  IndependentVariable x;
  Compiled f({x * x + SymbolicExpression(1)});
  slot(x) = 3;
  f.run();
  EXPECT_EQ(f.value(0), 10);
  slot(x) = 4;
  // Still 3*3 + 1, because writing the slot does not evaluate anything. The run after it gives 4*4
  // + 1 = 17.
  EXPECT_EQ(f.value(0), 10);
  f.run();
  EXPECT_EQ(f.value(0), 17);
}

TEST(SymbolicByteCode, MovedStepsStillCompute) {
  IndependentVariable x;
  std::vector<AST::ByteCode> steps;
  steps.reserve(1);
  AST::ByteCodeMap existing;
  x->dumpByteCode(steps, existing);
  // A step's ret points into the step itself, so a move has to aim it at the new object's
  // retValue. With a plain member copy the result would be written into the old step.
  AST::ByteCode moved(std::move(steps[0]));
  slot(x) = 7;
  ASSERT_TRUE(moved.func);
  moved.func(moved.ret, moved.arg);
  EXPECT_EQ(moved.retValue, 7);
  EXPECT_EQ(moved.ret, &moved.retValue);
}

namespace {
// The arguments arrive as pointers to values in one flat list. The derivative calls append
// direction blocks of the same length, so n is found by dividing the list size, and one object
// works for any number of arguments.
struct Cubic : AST::ScalarFunctionWrapArg {
  // f(a) = sum of a_i^3
  double operator()(const Args &a) const override {
    double s = 0;
    for (size_t i = 0; i < a.size(); ++i) s += std::pow(*a[i], 3);
    return s;
  }
  // The list is a_0..a_(n-1), d_0..d_(n-1), and the result is the sum of 3 a_i^2 d_i. For a = 2
  // and d = 1 that is 12.
  double dirDer(const Args &a) const override {
    size_t n = a.size() / 2;
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += 3 * *a[i] * *a[i] * *a[n + i];
    return s;
  }
  // Two direction blocks follow the arguments, giving the sum of 6 a_i d_i e_i, where d is the
  // first block and e the second.
  double dirDirDer(const Args &a) const override {
    size_t n = a.size() / 3;
    double s = 0;
    for (size_t i = 0; i < n; ++i) s += 6 * *a[i] * *a[n + i] * *a[2 * n + i];
    return s;
  }
};
} // namespace

TEST(SymbolicByteCode, NativeFunctionWithManyArgumentsWarnsAndEvaluates) {
  std::vector<SymbolicExpression> args;
  std::vector<IndependentVariable> vars(13);
  for (auto &v : vars) args.push_back(v);
  auto f = AST::NativeFunction::create(std::make_shared<Cubic>(), args, {}, {});
  auto stream = std::make_shared<std::ostringstream>();
  {
    // The stream is swapped only around the compilation, which is where the warning is written.
    // Creating the function above happens before the swap.
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), stream);
    Compiled compiled({f});
    // Puts warnings back on std::cerr. The deleter does nothing because the stream is a global
    // object that the shared pointer must not delete.
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true),
                                          std::shared_ptr<std::ostream>(&std::cerr, [](std::ostream *) {}));
    for (size_t i = 0; i < vars.size(); ++i) slot(vars[i]) = double(i);
    compiled.run();
    EXPECT_EQ(compiled.value(0), 6084); // sum of i^3 for i < 13
  }
  EXPECT_NE(stream->str().find("A NativeFunction with more 13 arguments exists, which is more the the inplace size 12.\n"
                               "Memory cache will not be optimal."),
            std::string::npos)
      << stream->str();
}

// ---- derivatives ---------------------------------------------------------------

TEST(SymbolicDerivative, SimplifiedFormsOfTheBasicCases) {
  IndependentVariable x, y;
  EXPECT_TRUE(isInt(parDer(x, x), 1));
  EXPECT_TRUE(isInt(parDer(x, y), 0));
  EXPECT_TRUE(isInt(parDer(SymbolicExpression(2.5), x), 0));
  EXPECT_EQ(parDer(x * y, x).get(), y.get());
  // Operand order and constant kind are part of a node's identity, so this passes only for the
  // integer 2 on the left. x*2 or 2.0*x would be other nodes.
  EXPECT_EQ(parDer(x * x, x).get(), (SymbolicExpression(2) * x).get());
  EXPECT_EQ(parDer(exp(x), x).get(), exp(x).get());
  EXPECT_EQ(parDer(sqrt(x), x).get(), (SymbolicExpression(0.5) / sqrt(x)).get());
  EXPECT_EQ(parDer(tanh(x), x).get(), (SymbolicExpression(1) - pow(tanh(x), SymbolicExpression(2))).get());
  EXPECT_TRUE(isInt(parDer(sign(x), x), 0));
  EXPECT_TRUE(isInt(parDer(heaviside(x), x), 0));
  EXPECT_EQ(parDer(pow(SymbolicExpression(2), x), x).get(),
            (pow(SymbolicExpression(2), x) * SymbolicExpression(0.6931471805599453)).get());
  // Both branches are differentiated while the deciding argument stays as it is.
  EXPECT_EQ(parDer(condition(x, x * x, SymbolicExpression(3)), x).get(),
            condition(x, SymbolicExpression(2) * x, SymbolicExpression(0)).get());
}

// Every operator's derivative against central finite differences at random points.
TEST(SymbolicDerivative, AgreesWithFiniteDifferences) {
  std::mt19937 &gen = jorvak_test::randomEngine();
  IndependentVariable x, y;
  // Arguments kept inside each function's domain for x in [0.2, 0.8], y in [1.2, 1.8].
  const SymbolicExpression cases[] = {
      x + y, x - y, x * y, x / y, y / x, pow(x, y), pow(x, SymbolicExpression(3)), pow(SymbolicExpression(1.5), x),
      log(x * y), sqrt(x + y), -x * y, sin(x * y), cos(x * y), tan(x), sinh(x * y), cosh(x * y), tanh(x * y),
      asin(x), acos(x), atan(x * y), atan2(x, y), asinh(x * y), acosh(y), atanh(x), exp(x * y), abs(x - y),
      min(x * y, y), max(x * y, y), condition(x - SymbolicExpression(0.5), x * x, y * x),
  };
  // With x below 1 and below y, the arguments of abs, min and max never change order, so the
  // differences do not straddle a kink.
  std::uniform_real_distribution<double> dx(0.2, 0.8), dy(1.2, 1.8);
  for (const auto &e : cases) {
    for (int trial = 0; trial < 5; ++trial) {
      const double vx = dx(gen), vy = dy(gen), h = 1e-6;
      // Value and both derivatives share one step list, so a single run refreshes all three at the
      // same point.
      Compiled f({e, parDer(e, x), parDer(e, y)});
      auto at = [&](double a, double b) {
        slot(x) = a, slot(y) = b;
        f.run();
        return f.value(0);
      };
      const double fdx = (at(vx + h, vy) - at(vx - h, vy)) / (2 * h);
      const double fdy = (at(vx, vy + h) - at(vx, vy - h)) / (2 * h);
      // The difference quotients leave the steps evaluated at a shifted point. This run brings the
      // derivatives back to the centre before they are read.
      at(vx, vy);
      EXPECT_NEAR(f.value(1), fdx, 1e-6 * (1 + std::fabs(fdx))) << text(e);
      EXPECT_NEAR(f.value(2), fdy, 1e-6 * (1 + std::fabs(fdy))) << text(e);
    }
  }
}

TEST(SymbolicDerivative, NativeFunctionsUpToSecondOrder) {
  auto cubic = std::make_shared<Cubic>();
  IndependentVariable x, y;
  // With arguments (xy, y), the direction for x is (y, 0), so f_x = 3(xy)^2 y. For f_xy the second
  // derivative along (y, 0) and (x, 1) gives 6x^2y^2, and the changing direction (1, 0) adds
  // 3x^2y^2.
  auto f = AST::NativeFunction::create(cubic, {x * y, y}, {}, {});
  auto fx = parDer(f, x);
  auto fxy = parDer(fx, y);
  Compiled c({f, fx, fxy});
  slot(x) = 0.7, slot(y) = 1.3;
  c.run();
  // f = (xy)^3 + y^3: f_x = 3 x^2 y^3, f_xy = 9 x^2 y^2
  EXPECT_NEAR(c.value(0), std::pow(0.7 * 1.3, 3) + std::pow(1.3, 3), 1e-12);
  EXPECT_NEAR(c.value(1), 3 * 0.49 * std::pow(1.3, 3), 1e-12);
  EXPECT_NEAR(c.value(2), 9 * 0.49 * 1.69, 1e-12);
  EXPECT_TRUE(isInt(parDer(AST::NativeFunction::create(cubic, {SymbolicExpression(2.0)}, {}, {}), x), 0));
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and its type.
  EXPECT_THROW(
      try { parDer(fxy, x); } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Derivative higher than 2 of external function needed. External functions provide "
                               "only the second derivative.");
        throw;
      },
      std::runtime_error);
}

TEST(SymbolicText, WritesPrefixFormWithoutBlanks) {
  IndependentVariable x;
  // A symbol is written as its UUID, which is new for each variable, so the expected text has to
  // be put together at run time.
  auto s = std::static_pointer_cast<const AST::Symbol>(x)->getUUIDStr();
  EXPECT_EQ(text(SymbolicExpression(3)), "3");
  EXPECT_EQ(text(SymbolicExpression(-3)), "-3");
  EXPECT_EQ(text(SymbolicExpression(3.0)), "3.0e00");
  EXPECT_EQ(text(SymbolicExpression(0.5)), "5.0e-01");
  EXPECT_EQ(text(SymbolicExpression(1024.0)), "1.024e03");
  EXPECT_EQ(text(sin(x) + SymbolicExpression(2.5)), "plus(sin(" + s + "),2.5e00)");
  auto f = AST::NativeFunction::create(std::make_shared<Cubic>(), {x}, {}, {});
  // A native function has no text form, and the exception passes out through the enclosing plus.
  EXPECT_THROW(text(f + x), std::runtime_error);
}
