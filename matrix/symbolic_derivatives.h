#ifndef TALVIX_SYMBOLIC_DERIVATIVES_H
#define TALVIX_SYMBOLIC_DERIVATIVES_H

// Derivatives of vectors, row vectors, general matrices and 3x3 rotation matrices of
// symbolic expressions, built from the scalar derivative parDer(SymbolicExpression,
// IndependentVariable). They build new expression graphs and evaluate nothing; every
// product and sum is formed by the expression operations (which simplify and share equal
// sub-expressions); nothing is cached here. Results are new objects: a Ref result gets a
// fresh compact block, also when the argument is a view.
//
//   parDer(y, x)     y a vector, row vector or general matrix, x one variable: y's type,
//                    element (i, j) = parDer(y(i, j), x)
//   parDer(f, x)     f a scalar, x a vector of n variables (storage S): the gradient, a
//                    RowVector<S> of n elements
//   parDer(y, x)     y a Vector<R> of m elements, x as above: the m x n Jacobian,
//                    Matrix<General, R, S>
//   parDer(R, x)     R a rotation, x one variable: the axial vector (W(2,1), W(0,2), W(1,0))
//                    of W = (dR/dx) R^T, a Vector<Fixed<3>>
//   parDer(R, x)     R a rotation, x a vector of n variables: the 3 x n matrix of those
//                    axial vectors, Matrix<General, Fixed<3>, S>
//   dirDer(y, a, x)  along the direction a: a scalar a for one variable (the partial
//                    derivative times a), a Vector<S> a for a vector of variables (the sum of
//                    the partial derivatives by x(j) times a(j), starting from the
//                    floating-point 0); a rotation gives a Vector<Fixed<3>>: the axial vector
//                    times a, or the 3 x n matrix above times a.
//
// Failures are thrown by talvix_assert (std::runtime_error naming the source, line,
// function and failed condition):
//   "i<M" / "i<m"           a direction of Var / Ref storage shorter than the variables
//   "lda==1"                a Ref row vector that is not contiguous (a row of a matrix)
//   "A.cols() == x.size()"  the direction of a rotation along n variables has not n elements
// Exceptions of the expression operations pass through; arguments are never changed.

#include <type_traits>

#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"

namespace talvix {

namespace detail {

// Containers of symbolic expressions that are differentiated element by element: vectors,
// row vectors and matrices (square ones included) of the general shape.
template <class Y, class = void> struct IsSymbolicGeneral : std::false_type {};
template <class Y>
struct IsSymbolicGeneral<Y, std::enable_if_t<isMatrix<Y>>>
    : std::bool_constant<std::is_same_v<ShapeOf<Y>, General> && std::is_same_v<ElemOf<Y>, SymbolicExpression>> {};
template <class Y> inline constexpr bool isSymbolicGeneral = IsSymbolicGeneral<Y>::value;

template <class Y> using EnableSymbolicGeneral = std::enable_if_t<isSymbolicGeneral<Y>, int>;

typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SymbolicExpression> SymbolicRotation;

// r(i, j) = f(y(i, j)) over every element of a new r of y's type and size. A Ref row vector
// is walked through its contiguous elements (its begin() requires lda 1); one without
// elements is not read at all.
template <class Y, class F> Y mapElements(const Y& y, F&& f) {
  Y r = makeResult<Y>(y.rows(), y.cols());
  if constexpr (kindOf<Y> == kRowVector && std::is_same_v<ColOf<Y>, Ref>) {
    if (r.size() == 0) return r;
    const SymbolicExpression* e = y.begin();
    for (int j = 0; j < r.size(); ++j) r(j) = f(e[j]);
  } else {
    forEach(r, r.rows(), r.cols(), [&](int i, int j) { r(i, j) = f(y(i, j)); });
  }
  return r;
}

// The axial vector (W(2,1), W(0,2), W(1,0)) of W = D R^T with D(i, j) = dR(i, j)/dx:
// W(i, k) = ((0 + D(i,0) R(k,0)) + D(i,1) R(k,1)) + D(i,2) R(k,2), D's element on the left.
inline Vector<Fixed<3>, SymbolicExpression> rotationAxial(const SymbolicRotation& R, const IndependentVariable& x) {
  SymbolicExpression D[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i][j] = talvix::parDer(R(i, j), x);
  const auto W = [&](int i, int k) {
    SymbolicExpression sum(0);
    for (int j = 0; j < 3; ++j) sum += D[i][j] * R(k, j);
    return sum;
  };
  Vector<Fixed<3>, SymbolicExpression> w(NONINIT);
  w(0) = W(2, 1);
  w(1) = W(0, 2);
  w(2) = W(1, 0);
  return w;
}

} // namespace detail

// ---- Partial derivatives ---------------------------------------------------------------

// Element by element by one variable: y's type and size.
template <class Y, detail::EnableSymbolicGeneral<Y> = 0> Y parDer(const Y& y, const IndependentVariable& x) {
  return detail::mapElements(y, [&](const SymbolicExpression& e) { return talvix::parDer(e, x); });
}

// Gradient of a scalar: element j = parDer(f, x(j)).
template <class S> RowVector<S, SymbolicExpression> parDer(const SymbolicExpression& f,
                                                            const Vector<S, IndependentVariable>& x) {
  const int n = x.size();
  RowVector<S, SymbolicExpression> g = detail::makeResult<RowVector<S, SymbolicExpression>>(1, n);
  for (int j = 0; j < n; ++j) g(j) = talvix::parDer(f, x(j));
  return g;
}

// Jacobian of a vector: element (i, j) = parDer(y(i), x(j)); rows follow y's storage,
// columns the variables' storage.
template <class R, class S> Matrix<General, R, S, SymbolicExpression> parDer(const Vector<R, SymbolicExpression>& y,
                                                                             const Vector<S, IndependentVariable>& x) {
  typedef Matrix<General, R, S, SymbolicExpression> J;
  J jac = detail::makeResult<J>(y.size(), x.size());
  detail::forEach(jac, jac.rows(), jac.cols(), [&](int i, int j) { jac(i, j) = talvix::parDer(y(i), x(j)); });
  return jac;
}

// Rotation by one variable: the axial vector of (dR/dx) R^T.
inline Vector<Fixed<3>, SymbolicExpression> parDer(const detail::SymbolicRotation& R, const IndependentVariable& x) {
  return detail::rotationAxial(R, x);
}

// Rotation by n variables: column j is the axial vector for x(j).
template <class S> Matrix<General, Fixed<3>, S, SymbolicExpression> parDer(const detail::SymbolicRotation& R,
                                                                           const Vector<S, IndependentVariable>& x) {
  typedef Matrix<General, Fixed<3>, S, SymbolicExpression> J;
  J jac = detail::makeResult<J>(3, x.size());
  for (int j = 0; j < x.size(); ++j) jac.set(j, detail::rotationAxial(R, x(j)));
  return jac;
}

// ---- Directional derivatives -----------------------------------------------------------

// Along one variable: the partial derivative times a (the derivative on the left).
inline SymbolicExpression dirDer(const SymbolicExpression& y, const SymbolicExpression& a,
                                 const IndependentVariable& x) {
  return talvix::parDer(y, x) * a;
}
template <class Y, detail::EnableSymbolicGeneral<Y> = 0>
Y dirDer(const Y& y, const SymbolicExpression& a, const IndependentVariable& x) {
  return detail::mapElements(y, [&](const SymbolicExpression& e) { return talvix::parDer(e, x) * a; });
}
inline Vector<Fixed<3>, SymbolicExpression> dirDer(const detail::SymbolicRotation& R, const SymbolicExpression& a,
                                                   const IndependentVariable& x) {
  Vector<Fixed<3>, SymbolicExpression> w = detail::rotationAxial(R, x);
  for (int i = 0; i < 3; ++i) w(i) = w(i) * a;
  return w;
}

// Along a vector of n variables: ((0.0 + D_0 a(0)) + D_1 a(1)) + ... with D_j the partial
// derivative by x(j). Only the first n elements of a are read; a shorter a fails at the
// first missing element.
template <class S> SymbolicExpression dirDer(const SymbolicExpression& y, const Vector<S, SymbolicExpression>& a,
                                             const Vector<S, IndependentVariable>& x) {
  SymbolicExpression r(0.0);
  for (int j = 0; j < x.size(); ++j) {
    const SymbolicExpression& aj = a(j);
    r += talvix::parDer(y, x(j)) * aj;
  }
  return r;
}
template <class Y, class S, detail::EnableSymbolicGeneral<Y> = 0>
Y dirDer(const Y& y, const Vector<S, SymbolicExpression>& a, const Vector<S, IndependentVariable>& x) {
  Y r = detail::makeResult<Y>(y.rows(), y.cols());
  detail::fillElements(r, SymbolicExpression(0.0));
  for (int j = 0; j < x.size(); ++j) {
    const SymbolicExpression& aj = a(j);
    const Y D = talvix::parDer(y, x(j));
    detail::forEach(r, r.rows(), r.cols(), [&](int i, int k) { r(i, k) += D(i, k) * aj; });
  }
  return r;
}

// The rotation along n variables: the 3 x n matrix of axial vectors (formed in full first)
// times a, which must have exactly n elements.
template <class S> Vector<Fixed<3>, SymbolicExpression> dirDer(const detail::SymbolicRotation& R,
                                                               const Vector<S, SymbolicExpression>& a,
                                                               const Vector<S, IndependentVariable>& x) {
  const Matrix<General, Fixed<3>, S, SymbolicExpression> J = talvix::parDer(R, x);
  Vector<Fixed<3>, SymbolicExpression> w(NONINIT);
  mult(J, a, w);
  return w;
}

} // namespace talvix

#endif
