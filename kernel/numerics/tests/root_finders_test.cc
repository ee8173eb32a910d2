// Root finders: the status each solver reports, with the result it returns, over one table
// per solver; the projections of the force laws.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include "kernel/numerics/root_finders.h"
#include "testsupport/allocation_counter.h"

using namespace Jorvak;
using talvix::SqrMat;
using talvix::Vec;

namespace {

template<class Sig> class Lambda;
template<class Ret, class Arg> class Lambda<Ret(Arg)> : public Function<Ret(Arg)> {
  public:
    explicit Lambda(std::function<Ret(const Arg &)> f_) : f(std::move(f_)) {}
    Ret operator()(const Arg &x) override {
      ++calls;
      return f(x);
    }
    int calls{0};

  private:
    std::function<Ret(const Arg &)> f;
};
using Scalar = Lambda<double(double)>;
using Vector = Lambda<Vec(Vec)>;
using Jacobian = Lambda<SqrMat(Vec)>;

const double nan = std::numeric_limits<double>::quiet_NaN();

Vec vec(std::initializer_list<double> v) { return Vec(v); }

TEST(EpsRoot, IsTheSquareRootOfTheMachineEpsilon) {
  EXPECT_EQ(epsroot, std::sqrt(std::numeric_limits<double>::epsilon()));
  EXPECT_EQ(epsroot * epsrootInv, 1);
}

TEST(RegulaFalsi, StatusTable) {
  struct Case {
    const char *what;
    std::function<double(double)> f;
    double a, b;
    int itmax, info;
    double result;
  } cases[] = {
      {"root in the bracket", [](double x) { return x - 0.3; }, 0, 1, 10000, 0, 0.3},
      {"no sign change: the extrapolated point", [](double x) { return x * x + 1; }, 0, 1, 10000, -2, -1},
      {"negative limit", [](double x) { return x - 0.3; }, 0, 1, -1, -1, 0},
      // Regula falsi creeps along x^10 from the left: the limit ends it.
      {"limit reached", [](double x) { return std::pow(x, 10) - 0.5; }, 0, 1.5, 5, -1, nan},
  };
  for (const Case &c : cases) {
    Scalar f(c.f);
    RegulaFalsi solver(&f);
    solver.setMaximumNumberOfIterations(c.itmax);
    double r = solver.solve(c.a, c.b);
    EXPECT_EQ(solver.getInfo(), c.info) << c.what;
    if (!std::isnan(c.result)) {
      EXPECT_NEAR(r, c.result, 1e-10) << c.what;
    }
    if (c.info == -1 && c.itmax >= 0) {
      EXPECT_EQ(f.calls, 3 * (c.itmax + 1)) << c.what; // at most limit + 1 passes
    }
  }
}

TEST(NewtonMethod, StatusTable) {
  auto square2 = [](double x) { return x * x - 2; };
  auto square1 = [](double x) { return x * x + 1; };
  struct Case {
    const char *what;
    std::function<double(double)> f, df; // df empty: forward difference
    double x0;
    int itmax, info;
    double result;
  } cases[] = {
      {"sqrt 2, derivative", square2, [](double x) { return 2 * x; }, 1, 300, 0, std::sqrt(2.0)},
      {"sqrt 2, forward difference", square2, nullptr, 1, 300, 0, std::sqrt(2.0)},
      {"no root: limit", square1, [](double x) { return 2 * x; }, 1, 300, -1, 0},
      {"vanishing derivative", square1, [](double x) { return 2 * x; }, 0, 300, -1, 0},
      {"derivative not a number", square2, [](double) { return nan; }, 1, 300, -1, 0},
      {"start value is the root", [](double x) { return x - 3; }, nullptr, 3, 300, 0, 3},
      {"limit 0", square2, nullptr, 1, 0, -1, 0},
  };
  for (const Case &c : cases) {
    Scalar f(c.f), df(c.df ? c.df : [](double) { return 0.0; });
    NewtonMethod solver(&f, c.df ? &df : nullptr);
    solver.setMaximumNumberOfIterations(c.itmax);
    double x0 = c.x0;
    EXPECT_NEAR(solver.solve(x0), c.result, 1e-10) << c.what;
    EXPECT_EQ(solver.getInfo(), c.info) << c.what;
  }
}

TEST(MultiDimNewtonMethod, StatusTable) {
  auto circleAndLine = [](const Vec &x) { return vec({x(0) * x(0) + x(1) * x(1) - 4, x(0) - x(1)}); };
  auto circleJacobian = [](const Vec &x) {
    SqrMat J(2);
    J(0, 0) = 2 * x(0), J(0, 1) = 2 * x(1), J(1, 0) = 1, J(1, 1) = -1;
    return J;
  };
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char *what;
    std::function<Vec(const Vec &)> f;
    std::function<SqrMat(const Vec &)> jac; // empty: numerical Jacobian
    Vec x0;
    int itmax, damping, linearAlgebra, info;
    Vec result;
    std::size_t norms;
  } cases[] = {
      {"converges, Jacobian", circleAndLine, circleJacobian, vec({1, 0.5}), 300, 50, 0, 0, vec({r2, r2}), 0},
      {"converges, numerical Jacobian", circleAndLine, nullptr, vec({1, 0.5}), 300, 50, 0, 0, vec({r2, r2}), 0},
      {"start value is the root", circleAndLine, nullptr, vec({r2, r2}), 300, 50, 0, 0, vec({r2, r2}), 1},
      {"singular, least squares: minimum-norm step", [](const Vec &x) { return vec({x(0) + x(1) - 2, x(0) + x(1) - 2}); },
       nullptr, vec({0, 0}), 300, 50, 1, 0, vec({1, 1}), 2},
      {"residual not a number: the iterate before", [](const Vec &x) { return vec({std::sqrt(x(0)) - 0.1}); },
       [](const Vec &x) { return SqrMat(1, talvix::INIT, 0.5 / std::sqrt(x(0))); }, vec({4}), 300, 1, 0, -1, vec({4}), 2},
      {"stagnation", [](const Vec &) { return vec({1}); }, nullptr, vec({3}), 300, 50, 1, -2, vec({3}), 2},
      {"limit, norms decreasing", [](const Vec &x) { return vec({x(0) * x(0) * x(0)}); }, nullptr, vec({1}), 2, 50, 0,
       1, Vec(), 4},
      {"limit, norms not decreasing", [](const Vec &x) { return vec({std::atan(x(0))}); },
       [](const Vec &x) { return SqrMat(1, talvix::INIT, 1 / (1 + x(0) * x(0))); }, vec({1.5}), 0, 1, 0, -3, Vec(), 2},
      {"negative limit", circleAndLine, nullptr, vec({1, 0.5}), -1, 50, 0, 1, vec({1, 0.5}), 1},
  };
  for (const Case &c : cases) {
    Vector f(c.f);
    Jacobian J(c.jac ? c.jac : [](const Vec &) { return SqrMat(); });
    MultiDimNewtonMethod solver(&f, c.jac ? &J : nullptr);
    solver.setMaximumNumberOfIterations(c.itmax);
    solver.setMaximumDampingSteps(c.damping);
    solver.setLinearAlgebra(c.linearAlgebra);
    Vec x = solver.solve(c.x0);
    EXPECT_EQ(solver.getInfo(), c.info) << c.what;
    for (int i = 0; i < c.result.size(); ++i)
      EXPECT_NEAR(x(i), c.result(i), 1e-10) << c.what;
    if (c.norms) {
      EXPECT_EQ(solver.getNorms().size(), c.norms) << c.what;
    }
  }
}

TEST(MultiDimNewtonMethod, LinearSolverFailures) {
  Vector singular([](const Vec &x) { return vec({x(0) + x(1) - 2, x(0) + x(1) - 2}); });
  MultiDimNewtonMethod lu(&singular);
  try {
    lu.solve(vec({0, 0}));
    ADD_FAILURE() << "a singular Jacobian solved by LU";
  } catch (const std::runtime_error &ex) {
    EXPECT_NE(std::string(ex.what()).find("Exception in slvLU: dgesv exited with info="), std::string::npos)
        << ex.what();
  }
  lu.setLinearAlgebra(2);
  EXPECT_THROW(lu.solve(vec({0, 0})), std::bad_function_call);
}

// A component that is not finite gets no difference increment: the search for one ends
// and the step is not a number.
TEST(MultiDimNewtonMethod, NumericalJacobianAtAnInfiniteComponent) {
  Vector f([](const Vec &x) { return vec({std::atan(x(0)) - 1}); });
  MultiDimNewtonMethod solver(&f);
  solver.setLinearAlgebra(1);
  solver.solve(vec({std::numeric_limits<double>::infinity()}));
  EXPECT_NE(solver.getInfo(), 0);
}

// A double root in a unit `unit` times the first, (x - 2)² of lengths: the iteration halves its
// distance at each step, so its tolerance decides where it stops. Told the component's
// tolerance and the unknown's size in that unit, it takes as many steps in every unit and ends
// as near the root in it. Before (one tolerance of 1e-10, differences of one size), it stopped
// after 11 steps in millimetres, 16 in metres and 19 in hectometres.
TEST(MultiDimNewtonMethod, ComponentTolerancesAndSizesIterateAlikeInEveryUnit) {
  const auto run = [](double unit) {
    Vector f([unit](const Vec &x) { return vec({(x(0) - 2 * unit) * (x(0) - 2 * unit) / unit}); });
    MultiDimNewtonMethod solver(&f);
    solver.setComponentTolerances(vec({1e-10 * unit}), unit);
    solver.setUnknownSizes(vec({unit}));
    const Vec root = solver.solve(vec({3 * unit}));
    EXPECT_EQ(solver.getInfo(), 0) << unit;
    return std::make_pair(root(0) / unit, solver.getNumberOfIterations());
  };
  const auto metres = run(1);
  EXPECT_NEAR(metres.first, 2, 1e-5);
  for (double unit : {1e-3, 1e2}) {
    SCOPED_TRACE(unit);
    const auto other = run(unit);
    EXPECT_EQ(other.second, metres.second);
    EXPECT_NEAR(other.first, metres.first, 1e-2 * std::fabs(metres.first - 2));
  }
}

// A component summed of two large terms that cancel near 1.3, 2e6 (x1 - 1.3) as (x1 - 0.3) +
// (x1 - 2.3) times 1e6: no x1 the unknowns can hold brings it below 2.2e-10, far above its
// tolerance. It is met within what one rounding of the unknowns changes it by, and its noise does
// not hide the other component, a double root that halves its distance each step: with the
// noise in the norms the damping and stagnation judge, the iteration stalled at once.
TEST(MultiDimNewtonMethod, AComponentAtTheRoundingOfItsUnknownsIsMetAndHidesNoOther) {
  Vector f([](const Vec &x) { return vec({(x(0) - 2) * (x(0) - 2), 1e6 * ((x(1) - 0.3) + (x(1) - 2.3))}); });
  MultiDimNewtonMethod solver(&f);
  solver.setComponentTolerances(vec({1e-14, 1e-14}), 2);
  solver.setUnknownSizes(vec({1, 1}));
  const Vec x = solver.solve(vec({3, 1.4}));
  EXPECT_EQ(solver.getInfo(), 0);
  EXPECT_NEAR(x(0), 2, 1e-6);
  EXPECT_NEAR(x(1), 1.3, 1e-15);
  // A component beyond that rounding is still refused: the same with the root of the first
  // component out of reach stalls.
  Vector g([](const Vec &x) { return vec({(x(0) - 2) * (x(0) - 2) + 1e-3, 1e6 * ((x(1) - 0.3) + (x(1) - 2.3))}); });
  MultiDimNewtonMethod unreachable(&g);
  unreachable.setComponentTolerances(vec({1e-14, 1e-14}), 2);
  unreachable.setUnknownSizes(vec({1, 1}));
  unreachable.solve(vec({3, 1.4}));
  EXPECT_NE(unreachable.getInfo(), 0);
}

// The same cancelling terms read through a position q = 1.3 + h u of the unknown u (h = 1e-4),
// which rounds at the position's magnitude: u itself is near its size, so its own rounding is far
// below the noise, and the iteration stalls unless it is told that u rounds at 1.3 / h. Told so,
// it also differences u by a share of that: a step of a size of 1e-6 would move q by below its
// rounding and leave the Jacobian singular.
TEST(MultiDimNewtonMethod, AnUnknownRoundsAndIsDifferencedAtTheMagnitudeItIsGiven) {
  const double h = 1e-4;
  Vector f([h](const Vec &x) {
    const double q = 1.3 + h * x(1);
    return vec({(x(0) - 2) * (x(0) - 2), 1e6 * ((q - 0.3) + (q - 2.3))});
  });
  struct Case {
    bool told;
    double size;
  };
  for (const Case &c : {Case{false, 1}, Case{true, 1}, Case{true, 1e-6}}) {
    SCOPED_TRACE(::testing::Message() << "told " << c.told << ", size " << c.size);
    MultiDimNewtonMethod solver(&f);
    solver.setComponentTolerances(vec({1e-14, 1e-14}), 2);
    solver.setUnknownSizes(vec({1, c.size}));
    if (c.told) solver.setUnknownMagnitudes(vec({0, 1.3 / h}));
    const Vec x = solver.solve(vec({3, 1e-3}));
    if (!c.told) {
      EXPECT_NE(solver.getInfo(), 0);
      continue;
    }
    EXPECT_EQ(solver.getInfo(), 0);
    EXPECT_NEAR(x(0), 2, 1e-6);
    EXPECT_NEAR(1.3 + h * x(1), 1.3, 1e-15);
  }
}

// A scheme sets the tolerances and sizes at each step: once their length settles, setting them
// copies into the vectors it has and allocates nothing, whatever their values; a new length
// allocates once, and the copies are the solver's own (the caller's vectors change nothing after).
TEST(MultiDimNewtonMethod, SettingTolerancesAndSizesOfASettledLengthAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  Vector f([](const Vec &x) { return vec({x(0) - 1, 1e-6 * (x(1) - 2)}); });
  MultiDimNewtonMethod solver(&f);
  Vec tolerances = vec({1e-3, 1e-12}), sizes = vec({1, 1e-6});
  solver.setComponentTolerances(tolerances, 1);
  solver.setUnknownSizes(sizes);
  for (double share : {1.0, 1e-4, 1e3}) {
    SCOPED_TRACE(share);
    tolerances(1) = 1e-12 * share;
    sizes(1) = 1e-6 * share;
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                solver.setComponentTolerances(tolerances, share);
                solver.setUnknownSizes(sizes);
              }),
              0);
  }
  const Vec longer = vec({1e-3, 1e-12, 1e-9});
  EXPECT_GT(jorvak_test::allocationsOf([&] { solver.setComponentTolerances(longer, 1); }), 0);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { solver.setComponentTolerances(longer, 1); }), 0);
  // Its own copy: the second component's tolerance of 1e-12 holds after the caller's is loosened.
  solver.setComponentTolerances(tolerances = vec({1e-3, 1e-12}), 1);
  tolerances(1) = 1;
  const Vec x = solver.solve(vec({1.0005, 2.5}));
  EXPECT_EQ(solver.getInfo(), 0);
  EXPECT_NEAR(x(1), 2, 1e-6);
}

// Each component is held to its own tolerance: a residual whose largest component meets the
// smallest of them is not yet converged while a smaller one misses its own.
TEST(MultiDimNewtonMethod, EachComponentMeetsItsOwnTolerance) {
  Vector f([](const Vec &x) { return vec({x(0) - 1, 1e-6 * (x(1) - 2)}); });
  MultiDimNewtonMethod solver(&f);
  solver.setComponentTolerances(vec({1e-3, 1e-12}), 1);
  const Vec start = vec({1.0005, 2.5});
  // With one tolerance of 1e-3 the start is a root; the second component's own is not met.
  Vec x = solver.solve(start);
  EXPECT_EQ(solver.getInfo(), 0);
  EXPECT_GT(solver.getNorms().size(), 1u);
  EXPECT_NEAR(x(1), 2, 1e-6);
  solver.setComponentTolerances(Vec(), 1);
  solver.setTolerance(1e-3);
  x = solver.solve(start);
  EXPECT_EQ(solver.getNorms().size(), 1u);
  EXPECT_EQ(x(1), 2.5);
}

TEST(MultiDimFixPointIteration, StatusTable) {
  struct Case {
    const char *what;
    std::function<Vec(const Vec &)> f;
    double itmax;
    int info;
    double result; // x(0), NaN: not checked
  } cases[] = {
      {"converges", [](const Vec &x) { return vec({std::cos(x(0))}); }, 30000, 0, 0.7390851332151607},
      {"negative limit", [](const Vec &x) { return vec({std::cos(x(0))}); }, -1, 1, 1},
      {"limit, steps shrinking", [](const Vec &x) { return vec({0.5 * x(0) + 1}); }, 3, 1, nan},
      {"limit, steps growing", [](const Vec &x) { return vec({2 * x(0)}); }, 3, -1, nan},
      {"stagnation: equal steps", [](const Vec &x) { return vec({-x(0)}); }, 30000, 1, 1},
  };
  for (const Case &c : cases) {
    Vector f(c.f);
    MultiDimFixPointIteration solver(&f);
    solver.setMaximumNumberOfIterations(c.itmax);
    Vec x = solver.solve(vec({1}));
    EXPECT_EQ(solver.getInfo(), c.info) << c.what;
    if (!std::isnan(c.result)) {
      EXPECT_NEAR(x(0), c.result, 1e-9) << c.what;
    }
  }
  Vector wrongSize([](const Vec &) { return vec({1, 2}); });
  EXPECT_THROW(MultiDimFixPointIteration(&wrongSize).solve(vec({1})), std::runtime_error);
}

TEST(Projections, OntoTheAdmissibleSets) {
  EXPECT_EQ(proxCN(-1, 0), 0);
  EXPECT_EQ(proxCN(3, 0), 3);
  EXPECT_EQ(proxCT2D(5, 2), 2);
  EXPECT_EQ(proxCT2D(-5, 2), -2);
  EXPECT_EQ(proxCT2D(1.5, 2), 1.5);
  Vec outside = proxCT3D(vec({3, 4}), 1), inside = proxCT3D(vec({0.3, 0.4}), 1);
  EXPECT_DOUBLE_EQ(outside(0), 0.6);
  EXPECT_DOUBLE_EQ(outside(1), 0.8);
  EXPECT_EQ(inside(0), 0.3);
  EXPECT_EQ(inside(1), 0.4);
}

}
