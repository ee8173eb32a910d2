#ifndef TALVIX_DIAGONAL_MATRIX_H
#define TALVIX_DIAGONAL_MATRIX_H

// Diagonal matrix over shared storage: only the n diagonal elements are stored, element
// (i, i) at ele[i]; every other element is 0.

#include <cmath>
#include <stdexcept>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/memory.h"
#include "matrix/nested_rows.h"
#include "matrix/range.h"
#include "matrix/types.h"

namespace talvix {

template <class AT> class Matrix<Diagonal, Ref, Ref, AT> {
 public:
  typedef AT value_type;
  typedef Diagonal shape_type;
  typedef Ref row_type;
  typedef Ref col_type;

  Memory<AT> memory;
  AT* ele;
  int n;

  Matrix() : memory(), ele(nullptr), n(0) {}
  explicit Matrix(int n_) : Matrix(n_, NONINIT) { detail::clearNumeric(*this); }
  Matrix(int n_, Noinit) : memory(static_cast<long long>(detail::checkedCount<AT>(n_))), ele(memory.get()), n(n_) {}
  Matrix(int n_, Init, const AT& a) : Matrix(n_, NONINIT) { init(a); }
  Matrix(int n_, Eye, const AT& a = AT(1)) : Matrix(n_, NONINIT) { init(a); }
  Matrix(int n_, int, Noinit) : Matrix(n_, NONINIT) {}
  Matrix(int n_, int, Init, const AT& a) : Matrix(n_, INIT, a) {}
  Matrix(int n_, int, Eye, const AT& a = AT(1)) : Matrix(n_, EYE, a) {}
  Matrix(const Matrix& A) : Matrix(A.n, NONINIT) {
    for (int i = 0; i < n; ++i) ele[i] = A.ele[i];
  }
  // From nested rows, the text of the full square matrix: n rows of n elements, element
  // (i, i) the diagonal element i, every other element at most 1e-13 in magnitude (and
  // dropped; a NaN passes). Rows are examined in order, each completely (its length, then
  // its elements from the left) before the next.
  explicit Matrix(const NestedRows<AT>& rows) : Matrix(static_cast<int>(rows.size()), NONINIT) {
    for (int i = 0; i < n; ++i) {
      if (rows[i].size() != rows.size()) throw std::runtime_error("The rows of the input have different lenght.");
      for (int j = 0; j < n; ++j) {
        if (i == j)
          ele[i] = rows[i][j];
        else if (std::abs(rows[i][j]) > 1e-13)
          throw std::runtime_error("The input is not diagonal.");
      }
    }
  }
  // The diagonal of a square matrix of another shape.
  template <class Shape, class Row, class Col, class AT2>
  explicit Matrix(const Matrix<Shape, Row, Col, AT2>& A) : Matrix(A.rows(), NONINIT) {
    for (int i = 0; i < n; ++i) ele[i] = A(i, i);
  }

  Matrix& operator=(const Matrix& A) {
    for (int i = 0; i < n; ++i) ele[i] = A.ele[i];
    return *this;
  }
  // Takes the source's size (a fresh block when it differs), then copies the diagonal.
  Matrix& operator<<=(const Matrix& A) {
    if (n != A.n) resize(A.n, NONINIT);
    for (int i = 0; i < n; ++i) ele[i] = A.ele[i];
    return *this;
  }
  Matrix& operator&=(const Matrix& A) { return ref(A); }

  AT& operator()(int i) { return ele[i]; }
  const AT& operator()(int i) const { return ele[i]; }
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  // Element (i, j): the stored diagonal element, 0 off the diagonal.
  AT operator()(int i, int j) const { return i == j ? ele[i] : AT(0); }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  AT* data() { return ele; }
  const AT* data() const { return ele; }

  int rows() const { return n; }
  int cols() const { return n; }
  int size() const { return n; }

  Matrix& resize(int n_, Noinit) {
    memory.resize(static_cast<long long>(detail::checkedCount<AT>(n_)));
    ele = memory.get();
    n = n_;
    return *this;
  }
  Matrix& resize(int n_, Init, const AT& a) { return resize(n_, NONINIT).init(a); }
  Matrix& resize(int n_, Eye, const AT& a = AT(1)) { return resize(n_, NONINIT).init(a); }
  Matrix& resize(int n_) { return detail::clearNumeric(resize(n_, NONINIT)); }

  Matrix& init(const AT& a) {
    for (int i = 0; i < n; ++i) ele[i] = a;
    return *this;
  }
  Matrix& init(Init, const AT& a) { return init(a); }
  Matrix& init(Eye, const AT& a = AT(1)) { return init(a); }

  // Views: this becomes the diagonal elements I of A (or all of A).
  Matrix& ref(const Matrix& A, const RangeV& I) {
    if (this != &A) memory = A.memory;
    ele = A.ele + I.start();
    n = I.size();
    return *this;
  }
  Matrix& ref(const Matrix& A) { return ref(A, RangeV(0, A.n - 1)); }

  Matrix operator()(const RangeV& I) const {
    Matrix A(I.size(), NONINIT);
    for (int i = 0; i < A.n; ++i) A.ele[i] = ele[I.start() + i];
    return A;
  }
  const Matrix& T() const { return *this; }

  operator std::vector<std::vector<AT>>() const { return detail::toNestedRows<AT>(*this); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
