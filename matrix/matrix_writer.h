#ifndef TALVIX_MATRIX_WRITER_H
#define TALVIX_MATRIX_WRITER_H

// Writes matrices and vectors in the bracketed text format: "[", the rows joined by
// "; ", "]"; a row is its elements joined by ", ". Element texts come from the scalar
// generators (e.g. 1.0e00 for the double 1), never from the stream's format settings.
// A symmetric matrix is written as its full square from the stored lower triangle.
//
//   [1.0e00, 2.0e00; 3.0e00, 4.0e00]     2×2 double matrix
//   [7; 8; 9]                            int column vector
//
// Defined in the library for the general, symmetric and rotation matrices (and with them
// every vector) of double, int, complex and symbolic elements in common use.

#include "matrix/types.h"

#include <iosfwd>
#include "matrix/export.h"

namespace talvix {

template <class Type, class Row, class Col, class AT>
TALVIX_EXPORT std::ostream &operator<<(std::ostream &os, const Matrix<Type, Row, Col, AT> &A);

} // namespace talvix

#endif
