// Scalar and Vec3 results are evaluated without heap allocation once warmed up.

#include <gtest/gtest.h>

#include "kernel/functions/composite_function.h"
#include "kernel/functions/polynom_function.h"
#include "kernel/functions/quadratic_function.h"
#include "kernel/functions/sinusoidal_function.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::allocationsOf;

namespace {

// Counts the heap allocations of 300 evaluations: 100 points, each with the value and both
// derivatives.
template <class F> long allocationsOfThreeEvaluations(F &f, double x) {
  // One uncounted round comes first, so that storage set up on first use does not show in the
  // count.
  f(x), f.parDer(x), f.parDerDirDer(0.5, x);  // warm-up
  return allocationsOf([&] {
    for (int i = 0; i < 100; ++i) {
      // The moving argument makes a sinusoid recompute its kept sine and cosine; volatile keeps
      // the unused value from being optimized away.
      volatile auto v = f(x + i);
      (void)v;
      auto d = f.parDer(x + i);
      auto dd = f.parDerDirDer(0.5, x + i);
      (void)d, (void)dd;
    }
  });
}

TEST(FunctionAllocations, ScalarAndVec3ResultsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  Jorvak::CompositeFunction<double(double(double))> h(new Jorvak::SinusoidalFunction<double(double)>(1, 0.5),
                                                      new Jorvak::QuadraticFunction<double(double)>(0.5, 1));
  EXPECT_EQ(allocationsOfThreeEvaluations(h, 0.3), 0);

  // Only the composite's result is a Vec3; the quadratic still yields a scalar.
  Jorvak::CompositeFunction<Vec3(double(double))> h3(new Jorvak::SinusoidalFunction<Vec3(double)>(1, 0.5),
                                                     new Jorvak::QuadraticFunction<double(double)>(0.5, 1));
  EXPECT_EQ(allocationsOfThreeEvaluations(h3, 0.3), 0);

  Jorvak::PolynomFunction<Vec3(double)> p(VecV({1, 2, 3}));
  p.setParent(&jorvak_test::functionOwner());
  // The polynomial builds its derivative coefficients at preInit, so this has to come before the
  // derivatives are evaluated.
  jorvak_test::initFunction(p);
  EXPECT_EQ(allocationsOfThreeEvaluations(p, 0.3), 0);
}

} // namespace
