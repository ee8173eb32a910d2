// Partial derivatives of scalar symbolic expressions. Every intermediate result is built
// through the public operators, so it is simplified and interned.

#include "matrix/symbolic_expression.h"

#include <stdexcept>

namespace talvix {

// The call dispatches on the node type: constants and symbols end the recursion, while operations
// and native functions differentiate their arguments first and combine the results by the chain
// rule.
SymbolicExpression parDer(const SymbolicExpression &e, const IndependentVariable &x) { return e->parDer(x); }

namespace AST {

namespace {
// True only for literal constant nodes; a symbol or a compound expression gives false.
bool isNumber(const SymbolicExpression &e) {
  return dynamic_cast<const Constant<long> *>(e.get()) || dynamic_cast<const Constant<double> *>(e.get());
}
} // namespace

template <class T>
SymbolicExpression Constant<T>::parDer(const IndependentVariable &) const {
  return SymbolicExpression(0);
}
template SymbolicExpression Constant<long>::parDer(const IndependentVariable &) const;
template SymbolicExpression Constant<double>::parDer(const IndependentVariable &) const;

// Compares node addresses, so x must share the very node used in the expression.
SymbolicExpression Symbol::parDer(const IndependentVariable &x) const {
  return SymbolicExpression(x.get() == this ? 1 : 0);
}

SymbolicExpression Operation::parDer(const IndependentVariable &x) const {
  const SymbolicExpression one(1), two(2);
  // Lets Sqrt and Tanh reuse their own value, as in 0.5 * da / sqrt(a).
  const SymbolicExpression self = shared_from_this();
  SymbolicExpression a, b, c, da, db, dc;
  // Argument derivatives are built before the operator is examined. Slots beyond args.size() stay
  // default-constructed, so a case may read only the operands its operator has.
  if (args.size() > 0) a = args[0], da = args[0]->parDer(x);
  if (args.size() > 1) b = args[1], db = args[1]->parDer(x);
  if (args.size() > 2) c = args[2], dc = args[2]->parDer(x);
  switch (op) {
  case Plus: return da + db;
  case Minus: return da - db;
  case Mult: return (da * b) + (a * db);
  case Div:
    if (isNumber(b)) return da / b;
    return ((da * b) - (a * db)) / (b * b);
  case Pow:
    // An integer exponent keeps log(a) out of the result, so negative bases still work: a^3 gives
    // 3 * a^2 * da.
    if (auto n = dynamic_cast<const Constant<long> *>(b.get()))
      return (b * pow(a, SymbolicExpression(n->getValue() - 1))) * da;
    if (isNumber(a)) return (pow(a, b) * db) * log(a);
    // This is a^b * (db * log(a) + da * b / a) with a^(b-1) factored out, which avoids dividing by
    // a.
    return pow(a, b - one) * (((db * log(a)) * a) + (da * b));
  case Log: return da / a;
  case Sqrt: return (da * SymbolicExpression(0.5)) / self;
  case Neg: return -da;
  case Sin: return cos(a) * da;
  case Cos: return (-sin(a)) * da;
  case Tan: return da / pow(cos(a), two);
  case Sinh: return cosh(a) * da;
  case Cosh: return sinh(a) * da;
  case Tanh: return (one - pow(self, two)) * da;
  case ASin: return da / sqrt(one - pow(a, two));
  case ACos: return (-da) / sqrt(one - pow(a, two));
  case ATan: return da / (one + pow(a, two));
  case ATan2: {
    return (((-a) * db) / (pow(a, two) + pow(b, two))) + ((da * b) / (pow(a, two) + pow(b, two)));
  }
  case ASinh: return da / sqrt(pow(a, two) + one);
  case ACosh: return da / sqrt(pow(a, two) - one);
  case ATanh: return da / (one - pow(a, two));
  case Exp: return exp(a) * da;
  case Sign: return SymbolicExpression(0);
  case Heaviside: return SymbolicExpression(0);
  case Abs: return sign(a) * da;
  // The step functions select the active branch: for a = 2, b = 5, heaviside(3) keeps da and
  // heaviside(-3) drops db.
  case Min: return (da * heaviside(b - a)) + (db * heaviside(a - b));
  case Max: return (da * heaviside(a - b)) + (db * heaviside(b - a));
  case Condition: return condition(a, db, dc);
  }
  throw std::runtime_error("Unknown operation.");
}

// Without dir1 the node is the function value, and its derivative is the directional derivative
// along g, the derivatives of args. With dir1 the product rule applies: the first derivative along
// h, the derivatives of dir1, plus the second derivative along dir1 and g.
SymbolicExpression NativeFunction::parDer(const IndependentVariable &x) const {
  if (!dir2.empty())
    throw std::runtime_error("Derivative higher than 2 of external function needed. External functions provide "
                             "only the second derivative.");
  auto derivatives = [&x](const Exprs &list, bool &allZero) {
    Exprs d;
    d.reserve(list.size());
    allZero = true;
    for (auto &e : list) {
      d.push_back(e->parDer(x));
      // The loop goes on after a nonzero entry because the direction needs one entry per argument.
      allZero = allZero && d.back()->isZero();
    }
    return d;
  };
  bool argsConstant;
  Exprs g = derivatives(args, argsConstant);
  if (dir1.empty()) {
    if (argsConstant) return SymbolicExpression(0);
    return create(func, args, g, {});
  }
  bool dirConstant;
  Exprs h = derivatives(dir1, dirConstant);
  SymbolicExpression t1 = dirConstant ? SymbolicExpression(0) : create(func, args, h, {});
  if (argsConstant) return t1;
  return t1 + create(func, args, dir1, g);
}

} // namespace AST
} // namespace talvix
