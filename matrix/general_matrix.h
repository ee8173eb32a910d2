#ifndef TALVIX_GENERAL_MATRIX_H
#define TALVIX_GENERAL_MATRIX_H

// General matrix over shared, reference-counted storage (Ref x Ref): column-major with a
// leading dimension lda; element (i, j) at ele[i + j*lda]. Views share the block of the
// viewed matrix; copies get a fresh compact block (lda = rows).

#include <cblas.h>

#include <cmath>
#include <string>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/general_writes.h"
#include "matrix/memory.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/types.h"

namespace talvix {

template <class AT> class Matrix<General, Ref, Ref, AT>
    : public detail::GeneralWrites<Matrix<General, Ref, Ref, AT>, AT> {
 public:
  static constexpr const char* sourceName = "general_matrix";
  using Writes = detail::GeneralWrites<Matrix, AT>;
  using Writes::add;
  using Writes::set;
  using Writes::sub;

  typedef AT value_type;
  typedef General shape_type;
  typedef Ref row_type;
  typedef Ref col_type;

  Memory<AT> memory;  // block shared with every view on it
  AT* ele;            // element (0, 0) of this matrix
  int m;              // rows
  int n;              // columns
  int lda;            // distance in elements from one column to the next

  // Empty: a block holding only its count, no elements, m = n = lda = 0.
  Matrix() : memory(), ele(nullptr), m(0), n(0), lda(0) {}
  // m x n zero matrix.
  Matrix(int m_, int n_) : Matrix(m_, n_, NONINIT) { detail::clearNumeric(*this); }
  Matrix(int m_, int n_, Noinit)
      : memory(static_cast<long long>(detail::checkedCount<AT>(m_, n_))), ele(memory.get()), m(m_), n(n_), lda(m_) {}
  Matrix(int m_, int n_, Init, const AT& a) : Matrix(m_, n_, NONINIT) { detail::fillElements(*this, a); }
  Matrix(int m_, int n_, Eye, const AT& a = AT(1)) : Matrix(m_, n_, NONINIT) { detail::fillEye(*this, a); }
  // View on an array of the caller (column-major, lda = m); the caller keeps it alive.
  Matrix(int m_, int n_, AT* external) : memory(), ele(external), m(m_), n(n_), lda(m_) {}

  // Copies always get a fresh compact block.
  Matrix(const Matrix& A) : Matrix(A.m, A.n, NONINIT) { detail::copyElements(*this, A); }
  // From another storage of the general shape (converting the element order).
  template <class Row, class Col, class AT2>
  Matrix(const Matrix<General, Row, Col, AT2>& A) : Matrix(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  // From another shape: every element written out in full.
  template <class Shape, class Row, class Col, class AT2,
            std::enable_if_t<!std::is_same_v<Shape, General>, int> = 0>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  // From nested rows: every row as long as row 0.
  explicit Matrix(const NestedRows<AT>& rows)
      : Matrix(static_cast<int>(rows.size()), detail::commonRowLength(rows), NONINIT) {
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) (*this)(i, j) = rows[i][j];
  }

  // Writes into the existing storage (sizes must agree); never allocates or detaches.
  Matrix& operator=(const Matrix& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  // Takes the source's sizes first (a fresh block when they differ), then copies.
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    if (m != A.rows() || n != A.cols()) resize(A.rows(), A.cols(), NONINIT);
    detail::copyElements(*this, A);
    return *this;
  }
  Matrix& operator<<=(const Matrix& A) { return operator<<= <General, Ref, Ref, AT>(A); }
  // Makes this a view on the whole of A.
  Matrix& operator&=(const Matrix& A) { return ref(A); }

  AT& operator()(int i, int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < m, "general_matrix", "i<m");
    TALVIX_SYMBOLIC_ASSERT(AT, j < n, "general_matrix", "j<n");
    return ele[i + j * lda];
  }
  const AT& operator()(int i, int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < m, "general_matrix", "i<m");
    TALVIX_SYMBOLIC_ASSERT(AT, j < n, "general_matrix", "j<n");
    return ele[i + j * lda];
  }
  AT& e(int i, int j) { return ele[i + j * lda]; }
  const AT& e(int i, int j) const { return ele[i + j * lda]; }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  int rows() const { return m; }
  int cols() const { return n; }
  int ldim() const { return lda; }
  CBLAS_ORDER blasOrder() const { return CblasColMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  // Fresh storage of the new size; the old contents are not kept.
  Matrix& resize(int m_, int n_, Noinit) {
    memory.resize(static_cast<long long>(detail::checkedCount<AT>(m_, n_)));
    ele = memory.get();
    m = m_;
    n = n_;
    lda = m_;
    return *this;
  }
  Matrix& resize(int m_, int n_, Init, const AT& a) { return resize(m_, n_, NONINIT).init(a); }
  Matrix& resize(int m_, int n_, Eye, const AT& a = AT(1)) { return resize(m_, n_, NONINIT).init(EYE, a); }
  Matrix& resize(int m_, int n_) { return detail::clearNumeric(resize(m_, n_, NONINIT)); }

  Matrix& init(const AT& a) {
    detail::fillElements(*this, a);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillEye(*this, a);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  // Views: this becomes rows I x columns J of A (or all of A), sharing A's block.
  Matrix& ref(const Matrix& A, const RangeV& I, const RangeV& J) {
    if (this != &A) memory = A.memory;
    ele = A.ele + J.start() * A.lda + I.start();
    m = I.size();
    n = J.size();
    lda = A.lda;
    return *this;
  }
  Matrix& ref(const Matrix& A) { return ref(A, RangeV(0, A.m - 1), RangeV(0, A.n - 1)); }

  // Copies of a block, a row, a column and the transpose.
  Matrix operator()(const RangeV& I, const RangeV& J) const {
    Matrix A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  RowVector<Ref, AT> row(int i) const {
    RowVector<Ref, AT> x(n, NONINIT);
    for (int j = 0; j < n; ++j) x(j) = (*this)(i, j);
    return x;
  }
  Vector<Ref, AT> col(int j) const {
    Vector<Ref, AT> x(m, NONINIT);
    for (int i = 0; i < m; ++i) x(i) = (*this)(i, j);
    return x;
  }
  Matrix T() const {
    Matrix A(n, m, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }

  // Rows I[k] over the columns of J take row k of A; rows I[k] of column j take x(k).
  template <class Shape, class Row, class Col, class AT2>
  Matrix& set(const Indices& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    for (int k = 0; k < I.size(); ++k)
      for (int c = J.start(); c <= J.end(); ++c) (*this)(I[k], c) = A(k, c - J.start());
    return *this;
  }
  template <class S, class AT2> Matrix& set(const Indices& I, int j, const Vector<S, AT2>& x) {
    for (int k = 0; k < I.size(); ++k) (*this)(I[k], j) = x(k);
    return *this;
  }

  // Number of elements with |a(i, j)| > 1e-16, plus every diagonal element.
  int nonZeroElements() const {
    int count = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i)
        if (i == j || std::abs((*this)(i, j)) > 1e-16) ++count;
    return count;
  }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
