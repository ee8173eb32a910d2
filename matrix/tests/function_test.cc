// The function interface: derivative types, sizes fixed by the signature, and the default
// operations (which compute from the partial derivatives or name the missing operation).

#include "matrix/function.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Jorvak {
// Checks the Function templates at two levels: static assertions pin the derivative types at
// compile time, and the tests run the inherited operations on small stub functions. ValueOnly
// stubs override operator() alone, so they show the sizes that follow from a signature and the
// operation a default asks for. The other stubs add partial derivatives with simple closed forms,
// so computed defaults can be compared with numbers worked by hand. Directions come before the
// evaluation point in the argument lists, as in dirDer(direction, point). The two Jorvak classes
// need no definition here, since only pointers to them are passed.
class Contour;
class ContourFrame;
} // namespace Jorvak

namespace talvix {

using ContourPair = std::pair<Jorvak::Contour *, Jorvak::ContourFrame *>;
using RefSqrMat = SquareMatrix<Ref, double>;

// Every signature that the kernel instantiates, so that each default body compiles.
template class Function<double(double)>;
// An explicit instantiation generates the member bodies even when no test calls them. A default
// that does not compile for one pairing of value and argument type therefore breaks the build
// here, so a newly used signature needs its own line.
template class Function<double(Vec3)>;
template class Function<double(VecV)>;
template class Function<double(Vec)>;
template class Function<int(Vec)>;
template class Function<Vec2(Vec2)>;
template class Function<Vec3(double)>;
template class Function<Vec3(Vec2)>;
template class Function<Vec3(Vec3)>;
template class Function<Vec3(VecV)>;
template class Function<VecV(double)>;
template class Function<VecV(Vec3)>;
template class Function<VecV(VecV)>;
template class Function<Vec(double)>;
template class Function<Vec(Vec)>;
template class Function<RotMat3(double)>;
template class Function<RotMat3(VecV)>;
template class Function<RefSqrMat(Vec)>;
template class Function<MatV(VecV)>;
// With two arguments the defaults are chosen per argument: in Vec3(VecV, double) the derivatives
// by the first argument take the vector route and those by the second the scalar route. That is
// why the mixed signatures are listed besides the uniform ones.
template class Function<double(double, double)>;
template class Function<double(VecV, VecV)>;
template class Function<double(Vec, Vec)>;
template class Function<double(ContourPair, ContourPair)>;
template class Function<Vec3(double, double)>;
template class Function<Vec3(Vec2, Vec2)>;
template class Function<Vec3(Vec3, double)>;
template class Function<Vec3(VecV, VecV)>;
template class Function<Vec3(VecV, double)>;
template class Function<VecV(double, double)>;
template class Function<VecV(Vec3, double)>;
template class Function<VecV(VecV, VecV)>;
template class Function<VecV(VecV, double)>;
template class Function<Vec(Vec, Vec)>;
template class Function<Vec(Vec, double)>;
template class Function<RotMat3(double, double)>;
template class Function<RotMat3(VecV, VecV)>;
template class Function<RotMat3(VecV, double)>;

namespace {

// X is the type of the value and A the type of the argument. The match is exact, so a result that
// differed merely by const or by a reference would fail too.
template <class X, class A, class Expected> constexpr bool partialIs = std::is_same_v<typename PartialDerivative<X, A>::type, Expected>;
template <class X, class A, class Expected>
constexpr bool directionalIs = std::is_same_v<typename DirectionalDerivative<X, A>::type, Expected>;

static_assert(partialIs<double, double, double>);
// A scalar differentiated by a column vector is a row, so that row times direction column gives a
// scalar again.
static_assert(partialIs<double, VecV, RowVecV>);
static_assert(partialIs<double, Vec, RowVec>);
static_assert(partialIs<double, Vec3, RowVec3>);
static_assert(partialIs<Vec3, double, Vec3>);
// The Jacobian has one row per component of the value and one column per component of the
// argument: Vec3 by VecV has 3 rows and as many columns as the argument has elements.
static_assert(partialIs<Vec3, VecV, Mat3xV>);
static_assert(partialIs<VecV, Vec3, MatVx3>);
static_assert(partialIs<Vec, Vec, Mat>);
static_assert(partialIs<Vec2, Vec2, Mat2x2>);
static_assert(partialIs<Mat3xV, double, Mat3xV>);
// A matrix differentiated by a vector would need a third index, which no matrix type holds, so the
// trait answers ErrorType.
static_assert(partialIs<Mat3xV, VecV, ErrorType>);
static_assert(partialIs<RefSqrMat, Vec, ErrorType>);
// This rules out a second partial derivative for double(VecV): the first one is a RowVecV, and
// differentiating that by VecV again has no type. The default parDerDirDer for that signature
// therefore has nothing to compute from and names itself in its message.
static_assert(partialIs<RowVecV, VecV, ErrorType>);
// The derivative of a rotation is kept as a 3-vector, not as a 3x3 matrix. By a vector argument it
// becomes one such column per argument component, hence Mat3xV in the next assertion.
static_assert(partialIs<RotMat3, double, Vec3>);
static_assert(partialIs<RotMat3, VecV, Mat3xV>);
static_assert(partialIs<int, Vec, ErrorType>);
static_assert(partialIs<int, double, ErrorType>);
static_assert(partialIs<double, ContourPair, ErrorType>);
// ErrorType passes through a further differentiation, so asking for the second derivative type of
// a function without a first one still yields a type instead of a compile error.
static_assert(partialIs<ErrorType, double, ErrorType>);
static_assert(partialIs<ErrorType, VecV, ErrorType>);

static_assert(directionalIs<double, double, double>);
// Multiplying by the direction removes the argument's index, so the result has the shape of the
// value whatever the argument is. RotMat3 is the exception, with its 3-vector.
static_assert(directionalIs<double, VecV, double>);
static_assert(directionalIs<Vec, Vec, Vec>);
static_assert(directionalIs<VecV, double, VecV>);
static_assert(directionalIs<RotMat3, double, Vec3>);
static_assert(directionalIs<RotMat3, VecV, Vec3>);
static_assert(directionalIs<int, Vec, ErrorType>);
// A matrix value would have a natural matrix-shaped directional derivative, yet the trait gives
// ErrorType here, in step with the missing partial derivative.
static_assert(directionalIs<MatV, VecV, ErrorType>);
static_assert(directionalIs<RefSqrMat, Vec, ErrorType>);
static_assert(directionalIs<double, ContourPair, ErrorType>);

// A function that supplies nothing but its value.
template <class Sig> class ValueOnly;
template <class Ret, class Arg> class ValueOnly<Ret(Arg)> : public Function<Ret(Arg)> {
public:
  // Ret() is merely a value to return; the tests look at sizes and messages, not at this result.
  Ret operator()(const Arg &) override { return Ret(); }
};
template <class Ret, class Arg1, class Arg2> class ValueOnly<Ret(Arg1, Arg2)> : public Function<Ret(Arg1, Arg2)> {
public:
  Ret operator()(const Arg1 &, const Arg2 &) override { return Ret(); }
};

// ---- Sizes -------------------------------------------------------------------------------

struct SizeCase {
  std::string signature;
  // The callables put off building the stub until the loop runs them, so whatever goes wrong is
  // reported under the signature set by SCOPED_TRACE.
  std::function<std::pair<int, int>()> retSize;
  // Holds one entry for a one-argument signature and two for a two-argument one, so a single
  // comparison serves both forms.
  std::function<std::vector<int>()> argSizes;
  std::pair<int, int> expectedRet;
  std::vector<int> expectedArgs;
};

// Carries a signature as an empty object. A function type cannot itself be passed by value, but
// from Tag<Ret(Arg)> the compiler deduces Ret and Arg and picks the sizeCase overload with the
// right number of arguments.
template <class Sig> struct Tag {};

template <class Ret, class Arg> SizeCase sizeCase(const char *name, std::pair<int, int> ret, int arg, Tag<Ret(Arg)>) {
  return {name, [] { return ValueOnly<Ret(Arg)>().getRetSize(); },
          [] { return std::vector<int>{ValueOnly<Ret(Arg)>().getArgSize()}; }, ret, {arg}};
}
template <class Ret, class Arg1, class Arg2>
SizeCase sizeCase(const char *name, std::pair<int, int> ret, int arg1, int arg2, Tag<Ret(Arg1, Arg2)>) {
  return {name, [] { return ValueOnly<Ret(Arg1, Arg2)>().getRetSize(); },
          [] {
            ValueOnly<Ret(Arg1, Arg2)> f;
            return std::vector<int>{f.getArg1Size(), f.getArg2Size()};
          },
          ret, {arg1, arg2}};
}
// Commas inside the parentheses of a signature do not split macro arguments, so double(double,
// double) arrives whole as Sig. The commas in {1, 1} do split, but __VA_ARGS__ puts the pieces
// back together unchanged.
#define SIZE_CASE(Sig, ...) sizeCase(#Sig, __VA_ARGS__, Tag<Sig>{})

TEST(FunctionInterface, SizesFollowTheSignature) {
  // Scalars count as 1, fixed vectors as their length, types sized at run time as 0, and argument
  // types without a size, such as the pointer pairs, as -1. For example Vec3(VecV, double) gives
  // {3, 1} for the value and 0 and 1 for the arguments.
  const std::vector<SizeCase> cases = {
      SIZE_CASE(int(Vec), {1, 1}, 0),
      SIZE_CASE(double(double), {1, 1}, 1),
      SIZE_CASE(double(Vec), {1, 1}, 0),
      SIZE_CASE(double(VecV), {1, 1}, 0),
      SIZE_CASE(double(Vec3), {1, 1}, 3),
      SIZE_CASE(Vec2(Vec2), {2, 1}, 2),
      SIZE_CASE(Vec3(VecV), {3, 1}, 0),
      SIZE_CASE(VecV(double), {0, 1}, 1),
      SIZE_CASE(Vec(Vec), {0, 1}, 0),
      SIZE_CASE(RotMat3(double), {3, 3}, 1),
      SIZE_CASE(RefSqrMat(Vec), {0, 0}, 0),
      SIZE_CASE(MatV(VecV), {0, 0}, 0),
      SIZE_CASE(double(double, double), {1, 1}, 1, 1),
      SIZE_CASE(double(VecV, VecV), {1, 1}, 0, 0),
      SIZE_CASE(double(ContourPair, ContourPair), {1, 1}, -1, -1),
      SIZE_CASE(Vec3(VecV, double), {3, 1}, 0, 1),
      SIZE_CASE(Vec3(Vec2, Vec2), {3, 1}, 2, 2),
      SIZE_CASE(RotMat3(VecV, double), {3, 3}, 0, 1),
      SIZE_CASE(Vec(Vec, double), {0, 1}, 0, 1),
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(c.retSize(), c.expectedRet);
    EXPECT_EQ(c.argSizes(), c.expectedArgs);
  }
}
#undef SIZE_CASE

// The default answer is false, so a function whose partial derivative is constant has to say so by
// overriding.
TEST(FunctionInterface, ConstantPartialDerivativesAreNotClaimed) {
  EXPECT_FALSE(ValueOnly<double(double)>().constParDer());
  EXPECT_FALSE(ValueOnly<RotMat3(VecV)>().constParDer());
  ValueOnly<Vec3(VecV, double)> f;
  EXPECT_FALSE(f.constParDer1());
  EXPECT_FALSE(f.constParDer2());
}

// ---- Messages of the defaults ------------------------------------------------------------

struct ThrowCase {
  std::string call;
  std::function<void()> run;
  std::string message;
};

void expectMessages(const std::vector<ThrowCase> &cases) {
  for (auto &c : cases) {
    SCOPED_TRACE(c.call);
    try {
      c.run();
      // Reached when run() returns normally. Exceptions that are not a std::runtime_error are not
      // caught here and fail the test through the framework.
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

std::string must(const char *op) { return std::string(op) + " must be overloaded by derived class."; }

TEST(FunctionInterface, ValueOnlyFunctionsNameTheMissingOperation) {
  ValueOnly<double(double)> s;
  ValueOnly<double(VecV)> v;
  ValueOnly<int(Vec)> i;
  ValueOnly<RefSqrMat(Vec)> sq;
  ValueOnly<MatV(VecV)> mv;
  ValueOnly<RotMat3(double)> r;
  const VecV x(2), d(2);
  const Vec xr(2), dr(2);
  // A default that computes from another operation fails with that operation's name: dirDer on
  // double(double) calls parDer, so the message says parDer. Where the needed derivative has no
  // type, the operation names itself, as int(Vec) dirDer does. On double(VecV), dirDerDirDer goes
  // through parDerDirDer and reports that one.
  expectMessages({
      {"double(double) parDer", [&] { s.parDer(1); }, must("parDer")},
      {"double(double) dirDer", [&] { s.dirDer(1, 1); }, must("parDer")},
      {"double(double) parDerParDer", [&] { s.parDerParDer(1); }, must("parDerParDer")},
      {"double(double) parDerDirDer", [&] { s.parDerDirDer(1, 1); }, must("parDerParDer")},
      {"double(double) dirDerDirDer", [&] { s.dirDerDirDer(1, 1, 1); }, must("parDerParDer")},
      {"double(VecV) dirDer", [&] { v.dirDer(d, x); }, must("parDer")},
      {"double(VecV) parDerParDer", [&] { v.parDerParDer(x); }, must("parDerParDer")},
      {"double(VecV) parDerDirDer", [&] { v.parDerDirDer(d, x); }, must("parDerDirDer")},
      {"double(VecV) dirDerDirDer", [&] { v.dirDerDirDer(d, d, x); }, must("parDerDirDer")},
      {"int(Vec) dirDer", [&] { i.dirDer(dr, xr); }, must("dirDer")},
      {"int(Vec) parDerDirDer", [&] { i.parDerDirDer(dr, xr); }, must("parDerDirDer")},
      {"int(Vec) dirDerDirDer", [&] { i.dirDerDirDer(dr, dr, xr); }, must("dirDerDirDer")},
      {"SqrMat(Vec) dirDer", [&] { sq.dirDer(dr, xr); }, must("dirDer")},
      {"MatV(VecV) dirDerDirDer", [&] { mv.dirDerDirDer(d, d, x); }, must("dirDerDirDer")},
      {"RotMat3(double) dirDer", [&] { r.dirDer(1, 1); }, must("parDer")},
      {"RotMat3(double) dirDerDirDer", [&] { r.dirDerDirDer(1, 1, 1); }, must("parDerParDer")},
  });
}

TEST(FunctionInterface, TwoArgumentDefaultsNameTheMissingOperation) {
  ValueOnly<double(double, double)> ss;
  ValueOnly<double(VecV, VecV)> vv;
  ValueOnly<Vec3(VecV, double)> vs;
  ValueOnly<double(ContourPair, ContourPair)> cc;
  const VecV x(2), d(2);
  // Null pointers are enough, as the calls are expected to throw and the pointed-to types are
  // incomplete here.
  const ContourPair p{nullptr, nullptr};
  // Mixed derivatives by two scalars lead back to parDer1ParDer2, whichever argument comes first.
  // Unlike the one-argument double(VecV), vv dirDer1DirDer1 names itself and not parDer1DirDer1.
  // For vs, mixed operations still compute from parDer1ParDer2, because a Mat3xV differentiated by
  // a double has a type.
  expectMessages({
      {"ss parDer1", [&] { ss.parDer1(1, 1); }, must("parDer1")},
      {"ss dirDer1", [&] { ss.dirDer1(1, 1, 1); }, must("parDer1")},
      {"ss dirDer2", [&] { ss.dirDer2(1, 1, 1); }, must("parDer2")},
      {"ss parDer1DirDer1", [&] { ss.parDer1DirDer1(1, 1, 1); }, must("parDer1ParDer1")},
      {"ss dirDer1DirDer1", [&] { ss.dirDer1DirDer1(1, 1, 1, 1); }, must("parDer1ParDer1")},
      {"ss parDer2DirDer2", [&] { ss.parDer2DirDer2(1, 1, 1); }, must("parDer2ParDer2")},
      {"ss dirDer2DirDer2", [&] { ss.dirDer2DirDer2(1, 1, 1, 1); }, must("parDer2ParDer2")},
      {"ss parDer1DirDer2", [&] { ss.parDer1DirDer2(1, 1, 1); }, must("parDer1ParDer2")},
      {"ss dirDer2DirDer1", [&] { ss.dirDer2DirDer1(1, 1, 1, 1); }, must("parDer1ParDer2")},
      {"ss parDer2DirDer1", [&] { ss.parDer2DirDer1(1, 1, 1); }, must("parDer1ParDer2")},
      {"vv dirDer1", [&] { vv.dirDer1(d, x, x); }, must("parDer1")},
      {"vv parDer1DirDer1", [&] { vv.parDer1DirDer1(d, x, x); }, must("parDer1DirDer1")},
      {"vv dirDer1DirDer1", [&] { vv.dirDer1DirDer1(d, d, x, x); }, must("dirDer1DirDer1")},
      {"vv parDer2DirDer2", [&] { vv.parDer2DirDer2(d, x, x); }, must("parDer2DirDer2")},
      {"vv dirDer2DirDer2", [&] { vv.dirDer2DirDer2(d, d, x, x); }, must("dirDer2DirDer2")},
      {"vv parDer1DirDer2", [&] { vv.parDer1DirDer2(d, x, x); }, must("parDer1DirDer2")},
      {"vv dirDer2DirDer1", [&] { vv.dirDer2DirDer1(d, d, x, x); }, must("dirDer2DirDer1")},
      {"vv parDer2DirDer1", [&] { vv.parDer2DirDer1(d, x, x); }, must("parDer2DirDer1")},
      {"vs parDer1DirDer1", [&] { vs.parDer1DirDer1(d, x, 1); }, must("parDer1DirDer1")},
      {"vs dirDer1DirDer1", [&] { vs.dirDer1DirDer1(d, d, x, 1); }, must("dirDer1DirDer1")},
      {"vs parDer2DirDer2", [&] { vs.parDer2DirDer2(1, x, 1); }, must("parDer2ParDer2")},
      {"vs dirDer2DirDer1", [&] { vs.dirDer2DirDer1(1, d, x, 1); }, must("parDer1ParDer2")},
      {"vs parDer2DirDer1", [&] { vs.parDer2DirDer1(d, x, 1); }, must("parDer1ParDer2")},
      {"cc dirDer1", [&] { cc.dirDer1(p, p, p); }, must("dirDer1")},
      {"cc dirDer2", [&] { cc.dirDer2(p, p, p); }, must("dirDer2")},
      {"cc dirDer2DirDer1", [&] { cc.dirDer2DirDer1(p, p, p, p); }, must("dirDer2DirDer1")},
      {"cc parDer1ParDer2", [&] { cc.parDer1ParDer2(p, p); }, must("parDer1ParDer2")},
  });
}

// ---- Computing defaults ------------------------------------------------------------------

// f(x) = x^3 with the first derivative only, or also the second.
class Cube : public Function<double(double)> {
public:
  double operator()(const double &x) override { return x * x * x; }
  double parDer(const double &x) override { return 3 * x * x; }
};
class CubeWithSecond : public Cube {
public:
  double parDerParDer(const double &x) override { return 6 * x; }
};
// Supplies parDerDirDer but not parDerParDer.
class CubeWithMixed : public Cube {
public:
  // The extra 1000 marks this override: a result built from the true second derivative 6x could
  // not contain it.
  double parDerDirDer(const double &d, const double &x) override { return 6 * x * d + 1000; }
};

TEST(FunctionInterface, ScalarDefaultsComputeFromTheDerivatives) {
  Cube f;
  // parDer(3) = 3 * 9 = 27, times the direction 2 gives 54.
  EXPECT_DOUBLE_EQ(f.dirDer(2, 3), 54);
  CubeWithSecond g;
  // parDerParDer(3) = 18; times 0.5 gives 9, and the second direction 2 on the next line makes it
  // 18.
  EXPECT_DOUBLE_EQ(g.parDerDirDer(0.5, 3), 9);
  EXPECT_DOUBLE_EQ(g.dirDerDirDer(2, 0.5, 3), 18);
  CubeWithMixed h;
  // dirDerDirDer(d1, d2, x) = parDerDirDer(d2, x) * d1, never parDerParDer.
  EXPECT_DOUBLE_EQ(h.dirDerDirDer(2, 0.5, 3), (9 + 1000) * 2);
}

// f(x) = x0^2 + 3 x1 over VecV, with its gradient.
class Quadric : public Function<double(VecV)> {
public:
  double operator()(const VecV &x) override { return x(0) * x(0) + 3 * x(1); }
  RowVecV parDer(const VecV &x) override { return RowVecV{2 * x(0), 3}; }
};

TEST(FunctionInterface, VectorArgumentDirectionalDerivativeIsTheScalarProduct) {
  Quadric f;
  // The direction is (1, 2) and the point (5, 7). The gradient there is (10, 3), so the product is
  // 10 * 1 + 3 * 2 = 16; swapped arguments would give 2 * 5 + 3 * 7 = 31.
  EXPECT_DOUBLE_EQ(f.dirDer(VecV{1, 2}, VecV{5, 7}), 10 + 6);
}

// R(x): rotation about the third axis, with its angular velocity vector and its derivative.
class Turn : public Function<RotMat3(double)> {
public:
  // The value plays no part in the derivative defaults, so a constant identity will do. The
  // vectors below are chosen for easy arithmetic and do not belong to this matrix.
  RotMat3 operator()(const double &) override { return RotMat3(EYE); }
  Vec3 parDer(const double &x) override { return Vec3{0, x, 1}; }
  Vec3 parDerParDer(const double &) override { return Vec3{0, 1, 0}; }
};

TEST(FunctionInterface, RotationDefaultsScaleTheAxialVectors) {
  Turn f;
  // parDer(3) = (0, 3, 1), scaled by 2 to (0, 6, 2). The second derivative (0, 1, 0) is scaled by
  // 4, and then by 0.5 as well, in the checks that follow.
  const Vec3 d = f.dirDer(2, 3);
  EXPECT_EQ(std::vector<double>(d), (std::vector<double>{0, 6, 2}));
  const Vec3 dd = f.parDerDirDer(4, 3);
  EXPECT_EQ(std::vector<double>(dd), (std::vector<double>{0, 4, 0}));
  const Vec3 ddd = f.dirDerDirDer(0.5, 4, 3);
  EXPECT_EQ(std::vector<double>(ddd), (std::vector<double>{0, 2, 0}));
}

// f(x1, x2) = x1^2 x2 with every partial derivative.
class Product : public Function<double(double, double)> {
public:
  double operator()(const double &a, const double &b) override { return a * a * b; }
  double parDer1(const double &a, const double &b) override { return 2 * a * b; }
  double parDer2(const double &a, const double &) override { return a * a; }
  double parDer1ParDer1(const double &, const double &b) override { return 2 * b; }
  double parDer2ParDer2(const double &, const double &) override { return 0; }
  double parDer1ParDer2(const double &a, const double &) override { return 2 * a; }
};

TEST(FunctionInterface, TwoScalarArgumentDefaults) {
  Product f;
  struct Case {
    const char *op;
    double value, expected;
  };
  // The results are computed while the table is built, at the point (3, 5) with direction factors
  // 2 and 3. For example parDer1ParDer2 = 2 * 3 = 6, so dirDer2DirDer1(2, 3, 3, 5) = 6 * 2 * 3 =
  // 36.
  const Case cases[] = {
      {"dirDer1", f.dirDer1(2, 3, 5), 60},
      {"dirDer2", f.dirDer2(2, 3, 5), 18},
      {"parDer1DirDer1", f.parDer1DirDer1(2, 3, 5), 20},
      {"dirDer1DirDer1", f.dirDer1DirDer1(2, 3, 3, 5), 60},
      {"parDer2DirDer2", f.parDer2DirDer2(2, 3, 5), 0},
      {"dirDer2DirDer2", f.dirDer2DirDer2(2, 3, 3, 5), 0},
      {"parDer1DirDer2", f.parDer1DirDer2(2, 3, 5), 12},
      {"dirDer2DirDer1", f.dirDer2DirDer1(2, 3, 3, 5), 36},
      {"parDer2DirDer1", f.parDer2DirDer1(3, 3, 5), 18},
  };
  for (auto &c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.op;
}

// p(x1, t) = t * (x1_0 + 2 x1_1, x1_1, 0) with its partial derivatives.
class Sweep : public Function<Vec3(VecV, double)> {
public:
  Vec3 operator()(const VecV &x, const double &t) override { return Vec3{t * (x(0) + 2 * x(1)), t * x(1), 0}; }
  Mat3xV parDer1(const VecV &, const double &t) override {
    // J has two columns, one per element of x. Elements not assigned below are expected to be zero
    // from construction, which the third component 0 in the test depends on.
    Mat3xV J(2);
    J(0, 0) = t;
    J(0, 1) = 2 * t;
    J(1, 1) = t;
    return J;
  }
  Vec3 parDer2(const VecV &x, const double &) override { return Vec3{x(0) + 2 * x(1), x(1), 0}; }
  Vec3 parDer2ParDer2(const VecV &, const double &) override { return Vec3(); }
  Mat3xV parDer1ParDer2(const VecV &, const double &) override {
    Mat3xV J(2);
    J(0, 0) = 1;
    J(0, 1) = 2;
    J(1, 1) = 1;
    return J;
  }
  // Not consulted by dirDer2DirDer2.
  Vec3 parDer2DirDer2(const double &, const VecV &, const double &) override { return Vec3{99, 99, 99}; }
};

TEST(FunctionInterface, VectorAndScalarArgumentDefaults) {
  Sweep f;
  const VecV x{1, 2}, d{3, 4};
  auto v = [](const Vec3 &a) { return std::vector<double>(a); };
  EXPECT_EQ(v(f.dirDer1(d, x, 2)), (std::vector<double>{2 * (3 + 8), 2 * 4, 0}));
  EXPECT_EQ(v(f.dirDer2(0.5, x, 2)), (std::vector<double>{2.5, 1, 0}));
  // The zero comes from parDer2ParDer2; 99s here would mean that the default had gone through the
  // overridden parDer2DirDer2.
  EXPECT_EQ(v(f.dirDer2DirDer2(2, 3, x, 2)), (std::vector<double>{0, 0, 0}));
  // parDer1ParDer2 times d is (3 + 2 * 4, 4, 0) = (11, 4, 0), and the scalar direction 2 doubles
  // it to (22, 8, 0).
  EXPECT_EQ(v(f.dirDer2DirDer1(2, d, x, 2)), (std::vector<double>{22, 8, 0}));
  EXPECT_EQ(v(f.parDer2DirDer1(d, x, 2)), (std::vector<double>{11, 4, 0}));
  // The mixed derivative stays a matrix when only the scalar direction is applied: the elements 2
  // and 1 become 6 and 3.
  const Mat3xV m = f.parDer1DirDer2(3, x, 2);
  EXPECT_EQ(m.cols(), 2);
  EXPECT_DOUBLE_EQ(m(0, 1), 6);
  EXPECT_DOUBLE_EQ(m(1, 1), 3);
}

// An operation whose partial derivative has no representation throws its own name even
// when a derived class overrides that partial derivative.
class CountOf : public Function<int(Vec)> {
public:
  int operator()(const Vec &x) override { return x.size(); }
  // The signature of the override must use ErrorType, since that is the derivative type of int by
  // Vec. Its presence must not make dirDer call it.
  ErrorType parDer(const Vec &) override { return ErrorType(); }
};
class ContourDistance : public Function<double(ContourPair, ContourPair)> {
public:
  double operator()(const ContourPair &, const ContourPair &) override { return 0; }
  ErrorType parDer1(const ContourPair &, const ContourPair &) override { return ErrorType(); }
};

TEST(FunctionInterface, NoDirectionalDerivativeWithoutARepresentation) {
  CountOf i;
  ContourDistance c;
  const Vec x(2);
  const ContourPair p{nullptr, nullptr};
  expectMessages({
      {"int(Vec) dirDer", [&] { i.dirDer(x, x); }, must("dirDer")},
      {"pair dirDer1", [&] { c.dirDer1(p, p, p); }, must("dirDer1")},
  });
}

} // namespace
} // namespace talvix
