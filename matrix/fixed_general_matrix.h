/*
 * Implements the general matrix whose two sizes are template parameters, so loops and index
 * arithmetic use compile-time bounds. Conversions from other storages, fills and transposition go
 * through the shared element loops, which read and write by element access, while the text and
 * nested-row constructors fill the same array. Sub-blocks, rows, columns and the transpose are
 * returned as independent copies, so writing to them leaves this matrix unchanged. The pointer,
 * ldim, blasOrder and blasTrans together describe the array to CBLAS and must stay consistent with
 * the row-major index formula.
 */
#ifndef TALVIX_FIXED_GENERAL_MATRIX_H
#define TALVIX_FIXED_GENERAL_MATRIX_H

// General matrix of M x N elements held inside the object, row by row: element (i, j) at
// ele[i*N + j]. Never allocates; copying copies the elements.

#include <cblas.h>

#include <string>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/general_writes.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/talvix_assert.h"
#include "matrix/types.h"

namespace talvix {

template <int M, int N, class AT> class Matrix<General, Fixed<M>, Fixed<N>, AT>
    : public detail::GeneralWrites<Matrix<General, Fixed<M>, Fixed<N>, AT>, AT> {
 public:
  static constexpr const char* sourceName = "fixed_general_matrix";
  using Writes = detail::GeneralWrites<Matrix, AT>;
  using Writes::add;
  using Writes::set;
  using Writes::sub;

  typedef AT value_type;
  typedef General shape_type;
  typedef Fixed<M> row_type;
  typedef Fixed<N> col_type;

  AT ele[M * N];

  // Every element the element type's zero.
  Matrix() : ele() {}
  // Numeric elements stay indeterminate, so each must be written before it is read.
  explicit Matrix(Noinit) {}
  Matrix(Init, const AT& a) { init(a); }
  explicit Matrix(Eye, const AT& a = AT(1)) { init(EYE, a); }
  // Forms with sizes (the sizes are M and N).
  Matrix(int m, int n, Noinit) {
    // The sizes are only compared with M and N, not stored.
    TALVIX_SYMBOLIC_ASSERT(AT, m == M && n == N, "fixed_general_matrix", "m==M && n==N");
  }
  Matrix(int m, int n, Init, const AT& a) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M && n == N, "fixed_general_matrix", "m==M && n==N");
    init(a);
  }
  Matrix(int m, int n, Eye, const AT& a = AT(1)) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M && n == N, "fixed_general_matrix", "m==M && n==N");
    init(EYE, a);
  }
  // From another storage: the first M x N elements of the source.
  template <class Row, class Col, class AT2> Matrix(const Matrix<General, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
  }
  // Kept apart from the constructor above so that a change of shape must be written explicitly.
  // Elements the source does not store come from its element access, so a diagonal source gives
  // zeros off the diagonal.
  template <class Shape, class Row, class Col, class AT2,
            std::enable_if_t<!std::is_same_v<Shape, General>, int> = 0>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
  }
  // From nested rows: exactly M rows of N elements.
  explicit Matrix(const NestedRows<AT>& rows) {
    // Must run before the loops, which index rows[i][j] without checking.
    detail::checkFixedFixed(rows, M, N);
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < N; ++j) ele[i * N + j] = rows[i][j];
  }
  // From the text of a matrix; nothing but white space may follow it.
  explicit Matrix(const std::string& text) { detail::readFromText(*this, text); }
  explicit Matrix(const char* text) : Matrix(std::string(text)) {}

  // Stricter than the converting constructors: a 3 x 3 target can be constructed from the corner
  // of a 6 x 6 source, but assignment asserts equal sizes. Assignment from the same type uses the
  // implicit copy assignment instead.
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    talvix_assert(A.rows() == M, "fixed_general_matrix", __LINE__, __PRETTY_FUNCTION__, "A.rows() == M");
    talvix_assert(A.cols() == N, "fixed_general_matrix", __LINE__, __PRETTY_FUNCTION__, "A.cols() == N");
    detail::copyElements(*this, A);
    return *this;
  }
  // The sizes are fixed, so unlike in resizable storages this cannot adopt the source's size; it
  // is plain assignment with the same size asserts.
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    return operator=(A);
  }
  Matrix& operator<<=(const Matrix& A) { return *this = A; }

  AT& operator()(int i, int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_general_matrix", "j<N");
    return ele[i * N + j];
  }
  const AT& operator()(int i, int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_general_matrix", "j<N");
    return ele[i * N + j];
  }
  AT& e(int i, int j) { return ele[i * N + j]; }
  const AT& e(int i, int j) const { return ele[i * N + j]; }
  // Flat index into the row-major array, without a bounds check: with N = 3, e(5) is element (1,
  // 2).
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  static constexpr int rows() { return M; }
  static constexpr int cols() { return N; }
  // Distance between the starts of consecutive rows, which is the column count because storage is
  // row-major.
  static constexpr int ldim() { return N; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  Matrix& init(const AT& a) {
    for (int k = 0; k < M * N; ++k) ele[k] = a;
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  // For M != N the diagonal ends at the smaller size, and the remaining elements become zero.
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillEye(*this, a);
    return *this;
  }
  // Leaves the current elements as they are and ignores the value.
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  // The range lengths are known only at run time, hence the Var result. Its element (r, c) is
  // element (I.start() + r, J.start() + c) here.
  Matrix<General, Var, Var, AT> operator()(const RangeV& I, const RangeV& J) const {
    Matrix<General, Var, Var, AT> A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  RowVector<Fixed<N>, AT> row(int i) const {
    RowVector<Fixed<N>, AT> x(NONINIT);
    for (int j = 0; j < N; ++j) x(j) = ele[i * N + j];
    return x;
  }
  Vector<Fixed<M>, AT> col(int j) const {
    Vector<Fixed<M>, AT> x(NONINIT);
    // A column is not contiguous, so the index advances by N: with N = 3, column 1 reads ele[1],
    // ele[4], ele[7].
    for (int i = 0; i < M; ++i) x(i) = ele[i * N + j];
    return x;
  }
  Matrix<General, Fixed<N>, Fixed<M>, AT> T() const {
    Matrix<General, Fixed<N>, Fixed<M>, AT> A(NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }


  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
