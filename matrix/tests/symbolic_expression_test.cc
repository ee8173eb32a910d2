/*
 * Checks how expression nodes are created, shared and released. Constants, operations, symbols and
 * native functions are interned, so most tests compare raw node pointers: the same pointer means
 * the same expression. Handles own the nodes, and a node can be found again only while some handle
 * keeps it alive, so the tests hold on to whatever they compare later. The rest covers pattern
 * matching, tree walks, cache clean-up and the table of operators, all of which build on that
 * identity.
 */
#include "matrix/symbolic_expression.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using talvix::IndependentVariable;
using talvix::SymbolicExpression;
namespace AST = talvix::AST;

// The kind is part of the key: int and long give the same integer node, a double gives another
// one. A default-constructed expression is the integer 0. isZero and isOne hold only for the
// integer constants, so 0.0 and 1.0 answer false.
TEST(SymbolicInterning, ConstantsOfOneKindAndValueAreOneNode) {
  EXPECT_EQ(SymbolicExpression().get(), SymbolicExpression(0).get());
  EXPECT_NE(SymbolicExpression(0).get(), SymbolicExpression(0.0).get());
  EXPECT_EQ(SymbolicExpression(3).get(), SymbolicExpression(3L).get());
  EXPECT_NE(SymbolicExpression(3).get(), SymbolicExpression(3.0).get());
  EXPECT_TRUE(SymbolicExpression(0)->isZero());
  EXPECT_TRUE(SymbolicExpression(1)->isOne());
  EXPECT_FALSE(SymbolicExpression(0.0)->isZero());
  EXPECT_FALSE(SymbolicExpression(1.0)->isOne());
  EXPECT_TRUE(SymbolicExpression(7)->isConstantInt());
  EXPECT_FALSE(SymbolicExpression(7.0)->isConstantInt());
}

// The two zeros compare equal but differ in their bits, so a key made from the raw bits would
// split them. As a result the sign of -0.0 is lost while the node of 0.0 is alive.
TEST(SymbolicInterning, NegativeZeroSharesTheKeyOfZero) {
  SymbolicExpression zero(0.0);
  SymbolicExpression negZero(-0.0);
  EXPECT_EQ(zero.get(), negZero.get());
}

TEST(SymbolicInterning, NaNConstantsNeverResolveToAnotherValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // These two stay alive as wrong candidates. NaN is neither smaller than nor equal to any number,
  // so a lookup built on plain comparisons could take one of them for a match.
  SymbolicExpression one(1.0), inf(std::numeric_limits<double>::infinity());
  SymbolicExpression a(nan), b(nan);
  EXPECT_NE(a.get(), one.get());
  EXPECT_NE(a.get(), inf.get());
  EXPECT_EQ(a.get(), b.get());
  auto c = std::dynamic_pointer_cast<const AST::Constant<double>>(a);
  ASSERT_TRUE(c);
  EXPECT_TRUE(std::isnan(c->getValue()));
}

// Arguments are compared by node and in order, so x + y and y + x remain two nodes although their
// values agree.
TEST(SymbolicInterning, OperationsOnTheSameArgumentsAreOneNode) {
  IndependentVariable x, y;
  EXPECT_EQ((x + y).get(), (x + y).get());
  EXPECT_NE((x + y).get(), (y + x).get());
  EXPECT_EQ(sin(x * y).get(), sin(x * y).get());
  EXPECT_EQ((2.0 * x).get(), (SymbolicExpression(2.0) * x).get());
  EXPECT_EQ((2 * x).get(), (SymbolicExpression(2) * x).get());
}

TEST(SymbolicInterning, AccumulatingOperatorsRebindTheHandle) {
  IndependentVariable x;
  SymbolicExpression e = x;
  // Only the handle e moves to the new sum. The node it shared with x is unchanged, which is why x
  // can be used to build the expected value.
  e += SymbolicExpression(1);
  EXPECT_EQ(e.get(), (x + SymbolicExpression(1)).get());
  SymbolicExpression a(5), b(6);
  a <<= b;
  EXPECT_EQ(a.get(), b.get());
}

TEST(SymbolicSymbols, NewVariablesAreDistinctAndCopiesShareTheSymbol) {
  IndependentVariable a, b;
  IndependentVariable c = a;
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a.get(), c.get());
  auto sa = std::static_pointer_cast<const AST::Symbol>(a);
  auto sb = std::static_pointer_cast<const AST::Symbol>(b);
  EXPECT_NE(sa->getUUIDStr(), sb->getUUIDStr());
  // Version 4, RFC 4122 variant.
  EXPECT_EQ(sa->getUUIDStr()[14], '4');
  EXPECT_NE(std::string("89ab").find(sa->getUUIDStr()[19]), std::string::npos);
}

TEST(SymbolicSymbols, CreateFindsALiveSymbolAndMakesANewOneAfterItDied) {
  boost::uuids::uuid id{};
  for (int i = 0; i < 16; ++i) id.data[i] = static_cast<uint8_t>(i);
  // Kept as a raw pointer so that it does not prolong the symbol's life. It is compared only
  // inside the block, while s still owns the node.
  const AST::Symbol *first;
  {
    auto s = AST::Symbol::create(id);
    first = s.get();
    EXPECT_EQ(s->getUUIDStr(), "00010203-0405-0607-0809-0a0b0c0d0e0f");
    EXPECT_EQ(AST::Symbol::create(id).get(), first);
    s->value() = 4.5;
  }
  auto again = AST::Symbol::create(id);
  // The value tells a new symbol from the old one, which held 4.5. Comparing addresses would prove
  // nothing, as freed memory can be handed out again.
  EXPECT_EQ(again->value(), 0.0);
}

TEST(SymbolicPattern, RepeatedPlaceholderMatchesOnlyTheSameNode) {
  // Plain nodes, as the rule table holds them (a product of constants would fold).
  using Op = AST::Operation;
  IndependentVariable p;
  SymbolicExpression pattern = Op::intern(Op::Mult, {p, p});
  SymbolicExpression a(2), b(2.0);
  // Every match starts with an empty map, because a placeholder that is already bound accepts only
  // that same node.
  AST::Vertex::Bindings m1, m2, m3;
  EXPECT_TRUE(pattern->equal(Op::intern(Op::Mult, {a, a}), m1));
  EXPECT_EQ(m1.at(p).get(), a.get());
  // The first argument binds p to the integer 2. The second is the double 2.0, a different node,
  // so the match fails despite equal values.
  EXPECT_FALSE(pattern->equal(Op::intern(Op::Mult, {a, b}), m2));
  EXPECT_FALSE(pattern->equal(Op::intern(Op::Plus, {a, a}), m3));
}

// Arguments come before the operation that uses them, and a shared one is reported each time it is
// reached. A caller that needs distinct nodes has to filter them itself.
TEST(SymbolicWalk, PostOrderVisitsSharedArgumentsPerPath) {
  IndependentVariable a;
  SymbolicExpression sum = a + a;
  std::vector<const AST::Vertex *> seen;
  sum->walkVertex([&](const std::shared_ptr<const AST::Vertex> &v) { seen.push_back(v.get()); });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], a.get());
  EXPECT_EQ(seen[1], a.get());
  EXPECT_EQ(seen[2], sum.get());
}

TEST(SymbolicCaches, GarbageCollectDropsDeadEntriesAndKeepsLiveOnes) {
  // The first operation builds the rule table, whose nodes stay alive: build it before counting.
  IndependentVariable warmUp;
  SymbolicExpression(warmUp + SymbolicExpression(1));
  // Clears entries that died earlier, so the two counts below contain live nodes only.
  SymbolicExpression::garbageCollect();
  const auto opsBefore = AST::Operation::cache.size();
  const auto dblBefore = AST::Constant<double>::cache.size();
  IndependentVariable kept;
  // Adds exactly one operation and one double constant, the + 1 in both checks below.
  SymbolicExpression keptExpr = kept * SymbolicExpression(123.25);
  {
    IndependentVariable x;
    // Creates four operations (plus, sin, cos, mult) and the constant 987.5, all without an owner
    // once the block ends.
    SymbolicExpression e = sin(x + SymbolicExpression(987.5)) * cos(x);
  }
  SymbolicExpression::garbageCollect();
  EXPECT_EQ(AST::Operation::cache.size(), opsBefore + 1);
  EXPECT_EQ(AST::Constant<double>::cache.size(), dblBefore + 1);
  EXPECT_EQ((kept * SymbolicExpression(123.25)).get(), keptExpr.get());
}

TEST(SymbolicOperators, EveryPublicFunctionBuildsItsOperator) {
  IndependentVariable a, b, c;
  using Op = AST::Operation;
  // Rows use distinct plain variables, so no folding or identity rule replaces the operator that
  // is expected.
  struct Case {
    SymbolicExpression e;
    Op::Operator op;
    std::string name;
  };
  const Case cases[] = {
      {a + b, Op::Plus, "plus"},       {a - b, Op::Minus, "minus"},     {a * b, Op::Mult, "mult"},
      {a / b, Op::Div, "div"},         {pow(a, b), Op::Pow, "pow"},     {log(a), Op::Log, "log"},
      {sqrt(a), Op::Sqrt, "sqrt"},     {-a, Op::Neg, "neg"},            {sin(a), Op::Sin, "sin"},
      {cos(a), Op::Cos, "cos"},        {tan(a), Op::Tan, "tan"},        {sinh(a), Op::Sinh, "sinh"},
      {cosh(a), Op::Cosh, "cosh"},     {tanh(a), Op::Tanh, "tanh"},     {asin(a), Op::ASin, "asin"},
      {acos(a), Op::ACos, "acos"},     {atan(a), Op::ATan, "atan"},     {atan2(a, b), Op::ATan2, "atan2"},
      {asinh(a), Op::ASinh, "asinh"},  {acosh(a), Op::ACosh, "acosh"},  {atanh(a), Op::ATanh, "atanh"},
      {exp(a), Op::Exp, "exp"},        {sign(a), Op::Sign, "sign"},     {heaviside(a), Op::Heaviside, "heaviside"},
      {abs(a), Op::Abs, "abs"},        {min(a, b), Op::Min, "min"},     {max(a, b), Op::Max, "max"},
      {condition(c, a, b), Op::Condition, "condition"},
  };
  // Ties the table to the enumeration: an operator added without a row here fails the test.
  ASSERT_EQ(std::size(cases), size_t(Op::numberOfOperators));
  for (const auto &cs : cases) {
    auto op = std::dynamic_pointer_cast<const Op>(cs.e);
    ASSERT_TRUE(op) << cs.name;
    EXPECT_EQ(op->getOp(), cs.op) << cs.name;
    EXPECT_EQ(Op::opMap.at(cs.op).funcName, cs.name);
    EXPECT_EQ(int(op->getArgs().size()), Op::numberOfArguments(cs.op)) << cs.name;
  }
}

namespace {
// The argument comes first, then one value per direction: a[1] for the first and a[2] for the
// second. The second derivative 2*d1*d2 no longer depends on a[0].
struct Square : AST::ScalarFunctionWrapArg {
  double operator()(const Args &a) const override { return *a[0] * *a[0]; }
  double dirDer(const Args &a) const override { return 2 * *a[0] * *a[1]; }
  double dirDirDer(const Args &a) const override { return 2 * *a[1] * *a[2]; }
};
} // namespace

TEST(SymbolicNativeFunction, InternedPerFunctionObjectAndArguments) {
  auto f = std::make_shared<Square>();
  auto g = std::make_shared<Square>();
  IndependentVariable x, d;
  auto fx = AST::NativeFunction::create(f, {x}, {}, {});
  EXPECT_EQ(fx.get(), AST::NativeFunction::create(f, {x}, {}, {}).get());
  // Identity goes by function object, not by type: f and g behave the same but give separate
  // nodes.
  EXPECT_NE(fx.get(), AST::NativeFunction::create(g, {x}, {}, {}).get());
  auto dfx = AST::NativeFunction::create(f, {x}, {d}, {});
  EXPECT_NE(fx.get(), dfx.get());
  std::vector<const AST::Vertex *> seen;
  dfx->walkVertex([&](const std::shared_ptr<const AST::Vertex> &v) { seen.push_back(v.get()); });
  // The walk visits the argument, then its direction, then the function node, so directions count
  // as children too.
  EXPECT_EQ(seen, (std::vector<const AST::Vertex *>{x.get(), d.get(), dfx.get()}));
  IndependentVariable p;
  AST::Vertex::Bindings m;
  EXPECT_TRUE(AST::NativeFunction::create(f, {p}, {}, {})->equal(fx, m));
  EXPECT_EQ(m.at(p).get(), x.get());
  // One argument with two direction entries is refused, since a direction needs one entry per
  // argument.
  EXPECT_THROW(AST::NativeFunction::create(f, {x}, {d, d}, {}), std::runtime_error);
}
