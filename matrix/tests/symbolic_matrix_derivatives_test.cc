// Derivatives of vectors, row vectors, matrices and rotations of symbolic expressions,
// checked against central finite differences of the compiled expressions, and the shapes,
// constants and failures of the edge cases.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "matrix/matrices.h"
#include "matrix/symbolic_derivatives.h"
#include "matrix/symbolic_expression.h"
#include "matrix/tests/symbolic_matrix_eval.h"

namespace talvix {
namespace {

using namespace symtest;
// Both sizes are fixed by the type, so a default-constructed RotS already has its nine elements.
// aboutAxis and product start from one and write into it.
typedef Matrix<Rotation, Fixed<3>, Fixed<3>, SE> RotS;

// Tests the kind of node as well as its value: only a constant stored as long matches. The
// floating constant 1.0 fails for value 1, and so does an expression that merely evaluates to 1.
// The cast gives null for other nodes, hence the test of c first.
bool isIntConstant(const SE& e, long value) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<long>>(e);
  return c && c->getValue() == value;
}
// Counterpart of isIntConstant for a zero stored as double. The empty-argument tests use both,
// because an empty sum is a floating zero for some types and an integer zero for rotations.
bool isDoubleZero(const SE& e) {
  auto c = std::dynamic_pointer_cast<const AST::Constant<double>>(e);
  return c && c->getValue() == 0.0;
}

// Scalar test functions of three variables; every operator kind the matrices carry.
SE f0(const std::vector<SE>& x) { return sin(x[0]) * x[1] + exp(x[2] * SE(0.5)); }
// The integer exponent keeps the power real for a negative x[0], which randomPoint can draw from
// its default range of -1.5 to 1.5.
SE f1(const std::vector<SE>& x) { return pow(x[0], SE(3)) - cos(x[1] * x[2]); }
// The second argument of atan2 is at least 2 and the divisor at least 3, so no point comes near
// the jump of atan2 or a division by zero, and the difference quotients stay meaningful.
SE f2(const std::vector<SE>& x) { return atan2(x[1], SE(2.0) + x[0] * x[0]) / (SE(3) + x[2] * x[2]); }
// The radicand is at least 4, so the derivative of the root never divides by zero.
SE f3(const std::vector<SE>& x) { return sqrt(SE(4) + x[0] * x[0] + x[1] * x[1]) * tanh(x[2]); }
// The functions repeat with period four: k = 5 gives f1 again. k has to be non-negative, as a
// negative remainder would fall through to f3.
SE fk(int k, const std::vector<SE>& x) {
  switch (k % 4) {
    case 0: return f0(x);
    case 1: return f1(x);
    case 2: return f2(x);
    default: return f3(x);
  }
}

// The expressions refer to the symbols of x itself, so setting x later changes what they evaluate
// to, and differentiating by x(i) finds them.
template <class S> std::vector<SE> exprsOf(const Vector<S, IV>& x) {
  std::vector<SE> e;
  for (int i = 0; i < x.size(); ++i) e.push_back(x(i));
  return e;
}

// The variables x (n of them, padded with the constant 1 up to three for the test functions).
template <class S> std::vector<SE> args3(const Vector<S, IV>& x) {
  // With two variables the third entry is the constant 1, so x[2] * SE(0.5) in f0 contributes
  // nothing to any derivative. All three entries must exist because the test functions index up to
  // x[2].
  std::vector<SE> e = exprsOf(x);
  while (e.size() < 3) e.push_back(SE(1));
  return e;
}

// A container of type C of the given size filled with test functions of x.
template <class C, class S> C filled(int rows, int cols, const Vector<S, IV>& x) {
  // The loops below take their bounds from the container, not from the arguments. k counts row by
  // row, the order elementsOf uses. In a 2 x 3 matrix, element (1, 1) has k = 4 and becomes f0 +
  // 4, which differs from element (0, 0), though both have the same derivative.
  C c = detail::makeResult<C>(rows, cols);
  int k = 0;
  for (int i = 0; i < c.rows(); ++i)
    for (int j = 0; j < c.cols(); ++j, ++k) c(i, j) = fk(k, args3(x)) + SE(k);
  return c;
}

// Central differences of the values of y by x(j), with the other variables at p.
template <class Y, class S>
std::vector<double> centralDifference(const Y& y, const Vector<S, IV>& x, std::vector<double> p, int j) {
  // The truncation error of a central difference is of order h squared, about 1e-12, and rounding
  // adds about 1e-16 / 1e-6 = 1e-10. Both stay well under the tolerances of 1e-6 and 1e-7 used by
  // the callers.
  const double h = 1e-6;
  // Compiled once and run twice: the steps read the variables' slots at each run, so only
  // setValues is needed between runs. A scalar y goes through the other overload of elementsOf and
  // gives a result of one element.
  Compiled f(elementsOf(y));
  p[j] += h;
  setValues(x, p);
  const std::vector<double> plus = f();
  // p(j) already carries +h, so taking off 2h lands on the other side of the point. p is a copy,
  // and the caller's point stays as it was.
  p[j] -= 2 * h;
  setValues(x, p);
  const std::vector<double> minus = f();
  std::vector<double> d(plus.size());
  for (std::size_t k = 0; k < d.size(); ++k) d[k] = (plus[k] - minus[k]) / (2 * h);
  // The slots of x are left at the shifted point p - h, not at p. A caller that evaluates
  // something afterwards has to set the variables again, which valuesAt does by itself.
  return d;
}

// The tolerance is absolute near zero and relative for large values: 1e-6 for an expected 0, about
// 1.01e-4 for an expected 100.
void expectNear(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. It must come first,
  // since the loop indexes b by the size of a.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-6 * (1 + std::abs(b[k]))) << what << " [" << k << "]";
}

// ---- Jacobians and gradients against finite differences ----------------------------------

// Dependent storage R (m rows), variable storage S (n variables).
template <class R, class S> void checkJacobian(int m, int n) {
  // Where S is a fixed size, n has to equal it, because containers of symbolic elements check a
  // size given beside a fixed one. NONINIT still gives each element a variable of its own.
  const Vector<S, IV> x(n, NONINIT);
  const Vector<R, SE> y = filled<Vector<R, SE>>(m, 1, x);
  const Matrix<General, R, S, SE> J = parDer(y, x);
  // The result takes its row storage from the dependent vector and its column storage from the
  // variables, so fixed sizes survive differentiation.
  static_assert(std::is_same_v<std::decay_t<decltype(parDer(y, x))>, Matrix<General, R, S, SE>>);
  ASSERT_EQ(J.rows(), m);
  ASSERT_EQ(J.cols(), n);
  const std::vector<double> p = randomPoint(n);
  const std::vector<double> values = valuesAt(J, x, p);
  // One difference quotient covers a whole column of J. values is row by row, so with n = 2
  // element (3, 1) is values[7].
  for (int j = 0; j < n; ++j) {
    const std::vector<double> d = centralDifference(y, x, p, j);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(values[i * n + j], d[i], 1e-6 * (1 + std::abs(d[i]))) << i << "," << j;
  }
}

// The runtime sizes 4 and 5 go past the three fixed elements and reuse f0. The Ref case has two
// variables and so covers the padding in args3.
TEST(SymbolicJacobian, AgreesWithFiniteDifferencesForEveryStoragePair) {
  checkJacobian<Fixed<2>, Fixed<2>>(2, 2);
  checkJacobian<Fixed<3>, Fixed<2>>(3, 2);
  checkJacobian<Fixed<3>, Fixed<3>>(3, 3);
  checkJacobian<Fixed<3>, Var>(3, 3);
  checkJacobian<Var, Fixed<3>>(4, 3);
  checkJacobian<Var, Var>(5, 3);
  checkJacobian<Ref, Ref>(4, 2);
}

template <class S> void checkGradient(int n) {
  const Vector<S, IV> x(n, NONINIT);
  // Both factors depend on the variables, so the gradient goes through the product rule on top of
  // the rules inside f0 and f3.
  const SE f = f0(args3(x)) * f3(args3(x));
  const RowVector<S, SE> g = parDer(f, x);
  static_assert(std::is_same_v<std::decay_t<decltype(parDer(f, x))>, RowVector<S, SE>>);
  ASSERT_EQ(g.size(), n);
  const std::vector<double> p = randomPoint(n);
  const std::vector<double> values = valuesAt(g, x, p);
  for (int j = 0; j < n; ++j) EXPECT_NEAR(values[j], centralDifference(f, x, p, j)[0], 1e-6) << j;
}

TEST(SymbolicGradient, AgreesWithFiniteDifferences) {
  checkGradient<Fixed<3>>(3);
  checkGradient<Var>(3);
  checkGradient<Ref>(2);
}

TEST(SymbolicJacobian, OfTheVariablesIsTheIdentityOfIntegerConstants) {
  const Vector<Var, IV> x(4);
  // y holds the very symbols of x as expressions. Each derivative therefore has to reduce to the
  // integer 1 or 0 at once, and a floating constant or an unreduced expression would fail.
  const Vector<Var, SE> y(x);
  const Matrix<General, Var, Var, SE> J = parDer(y, x);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(isIntConstant(J(i, j), i == j ? 1 : 0)) << i << "," << j;
}

// ---- Element by element by one variable, and along one variable ---------------------------

// parDer(y, x(j)) of every type agrees with finite differences; dirDer(y, a, x(j)) is it times a.
template <class Y> void checkByOneVariable(int rows, int cols) {
  const Vector<Var, IV> x(3, NONINIT);
  const Y y = filled<Y>(rows, cols, x);
  // It is not part of x, so valuesAt never sets it; its slot has to be filled by hand before dd is
  // evaluated.
  const IV a;  // the direction, a variable of its own
  const std::vector<double> p = randomPoint(3);
  for (int j = 0; j < 3; ++j) {
    const Y d = parDer(y, x(j));
    const Y dd = dirDer(y, SE(a), x(j));
    static_assert(std::is_same_v<std::decay_t<decltype(parDer(y, x(j)))>, Y>);
    static_assert(std::is_same_v<std::decay_t<decltype(dirDer(y, SE(a), x(j)))>, Y>);
    ASSERT_EQ(d.rows(), y.rows());
    ASSERT_EQ(d.cols(), y.cols());
    expectNear(valuesAt(d, x, p), centralDifference(y, x, p, j), "parDer by x(" + std::to_string(j) + ")");
    slot(a) = 1.75;
    // valuesAt sets x to p again, which undoes the shift left behind by centralDifference. d does
    // not contain the direction, so it is scaled here by number: an element of 0.8 must come out
    // as 1.4 in dd.
    std::vector<double> scaled = valuesAt(d, x, p);
    for (double& v : scaled) v *= 1.75;
    expectNear(valuesAt(dd, x, p), scaled, "dirDer along x(" + std::to_string(j) + ")");
  }
}

// Rotations are left out because their derivative is an axial vector and not a matrix of element
// derivatives. The 2 x 5 case has ten elements and so runs through the four test functions more
// than twice.
TEST(SymbolicPartialDerivative, ElementByElementForEveryShape) {
  checkByOneVariable<Vector<Fixed<2>, SE>>(2, 1);
  checkByOneVariable<Vector<Fixed<3>, SE>>(3, 1);
  checkByOneVariable<Vector<Var, SE>>(4, 1);
  checkByOneVariable<Vector<Ref, SE>>(3, 1);
  checkByOneVariable<RowVector<Fixed<3>, SE>>(1, 3);
  checkByOneVariable<RowVector<Var, SE>>(1, 4);
  checkByOneVariable<RowVector<Ref, SE>>(1, 2);
  checkByOneVariable<Matrix<General, Fixed<2>, Fixed<2>, SE>>(2, 2);
  checkByOneVariable<Matrix<General, Fixed<3>, Fixed<2>, SE>>(3, 2);
  checkByOneVariable<Matrix<General, Fixed<3>, Fixed<3>, SE>>(3, 3);
  checkByOneVariable<Matrix<General, Fixed<3>, Var, SE>>(3, 4);
  checkByOneVariable<Matrix<General, Var, Fixed<3>, SE>>(2, 3);
  checkByOneVariable<Matrix<General, Var, Var, SE>>(2, 5);
  checkByOneVariable<Matrix<General, Ref, Ref, SE>>(3, 2);
  checkByOneVariable<SquareMatrix<Var, SE>>(2, 2);
}

TEST(SymbolicDirectionalDerivative, OfAScalarAlongOneVariable) {
  const IV x, a;
  const SE y = sin(x) * x;
  const SE d = dirDer(y, SE(a), x);
  // The nodes are compared by address, so dirDer has to build the very product with the derivative
  // on the left. An expression of equal value but another form would not pass.
  EXPECT_EQ(d.get(), (parDer(y, x) * SE(a)).get());
}

// ---- Along a vector of variables ---------------------------------------------------------------

// dirDer(y, a, x) evaluates to sum_j dy/dx_j a_j: compared with finite differences along a.
template <class Y, class S> void checkAlongVector(int rows, int cols, int n) {
  const Vector<S, IV> x(n, NONINIT);
  const Vector<S, IV> dir(n, NONINIT);  // the direction's values are variables too
  // Shares its nodes with dir, so setting dir by setValues gives the direction its values after
  // the derivative has been built.
  const Vector<S, SE> a(dir);
  const Y y = filled<Y>(rows, cols, x);
  const Y d = dirDer(y, a, x);
  static_assert(std::is_same_v<std::decay_t<decltype(dirDer(y, a, x))>, Y>);
  const std::vector<double> p = randomPoint(n), v = randomPoint(n);
  // Has to happen before valuesAt, which evaluates d at once and sets only x.
  setValues(dir, v);
  const std::vector<double> values = valuesAt(d, x, p);
  std::vector<double> expected(values.size(), 0.0);
  // Builds the sum variable by variable over all elements of y. If an element has the derivatives
  // 3 and 0.5 and v is (2, -1), the expected value is 6 - 0.5 = 5.5.
  for (int j = 0; j < n; ++j) {
    const std::vector<double> dj = centralDifference(y, x, p, j);
    for (std::size_t k = 0; k < expected.size(); ++k) expected[k] += dj[k] * v[j];
  }
  expectNear(values, expected, "dirDer along a vector");
}

template <class S> void checkScalarAlongVector(int n) {
  const Vector<S, IV> x(n, NONINIT), dir(n, NONINIT);
  const Vector<S, SE> a(dir);
  const SE y = f2(args3(x));
  const SE d = dirDer(y, a, x);
  const std::vector<double> p = randomPoint(n), v = randomPoint(n);
  setValues(dir, v);
  double expected = 0;
  // A scalar gives one value per difference quotient, hence the index 0. The last quotient leaves
  // x shifted, and valuesAt below restores p before d is read.
  for (int j = 0; j < n; ++j) expected += centralDifference(y, x, p, j)[0] * v[j];
  EXPECT_NEAR(valuesAt(d, x, p)[0], expected, 1e-6);
}

// The last argument is the number of variables and must match a fixed S. Shapes and variable
// counts differ in many cases, so mixing up the two sizes would show.
TEST(SymbolicDirectionalDerivative, AlongAVectorOfVariablesForEveryShape) {
  checkScalarAlongVector<Fixed<3>>(3);
  checkScalarAlongVector<Var>(3);
  checkScalarAlongVector<Ref>(2);
  checkAlongVector<Vector<Fixed<2>, SE>, Fixed<2>>(2, 1, 2);
  checkAlongVector<Vector<Fixed<3>, SE>, Fixed<2>>(3, 1, 2);
  checkAlongVector<Vector<Fixed<3>, SE>, Fixed<3>>(3, 1, 3);
  checkAlongVector<Vector<Fixed<3>, SE>, Var>(3, 1, 3);
  checkAlongVector<Vector<Var, SE>, Fixed<3>>(4, 1, 3);
  checkAlongVector<Vector<Var, SE>, Var>(2, 1, 3);
  checkAlongVector<Vector<Ref, SE>, Ref>(3, 1, 3);
  checkAlongVector<RowVector<Fixed<3>, SE>, Fixed<3>>(1, 3, 3);
  checkAlongVector<RowVector<Var, SE>, Var>(1, 4, 2);
  checkAlongVector<RowVector<Ref, SE>, Ref>(1, 2, 3);
  checkAlongVector<Matrix<General, Fixed<2>, Fixed<2>, SE>, Fixed<2>>(2, 2, 2);
  checkAlongVector<Matrix<General, Fixed<3>, Fixed<2>, SE>, Fixed<2>>(3, 2, 2);
  checkAlongVector<Matrix<General, Fixed<3>, Fixed<3>, SE>, Fixed<3>>(3, 3, 3);
  checkAlongVector<Matrix<General, Fixed<3>, Var, SE>, Var>(3, 2, 3);
  checkAlongVector<Matrix<General, Var, Fixed<3>, SE>, Fixed<3>>(2, 3, 3);
  checkAlongVector<Matrix<General, Var, Var, SE>, Var>(2, 2, 3);
  checkAlongVector<Matrix<General, Ref, Ref, SE>, Ref>(2, 3, 2);
}

TEST(SymbolicDirectionalDerivative, IsTheJacobianTimesTheDirection) {
  const Vector<Var, IV> x(3, NONINIT), dir(3, NONINIT);
  const Vector<Var, SE> a(dir);
  const Vector<Var, SE> y = filled<Vector<Var, SE>>(4, 1, x);
  // The two routes may build different expressions; only their values are compared, with the same
  // point and direction for both.
  const Vector<Var, SE> viaJacobian = parDer(y, x) * a;
  const Vector<Var, SE> d = dirDer(y, a, x);
  const std::vector<double> p = randomPoint(3), v = randomPoint(3);
  setValues(dir, v);
  expectNear(valuesAt(d, x, p), valuesAt(viaJacobian, x, p), "Jacobian times direction");
}

// A longer direction of run-time length: its extra elements are ignored.
TEST(SymbolicDirectionalDerivative, ExtraDirectionElementsAreIgnored) {
  const Vector<Var, IV> x(2, NONINIT);
  const Vector<Var, SE> y = filled<Vector<Var, SE>>(2, 1, x);
  const Vector<Var, SE> shortA({SE(2), SE(-1)});
  // The extra element is a fresh variable. As both results must consist of the same nodes, it
  // cannot have entered the derivative, not even multiplied by zero.
  const Vector<Var, SE> longA({SE(2), SE(-1), SE(IV())});
  const Vector<Var, SE> d1 = dirDer(y, shortA, x), d2 = dirDer(y, longA, x);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(d1(i).get(), d2(i).get());
}

// ---- Rotations ---------------------------------------------------------------------------------

RotS aboutAxis(int axis, const SE& q) {
  const SE c = cos(q), s = sin(q);
  // Only five elements are written below. The other four rely on new symbolic elements starting as
  // the integer zero.
  RotS R;
  // u and v follow the axis cyclically, which keeps the rotation right-handed for each axis. For
  // axis 1 they are 2 and 0, so the element (2, 0) is -sin and (0, 2) is +sin.
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  R(axis, axis) = SE(1);
  R(u, u) = c;
  R(u, v) = -s;
  R(v, u) = s;
  R(v, v) = c;
  return R;
}

RotS product(const RotS& A, const RotS& B) {
  RotS C;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      SE sum(0);
      for (int k = 0; k < 3; ++k) sum += A(i, k) * B(k, j);
      C(i, j) = sum;
    }
  return C;
}

TEST(SymbolicRotationDerivative, AboutEachAxisIsThatAxis) {
  const IV x;
  // valuesAt wants a vector of variables. This one holds the symbol of x itself, so setting xs
  // sets x.
  const Vector<Var, IV> xs(std::vector<IV>{x});
  for (int axis = 0; axis < 3; ++axis) {
    // The derivative of a rotation by one variable is the axial vector of dR/dq R^T. For a turn
    // about one axis it is that unit axis at any angle, and 1e-14 leaves room only for the
    // rounding in cos^2 + sin^2.
    const Vector<Fixed<3>, SE> w = parDer(aboutAxis(axis, x), x);
    for (double q : {-2.0, 0.0, 0.4, 3.0}) {
      const std::vector<double> values = valuesAt(w, xs, {q});
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], i == axis ? 1.0 : 0.0, 1e-14) << axis << " at " << q;
    }
  }
}

TEST(SymbolicRotationDerivative, AxialVectorsOfDRTimesRTransposed) {
  const Vector<Var, IV> x(2, NONINIT);
  const RotS R = product(aboutAxis(2, x(0)), aboutAxis(0, x(1)));
  const Matrix<General, Fixed<3>, Var, SE> J = parDer(R, x);
  static_assert(std::is_same_v<std::decay_t<decltype(parDer(R, x))>, Matrix<General, Fixed<3>, Var, SE>>);
  ASSERT_EQ(J.cols(), 2);
  const std::vector<double> p = randomPoint(2);
  const std::vector<double> values = valuesAt(J, x, p);  // row by row: (i, 0), (i, 1)
  // Column 0 is the outer turn's own axis, z. Column 1 is the x axis carried along by the outer
  // turn, (cos, sin, 0) of p[0], which for p[0] = 0 would be plain x.
  const double expected[3][2] = {{0, std::cos(p[0])}, {0, std::sin(p[0])}, {1, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(values[2 * i + j], expected[i][j], 1e-14) << i << "," << j;

  // Along a direction: J times it; along one variable: the axial vector times it.
  const Vector<Var, IV> dir(2, NONINIT);
  const Vector<Var, SE> a(dir);
  const Vector<Fixed<3>, SE> w = dirDer(R, a, x);
  // Uses the first direction variable along the second angle, so column 1 is expected times v[0].
  // A mix-up of the two indices would show.
  const Vector<Fixed<3>, SE> w1 = dirDer(R, SE(dir(0)), x(1));
  const std::vector<double> v = randomPoint(2);
  setValues(dir, v);
  const std::vector<double> wv = valuesAt(w, x, p), w1v = valuesAt(w1, x, p);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(wv[i], expected[i][0] * v[0] + expected[i][1] * v[1], 1e-14) << i;
    EXPECT_NEAR(w1v[i], expected[i][1] * v[0], 1e-14) << i;
  }
}

// The axial vector of a Cardan rotation against finite differences of R, W = dR/dq R^T.
TEST(SymbolicRotationDerivative, CardanAnglesAgainstFiniteDifferences) {
  const Vector<Fixed<3>, IV> x;
  const RotS R = product(product(aboutAxis(0, x(0)), aboutAxis(1, x(1))), aboutAxis(2, x(2)));
  // The copy into run-time storage keeps the symbols, so setting x through valuesAt also sets the
  // variables J was derived by.
  const Matrix<General, Fixed<3>, Fixed<3>, SE> J = parDer(R, Vector<Var, IV>(x));
  const std::vector<double> p = randomPoint(3);
  const std::vector<double> values = valuesAt(J, x, p);
  setValues(x, p);
  Compiled r(elementsOf(R));
  // R has to be evaluated here, before the loop, because centralDifference leaves the variables
  // off the point p.
  const std::vector<double> Rv = r();
  for (int j = 0; j < 3; ++j) {
    const std::vector<double> dR = centralDifference(R, x, p, j);
    // Element (i, k) of dR R^T. The transposition is why the second factor runs along row k of R,
    // as Rv[3 * k + l].
    const auto W = [&](int i, int k) {
      double s = 0;
      for (int l = 0; l < 3; ++l) s += dR[3 * i + l] * Rv[3 * k + l];
      return s;
    };
    // W is skew-symmetric up to the error of the differences, so three of its elements carry the
    // whole axial vector: (2, 1), (0, 2) and (1, 0) for x, y and z.
    EXPECT_NEAR(values[0 * 3 + j], W(2, 1), 1e-7) << j;
    EXPECT_NEAR(values[1 * 3 + j], W(0, 2), 1e-7) << j;
    EXPECT_NEAR(values[2 * 3 + j], W(1, 0), 1e-7) << j;
  }
}

// ---- Empty arguments ---------------------------------------------------------------------------

TEST(SymbolicDerivativeEdges, EmptyVectorOfVariables) {
  const Vector<Var, IV> none;
  const Vector<Var, SE> noDirection;
  const IV x;
  const SE f = sin(x);
  const Vector<Var, SE> y(3, INIT, f);
  const Matrix<General, Var, Var, SE> M(2, 2, INIT, f);
  EXPECT_EQ(parDer(f, none).size(), 0);
  // The rows still come from y, so the result is 3 x 0 and not an empty 0 x 0 matrix.
  const Matrix<General, Var, Var, SE> J = parDer(y, none);
  EXPECT_EQ(J.rows(), 3);
  EXPECT_EQ(J.cols(), 0);
  const RotS R = aboutAxis(2, x);
  EXPECT_EQ(parDer(R, none).cols(), 0);
  EXPECT_TRUE(isDoubleZero(dirDer(f, noDirection, none)));
  for (const SE& e : elementsOf(dirDer(y, noDirection, none))) EXPECT_TRUE(isDoubleZero(e));
  for (const SE& e : elementsOf(dirDer(M, noDirection, none))) EXPECT_TRUE(isDoubleZero(e));
  // Unlike the element-by-element types above, a rotation gives integer zeros here. The size check
  // it reports from linear_algebra in the failure test shows that it goes through a product of J
  // with the direction.
  for (const SE& e : elementsOf(dirDer(R, noDirection, none))) EXPECT_TRUE(isIntConstant(e, 0));
}

TEST(SymbolicDerivativeEdges, EmptyDependents) {
  const IV x;
  const Vector<Var, IV> xs(2);
  EXPECT_EQ(parDer(Vector<Var, SE>(), x).size(), 0);
  EXPECT_EQ(parDer(RowVector<Ref, SE>(), x).size(), 0);
  // An empty matrix keeps its other dimension, and the derivative has to carry both sizes over.
  const Matrix<General, Ref, Ref, SE> noRows(0, 3), noCols(2, 0);
  EXPECT_EQ(parDer(noRows, x).rows(), 0);
  EXPECT_EQ(parDer(noRows, x).cols(), 3);
  EXPECT_EQ(parDer(noCols, x).rows(), 2);
  EXPECT_EQ(parDer(noCols, x).cols(), 0);
  const Matrix<General, Var, Var, SE> J = parDer(Vector<Var, SE>(), xs);
  EXPECT_EQ(J.rows(), 0);
  EXPECT_EQ(J.cols(), 2);
}

// ---- Views ---------------------------------------------------------------------------------------

TEST(SymbolicDerivativeEdges, ViewsDifferentiateToCompactCopies) {
  const Vector<Var, IV> x(2, NONINIT);
  Matrix<General, Ref, Ref, SE> big = filled<Matrix<General, Ref, Ref, SE>>(4, 4, x);
  Matrix<General, Ref, Ref, SE> block;
  // The ranges include both ends: rows 1 to 2 and columns 2 to 3 of big, in the storage of big.
  // Element (0, 0) of the block is therefore big(1, 2).
  block.ref(big, RangeV(1, 2), RangeV(2, 3));
  const Matrix<General, Ref, Ref, SE> d = parDer(block, x(0));
  EXPECT_EQ(d.rows(), 2);
  EXPECT_EQ(d.cols(), 2);
  // The derivative has its own compact storage: the leading dimension is 2, not the 4 of big, and
  // no other object shares the memory.
  EXPECT_EQ(d.ldim(), 2);
  EXPECT_EQ(d.memory.refCount(), 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_EQ(d(i, j).get(), parDer(big(1 + i, 2 + j), x(0)).get());

  // A row of a column-major matrix is strided: refused; its copy is not.
  RowVector<Ref, SE> row;
  row.ref(big, 1);
  EXPECT_TRUE(failsWith([&] { (void)parDer(row, x(0)); }, "row_vector", "lda==1"));
  EXPECT_TRUE(failsWith([&] { (void)dirDer(row, Vector<Var, SE>(2), x); }, "row_vector", "lda==1"));
  // Copying a view packs its elements together, so the stride becomes 1 and the derivative is
  // accepted.
  const RowVector<Ref, SE> copied(row);
  const RowVector<Ref, SE> dr = parDer(copied, x(0));
  for (int j = 0; j < 4; ++j) EXPECT_EQ(dr(j).get(), parDer(big(1, j), x(0)).get());
}

// ---- Failures ------------------------------------------------------------------------------------

TEST(SymbolicDerivativeEdges, DirectionShorterThanTheVariables) {
  const Vector<Var, IV> x(3, NONINIT);
  const Vector<Ref, IV> xr(3, NONINIT);
  const Vector<Var, SE> y = filled<Vector<Var, SE>>(2, 1, x);
  const Vector<Ref, SE> yr(y);
  // A copy of the nodes, compared by address at the end of the block to show that the failed calls
  // did not touch y.
  const Vector<Var, SE> before(y);
  // There are three variables but only two direction elements, so reading the third fails in the
  // vector's own index check. The message therefore names the direction's storage, var_vector here
  // and vector for Ref below.
  EXPECT_TRUE(failsWith([&] { (void)dirDer(y, Vector<Var, SE>(2), x); }, "var_vector", "i<M"));
  EXPECT_TRUE(failsWith([&] { (void)dirDer(f0(args3(x)), Vector<Var, SE>(1), x); }, "var_vector", "i<M"));
  EXPECT_TRUE(failsWith([&] { (void)dirDer(yr, Vector<Ref, SE>(2), xr); }, "vector", "i<m"));
  for (int i = 0; i < 2; ++i) EXPECT_EQ(y(i).get(), before(i).get());

  // The rotation needs a direction of exactly as many elements as variables.
  const RotS R = aboutAxis(1, x(0));
  // Too long a direction is refused as well, in contrast to the other types, which ignore extra
  // elements.
  EXPECT_TRUE(failsWith([&] { (void)dirDer(R, Vector<Var, SE>(4), x); }, "linear_algebra", "A.cols() == x.size()"));
  EXPECT_TRUE(failsWith([&] { (void)dirDer(R, Vector<Var, SE>(2), x); }, "linear_algebra", "A.cols() == x.size()"));
  EXPECT_NO_THROW((void)dirDer(R, Vector<Var, SE>(3), x));
}

} // namespace
} // namespace talvix
