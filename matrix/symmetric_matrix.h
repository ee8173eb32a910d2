/*
 * Holds symmetric matrices in three storages that share one access rule: operator() swaps the
 * indices of a position above the diagonal, so callers may use either triangle while the lower one
 * alone counts. Constructors with a value, init, copies and block writes go through the detail
 * helpers, which work on that triangle. Plain copy assignment writes elements into the existing
 * storage, <<= first adopts the order of the source where the storage can change, and ref or &=
 * turns a Ref matrix into a view. What lies above the diagonal in memory has no defined meaning,
 * so code that uses the raw pointer must honour blasOrder and blasUplo.
 */
#ifndef TALVIX_SYMMETRIC_MATRIX_H
#define TALVIX_SYMMETRIC_MATRIX_H

// Symmetric matrices: only the lower triangle (row >= column) is stored, written and read;
// element (i, j) with i < j is the stored element (j, i), so writing either sets both.
//   Ref:      memory, ele, n, lda; stored (i, j) at ele[i + j*lda] (a full n x n block)
//   Var:      n, owned row-major array of n*n; stored (i, j) at ele[i*n + j]
//   Fixed<M>: M*M elements inside the object, as Var with n = M

#include <cblas.h>

#include <algorithm>
#include <string>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/memory.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/talvix_assert.h"
#include "matrix/types.h"

namespace talvix {

namespace detail {
// Fills the stored triangle with a (Init) or the identity scaled by a (Eye).
template <class D, class AT> inline void fillLower(D& A, const AT& a, bool eye) {
  // With eye set, a goes on the diagonal and zero elsewhere: order 2 and a = 5 store 5, 0, 5 for
  // (0,0), (1,0), (1,1). Without it every stored element becomes a.
  forEachLower(A, A.rows(), [&](int i, int j) { A(i, j) = (!eye || i == j) ? a : AT(0); });
}
} // namespace detail

// The storage that can be a view: ele points into the block held by memory, not necessarily at its
// start, and lda may exceed n. Code must step by lda between columns, never by n.
template <class AT> class Matrix<Symmetric, Ref, Ref, AT> {
 public:
  typedef AT value_type;
  typedef Symmetric shape_type;
  typedef Ref row_type;
  typedef Ref col_type;

  Memory<AT> memory;
  AT* ele;
  int n;    // order
  int lda;  // leading dimension

  Matrix() : memory(), ele(nullptr), n(0), lda(0) {}
  explicit Matrix(int n_) : Matrix(n_, NONINIT) { detail::clearNumeric(*this); }
  // The initialiser for ele reads memory, which works because memory is declared first. A new
  // matrix is compact, with lda equal to n.
  Matrix(int n_, Noinit)
      : memory(static_cast<long long>(detail::checkedCount<AT>(n_, n_))), ele(memory.get()), n(n_), lda(n_) {}
  Matrix(int n_, Init, const AT& a) : Matrix(n_, NONINIT) { detail::fillLower(*this, a, false); }
  Matrix(int n_, Eye, const AT& a = AT(1)) : Matrix(n_, NONINIT) { detail::fillLower(*this, a, true); }
  // The second size is ignored here and in the next two constructors, so generic code can pass
  // rows and columns. The first alone sets the order.
  Matrix(int n_, int, Noinit) : Matrix(n_, NONINIT) {}
  Matrix(int n_, int, Init, const AT& a) : Matrix(n_, INIT, a) {}
  Matrix(int n_, int, Eye, const AT& a = AT(1)) : Matrix(n_, EYE, a) {}
  // Copies elements, not the view: the new matrix has its own compact storage even if A is a block
  // with a larger lda.
  Matrix(const Matrix& A) : Matrix(A.n, NONINIT) { detail::copyLower(*this, A); }
  // From another storage, or the lower triangle of a square matrix of another shape.
  template <class Shape, class Row, class Col, class AT2>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), NONINIT) {
    detail::copyLower(*this, A);
  }
  // From nested rows: order = number of rows; symmetric within 1e-13*|a + 1|.
  explicit Matrix(const NestedRows<AT>& rows) : Matrix(static_cast<int>(rows.size()), NONINIT) {
    detail::fillSymmetric(*this, rows, n);
  }

  // A template is never used as the copy assignment operator. Without this overload the generated
  // one would assign the members, pointer included, instead of the elements.
  Matrix& operator=(const Matrix& A) {
    detail::copyLower(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyLower(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    talvix_assert(A.rows() == A.cols(), "symmetric_matrix", __LINE__, __PRETTY_FUNCTION__, "A.rows() == A.cols()");
    // With equal order the storage is kept and written in place, so a view stays a view and the
    // matrix it looks into changes too.
    if (n != A.rows()) resize(A.rows(), NONINIT);
    detail::copyLower(*this, A);
    return *this;
  }
  // The explicit template arguments select the template above. A plain A would pick this overload
  // again and recurse without end.
  Matrix& operator<<=(const Matrix& A) { return operator<<= <Symmetric, Ref, Ref, AT>(A); }
  Matrix& operator&=(const Matrix& A) { return ref(A); }

  // With lda = 4, both (2, 1) and (1, 2) reach ele[2 + 1*4] = ele[6].
  AT& operator()(int i, int j) { return i >= j ? ele[i + j * lda] : ele[j + i * lda]; }
  const AT& operator()(int i, int j) const { return i >= j ? ele[i + j * lda] : ele[j + i * lda]; }
  // Skips the index swap, so it needs i >= j. Above the diagonal it would reach an element that is
  // not kept up to date.
  AT& ej(int i, int j) { return ele[i + j * lda]; }
  const AT& ej(int i, int j) const { return ele[i + j * lda]; }
  AT& e(int i, int j) { return (*this)(i, j); }
  const AT& e(int i, int j) const { return (*this)(i, j); }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  int rows() const { return n; }
  int cols() const { return n; }
  int size() const { return n; }
  int ldim() const { return lda; }
  // Column-major order together with the lower triangle describes exactly what is stored. BLAS
  // calls need both values, and ldim for the step between columns.
  CBLAS_ORDER blasOrder() const { return CblasColMajor; }
  CBLAS_UPLO blasUplo() const { return CblasLower; }

  Matrix& resize(int n_, Noinit) {
    memory.resize(static_cast<long long>(detail::checkedCount<AT>(n_, n_)));
    // The old ele may point into the middle of a block or to one no longer held, so it has to be
    // fetched again after memory changes.
    ele = memory.get();
    n = n_;
    lda = n_;
    return *this;
  }
  Matrix& resize(int n_, Init, const AT& a) { return resize(n_, NONINIT).init(a); }
  Matrix& resize(int n_, Eye, const AT& a = AT(1)) { return resize(n_, NONINIT).init(EYE, a); }
  Matrix& resize(int n_) { return detail::clearNumeric(resize(n_, NONINIT)); }

  Matrix& init(const AT& a) {
    detail::fillLower(*this, a, false);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillLower(*this, a, true);
    return *this;
  }
  // Leaves the elements as they are and ignores the value, so that generic code can pass NONINIT
  // like the other tags.
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  // Views: this becomes the diagonal block I x I of A (or all of A).
  Matrix& ref(const Matrix& A, const RangeV& I) {
    // When a matrix is narrowed to a block of itself, memory is already the right one and only the
    // pointer and the order change.
    if (this != &A) memory = A.memory;
    // The step along the diagonal is lda + 1. For I = 1..2 and lda = 4 the view starts at
    // A.ele[5], and its (1, 0) is A.ele[6], which is A(2, 1). The leading dimension has to stay
    // that of A.
    ele = A.ele + I.start() * A.lda + I.start();
    n = I.size();
    lda = A.lda;
    return *this;
  }
  Matrix& ref(const Matrix& A) { return ref(A, RangeV(0, A.n - 1)); }
  // View on the diagonal block I x I of a general Ref matrix (its lower triangle is used).
  Matrix& ref(const Matrix<General, Ref, Ref, AT>& A, const RangeV& I) {
    // Writes through operator() of this view change the lower triangle of A's block and leave the
    // part above its diagonal alone, so A itself need not be or become symmetric.
    memory = A.memory;
    ele = A.ele + I.start() * A.lda + I.start();
    n = I.size();
    lda = A.lda;
    return *this;
  }

  // Copy of the diagonal block I x I; copy of a general block I x J.
  Matrix operator()(const RangeV& I) const {
    Matrix A(I.size(), NONINIT);
    // Adding the same start to both indices keeps i >= j, so stored elements are read from stored
    // positions.
    detail::forEachLower(A, A.n, [&](int i, int j) { A(i, j) = (*this)(I.start() + i, I.start() + j); });
    return A;
  }
  // The result is a general matrix, because a block with different row and column ranges need not
  // be symmetric or square.
  Matrix<General, Ref, Ref, AT> operator()(const RangeV& I, const RangeV& J) const {
    Matrix<General, Ref, Ref, AT> A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  Vector<Ref, AT> col(int j) const {
    Vector<Ref, AT> x(n, NONINIT);
    // Elements above the diagonal come from the mirrored row: for n = 3 and j = 1 the stored
    // elements (1,0), (1,1) and (2,1) are read.
    for (int i = 0; i < n; ++i) x(i) = (*this)(i, j);
    return x;
  }
  RowVector<Ref, AT> row(int i) const {
    RowVector<Ref, AT> x(n, NONINIT);
    for (int j = 0; j < n; ++j) x(j) = (*this)(i, j);
    return x;
  }
  // The transpose equals the matrix, so this returns the object itself without copying. The
  // reference lasts no longer than the matrix does.
  const Matrix& T() const { return *this; }

  // Diagonal block I x I takes, or adds, the (lower triangle of the) square matrix A.
  template <class Shape, class Row, class Col, class AT2> Matrix& set(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    // For I = 1..2 this writes (1,1), (2,1) and (2,2) from A(0,0), A(1,0) and A(1,1). What A holds
    // above its diagonal is not looked at.
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) = A(r, c); });
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& add(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    // Visiting one triangle is essential here: going over all r and c would add each off-diagonal
    // value twice, since both positions are the same element.
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) += A(r, c); });
    return *this;
  }
  // Off-diagonal block I x J (mirrored into J x I).
  template <class Shape, class Row, class Col, class AT2>
  Matrix& set(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::setBlock(*this, I.start(), J.start(), I.size(), J.size(), A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2>
  Matrix& add(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::addBlock(*this, I.start(), J.start(), I.size(), J.size(), A);
    return *this;
  }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

// Owns its array alone and has no views. Hence the destructor frees ele, copies duplicate the
// elements and moves pass the pointer on.
template <class AT> class Matrix<Symmetric, Var, Var, AT> {
 public:
  typedef AT value_type;
  typedef Symmetric shape_type;
  typedef Var row_type;
  typedef Var col_type;

  int M;    // order
  AT* ele;  // owned row-major array of M*M, lower triangle used

  Matrix() : M(0), ele(nullptr) {}
  explicit Matrix(int n) : Matrix(n, NONINIT) { detail::clearNumeric(*this); }
  Matrix(int n, Noinit) : M(0), ele(detail::allocateArray<AT>(n, n)) { M = n; }
  Matrix(int n, Init, const AT& a) : Matrix(n, NONINIT) { detail::fillLower(*this, a, false); }
  Matrix(int n, Eye, const AT& a = AT(1)) : Matrix(n, NONINIT) { detail::fillLower(*this, a, true); }
  Matrix(int n, int, Noinit) : Matrix(n, NONINIT) {}
  Matrix(int n, int, Init, const AT& a) : Matrix(n, INIT, a) {}
  Matrix(int n, int, Eye, const AT& a = AT(1)) : Matrix(n, EYE, a) {}
  Matrix(const Matrix& A) : Matrix(A.M, NONINIT) { detail::copyLower(*this, A); }
  // Takes the array and leaves A with order 0 and no array, so that the two destructors do not
  // free the same memory. Being noexcept lets std::vector move such matrices when it grows.
  Matrix(Matrix&& A) noexcept : M(A.M), ele(A.ele) {
    A.M = 0;
    A.ele = nullptr;
  }
  template <class Shape, class Row, class Col, class AT2>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), NONINIT) {
    detail::copyLower(*this, A);
  }
  explicit Matrix(const NestedRows<AT>& rows) : Matrix(static_cast<int>(rows.size()), NONINIT) {
    // The delegated constructor has already completed here, so if the rows are refused with an
    // exception the destructor still runs and frees the array.
    detail::fillSymmetric(*this, rows, M);
  }
  ~Matrix() { detail::freeArray(ele); }

  Matrix& operator=(const Matrix& A) {
    if (this != &A) detail::copyLower(*this, A);
    return *this;
  }
  // Unlike copy assignment, which writes into the existing array, this replaces array and order by
  // those of A. Pointers obtained earlier from data() become invalid.
  Matrix& operator=(Matrix&& A) noexcept { return take(A); }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyLower(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    // Only a change of order allocates anew. Otherwise the array stays and pointers into it remain
    // valid.
    if (M != A.rows()) resize(A.rows(), NONINIT);
    detail::copyLower(*this, A);
    return *this;
  }
  Matrix& operator<<=(const Matrix& A) { return operator<<= <Symmetric, Var, Var, AT>(A); }
  Matrix& operator<<=(Matrix&& A) noexcept { return take(A); }

  // With M = 3, both (2, 1) and (1, 2) reach ele[2*3 + 1] = ele[7].
  AT& operator()(int i, int j) { return i >= j ? ele[i * M + j] : ele[j * M + i]; }
  const AT& operator()(int i, int j) const { return i >= j ? ele[i * M + j] : ele[j * M + i]; }
  // Direct row-major access without the swap, so the caller must ensure i >= j.
  AT& ei(int i, int j) { return ele[i * M + j]; }
  const AT& ei(int i, int j) const { return ele[i * M + j]; }
  AT& e(int i, int j) { return (*this)(i, j); }
  const AT& e(int i, int j) const { return (*this)(i, j); }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  int rows() const { return M; }
  int cols() const { return M; }
  int size() const { return M; }
  int ldim() const { return M; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_UPLO blasUplo() const { return CblasLower; }

  Matrix& resize(int n, Noinit) {
    // The new array is obtained before the old one is released, so an exception from the
    // allocation leaves the matrix unchanged. The old elements are not carried over.
    AT* fresh = detail::allocateArray<AT>(n, n);
    detail::freeArray(ele);
    ele = fresh;
    M = n;
    return *this;
  }
  Matrix& resize(int n, Init, const AT& a) { return resize(n, NONINIT).init(a); }
  Matrix& resize(int n, Eye, const AT& a = AT(1)) { return resize(n, NONINIT).init(EYE, a); }
  Matrix& resize(int n) { return detail::clearNumeric(resize(n, NONINIT)); }

  Matrix& init(const AT& a) {
    detail::fillLower(*this, a, false);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillLower(*this, a, true);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  Matrix operator()(const RangeV& I) const {
    Matrix A(I.size(), NONINIT);
    detail::forEachLower(A, A.M, [&](int i, int j) { A(i, j) = (*this)(I.start() + i, I.start() + j); });
    return A;
  }
  Matrix<General, Var, Var, AT> operator()(const RangeV& I, const RangeV& J) const {
    Matrix<General, Var, Var, AT> A(I.size(), J.size(), NONINIT);
    detail::copyBlock(A, *this, I.start(), J.start());
    return A;
  }
  Vector<Var, AT> col(int j) const {
    Vector<Var, AT> x(M, NONINIT);
    for (int i = 0; i < M; ++i) x(i) = (*this)(i, j);
    return x;
  }
  RowVector<Var, AT> row(int i) const {
    RowVector<Var, AT> x(M, NONINIT);
    for (int j = 0; j < M; ++j) x(j) = (*this)(i, j);
    return x;
  }
  const Matrix& T() const { return *this; }

  template <class Shape, class Row, class Col, class AT2> Matrix& set(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) = A(r, c); });
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& add(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) += A(r, c); });
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2>
  Matrix& set(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::setBlock(*this, I.start(), J.start(), I.size(), J.size(), A);
    return *this;
  }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }

 private:
  // Shared by move assignment and the moving <<=. The self test matters: without it the matrix
  // would free its own array and then lose the pointer.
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

// The elements lie in the object and the order is part of the type, so there is no resize, and
// copying between equal types is the compiler's copy of all M*M elements, the unstored ones
// included.
template <int M, class AT> class Matrix<Symmetric, Fixed<M>, Fixed<M>, AT> {
 public:
  typedef AT value_type;
  typedef Symmetric shape_type;
  typedef Fixed<M> row_type;
  typedef Fixed<M> col_type;

  AT ele[M * M];  // row-major, lower triangle used

  Matrix() : ele() {}
  // For arithmetic AT the elements stay indeterminate until written, so the stored triangle must
  // be filled before it is read.
  explicit Matrix(Noinit) {}
  // (The unstored triangle is value-initialised only so that copies never read unset memory.)
  Matrix(Init, const AT& a) : ele() { detail::fillLower(*this, a, false); }
  explicit Matrix(Eye, const AT& a = AT(1)) : ele() { detail::fillLower(*this, a, true); }
  // The integer arguments here and in the following constructors are ignored, as the order is M
  // whatever is passed.
  Matrix(int, Noinit) {}
  Matrix(int, Init, const AT& a) : Matrix(INIT, a) {}
  Matrix(int, Eye, const AT& a = AT(1)) : Matrix(EYE, a) {}
  Matrix(int, int, Noinit) {}
  Matrix(int, int, Init, const AT& a) : Matrix(INIT, a) {}
  Matrix(int, int, Eye, const AT& a = AT(1)) : Matrix(EYE, a) {}
  // Over arithmetic elements the unstored triangle gets the mirror of the stored one: every
  // element is written once, in order, so that the copy of a temporary reads whole stores.
  template <class Shape, class Row, class Col, class AT2> explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) {
    if constexpr (std::is_arithmetic_v<AT>) {
      // For M = 2 and A(1, 0) = 7, both ele[1] and ele[2] become 7. The mirror holds only at
      // construction: later writes through operator() change the lower element alone, so the upper
      // one must not be relied on.
      for (int i = 0; i < M; ++i)
        for (int j = 0; j < M; ++j) ele[i * M + j] = i >= j ? A(i, j) : A(j, i);
    } else {
      // Other element types get AT() everywhere before the lower triangle is copied, so above the
      // diagonal they hold AT() and no mirror.
      for (AT& e : ele) e = AT();
      detail::copyLower(*this, A);
    }
  }
  // From nested rows: exactly M rows, symmetric within 1e-13*|a + 1|.
  explicit Matrix(const NestedRows<AT>& rows) : ele() {
    // The order cannot follow the input as it does for Ref and Var, so a different number of rows
    // is refused before any element is filled.
    if (rows.size() != static_cast<std::size_t>(M)) detail::throwRowsMismatch();
    detail::fillSymmetric(*this, rows, M);
  }

  template <class Shape, class Row, class Col, class AT2> Matrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    detail::copyLower(*this, A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    // Nothing can be resized here, so this is the same as assignment.
    return operator=(A);
  }

  AT& operator()(int i, int j) { return i >= j ? ele[i * M + j] : ele[j * M + i]; }
  const AT& operator()(int i, int j) const { return i >= j ? ele[i * M + j] : ele[j * M + i]; }
  AT& ei(int i, int j) { return ele[i * M + j]; }
  const AT& ei(int i, int j) const { return ele[i * M + j]; }
  AT& e(int i, int j) { return (*this)(i, j); }
  const AT& e(int i, int j) const { return (*this)(i, j); }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  // Static and constexpr, so the sizes can serve as compile-time constants without an object.
  static constexpr int rows() { return M; }
  static constexpr int cols() { return M; }
  static constexpr int size() { return M; }
  static constexpr int ldim() { return M; }
  CBLAS_ORDER blasOrder() const { return CblasRowMajor; }
  CBLAS_UPLO blasUplo() const { return CblasLower; }

  Matrix& init(const AT& a) {
    detail::fillLower(*this, a, false);
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) {
    detail::fillLower(*this, a, true);
    return *this;
  }
  Matrix& init(Noinit, const AT& = AT()) { return *this; }

  Vector<Fixed<M>, AT> col(int j) const {
    Vector<Fixed<M>, AT> x(NONINIT);
    for (int i = 0; i < M; ++i) x(i) = (*this)(i, j);
    return x;
  }
  RowVector<Fixed<M>, AT> row(int i) const {
    RowVector<Fixed<M>, AT> x(NONINIT);
    for (int j = 0; j < M; ++j) x(j) = (*this)(i, j);
    return x;
  }
  const Matrix& T() const { return *this; }

  template <class Shape, class Row, class Col, class AT2> Matrix& set(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    // Only the lower elements are updated, so the upper part of the array may keep older values,
    // which operator() does not read.
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) = A(r, c); });
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> Matrix& add(const RangeV& I, const Matrix<Shape, Row, Col, AT2>& A) {
    detail::forEachLower(*this, I.size(), [&](int r, int c) { (*this)(I.start() + r, I.start() + c) += A(r, c); });
    return *this;
  }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
