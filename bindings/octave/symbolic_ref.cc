// The reference type "swig_ref", its members and the dispatch of Octave's operators on it.

#include "bindings/octave/symbolic_ref.h"

#include <octave/interpreter.h>
#include <octave/ov-typeinfo.h>
#include <octave/parse.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace talvix_octave {

// Defines the static type id, which is -1 until register_type assigns one; registerReferenceType
// uses this to recognise a repeated call.
DEFINE_OV_TYPEID_FUNCTIONS_AND_DATA(SymRef, "swig_ref", "swig_ref");

// The order must be that of the enumerators of Class, whose values index the array. The texts are
// also parts of the "op_..." function names, so changing one breaks the dispatch for that class.
const char *className(Class c) {
  static const char *const names[] = {"IndependentVariable", "SymbolicExpression", "VectorIndep", "VectorSym",
                                      "MatrixSym"};
  return names[static_cast<int>(c)];
}

namespace {

// The tables are local statics and so exist from the first call on, whenever that comes. The 5
// must keep up with the number of classes.
std::map<std::string, Member> &members(Class c) {
  static std::array<std::map<std::string, Member>, 5> tables;
  return tables[static_cast<int>(c)];
}

// The member of that name of the reference's class (or of its base class).
Member findMember(const SymRef &self, const std::string &name) {
  // An IndependentVariable searches its own table and then that of SymbolicExpression, so its own
  // entry wins. For the other classes the loop ends after the first pass.
  for (Class c : {self.cls(), Class::SymbolicExpression}) {
    auto &table = members(c);
    auto it = table.find(name);
    if (it != table.end())
      return it->second;
    if (self.cls() != Class::IndependentVariable)
      break;
  }
  return nullptr;
}

octave_value_list callMember(const SymRef &self, const std::string &name, const octave_value_list &args) {
  Member m = findMember(self, name);
  if (!m)
    error("%s has no member '%s'", className(self.cls()), name.c_str());
  return m(self, args);
}

// The flag true makes the octave_value count itself as one more holder of v, so its destruction
// does not free an object Octave still owns. The const_cast is needed only because the constructor
// takes a plain pointer.
octave_value borrowed(const octave_base_value &v) { return octave_value(const_cast<octave_base_value *>(&v), true); }

} // namespace

// A second entry under the same name replaces the first.
void addMember(Class c, const std::string &name, Member m) { members(c)[name] = m; }

// The conversion to SE * has to happen before the pointer becomes a void *, because callers cast
// it back to SE * and the base part need not lie at the start of the IV.
void *SymRef::address() const {
  if (auto iv = get<IV>())
    return static_cast<SE *>(iv);
  return std::visit([](auto &p) -> void * { return p.get(); }, object);
}

// The result is null for anything but a reference, which callers use as the test. It points into v
// and lives no longer than the value does.
const SymRef *symRef(const octave_value &v) {
  if (v.type_id() != SymRef::static_type_id())
    return nullptr;
  return static_cast<const SymRef *>(&v.get_rep());
}

// Each wrap copies its argument into a new shared object, so the result is independent of the
// container or expression it came from.
octave_value wrap(const IV &x) { return octave_value(new SymRef(std::make_shared<IV>(x))); }
octave_value wrap(const SE &x) { return octave_value(new SymRef(std::make_shared<SE>(x))); }
octave_value wrap(const VectorIndep &x) { return octave_value(new SymRef(std::make_shared<VectorIndep>(x))); }
octave_value wrap(const VectorSym &x) { return octave_value(new SymRef(std::make_shared<VectorSym>(x))); }
octave_value wrap(const MatrixSym &x) { return octave_value(new SymRef(std::make_shared<MatrixSym>(x))); }

// For values that are not references this is Octave's type name; a double gives "scalar" and a
// double matrix "matrix", the names the operand kinds use.
std::string operandName(const octave_value &v) {
  if (auto r = symRef(v))
    return className(r->cls());
  return v.type_name();
}

int intArgument(const octave_value &v, const std::string &function, int position) {
  if (v.isnumeric() && v.isreal() && v.is_scalar_type()) {
    const double d = v.double_value();
    // NaN fails the comparison with its floor, infinity passes it but fails the limits, and 2.5
    // fails at once. The limits must be tested before the cast, which is undefined for a value
    // outside int.
    if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
      return static_cast<int>(d);
  }
  error("%s: argument %d: expected an integral real scalar in the range of an int", function.c_str(), position);
}

// ---------------------------------------------------------------------------------
// Indexing and member calls: v(i) and M(i,j) reach __paren__, assignments __paren_asgn__,
// obj.name(args) the member of that name.

octave_value SymRef::subsref(const std::string &type, const std::list<octave_value_list> &idx) {
  // A member without a result, such as resize, gives an undefined value here instead of an index
  // error.
  octave_value_list out = subsref(type, idx, 1);
  return out.length() > 0 ? out(0) : octave_value();
}

octave_value_list SymRef::subsref(const std::string &type, const std::list<octave_value_list> &idx, int nargout) {
  octave_value_list out;
  // Counts the index steps consumed so far. For M.T()(1,2) the type is ".((": the name and the
  // empty parentheses use two, and the remaining "(" is applied to the transposed matrix.
  size_t used = 1;
  auto it = idx.begin();
  switch (type[0]) {
    case '(':
      out = callMember(*this, "__paren__", *it);
      break;
    case '.': {
      const std::string name = it->empty() ? std::string() : (*it)(0).string_value();
      octave_value_list args;
      // Parentheses right after the name are its arguments; without them the member is called with
      // none, so v.size and v.size() do the same.
      if (type.size() > 1 && type[1] == '(') {
        args = *std::next(it);
        used = 2;
      }
      out = callMember(*this, name, args);
      break;
    }
    default:
      error("%s cannot be indexed with %c", className(cls()), type[0]);
  }
  if (used < type.size()) {
    // Reached for example by M.resize(2,2)(1), where the call returned nothing that the last index
    // could be applied to.
    if (out.length() < 1)
      error("%s: no value to index", className(cls()));
    return out(0).next_subsref(nargout, type, idx, used);
  }
  return out;
}

octave_value SymRef::subsasgn(const std::string &type, const std::list<octave_value_list> &idx,
                              const octave_value &rhs) {
  // The whole type must be one pair of parentheses, so v.x = y and v(1).x = y are both refused.
  if (type != "(")
    error("%s: only the assignment of one element, v(i) = x or M(i,j) = x, is possible", className(cls()));
  // The right side becomes the last argument: M(1,2) = x calls the member with 1, 2 and x.
  octave_value_list args = idx.front();
  args.append(rhs);
  callMember(*this, "__paren_asgn__", args);
  // The new reference shares the object that was just changed. After w = v, the assignment v(1) =
  // x is therefore visible through w as well.
  return octave_value(new SymRef(*this));
}

void SymRef::print(std::ostream &os, bool pr_as_read_syntax) {
  print_raw(os, pr_as_read_syntax);
  newline(os);
}

void SymRef::print_raw(std::ostream &os, bool) const {
  os << "<" << className(cls());
  // An exception while the value is written becomes part of the text, so displaying a variable
  // still ends with the closing bracket.
  try {
    if (auto e = static_cast<const SE *>(cls() <= Class::SymbolicExpression ? address() : nullptr))
      os << " " << *e;
    else if (auto v = get<VectorIndep>())
      os << " of size " << v->size();
    else if (auto v = get<VectorSym>())
      os << " of size " << v->size();
    else if (auto m = get<MatrixSym>())
      os << " of size " << m->rows() << "x" << m->cols();
  } catch (const std::exception &ex) {
    os << " (" << ex.what() << ")";
  }
  os << ">";
}

// ---------------------------------------------------------------------------------
// Operators: a member "__<op>__" of the left (or only) operand's class, else the global
// function "op_<left>_<op>_<right>" (unary: "op_<operand>_<op>").

namespace {

// Indexed by Octave's binary_op, so the order is that of the enumeration. The last entry precedes
// op_struct_ref, which numberOfBinary excludes.
const char *binaryName(octave_value::binary_op op) {
  static const char *const names[] = {"add",    "sub",    "mul",     "div",    "pow",    "ldiv",
                                      "lt",     "le",     "eq",      "ge",     "gt",     "ne",
                                      "el_mul", "el_div", "el_pow",  "el_ldiv", "el_and", "el_or"};
  return names[op];
}

const char *unaryName(octave_value::unary_op op) {
  static const char *const names[] = {"not", "uplus", "uminus", "transpose", "hermitian", "incr", "decr"};
  return names[op];
}

// Set by registerReferenceType before it installs an operator, so it is not null when a dispatch
// runs.
octave::interpreter *theInterpreter = nullptr;

octave_value globalFunction(const std::string &name) { return theInterpreter->get_symbol_table().find_function(name); }

octave_value dispatchBinary(octave_value::binary_op op, const octave_base_value &a, const octave_base_value &b) {
  const octave_value left = borrowed(a), right = borrowed(b);
  // Only the left operand is asked for a member. For 2 * x the left side is no reference, and the
  // call goes to op_scalar_mul_SymbolicExpression.
  if (auto self = symRef(left))
    if (Member m = findMember(*self, std::string("__") + binaryName(op) + "__"))
      return m(*self, ovl(right))(0);
  octave_value f = globalFunction("op_" + operandName(left) + "_" + binaryName(op) + "_" + operandName(right));
  // The lookup gives an undefined value for an unknown name; calling feval with it would hide
  // which step failed.
  if (!f.is_defined())
    error("could not dispatch binary operator");
  return octave::feval(f, ovl(left, right), 1)(0);
}

octave_value dispatchUnary(octave_value::unary_op op, const octave_base_value &a) {
  const octave_value operand = borrowed(a);
  // The cast holds because the unary functions are installed for the type id of SymRef alone.
  const SymRef &self = static_cast<const SymRef &>(a);
  if (Member m = findMember(self, std::string("__") + unaryName(op) + "__"))
    return m(self, octave_value_list())(0);
  octave_value f = globalFunction("op_" + operandName(operand) + "_" + unaryName(op));
  if (!f.is_defined())
    error("could not dispatch unary operator");
  return octave::feval(f, ovl(operand), 1)(0);
}

// Octave passes the operands but not the operator, so each operator needs a function of its own;
// the template parameter carries its number.
template<int op> octave_value binaryOperator(const octave_base_value &a, const octave_base_value &b) {
  return dispatchBinary(static_cast<octave_value::binary_op>(op), a, b);
}
template<int op> octave_value unaryOperator(const octave_base_value &a) {
  return dispatchUnary(static_cast<octave_value::unary_op>(op), a);
}
template<int op> void nonConstUnaryOperator(octave_base_value &) { error("could not dispatch unary operator"); }

// The sequence runs from 0 upwards, so the entry at position op is the function for op, as the
// loops in registerReferenceType require.
template<int... ops>
constexpr std::array<octave::type_info::binary_op_fcn, sizeof...(ops)> binaryOperators(std::integer_sequence<int, ops...>) {
  return {&binaryOperator<ops>...};
}
template<int... ops>
constexpr std::array<octave::type_info::unary_op_fcn, sizeof...(ops)> unaryOperators(std::integer_sequence<int, ops...>) {
  return {&unaryOperator<ops>...};
}

// Every binary operator but the structure reference, every unary one.
constexpr int numberOfBinary = octave_value::op_struct_ref;
constexpr int numberOfUnary = octave_value::num_unary_ops;

} // namespace

void registerReferenceType(octave::interpreter &interp) {
  // A repeated call must not register the type again, which would give it another id than the
  // references already in use have.
  if (SymRef::static_type_id() >= 0)
    return;
  theInterpreter = &interp;
  octave::type_info &ti = interp.get_type_info();
  SymRef::register_type(ti);
  const int self = SymRef::static_type_id();
  static constexpr auto binary = binaryOperators(std::make_integer_sequence<int, numberOfBinary>());
  static constexpr auto unary = unaryOperators(std::make_integer_sequence<int, numberOfUnary>());
  // A type's id is its position in the registry's list of names.
  const int numberOfTypes = ti.installed_type_names().numel();
  // SymRef is already registered and therefore among these types. A type registered after this
  // loop has no operators with a reference.
  for (int other = 0; other < numberOfTypes; ++other) {
    for (int op = 0; op < numberOfBinary; ++op) {
      // Installed with the reference on the left, then with the sides exchanged for every other
      // type; the pair of two references needs only one entry.
      ti.install_binary_op(static_cast<octave_value::binary_op>(op), self, other, binary[op]);
      if (other != self)
        ti.install_binary_op(static_cast<octave_value::binary_op>(op), other, self, binary[op]);
    }
  }
  for (int op = 0; op < numberOfUnary; ++op)
    ti.install_unary_op(static_cast<octave_value::unary_op>(op), self, unary[op]);
  ti.install_non_const_unary_op(octave_value::op_incr, self, &nonConstUnaryOperator<octave_value::op_incr>);
  ti.install_non_const_unary_op(octave_value::op_decr, self, &nonConstUnaryOperator<octave_value::op_decr>);
}

}
