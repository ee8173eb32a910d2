/*
 * Reads a matrix from text in two stages: the parser turns the characters into nested rows, then a
 * constructor of the matrix class turns the rows into a matrix. Only a finished result is stored
 * into the argument, by one of three routes chosen at compile time from the shape and storage. The
 * template body is visible in this source alone, so the list of instantiations at the end decides
 * which matrix types can be read.
 */
#include "matrix/matrix_reader.h"

#include <complex>
#include <type_traits>
#include <utility>

#include "matrix/matrices.h"
#include "matrix/symbolic_matrix_text.h"
#include "matrix/text_grammar.h"

namespace talvix {

// The order parse, build, store gives the guarantee that a failed read leaves A alone: both the
// parser and the constructors report bad input by throwing, and both have finished before A is
// first written. Keep any new check ahead of the store.
template <class Shape, class Row, class Col, class AT>
std::istream &operator>>(std::istream &s, Matrix<Shape, Row, Col, AT> &A) {
  // Parsing restores the stream's flags itself; nothing below touches the stream. The
  // argument is written only after the result has been built.
  if constexpr (detail::isSymbolic<AT>) resetSymbolicTextDepth();  // counted afresh for every read
  // For example, "[1, 2; 3, 4]" becomes {{1, 2}, {3, 4}}. The rows know nothing of the target's
  // shape; whether they fit is decided by the constructor called below.
  const std::vector<std::vector<AT>> rows = readNestedRows<AT>(s);
  // The discarded branches are not instantiated, so a shape needs only the constructor and the
  // assignment that its own branch uses.
  if constexpr (std::is_same_v<Shape, Rotation>) {
    // The general matrix fixes the size at 3 by 3 and takes the nine numbers as they are. It is
    // built directly from the rows, so a rotation can be read for an element type whose general 3
    // by 3 matrix has no reader of its own.
    const Matrix<General, Fixed<3>, Fixed<3>, AT> general(rows);
    A = general;
  } else if constexpr (std::is_same_v<Shape, Symmetric> && !std::is_same_v<Row, Ref>) {
    // Fixed order: the whole storage is copied, the unstored triangle included.
    const Matrix<Shape, Row, Col, AT> result(rows);
    A = result;
  } else {
    // Not const, unlike the results in the other branches, because the next line moves from it.
    Matrix<Shape, Row, Col, AT> result(rows);
    // This operator, rather than plain assignment, lets a Ref matrix change its size or write
    // through into storage that it shares, and lets Var storage take over the array instead of
    // copying it.
    A <<= std::move(result);
  }
  return s;
}

// Emits one explicit instantiation. The arguments are split at commas, so a type with a comma
// outside parentheses cannot be passed directly.
#define TALVIX_READER(Shape, Row, Col, AT) \
  template std::istream &operator>>(std::istream &, Matrix<Shape, Row, Col, AT> &);

// A matrix type absent from this list compiles where it is read but fails at link time. Each
// combination may appear only once, since a second explicit instantiation of the same operator is
// an error. The writer has its own list, so a type that must be both read and printed needs an
// entry in each.
TALVIX_READER(General, Ref, Ref, double)
TALVIX_READER(General, Var, Var, double)
TALVIX_READER(General, Var, Fixed<1>, double)
TALVIX_READER(General, Var, Fixed<2>, double)
TALVIX_READER(General, Var, Fixed<3>, double)
TALVIX_READER(General, Fixed<1>, Var, double)
TALVIX_READER(General, Fixed<2>, Var, double)
TALVIX_READER(General, Fixed<3>, Var, double)
TALVIX_READER(General, Fixed<6>, Var, double)
TALVIX_READER(General, Fixed<2>, Fixed<1>, double)
TALVIX_READER(General, Fixed<3>, Fixed<1>, double)
TALVIX_READER(General, Fixed<4>, Fixed<1>, double)
TALVIX_READER(General, Fixed<5>, Fixed<1>, double)
TALVIX_READER(General, Fixed<6>, Fixed<1>, double)
TALVIX_READER(General, Fixed<1>, Fixed<2>, double)
TALVIX_READER(General, Fixed<1>, Fixed<3>, double)
TALVIX_READER(General, Fixed<1>, Fixed<4>, double)
TALVIX_READER(General, Fixed<1>, Fixed<5>, double)
TALVIX_READER(General, Fixed<1>, Fixed<6>, double)
TALVIX_READER(General, Fixed<2>, Fixed<2>, double)
TALVIX_READER(General, Fixed<3>, Fixed<3>, double)
TALVIX_READER(General, Fixed<6>, Fixed<6>, double)
TALVIX_READER(Symmetric, Ref, Ref, double)
TALVIX_READER(Symmetric, Fixed<2>, Fixed<2>, double)
TALVIX_READER(Symmetric, Fixed<3>, Fixed<3>, double)
TALVIX_READER(Rotation, Fixed<3>, Fixed<3>, double)
TALVIX_READER(General, Ref, Ref, std::complex<double>)
TALVIX_READER(General, Ref, Ref, int)
TALVIX_READER(General, Var, Fixed<1>, int)
TALVIX_READER(General, Var, Var, int)
TALVIX_READER(Diagonal, Ref, Ref, double)

TALVIX_READER(General, Ref, Ref, SymbolicExpression)
TALVIX_READER(General, Var, Var, SymbolicExpression)
TALVIX_READER(General, Var, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Var, Fixed<2>, SymbolicExpression)
TALVIX_READER(General, Var, Fixed<3>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Var, SymbolicExpression)
TALVIX_READER(General, Fixed<2>, Var, SymbolicExpression)
TALVIX_READER(General, Fixed<3>, Var, SymbolicExpression)
TALVIX_READER(General, Fixed<2>, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Fixed<3>, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Fixed<4>, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Fixed<5>, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Fixed<6>, Fixed<1>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Fixed<2>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Fixed<3>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Fixed<4>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Fixed<5>, SymbolicExpression)
TALVIX_READER(General, Fixed<1>, Fixed<6>, SymbolicExpression)
TALVIX_READER(General, Fixed<2>, Fixed<2>, SymbolicExpression)
TALVIX_READER(General, Fixed<3>, Fixed<3>, SymbolicExpression)
TALVIX_READER(General, Fixed<6>, Fixed<6>, SymbolicExpression)
TALVIX_READER(Symmetric, Ref, Ref, SymbolicExpression)
TALVIX_READER(Symmetric, Fixed<2>, Fixed<2>, SymbolicExpression)
TALVIX_READER(Symmetric, Fixed<3>, Fixed<3>, SymbolicExpression)
TALVIX_READER(Rotation, Fixed<3>, Fixed<3>, SymbolicExpression)

TALVIX_READER(General, Ref, Ref, IndependentVariable)
TALVIX_READER(General, Var, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Var, IndependentVariable)
TALVIX_READER(General, Fixed<2>, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<3>, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<4>, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<5>, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<6>, Fixed<1>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Fixed<2>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Fixed<3>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Fixed<4>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Fixed<5>, IndependentVariable)
TALVIX_READER(General, Fixed<1>, Fixed<6>, IndependentVariable)
TALVIX_READER(Rotation, Fixed<3>, Fixed<3>, IndependentVariable)

#undef TALVIX_READER

} // namespace talvix
