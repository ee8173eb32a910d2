#ifndef TALVIX_OPERATORS_H
#define TALVIX_OPERATORS_H

// Arithmetic of the matrix and vector class templates: negation, scaling, sums and
// differences, in-place forms, scalar, matrix-vector and matrix-matrix products, cross
// product, tilde, JTJ, JTMJ and the norm of fixed vectors.
//
// Result types: a result takes its row storage from the left operand's rows and its column
// storage from the right operand's columns (both from the left operand for element-wise
// operations); a Ref dimension stays Ref only when both operands are Ref and becomes Var
// otherwise. Ref results get a fresh compact block. Element type:
// OperatorResult<AT1, AT2>::Type. Every sum starts from 0 and adds its terms in increasing
// index order. Sizes are not checked (the caller's duty).

#include <cmath>
#include <type_traits>
#include <utility>

#include "matrix/element_loops.h"
#include "matrix/fixed_products.h"
#include "matrix/symbolic_checks.h"
#include "matrix/types.h"

namespace talvix {

#ifndef SWIG
namespace detail {

// The class-template family of a type (also of classes derived from one): the closest
// Vector, RowVector, SquareMatrix or Matrix base; void for anything else.
template <class S, class AT> Vector<S, AT> familyOf(const Vector<S, AT>*);
template <class S, class AT> RowVector<S, AT> familyOf(const RowVector<S, AT>*);
template <class S, class AT> SquareMatrix<S, AT> familyOf(const SquareMatrix<S, AT>*);
template <class Shape, class Row, class Col, class AT> Matrix<Shape, Row, Col, AT> familyOf(const Matrix<Shape, Row, Col, AT>*);
void familyOf(...);

template <class T> using Family = decltype(familyOf(static_cast<const std::decay_t<T>*>(nullptr)));
template <class T> inline constexpr bool isMatrix = !std::is_void_v<Family<T>>;

enum Kind { kMatrix, kVector, kRowVector, kSquare };
template <class F> struct KindOf { static constexpr Kind value = kMatrix; };
template <class S, class AT> struct KindOf<Vector<S, AT>> { static constexpr Kind value = kVector; };
template <class S, class AT> struct KindOf<RowVector<S, AT>> { static constexpr Kind value = kRowVector; };
template <class S, class AT> struct KindOf<SquareMatrix<S, AT>> { static constexpr Kind value = kSquare; };
template <class T> inline constexpr Kind kindOf = KindOf<Family<T>>::value;

template <class T> using ShapeOf = typename Family<T>::shape_type;
template <class T> using RowOf = typename Family<T>::row_type;
template <class T> using ColOf = typename Family<T>::col_type;
template <class T> using ElemOf = typename Family<T>::value_type;

template <class T> inline constexpr bool isRef = std::is_same_v<RowOf<T>, Ref>;
template <class T> inline constexpr bool isSquareShaped =
    kindOf<T> == kSquare || std::is_same_v<ShapeOf<T>, Symmetric> || std::is_same_v<ShapeOf<T>, Diagonal> ||
    std::is_same_v<ShapeOf<T>, Rotation>;

// A Ref dimension of a result stays Ref only when both operands are Ref.
template <class S, bool bothRef> using Keep = std::conditional_t<std::is_same_v<S, Ref> && !bothRef, Var, S>;

template <Kind kind, class Shape, class Row, class Col, class AT> struct Make {
  typedef Matrix<Shape, Row, Col, AT> type;
};
template <class Shape, class Row, class Col, class AT> struct Make<kVector, Shape, Row, Col, AT> {
  typedef Vector<Row, AT> type;
};
template <class Shape, class Row, class Col, class AT> struct Make<kRowVector, Shape, Row, Col, AT> {
  typedef RowVector<Col, AT> type;
};
template <class Shape, class Row, class Col, class AT> struct Make<kSquare, Shape, Row, Col, AT> {
  typedef std::conditional_t<std::is_same_v<Row, Col>, SquareMatrix<Row, AT>, Matrix<General, Row, Col, AT>> type;
};

template <class A, class B> using ElemResult = typename OperatorResult<ElemOf<A>, ElemOf<B>>::Type;

// Type of A op B element by element.
template <class A, class B> struct SumResult {
  static constexpr bool bothRef = isRef<A> && isRef<B>;
  static constexpr bool sameShape = std::is_same_v<ShapeOf<A>, ShapeOf<B>> && !std::is_same_v<ShapeOf<A>, Rotation>;
  typedef std::conditional_t<sameShape, ShapeOf<A>, General> Shape;
  static constexpr Kind kind = kindOf<A> == kindOf<B>                    ? kindOf<A>
                               : (isSquareShaped<A> && isSquareShaped<B>) ? kSquare
                                                                          : kMatrix;
  typedef typename Make<std::is_same_v<Shape, General> ? kind : kMatrix, Shape, Keep<RowOf<A>, bothRef>,
                        Keep<ColOf<A>, bothRef>, ElemResult<A, B>>::type type;
};

// Type of A * B (not a row vector times a vector).
template <class A, class B> struct ProductResult {
  static constexpr bool bothRef = isRef<A> && isRef<B>;
  typedef Keep<RowOf<A>, bothRef> Row;
  typedef Keep<ColOf<B>, bothRef> Col;
  static constexpr bool rotations = std::is_same_v<ShapeOf<A>, Rotation> && std::is_same_v<ShapeOf<B>, Rotation>;
  static constexpr Kind kind = kindOf<B> == kVector                             ? kVector
                               : kindOf<A> == kRowVector                        ? kRowVector
                               : (isSquareShaped<A> && isSquareShaped<B>)       ? kSquare
                                                                                : kMatrix;
  typedef std::conditional_t<rotations, Matrix<Rotation, Fixed<3>, Fixed<3>, ElemResult<A, B>>,
                             typename Make<kind, General, Row, Col, ElemResult<A, B>>::type>
      type;
};

// Type of a scaled or negated A: A's own family (a rotation becomes a square matrix).
template <class A, class AT> struct ScaledResult {
  typedef std::conditional_t<std::is_same_v<ShapeOf<A>, Rotation>, SquareMatrix<Fixed<3>, AT>,
                             typename Make<std::is_same_v<ShapeOf<A>, General> ? kindOf<A> : kMatrix, ShapeOf<A>,
                                           RowOf<A>, ColOf<A>, AT>::type>
      type;
};

// A new result of the given sizes with unset elements.
template <class R> inline R makeResult(int rows, int cols) {
  constexpr Kind kind = KindOf<R>::value;
  if constexpr (kind == kVector || kind == kSquare)
    return R(rows, NONINIT);
  else if constexpr (kind == kRowVector)
    return R(cols, NONINIT);
  else
    return R(rows, cols, NONINIT);
}

// r(i, j) = f(i, j) over the elements that r's shape stores.
template <class R, class F> inline void fillStored(R& r, F&& f) {
  typedef typename R::shape_type Shape;
  if constexpr (std::is_same_v<Shape, Symmetric>)
    forEachLower(r, r.rows(), f);
  else if constexpr (std::is_same_v<Shape, Diagonal>) {
    for (int i = 0; i < r.rows(); ++i) r(i) = f(i, i);
  } else
    forEach(r, r.rows(), r.cols(), f);
}

template <class R, class F> inline void assignStored(R& r, F&& f) {
  fillStored(r, [&](int i, int j) -> decltype(auto) {
    if constexpr (std::is_same_v<typename R::shape_type, Diagonal>)
      return f(i, j);
    else
      r(i, j) = f(i, j);
  });
}

} // namespace detail

// ---- Negation, scaling, division -----------------------------------------------------

template <class A, std::enable_if_t<detail::isMatrix<A>, int> = 0>
typename detail::ScaledResult<A, detail::ElemOf<A>>::type operator-(const A& a) {
  typedef typename detail::ScaledResult<A, detail::ElemOf<A>>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return -a(i, j); });
  return r;
}

// A temporary MatV is negated in place and its array moves into the result.
template <class AT> Matrix<General, Var, Var, AT> operator-(Matrix<General, Var, Var, AT>&& a) {
  for (int k = 0; k < a.rows() * a.cols(); ++k) a.ele[k] = -a.ele[k];
  return Matrix<General, Var, Var, AT>(std::move(a));
}

template <class A, class S, std::enable_if_t<detail::isMatrix<A> && !detail::isMatrix<S>, int> = 0>
typename detail::ScaledResult<A, typename OperatorResult<detail::ElemOf<A>, S>::Type>::type operator*(const A& a,
                                                                                                     const S& s) {
  typedef typename detail::ScaledResult<A, typename OperatorResult<detail::ElemOf<A>, S>::Type>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return a(i, j) * s; });
  return r;
}

template <class S, class A, std::enable_if_t<detail::isMatrix<A> && !detail::isMatrix<S>, int> = 0>
typename detail::ScaledResult<A, typename OperatorResult<S, detail::ElemOf<A>>::Type>::type operator*(const S& s,
                                                                                                     const A& a) {
  typedef typename detail::ScaledResult<A, typename OperatorResult<S, detail::ElemOf<A>>::Type>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return s * a(i, j); });
  return r;
}

// A true division of every element (not a multiplication by 1/s).
template <class A, class S, std::enable_if_t<detail::isMatrix<A> && !detail::isMatrix<S>, int> = 0>
typename detail::ScaledResult<A, typename OperatorResult<detail::ElemOf<A>, S>::Type>::type operator/(const A& a,
                                                                                                     const S& s) {
  typedef typename detail::ScaledResult<A, typename OperatorResult<detail::ElemOf<A>, S>::Type>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return a(i, j) / s; });
  return r;
}

// A temporary MatV is scaled in place and its array moves into the result.
template <class AT> Matrix<General, Var, Var, AT> operator*(Matrix<General, Var, Var, AT>&& a, const AT& s) {
  for (int k = 0; k < a.rows() * a.cols(); ++k) a.ele[k] = a.ele[k] * s;
  return Matrix<General, Var, Var, AT>(std::move(a));
}
template <class AT> Matrix<General, Var, Var, AT> operator/(Matrix<General, Var, Var, AT>&& a, const AT& s) {
  for (int k = 0; k < a.rows() * a.cols(); ++k) a.ele[k] = a.ele[k] / s;
  return Matrix<General, Var, Var, AT>(std::move(a));
}

// ---- Sums and differences ------------------------------------------------------------

template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
typename detail::SumResult<A, B>::type operator+(const A& a, const B& b) {
  typedef typename detail::SumResult<A, B>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return a(i, j) + b(i, j); });
  return r;
}

template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
typename detail::SumResult<A, B>::type operator-(const A& a, const B& b) {
  typedef typename detail::SumResult<A, B>::type R;
  R r = detail::makeResult<R>(a.rows(), a.cols());
  detail::assignStored(r, [&](int i, int j) { return a(i, j) - b(i, j); });
  return r;
}

// In place: a += b, a -= b element by element into a's storage (through a view, into the
// viewed elements); a and b have the same size (checked over symbolic elements).
namespace detail {
// The size check of add and sub over symbolic elements.
template <class A, class B> void checkSameSize(const A& a, const B& b) {
  if constexpr (kindOf<A> == kVector || kindOf<A> == kRowVector) {
    TALVIX_SYMBOLIC_ASSERT(ElemOf<A>, a.size() == b.size(), "linear_algebra", "a1.size() == a2.size()");
  } else {
    TALVIX_SYMBOLIC_ASSERT(ElemOf<A>, a.rows() == b.rows(), "linear_algebra", "A1.rows() == A2.rows()");
    TALVIX_SYMBOLIC_ASSERT(ElemOf<A>, a.cols() == b.cols(), "linear_algebra", "A1.cols() == A2.cols()");
  }
}
} // namespace detail

template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
A& add(A& a, const B& b) {
  detail::checkSameSize(a, b);
  detail::fillStored(a, [&](int i, int j) -> decltype(auto) {
    if constexpr (std::is_same_v<detail::ShapeOf<A>, Diagonal>)
      return a(i) + b(i, j);
    else
      a(i, j) += b(i, j);
  });
  return a;
}
template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
A& sub(A& a, const B& b) {
  detail::checkSameSize(a, b);
  detail::fillStored(a, [&](int i, int j) -> decltype(auto) {
    if constexpr (std::is_same_v<detail::ShapeOf<A>, Diagonal>)
      return a(i) - b(i, j);
    else
      a(i, j) -= b(i, j);
  });
  return a;
}
// c = a - b into c's existing storage (of a's size); allocates nothing.
template <class A, class B, class C,
          std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B> && detail::isMatrix<C>, int> = 0>
void sub(const A& a, const B& b, C& c) {
  detail::assignStored(c, [&](int i, int j) { return a(i, j) - b(i, j); });
}
template <class A, class B, class C,
          std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B> && detail::isMatrix<C>, int> = 0>
void add(const A& a, const B& b, C& c) {
  detail::assignStored(c, [&](int i, int j) { return a(i, j) + b(i, j); });
}

template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
A& operator+=(A& a, const B& b) {
  return add(a, b);
}
template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
A& operator-=(A& a, const B& b) {
  return sub(a, b);
}
template <class A, class S, std::enable_if_t<detail::isMatrix<A> && !detail::isMatrix<S>, int> = 0>
A& operator*=(A& a, const S& s) {
  detail::assignStored(a, [&](int i, int j) { return a(i, j) * s; });
  return a;
}
template <class A, class S, std::enable_if_t<detail::isMatrix<A> && !detail::isMatrix<S>, int> = 0>
A& operator/=(A& a, const S& s) {
  detail::assignStored(a, [&](int i, int j) { return a(i, j) / s; });
  return a;
}

// ---- Products ------------------------------------------------------------------------

// Scalar product of a row vector and a vector over the row vector's length.
template <class SR, class ATR, class SV, class ATV>
typename OperatorResult<ATR, ATV>::Type operator*(const RowVector<SR, ATR>& r, const Vector<SV, ATV>& x) {
  typename OperatorResult<ATR, ATV>::Type sum(0);
  for (int i = 0; i < r.size(); ++i) sum += r(i) * x(i);
  return sum;
}

// Scalar product of two vectors of the same length.
template <class S1, class AT1, class S2, class AT2>
typename OperatorResult<AT1, AT2>::Type scalarProduct(const Vector<S1, AT1>& x, const Vector<S2, AT2>& y) {
  typename OperatorResult<AT1, AT2>::Type sum(0);
  for (int i = 0; i < x.size(); ++i) sum += x(i) * y(i);
  return sum;
}

namespace detail {
// Dense row-major storage (general matrices, vectors and rotations over Fixed or Var):
// element (i, j) at data()[i * cols() + j]; sizes known at compile time fold away.
template <class T> inline constexpr bool isRowMajorDense =
    (std::is_same_v<ShapeOf<T>, General> || std::is_same_v<ShapeOf<T>, Rotation>) && !std::is_same_v<RowOf<T>, Ref> &&
    !std::is_same_v<ColOf<T>, Ref>;
template <class A, class B> inline constexpr bool isScalarProduct = kindOf<A> == kRowVector && kindOf<B> == kVector;
template <class A> inline constexpr bool isSparse =
    std::is_same_v<ShapeOf<A>, Sparse> || std::is_same_v<ShapeOf<A>, SymmetricSparse>;
// Whether a * b is a small product of fixed layouts with a result of fixed layout.
template <class A, class B, bool = isMatrix<A> && isMatrix<B> && !isScalarProduct<A, B>>
struct FixedOperands : std::false_type {};
template <class A, class B>
struct FixedOperands<A, B, true> : std::bool_constant<isSmallFixedProduct<A, B, typename ProductResult<A, B>::type>> {};
} // namespace detail

// c = a * b with every size known at compile time (matrix/fixed_products.h): the same sums,
// written out at the call.
template <class A, class B, class C, std::enable_if_t<detail::isSmallFixedProduct<A, B, C>, int> = 0>
TALVIX_FIXED_INLINE void mult(const A& a, const B& b, C& c) {
  detail::fixedProduct(a, b, c);
}

// c = a * b into c's existing storage (of the right size); allocates nothing.
template <class A, class B, class C,
          std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B> && detail::isMatrix<C> &&
                               !detail::isSmallFixedProduct<A, B, C>,
                           int> = 0>
void mult(const A& a, const B& b, C& c) {
  typedef typename C::value_type AT;
  if constexpr (detail::isSparse<A>) {
    multSparse(a, b, c);
  } else if constexpr (detail::isFixedLayout<A> && detail::isFixedRowsVarCols<B> && detail::isFixedRowsVarCols<C>) {
    // A rotation or an inertia times a body's Jacobian: a column at a time, with the column
    // count a compile-time constant up to 12.
    static_assert(detail::FixedLayout<A>::cols == detail::FixedExtent<detail::RowOf<B>>::value,
                  "inner sizes of a product differ");
    detail::withColumnCount(b.cols(), [&](auto n) {
      detail::fixedRowsProduct<decltype(n)::value>(a, b.data(), c.data(), b.cols());
    });
  } else if constexpr (detail::isRowMajorDense<A> && detail::isRowMajorDense<B> && detail::isRowMajorDense<C> &&
                       std::is_arithmetic_v<AT>) {
    // Plain loops over the element arrays (fixed products such as SqrMat3 * Mat3xV keep
    // their compile-time bounds), summed in the same order as below.
    static_assert(detail::FixedExtent<detail::ColOf<A>>::value == 0 || detail::FixedExtent<detail::RowOf<B>>::value == 0 ||
                      detail::FixedExtent<detail::ColOf<A>>::value == detail::FixedExtent<detail::RowOf<B>>::value,
                  "inner sizes of a product differ");
    // Each element starts from 0 and takes its terms in increasing k. With all sizes fixed
    // the sums go into a local array (nothing the compiler must assume aliases the operands,
    // so it stays in registers) and are stored at the end.
    constexpr int FM = detail::FixedExtent<detail::RowOf<A>>::value;
    constexpr int FK = detail::FixedExtent<detail::ColOf<A>>::value;
    constexpr int FN = detail::FixedExtent<detail::ColOf<B>>::value;
    const auto* pa = a.data();
    const auto* pb = b.data();
    AT* pc = c.data();
    if constexpr (FM > 0 && FK > 0 && FN > 0) {
      AT acc[FM * FN];
      for (int e = 0; e < FM * FN; ++e) acc[e] = AT(0);
      for (int i = 0; i < FM; ++i)
        for (int k = 0; k < FK; ++k)
          for (int j = 0; j < FN; ++j) acc[i * FN + j] += pa[i * FK + k] * pb[k * FN + j];
      for (int e = 0; e < FM * FN; ++e) pc[e] = acc[e];
    } else {
      const int m = a.rows(), inner = a.cols(), n = b.cols();
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
          AT sum(0);
          for (int k = 0; k < inner; ++k) sum += pa[i * inner + k] * pb[k * n + j];
          pc[i * n + j] = sum;
        }
    }
  } else {
    if constexpr (detail::kindOf<B> == detail::kVector)
      TALVIX_SYMBOLIC_ASSERT(AT, a.cols() == b.size(), "linear_algebra", "A.cols() == x.size()");
    else
      TALVIX_SYMBOLIC_ASSERT(AT, a.cols() == b.rows(), "linear_algebra", "A1.cols() == A2.rows()");
    const int inner = a.cols();
    detail::assignStored(c, [&](int i, int j) {
      AT sum(0);
      for (int k = 0; k < inner; ++k) sum += a(i, k) * b(k, j);
      return sum;
    });
  }
}

template <class A, class B,
          std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B> && !detail::isScalarProduct<A, B> &&
                               !detail::FixedOperands<A, B>::value,
                           int> = 0>
typename detail::ProductResult<A, B>::type operator*(const A& a, const B& b) {
  typedef typename detail::ProductResult<A, B>::type R;
  R r = detail::makeResult<R>(a.rows(), b.cols());
  mult(a, b, r);
  return r;
}
template <class A, class B, std::enable_if_t<detail::FixedOperands<A, B>::value, int> = 0>
TALVIX_FIXED_INLINE typename detail::ProductResult<A, B>::type operator*(const A& a, const B& b) {
  typename detail::ProductResult<A, B>::type r(NONINIT);
  detail::fixedProduct(a, b, r);
  return r;
}
// The same with a temporary on the left (a transpose, another product): the same sums, its
// elements read as suits values the compiler holds in registers.
template <class A, class B,
          std::enable_if_t<!std::is_reference_v<A> && detail::FixedOperands<A, B>::value, int> = 0>
TALVIX_FIXED_INLINE typename detail::ProductResult<A, B>::type operator*(A&& a, const B& b) {
  typename detail::ProductResult<A, B>::type r(NONINIT);
  detail::fixedProduct<true>(a, b, r);
  return r;
}
// The same with a temporary on the right, or on both sides.
template <class A, class B,
          std::enable_if_t<!std::is_reference_v<B> && detail::FixedOperands<A, B>::value, int> = 0>
TALVIX_FIXED_INLINE typename detail::ProductResult<A, B>::type operator*(const A& a, B&& b) {
  typename detail::ProductResult<A, B>::type r(NONINIT);
  detail::fixedProduct<false, true>(a, b, r);
  return r;
}
template <class A, class B,
          std::enable_if_t<!std::is_reference_v<A> && !std::is_reference_v<B> && detail::FixedOperands<A, B>::value,
                           int> = 0>
TALVIX_FIXED_INLINE typename detail::ProductResult<A, B>::type operator*(A&& a, B&& b) {
  typename detail::ProductResult<A, B>::type r(NONINIT);
  detail::fixedProduct<true, true>(a, b, r);
  return r;
}

// ---- Vector algebra of three dimensions ----------------------------------------------

template <class A, class B, std::enable_if_t<detail::isMatrix<A> && detail::isMatrix<B>, int> = 0>
Vector<Fixed<3>, detail::ElemResult<A, B>> crossProduct(const A& a, const B& b) {
  Vector<Fixed<3>, detail::ElemResult<A, B>> c(NONINIT);
  c(0) = a(1, 0) * b(2, 0) - a(2, 0) * b(1, 0);
  c(1) = a(2, 0) * b(0, 0) - a(0, 0) * b(2, 0);
  c(2) = a(0, 0) * b(1, 0) - a(1, 0) * b(0, 0);
  return c;
}

// Cross-product matrix: tilde(a) * b == crossProduct(a, b). The zeros are +0.
template <class S, class AT> SquareMatrix<S, AT> tilde(const Vector<S, AT>& a) {
  const AT x = a(0), y = a(1), z = a(2);
  SquareMatrix<S, AT> t(3, NONINIT);
  t(0, 0) = AT(0), t(0, 1) = -z, t(0, 2) = y;
  t(1, 0) = z, t(1, 1) = AT(0), t(1, 2) = -x;
  t(2, 0) = -y, t(2, 1) = x, t(2, 2) = AT(0);
  return t;
}

// Euclidean norm ((0 + x0^2) + x1^2) + ... without scaling against overflow.
template <int N, class AT> AT nrm2(const Vector<Fixed<N>, AT>& x) {
  AT sum(0);
  for (int i = 0; i < N; ++i) sum += x(i) * x(i);
  return std::sqrt(sum);
}

namespace detail {
// Column count of a 3-row matrix: a compile-time constant for Fixed<N> columns.
template <int N> inline int columnsOf(int runtime) { return N > 0 ? N : runtime; }

// The stored element (r, c), r >= c, of a symmetric target in its own layout.
template <class S> inline typename S::value_type& lowerElement(S& s, int r, int c) {
  if constexpr (std::is_same_v<typename S::row_type, Ref>)
    return s.ej(r, c);
  else
    return s.ei(r, c);
}

// s(r, c) = sum_k j(k, c) j(k, r) for r >= c, from 0 in increasing k; j is 3 x n row-major.
template <int N, class AT, class S> inline void jtjInto(const AT* j, int runtimeN, S& s) {
  const int n = columnsOf<N>(runtimeN);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c <= r; ++c) {
      AT sum(0);
      for (int k = 0; k < 3; ++k) sum += j[k * n + c] * j[k * n + r];
      lowerElement(s, r, c) = sum;
    }
}

// s(r, c) = sum_l j(l, c) t(l, r) for r >= c with t = M j, one column of t at a time on the
// stack. M(i, k) is read from the stored triangle of the row-major 3 x 3 m: (i, k) for k < i,
// (k, i) otherwise. The sums are those of the allocating JTMJ.
template <int N, class AT, class S> inline void jtmjInto(const AT* m, const AT* j, int runtimeN, S& s) {
  if constexpr (N > 0 && std::is_same_v<AT, double> && std::is_same_v<typename S::value_type, double>) {
    // Written out with neighbouring columns in vectors (matrix/fixed_products.h).
    fixedJTMJ<N, !std::is_same_v<typename S::row_type, Ref>>(m, j, [&](int r, int c) { return &lowerElement(s, r, c); });
    return;
  }
  const int n = columnsOf<N>(runtimeN);
  for (int r = 0; r < n; ++r) {
    AT t[3];
    for (int i = 0; i < 3; ++i) {
      AT sum(0);
      for (int k = 0; k < 3; ++k) sum += (k < i ? m[3 * i + k] : m[3 * k + i]) * j[k * n + r];
      t[i] = sum;
    }
    for (int c = 0; c <= r; ++c) {
      AT sum(0);
      for (int l = 0; l < 3; ++l) sum += j[l * n + c] * t[l];
      lowerElement(s, r, c) = sum;
    }
  }
}

template <class J> inline constexpr bool isThreeRowGeneral =
    std::is_same_v<ShapeOf<J>, General> && std::is_same_v<RowOf<J>, Fixed<3>> && kindOf<J> == kMatrix;
template <class S> inline constexpr bool isSymmetricTarget = std::is_same_v<ShapeOf<S>, Symmetric>;
} // namespace detail

// S = J^T J of a 3 x n matrix J; only the triangle r >= c is computed.
template <class AT> Matrix<Symmetric, Var, Var, AT> JTJ(const Matrix<General, Fixed<3>, Var, AT>& J) {
  Matrix<Symmetric, Var, Var, AT> S(J.cols(), NONINIT);
  detail::jtjInto<0>(J(), J.cols(), S);
  return S;
}
template <int N, class AT> Matrix<Symmetric, Fixed<N>, Fixed<N>, AT> JTJ(const Matrix<General, Fixed<3>, Fixed<N>, AT>& J) {
  Matrix<Symmetric, Fixed<N>, Fixed<N>, AT> S(NONINIT);
  detail::jtjInto<N>(J(), N, S);
  return S;
}

// S = J^T M J of a symmetric 3 x 3 M and a 3 x n matrix J; only the triangle r >= c of S is
// computed. The allocating form returns a new SymMatV; the fixed form keeps the order in the
// type and needs no temporary. Both sum as the kernels above.
template <class AT>
Matrix<Symmetric, Var, Var, AT> JTMJ(const Matrix<Symmetric, Fixed<3>, Fixed<3>, AT>& M,
                                     const Matrix<General, Fixed<3>, Var, AT>& J) {
  const int n = J.cols();
  Matrix<Symmetric, Var, Var, AT> S(n, NONINIT);
  if constexpr (std::is_arithmetic_v<AT>) {
    // The same sums without the temporary (forms written out up to 12 columns).
    JTMJ(M, J, S);
    return S;
  }
  // Through one 3 x n temporary T = M J.
  Matrix<General, Fixed<3>, Var, AT> T(n, NONINIT);
  const AT* m = M();
  const AT* j = J();
  AT* t = T();
  AT* s = S();
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < n; ++c) {
      AT sum(0);
      for (int k = 0; k < 3; ++k) sum += (k < i ? m[3 * i + k] : m[3 * k + i]) * j[k * n + c];
      t[i * n + c] = sum;
    }
  for (int c = 0; c < n; ++c)
    for (int r = c; r < n; ++r) {
      AT sum(0);
      for (int l = 0; l < 3; ++l) sum += j[l * n + c] * t[l * n + r];
      s[r * n + c] = sum;
    }
  return S;
}
template <int N, class AT>
TALVIX_FIXED_INLINE Matrix<Symmetric, Fixed<N>, Fixed<N>, AT> JTMJ(const Matrix<Symmetric, Fixed<3>, Fixed<3>, AT>& M,
                                                                   const Matrix<General, Fixed<3>, Fixed<N>, AT>& J) {
  Matrix<Symmetric, Fixed<N>, Fixed<N>, AT> S(NONINIT);
  if constexpr (std::is_same_v<AT, double> && N == 3 && detail::quadLanes == 4) {
    detail::fixedJTMJ3(M(), J(), [&](int r, int c) { return &S.ei(r, c); });
  } else if constexpr (std::is_same_v<AT, double> && N <= 4) {
    // The stored triangle first into registers, then every element in order (the other
    // triangle mirrored): a copy of the result then reads whole stores, not parts of them.
    double lower[N][N];
    detail::fixedJTMJ<N, false>(M(), J(), [&](int r, int c) { return &lower[r][c]; });
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) S.ei(i, j) = i >= j ? lower[i][j] : lower[j][i];
  } else {
    detail::jtmjInto<N>(M(), J(), N, S);
  }
  return S;
}

// The same into S's existing storage: S is symmetric of order J.cols() (any storage, a view
// included; only its stored triangle is written). The sums are those of the forms above;
// nothing is allocated.
template <class JM, class SM,
          std::enable_if_t<detail::isThreeRowGeneral<JM> && detail::isSymmetricTarget<SM>, int> = 0>
void JTJ(const JM& J, SM& S) {
  constexpr int N = detail::FixedExtent<detail::ColOf<JM>>::value;
  if constexpr (N > 0 || !std::is_arithmetic_v<typename SM::value_type>)
    detail::jtjInto<N>(J(), J.cols(), S);
  else
    detail::withColumnCount(J.cols(), [&](auto n) { detail::jtjInto<decltype(n)::value>(J(), J.cols(), S); });
}
template <class AT, class JM, class SM,
          std::enable_if_t<detail::isThreeRowGeneral<JM> && detail::isSymmetricTarget<SM>, int> = 0>
void JTMJ(const Matrix<Symmetric, Fixed<3>, Fixed<3>, AT>& M, const JM& J, SM& S) {
  constexpr int N = detail::FixedExtent<detail::ColOf<JM>>::value;
  if constexpr (N > 0 || !std::is_arithmetic_v<AT>)
    detail::jtmjInto<N>(M(), J(), J.cols(), S);
  else
    detail::withColumnCount(J.cols(), [&](auto n) { detail::jtmjInto<decltype(n)::value>(M(), J(), J.cols(), S); });
}

// ---- Shape conversions ---------------------------------------------------------------

template <class A, std::enable_if_t<detail::isMatrix<A>, int> = 0> auto trans(const A& a) { return a.T(); }

// The full square matrix of a symmetric one (both triangles filled).
template <class S, class AT> SquareMatrix<S, AT> Sym2Sqr(const Matrix<Symmetric, S, S, AT>& A) {
  SquareMatrix<S, AT> B(A.rows(), NONINIT);
  detail::copyElements(B, A);
  return B;
}
#endif // SWIG

} // namespace talvix

#endif
