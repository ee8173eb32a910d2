#ifndef TALVIX_VECTOR_H
#define TALVIX_VECTOR_H

// Column vectors: one-column general matrices over Ref, Var or Fixed storage.
//   Vector<Ref, AT>      element i at ele[i] (contiguous), shares its block with its views
//   Vector<Var, AT>      owned array of its length
//   Vector<Fixed<M>, AT> M elements inside the object

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/fixed_general_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/symbolic_checks.h"
#include "matrix/var_fixed_general_matrix.h"

namespace talvix {

template <class AT> class Vector<Ref, AT> : public Matrix<General, Ref, Ref, AT> {
  typedef Matrix<General, Ref, Ref, AT> Base;

 public:
  using Base::ele;
  using Base::lda;
  using Base::m;
  using Base::n;

  // Empty: m = 0, n = 1, lda = 0.
  Vector() : Base() { n = 1; }
  explicit Vector(int m_) : Base(m_, 1) {}
  Vector(int m_, Noinit) : Base(m_, 1, NONINIT) {}
  Vector(int m_, Init, const AT& a) : Base(m_, 1, INIT, a) {}
  Vector(int m_, Eye, const AT& a = AT(1)) : Base(m_, 1, EYE, a) {}
  // View on an array of m elements of the caller, who keeps it alive.
  Vector(int m_, AT* external) : Base(m_, 1, external) {}
  Vector(std::initializer_list<AT> list) : Base(static_cast<int>(list.size()), 1, NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit Vector(const std::vector<AT>& list) : Base(static_cast<int>(list.size()), 1, NONINIT) {
    detail::fillFromList(*this, list);
  }
  Vector(const Vector& x) : Base(x) {}
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Base(x.size(), 1, NONINIT) {
    for (int i = 0; i < m; ++i) ele[i] = x(i);
  }
  // From a general matrix: its first column.
  template <class Row, class Col, class AT2>
  explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Base(A.rows(), 1, NONINIT) {
    for (int i = 0; i < m; ++i) ele[i] = A(i, 0);
  }

  Vector& operator=(const Vector& x) {
    for (int i = 0; i < m; ++i) ele[i] = x.ele[i];
    return *this;
  }
  template <class S, class AT2> Vector& operator=(const Vector<S, AT2>& x) {
    for (int i = 0; i < m; ++i) ele[i] = x(i);
    return *this;
  }
  template <class Row, class Col, class AT2> Vector& operator=(const Matrix<General, Row, Col, AT2>& A) {
    for (int i = 0; i < m; ++i) ele[i] = A(i, 0);
    return *this;
  }
  // Takes the source's length (a fresh block, lda = m, when it differs), then copies.
  template <class S, class AT2> Vector& operator<<=(const Vector<S, AT2>& x) {
    if (m != x.size()) resize(x.size(), NONINIT);
    for (int i = 0; i < m; ++i) ele[i] = x(i);
    return *this;
  }
  Vector& operator<<=(const Vector& x) { return operator<<= <Ref, AT>(x); }
  template <class Row, class Col, class AT2> Vector& operator<<=(const Matrix<General, Row, Col, AT2>& A) {
    if (m != A.rows()) resize(A.rows(), NONINIT);
    for (int i = 0; i < m; ++i) ele[i] = A(i, 0);
    return *this;
  }
  Vector& operator&=(const Vector& x) { return ref(x); }

  AT& operator()(int i) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < m, "vector", "i<m");
    return ele[i];
  }
  const AT& operator()(int i) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < m, "vector", "i<m");
    return ele[i];
  }
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  using Base::operator();
  using Base::e;
  int size() const { return m; }
  int inc() const { return 1; }
  AT* begin() { return ele; }
  AT* end() { return ele + m; }
  const AT* begin() const { return ele; }
  const AT* end() const { return ele + m; }

  Vector& resize(int m_, Noinit) {
    Base::resize(m_, 1, NONINIT);
    return *this;
  }
  Vector& resize(int m_, Init, const AT& a) {
    Base::resize(m_, 1, INIT, a);
    return *this;
  }
  Vector& resize(int m_, Eye, const AT& a = AT(1)) {
    Base::resize(m_, 1, EYE, a);
    return *this;
  }
  Vector& resize(int m_) { return detail::clearNumeric(resize(m_, NONINIT)); }
  Vector& init(const AT& a) {
    Base::init(a);
    return *this;
  }
  Vector& init(Init, const AT& a) { return init(a); }

  // Views: this becomes the elements I of x (or all of x).
  Vector& ref(const Vector& x, const RangeV& I) {
    if (this != &x) this->memory = x.memory;
    ele = x.ele + I.start();
    m = I.size();
    n = 1;
    lda = x.lda;
    return *this;
  }
  Vector& ref(const Vector& x) { return ref(x, RangeV(0, x.m - 1)); }
  // View on column j (rows I) of a general matrix.
  Vector& ref(const Base& A, const RangeV& I, int j) {
    Base::ref(A, I, RangeV(j, j));
    return *this;
  }

  // Copy of the elements I.
  Vector operator()(const RangeV& I) const {
    Vector x(I.size(), NONINIT);
    for (int i = 0; i < x.m; ++i) x.ele[i] = ele[I.start() + i];
    return x;
  }
  // Elements I take x(0), x(1), ...
  template <class S, class AT2> Vector& set(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] = x(i);
    return *this;
  }
  template <class S, class AT2> Vector& add(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] += x(i);
    return *this;
  }
  template <class S, class AT2> Vector& sub(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] -= x(i);
    return *this;
  }
  using Base::add;
  using Base::set;
  using Base::sub;
  RowVector<Ref, AT> T() const {
    RowVector<Ref, AT> x(m, NONINIT);
    for (int i = 0; i < m; ++i) x(i) = ele[i];
    return x;
  }

  operator std::vector<AT>() const { return std::vector<AT>(ele, ele + m); }
};

template <class AT> class Vector<Var, AT> : public Matrix<General, Var, Fixed<1>, AT> {
  typedef Matrix<General, Var, Fixed<1>, AT> Base;

 public:
  using Base::ele;
  using Base::M;

  Vector() : Base() {}
  explicit Vector(int m) : Base(m) {}
  Vector(int m, Noinit) : Base(m, NONINIT) {}
  Vector(int m, Init, const AT& a) : Base(m, INIT, a) {}
  Vector(int m, Eye, const AT& a = AT(1)) : Base(m, EYE, a) {}
  Vector(std::initializer_list<AT> list) : Base(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit Vector(const std::vector<AT>& list) : Base(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  Vector(const Vector& x) : Base(x) {}
  Vector(Vector&& x) noexcept : Base(std::move(x)) {}
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Base(x.size(), NONINIT) {
    for (int i = 0; i < M; ++i) ele[i] = x(i);
  }
  // From a general matrix: its first column.
  template <class Row, class Col, class AT2>
  explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Base(A.rows(), NONINIT) {
    for (int i = 0; i < M; ++i) ele[i] = A(i, 0);
  }
  explicit Vector(const NestedRows<AT>& rows) : Base(rows) {}

  Vector& operator=(const Vector& x) {
    Base::operator=(x);
    return *this;
  }
  Vector& operator=(Vector&& x) noexcept {
    Base::operator=(std::move(x));
    return *this;
  }
  template <class S, class AT2> Vector& operator=(const Vector<S, AT2>& x) {
    for (int i = 0; i < M; ++i) ele[i] = x(i);
    return *this;
  }
  template <class S, class AT2> Vector& operator<<=(const Vector<S, AT2>& x) {
    if (M != x.size()) resize(x.size(), NONINIT);
    for (int i = 0; i < M; ++i) ele[i] = x(i);
    return *this;
  }
  Vector& operator<<=(const Vector& x) { return operator<<= <Var, AT>(x); }
  Vector& operator<<=(Vector&& x) noexcept {
    Base::operator<<=(std::move(x));
    return *this;
  }

  AT& operator()(int i) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_vector", "i<M");
    return ele[i];
  }
  const AT& operator()(int i) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "var_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "var_vector", "i<M");
    return ele[i];
  }
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  using Base::operator();
  using Base::e;
  int size() const { return M; }
  int inc() const { return 1; }
  AT* begin() { return ele; }
  AT* end() { return ele + M; }
  const AT* begin() const { return ele; }
  const AT* end() const { return ele + M; }

  Vector& resize(int m, Noinit) {
    Base::resize(m, NONINIT);
    return *this;
  }
  Vector& resize(int m, Init, const AT& a) {
    Base::resize(m, INIT, a);
    return *this;
  }
  Vector& resize(int m, Eye, const AT& a = AT(1)) {
    Base::resize(m, EYE, a);
    return *this;
  }
  Vector& resize(int m) { return detail::clearNumeric(resize(m, NONINIT)); }
  Vector& init(const AT& a) {
    Base::init(a);
    return *this;
  }
  Vector& init(Init, const AT& a) { return init(a); }

  Vector operator()(const RangeV& I) const {
    Vector x(I.size(), NONINIT);
    for (int i = 0; i < x.M; ++i) x.ele[i] = ele[I.start() + i];
    return x;
  }
  template <class S, class AT2> Vector& set(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] = x(i);
    return *this;
  }
  template <class S, class AT2> Vector& add(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] += x(i);
    return *this;
  }
  template <class S, class AT2> Vector& sub(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] -= x(i);
    return *this;
  }
  using Base::add;
  using Base::set;
  using Base::sub;
  RowVector<Var, AT> T() const {
    RowVector<Var, AT> x(M, NONINIT);
    for (int i = 0; i < M; ++i) x(i) = ele[i];
    return x;
  }

  operator std::vector<AT>() const { return std::vector<AT>(ele, ele + M); }
};

template <int M, class AT> class Vector<Fixed<M>, AT> : public Matrix<General, Fixed<M>, Fixed<1>, AT> {
  typedef Matrix<General, Fixed<M>, Fixed<1>, AT> Base;

 public:
  using Base::ele;

  Vector() : Base() {}
  explicit Vector(Noinit) : Base(NONINIT) {}
  Vector(Init, const AT& a) : Base(INIT, a) {}
  // Forms with a size (the size is M).
  Vector(int m, Noinit) : Base(NONINIT) { TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M"); }
  Vector(int m, Init, const AT& a) : Base(INIT, a) { TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M"); }
  Vector(int m, Eye, const AT& a = AT(1)) : Base(EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M");
  }
  // The first M entries of the list (the rest zero when it is shorter).
  Vector(std::initializer_list<AT> list) : Base() { detail::fillFromList(*this, list); }
  explicit Vector(const std::vector<AT>& list) : Base() { detail::fillFromList(*this, list); }
  // From another storage: the first M elements.
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Base(NONINIT) {
    for (int i = 0; i < M; ++i) ele[i] = x(i);
  }
  template <class Row, class Col, class AT2> explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Base(NONINIT) {
    for (int i = 0; i < M; ++i) ele[i] = A(i, 0);
  }
  explicit Vector(const NestedRows<AT>& rows) : Base(rows) {}
  explicit Vector(const std::string& text) : Base(NONINIT) { detail::readFromText(static_cast<Base&>(*this), text); }
  explicit Vector(const char* text) : Vector(std::string(text)) {}

  template <class S, class AT2> Vector& operator=(const Vector<S, AT2>& x) {
    for (int i = 0; i < M; ++i) ele[i] = x(i);
    return *this;
  }
  template <class S, class AT2> Vector& operator<<=(const Vector<S, AT2>& x) { return operator=(x); }

  AT& operator()(int i) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_vector", "i<M");
    return ele[i];
  }
  const AT& operator()(int i) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, "fixed_vector", "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < M, "fixed_vector", "i<M");
    return ele[i];
  }
  AT& e(int i) { return ele[i]; }
  const AT& e(int i) const { return ele[i]; }
  using Base::operator();
  using Base::e;
  static constexpr int size() { return M; }
  static constexpr int inc() { return 1; }
  AT* begin() { return ele; }
  AT* end() { return ele + M; }
  const AT* begin() const { return ele; }
  const AT* end() const { return ele + M; }

  Vector& init(const AT& a) {
    Base::init(a);
    return *this;
  }
  Vector& init(Init, const AT& a) { return init(a); }

  Vector<Var, AT> operator()(const RangeV& I) const {
    Vector<Var, AT> x(I.size(), NONINIT);
    for (int i = 0; i < I.size(); ++i) x(i) = ele[I.start() + i];
    return x;
  }
  template <class S, class AT2> Vector& set(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] = x(i);
    return *this;
  }
  template <class S, class AT2> Vector& add(const RangeV& I, const Vector<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) ele[I.start() + i] += x(i);
    return *this;
  }
  using Base::add;
  using Base::set;
  RowVector<Fixed<M>, AT> T() const {
    RowVector<Fixed<M>, AT> x(NONINIT);
    for (int i = 0; i < M; ++i) x(i) = ele[i];
    return x;
  }

  operator std::vector<AT>() const { return std::vector<AT>(ele, ele + M); }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
