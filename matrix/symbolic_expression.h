#ifndef TALVIX_SYMBOLIC_EXPRESSION_H
#define TALVIX_SYMBOLIC_EXPRESSION_H

// Scalar symbolic expressions: cheap handles on the immutable, interned nodes of one
// process-wide expression graph. Equal expressions share one node, so equality is the
// identity of nodes. Nothing here is locked: build, copy and collect on one thread.

#include <boost/container/small_vector.hpp>
#include <boost/uuid/uuid.hpp>
#include <functional>
#include <iosfwd>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "matrix/export.h"

namespace talvix {

class TALVIX_EXPORT SymbolicExpression;
class TALVIX_EXPORT IndependentVariable;

namespace AST {

class Vertex;
class Symbol;
class Operation;
class NativeFunction;
class ScalarFunctionWrapArg;

// One step of compiled byte code. `ret` always points at the step's own `retValue`;
// `arg` points at the `retValue` of the steps of the node's arguments. Other steps point
// into a step, so a compiled vector must never reallocate: reserve it fully first.
struct ByteCode {
  static constexpr size_t N = 12;
  using Arg = boost::container::small_vector<double *, N>;
  using Func = std::function<void(double *, const Arg &)>;

  explicit ByteCode(size_t numberOfArgs) : arg(numberOfArgs, nullptr) {}
  // Carries the step over (function, value and argument pointers; `ret` is re-pointed at
  // the new `retValue`), so a moved step never calls an empty function. Steps that
  // pointed at the old step still do: moving compiled steps invalidates them.
  ByteCode(ByteCode &&src) noexcept
      : func(std::move(src.func)), retValue(src.retValue), arg(std::move(src.arg)) {}
  ByteCode(const ByteCode &) = delete;
  ByteCode &operator=(const ByteCode &) = delete;
  ByteCode &operator=(ByteCode &&) = delete;

  Func func;
  double retValue;
  double *ret{&retValue};
  Arg arg;
};

// Map from node to the position of its step in a step vector.
using ByteCodeMap = std::map<const Vertex *, std::vector<ByteCode>::iterator::difference_type>;

} // namespace AST

// A handle on one node of the expression graph. The default is the integer constant 0.
class TALVIX_EXPORT SymbolicExpression : public std::shared_ptr<const AST::Vertex> {
public:
  struct ConstructSymbol {};

  SymbolicExpression();
  SymbolicExpression(int value);
  SymbolicExpression(long value);
  SymbolicExpression(double value);
  explicit SymbolicExpression(ConstructSymbol);
  // Reads the text form; characters after the expression are ignored.
  SymbolicExpression(const std::string &text);
  template <class Node>
  SymbolicExpression(const std::shared_ptr<const Node> &node) : std::shared_ptr<const AST::Vertex>(node) {}
  template <class Node>
  SymbolicExpression(std::shared_ptr<const Node> &&node) : std::shared_ptr<const AST::Vertex>(std::move(node)) {}

  // Makes this handle point to the node of `other`.
  SymbolicExpression &operator<<=(const SymbolicExpression &other);

  SymbolicExpression operator+(const SymbolicExpression &b) const;
  SymbolicExpression operator-(const SymbolicExpression &b) const;
  SymbolicExpression operator*(const SymbolicExpression &b) const;
  SymbolicExpression operator/(const SymbolicExpression &b) const;
  SymbolicExpression &operator+=(const SymbolicExpression &b);
  SymbolicExpression &operator-=(const SymbolicExpression &b);
  SymbolicExpression &operator*=(const SymbolicExpression &b);
  SymbolicExpression &operator/=(const SymbolicExpression &b);
  SymbolicExpression operator-() const;

  // Removes the cache entries of nodes that no longer live (all caches but the one of
  // native functions).
  static void garbageCollect();

  // The empty handle: the mark of an illegal operation in the rule table.
  static SymbolicExpression Illegal() { return SymbolicExpression(Empty()); }

protected:
  struct Empty {};
  explicit SymbolicExpression(Empty) {}
};

// An expression that is a variable: always points to a symbol node.
class TALVIX_EXPORT IndependentVariable : public SymbolicExpression {
public:
  IndependentVariable();
  explicit IndependentVariable(const std::shared_ptr<const AST::Symbol> &symbol);
  // Reads the text form of a variable (its UUID).
  explicit IndependentVariable(const std::string &text);
};

TALVIX_EXPORT SymbolicExpression operator+(double a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator-(double a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator*(double a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator/(double a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator+(int a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator-(int a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator*(int a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator/(int a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator+(long a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator-(long a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator*(long a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression operator/(long a, const SymbolicExpression &b);

TALVIX_EXPORT SymbolicExpression pow(const SymbolicExpression &a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression log(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression sqrt(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression sin(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression cos(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression tan(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression sinh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression cosh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression tanh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression asin(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression acos(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression atan(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression atan2(const SymbolicExpression &y, const SymbolicExpression &x);
TALVIX_EXPORT SymbolicExpression asinh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression acosh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression atanh(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression exp(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression sign(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression heaviside(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression abs(const SymbolicExpression &a);
TALVIX_EXPORT SymbolicExpression min(const SymbolicExpression &a, const SymbolicExpression &b);
TALVIX_EXPORT SymbolicExpression max(const SymbolicExpression &a, const SymbolicExpression &b);
// The handles derive from std::shared_ptr, so ADL also finds std::min/std::max, which
// would win for two variables and compare addresses; these overloads keep them symbolic.
inline SymbolicExpression min(const IndependentVariable &a, const IndependentVariable &b) {
  return min(static_cast<const SymbolicExpression &>(a), static_cast<const SymbolicExpression &>(b));
}
inline SymbolicExpression max(const IndependentVariable &a, const IndependentVariable &b) {
  return max(static_cast<const SymbolicExpression &>(a), static_cast<const SymbolicExpression &>(b));
}
// a where c > 0, else b.
TALVIX_EXPORT SymbolicExpression condition(const SymbolicExpression &c, const SymbolicExpression &a, const SymbolicExpression &b);

// The partial derivative of `e` with respect to `x`.
TALVIX_EXPORT SymbolicExpression parDer(const SymbolicExpression &e, const IndependentVariable &x);

// Text form: prefix notation, e.g. plus(1,mult(2.0e00,<uuid>)). Writing an expression that
// holds an external function throws std::runtime_error.
TALVIX_EXPORT std::ostream &operator<<(std::ostream &os, const SymbolicExpression &e);
// Reads one expression from the current position; throws std::runtime_error (and leaves
// `e` unchanged) when the stream does not start with one.
TALVIX_EXPORT std::istream &operator>>(std::istream &is, SymbolicExpression &e);
// Reads one expression and accepts it only when it is a variable.
TALVIX_EXPORT std::istream &operator>>(std::istream &is, IndependentVariable &v);

namespace AST {

// `e` with the variable `v` replaced by `s`; every operation is rebuilt (and simplified).
TALVIX_EXPORT SymbolicExpression substScalar(const SymbolicExpression &e, const IndependentVariable &v, const SymbolicExpression &s);

// Base of every node. Nodes are owned only by shared pointers made for their concrete
// class, so the destructor is not virtual.
class TALVIX_EXPORT Vertex {
public:
  // Orders variables by the address of their node.
  struct LessIV {
    bool operator()(const IndependentVariable &a, const IndependentVariable &b) const;
  };
  using Bindings = std::map<IndependentVariable, SymbolicExpression, LessIV>;
  using Visitor = std::function<void(const std::shared_ptr<const Vertex> &)>;

  virtual SymbolicExpression parDer(const IndependentVariable &x) const = 0;
  virtual bool isConstantInt() const { return false; }
  // Appends the steps still missing for this node's graph and returns the position of
  // this node's step. Shared sub-expressions get one step.
  virtual std::ptrdiff_t dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const = 0;
  // Post-order traversal of the graph below this node; shared sub-expressions are visited
  // once per path that reaches them.
  virtual void walkVertex(const Visitor &f) const = 0;
  // Whether `e` matches this node taken as a pattern whose symbols are placeholders;
  // `m` collects the placeholders' bindings.
  virtual bool equal(const SymbolicExpression &e, Bindings &m) const = 0;

  bool isZero() const;
  bool isOne() const;

protected:
  Vertex() = default;
  ~Vertex() = default;
};

template <class T>
class TALVIX_EXPORT Constant : public Vertex, public std::enable_shared_from_this<Constant<T>> {
public:
  static std::shared_ptr<const Constant<T>> create(T value);
  SymbolicExpression parDer(const IndependentVariable &x) const override;
  bool isConstantInt() const override;
  std::ptrdiff_t dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const override;
  void walkVertex(const Visitor &f) const override;
  bool equal(const SymbolicExpression &e, Bindings &m) const override;
  T getValue() const { return value; }

  struct Less {
    bool operator()(T a, T b) const;
  };
  using Cache = std::map<T, std::weak_ptr<const Constant<T>>, Less>;
  static Cache cache;

  explicit Constant(T value_) : value(value_) {}

private:
  const T value;
};

template <>
bool Constant<long>::Less::operator()(long a, long b) const;
template <>
bool Constant<double>::Less::operator()(double a, double b) const;
extern template class Constant<long>;
extern template class Constant<double>;

class TALVIX_EXPORT Symbol : public Vertex, public std::enable_shared_from_this<Symbol> {
public:
  static std::shared_ptr<const Symbol> create(const boost::uuids::uuid &uuid);
  SymbolicExpression parDer(const IndependentVariable &x) const override;
  std::ptrdiff_t dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const override;
  void walkVertex(const Visitor &f) const override;
  bool equal(const SymbolicExpression &e, Bindings &m) const override;
  // 36 characters: lowercase hexadecimal in groups of 8-4-4-4-12.
  std::string getUUIDStr() const;
  const boost::uuids::uuid &getUUID() const { return uuid; }

  // The value slot that a runner of compiled steps fills before each evaluation.
  double &value() const { return x; }

  using Cache = std::map<boost::uuids::uuid, std::weak_ptr<const Symbol>>;
  static Cache cache;

  explicit Symbol(const boost::uuids::uuid &uuid_) : uuid(uuid_) {}

private:
  mutable double x{0.0};
  const boost::uuids::uuid uuid;
};

class TALVIX_EXPORT Operation : public Vertex, public std::enable_shared_from_this<Operation> {
public:
  enum Operator {
    Plus, Minus, Mult, Div, Pow, Log, Sqrt, Neg, Sin, Cos, Tan, Sinh, Cosh, Tanh, ASin, ACos, ATan,
    ATan2, ASinh, ACosh, ATanh, Exp, Sign, Heaviside, Abs, Min, Max, Condition
  };
  static constexpr int numberOfOperators = Condition + 1;

  struct OpMap {
    std::string funcName;
    ByteCode::Func func;
  };
  static const std::map<Operator, OpMap> opMap;
  static int numberOfArguments(Operator op);

  // The operation `op` over `args`: rewritten by the rule table, folded when every
  // argument is a constant, and interned. Throws std::runtime_error for an argument
  // outside the operator's domain that a rule names (e.g. x / 0).
  static SymbolicExpression create(Operator op, const std::vector<SymbolicExpression> &args);
  // The interned node, without rewriting or folding.
  static SymbolicExpression intern(Operator op, const std::vector<SymbolicExpression> &args);
  SymbolicExpression parDer(const IndependentVariable &x) const override;
  std::ptrdiff_t dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const override;

  void walkVertex(const Visitor &f) const override;
  bool equal(const SymbolicExpression &e, Bindings &m) const override;
  Operator getOp() const { return op; }
  const std::vector<SymbolicExpression> &getArgs() const { return args; }

  using CacheKey = std::pair<Operator, std::vector<std::weak_ptr<const Vertex>>>;
  struct CacheKeyComp {
    bool operator()(const CacheKey &l, const CacheKey &r) const;
  };
  using Cache = std::map<CacheKey, std::weak_ptr<const Operation>, CacheKeyComp>;
  static Cache cache;

  Operation(Operator op_, const std::vector<SymbolicExpression> &args_) : op(op_), args(args_) {}

private:
  const Operator op;
  const std::vector<SymbolicExpression> args;
};

// An external scalar function of n real arguments. The argument list holds pointers to
// the current argument values (followed by the direction values for the derivatives).
class TALVIX_EXPORT ScalarFunctionWrapArg {
public:
  using Args = ByteCode::Arg;
  virtual ~ScalarFunctionWrapArg() = default;
  virtual double operator()(const Args &args) const = 0;
  virtual double dirDer(const Args &argsAndDir) const = 0;
  virtual double dirDirDer(const Args &argsAndDirs) const = 0;
};

class TALVIX_EXPORT NativeFunction : public Vertex, public std::enable_shared_from_this<NativeFunction> {
public:
  using Exprs = std::vector<SymbolicExpression>;
  // f(args); with dir1 the first directional derivative along it; with both the second.
  static SymbolicExpression create(const std::shared_ptr<ScalarFunctionWrapArg> &func, const Exprs &args,
                                   const Exprs &dir1, const Exprs &dir2);
  SymbolicExpression parDer(const IndependentVariable &x) const override;
  std::ptrdiff_t dumpByteCode(std::vector<ByteCode> &byteCode, ByteCodeMap &existing) const override;

  void walkVertex(const Visitor &f) const override;
  bool equal(const SymbolicExpression &e, Bindings &m) const override;
  const std::shared_ptr<ScalarFunctionWrapArg> &getFunction() const { return func; }
  const Exprs &getArgs() const { return args; }
  const Exprs &getDir1() const { return dir1; }
  const Exprs &getDir2() const { return dir2; }

  using WeakList = std::vector<std::weak_ptr<const Vertex>>;
  using CacheKey = std::tuple<std::weak_ptr<ScalarFunctionWrapArg>, WeakList, WeakList, WeakList>;
  struct CacheKeyComp {
    bool operator()(const CacheKey &l, const CacheKey &r) const;
  };
  using Cache = std::map<CacheKey, std::weak_ptr<const NativeFunction>, CacheKeyComp>;
  static Cache cache;

  NativeFunction(const std::shared_ptr<ScalarFunctionWrapArg> &func_, const Exprs &args_, const Exprs &dir1_,
                 const Exprs &dir2_)
      : func(func_), args(args_), dir1(dir1_), dir2(dir2_) {}

private:
  const std::shared_ptr<ScalarFunctionWrapArg> func;
  const Exprs args, dir1, dir2;
};

} // namespace AST
} // namespace talvix

#endif
