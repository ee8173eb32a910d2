/*
 * Keeps a matrix of M rows in one array that the object owns, with N as both the column count and
 * the distance between rows. Sized constructors go through the one taking NONINIT, which
 * allocates, and then fill or copy. Copy assignment writes into the existing array, while resize,
 * operator<<= and the moves may replace it and change N. N and ele have to change together,
 * because each element offset and each loop bound of M*N is computed from N.
 */
#ifndef TALVIX_FIXED_VAR_GENERAL_MATRIX_H
#define TALVIX_FIXED_VAR_GENERAL_MATRIX_H

// General matrix of M rows (fixed) and a run-time number of columns: one owned row-major
// array, element (i, j) at ele[i*N + j]. Mat3xV is the 3 x n instance.

#include <cblas.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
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

template <int M, class AT> class Matrix<General, Fixed<M>, Var, AT>
    : public detail::GeneralWrites<Matrix<General, Fixed<M>, Var, AT>, AT> {
 public:
  static constexpr const char* sourceName = "fixed_var_general_matrix";
  using Writes = detail::GeneralWrites<Matrix, AT>;
  using Writes::add;
  using Writes::set;
  using Writes::sub;

  // These four types are what the traits in fixed_products.h inspect. General, Fixed<M> and Var
  // together make isFixedRowsVarCols true for arithmetic AT, which relies on element (i, j) being
  // at data()[i * cols() + j]. FixedLayout stays false, as Var has no compile-time extent.
  typedef AT value_type;
  typedef General shape_type;
  typedef Fixed<M> row_type;
  typedef Var col_type;

  int N;    // columns
  // Null in a default-constructed or moved-from matrix, where N is 0.
  AT* ele;  // owned array of M*N elements, row by row

  Matrix() : N(0), ele(nullptr) {}
  explicit Matrix(int n) : Matrix(n, NONINIT) { detail::clearNumeric(*this); }
  // The constructors that delegate here gain cleanup: once this one has finished, an exception in
  // their own bodies runs the destructor, which frees the array.
  Matrix(int n, Noinit) : N(0), ele(detail::allocateArray<AT>(M, n)) { N = n; }
  Matrix(int n, Init, const AT& a) : Matrix(n, NONINIT) { init(a); }
  Matrix(int n, Eye, const AT& a = AT(1)) : Matrix(n, NONINIT) { init(EYE, a); }
  // Forms with both sizes; the row count is M.
  Matrix(int, int n) : Matrix(n) {}
  Matrix(int m, int n, Noinit) : Matrix(n, NONINIT) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_var_general_matrix", "m==M");
  }
  Matrix(int m, int n, Init, const AT& a) : Matrix(n, INIT, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_var_general_matrix", "m==M");
  }
  Matrix(int m, int n, Eye, const AT& a = AT(1)) : Matrix(n, EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_var_general_matrix", "m==M");
  }
  Matrix(const Matrix& A) : Matrix(A.N, NONINIT) { std::copy(A.ele, A.ele + M * N, ele); }
  // The source must give up its pointer, otherwise both destructors would free the same array.
  Matrix(Matrix&& A) noexcept : N(A.N), ele(A.ele) {
    A.N = 0;
    A.ele = nullptr;
  }
  // From another storage: rows 0 to M-1 of the source (which has M rows).
  template <class Row, class Col, class AT2>
  Matrix(const Matrix<General, Row, Col, AT2>& A) : Matrix(A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  // Other shapes convert only explicitly. The enable_if removes this overload for General sources,
  // which the implicit constructor above takes.
  template <class Shape, class Row, class Col, class AT2,
            std::enable_if_t<!std::is_same_v<Shape, General>, int> = 0>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  // From nested rows: exactly M rows, all as long as row 0.
  explicit Matrix(const NestedRows<AT>& rows) : N(0), ele(nullptr) {
    // The rows are checked before anything is allocated, so the copy loop below can rely on M rows
    // of n elements each.
    const int n = detail::checkFixedVar(rows, M);
    ele = detail::allocateArray<AT>(M, n);
    N = n;
    for (int i = 0; i < M; ++i) std::copy(rows[i].begin(), rows[i].end(), ele + i * N);
  }
  // From the text of a matrix (the bracketed matrix format); nothing but white space may
  // follow it. Delegates to the default constructor, so that the array is freed when the
  // text turns out bad after it was read.
  explicit Matrix(const std::string& text) : Matrix() { detail::readFromText(*this, text); }
  explicit Matrix(const char* text) : Matrix(std::string(text)) {}
  ~Matrix() { detail::freeArray(ele); }

  // The number of elements copied comes from this matrix's N, so A must have the same column
  // count; operator<<= is the form that adapts the size. The self test is needed because std::copy
  // does not allow the destination to start inside the source range.
  Matrix& operator=(const Matrix& A) {
    if (this != &A) std::copy(A.ele, A.ele + M * N, ele);
    return *this;
  }
  // Frees this array and takes the source's; the source is left empty.
  Matrix& operator=(Matrix&& A) noexcept { return take(A); }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyElements(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& src) {
    talvix_assert(M == src.rows(), "fixed_var_general_matrix", __LINE__, __PRETTY_FUNCTION__, "M == src.rows()");
    // With equal column counts the array is kept, so pointers from data() stay valid; otherwise
    // resize replaces it.
    if (N != src.cols()) resize(src.cols(), NONINIT);
    detail::copyElements(*this, src);
    return *this;
  }
  // The explicit template arguments select the general template above. A plain src <<= call would
  // pick this non-template overload again and recurse without end.
  Matrix& operator<<=(const Matrix& src) { return operator<<= <General, Fixed<M>, Var, AT>(src); }
  Matrix& operator<<=(Matrix&& src) noexcept { return take(src); }

  AT& operator()(int i, int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_var_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_var_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_var_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_var_general_matrix", "j<N");
    // With N = 4, element (2, 1) is at 2*4 + 1 = 9.
    return ele[i * N + j];
  }
  const AT& operator()(int i, int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_var_general_matrix", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_var_general_matrix", "j>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_var_general_matrix", "i<M");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_var_general_matrix", "j<N");
    return ele[i * N + j];
  }
  // Same element as operator(), but without the index assertions.
  AT& e(int i, int j) { return ele[i * N + j]; }
  const AT& e(int i, int j) const { return ele[i * N + j]; }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  static constexpr int rows() { return M; }
  int cols() const { return N; }
  // Rows follow each other without gaps, so the leading dimension for row-major BLAS calls equals
  // the column count.
  int ldim() const { return N; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_TRANSPOSE blasTrans() const { return CblasNoTrans; }

  Matrix& resize(int n, Noinit) {
    // Allocating before freeing leaves the old array and N intact if the allocation throws. The
    // old elements are not carried over, and a new array is made even when n equals N.
    AT* fresh = detail::allocateArray<AT>(M, n);
    detail::freeArray(ele);
    ele = fresh;
    N = n;
    return *this;
  }
  Matrix& resize(int n, Init, const AT& a) { return resize(n, NONINIT).init(a); }
  Matrix& resize(int n, Eye, const AT& a = AT(1)) { return resize(n, NONINIT).init(EYE, a); }
  Matrix& resize(int n) { return detail::clearNumeric(resize(n, NONINIT)); }
  Matrix& resize(int, int n, Noinit) { return resize(n, NONINIT); }
  Matrix& resize(int, int n, Init, const AT& a) { return resize(n, INIT, a); }
  Matrix& resize(int, int n, Eye, const AT& a = AT(1)) { return resize(n, EYE, a); }
  Matrix& resize(int, int n) { return resize(n); }

  Matrix& init(const AT& a) {
    // For an empty matrix both ends of the range coincide and nothing is written.
    std::fill(ele, ele + M * N, a);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillEye(*this, a);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  // Copies of a block (rows fixed by a fixed range, or any rows), a row, a column, the transpose.
  template <int I0, int I1> Matrix<General, Fixed<I1 - I0 + 1>, Var, AT> operator()(const Range<Fixed<I0>, Fixed<I1>>&,
                                                                                     const RangeV& J) const {
    // Both ends of a range are included: rows 1 to 2 give I1 - I0 + 1 = 2 fixed rows.
    Matrix<General, Fixed<I1 - I0 + 1>, Var, AT> A(J.size(), NONINIT);
    detail::copyBlock(A, *this, I0, J.start());
    return A;
  }
  Matrix<General, Var, Var, AT> operator()(const RangeV& I, const RangeV& J) const {
    Matrix<General, Var, Var, AT> A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  RowVector<Var, AT> row(int i) const {
    RowVector<Var, AT> x(N, NONINIT);
    for (int j = 0; j < N; ++j) x(j) = ele[i * N + j];
    return x;
  }
  Vector<Fixed<M>, AT> col(int j) const {
    Vector<Fixed<M>, AT> x(NONINIT);
    // Neighbours in a column are N elements apart: with M = 3, N = 4 and j = 1 the offsets read
    // are 1, 5 and 9.
    for (int i = 0; i < M; ++i) x(i) = ele[i * N + j];
    return x;
  }
  Matrix<General, Var, Fixed<M>, AT> T() const {
    Matrix<General, Var, Fixed<M>, AT> A(N, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }


  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }

 private:
  // Shared by move assignment and the moving operator<<=. The own array has to be freed before ele
  // is overwritten, and the self test prevents a matrix moved onto itself from freeing its
  // elements and ending up empty.
  Matrix& take(Matrix& A) noexcept {
    if (this != &A) {
      detail::freeArray(ele);
      N = A.N;
      ele = A.ele;
      A.N = 0;
      A.ele = nullptr;
    }
    return *this;
  }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
