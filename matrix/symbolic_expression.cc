/*
 * Builds symbolic expressions as graphs of constant nodes that are shared wherever possible. A
 * SymbolicExpression is a shared pointer to a node; operators and functions wrap their operands in
 * a new request, and internIn looks in a static cache for a live node with the same key before
 * making one. The caches hold weak references only, so handles and parent nodes keep a node alive.
 * Because of this sharing, constants and bound symbols can be compared by address, which the equal
 * methods rely on when they match a pattern against an expression.
 */
#include "matrix/symbolic_expression.h"

#include <boost/uuid/random_generator.hpp>
#include <cmath>
#include <stdexcept>

namespace talvix {

// ---- handles ----------------------------------------------------------------

SymbolicExpression::SymbolicExpression() : SymbolicExpression(0L) {}
// Widened to long so that the int 2 and the long 2 share one cached constant.
SymbolicExpression::SymbolicExpression(int value) : SymbolicExpression(static_cast<long>(value)) {}
SymbolicExpression::SymbolicExpression(long value)
    : std::shared_ptr<const AST::Vertex>(AST::Constant<long>::create(value)) {}
// Stays a floating-point constant even for whole values: 2.0 and 2 are different nodes in
// different caches.
SymbolicExpression::SymbolicExpression(double value)
    : std::shared_ptr<const AST::Vertex>(AST::Constant<double>::create(value)) {}

namespace {
boost::uuids::uuid newRandomUUID() {
  // The generator sets version 4 and the RFC 4122 variant.
  boost::uuids::random_generator generator;
  return generator();
}
} // namespace

// A fresh UUID makes a symbol distinct from the existing ones; copies of the handle still refer to
// the same symbol.
SymbolicExpression::SymbolicExpression(ConstructSymbol)
    : std::shared_ptr<const AST::Vertex>(AST::Symbol::create(newRandomUUID())) {}

// Redirects this handle only. The node it pointed to is not changed, so other expressions that use
// it keep their meaning.
SymbolicExpression &SymbolicExpression::operator<<=(const SymbolicExpression &other) {
  std::shared_ptr<const AST::Vertex>::operator=(other);
  return *this;
}

using AST::Operation;

SymbolicExpression SymbolicExpression::operator+(const SymbolicExpression &b) const {
  return Operation::create(Operation::Plus, {*this, b});
}
SymbolicExpression SymbolicExpression::operator-(const SymbolicExpression &b) const {
  return Operation::create(Operation::Minus, {*this, b});
}
SymbolicExpression SymbolicExpression::operator*(const SymbolicExpression &b) const {
  return Operation::create(Operation::Mult, {*this, b});
}
SymbolicExpression SymbolicExpression::operator/(const SymbolicExpression &b) const {
  return Operation::create(Operation::Div, {*this, b});
}
// The sum is complete before the handle is redirected, so x += x works, and expressions already
// built from the old x still hold the old node.
SymbolicExpression &SymbolicExpression::operator+=(const SymbolicExpression &b) { return *this <<= *this + b; }
SymbolicExpression &SymbolicExpression::operator-=(const SymbolicExpression &b) { return *this <<= *this - b; }
SymbolicExpression &SymbolicExpression::operator*=(const SymbolicExpression &b) { return *this <<= *this * b; }
SymbolicExpression &SymbolicExpression::operator/=(const SymbolicExpression &b) { return *this <<= *this / b; }
SymbolicExpression SymbolicExpression::operator-() const { return Operation::create(Operation::Neg, {*this}); }

IndependentVariable::IndependentVariable() : SymbolicExpression(ConstructSymbol()) {}
// Wraps an existing symbol without drawing a new UUID; Symbol::equal uses it to turn a node back
// into a variable.
IndependentVariable::IndependentVariable(const std::shared_ptr<const AST::Symbol> &symbol)
    : SymbolicExpression(symbol) {}

// Constant picks the type of the constant node: int is widened to long, while double stays double,
// so 1 / b and 1.0 / b start from different nodes.
#define TALVIX_SCALAR_ON_THE_LEFT(T, Constant)                                                          \
  SymbolicExpression operator+(T a, const SymbolicExpression &b) { return SymbolicExpression(Constant(a)) + b; } \
  SymbolicExpression operator-(T a, const SymbolicExpression &b) { return SymbolicExpression(Constant(a)) - b; } \
  SymbolicExpression operator*(T a, const SymbolicExpression &b) { return SymbolicExpression(Constant(a)) * b; } \
  SymbolicExpression operator/(T a, const SymbolicExpression &b) { return SymbolicExpression(Constant(a)) / b; }
TALVIX_SCALAR_ON_THE_LEFT(double, static_cast<double>)
TALVIX_SCALAR_ON_THE_LEFT(int, static_cast<long>)
TALVIX_SCALAR_ON_THE_LEFT(long, static_cast<long>)
#undef TALVIX_SCALAR_ON_THE_LEFT

#define TALVIX_UNARY(name, op) \
  SymbolicExpression name(const SymbolicExpression &a) { return Operation::create(Operation::op, {a}); }
#define TALVIX_BINARY(name, op)                                               \
  SymbolicExpression name(const SymbolicExpression &a, const SymbolicExpression &b) { \
    return Operation::create(Operation::op, {a, b});                          \
  }
TALVIX_BINARY(pow, Pow)
TALVIX_UNARY(log, Log)
TALVIX_UNARY(sqrt, Sqrt)
TALVIX_UNARY(sin, Sin)
TALVIX_UNARY(cos, Cos)
TALVIX_UNARY(tan, Tan)
TALVIX_UNARY(sinh, Sinh)
TALVIX_UNARY(cosh, Cosh)
TALVIX_UNARY(tanh, Tanh)
TALVIX_UNARY(asin, ASin)
TALVIX_UNARY(acos, ACos)
TALVIX_UNARY(atan, ATan)
TALVIX_BINARY(atan2, ATan2)
TALVIX_UNARY(asinh, ASinh)
TALVIX_UNARY(acosh, ACosh)
TALVIX_UNARY(atanh, ATanh)
TALVIX_UNARY(exp, Exp)
TALVIX_UNARY(sign, Sign)
TALVIX_UNARY(heaviside, Heaviside)
TALVIX_UNARY(abs, Abs)
TALVIX_BINARY(min, Min)
TALVIX_BINARY(max, Max)
#undef TALVIX_UNARY
#undef TALVIX_BINARY

SymbolicExpression condition(const SymbolicExpression &c, const SymbolicExpression &a, const SymbolicExpression &b) {
  return Operation::create(Operation::Condition, {c, a, b});
}

// Drops cache entries whose node has died; live nodes stay. Lookups do not depend on it, since
// internIn refills expired entries, but an operation entry whose arguments died can no longer be
// found by new arguments and stays until swept. erase returns the next iterator, so the loop
// advances exactly once per entry.
void SymbolicExpression::garbageCollect() {
  auto sweep = [](auto &cache) {
    for (auto it = cache.begin(); it != cache.end();)
      it = it->second.expired() ? cache.erase(it) : std::next(it);
  };
  sweep(AST::Constant<long>::cache);
  sweep(AST::Constant<double>::cache);
  sweep(AST::Symbol::cache);
  sweep(AST::Operation::cache);
}

namespace AST {

// ---- interning ----------------------------------------------------------------

namespace {

// Returns the live node of `key`, or makes one with `make` and records it. An expired
// entry is reused for the new node.
template <class Cache, class Key, class Make>
auto internIn(Cache &cache, Key &&key, Make make) {
  // emplace either finds the entry or inserts an empty weak reference, so one lookup covers both
  // cases. If make throws, the empty entry remains and counts as expired next time.
  auto entry = cache.emplace(std::forward<Key>(key), typename Cache::mapped_type()).first;
  if (auto live = entry->second.lock()) return live;
  auto node = make();
  // Only a weak reference is stored; the returned pointer is what keeps the new node alive.
  entry->second = node;
  return node;
}

// Cache keys use weak references because owning ones would keep operands alive for as long as the
// entry exists.
std::vector<std::weak_ptr<const Vertex>> weakList(const std::vector<SymbolicExpression> &exprs) {
  return std::vector<std::weak_ptr<const Vertex>>(exprs.begin(), exprs.end());
}

// Orders two lists of weak references by length, then element by element by owner.
bool weakListLess(const std::vector<std::weak_ptr<const Vertex>> &l, const std::vector<std::weak_ptr<const Vertex>> &r) {
  if (l.size() != r.size()) return l.size() < r.size();
  for (size_t i = 0; i < l.size(); ++i) {
    // owner_before compares control blocks, not the pointed-to nodes, so the order stays the same
    // after a node expires. The weak reference also keeps that control block from being reused, so
    // a new node cannot be mistaken for a dead one.
    if (l[i].owner_before(r[i])) return true;
    if (r[i].owner_before(l[i])) return false;
  }
  // Equal lists give false in both directions, which is how the map recognises the same key.
  return false;
}

// Compares position by position and shares m across the elements: the pattern {x, x} binds x to
// the first expression and then accepts the second only if it is the same node. On failure m keeps
// the bindings made so far, so start another attempt with a fresh map.
bool matchLists(const std::vector<SymbolicExpression> &pattern, const std::vector<SymbolicExpression> &exprs,
                Vertex::Bindings &m) {
  if (pattern.size() != exprs.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (!pattern[i]->equal(exprs[i], m)) return false;
  return true;
}

} // namespace

// Orders by node address. Symbols are interned by UUID, so handles to the same symbol have the
// same address, and the keys in the map keep it valid.
bool Vertex::LessIV::operator()(const IndependentVariable &a, const IndependentVariable &b) const {
  return a.get() < b.get();
}

// True for the integer constant 0 only; a floating-point 0.0 is a Constant<double> and gives
// false.
bool Vertex::isZero() const {
  auto c = dynamic_cast<const Constant<long> *>(this);
  return c && c->getValue() == 0;
}

bool Vertex::isOne() const {
  auto c = dynamic_cast<const Constant<long> *>(this);
  return c && c->getValue() == 1;
}

// ---- constants ----------------------------------------------------------------

template <>
bool Constant<long>::Less::operator()(long a, long b) const {
  return a < b;
}

// Numeric order; every NaN sorts after all numbers and all NaNs are one key, so a NaN
// never finds the node of another value and the order stays strict and weak.
template <>
bool Constant<double>::Less::operator()(double a, double b) const {
  // a must be tested first: with two NaNs, testing b first would give true in both directions and
  // break the strict order.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

template <class T>
typename Constant<T>::Cache Constant<T>::cache;

template <class T>
std::shared_ptr<const Constant<T>> Constant<T>::create(T value) {
  // Two requests for 3 return the same node while a handle to it lives. After that, the entry is
  // filled again with a new node.
  return internIn(cache, value, [value] { return std::make_shared<const Constant<T>>(value); });
}

template <class T>
bool Constant<T>::isConstantInt() const {
  // Decided by the type, not the value: the double constant 2.0 gives false.
  return std::is_same_v<T, long>;
}

template <class T>
void Constant<T>::walkVertex(const Visitor &f) const {
  f(this->shared_from_this());
}

template <class T>
bool Constant<T>::equal(const SymbolicExpression &e, Bindings &) const {
  // Interning makes the address test enough for equal constants of one type. The integer 2 does
  // not match 2.0, and no binding is added.
  return e.get() == this;
}

// The member templates are defined in this source file, so these instantiations, placed after the
// definitions, provide them to other translation units.
template class Constant<long>;
template class Constant<double>;

// ---- symbols ------------------------------------------------------------------

Symbol::Cache Symbol::cache;

std::shared_ptr<const Symbol> Symbol::create(const boost::uuids::uuid &uuid) {
  return internIn(cache, uuid, [&uuid] { return std::make_shared<const Symbol>(uuid); });
}

void Symbol::walkVertex(const Visitor &f) const { f(shared_from_this()); }

// A symbol in a pattern is a placeholder that matches whatever it meets first. With the pattern x
// + x, the first x is bound to some node a, and the second matches only if it meets a again.
bool Symbol::equal(const SymbolicExpression &e, Bindings &m) const {
  IndependentVariable placeholder(shared_from_this());
  // emplace leaves an earlier binding untouched, so it->second is then the node bound before.
  auto [it, inserted] = m.emplace(placeholder, e);
  return inserted || it->second.get() == e.get();
}

std::string Symbol::getUUIDStr() const {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (size_t i = 0; i < uuid.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4
    // hyphens make the 36 characters reserved above.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    // High half first, so the byte 0x3f is written as 3f.
    s += hex[uuid.data[i] >> 4];
    s += hex[uuid.data[i] & 0x0f];
  }
  return s;
}

// ---- operations ---------------------------------------------------------------


int Operation::numberOfArguments(Operator op) {
  switch (op) {
  case Plus: case Minus: case Mult: case Div: case Pow: case ATan2: case Min: case Max:
    return 2;
  case Condition:
    return 3;
  // Operators not listed above count as unary, so a new one with more arguments must be added to
  // the cases.
  default:
    return 1;
  }
}

Operation::Cache Operation::cache;

bool Operation::CacheKeyComp::operator()(const CacheKey &l, const CacheKey &r) const {
  if (l.first != r.first) return l.first < r.first;
  return weakListLess(l.second, r.second);
}

SymbolicExpression Operation::intern(Operator op, const std::vector<SymbolicExpression> &args) {
  // Arguments are compared by position, so {a, b} and {b, a} are separate keys here. The lambda
  // may capture args by reference because it runs before this call returns.
  return internIn(cache, CacheKey(op, weakList(args)),
                [op, &args] { return std::make_shared<const Operation>(op, args); });
}

// Visits the arguments before the node itself and does not skip shared nodes. For arguments {s,
// s}, where s has arguments {x, y}, the calls are x, y, s, x, y, s and then this node.
void Operation::walkVertex(const Visitor &f) const {
  for (auto &a : args) a->walkVertex(f);
  f(shared_from_this());
}

// Needs the same operator and matches arguments in order; swapped operands are not tried.
bool Operation::equal(const SymbolicExpression &e, Bindings &m) const {
  auto other = dynamic_cast<const Operation *>(e.get());
  if (!other || other->op != op) return false;
  return matchLists(args, other->args, m);
}

// ---- native functions -----------------------------------------------------------

NativeFunction::Cache NativeFunction::cache;

bool NativeFunction::CacheKeyComp::operator()(const CacheKey &l, const CacheKey &r) const {
  const auto &lf = std::get<0>(l), &rf = std::get<0>(r);
  // Each part is compared in both directions, and the next part decides only when neither side is
  // less. The function is compared by owner, so two separate wrappers of the same function are
  // different keys.
  if (lf.owner_before(rf)) return true;
  if (rf.owner_before(lf)) return false;
  if (weakListLess(std::get<1>(l), std::get<1>(r))) return true;
  if (weakListLess(std::get<1>(r), std::get<1>(l))) return false;
  if (weakListLess(std::get<2>(l), std::get<2>(r))) return true;
  if (weakListLess(std::get<2>(r), std::get<2>(l))) return false;
  return weakListLess(std::get<3>(l), std::get<3>(r));
}

SymbolicExpression NativeFunction::create(const std::shared_ptr<ScalarFunctionWrapArg> &func, const Exprs &args,
                                          const Exprs &dir1, const Exprs &dir2) {
  // With two arguments, dir1 has 0 or 2 elements, and dir2 may have 2 only if dir1 does. Other
  // combinations throw before the cache is touched.
  if ((!dir1.empty() && dir1.size() != args.size()) || (!dir2.empty() && dir2.size() != args.size()) ||
      (dir1.empty() && !dir2.empty()))
    throw std::runtime_error("Internal error: the directions of a function must be empty or as long as its arguments.");
  CacheKey key(func, weakList(args), weakList(dir1), weakList(dir2));
  // The key can be moved because the lambda builds the node from the parameters, not from the key.
  return internIn(cache, std::move(key),
                [&] { return std::make_shared<const NativeFunction>(func, args, dir1, dir2); });
}

void NativeFunction::walkVertex(const Visitor &f) const {
  for (auto &a : args) a->walkVertex(f);
  for (auto &a : dir1) a->walkVertex(f);
  for (auto &a : dir2) a->walkVertex(f);
  f(shared_from_this());
}

bool NativeFunction::equal(const SymbolicExpression &e, Bindings &m) const {
  auto other = dynamic_cast<const NativeFunction *>(e.get());
  if (!other || other->func != func) return false;
  // The three lists share m, so a symbol bound in the arguments must meet the same node in the
  // directions.
  return matchLists(args, other->args, m) && matchLists(dir1, other->dir1, m) && matchLists(dir2, other->dir2, m);
}

} // namespace AST
} // namespace talvix
