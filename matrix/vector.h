#ifndef TALVIX_VECTOR_H
#define TALVIX_VECTOR_H

// Column vectors: one-column general matrices over Ref, Var or Fixed storage.
//   Vector<Ref, AT>      element i at ele[i] (contiguous), shares its block with its views
//   Vector<Var, AT>      owned array of its length
//   Vector<Fixed<M>, AT> M elements inside the object
// What they share with the row vectors (access, resizing, ranges, the transpose,
// assignment from other storages) is in vector_common.h.

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/fixed_general_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/symbolic_checks.h"
#include "matrix/var_fixed_general_matrix.h"
#include "matrix/vector_common.h"

namespace talvix {

template <class AT> class Vector<Ref, AT> : public detail::VectorCommon<Vector, Ref, AT> {
  typedef detail::VectorCommon<Vector, Ref, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "vector";
  static constexpr const char* checkBound = "i<m";
  using Base::ele;
  using Base::lda;
  using Base::m;
  using Base::n;
  using Common::operator=;
  using Common::operator<<=;

  // Empty: m = 0, n = 1, lda = 0.
  Vector() : Common() { n = 1; }
  explicit Vector(int m_) : Common(m_, 1) {}
  Vector(int m_, Noinit) : Common(m_, 1, NONINIT) {}
  Vector(int m_, Init, const AT& a) : Common(m_, 1, INIT, a) {}
  Vector(int m_, Eye, const AT& a = AT(1)) : Common(m_, 1, EYE, a) {}
  // View on an array of m elements of the caller, who keeps it alive.
  Vector(int m_, AT* external) : Common(m_, 1, external) {}
  Vector(std::initializer_list<AT> list) : Common(static_cast<int>(list.size()), 1, NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit Vector(const std::vector<AT>& list) : Common(static_cast<int>(list.size()), 1, NONINIT) {
    detail::fillFromList(*this, list);
  }
  Vector(const Vector& x) : Common(x) {}
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Common(x.size(), 1, NONINIT) {
    this->assignElements(x);
  }
  // From a general matrix: its first column.
  template <class Row, class Col, class AT2>
  explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Common(A.rows(), 1, NONINIT) {
    this->assignFromMatrix(A);
  }

  // Copies the elements into the viewed block (the size stays).
  Vector& operator=(const Vector& x) { return this->assignElements(x); }
  template <class Row, class Col, class AT2> Vector& operator=(const Matrix<General, Row, Col, AT2>& A) {
    return this->assignFromMatrix(A);
  }
  template <class Row, class Col, class AT2> Vector& operator<<=(const Matrix<General, Row, Col, AT2>& A) {
    if (m != A.rows()) this->resize(A.rows(), NONINIT);
    return this->assignFromMatrix(A);
  }
  Vector& operator&=(const Vector& x) { return ref(x); }

  int size() const { return m; }
  int inc() const { return 1; }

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
};

template <class AT> class Vector<Var, AT> : public detail::VectorCommon<Vector, Var, AT> {
  typedef detail::VectorCommon<Vector, Var, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "var_vector";
  static constexpr const char* checkBound = "i<M";
  using Base::ele;
  using Base::M;
  using Common::operator=;
  using Common::operator<<=;

  Vector() : Common() {}
  explicit Vector(int m) : Common(m) {}
  Vector(int m, Noinit) : Common(m, NONINIT) {}
  Vector(int m, Init, const AT& a) : Common(m, INIT, a) {}
  Vector(int m, Eye, const AT& a = AT(1)) : Common(m, EYE, a) {}
  Vector(std::initializer_list<AT> list) : Common(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit Vector(const std::vector<AT>& list) : Common(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  Vector(const Vector& x) : Common(x) {}
  Vector(Vector&& x) noexcept : Common(std::move(x)) {}
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Common(x.size(), NONINIT) {
    this->assignElements(x);
  }
  // From a general matrix: its first column.
  template <class Row, class Col, class AT2>
  explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Common(A.rows(), NONINIT) {
    this->assignFromMatrix(A);
  }
  explicit Vector(const NestedRows<AT>& rows) : Common(rows) {}

  Vector& operator=(const Vector& x) {
    Base::operator=(x);
    return *this;
  }
  Vector& operator=(Vector&& x) noexcept {
    Base::operator=(std::move(x));
    return *this;
  }
  Vector& operator<<=(Vector&& x) noexcept {
    Base::operator<<=(std::move(x));
    return *this;
  }

  int size() const { return M; }
  int inc() const { return 1; }
};

template <int M, class AT> class Vector<Fixed<M>, AT> : public detail::VectorCommon<Vector, Fixed<M>, AT> {
  typedef detail::VectorCommon<Vector, Fixed<M>, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "fixed_vector";
  static constexpr const char* checkBound = "i<M";
  using Base::ele;
  using Common::operator=;

  Vector() : Common() {}
  explicit Vector(Noinit) : Common(NONINIT) {}
  Vector(Init, const AT& a) : Common(INIT, a) {}
  // Forms with a size (the size is M).
  Vector(int m, Noinit) : Common(NONINIT) { TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M"); }
  Vector(int m, Init, const AT& a) : Common(INIT, a) { TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M"); }
  Vector(int m, Eye, const AT& a = AT(1)) : Common(EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, m == M, "fixed_vector", "m==M");
  }
  // The first M entries of the list (the rest zero when it is shorter).
  Vector(std::initializer_list<AT> list) : Common() { detail::fillFromList(*this, list); }
  explicit Vector(const std::vector<AT>& list) : Common() { detail::fillFromList(*this, list); }
  // From another storage: the first M elements.
  template <class S, class AT2> Vector(const Vector<S, AT2>& x) : Common(NONINIT) { this->assignElements(x); }
  template <class Row, class Col, class AT2>
  explicit Vector(const Matrix<General, Row, Col, AT2>& A) : Common(NONINIT) {
    this->assignFromMatrix(A);
  }
  explicit Vector(const NestedRows<AT>& rows) : Common(rows) {}
  explicit Vector(const std::string& text) : Common(NONINIT) {
    detail::readFromText(static_cast<Base&>(*this), text);
  }
  explicit Vector(const char* text) : Vector(std::string(text)) {}

  static constexpr int size() { return M; }
  static constexpr int inc() { return 1; }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
