#ifndef TALVIX_ROW_VECTOR_H
#define TALVIX_ROW_VECTOR_H

// Row vectors: one-row general matrices over Ref, Var or Fixed storage.
//   RowVector<Ref, AT>      element j at ele[j*lda]: a row viewed inside a matrix is strided,
//                           a row vector made on its own has lda 1
//   RowVector<Var, AT>      owned array of its length
//   RowVector<Fixed<N>, AT> N elements inside the object

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/fixed_general_matrix.h"
#include "matrix/fixed_var_general_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/symbolic_checks.h"
#include "matrix/talvix_assert.h"
#include "matrix/vector.h"

namespace talvix {

template <class AT> class RowVector<Ref, AT> : public Matrix<General, Ref, Ref, AT> {
  typedef Matrix<General, Ref, Ref, AT> Base;

 public:
  using Base::ele;
  using Base::lda;
  using Base::m;
  using Base::n;

  RowVector() : Base() { m = 1; }
  explicit RowVector(int n_) : Base(1, n_) {}
  RowVector(int n_, Noinit) : Base(1, n_, NONINIT) {}
  RowVector(int n_, Init, const AT& a) : Base(1, n_, INIT, a) {}
  RowVector(int n_, Eye, const AT& a = AT(1)) : Base(1, n_, EYE, a) {}
  RowVector(std::initializer_list<AT> list) : Base(1, static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit RowVector(const std::vector<AT>& list) : Base(1, static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  RowVector(const RowVector& x) : Base(x) {}
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Base(1, x.size(), NONINIT) {
    for (int j = 0; j < n; ++j) ele[j] = x(j);
  }
  // From a general matrix: its first row.
  template <class Row, class Col, class AT2>
  explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Base(1, A.cols(), NONINIT) {
    for (int j = 0; j < n; ++j) ele[j] = A(0, j);
  }

  RowVector& operator=(const RowVector& x) {
    for (int j = 0; j < n; ++j) (*this)(j) = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& operator=(const RowVector<S, AT2>& x) {
    for (int j = 0; j < n; ++j) (*this)(j) = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& operator<<=(const RowVector<S, AT2>& x) {
    if (n != x.size()) resize(x.size(), NONINIT);
    for (int j = 0; j < n; ++j) (*this)(j) = x(j);
    return *this;
  }
  RowVector& operator<<=(const RowVector& x) { return operator<<= <Ref, AT>(x); }
  RowVector& operator&=(const RowVector& x) { return ref(x); }

  AT& operator()(int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < n, "row_vector", "i<n");
    return ele[j * lda];
  }
  const AT& operator()(int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < n, "row_vector", "i<n");
    return ele[j * lda];
  }
  AT& e(int j) { return ele[j * lda]; }
  const AT& e(int j) const { return ele[j * lda]; }
  using Base::operator();
  using Base::e;
  int size() const { return n; }
  int inc() const { return lda; }
  // Pointers to the first element and one past the last; only for lda 1.
  AT* begin() {
    talvix_assert(lda == 1, "row_vector", __LINE__, __PRETTY_FUNCTION__, "lda==1");
    return ele;
  }
  AT* end() {
    talvix_assert(lda == 1, "row_vector", __LINE__, __PRETTY_FUNCTION__, "lda==1");
    return ele + n;
  }
  const AT* begin() const { return const_cast<RowVector*>(this)->begin(); }
  const AT* end() const { return const_cast<RowVector*>(this)->end(); }

  RowVector& resize(int n_, Noinit) {
    Base::resize(1, n_, NONINIT);
    return *this;
  }
  RowVector& resize(int n_, Init, const AT& a) {
    Base::resize(1, n_, INIT, a);
    return *this;
  }
  RowVector& resize(int n_) { return detail::clearNumeric(resize(n_, NONINIT)); }
  RowVector& init(const AT& a) {
    Base::init(a);
    return *this;
  }

  // Views: this becomes row i of A, or the elements J of x.
  RowVector& ref(const Base& A, int i) {
    Base::ref(A, RangeV(i, i), RangeV(0, A.n - 1));
    return *this;
  }
  RowVector& ref(const RowVector& x, const RangeV& J) {
    Base::ref(x, RangeV(0, 0), J);
    return *this;
  }
  RowVector& ref(const RowVector& x) { return ref(x, RangeV(0, x.n - 1)); }

  RowVector operator()(const RangeV& J) const {
    RowVector x(J.size(), NONINIT);
    for (int j = 0; j < x.n; ++j) x.ele[j] = (*this)(J.start() + j);
    return x;
  }
  template <class S, class AT2> RowVector& set(const RangeV& J, const RowVector<S, AT2>& x) {
    for (int j = 0; j < J.size(); ++j) (*this)(J.start() + j) = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& add(const RangeV& J, const RowVector<S, AT2>& x) {
    for (int j = 0; j < J.size(); ++j) (*this)(J.start() + j) += x(j);
    return *this;
  }
  using Base::add;
  using Base::set;
  Vector<Ref, AT> T() const {
    Vector<Ref, AT> x(n, NONINIT);
    for (int j = 0; j < n; ++j) x(j) = (*this)(j);
    return x;
  }

  operator std::vector<AT>() const {
    std::vector<AT> v(n);
    for (int j = 0; j < n; ++j) v[j] = (*this)(j);
    return v;
  }
};

template <class AT> class RowVector<Var, AT> : public Matrix<General, Fixed<1>, Var, AT> {
  typedef Matrix<General, Fixed<1>, Var, AT> Base;

 public:
  using Base::ele;
  using Base::N;

  RowVector() : Base() {}
  explicit RowVector(int n) : Base(n) {}
  RowVector(int n, Noinit) : Base(n, NONINIT) {}
  RowVector(int n, Init, const AT& a) : Base(n, INIT, a) {}
  RowVector(int n, Eye, const AT& a = AT(1)) : Base(n, EYE, a) {}
  RowVector(std::initializer_list<AT> list) : Base(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit RowVector(const std::vector<AT>& list) : Base(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  RowVector(const RowVector& x) : Base(x) {}
  RowVector(RowVector&& x) noexcept : Base(std::move(x)) {}
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Base(x.size(), NONINIT) {
    for (int j = 0; j < N; ++j) ele[j] = x(j);
  }
  template <class Row, class Col, class AT2>
  explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Base(A.cols(), NONINIT) {
    for (int j = 0; j < N; ++j) ele[j] = A(0, j);
  }
  explicit RowVector(const NestedRows<AT>& rows) : Base(rows) {}

  RowVector& operator=(const RowVector& x) {
    Base::operator=(x);
    return *this;
  }
  RowVector& operator=(RowVector&& x) noexcept {
    Base::operator=(std::move(x));
    return *this;
  }
  template <class S, class AT2> RowVector& operator=(const RowVector<S, AT2>& x) {
    for (int j = 0; j < N; ++j) ele[j] = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& operator<<=(const RowVector<S, AT2>& x) {
    if (N != x.size()) resize(x.size(), NONINIT);
    for (int j = 0; j < N; ++j) ele[j] = x(j);
    return *this;
  }
  RowVector& operator<<=(const RowVector& x) { return operator<<= <Var, AT>(x); }
  RowVector& operator<<=(RowVector&& x) noexcept {
    Base::operator<<=(std::move(x));
    return *this;
  }

  AT& operator()(int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_row_vector", "i<N");
    return ele[j];
  }
  const AT& operator()(int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "var_row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "var_row_vector", "i<N");
    return ele[j];
  }
  AT& e(int j) { return ele[j]; }
  const AT& e(int j) const { return ele[j]; }
  using Base::operator();
  using Base::e;
  int size() const { return N; }
  int inc() const { return 1; }
  AT* begin() { return ele; }
  AT* end() { return ele + N; }
  const AT* begin() const { return ele; }
  const AT* end() const { return ele + N; }

  RowVector& resize(int n, Noinit) {
    Base::resize(n, NONINIT);
    return *this;
  }
  RowVector& resize(int n, Init, const AT& a) {
    Base::resize(n, INIT, a);
    return *this;
  }
  RowVector& resize(int n) { return detail::clearNumeric(resize(n, NONINIT)); }
  RowVector& init(const AT& a) {
    Base::init(a);
    return *this;
  }

  RowVector operator()(const RangeV& J) const {
    RowVector x(J.size(), NONINIT);
    for (int j = 0; j < x.N; ++j) x.ele[j] = ele[J.start() + j];
    return x;
  }
  template <class S, class AT2> RowVector& set(const RangeV& J, const RowVector<S, AT2>& x) {
    for (int j = 0; j < J.size(); ++j) ele[J.start() + j] = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& add(const RangeV& J, const RowVector<S, AT2>& x) {
    for (int j = 0; j < J.size(); ++j) ele[J.start() + j] += x(j);
    return *this;
  }
  using Base::add;
  using Base::set;
  Vector<Var, AT> T() const {
    Vector<Var, AT> x(N, NONINIT);
    for (int j = 0; j < N; ++j) x(j) = ele[j];
    return x;
  }

  operator std::vector<AT>() const { return std::vector<AT>(ele, ele + N); }
};

template <int N, class AT> class RowVector<Fixed<N>, AT> : public Matrix<General, Fixed<1>, Fixed<N>, AT> {
  typedef Matrix<General, Fixed<1>, Fixed<N>, AT> Base;

 public:
  using Base::ele;

  RowVector() : Base() {}
  explicit RowVector(Noinit) : Base(NONINIT) {}
  RowVector(Init, const AT& a) : Base(INIT, a) {}
  RowVector(int n, Noinit) : Base(NONINIT) { TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N"); }
  RowVector(int n, Init, const AT& a) : Base(INIT, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N");
  }
  RowVector(int n, Eye, const AT& a = AT(1)) : Base(EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N");
  }
  RowVector(std::initializer_list<AT> list) : Base() { detail::fillFromList(*this, list); }
  explicit RowVector(const std::vector<AT>& list) : Base() { detail::fillFromList(*this, list); }
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Base(NONINIT) {
    for (int j = 0; j < N; ++j) ele[j] = x(j);
  }
  template <class Row, class Col, class AT2> explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Base(NONINIT) {
    for (int j = 0; j < N; ++j) ele[j] = A(0, j);
  }
  explicit RowVector(const NestedRows<AT>& rows) : Base(rows) {}

  template <class S, class AT2> RowVector& operator=(const RowVector<S, AT2>& x) {
    for (int j = 0; j < N; ++j) ele[j] = x(j);
    return *this;
  }
  template <class S, class AT2> RowVector& operator<<=(const RowVector<S, AT2>& x) { return operator=(x); }

  AT& operator()(int j) {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_row_vector", "i<N");
    return ele[j];
  }
  const AT& operator()(int j) const {
    TALVIX_SYMBOLIC_ASSERT(AT, j >= 0, "fixed_row_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, j < N, "fixed_row_vector", "i<N");
    return ele[j];
  }
  AT& e(int j) { return ele[j]; }
  const AT& e(int j) const { return ele[j]; }
  using Base::operator();
  using Base::e;
  static constexpr int size() { return N; }
  static constexpr int inc() { return 1; }
  AT* begin() { return ele; }
  AT* end() { return ele + N; }
  const AT* begin() const { return ele; }
  const AT* end() const { return ele + N; }

  RowVector& init(const AT& a) {
    Base::init(a);
    return *this;
  }
  template <class S, class AT2> RowVector& set(const RangeV& J, const RowVector<S, AT2>& x) {
    for (int j = 0; j < J.size(); ++j) ele[J.start() + j] = x(j);
    return *this;
  }
  using Base::set;
  Vector<Fixed<N>, AT> T() const {
    Vector<Fixed<N>, AT> x(NONINIT);
    for (int j = 0; j < N; ++j) x(j) = ele[j];
    return x;
  }

  operator std::vector<AT>() const { return std::vector<AT>(ele, ele + N); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
