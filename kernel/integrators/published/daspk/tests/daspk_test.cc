// DASPK on problems with known or independent (SUNDIALS IDA) solutions: Robertson's
// kinetics as an index-1 DAE with every linear solver, consistent initial values, the
// exclusion of algebraic components from the error test, banded matrices.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/daspk/tests/daspk_test_util.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/ida_reference.h"

namespace {

using daspk_test::Daspk;

std::vector<double> robertson_times() {
  std::vector<double> t;
  double v = 0.4;
  for (int k = 0; k <= 10; ++k, v *= 10.0) t.push_back(v);
  return t;
}

// Robertson with tight IDA tolerances, from the consistent start (1, 0, 0).
const std::vector<double>& robertson_reference() {
  static const std::vector<double> ref = [] {
    jorvak_test::IdaOptions o;
    o.rtol = 1e-11;
    o.atol = {1e-14, 1e-20, 1e-14};
    jorvak_test::IdaReference ida(3, daspk_test::robertson_plain, nullptr, o);
    const std::vector<double> touts = robertson_times();
    std::vector<double> out(3 * touts.size());
    const double y0[3] = {1.0, 0.0, 0.0}, yp0[3] = {-0.04, 0.04, 0.0};
    EXPECT_EQ(ida.solve(0.0, y0, yp0, touts.data(), static_cast<int>(touts.size()), out.data()), 0);
    return out;
  }();
  return ref;
}

// Krylov preconditioner of Robertson: the exact iteration matrix, factored.
void robertson_setup(daspk_res_t, int*, const int*, const double* t, double* y, double* yp,
                     double*, double*, double*, const double*, const double* cj, double* wp,
                     int* iwp, int* ier, double* rpar, int* ipar) {
  for (int i = 0; i < 9; ++i) wp[i] = 0.0;
  daspk_test::robertson_jac(t, y, yp, wp, cj, rpar, ipar);
  const int n = 3;
  dgefa_(wp, &n, &n, iwp, ier);
}

void robertson_psol(const int*, const double*, double*, double*, double*, double*, const double*,
                    double*, double* wp, int* iwp, double* b, const double*, int* ier, double*,
                    int*) {
  const int n = 3, job = 0;
  dgesl_(wp, &n, &n, iwp, b, &job);
  *ier = 0;
}

void identity_psol(const int*, const double*, double*, double*, double*, double*, const double*,
                   double*, double*, int*, double*, const double*, int* ier, double*, int*) {
  *ier = 0;
}

// Krylov method with Robertson's exact iteration matrix as preconditioner.
void precondition(Daspk& p) {
  p.inf(12) = 1;
  p.inf(15) = 1;
  p.iw(27) = 9;  // preconditioner reals: the factored 3 x 3 matrix
  p.iw(28) = 3;  // and its pivots
  p.jac = reinterpret_cast<daspk_jac_t>(robertson_setup);
  p.psol = robertson_psol;
}

struct RobertsonCase {
  const char* name;
  bool user_matrix, band, krylov, preconditioned, exclude;
  std::size_t outputs;  // how many of the output times
};

TEST(DaspkRobertson, AgreesWithIdaForEveryLinearSolver) {
  const RobertsonCase cases[] = {
      {"full, difference quotients", false, false, false, false, false, 11},
      {"full, user matrix", true, false, false, false, false, 11},
      {"band, difference quotients", false, true, false, false, false, 11},
      {"Krylov, preconditioned", false, false, true, true, false, 11},
      // Unpreconditioned GMRES tests the scaled residual, not the correction: on the long
      // stiff stretch the corrections become too poor, as is the nature of the method.
      {"Krylov, no preconditioner", false, false, true, false, false, 5},
      {"full, algebraic component excluded", false, false, false, false, true, 11},
  };
  const std::vector<double>& ref = robertson_reference();
  for (const RobertsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> touts = robertson_times();
    touts.resize(c.outputs);
    Daspk p(daspk_test::robertson_res, {1.0, 0.0, 0.0}, {-0.04, 0.04, 0.0});
    p.inf(2) = 1;
    p.rtol = {1e-6, 1e-6, 1e-6};
    p.atol = {1e-8, 1e-12, 1e-8};
    if (c.user_matrix) {
      p.inf(5) = 1;
      p.jac = reinterpret_cast<daspk_jac_t>(daspk_test::robertson_jac);
    }
    if (c.band) {
      p.inf(6) = 1;
      p.iw(1) = 2;
      p.iw(2) = 2;
    }
    if (c.krylov) {
      p.inf(12) = 1;
      p.psol = identity_psol;
      if (c.preconditioned) precondition(p);
    }
    if (c.exclude) {
      p.inf(16) = 1;
      p.iw(41) = 1;
      p.iw(42) = 1;
      p.iw(43) = -1;
    }
    const std::vector<double> out = p.run(touts);
    ASSERT_EQ(out.size(), 3 * touts.size()) << "IDID " << p.idid;
    for (std::size_t k = 0; k < touts.size(); ++k) {
      const double* y = &out[3 * k];
      const double* r = &ref[3 * k];
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(y[i], r[i], 2e-3 * std::fabs(r[i]) + 20.0 * p.atol[i])
            << "t = " << touts[k] << ", component " << i + 1;
      // The conservation law holds to the corrector's convergence test.
      EXPECT_NEAR(y[0] + y[1] + y[2], 1.0, 1e-8) << "t = " << touts[k];
    }
    EXPECT_GT(p.iw(11), 0);
    EXPECT_GT(p.iw(12), 0);
    if (c.krylov) {
      EXPECT_GT(p.iw(20), 0) << "linear iterations";
      EXPECT_GT(p.iw(21), 0) << "preconditioner solves";
    }
  }
}

// The lengths reported in IWORK(17) (LENIW) and IWORK(18) (LENRW) are sufficient: a second
// run with work arrays of exactly those lengths gives the same result.
TEST(DaspkRobertson, ReportedLengthsAreExactAndSufficient) {
  for (bool krylov : {false, true}) {
    Daspk p(daspk_test::robertson_res, {1.0, 0.0, 0.0}, {-0.04, 0.04, 0.0});
    if (krylov) {
      p.inf(12) = 1;
      p.psol = identity_psol;
    }
    p.inf(16) = 1;
    p.iw(41) = 1;
    p.iw(42) = 1;
    p.iw(43) = -1;
    const std::vector<double> out = p.run({40.0});
    ASSERT_EQ(p.idid, 3);
    const int leniw = p.iw(17), lenrw = p.iw(18);
    // Direct: 50 + (max(6, 4) + 3)*3 + 9 + 3 (INFO(16)); 40 + 3 + 3.
    // Krylov: MAXL = KMP = 3: 50 + 10*3 + (6*3 + 18 + 1) + 3; 40 + 3.
    EXPECT_EQ(lenrw, krylov ? 50 + 30 + 37 + 3 : 50 + 27 + 9 + 3);
    EXPECT_EQ(leniw, krylov ? 43 : 46);
    Daspk q(daspk_test::robertson_res, {1.0, 0.0, 0.0}, {-0.04, 0.04, 0.0});
    q.resize(lenrw, leniw);
    q.info = p.info;
    q.info[0] = 0;
    q.psol = p.psol;
    q.iw(41) = 1;
    q.iw(42) = 1;
    q.iw(43) = -1;
    EXPECT_EQ(q.run({40.0}), out);
    q.resize(lenrw - 1, leniw);
    q.info[0] = 0;
    q.iw(41) = 1;
    q.iw(42) = 1;
    q.iw(43) = -1;
    testing::internal::CaptureStdout();
    q.t = 0.0;
    q.call();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(q.idid, -33);
  }
}

// Consistent initial values from an inconsistent algebraic value and derivative.
TEST(DaspkInitialValues, ComputedFromInconsistentStart) {
  for (bool krylov : {false, true}) {
    SCOPED_TRACE(krylov ? "Krylov" : "direct");
    // Option 1: y1, y2 kept; y3 and y1', y2' computed. (The difference quotient of the
    // conservation law needs an increment of y3 that survives the sum with y1 = 1: its
    // absolute tolerance sets that increment.)
    Daspk p(daspk_test::robertson_res, {1.0, 0.0, 0.3}, {0.0, 0.0, 0.0});
    p.inf(2) = 1;
    p.rtol = {1e-8, 1e-8, 1e-8};
    p.atol = {1e-10, 1e-12, 1e-6};
    p.inf(11) = 1;
    p.inf(14) = 1;
    p.iw(41) = 1;
    p.iw(42) = 1;
    p.iw(43) = -1;
    if (krylov) {
      precondition(p);
    }
    p.tout = 40.0;
    p.call();
    ASSERT_EQ(p.idid, 4);
    EXPECT_EQ(p.inf(1), 0);
    EXPECT_EQ(p.y[0], 1.0);
    EXPECT_EQ(p.y[1], 0.0);
    EXPECT_NEAR(p.y[2], 0.0, 1e-8);
    EXPECT_NEAR(p.yp[0], -0.04, 1e-6);
    EXPECT_NEAR(p.yp[1], 0.04, 1e-6);
    EXPECT_GT(p.rw(3), 0.0);

    // Continuing from the computed values reproduces the reference.
    p.inf(11) = 0;
    p.inf(14) = 0;
    p.run({40.0});
    ASSERT_EQ(p.idid, 3);
    const std::vector<double>& ref = robertson_reference();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.y[i], ref[3 * 2 + i], 1e-5 * std::fabs(ref[3 * 2 + i]) + 1e-9);
  }

}

// y1' = -y1, 0 = y2 - y1^2.
void square_res(const double*, double* y, double* yp, const double*, double* delta, int*, double*,
                int*) {
  delta[0] = yp[0] + y[0];
  delta[1] = y[1] - y[0] * y[0];
}

TEST(DaspkInitialValues, OptionTwoComputesYFromTheGivenDerivative) {
  for (bool krylov : {false, true}) {
    Daspk q(square_res, {0.5, 3.0}, {-1.0, 0.0});
    q.rtol = {1e-10};
    q.atol = {1e-10};
    q.inf(11) = 2;
    q.inf(14) = 1;
    if (krylov) {
      q.inf(12) = 1;
      q.psol = identity_psol;
    }
    q.tout = 1.0;
    q.call();
    ASSERT_EQ(q.idid, 4) << (krylov ? "Krylov" : "direct");
    EXPECT_NEAR(q.y[0], 1.0, 1e-9);
    EXPECT_NEAR(q.y[1], 1.0, 1e-9);
    EXPECT_EQ(q.yp[0], -1.0);
    EXPECT_EQ(q.yp[1], 0.0);
  }
}

// An initial value that cannot be made consistent ends in IDID = -12 after the retries.
void hopeless_res(const double*, double* y, double* yp, const double*, double* delta, int*, double*,
                  int*) {
  delta[0] = yp[0] + y[0];
  delta[1] = y[1] * y[1] + 1.0;  // no real solution
}

TEST(DaspkInitialValues, ImpossibleSystemFailsWithMinus12) {
  Daspk p(hopeless_res, {1.0, 0.5}, {-1.0, 0.0});
  p.inf(11) = 1;
  p.iw(41) = 1;
  p.iw(42) = -1;
  testing::internal::CaptureStdout();
  p.call();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.idid, -12);
  EXPECT_EQ(p.inf(1), -1);
  EXPECT_NE(out.find("DASPK--  INITIAL (Y,YPRIME) COULD NOT BE COMPUTED"), std::string::npos);
  EXPECT_GE(p.iw(15), 5);  // one nonlinear failure per attempt, IWORK(34) = 5 attempts
}

// y1' = -y1, 0 = y2 - y1^2 with a very tight tolerance on the algebraic y2.
TEST(DaspkErrorTest, ExcludedAlgebraicComponentDoesNotSteerTheSteps) {
  auto run = [](double atol2, bool exclude) {
    Daspk p(square_res, {1.0, 1.0}, {-1.0, -2.0});
    p.inf(2) = 1;
    p.rtol = {1e-6, 0.0};
    p.atol = {1e-8, atol2};
    if (exclude) {
      p.inf(16) = 1;
      p.iw(41) = 1;
      p.iw(42) = -1;
    }
    testing::internal::CaptureStdout();
    p.run({2.0});
    testing::internal::GetCapturedStdout();
    return p;
  };
  const Daspk loose = run(1e-3, true);
  // 1e-12: as tight as the driver's machine-precision check allows for y2 ~ 1.
  const Daspk tight = run(1e-12, true);
  ASSERT_EQ(loose.idid, 3);
  ASSERT_EQ(tight.idid, 3);
  // The tolerance of y2 still enters the corrector's convergence test, so the step
  // sequences differ a little; it no longer enters the error test.
  EXPECT_LE(tight.iwork[10], loose.iwork[10] + loose.iwork[10] / 4) << "steps";
  EXPECT_NEAR(tight.y[0], std::exp(-2.0), 1e-6);
  // The output is interpolated: y2 keeps the constraint to the interpolation error only.
  EXPECT_NEAR(tight.y[1], tight.y[0] * tight.y[0], 1e-6);
  const Daspk included = run(1e-12, false);
  EXPECT_TRUE(included.idid < 0 || included.iwork[10] > 2 * tight.iwork[10])
      << "IDID " << included.idid << ", steps " << included.iwork[10] << " against "
      << tight.iwork[10];
}

// The heat equation on 20 interior points with the boundary values as algebraic
// components; the semi-discrete solution is exp(-lambda t) sin(pi x).
constexpr int kHeatN = 22;
constexpr double kDx = 1.0 / (kHeatN - 1);

void heat_res(const double*, double* y, double* yp, const double*, double* delta, int*, double*,
              int*) {
  delta[0] = y[0];
  delta[kHeatN - 1] = y[kHeatN - 1];
  for (int i = 1; i < kHeatN - 1; ++i)
    delta[i] = yp[i] - (y[i - 1] - 2.0 * y[i] + y[i + 1]) / (kDx * kDx);
}

void heat_band_jac(const double*, double*, double*, double* pd, const double* cj, double*, int*) {
  // ML = MU = 1: element (i, j) at row i - j + 3 of column j, leading dimension 4.
  auto P = [pd](int i, int j) -> double& { return pd[(j - 1) * 4 + (i - j + 3) - 1]; };
  P(1, 1) = 1.0;
  P(kHeatN, kHeatN) = 1.0;
  const double d = 1.0 / (kDx * kDx);
  for (int i = 2; i < kHeatN; ++i) {
    P(i, i) = *cj + 2.0 * d;
    P(i, i - 1) = -d;
    P(i, i + 1) = -d;
  }
}

TEST(DaspkBand, HeatEquationWithBoundaryConstraints) {
  const double pi = std::acos(-1.0);
  const double lambda = 4.0 / (kDx * kDx) * std::pow(std::sin(pi * kDx / 2.0), 2);
  std::vector<double> y0(kHeatN), yp0(kHeatN);
  for (int i = 0; i < kHeatN; ++i) {
    y0[i] = i == 0 || i == kHeatN - 1 ? 0.0 : std::sin(pi * i * kDx);
    yp0[i] = -lambda * y0[i];
  }
  struct Case {
    const char* name;
    bool band, user;
  };
  int band_evaluations = 0, full_evaluations = 0;
  for (const Case& c : {Case{"band, difference quotients", true, false},
                        Case{"band, user matrix", true, true},
                        Case{"full, difference quotients", false, false}}) {
    SCOPED_TRACE(c.name);
    Daspk p(heat_res, y0, yp0);
    p.rtol = {1e-8};
    p.atol = {1e-10};
    if (c.band) {
      p.inf(6) = 1;
      p.iw(1) = 1;
      p.iw(2) = 1;
    }
    if (c.user) {
      p.inf(5) = 1;
      p.jac = reinterpret_cast<daspk_jac_t>(heat_band_jac);
    }
    p.run({0.1});
    ASSERT_EQ(p.idid, 3);
    for (int i = 1; i < kHeatN - 1; ++i)
      EXPECT_NEAR(p.y[i], std::exp(-lambda * 0.1) * y0[i], 1e-6 * std::exp(-lambda * 0.1));
    EXPECT_NEAR(p.y[0], 0.0, 1e-14);
    if (c.band && !c.user) band_evaluations = p.iw(12);
    if (!c.band) full_evaluations = p.iw(12);
    EXPECT_EQ(p.iw(4), c.band ? (c.user ? 4 : 5) : 2);
  }
  // Three grouped evaluations per band matrix against one per column of the full one.
  EXPECT_LT(band_evaluations, full_evaluations);
}

// Unpreconditioned GMRES on the heat equation needs more linear iterations per Newton
// iteration than its Krylov dimension: the monitor warns (at most ten times per call).
TEST(DaspkKrylov, MonitorWarnsOfPoorLinearConvergence) {
  const double pi = std::acos(-1.0);
  std::vector<double> y0(kHeatN), yp0(kHeatN, 0.0);
  for (int i = 1; i < kHeatN - 1; ++i) y0[i] = std::sin(pi * i * kDx);
  Daspk p(heat_res, y0, yp0);
  p.rtol = {1e-8};
  p.atol = {1e-10};
  p.inf(11) = 1;  // consistent derivatives first: the start above has y' = 0
  for (int i = 0; i < kHeatN; ++i) p.iw(41 + i) = i == 0 || i == kHeatN - 1 ? -1 : 1;
  p.inf(12) = 1;
  p.inf(13) = 1;
  p.iw(24) = 1;  // MAXL
  p.iw(25) = 1;  // KMP
  p.iw(26) = 5;  // NRMAX
  p.rw(10) = 0.05;
  p.inf(7) = 1;  // at least 20 steps in the call: the monitor looks from the tenth on
  p.rw(2) = 0.005;
  p.psol = identity_psol;
  testing::internal::CaptureStdout();
  p.run({0.1});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.idid, 3);
  const std::string head = " DASPK-- Warning. Poor iterative algorithm performance";
  EXPECT_NE(out.find(head), std::string::npos) << out.substr(0, 400);
  EXPECT_NE(out.find("      at T = R1. Average no. of linear iterations = R2"), std::string::npos);
  size_t heads = 0;
  for (size_t pos = 0; (pos = out.find(head, pos)) != std::string::npos; ++pos) ++heads;
  EXPECT_LE(heads, 3u * 10u);  // one call: at most ten warnings, each of up to three quantities
  EXPECT_GT(p.iw(20), 2 * p.iw(19)) << "linear against nonlinear iterations";
}

// One step per call (INFO(3) = 1) with a stop time: the steps never pass TSTOP, the last
// one is cut to end on it, and the return there is at TOUT = TSTOP.
TEST(DaspkStopTime, StepsEndOnTheStopTime) {
  Daspk p(square_res, {1.0, 1.0}, {-1.0, -2.0});
  p.inf(3) = 1;
  p.inf(4) = 1;
  p.rw(1) = 0.7;
  p.tout = 0.7;
  std::vector<double> times;
  for (int calls = 0; calls < 1000; ++calls) {
    p.call();
    ASSERT_GT(p.idid, 0);
    EXPECT_LE(p.rw(4), 0.7) << "the code stepped past TSTOP";
    times.push_back(p.t);
    if (p.idid != 1) break;
  }
  EXPECT_EQ(p.idid, 3);
  EXPECT_EQ(p.t, 0.7);
  EXPECT_EQ(p.rw(4), 0.7);
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_NEAR(p.y[0], std::exp(-0.7), 1e-5);
  // A call beyond: TSTOP behind the new TOUT is refused.
  p.tout = 1.0;
  testing::internal::CaptureStdout();
  p.call();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(p.idid, -33);
  EXPECT_NE(out.find("DASPK--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)"), std::string::npos);
}

TEST(DaspkAllocation, NoAllocationWhileIntegrating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  for (bool krylov : {false, true}) {
    Daspk p(daspk_test::robertson_res, {1.0, 0.0, 0.3}, {0.0, 0.0, 0.0});
    p.inf(11) = 1;
    p.iw(41) = 1;
    p.iw(42) = 1;
    p.iw(43) = -1;
    if (krylov) {
      precondition(p);
    }
    const long n = jorvak_test::allocationsOf([&] {
      for (double tout : {0.4, 4.0, 400.0}) {
        p.tout = tout;
        p.call();
      }
    });
    EXPECT_EQ(p.idid, 3);
    EXPECT_EQ(n, 0) << (krylov ? "Krylov" : "direct");
  }
}

}  // namespace
