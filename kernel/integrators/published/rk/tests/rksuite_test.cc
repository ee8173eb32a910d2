// RKSUITE: the pairs on Arenstorf's orbit through SETUP, CT and INTRP, the stiffness
// diagnosis, the global error assessment, the warnings and the catastrophic errors (raised
// as exceptions; those that leave the code's records set run in a child).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/integrators/published/rk/rk_internal.h"
#include "kernel/integrators/published/rk/rksuite.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/child_process.h"
#include "testsupport/reference_problems.h"

namespace {

// Counts calls of arenstorf, vanDerPol1000 and analytic; blowUp leaves it alone. It is shared by
// the tests, so a test that reads it sets it to zero first.
int evaluations = 0;

// Adapts the shared problem to RKSUITE's signature, which has no data argument; hence the null
// pointer.
void arenstorf(const double* t, const double* y, double* yp) {
  ++evaluations;
  jorvak_test::arenstorf(*t, y, yp, nullptr);
}

// Van der Pol with mu = 1000 in its unscaled form.
void vanDerPol1000(const double*, const double* y, double* yp) {
  ++evaluations;
  yp[0] = y[1];
  yp[1] = 1000.0 * ((1.0 - y[0] * y[0]) * y[1]) - y[0];
}

// y' = y^2 from 1 at 0: blows up at t = 1.
void blowUp(const double*, const double* y, double* yp) { yp[0] = y[0] * y[0]; }

// A harmonic oscillator and a logistic equation, solved in closed form.
void analytic(const double*, const double* y, double* yp) {
  ++evaluations;
  yp[0] = y[1];
  yp[1] = -y[0];
  yp[2] = y[2] * (1.0 - y[2]);
}
// Belongs to the start (1, 0, 0.25) at t = 0: the logistic component is 1 / (1 + 3) there.
void analyticSolution(double t, double* y) {
  y[0] = std::cos(t);
  y[1] = -std::sin(t);
  y[2] = 1.0 / (1.0 + 3.0 * std::exp(-t));
}

// Workspace per equation times neq, with an extra share when the global error is assessed. Method
// 2 with four equations needs 4 * 14 = 56, or 4 * 26 = 104 with assessment. The method must be 1,
// 2 or 3, as it indexes the tables.
int workLength(int method, int neq, bool errass) {
  const int base[] = {10, 14, 16};
  const int extra[] = {5, 12, 5};
  return neq * (base[method - 1] + (errass ? extra[method - 1] : 0));
}

// Input of SETUP: y0 and thres must each hold neq entries, since only their data pointers are
// passed on.
struct Problem {
  int neq;
  double tstart, tend;
  std::vector<double> y0;
  std::vector<double> thres;
};

// Four equations from t = 0 with the same threshold for each component; only the end of the
// interval varies.
Problem arenstorfProblem(double tend) {
  return {4, 0.0, tend, {jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4},
          std::vector<double>(4, 1e-10)};
}

// A problem set up with the message switch as given; the work arrays are members.
struct RksuiteRun {
  // Declared ahead of the vectors because members are initialised in declaration order. SETUP gets
  // pointers into this copy, so the caller's Problem may be a temporary.
  Problem p;
  int method;
  std::vector<double> work, wrkint;
  std::vector<double> y, yp;
  double t = 0.0;
  RksuiteRun(const Problem& problem, double tol, int method_, bool errass = false, int mesage = 0,
      double hstart = 0.0)
      : p(problem), method(method_), work(workLength(method_, problem.neq, errass)),
        wrkint(static_cast<std::size_t>(problem.neq) * 6), y(problem.y0), yp(problem.neq) {
    // The lengths are passed by address and need named variables. The final 1 in the call is the
    // length of the character argument \"C\", as Fortran's convention requires.
    const int lenwrk = static_cast<int>(work.size()), ea = errass ? 1 : 0;
    setup_(&p.neq, &p.tstart, p.y0.data(), &p.tend, &tol, p.thres.data(), &method, "C", &ea,
           &hstart, work.data(), &lenwrk, &mesage, 1);
  }
  // Advances the problem by one CT call, overwriting t, y and yp in place, and returns CT's flag.
  // A caller that needs the old point must copy it beforehand. The step length is handed out only
  // on request.
  int step(JorvakRksuiteDerivative f, double* taken = nullptr) {
    int flag = 0;
    double h = 0.0;
    ct_(f, &t, y.data(), yp.data(), work.data(), &flag, &h);
    if (taken) *taken = h;
    return flag;
  }
  // Evaluates the interpolant of the latest step at tw. Both yw and ypw need room for nwant
  // entries, and a successful step must come first.
  void interpolate(JorvakRksuiteDerivative f, double tw, double* yw, double* ypw, int nwant,
                   char req = 'B') {
    // Taken from the vector at each call, so that a test can shrink wrkint and have the shorter
    // length reported to INTRP.
    const int lenint = static_cast<int>(wrkint.size());
    intrp_(&tw, &req, &nwant, yw, ypw, f, work.data(), wrkint.data(), &lenint, 1);
  }
};

double maxDiff(const double* a, const double* b, int n) {
  double d = 0.0;
  for (int i = 0; i < n; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// Integrates Arenstorf's orbit past one period and interpolates at the period, where the
// orbit is back at its start; returns that error.
double arenstorfErrorAtPeriod(int method, double tol) {
  // The interval extends a quarter period beyond the point of interest, so the period falls inside
  // a step and is reached by interpolation instead of by shortening a step.
  RksuiteRun run(arenstorfProblem(1.25 * jorvak_test::arenstorfPeriod), tol, method);
  const double period = jorvak_test::arenstorfPeriod;
  int flag = 1;
  while (run.t < period) {
    flag = run.step(arenstorf);
    // Flag 3 warns of much work and the run may go on. For other flags the NAN makes the callers'
    // EXPECT_LT fail, because a comparison with NAN is false.
    if (flag != 1 && flag != 3) return NAN;
  }
  double yw[4], ypw[4];
  run.interpolate(arenstorf, period, yw, ypw, 4);
  // Compares the two positions and leaves out the velocities.
  return maxDiff(yw, jorvak_test::arenstorfStart, 2);
}

// ---- Arenstorf through SETUP, CT and INTRP -----------------------------------------------

TEST(Rksuite, ArenstorfErrorFallsWithTheTolerance) {
  struct Case {
    int method;
    std::vector<double> tols;
  };
  for (const Case& c : {Case{1, {1e-4, 1e-6, 1e-8}}, Case{2, {1e-5, 1e-7, 1e-9, 1e-11}}}) {
    // Infinity divided by 5 is still infinity, so the first tolerance passes the ratio test with
    // any finite error.
    double previous = INFINITY;
    for (double tol : c.tols) {
      const double err = arenstorfErrorAtPeriod(c.method, tol);
      SCOPED_TRACE("method " + std::to_string(c.method) + " tol " + std::to_string(tol));
      // The tolerance drops by a factor of 100 between entries while the error need only drop by
      // 5, which leaves room for an irregular error behaviour.
      EXPECT_LT(err, previous / 5.0);
      EXPECT_LT(err, 1e5 * tol);
      previous = err;
    }
    // For these lists the bound equals 1e5 times the last tolerance: 1e5 * 1e-8 = 1e-3 and 1e5 *
    // 1e-11 = 1e-6. Changing a list means adjusting this line.
    EXPECT_LT(previous, c.method == 1 ? 1e-3 : 1e-6);
  }
}

TEST(Rksuite, InterpolantInsideTheStepsAgreesWithTheStepEnds) {
  // The interpolant of step k at the end of step k-1 gives the solution there (to the
  // local error), and at its own end the current solution exactly; its derivative at
  // the end is the current derivative.
  for (int method : {1, 2}) {
    RksuiteRun run(arenstorfProblem(jorvak_test::arenstorfPeriod), 1e-8, method);
    std::vector<double> previous(4);
    double tPrevious = 0.0;
    double worst = 0.0;
    // At most 200 steps are examined; the orbit need not be completed.
    for (int k = 0; k < 200 && run.t < run.p.tend; ++k) {
      // Copied before the step, which overwrites y and t.
      previous = run.y;
      tPrevious = run.t;
      ASSERT_EQ(run.step(arenstorf), 1);
      double yw[4], ypw[4];
      run.interpolate(arenstorf, run.t, yw, ypw, 4);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(yw[i], run.y[i]);
        EXPECT_NEAR(ypw[i], run.yp[i], 1e-12 * (1.0 + std::fabs(run.yp[i])));
      }
      // The start of the step just taken. This point was computed by the step before, so the
      // difference measures how well neighbouring interpolants join.
      run.interpolate(arenstorf, tPrevious, yw, ypw, 4);
      worst = std::max(worst, maxDiff(yw, previous.data(), 4));
    }
    EXPECT_LT(worst, 1e-6) << "method " << method;
  }
}

TEST(Rksuite, TheExtraStagesOfThe45InterpolantAreSpentOncePerStep) {
  RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
  ASSERT_EQ(run.step(arenstorf), 1);
  ASSERT_EQ(run.step(arenstorf), 1);
  double yw[4], ypw[4];
  evaluations = 0;
  // Goes back 0.3 of the mean length of the two steps, which is tw = 0.85 t, to have a point
  // behind the end of the latest step.
  const double tw = run.t - 0.3 * (run.t - 0.0) / 2.0;
  run.interpolate(arenstorf, tw, yw, ypw, 4);
  // The first request after a step pays for three more evaluations; the repeat below reuses them,
  // so the count stays at 3.
  EXPECT_EQ(evaluations, 3);
  run.interpolate(arenstorf, tw, yw, ypw, 4);
  EXPECT_EQ(evaluations, 3);
  run.interpolate(arenstorf, tw, yw, ypw, 2);  // another NWANT forms it again
  EXPECT_EQ(evaluations, 6);
  // A new step makes the stored interpolant obsolete. The next request costs three evaluations
  // again, although NWANT is still 2 as in the last call.
  ASSERT_EQ(run.step(arenstorf), 1);
  evaluations = 0;
  run.interpolate(arenstorf, run.t, yw, ypw, 2);
  EXPECT_EQ(evaluations, 3);
}

TEST(Rksuite, TheLastStepsEndAtTendExactly) {
  // The orbit of one period with a given first step larger than the interval (treated as
  // automatic): the last step ends on TEND, and the step before it is halved when less
  // than two steps remain.
  const double period = jorvak_test::arenstorfPeriod;
  RksuiteRun run(arenstorfProblem(period), 1e-6, 2, false, 0, 10.0 * period);
  std::vector<double> steps;
  double taken = 0.0;
  while (run.t < period) {
    ASSERT_EQ(run.step(arenstorf, &taken), 1);
    steps.push_back(taken);
  }
  // Exact equality on purpose: the code must land on TEND itself and not on a sum of steps that
  // differs by rounding.
  EXPECT_EQ(run.t, period);
  ASSERT_GE(steps.size(), 3u);
  // The forelast step was at most half of what remained.
  const double remainingBefore = steps[steps.size() - 2] + steps.back();
  // Since the remainder is the sum of the last two steps, this says the forelast is no longer than
  // the last, apart from rounding.
  EXPECT_LE(steps[steps.size() - 2], 0.5 * remainingBefore * (1 + 1e-12) + 1e-15);
  // Sets up a new problem, which replaces the one of run in the code's records; run must not be
  // stepped after this.
  EXPECT_LT(arenstorfErrorAtPeriod(2, 1e-6), 1e-1);
}

TEST(Rksuite, AcceptsTheEndsOfTheToleranceRange) {
  // Both values must pass SETUP without complaint. They correspond to the limits quoted in the
  // text for a tolerance that is not permitted.
  for (double tol : {0.01, 1.11e-15}) {
    testing::internal::CaptureStdout();
    RksuiteRun run(arenstorfProblem(1.0), tol, 2);
    EXPECT_EQ(run.step(arenstorf), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << tol;
  }
}

// UT delivers the solution at a sequence of output times with every pair; the (7,8) pair,
// which cannot interpolate, ends its integration at each output time.
TEST(Rksuite, UtReachesEveryOutputTimeWithEveryPair) {
  for (int method = 1; method <= 3; ++method) {
    SCOPED_TRACE(method);
    int neq = 3, mesage = 0, ea = 0;
    double tstart = 0.0, tend = 2.0, tol = 1e-8, hstart = 0.0;
    std::vector<double> y0(3), thres(3, 1e-10);
    analyticSolution(0.0, y0.data());
    // Forty per equation covers each pair; workLength asks for at most 16 without error
    // assessment.
    std::vector<double> work(static_cast<std::size_t>(neq) * 40);
    const int lenwrk = static_cast<int>(work.size());
    // The task is \"U\" here, since the solution is fetched with ut_; the other set-ups that
    // succeed use \"C\" and ct_.
    setup_(&neq, &tstart, y0.data(), &tend, &tol, thres.data(), &method, "U", &ea, &hstart, work.data(),
           &lenwrk, &mesage, 1);
    double ymax[3];  // kept by the caller between calls
    for (double twant : {0.5, 1.0, 1.5, 2.0}) {
      SCOPED_TRACE(twant);
      // y and yp are fresh and unset for each output time, so the solution between calls has to be
      // carried by work and the code's own records.
      double tgot = 0.0, h = 0.0, y[3], yp[3], exact[3];
      int uflag = 0;
      ut_(analytic, &twant, &tgot, y, yp, ymax, work.data(), &uflag, &h);
      ASSERT_EQ(uflag, 1);
      EXPECT_EQ(tgot, twant);
      analyticSolution(twant, exact);
      EXPECT_LT(maxDiff(y, exact, 3), 1e-6);
      // The largest magnitude includes the initial value. The later outputs are smaller, for
      // example |cos 2| = 0.42, so a maximum restarted in each call would fail here.
      EXPECT_EQ(ymax[0], 1.0);  // cos t at the start
    }
  }
}

TEST(Rksuite, AllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  // Built outside the counted section because its vectors allocate. Assessment is on, so the work
  // for the global error is covered too.
  RksuiteRun run(arenstorfProblem(jorvak_test::arenstorfPeriod), 1e-8, 2, true);
  double yw[4], ypw[4];
  const long n = jorvak_test::allocationsOf([&] {
    for (int k = 0; k < 50; ++k) {
      run.step(arenstorf);
      run.interpolate(arenstorf, run.t, yw, ypw, 4);
    }
  });
  EXPECT_EQ(n, 0);
}

// ---- Stiffness and global error ------------------------------------------------------------

TEST(Rksuite, DiagnosesVanDerPolWithMu1000AsStiff) {
  Problem p{2, 0.0, 3000.0, {2.0, 0.0}, {1e-10, 1e-10}};
  // Messages are switched on because the test reads the warning's text.
  RksuiteRun run(p, 1e-4, 2, false, 1);
  testing::internal::CaptureStdout();
  int flag = 1, stiffAt = -1;
  // The cap stops the test if stiffness is never reported; stiffAt then stays at -1 and flag
  // differs from 4.
  for (int k = 0; k < 20000 && run.t < p.tend; ++k) {
    flag = run.step(vanDerPol1000);
    if (flag == 4) {
      stiffAt = k;
      break;
    }
    ASSERT_TRUE(flag == 1 || flag == 3) << flag;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(flag, 4);
  EXPECT_GT(stiffAt, 0);
  EXPECT_NE(out.find(" ** Your problem has been diagnosed as stiff.  If the "), std::string::npos) << out;
  EXPECT_NE(out.find(" ** Warning from routine CT     with flag set  4."), std::string::npos) << out;
  EXPECT_NE(out.find(" ** You can continue integrating this problem."), std::string::npos);
  // The problem goes on from the same point.
  const double t = run.t;
  // Captured again, as this step may print another warning.
  testing::internal::CaptureStdout();
  flag = run.step(vanDerPol1000);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(flag == 1 || flag == 3 || flag == 4);
  EXPECT_GE(run.t, t);
}

TEST(Rksuite, NonStiffArenstorfIsNeverDiagnosedStiff) {
  // Three periods at a tight tolerance need enough evaluations to bring up the work warning, after
  // which the stiffness check has its chance to misjudge. Flag 3 therefore continues the loop,
  // while a flag of 4 ends it and fails the test.
  RksuiteRun run(arenstorfProblem(3.0 * jorvak_test::arenstorfPeriod), 1e-10, 2, false, 1);
  testing::internal::CaptureStdout();
  int flag = 1;
  while (run.t < run.p.tend && (flag == 1 || flag == 3)) flag = run.step(arenstorf);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(flag, 1);
}

TEST(Rksuite, GlobalErrorAssessmentWithinAFactorTenOfTheTrueError) {
  for (int method : {1, 2, 3}) {
    for (double tol : {1e-4, 1e-6}) {
      Problem p{3, 0.0, 10.0, {1.0, 0.0, 0.25}, {1e-8, 1e-8, 1e-8}};
      RksuiteRun run(p, tol, method, true);
      double trueMax = 0.0;
      std::vector<double> exact(3), yOld(3);
      while (run.t < p.tend) {
        // The weight below needs the solution at both ends of the step.
        yOld = run.y;
        ASSERT_EQ(run.step(analytic), 1);
        analyticSolution(run.t, exact.data());
        for (int i = 0; i < 3; ++i) {
          // Weights the true error by the mean magnitude over the step, with the threshold as
          // floor. Magnitudes 0.2 and 0.4 give w = 0.3, so an error of 3e-7 counts as 1e-6. The
          // floor matters where the sine passes through zero.
          const double w = std::max(p.thres[i], 0.5 * (std::fabs(yOld[i]) + std::fabs(run.y[i])));
          trueMax = std::max(trueMax, std::fabs(run.y[i] - exact[i]) / w);
        }
      }
      std::vector<double> rms(3);
      double errmax = 0.0, terrmx = 0.0;
      // errmax is compared with the largest weighted error seen over all steps, not with the error
      // at the end. terrmx is the time belonging to it and has to lie within the interval.
      glberr_(rms.data(), &errmax, &terrmx, run.work.data());
      SCOPED_TRACE("method " + std::to_string(method) + " tol " + std::to_string(tol));
      EXPECT_GT(errmax, trueMax / 10.0);
      EXPECT_LT(errmax, trueMax * 10.0);
      EXPECT_GT(terrmx, 0.0);
      EXPECT_LE(terrmx, p.tend);
    }
  }
}

TEST(Rksuite, StatisticsCountTheWork) {
  RksuiteRun run(arenstorfProblem(jorvak_test::arenstorfPeriod), 1e-6, 2);
  // SETUP receives no derivative function, so resetting after construction loses no calls. The
  // test must not interpolate either, for that would add evaluations the comparison with steps
  // does not expect.
  evaluations = 0;
  int steps = 0;
  while (run.t < run.p.tend) {
    ASSERT_EQ(run.step(arenstorf), 1);
    ++steps;
  }
  int totfcn = 0, stpcst = 0, stpsok = 0;
  // Both start values violate the checks below, so a stat_ that left them unset would be noticed.
  double waste = -1.0, hnext = 0.0;
  stat_(&totfcn, &stpcst, &waste, &stpsok, &hnext);
  EXPECT_EQ(totfcn, evaluations);
  EXPECT_EQ(stpcst, 7);
  // Each CT call that returned 1 is one accepted step.
  EXPECT_EQ(stpsok, steps);
  EXPECT_GE(waste, 0.0);
  EXPECT_LT(waste, 0.5);
  EXPECT_GT(hnext, 0.0);
}

// ---- Warnings --------------------------------------------------------------------------------

TEST(Rksuite, WarnsOfMuchWorkAndGoesOn) {
  // Twenty periods with method 1 at 1e-10 cost far more than the 5000 evaluations at which the
  // warning comes, so the loop ends on the flag and not on the end time.
  RksuiteRun run(arenstorfProblem(20.0 * jorvak_test::arenstorfPeriod), 1e-10, 1, false, 1);
  testing::internal::CaptureStdout();
  int flag = 1;
  while (run.t < run.p.tend && flag == 1) flag = run.step(arenstorf);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(flag, 3);
  EXPECT_NE(out.find(" ** Approximately   5000 function evaluations have been "), std::string::npos) << out;
  EXPECT_NE(out.find(" ** Warning from routine CT     with flag set  3."), std::string::npos);
  EXPECT_EQ(run.step(arenstorf), 1);  // continues
}

// The message switch governs the printing alone: the same run as above still has to return flag 3.
TEST(Rksuite, WarningsAreSilentWithMessagesOff) {
  RksuiteRun run(arenstorfProblem(20.0 * jorvak_test::arenstorfPeriod), 1e-10, 1, false, 0);
  testing::internal::CaptureStdout();
  int flag = 1;
  while (run.t < run.p.tend && flag == 1) flag = run.step(arenstorf);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(flag, 3);
}

TEST(Rksuite, TooSmallAStepEndsTheProblem) {
  // The solution is 1 / (1 - t), so TEND = 2 lies behind the singularity and cannot be reached.
  Problem p{1, 0.0, 2.0, {1.0}, {1e-10}};
  RksuiteRun run(p, 1e-6, 2, false, 1);
  testing::internal::CaptureStdout();
  int flag = 1;
  // Flag 3 is tolerated because the shrinking steps may use up the work allowance first.
  for (int k = 0; k < 100000 && (flag == 1 || flag == 3); ++k) flag = run.step(blowUp);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(flag, 5);
  EXPECT_NEAR(run.t, 1.0, 1e-2);
  EXPECT_NE(out.find(" ** This is too small for the machine precision."), std::string::npos) << out;
  EXPECT_NE(out.find(" ** You cannot continue integrating this problem."), std::string::npos);
}

// Moves TEND ahead by 1e-3 whenever it is reached, which forces steps to end there instead of at
// their natural length.
TEST(Rksuite, ManyCallsEndingAtTendWarnOfInefficiency) {
  RksuiteRun run(arenstorfProblem(1e-3), 1e-6, 2, false, 1);
  testing::internal::CaptureStdout();
  int flag = 1, calls = 0;
  for (; calls < 1000 && flag == 1; ++calls) {
    // Steps to the present TEND. The loop also ends on a flag other than 1, which the next line
    // tells apart from a normal arrival.
    while ((flag = run.step(arenstorf)) == 1 && run.t < run.p.tend) {
    }
    if (flag != 1) break;
    const double tend = run.t + 1e-3;
    reset_(&tend);
    // Keeps the local copy equal to the value given to reset_; the inner loop compares against it
    // and would otherwise stop after a single step.
    run.p.tend = tend;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(flag, 2);
  EXPECT_GE(calls, 100);
  EXPECT_NE(out.find(" ** More than 100 output points have been obtained by "), std::string::npos);
  EXPECT_EQ(run.step(arenstorf), 1);  // continues
}

TEST(Rksuite, AnUnreliableGlobalErrorAssessmentUndoesTheStep) {
  // A coarse tolerance for an orbit that passes close to a body, so that the assessment breaks
  // down on the way.
  RksuiteRun run(arenstorfProblem(jorvak_test::arenstorfPeriod), 1e-2, 1, true, 1);
  testing::internal::CaptureStdout();
  int flag = 1;
  double tBefore = 0.0;
  while (run.t < run.p.tend && flag == 1) {
    // Recorded before each call to show that CT restores t when it returns flag 6.
    tBefore = run.t;
    flag = run.step(arenstorf);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(flag, 6);
  EXPECT_EQ(run.t, tBefore);
  EXPECT_NE(out.find("The integration is being terminated."), std::string::npos) << out;
}

// ---- Catastrophic errors: raised with the code's text, the process goes on ----------------

struct Misuse {
  const char* name;
  std::function<void()> body;
  std::vector<std::string> lines;
};

// Calls SETUP with the argument under test and harmless values elsewhere. The vectors have at
// least one element even for neq = 0, and work really has 1000 entries: lenwrk is merely the
// length claimed, so a case can report 55 without any array being short.
void setupWith(int neq, double tstart, double tend, double tol, double thres, int method,
               const char* task, int lenwrk) {
  std::vector<double> y(std::max(neq, 1), 0.5), th(std::max(neq, 1), thres), work(1000);
  const int ea = 0, mesage = 0;
  const double h0 = 0.0;
  setup_(&neq, &tstart, y.data(), &tend, &tol, th.data(), &method, task, &ea, &h0, work.data(),
         &lenwrk, &mesage, 1);
}

TEST(Rksuite, CatastrophicErrorsAreRaisedWithTheCodesText) {
  const std::vector<Misuse> cases = {
      {"CT before SETUP",
       [] {
         // Marks SETUP as not called, since tests run earlier in the process may have recorded a
         // call.
         Jorvak::rksuite::rksit(false, "SETUP", -1);
         std::vector<double> y(4), yp(4), work(100);
         double t = 0.0, h = 0.0;
         int flag = 0;
         ct_(arenstorf, &t, y.data(), yp.data(), work.data(), &flag, &h);
       },
       {" ** You have not called SETUP, so you cannot use CT.",
        " ** Catastrophic error detected in CT    ."}},
      {"TASK", [] { setupWith(4, 0, 1, 1e-6, 1e-10, 2, "x", 100); },
       {" ** You have set the first character of ", " ** TASK to be 'x'. It must be one of ",
        " ** 'U','u','C' or 'c'.", " ** Catastrophic error detected in SETUP ."}},
      {"NEQ", [] { setupWith(0, 0, 1, 1e-6, 1e-10, 2, "C", 100); },
       {" ** You have set NEQ =      0 which is less than 1."}},
      {"METHOD", [] { setupWith(4, 0, 1, 1e-6, 1e-10, 4, "C", 100); },
       {" ** You have set METHOD =      4 which is not 1, 2, or 3."}},
      {"TSTART = TEND", [] { setupWith(4, 1, 1, 1e-6, 1e-10, 2, "C", 100); },
       {" ** You have set TSTART = TEND =   0.10000D+01."}},
      {"TOL too large", [] { setupWith(4, 0, 1, 0.0100001, 1e-10, 2, "C", 100); },
       {" ** You have set TOL =   0.10000D-01 which is not permitted. The",
        " ** range of permitted values is (  0.11100D-14,0.01D0)."}},
      {"TOL too small", [] { setupWith(4, 0, 1, 1e-16, 1e-10, 2, "C", 100); },
       {" ** You have set TOL =   0.10000D-15 which is not permitted. The"}},
      {"THRES", [] { setupWith(4, 0, 1, 1e-6, 1e-160, 2, "C", 100); },
       {" ** You have set THRES(     1) to be   0.10000-159 which is ",
        " ** less than the permitted minimum,  0.14933-153."}},
      {"LENWRK", [] { setupWith(4, 0, 1, 1e-6, 1e-10, 2, "C", 55); },
       {" ** You have not supplied enough workspace. You gave LENWRK ",
        " ** as    55, but it must be at least     56."}},
      {"TEND too close", [] { setupWith(4, 1.0, 1.0 + 1e-15, 1e-6, 1e-10, 2, "C", 100); },
       {" ** clearly distinguishable for the method and the precision "}},
      {"CT after TEND",
       [] {
         RksuiteRun run(arenstorfProblem(0.01), 1e-6, 2);
         // The call that reaches TEND still returns 1; the one after it raises, which is how this
         // loop is left.
         while (run.step(arenstorf) == 1) {
         }
       },
       {" ** You have already reached TEND ( =   0.10000D-01).",
        " ** call the routine RESET with a new value of TEND."}},
      {"INTRP with METHOD 3",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 3);
         run.step(arenstorf);
         double yw[4], ypw[4];
         run.interpolate(arenstorf, run.t, yw, ypw, 4);
       },
       {" ** is not available for this METHOD. Either use METHOD = 2,  ",
        " ** Catastrophic error detected in INTRP ."}},
      {"INTRP before CT",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
         double yw[4], ypw[4];
         // A successful SETUP alone is not enough, because no step exists to interpolate in.
         run.interpolate(arenstorf, 0.0, yw, ypw, 4);
       },
       {" ** You have not called CT, so you cannot use INTRP."}},
      {"INTRP REQEST",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
         run.step(arenstorf);
         double yw[4], ypw[4];
         run.interpolate(arenstorf, run.t, yw, ypw, 4, 'q');
       },
       {" ** REQEST to be 'q'. It must be one of "}},
      {"INTRP NWANT",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
         run.step(arenstorf);
         // One entry more than the problem has equations, so that the buffers match the NWANT
         // asked for.
         double yw[5], ypw[5];
         run.interpolate(arenstorf, run.t, yw, ypw, 5);
       },
       {" ** You have specified the value of NWANT to be      5. This"}},
      {"INTRP LENINT",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
         run.step(arenstorf);
         // One below the 6 * 4 = 24 entries that the message names as required.
         run.wrkint.resize(23);
         double yw[4], ypw[4];
         run.interpolate(arenstorf, run.t, yw, ypw, 4);
       },
       {" ** which is     24."}},
      {"INTRP after a warning",
       [] {
         RksuiteRun run(arenstorfProblem(20.0 * jorvak_test::arenstorfPeriod), 1e-10, 1);
         // Leaves the loop when the work warning comes, after which INTRP must refuse.
         while (run.step(arenstorf) == 1) {
         }
         double yw[4], ypw[4];
         run.interpolate(arenstorf, run.t, yw, ypw, 4);
       },
       {" ** CT has returned with a flag value greater than 1."}},
      {"CT after flag 5",
       [] {
         Problem p{1, 0.0, 2.0, {1.0}, {1e-10}};
         RksuiteRun run(p, 1e-6, 2);
         // Runs into the singularity until flag 5 or another flag that ends the loop; the extra
         // step that follows is the misuse.
         int flag = 1;
         while (flag == 1 || flag == 3) flag = run.step(blowUp);
         run.step(blowUp);
       },
       {" ** CT has already returned with a flag value of 5 or 6."}},
      {"after a catastrophic error",
       [] {
         RksuiteRun run(arenstorfProblem(1.0), 1e-6, 2);
         // Sets the catastrophic-error record directly, so the following CT call meets it without
         // a real error before it.
         Jorvak::rksuite::chkfl(false, true);
         run.step(arenstorf);
       },
       {" ** A catastrophic error has already been detected elsewhere."}},
  };
  for (const Misuse& m : cases) {
    SCOPED_TRACE(m.name);
    // Each case gets its own process, because the records it leaves behind would disturb later
    // problems.
    const jorvak_test::RunResult r = jorvak_test::runInChild([&] {
      try {
        m.body();
      } catch (const Jorvak::rksuite::CatastrophicError& e) {
        // Exit status 3 stands for a raised error and 0 for none, so a crash is distinguishable
        // from both. The explicit flush is needed because _exit does not write out stdio buffers.
        std::printf("raised:\n%s\n", e.what());
        std::fflush(stdout);
        _exit(3);
      }
      std::fflush(stdout);
      _exit(0);  // reached only when no error was raised
    });
    EXPECT_EQ(r.status, 3) << r.output;
    // rfind with position 0 tests for a prefix.
    EXPECT_EQ(r.output.rfind("raised:\n", 0), 0u) << r.output;  // nothing printed before
    EXPECT_EQ(r.output.find("Execution of your program is being terminated."), std::string::npos) << r.output;
    // Taken by value, as the trimming changes the string.
    for (std::string l : m.lines) {
      l.erase(l.find_last_not_of(' ') + 1);  // the records are raised without their trailing blanks
      EXPECT_NE(r.output.find(l), std::string::npos) << l << "\n" << r.output;
    }
  }
}

// The error's text is the frame the code would print, without the trailing blanks of its
// records; nothing is printed, and a new problem runs afterwards as if nothing had happened.
TEST(Rksuite, CatastrophicSetupErrorRaisesItsFrameAndTheNextProblemRuns) {
  testing::internal::CaptureStdout();
  // Replaced in the handler; if SETUP raises nothing, the comparison below shows this text.
  std::string what = "nothing raised";
  try {
    // A tolerance of 1 is far above the permitted 0.01. The call runs in this process and not in a
    // child, since the point is that the error leaves nothing behind.
    setupWith(4, 0, 1, 1.0, 1e-10, 2, "C", 100);
  } catch (const Jorvak::rksuite::CatastrophicError& e) {
    what = e.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(what,
            " **\n"
            " ** You have set TOL =   0.10000D+01 which is not permitted. The\n"
            " ** range of permitted values is (  0.11100D-14,0.01D0).\n"
            " **\n ** Catastrophic error detected in SETUP .\n **");
  // y' = -y from 1: e^-t at the end of a step.
  const int neq = 1, method = 2, lenwrk = 64, noMessages = 0, noAssessment = 0;
  const double t0 = 0, t1 = 1, tol = 1e-6, thres = 1e-10, hstart = 0, y0 = 1;
  std::vector<double> work(lenwrk);
  setup_(&neq, &t0, &y0, &t1, &tol, &thres, &method, "C", &noAssessment, &hstart, work.data(), &lenwrk, &noMessages,
         1);
  double t = 0, y = 1, yp = 0, taken = 0;
  int flag = 0;
  // A lambda without captures converts to the plain function pointer CT expects.
  ct_([](const double*, const double* y_, double* yp_) { *yp_ = -*y_; }, &t, &y, &yp, work.data(), &flag, &taken);
  EXPECT_EQ(flag, 1);
  EXPECT_GT(t, 0);
  // Evaluated at the t that CT reached, since the length of the first step is chosen by the code;
  // the bound is ten times the tolerance.
  EXPECT_NEAR(y, std::exp(-t), 1e-5);
}

}  // namespace
