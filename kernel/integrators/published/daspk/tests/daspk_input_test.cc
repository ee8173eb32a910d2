// The driver's answers to bad input and its failure returns: IDID and the message lines,
// byte for byte.

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/daspk/tests/daspk_test_util.h"
#include "kernel/integrators/published/odepack/odepack.h"

namespace {

using daspk_test::Daspk;

// One expected message line as the message routine prints it from an 80-character buffer.
struct Line {
  // Must fit the 80-character buffer that expected() copies it into.
  const char* text;
  // nival and nrval say how many of the integers and reals are printed; both zero means text only.
  int nival = 0, i1 = 0, i2 = 0, nrval = 0;
  double r1 = 0.0, r2 = 0.0;
};

// Sends the lines through the message routine itself, so number formats and spacing in the
// comparison come from the same code as the driver's output.
std::string expected(const std::vector<Line>& lines) {
  testing::internal::CaptureStdout();
  for (const Line& l : lines) {
    char buf[80];
    // The routine takes a blank-padded buffer with explicit lengths, so no terminating null is
    // copied.
    std::memset(buf, ' ', sizeof buf);
    std::memcpy(buf, l.text, std::strlen(l.text));
    const int len = static_cast<int>(std::strlen(l.text)), num = 0, lvl = 0;
    jorvak_xerrwd_(buf, &len, &num, &lvl, &l.nival, &l.i1, &l.i2, &l.nrval, &l.r1, &l.r2, 80);
  }
  return testing::internal::GetCapturedStdout();
}

// Runs f and returns what it wrote to standard output. GoogleTest allows one capture at a time, so
// f must not call expected() or captured() itself.
template <class F>
std::string captured(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Two independent decays, y1' = -y1 and y2' = -2 y2, with solutions exp(-t) and exp(-2t) from a
// start at 1.
void decay_res(const double*, double* y, double* yp, const double*, double* delta, int*, double*,
               int*) {
  delta[0] = yp[0] + y[0];
  delta[1] = yp[1] + 2.0 * y[1];
}

// The starting slopes satisfy the equations exactly: -1 + 1 and -2 + 2 * 1 are both zero, so
// whatever a case reports comes from its own changes.
Daspk decay() { return Daspk(decay_res, {1.0, 1.0}, {-1.0, -2.0}); }

// setup spoils an otherwise valid problem, and lines holds the output that must result.
struct InputCase {
  const char* name;
  std::function<void(Daspk&)> setup;
  std::vector<Line> lines;
};

// Besides the code and the text, this checks that rejected input leaves the solution vector as it
// was and that INFO(1) becomes -1.
TEST(DaspkInput, IllegalInputGivesMinus33AndItsMessage) {
  // Values sit close to the limit where there is one. For two equations the work array needs 50 +
  // 9 * 2 + 4 = 72 entries and gets 71. A zero component with zero absolute tolerance has weight
  // 1e-6 * 0 + 0 = 0. The violated constraint reports index 2 because code -2 demands a negative
  // value and y[1] is 1.
  const InputCase cases[] = {
      {"INFO(1) = 2", [](Daspk& p) { p.inf(1) = 2; },
       {{"DASPK--  ELEMENT (=I1) OF INFO VECTOR IS NOT VALID", 1, 1}}},
      {"INFO(5) = 2", [](Daspk& p) { p.inf(5) = 2; },
       {{"DASPK--  ELEMENT (=I1) OF INFO VECTOR IS NOT VALID", 1, 5}}},
      {"INFO(10) = 4", [](Daspk& p) { p.inf(10) = 4; },
       {{"DASPK--  ELEMENT (=I1) OF INFO VECTOR IS NOT VALID", 1, 10}}},
      {"INFO(18) = 3", [](Daspk& p) { p.inf(18) = 3; },
       {{"DASPK--  ELEMENT (=I1) OF INFO VECTOR IS NOT VALID", 1, 18}}},
      {"NEQ = 0", [](Daspk& p) { p.neq = 0; }, {{"DASPK--  NEQ (=I1) .LE. 0", 1, 0}}},
      {"MAXORD = 6", [](Daspk& p) { p.inf(9) = 1; p.iw(3) = 6; },
       {{"DASPK--  MAXORD (=I1) NOT IN RANGE", 1, 6}}},
      {"short RWORK", [](Daspk& p) { p.lrw = 71; },
       {{"DASPK--  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)", 2, 50 + 9 * 2 + 4, 71}}},
      {"short IWORK", [](Daspk& p) { p.liw = 41; },
       {{"DASPK--  IWORK LENGTH NEEDED, LENIW (=I1), EXCEEDS LIW (=I2)", 2, 42, 41}}},
      {"RTOL < 0", [](Daspk& p) { p.rtol = {-1.0}; },
       {{"DASPK--  SOME ELEMENT OF RTOL IS .LT. 0"}}},
      {"ATOL < 0", [](Daspk& p) { p.atol = {-1.0}; },
       {{"DASPK--  SOME ELEMENT OF ATOL IS .LT. 0"}}},
      {"all tolerances zero", [](Daspk& p) { p.rtol = {0.0}; p.atol = {0.0}; },
       {{"DASPK--  ALL ELEMENTS OF RTOL AND ATOL ARE ZERO"}}},
      {"TSTOP behind TOUT", [](Daspk& p) { p.inf(4) = 1; p.rw(1) = 0.5; },
       {{"DASPK--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)", 0, 0, 0, 2, 0.5, 1.0}}},
      {"HMAX = 0", [](Daspk& p) { p.inf(7) = 1; p.rw(2) = 0.0; },
       {{"DASPK--  HMAX (=R1) .LT. 0.0", 0, 0, 0, 1, 0.0}}},
      {"H0 against TOUT", [](Daspk& p) { p.inf(8) = 1; p.rw(3) = -0.1; },
       {{"DASPK--  TOUT (=R1) BEHIND T (=R2)", 0, 0, 0, 2, 1.0, 0.0}}},
      {"H0 = 0", [](Daspk& p) { p.inf(8) = 1; p.rw(3) = 0.0; },
       {{"DASPK--  INFO(8)=1 AND H0=0.0"}}},
      {"zero weight", [](Daspk& p) { p.inf(2) = 1; p.rtol = {1e-6, 1e-6}; p.atol = {1e-6, 0.0}; p.y[1] = 0.0; },
       {{"DASPK--  SOME ELEMENT OF WT IS .LE. 0.0"}}},
      {"TOUT too close", [](Daspk& p) { p.t = 1.0; p.tout = 1.0 + 1e-16 * 2; },
       {{"DASPK-- TOUT (=R1) TOO CLOSE TO T (=R2) TO START INTEGRATION", 0, 0, 0, 2, 1.0 + 2e-16, 1.0}}},
      {"TSTOP behind T", [](Daspk& p) { p.inf(4) = 1; p.rw(1) = -1.0; },
       {{"DASPK--  INFO(4)=1 AND TSTOP (=R1) BEHIND T (=R2)", 0, 0, 0, 2, -1.0, 0.0}}},
      {"ML = NEQ", [](Daspk& p) { p.inf(6) = 1; p.iw(1) = 2; },
       {{"DASPK--  ML (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 1, 2}}},
      {"MU < 0", [](Daspk& p) { p.inf(6) = 1; p.iw(2) = -1; },
       {{"DASPK--  MU (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 1, -1}}},
      {"TOUT = T", [](Daspk& p) { p.tout = 0.0; },
       {{"DASPK--  TOUT (=R1) IS EQUAL TO T (=R2)", 0, 0, 0, 2, 0.0, 0.0}}},
      {"MAXL = 0", [](Daspk& p) { p.inf(12) = 1; p.inf(13) = 1; p.iw(24) = 0; },
       {{"DASPK--  MAXL (=I1) ILLEGAL. EITHER .LT. 1 OR .GT. NEQ", 1, 0}}},
      {"KMP > MAXL", [](Daspk& p) { p.inf(12) = 1; p.inf(13) = 1; p.iw(24) = 1; p.iw(25) = 2; },
       {{"DASPK--  KMP (=I1) ILLEGAL. EITHER .LT. 1 OR .GT. MAXL", 1, 2}}},
      {"NRMAX < 0", [](Daspk& p) { p.inf(12) = 1; p.inf(13) = 1; p.iw(24) = 2; p.iw(25) = 2; p.iw(26) = -1; },
       {{"DASPK--  NRMAX (=I1) ILLEGAL. .LT. 0", 1, -1}}},
      {"EPLI = 1", [](Daspk& p) { p.inf(12) = 1; p.inf(13) = 1; p.iw(24) = 2; p.iw(25) = 2; p.rw(10) = 1.0; },
       {{"DASPK--  EPLI (=R1) ILLEGAL. EITHER .LE. 0.D0 OR .GE. 1.D0", 0, 0, 0, 1, 1.0}}},
      {"component type 0", [](Daspk& p) { p.inf(16) = 1; p.iw(41) = 1; p.iw(42) = 0; },
       {{"DASPK--  ILLEGAL IWORK VALUE FOR INFO(11) .NE. 0"}}},
      {"initial-value option 0", [](Daspk& p) { p.inf(11) = 2; p.inf(17) = 1; p.iw(32) = 0; p.iw(33) = 1; p.iw(34) = 1; },
       {{"DASPK--  ONE OF THE INPUTS FOR INFO(17) = 1 IS ILLEGAL"}}},
      {"step tolerance 0", [](Daspk& p) { p.inf(11) = 2; p.inf(17) = 1; p.iw(32) = 1; p.iw(33) = 1; p.iw(34) = 1; p.rw(15) = 0.01; },
       {{"DASPK--  ONE OF THE INPUTS FOR INFO(17) = 1 IS ILLEGAL"}}},
      {"constraint code 3", [](Daspk& p) { p.inf(10) = 1; p.iw(41) = 1; p.iw(42) = 3; },
       {{"DASPK--  ILLEGAL IWORK VALUE FOR INFO(10) .NE. 0"}}},
      {"constraint violated", [](Daspk& p) { p.inf(10) = 1; p.iw(41) = 0; p.iw(42) = -2; },
       {{"DASPK--  Y(I) AND IWORK(40+I) (I=I1) INCONSISTENT", 1, 2}}},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh problem for each case, so the INFO(1) = -1 left by one rejection cannot reach the
    // next.
    Daspk p = decay();
    c.setup(p);
    // Copied after setup, because a case may itself change y, as the zero-weight one does.
    const std::vector<double> y0 = p.y;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.idid, -33);
    EXPECT_EQ(p.inf(1), -1);
    // The driver's output is already captured here, so expected() can open a capture of its own.
    EXPECT_EQ(out, expected(c.lines));
    EXPECT_EQ(p.y, y0);
  }
}

// A failed call leaves INFO(1) at -1. Calling again without resetting it must print the three-line
// notice with the old IDID and leave IDID, INFO(1) and the integer work array as they were.
TEST(DaspkInput, CallAfterAFailureReportsAndChangesNothing) {
  Daspk p = decay();
  // TOUT equal to the starting T is an easy way to get the first rejection.
  p.tout = 0.0;
  captured([&] { p.call(); });
  ASSERT_EQ(p.idid, -33);
  // Taken after the first failure, so the comparison covers the second call alone.
  const std::vector<int> iwork = p.iwork;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(out, expected({{"DASPK--  THE LAST STEP TERMINATED WITH A NEGATIVE"},
                           {"DASPK--  VALUE (=I1) OF IDID AND NO APPROPRIATE", 1, -33},
                           {"DASPK--  ACTION WAS TAKEN. RUN TERMINATED"}}));
  EXPECT_EQ(p.idid, -33);
  EXPECT_EQ(p.inf(1), -1);
  EXPECT_EQ(p.iwork, iwork);
}

// Residuals that fail on purpose after t = 0.5.
void stop_res(const double* t, double* y, double* yp, const double*, double* delta, int* ires,
              double*, int*) {
  // The null pointers are harmless because decay_res ignores those parameters. The residual is
  // still filled in, so the flag alone signals the failure.
  decay_res(t, y, yp, nullptr, delta, ires, nullptr, nullptr);
  if (*t > 0.5) *ires = -2;
}
void retry_res(const double* t, double* y, double* yp, const double*, double* delta, int* ires,
               double*, int*) {
  decay_res(t, y, yp, nullptr, delta, ires, nullptr, nullptr);
  // Unlike -2, this value lets the integrator retry with smaller steps. It gives up with IDID -10
  // when the steps just past 0.5 keep failing.
  if (*t > 0.5) *ires = -1;
}
// The residual depends on neither y nor y', so the iteration matrix is all zeros and cannot be
// factored.
void singular_res(const double*, double*, double*, const double*, double* delta, int*, double*,
                  int*) {
  delta[0] = 0.0;
  delta[1] = 0.0;
}

// Each case must stop before TOUT with its own negative IDID, and the printed numbers must agree
// with the state the driver leaves behind.
TEST(DaspkFailures, ReturnsWithTheMessageLinesOfTheirIdid) {
  const char* kAtTH = "DASPK--  AT T (=R1) AND STEPSIZE H (=R2) THE";
  struct Case {
    const char* name;
    daspk_res_t res;
    std::function<void(Daspk&)> setup;
    int idid;
    // A function rather than a fixed list, because the T and step size in the messages are known
    // only after the run.
    std::function<std::vector<Line>(const Daspk&)> lines;
  };
  // In the first case a step limit of 1e-4 means 500 steps cover at most 0.05, far short of TOUT.
  // In the second, tolerances of 1e-20 lie below what double precision can resolve.
  const Case cases[] = {
      {"500 steps", decay_res, [](Daspk& p) { p.inf(7) = 1; p.rw(2) = 1e-4; }, -1,
       [](const Daspk& p) {
         return std::vector<Line>{{"DASPK--  AT CURRENT T (=R1)  500 STEPS", 0, 0, 0, 1, p.t},
                                  {"DASPK--  TAKEN ON THIS CALL BEFORE REACHING TOUT"}};
       }},
      {"too much accuracy", decay_res, [](Daspk& p) { p.rtol = {1e-20}; p.atol = {1e-20}; }, -2,
       [](const Daspk& p) {
         return std::vector<Line>{{"DASPK--  AT T (=R1) TOO MUCH ACCURACY REQUESTED", 0, 0, 0, 1, p.t},
                                  {"DASPK--  FOR PRECISION OF MACHINE. RTOL AND ATOL"},
                                  {"DASPK--  WERE INCREASED TO APPROPRIATE VALUES"}};
       }},
      {"singular matrix", singular_res, [](Daspk&) {}, -8,
       [kAtTH](const Daspk& p) {
         return std::vector<Line>{{kAtTH, 0, 0, 0, 2, p.t, p.rwork[2]},
                                  {"DASPK--  ITERATION MATRIX IS SINGULAR."}};
       }},
      {"IRES = -1", retry_res, [](Daspk&) {}, -10,
       [kAtTH](const Daspk& p) {
         return std::vector<Line>{{kAtTH, 0, 0, 0, 2, p.t, p.rwork[2]},
                                  {"DASPK--  NONLINEAR SYSTEM SOLVER COULD NOT CONVERGE"},
                                  {"DASPK--  BECAUSE IRES WAS EQUAL TO MINUS ONE"}};
       }},
      {"IRES = -2", stop_res, [](Daspk&) {}, -11,
       [](const Daspk& p) {
         return std::vector<Line>{{"DASPK--  AT T (=R1) AND STEPSIZE H (=R2)", 0, 0, 0, 2, p.t, p.rwork[2]},
                                  {"DASPK--  IRES WAS EQUAL TO MINUS TWO"}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Daspk p(c.res, {1.0, 1.0}, {-1.0, -2.0});
    c.setup(p);
    // Set after setup, so it applies to each case, and far enough out that the residuals failing
    // past 0.5 are reached.
    p.tout = 10.0;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.idid, c.idid);
    EXPECT_EQ(p.inf(1), -1);
    // RWORK(4) must hold the same T that is handed back to the caller.
    EXPECT_EQ(p.rw(4), p.t);
    // Built only after the call, since the lines read the final T and the step size in rwork[2].
    EXPECT_EQ(out, expected(c.lines(p)));
  }
}

// Running out of steps is not fatal: the caller resets INFO(1) and the integration goes on from
// where it stopped.
TEST(DaspkFailures, AfterTooMuchWorkTheCallerMayContinue) {
  Daspk p = decay();
  p.inf(7) = 1;
  // At this step limit 500 steps reach at most 0.5, so the first call cannot get to 0.75. The
  // rest, a little over 0.25, fits into the second call.
  p.rw(2) = 1e-3;
  p.tout = 0.75;
  captured([&] { p.call(); });
  ASSERT_EQ(p.idid, -1);
  EXPECT_EQ(p.iw(11), 500);
  // Acknowledges the failure. Left at -1, the next call would only print the notice checked in
  // CallAfterAFailureReportsAndChangesNothing.
  p.inf(1) = 1;
  captured([&] { p.call(); });
  EXPECT_EQ(p.idid, 3);
  // Exact equality is intended: IDID 3 returns the solution at TOUT itself, not at the end of an
  // internal step.
  EXPECT_EQ(p.t, 0.75);
  EXPECT_NEAR(p.y[0], std::exp(-0.75), 1e-5);
}

// The driver writes larger tolerances back into the caller's arrays, so repeating the call with
// INFO(1) set to 1 can succeed.
TEST(DaspkFailures, TooMuchAccuracyRaisesTheTolerances) {
  Daspk p = decay();
  p.rtol = {1e-20};
  p.atol = {1e-20};
  captured([&] { p.call(); });
  ASSERT_EQ(p.idid, -2);
  EXPECT_GT(p.rtol[0], 1e-20);
  // Both started at 1e-20 and are raised alike, so they must still be equal.
  EXPECT_EQ(p.rtol[0], p.atol[0]);
  // The raised tolerances are just at the limit; a second raise may follow.
  for (int i = 0; i < 3 && p.idid != 3; ++i) {
    // Needed before every repeat, since each failure sets it to -1 again. The loop ends early once
    // TOUT is reached.
    p.inf(1) = 1;
    captured([&] { p.call(); });
  }
  EXPECT_EQ(p.idid, 3);
}

}  // namespace
