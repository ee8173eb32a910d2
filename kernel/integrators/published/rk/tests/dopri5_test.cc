/*
 * Runs dopri5_ on problems whose solutions are known and checks its results, counters, dense
 * output, return codes and printed messages, and checks the coefficients from cdopri_ on their
 * own. Most tests fill a Dopri5Call, which owns every argument of the driver, and read the results
 * back from the same object after run(). The driver takes plain function pointers, so what the
 * callbacks see passes through the file-level observed and innerRhs. A test that uses
 * checkingOutput resets observed before its run, because counts, the last solution and the hook
 * would otherwise carry over from an earlier one.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/tests/rk_problems.h"

namespace {

// State shared with the plain C callbacks of a run (the code is not re-entrant anyway).
struct Observed {
  int rhsCalls = 0;
  int outputCalls = 0;
  double maxDenseMismatch = 0.0;
  // Solution at the last output call, which is the left end of the next step. checkingOutput
  // compares the dense output at xold with it.
  std::vector<double> previousY;
  std::function<void(int, double, double, double*, int*)> onOutput;  // nr, xold, x, y, oflag
};
Observed observed;

// Right-hand side that countingRhs forwards to. It is called without a null check, so a test sets
// it before passing countingRhs to the driver.
JorvakRkRhs innerRhs = nullptr;
void countingRhs(const int* n, const double* x, const double* y, double* f, double* rdata,
                 int* idata) {
  ++observed.rhsCalls;
  innerRhs(n, x, y, f, rdata, idata);
}

// Checks at every accepted step that the dense output reproduces both ends of the step.
void checkingOutput(int* nr, double* xold, double* x, double* y, int* n, double* coef,
                    int* clist, int* ndc, double*, int*, int* oflag) {
  ++observed.outputCalls;
  // The first call reports the initial point, where there is no step to interpolate yet. The loop
  // also needs dense output for all n components, so runs with ndc = 0 use this routine just for
  // counting and for the hook.
  if (*nr > 1 && *ndc == *n) {
    for (int i = 1; i <= *n; ++i) {
      const double atEnd = contd5_(&i, x, coef, clist, ndc);
      const double atStart = contd5_(&i, xold, coef, clist, ndc);
      // The mismatch is absolute for components up to 1 in size and relative above that: a
      // difference of 1e-11 at y = 100 counts as 1e-13.
      const double scale = std::max(1.0, std::fabs(y[i - 1]));
      observed.maxDenseMismatch =
          std::max(observed.maxDenseMismatch, std::fabs(atEnd - y[i - 1]) / scale);
      observed.maxDenseMismatch = std::max(
          observed.maxDenseMismatch, std::fabs(atStart - observed.previousY[i - 1]) / scale);
    }
  }
  // The copy is taken before the hook runs, so a hook that changes y has to update previousY as
  // well. The assignment also gives the vector its n entries, which the hook may then index.
  observed.previousY.assign(y, y + *n);
  if (observed.onOutput) observed.onOutput(*nr, *xold, *x, y, oflag);
}

void quietOutput(int*, double*, double*, double*, int*, double*, int*, int*, double*, int*,
                 int*) {}

void decay(const int* n, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < *n; ++i) f[i] = -y[i];
}

void oscillator(const int*, const double*, const double* y, double* f, double*, int*) {
  f[0] = y[1];
  f[1] = -y[0];
}

// y' = -1000 (y - cos x): stiff, so that the stiffness detection must fire.
void stiffRelaxation(const int*, const double* x, const double* y, double* f, double*, int*) {
  // The transient dies out like exp(-1000 x). After it y stays close to cos x + sin x / 1000, so
  // cos x serves as a reference to about 1e-3.
  f[0] = -1000.0 * (y[0] - std::cos(*x));
}

// One call of dopri5_ with work arrays of exactly the needed length unless set otherwise.
struct Dopri5Call {
  int n;
  JorvakRkRhs f;
  double x = 0.0;
  double xend = 1.0;
  std::vector<double> y;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-6};
  int itol = 0;
  JorvakDopri5Output output = quietOutput;
  int iout = 0;
  // Number of components with dense output. Set it here and not in iwork[4], which size()
  // overwrites with this value.
  int ndc = 0;
  std::vector<double> work;
  std::vector<int> iwork;
  std::vector<double> rdata{0.0};
  std::vector<int> idata{0};
  int idid = 0;
  std::string printed;

  Dopri5Call(int n_, JorvakRkRhs f_, std::vector<double> y0) : n(n_), f(f_), y(std::move(y0)) {}

  // Allocates just the arrays that are still empty. A test can therefore call size(), set option
  // slots and then call run(), whose own call of size() keeps them; only iwork[4] is written
  // again. With n = 4 and ndc = 4 the lengths are 32 + 20 + 20 = 72 and 24.
  void size() {
    if (work.empty()) work.assign(8 * n + 5 * ndc + 20, 0.0);
    if (iwork.empty()) iwork.assign(ndc + 20, 0);
    iwork[4] = ndc;
  }
  // Integrates from x to xend. x, y, work and iwork are passed in place, so afterwards they hold
  // the point reached, the solution there, the proposed step and the counters. Without capture the
  // messages go to the real standard output and printed stays as it was.
  void run(bool capture = true) {
    size();
    int lwork = static_cast<int>(work.size());
    int liwork = static_cast<int>(iwork.size());
    if (capture) testing::internal::CaptureStdout();
    dopri5_(&n, f, &x, y.data(), &xend, rtol.data(), atol.data(), &itol, output, &iout,
            work.data(), &lwork, iwork.data(), &liwork, rdata.data(), idata.data(), &idid);
    if (capture) printed = testing::internal::GetCapturedStdout();
  }
  // The counters are IWORK(17) to IWORK(20) in the driver's 1-based numbering, hence the indices
  // 16 to 19. They mean something only after a run.
  int evaluations() const { return iwork[16]; }
  int steps() const { return iwork[17]; }
  int accepted() const { return iwork[18]; }
  int rejected() const { return iwork[19]; }
};

// The coefficients satisfy the row-sum and quadrature conditions of the 5(4) pair.
TEST(Dopri5, CoefficientsSatisfyTheOrderConditions) {
  double c2, c3, c4, c5, e1, e3, e4, e5, e6, e7, a21, a31, a32, a41, a42, a43, a51, a52, a53,
      a54, a61, a62, a63, a64, a65, a71, a73, a74, a75, a76, d1, d3, d4, d5, d6, d7;
  cdopri_(&c2, &c3, &c4, &c5, &e1, &e3, &e4, &e5, &e6, &e7, &a21, &a31, &a32, &a41, &a42, &a43,
          &a51, &a52, &a53, &a54, &a61, &a62, &a63, &a64, &a65, &a71, &a73, &a74, &a75, &a76,
          &d1, &d3, &d4, &d5, &d6, &d7);
  // Row sums: the coefficients of a stage add up to its node, for example 3/40 + 9/40 = 3/10 for
  // the third stage. The sixth stage lies at the end of the step, so its row adds up to 1.
  EXPECT_NEAR(a21, c2, 1e-15);
  EXPECT_NEAR(a31 + a32, c3, 1e-15);
  EXPECT_NEAR(a41 + a42 + a43, c4, 1e-14);
  EXPECT_NEAR(a51 + a52 + a53 + a54, c5, 1e-14);
  EXPECT_NEAR(a61 + a62 + a63 + a64 + a65, 1.0, 1e-14);
  const double c[7] = {0.0, c2, c3, c4, c5, 1.0, 1.0};
  // The last row of the tableau doubles as the fifth-order weights, so the seventh stage is f at
  // the new solution and has weight 0 here. The second stage has no weight in either formula.
  const double b[7] = {a71, 0.0, a73, a74, a75, a76, 0.0};
  const double e[7] = {e1, 0.0, e3, e4, e5, e6, e7};
  for (int q = 1; q <= 5; ++q) {
    double fifth = 0.0, fourth = 0.0;
    for (int i = 0; i < 7; ++i) {
      fifth += b[i] * std::pow(c[i], q - 1);
      // e holds the difference of the two weight sets, so b - e gives the weights of the embedded
      // solution. Each sum must equal the integral of t^(q-1) over 0..1, which is 1/q. At q = 1,
      // pow(0, 0) is 1, so the first stage is counted.
      fourth += (b[i] - e[i]) * std::pow(c[i], q - 1);
    }
    EXPECT_NEAR(fifth, 1.0 / q, 1e-14) << "order " << q;
    if (q <= 4) {
      EXPECT_NEAR(fourth, 1.0 / q, 1e-14) << "order " << q;
    }
  }
  // The embedded solution differs: the error weights are not all zero.
  EXPECT_GT(std::fabs(e1) + std::fabs(e7), 1e-3);
}

TEST(Dopri5, ArenstorfOrbitErrorFallsWithToleranceAndCountersMatchTheMethod) {
  // Large enough that the first tolerance passes the comparison; from then on each error must be
  // below the one before.
  double previousError = 1e300;
  for (double tol : {1e-6, 1e-7, 1e-8, 1e-9, 1e-10}) {
    SCOPED_TRACE("tolerance " + std::to_string(tol));
    observed = Observed();
    innerRhs = rk_test::arenstorf;
    Dopri5Call call(4, countingRhs, std::vector<double>(rk_test::arenstorfStart,
                                                        rk_test::arenstorfStart + 4));
    // The orbit is periodic, so after one full period the exact solution is the start vector
    // again, and the error is measured against it.
    call.xend = rk_test::arenstorfPeriod;
    call.rtol = {tol};
    call.atol = {tol};
    call.iout = 2;
    call.ndc = 4;
    call.output = checkingOutput;
    call.run();
    ASSERT_EQ(call.idid, 1) << call.printed;
    EXPECT_EQ(call.printed, "");
    EXPECT_DOUBLE_EQ(call.x, rk_test::arenstorfPeriod);
    double error = 0.0;
    for (int i = 0; i < 4; ++i) error = std::max(error, std::fabs(call.y[i] - rk_test::arenstorfStart[i]));
    EXPECT_LT(error, previousError);
    previousError = error;
    // Six evaluations per step plus two at the start (f at x0 and the initial step estimate).
    EXPECT_EQ(call.evaluations(), observed.rhsCalls);
    EXPECT_EQ(call.evaluations(), 6 * call.steps() + 2);
    // The one extra call is the one at the initial point, made before any step.
    EXPECT_EQ(observed.outputCalls, call.accepted() + 1);
    // steps() counts attempts, and a rejection before the first accepted step is missing from
    // rejected(). The sum can therefore fall short of steps() but not exceed it.
    EXPECT_LE(call.accepted() + call.rejected(), call.steps());
    EXPECT_LE(call.steps() - call.accepted() - call.rejected(), 3);  // rejections before the first acceptance
    EXPECT_LT(observed.maxDenseMismatch, 1e-11);
    // The component list of ndc = n is filled by the driver.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(call.iwork[19 + i], i);
  }
  EXPECT_LT(previousError, 1e-5);
}

// The continuous extension inside the steps against the closed form of an oscillator.
TEST(Dopri5, DenseOutputInsideTheStepsFollowsTheSolution) {
  observed = Observed();
  double worst = 0.0;
  // The coefficients are read through a second callback that sees them.
  static double* denseCoef = nullptr;
  // These are static because a member function of a local class cannot use the automatic variables
  // of the enclosing function, and the driver's function pointer can carry no captures.
  static int* denseList = nullptr;
  struct Grab {
    static void out(int* nr, double* xold, double* x, double* y, int* n, double* coef,
                    int* clist, int* ndc, double* rd, int* id, int* oflag) {
      // The pointers are stored before checkingOutput is called, because it runs the hook, and the
      // hook reads the coefficients through them.
      denseCoef = coef;
      denseList = clist;
      checkingOutput(nr, xold, x, y, n, coef, clist, ndc, rd, id, oflag);
    }
  };
  // The hook keeps references to locals of this test, so observed must be reset before another
  // test runs with checkingOutput.
  observed.onOutput = [&](int nr, double xold, double x, double*, int*) {
    if (nr == 1) return;
    int nd = 2;
    for (double theta : {0.1, 0.25, 0.5, 0.75, 0.9}) {
      // Points strictly inside the step, where the agreement at both ends proves nothing: from
      // xold = 2 to x = 2.4, theta = 0.25 gives s = 2.1.
      const double s = xold + theta * (x - xold);
      for (int comp = 1; comp <= 2; ++comp) {
        const double exact = comp == 1 ? std::cos(s) : -std::sin(s);
        worst = std::max(worst, std::fabs(contd5_(&comp, &s, denseCoef, denseList, &nd) - exact));
      }
    }
  };
  Dopri5Call call(2, oscillator, {1.0, 0.0});
  call.xend = 10.0;
  call.rtol = {1e-10};
  call.atol = {1e-10};
  call.iout = 2;
  call.ndc = 2;
  call.output = Grab::out;
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_LT(worst, 1e-8);
  EXPECT_NEAR(call.y[0], std::cos(10.0), 1e-8);
}

TEST(Dopri5, PartialComponentListAndComponentWithoutDenseOutput) {
  static double value2 = 0.0;
  static double value1 = 0.0;
  struct Out {
    static void out(int* nr, double*, double* x, double*, int*, double* coef, int* clist,
                    int* ndc, double*, int*, int*) {
      // Evaluates at the end of the first accepted step and at no other call, so the message for
      // component 1 is printed once and the exact comparison of the output below holds.
      if (*nr != 2) return;
      int c2 = 2, c1 = 1;
      value2 = contd5_(&c2, x, coef, clist, ndc);
      value1 = contd5_(&c1, x, coef, clist, ndc);
    }
  };
  Dopri5Call call(2, oscillator, {1.0, 0.0});
  call.iout = 2;
  call.ndc = 1;
  call.size();
  // The list starts at IWORK(21). With ndc = 1 the array has 21 entries, so index 20 is both the
  // first and the last slot of the list.
  call.iwork[20] = 2;  // dense output for component 2 only
  call.output = Out::out;
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_EQ(call.iwork[20], 2);  // a partial list is taken unchanged
  EXPECT_TRUE(std::isfinite(value2));
  EXPECT_TRUE(std::isnan(value1));
  EXPECT_EQ(call.printed, " NO DENSE OUTPUT AVAILABLE FOR COMP.           1\n");
}

TEST(Dopri5, CoefficientChoicesAllRunTheDormandPrinceCoefficients) {
  Dopri5Call reference(4, rk_test::arenstorf,
                       std::vector<double>(rk_test::arenstorfStart, rk_test::arenstorfStart + 4));
  reference.xend = 2.0;
  reference.run();
  ASSERT_EQ(reference.idid, 1);
  for (int choice : {1, 2, 3}) {
    SCOPED_TRACE(choice);
    Dopri5Call call(4, rk_test::arenstorf,
                    std::vector<double>(rk_test::arenstorfStart, rk_test::arenstorfStart + 4));
    call.xend = 2.0;
    call.size();
    call.iwork[1] = choice;
    call.run();
    ASSERT_EQ(call.idid, 1);
    // Exact equality is intended: the same coefficients lead to the same arithmetic, and so to the
    // same bits and the same number of steps as the default choice.
    EXPECT_EQ(call.y, reference.y);
    EXPECT_EQ(call.steps(), reference.steps());
  }
}

TEST(Dopri5, BackwardIntegrationAndVectorTolerances) {
  Dopri5Call call(2, decay, {1.0, 2.0});
  call.x = 1.0;
  call.xend = -1.0;
  // With itol = 1 the tolerances are read per component, so both vectors need n entries.
  call.itol = 1;
  call.rtol = {1e-9, 1e-9};
  call.atol = {1e-12, 1e-12};
  call.run();
  ASSERT_EQ(call.idid, 1);
  EXPECT_DOUBLE_EQ(call.x, -1.0);
  // Going back from x = 1 to x = -1 multiplies the decaying solution by exp(2), about 7.389, so
  // the start values 1 and 2 become about 7.389 and 14.778.
  EXPECT_NEAR(call.y[0], std::exp(2.0), 1e-7);
  EXPECT_NEAR(call.y[1], 2.0 * std::exp(2.0), 2e-7);
  EXPECT_LT(call.work[6], 0.0);  // proposed next step points backwards
}

// An output routine that changes y and says so (oflag = 2) gets f evaluated afresh.
TEST(Dopri5, OutputRoutineThatChangesTheSolution) {
  observed = Observed();
  bool doubled = false;
  observed.onOutput = [&](int, double, double x, double* y, int* oflag) {
    // The flag makes the change happen once, at the first accepted point from 0.5 on. Without it y
    // would double at every later step.
    if (!doubled && x >= 0.5) {
      y[0] *= 2.0;
      *oflag = 2;
      doubled = true;
      observed.previousY[0] = y[0];
    }
  };
  Dopri5Call call(1, decay, {1.0});
  call.xend = 2.0;
  call.rtol = {1e-10};
  call.atol = {1e-10};
  call.iout = 1;
  call.output = checkingOutput;
  call.run();
  ASSERT_EQ(call.idid, 1);
  // The equation is linear, so doubling y at any point doubles the end value. The result, about
  // 0.2707, does not depend on which step first passed 0.5.
  EXPECT_NEAR(call.y[0], 2.0 * std::exp(-2.0), 1e-8);
}

TEST(Dopri5, OutputRoutineStopsTheIntegration) {
  // Stop at the first call: nothing is integrated, X and y stay.
  observed = Observed();
  observed.onOutput = [](int nr, double, double, double*, int* oflag) {
    if (nr == 1) *oflag = -1;
  };
  Dopri5Call first(1, decay, {1.0});
  first.iout = 1;
  first.output = checkingOutput;
  first.run();
  EXPECT_EQ(first.idid, 2);
  EXPECT_EQ(first.x, 0.0);
  EXPECT_EQ(first.y[0], 1.0);
  EXPECT_EQ(first.accepted(), 0);

  // Stop after the third accepted step.
  observed = Observed();
  observed.onOutput = [](int nr, double, double, double*, int* oflag) {
    // Call 1 is the initial point, so call 4 follows the third accepted step.
    if (nr == 4) *oflag = -1;
  };
  Dopri5Call later(1, decay, {1.0});
  later.iout = 1;
  later.output = checkingOutput;
  later.run();
  EXPECT_EQ(later.idid, 2);
  EXPECT_EQ(later.accepted(), 3);
  EXPECT_GT(later.x, 0.0);
  // Step control decides where the third step ends, so the solution is compared at the x that was
  // returned.
  EXPECT_NEAR(later.y[0], std::exp(-later.x), 1e-5);
}

TEST(Dopri5, StiffnessDetection) {
  // Messages on: one warning, the integration goes on to the end.
  Dopri5Call loud(1, stiffRelaxation, {0.0});
  loud.xend = 2.0;
  loud.size();
  loud.iwork[3] = 1;  // test at every accepted step
  loud.run();
  EXPECT_EQ(loud.idid, 1);
  const std::string text = " THE PROBLEM SEEMS TO BECOME STIFF AT X = ";
  // rfind with position 0 matches at the very start or not at all, so the warning must be the
  // first thing printed.
  ASSERT_EQ(loud.printed.rfind(text, 0), 0u) << loud.printed;
  EXPECT_EQ(loud.printed.find(text, 1), std::string::npos);  // only once

  // Messages off: the call ends with -4 at the last point reached, silently.
  Dopri5Call quiet(1, stiffRelaxation, {0.0});
  quiet.xend = 2.0;
  quiet.size();
  quiet.iwork[3] = 1;
  // A negative IWORK(3) switches the messages off. It also changes what detected stiffness does:
  // the run ends instead of warning and going on.
  quiet.iwork[2] = -1;
  quiet.run();
  EXPECT_EQ(quiet.idid, -4);
  EXPECT_EQ(quiet.printed, "");
  EXPECT_GT(quiet.x, 0.0);
  EXPECT_LT(quiet.x, 2.0);
  EXPECT_NEAR(quiet.y[0], std::cos(quiet.x), 1e-2);

  // A negative test interval switches the test off.
  Dopri5Call never(1, stiffRelaxation, {0.0});
  never.xend = 2.0;
  never.size();
  never.iwork[3] = -1;
  // With messages off a detection would end the run with -4, so reaching the end shows that the
  // test itself was not active.
  never.iwork[2] = -1;
  never.run();
  EXPECT_EQ(never.idid, 1);
}

TEST(Dopri5, StepLimitAndStepSizeFailures) {
  Dopri5Call limited(4, rk_test::arenstorf,
                     std::vector<double>(rk_test::arenstorfStart, rk_test::arenstorfStart + 4));
  limited.xend = rk_test::arenstorfPeriod;
  limited.size();
  limited.iwork[0] = 5;
  limited.run();
  EXPECT_EQ(limited.idid, -2);
  // With a limit of 5 the counter reads 6 on return: the step that exceeds the limit is counted
  // too.
  EXPECT_EQ(limited.steps(), 6);
  char expected[160];
  // The point where the run gives up is not known beforehand, so the expected text is built from
  // the x that was returned.
  std::snprintf(expected, sizeof expected,
                " EXIT OF DOPRI5 AT X=%18.4E\n MORE THAN NMAX =           5 STEPS ARE NEEDED\n",
                limited.x);
  EXPECT_EQ(limited.printed, expected);
  EXPECT_GT(limited.x, 0.0);

  Dopri5Call tiny(1, decay, {1.0});
  tiny.x = 1.0;
  tiny.xend = 2.0;
  tiny.size();
  // WORK(7) is the initial step. Doubles just above 1 are about 2.2e-16 apart, so adding 1e-20 to
  // x = 1 would not move it.
  tiny.work[6] = 1e-20;
  tiny.run();
  EXPECT_EQ(tiny.idid, -3);
  EXPECT_EQ(tiny.printed,
            " EXIT OF DOPRI5 AT X=        1.0000E+00\n STEP SIZE T0O SMALL, H=   "
            "9.9999999999999995E-21\n");
  EXPECT_EQ(tiny.y[0], 1.0);

  // An empty interval with default maximal and initial step ends at the first step.
  Dopri5Call empty(1, decay, {1.0});
  empty.xend = 0.0;
  empty.run();
  EXPECT_EQ(empty.idid, -3);
}

// Every input check: IDID = -1, its message byte for byte, nothing computed, the caller's
// arrays unchanged.
TEST(Dopri5, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(Dopri5Call&)> setup;
    const char* expected;
  };
  // The calls have n = 2, so the least lengths are 16 + 5 ndc + 20 and ndc + 20; for ndc = 3 that
  // is 51 and 23. Reals are printed with 17 significant digits, which is why 0.3 appears as
  // 2.9999999999999999E-01.
  const std::vector<Case> cases = {
      {"negative NMAX", [](Dopri5Call& c) { c.iwork[0] = -1; },
       " WRONG INPUT IWORK(1)=          -1\n"},
      {"coefficient choice 4", [](Dopri5Call& c) { c.iwork[1] = 4; },
       " CURIOUS INPUT IWORK(2)=           4\n"},
      {"coefficient choice -2", [](Dopri5Call& c) { c.iwork[1] = -2; },
       " CURIOUS INPUT IWORK(2)=          -2\n"},
      {"too many dense components", [](Dopri5Call& c) { c.iwork[4] = 3; },
       " CURIOUS INPUT IWORK(5)=           3\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          51\n"
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          23\n"},
      {"negative dense components", [](Dopri5Call& c) { c.iwork[4] = -1; },
       " CURIOUS INPUT IWORK(5)=          -1\n"},
      {"rounding unit 1", [](Dopri5Call& c) { c.work[0] = 1.0; },
       " WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:   1.0000000000000000E+00\n"},
      {"rounding unit 1e-40", [](Dopri5Call& c) { c.work[0] = 1e-40; },
       " WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:   9.9999999999999993E-41\n"},
      {"safety factor 1", [](Dopri5Call& c) { c.work[1] = 1.0; },
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   1.0000000000000000E+00\n"},
      {"safety factor 1e-5", [](Dopri5Call& c) { c.work[1] = 1e-5; },
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   1.0000000000000001E-05\n"},
      {"beta above 0.2", [](Dopri5Call& c) { c.work[4] = 0.3; },
       " CURIOUS INPUT FOR BETA: WORK(5)=   2.9999999999999999E-01\n"},
      {"LWORK one short", [](Dopri5Call& c) { c.work.resize(8 * 2 + 20 - 1); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          36\n"},
      {"LIWORK one short", [](Dopri5Call& c) { c.iwork.resize(19); },
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          20\n"},
      {"component list of all n components that does not fit",
       [](Dopri5Call& c) {
         c.iout = 2;
         // Dense output for all n components makes the driver write the list 1..n into IWORK(21)
         // and IWORK(22). One entry is missing here, while WORK has its full 46, so just the IWORK
         // message is expected.
         c.iwork.resize(21);
         c.iwork[4] = 2;
         c.work.resize(8 * 2 + 5 * 2 + 20);
       },
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          22\n"},
      {"arrays shorter than the option slots",
       [](Dopri5Call& c) {
         // Both arrays end before slots the driver reads as options, so it has to compare the
         // lengths before it touches those slots.
         c.work.resize(3);
         c.iwork.resize(2);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          36\n"
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          20\n"},
      {"dense component outside 1..n",
       [](Dopri5Call& c) {
         c.iout = 2;
         c.iwork[4] = 1;
         c.iwork.resize(21);
         c.iwork[20] = 3;
         c.work.resize(8 * 2 + 5 + 20);
       },
       " CURIOUS INPUT FOR DENSE COMPONENT IWORK(          21)=           3\n"},
      {"all checks are made",
       [](Dopri5Call& c) {
         // Three independent errors in one call: each must be reported, in the order of the
         // checks, rather than just the first.
         c.iwork[0] = -5;
         c.work[1] = 2.0;
         c.work.resize(10);
       },
       " WRONG INPUT IWORK(1)=          -5\n"
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   2.0000000000000000E+00\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          36\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Dopri5Call call(2, oscillator, {1.0, 0.0});
    // Valid lengths for n = 2 without dense output (16 + 20 and 20). Each setup then spoils what
    // its case is about.
    call.work.assign(36, 0.0);
    call.iwork.assign(20, 0);
    tc.setup(call);
    // Exact lengths, so that the address sanitizer sees any access past the ends.
    call.work.shrink_to_fit();
    call.iwork.shrink_to_fit();
    const auto work = call.work;
    const auto iwork = call.iwork;
    int lwork = static_cast<int>(call.work.size());
    int liwork = static_cast<int>(call.iwork.size());
    testing::internal::CaptureStdout();
    // Calls the driver directly because run() would go through size(), which puts ndc back into
    // iwork[4] and would write past the end of an array cut to two entries.
    dopri5_(&call.n, call.f, &call.x, call.y.data(), &call.xend, call.rtol.data(),
            call.atol.data(), &call.itol, call.output, &call.iout, call.work.data(), &lwork,
            call.iwork.data(), &liwork, call.rdata.data(), call.idata.data(), &call.idid);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), tc.expected);
    EXPECT_EQ(call.idid, -1);
    EXPECT_EQ(call.work, work);
    EXPECT_EQ(call.iwork, iwork);
    EXPECT_EQ(call.x, 0.0);
    EXPECT_EQ(call.y, (std::vector<double>{1.0, 0.0}));

    // With a negative message unit the same call fails silently.
    if (call.iwork.size() >= 3) {
      call.iwork[2] = -1;
      testing::internal::CaptureStdout();
      dopri5_(&call.n, call.f, &call.x, call.y.data(), &call.xend, call.rtol.data(),
              call.atol.data(), &call.itol, call.output, &call.iout, call.work.data(), &lwork,
              call.iwork.data(), &liwork, call.rdata.data(), call.idata.data(), &call.idid);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(call.idid, -1);
    }
  }
}

// The work arrays are sized for ndc = 2, so the output mode is the one thing to complain about. It
// counts as a warning: the integration still reaches the end with IDID = 1.
TEST(Dopri5, DenseOutputWithoutIout2WarnsAndRuns) {
  Dopri5Call call(2, oscillator, {1.0, 0.0});
  call.ndc = 2;
  call.iout = 1;
  call.run();
  EXPECT_EQ(call.idid, 1);
  EXPECT_EQ(call.printed, " WARNING: PUT IOUT=2 FOR DENSE OUTPUT \n");
}

}  // namespace
