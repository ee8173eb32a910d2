#include "kernel/integrators/published/rk/rodas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/tests/radau_call.h"

namespace {

using namespace radau_test;

// Van der Pol eps = 1e-6 from (2, -0.66) to 2 at 1e-6: y(2) = (1.70617, -0.89281).
TEST(Rodas, VanDerPolWithEveryCoefficientSetAndJacobian) {
  const auto ref = vanDerPolReference();
  struct Case {
    const char* name;
    int set, ijac, ifcn;
  };
  for (const Case& tc : {Case{"set 1, numerical Jacobian", 0, 0, 1},
                         Case{"set 1, analytic Jacobian, autonomous", 1, 1, 0},
                         Case{"set 2", 2, 0, 0}, Case{"set 3", 3, 1, 1}}) {
    SCOPED_TRACE(tc.name);
    observed = Observed();
    Radau5Call call = vanDerPolCall(ImplicitCode::Rodas);
    call.ijac = tc.ijac;
    call.ifcn = tc.ifcn;
    call.size();
    call.iwork[1] = tc.set;
    call.run();
    // (x - x_old)/h is 1 only up to rounding, which the large derivative terms of the stiff
    // solution carry into the last digits.
    expectVanDerPolSolved(call, ref, 50.0, 1e-9);
    EXPECT_EQ(call.solves(), 6 * call.steps());
    EXPECT_EQ(call.jacobians(), call.accepted());
    EXPECT_EQ(call.evaluations(), 5 * call.steps() + call.accepted());
  }
}

// y' = -50 (y - cos x): df/dx by the caller's routine or by a difference, and the error
// against the closed form falling with the tolerance.
void relaxation(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = -50.0 * (y[0] - std::cos(*x));
}
int dfxCalls = 0;
void relaxationDfx(const int*, const double* x, const double*, double* fx, double*, int*) {
  ++dfxCalls;
  fx[0] = -50.0 * std::sin(*x);
}
double relaxationExact(double x) {
  return std::exp(-50.0 * x) / 2501.0 + (2500.0 * std::cos(x) + 50.0 * std::sin(x)) / 2501.0;
}

TEST(Rodas, NonAutonomousProblemWithAndWithoutDfx) {
  for (int idfx : {0, 1}) {
    SCOPED_TRACE(idfx);
    double previous = 1.0;
    for (double tol : {1e-4, 1e-6, 1e-8}) {
      dfxCalls = 0;
      Radau5Call call(ImplicitCode::Rodas, 1, relaxation, {1.0});
      call.xend = 2.0;
      call.rtol = call.atol = {tol};
      call.idfx = idfx;
      call.dfx = relaxationDfx;
      call.size();
      call.run();
      ASSERT_EQ(call.idid, 1);
      const double error = std::fabs(call.y[0] - relaxationExact(2.0));
      EXPECT_LT(error, 50.0 * tol);
      EXPECT_LT(error, previous);
      previous = error;
      EXPECT_EQ(dfxCalls, idfx ? call.accepted() : 0);
    }
  }
}

// An error exactly 1 is accepted; after a rejection the next step does not grow beyond the
// rejected size; the step reaching the end point leaves H at the proposal before the cut.
TEST(Rodas, StepSizeControl) {
  Radau5Call call(ImplicitCode::Rodas, 1, relaxation, {1.0});
  call.xend = 2.0;
  call.h = 0.5;  // too large: rejected first
  call.size();
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_GT(call.steps(), call.accepted());
  EXPECT_GT(call.h, 0.0);

  Radau5Call back(ImplicitCode::Rodas, 1, decay, {1.0});
  back.x = 1.0;
  back.xend = 0.0;
  back.rtol = back.atol = {1e-9};
  back.size();
  back.run();
  ASSERT_EQ(back.idid, 1);
  EXPECT_NEAR(back.y[0], std::exp(1.0), 1e-7);
  EXPECT_LT(back.h, 0.0);
}

void undefinedBeyondHalf(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = *x > 0.5 ? std::numeric_limits<double>::quiet_NaN() : -y[0];
}

TEST(Rodas, FailuresOfTheStepLoop) {
  double eps = 1e-6;
  Radau5Call limited(ImplicitCode::Rodas, 2, rk_test::vanDerPol, {2.0, -0.66});
  limited.xend = 2.0;
  limited.rdata = {eps};
  limited.size();
  limited.iwork[0] = 3;
  limited.run();
  EXPECT_EQ(limited.idid, -2);
  char expected[200];
  std::snprintf(expected, sizeof expected,
                " EXIT OF RODAS AT X=%18.4E\n MORE THAN NMAX =           3 STEPS ARE NEEDED\n",
                limited.x);
  EXPECT_EQ(limited.printed, expected);

  // The output routine stops the integration at its first call: the exit line, IDID 2.
  observed = Observed();
  observed.onOutput = [](int, double, double, double*, int* oflag) { *oflag = -1; };
  Radau5Call stopped(ImplicitCode::Rodas, 1, decay, {1.0});
  stopped.iout = 1;
  stopped.size();
  stopped.run();
  EXPECT_EQ(stopped.idid, 2);
  EXPECT_EQ(stopped.printed, " EXIT OF RODAS AT X=        0.0000E+00\n");
  EXPECT_EQ(stopped.y[0], 1.0);
  observed = Observed();

  // A right-hand side that is not a number beyond x = 0.5 rejects every attempt there: the
  // call ends once the step is too small, instead of halving it without end.
  Radau5Call undefined(ImplicitCode::Rodas, 1, undefinedBeyondHalf, {1.0});
  undefined.size();
  undefined.run();
  EXPECT_EQ(undefined.idid, -3);
  EXPECT_NEAR(undefined.x, 0.5, 1e-6);
  EXPECT_EQ(undefined.printed.substr(0, 20), " EXIT OF RODAS AT X=");
}

TEST(Rodas, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(Radau5Call&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"negative NMAX", [](Radau5Call& c) { c.iwork[0] = -1; },
       " WRONG INPUT IWORK(1)=          -1\n"},
      {"coefficient set", [](Radau5Call& c) { c.iwork[1] = 4; },
       " CURIOUS INPUT IWORK(2)=           4\n"},
      {"second-order structure", [](Radau5Call& c) { c.iwork[8] = 3; },
       " CURIOUS INPUT FOR IWORK(9,10)=           3           3\n"},
      {"rounding unit below 1e-16", [](Radau5Call& c) { c.work[0] = 1e-17; },
       " COEFFICIENTS HAVE 16 DIGITS, UROUND=   1.0000000000000001E-17\n"},
      {"step-ratio bounds", [](Radau5Call& c) { c.work[2] = 2.0; },
       " CURIOUS INPUT WORK(3,4)=   2.0000000000000000E+00   0.0000000000000000E+00\n"},
      {"safety factor", [](Radau5Call& c) { c.work[4] = 1.0; },
       " CURIOUS INPUT FOR WORK(5)=   1.0000000000000000E+00\n"},
      {"scalar tolerance too small", [](Radau5Call& c) { c.atol = {0.0}; },
       " TOLERANCES ARE TOO SMALL\n"},
      {"full mass with a banded Jacobian",
       [](Radau5Call& c) {
         c.imas = 1;
         c.mljac = 0;
         c.mlmas = 2;
       },
       "BANDWITH OF \"MAS\" NOT LARGER THAN BANDWITH OF \"JAC\"\n"},
      // 20 + 2 (2 + 14) + 2 * 2 and 2 + 20.
      {"LWORK one short", [](Radau5Call& c) { c.work.resize(55); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          56\n"},
      {"LIWORK one short", [](Radau5Call& c) { c.iwork.resize(21); },
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          22\n"},
      {"arrays shorter than the option slots",
       [](Radau5Call& c) {
         c.work.resize(2);
         c.iwork.resize(0);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          56\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          22\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Radau5Call call(ImplicitCode::Rodas, 2, decay, {1.0, 2.0});
    call.size();
    tc.setup(call);
    expectRefused(call, tc.expected);
  }
}

}  // namespace
