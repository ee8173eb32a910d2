#ifndef TALVIX_SYMBOLIC_FUNCTION_DERIVATIVES_H
#define TALVIX_SYMBOLIC_FUNCTION_DERIVATIVES_H

// The symbolic derivatives that the symbolic functions form in their init: the scalar
// partial derivative carried over to vectors, row vectors, general matrices and the 3x3
// rotation, with respect to one variable or a vector of variables, and along directions.
// They build new expression graphs (every scalar step through the engine's operations,
// which simplify and share) and evaluate nothing.
//
//   parDer(y, x)      y by one variable x: element by element (y's type); a rotation gives
//                     the axial vector of (dR/dx) R^T
//   parDer(y, x)      y by a vector of n variables: a scalar gives the gradient (row vector),
//                     a vector the Jacobian (m x n), a rotation the 3 x n axial vectors
//   dirDer(y, a, x)   the derivative along the direction a (a scalar for one variable, a
//                     vector of expressions for a vector of variables)

#include <type_traits>

#include "matrix/byte_code_eval.h"
#include "matrix/matrices.h"
#include "matrix/symbolic_expression.h"
#include "matrix/talvix_assert.h"

namespace talvix {
namespace detail {
namespace der {

using SE = SymbolicExpression;
using IV = IndependentVariable;
typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SE> RotationS;

template <class C> struct IsVariableVector : std::false_type {};
template <class S> struct IsVariableVector<Vector<S, IV>> : std::true_type {};

// A new container of type C with the given sizes (fixed sizes are the type's).
template <class C> C makeSized(int rows, int cols) {
  if constexpr (IsFixedStorage<typename C::row_type>::value && IsFixedStorage<typename C::col_type>::value) {
    (void)rows;
    (void)cols;
    return C();
  } else if constexpr (std::is_same_v<C, Vector<typename C::row_type, typename C::value_type>>) {
    (void)cols;
    return C(rows);
  } else if constexpr (std::is_same_v<C, RowVector<typename C::col_type, typename C::value_type>>) {
    (void)rows;
    return C(cols);
  } else {
    return C(rows, cols);
  }
}

// r(i, j) = f(y(i, j)) in a new compact container of y's type and size. A Ref row vector
// is walked through its contiguous range (leading dimension 1, asserted).
template <class C, class F> C elementwise(const C &y, F &&f) {
  C r = makeSized<C>(y.rows(), y.cols());
  if constexpr (IsRefRowVector<C>::value) {
    const SE *first = y.begin();
    const SE *last = y.end();
    for (int j = 0; first + j != last; ++j) r(j) = f(first[j]);
  } else {
    for (int i = 0; i < y.rows(); ++i)
      for (int j = 0; j < y.cols(); ++j) r(i, j) = f(y(i, j));
  }
  return r;
}

// The axial vector (W(2,1), W(0,2), W(1,0)) of W = (dR/dx) R^T.
inline Vector<Fixed<3>, SE> rotationDerivative(const RotationS &R, const IV &x) {
  SE D[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i][j] = talvix::parDer(R(i, j), x);
  auto W = [&](int i, int k) {
    SE sum(0);
    for (int j = 0; j < 3; ++j) sum += D[i][j] * R(k, j);
    return sum;
  };
  Vector<Fixed<3>, SE> w;
  w(0) = W(2, 1);
  w(1) = W(0, 2);
  w(2) = W(1, 0);
  return w;
}

// Partial derivative of y with respect to one variable or a vector of variables.
template <class Y, class X> auto parDer(const Y &y, const X &x) {
  if constexpr (std::is_same_v<X, IV>) {
    if constexpr (std::is_same_v<Y, SE>)
      return talvix::parDer(y, x);
    else if constexpr (std::is_same_v<Y, RotationS>)
      return rotationDerivative(y, x);
    else
      return elementwise(y, [&](const SE &e) { return talvix::parDer(e, x); });
  } else {
    static_assert(IsVariableVector<X>::value, "derivative with respect to a variable or a vector of variables");
    typedef typename X::row_type S;
    const int n = x.size();
    if constexpr (std::is_same_v<Y, SE>) {
      RowVector<S, SE> g = makeSized<RowVector<S, SE>>(1, n);
      for (int j = 0; j < n; ++j) g(j) = talvix::parDer(y, x(j));
      return g;
    } else if constexpr (std::is_same_v<Y, RotationS>) {
      Matrix<General, Fixed<3>, S, SE> J = makeSized<Matrix<General, Fixed<3>, S, SE>>(3, n);
      for (int j = 0; j < n; ++j) {
        const Vector<Fixed<3>, SE> w = rotationDerivative(y, x(j));
        for (int i = 0; i < 3; ++i) J(i, j) = w(i);
      }
      return J;
    } else {
      static_assert(std::is_same_v<Y, Vector<typename Y::row_type, SE>>, "Jacobians exist of vectors only");
      typedef typename Y::row_type R;
      const int m = y.size();
      Matrix<General, R, S, SE> J = makeSized<Matrix<General, R, S, SE>>(m, n);
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) J(i, j) = talvix::parDer(y(i), x(j));
      return J;
    }
  }
}

// Derivative of y along the direction a of the variable(s) x.
template <class Y, class A, class X> auto dirDer(const Y &y, const A &a, const X &x) {
  if constexpr (std::is_same_v<X, IV>) {
    const auto D = parDer(y, x);
    if constexpr (std::is_same_v<std::decay_t<decltype(D)>, SE>)
      return SE(D * a);
    else
      return elementwise(D, [&](const SE &e) { return e * a; });
  } else if constexpr (std::is_same_v<Y, RotationS>) {
    const auto J = parDer(y, x);
    talvix_assert(J.cols() == a.size(), "symbolic_function_derivatives", __LINE__, __PRETTY_FUNCTION__,
                  "A.cols() == x.size()");
    Vector<Fixed<3>, SE> r;
    for (int i = 0; i < 3; ++i) {
      SE sum(0);
      for (int j = 0; j < J.cols(); ++j) sum += J(i, j) * a(j);
      r(i) = sum;
    }
    return r;
  } else {
    // Sum over the variables of the partial derivatives times the direction, from 0.0.
    const int n = x.size();
    if constexpr (std::is_same_v<Y, SE>) {
      SE r(0.0);
      for (int j = 0; j < n; ++j) r += talvix::parDer(y, x(j)) * a(j);
      return r;
    } else {
      Y r = makeSized<Y>(y.rows(), y.cols());
      for (int i = 0; i < r.rows(); ++i)
        for (int k = 0; k < r.cols(); ++k) r(i, k) = SE(0.0);
      for (int j = 0; j < n; ++j) {
        const Y Dj = parDer(y, x(j));
        for (int i = 0; i < r.rows(); ++i)
          for (int k = 0; k < r.cols(); ++k) r(i, k) += Dj(i, k) * a(j);
      }
      return r;
    }
  }
}

} // namespace der
} // namespace detail
} // namespace talvix

#endif
