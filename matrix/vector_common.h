#ifndef TALVIX_VECTOR_COMMON_H
#define TALVIX_VECTOR_COMMON_H

// What column and row vectors share over every storage, written once between the vector
// and its general matrix storage (the Layout): element access and its checks, iteration,
// resizing and filling, copies of element ranges and writes into them, the transpose, the
// conversion to std::vector, and assignment from vectors of other storages.
//
// A vector derives from VectorCommon<its family template, its storage, AT> and keeps its
// constructors, its own copy and move assignment, size() and inc() (the distance between
// its elements: lda for a Ref row vector, which may view a row inside a matrix, 1 for every
// other vector) and, over Ref storage, its views. It names the source and the bound text of
// its index checks in checkSource and checkBound (symbolic elements only, see
// symbolic_checks.h). Element i is ele[i*inc()]: with inc() a constant 1 that is one
// address computation, as before. No state: the vector's layout is its storage's.

#include <type_traits>
#include <vector>

#include "matrix/element_loops.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/types.h"

namespace talvix {
namespace detail {

template <class S> inline constexpr bool isFixedStorage = false;
template <int N> inline constexpr bool isFixedStorage<Fixed<N>> = true;

// Copies of element ranges of a fixed-size vector have a run-time size.
template <class S> using RangeCopyStorage = std::conditional_t<isFixedStorage<S>, Var, S>;
// The other dimension of a vector's general storage: a Ref vector is a Ref matrix.
template <class S> using UnitDimension = std::conditional_t<std::is_same_v<S, Ref>, Ref, Fixed<1>>;

// A vector family's orientation: Vector stands as a column, RowVector as a row.
template <template <class, class> class Family> struct VectorOrientation;

template <> struct VectorOrientation<Vector> {
  template <class S, class AT> using Layout = Matrix<General, S, UnitDimension<S>, AT>;
  template <class S, class AT> using Transposed = RowVector<S, AT>;
  static constexpr int rows(int n) { return n; }
  static constexpr int cols(int) { return 1; }
  // Element i of a vector taken from a matrix: its first column.
  template <class A> static decltype(auto) ofMatrix(const A& a, int i) { return a(i, 0); }
};

template <> struct VectorOrientation<RowVector> {
  template <class S, class AT> using Layout = Matrix<General, UnitDimension<S>, S, AT>;
  template <class S, class AT> using Transposed = Vector<S, AT>;
  static constexpr int rows(int) { return 1; }
  static constexpr int cols(int n) { return n; }
  // Element j of a vector taken from a matrix: its first row.
  template <class A> static decltype(auto) ofMatrix(const A& a, int j) { return a(0, j); }
};

template <template <class, class> class Family, class Storage, class AT>
class VectorCommon : public VectorOrientation<Family>::template Layout<Storage, AT> {
  using Orientation = VectorOrientation<Family>;
  using Derived = Family<Storage, AT>;
  using RangeCopy = Family<RangeCopyStorage<Storage>, AT>;
  using Transposed = typename Orientation::template Transposed<Storage, AT>;
  // Resizing is for run-time sizes only.
  template <class S> using IfResizable = std::enable_if_t<!isFixedStorage<S>, int>;

 public:
  using Layout = typename Orientation::template Layout<Storage, AT>;
  using Layout::Layout;
  using Layout::operator();
  using Layout::e;
  using Layout::add;
  using Layout::set;
  using Layout::sub;

  AT& operator()(int i) {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, Derived::checkSource, "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < self().size(), Derived::checkSource, Derived::checkBound);
    return e(i);
  }
  const AT& operator()(int i) const {
    TALVIX_SYMBOLIC_ASSERT(AT, i >= 0, Derived::checkSource, "i>=0");
    TALVIX_SYMBOLIC_ASSERT(AT, i < self().size(), Derived::checkSource, Derived::checkBound);
    return e(i);
  }
  // Unchecked.
  AT& e(int i) { return this->ele[i * self().inc()]; }
  const AT& e(int i) const { return this->ele[i * self().inc()]; }

  AT* begin() { return this->ele; }
  AT* end() { return this->ele + self().size(); }
  const AT* begin() const { return this->ele; }
  const AT* end() const { return this->ele + self().size(); }

  template <class S = Storage, IfResizable<S> = 0> Derived& resize(int n, Noinit) {
    Layout::resize(Orientation::rows(n), Orientation::cols(n), NONINIT);
    return self();
  }
  template <class S = Storage, IfResizable<S> = 0> Derived& resize(int n, Init, const AT& a) {
    Layout::resize(Orientation::rows(n), Orientation::cols(n), INIT, a);
    return self();
  }
  template <class S = Storage, IfResizable<S> = 0> Derived& resize(int n, Eye, const AT& a = AT(1)) {
    Layout::resize(Orientation::rows(n), Orientation::cols(n), EYE, a);
    return self();
  }
  // Numeric elements zero.
  template <class S = Storage, IfResizable<S> = 0> Derived& resize(int n) {
    return clearNumeric(resize(n, NONINIT));
  }
  Derived& init(const AT& a) {
    Layout::init(a);
    return self();
  }
  Derived& init(Init, const AT& a) { return init(a); }

  // Copy of the elements I (of run-time size for a fixed-size vector).
  RangeCopy operator()(const RangeV& I) const {
    RangeCopy x(I.size(), NONINIT);
    for (int i = 0; i < I.size(); ++i) x.e(i) = (*this)(I.start() + i);
    return x;
  }
  // Elements I take (add, subtract) x(0), x(1), ...
  template <class S, class AT2> Derived& set(const RangeV& I, const Family<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) (*this)(I.start() + i) = x(i);
    return self();
  }
  template <class S, class AT2> Derived& add(const RangeV& I, const Family<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) (*this)(I.start() + i) += x(i);
    return self();
  }
  template <class S, class AT2> Derived& sub(const RangeV& I, const Family<S, AT2>& x) {
    for (int i = 0; i < I.size(); ++i) (*this)(I.start() + i) -= x(i);
    return self();
  }

  // A fresh vector of the other orientation (a compact block for Ref storage).
  Transposed T() const {
    Transposed x(self().size(), NONINIT);
    for (int i = 0; i < self().size(); ++i) x.e(i) = e(i);
    return x;
  }

  operator std::vector<AT>() const {
    std::vector<AT> v;
    v.reserve(self().size());
    for (int i = 0; i < self().size(); ++i) v.push_back(e(i));
    return v;
  }

  // The first size() elements of x; the size stays.
  template <class S, class AT2> Derived& operator=(const Family<S, AT2>& x) { return assignElements(x); }
  // Takes x's size first (a fresh block for Ref storage when it differs; a fixed size stays).
  template <class S, class AT2> Derived& operator<<=(const Family<S, AT2>& x) {
    if constexpr (!isFixedStorage<Storage>)
      if (self().size() != x.size()) resize(x.size(), NONINIT);
    return assignElements(x);
  }
  Derived& operator<<=(const Derived& x) { return operator<<= <Storage, AT>(x); }

 protected:
  template <class V> Derived& assignElements(const V& x) {
    for (int i = 0; i < self().size(); ++i) e(i) = x(i);
    return self();
  }
  // The first column (a column vector) or the first row (a row vector) of A.
  template <class A> Derived& assignFromMatrix(const A& a) {
    for (int i = 0; i < self().size(); ++i) e(i) = Orientation::ofMatrix(a, i);
    return self();
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

} // namespace detail
} // namespace talvix

#endif
