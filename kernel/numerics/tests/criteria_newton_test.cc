// The pluggable Newton and fixpoint solvers with their criteria and damping functions.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include "kernel/numerics/criteria_functions.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"
#include "matrix/linear_algebra.h"

using namespace Jorvak;
using talvix::RangeV;
using talvix::SqrMat;
using talvix::Vec;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// Adapts a lambda to the VecFunction interface and counts its evaluations, so that tests can also
// pin how often a solver calls the function.
class VecLambda : public VecFunction {
  public:
    explicit VecLambda(std::function<Vec(const Vec &)> f_) : f(std::move(f_)) {}
    Vec operator()(const Vec &x) override {
      ++calls;
      return f(x);
    }
    int calls{0};

  private:
    std::function<Vec(const Vec &)> f;
};

VecLambda identity() {
  return VecLambda([](const Vec &x) { return Vec(x); });
}

TEST(GlobalCriteria, ResidualStatusesFollowTheMeasures) {
  VecLambda f = identity();
  GlobalResidualCriteriaFunction c(1e-10);
  c.setFunction(&f);
  EXPECT_EQ(c(Vec{1e-3}), 1);
  // The residual grew from 1e-3 to 1e-2, which is reported as divergence; the first call had
  // nothing to compare with and gave 1.
  EXPECT_EQ(c(Vec{1e-2}), -1);
  EXPECT_EQ(c(Vec{1e-11}), 0);
  c.clear();
  EXPECT_EQ(c(Vec{1e-12}), 0);
  c.clear();
  EXPECT_EQ(c(Vec{nan}), 1); // not a number never converges nor diverges
  EXPECT_EQ(c(Vec{nan}), 1);
}

TEST(GlobalCriteria, ShiftMeasuresAgainstTheLastPointAcrossClear) {
  VecLambda f = identity();
  GlobalShiftCriteriaFunction c(1e-10);
  c.setFunction(&f);
  EXPECT_EQ(c(Vec{1.0}), 1);
  // With no earlier point to measure from, the first shift is recorded as 1e30, far above the
  // tolerance.
  EXPECT_EQ(c.getResults().back(), 1e30);
  EXPECT_EQ(c(Vec{1.5}), 1);
  EXPECT_EQ(c.getResults().back(), 0.5);
  // Clearing must keep the last point: the next call repeats 1.5 and expects a shift of 0, not the
  // 1e30 of a first call.
  c.clear();
  EXPECT_EQ(c(Vec{1.5}), 0); // measured against 1.5 of the previous solve
  EXPECT_EQ(c.getLastPoint()(0), 1.5);
}

TEST(LocalCriteria, RangesAreJudgedInOrder) {
  VecLambda f = identity();
  RangeTolerances t{{RangeV(0, 1), 1e-8}, {RangeV(2, 3), 1e-3}};
  LocalResidualCriteriaFunction c(t);
  c.setFunction(&f);
  // The first range passes with 1e-9 against 1e-8; the second fails because 2e-3 exceeds 1e-3.
  EXPECT_EQ(c(Vec{0, 1e-9, 5e-4, 2e-3}), 1);
  EXPECT_EQ(c(Vec{0, 1e-9, 5e-4, 1e-4}), 0);
  // A NaN in the range being judged gives -1 here, whereas the global residual criterion answers
  // 1.
  EXPECT_EQ(c(Vec{nan, 0, 0, 0}), -1);
  EXPECT_EQ(c(Vec{1, 0, nan, 0}), 1); // an earlier range failed first

  LocalResidualCriteriaFunction empty{RangeTolerances()};
  empty.setFunction(&f);
  // Without ranges nothing can fail, so a residual of 5 converges and isBetter holds even against
  // an empty vector.
  EXPECT_EQ(empty(Vec{5}), 0);
  EXPECT_TRUE(empty.isBetter(Vec{7}, Vec()));

  // The ranges are handed over with (0,3) first, yet the results are expected sorted, with (0,1)
  // in front.
  LocalResidualCriteriaFunction ordered({{RangeV(0, 3), 1.0}, {RangeV(0, 1), 2.0}});
  ordered.setFunction(&f);
  ordered(Vec{0.5, 0, 0, 1.5}); // (0,1) first: 0.5; then (0,3): 1.5
  ASSERT_EQ(ordered.getResults().back().size(), 2u);
  EXPECT_EQ(ordered.getResults().back()[0], 0.5);
  EXPECT_EQ(ordered.getResults().back()[1], 1.5);
}

TEST(StandardDamping, TakesTheFirstBetterTrial) {
  VecLambda f = identity();
  GlobalResidualCriteriaFunction c(1e-10);
  c.setFunction(&f);
  // Gives the criterion the residual at the start, 1, against which the damping trials are
  // compared.
  c(Vec{1.0});
  StandardDampingFunction d(10, 0.5);
  d.setFunction(&f);
  d.setCriteriaFunction(&c);
  f.calls = 0;
  EXPECT_EQ(d(Vec{1.0}, Vec{6.0}), 0.25); // trials -5, -2, -0.5
  EXPECT_EQ(f.calls, 3);
  // The smallest of the ten factors is 0.5^9, about 0.002, which still moves the point by some
  // 2e6.
  EXPECT_EQ(d(Vec{1.0}, Vec{1e9}), 1.0); // none of ten trials is better: the full step
  // Neither a function nor a criterion is set on this object, so with zero steps it has to return
  // before using either.
  StandardDampingFunction none(0, 0.5);
  f.calls = 0;
  EXPECT_EQ(none(Vec{1.0}, Vec{6.0}), 1.0);
  EXPECT_EQ(f.calls, 0);
}

// Wires a solver to its own function, numerical Jacobian and criterion. The solver is given the
// addresses of these sibling members, so keep a setup where it was built instead of copying it.
struct NewtonSetup {
  VecLambda f;
  NumericalNewtonJacobianFunction jac;
  GlobalResidualCriteriaFunction crit{1e-12};
  MultiDimensionalNewtonMethod newton;
  explicit NewtonSetup(std::function<Vec(const Vec &)> F) : f(std::move(F)) {
    newton.setFunction(&f);
    newton.setJacobianFunction(&jac);
    newton.setCriteriaFunction(&crit);
  }
};

TEST(MultiDimensionalNewton, SquareRootOfTwo) {
  for (bool damped : {false, true})
    for (int la : {0, 1}) {
      NewtonSetup s([](const Vec &x) { return Vec{x(0) * x(0) - 2}; });
      StandardDampingFunction d(10, 0.5);
      if (damped)
        s.newton.setDampingFunction(&d);
      s.newton.setLinearAlgebra(la);
      const Vec x = s.newton.solve(Vec{1.0});
      EXPECT_EQ(s.newton.getInfo(), 0) << damped << la;
      // A residual below 1e-12 means an error in x of about 1e-12/(2·√2), or 3.5e-13, which fits
      // this bound.
      EXPECT_NEAR(x(0), std::sqrt(2.0), 1e-12);
      EXPECT_LE(s.newton.getNumberOfIterations(), 8);
    }
}

TEST(MultiDimensionalNewton, StatusTable) {
  // Start already converged: returned as is, Jacobian never evaluated.
  NewtonSetup done([](const Vec &x) { return Vec{x(0) - 3}; });
  EXPECT_EQ(done.newton.solve(Vec{3.0})(0), 3.0);
  EXPECT_EQ(done.newton.getInfo(), 0);
  EXPECT_EQ(done.newton.getNumberOfIterations(), 0);
  EXPECT_EQ(done.f.calls, 1);

  // One iteration allowed: one step, the status from the new point.
  NewtonSetup one([](const Vec &x) { return Vec{x(0) * x(0) - 2}; });
  one.newton.setMaximumNumberOfIterations(1);
  // f(1) = -1 and a slope of 2 give the step 0.5. The forward difference makes the slope slightly
  // larger than 2, hence the tolerance of 1e-7.
  EXPECT_NEAR(one.newton.solve(Vec{1.0})(0), 1.5, 1e-7);
  EXPECT_EQ(one.newton.getInfo(), 1);

  // A singular Newton matrix ends the solve at the iterate whose matrix failed.
  NewtonSetup singular([](const Vec &x) { return Vec{x(0) + x(1), x(0) + x(1) + 1}; });
  // Both rows of the matrix are (1, 1), so the very first linear solve fails and the start comes
  // back.
  EXPECT_EQ(singular.newton.solve(Vec{0.0, 0.0})(0), 0.0);
  EXPECT_EQ(singular.newton.getInfo(), -2);

  // Divergence after an undamped step returns the iterate before it.
  NewtonSetup away([](const Vec &x) { return Vec{std::atan(x(0))}; });
  // atan(2) is about 1.107 and the slope there 0.2, so the full step is about 5.54; at the new
  // point the residual has grown to about 1.295.
  const Vec x = away.newton.solve(Vec{2.0});
  EXPECT_EQ(away.newton.getInfo(), -1);
  EXPECT_NEAR(x(0), 2.0, 1e-14); // x1 = -3.54 measured worse than 2

  NewtonSetup noSolver([](const Vec &x) { return Vec{x(0) - 1}; });
  // The setter accepts the unknown choice; the exception is expected only from solve.
  noSolver.newton.setLinearAlgebra(2);
  EXPECT_THROW(noSolver.newton.solve(Vec{0.0}), std::bad_function_call);
}

TEST(MultiDimensionalNewton, JacobianUpdateFrequency) {
  NewtonSetup s([](const Vec &x) { return Vec{x(0) * x(0) * x(0) - 8}; });
  int jacobians = 0;
  class Counting : public NumericalNewtonJacobianFunction {
    public:
      explicit Counting(int &n_) : n(n_) {}
      SqrMat operator()(const Vec &x) override {
        ++n;
        return NumericalNewtonJacobianFunction::operator()(x);
      }
      int &n;
  } counting(jacobians);
  s.newton.setJacobianFunction(&counting);
  s.newton.setJacobianUpdateFreq(3);
  // Seven iterations reach index 6, the third renewal. Had the solve converged earlier, the count
  // below would be smaller, so start value and limit belong together.
  s.newton.setMaximumNumberOfIterations(7);
  s.newton.solve(Vec{3.0});
  EXPECT_EQ(jacobians, 3); // iterations 0, 3, 6
  EXPECT_THROW(s.newton.setJacobianUpdateFreq(0), std::invalid_argument);
  // Checks the wording as well as the type, so a change to the message needs a change here.
  try {
    s.newton.setJacobianUpdateFreq(-2);
    ADD_FAILURE() << "a frequency of -2 was taken";
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "(MultiDimensionalNewtonMethod::setJacobianUpdateFreq): the Jacobian update frequency must "
                           "be ≥ 1, not -2.");
  }
}

TEST(NumericalNewtonJacobian, IncrementsAndNonFiniteComponents) {
  // Linear in x and exact at x(1) = 1e10, where the increment doubles to 2^-19 (the spacing
  // of doubles there) before it survives rounding.
  VecLambda f([](const Vec &x) { return Vec{2 * x(0) + 3 * (x(1) - 1e10), -x(0) + 5 * (x(1) - 1e10)}; });
  NumericalNewtonJacobianFunction J;
  J.setFunction(&f);
  const SqrMat A = J(Vec{0.0, 1e10});
  EXPECT_NEAR(A(0, 0), 2, 1e-6);
  EXPECT_NEAR(A(1, 0), -1, 1e-6);
  // Exact equality is possible because the increment is a power of two that x(1) absorbs without
  // rounding: 3·2^-19 / 2^-19 = 3.
  EXPECT_EQ(A(0, 1), 3);
  EXPECT_EQ(A(1, 1), 5);
  // Infinity or NaN in x: the increment loop ends, the column is not a number.
  for (double bad : {std::numeric_limits<double>::infinity(), nan}) {
    // The other component is finite, so only the first column is tested.
    const SqrMat B = J(Vec{bad, 0.0});
    EXPECT_TRUE(std::isnan(B(0, 0)));
  }
}

TEST(MultiDimensionalFixpoint, HalvingConvergesAndZeroLimitReturnsTheStart) {
  VecLambda g([](const Vec &x) { return Vec(x * 0.5); });
  GlobalShiftCriteriaFunction c(1e-10);
  MultiDimensionalFixpointSolver s(&g);
  s.setCriteriaFunction(&c);
  const Vec x = s.solve(Vec{1.0, -2.0});
  EXPECT_EQ(s.getInfo(), 0);
  // After k passes the larger component is 2·2^-k, which is also the length of the last step; a
  // shift below 1e-10 therefore bounds what remains.
  EXPECT_LT(talvix::nrmInf(x), 1e-9);

  // A limit of 0 makes no pass at all here, while MultiDimFixPointIteration with the same limit
  // still applies its function once.
  s.setMaximumNumberOfIterations(0);
  g.calls = 0;
  EXPECT_EQ(s.solve(Vec{4.0})(0), 4.0);
  EXPECT_EQ(s.getInfo(), 1);
  EXPECT_EQ(g.calls, 0);
}

}
