// The composite function: the given figures, the chain rule with one and two inner
// functions over scalar and vector arguments against central differences, the choice of
// the registered signature, and the errors of its reading.

#include <cmath>
#include <gtest/gtest.h>

#include "kernel/functions/composite_function.h"
#include "kernel/functions/identity_function.h"
#include "kernel/functions/linear_function.h"
#include "kernel/functions/quadratic_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::centralDifference;
using jorvak_test::centralDifferenceColumns;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;
using jorvak_test::relativeError;

namespace {

// Gives g(x) = x² + 0.5x, as a1 is the linear and a2 the quadratic coefficient and a0 is left out.
// At x = 0.3 that is 0.09 + 0.15 = 0.24, the inner value behind the figure 1.369 that several
// tests below share.
const std::string quadraticInner =
    "<j:innerFunction><j:QuadraticFunction><j:a1>0.5</j:a1><j:a2>1</j:a2></j:QuadraticFunction></j:innerFunction>";
// Gives f(u) = 2·sin(2π·0.5·u) = 2·sin(πu), with phase and offset left out. Over the inner value
// 0.24 this is 2·sin(0.24π) ≈ 1.3691.
const std::string sinusoidalOuter =
    "<j:outerFunction><j:SinusoidalFunction><j:amplitude>2</j:amplitude><j:frequency>0.5</j:frequency>"
    "</j:SinusoidalFunction></j:outerFunction>";

// F(u, v) = u²·v + 3v with all its derivatives.
class Binary : public Jorvak::Function<double(double, double)> {
 public:
  double operator()(const double &u, const double &v) override { return u * u * v + 3 * v; }
  double parDer1(const double &u, const double &v) override { return 2 * u * v; }
  double parDer2(const double &u, const double &) override { return u * u + 3; }
  // In the four mixed methods the direction a comes first, then the point (u, v). The first number
  // names the partial derivative taken, the second the argument that moves along a: here 2uv is
  // differentiated by u, which leaves 2v·a.
  double parDer1DirDer1(const double &a, const double &, const double &v) override { return 2 * v * a; }
  double parDer1DirDer2(const double &a, const double &u, const double &) override { return 2 * u * a; }
  // Equals parDer1DirDer2, since mixed second derivatives do not depend on the order: u² + 3 by u
  // and 2uv by v both give 2u.
  double parDer2DirDer1(const double &a, const double &u, const double &) override { return 2 * u * a; }
  double parDer2DirDer2(const double &, const double &, const double &) override { return 0; }
};

// g(x) = (x0·x1, sin x0, x1): 3 values of 2 arguments.
class InnerVV : public Jorvak::Function<VecV(VecV)> {
 public:
  VecV operator()(const VecV &x) override { return VecV({x(0) * x(1), std::sin(x(0)), x(1)}); }
  MatV parDer(const VecV &x) override {
    // Rows are the three values and columns the two arguments. The matrix starts at zero, so just
    // the non-zero partials are written; (1, 1) and (2, 0) stay 0 because sin x0 does not contain
    // x1 and x1 does not contain x0.
    MatV J(3, 2, INIT, 0.0);
    J(0, 0) = x(1), J(0, 1) = x(0), J(1, 0) = std::cos(x(0)), J(2, 1) = 1;
    return J;
  }
  MatV parDerDirDer(const VecV &d, const VecV &x) override {
    MatV K(3, 2, INIT, 0.0);
    // The entries of parDer differentiated along d: x1 moves by d1, x0 by d0, and cos x0 by -sin
    // x0·d0. The constant 1 at (2, 1) drops out.
    K(0, 0) = d(1), K(0, 1) = d(0), K(1, 0) = -std::sin(x(0)) * d(0);
    return K;
  }
};

// f(y) = (y0·y2, y1²).
class OuterVV : public Jorvak::Function<VecV(VecV)> {
 public:
  VecV operator()(const VecV &y) override { return VecV({y(0) * y(2), y(1) * y(1)}); }
  MatV parDer(const VecV &y) override {
    MatV J(2, 3, INIT, 0.0);
    J(0, 0) = y(2), J(0, 2) = y(0), J(1, 1) = 2 * y(1);
    return J;
  }
  MatV parDerDirDer(const VecV &e, const VecV &) override {
    MatV K(2, 3, INIT, 0.0);
    // parDer is linear in y, so its derivative along e is the same pattern with e in place of y,
    // and the point itself is not needed.
    K(0, 0) = e(2), K(0, 2) = e(0), K(1, 1) = 2 * e(1);
    return K;
  }
};

// g(x) = (x1, x0², x0 + x1).
class InnerVV2 : public Jorvak::Function<VecV(VecV)> {
 public:
  // Returns three values of two arguments like InnerVV, so that the two can stand side by side as
  // the arguments u and v of BinaryVV.
  VecV operator()(const VecV &x) override { return VecV({x(1), x(0) * x(0), x(0) + x(1)}); }
  MatV parDer(const VecV &x) override {
    MatV J(3, 2, INIT, 0.0);
    J(0, 1) = 1, J(1, 0) = 2 * x(0), J(2, 0) = 1, J(2, 1) = 1;
    return J;
  }
  MatV parDerDirDer(const VecV &d, const VecV &) override {
    MatV K(3, 2, INIT, 0.0);
    // 2·x0 is the one entry of parDer that depends on x, hence the single non-zero entry here.
    K(1, 0) = 2 * d(0);
    return K;
  }
};

// F(u, v) = (u0·v2, u1·v1) of two 3-vectors, with its mixed second derivatives.
class BinaryVV : public Jorvak::Function<VecV(VecV, VecV)> {
 public:
  VecV operator()(const VecV &u, const VecV &v) override { return VecV({u(0) * v(2), u(1) * v(1)}); }
  MatV parDer1(const VecV &, const VecV &v) override { return diagonalPair(v(2), v(1), 0); }
  // The first component u0·v2 pairs different indices, so its partial by v sits in column 2 while
  // the one by u sits in column 0. The partials of u1·v1 are in column 1 either way.
  MatV parDer2(const VecV &u, const VecV &) override { return diagonalPair(u(0), u(1), 2); }
  MatV parDer1DirDer1(const VecV &, const VecV &, const VecV &) override { return MatV(2, 3, INIT, 0.0); }
  // F is linear in u and linear in v, so the two unmixed second derivatives are zero. The mixed
  // ones repeat the first derivatives with a in place of the argument that moves: v here, u in
  // parDer2DirDer1.
  MatV parDer1DirDer2(const VecV &a, const VecV &, const VecV &) override { return diagonalPair(a(2), a(1), 0); }
  MatV parDer2DirDer1(const VecV &a, const VecV &, const VecV &) override { return diagonalPair(a(0), a(1), 2); }
  MatV parDer2DirDer2(const VecV &, const VecV &, const VecV &) override { return MatV(2, 3, INIT, 0.0); }

 private:
  // Row 0 holds first in column col0, row 1 holds second in column 1.
  static MatV diagonalPair(double first, double second, int col0) {
    MatV J(2, 3, INIT, 0.0);
    J(0, col0) = first, J(1, 1) = second;
    return J;
  }
};

// g(x) = (x0², x0·x1) and f(y) = (y0, y1, y0·y1) over fixed 2-vectors.
class InnerV2 : public Jorvak::Function<Vec2(Vec2)> {
 public:
  Vec2 operator()(const Vec2 &x) override { return Vec2({x(0) * x(0), x(0) * x(1)}); }
  Mat2x2 parDer(const Vec2 &x) override {
    // Declared without INIT, so all four entries are assigned below, the zero included. Leaving
    // one out would make the result depend on what the default constructor leaves there.
    Mat2x2 J;
    J(0, 0) = 2 * x(0), J(0, 1) = 0, J(1, 0) = x(1), J(1, 1) = x(0);
    return J;
  }
  Mat2x2 parDerDirDer(const Vec2 &d, const Vec2 &) override {
    Mat2x2 K;
    K(0, 0) = 2 * d(0), K(0, 1) = 0, K(1, 0) = d(1), K(1, 1) = d(0);
    return K;
  }
};
// Goes from two elements to three, so that over InnerV2 the chain rule multiplies a 3 x 2 by a 2 x
// 2 matrix and a mix-up of the sizes cannot pass unnoticed.
class OuterV2 : public Jorvak::Function<Vec3(Vec2)> {
 public:
  Vec3 operator()(const Vec2 &y) override { return Vec3({y(0), y(1), y(0) * y(1)}); }
  Mat3x2 parDer(const Vec2 &y) override {
    Mat3x2 J;
    J(0, 0) = 1, J(0, 1) = 0, J(1, 0) = 0, J(1, 1) = 1, J(2, 0) = y(1), J(2, 1) = y(0);
    return J;
  }
  Mat3x2 parDerDirDer(const Vec2 &e, const Vec2 &) override {
    Mat3x2 K;
    K(0, 0) = K(0, 1) = K(1, 0) = K(1, 1) = 0, K(2, 0) = e(1), K(2, 1) = e(0);
    return K;
  }
};

// The same derivatives for a Vec3 and a rotation result: f(y) = (y0, y1·y2, y0²).
template <class R> class Outer3 : public Jorvak::Function<R(VecV)> {
 public:
  R operator()(const VecV &y) override {
    // The branch that does not fit R is discarded at compile time. For a rotation the value is a
    // constant identity that does not match parDer, so the rotation variant can be compared with
    // the Vec3 variant but not with differences of its own value.
    if constexpr (std::is_same_v<R, Vec3>)
      return Vec3({y(0), y(1) * y(2), y(0) * y(0)});
    else
      return R(3, 3, EYE);
  }
  Mat3xV parDer(const VecV &y) override {
    // The type fixes the three rows, so just the column count is given; it has to equal the size
    // of y, which is 3 for the values of InnerVV.
    Mat3xV J(3, INIT, 0.0);
    J(0, 0) = 1, J(1, 1) = y(2), J(1, 2) = y(1), J(2, 0) = 2 * y(0);
    return J;
  }
  Mat3xV parDerDirDer(const VecV &e, const VecV &) override {
    Mat3xV K(3, INIT, 0.0);
    K(1, 1) = e(2), K(1, 2) = e(1), K(2, 0) = 2 * e(0);
    return K;
  }
};

// Column j of a matrix as a vector.
template <class M> VecV column(const M &A, int j) {
  // Left uninitialised because the loop below writes each element.
  VecV c(A.rows(), NONINIT);
  for (int i = 0; i < A.rows(); ++i) c(i) = A(i, j);
  return c;
}

// parDer against central differences of the value, parDerDirDer against central differences
// of parDer along d, for a function of a vector argument.
template <class F, class X> void checkVectorArgumentDerivatives(F &h, const X &x, const X &d) {
  for (double step : {1e-6, 1e-8}) {
    SCOPED_TRACE(step);
    // The error of a central difference has a truncation part that shrinks with step² and a
    // rounding part that grows as 1/step. At 1e-8 rounding dominates, so the smaller step gets the
    // looser tolerance.
    const double tol = step == 1e-6 ? 1e-7 : 1e-5;
    auto J = h.parDer(x);
    auto columns = centralDifferenceColumns([&](const X &s) { return h(s); }, x, step);
    for (int j = 0; j < x.size(); ++j) EXPECT_LE(relativeError(column(J, j), columns[j]), tol) << j;
    auto K = h.parDerDirDer(d, x);
    // The point moves along d as x + t·d and is differentiated at t = 0, which is the definition
    // of parDerDirDer. X(...) and decltype(J)(...) turn the results into plain vectors and
    // matrices before they are subtracted.
    auto dJ = centralDifference([&](double t) { return decltype(J)(h.parDer(X(x + t * d))); }, 0.0, step);
    EXPECT_LE(relativeError(K, dJ), tol);
  }
}

TEST(CompositeFunction, GivenFiguresAndCentralDifferences) {
  auto h = createValidFunction<double(double)>("<j:CompositeFunction>" + quadraticInner + sinusoidalOuter +
                                          "</j:CompositeFunction>");
  const double x = 0.3, d = 0.5;
  EXPECT_LE(relativeError((*h)(x), 1.3690942118573772), 1e-13);
  EXPECT_LE(relativeError(h->parDer(x), 5.038269466129993), 1e-13);
  EXPECT_LE(relativeError(h->parDerDirDer(d, x), -3.5947680773973074), 1e-13);
  // Closed form 2·sin(π(x² + 0.5x)).
  const double u = M_PI * (x * x + 0.5 * x), du = M_PI * (2 * x + 0.5);
  EXPECT_LE(relativeError((*h)(x), 2 * std::sin(u)), 1e-13);
  EXPECT_LE(relativeError(h->parDer(x), 2 * std::cos(u) * du), 1e-13);
  // Product and chain rule on 2·sin(u): -2·sin(u)·u'² + 2·cos(u)·u'' with u'' = 2π, scaled by d.
  // At x = 0.3 and d = 0.5 this is about (-16.35 + 9.16)·0.5 = -3.59.
  EXPECT_LE(relativeError(h->parDerDirDer(d, x), (-2 * std::sin(u) * du * du + 2 * std::cos(u) * 2 * M_PI) * d), 1e-13);
  for (double step : {1e-6, 1e-8}) {
    const double tol = step == 1e-6 ? 1e-7 : 1e-5;
    EXPECT_LE(relativeError(h->parDer(x), centralDifference([&](double s) { return (*h)(s); }, x, step)), tol);
    // For a scalar argument the directional derivative is the second derivative times d, so the
    // difference of parDer is scaled by d to match.
    EXPECT_LE(relativeError(h->parDerDirDer(d, x), d * centralDifference([&](double s) { return h->parDer(s); }, x, step)),
              tol);
  }
  EXPECT_EQ(h->dirDer(d, x), h->parDer(x) * d);
  // The composite gives second derivatives along a direction through parDerDirDer; the full
  // parDerParDer is expected to throw.
  EXPECT_THROW(h->parDerParDer(x), std::runtime_error);
  EXPECT_FALSE(h->constParDer());
}

TEST(CompositeFunction, TwoInnerFunctionsAndABinaryOuterFunction) {
  using C = Jorvak::CompositeFunction<double(double(double))>;
  C h;
  // The order of the addInnerFunction calls decides which argument each function feeds: u = x², v
  // = 3x, so F = x⁴·3x + 9x = 3x⁵ + 9x. Swapped, the result would be 9x⁴ + 3x² and the checks
  // below would fail.
  h.addInnerFunction(new Jorvak::QuadraticFunction<double(double)>(1));   // x²
  h.addInnerFunction(new Jorvak::LinearFunction<double(double)>(3));      // 3x
  h.setOuterFunction(new Binary);                                          // u²v + 3v
  // A composite built in code has no owner yet, so the fixture's owner is set before initFunction
  // runs.
  h.setParent(&jorvak_test::functionOwner());
  jorvak_test::initFunction(h);
  const double x = 0.7, d = -1.3;
  EXPECT_LE(relativeError(h(x), 3 * std::pow(x, 5) + 9 * x), 1e-13);
  EXPECT_LE(relativeError(h.parDer(x), 15 * std::pow(x, 4) + 9), 1e-13);
  EXPECT_LE(relativeError(h.parDerDirDer(d, x), 60 * std::pow(x, 3) * d), 1e-13);
  EXPECT_EQ(h.getArgSize(), 1);
}

TEST(CompositeFunction, VectorArgumentChainRule) {
  const VecV x({0.4, -1.1}), d({0.3, 0.9});
  // The constructor takes the outer function first, then the inner one. The composite is (x0·x1²,
  // sin² x0), which at x0 = 0.4 and x1 = -1.1 has 0.484 as its first element.
  Jorvak::CompositeFunction<VecV(VecV(VecV))> h(new OuterVV, new InnerVV);
  checkVectorArgumentDerivatives(h, x, d);
  // The outer 2 x 3 matrix times the inner 3 x 2 one leaves 2 x 2.
  EXPECT_EQ(h.parDer(x).rows(), 2);
  EXPECT_EQ(h.parDer(x).cols(), 2);

  Jorvak::CompositeFunction<Vec3(VecV(VecV))> h3(new Outer3<Vec3>, new InnerVV);
  checkVectorArgumentDerivatives(h3, x, d);
  // A rotation result combines the derivatives as the Vec3 result does.
  Jorvak::CompositeFunction<RotMat3(VecV(VecV))> hr(new Outer3<RotMat3>, new InnerVV);
  EXPECT_EQ(relativeError(hr.parDer(x), h3.parDer(x)), 0);
  EXPECT_EQ(relativeError(hr.parDerDirDer(d, x), h3.parDerDirDer(d, x)), 0);
  // Compared with 0, not with a tolerance: dirDer has to give the very product of parDer and d.
  EXPECT_EQ(relativeError(h3.dirDer(d, x), Vec3(h3.parDer(x) * d)), 0);
}

TEST(CompositeFunction, FixedSizeVectorsOfTwoElements) {
  Jorvak::CompositeFunction<Vec3(Vec2(Vec2))> h(new OuterV2, new InnerV2);
  // The composite is (x0², x0·x1, x0³·x1), so the third row needs both columns of the outer and of
  // the inner derivative.
  checkVectorArgumentDerivatives(h, Vec2({0.6, -1.4}), Vec2({0.2, 0.7}));
}

TEST(CompositeFunction, VectorArgumentWithTwoInnerFunctions) {
  Jorvak::CompositeFunction<VecV(VecV(VecV))> h;
  // The first function added becomes u and the second v, giving (x0·x1·(x0 + x1), x0²·sin x0).
  // Both factors of each component vary with x, so parDerDirDer is right only if the mixed second
  // derivatives of BinaryVV enter it.
  h.addInnerFunction(new InnerVV);
  h.addInnerFunction(new InnerVV2);
  h.setOuterFunction(new BinaryVV);
  checkVectorArgumentDerivatives(h, VecV({0.4, -1.1}), VecV({0.3, 0.9}));
  // A one-argument outer function set as well is the one used.
  h.setOuterFunction(new OuterVV);
  Jorvak::CompositeFunction<VecV(VecV(VecV))> single(new OuterVV, new InnerVV);
  // An exact match with the single composite also shows that the one-argument outer function
  // receives the first inner function, InnerVV, and that InnerVV2 has no part in the result.
  EXPECT_EQ(relativeError(h.parDer(VecV({0.4, -1.1})), single.parDer(VecV({0.4, -1.1}))), 0);
}

TEST(CompositeFunction, OuterAndInnerAreNamedAndParented) {
  auto *f = new Jorvak::SinusoidalFunction<double(double)>(1, 1);
  auto *g = new Jorvak::IdentityFunction<double(double)>;
  Jorvak::CompositeFunction<double(double(double))> h(f, g);
  EXPECT_EQ(f->getName(), "Outer");
  EXPECT_EQ(g->getName(), "Inner");
  EXPECT_EQ(f->getParent(), &h);
  EXPECT_EQ(g->getParent(), &h);
  // The inner identity has derivative 1 and second derivative 0, so the chain rule reduces to the
  // outer function's own derivatives and exact equality holds.
  EXPECT_EQ(h.parDer(0.2), f->parDer(0.2));
  EXPECT_EQ(h.parDerDirDer(0.5, 0.2), f->parDerDirDer(0.5, 0.2));
}

TEST(CompositeFunction, TheWantedTypePicksTheRowAndTheScalarIntermediateWins) {
  // IdentityFunction can be a double(double) and a VecV(double): row 11 (scalar) wins.
  auto h = createValidFunction<VecV(double)>("<j:CompositeFunction><j:innerFunction><j:IdentityFunction/></j:innerFunction>"
                                        "<j:outerFunction><j:IdentityFunction/></j:outerFunction></j:CompositeFunction>");
  // Both candidates are reached through the same VecV(double) interface, so a dynamic_cast is what
  // tells them apart: a null result would mean that another signature was chosen.
  EXPECT_NE(dynamic_cast<Jorvak::CompositeFunction<VecV(double(double))> *>(h.get()), nullptr);
  // An inner function that can only be a VecV(double) leads to row 12.
  auto v = createValidFunction<VecV(double)>(
      "<j:CompositeFunction><j:innerFunction>"
      "<j:VectorValuedFunction><j:components><j:IdentityFunction/><j:IdentityFunction/></j:components>"
      "</j:VectorValuedFunction></j:innerFunction><j:outerFunction><j:IdentityFunction/></j:outerFunction>"
      "</j:CompositeFunction>");
  EXPECT_NE(dynamic_cast<Jorvak::CompositeFunction<VecV(VecV(double))> *>(v.get()), nullptr);
  // The inner function yields (1.5, 1.5), and the outer identity hands on the first element.
  EXPECT_EQ((*v)(1.5)(0), 1.5);
  // Nested composites.
  auto n = createValidFunction<double(double)>("<j:CompositeFunction><j:innerFunction><j:CompositeFunction>" +
                                          quadraticInner + sinusoidalOuter +
                                          "</j:CompositeFunction></j:innerFunction><j:outerFunction>"
                                          "<j:LinearFunction><j:a1>2</j:a1></j:LinearFunction></j:outerFunction>"
                                          "</j:CompositeFunction>");
  // The inner composite gives 1.3691 at 0.3 and the outer linear function doubles it, a0 being
  // left out.
  EXPECT_LE(relativeError((*n)(0.3), 2 * 1.3690942118573772), 1e-13);
}

TEST(CompositeFunction, ReadingTakesTheChildrenByName) {
  // innerFunction wins over innerFunctions, a third inner function is not read, the outer
  // function may come first, and a name attribute is ignored.
  const std::string quadratic = "<j:QuadraticFunction><j:a1>0.5</j:a1><j:a2>1</j:a2></j:QuadraticFunction>";
  // j:Foo names no registered function, so reading innerFunctions here would end in an error. A
  // plain result therefore proves that the list was passed over.
  auto h = createFunction<double(double)>(
      "<j:CompositeFunction name=\"x\">" + sinusoidalOuter + quadraticInner +
      "<j:innerFunctions><j:Foo/><j:Foo/></j:innerFunctions></j:CompositeFunction>");
  EXPECT_LE(relativeError((*h)(0.3), 1.3690942118573772), 1e-13);
  EXPECT_EQ(h->getName(), "F");
  // The XML comment between the children must not count as a function: the quadratic is the first,
  // the identity the second, and j:Foo as the third must never be created.
  auto three = createFunction<double(double)>(
      "<j:CompositeFunction><j:innerFunctions>" + quadratic + "<!-- c --><j:IdentityFunction/><j:Foo/>"
      "</j:innerFunctions><j:outerFunction><j:LinearSpringDamperForce><j:stiffnessCoefficient>100"
      "</j:stiffnessCoefficient><j:dampingCoefficient>2</j:dampingCoefficient></j:LinearSpringDamperForce>"
      "</j:outerFunction></j:CompositeFunction>");
  // The first inner value is multiplied by the stiffness and the second by the damping: 100·0.24 +
  // 2·0.3 = 24.6. In the other order it would be 100·0.3 + 2·0.24 = 30.48.
  EXPECT_LE(relativeError((*three)(0.3), 100 * (0.09 + 0.15) + 2 * 0.3), 1e-13);
}

TEST(CompositeFunction, ErrorsOfTheReading) {
  struct Case {
    std::string xml, message;
  };
  // The NULL message is expected twice: for an innerFunction element without a child, and for an
  // innerFunctions list with one entry, where the second function is absent.
  const std::vector<Case> cases = {
      {"<j:CompositeFunction><j:innerFunction/>" + sinusoidalOuter + "</j:CompositeFunction>",
       "Internal error: NULL argument specified."},
      {"<j:CompositeFunction><j:innerFunction><j:Foo/></j:innerFunction>" + sinusoidalOuter + "</j:CompositeFunction>",
       "Internal error: No objects of name {" + std::string(Plexary::jorvakURI) + "}Foo registred"},
      {"<j:CompositeFunction>" + quadraticInner + "</j:CompositeFunction>",
       "The required element 'outerFunction' is missing in 'CompositeFunction'."},
      {"<j:CompositeFunction>" + sinusoidalOuter + "</j:CompositeFunction>",
       "The required element 'innerFunction' or 'innerFunctions' is missing in 'CompositeFunction'."},
      {"<j:CompositeFunction><j:innerFunctions><j:IdentityFunction/></j:innerFunctions>" + sinusoidalOuter +
           "</j:CompositeFunction>",
       "Internal error: NULL argument specified."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.xml);
    try {
      createFunction<double(double)>(c.xml);
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      // Compared as a substring, because what() may carry more than the message, such as the
      // location.
      EXPECT_NE(std::string(ex.what()).find(c.message), std::string::npos) << ex.what();
    }
  }
}

} // namespace
