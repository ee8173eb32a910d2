// What Octave's operators and indexing mean on the symbolic classes: the operator functions
// "op_<left>_<op>_<right>", the conversions of Octave matrices, the element access and the
// classes' constructors, swig_this and swig_type.
//
// Doubles enter as floating constants; in a product or quotient of a vector or matrix and a
// scalar every element is the left operand, whichever side the scalar stood on. Size checks
// are the matrix library's (talvix::add, talvix::sub, talvix::mult), whose std::runtime_error
// is left as it is.

#include "bindings/octave/module.h"

#include <octave/interpreter.h>
#include <octave/ov-scalar.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace talvix_octave {

// The result starts uninitialised (NONINIT), so the two loops have to write every element. A 1x1
// value gives a 1x1 matrix and a 3x0 one an empty matrix of the same shape.
MatV toMat(const octave_value &v) {
  const Matrix m = v.matrix_value();
  MatV r(m.rows(), m.cols(), talvix::NONINIT);
  for (octave_idx_type i = 0; i < m.rows(); ++i)
    for (octave_idx_type j = 0; j < m.cols(); ++j)
      r(i, j) = m(i, j);
  return r;
}

// Exactly one column is accepted: a 3x1 matrix gives a vector of size 3 and a 0x1 matrix an empty
// one, while a 1x3 row is refused instead of being transposed.
VecV toVec(const octave_value &v) {
  const Matrix m = v.matrix_value();
  if (m.cols() != 1)
    throw std::runtime_error("Matrix contains more than 1 column, cannot convert to vector.");
  VecV r(m.rows(), talvix::NONINIT);
  for (octave_idx_type i = 0; i < m.rows(); ++i)
    r(i) = m(i, 0);
  return r;
}

// The function goes into the symbol table as a built-in, which is where the operator dispatch
// looks up the "op_..." names. The octave_value takes ownership of the new octave_builtin.
void installFunction(octave::interpreter &interp, const std::string &name, octave_builtin::fcn f) {
  interp.get_symbol_table().install_built_in_function(
    name, octave_value(new octave_builtin(f, name, "talvix_symbolic_octave.oct", "")));
}

namespace {

// error() leaves by an exception, so callers write no return after this call and go on as if the
// argument had passed. The position is counted from 1, as the user counts arguments.
[[noreturn]] void wrongArgument(const std::string &function, int position, const char *expected) {
  error("%s: argument %d: expected %s", function.c_str(), position, expected);
}

// ---------------------------------------------------------------------------------
// Operand kinds of the operator functions, each with the form its value is computed in.

struct OctMat {
    // Kept unconverted, because the other operand decides whether this becomes a vector or a
    // matrix; the apply overloads and numeric do the conversion.
    octave_value value;
};

// Each operand kind supplies a name, which becomes part of the function name and must equal what
// operandName returns for such a value, and a get, which checks the argument and yields the form
// that selects the apply overload.
struct ScalarOperand {
    static constexpr const char *name = "scalar";
    static SE get(const octave_value &v, const std::string &f, int pos) {
      // The type id must match exactly, so an int32 or a complex scalar is refused here although
      // it could be converted to a double.
      if (v.type_id() != octave_scalar::static_type_id())
        wrongArgument(f, pos, "a real double scalar");
      return SE(v.double_value());
    }
};
// No check takes place here; a value that cannot be converted fails later in toMat or toVec.
struct MatrixOperand {
    static constexpr const char *name = "matrix";
    static OctMat get(const octave_value &v, const std::string &, int) { return {v}; }
};
// The class has to match exactly, with one exception: an IndependentVariable also passes where a
// SymbolicExpression is wanted. The returned reference points into the value held by v, so v must
// outlive it.
template<Class c> const SymRef &reference(const octave_value &v, const std::string &f, int pos) {
  auto r = symRef(v);
  if (!r || (r->cls() != c && !(c == Class::SymbolicExpression && r->cls() == Class::IndependentVariable)))
    wrongArgument(f, pos, className(c));
  return *r;
}
template<Class c> struct ScalarReference {
    static constexpr const char *name = c == Class::IndependentVariable ? "IndependentVariable" : "SymbolicExpression";
    static SE get(const octave_value &v, const std::string &f, int pos) {
      // address() has already converted an IndependentVariable to its SE base, which makes this
      // one cast right for both classes. The expression is returned as a copy.
      return *static_cast<const SE *>(reference<c>(v, f, pos).address());
    }
};
using IVOperand = ScalarReference<Class::IndependentVariable>;
using SEOperand = ScalarReference<Class::SymbolicExpression>;
// The vector is converted to a VectorSym, so the arithmetic below needs no overloads for
// VectorIndep. The sum of two VectorIndep is therefore a VectorSym, and so is a negated
// VectorIndep.
struct VectorIndepOperand {
    static constexpr const char *name = "VectorIndep";
    static VectorSym get(const octave_value &v, const std::string &f, int pos) {
      return VectorSym(*reference<Class::VectorIndep>(v, f, pos).get<VectorIndep>());
    }
};
struct VectorSymOperand {
    static constexpr const char *name = "VectorSym";
    // Returned by reference without a copy; it stays valid while the argument list holds the
    // value.
    static const VectorSym &get(const octave_value &v, const std::string &f, int pos) {
      return *reference<Class::VectorSym>(v, f, pos).get<VectorSym>();
    }
};
struct MatrixSymOperand {
    static constexpr const char *name = "MatrixSym";
    static const MatrixSym &get(const octave_value &v, const std::string &f, int pos) {
      return *reference<Class::MatrixSym>(v, f, pos).get<MatrixSym>();
    }
};

// ---------------------------------------------------------------------------------
// The operators and their families.

struct Add {
    static constexpr const char *name = "add";
    static SE scalar(const SE &a, const SE &b) { return a + b; }
    // Changes its left operand, so callers pass a copy or a freshly converted value and never the
    // user's own object.
    template<class A, class B> static void inPlace(A &a, const B &b) { talvix::add(a, b); }
};
struct Sub {
    static constexpr const char *name = "sub";
    static SE scalar(const SE &a, const SE &b) { return a - b; }
    template<class A, class B> static void inPlace(A &a, const B &b) { talvix::sub(a, b); }
};
// Has no inPlace: a product of two containers may have another shape than its operands and is
// formed by the apply overloads that use talvix::mult.
struct Mul {
    static constexpr const char *name = "mul";
    static SE scalar(const SE &a, const SE &b) { return a * b; }
};
struct Div {
    static constexpr const char *name = "div";
    static SE scalar(const SE &a, const SE &b) { return a / b; }
};
struct Pow {
    static constexpr const char *name = "pow";
    static SE scalar(const SE &a, const SE &b) { return talvix::pow(a, b); }
};
// Restricts the generic container overloads of apply to the operators that have inPlace. Without
// it they would also compete for the product of two matrices.
template<class Op> constexpr bool isSum = std::is_same_v<Op, Add> || std::is_same_v<Op, Sub>;

// Turns the doubles into symbolic constants, so that products and scalings need to be written for
// symbolic containers only.
MatrixSym symbolic(const MatV &m) { return MatrixSym(m); }

template<class C> constexpr bool isContainer = std::is_same_v<C, VectorSym> || std::is_same_v<C, MatrixSym>;

// A vector or matrix of f of every element.
template<class F> VectorSym mapped(const VectorSym &v, F f) {
  // Storage is uninitialised until the loop has assigned each element; f is called once per
  // element, and an empty vector gives an empty result.
  VectorSym r(v.size(), talvix::NONINIT);
  for (int i = 0; i < v.size(); ++i)
    r(i) = f(v(i));
  return r;
}
template<class F> MatrixSym mapped(const MatrixSym &m, F f) {
  MatrixSym r(m.rows(), m.cols(), talvix::NONINIT);
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j)
      r(i, j) = f(m(i, j));
  return r;
}

// The Octave operand where the other one is a vector (toVec) or a matrix (toMat).
template<class C> auto numeric(const OctMat &m) {
  // The choice has to be made at compile time, since the branches return different types, VecV and
  // MatV, and the return type is deduced from the one that remains.
  if constexpr (std::is_same_v<C, VectorSym>)
    return toVec(m.value);
  else
    return toMat(m.value);
}

// Scalar arithmetic.
template<class Op> SE apply(Op, const SE &a, const SE &b) { return Op::scalar(a, b); }

// Scaling: element ∘ scalar.
template<class Op, class C, std::enable_if_t<isContainer<C>, int> = 0> C apply(Op, const C &c, const SE &s) {
  // The element is passed first, which matters for Div: [x; y] / s gives x / s and y / s.
  return mapped(c, [&s](const SE &e) { return Op::scalar(e, s); });
}
// Serves an Octave matrix with a symbolic scalar on its right: [2 4] / x becomes the symbolic
// matrix with the elements 2 / x and 4 / x.
template<class Op> MatrixSym apply(Op, const OctMat &m, const SE &s) { return apply(Op(), symbolic(toMat(m.value)), s); }
// A scalar on the left is accepted for Mul only and is moved to the right, so x * [1 2] gives the
// elements 1 * x and 2 * x.
template<class C, std::enable_if_t<isContainer<C> || std::is_same_v<C, OctMat>, int> = 0>
auto apply(Mul, const SE &s, const C &c) {
  return apply(Mul(), c, s);
}

// Sums and differences: the Octave operand is converted first, then the sizes are checked.
template<class Op, class C, std::enable_if_t<isSum<Op> && isContainer<C>, int> = 0> C apply(Op, C a, const C &b) {
  Op::inPlace(a, b);
  return a;
}
// For a VectorSym on the left, numeric demands a single column, so adding a 1x3 row fails in toVec
// before any sizes are compared.
template<class Op, class C, std::enable_if_t<isSum<Op> && isContainer<C>, int> = 0> C apply(Op, C a, const OctMat &b) {
  Op::inPlace(a, numeric<C>(b));
  return a;
}
// The Octave operand has to become the left side because a difference is not commutative: for [5;
// 7] - v, r starts as 5 and 7, and the elements of v are subtracted from it.
template<class Op, class C, std::enable_if_t<isSum<Op> && isContainer<C>, int> = 0>
C apply(Op, const OctMat &a, const C &b) {
  C r(numeric<C>(a));
  Op::inPlace(r, b);
  return r;
}

// Products: talvix::mult checks the inner sizes before it computes an element.
VectorSym apply(Mul, const MatrixSym &a, const VectorSym &x) {
  // The result must have its final size before the call: a 2x3 matrix times a vector of size 3
  // needs r of size 2.
  VectorSym r(a.rows(), talvix::NONINIT);
  talvix::mult(a, x, r);
  return r;
}
MatrixSym apply(Mul, const MatrixSym &a, const MatrixSym &b) {
  // The outer sizes give the shape: 2x3 times 3x4 needs a 2x4 result.
  MatrixSym r(a.rows(), b.cols(), talvix::NONINIT);
  talvix::mult(a, b, r);
  return r;
}
// This overload and the next two only convert the Octave side and pass the product on to the
// symbolic overloads above.
VectorSym apply(Mul, const OctMat &a, const VectorSym &x) { return apply(Mul(), symbolic(toMat(a.value)), x); }
MatrixSym apply(Mul, const OctMat &a, const MatrixSym &b) { return apply(Mul(), symbolic(toMat(a.value)), b); }
MatrixSym apply(Mul, const MatrixSym &a, const OctMat &b) { return apply(Mul(), a, symbolic(toMat(b.value))); }

// For example opName<MatrixOperand, Mul, VectorSymOperand>() is "op_matrix_mul_VectorSym". The
// dispatch in symbolic_ref.cc composes the same text at run time from the operands, so both sides
// must keep this pattern.
template<class L, class Op, class R> std::string opName() {
  return std::string("op_") + L::name + "_" + Op::name + "_" + R::name;
}

// The types returned by the two get functions select the apply overload at compile time, and the
// type of its result selects the wrap overload and thereby the class the user receives. The order
// in which the two operands are checked is unspecified, so with two wrong arguments either may be
// the one reported.
template<class L, class Op, class R> octave_value_list opFunction(const octave_value_list &args, int) {
  static const std::string name = opName<L, Op, R>();
  // Must come before args(0) and args(1) are read; error() does not return.
  if (args.length() != 2)
    error("%s: must be called with two arguments", name.c_str());
  return ovl(wrap(apply(Op(), L::get(args(0), name, 1), R::get(args(1), name, 2))));
}

// Installs one function for each right operand in Rs. Every listed combination is instantiated, so
// one without a fitting apply overload fails to compile instead of failing when used.
template<class L, class Op, class... Rs> void installOps(octave::interpreter &interp) {
  (installFunction(interp, opName<L, Op, Rs>(), &opFunction<L, Op, Rs>), ...);
}

SE negated(const SE &x) { return -x; }
// Covers VectorSym and MatrixSym; a VectorIndep arrives here already converted by its operand
// kind.
template<class C, std::enable_if_t<isContainer<C>, int> = 0> C negated(const C &c) {
  return mapped(c, [](const SE &e) { return -e; });
}

// The name built here serves the error messages only; the installed names are spelled out in
// installOperatorFunctions and have to agree with it.
template<class Operand> octave_value_list negation(const octave_value_list &args, int) {
  static const std::string name = std::string("op_") + Operand::name + "_uminus";
  if (args.length() != 1)
    error("%s: must be called with one argument", name.c_str());
  return ovl(wrap(negated(Operand::get(args(0), name, 1))));
}

// The table of operator functions, by left operand and operator.
void installOperatorFunctions(octave::interpreter &interp) {
  using S = ScalarOperand;
  using M = MatrixOperand;
  using IVo = IVOperand;
  using SEo = SEOperand;
  using VI = VectorIndepOperand;
  using VS = VectorSymOperand;
  using MS = MatrixSymOperand;

  // A combination left out of this table is one the dispatch cannot find: scalar + VectorSym has
  // no entry and ends in "could not dispatch binary operator".
  installOps<S, Add, IVo, SEo>(interp);
  installOps<S, Sub, IVo, SEo>(interp);
  installOps<S, Mul, IVo, SEo, VI, VS, MS>(interp);
  installOps<S, Div, IVo, SEo>(interp);
  installOps<S, Pow, IVo, SEo>(interp);

  installOps<M, Add, VI, VS, MS>(interp);
  installOps<M, Sub, VI, VS, MS>(interp);
  // With a symbolic scalar on the right this is a scaling, with a vector or matrix a matrix
  // product.
  installOps<M, Mul, IVo, SEo, VI, VS, MS>(interp);
  installOps<M, Div, IVo, SEo>(interp);

  // The argument is an empty tag object that only carries the operand kind as a type, so one list
  // serves both symbolic scalar classes.
  auto scalarLeft = [&interp](auto left) {
    using L = decltype(left);
    installOps<L, Add, S, IVo, SEo>(interp);
    installOps<L, Sub, S, IVo, SEo>(interp);
    installOps<L, Mul, S, IVo, SEo, VI, VS, MS, M>(interp);
    installOps<L, Div, S, IVo, SEo>(interp);
    installOps<L, Pow, S, IVo, SEo>(interp);
  };
  scalarLeft(IVo());
  scalarLeft(SEo());

  auto vectorLeft = [&interp](auto left) {
    using L = decltype(left);
    // Vectors take part in sums with vectors and one-column matrices; the products listed for a
    // vector on the left are those with scalars.
    installOps<L, Add, VI, VS, M>(interp);
    installOps<L, Sub, VI, VS, M>(interp);
    installOps<L, Mul, S, IVo, SEo>(interp);
    installOps<L, Div, S, IVo, SEo>(interp);
  };
  vectorLeft(VI());
  vectorLeft(VS());

  installOps<MS, Add, MS, M>(interp);
  installOps<MS, Sub, MS, M>(interp);
  // The result follows the right operand: a vector gives a VectorSym, a scalar or a matrix a
  // MatrixSym.
  installOps<MS, Mul, S, IVo, SEo, VI, VS, MS, M>(interp);
  installOps<MS, Div, S, IVo, SEo>(interp);

  // The operator -x on the two scalar classes finds the member __uminus__ first, so these two
  // functions are reached by a call under their name. For the vectors and the matrix no such
  // member is installed, and the operator itself ends in the functions below.
  installFunction(interp, "op_IndependentVariable_uminus", &negation<IVo>);
  installFunction(interp, "op_SymbolicExpression_uminus", &negation<SEo>);
  installFunction(interp, "op_VectorIndep_uminus", &negation<VI>);
  installFunction(interp, "op_VectorSym_uminus", &negation<VS>);
  installFunction(interp, "op_MatrixSym_uminus", &negation<MS>);
}


// ---------------------------------------------------------------------------------
// Members. Element access counts from 1; the library's element assertions check the index.

int reduced(int index) { return std::max(index, std::numeric_limits<int>::min() + 1) - 1; }

// Gives the name used in messages, for example "VectorSym.__paren__".
std::string memberName(const SymRef &self, const char *member) { return std::string(className(self.cls())) + "." + member; }

void argumentCount(const octave_value_list &args, int n, const std::string &f) {
  if (args.length() != n)
    error("%s: must be called with %d argument%s", f.c_str(), n, n == 1 ? "" : "s");
}

// A symbolic scalar, else a real scalar as floating constant (tried in this order).
SE elementValue(const octave_value &x, const std::string &f, int pos) {
  // The comparison relies on IndependentVariable and SymbolicExpression being the first two values
  // of Class, in the order className lists them.
  if (auto r = symRef(x); r && r->cls() <= Class::SymbolicExpression)
    return *static_cast<const SE *>(r->address());
  // Wider than ScalarOperand: int32(3) is accepted here and becomes the floating constant 3.
  if (x.isnumeric() && x.isreal() && x.is_scalar_type())
    return SE(x.double_value());
  wrongArgument(f, pos, "a SymbolicExpression, an IndependentVariable or a real scalar");
}

template<class V> octave_value_list vectorElement(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "__paren__");
  argumentCount(args, 1, f);
  // The user's index 1 reads element 0. Index 0 becomes -1, and the smallest int stays as it is,
  // because reduced raises it by one before subtracting. The element is wrapped as a new object,
  // so changing that object later does not change the vector.
  return ovl(wrap((*self.get<V>())(reduced(intArgument(args(0), f, 1)))));
}

// Both arguments are converted before the element is written, so a wrong value leaves the vector
// unchanged. The write goes to the object behind the reference, and every other reference to that
// object sees it.
octave_value_list vectorSymAssign(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "__paren_asgn__");
  argumentCount(args, 2, f);
  const int i = reduced(intArgument(args(0), f, 1));
  const SE x = elementValue(args(1), f, 2);
  (*self.get<VectorSym>())(i) = x;
  return octave_value_list();
}

octave_value_list vectorIndepAssign(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "__paren_asgn__");
  argumentCount(args, 2, f);
  const int i = reduced(intArgument(args(0), f, 1));
  // Only an IndependentVariable can be stored here; unlike in a VectorSym, an expression or a
  // number is refused.
  const IV x = *reference<Class::IndependentVariable>(args(1), f, 2).get<IV>();
  (*self.get<VectorIndep>())(i) = x;
  return octave_value_list();
}

// Two indices are required: M(3), which would count through the elements of an Octave matrix, is
// an error.
octave_value_list matrixElement(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "__paren__");
  argumentCount(args, 2, f);
  const int i = reduced(intArgument(args(0), f, 1)), j = reduced(intArgument(args(1), f, 2));
  return ovl(wrap((*self.get<MatrixSym>())(i, j)));
}

octave_value_list matrixAssign(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "__paren_asgn__");
  argumentCount(args, 3, f);
  const int i = reduced(intArgument(args(0), f, 1)), j = reduced(intArgument(args(1), f, 2));
  // The value is copied out before the assignment, so M(1,1) = x does not tie the element to the
  // object x refers to.
  const SE x = elementValue(args(2), f, 3);
  (*self.get<MatrixSym>())(i, j) = x;
  return octave_value_list();
}

// Installed for SymbolicExpression but also reached by an IndependentVariable, whose member lookup
// falls back to that class; address() delivers the SE in both cases.
octave_value_list expressionNegation(const SymRef &self, const octave_value_list &args) {
  argumentCount(args, 0, memberName(self, "__uminus__"));
  return ovl(wrap(-*static_cast<const SE *>(self.address())));
}

// Builds a new matrix and leaves the original alone. It serves both M' and M.T.
octave_value_list matrixTranspose(const SymRef &self, const octave_value_list &args) {
  argumentCount(args, 0, memberName(self, "T"));
  return ovl(wrap(self.get<MatrixSym>()->T()));
}

template<class V> octave_value_list vectorSize(const SymRef &self, const octave_value_list &args) {
  argumentCount(args, 0, memberName(self, "size"));
  // Returned as a double, the ordinary Octave number, so that the size can be used in further
  // arithmetic without integer rules.
  return ovl(double(self.get<V>()->size()));
}
template<class V> octave_value_list rowCount(const SymRef &self, const octave_value_list &args) {
  argumentCount(args, 0, memberName(self, "rows"));
  return ovl(double(self.get<V>()->rows()));
}
template<class V> octave_value_list columnCount(const SymRef &self, const octave_value_list &args) {
  argumentCount(args, 0, memberName(self, "cols"));
  return ovl(double(self.get<V>()->cols()));
}

// Zero is allowed and gives an empty container; only negative sizes are refused.
int sizeArgument(const octave_value &v, const std::string &f, int pos) {
  const int n = intArgument(v, f, pos);
  if (n < 0)
    error("%s: argument %d: a size cannot be negative", f.c_str(), pos);
  return n;
}

// Works on the shared object itself, so all references to the vector have the new size afterwards.
template<class V> octave_value_list vectorResize(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "resize");
  argumentCount(args, 1, f);
  self.get<V>()->resize(sizeArgument(args(0), f, 1));
  return octave_value_list();
}

octave_value_list matrixResize(const SymRef &self, const octave_value_list &args) {
  const std::string f = memberName(self, "resize");
  argumentCount(args, 2, f);
  // Both sizes are checked before resize is entered, so an invalid second one leaves the matrix as
  // it was.
  self.get<MatrixSym>()->resize(sizeArgument(args(0), f, 1), sizeArgument(args(1), f, 2));
  return octave_value_list();
}

// The names with underscores are those that subsref, subsasgn and the unary dispatch look up, so
// their spelling is fixed. Vector members are entered for both vector classes, because the lookup
// has no fallback from VectorIndep to VectorSym.
void installMembers() {
  addMember(Class::SymbolicExpression, "__uminus__", &expressionNegation);

  addMember(Class::VectorIndep, "__paren__", &vectorElement<VectorIndep>);
  addMember(Class::VectorIndep, "__paren_asgn__", &vectorIndepAssign);
  addMember(Class::VectorSym, "__paren__", &vectorElement<VectorSym>);
  addMember(Class::VectorSym, "__paren_asgn__", &vectorSymAssign);
  addMember(Class::MatrixSym, "__paren__", &matrixElement);
  addMember(Class::MatrixSym, "__paren_asgn__", &matrixAssign);
  addMember(Class::MatrixSym, "__hermitian__", &matrixTranspose);
  addMember(Class::MatrixSym, "T", &matrixTranspose);

  addMember(Class::VectorIndep, "size", &vectorSize<VectorIndep>);
  addMember(Class::VectorSym, "size", &vectorSize<VectorSym>);
  addMember(Class::VectorIndep, "rows", &rowCount<VectorIndep>);
  addMember(Class::VectorSym, "rows", &rowCount<VectorSym>);
  addMember(Class::MatrixSym, "rows", &rowCount<MatrixSym>);
  addMember(Class::VectorIndep, "cols", &columnCount<VectorIndep>);
  addMember(Class::VectorSym, "cols", &columnCount<VectorSym>);
  addMember(Class::MatrixSym, "cols", &columnCount<MatrixSym>);
  addMember(Class::VectorIndep, "resize", &vectorResize<VectorIndep>);
  addMember(Class::VectorSym, "resize", &vectorResize<VectorSym>);
  addMember(Class::MatrixSym, "resize", &matrixResize);
}

// ---------------------------------------------------------------------------------
// Constructors and the functions the evaluator takes results back with.

octave_value_list newIndependentVariable(const octave_value_list &args, int) {
  argumentCount(args, 0, "new_IndependentVariable");
  return ovl(wrap(IV()));
}

// No argument: the integer constant 0; a real scalar: its floating constant; a text: the
// expression of that text form.
octave_value_list newSymbolicExpression(const octave_value_list &args, int) {
  const std::string f = "new_SymbolicExpression";
  if (args.length() == 0)
    return ovl(wrap(SE()));
  argumentCount(args, 1, f);
  // Text is handled first, since elementValue would refuse it.
  if (args(0).is_string())
    return ovl(wrap(SE(args(0).string_value())));
  // An IndependentVariable given here yields a SymbolicExpression object holding a copy of its
  // expression.
  return ovl(wrap(elementValue(args(0), f, 1)));
}

template<class V> octave_value_list newVector(const octave_value_list &args, int) {
  const std::string f = std::string("new_") + (std::is_same_v<V, VectorSym> ? "VectorSym" : "VectorIndep");
  // argumentCount tests for one exact number, so it is called only when there are too many
  // arguments; none and one are both valid.
  if (args.length() > 1)
    argumentCount(args, 1, f);
  return ovl(wrap(V(args.length() == 0 ? 0 : sizeArgument(args(0), f, 1))));
}

octave_value_list newMatrixSym(const octave_value_list &args, int) {
  const std::string f = "new_MatrixSym";
  // Either no argument or both sizes: a single size is refused by the count below.
  if (args.length() == 0)
    return ovl(wrap(MatrixSym()));
  argumentCount(args, 2, f);
  return ovl(wrap(MatrixSym(sizeArgument(args(0), f, 1), sizeArgument(args(1), f, 2))));
}

// The result points into the value held by args and must not be kept beyond the call.
const SymRef &singleReference(const octave_value_list &args, const char *f) {
  if (args.length() != 1)
    error("%s: must be called with only a single object", f);
  auto r = symRef(args(0));
  if (!r)
    error("%s: object is not a swig_ref", f);
  return *r;
}

// The number is the address of the object, not of the reference: copies of one reference give the
// same number, and it means nothing once the last of them is gone.
octave_value_list swigThis(const octave_value_list &args, int) {
  return ovl(octave_uint64(reinterpret_cast<std::uintptr_t>(singleReference(args, "swig_this").address())));
}

octave_value_list swigType(const octave_value_list &args, int) {
  return ovl(className(singleReference(args, "swig_type").cls()));
}

} // namespace

// The type must be registered before any of the installed functions is called: registration
// supplies the type id that symRef compares and the interpreter that the dispatch uses. On a
// second call it returns at once, and the member tables are filled with the same entries again.
void installClasses(octave::interpreter &interp) {
  registerReferenceType(interp);
  installMembers();
  installOperatorFunctions(interp);
  installFunction(interp, "new_IndependentVariable", &newIndependentVariable);
  installFunction(interp, "new_SymbolicExpression", &newSymbolicExpression);
  installFunction(interp, "new_VectorIndep", &newVector<VectorIndep>);
  installFunction(interp, "new_VectorSym", &newVector<VectorSym>);
  installFunction(interp, "new_MatrixSym", &newMatrixSym);
  installFunction(interp, "swig_this", &swigThis);
  installFunction(interp, "swig_type", &swigType);
}

}
