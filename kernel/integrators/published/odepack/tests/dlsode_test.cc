#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/cvode_reference.h"

namespace {

using odepack_test::captured;
using odepack_test::decay_rhs;
using odepack_test::g_counters;
using odepack_test::int_line;
using odepack_test::line80;
using odepack_test::Lsode;
using odepack_test::robertson_reference;
using odepack_test::robertson_touts;

void reset_counters() { g_counters = odepack_test::Counters(); }

void zero_rhs(int* neq, double* /*t*/, double* /*y*/, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) ydot[i] = 0.0;
}

// ---- y' = -y over every method flag ----------------------------------------------

struct MethodCase {
  int mf;
  odepack_jac_t jac;
  int ml, mu;
};

const MethodCase kMethods[] = {
    {10, nullptr, 0, 0}, {11, odepack_test::decay_jac_full, 0, 0},
    {12, nullptr, 0, 0}, {13, nullptr, 0, 0},
    {14, odepack_test::decay_jac_band, 1, 0}, {15, nullptr, 1, 1},
    {20, nullptr, 0, 0}, {21, odepack_test::decay_jac_full, 0, 0},
    {22, nullptr, 0, 0}, {23, nullptr, 0, 0},
    {24, odepack_test::decay_jac_band, 0, 1}, {25, nullptr, 0, 0},
};

class DecayByMethod : public testing::TestWithParam<MethodCase> {};

TEST_P(DecayByMethod, StaysWithinTheToleranceAndCountsAsFixed) {
  const MethodCase& c = GetParam();
  reset_counters();
  Lsode p(decay_rhs, {1.0, 1.0}, c.mf);
  p.jac = c.jac;
  p.rtol = {1e-7};
  p.atol = {1e-12};
  p.iw(1) = c.ml;
  p.iw(2) = c.mu;
  for (int k = 1; k <= 10; ++k) {
    p.tout = 0.5 * k;
    p.call();
    ASSERT_EQ(p.istate, 2) << "MF " << c.mf << " at " << p.tout;
    EXPECT_EQ(p.t, p.tout);
    // y1 stays within the tolerance; the faster y2 = exp(-2t) gathers the
    // relative local errors of all steps (as it does with CVODE at the same
    // tolerance), so its bound grows with the number of steps taken.
    for (int i = 0; i < 2; ++i) {
      const double exact = std::exp(-(i + 1.0) * p.t);
      const double tol = p.rtol[0] * exact + p.atol[0];
      EXPECT_LE(std::fabs(p.y[i] - exact), (i == 0 ? 2.0 : 1.5 * p.iw(11)) * tol)
          << "MF " << c.mf << " y" << i + 1 << " t " << p.t;
    }
  }
  // Counters: every call of F is counted in NFEVAL (difference quotients
  // included); matrix evaluations only for the iteration types 1..5; the
  // caller's Jacobian exactly once per matrix for the types 1 and 4.
  EXPECT_EQ(p.iw(12), g_counters.f_calls) << "MF " << c.mf;
  const int icorr = c.mf % 10;
  if (icorr == 0) {
    EXPECT_EQ(p.iw(13), 0);
  } else {
    EXPECT_GT(p.iw(13), 0);
  }
  EXPECT_EQ(g_counters.jac_calls, (icorr == 1 || icorr == 4) ? p.iw(13) : 0) << "MF " << c.mf;
  EXPECT_GT(p.iw(11), 10);
  // Work lengths reported in IWORK(17), IWORK(18) (n = 2).
  const int n = 2, maxord = c.mf < 20 ? 12 : 5;
  const int lenwm = icorr == 0 ? 0
                    : icorr <= 2 ? n * n + 2
                    : icorr == 3 ? n + 2
                                 : (2 * c.ml + c.mu + 1) * n + 2;
  EXPECT_EQ(p.iw(17), 20 + (maxord + 1) * n + lenwm + 3 * n) << "LENRW";
  EXPECT_EQ(p.iw(18), (icorr == 0 || icorr == 3) ? 20 : 22) << "LENIW";
}

INSTANTIATE_TEST_SUITE_P(Cases, DecayByMethod, testing::ValuesIn(kMethods),
                         [](const testing::TestParamInfo<MethodCase>& i) {
                           return "MF" + std::to_string(i.param.mf);
                         });

// A difference-quotient matrix costs n evaluations of F (full) or
// min(ML+MU+1, n) (band) on top of what the same run with the caller's Jacobian
// needs; on a linear problem both runs take the same steps.
TEST(DlsodeCounters, DifferenceQuotientsCostAsFixedPerMatrix) {
  struct Case {
    int mf_jac, mf_dq, ml, mu, per_matrix;
  };
  const int n = 3;
  for (const Case& c : {Case{21, 22, 0, 0, 3}, Case{11, 12, 0, 0, 3}, Case{24, 25, 0, 0, 1},
                        Case{24, 25, 1, 0, 2}, Case{24, 25, 2, 2, 3}, Case{14, 15, 0, 1, 2}}) {
    long calls[2] = {0, 0};
    int nfe[2] = {0, 0}, nje[2] = {0, 0}, nst[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      reset_counters();
      Lsode p(decay_rhs, std::vector<double>(n, 1.0), k == 0 ? c.mf_jac : c.mf_dq);
      p.jac = c.mf_jac % 10 == 1 ? odepack_test::decay_jac_full : odepack_test::decay_jac_band;
      p.iw(1) = c.ml;
      p.iw(2) = c.mu;
      p.tout = 3.0;
      p.call();
      ASSERT_EQ(p.istate, 2);
      calls[k] = g_counters.f_calls;
      nfe[k] = p.iw(12);
      nje[k] = p.iw(13);
      nst[k] = p.iw(11);
      EXPECT_EQ(g_counters.jac_calls, k == 0 ? nje[0] : 0);
    }
    EXPECT_EQ(nfe[0], calls[0]);
    EXPECT_EQ(nfe[1], calls[1]);
    ASSERT_EQ(nst[0], nst[1]) << "MF " << c.mf_dq;
    ASSERT_EQ(nje[0], nje[1]) << "MF " << c.mf_dq;
    EXPECT_EQ(nfe[1] - nfe[0], c.per_matrix * nje[1]) << "MF " << c.mf_dq;
  }
}

// ---- Robertson ------------------------------------------------------------------

struct RobertsonRun {
  std::vector<double> touts;
  std::vector<std::vector<double>> y;
};

TEST(DlsodeRobertson, BdfWithDifferenceJacobianSucceedsAndAgreesWithCvode) {
  const std::vector<double> touts = robertson_touts();
  const std::vector<double> ref = robertson_reference();
  Lsode p(odepack_test::robertson_rhs, {1.0, 0.0, 0.0}, 22);
  p.itol = 2;
  p.rtol = {1e-4};
  p.atol = {1e-8, 1e-14, 1e-6};
  for (size_t k = 0; k < touts.size(); ++k) {
    p.tout = touts[k];
    p.call();
    ASSERT_EQ(p.istate, 2) << "at " << p.tout;
    EXPECT_EQ(p.t, p.tout);
    EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-9) << "mass at " << p.t;
    for (int i = 0; i < 3; ++i) {
      const double r = ref[3 * k + i];
      // A global error of a few local tolerances is what the method delivers.
      EXPECT_NEAR(p.y[i], r, 20.0 * (p.rtol[0] * std::fabs(r) + p.atol[i]))
          << "y" << i + 1 << " at " << p.t;
    }
  }
  EXPECT_LT(p.iw(11), 1000);
  EXPECT_GT(p.iw(13), 0);
}

TEST(DlsodeRobertson, AdamsWithFunctionalIterationStopsAtMxstep) {
  Lsode p(odepack_test::robertson_rhs, {1.0, 0.0, 0.0}, 10);
  p.itol = 2;
  p.rtol = {1e-4};
  p.atol = {1e-8, 1e-14, 1e-6};
  std::string out;
  double t_stop = 0.0;
  for (double tout : robertson_touts()) {
    p.tout = tout;
    out = captured([&] { p.call(); });
    if (p.istate != 2) break;
  }
  ASSERT_EQ(p.istate, -1);
  t_stop = p.t;
  EXPECT_EQ(t_stop, p.rw(13));
  const std::string head = line80("DLSODE-  At current T (=R1), MXSTEP (=I1) steps   ") +
                           line80("      taken on this call before reaching TOUT     ") +
                           int_line(500) + "      In above message,  R1 =";
  ASSERT_GE(out.size(), head.size());
  EXPECT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.size(), head.size() + 22);  // one real of 21 characters and the newline
  // The solution of the last successful step is returned with it.
  EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-6);
  // A continuation call starts a new allowance of MXSTEP steps.
  const int nst = p.iw(11);
  p.istate = 2;
  captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -1);
  EXPECT_EQ(p.iw(11), nst + 500);
}

// ---- Tasks -------------------------------------------------------------------------

TEST(DlsodeTasks, OneStepModeReturnsAfterEachStep) {
  Lsode p(decay_rhs, {1.0}, 22);
  p.itask = 2;
  p.tout = 10.0;
  double last = 0.0;
  for (int k = 1; k <= 5; ++k) {
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_EQ(p.iw(11), k);
    EXPECT_EQ(p.t, p.rw(13));
    EXPECT_GT(p.t, last);
    EXPECT_NEAR(p.t - last, p.rw(11), 1e-15 * p.t);
    last = p.t;
  }
}

TEST(DlsodeTasks, FirstStepLeavesOrderOneAndTheSavedCorrection) {
  Lsode p(decay_rhs, {1.0, 1.0}, 10);
  p.itask = 2;
  p.iopt = 1;
  p.rw(5) = 1e-4;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.iw(11), 1);
  EXPECT_EQ(p.iw(14), 1);
  EXPECT_EQ(p.rw(11), 1e-4);
  EXPECT_EQ(dls001_.nwait, 1);
  // Column NCOLMAX holds the correction, CORSUM its scaled form.
  const int n = 2;
  const double* colmax = &p.rw(21 + (dls001_.ncolmax - 1) * dls001_.nyhist);
  const double* acor = &p.rw(dls001_.loccor);
  const double scale = 1.0 / dls001_.ttab[0][1];
  for (int i = 0; i < n; ++i) EXPECT_EQ(acor[i], colmax[i] * scale);
}

TEST(DlsodeTasks, StopAtOrBeyondToutWithoutInterpolation) {
  Lsode p(decay_rhs, {1.0}, 20);
  p.itask = 3;
  p.tout = 0.3;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_GE(p.t, 0.3);
  EXPECT_EQ(p.t, p.rw(13));
  EXPECT_NEAR(p.y[0], std::exp(-p.t), 1e-5);
}

TEST(DlsodeTasks, CriticalTimeIsNeverPassed) {
  for (int itask : {4, 5}) {
    reset_counters();
    Lsode p(decay_rhs, {1.0}, 22);
    p.itask = itask;
    p.tout = 1.0;
    p.rw(1) = 1.0;
    for (int k = 0; k < 1000 && !(p.istate == 2 && p.t == 1.0); ++k) {
      p.call();
      ASSERT_EQ(p.istate, 2);
    }
    EXPECT_EQ(p.t, 1.0) << "ITASK " << itask;
    EXPECT_LE(g_counters.t_max, 1.0) << "ITASK " << itask;
    EXPECT_NEAR(p.y[0], std::exp(-1.0), 1e-5);
  }
}

TEST(DlsodeTasks, InterpolatesWithoutStepWhenToutWasPassed) {
  reset_counters();
  Lsode p(decay_rhs, {1.0}, 10);
  p.itask = 2;
  p.tout = 10.0;
  for (int k = 0; k < 20; ++k) p.call();
  ASSERT_EQ(p.istate, 2);
  const double tcur = p.t;
  const long calls = g_counters.f_calls;
  p.itask = 1;
  p.tout = tcur - 0.5 * p.rw(11);
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.t, p.tout);
  EXPECT_EQ(g_counters.f_calls, calls);
  EXPECT_NEAR(p.y[0], std::exp(-p.t), 1e-5);
}

TEST(DlsodeTasks, ToutEqualToTReturnsAtOnce) {
  reset_counters();
  Lsode p(decay_rhs, {1.0}, 10);
  p.tout = p.t;
  p.call();
  EXPECT_EQ(p.istate, 1);
  EXPECT_EQ(g_counters.f_calls, 0);
}

TEST(DlsodeOptions, HmaxBoundsEveryStep) {
  Lsode p(decay_rhs, {1.0}, 22);
  p.iopt = 1;
  p.rw(6) = 0.01;
  p.itask = 2;
  p.tout = 1.0;
  for (int k = 0; k < 200; ++k) {
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_LE(std::fabs(p.rw(11)), 0.01 * (1 + 1e-14));
    EXPECT_LE(std::fabs(p.rw(12)), 0.01 * (1 + 1e-14));
  }
}

TEST(DlsodeOptions, MaxordIsCappedAtTheMethodDefault) {
  struct Case {
    int mf, given, expected;
  };
  for (const Case& c : {Case{21, 20, 5}, Case{10, 0, 12}, Case{10, 3, 3}, Case{22, 0, 5}}) {
    Lsode p(decay_rhs, {1.0}, c.mf);
    p.jac = odepack_test::decay_jac_full;
    p.iopt = 1;
    p.iw(5) = c.given;
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_EQ(dls001_.maxord, c.expected) << "MF " << c.mf << " IWORK(5) " << c.given;
    EXPECT_LE(p.iw(15), c.expected);
  }
}

TEST(DlsodeOptions, WarnsWhenTPlusHEqualsT) {
  Lsode p(zero_rhs, {1.0}, 10);
  p.t = 1e20;
  p.tout = 1e20 + 1e6;
  p.iopt = 1;
  p.rw(5) = 1.0;
  p.rw(6) = 1.0;
  p.iw(6) = 5;  // MXSTEP
  p.iw(7) = 2;  // MXHNIL
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -1);
  const std::string warning = line80("DLSODE-  Warning..internal T (=R1) and H (=R2) are") +
                              line80("      such that in the machine, T + H = T on the next step  ") +
                              line80("      (H = step size). Solver will continue anyway") +
                              "      In above,  R1 =  0.1000000000000D+21   R2 =  0.1000000000000D+01\n";
  const std::string after = line80("DLSODE-  Above warning has been issued I1 times.  ") +
                            line80("      It will not be issued again for this problem") + int_line(2);
  const std::string mxstep = line80("DLSODE-  At current T (=R1), MXSTEP (=I1) steps   ") +
                             line80("      taken on this call before reaching TOUT     ") + int_line(5) +
                             "      In above message,  R1 =  0.1000000000000D+21\n";
  EXPECT_EQ(out, warning + warning + after + mxstep);
}

TEST(DlsodeOptions, StartingStepStaysWithinTheIntervalAndHmax) {
  struct Case {
    double tout, hmax, h0, bound;
  };
  // Loose tolerances ask for a long first step; TOUT, HMAX or both bound it.
  for (const Case& c : {Case{1e-3, 0.0, 0.0, 1e-3}, Case{-1e-3, 0.0, 0.0, 1e-3},
                        Case{10.0, 1e-5, 0.0, 1e-5}, Case{10.0, 1e-5, 1.0, 1e-5}}) {
    Lsode p(decay_rhs, {1.0}, 22);
    p.rtol = {1e-2};
    p.atol = {1e-2};
    p.itask = 2;
    p.tout = c.tout;
    p.iopt = 1;
    p.rw(5) = c.h0;
    p.rw(6) = c.hmax;
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_LE(std::fabs(p.rw(11)), c.bound * (1 + 1e-15)) << "TOUT " << c.tout << " HMAX " << c.hmax;
    EXPECT_GT(std::fabs(p.rw(11)), 0.0);
    EXPECT_EQ(p.rw(11) > 0, c.tout > 0);
  }
}

// Two problems interleaved with save and restore of the record give exactly
// the results of each problem run alone.
TEST(DlsodeRestart, InterleavedProblemsWithSaveAndRestore) {
  auto make_a = [] { return Lsode(decay_rhs, {1.0, 1.0}, 22); };
  auto make_b = [] {
    Lsode b(odepack_test::robertson_rhs, {1.0, 0.0, 0.0}, 25);
    b.iw(1) = 1;
    b.iw(2) = 1;
    return b;
  };
  const std::vector<double> touts = {0.5, 1.0, 1.5, 2.0};
  std::vector<double> alone_a, alone_b;
  {
    Lsode a = make_a();
    for (double t : touts) {
      a.tout = t;
      a.call();
      alone_a.insert(alone_a.end(), a.y.begin(), a.y.end());
    }
    Lsode b = make_b();
    for (double t : touts) {
      b.tout = t;
      b.call();
      alone_b.insert(alone_b.end(), b.y.begin(), b.y.end());
    }
  }
  Lsode a = make_a(), b = make_b();
  double rsav_a[218], rsav_b[218];
  int isav_a[37], isav_b[37];
  const int save = 1, restore = 2;
  std::vector<double> mixed_a, mixed_b;
  for (size_t k = 0; k < touts.size(); ++k) {
    if (k > 0) dsrcom_(rsav_a, isav_a, &restore);
    a.tout = touts[k];
    a.call();
    ASSERT_EQ(a.istate, 2);
    dsrcom_(rsav_a, isav_a, &save);
    mixed_a.insert(mixed_a.end(), a.y.begin(), a.y.end());
    if (k > 0) dsrcom_(rsav_b, isav_b, &restore);
    b.tout = touts[k];
    b.call();
    ASSERT_EQ(b.istate, 2);
    dsrcom_(rsav_b, isav_b, &save);
    mixed_b.insert(mixed_b.end(), b.y.begin(), b.y.end());
  }
  EXPECT_EQ(mixed_a, alone_a);
  EXPECT_EQ(mixed_b, alone_b);
}

TEST(DlsodeRestart, LoweringNeqKeepsTheHistoryRows) {
  Lsode p(decay_rhs, {1.0, 1.0}, 22);
  p.tout = 1.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  p.neq[0] = 1;
  p.istate = 3;
  p.tout = 2.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(dls001_.nyhist, 2);
  EXPECT_EQ(dls001_.neqn, 1);
  EXPECT_NEAR(p.y[0], std::exp(-2.0), 1e-5);
  // Raising it again is refused.
  p.neq[0] = 2;
  p.istate = 3;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, line80("DLSODE-  ISTATE = 3 and NEQ increased (I1 to I2)  ") + int_line(1, 2));
}

TEST(DlsodeRestart, ChangedToleranceAndMethodTakeEffect) {
  Lsode p(decay_rhs, {1.0}, 10);
  p.tout = 1.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  p.mf = 22;
  p.rtol = {1e-10};
  p.istate = 3;
  p.tout = 2.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(dls001_.imeth, 2);
  EXPECT_GT(p.iw(13), 0);
  // The error of the first, coarser part stays; the second part adds little.
  EXPECT_NEAR(p.y[0], std::exp(-2.0), 1e-5);
}

// Lowering MAXORD below the current order drops the order at once.
TEST(DlsodeRestart, LoweringMaxordBelowTheOrder) {
  Lsode p(decay_rhs, {1.0, 1.0}, 10);
  p.rtol = {1e-10};
  p.atol = {1e-14};
  p.tout = 2.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  ASSERT_GT(p.iw(15), 2);
  p.iopt = 1;
  p.iw(5) = 2;
  p.iw(6) = 100000;
  p.istate = 3;
  p.tout = 4.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_LE(p.iw(15), 2);
  EXPECT_LE(p.iw(14), 2);
  EXPECT_NEAR(p.y[0], std::exp(-4.0), 1e-8);
}

// ---- Integration failures ------------------------------------------------------------

TEST(DlsodeFailures, TooMuchAccuracyAtTheStart) {
  Lsode p(decay_rhs, {1.0}, 10);
  p.rtol = {0.0};
  p.atol = {1e-300};
  const std::vector<double> y0 = p.y;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(p.y, y0);
  EXPECT_GT(p.rw(14), 1.0);
  const std::string head = line80("DLSODE-  At start of problem, too much accuracy   ") +
                           line80("      requested for precision of machine..  See TOLSF (=R1) ") +
                           "      In above message,  R1 =";
  EXPECT_EQ(out.substr(0, head.size()), head);
}

void vanishing_rhs(int* /*neq*/, double* /*t*/, double* /*y*/, double* ydot) { ydot[0] = -1.0; }

TEST(DlsodeFailures, VanishingWeightUnderPureRelativeTest) {
  // y' = -1 from y = 1 with steps of exactly 0.5: y reaches 0 at t = 1 and the
  // weight rtol*|y| vanishes.
  Lsode p(vanishing_rhs, {1.0}, 10);
  p.atol = {0.0};
  p.rtol = {1e-3};
  p.iopt = 1;
  p.rw(5) = 0.5;
  p.rw(6) = 0.5;
  p.itask = 1;
  p.tout = 5.0;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -6);
  EXPECT_EQ(p.y[0], 0.0);
  EXPECT_EQ(p.t, 1.0);
  EXPECT_EQ(out, line80("DLSODE-  At T (=R1), EWT(I1) has become R2 .LE. 0.") + int_line(1) +
                     "      In above,  R1 =  0.1000000000000D+01   R2 =  0.0000000000000D+00\n");
}

void stiff_rhs(int* neq, double* /*t*/, double* y, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) ydot[i] = -1000.0 * (i + 1) * y[i];
}

// A step that fails at abs(H) = HMIN ends the call with the solution of the last
// successful step (here the initial values) and names the worst component.
TEST(DlsodeFailures, FailuresAtHminReturnTheLastStep) {
  struct Case {
    const char* name;
    odepack_rhs_t f;
    int mf;
    int istate;
    std::string message;
  };
  const std::string values = "      In above,  R1 =  0.0000000000000D+00   R2 =  0.1000000000000D+00\n";
  const Case cases[] = {
      {"error test", decay_rhs, 22, -4,
       line80("DLSODE-  At T(=R1) and step size H(=R2), the error") +
           line80("      test failed repeatedly or with ABS(H) = HMIN") + values},
      {"corrector", stiff_rhs, 10, -5,
       line80("DLSODE-  At T (=R1) and step size H (=R2), the    ") +
           line80("      corrector convergence failed repeatedly     ") +
           line80("      or with ABS(H) = HMIN   ") + values},
  };
  for (const Case& c : cases) {
    Lsode p(c.f, {1.0, 1.0}, c.mf);
    p.rtol = {1e-12};
    p.atol = {1e-14};
    p.iopt = 1;
    p.rw(5) = 0.1;  // H0
    p.rw(7) = 0.1;  // HMIN
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, c.istate) << c.name;
    EXPECT_EQ(out, c.message) << c.name;
    EXPECT_EQ(p.t, 0.0) << c.name;
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 1.0})) << c.name;
    EXPECT_EQ(p.iw(11), 0) << c.name;
    EXPECT_EQ(p.rw(12), 0.1) << c.name;
    EXPECT_EQ(p.iw(16), 2) << c.name;  // the faster component has the larger error
    // After a failure of the very first step only a new start is accepted.
    p.istate = 2;
    const std::string again = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(again, line80("DLSODE-  ISTATE .GT. 1 but DLSODE not initialized "));
  }
}

void growth_rhs(int* /*neq*/, double* /*t*/, double* y, double* ydot) { ydot[0] = 10.0 * y[0]; }

// A pure absolute test on a growing solution runs out of machine precision.
TEST(DlsodeFailures, TooMuchAccuracyDuringTheIntegration) {
  Lsode p(growth_rhs, {1.0}, 10);
  p.rtol = {0.0};
  p.atol = {1e-6};
  p.iopt = 1;
  p.iw(6) = 100000;
  p.tout = 10.0;
  const std::string out = captured([&] { p.call(); });
  ASSERT_EQ(p.istate, -2);
  const double tolsf = p.rw(14);
  EXPECT_GT(tolsf, 1.0);
  EXPECT_GT(p.iw(11), 0);
  EXPECT_EQ(p.t, p.rw(13));
  EXPECT_NEAR(p.y[0], std::exp(10.0 * p.t), 1e-3 * p.y[0]);
  const std::string head = line80("DLSODE-  At T (=R1), too much accuracy requested  ") +
                           line80("      for precision of machine..  see TOLSF (=R2) ") +
                           "      In above,  R1 =";
  EXPECT_EQ(out.substr(0, head.size()), head);
  // Tolerances enlarged by more than TOLSF let the integration go on.
  p.atol = {1e-6 * 4.0 * tolsf};
  p.istate = 3;
  p.tout = p.t + 0.01;
  p.call();
  EXPECT_EQ(p.istate, 2);
  EXPECT_EQ(p.t, p.tout);
}

// ---- A negative ISTATE passed back aborts the run, not the process ---------------

// A caller that ignores a failure and calls again gets messages 1 and 303 and the
// illegal-input status; the process goes on, and a fresh start integrates again.
TEST(DlsodeAborted, NegativeIstateReturnsIllegalInputAndTheProcessGoesOn) {
  for (int istate : {-1, -2, -5, -7}) {
    Lsode p(decay_rhs, {1.0}, 10);
    p.istate = istate;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(out, line80("DLSODE-  ISTATE (=I1) illegal ") + int_line(istate) +
                       line80("DLSODE-  Run aborted.. apparent infinite loop     "));
    EXPECT_EQ(p.istate, -3) << "ISTATE " << istate;
    EXPECT_EQ(p.t, 0.0);
    EXPECT_EQ(p.y[0], 1.0);

    p.istate = 1;
    p.call();
    EXPECT_EQ(p.istate, 2);
    EXPECT_NEAR(p.y[0], std::exp(-1.0), 1e-5);
  }
}

}  // namespace
