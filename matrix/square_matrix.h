/*
 * Gives the general matrix a square form. For Ref and Var storage, one size argument goes to the
 * base class as both row and column count; for Fixed storage the size is part of the type. The
 * base holds the elements, and the assignment, resize and view calls forward to it and return the
 * derived type, so calls can be chained. Conversions from other shapes and T() first make an
 * uninitialised matrix, then fill it through a detail copy helper.
 */
#ifndef TALVIX_SQUARE_MATRIX_H
#define TALVIX_SQUARE_MATRIX_H

// Square matrices: general matrices with as many rows as columns over Ref, Var or Fixed
// storage.

#include <string>
#include <vector>

#include "matrix/fixed_general_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/var_general_matrix.h"

namespace talvix {

template <class AT> class SquareMatrix<Ref, AT> : public Matrix<General, Ref, Ref, AT> {
  typedef Matrix<General, Ref, Ref, AT> Base;

 public:
  using Base::ele;
  using Base::lda;
  using Base::m;
  using Base::n;

  SquareMatrix() : Base() {}
  // The parameter is n_ because a plain n would hide the inherited member n.
  explicit SquareMatrix(int n_) : Base(n_, n_) {}
  SquareMatrix(int n_, Noinit) : Base(n_, n_, NONINIT) {}
  SquareMatrix(int n_, Init, const AT& a) : Base(n_, n_, INIT, a) {}
  // SquareMatrix(3, EYE) passes 3, 3, EYE and AT(1) to the base.
  SquareMatrix(int n_, Eye, const AT& a = AT(1)) : Base(n_, n_, EYE, a) {}
  // With n_ = 3 the base is told 3 x 3, so external must provide at least 9 elements.
  SquareMatrix(int n_, AT* external) : Base(n_, n_, external) {}
  // A constructor template is never used as the copy constructor, so this one is written out.
  // Declaring it also suppresses the implicit move, so an rvalue Ref matrix is copied through
  // here.
  SquareMatrix(const SquareMatrix& A) : Base(A) {}
  // Square sources convert implicitly, whatever their storage or element type; other matrices need
  // the explicit constructor below.
  template <class S, class AT2> SquareMatrix(const SquareMatrix<S, AT2>& A) : Base(A) {}
  template <class Shape, class Row, class Col, class AT2>
  explicit SquareMatrix(const Matrix<Shape, Row, Col, AT2>& A) : Base(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  explicit SquareMatrix(const NestedRows<AT>& rows) : Base(rows) {}

  SquareMatrix& operator=(const SquareMatrix& A) {
    Base::operator=(A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> SquareMatrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    Base::operator=(A);
    return *this;
  }
  // Takes the source's rows and columns (a non-square source is accepted), then copies.
  template <class Shape, class Row, class Col, class AT2>
  SquareMatrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    Base::operator<<=(A);
    return *this;
  }
  SquareMatrix& operator<<=(const SquareMatrix& A) {
    Base::operator<<=(A);
    return *this;
  }
  // Goes through Base::ref, like ref(A) below, and so refers to A where operator= would assign to
  // the present elements.
  SquareMatrix& operator&=(const SquareMatrix& A) {
    Base::ref(A);
    return *this;
  }

  // Reads the row count alone, so it is the side length only while rows and columns agree.
  int size() const { return m; }

  SquareMatrix& resize(int n_, Noinit) {
    Base::resize(n_, n_, NONINIT);
    return *this;
  }
  SquareMatrix& resize(int n_, Init, const AT& a) {
    Base::resize(n_, n_, INIT, a);
    return *this;
  }
  SquareMatrix& resize(int n_, Eye, const AT& a = AT(1)) {
    Base::resize(n_, n_, EYE, a);
    return *this;
  }
  SquareMatrix& resize(int n_) { return detail::clearNumeric(resize(n_, NONINIT)); }

  // View on the square block I x I of A.
  SquareMatrix& ref(const Base& A, const RangeV& I) {
    Base::ref(A, I, I);
    return *this;
  }
  SquareMatrix& ref(const Base& A, const RangeV& I, const RangeV& J) {
    Base::ref(A, I, J);
    return *this;
  }
  SquareMatrix& ref(const Base& A) {
    Base::ref(A);
    return *this;
  }
  // Returns a new matrix and leaves this one as it is: element (0, 2) here becomes element (2, 0)
  // of the result.
  SquareMatrix T() const {
    SquareMatrix A(n, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }
};

template <class AT> class SquareMatrix<Var, AT> : public Matrix<General, Var, Var, AT> {
  typedef Matrix<General, Var, Var, AT> Base;

 public:
  using Base::ele;
  using Base::M;
  using Base::N;

  SquareMatrix() : Base() {}
  explicit SquareMatrix(int n) : Base(n, n) {}
  SquareMatrix(int n, Noinit) : Base(n, n, NONINIT) {}
  SquareMatrix(int n, Init, const AT& a) : Base(n, n, INIT, a) {}
  SquareMatrix(int n, Eye, const AT& a = AT(1)) : Base(n, n, EYE, a) {}
  SquareMatrix(const SquareMatrix& A) : Base(A) {}
  // Being noexcept lets std::vector move these matrices when it grows instead of copying them.
  // Declaring a move would delete the implicit copy operations, hence the explicit ones.
  SquareMatrix(SquareMatrix&& A) noexcept : Base(std::move(A)) {}
  template <class S, class AT2> SquareMatrix(const SquareMatrix<S, AT2>& A) : Base(A) {}
  template <class Shape, class Row, class Col, class AT2>
  explicit SquareMatrix(const Matrix<Shape, Row, Col, AT2>& A) : Base(A.rows(), A.cols(), NONINIT) {
    detail::copyElements(*this, A);
  }
  explicit SquareMatrix(const NestedRows<AT>& rows) : Base(rows) {}

  SquareMatrix& operator=(const SquareMatrix& A) {
    Base::operator=(A);
    return *this;
  }
  SquareMatrix& operator=(SquareMatrix&& A) noexcept {
    Base::operator=(std::move(A));
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2> SquareMatrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    Base::operator=(A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2>
  SquareMatrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    Base::operator<<=(A);
    return *this;
  }
  SquareMatrix& operator<<=(const SquareMatrix& A) {
    Base::operator<<=(A);
    return *this;
  }
  // A is an lvalue inside the body, so std::move is needed to reach the base's move overload
  // rather than its copying one.
  SquareMatrix& operator<<=(SquareMatrix&& A) noexcept {
    Base::operator<<=(std::move(A));
    return *this;
  }

  int size() const { return M; }

  SquareMatrix& resize(int n, Noinit) {
    Base::resize(n, n, NONINIT);
    return *this;
  }
  SquareMatrix& resize(int n, Init, const AT& a) {
    Base::resize(n, n, INIT, a);
    return *this;
  }
  SquareMatrix& resize(int n, Eye, const AT& a = AT(1)) {
    Base::resize(n, n, EYE, a);
    return *this;
  }
  SquareMatrix& resize(int n) { return detail::clearNumeric(resize(n, NONINIT)); }

  SquareMatrix T() const {
    SquareMatrix A(N, NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }
};

// There is no resize here, because N belongs to the type. Copying a matrix of the same type uses
// the implicit copy operations.
template <int N, class AT> class SquareMatrix<Fixed<N>, AT> : public Matrix<General, Fixed<N>, Fixed<N>, AT> {
  typedef Matrix<General, Fixed<N>, Fixed<N>, AT> Base;

 public:
  using Base::ele;

  SquareMatrix() : Base() {}
  explicit SquareMatrix(Noinit) : Base(NONINIT) {}
  SquareMatrix(Init, const AT& a) : Base(INIT, a) {}
  explicit SquareMatrix(Eye, const AT& a = AT(1)) : Base(EYE, a) {}
  // The int is ignored, and the result is N x N whatever is passed. It lets template code
  // construct all three storage kinds with the same call.
  SquareMatrix(int, Noinit) : Base(NONINIT) {}
  SquareMatrix(int, Init, const AT& a) : Base(INIT, a) {}
  SquareMatrix(int, Eye, const AT& a = AT(1)) : Base(EYE, a) {}
  template <class S, class AT2> SquareMatrix(const SquareMatrix<S, AT2>& A) : Base(A) {}
  template <class Shape, class Row, class Col, class AT2>
  explicit SquareMatrix(const Matrix<Shape, Row, Col, AT2>& A) : Base(NONINIT) {
    detail::copyElements(*this, A);
  }
  explicit SquareMatrix(const NestedRows<AT>& rows) : Base(rows) {}
  // The cast hands the reader the general matrix base, not the derived type, for its argument
  // matching.
  explicit SquareMatrix(const std::string& text) : Base(NONINIT) { detail::readFromText(static_cast<Base&>(*this), text); }
  // Builds a std::string first, so text must not be null.
  explicit SquareMatrix(const char* text) : SquareMatrix(std::string(text)) {}

  template <class Shape, class Row, class Col, class AT2> SquareMatrix& operator=(const Matrix<Shape, Row, Col, AT2>& A) {
    Base::operator=(A);
    return *this;
  }
  template <class Shape, class Row, class Col, class AT2>
  SquareMatrix& operator<<=(const Matrix<Shape, Row, Col, AT2>& A) {
    // A fixed size cannot follow the source, so this is the same as plain assignment.
    Base::operator=(A);
    return *this;
  }

  static constexpr int size() { return N; }

  SquareMatrix T() const {
    SquareMatrix A(NONINIT);
    detail::copyTransposed(A, *this);
    return A;
  }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
