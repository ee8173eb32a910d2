#ifndef TALVIX_TESTS_SYMBOLIC_FUNCTION_CHECKS_H
#define TALVIX_TESTS_SYMBOLIC_FUNCTION_CHECKS_H

// Shared pieces of the symbolic-function tests: test formulas over a list of variables,
// numeric helpers over every argument and result type, central finite differences
// (of a rotation: the axial vector of dR R^T), and the comparison of flattened results.
// Random points print their seed; set JORVAK_TEST_SEED to repeat a run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "matrix/symbolic_function.h"
#include "testsupport/test_seed.h"

namespace talvix {
namespace test {

using SE = SymbolicExpression;
using IV = IndependentVariable;

inline std::mt19937 &random() { return jorvak_test::randomEngine(); }

inline double uniform() { return std::uniform_real_distribution<double>(-1, 1)(random()); }

// Test formulas over the variables c (used cyclically).
inline SE formula(int k, const std::vector<SE> &c) {
  auto a = [&](int i) { return c[i % c.size()]; };
  switch (k % 5) {
  case 0: return sin(a(0)) * a(1) + a(2) * a(2);
  case 1: return exp(0.3 * a(0) * a(1)) / (1 + a(2) * a(2));
  case 2: return cos(a(1) - a(0)) * a(0) + a(1);
  case 3: return a(0) * a(1) * a(2) + pow(a(1), SE(3));
  default: return atan(a(2) + 0.5 * a(0)) + sqrt(2 + a(1) * a(1));
  }
}

typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SE> RotS;

// The rotation about axis `axis` (0, 1, 2) by the angle a.
inline RotS elementaryRotation(int axis, const SE &a) {
  RotS R;
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;
  R(axis, axis) = SE(1);
  R(i, i) = cos(a);
  R(j, j) = cos(a);
  R(i, j) = -sin(a);
  R(j, i) = sin(a);
  return R;
}

inline RotS product(const RotS &A, const RotS &B) {
  RotS C;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      SE s(0);
      for (int j = 0; j < 3; ++j) s += A(i, j) * B(j, k);
      C(i, k) = s;
    }
  return C;
}

// Cardan rotation Rx(a0) Ry(a1) Rz(a2) with angles from the variables.
inline RotS cardan(const std::vector<SE> &c) {
  auto a = [&](int i) { return SE(0.7 * (i + 1)) * c[i % c.size()]; };
  return product(product(elementaryRotation(0, a(0)), elementaryRotation(1, a(1))), elementaryRotation(2, a(2)));
}

// The elements of a variable container, in order.
template <class V> std::vector<SE> elementsOf(const V &v) {
  if constexpr (std::is_same_v<V, IV>)
    return {v};
  else {
    std::vector<SE> r;
    for (int i = 0; i < v.size(); ++i) r.push_back(v(i));
    return r;
  }
}

// A result expression of type R over the variables: m formulas, or the Cardan rotation.
template <class R> R makeExpression(int m, const std::vector<SE> &c) {
  if constexpr (std::is_same_v<R, SE>)
    return formula(0, c);
  else if constexpr (std::is_same_v<R, RotS>)
    return cardan(c);
  else {
    R r = detail::makeSized<R>(m, 1);
    for (int i = 0; i < r.size(); ++i) r(i) = formula(i, c);
    return r;
  }
}

// Numeric helpers.
template <class T> std::vector<double> flat(const T &v) {
  if constexpr (std::is_same_v<T, double>)
    return {v};
  else {
    std::vector<double> r;
    for (int i = 0; i < v.rows(); ++i)
      for (int j = 0; j < v.cols(); ++j) r.push_back(v(i, j));
    return r;
  }
}

// Column j of a partial derivative with respect to a vector (a scalar's gradient gives
// its element j).
template <class T> std::vector<double> column(const T &J, int j) {
  if constexpr (std::is_same_v<T, RowVector<typename T::col_type, double>>)
    return {J(j)};
  else {
    std::vector<double> r;
    for (int i = 0; i < J.rows(); ++i) r.push_back(J(i, j));
    return r;
  }
}

template <class A> A randomPoint(int n) {
  if constexpr (std::is_same_v<A, double>) {
    (void)n;
    return uniform();
  } else {
    A x = detail::makeSized<A>(n, 1);
    for (int i = 0; i < x.size(); ++i) x(i) = uniform();
    return x;
  }
}

template <class A> int countOf(const A &x) {
  if constexpr (std::is_same_v<A, double>) {
    (void)x;
    return 1;
  } else
    return x.size();
}

// x + h d (a copy with storage of its own).
template <class A> A axpy(const A &x, double h, const A &d) {
  if constexpr (std::is_same_v<A, double>)
    return x + h * d;
  else {
    A r = detail::makeSized<A>(x.size(), 1);
    for (int i = 0; i < x.size(); ++i) r(i) = x(i) + h * d(i);
    return r;
  }
}

// The j-th unit direction of the shape of x.
template <class A> A unit(const A &x, int j) {
  if constexpr (std::is_same_v<A, double>) {
    (void)x;
    (void)j;
    return 1.0;
  } else {
    A e = detail::makeSized<A>(x.size(), 1);
    for (int i = 0; i < e.size(); ++i) e(i) = i == j ? 1 : 0;
    return e;
  }
}

// Central difference of g at x along d, flattened; of a rotation, the axial vector of
// dR R^T.
template <class A, class G> std::vector<double> difference(G &&g, const A &x, const A &d) {
  const double h = 1e-5;
  const auto plus = g(axpy(x, h, d));
  const auto minus = g(axpy(x, -h, d));
  typedef std::decay_t<decltype(plus)> T;
  if constexpr (std::is_same_v<T, RotMat3>) {
    const RotMat3 R = g(x);
    auto W = [&](int i, int k) {
      double s = 0;
      for (int j = 0; j < 3; ++j) s += (plus(i, j) - minus(i, j)) / (2 * h) * R(k, j);
      return s;
    };
    return {W(2, 1), W(0, 2), W(1, 0)};
  } else {
    const std::vector<double> p = flat(plus), m = flat(minus);
    std::vector<double> r(p.size());
    for (std::size_t k = 0; k < p.size(); ++k) r[k] = (p[k] - m[k]) / (2 * h);
    return r;
  }
}

inline void expectClose(const std::vector<double> &got, const std::vector<double> &want, const std::string &what,
                        double tolerance = 2e-6) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], tolerance * (1 + std::abs(want[k]))) << what << ", element " << k;
}

// Checks a derivative with respect to a vector or scalar argument column by column
// against differences of g along the unit directions.
template <class J, class A, class G> void expectPartial(const J &D, G &&g, const A &x, const std::string &what) {
  if constexpr (std::is_same_v<A, double>)
    expectClose(flat(D), difference(g, x, 1.0), what);
  else
    for (int j = 0; j < x.size(); ++j)
      expectClose(column(D, j), difference(g, x, unit(x, j)), what + " column " + std::to_string(j));
}

// The value of an expression whose variables are replaced by the given numbers: the
// expression tree folded by the engine.
inline double folded(SE e, const std::vector<SE> &vars, const std::vector<double> &values) {
  for (std::size_t k = 0; k < vars.size(); ++k)
    e = AST::substScalar(e, IV(std::static_pointer_cast<const AST::Symbol>(vars[k])), SE(values[k]));
  if (auto c = dynamic_cast<const AST::Constant<double> *>(e.get())) return c->getValue();
  if (auto c = dynamic_cast<const AST::Constant<long> *>(e.get())) return static_cast<double>(c->getValue());
  ADD_FAILURE() << "substitution left a non-constant";
  return NAN;
}

template <class R>
std::vector<double> foldedAll(const R &expr, const std::vector<SE> &vars, const std::vector<double> &values) {
  std::vector<double> r;
  if constexpr (std::is_same_v<R, SE>)
    r.push_back(folded(expr, vars, values));
  else
    for (int i = 0; i < expr.rows(); ++i)
      for (int j = 0; j < expr.cols(); ++j) r.push_back(folded(expr(i, j), vars, values));
  return r;
}

inline std::string must(const char *op) { return std::string(op) + " must be overloaded by derived class."; }

template <class F> std::string messageOf(F &&f) {
  try {
    f();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "(no exception)";
}

} // namespace test
} // namespace talvix

#endif
