// Symbolic functions of two arguments: over every signature, the value agrees with the
// expression tree and all fourteen derivative operations with finite differences (or keep
// the interface's message where the signature has no such derivative); edge cases of the
// definition; checked misuse; allocation only for the returned copy.

#include "matrix/symbolic_function.h"
#include "testsupport/allocation_counter.h"
#include "matrix/tests/symbolic_function_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvix {
namespace {

using namespace test;

template <class Sig> class Defined;
// Two-argument counterpart of the helper for one argument, with both argument symbols and their
// first directions opened to the tests.
template <class Ret, class Arg1, class Arg2> class Defined<Ret(Arg1, Arg2)> : public SymbolicFunction<Ret(Arg1, Arg2)> {
  typedef SymbolicFunction<Ret(Arg1, Arg2)> Base;

public:
  using Base::arg1Dir1S;
  using Base::arg1S;
  using Base::arg2Dir1S;
  using Base::arg2S;
  using Base::funcS;

  // n1 and n2 variables (where the argument has a run-time size), m results.
  Defined &define(int n1 = 3, int n2 = 2, int m = 4) {
    // Both variable sets have to exist before funcS is built, since variables() collects them from
    // arg1S and arg2S. As init() is not called here, a test can still replace the formulas.
    arg1S <<= detail::freshVariables<typename Base::Arg1S>(n1);
    arg2S <<= detail::freshVariables<typename Base::Arg2S>(n2);
    funcS <<= makeExpression<typename Base::RetS>(m, variables());
    return *this;
  }
  // Argument 1's variables, then argument 2's, interleaved so that every formula mixes them.
  std::vector<SE> variables() const {
    // With sizes 3 and 2 the result is a0, b0, a1, b1, a2: the loop runs to the longer size and
    // the two conditions skip the list that has ended.
    const std::vector<SE> a = elementsOf(arg1S), b = elementsOf(arg2S);
    std::vector<SE> all;
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
      if (k < a.size()) all.push_back(a[k]);
      if (k < b.size()) all.push_back(b[k]);
    }
    return all;
  }
  // Must keep the same order as variables(), because element k here is the value of variable k
  // there. For x1 = {1, 2, 3} and x2 = {4, 5} it gives 1, 4, 2, 5, 3. Change both methods
  // together.
  std::vector<double> values(const Arg1 &x1, const Arg2 &x2) const {
    const std::vector<double> a = flat(x1), b = flat(x2);
    std::vector<double> all;
    for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
      if (k < a.size()) all.push_back(a[k]);
      if (k < b.size()) all.push_back(b[k]);
    }
    return all;
  }
};

// The list covers scalar and vector arguments in both fixed and run-time sizes; the fixture itself
// carries nothing.
template <class Sig> class TwoArguments : public testing::Test {};
using Signatures =
    testing::Types<double(double, double), Vec3(double, double), Vec3(Vec3, double), VecV(Vec3, double),
                   Vec3(VecV, double), RotMat3(VecV, double), Vec(Vec, double), VecV(VecV, double),
                   double(VecV, VecV), Vec(Vec, Vec), VecV(VecV, VecV)>;
TYPED_TEST_SUITE(TwoArguments, Signatures);

// Gives the typed tests the two argument types, which they need to draw points and directions of
// the right kind.
template <class Sig> struct ArgsOf;
template <class Ret, class Arg1, class Arg2> struct ArgsOf<Ret(Arg1, Arg2)> {
  typedef Arg1 First;
  typedef Arg2 Second;
};

// Differences verify each operation against the one an order lower: dirDer1 against the value,
// parDer1DirDer1 against parDer1, and so on. An error in a first derivative therefore also appears
// in the second derivatives checked through it.
TYPED_TEST(TwoArguments, ValueAndDerivativesAgreeWithTheTreeAndWithDifferences) {
  typedef typename ArgsOf<TypeParam>::First A1;
  typedef typename ArgsOf<TypeParam>::Second A2;
  Defined<TypeParam> f;
  f.define();
  f.init();
  // Taken from the function, because a scalar argument has size 1 regardless of what define() was
  // given.
  const int n1 = f.getArg1Size(), n2 = f.getArg2Size();
  for (int round = 0; round < 2; ++round) {
    // e1 and e2 serve as second directions, so the operations that take two directions in the same
    // argument get two different ones.
    const A1 x1 = randomPoint<A1>(n1), d1 = randomPoint<A1>(n1), e1 = randomPoint<A1>(n1);
    const A2 x2 = randomPoint<A2>(n2), d2 = randomPoint<A2>(n2), e2 = randomPoint<A2>(n2);
    const std::string at = "round " + std::to_string(round) + ": ";
    expectClose(flat(f(x1, x2)), foldedAll(f.funcS, f.variables(), f.values(x1, x2)), at + "value", 1e-13);

    // The operations as functions of one argument, the other held.
    auto value1 = [&](const A1 &y) { return f(y, x2); };
    // Each lambda holds one argument at the current point and frees the other. The suffix In1 or
    // In2 tells which argument varies, independent of the argument the partial derivative is taken
    // by.
    auto value2 = [&](const A2 &y) { return f(x1, y); };
    auto partial1In1 = [&](const A1 &y) { return f.parDer1(y, x2); };
    auto partial1In2 = [&](const A2 &y) { return f.parDer1(x1, y); };
    auto partial2In1 = [&](const A1 &y) { return f.parDer2(y, x2); };
    auto partial2In2 = [&](const A2 &y) { return f.parDer2(x1, y); };

    expectPartial(f.parDer1(x1, x2), value1, x1, at + "parDer1");
    expectPartial(f.parDer2(x1, x2), value2, x2, at + "parDer2");
    expectClose(flat(f.dirDer1(d1, x1, x2)), difference(value1, x1, d1), at + "dirDer1");
    expectClose(flat(f.dirDer2(d2, x1, x2)), difference(value2, x2, d2), at + "dirDer2");
    expectClose(flat(f.parDer1DirDer1(d1, x1, x2)), difference(partial1In1, x1, d1), at + "parDer1DirDer1");
    expectClose(flat(f.parDer2DirDer2(d2, x1, x2)), difference(partial2In2, x2, d2), at + "parDer2DirDer2");
    // For the mixed operations the differenced partial belongs to one argument and the direction
    // to the other: here the partial by argument 1 is differenced while argument 2 moves along d2.
    expectClose(flat(f.parDer1DirDer2(d2, x1, x2)), difference(partial1In2, x2, d2), at + "parDer1DirDer2");
    expectClose(flat(f.parDer2DirDer1(d1, x1, x2)), difference(partial2In1, x1, d1), at + "parDer2DirDer1");
    // The first direction d1 is frozen inside the differenced function and e1 is the one being
    // followed.
    expectClose(flat(f.dirDer1DirDer1(d1, e1, x1, x2)),
                difference([&](const A1 &y) { return f.dirDer1(d1, y, x2); }, x1, e1), at + "dirDer1DirDer1");
    expectClose(flat(f.dirDer2DirDer2(d2, e2, x1, x2)),
                difference([&](const A2 &y) { return f.dirDer2(d2, x1, y); }, x2, e2), at + "dirDer2DirDer2");
    // The directions are passed in the order of the operation's name, argument 2 before argument
    // 1, while the point stays in the order x1, x2.
    expectClose(flat(f.dirDer2DirDer1(d2, d1, x1, x2)),
                difference([&](const A1 &y) { return f.dirDer2(d2, y, x2); }, x1, d1), at + "dirDer2DirDer1");

    // Depends on the first argument only: differentiating parDer1 by argument 1 again is offered
    // if that argument is a scalar.
    if constexpr (std::is_same_v<A1, double>)
      expectClose(flat(f.parDer1ParDer1(x1, x2)), difference(partial1In1, x1, 1.0), at + "parDer1ParDer1");
    else
      EXPECT_EQ(messageOf([&] { f.parDer1ParDer1(x1, x2); }), must("parDer1ParDer1"));
    // Both operations end with a partial derivative by argument 2, so both depend on its type
    // alone. For Vec3(Vec3, double) parDer1ParDer2 exists although argument 1 is a vector.
    if constexpr (std::is_same_v<A2, double>) {
      expectClose(flat(f.parDer2ParDer2(x1, x2)), difference(partial2In2, x2, 1.0), at + "parDer2ParDer2");
      expectClose(flat(f.parDer1ParDer2(x1, x2)), difference(partial1In2, x2, 1.0), at + "parDer1ParDer2");
    } else {
      EXPECT_EQ(messageOf([&] { f.parDer2ParDer2(x1, x2); }), must("parDer2ParDer2"));
      EXPECT_EQ(messageOf([&] { f.parDer1ParDer2(x1, x2); }), must("parDer1ParDer2"));
    }
  }
}

// All operands have valid sizes, which leaves the absent init() as the only possible cause. The
// expected texts also check that each operation reports its own name.
TYPED_TEST(TwoArguments, EvaluationBeforeInitIsAnError) {
  typedef typename ArgsOf<TypeParam>::First A1;
  typedef typename ArgsOf<TypeParam>::Second A2;
  Defined<TypeParam> f;
  f.define();
  const A1 x1 = randomPoint<A1>(f.getArg1Size());
  const A2 x2 = randomPoint<A2>(f.getArg2Size());
  EXPECT_THAT(messageOf([&] { f(x1, x2); }), testing::HasSubstr("operator(): the function is evaluated before init()"));
  EXPECT_THAT(messageOf([&] { f.dirDer2DirDer1(x2, x1, x1, x2); }),
              testing::HasSubstr("dirDer2DirDer1: the function is evaluated before init()"));
  EXPECT_THAT(messageOf([&] { f.parDer2(x1, x2); }), testing::HasSubstr("parDer2: the function is evaluated"));
}

// Heap arrays of a returned copy: none for a scalar or fixed-size result, one otherwise.
template <class T> constexpr long arraysOf() {
  // The scalar case must be split off at compile time because double has no row_type. A result
  // counts as free of heap arrays only if both its dimensions are fixed.
  if constexpr (std::is_same_v<T, double>)
    return 0;
  else
    return detail::IsFixedStorage<typename T::row_type>::value && detail::IsFixedStorage<typename T::col_type>::value
               ? 0
               : 1;
}

// Covers the value, both partial derivatives and a choice of directional ones, not every
// operation. The arguments double as directions, since a direction has the size of its argument.
TYPED_TEST(TwoArguments, EvaluationAllocatesOnlyTheReturnedCopy) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  typedef typename ArgsOf<TypeParam>::First A1;
  typedef typename ArgsOf<TypeParam>::Second A2;
  Defined<TypeParam> f;
  f.define();
  f.init();
  const A1 x1 = randomPoint<A1>(f.getArg1Size());
  const A2 x2 = randomPoint<A2>(f.getArg2Size());
  // Derives the expected number from the type the call returns, so a signature added to the list
  // needs no table entry here. The result is dropped inside the counted call, and only allocations
  // count, not releases.
  auto expectArrays = [](const char *op, auto &&call) {
    typedef std::decay_t<decltype(call())> T;
    EXPECT_EQ(jorvak_test::allocationsOf([&] { call(); }), arraysOf<T>()) << op;
  };
  expectArrays("operator()", [&] { return f(x1, x2); });
  expectArrays("parDer1", [&] { return f.parDer1(x1, x2); });
  expectArrays("parDer2", [&] { return f.parDer2(x1, x2); });
  expectArrays("dirDer1", [&] { return f.dirDer1(x1, x1, x2); });
  expectArrays("dirDer2DirDer1", [&] { return f.dirDer2DirDer1(x2, x1, x1, x2); });
  expectArrays("parDer2DirDer1", [&] { return f.parDer2DirDer1(x1, x1, x2); });
}

// ---- Edge cases ----------------------------------------------------------------------------

class SquareTimes : public SymbolicFunction<double(double, double)> {
public:
  // The formula is x1 * x1 * x2. The constructor ends with init(), so an object can be evaluated
  // as soon as it exists.
  SquareTimes() {
    funcS <<= SE(arg1S) * SE(arg1S) * SE(arg2S);
    init();
  }
};

// At (3, 5) the partial derivatives are 2 * 3 * 5 = 30 and 3 * 3 = 9, the second ones 2 * 5 = 10
// and, mixed, 2 * 3 = 6. Directions multiply them: dirDer1DirDer1 with 2 and 3 is 10 * 2 * 3 = 60,
// dirDer2DirDer1 is 6 * 2 * 3 = 36. The formula is linear in x2, hence the zeros.
TEST(SymbolicFunctionOfTwoArguments, SquareTimesSecondGivesEveryDerivative) {
  SquareTimes f;
  struct Case {
    const char *op;
    double value, expected;
  };
  // All values are computed on one object while the table is filled and are compared only
  // afterwards; op names the failing entry.
  const Case cases[] = {
      {"value", f(3, 5), 45},
      {"parDer1", f.parDer1(3, 5), 30},
      {"parDer2", f.parDer2(3, 5), 9},
      {"parDer1ParDer1", f.parDer1ParDer1(3, 5), 10},
      {"parDer2ParDer2", f.parDer2ParDer2(3, 5), 0},
      {"parDer1ParDer2", f.parDer1ParDer2(3, 5), 6},
      {"dirDer1", f.dirDer1(2, 3, 5), 60},
      {"dirDer2", f.dirDer2(2, 3, 5), 18},
      {"parDer1DirDer1", f.parDer1DirDer1(2, 3, 5), 20},
      {"parDer1DirDer2", f.parDer1DirDer2(2, 3, 5), 12},
      {"parDer2DirDer1", f.parDer2DirDer1(3, 3, 5), 18},
      {"parDer2DirDer2", f.parDer2DirDer2(2, 3, 5), 0},
      {"dirDer1DirDer1", f.dirDer1DirDer1(2, 3, 3, 5), 60},
      {"dirDer2DirDer1", f.dirDer2DirDer1(2, 3, 3, 5), 36},
      {"dirDer2DirDer2", f.dirDer2DirDer2(2, 3, 3, 5), 0},
  };
  for (auto &c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.op;
  EXPECT_FALSE(f.constParDer1());
  EXPECT_FALSE(f.constParDer2());
}

TEST(SymbolicFunctionOfTwoArguments, ScalarOfTwoVectorsOfDifferentSizes) {
  Defined<double(VecV, VecV)> f;
  // Different sizes for the two arguments make any exchange of them visible in the sizes of the
  // results or in an error.
  f.define(2, 1);
  f.init();
  const VecV x1{0.3, -0.2}, x2{0.7};
  EXPECT_EQ(f.parDer1(x1, x2).size(), 2);
  EXPECT_EQ(f.parDer2(x1, x2).size(), 1);
  // The first direction belongs to argument 2 and has one element, the second belongs to argument
  // 1 and has two.
  const double mixed = f.dirDer2DirDer1(VecV{1.0}, VecV{0.5, 2.0}, x1, x2);
  const double expected = difference([&](const VecV &y) { return f.dirDer2(VecV{1.0}, y, x2); }, x1, VecV{0.5, 2.0})[0];
  // The reference is a finite difference, so agreement is only asked to within 1e-6.
  EXPECT_NEAR(mixed, expected, 1e-6);
  // Only the direction for argument 2 is too long here. The message must give the size of that
  // argument, 1, and not the 2 of the other one.
  EXPECT_EQ(messageOf([&] { f.dirDer2DirDer1(VecV{1.0, 2.0}, VecV{0.5, 2.0}, x1, x2); }),
            "SymbolicFunction::dirDer2DirDer1: the direction of argument 2 has 2 elements, but 1 are required.");
  EXPECT_EQ(messageOf([&] { f(x1, VecV{1, 2, 3}); }),
            "SymbolicFunction::operator(): the argument 2 has 3 elements, but 1 are required.");
}

// The Jacobian by the vector has three rows for the rotation and one column for each of the four
// variables. By the scalar it is a single vector of three, and the direction results have that
// size too.
TEST(SymbolicFunctionOfTwoArguments, RotationOfAVectorAndATime) {
  Defined<RotMat3(VecV, double)> f;
  f.define(4);
  f.init();
  const VecV x1{0.1, 0.2, 0.3, 0.4};
  const Mat3xV J = f.parDer1(x1, 0.5);
  EXPECT_EQ(J.rows(), 3);
  EXPECT_EQ(J.cols(), 4);
  EXPECT_EQ(f.parDer2(x1, 0.5).size(), 3);
  EXPECT_EQ(f.dirDer1(x1, x1, 0.5).size(), 3);
  EXPECT_EQ(f.getRetSize(), std::make_pair(3, 3));
  EXPECT_EQ(f.getArg1Size(), 4);
  EXPECT_EQ(f.getArg2Size(), 1);
}

TEST(SymbolicFunctionOfTwoArguments, ReturnedResultsShareNothing) {
  Defined<Vec(Vec, Vec)> f;
  // Both arguments get the same size so that a and b can be exchanged below, which is a cheap way
  // to evaluate at another point.
  f.define(2, 2, 3);
  f.init();
  const Vec a = randomPoint<Vec>(2), b = randomPoint<Vec>(2);
  const Mat J = f.parDer2(a, b);
  const Vec v = f(a, b);
  const std::vector<double> keptJ = flat(J), keptV = flat(v);
  f.parDer2(b, a);
  f(b, a);
  EXPECT_EQ(flat(J), keptJ);
  EXPECT_EQ(flat(v), keptV);
}

// The direction is made large, so that any part of it reaching parDer1 would change the result
// clearly. The point is changed in between as well, and the repeated result must still be
// identical.
TEST(SymbolicFunctionOfTwoArguments, DirectionLeftInTheVariablesDoesNotReachPartialDerivatives) {
  Defined<VecV(VecV, double)> f;
  f.define(3, 1, 2);
  f.init();
  const VecV x{0.1, 0.2, 0.3}, y{-0.4, 0.5, 0.6}, d{100, 200, 300};
  const MatV before = f.parDer1(y, 0.7);
  f.dirDer1(d, x, 0.2);
  EXPECT_EQ(flat(f.parDer1(y, 0.7)), flat(before));
  EXPECT_EQ(messageOf([&] { f.parDer1ParDer1(x, 0.2); }), must("parDer1ParDer1"));
}

// With one variable for both arguments, the value written last counts, and argument 2 is written
// after argument 1. So f(1, 2) is 2 * 10 = 20, although the formula names arg1S.
TEST(SymbolicFunctionOfTwoArguments, SharedVariableTakesTheSecondArgument) {
  Defined<double(double, double)> f;
  f.arg2S <<= f.arg1S;
  f.funcS <<= SE(f.arg1S) * SE(10);
  f.init();
  EXPECT_EQ(f(1, 2), 20);
}

// Before the second init() the sum is still evaluated, 5 + 2 = 7, and after it the difference, 5 -
// 2 = 3. That init() must also replace the direction variable.
TEST(SymbolicFunctionOfTwoArguments, DefinitionChangesAtInit) {
  Defined<double(double, double)> f;
  f.funcS <<= SE(f.arg1S) + SE(f.arg2S);
  f.init();
  const SE oldDirection = f.arg1Dir1S;
  f.funcS <<= SE(f.arg1S) - SE(f.arg2S);
  EXPECT_EQ(f(5, 2), 7);
  f.init();
  EXPECT_EQ(f(5, 2), 3);
  EXPECT_NE(SE(f.arg1Dir1S).get(), oldDirection.get());
}

// p contributes its current value at each call: 3 * 0 + 1 = 1 at first and 3 * 2 + 1 = 7 once it
// has been set, with no init() in between.
TEST(SymbolicFunctionOfTwoArguments, VariableOutsideTheArgumentsKeepsItsValue) {
  const IV p;
  Defined<double(double, double)> f;
  f.funcS <<= SE(f.arg1S) * SE(p) + SE(f.arg2S);
  f.init();
  EXPECT_EQ(f(3, 1), 1);
  detail::symbolValue(p) = 2;
  EXPECT_EQ(f(3, 1), 7);
}

// Nothing is assigned here, so run-time sizes are 0, while a scalar argument reports 1 and a Vec3
// argument 3 from their types.
TEST(SymbolicFunctionOfTwoArguments, SizesBeforeTheDefinition) {
  Defined<Vec(Vec, double)> f;
  EXPECT_EQ(f.getRetSize(), std::make_pair(0, 1));
  EXPECT_EQ(f.getArg1Size(), 0);
  EXPECT_EQ(f.getArg2Size(), 1);
  Defined<VecV(Vec3, double)> g;
  EXPECT_EQ(g.getArg1Size(), 3);
}

} // namespace
} // namespace talvix
