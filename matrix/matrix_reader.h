#ifndef TALVIX_MATRIX_READER_H
#define TALVIX_MATRIX_READER_H

// Reading matrices and vectors in the bracketed text format («[1, 2; 3, 4]», «3.5», «[]»;
// the grammar is described in matrix/text_grammar.h).

#include <istream>

#include "matrix/types.h"
#include "matrix/export.h"

namespace talvix {

// Reads one scalar, vector or matrix from `s` into `A` and returns `s`.
//
// The text is parsed into nested rows, the constructor from nested rows of A's class
// checks the sizes (and the symmetry), and the result is stored into A with the effect of
// `A <<= result`: a Ref matrix of the same size is written through its leading dimension
// (so a view writes into the storage it shares), else it gets a new block of its own; Var
// storage takes the result's array; Fixed storage copies; a rotation matrix takes the nine
// numbers of the general 3x3 matrix read, without any check of orthogonality.
//
// Throws std::runtime_error:
//  - "The stream does not contain a valid scalar, vector or matrix expression. Not parsed
//    content of stream:\n" followed by what the stream held after the examined text, when
//    the text does not match the grammar;
//  - NumberOutOfRange (a std::range_error) "The number <text> at character <n> is out of
//    range of a double." for a number beyond the largest double;
//  - the size, row-length or symmetry message of the constructor from nested rows.
// On failure A is unchanged. The stream's format flags are restored on every way out; the
// examined characters are consumed; after a bracketed matrix the stream stands right after
// "]", after a bare scalar right after the character that ended it.
//
// Compiled into the matrix library for these element types and shapes (vectors and row
// vectors are read through their matrix shapes):
//   double: General Ref x Ref, Var x Var, Var x Fixed<1|2|3>, Fixed<1|2|3|6> x Var,
//           Fixed<2..6> x Fixed<1>, Fixed<1> x Fixed<2..6>, Fixed<2|3|6> square;
//           Symmetric Ref, Fixed<2|3>; Rotation Fixed<3>;
//   std::complex<double>: General Ref x Ref;
//   int: General Ref x Ref, Var x Fixed<1>, Var x Var;
//   double: Diagonal Ref (the full square text; off the diagonal |a| <= 1e-13, else
//           "The input is not diagonal.", rows of other lengths "The rows of the input
//           have different lenght.");
//   SymbolicExpression (elements as expression texts) and IndependentVariable (UUIDs):
//           see matrix/symbolic_matrix_text.h.
template <class Shape, class Row, class Col, class AT>
TALVIX_EXPORT std::istream &operator>>(std::istream &s, Matrix<Shape, Row, Col, AT> &A);

} // namespace talvix

#endif
