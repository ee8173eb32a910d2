// DLSODPK and DLSODKR through their exported entry points: the Brusselator with a
// block-diagonal preconditioner against a tight CVODE solution for every Krylov
// method and side, conjugate gradients on a heat equation, root finding, the work
// lengths, the input checks and their messages, and save/restore of the records.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/krylov.h"
#include "kernel/integrators/published/odepack/krylov_internal.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/cvode_reference.h"
#include "testsupport/reference_problems.h"

namespace {

using odepack_test::captured;
using odepack_test::int_line;
using odepack_test::line60;

// ---- Problems and their preconditioners ------------------------------------------------

int g_cells = 0;
int g_jac_calls = 0;
int g_fresh_jacobians = 0;
int g_psol_ier = 0;

void brusselator_f(int* /*neq*/, double* t, double* y, double* ydot) {
  jorvak_test::brusselator(*t, y, ydot, &g_cells);
}

// wp holds per cell the 2 x 2 Jacobian block (4 reals) and the inverse of
// I - hl0 * block (4 reals).
void invert_blocks(double hl0, double* wp) {
  for (int i = 0; i < g_cells; ++i) {
    const double* j = wp + 8 * i;
    double* p = wp + 8 * i + 4;
    const double a = 1.0 - hl0 * j[0], b = -hl0 * j[1], c = -hl0 * j[2], d = 1.0 - hl0 * j[3];
    const double det = a * d - b * c;
    p[0] = d / det;
    p[1] = -b / det;
    p[2] = -c / det;
    p[3] = a / det;
  }
}

void block_setup(odepack_rhs_t /*f*/, int* /*neq*/, double* /*t*/, double* y, double* /*ysv*/,
                 double* /*rewt*/, double* /*fty*/, double* /*v*/, double* hl0, double* wp,
                 int* /*iwp*/, int* ier) {
  ++g_jac_calls;
  ++g_fresh_jacobians;
  for (int i = 0; i < g_cells; ++i) jorvak_test::brusselatorBlock(g_cells, i, y, wp + 8 * i);
  invert_blocks(*hl0, wp);
  *ier = 0;
}

void block_setup_kr(odepack_rhs_t /*f*/, int* /*neq*/, double* /*t*/, double* y, double* /*ysv*/,
                    double* /*rewt*/, double* /*fty*/, double* /*v*/, double* hl0, int* jok,
                    double* wp, int* /*iwp*/, int* ier) {
  ++g_jac_calls;
  if (*jok == -1) {
    ++g_fresh_jacobians;
    for (int i = 0; i < g_cells; ++i) jorvak_test::brusselatorBlock(g_cells, i, y, wp + 8 * i);
  }
  invert_blocks(*hl0, wp);
  *ier = 0;
}

// Left or right: the whole block inverse; both sides: the inverse on the left only
// (the right factor is the identity), which is still a splitting of P.
void block_psol(int* /*neq*/, double* /*t*/, double* /*y*/, double* /*fty*/, double* /*wk*/,
                double* /*hl0*/, double* wp, int* /*iwp*/, double* b, int* lr, int* ier) {
  *ier = g_psol_ier;
  if (*ier != 0 || (*lr == 2 && dlpk01_.precside == 3)) return;
  for (int i = 0; i < g_cells; ++i) {
    const double* p = wp + 8 * i + 4;
    const double u = b[2 * i], v = b[2 * i + 1];
    b[2 * i] = p[0] * u + p[2] * v;
    b[2 * i + 1] = p[1] * u + p[3] * v;
  }
}

// A heat equation y' = c (y_{i-1} - 2 y_i + y_{i+1}) with zero boundary values:
// symmetric negative definite Jacobian, for the conjugate-gradient methods.
constexpr int kHeatN = 40;
constexpr double kHeatC = 100.0;
void heat_f(int* /*neq*/, double* /*t*/, double* y, double* ydot) {
  for (int i = 0; i < kHeatN; ++i) {
    const double l = i > 0 ? y[i - 1] : 0.0, r = i + 1 < kHeatN ? y[i + 1] : 0.0;
    ydot[i] = kHeatC * (l - 2.0 * y[i] + r);
  }
}
void heat_plain(double t, const double* y, double* ydot, void*) {
  int neq = kHeatN;
  heat_f(&neq, &t, const_cast<double*>(y), ydot);
}
void heat_setup(odepack_rhs_t, int*, double*, double*, double*, double*, double*, double*,
                double*, double*, int*, int* ier) {
  ++g_jac_calls;
  *ier = 0;
}
// Jacobi: the diagonal of I - hl0 J is 1 + 2 c hl0.
void heat_psol(int*, double*, double*, double*, double*, double* hl0, double*, int*, double* b,
               int*, int* ier) {
  *ier = g_psol_ier;
  for (int i = 0; i < kHeatN; ++i) b[i] /= 1.0 + 2.0 * kHeatC * *hl0;
}

// ---- A DLSODPK / DLSODKR problem with exactly sized work arrays -------------------------

struct Krylov {
  bool kr = false;
  odepack_rhs_t f = nullptr;
  odepack_pkjac_t jac = nullptr;
  odepack_krjac_t jac_kr = nullptr;
  odepack_psol_t psol = nullptr;
  odepack_root_t g = nullptr;
  int ng = 0;
  std::vector<int> jroot;
  std::vector<int> neq;
  std::vector<double> y;
  double t = 0.0, tout = 1.0;
  int itol = 1;
  std::vector<double> rtol{1e-6}, atol{1e-8};
  int itask = 1, istate = 1, iopt = 0, mf = 22;
  int lrw = 0, liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;

  Krylov(odepack_rhs_t rhs, std::vector<double> y0, int method_flag, int lenwp = 0)
      : f(rhs), neq{static_cast<int>(y0.size())}, y(std::move(y0)), mf(method_flag) {
    const int n = neq[0];
    resize(20 + 30 + 13 * n + 40 * n + 100 + lenwp, 60 + n);
    iw(1) = lenwp;
  }
  void resize(int lrw_new, int liw_new) {
    lrw = lrw_new;
    liw = liw_new;
    rwork = std::vector<double>(static_cast<size_t>(lrw), 0.0);
    iwork = std::vector<int>(static_cast<size_t>(liw), 0);
  }
  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }
  void call() {
    if (kr) {
      jroot.resize(static_cast<size_t>(std::max(ng, 1)));
      dlsodkr_(f, neq.data(), y.data(), &t, &tout, &itol, rtol.data(), atol.data(), &itask,
               &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, jac_kr, psol, &mf, g, &ng,
               jroot.data());
    } else {
      dlsodpk_(f, neq.data(), y.data(), &t, &tout, &itol, rtol.data(), atol.data(), &itask,
               &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, jac, psol, &mf);
    }
  }
};

Krylov brusselator_problem(bool kr, int mf, int side) {
  std::vector<double> y0(2 * static_cast<size_t>(g_cells));
  jorvak_test::brusselatorStart(g_cells, y0.data());
  Krylov p(brusselator_f, y0, mf, 8 * g_cells);
  p.kr = kr;
  p.jac = block_setup;
  p.jac_kr = block_setup_kr;
  p.psol = block_psol;
  p.iw(3) = side;
  p.iw(4) = 1;
  // The block-diagonal preconditioner leaves the diffusion to the Krylov method:
  // with the default MAXL = 5 many linear solves end unconverged (accepted with a
  // residual below 1) and the global error grows about fivefold.
  p.iopt = 1;
  p.iw(8) = 20;
  return p;
}

// The Brusselator at t = 1 ... 10 by CVODE (BDF, dense, analytic Jacobian).
std::vector<double> brusselator_by_cvode(double rtol, double atol) {
  const int n = 2 * g_cells;
  std::vector<double> y0(n);
  jorvak_test::brusselatorStart(g_cells, y0.data());
  jorvak_test::CvodeOptions o;
  o.rtol = rtol;
  o.atol = {atol};
  o.jac = jorvak_test::brusselatorJacobian;
  jorvak_test::CvodeReference cvode(n, jorvak_test::brusselator, &g_cells, o);
  std::vector<double> touts, out(static_cast<size_t>(n) * 10);
  for (int k = 1; k <= 10; ++k) touts.push_back(k);
  EXPECT_EQ(cvode.solve(0.0, y0.data(), touts.data(), 10, out.data()), 0);
  return out;
}

const std::vector<double>& brusselator_reference() {
  static const std::vector<double> ref = brusselator_by_cvode(1e-10, 1e-10);
  return ref;
}

// The largest error of CVODE at rtol 1e-6, atol 1e-8 against the reference, in the
// units of the comparison below.
double cvode_error_at_same_tolerance() {
  static double worst = -1.0;
  if (worst < 0.0) {
    const std::vector<double> out = brusselator_by_cvode(1e-6, 1e-8);
    const std::vector<double>& ref = brusselator_reference();
    worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
      worst = std::max(worst, std::fabs(out[i] - ref[i]) / (std::fabs(ref[i]) * 1e-6 + 1e-8));
    }
  }
  return worst;
}

// ---- The Brusselator against CVODE ---------------------------------------------------

struct BrusselatorCase {
  bool kr;
  int mf;
  int side;
};

class BrusselatorAgreesWithCvode : public testing::TestWithParam<BrusselatorCase> {};

TEST_P(BrusselatorAgreesWithCvode, AtTenOutputTimes) {
  const BrusselatorCase& c = GetParam();
  g_cells = 250;  // n = 500
  const std::vector<double>& ref = brusselator_reference();
  const int n = 2 * g_cells;
  Krylov p = brusselator_problem(c.kr, c.mf, c.side);
  g_jac_calls = 0;
  double worst = 0.0;
  for (int k = 1; k <= 10; ++k) {
    p.tout = k;
    p.call();
    ASSERT_EQ(p.istate, 2) << "MF " << c.mf << " side " << c.side << " at " << p.tout;
    EXPECT_EQ(p.t, p.tout);
    for (int i = 0; i < n; ++i) {
      const double r = ref[static_cast<size_t>(k - 1) * n + i];
      worst = std::max(worst, std::fabs(p.y[i] - r) / (std::fabs(r) * 1e-6 + 1e-8));
    }
  }
  // As close to the reference as CVODE itself at the same tolerances (within a
  // factor of 3).
  EXPECT_LT(worst, 3.0 * cvode_error_at_same_tolerance()) << "MF " << c.mf << " side " << c.side;
  EXPECT_EQ(p.iw(13), g_jac_calls);
  EXPECT_GT(p.iw(19), 0);           // nonlinear iterations that solved
  EXPECT_GE(p.iw(20), p.iw(19));    // at least one linear iteration each
  EXPECT_LT(p.iw(11), 2000);        // steps
  if (c.kr) {
    EXPECT_LT(p.iw(24), p.iw(11));  // not all steps functional
  }
}

INSTANTIATE_TEST_SUITE_P(Krylov, BrusselatorAgreesWithCvode,
                         testing::Values(BrusselatorCase{false, 21, 1}, BrusselatorCase{false, 22, 1},
                                         BrusselatorCase{false, 22, 2}, BrusselatorCase{false, 22, 3},
                                         BrusselatorCase{false, 21, 2}, BrusselatorCase{true, 21, 1},
                                         BrusselatorCase{true, 22, 1}, BrusselatorCase{true, 22, 2}));

TEST(DlsodpkHeat, ConjugateGradientsAndPreconditionerOnlyAgreeWithCvode) {
  std::vector<double> y0(kHeatN);
  for (int i = 0; i < kHeatN; ++i) y0[i] = std::sin(3.14159 * (i + 1) / (kHeatN + 1.0)) + 0.1 * i;
  jorvak_test::CvodeOptions o;
  o.rtol = 1e-11;
  o.atol = {1e-12};
  const std::vector<double> ref = jorvak_test::cvodeSolution(heat_plain, nullptr, y0, 0.0, 0.05, o);
  for (int mf : {23, 24, 29, 13, 21}) {
    for (int side : {0, 1}) {
      if (mf % 10 != 3 && mf % 10 != 4 && side == 0) continue;
      Krylov p(heat_f, y0, mf);
      p.jac = heat_setup;
      p.psol = heat_psol;
      p.iw(3) = side;
      p.iw(4) = 1;
      p.rtol = {1e-7};
      p.atol = {1e-9};
      p.tout = 0.05;
      p.call();
      ASSERT_EQ(p.istate, 2) << "MF " << mf;
      for (int i = 0; i < kHeatN; ++i) EXPECT_NEAR(p.y[i], ref[i], 2e-5 * std::fabs(ref[i]) + 1e-6) << "MF " << mf;
    }
  }
}

// ---- Roots -------------------------------------------------------------------------

void decay_f(int* neq, double*, double* y, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) ydot[i] = -y[i];
}
// y - 1/2 (at ln 2), t - 2 and, when asked for three, t - 10.
void half_root(int*, double* t, double* y, int* ng, double* g) {
  g[0] = y[0] - 0.5;
  g[1] = *t - 2.0;
  if (*ng > 2) g[2] = *t - 10.0;
}

TEST(DlsodkrRoots, ReportsEachRootOnceAndFinishes) {
  Krylov p(decay_f, {1.0}, 10);
  p.kr = true;
  p.g = half_root;
  p.ng = 2;
  p.rtol = {1e-10};
  p.atol = {1e-12};
  p.tout = 3.0;
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_NEAR(p.t, std::log(2.0), 1e-9);
  EXPECT_NEAR(p.y[0], 0.5, 1e-9);
  EXPECT_EQ(p.jroot, (std::vector<int>{1, 0}));
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_NEAR(p.t, 2.0, 1e-12);
  EXPECT_EQ(p.jroot, (std::vector<int>{0, 1}));
  p.call();
  EXPECT_EQ(p.istate, 2);
  EXPECT_EQ(p.t, 3.0);
  EXPECT_GT(p.iw(10), 4);  // root-function evaluations
}

void brusselator_root(int*, double*, double* y, int*, double* g) { g[0] = y[0] - 1.2; }

TEST(DlsodkrRoots, LocatesAStateRootOnTheBrusselator) {
  g_cells = 20;
  Krylov p = brusselator_problem(true, 22, 1);
  p.g = brusselator_root;
  p.ng = 1;
  p.rtol = {1e-8};
  p.atol = {1e-10};
  p.tout = 10.0;
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_EQ(p.jroot[0], 1);
  // u_1 passes 1.2 there: check against CVODE at the reported time.
  jorvak_test::CvodeOptions o;
  o.rtol = 1e-11;
  o.atol = {1e-11};
  std::vector<double> y0(2 * g_cells);
  jorvak_test::brusselatorStart(g_cells, y0.data());
  const std::vector<double> ref = jorvak_test::cvodeSolution(jorvak_test::brusselator, &g_cells, y0, 0.0, p.t, o);
  EXPECT_NEAR(ref[0], 1.2, 1e-6);
  EXPECT_NEAR(p.y[0], 1.2, 1e-9);
}

// ---- Work lengths ------------------------------------------------------------------------

struct LengthCase {
  int mf, n, iopt, maxord, maxl, lenwp, leniwp, lenrw, leniw;
};

TEST(DlsodpkLengths, FollowTheIterationType) {
  const LengthCase cases[] = {
      {21, 10, 1, 5, 5, 0, 0, 215, 35},
      {20, 10, 0, 0, 0, 0, 0, 20 + 9 * 10, 30},
      {10, 10, 0, 0, 0, 0, 0, 20 + 16 * 10, 30},
      {22, 10, 1, 5, 5, 7, 3, 20 + 60 + (5 + 2) * 10 + 1 + 5 * 8 + 7 + 40, 33},
      {23, 10, 0, 0, 0, 0, 0, 20 + 60 + 50 + 40, 30},
      {29, 10, 0, 0, 0, 0, 2, 20 + 60 + 20 + 40, 32},
  };
  for (const LengthCase& c : cases) {
    Krylov p(decay_f, std::vector<double>(c.n, 1.0), c.mf);
    p.iopt = c.iopt;
    p.iw(1) = c.lenwp;
    p.iw(2) = c.leniwp;
    p.iw(5) = c.maxord;
    p.iw(8) = c.maxl;
    p.resize(c.lenrw - 1, 100);
    p.iw(1) = c.lenwp;
    p.iw(2) = c.leniwp;
    p.iw(5) = c.maxord;
    p.iw(8) = c.maxl;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3) << "MF " << c.mf;
    EXPECT_EQ(p.iw(17), c.lenrw) << "MF " << c.mf;
    EXPECT_EQ(p.iw(18), c.leniw) << "MF " << c.mf;
    EXPECT_NE(out.find("RWORK length needed"), std::string::npos);
  }
}

TEST(DlsodpkLengths, KrylovDimensionDefaults) {
  Krylov small(decay_f, {1.0, 1.0, 1.0}, 21);
  small.call();
  ASSERT_EQ(small.istate, 2);
  EXPECT_EQ(dlpk01_.maxl, 3);
  EXPECT_EQ(dlpk01_.kmp, 3);
  Krylov big(decay_f, std::vector<double>(100, 1.0), 22);
  big.iopt = 1;
  big.iw(8) = 10;
  big.iw(9) = 20;
  big.call();
  ASSERT_EQ(big.istate, 2);
  EXPECT_EQ(dlpk01_.maxl, 10);
  EXPECT_EQ(dlpk01_.kmp, 10);
  EXPECT_EQ(dlpk01_.krytol, 0.05);
}

// ---- Illegal input ---------------------------------------------------------------------

struct InputCase {
  const char* what;
  bool kr;
  int mf;
  int slot;      // IWORK slot to set, 0 for none
  int value;
  int iopt;
  std::string expected;  // the message lines
};

TEST(DlsodpkInput, IsRefusedWithItsMessage) {
  const InputCase cases[] = {
      {"MF 15", false, 15, 0, 0, 0, line60("DLSODPK-  MF (=I1) illegal.") + int_line(15)},
      {"MF 28", false, 28, 0, 0, 0, line60("DLSODPK-  MF (=I1) illegal.") + int_line(28)},
      {"MF 30", true, 30, 0, 0, 0, line60("DLSODKR-  MF (=I1) illegal.") + int_line(30)},
      {"MF 9", false, 9, 0, 0, 0, line60("DLSODPK-  MF (=I1) illegal.") + int_line(9)},
      {"IWORK(1) < 0", false, 22, 1, -1, 0, line60("DLSODPK-  IWORK(I1) (=I2) .lt. 0") + int_line(1, -1)},
      {"IWORK(2) < 0", true, 21, 2, -5, 0, line60("DLSODKR-  IWORK(I1) (=I2) .lt. 0") + int_line(2, -5)},
      {"IWORK(8) < 0", false, 22, 8, -2, 1, line60("DLSODPK-  IWORK(I1) (=I2) .lt. 0") + int_line(8, -2)},
      {"IWORK(9) < 0", false, 21, 9, -3, 1, line60("DLSODPK-  IWORK(I1) (=I2) .lt. 0") + int_line(9, -3)},
      {"IWORK(3) = 4", false, 22, 3, 4, 0, line60("DLSODPK-  IWORK(3) (=I1) illegal.. not 0 to 3") + int_line(4)},
      {"IWORK(3) = -1", true, 22, 3, -1, 0, line60("DLSODKR-  IWORK(3) (=I1) illegal.. not 0 to 3") + int_line(-1)},
  };
  for (const InputCase& c : cases) {
    Krylov p(decay_f, {1.0, 2.0}, c.mf);
    p.kr = c.kr;
    p.iopt = c.iopt;
    p.jac = heat_setup;
    p.psol = heat_psol;
    if (c.slot != 0) p.iw(c.slot) = c.value;
    const std::vector<double> y0 = p.y;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3) << c.what;
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_EQ(p.y, y0) << c.what;
  }
  // With iteration type 0 the preconditioner slots are not read.
  Krylov p(decay_f, {1.0, 2.0}, 20);
  p.iw(1) = -1;
  p.iw(3) = 7;
  p.call();
  EXPECT_EQ(p.istate, 2);
}

TEST(DlsodkrInput, RootFunctionCountChecks) {
  Krylov p(decay_f, {1.0}, 10);
  p.kr = true;
  p.g = half_root;
  p.ng = -1;
  std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, line60("DLSODKR-  NG (=I1) .lt. 0") + int_line(-1));
  // A changed NG away from a root is refused.
  p.ng = 1;
  p.istate = 1;
  p.tout = 0.1;
  p.call();
  ASSERT_EQ(p.istate, 2);
  p.ng = 2;
  p.istate = 3;
  p.tout = 0.2;
  out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, line60("DLSODKR-  NG changed (from I1 to I2) illegally,") +
                     line60("      i.e. not immediately after a root was found.") + int_line(1, 2));
}

void zero_at_start(int*, double* t, double*, int*, double* g) { g[0] = 0.0 * *t; }

TEST(DlsodkrInput, RootAtTheInitialPointIsRefused) {
  Krylov p(decay_f, {1.0}, 10);
  p.kr = true;
  p.g = zero_at_start;
  p.ng = 1;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, line60("DLSODKR-  One or more components of g has a root") +
                     line60("      too near to the initial point."));
}

TEST(DlsodkrInput, ChangedRootCountMovesTheHistoryOrReportsTheLength) {
  // After the root at ln 2, NG goes from 2 to 3: the history moves up by 3 places and
  // the integration finds the next root at t = 2 as if nothing had changed; the same
  // change with an RWORK too short for the history at its new place is the length
  // error, and neither the work array nor the record changes.
  for (int extra : {3, 0}) {
    Krylov p(decay_f, {1.0, 2.0}, 10);
    p.kr = true;
    p.g = half_root;
    p.ng = 2;
    p.rtol = {1e-10};
    p.atol = {1e-12};
    p.tout = 3.0;
    p.resize(20 + 6 + 16 * 2 + extra, 40);
    p.call();
    ASSERT_EQ(p.istate, 3);
    const std::vector<double> before = p.rwork;
    const int lochist = dls001_.lochist;
    p.ng = 3;
    p.istate = 3;
    const std::string out = captured([&] { p.call(); });
    if (extra == 0) {
      EXPECT_EQ(p.istate, -3);
      EXPECT_EQ(out.substr(0, 62),
                line60("DLSODKR-  RWORK length needed, LENRW(=I1), exceeds LRW(=I2)"));
      EXPECT_TRUE(std::equal(before.begin() + 20, before.end(), p.rwork.begin() + 20));
      EXPECT_EQ(dls001_.lochist, lochist);
      EXPECT_EQ(dlsr01_.ngused, 2);
      continue;
    }
    ASSERT_EQ(p.istate, 3);
    EXPECT_EQ(dls001_.lochist, lochist + 3);
    EXPECT_NEAR(p.t, 2.0, 1e-12);
    EXPECT_EQ(p.jroot, (std::vector<int>{0, 1, 0}));
    EXPECT_NEAR(p.y[0], std::exp(-2.0), 1e-8);
    EXPECT_NEAR(p.y[1], 2.0 * std::exp(-2.0), 1e-8);
    p.call();
    EXPECT_EQ(p.istate, 2);
    EXPECT_EQ(p.t, 3.0);
  }
}

// ---- Step cores and the performance monitor ---------------------------------------------

int g_heat_f_calls = 0;
void counted_heat_f(int* neq, double* t, double* y, double* ydot) {
  ++g_heat_f_calls;
  heat_f(neq, t, y, ydot);
}

Krylov heat_problem(int mf) {
  std::vector<double> y0(kHeatN);
  for (int i = 0; i < kHeatN; ++i) y0[i] = 1.0 + 0.01 * i;
  Krylov p(counted_heat_f, y0, mf);
  p.jac = heat_setup;
  p.psol = heat_psol;
  p.tout = 0.05;
  return p;
}

TEST(KrylovSteps, WithoutJacUseThePreconditionerIsNeverSetUp) {
  Krylov p = heat_problem(22);
  p.iw(3) = 1;
  p.iw(4) = 0;
  g_jac_calls = 0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(g_jac_calls, 0);
  EXPECT_EQ(p.iw(13), 0);
  EXPECT_GT(p.iw(21), 0);  // but the preconditioner solves
}

TEST(KrylovSteps, SwitchingCoreStaysFunctionalOnANonStiffProblem) {
  Krylov p(decay_f, {1.0, 2.0}, 22);
  p.kr = true;
  p.jac_kr = block_setup_kr;
  p.psol = block_psol;
  p.iw(3) = 1;
  p.iw(4) = 1;
  p.tout = 2.0;
  g_jac_calls = 0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(g_jac_calls, 0);
  EXPECT_EQ(p.iw(21), 0);           // no PSOL
  EXPECT_EQ(p.iw(24), p.iw(11));    // every step functional
  EXPECT_EQ(p.iw(19), 0);
}

TEST(KrylovSteps, SwitchingCoreTakesUpNewtonOnAStiffProblem) {
  Krylov p = heat_problem(22);
  p.kr = true;
  p.jac_kr = [](odepack_rhs_t, int*, double*, double*, double*, double*, double*, double*,
                double*, int* jok, double*, int*, int* ier) {
    ++g_jac_calls;
    g_fresh_jacobians += *jok == -1 ? 1 : 0;
    *ier = 0;
  };
  p.iw(3) = 1;
  p.iw(4) = 1;
  p.tout = 2.0;
  g_jac_calls = g_fresh_jacobians = 0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_LT(p.iw(24), p.iw(11));
  EXPECT_GT(p.iw(19), 0);
  EXPECT_EQ(p.iw(13), g_jac_calls);
  EXPECT_EQ(p.iw(25), g_fresh_jacobians);
  EXPECT_GT(g_fresh_jacobians, 0);
}

TEST(KrylovSteps, PreconditionerOnlyCountsNoLinearIterations) {
  Krylov p = heat_problem(29);
  p.iw(3) = 1;
  p.iw(4) = 1;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_GT(p.iw(19), 0);
  EXPECT_EQ(p.iw(20), 0);
}

TEST(KrylovSteps, MonitorWarnsAtMostTenTimesPerCall) {
  // One linear iteration allowed: most solves end unconverged, each warning event
  // prints up to three messages (111, 112, 113), at most ten events per call.
  Krylov p = heat_problem(21);
  p.iopt = 1;
  p.iw(8) = 1;
  p.rw(8) = 1e-10;  // KRYTOL: no solve converges in one iteration
  for (double tout : {1.0, 2.0}) {
    p.tout = tout;
    const std::string out = captured([&] { p.call(); });
    ASSERT_EQ(p.istate, 2);
    size_t messages = 0;
    const std::string first = line60("DLSODPK- Warning. Poor iterative algorithm performance seen");
    for (size_t at = out.find(first); at != std::string::npos; at = out.find(first, at + 1)) {
      ++messages;
    }
    EXPECT_GE(messages, 10u) << "at " << tout;
    EXPECT_LE(messages, 30u) << "at " << tout;
    EXPECT_EQ(out.substr(0, first.size()), first);
    EXPECT_NE(out.find("by linear convergence failure rate"), std::string::npos);
  }
}

int g_decay_calls = 0;
void counted_decay_f(int* neq, double* t, double* y, double* ydot) {
  ++g_decay_calls;
  decay_f(neq, t, y, ydot);
}

TEST(KrylovSteps, StartingStepOfDlsodkr) {
  int neq = 1, n = 1, itol = 1, niter = -1, ier = 9;
  double t0 = 1.0, y0 = 1.0, ydot0 = -1.0, tout = 1.0, uround = 2.2e-16, ewt = 1e6, atol = 1e-12;
  double y = 0.0, temp = 0.0, h0 = 0.0;
  g_decay_calls = 0;
  dlhin_(&neq, &n, &t0, &y0, &ydot0, counted_decay_f, &tout, &uround, &ewt, &itol, &atol, &y,
         &temp, &h0, &niter, &ier);
  EXPECT_EQ(ier, -1);
  // A slope so steep that the upper bound falls below the lower one: the geometric
  // mean, with the sign of TOUT - t0, without evaluating f.
  tout = 0.0;
  ydot0 = 1e30;
  dlhin_(&neq, &n, &t0, &y0, &ydot0, counted_decay_f, &tout, &uround, &ewt, &itol, &atol, &y,
         &temp, &h0, &niter, &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(niter, 0);
  EXPECT_EQ(g_decay_calls, 0);
  const double hlb = 100.0 * uround * 1.0, hub = (0.1 * 1.0 + atol) / 1e30;
  EXPECT_DOUBLE_EQ(h0, -std::sqrt(hlb * hub));
  EXPECT_EQ(y, y0);
  // An ordinary start: a few iterations, a step inside the bounds.
  ydot0 = -1.0;
  tout = 2.0;
  dlhin_(&neq, &n, &t0, &y0, &ydot0, counted_decay_f, &tout, &uround, &ewt, &itol, &atol, &y,
         &temp, &h0, &niter, &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_GE(niter, 1);
  EXPECT_LE(niter, 4);
  EXPECT_EQ(g_decay_calls, niter);
  EXPECT_GT(h0, 0.0);
  EXPECT_LE(h0, 0.1);
}

// ---- Failures of PSOL -----------------------------------------------------------------

TEST(DlsodpkFailures, FatalPreconditionerErrorEndsTheCall) {
  for (bool kr : {false, true}) {
    g_cells = 10;
    Krylov p = brusselator_problem(kr, 22, 1);
    p.tout = 5.0;
    if (kr) {
      p.tout = 0.01;
      p.call();  // DLSODKR uses the preconditioner only after switching to Newton
      ASSERT_EQ(p.istate, 2);
      p.tout = 5.0;
    }
    g_psol_ier = -1;
    const std::string out = captured([&] { p.call(); });
    g_psol_ier = 0;
    EXPECT_EQ(p.istate, -7);
    const std::string name = kr ? "DLSODKR" : "DLSODPK";
    EXPECT_EQ(out.substr(0, 124),
              line60(name + "-  At T (=R1) an unrecoverable error return") +
                  line60("      was made from Subroutine PSOL"));
  }
}

TEST(DlsodpkFailures, NoHeapAllocationInsideTheDriver) {
  g_cells = 20;
  Krylov p = brusselator_problem(false, 22, 1);
  p.tout = 2.0;
  EXPECT_EQ(jorvak_test::allocationsOf([&] { p.call(); }), 0);
  EXPECT_EQ(p.istate, 2);
}

// ---- Save and restore ---------------------------------------------------------------------

TEST(DlsodpkRecords, SaveThenRestoreGivesBackEveryField) {
  g_cells = 10;
  Krylov p = brusselator_problem(true, 22, 1);
  p.tout = 1.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  for (int which = 0; which < 2; ++which) {
    std::vector<double> rsav(228, -1.0);
    std::vector<int> isav(63, -1);
    const int save = 1, restore = 2;
    auto routine = which == 0 ? dsrcpk_ : dsrckr_;
    routine(rsav.data(), isav.data(), &save);
    const Dls001Record r0 = dls001_;
    const Dlpk01Record k0 = dlpk01_;
    const Dls002Record s0 = dls002_;
    const Dlsr01Record o0 = dlsr01_;
    EXPECT_EQ(rsav[217], dls001_.uround);
    EXPECT_EQ(isav[36], dls001_.nordu);
    if (which == 0) {
      EXPECT_EQ(rsav[218], dlpk01_.krytol);
      EXPECT_EQ(isav[37], dlpk01_.precside);
      EXPECT_EQ(isav[49], dlpk01_.nlincf);
    } else {
      EXPECT_EQ(rsav[218], dls002_.stifrat);
      EXPECT_EQ(rsav[221], dlsr01_.tleft);
      EXPECT_EQ(rsav[224], dlpk01_.krytol);
      EXPECT_EQ(isav[37], dls002_.newton);
      EXPECT_EQ(isav[40], dls002_.njacev);
      EXPECT_EQ(isav[48], dlsr01_.ngused);
      EXPECT_EQ(isav[50], dlpk01_.precside);
      EXPECT_EQ(isav[62], dlpk01_.nlincf);
    }
    std::memset(&dls001_, 0, sizeof dls001_);
    std::memset(&dlpk01_, 0, sizeof dlpk01_);
    std::memset(&dls002_, 0, sizeof dls002_);
    std::memset(&dlsr01_, 0, sizeof dlsr01_);
    routine(rsav.data(), isav.data(), &restore);
    EXPECT_EQ(std::memcmp(&dls001_, &r0, sizeof r0), 0);
    EXPECT_EQ(std::memcmp(&dlpk01_, &k0, sizeof k0), 0);
    if (which == 1) {
      EXPECT_EQ(std::memcmp(&dls002_, &s0, sizeof s0), 0);
      EXPECT_EQ(std::memcmp(&dlsr01_, &o0, kDlsr01Reals * 8 + kDlsr01Integers * 4), 0);
    } else {
      // dsrcpk_ leaves the records it does not own alone.
      std::memcpy(&dls002_, &s0, sizeof s0);
      std::memcpy(&dlsr01_, &o0, sizeof o0);
    }
  }
  // And the problem continues.
  p.istate = 2;
  p.tout = 2.0;
  p.call();
  EXPECT_EQ(p.istate, 2);
}

}  // namespace
