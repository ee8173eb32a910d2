#ifndef TALVIX_ELEMENT_LOOPS_H
#define TALVIX_ELEMENT_LOOPS_H

// Element loops shared by the matrix class templates. Each visits the target in its own
// storage order (column by column for Ref storage, row by row otherwise) and reads the
// source through its element access, so any pair of storages converts correctly.

#include <complex>
#include <type_traits>

#include "matrix/types.h"

namespace talvix {
namespace detail {

template <class T> inline constexpr bool isColumnMajor = std::is_same_v<typename T::row_type, Ref>;

// dst(i, j) = f(i, j) over rows x cols of dst, in dst's storage order.
template <class D, class F> inline void forEach(D&, int rows, int cols, F&& f) {
  if constexpr (isColumnMajor<D>) {
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i) f(i, j);
  } else {
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) f(i, j);
  }
}

// Same over the lower triangle (i >= j) of an order-n matrix.
template <class D, class F> inline void forEachLower(D&, int n, F&& f) {
  if constexpr (isColumnMajor<D>) {
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) f(i, j);
  } else {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) f(i, j);
  }
}

// Copies the elements of src into dst over dst's sizes.
template <class D, class S> inline void copyElements(D& dst, const S& src) {
  forEach(dst, dst.rows(), dst.cols(), [&](int i, int j) { dst(i, j) = src(i, j); });
}

// Copies the stored (lower) triangle of an order-n symmetric target.
template <class D, class S> inline void copyLower(D& dst, const S& src) {
  forEachLower(dst, dst.rows(), [&](int i, int j) { dst(i, j) = src(i, j); });
}

template <class D, class AT> inline void fillElements(D& dst, const AT& a) {
  forEach(dst, dst.rows(), dst.cols(), [&](int i, int j) { dst(i, j) = a; });
}

template <class D, class AT> inline void fillEye(D& dst, const AT& a) {
  forEach(dst, dst.rows(), dst.cols(), [&](int i, int j) { dst(i, j) = i == j ? a : typename D::value_type(0); });
}

// Block writes: dst(i0 + r, j0 + c) op= src(r, c) for r < rows, c < cols.
template <class D, class S> inline void setBlock(D& dst, int i0, int j0, int rows, int cols, const S& src) {
  forEach(dst, rows, cols, [&](int r, int c) { dst(i0 + r, j0 + c) = src(r, c); });
}
template <class D, class S> inline void addBlock(D& dst, int i0, int j0, int rows, int cols, const S& src) {
  forEach(dst, rows, cols, [&](int r, int c) { dst(i0 + r, j0 + c) += src(r, c); });
}
template <class D, class S> inline void subBlock(D& dst, int i0, int j0, int rows, int cols, const S& src) {
  forEach(dst, rows, cols, [&](int r, int c) { dst(i0 + r, j0 + c) -= src(r, c); });
}

// Block copy: dst(r, c) = src(i0 + r, j0 + c) over dst's sizes.
template <class D, class S> inline void copyBlock(D& dst, const S& src, int i0, int j0) {
  forEach(dst, dst.rows(), dst.cols(), [&](int r, int c) { dst(r, c) = src(i0 + r, j0 + c); });
}

template <class D, class S> inline void copyTransposed(D& dst, const S& src) {
  forEach(dst, dst.rows(), dst.cols(), [&](int i, int j) { dst(i, j) = src(j, i); });
}

template <class AT> struct IsComplex : std::false_type {};
template <class T> struct IsComplex<std::complex<T>> : std::true_type {};

// A new object made with sizes alone: numeric elements are zero, class-type elements stay
// as their storage default-constructed them (symbolic 0, or fresh independent variables).
template <class M> inline M& clearNumeric(M& A) {
  typedef typename M::value_type AT;
  if constexpr (std::is_arithmetic_v<AT> || IsComplex<AT>::value) A.init(AT(0));
  return A;
}

// x(i) = list[i] for the first x.size() entries of the list.
template <class V, class L> inline void fillFromList(V& x, const L& list) {
  int i = 0;
  for (const auto& a : list) {
    if (i >= x.size()) break;
    x(i++) = a;
  }
}

} // namespace detail
} // namespace talvix

#endif
