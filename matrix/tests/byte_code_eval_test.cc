// The byte-code evaluator: compiled containers of every shape evaluate to the values of the
// expression tree and of the same formulas in C++, for changing variable values, without
// allocating; the program has the layout the compilation promises; moved evaluators work.
// Random values print their seed; set JORVAK_TEST_SEED to repeat a run.

#include "matrix/byte_code_eval.h"
#include "testsupport/allocation_counter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>
#include "testsupport/test_seed.h"

namespace talvix {
namespace {

using SE = SymbolicExpression;
using IV = IndependentVariable;
using detail::symbolValue;

std::mt19937 &random() { return jorvak_test::randomEngine(); }

// Element formulas over three variables, symbolic and in plain C++.
struct Formula {
  const char *text;
  std::function<SE(const SE &, const SE &, const SE &)> symbolic;
  std::function<double(double, double, double)> numeric;
};

const std::vector<Formula> &formulas() {
  static const std::vector<Formula> table = {
      {"x", [](auto &x, auto &, auto &) { return x; }, [](double x, double, double) { return x; }},
      {"2.5", [](auto &, auto &, auto &) { return SE(2.5); }, [](double, double, double) { return 2.5; }},
      {"sin(x)*y", [](auto &x, auto &y, auto &) { return sin(x) * y; },
       [](double x, double y, double) { return std::sin(x) * y; }},
      {"x*x+3", [](auto &x, auto &, auto &) { return x * x + 3; }, [](double x, double, double) { return x * x + 3; }},
      {"exp(-y)/(1+x*x)", [](auto &x, auto &y, auto &) { return exp(-y) / (1 + x * x); },
       [](double x, double y, double) { return std::exp(-y) / (1 + x * x); }},
      {"atan2(y,x)", [](auto &x, auto &y, auto &) { return atan2(y, x); },
       [](double x, double y, double) { return std::atan2(y, x); }},
      {"pow(x,3)", [](auto &x, auto &, auto &) { return pow(x, SE(3)); },
       [](double x, double, double) { return x * x * x; }},
      {"sqrt(1+y*y)*cos(z)", [](auto &, auto &y, auto &z) { return sqrt(1 + y * y) * cos(z); },
       [](double, double y, double z) { return std::sqrt(1 + y * y) * std::cos(z); }},
      {"condition(x-y,x,y)", [](auto &x, auto &y, auto &) { return condition(x - y, x, y); },
       [](double x, double y, double) { return x - y > 0 ? x : y; }},
      {"min(x,z)+max(y,z)", [](auto &x, auto &y, auto &z) { return min(x, z) + max(y, z); },
       [](double x, double y, double z) { return std::min(x, z) + std::max(y, z); }},
      {"tanh(x*y-z)", [](auto &x, auto &y, auto &z) { return tanh(x * y - z); },
       [](double x, double y, double z) { return std::tanh(x * y - z); }},
      {"log(2+x*x)-abs(z)", [](auto &x, auto &, auto &z) { return log(2 + x * x) - abs(z); },
       [](double x, double, double z) { return std::log(2 + x * x) - std::abs(z); }},
  };
  return table;
}

// The value of an expression whose variables are replaced by constants: the expression
// tree folded by the engine itself.
double folded(SE e, const std::vector<std::pair<IV, double>> &values) {
  for (auto &[v, x] : values) e = AST::substScalar(e, v, SE(x));
  if (auto c = dynamic_cast<const AST::Constant<double> *>(e.get())) return c->getValue();
  if (auto c = dynamic_cast<const AST::Constant<long> *>(e.get())) return static_cast<double>(c->getValue());
  ADD_FAILURE() << "substitution left a non-constant";
  return NAN;
}

void expectClose(double value, double expected, const std::string &where) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(value)) << where;
    return;
  }
  EXPECT_NEAR(value, expected, 1e-13 * (1 + std::abs(expected))) << where;
}

// A container of the given type with formula (k + offset) mod count in its k-th element.
template <class C> C makeContainer() {
  if constexpr (std::is_same_v<C, SE>)
    return C();
  else if constexpr (detail::IsFixedStorage<typename C::row_type>::value &&
                     detail::IsFixedStorage<typename C::col_type>::value)
    return C();
  else if constexpr (detail::IsLinear<C>::value)
    return C(4);
  else
    return C(3, 4);
}

template <class C, class F> void forElements(C &c, F &&f) {
  if constexpr (std::is_same_v<C, SE>)
    f(c, 0, 0);
  else
    for (int i = 0; i < c.rows(); ++i)
      for (int j = 0; j < c.cols(); ++j) f(c(i, j), i, j);
}

template <class C> class EvalOfContainer : public testing::Test {};

using Containers = testing::Types<
    SE, Vector<Fixed<2>, SE>, Vector<Fixed<3>, SE>, Vector<Var, SE>, Vector<Ref, SE>, RowVector<Fixed<3>, SE>,
    RowVector<Var, SE>, RowVector<Ref, SE>, Matrix<General, Fixed<2>, Fixed<2>, SE>,
    Matrix<General, Fixed<3>, Fixed<2>, SE>, Matrix<General, Fixed<3>, Fixed<3>, SE>, Matrix<General, Fixed<3>, Var, SE>,
    Matrix<General, Var, Fixed<3>, SE>, Matrix<General, Var, Var, SE>, Matrix<General, Ref, Ref, SE>,
    Matrix<Rotation, Fixed<3>, Fixed<3>, SE>>;
TYPED_TEST_SUITE(EvalOfContainer, Containers);

TYPED_TEST(EvalOfContainer, AgreesWithTheTreeAndWithCForChangingValues) {
  using C = TypeParam;
  const IV x, y, z;
  const int offset = static_cast<int>(random()() % formulas().size());
  C expr = makeContainer<C>();
  std::vector<const Formula *> used;
  forElements(expr, [&](SE &e, int i, int j) {
    const Formula &f = formulas()[(i * 7 + j + offset) % formulas().size()];
    e = f.symbolic(x, y, z);
    used.push_back(&f);
  });
  Eval<C> eval(expr);

  std::uniform_real_distribution<double> value(-2, 2);
  for (int round = 0; round < 3; ++round) {
    const double vx = value(random()), vy = value(random()), vz = value(random());
    symbolValue(x) = vx;
    symbolValue(y) = vy;
    symbolValue(z) = vz;
    const auto &r = eval.evaluate();
    auto result = r;  // a copy, to be read by element access like the expressions
    std::size_t k = 0;
    forElements(expr, [&](SE &e, int i, int j) {
      const double got = [&] {
        if constexpr (std::is_same_v<C, SE>)
          return result;
        else
          return result(i, j);
      }();
      const std::string where = std::string(used[k]->text) + " at (" + std::to_string(i) + "," + std::to_string(j) +
                                "), round " + std::to_string(round);
      expectClose(got, used[k]->numeric(vx, vy, vz), where + ", C++");
      expectClose(got, folded(e, {{x, vx}, {y, vy}, {z, vz}}), where + ", tree");
      ++k;
    });
  }
}

TYPED_TEST(EvalOfContainer, EvaluationAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  using C = TypeParam;
  const IV x, y, z;
  C expr = makeContainer<C>();
  int k = 0;
  forElements(expr, [&](SE &e, int, int) { e = formulas()[k++ % formulas().size()].symbolic(x, y, z); });
  Eval<C> eval(expr);
  double sink = 0;
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int round = 0; round < 5; ++round) {
                symbolValue(x) = 0.1 * round;
                symbolValue(y) = 0.3;
                symbolValue(z) = -0.2 * round;
                const auto &r = eval.evaluate();
                if constexpr (std::is_same_v<C, SE>)
                  sink += r;
                else
                  sink += r(0, 0);
              }
            }),
            0);
  EXPECT_TRUE(std::isfinite(sink));
}

// ---- Layout of the program ---------------------------------------------------------------

TEST(EvalProgram, VariableAloneIsOneSymbolStepAndOneCopy) {
  const IV x;
  Eval<SE> eval(x);
  EXPECT_EQ(eval.byteCode().size(), 2u);
  EXPECT_EQ(eval.symbols().size(), 1u);
  symbolValue(x) = 2.5;
  EXPECT_EQ(eval.evaluate(), 2.5);
}

TEST(EvalProgram, ConstantHoldsNoSymbolAndIgnoresTheVariables) {
  const IV x;
  Eval<SE> eval(SE(4.25));
  EXPECT_EQ(eval.byteCode().size(), 2u);
  EXPECT_TRUE(eval.symbols().empty());
  symbolValue(x) = 7;
  EXPECT_EQ(eval.evaluate(), 4.25);
}

TEST(EvalProgram, RepeatedElementIsCountedOnce) {
  const IV x;
  Vector<Fixed<3>, SE> v(INIT, x);
  Eval<Vector<Fixed<3>, SE>> eval(v);
  EXPECT_EQ(eval.byteCode().capacity(), 5u);  // x, x again as a symbol, one per element
  EXPECT_EQ(eval.byteCode().size(), 4u);      // one symbol step, three copies
  symbolValue(x) = -1.5;
  const Vec3 r = eval.evaluate();
  EXPECT_EQ(std::vector<double>(r), (std::vector<double>{-1.5, -1.5, -1.5}));
}

TEST(EvalProgram, SharedSubexpressionHasOneStep) {
  const IV x, y;
  const SE s = sin(x * y);
  Vector<Var, SE> v(2);
  v(0) = s * 2.0;
  v(1) = s + 3.0;
  Eval<Vector<Var, SE>> eval(v);
  // x, y, x*y, sin, 2.0, product, 3.0, sum, two copies.
  EXPECT_EQ(eval.byteCode().size(), 10u);
  EXPECT_EQ(eval.byteCode()[0].arg.size(), 0u);  // the symbols stand first
  EXPECT_EQ(eval.byteCode()[1].arg.size(), 0u);
  symbolValue(x) = 0.5;
  symbolValue(y) = 3;
  const VecV r = eval.evaluate();
  EXPECT_DOUBLE_EQ(r(0), 2 * std::sin(1.5));
  EXPECT_DOUBLE_EQ(r(1), std::sin(1.5) + 3);
}

TEST(EvalProgram, EmptyContainerHasNoProgram) {
  Eval<Vector<Var, SE>> eval{Vector<Var, SE>()};
  EXPECT_TRUE(eval.byteCode().empty());
  EXPECT_EQ(eval.evaluate().size(), 0);
}

TEST(EvalProgram, RefMatrixResultIsCompactAndFilledByColumns) {
  const IV x;
  Matrix<General, Ref, Ref, SE> A(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) A(i, j) = x * SE(10 * i + j);
  Eval<Matrix<General, Ref, Ref, SE>> eval(A);
  symbolValue(x) = 1;
  const Mat &r = eval.evaluate();
  ASSERT_EQ(r.rows(), 2);
  ASSERT_EQ(r.cols(), 3);
  EXPECT_EQ(r.ldim(), 2);
  const auto &steps = eval.byteCode();
  const std::size_t first = steps.size() - 6;
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(steps[first + k].ret, r.data() + k) << k;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r(i, j), 10 * i + j);
}

TEST(EvalProgram, RefMatrixViewIsReadThroughItsLeadingDimension) {
  const IV x;
  Matrix<General, Ref, Ref, SE> big(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) big(i, j) = x + SE(10 * i + j);
  Matrix<General, Ref, Ref, SE> view;
  view.ref(big, RangeV(1, 2), RangeV(2, 3));
  Eval<Matrix<General, Ref, Ref, SE>> eval(view);
  symbolValue(x) = 0.5;
  const Mat &r = eval.evaluate();
  EXPECT_EQ(r.ldim(), 2);
  EXPECT_EQ(r(0, 0), 12.5);
  EXPECT_EQ(r(1, 1), 23.5);
}

TEST(EvalProgram, StridedRefRowVectorIsRefused) {
  const IV x;
  Matrix<General, Ref, Ref, SE> A(2, 3, INIT, SE(x));
  RowVector<Ref, SE> row;
  row.ref(A, 0);
  ASSERT_NE(row.ldim(), 1);
  try {
    Eval<RowVector<Ref, SE>> eval(row);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_THAT(e.what(), testing::HasSubstr("lda==1"));
  }
}

TEST(EvalProgram, EmptyHandleIsRefused) {
  Vector<Var, SE> v(1);
  v(0) = SE::Illegal();
  EXPECT_THROW((Eval<Vector<Var, SE>>(v)), std::invalid_argument);
}

TEST(EvalProgram, SecondEvaluationDependsOnlyOnTheSecondValues) {
  const IV x, y;
  Eval<SE> eval(x * x - y);
  symbolValue(x) = 3;
  symbolValue(y) = 1;
  EXPECT_EQ(eval.evaluate(), 8);
  symbolValue(x) = -2;
  symbolValue(y) = 0.5;
  EXPECT_EQ(eval.evaluate(), 3.5);
}

// Several containers compiled together and asked for again: the results of the last run
// while every variable holds the same bits, a new run as soon as one differs.
TEST(EvalProgram, EvaluateIfChangedRunsOnlyForNewValues) {
  const IV x, y;
  Eval<SE, SE> eval(1 / x, x * y);
  struct Case {
    double x, y, inverse, product;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const Case &c : {Case{2, 3, 0.5, 6}, Case{2, 3, 0.5, 6}, Case{2, -1, 0.5, -2}, Case{0.0, 1, inf, 0},
                        Case{-0.0, 1, -inf, -0.0}, Case{nan, 1, nan, nan}, Case{nan, 1, nan, nan}, Case{4, 1, 0.25, 4}}) {
    symbolValue(x) = c.x;
    symbolValue(y) = c.y;
    const auto &[inverse, product] = eval.evaluateIfChanged();
    const double expected[] = {c.inverse, c.product}, got[] = {inverse, product};
    for (int k = 0; k < 2; ++k) {
      if (std::isnan(expected[k]))
        EXPECT_TRUE(std::isnan(got[k])) << c.x << " " << c.y;
      else {
        EXPECT_EQ(got[k], expected[k]) << c.x << " " << c.y;
        EXPECT_EQ(std::signbit(got[k]), std::signbit(expected[k])) << c.x << " " << c.y;
      }
    }
  }
  // A recompiled program runs again even at the same values.
  eval.ctorByteCode(2 / x, x + y);
  EXPECT_EQ(std::get<0>(eval.evaluateIfChanged()), 0.5);
  EXPECT_EQ(std::get<1>(eval.evaluateIfChanged()), 5);
}

TEST(EvalProgram, KeepsItsSymbolsAlive) {
  std::unique_ptr<Eval<SE>> eval;
  std::weak_ptr<const AST::Vertex> node;
  {
    const IV x;
    node = x;
    eval = std::make_unique<Eval<SE>>(sin(x) + 1.0);
  }
  ASSERT_FALSE(node.expired());
  eval.reset();
  EXPECT_TRUE(node.expired());
}

TEST(EvalProgram, DeepChainCompilesWithoutRecursionInTheWalks) {
  const IV x;
  SE e = x;
  for (int k = 0; k < 2000; ++k) e = sin(e);  // every node shared along one path
  Eval<SE> eval(e);
  EXPECT_EQ(eval.byteCode().size(), 2002u);
  symbolValue(x) = 0.3;
  double expected = 0.3;
  for (int k = 0; k < 2000; ++k) expected = std::sin(expected);
  EXPECT_DOUBLE_EQ(eval.evaluate(), expected);
}

TEST(EvalProgram, HeavilySharedGraphCompilesInLinearTime) {
  // 60 squarings: 2^60 paths from the root to x, 61 distinct nodes.
  const IV x;
  SE e = x;
  for (int k = 0; k < 60; ++k) e = e * e + 0.5;
  Eval<SE> eval(e);
  EXPECT_LT(eval.byteCode().size(), 200u);
  symbolValue(x) = 0.1;
  double expected = 0.1;
  for (int k = 0; k < 60; ++k) expected = expected * expected + 0.5;
  EXPECT_DOUBLE_EQ(eval.evaluate(), expected);
}

// ---- Moving --------------------------------------------------------------------------------

// Evaluators of a fixed-size result hold their result inside the object: a moved evaluator
// must write into its own storage, not into the one it was moved from.
TEST(EvalMove, MovedEvaluatorsKeepWorking) {
  const IV x;
  std::vector<Eval<Vector<Fixed<3>, SE>>> evals;
  for (int k = 0; k < 20; ++k) {  // the vector reallocates and moves its evaluators
    Vector<Fixed<3>, SE> v;
    v(0) = x * SE(k);
    v(1) = sin(x) + SE(k);
    v(2) = SE(k);
    evals.emplace_back(v);
  }
  symbolValue(x) = 0.25;
  for (int k = 0; k < 20; ++k) {
    const Vec3 r = evals[k].evaluate();
    EXPECT_DOUBLE_EQ(r(0), 0.25 * k) << k;
    EXPECT_DOUBLE_EQ(r(1), std::sin(0.25) + k) << k;
    EXPECT_DOUBLE_EQ(r(2), k) << k;
  }
}

TEST(EvalMove, MovedRunTimeSizedResultsStayPointedAt) {
  const IV x;
  Matrix<General, Ref, Ref, SE> A(2, 2, INIT, SE(x));
  A(1, 0) = x * x;
  Eval<Matrix<General, Ref, Ref, SE>> first(A);
  Eval<Matrix<General, Ref, Ref, SE>> moved(std::move(first));
  symbolValue(x) = 3;
  const Mat &r = moved.evaluate();
  EXPECT_EQ(r(1, 0), 9);
  EXPECT_EQ(r(0, 1), 3);
  EXPECT_TRUE(first.byteCode().empty());  // NOLINT: the source is left without a program
  first.evaluate();                       // and runs nothing
}

TEST(EvalMove, MovedStepCarriesItsFunction) {
  std::vector<AST::ByteCode> steps;
  steps.reserve(1);
  steps.emplace_back(0);
  steps[0].func = [](double *r, const AST::ByteCode::Arg &) { *r = 42; };
  AST::ByteCode moved(std::move(steps[0]));
  moved.func(moved.ret, moved.arg);
  EXPECT_EQ(moved.retValue, 42);
  EXPECT_EQ(moved.ret, &moved.retValue);
}

// ---- The run plan against the steps run one by one ------------------------------------

// Runs every step of the program in order through its function object, as the steps were
// compiled: the evaluation without any plan.
template <class E> void runStepByStep(const E &eval) {
  for (const AST::ByteCode &step : eval.byteCode()) step.func(step.ret, step.arg);
}

bool sameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Random expressions over x, y, z with shared sub-expressions, negations in every position,
// sines and cosines of one argument, integer powers and function-object operations (exp,
// atan2) reading symbols, negations and powers.
SE randomExpression(std::vector<SE> &pool, const IV &x, const IV &y, const IV &z, int depth) {
  auto pick = [&](int n) { return static_cast<int>(random()() % static_cast<unsigned>(n)); };
  if (depth == 0 || pick(6) == 0) {
    if (!pool.empty() && pick(2) == 0) return pool[pick(static_cast<int>(pool.size()))];
    const SE leaves[] = {x, y, z, SE(2.5), SE(-1), SE(0.0), SE(3)};
    return leaves[pick(7)];
  }
  auto sub = [&] { return randomExpression(pool, x, y, z, depth - 1); };
  SE e;
  switch (pick(13)) {
  case 0: e = sub() + sub(); break;
  case 1: e = sub() - sub(); break;
  case 2: e = sub() * sub(); break;
  case 3: e = sub() / sub(); break;
  case 4: e = -sub(); break;
  case 5: e = sub() + -sub(); break;
  case 6: e = -sub() * sub(); break;
  case 7: e = sub() / -sub(); break;
  case 8: {
    const SE a = sub();
    e = sin(a) * cos(a) + cos(a);
    break;
  }
  case 9: e = pow(sub(), SE(pick(2) == 0 ? 1 : 3)); break;
  case 10: e = pow(sub(), SE(0)); break;
  case 11: e = exp(-sub()); break;
  default: e = atan2(pow(sub(), SE(1)), -sub()); break;
  }
  pool.push_back(e);
  return e;
}

TEST(EvalPlan, GivesTheValuesOfTheStepsBitForBit) {
  const IV x, y, z;
  const double special[] = {0.0, -0.0, 1.5, -2.25, INFINITY, -INFINITY};
  std::uniform_real_distribution<double> uniform(-3, 3);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<SE> pool;
    Vector<Var, SE> v(6);
    for (int k = 0; k < 6; ++k)
      for (bool made = false; !made;) {
        try {  // folding refuses some constant operations, such as a division by 0
          v(k) = randomExpression(pool, x, y, z, 5);
          made = true;
        } catch (const std::exception &) {
        }
      }
    Eval<Vector<Var, SE>> eval(v);
    for (int round = 0; round < 4; ++round) {
      for (const IV *var : {&x, &y, &z})
        symbolValue(*var) = random()() % 2 ? special[random()() % 6] : uniform(random());
      const VecV &r = eval.evaluate();
      const VecV planned = r;
      runStepByStep(eval);
      for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(sameDouble(planned(k), r(k)))
            << "trial " << trial << ", element " << k << ": " << planned(k) << " planned, " << r(k) << " by steps";
    }
  }
}

// Powers with the exponents 2 and -1 become x·x and 1/x, correctly rounded; 0 and 1 give 1
// and x exactly, also for NaN and negative zero.
TEST(EvalPlan, SmallIntegerPowers) {
  const IV x;
  Vector<Var, SE> v(4);
  v(0) = pow(x, SE(2));
  v(1) = pow(x, SE(-1));
  v(2) = pow(x, SE(0));
  v(3) = pow(x, SE(1)) * SE(1.0);
  Eval<Vector<Var, SE>> eval(v);
  for (double a : {3.0, -0.1, 1e-200, -0.0, 7.25e150, std::nan("")}) {
    symbolValue(x) = a;
    const VecV &r = eval.evaluate();
    EXPECT_TRUE(sameDouble(r(0), a * a)) << a;
    EXPECT_TRUE(sameDouble(r(1), 1 / a)) << a;
    EXPECT_TRUE(sameDouble(r(2), 1.0)) << a;
    EXPECT_TRUE(sameDouble(r(3), a * 1.0)) << a;
  }
}

// Folding a negation keeps the signs of zeros: (-x)·y, x + (-y) and x / (-y) at zeros.
TEST(EvalPlan, FoldedNegationsKeepSignedZeros) {
  const IV x, y;
  Vector<Var, SE> v(4);
  v(0) = -x * y;
  v(1) = x + -y;
  v(2) = x / -y;
  v(3) = -x;  // also read directly: the negation stays
  Eval<Vector<Var, SE>> eval(v);
  for (double a : {0.0, -0.0, 2.0})
    for (double b : {0.0, -0.0, 3.0}) {
      symbolValue(x) = a;
      symbolValue(y) = b;
      const VecV &r = eval.evaluate();
      EXPECT_TRUE(sameDouble(r(0), (-a) * b)) << a << " " << b;
      EXPECT_TRUE(sameDouble(r(1), a + (-b))) << a << " " << b;
      EXPECT_TRUE(sameDouble(r(2), a / (-b))) << a << " " << b;
      EXPECT_TRUE(sameDouble(r(3), -a)) << a;
    }
}

// Sums and differences of two products that nothing else reads run as one instruction; with
// a negated factor in either product, at zeros of both signs, infinities and NaN they give the
// bits of the steps. A product that is also read elsewhere (a result) stays on its own.
TEST(EvalPlan, SumsOfTwoProductsGiveTheBitsOfTheSteps) {
  const IV x, y, z, w;
  const SE p[] = {x * y, -x * y, x * -y, -x * -y};
  const SE q[] = {z * w, -z * w};
  std::vector<Vector<Var, SE>> cases;
  for (const SE &a : p)
    for (const SE &b : q)
      for (const SE &sum : {a + b, a - b}) {
        cases.emplace_back(1);
        cases.back()(0) = sum;
      }
  Vector<Var, SE> shared(2);
  shared(0) = x * w + y * z;
  shared(1) = x * w;
  cases.push_back(shared);
  const double special[] = {0.0, -0.0, 1.5, -2.25, INFINITY, std::nan("")};
  for (const Vector<Var, SE> &v : cases) {
    Eval<Vector<Var, SE>> eval(v);
    for (double a : special)
      for (double b : special)
        for (double c : {0.0, -0.0, 3.0})
          for (double d : {0.0, -0.0, -1.5, double(INFINITY)}) {
            symbolValue(x) = a;
            symbolValue(y) = b;
            symbolValue(z) = c;
            symbolValue(w) = d;
            const VecV &r = eval.evaluate();
            const VecV planned = r;
            runStepByStep(eval);
            for (int k = 0; k < v.size(); ++k)
              EXPECT_TRUE(sameDouble(planned(k), r(k))) << v(k) << " at " << a << " " << b << " " << c << " " << d;
          }
  }
}

} // namespace
} // namespace talvix
