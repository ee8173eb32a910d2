/*
 * Prints a matrix as bracketed text, elements separated by ", " and rows by "; ". The elements are
 * first copied into nested vectors, the form that the Boost Spirit Karma rules take as their
 * attribute, and one generate call then writes them to the stream. The rules depend on the element
 * type alone, while the shape matters only when an element is fetched. As the templates are
 * defined in this source, the list at the end fixes which matrix types can be printed.
 */
#include "matrix/matrix_writer.h"

#include "matrix/matrices.h"
#include "matrix/symbolic_text.h"
#include "matrix/text_grammar.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace talvix {

namespace karma = boost::spirit::karma;

namespace {

// Element (i, j) as the matrix presents it; a symmetric matrix from its lower triangle.
template <class Type, class Row, class Col, class AT>
AT element(const Matrix<Type, Row, Col, AT> &A, int i, int j) {
  // Element (0, 1) of a symmetric matrix is fetched as (1, 0), so the output is the full square
  // and both halves agree.
  if constexpr (std::is_same_v<Type, Symmetric>)
    return A(std::max(i, j), std::min(i, j));
  else
    return A(i, j);
}

// Do not copy or move an object of this type: Karma rules refer to one another by reference, so
// the matrix rule of a copy would still use the row rule of the first object.
template <class AT>
struct WriterRules {
  karma::rule<KarmaIterator, std::vector<AT>()> row;
  karma::rule<KarmaIterator, std::vector<std::vector<AT>>()> matrix;
  WriterRules() {
    // The list operator fails on an empty container; the leading minus makes it optional, so an
    // empty row prints nothing instead of failing.
    row = -(getBoostSpiritKarmaRule<AT>() % ", ");
    // Likewise a matrix without rows gives "[]", while two rows of two give the form "[a, b; c,
    // d]".
    matrix = '[' << -(row % "; ") << ']';
  }
};

} // namespace

template <class Type, class Row, class Col, class AT>
std::ostream &operator<<(std::ostream &os, const Matrix<Type, Row, Col, AT> &A) {
  // One pair of rules per element type: they depend on nothing else of the instance.
  static const WriterRules<AT> rules;
  // Costs a temporary copy of every element. In return all elements have been fetched before the
  // first character is written, so an exception while fetching leaves the stream untouched.
  std::vector<std::vector<AT>> rows(A.rows());
  for (int i = 0; i < A.rows(); ++i) {
    rows[i].reserve(A.cols());
    for (int j = 0; j < A.cols(); ++j) rows[i].push_back(element(A, i, j));
  }
  // Failure is reported by an exception, not just through the stream's state; part of the text may
  // already have been written by then.
  if (!karma::generate(KarmaIterator(os), rules.matrix, rows)) throw std::runtime_error("Failed to write matrix to stream");
  return os;
}

// One explicit instantiation for each use; a type that is not listed fails at link time when
// printed.
#define TALVIX_WRITER(Type, Row, Col, AT) \
  template std::ostream &operator<<(std::ostream &, const Matrix<Type, Row, Col, AT> &);
// Covers shapes printed for both double and int. Shapes wanted for one element type only use
// TALVIX_WRITER directly, as the rotation and diagonal matrices do.
#define TALVIX_WRITER_NUMBERS(Type, Row, Col) \
  TALVIX_WRITER(Type, Row, Col, double)       \
  TALVIX_WRITER(Type, Row, Col, int)

// Keep each combination unique, also across the helper macros. TALVIX_WRITER_FIXED(1) would expand
// to the same 1 by 1 instantiation three times, which is why that shape has a line of its own and
// the macro starts at 2.
TALVIX_WRITER(Rotation, Fixed<3>, Fixed<3>, double)
TALVIX_WRITER(Rotation, Fixed<3>, Fixed<3>, SymbolicExpression)
TALVIX_WRITER_NUMBERS(Symmetric, Ref, Ref)
TALVIX_WRITER_NUMBERS(Symmetric, Var, Var)
TALVIX_WRITER_NUMBERS(Symmetric, Fixed<2>, Fixed<2>)
TALVIX_WRITER_NUMBERS(Symmetric, Fixed<3>, Fixed<3>)
TALVIX_WRITER_NUMBERS(Symmetric, Fixed<4>, Fixed<4>)
TALVIX_WRITER_NUMBERS(Symmetric, Fixed<6>, Fixed<6>)
TALVIX_WRITER_NUMBERS(General, Ref, Ref)
TALVIX_WRITER_NUMBERS(General, Var, Var)
TALVIX_WRITER_NUMBERS(General, Var, Fixed<1>)
TALVIX_WRITER_NUMBERS(General, Var, Fixed<2>)
TALVIX_WRITER_NUMBERS(General, Var, Fixed<3>)
TALVIX_WRITER_NUMBERS(General, Var, Fixed<4>)
TALVIX_WRITER_NUMBERS(General, Fixed<1>, Var)
TALVIX_WRITER_NUMBERS(General, Fixed<2>, Var)
TALVIX_WRITER_NUMBERS(General, Fixed<3>, Var)
TALVIX_WRITER_NUMBERS(General, Fixed<6>, Var)
#define TALVIX_WRITER_FIXED(N)                         \
  TALVIX_WRITER_NUMBERS(General, Fixed<N>, Fixed<1>)   \
  TALVIX_WRITER_NUMBERS(General, Fixed<1>, Fixed<N>)   \
  TALVIX_WRITER_NUMBERS(General, Fixed<N>, Fixed<N>)
TALVIX_WRITER_NUMBERS(General, Fixed<1>, Fixed<1>)
TALVIX_WRITER_FIXED(2)
TALVIX_WRITER_FIXED(3)
TALVIX_WRITER_FIXED(4)
TALVIX_WRITER_FIXED(5)
TALVIX_WRITER_FIXED(6)
TALVIX_WRITER(General, Ref, Ref, std::complex<double>)
TALVIX_WRITER(Diagonal, Ref, Ref, double)

TALVIX_WRITER(Symmetric, Ref, Ref, SymbolicExpression)
TALVIX_WRITER(Symmetric, Var, Var, SymbolicExpression)
TALVIX_WRITER(Symmetric, Fixed<2>, Fixed<2>, SymbolicExpression)
TALVIX_WRITER(Symmetric, Fixed<3>, Fixed<3>, SymbolicExpression)
TALVIX_WRITER(General, Ref, Ref, SymbolicExpression)
TALVIX_WRITER(General, Var, Var, SymbolicExpression)
TALVIX_WRITER(General, Var, Fixed<1>, SymbolicExpression)
TALVIX_WRITER(General, Var, Fixed<2>, SymbolicExpression)
TALVIX_WRITER(General, Var, Fixed<3>, SymbolicExpression)
TALVIX_WRITER(General, Fixed<1>, Var, SymbolicExpression)
TALVIX_WRITER(General, Fixed<2>, Var, SymbolicExpression)
TALVIX_WRITER(General, Fixed<3>, Var, SymbolicExpression)
#define TALVIX_WRITER_FIXED_VECTORS(N, AT)          \
  TALVIX_WRITER(General, Fixed<N>, Fixed<1>, AT) \
  TALVIX_WRITER(General, Fixed<1>, Fixed<N>, AT)
TALVIX_WRITER_FIXED_VECTORS(2, SymbolicExpression)
TALVIX_WRITER_FIXED_VECTORS(3, SymbolicExpression)
TALVIX_WRITER_FIXED_VECTORS(4, SymbolicExpression)
TALVIX_WRITER_FIXED_VECTORS(5, SymbolicExpression)
TALVIX_WRITER_FIXED_VECTORS(6, SymbolicExpression)
TALVIX_WRITER(General, Fixed<2>, Fixed<2>, SymbolicExpression)
TALVIX_WRITER(General, Fixed<3>, Fixed<3>, SymbolicExpression)
TALVIX_WRITER(General, Fixed<6>, Fixed<6>, SymbolicExpression)

TALVIX_WRITER(Rotation, Fixed<3>, Fixed<3>, IndependentVariable)
TALVIX_WRITER(General, Ref, Ref, IndependentVariable)
TALVIX_WRITER(General, Var, Fixed<1>, IndependentVariable)
TALVIX_WRITER(General, Fixed<1>, Var, IndependentVariable)
TALVIX_WRITER_FIXED_VECTORS(2, IndependentVariable)
TALVIX_WRITER_FIXED_VECTORS(3, IndependentVariable)
TALVIX_WRITER_FIXED_VECTORS(4, IndependentVariable)
TALVIX_WRITER_FIXED_VECTORS(5, IndependentVariable)
TALVIX_WRITER_FIXED_VECTORS(6, IndependentVariable)

} // namespace talvix
