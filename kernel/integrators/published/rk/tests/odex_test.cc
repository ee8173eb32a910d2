// ODEX: options and their checks, the failure exit, the step-number sequences, the dense
// output and its error control, the stability check.
#include "kernel/integrators/published/rk/rk_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/tests/rk_problems.h"

namespace {

void decay(const int* n, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < *n; ++i) f[i] = -y[i];
}

int oscillatorCalls = 0;
void oscillator(const int*, const double*, const double* y, double* f, double*, int*) {
  ++oscillatorCalls;
  f[0] = y[1];
  f[1] = -y[0];
}

// y' = -1000 (y - cos x): a large first step fails the stability check.
void stiffRelaxation(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = -1000.0 * (y[0] - std::cos(*x));
}

void quietOutput(int*, double*, double*, double*, int*, double*, int*, int*, int*, double*, int*,
                 int*) {}

int neededWork(int n, int kmax, int ndc) {
  return n * (kmax + 5) + 5 * kmax + 20 + (2 * kmax * (kmax + 2) + 5) * ndc;
}

// One call of odex_ with work arrays of exactly the needed length unless set otherwise.
struct OdexCall {
  int n;
  JorvakRkRhs f;
  double x = 0.0;
  double xend = 1.0;
  double h = 0.0;
  std::vector<double> y;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-6};
  int itol = 0;
  JorvakOdexOutput output = quietOutput;
  int iout = 0;
  int ndc = 0;
  int kmax = 9;
  std::vector<double> work;
  std::vector<int> iwork;
  double rdata = 0.0;
  int idata = 0;
  int idid = 0;
  std::string printed;

  OdexCall(int n_, JorvakRkRhs f_, std::vector<double> y0) : n(n_), f(f_), y(std::move(y0)) {}

  void size() {
    if (work.empty()) work.assign(neededWork(n, kmax, ndc), 0.0);
    if (iwork.empty()) iwork.assign(2 * kmax + 21 + ndc, 0);
    iwork[7] = ndc;
  }
  void run() {
    size();
    int lwork = static_cast<int>(work.size());
    int liwork = static_cast<int>(iwork.size());
    testing::internal::CaptureStdout();
    odex_(&n, f, &x, y.data(), &xend, &h, rtol.data(), atol.data(), &itol, output, &iout,
          work.data(), &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
    printed = testing::internal::GetCapturedStdout();
  }
  int evaluations() const { return iwork[16]; }
  int steps() const { return iwork[17]; }
  int accepted() const { return iwork[18]; }
  int rejected() const { return iwork[19]; }
};

// Every step-number sequence, with and without dense output where it is allowed, reaches
// the closed form of the oscillator; the counter is the true number of evaluations.
TEST(Odex, EverySequenceReachesTheSolution) {
  struct Case {
    int sequence, iout, kmax;
  };
  const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {4, 2, 0},
                        {5, 2, 0}, {1, 1, 3}, {4, 2, 3}, {0, 0, 12}, {0, 2, 12}};
  for (const Case& tc : cases) {
    SCOPED_TRACE("sequence " + std::to_string(tc.sequence) + " IOUT " + std::to_string(tc.iout) +
                 " kmax " + std::to_string(tc.kmax));
    oscillatorCalls = 0;
    OdexCall c(2, oscillator, {1.0, 0.0});
    c.xend = 10.0;
    c.rtol = {1e-10};
    c.atol = {1e-10};
    c.iout = tc.iout;
    c.ndc = tc.iout == 2 ? 2 : 0;
    if (tc.kmax) c.kmax = tc.kmax;
    c.size();
    c.iwork[1] = tc.kmax;
    c.iwork[2] = tc.sequence;
    c.run();
    ASSERT_EQ(c.idid, 1) << c.printed;
    EXPECT_EQ(c.printed, "");
    EXPECT_EQ(c.x, 10.0);
    EXPECT_NEAR(c.y[0], std::cos(10.0), 1e-8);
    EXPECT_NEAR(c.y[1], -std::sin(10.0), 1e-8);
    EXPECT_EQ(c.evaluations(), oscillatorCalls);
    EXPECT_LE(c.accepted() + c.rejected(), c.steps());
  }
}

// The dense output inside the steps against the closed form, for every degree the degree
// drop leaves, with the error of the dense output controlled or not.
TEST(Odex, DenseOutputInsideTheSteps) {
  static double worst = 0.0;
  static int denseSteps = 0;
  struct Out {
    static void out(int* nr, double* xold, double* x, double*, int*, double* coef, int* ncoef,
                    int* clist, int* ndc, double*, int*, int*) {
      if (*nr == 1) return;
      ++denseSteps;
      for (double theta : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        double s = *xold + theta * (*x - *xold);
        for (int comp = 1; comp <= 2; ++comp) {
          const double exact = comp == 1 ? std::cos(s) : -std::sin(s);
          worst = std::max(worst, std::fabs(contex_(&comp, &s, coef, ncoef, clist, ndc) - exact));
        }
      }
    }
  };
  for (int degdrop = 1; degdrop <= 6; ++degdrop) {
    for (int control : {0, 1}) {
      SCOPED_TRACE("degree drop " + std::to_string(degdrop) + " control " + std::to_string(control));
      worst = 0.0;
      denseSteps = 0;
      OdexCall c(2, oscillator, {1.0, 0.0});
      c.xend = 10.0;
      c.rtol = {1e-9};
      c.atol = {1e-9};
      c.iout = 2;
      c.ndc = 2;
      c.output = Out::out;
      c.size();
      c.iwork[5] = control;
      c.iwork[6] = degdrop;
      c.run();
      ASSERT_EQ(c.idid, 1) << c.printed;
      EXPECT_EQ(denseSteps, c.accepted());
      EXPECT_LT(worst, 1e-8);
    }
  }
}

TEST(Odex, ComponentWithoutDenseOutputGivesNaN) {
  static double value1 = 0.0, value2 = 0.0;
  struct Out {
    static void out(int* nr, double*, double* x, double*, int*, double* coef, int* ncoef,
                    int* clist, int* ndc, double*, int*, int*) {
      if (*nr != 2) return;
      int c1 = 1, c2 = 2;
      value1 = contex_(&c1, x, coef, ncoef, clist, ndc);
      value2 = contex_(&c2, x, coef, ncoef, clist, ndc);
    }
  };
  // Dense output for component 2 only.
  OdexCall partial(2, oscillator, {1.0, 0.0});
  partial.iout = 2;
  partial.ndc = 1;
  partial.output = Out::out;
  partial.size();
  partial.iwork[20] = 2;
  partial.run();
  ASSERT_EQ(partial.idid, 1);
  EXPECT_TRUE(std::isnan(value1));
  EXPECT_TRUE(std::isfinite(value2));
  EXPECT_EQ(partial.printed, " NO DENSE OUTPUT AVAILABLE FOR COMP.           1\n");

  // No dense component at all: the list is empty (the step-number sequence behind it is
  // not taken for one), nothing is read.
  OdexCall none(2, oscillator, {1.0, 0.0});
  none.iout = 2;
  none.output = Out::out;
  none.run();
  ASSERT_EQ(none.idid, 1);
  EXPECT_TRUE(std::isnan(value1));
  EXPECT_TRUE(std::isnan(value2));
  EXPECT_EQ(none.printed, " NO DENSE OUTPUT AVAILABLE FOR COMP.           1\n"
                          " NO DENSE OUTPUT AVAILABLE FOR COMP.           2\n");
}

TEST(Odex, InitialStepBackwardIntegrationAndVectorTolerances) {
  // A first guess below 1e-4 is raised to 1e-4; the easy first step is taken with it.
  static double firstStepEnd = 0.0;
  struct Out {
    static void out(int* nr, double*, double* x, double*, int*, double*, int*, int*, int*,
                    double*, int*, int*) {
      if (*nr == 2) firstStepEnd = *x;
    }
  };
  OdexCall small(1, decay, {1.0});
  small.h = 1e-9;
  small.iout = 1;
  small.output = Out::out;
  small.run();
  ASSERT_EQ(small.idid, 1);
  EXPECT_EQ(firstStepEnd, 1e-4);

  OdexCall back(2, decay, {1.0, 2.0});
  back.x = 1.0;
  back.xend = -1.0;
  back.itol = 1;
  back.rtol = {1e-9, 1e-9};
  back.atol = {1e-12, 1e-12};
  back.run();
  ASSERT_EQ(back.idid, 1);
  EXPECT_EQ(back.x, -1.0);
  EXPECT_NEAR(back.y[0], std::exp(2.0), 1e-7);
  EXPECT_NEAR(back.y[1], 2.0 * std::exp(2.0), 2e-7);
  EXPECT_LT(back.h, 0.0);  // proposed next step points backwards
}

// A first step far too large for y' = -1000 (y - cos x) fails the stability check: the step
// is given up (counted as begun, neither accepted nor rejected) and retried smaller.
TEST(Odex, StabilityCheckGivesUpAndRetries) {
  OdexCall c(1, stiffRelaxation, {1.0});
  c.h = 0.5;
  c.rtol = {1e-6};
  c.atol = {1e-6};
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_NEAR(c.y[0], std::cos(1.0), 1e-3);
  EXPECT_GT(c.steps(), c.accepted() + c.rejected());
}

// The failure exit: the output routine stops the integration, or NMAX steps are reached.
TEST(Odex, FailureExitLine) {
  struct Out {
    static void stopAtOnce(int*, double*, double*, double*, int*, double*, int*, int*, int*,
                           double*, int*, int* oflag) {
      *oflag = -1;
    }
    static void stopAfterTwo(int* nr, double*, double*, double*, int*, double*, int*, int*,
                             int*, double*, int*, int* oflag) {
      if (*nr == 3) *oflag = -1;
    }
  };
  OdexCall first(1, decay, {1.0});
  first.x = 1.234567;
  first.xend = 2.234567;
  first.h = 0.01;
  first.iout = 1;
  first.output = Out::stopAtOnce;
  first.run();
  EXPECT_EQ(first.idid, -1);
  EXPECT_EQ(first.printed, " EXIT OF ODEX AT X= 0.1234567D+01   H= 0.1000000D-01\n");
  EXPECT_EQ(first.y[0], 1.0);

  // Stopped after the second accepted step: X and y at the end of that step.
  OdexCall later(1, decay, {1.0});
  later.iout = 1;
  later.output = Out::stopAfterTwo;
  later.run();
  EXPECT_EQ(later.idid, -1);
  EXPECT_EQ(later.accepted(), 2);
  EXPECT_GT(later.x, 0.0);
  EXPECT_NEAR(later.y[0], std::exp(-later.x), 1e-6);
  EXPECT_EQ(later.printed.rfind(" EXIT OF ODEX AT X= 0.", 0), 0u) << later.printed;

  OdexCall limited(4, rk_test::arenstorf,
                   std::vector<double>(rk_test::arenstorfStart, rk_test::arenstorfStart + 4));
  limited.xend = rk_test::arenstorfPeriod;
  limited.size();
  limited.iwork[0] = 3;
  limited.run();
  EXPECT_EQ(limited.idid, -1);
  EXPECT_EQ(limited.steps(), 3);
  EXPECT_EQ(limited.printed.rfind(" EXIT OF ODEX AT X= 0.", 0), 0u) << limited.printed;
  EXPECT_NE(limited.printed.find("   H= "), std::string::npos);
}

// Every input check: IDID = -1, its message byte for byte, nothing computed, the caller's
// arrays unchanged and never touched past their ends.
TEST(Odex, InputChecks) {
  struct Case {
    const char* name;
    std::function<void(OdexCall&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"negative NMAX", [](OdexCall& c) { c.iwork[0] = -1; },
       " WRONG INPUT IWORK(1)=          -1\n"},
      {"two columns", [](OdexCall& c) { c.iwork[1] = 2; },
       " CURIOUS INPUT IWORK(2)=           2\n"},
      {"sequence 6", [](OdexCall& c) { c.iwork[2] = 6; },
       " CURIOUS INPUT IWORK(3)=           6\n"},
      {"sequence -1", [](OdexCall& c) { c.iwork[2] = -1; },
       " CURIOUS INPUT IWORK(3)=          -1\n"},
      {"sequence 3 with dense output",
       [](OdexCall& c) {
         c.iout = 2;
         c.iwork[2] = 3;
       },
       " IWORK(3) NOT COMPATIBLE WITH IOUT\n"},
      {"no dense error control without dense output", [](OdexCall& c) { c.iwork[5] = 1; },
       " ERROR ESTIMATION IN DENSE OUTPUT NOT POSSIBLE, WRONG IWORK(6)=           1\n"},
      {"degree drop 7", [](OdexCall& c) { c.iwork[6] = 7; },
       " WRONG INPUT IWORK(7)=           7\n"},
      {"too many dense components", [](OdexCall& c) { c.iwork[7] = 3; },
       " CURIOUS INPUT IWORK(8)=           3\n"},
      {"dense component outside 1..n",
       [](OdexCall& c) {
         c.iout = 2;
         c.ndc = 1;
         c.iwork.assign(2 * 9 + 21 + 1, 0);
         c.iwork[7] = 1;
         c.iwork[20] = 5;
         c.work.assign(neededWork(2, 9, 1), 0.0);
       },
       " CURIOUS INPUT FOR DENSE COMPONENT IWORK(          21)=           5\n"},
      {"rounding unit 1, above the default step factor", [](OdexCall& c) { c.work[0] = 1.0; },
       " WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:   1.0000000000000000E+00\n"
       " CURIOUS INPUT WORK(3)=   5.0000000000000000E-01\n"},
      {"step factor 1", [](OdexCall& c) { c.work[2] = 1.0; },
       " CURIOUS INPUT WORK(3)=   1.0000000000000000E+00\n"},
      {"LWORK one short", [](OdexCall& c) { c.work.resize(neededWork(2, 9, 0) - 1); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          93\n"},
      {"LIWORK one short", [](OdexCall& c) { c.iwork.resize(2 * 9 + 20); },
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          39\n"},
      {"dense storage for the list of all components that does not fit",
       [](OdexCall& c) {
         c.iout = 2;
         c.iwork.resize(2 * 9 + 21 + 1);
         c.iwork[7] = 2;
         c.iwork[20] = 1;  // the list the driver fills in for ndc = n
         c.iwork[21] = 2;
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=         499\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          41\n"},
      {"arrays shorter than the option slots",
       [](OdexCall& c) {
         c.work.resize(4);
         c.iwork.resize(3);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=          93\n"
       " INSUFF. STORAGE FOR IWORK, MIN. LIWORK=          39\n"},
      {"all checks are made",
       [](OdexCall& c) {
         c.iwork[0] = -5;
         c.iwork[6] = -1;
         c.work[2] = -0.5;
       },
       " WRONG INPUT IWORK(1)=          -5\n"
       " WRONG INPUT IWORK(7)=          -1\n"
       " CURIOUS INPUT WORK(3)=  -5.0000000000000000E-01\n"},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    OdexCall c(2, oscillator, {1.0, 0.0});
    c.work.assign(neededWork(2, 9, 0), 0.0);
    c.iwork.assign(2 * 9 + 21, 0);
    tc.setup(c);
    // Exact lengths, so that the address sanitizer sees any access past the ends.
    c.work.shrink_to_fit();
    c.iwork.shrink_to_fit();
    const auto work = c.work;
    const auto iwork = c.iwork;
    int lwork = static_cast<int>(c.work.size());
    int liwork = static_cast<int>(c.iwork.size());
    testing::internal::CaptureStdout();
    odex_(&c.n, c.f, &c.x, c.y.data(), &c.xend, &c.h, c.rtol.data(), c.atol.data(), &c.itol,
          c.output, &c.iout, c.work.data(), &lwork, c.iwork.data(), &liwork, &c.rdata, &c.idata,
          &c.idid);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), tc.expected);
    EXPECT_EQ(c.idid, -1);
    EXPECT_EQ(c.work, work);
    EXPECT_EQ(c.iwork, iwork);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, (std::vector<double>{1.0, 0.0}));
  }
}

// The exit line's numbers: a fraction with seven digits and exponent letter D.
TEST(Odex, ExitLineNumberFormat) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{1.234567, " 0.1234567D+01"},  {0.0, " 0.0000000D+00"},
                        {-2.5e-3, "-0.2500000D-02"},   {9.99999996, " 0.1000000D+02"},
                        {1e-120, " 0.1000000-119"},    {17.0652165601579625, " 0.1706522D+02"}};
  for (const Case& tc : cases) {
    testing::internal::CaptureStdout();
    Jorvak::rk::MessageLine(6).fractionD(tc.value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(tc.text) + "\n") << tc.value;
  }
}

}  // namespace
