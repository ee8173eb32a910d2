/*
 * Gives the Rotation shape a dense, fixed-size matrix with element access, BLAS layout queries and
 * conversions. Matrices of another shape come in through detail::copyElements; nested rows and
 * text first become a temporary general 3 x 3 matrix and then take that same path. Orthogonality
 * is left to the caller: init, set and the writable element references can break it, and T() is
 * the inverse only while it holds.
 */
#ifndef TALVIX_ROTATION_MATRIX_H
#define TALVIX_ROTATION_MATRIX_H

// 3 x 3 rotation matrix: nine elements inside the object, row by row, element (i, j) at
// ele[3*i + j]. Nothing checks that it is orthogonal.

#include <cblas.h>

#include <string>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/fixed_general_matrix.h"
#include "matrix/nested_rows.h"
#include "matrix/types.h"

namespace talvix {

template <class AT> class Matrix<Rotation, Fixed<3>, Fixed<3>, AT> {
 public:
  typedef AT value_type;
  typedef Rotation shape_type;
  typedef Fixed<3> row_type;
  typedef Fixed<3> col_type;

  AT ele[9];

  // Value-initializes the elements, so for double the default is the zero matrix, not the
  // identity.
  Matrix() : ele() {}
  // Leaves ele unset for built-in number types; write each element before reading it.
  explicit Matrix(Noinit) {}
  Matrix(Init, const AT& a) { init(a); }
  explicit Matrix(Eye, const AT& a = AT(1)) { init(EYE, a); }
  // The two sizes are unnamed and ignored: whatever is passed, the matrix stays 3 x 3.
  Matrix(int, int, Noinit) {}
  Matrix(int, int, Init, const AT& a) { init(a); }
  Matrix(int, int, Eye, const AT& a = AT(1)) { init(EYE, a); }
  // From a 3 x 3 matrix of another shape (its nine elements, unchecked).
  template <class Shape, class Row, class Col, class AT2> explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
  }
  // From nested rows: read as a general 3 x 3 matrix.
  explicit Matrix(const NestedRows<AT>& rows) : Matrix(Matrix<General, Fixed<3>, Fixed<3>, AT>(rows)) {}
  explicit Matrix(const std::string& text) : Matrix(Matrix<General, Fixed<3>, Fixed<3>, AT>(text)) {}
  explicit Matrix(const char* text) : Matrix(std::string(text)) {}

  // Being a template, this does not replace the implicit copy assignment, which handles a source
  // of exactly the same type.
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    return operator=(A);
  }

  AT& operator()(int i, int j) { return ele[3 * i + j]; }
  const AT& operator()(int i, int j) const { return ele[3 * i + j]; }
  AT& e(int i, int j) { return ele[3 * i + j]; }
  const AT& e(int i, int j) const { return ele[3 * i + j]; }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  static constexpr int rows() { return 3; }
  static constexpr int cols() { return 3; }
  static constexpr int size() { return 3; }
  // Distance between the starts of neighbouring rows: element (1, 2) is at 3*1 + 2 = 5.
  static constexpr int ldim() { return 3; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  // Sets all nine elements to a. The rows are then equal, so the result is not a rotation; use the
  // Eye form for the identity.
  Matrix& init(const AT& a) {
    for (int k = 0; k < 9; ++k) ele[k] = a;
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillEye(*this, a);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  // Returns a copy gathered with stride 3: col(1) reads ele[1], ele[4] and ele[7].
  Vector<Fixed<3>, AT> col(int j) const {
    Vector<Fixed<3>, AT> x(NONINIT);
    for (int i = 0; i < 3; ++i) x(i) = ele[3 * i + j];
    return x;
  }
  RowVector<Fixed<3>, AT> row(int i) const {
    RowVector<Fixed<3>, AT> x(NONINIT);
    for (int j = 0; j < 3; ++j) x(j) = ele[3 * i + j];
    return x;
  }
  // The transpose (the inverse rotation).
  Matrix T() const {
    Matrix A(NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }
  // Overwrites column j, reading x(0) to x(2). After replacing a single column, the caller must
  // see that the three are still orthonormal.
  template <class S, class AT2> Matrix& set(int j, const Vector<S, AT2>& x) {
    for (int i = 0; i < 3; ++i) ele[3 * i + j] = x(i);
    return *this;
  }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
