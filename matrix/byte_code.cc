// Compilation of expression graphs into flat step vectors, and the evaluation functions
// of the operators.

#include "matrix/atom.h"
#include "matrix/symbolic_expression.h"

#include <cmath>
#include <limits>

namespace talvix {
namespace AST {

namespace {

using Arg = ByteCode::Arg;

// Appends a step with `n` arguments and returns its position.
std::ptrdiff_t appendStep(std::vector<ByteCode> &byteCode, size_t n) {
  byteCode.emplace_back(n);
  // Positions are signed because the map of existing nodes uses -1 for a node whose step is still
  // to come.
  return static_cast<std::ptrdiff_t>(byteCode.size()) - 1;
}

// Both zeros give +0. A NaN fails the comparison with 0 and so yields 1 or -1 by its sign bit.
double signOf(double a) {
  if (a == 0) return 0;
  return std::signbit(a) ? -1 : 1;
}

double heavisideOf(double a) {
  if (a == 0) return 0.5;
  return std::signbit(a) ? 0 : 1;
}

// Integer exponent: truncated toward zero; exponents outside the 32-bit range use the
// general power function. The exponents 2 and -1 give x·x and 1/x, correctly rounded (the
// library's pow is not always), as the evaluation plan computes them: both give the same bits.
void integerPow(double *r, const Arg &a) {
  // The exponent arrives as a double. The range test must precede the cast to int, since
  // converting a value outside int's range is undefined: 2147483647 is still cast, 2147483648 goes
  // to the general call.
  const double k = *a[1];
  if (k == 2)
    *r = *a[0] * *a[0];
  else if (k == -1)
    *r = 1 / *a[0];
  else if (k >= -2147483648.0 && k <= 2147483647.0)
    *r = std::pow(*a[0], static_cast<int>(k));
  else
    *r = std::pow(*a[0], k);
}

// Lets a constant's step be run like the others: its value was stored at compilation and stays
// untouched.
void doNothing(double *, const Arg &) {}

} // namespace

#define TALVIX_OP1(expr) [](double *r, const Arg &a) { *r = (expr); }
// Operation::dumpByteCode looks operators up with at(), so one without an entry throws. Operand
// order matters for NaN: min and max keep a[0] when the comparison fails, so min(1, NaN) is 1 but
// min(NaN, 1) is NaN. Condition takes a[2] for zero, negative and NaN tests, and both branches
// have been computed by then.
const std::map<Operation::Operator, Operation::OpMap> Operation::opMap = {
    {Plus, {"plus", TALVIX_OP1(*a[0] + *a[1])}},
    {Minus, {"minus", TALVIX_OP1(*a[0] - *a[1])}},
    {Mult, {"mult", TALVIX_OP1(*a[0] * *a[1])}},
    {Div, {"div", TALVIX_OP1(*a[0] / *a[1])}},
    {Pow, {"pow", TALVIX_OP1(std::pow(*a[0], *a[1]))}},
    {Log, {"log", TALVIX_OP1(std::log(*a[0]))}},
    {Sqrt, {"sqrt", TALVIX_OP1(std::sqrt(*a[0]))}},
    {Neg, {"neg", TALVIX_OP1(-*a[0])}},
    {Sin, {"sin", TALVIX_OP1(std::sin(*a[0]))}},
    {Cos, {"cos", TALVIX_OP1(std::cos(*a[0]))}},
    {Tan, {"tan", TALVIX_OP1(std::tan(*a[0]))}},
    {Sinh, {"sinh", TALVIX_OP1(std::sinh(*a[0]))}},
    {Cosh, {"cosh", TALVIX_OP1(std::cosh(*a[0]))}},
    {Tanh, {"tanh", TALVIX_OP1(std::tanh(*a[0]))}},
    {ASin, {"asin", TALVIX_OP1(std::asin(*a[0]))}},
    {ACos, {"acos", TALVIX_OP1(std::acos(*a[0]))}},
    {ATan, {"atan", TALVIX_OP1(std::atan(*a[0]))}},
    {ATan2, {"atan2", TALVIX_OP1(std::atan2(*a[0], *a[1]))}},
    {ASinh, {"asinh", TALVIX_OP1(std::asinh(*a[0]))}},
    {ACosh, {"acosh", TALVIX_OP1(std::acosh(*a[0]))}},
    {ATanh, {"atanh", TALVIX_OP1(std::atanh(*a[0]))}},
    {Exp, {"exp", TALVIX_OP1(std::exp(*a[0]))}},
    {Sign, {"sign", TALVIX_OP1(signOf(*a[0]))}},
    {Heaviside, {"heaviside", TALVIX_OP1(heavisideOf(*a[0]))}},
    {Abs, {"abs", TALVIX_OP1(std::fabs(*a[0]))}},
    {Min, {"min", TALVIX_OP1(*a[1] < *a[0] ? *a[1] : *a[0])}},
    {Max, {"max", TALVIX_OP1(*a[1] > *a[0] ? *a[1] : *a[0])}},
    {Condition, {"condition", TALVIX_OP1(*a[0] > 0 ? *a[1] : *a[2])}},
};
#undef TALVIX_OP1

template <class T>
std::ptrdiff_t Constant<T>::dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const {
  if (auto it = existing.find(this); it != existing.end()) return it->second;
  auto pos = appendStep(byteCode, 0);
  byteCode[pos].func = doNothing;
  // A long beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
  byteCode[pos].retValue = static_cast<double>(value);
  existing.emplace(this, pos);
  return pos;
}
template std::ptrdiff_t Constant<long>::dumpByteCode(std::vector<ByteCode> &, ByteCodeMap &) const;
template std::ptrdiff_t Constant<double>::dumpByteCode(std::vector<ByteCode> &, ByteCodeMap &) const;

std::ptrdiff_t Symbol::dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const {
  if (auto it = existing.find(this); it != existing.end()) return it->second;
  auto pos = appendStep(byteCode, 0);
  // The step captures the slot's address, not its value, so a later write to the symbol is seen by
  // the next run without recompiling. The symbol must therefore outlive the steps.
  const double *slot = &x;
  byteCode[pos].func = [slot](double *r, const Arg &) { *r = *slot; };
  existing.emplace(this, pos);
  return pos;
}

std::ptrdiff_t Operation::dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const {
  if (auto it = existing.find(this); it != existing.end()) return it->second;
  existing.emplace(this, -1); // entered before the arguments, as the node is met first
  boost::container::small_vector<std::ptrdiff_t, ByteCode::N> argPos;
  for (auto &a : args) argPos.push_back(a->dumpByteCode(byteCode, existing));
  // Appended only after the arguments, so running the steps in order finds each operand computed.
  auto pos = appendStep(byteCode, args.size());
  auto &step = byteCode[pos];
  step.func = opMap.at(op).func;
  // Replaces the table's function only for an integer constant exponent; an exponent computed by
  // other steps keeps std::pow even if it happens to equal 2.
  if (op == Pow && args.size() == 2 && args[1]->isConstantInt()) step.func = integerPow;
  // Operands are raw pointers to the argument steps' results, so the caller must reserve the
  // vector beforehand. For x + x, the symbol is step 0, the sum is step 1, and both its pointers
  // lead to step 0.
  for (size_t i = 0; i < args.size(); ++i) step.arg[i] = byteCode[argPos[i]].ret;
  // Assigned by subscript because emplace would leave the -1 entered above in place.
  existing[this] = pos;
  return pos;
}

std::ptrdiff_t NativeFunction::dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const {
  if (auto it = existing.find(this); it != existing.end()) return it->second;
  existing.emplace(this, -1);
  std::vector<std::ptrdiff_t> argPos;
  // The three lists become one flat argument array in this order, which argumentNode follows too:
  // two arguments with one direction give four pointers, the direction starting at index 2.
  for (const Exprs *list : {&args, &dir1, &dir2})
    for (auto &a : *list) argPos.push_back(a->dumpByteCode(byteCode, existing));
  if (argPos.size() > ByteCode::N) {
    Atom::msgStatic(Atom::Warn) << "A NativeFunction with more " << argPos.size()
                                << " arguments exists, which is more the the inplace size " << ByteCode::N << "."
                                << std::endl
                                << "Memory cache will not be optimal. Increase ByteCode::N at compile time to "
                                   "improve performance."
                                << std::endl;
  }
  auto pos = appendStep(byteCode, argPos.size());
  auto &step = byteCode[pos];
  // The lambdas capture this shared pointer instead of the node, so the function stays alive even
  // when the expression graph is gone.
  std::shared_ptr<ScalarFunctionWrapArg> f = func;
  // Empty direction lists select the form: none given means the value, only the first the
  // directional derivative, both the second derivative.
  if (dir1.empty())
    step.func = [f](double *r, const Arg &a) { *r = (*f)(a); };
  else if (dir2.empty())
    step.func = [f](double *r, const Arg &a) { *r = f->dirDer(a); };
  else
    step.func = [f](double *r, const Arg &a) { *r = f->dirDirDer(a); };
  for (size_t i = 0; i < argPos.size(); ++i) step.arg[i] = byteCode[argPos[i]].ret;
  existing[this] = pos;
  return pos;
}

} // namespace AST
} // namespace talvix
