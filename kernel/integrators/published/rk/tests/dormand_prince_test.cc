// DOPRI5 and DOP853 share their call, options, counters and failure protocol: every case
// below runs for both codes; the code-specific cases follow at the end.
#include "kernel/integrators/published/rk/rk_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/tests/explicit_rk_call.h"
#include "kernel/integrators/published/rk/tests/rk_problems.h"

namespace {

using rk_test::DormandPrinceCall;
using rk_test::DormandPrinceCode;

// State shared with the plain C callbacks of a run (the codes are not re-entrant anyway).
struct Observed {
  const DormandPrinceCode* code = nullptr;
  int rhsCalls = 0;
  int outputCalls = 0;
  std::vector<double> previousY;
  std::function<void(int, double, double, double*, int*)> onOutput;  // nr, xold, x, y, oflag
  std::function<void(double, double, double*, int*, int*)> onDense;  // xold, x, coef, clist, ndc
};
Observed observed;

JorvakRkRhs innerRhs = nullptr;
void countingRhs(const int* n, const double* x, const double* y, double* f, double* rdata,
                 int* idata) {
  ++observed.rhsCalls;
  innerRhs(n, x, y, f, rdata, idata);
}

// Counts the calls, keeps the last solution and hands every accepted step with dense
// output of all components to onDense.
void checkingOutput(int* nr, double* xold, double* x, double* y, int* n, double* coef,
                    int* clist, int* ndc, double*, int*, int* oflag) {
  ++observed.outputCalls;
  if (*nr > 1 && *ndc == *n && observed.onDense) observed.onDense(*xold, *x, coef, clist, ndc);
  observed.previousY.assign(y, y + *n);
  if (observed.onOutput) observed.onOutput(*nr, *xold, *x, y, oflag);
}

// Runs the call at the tolerance tol, every step's dense output of all components handed to
// checkingOutput.
void runWithDenseOutput(DormandPrinceCall& c, double tol) {
  c.rtol = {tol};
  c.atol = {tol};
  c.iout = 2;
  c.ndc = c.n;
  c.output = checkingOutput;
  c.run();
}

void decay(const int* n, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < *n; ++i) f[i] = -y[i];
}

void oscillator(const int*, const double*, const double* y, double* f, double*, int*) {
  f[0] = y[1];
  f[1] = -y[0];
}

// y' = -1000 (y - cos x): stiff, so that the stiffness detection must fire.
void stiffRelaxation(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = -1000.0 * (y[0] - std::cos(*x));
}

std::vector<double> arenstorfStart() {
  return std::vector<double>(rk_test::arenstorfStart, rk_test::arenstorfStart + 4);
}

class DormandPrince : public testing::TestWithParam<const DormandPrinceCode*> {
 protected:
  const DormandPrinceCode& code() const { return *GetParam(); }
  DormandPrinceCall call(int n, JorvakRkRhs f, std::vector<double> y0) const {
    return DormandPrinceCall(code(), n, f, std::move(y0));
  }
  void SetUp() override {
    observed = Observed();
    observed.code = GetParam();
  }
};

// Counters against the method: the stages of every step, the new derivative and the
// further stages of the dense output at every accepted step, two at the start (f at x0 and
// the initial step estimate). (Errors against the reference, the counter against the calls
// and the dense output at the step ends: the harness over all published codes.)
TEST_P(DormandPrince, CountersFollowTheMethod) {
  for (double tol : {1e-6, 1e-10}) {
    SCOPED_TRACE("tolerance " + std::to_string(tol));
    SetUp();
    innerRhs = rk_test::arenstorf;
    DormandPrinceCall c = call(4, countingRhs, arenstorfStart());
    c.xend = rk_test::arenstorfPeriod;
    runWithDenseOutput(c, tol);
    ASSERT_EQ(c.idid, 1) << c.printed;
    EXPECT_EQ(c.printed, "");
    EXPECT_EQ(c.evaluations(),
              2 + code().stagesPerStep * c.steps() + code().perAccepted * c.accepted());
    EXPECT_EQ(observed.outputCalls, c.accepted() + 1);
    EXPECT_LE(c.accepted() + c.rejected(), c.steps());
    EXPECT_LE(c.steps() - c.accepted() - c.rejected(), 3);  // rejections before the first acceptance
    // The component list of ndc = n is filled by the driver.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c.iwork[19 + i], i);
  }
}

// The continuous extension inside the steps against the closed form of an oscillator.
TEST_P(DormandPrince, DenseOutputInsideTheStepsFollowsTheSolution) {
  double worst = 0.0;
  observed.onDense = [&](double xold, double x, double* coef, int* clist, int* ndc) {
    for (double theta : {0.1, 0.25, 0.5, 0.75, 0.9}) {
      const double s = xold + theta * (x - xold);
      for (int comp = 1; comp <= 2; ++comp) {
        const double exact = comp == 1 ? std::cos(s) : -std::sin(s);
        worst = std::max(worst, std::fabs(code().dense(&comp, &s, coef, clist, ndc) - exact));
      }
    }
  };
  DormandPrinceCall c = call(2, oscillator, {1.0, 0.0});
  c.xend = 10.0;
  c.rtol = {1e-10};
  c.atol = {1e-10};
  c.iout = 2;
  c.ndc = 2;
  c.output = checkingOutput;
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_LT(worst, 1e-8);
  EXPECT_NEAR(c.y[0], std::cos(10.0), 1e-8);
}

TEST_P(DormandPrince, PartialComponentListAndComponentWithoutDenseOutput) {
  static double value2 = 0.0;
  static double value1 = 0.0;
  static DormandPrinceCode const* current = nullptr;
  current = &code();
  struct Out {
    static void out(int* nr, double*, double* x, double*, int*, double* coef, int* clist,
                    int* ndc, double*, int*, int*) {
      if (*nr != 2) return;
      int c2 = 2, c1 = 1;
      value2 = current->dense(&c2, x, coef, clist, ndc);
      value1 = current->dense(&c1, x, coef, clist, ndc);
    }
  };
  DormandPrinceCall c = call(2, oscillator, {1.0, 0.0});
  c.iout = 2;
  c.ndc = 1;
  c.size();
  c.iwork[20] = 2;  // dense output for component 2 only
  c.output = Out::out;
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_EQ(c.iwork[20], 2);  // a partial list is taken unchanged
  EXPECT_TRUE(std::isfinite(value2));
  EXPECT_TRUE(std::isnan(value1));
  EXPECT_EQ(c.printed, " NO DENSE OUTPUT AVAILABLE FOR COMP.           1\n");
}

TEST_P(DormandPrince, BackwardIntegrationAndVectorTolerances) {
  DormandPrinceCall c = call(2, decay, {1.0, 2.0});
  c.x = 1.0;
  c.xend = -1.0;
  c.itol = 1;
  c.rtol = {1e-9, 1e-9};
  c.atol = {1e-12, 1e-12};
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_DOUBLE_EQ(c.x, -1.0);
  EXPECT_NEAR(c.y[0], std::exp(2.0), 1e-7);
  EXPECT_NEAR(c.y[1], 2.0 * std::exp(2.0), 2e-7);
  EXPECT_LT(c.work[6], 0.0);  // proposed next step points backwards
}

// An output routine that changes y and says so (oflag = 2) gets f evaluated afresh.
TEST_P(DormandPrince, OutputRoutineThatChangesTheSolution) {
  bool doubled = false;
  observed.onOutput = [&](int, double, double x, double* y, int* oflag) {
    if (!doubled && x >= 0.5) {
      y[0] *= 2.0;
      *oflag = 2;
      doubled = true;
      observed.previousY[0] = y[0];
    }
  };
  DormandPrinceCall c = call(1, decay, {1.0});
  c.xend = 2.0;
  c.rtol = {1e-10};
  c.atol = {1e-10};
  c.iout = 1;
  c.output = checkingOutput;
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_NEAR(c.y[0], 2.0 * std::exp(-2.0), 1e-8);
}

TEST_P(DormandPrince, OutputRoutineStopsTheIntegration) {
  // Stop at the first call: nothing is integrated, X and y stay.
  observed.onOutput = [](int nr, double, double, double*, int* oflag) {
    if (nr == 1) *oflag = -1;
  };
  DormandPrinceCall first = call(1, decay, {1.0});
  first.iout = 1;
  first.output = checkingOutput;
  first.run();
  EXPECT_EQ(first.idid, 2);
  EXPECT_EQ(first.x, 0.0);
  EXPECT_EQ(first.y[0], 1.0);
  EXPECT_EQ(first.accepted(), 0);

  // Stop after the third accepted step.
  observed.onOutput = [](int nr, double, double, double*, int* oflag) {
    if (nr == 4) *oflag = -1;
  };
  DormandPrinceCall later = call(1, decay, {1.0});
  later.iout = 1;
  later.output = checkingOutput;
  later.run();
  EXPECT_EQ(later.idid, 2);
  EXPECT_EQ(later.accepted(), 3);
  EXPECT_GT(later.x, 0.0);
  EXPECT_NEAR(later.y[0], std::exp(-later.x), 1e-5);
}

TEST_P(DormandPrince, StiffnessDetection) {
  // Messages on: one warning, the integration goes on to the end.
  DormandPrinceCall loud = call(1, stiffRelaxation, {0.0});
  loud.xend = 2.0;
  loud.size();
  loud.iwork[3] = 1;  // test at every accepted step
  loud.run();
  EXPECT_EQ(loud.idid, 1);
  const std::string text = " THE PROBLEM SEEMS TO BECOME STIFF AT X = ";
  ASSERT_EQ(loud.printed.rfind(text, 0), 0u) << loud.printed;
  EXPECT_EQ(loud.printed.find(text, 1), std::string::npos);  // only once

  // Messages off: the call ends with -4 at the last point reached, silently.
  DormandPrinceCall quiet = call(1, stiffRelaxation, {0.0});
  quiet.xend = 2.0;
  quiet.size();
  quiet.iwork[3] = 1;
  quiet.iwork[2] = -1;
  quiet.run();
  EXPECT_EQ(quiet.idid, -4);
  EXPECT_EQ(quiet.printed, "");
  EXPECT_GT(quiet.x, 0.0);
  EXPECT_LT(quiet.x, 2.0);
  EXPECT_NEAR(quiet.y[0], std::cos(quiet.x), 1e-2);

  // A negative test interval switches the test off.
  DormandPrinceCall never = call(1, stiffRelaxation, {0.0});
  never.xend = 2.0;
  never.size();
  never.iwork[3] = -1;
  never.iwork[2] = -1;
  never.run();
  EXPECT_EQ(never.idid, 1);
}

TEST_P(DormandPrince, StepLimitAndStepSizeFailures) {
  const std::string exitLine = std::string(" EXIT OF ") + code().name + " AT X=";
  DormandPrinceCall limited = call(4, rk_test::arenstorf, arenstorfStart());
  limited.xend = rk_test::arenstorfPeriod;
  limited.size();
  limited.iwork[0] = 5;
  limited.run();
  EXPECT_EQ(limited.idid, -2);
  EXPECT_EQ(limited.steps(), 6);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "%s%18.4E\n MORE THAN NMAX =           5 STEPS ARE NEEDED\n", exitLine.c_str(),
                limited.x);
  EXPECT_EQ(limited.printed, expected);
  EXPECT_GT(limited.x, 0.0);

  // DOPRI5 keeps its historical spelling of the message; DOP853 spells it right.
  const char* tooSmall = &code() == &rk_test::dopri5Code ? " STEP SIZE T0O SMALL, H="
                                                         : " STEP SIZE TOO SMALL, H=";
  DormandPrinceCall tiny = call(1, decay, {1.0});
  tiny.x = 1.0;
  tiny.xend = 2.0;
  tiny.size();
  tiny.work[6] = 1e-20;
  tiny.run();
  EXPECT_EQ(tiny.idid, -3);
  EXPECT_EQ(tiny.printed, exitLine + "        1.0000E+00\n" + tooSmall + "   9.9999999999999995E-21\n");
  EXPECT_EQ(tiny.y[0], 1.0);

  // An empty interval with default maximal and initial step ends at the first step.
  DormandPrinceCall empty = call(1, decay, {1.0});
  empty.xend = 0.0;
  empty.run();
  EXPECT_EQ(empty.idid, -3);
}

// Every input check: IDID = -1, its message byte for byte, nothing computed, the caller's
// arrays unchanged and never touched past their ends. "%W" in an expected text stands for
// the code's smallest LWORK for n = 2 and ndc dense components ("%W3": ndc = 3).
TEST_P(DormandPrince, InputChecks) {
  const bool dop853 = &code() == &rk_test::dop853Code;
  struct Case {
    const char* name;
    std::function<void(DormandPrinceCall&)> setup;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"negative NMAX", [](DormandPrinceCall& c) { c.iwork[0] = -1; },
       " WRONG INPUT IWORK(1)=          -1\n"},
      {"coefficient choice 4", [](DormandPrinceCall& c) { c.iwork[1] = 4; },
       " CURIOUS INPUT IWORK(2)=           4\n"},
      {"coefficient choice -2", [](DormandPrinceCall& c) { c.iwork[1] = -2; },
       " CURIOUS INPUT IWORK(2)=          -2\n"},
      {"too many dense components", [](DormandPrinceCall& c) { c.iwork[4] = 3; },
       " CURIOUS INPUT IWORK(5)=           3\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=%W3\n"
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          23\n"},
      {"negative dense components", [](DormandPrinceCall& c) { c.iwork[4] = -1; },
       " CURIOUS INPUT IWORK(5)=          -1\n"},
      {"rounding unit 1", [](DormandPrinceCall& c) { c.work[0] = 1.0; },
       " WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:   1.0000000000000000E+00\n"},
      {"rounding unit 1e-40", [](DormandPrinceCall& c) { c.work[0] = 1e-40; },
       " WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:   9.9999999999999993E-41\n"},
      {"safety factor 1", [](DormandPrinceCall& c) { c.work[1] = 1.0; },
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   1.0000000000000000E+00\n"},
      {"safety factor 1e-5", [](DormandPrinceCall& c) { c.work[1] = 1e-5; },
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   1.0000000000000001E-05\n"},
      {"beta above 0.2", [](DormandPrinceCall& c) { c.work[4] = 0.3; },
       " CURIOUS INPUT FOR BETA: WORK(5)=   2.9999999999999999E-01\n"},
      {"LWORK one short", [](DormandPrinceCall& c) { c.work.resize(c.neededWork() - 1); },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=%W\n"},
      {"LIWORK one short", [](DormandPrinceCall& c) { c.iwork.resize(19); },
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          20\n"},
      {"component list of all n components that does not fit",
       [](DormandPrinceCall& c) {
         c.iout = 2;
         c.ndc = 2;
         c.iwork.resize(21);
         c.iwork[4] = 2;
         c.work.resize(c.neededWork());
       },
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          22\n"},
      {"arrays shorter than the option slots",
       [](DormandPrinceCall& c) {
         c.work.resize(3);
         c.iwork.resize(2);
       },
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=%W\n"
       " INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=          20\n"},
      {"dense component outside 1..n",
       [](DormandPrinceCall& c) {
         c.iout = 2;
         c.ndc = 1;
         c.iwork[4] = 1;
         c.iwork.resize(21);
         c.iwork[20] = 3;
         c.work.resize(c.neededWork());
       },
       " CURIOUS INPUT FOR DENSE COMPONENT IWORK(          21)=           3\n"},
      {"all checks are made",
       [](DormandPrinceCall& c) {
         c.iwork[0] = -5;
         c.work[1] = 2.0;
         c.work.resize(10);
       },
       " WRONG INPUT IWORK(1)=          -5\n"
       " CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=   2.0000000000000000E+00\n"
       " INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=%W\n"},
  };
  // DOP853 has the one published set of coefficients: choices 2 and 3 are refused rather
  // than run with none (DOPRI5 runs its one set for them, see below).
  std::vector<Case> all = cases;
  if (dop853) {
    all.push_back({"coefficient choice 2", [](DormandPrinceCall& c) { c.iwork[1] = 2; },
                   " CURIOUS INPUT IWORK(2)=           2\n"});
    all.push_back({"coefficient choice 3", [](DormandPrinceCall& c) { c.iwork[1] = 3; },
                   " CURIOUS INPUT IWORK(2)=           3\n"});
  }
  auto lworkText = [&](int ndc) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%12d", code().workVectors * 2 + code().denseCoefficients * ndc + 20);
    return std::string(buf);
  };
  for (const Case& tc : all) {
    SCOPED_TRACE(tc.name);
    std::string expected = tc.expected;
    for (std::size_t at; (at = expected.find("%W3")) != std::string::npos;)
      expected.replace(at, 3, lworkText(3));
    for (std::size_t at; (at = expected.find("%W")) != std::string::npos;)
      expected.replace(at, 2, lworkText(0));
    DormandPrinceCall c = call(2, oscillator, {1.0, 0.0});
    c.work.assign(c.neededWork(), 0.0);
    c.iwork.assign(20, 0);
    tc.setup(c);
    // Exact lengths, so that the address sanitizer sees any access past the ends.
    c.work.shrink_to_fit();
    c.iwork.shrink_to_fit();
    const auto work = c.work;
    const auto iwork = c.iwork;
    int lwork = static_cast<int>(c.work.size());
    int liwork = static_cast<int>(c.iwork.size());
    testing::internal::CaptureStdout();
    code().driver(&c.n, c.f, &c.x, c.y.data(), &c.xend, c.rtol.data(), c.atol.data(), &c.itol,
                  c.output, &c.iout, c.work.data(), &lwork, c.iwork.data(), &liwork,
                  c.rdata.data(), c.idata.data(), &c.idid);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(c.idid, -1);
    EXPECT_EQ(c.work, work);
    EXPECT_EQ(c.iwork, iwork);
    EXPECT_EQ(c.x, 0.0);
    EXPECT_EQ(c.y, (std::vector<double>{1.0, 0.0}));

    // With a negative message unit the same call fails silently.
    if (c.iwork.size() >= 3) {
      c.iwork[2] = -1;
      testing::internal::CaptureStdout();
      code().driver(&c.n, c.f, &c.x, c.y.data(), &c.xend, c.rtol.data(), c.atol.data(),
                    &c.itol, c.output, &c.iout, c.work.data(), &lwork, c.iwork.data(), &liwork,
                    c.rdata.data(), c.idata.data(), &c.idid);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(c.idid, -1);
    }
  }
}

TEST_P(DormandPrince, DenseOutputWithoutIout2WarnsAndRuns) {
  DormandPrinceCall c = call(2, oscillator, {1.0, 0.0});
  c.ndc = 2;
  c.iout = 1;
  c.run();
  EXPECT_EQ(c.idid, 1);
  EXPECT_EQ(c.printed, " WARNING: PUT IOUT=2 FOR DENSE OUTPUT \n");
}

INSTANTIATE_TEST_SUITE_P(Codes, DormandPrince,
                         testing::Values(&rk_test::dopri5Code, &rk_test::dop853Code),
                         [](const testing::TestParamInfo<const DormandPrinceCode*>& info) {
                           return std::string(info.param->name);
                         });

// ---- DOPRI5 only ------------------------------------------------------------------------

// The coefficients satisfy the row-sum and quadrature conditions of the 5(4) pair.
TEST(Dopri5, CoefficientsSatisfyTheOrderConditions) {
  double c2, c3, c4, c5, e1, e3, e4, e5, e6, e7, a21, a31, a32, a41, a42, a43, a51, a52, a53,
      a54, a61, a62, a63, a64, a65, a71, a73, a74, a75, a76, d1, d3, d4, d5, d6, d7;
  cdopri_(&c2, &c3, &c4, &c5, &e1, &e3, &e4, &e5, &e6, &e7, &a21, &a31, &a32, &a41, &a42, &a43,
          &a51, &a52, &a53, &a54, &a61, &a62, &a63, &a64, &a65, &a71, &a73, &a74, &a75, &a76,
          &d1, &d3, &d4, &d5, &d6, &d7);
  EXPECT_NEAR(a21, c2, 1e-15);
  EXPECT_NEAR(a31 + a32, c3, 1e-15);
  EXPECT_NEAR(a41 + a42 + a43, c4, 1e-14);
  EXPECT_NEAR(a51 + a52 + a53 + a54, c5, 1e-14);
  EXPECT_NEAR(a61 + a62 + a63 + a64 + a65, 1.0, 1e-14);
  const double c[7] = {0.0, c2, c3, c4, c5, 1.0, 1.0};
  const double b[7] = {a71, 0.0, a73, a74, a75, a76, 0.0};
  const double e[7] = {e1, 0.0, e3, e4, e5, e6, e7};
  for (int q = 1; q <= 5; ++q) {
    double fifth = 0.0, fourth = 0.0;
    for (int i = 0; i < 7; ++i) {
      fifth += b[i] * std::pow(c[i], q - 1);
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

TEST(Dopri5, CoefficientChoicesAllRunTheDormandPrinceCoefficients) {
  DormandPrinceCall reference(rk_test::dopri5Code, 4, rk_test::arenstorf, arenstorfStart());
  reference.xend = 2.0;
  reference.run();
  ASSERT_EQ(reference.idid, 1);
  for (int choice : {1, 2, 3}) {
    SCOPED_TRACE(choice);
    DormandPrinceCall c(rk_test::dopri5Code, 4, rk_test::arenstorf, arenstorfStart());
    c.xend = 2.0;
    c.size();
    c.iwork[1] = choice;
    c.run();
    ASSERT_EQ(c.idid, 1);
    EXPECT_EQ(c.y, reference.y);
    EXPECT_EQ(c.steps(), reference.steps());
  }
}

// ---- DOP853 only ------------------------------------------------------------------------

// Fixed steps (HMAX = initial step = interval / steps, loose tolerance) on the oscillator:
// the error at the end falls by 2^8 when the step is halved.
TEST(Dop853, ConvergesWithOrderEight) {
  double errors[2];
  for (int k = 0; k < 2; ++k) {
    const int steps = 8 << k;
    DormandPrinceCall c(rk_test::dop853Code, 2, oscillator, {1.0, 0.0});
    c.xend = 8.0;
    c.rtol = {1.0};
    c.atol = {1.0};
    c.size();
    c.work[5] = c.xend / steps;
    c.work[6] = c.xend / steps;
    c.run();
    ASSERT_EQ(c.idid, 1);
    ASSERT_EQ(c.accepted(), steps);
    errors[k] = std::hypot(c.y[0] - std::cos(8.0), c.y[1] + std::sin(8.0));
  }
  EXPECT_NEAR(std::log2(errors[0] / errors[1]), 8.0, 0.5);
}

// y' = 1000 (y - cos x) is stiff backwards. DOP853 forms its stiffness estimate with |h|
// and detects it; DOPRI5's signed estimate is negative there and never does.
void stiffBackwards(const int*, const double* x, const double* y, double* f, double*, int*) {
  f[0] = 1000.0 * (y[0] - std::cos(*x));
}

TEST(Dop853, StiffnessIsDetectedBackwardsToo) {
  for (const DormandPrinceCode* code : {&rk_test::dop853Code, &rk_test::dopri5Code}) {
    DormandPrinceCall c(*code, 1, stiffBackwards, {std::cos(2.0)});
    c.x = 2.0;
    c.xend = 0.0;
    c.size();
    c.iwork[3] = 1;
    c.iwork[2] = -1;
    c.run();
    if (code == &rk_test::dop853Code) {
      EXPECT_EQ(c.idid, -4);
      EXPECT_GT(c.x, 0.0);
    } else {
      EXPECT_EQ(c.idid, 1);
    }
    EXPECT_NEAR(c.y[0], std::cos(c.x), 1e-2) << code->name;
  }
}

// A wheel rolling on at 10 m/s without slip: v' = -21 s, w' = 279 s / 0.2917 of its slip
// s = v - 0.2917 w (a stiff rest of rate 300), its start off by 1e-14 m/s, a rounding error.
// The error test passes on a rest at any step, and a step far beyond the stability boundary
// amplifies the rounding in its stages: inside and at the end of the steps the wheel must stay
// at its speed to the tolerance all the same.
constexpr double rollingRadius = 0.2917;

void rollingWheel(const int*, const double*, const double* y, double* f, double*, int*) {
  const double slip = y[0] - rollingRadius * y[1];
  f[0] = -21.0 * slip;
  f[1] = 279.0 / rollingRadius * slip;
}

TEST(Dop853, StaysOnAStiffRestInsideAndAtTheEndOfItsSteps) {
  const double speed = 10.0;
  for (double tol : {1e-6, 1e-8}) {
    observed = Observed();
    double worst = 0.0;
    observed.onDense = [&](double xold, double x, double* coef, int* clist, int* ndc) {
      for (double theta : {0.1, 0.25, 0.5, 0.75, 0.9}) {
        const double s = xold + theta * (x - xold);
        int comp = 1;
        worst = std::max(worst, std::fabs(contd8_(&comp, &s, coef, clist, ndc) - speed));
      }
    };
    DormandPrinceCall c(rk_test::dop853Code, 2, rollingWheel, {speed + 1e-14, speed / rollingRadius});
    runWithDenseOutput(c, tol);
    ASSERT_EQ(c.idid, 1);
    const double scale = tol + tol * speed;
    EXPECT_LT(worst, scale) << "at the tolerance " << tol;
    EXPECT_NEAR(c.y[0], speed, scale) << "at the tolerance " << tol;
  }
}

// With IOUT = 1 the output routine runs after every step, with no dense output prepared:
// h_prev of condo8_ stays 1.0. A negative IOUT never calls it.
TEST(Dop853, OutputWithoutDenseOutputAndNegativeIout) {
  static int calls = 0;
  static double stepLength = 0.0;
  struct Out {
    static void out(int*, double*, double*, double*, int*, double*, int*, int*, double*, int*,
                    int*) {
      ++calls;
      stepLength = condo8_.stepLength;
    }
  };
  DormandPrinceCall c(rk_test::dop853Code, 2, oscillator, {1.0, 0.0});
  c.iout = 1;
  c.output = Out::out;
  c.run();
  ASSERT_EQ(c.idid, 1);
  EXPECT_EQ(calls, c.accepted() + 1);
  EXPECT_EQ(stepLength, 1.0);

  calls = 0;
  DormandPrinceCall never(rk_test::dop853Code, 2, oscillator, {1.0, 0.0});
  never.iout = -1;
  never.output = Out::out;
  never.run();
  ASSERT_EQ(never.idid, 1);
  EXPECT_EQ(calls, 0);
}

}  // namespace
