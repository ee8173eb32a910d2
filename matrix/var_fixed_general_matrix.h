/*
 * Stores a matrix whose row count is set at run time and whose column count is compiled in, and
 * manages the heap array behind it. The filling constructors first run the NONINIT one, which only
 * allocates, and then write the elements. Assignment from an lvalue writes into the existing array
 * and keeps M, <<= takes the source's row count first, and the move forms take over the source's
 * array. M and ele describe one block, so code that replaces one must replace the other.
 */
#ifndef TALVIX_VAR_FIXED_GENERAL_MATRIX_H
#define TALVIX_VAR_FIXED_GENERAL_MATRIX_H

// General matrix of a run-time number of rows and N columns (fixed): one owned row-major
// array, element (i, j) at ele[i*N + j]. The column vector of run-time length derives
// from the N = 1 instance; MatVx3 holds one point per row.

#include <cblas.h>

#include <algorithm>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/general_writes.h"
#include "matrix/memory.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/talvix_assert.h"
#include "matrix/types.h"

namespace talvix {

template <int N, class AT> class Matrix<General, Var, Fixed<N>, AT>
    : public detail::GeneralWrites<Matrix<General, Var, Fixed<N>, AT>, AT> {
 public:
  static constexpr const char* sourceName = "var_fixed_general_matrix";
  using Writes = detail::GeneralWrites<Matrix, AT>;
  using Writes::add;
  using Writes::set;
  using Writes::sub;

  typedef AT value_type;
  typedef General shape_type;
  typedef Var row_type;
  typedef Fixed<N> col_type;

  int M;    // rows
  // Null in a default or moved-from matrix. Offsets are computed in int, so M*N must fit in one.
  AT* ele;  // owned array of M*N elements, row by row

  Matrix() : M(0), ele(nullptr) {}
  explicit Matrix(int m) : Matrix(m, NONINIT) { detail::clearNumeric(*this); }
  Matrix(int m, Noinit) : M(0), ele(detail::allocateArray<AT>(m, N)) { M = m; }
  // Once the delegated constructor returns, the object counts as constructed, so the destructor
  // still frees the array if init throws.
  Matrix(int m, Init, const AT& a) : Matrix(m, NONINIT) { init(a); }
  Matrix(int m, Eye, const AT& a = AT(1)) : Matrix(m, NONINIT) { init(EYE, a); }
  // Forms with both sizes; the column count is N.
  Matrix(int m, int) : Matrix(m) {}
  Matrix(int m, int n, Noinit) : Matrix(m, NONINIT) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "var_fixed_general_matrix", "n==N");
  }
  Matrix(int m, int n, Init, const AT& a) : Matrix(m, INIT, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "var_fixed_general_matrix", "n==N");
  }
  Matrix(int m, int n, Eye, const AT& a = AT(1)) : Matrix(m, EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "var_fixed_general_matrix", "n==N");
  }
  Matrix(const Matrix& A) : Matrix(A.M, NONINIT) { std::copy(A.ele, A.ele + M * N, ele); }
  // Emptying A keeps its destructor from freeing the array that now belongs here.
  Matrix(Matrix&& A) noexcept : M(A.M), ele(A.ele) {
    A.M = 0;
    A.ele = nullptr;
  }
  // From another storage: columns 0 to N-1 of the source (which has N columns).
  template <class Row, class Col, class AT2>
  Matrix(const Matrix<General, Row, Col, AT2>& A) : Matrix(A.rows(), NONINIT) {
    detail::copyElements(*this, A);
  }
  template <class Shape, class Row, class Col, class AT2,
            std::enable_if_t<!std::is_same_v<Shape, General>, int> = 0>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), NONINIT) {
    detail::copyElements(*this, A);
  }
  // From nested rows: every row of exactly N elements; no rows give 0 rows.
  explicit Matrix(const NestedRows<AT>& rows) : M(0), ele(nullptr) {
    // Runs before the allocation, and the copies below depend on it: each takes its row's own
    // length, so a longer row would spill into the next. With N = 3, row 2 fills ele[6] to ele[8].
    detail::checkVarFixed(rows, N);
    ele = detail::allocateArray<AT>(static_cast<long long>(rows.size()), N);
    M = static_cast<int>(rows.size());
    for (int i = 0; i < M; ++i) std::copy(rows[i].begin(), rows[i].end(), ele + i * N);
  }
  ~Matrix() { detail::freeArray(ele); }

  // Keeps M and copies M*N elements, so A must have at least M rows. The self check is needed
  // because std::copy may not write to the start of its own input.
  Matrix& operator=(const Matrix& A) {
    if (this != &A) std::copy(A.ele, A.ele + M * N, ele);
    return *this;
  }
  // Unlike the copy, this changes the row count: a 2-row matrix assigned a 5-row temporary ends
  // with 5 rows.
  Matrix& operator=(Matrix&& A) noexcept { return take(A); }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& src) {
    talvix_assert(N == src.cols(), "var_fixed_general_matrix", __LINE__, __PRETTY_FUNCTION__, "N == src.cols()");
    // With equal row counts the array is reused and pointers from data() stay valid. Otherwise it
    // is freed before src is read, so src must not view it.
    if (M != src.rows()) resize(src.rows(), NONINIT);
    detail::copyElements(*this, src);
    return *this;
  }
  // The explicit template arguments pick the template above; a plain call would choose this
  // overload again and recurse without end.
  Matrix& operator<<=(const Matrix& src) { return operator<<= <General, Var, Fixed<N>, AT>(src); }
  Matrix& operator<<=(Matrix&& src) noexcept { return take(src); }

  // With N = 3, (2, 1) is ele[7]. The checks act for symbolic elements only; e(i, j) has none.
  AT& operator()(int i, int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_fixed_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_fixed_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_fixed_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_fixed_general_matrix", "j<N");
    return ele[i * N + j];
  }
  const AT& operator()(int i, int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_fixed_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_fixed_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_fixed_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_fixed_general_matrix", "j<N");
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
  static constexpr int cols() { return N; }
  int ldim() const { return N; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  // The old elements are lost. Allocating before freeing leaves the matrix as it was if the
  // allocation throws.
  Matrix& resize(int m, Noinit) {
    AT* fresh = detail::allocateArray<AT>(m, N);
    detail::freeArray(ele);
    ele = fresh;
    M = m;
    return *this;
  }
  Matrix& resize(int m, Init, const AT& a) { return resize(m, NONINIT).init(a); }
  Matrix& resize(int m, Eye, const AT& a = AT(1)) { return resize(m, NONINIT).init(EYE, a); }
  Matrix& resize(int m) { return detail::clearNumeric(resize(m, NONINIT)); }
  // Accepts the rows and columns pair that VectorCommon::resize passes; the second number is not
  // read and the column count remains N.
  Matrix& resize(int m, int, Noinit) { return resize(m, NONINIT); }
  Matrix& resize(int m, int, Init, const AT& a) { return resize(m, INIT, a); }
  Matrix& resize(int m, int, Eye, const AT& a = AT(1)) { return resize(m, EYE, a); }
  Matrix& resize(int m, int) { return resize(m); }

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

  // Ranges include both ends: I = 1..2 and J = 0..1 give a 2 x 2 copy whose (0, 0) is element (1,
  // 0) here.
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
  Vector<Var, AT> col(int j) const {
    Vector<Var, AT> x(M, NONINIT);
    for (int i = 0; i < M; ++i) x(i) = ele[i * N + j];
    return x;
  }
  Matrix<General, Fixed<N>, Var, AT> T() const {
    Matrix<General, Fixed<N>, Var, AT> A(M, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }


  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }

 private:
  // Without the self check the array would be freed and then kept. Nothing is allocated, which
  // lets the moves be noexcept.
  Matrix& take(Matrix& A) noexcept {
    if (this != &A) {
      detail::freeArray(ele);
      M = A.M;
      ele = A.ele;
      A.M = 0;
      A.ele = nullptr;
    }
    return *this;
  }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
