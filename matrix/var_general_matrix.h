/*
 * Stores a matrix whose sizes are both set at run time, and is also the result type for blocks cut
 * out of matrices with a fixed column count. Construction, resize and take set the sizes and the
 * array together. Copy assignment writes into the existing array, <<= resizes first when the shape
 * differs, and moving from another matrix takes its array and leaves it 0 x 0. Rows, columns,
 * blocks and the transpose are returned as fresh copies, so writing to them does not reach this
 * matrix.
 */
#ifndef TALVIX_VAR_GENERAL_MATRIX_H
#define TALVIX_VAR_GENERAL_MATRIX_H

// General matrix of run-time rows and columns (Var x Var): one owned row-major array,
// element (i, j) at ele[i*N + j].

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/general_writes.h"
#include "matrix/memory.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/types.h"

namespace talvix {

// The set methods declared below would hide those of the base, so the using declarations are
// needed to keep both groups callable.
template <class AT> class Matrix<General, Var, Var, AT>
    : public detail::GeneralWrites<Matrix<General, Var, Var, AT>, AT> {
 public:
  static constexpr const char* sourceName = "var_general_matrix";
  using Writes = detail::GeneralWrites<Matrix, AT>;
  using Writes::add;
  using Writes::set;
  using Writes::sub;

  typedef AT value_type;
  typedef General shape_type;
  typedef Var row_type;
  typedef Var col_type;

  int M;    // rows
  int N;    // columns
  AT* ele;  // owned array of M*N elements, row by row

  Matrix() : M(0), N(0), ele(nullptr) {}
  Matrix(int m, int n) : Matrix(m, n, NONINIT) { detail::clearNumeric(*this); }
  Matrix(int m, int n, Noinit) : M(0), N(0), ele(detail::allocateArray<AT>(m, n)) {
    M = m;
    N = n;
  }
  Matrix(int m, int n, Init, const AT& a) : Matrix(m, n, NONINIT) { init(a); }
  Matrix(int m, int n, Eye, const AT& a = AT(1)) : Matrix(m, n, NONINIT) { init(EYE, a); }
  Matrix(const Matrix& A) : Matrix(A.M, A.N, NONINIT) { std::copy(A.ele, A.ele + M * N, ele); }
  Matrix(Matrix&& A) noexcept : M(A.M), N(A.N), ele(A.ele) {
    A.M = A.N = 0;
    A.ele = nullptr;
  }
  template <class Row, class Col, class AT2>
  Matrix(const Matrix<General, Row, Col, AT2>& A) : Matrix(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  template <class Shape, class Row, class Col, class AT2,
            std::enable_if_t<!std::is_same_v<Shape, General>, int> = 0>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  explicit Matrix(const NestedRows<AT>& rows)
      : Matrix(static_cast<int>(rows.size()), detail::commonRowLength(rows), NONINIT) {
    // Each row is copied at its own length, so this relies on all rows having the length that
    // commonRowLength returned for N.
    for (int i = 0; i < M; ++i) std::copy(rows[i].begin(), rows[i].end(), ele + i * N);
  }
  // One row per row vector, as many columns as the first has elements.
  template <class S, class AT2> explicit Matrix(const std::vector<RowVector<S, AT2>>& rows)
      : Matrix(static_cast<int>(rows.size()), rows.empty() ? 0 : rows[0].size(), NONINIT) {
    // N comes from rows[0], so later vectors need at least that many elements, and the surplus of
    // longer ones is dropped: lengths 3 and 5 give a 2 x 3 matrix. No vectors give 0 x 0.
    for (int i = 0; i < M; ++i)
      for (int j = 0; j < N; ++j) ele[i * N + j] = rows[i](j);
  }
  ~Matrix() { detail::freeArray(ele); }

  // A flat copy of M*N elements that keeps both sizes, so A must have the same shape; with another
  // column count the elements would land in other places.
  Matrix& operator=(const Matrix& A) {
    if (this != &A) std::copy(A.ele, A.ele + M * N, ele);
    return *this;
  }
  // A matrix given by value hands over its array; the source is left empty.
  Matrix& operator=(Matrix&& A) noexcept { return take(A); }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    // Nothing is allocated when the shape already matches. Otherwise the old array is freed before
    // A is read, so A must not view it.
    if (M != A.rows() || N != A.cols()) resize(A.rows(), A.cols(), NONINIT);
    detail::copyElements(*this, A);
    return *this;
  }
  Matrix& operator<<=(const Matrix& A) {
    if (this == &A) return *this;
    // Both sizes are compared, not their product: 2 x 3 and 3 x 2 each hold 6 elements but place
    // (1, 0) at ele[3] and ele[2].
    if (M != A.M || N != A.N) resize(A.M, A.N, NONINIT);
    std::copy(A.ele, A.ele + M * N, ele);
    return *this;
  }
  Matrix& operator<<=(Matrix&& A) noexcept { return take(A); }

  AT& operator()(int i, int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_general_matrix", "j<N");
    return ele[i * N + j];
  }
  const AT& operator()(int i, int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_general_matrix", "j<N");
    return ele[i * N + j];
  }
  AT& e(int i, int j) { return ele[i * N + j]; }
  const AT& e(int i, int j) const { return ele[i * N + j]; }
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  int rows() const { return M; }
  int cols() const { return N; }
  int ldim() const { return N; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  Matrix& resize(int m, int n, Noinit) {
    // The sizes change only after the allocation has succeeded, so an exception from it leaves the
    // old matrix intact.
    AT* fresh = detail::allocateArray<AT>(m, n);
    detail::freeArray(ele);
    ele = fresh;
    M = m;
    N = n;
    return *this;
  }
  // The value is read after the old array is freed, so it must not refer to an element of this
  // matrix.
  Matrix& resize(int m, int n, Init, const AT& a) { return resize(m, n, NONINIT).init(a); }
  Matrix& resize(int m, int n, Eye, const AT& a = AT(1)) { return resize(m, n, NONINIT).init(EYE, a); }
  Matrix& resize(int m, int n) { return detail::clearNumeric(resize(m, n, NONINIT)); }

  Matrix& init(const AT& a) {
    std::fill(ele, ele + M * N, a);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillEye(*this, a);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  Matrix operator()(const RangeV& I, const RangeV& J) const {
    Matrix A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  RowVector<Var, AT> row(int i) const {
    RowVector<Var, AT> x(N, NONINIT);
    for (int j = 0; j < N; ++j) x(j) = ele[i * N + j];
    return x;
  }
  Vector<Var, AT> col(int j) const {
    Vector<Var, AT> x(M, NONINIT);
    for (int i = 0; i < M; ++i) x(i) = ele[i * N + j];
    return x;
  }
  Matrix T() const {
    Matrix A(N, M, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }

  // Row k of A goes to row I[k], and A's columns count from 0: I = {4, 1} and J = 2..3 send A(0,
  // 0) to (4, 2) and A(1, 1) to (1, 3). A row listed twice keeps the later values.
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

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }

 private:
  // Takes a plain reference because the callers' named rvalue references are themselves lvalues.
  Matrix& take(Matrix& A) noexcept {
    if (this != &A) {
      detail::freeArray(ele);
      M = A.M;
      N = A.N;
      ele = A.ele;
      A.M = A.N = 0;
      A.ele = nullptr;
    }
    return *this;
  }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
