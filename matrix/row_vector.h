/*
 * Provides row vectors for three kinds of storage, each a thin layer over detail::VectorCommon
 * that adds constructors, size and stride. Constructors from other vectors or matrices take the
 * length from the source, or from the type for Fixed, leave the elements unset and then fill them
 * through the shared assignment helpers. The storages differ in what assignment means: a Ref
 * vector writes into the block it views and is redirected by ref or &=, while a Var vector hands
 * copies and moves to its layout base.
 */
#ifndef TALVIX_ROW_VECTOR_H
#define TALVIX_ROW_VECTOR_H

// Row vectors: one-row general matrices over Ref, Var or Fixed storage.
//   RowVector<Ref, AT>      element j at ele[j*lda]: a row viewed inside a matrix is strided,
//                           a row vector made on its own has lda 1
//   RowVector<Var, AT>      owned array of its length
//   RowVector<Fixed<N>, AT> N elements inside the object
// What they share with the column vectors (access, resizing, ranges, the transpose,
// assignment from other storages) is in vector_common.h.

#include <initializer_list>
#include <string>
#include <vector>

#include "matrix/fixed_general_matrix.h"
#include "matrix/fixed_var_general_matrix.h"
#include "matrix/general_matrix.h"
#include "matrix/symbolic_checks.h"
#include "matrix/talvix_assert.h"
#include "matrix/vector.h"
#include "matrix/vector_common.h"

namespace talvix {

// Keep copying and rebinding apart: = writes elements through the view, so other views of that
// block see the change, whereas &= and ref change which block is viewed.
template <class AT> class RowVector<Ref, AT> : public detail::VectorCommon<RowVector, Ref, AT> {
  typedef detail::VectorCommon<RowVector, Ref, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "row_vector";
  static constexpr const char* checkBound = "i<n";
  using Base::ele;
  using Base::lda;
  using Base::m;
  using Base::n;
  using Common::operator=;

  // Common() is given no sizes, so the row count is set here; the other sized constructors pass 1
  // themselves.
  RowVector() : Common() { m = 1; }
  explicit RowVector(int n_) : Common(1, n_) {}
  RowVector(int n_, Noinit) : Common(1, n_, NONINIT) {}
  RowVector(int n_, Init, const AT& a) : Common(1, n_, INIT, a) {}
  RowVector(int n_, Eye, const AT& a = AT(1)) : Common(1, n_, EYE, a) {}
  // Braces prefer this constructor: for double, RowVector{5} is one element of value 5, while
  // RowVector(5) has length 5.
  RowVector(std::initializer_list<AT> list) : Common(1, static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit RowVector(const std::vector<AT>& list) : Common(1, static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  RowVector(const RowVector& x) : Common(x) {}
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Common(1, x.size(), NONINIT) {
    this->assignElements(x);
  }
  // From a general matrix: its first row.
  template <class Row, class Col, class AT2>
  explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Common(1, A.cols(), NONINIT) {
    this->assignFromMatrix(A);
  }

  // Copies the elements into the viewed block (the size stays).
  RowVector& operator=(const RowVector& x) { return this->assignElements(x); }
  // Shares storage with x although x is const: later writes through this vector change the
  // elements of x.
  RowVector& operator&=(const RowVector& x) { return ref(x); }

  int size() const { return n; }
  int inc() const { return lda; }
  // Pointers to the first element and one past the last; only for lda 1.
  AT* begin() {
    // A plain pointer advances by one element, which matches the row only at stride 1. In a row
    // viewed with lda 4, the next element of the row is at ele + 4, not ele + 1.
    talvix_assert(lda == 1, "row_vector", __LINE__, __PRETTY_FUNCTION__, "lda==1");
    return ele;
  }
  AT* end() {
    talvix_assert(lda == 1, "row_vector", __LINE__, __PRETTY_FUNCTION__, "lda==1");
    return ele + n;
  }
  // Casts constness away to reuse the stride check above; the pointer returned is const again.
  const AT* begin() const { return const_cast<RowVector*>(this)->begin(); }
  const AT* end() const { return const_cast<RowVector*>(this)->end(); }

  // Views: this becomes row i of A, or the elements J of x.
  RowVector& ref(const Base& A, int i) {
    // Bounds are inclusive, so RangeV(i, i) selects one row. If A has no columns, the second range
    // is [0, -1], which is empty. The Base:: qualifier is needed because the ref overloads
    // declared here hide those of the layout.
    Base::ref(A, RangeV(i, i), RangeV(0, A.n - 1));
    return *this;
  }
  RowVector& ref(const RowVector& x, const RangeV& J) {
    // J counts elements of x, not positions in its memory: J = [2, 4] gives a view of three
    // elements starting at x(2).
    Base::ref(x, RangeV(0, 0), J);
    return *this;
  }
  RowVector& ref(const RowVector& x) { return ref(x, RangeV(0, x.n - 1)); }
};

// Unlike the Ref storage, the length belongs to the object and elements are contiguous, so inc()
// is the constant 1.
template <class AT> class RowVector<Var, AT> : public detail::VectorCommon<RowVector, Var, AT> {
  typedef detail::VectorCommon<RowVector, Var, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "var_row_vector";
  static constexpr const char* checkBound = "i<N";
  using Base::ele;
  using Base::N;
  using Common::operator=;
  using Common::operator<<=;

  RowVector() : Common() {}
  explicit RowVector(int n) : Common(n) {}
  RowVector(int n, Noinit) : Common(n, NONINIT) {}
  RowVector(int n, Init, const AT& a) : Common(n, INIT, a) {}
  RowVector(int n, Eye, const AT& a = AT(1)) : Common(n, EYE, a) {}
  RowVector(std::initializer_list<AT> list) : Common(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  explicit RowVector(const std::vector<AT>& list) : Common(static_cast<int>(list.size()), NONINIT) {
    detail::fillFromList(*this, list);
  }
  RowVector(const RowVector& x) : Common(x) {}
  RowVector(RowVector&& x) noexcept : Common(std::move(x)) {}
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Common(x.size(), NONINIT) {
    this->assignElements(x);
  }
  // The length is the column count: a 4 x 3 matrix gives three elements, those of its first row.
  template <class Row, class Col, class AT2>
  explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Common(A.cols(), NONINIT) {
    this->assignFromMatrix(A);
  }
  explicit RowVector(const NestedRows<AT>& rows) : Common(rows) {}

  // Must be declared, since the move members below would otherwise delete the implicit copy
  // assignment. It forwards to the layout and returns the derived type, so that chained calls keep
  // the row vector interface.
  RowVector& operator=(const RowVector& x) {
    Base::operator=(x);
    return *this;
  }
  RowVector& operator=(RowVector&& x) noexcept {
    Base::operator=(std::move(x));
    return *this;
  }
  // Takes temporaries and moved vectors only; other sources reach the overloads brought in by the
  // using declaration, which this one would otherwise hide.
  RowVector& operator<<=(RowVector&& x) noexcept {
    Base::operator<<=(std::move(x));
    return *this;
  }

  // N is here a data member of the layout holding the run-time length, not a template parameter as
  // in the Fixed storage.
  int size() const { return N; }
  int inc() const { return 1; }
};

// The length is part of the type, so assigning or constructing from a source cannot change it.
template <int N, class AT> class RowVector<Fixed<N>, AT> : public detail::VectorCommon<RowVector, Fixed<N>, AT> {
  typedef detail::VectorCommon<RowVector, Fixed<N>, AT> Common;
  typedef typename Common::Layout Base;

 public:
  static constexpr const char* checkSource = "fixed_row_vector";
  static constexpr const char* checkBound = "i<N";
  using Base::ele;
  using Common::operator=;

  RowVector() : Common() {}
  explicit RowVector(Noinit) : Common(NONINIT) {}
  RowVector(Init, const AT& a) : Common(INIT, a) {}
  // The length argument is only compared with N; it does not size anything, as the storage is
  // already built when the check runs.
  RowVector(int n, Noinit) : Common(NONINIT) { TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N"); }
  RowVector(int n, Init, const AT& a) : Common(INIT, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N");
  }
  RowVector(int n, Eye, const AT& a = AT(1)) : Common(EYE, a) {
    TALVIX_SYMBOLIC_ASSERT(AT, n == N, "fixed_row_vector", "n==N");
  }
  // Builds the base without NONINIT, unlike the list constructors of the other storages, and the
  // list's length has no effect on the size.
  RowVector(std::initializer_list<AT> list) : Common() { detail::fillFromList(*this, list); }
  explicit RowVector(const std::vector<AT>& list) : Common() { detail::fillFromList(*this, list); }
  template <class S, class AT2> RowVector(const RowVector<S, AT2>& x) : Common(NONINIT) { this->assignElements(x); }
  template <class Row, class Col, class AT2>
  explicit RowVector(const Matrix<General, Row, Col, AT2>& A) : Common(NONINIT) {
    this->assignFromMatrix(A);
  }
  explicit RowVector(const NestedRows<AT>& rows) : Common(rows) {}

  // Static and constexpr, so the length can be used in constant expressions and without an object.
  static constexpr int size() { return N; }
  static constexpr int inc() { return 1; }
};

} // namespace talvix

#include "matrix/matrices.h"

#endif
