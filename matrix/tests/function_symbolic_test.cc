// Symbolic functions of one argument: over every signature, the value agrees with the
// expression tree and every derivative with finite differences; the edge cases of the
// definition protocol (init, sizes, variables shared or left out); checked misuse; no
// allocation for scalar and fixed-size results.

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

// A symbolic function defined by test formulas over n argument variables (m results for a
// run-time sized result).
template <class Sig> class Defined;
// The partial specialization splits the signature into result and argument type. The
// using-declarations bring in names of a base that depends on template parameters and make them
// public, so a test can assign funcS or argS directly.
template <class Ret, class Arg> class Defined<Ret(Arg)> : public SymbolicFunction<Ret(Arg)> {
  typedef SymbolicFunction<Ret(Arg)> Base;

public:
  using Base::argDir1S;
  using Base::argDir2S;
  using Base::argS;
  using Base::funcS;

  // Only assigns the definition; the caller must still run init() before evaluating. n and m
  // matter where the argument or the result has a run-time size: define(3, 5) on VecV(VecV) gives
  // 3 variables and 5 results.
  Defined &define(int n = 3, int m = 4) {
    // The variables must be in place before the next statement, because variables() reads them
    // back from argS to build the formulas.
    argS <<= detail::freshVariables<typename Base::ArgS>(n);
    funcS <<= makeExpression<typename Base::RetS>(m, variables());
    return *this;
  }
  // Reads argS afresh on each call, so the list follows a later reassignment of argS.
  std::vector<SE> variables() const { return elementsOf(argS); }
};

// Holds no state: each typed test builds its own function from TypeParam, which is the signature
// itself.
template <class Sig> class OneArgument : public testing::Test {};
using Signatures = testing::Types<double(double), Vec3(double), VecV(double), Vec(double), RotMat3(double),
                                  double(Vec3), double(VecV), double(Vec), Vec2(Vec2), Vec3(Vec2), Vec3(Vec3),
                                  Vec3(VecV), VecV(Vec3), VecV(VecV), Vec(Vec), RotMat3(VecV)>;
TYPED_TEST_SUITE(OneArgument, Signatures);

// Recovers the argument type from a signature, since the typed tests receive only the signature as
// TypeParam.
template <class Sig> struct ArgOf;
template <class Ret, class Arg> struct ArgOf<Ret(Arg)> { typedef Arg type; };

// The checks build on one another: first derivatives are compared with differences of the value,
// second derivatives with differences of the first derivatives. When several fail together, start
// with the lowest order.
TYPED_TEST(OneArgument, ValueAndDerivativesAgreeWithTheTreeAndWithDifferences) {
  typedef typename ArgOf<TypeParam>::type Arg;
  Defined<TypeParam> f;
  f.define();
  f.init();
  // Read back from the function instead of repeating the default 3 of define(), because a scalar
  // argument has size 1 whatever n was passed.
  const int n = f.getArgSize();
  // The second round reuses the same f after all its operations have run, so a result that wrongly
  // survived from the first point would show up.
  for (int round = 0; round < 2; ++round) {
    const Arg x = randomPoint<Arg>(n), d1 = randomPoint<Arg>(n), d2 = randomPoint<Arg>(n);
    const std::string at = "round " + std::to_string(round);
    // Both sides evaluate the same formulas, so the tolerance covers rounding only. variables()
    // and flat(x) have to list the elements in the same order, as the tree is folded by pairing
    // them.
    expectClose(flat(f(x)), foldedAll(f.funcS, f.variables(), flat(x)), at + ": value", 1e-13);
    auto value = [&](const Arg &y) { return f(y); };
    auto partial = [&](const Arg &y) { return f.parDer(y); };
    expectPartial(f.parDer(x), value, x, at + ": parDer");
    expectClose(flat(f.dirDer(d1, x)), difference(value, x, d1), at + ": dirDer");
    // The partial derivative is itself differenced along d1, which is what this mixed operation
    // stands for.
    expectClose(flat(f.parDerDirDer(d1, x)), difference(partial, x, d1), at + ": parDerDirDer");
    // d1 stays fixed inside the differenced function while d2 is the direction of the difference.
    // Using two independent directions makes a mix-up of the two visible.
    expectClose(flat(f.dirDerDirDer(d1, d2, x)), difference([&](const Arg &y) { return f.dirDer(d1, y); }, x, d2),
                at + ": dirDerDirDer");
    // The second partial derivative exists for a scalar argument only; there a difference along
    // 1.0 is the plain derivative of parDer. With the other argument types the call has to fail
    // with the message built by must().
    if constexpr (std::is_same_v<Arg, double>)
      expectClose(flat(f.parDerParDer(x)), difference(partial, x, 1.0), at + ": parDerParDer");
    else
      EXPECT_EQ(messageOf([&] { f.parDerParDer(x); }), must("parDerParDer"));
  }
}

// define() is called so that the argument size is known, and init() is left out on purpose. The
// points have the right size, so a size error cannot be what is reported.
TYPED_TEST(OneArgument, EvaluationBeforeInitIsAnError) {
  typedef typename ArgOf<TypeParam>::type Arg;
  Defined<TypeParam> f;
  f.define();
  const Arg x = randomPoint<Arg>(f.getArgSize());
  EXPECT_THAT(messageOf([&] { f(x); }), testing::HasSubstr("operator(): the function is evaluated before init()"));
  EXPECT_THAT(messageOf([&] { f.parDer(x); }), testing::HasSubstr("parDer: the function is evaluated before init()"));
  EXPECT_THAT(messageOf([&] { f.dirDerDirDer(x, x, x); }), testing::HasSubstr("dirDerDirDer: the function is"));
}

// The signatures whose argument has a run-time size (for the others the size is part of the
// argument type).
template <class Sig> class RunTimeSizedArgument : public testing::Test {};
using RunTimeSizedSignatures =
    testing::Types<double(VecV), double(Vec), Vec3(VecV), VecV(VecV), Vec(Vec), RotMat3(VecV)>;
TYPED_TEST_SUITE(RunTimeSizedArgument, RunTimeSizedSignatures);

// Each call passes exactly one operand of a wrong size, so the message must name that operand.
// Sizes below and above the required 3 are both tried.
TYPED_TEST(RunTimeSizedArgument, ArgumentsOfTheWrongSizeAreRefused) {
  typedef typename ArgOf<TypeParam>::type Arg;
  // Stops the build if a signature with a compile-time argument size is added to the list, for
  // which the wrong sizes below would make no sense.
  static_assert(detail::hasRunTimeSize<Arg>);
  Defined<TypeParam> f;
  f.define(3);
  f.init();
  const Arg good = randomPoint<Arg>(3), shorter = randomPoint<Arg>(2), longer = randomPoint<Arg>(5);
  EXPECT_EQ(messageOf([&] { f(shorter); }),
            "SymbolicFunction::operator(): the argument has 2 elements, but 3 are required.");
  EXPECT_EQ(messageOf([&] { f.parDer(longer); }),
            "SymbolicFunction::parDer: the argument has 5 elements, but 3 are required.");
  EXPECT_EQ(messageOf([&] { f.dirDer(shorter, good); }),
            "SymbolicFunction::dirDer: the direction has 2 elements, but 3 are required.");
  EXPECT_EQ(messageOf([&] { f.dirDerDirDer(good, longer, good); }),
            "SymbolicFunction::dirDerDirDer: the second direction has 5 elements, but 3 are required.");
  EXPECT_EQ(messageOf([&] { f.parDerDirDer(good, shorter); }),
            "SymbolicFunction::parDerDirDer: the argument has 2 elements, but 3 are required.");
}

// Heap arrays of a returned copy: none for a scalar or fixed-size result, one otherwise.
template <class T> constexpr long arraysOf() {
  // A double has no row_type or col_type, so it needs its own branch, and if constexpr keeps the
  // other from being instantiated. One run-time dimension is enough to give 1, as for a matrix
  // with three fixed rows and a variable number of columns.
  if constexpr (std::is_same_v<T, double>)
    return 0;
  else
    return detail::IsFixedStorage<typename T::row_type>::value && detail::IsFixedStorage<typename T::col_type>::value
               ? 0
               : 1;
}

TYPED_TEST(OneArgument, EvaluationAllocatesOnlyTheReturnedCopy) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  typedef typename ArgOf<TypeParam>::type Arg;
  Defined<TypeParam> f;
  f.define();
  f.init();
  // Points and directions are created before any counting starts, so their own storage is not
  // charged to the evaluations.
  const Arg x = randomPoint<Arg>(f.getArgSize()), d = randomPoint<Arg>(f.getArgSize());
  // The return type of the call decides the expected count; decltype only inspects the expression
  // and does not run it. The comparison is exact, so a single temporary array inside an evaluation
  // fails the test.
  auto expectArrays = [](const char *op, auto &&call) {
    typedef std::decay_t<decltype(call())> T;
    EXPECT_EQ(jorvak_test::allocationsOf([&] { call(); }), arraysOf<T>()) << op;
  };
  expectArrays("operator()", [&] { return f(x); });
  expectArrays("parDer", [&] { return f.parDer(x); });
  expectArrays("dirDer", [&] { return f.dirDer(d, x); });
  expectArrays("parDerDirDer", [&] { return f.parDerDirDer(d, x); });
  expectArrays("dirDerDirDer", [&] { return f.dirDerDirDer(d, d, x); });
  if constexpr (std::is_same_v<Arg, double>) expectArrays("parDerParDer", [&] { return f.parDerParDer(x); });
}

// ---- Edge cases of the definition ----------------------------------------------------------

class Square : public SymbolicFunction<double(double)> {
public:
  // Calling init() last in the constructor makes every Square ready to evaluate. The scalar argS
  // is usable as a variable without being assigned first.
  Square() {
    funcS <<= SE(argS) * SE(argS);
    init();
  }
};

// For x * x at 3 the value is 9, the first derivative 6 and the second 2. Directions multiply
// these: 6 * 0.5 = 3, 2 * 0.5 = 1 and 2 * 0.5 * 2 = 2.
TEST(SymbolicFunctionOfOneArgument, SquareGivesItsDerivatives) {
  Square f;
  EXPECT_DOUBLE_EQ(f(3), 9);
  EXPECT_DOUBLE_EQ(f.parDer(3), 6);
  EXPECT_DOUBLE_EQ(f.parDerParDer(3), 2);
  EXPECT_DOUBLE_EQ(f.dirDer(0.5, 3), 3);
  EXPECT_DOUBLE_EQ(f.parDerDirDer(0.5, 3), 1);
  EXPECT_DOUBLE_EQ(f.dirDerDirDer(0.5, 2, 3), 2);
  EXPECT_FALSE(f.constParDer());
}

class TurnAboutZ : public SymbolicFunction<RotMat3(double)> {
public:
  // Axes count from 0, so index 2 is the third axis.
  TurnAboutZ() {
    funcS <<= elementaryRotation(2, argS);
    init();
  }
};

// The derivative of a rotation is returned as a three-element vector, not as a matrix. About a
// fixed axis it is {0, 0, 1} at every angle, so a direction of 0.25 scales it and the second
// derivative vanishes. The sine at R(1, 0) pins the sense of rotation.
TEST(SymbolicFunctionOfOneArgument, RotationAboutTheThirdAxis) {
  TurnAboutZ f;
  for (double x : {0.0, 0.3, -2.0}) {
    expectClose(flat(f.parDer(x)), {0, 0, 1}, "parDer", 1e-15);
    expectClose(flat(f.dirDer(0.25, x)), {0, 0, 0.25}, "dirDer", 1e-15);
    expectClose(flat(f.parDerParDer(x)), {0, 0, 0}, "parDerParDer", 1e-15);
    const RotMat3 R = f(x);
    EXPECT_DOUBLE_EQ(R(1, 0), std::sin(x));
  }
}

TEST(SymbolicFunctionOfOneArgument, ConstantFunctionHasZeroDerivativesAndIsNotDeclaredConstant) {
  Defined<VecV(VecV)> f;
  f.define(2);
  // Replaces the formulas of define() by two without variables, while argS keeps its two
  // variables. The Jacobian is therefore still 2 by 2, which gives the four zeros expected below.
  f.funcS <<= Vector<Var, SE>{SE(2.0), sin(SE(1.0))};
  f.init();
  const VecV x{0.3, 0.4};
  EXPECT_EQ(flat(f.parDer(x)), std::vector<double>(4, 0.0));
  EXPECT_EQ(flat(f.dirDer(x, x)), std::vector<double>(2, 0.0));
  EXPECT_EQ(flat(f.dirDerDirDer(x, x, x)), std::vector<double>(2, 0.0));
  EXPECT_FALSE(f.constParDer());
}

// Sizes are read from the definition, not from what init() builds: a run-time size is 0 until
// define() and correct right after it. Scalar arguments and rotation results know their size from
// the start.
TEST(SymbolicFunctionOfOneArgument, SizesFollowTheDefinition) {
  Defined<VecV(VecV)> f;
  EXPECT_EQ(f.getRetSize(), std::make_pair(0, 1));
  EXPECT_EQ(f.getArgSize(), 0);
  f.define(3, 5);
  EXPECT_EQ(f.getRetSize(), std::make_pair(5, 1));
  EXPECT_EQ(f.getArgSize(), 3);
  f.init();
  EXPECT_EQ(f.argDir1S.size(), 3);
  EXPECT_EQ(f.argDir2S.size(), 3);
  Defined<Vec(double)> g;
  EXPECT_EQ(g.getRetSize(), std::make_pair(0, 1));
  EXPECT_EQ(g.getArgSize(), 1);
  Defined<RotMat3(VecV)> r;
  EXPECT_EQ(r.getRetSize(), std::make_pair(3, 3));
}

// Compares the node addresses of the directions, which init() must renew, and also requires the
// two directions of one function to differ from each other. The results must match exactly,
// without a tolerance.
TEST(SymbolicFunctionOfOneArgument, SecondInitGivesNewDirectionsAndTheSameResults) {
  Defined<Vec3(VecV)> f;
  f.define(3);
  f.init();
  const VecV x{0.1, 0.2, 0.3}, d{1, -1, 2};
  const Vec3 before = f.dirDerDirDer(d, x, x);
  const Mat3xV jacobian = f.parDer(x);
  const std::vector<SE> oldDirections = elementsOf(f.argDir1S);
  f.init();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(f.argDir1S(i).get(), oldDirections[i].get());
    EXPECT_NE(f.argDir1S(i).get(), f.argDir2S(i).get());
  }
  EXPECT_EQ(flat(f.dirDerDirDer(d, x, x)), flat(before));
  EXPECT_EQ(flat(f.parDer(x)), flat(jacobian));
}

TEST(SymbolicFunctionOfOneArgument, ReturnedVectorSharesNothingWithTheFunction) {
  Defined<Vec(Vec)> f;
  f.define(3, 3);
  f.init();
  const Vec x1 = randomPoint<Vec>(3), x2 = randomPoint<Vec>(3);
  const Vec first = f(x1);
  // The numbers are copied out before f runs at another point. If the returned vector still
  // referred to storage of f, the evaluation at x2 would change it and the comparison would fail.
  const std::vector<double> kept = flat(first);
  const Mat J = f.parDer(x1);
  const std::vector<double> keptJ = flat(J);
  f(x2);
  f.parDer(x2);
  EXPECT_EQ(flat(first), kept);
  EXPECT_EQ(flat(J), keptJ);
  // The leading dimension equals the row count, so the copy is stored without gaps between its
  // columns.
  EXPECT_EQ(J.ldim(), 3);
}

// p is read at each evaluation and not frozen by init(). So f(2) goes from 2 + 0 to 2 + 10, and
// after g(-4) has written its argument into p it is 2 - 4 = -2.
TEST(SymbolicFunctionOfOneArgument, VariableOutsideTheArgumentKeepsItsValue) {
  const IV p;
  Defined<double(double)> f;
  f.funcS <<= SE(f.argS) + SE(p);
  f.init();
  EXPECT_EQ(f(2), 2);  // a new variable holds 0
  detail::symbolValue(p) = 10;
  EXPECT_EQ(f(2), 12);
  Defined<double(double)> g;  // another function writing p as its argument
  g.argS <<= p;
  g.funcS <<= SE(p) * SE(2);
  g.init();
  g(-4);
  EXPECT_EQ(f(2), -2);
}

// Value and derivatives asked in any order and mix of points: the value's program and the one
// run for value and derivatives together give the same bits.
TEST(SymbolicFunctionOfOneArgument, ValueAndDerivativesInAnyOrderGiveTheSameBits) {
  // Two separate objects with the same formula: g is asked for the value first, f for the second
  // derivative first, so any influence of the order shows as a difference.
  Defined<double(double)> f, g;
  for (auto *h : {&f, &g}) {
    h->funcS <<= SE(h->argS) * SE(h->argS) * sin(SE(h->argS)) - exp(SE(h->argS) / SE(3));
    h->init();
  }
  // The repeated 0.3 returns to a point already seen, after the evaluation at x + 1 has moved both
  // functions away from it. Zero is given with both signs, which compare equal although their bits
  // differ.
  for (double x : {0.3, 0.3, -1.7, 2.5, 0.0, -0.0}) {
    const double value = g(x), first = g.parDer(x), second = g.parDerParDer(x);  // reference
    EXPECT_EQ(f.parDerParDer(x), second) << x;
    EXPECT_EQ(f(x), value) << x;  // from the joint run
    EXPECT_EQ(f(x), value) << x;  // the value's own program
    EXPECT_EQ(f.parDer(x), first) << x;
    EXPECT_EQ(f(x + 1), g(x + 1)) << x;
  }
}

// Without an assignment to argS the three elements stand for one and the same variable. The
// argument is written element by element, so 7 remains and the result is 7 * 2 = 14, even though
// the formula names argS(0).
TEST(SymbolicFunctionOfOneArgument, UnassignedFixedArgumentIsOneVariable) {
  Defined<double(Vec3)> f;
  f.funcS <<= SE(f.argS(0)) * SE(2);
  f.init();
  EXPECT_EQ(f(Vec3{1, 2, 7}), 14);  // the last element wins
}

// The second derivatives of x * x * x and sin(x) are 6x and -sin(x), which gives 3 and -sin(0.5)
// at 0.5. What matters is the argument: a vector result is fine, while a vector argument is
// refused even for a scalar result.
TEST(SymbolicFunctionOfOneArgument, SecondDerivativeOfAVectorByAScalar) {
  Defined<VecV(double)> f;
  const SE x = f.argS;
  f.funcS <<= Vector<Var, SE>{x * x * x, sin(x)};
  f.init();
  expectClose(flat(f.parDerParDer(0.5)), {3.0, -std::sin(0.5)}, "parDerParDer", 1e-15);
  Defined<double(VecV)> g;
  g.define(2);
  g.init();
  EXPECT_EQ(messageOf([&] { g.parDerParDer(VecV{1, 2}); }), must("parDerParDer"));
}

// Evaluation runs what the last init() built, so the new factor 5 has no effect until init() is
// called again. The size queries differ: they follow an assignment at once.
TEST(SymbolicFunctionOfOneArgument, ReassignedDefinitionNeedsInit) {
  Defined<double(double)> f;
  f.funcS <<= SE(f.argS) * SE(3);
  f.init();
  f.funcS <<= SE(f.argS) * SE(5);
  EXPECT_EQ(f(1), 3);
  f.init();
  EXPECT_EQ(f(1), 5);
}

TEST(SymbolicFunctionOfOneArgument, FailedInitKeepsTheEvaluatorsBuiltBefore) {
  // An empty handle cannot be compiled: the second init fails at its first evaluator.
  Defined<double(double)> f;
  f.funcS <<= SE(f.argS) * SE(2);
  f.init();
  f.funcS = SE::Illegal();
  EXPECT_THROW(f.init(), std::exception);
  EXPECT_EQ(f(4), 8);  // the value evaluator of the first init is still installed
}

// x has the required size here, so only the direction can cause the message; the check must also
// work when the result is a rotation.
TEST(SymbolicFunctionOfOneArgument, RotationOfAVectorArgumentWithAWrongDirection) {
  Defined<RotMat3(VecV)> f;
  f.define(3);
  f.init();
  const VecV x{0.1, 0.2, 0.3};
  EXPECT_EQ(messageOf([&] { f.dirDer(VecV{1, 2}, x); }),
            "SymbolicFunction::dirDer: the direction has 2 elements, but 3 are required.");
}

} // namespace
} // namespace talvix
