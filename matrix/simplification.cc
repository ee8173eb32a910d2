// The construction of operation nodes: rewrite rules, constant folding, interning; and
// the substitution of a variable.

#include "matrix/symbolic_expression.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace talvix {
namespace AST {

namespace {

struct Rule {
  SymbolicExpression pattern;
  SymbolicExpression replacement; // empty: the operation is illegal
};

// Set on the thread that builds the rule table: its create() calls only intern, so every
// pattern is the plain operation node. Other threads wait for the table.
thread_local bool buildingRules = false;

std::vector<Rule> buildRules() {
  struct Building {
    Building() { buildingRules = true; }
    ~Building() { buildingRules = false; }
  } building;
  IndependentVariable x, y;
  const SymbolicExpression i0(0), i1(1), im1(-1), i2(2), d0(0.0), d1(1.0), dm1(-1.0);
  const SymbolicExpression illegal = SymbolicExpression::Illegal();
  return {
      {i0 + x, x},  {d0 + x, x},  {x + i0, x},    {x + d0, x},          {x - i0, x},          {x - d0, x},
      {x - x, i0},  {i0 - x, -x}, {i0 * x, i0},   {d0 * x, i0},         {x * i0, i0},         {x * d0, i0},
      {i1 * x, x},  {d1 * x, x},  {im1 * x, -x},  {dm1 * x, -x},        {x * i1, x},          {x * d1, x},
      {x * im1, -x}, {x * dm1, -x}, {x * x, pow(x, i2)}, {x / i0, illegal}, {x / d0, illegal}, {i0 / x, i0},
      {d0 / x, i0}, {x / x, i1},  {x / i1, x},    {x / d1, x},          {x / im1, -x},        {x / dm1, -x},
      {pow(x, i1), x}, {pow(x, d1), x}, {pow(x, im1), i1 / x}, {pow(x, dm1), i1 / x}, {pow(x, i0), i1},
      {pow(x, d0), i1}, {pow(x, y) * x, pow(x, y + i1)}, {x * pow(x, y), pow(x, y + i1)},
      {pow(x, y) / x, pow(x, y - i1)},
      {log(i0), illegal},    {log(d0), illegal},    {sqrt(im1), illegal},  {sqrt(dm1), illegal},
      {acosh(im1), illegal}, {acosh(dm1), illegal}, {acosh(i0), illegal},  {acosh(d0), illegal},
      {atanh(im1), illegal}, {atanh(dm1), illegal}, {atanh(i1), illegal},  {atanh(d1), illegal},
  };
}

// The rule table, built by the first call of create() (a magic static: thread-safe).
const std::vector<Rule> &rules() {
  static const std::vector<Rule> table = buildRules();
  return table;
}

const Constant<long> *asInt(const SymbolicExpression &e) { return dynamic_cast<const Constant<long> *>(e.get()); }
const Constant<double> *asDouble(const SymbolicExpression &e) {
  return dynamic_cast<const Constant<double> *>(e.get());
}

// Exact integer folding for the operators whose integer result is an integer. Returns
// false where the result is not an integer or overflows; the caller then folds in doubles
// and keeps a double.
bool foldExactly(Operation::Operator op, const std::vector<long> &a, long &r) {
  switch (op) {
  case Operation::Plus: return !__builtin_add_overflow(a[0], a[1], &r);
  case Operation::Minus: return !__builtin_sub_overflow(a[0], a[1], &r);
  case Operation::Mult: return !__builtin_mul_overflow(a[0], a[1], &r);
  case Operation::Neg: return !__builtin_sub_overflow(0L, a[0], &r);
  case Operation::Abs: return a[0] >= 0 ? (r = a[0], true) : !__builtin_sub_overflow(0L, a[0], &r);
  case Operation::Min: r = std::min(a[0], a[1]); return true;
  case Operation::Max: r = std::max(a[0], a[1]); return true;
  case Operation::Sign: r = (a[0] > 0) - (a[0] < 0); return true;
  case Operation::Condition: r = a[0] > 0 ? a[1] : a[2]; return true;
  case Operation::Div:
    if (a[1] == 0 || (a[0] == std::numeric_limits<long>::min() && a[1] == -1) || a[0] % a[1] != 0) return false;
    r = a[0] / a[1];
    return true;
  case Operation::Pow: {
    if (a[1] < 0) return false;
    long result = 1;
    for (long k = 0; k < a[1]; ++k) {
      if (__builtin_mul_overflow(result, a[0], &result)) return false;
      if (result == 0 || result == 1) break; // further factors change nothing (base 0 or 1)
    }
    if (a[0] == -1) result = (a[1] % 2 == 0) ? 1 : -1;
    r = result;
    return true;
  }
  default: return false;
  }
}

// Folds an operation over constant arguments with the evaluation functions of the byte
// code, so that a folded constant and an evaluated expression agree.
SymbolicExpression fold(const std::shared_ptr<const Operation> &candidate) {
  const auto &args = candidate->getArgs();
  std::vector<long> ints;
  for (auto &a : args)
    if (auto c = asInt(a)) ints.push_back(c->getValue());
  long exact;
  if (ints.size() == args.size() && foldExactly(candidate->getOp(), ints, exact))
    return Constant<long>::create(exact);

  std::vector<ByteCode> steps;
  steps.reserve(args.size() + 1);
  ByteCodeMap existing;
  auto pos = candidate->dumpByteCode(steps, existing);
  for (auto &step : steps) step.func(step.ret, step.arg);
  const double u = steps[pos].retValue;

  // An integral result becomes an integer constant only where it is one: close to an
  // integer relative to its size (a tiny non-zero value is not the integer 0), and small
  // enough that every integer near it is a double.
  constexpr double tolerance = 4.440892098500626e-16; // 2^-51
  constexpr double exactRange = 9007199254740992.0;   // 2^53
  if (std::isfinite(u) && std::fabs(u) < exactRange) {
    const double r = std::round(u);
    if (std::fabs(r - u) <= tolerance * std::fabs(u) && (r != 0 || u == 0))
      return Constant<long>::create(static_cast<long>(r));
  }
  return Constant<double>::create(u);
}

} // namespace

SymbolicExpression Operation::create(Operator op, const std::vector<SymbolicExpression> &args) {
  if (static_cast<int>(args.size()) != numberOfArguments(op))
    throw std::runtime_error("Internal error: operator " + opMap.at(op).funcName + " takes " +
                             std::to_string(numberOfArguments(op)) + " arguments but got " +
                             std::to_string(args.size()) + ".");
  if (buildingRules) return intern(op, args);
  const auto &table = rules();

  auto candidate = std::make_shared<const Operation>(op, args);
  for (const auto &rule : table) {
    Bindings bindings;
    if (!rule.pattern->equal(candidate, bindings)) continue;
    if (!rule.replacement) {
      std::ostringstream text;
      text << "Illegal constant argument in operation: " << SymbolicExpression(candidate);
      throw std::runtime_error(text.str());
    }
    SymbolicExpression result = rule.replacement;
    for (const auto &[placeholder, bound] : bindings) result = substScalar(result, placeholder, bound);
    return result;
  }

  bool allConstant = true;
  for (auto &a : args) allConstant = allConstant && (asInt(a) || asDouble(a));
  if (allConstant) return fold(candidate);
  return intern(op, args);
}

SymbolicExpression substScalar(const SymbolicExpression &e, const IndependentVariable &v, const SymbolicExpression &s) {
  if (e.get() == v.get()) return s;
  auto op = dynamic_cast<const Operation *>(e.get());
  if (!op) return e;
  std::vector<SymbolicExpression> args;
  args.reserve(op->getArgs().size());
  for (auto &a : op->getArgs()) args.push_back(substScalar(a, v, s));
  return Operation::create(op->getOp(), args);
}

} // namespace AST
} // namespace talvix
