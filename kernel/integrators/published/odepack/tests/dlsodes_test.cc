// DLSODES: the 1-D Brusselator (n = 500) against CVODE with KLU for every way of getting
// the structure and the Jacobian, the preprocessing's counters and failures, a switch of
// the corrector on ISTATE = 3, save/restore of the records, and no allocation.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "kernel/integrators/published/odepack/sparse_internal.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/brusselator.h"
#include "testsupport/reference_problems.h"
#include "testsupport/cvode_klu_reference.h"

namespace {

using odepack_test::captured;
using odepack_test::int_line;

int g_cells = 250;  // n = 500

std::vector<double> start() {
  std::vector<double> y(2 * g_cells);
  jorvak_test::brusselatorStart(g_cells, y.data());
  return y;
}
long g_jac_calls = 0;

void bruss_rhs(int* /*neq*/, double* t, double* y, double* ydot) {
  jorvak_test::brusselator(*t, y, ydot, &g_cells);
}

void bruss_jac(int* /*neq*/, double* t, double* y, const int* j, const int* /*ian*/,
               const int* /*jan*/, double* pdj) {
  ++g_jac_calls;
  jorvak_test::brusselatorJacobianColumn(*t, y, *j - 1, pdj, &g_cells);
}

// A message line printed from a 60-character text variable.
std::string line60(const std::string& text) {
  std::string s = " " + text;
  s.resize(61, ' ');
  return s + "\n";
}

// One DLSODES problem with work arrays of exactly the given lengths.
struct Lsodes {
  std::vector<int> neq;
  std::vector<double> y;
  double t = 0.0, tout = 10.0;
  int itol = 1;
  double rtol = 1e-8, atol = 1e-10;
  int itask = 1, istate = 1, iopt = 0, mf = 222, lrw = 0, liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;
  odepack_rhs_t f = bruss_rhs;
  odepack_sparse_jac_t jac = bruss_jac;

  Lsodes(std::vector<double> y0, int method, int lrw_, int liw_)
      : neq{static_cast<int>(y0.size())}, y(std::move(y0)), mf(method), lrw(lrw_), liw(liw_),
        rwork(static_cast<size_t>(lrw_), 0.0), iwork(static_cast<size_t>(liw_), 0) {}
  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }
  void call() {
    dlsodes_(f, neq.data(), y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt,
             rwork.data(), &lrw, iwork.data(), &liw, jac, &mf);
  }
  // The Brusselator's structure into IWORK(31 ...), 1-based, optionally with one row twice.
  void user_structure(bool duplicate = false) {
    std::vector<int> cp, ri;
    jorvak_test::brusselatorPattern(g_cells, cp, ri);
    const int n = neq[0];
    if (duplicate) {
      ri.insert(ri.begin() + cp[1], ri[cp[1] - 1]);
      for (int j = 1; j <= n; ++j) ++cp[j];
    }
    for (int j = 0; j <= n; ++j) iw(31 + j) = cp[j] + 1;
    for (size_t k = 0; k < ri.size(); ++k) iw(32 + n + static_cast<int>(k)) = ri[k] + 1;
  }
};

int ample_lrw(int n) { return 20 + 80 * n; }
int ample_liw(int n, int nnz) { return 31 + n + nnz; }

std::vector<double> reference_at(double tend) {
  static std::vector<double> cached;
  static double cached_t = -1.0;
  if (cached_t != tend) {
    std::vector<int> cp, ri;
    jorvak_test::brusselatorPattern(g_cells, cp, ri);
    const int n = 2 * g_cells;
    jorvak_test::CvodeKluReference cvode(n, jorvak_test::brusselator,
                                         jorvak_test::brusselatorJacobianColumn, &g_cells, cp, ri,
                                         1e-11, 1e-13);
    const std::vector<double> y0 = start();
    cached.assign(n, 0.0);
    EXPECT_EQ(cvode.solve(0.0, y0.data(), tend, cached.data()), 0);
    cached_t = tend;
  }
  return cached;
}

double max_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST(Dlsodes, BrusselatorAgreesWithCvodeKlu) {
  const int n = 2 * g_cells;
  const std::vector<double> ref = reference_at(10.0);
  std::vector<int> cp, ri;
  jorvak_test::brusselatorPattern(g_cells, cp, ri);
  const int nnz = cp[n];
  struct Case {
    int mf;
    int njeval_max;  // Jacobians are re-used across steps
    bool jac_called;
    int ngroup;      // IWORK(20)
  };
  for (const Case c : {Case{21, 200, true, 0}, Case{22, 200, false, 5}, Case{121, 200, true, 0},
                       Case{122, 200, true, 5}, Case{221, 200, true, 0}, Case{222, 200, false, 5},
                       Case{23, 100000, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << "MF " << c.mf);
    Lsodes p(start(), c.mf, ample_lrw(n), ample_liw(n, nnz));
    if (c.mf % 100 <= 22 && c.mf < 100) p.user_structure();
    p.iopt = 1;
    p.iw(6) = 100000;
    g_jac_calls = 0;
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_EQ(p.t, 10.0);
    EXPECT_LE(max_difference(p.y, ref), 2e-5);
    EXPECT_EQ(g_jac_calls > 0, c.jac_called);
    EXPECT_LE(p.iw(13), c.njeval_max);
    EXPECT_EQ(p.iw(20) > 0, c.ngroup > 0);
    EXPECT_LE(p.iw(20), c.ngroup);
    if (c.mf % 10 != 3) {
      // Perturbed right-hand sides may miss an element that is nearly zero at the start.
      if (c.mf / 100 == 2) {
        EXPECT_GE(p.iw(19), nnz - 4);
        EXPECT_LE(p.iw(19), nnz);
      } else {
        EXPECT_EQ(p.iw(19), nnz);
      }
      EXPECT_GE(p.iw(21), p.iw(13));  // every Jacobian is factored, and rescaled ones too
      EXPECT_GT(p.iw(25), 0);
      EXPECT_GT(p.iw(26), 0);
      EXPECT_LE(p.iw(17), p.lrw);
    } else {
      EXPECT_EQ(p.iw(19), 0);
    }
  }
}

TEST(Dlsodes, OutputsAtManyTimesAndAllocationFree) {
  const int n = 2 * g_cells;
  Lsodes p(start(), 222, ample_lrw(n), 30);
  p.tout = 1.0;
  const long before = jorvak_test::allocations();
  for (int k = 1; k <= 10; ++k) {
    p.tout = k;
    p.call();
    ASSERT_EQ(p.istate, 2);
  }
  if (jorvak_test::allocationsCounted()) {
    EXPECT_EQ(jorvak_test::allocations() - before, 0);
  }
  EXPECT_LE(max_difference(p.y, reference_at(10.0)), 2e-5);
}

TEST(Dlsodes, SwitchFromFunctionalToDifferenceQuotientsOnIstate3) {
  // With functional iteration WMAT is empty and the history starts at RWORK(21); the
  // switch must not take what lies there for the quotients' increment constant.
  const int n = 2 * g_cells;
  Lsodes p(start(), 20, ample_lrw(n), 30);
  p.tout = 1e-4;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_NE(p.rw(21), std::sqrt(DBL_EPSILON));
  p.mf = 222;
  p.istate = 3;
  p.tout = 10.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.rw(21), std::sqrt(DBL_EPSILON));
  EXPECT_GT(p.iw(22), 21);
  EXPECT_LE(max_difference(p.y, reference_at(10.0)), 2e-5);
}

TEST(Dlsodes, SaveAndRestoreOfTheRecords) {
  const int n = 2 * g_cells;
  Lsodes a(start(), 222, ample_lrw(n), 30);
  Lsodes b = a;
  a.tout = b.tout = 5.0;
  a.call();
  ASSERT_EQ(a.istate, 2);
  std::vector<double> rsav_a(224), rsav_b(224);
  std::vector<int> isav_a(71), isav_b(71);
  const int save = 1, restore = 2;
  dsrcms_(rsav_a.data(), isav_a.data(), &save);
  b.call();  // a second problem in between
  ASSERT_EQ(b.istate, 2);
  dsrcms_(rsav_b.data(), isav_b.data(), &save);
  dsrcms_(rsav_a.data(), isav_a.data(), &restore);
  std::vector<double> r2(224);
  std::vector<int> i2(71);
  dsrcms_(r2.data(), i2.data(), &save);
  EXPECT_EQ(r2, rsav_a);
  EXPECT_EQ(i2, isav_a);
  a.tout = 10.0;
  a.call();
  ASSERT_EQ(a.istate, 2);
  EXPECT_LE(max_difference(a.y, reference_at(10.0)), 2e-5);
}

TEST(Dlsodes, IllegalMethodFlagsAndLengths) {
  const int n = 2 * g_cells;
  std::vector<int> cp, ri;
  jorvak_test::brusselatorPattern(g_cells, cp, ri);
  const int nnz = cp[n];
  for (int mf : {310, 124, 30, -21}) {
    Lsodes p(start(), mf, ample_lrw(n), 30);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, line60("DLSODES- MF (=I1) illegal.") + int_line(mf));
  }
  // The user's structure does not fit: refused after the first length was accepted.
  {
    Lsodes p(start(), 21, ample_lrw(n), ample_liw(n, nnz));
    p.user_structure();
    p.liw = 31 + n;
    p.iwork.resize(static_cast<size_t>(p.liw));
    p.iwork.shrink_to_fit();
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(p.iw(18), 30 + n + 1 + nnz);
    EXPECT_EQ(out, line60("DLSODES- IWORK length is insufficient to proceed.") +
                       line60("        Length needed is .ge. LENIW (=I1), exceeds LIW (=I2)") +
                       int_line(30 + n + 1 + nnz, 31 + n));
  }
  // A column that lists a row twice: the symbolic factorisation reports it.
  {
    Lsodes p(start(), 21, ample_lrw(n), ample_liw(n, nnz) + 1);
    p.user_structure(true);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_NE(out.find(line60("DLSODES- Error from CDRV in Yale Sparse Matrix Package.")),
              std::string::npos)
        << out;
    // Column 1 lists a row twice; the ordering is not the identity, so the rows are sorted
    // first and the sorting reports it (kind 1, old row = column 1).
    EXPECT_NE(out.find(int_line(1, 1)), std::string::npos) << out;
  }
  // Enough for the first length check, not for the factorisation: a length is reported
  // (first from an estimate without fill-in, then from the factorisation itself), and the
  // length from the factorisation suffices.
  {
    const int lenrw_min = 20 + (4 * n + 11 * n / 2) + (5 + 1) * n + 3 * n;
    Lsodes p(start(), 222, lenrw_min, 30);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    const int needed = p.iw(17);
    EXPECT_GT(needed, lenrw_min);
    EXPECT_EQ(out.substr(0, 62), line60("DLSODES- RWORK length insufficient (for Subroutine CDRV)."));
    int lrw = needed;
    for (int attempt = 0; attempt < 2; ++attempt) {
      Lsodes q(start(), 222, lrw, 30);
      q.tout = 0.1;
      captured([&] { q.call(); });
      if (q.istate == 2) break;
      EXPECT_GT(q.iw(17), lrw);
      lrw = q.iw(17);
    }
    Lsodes q(start(), 222, lrw, 30);
    q.tout = 0.1;
    q.call();
    EXPECT_EQ(q.istate, 2);
    EXPECT_EQ(q.iw(17), lrw);
  }
}

// y' = -D y with a diagonal D: one group, and the structure is the diagonal.
void diagonal_rhs(int* neq, double* /*t*/, double* y, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) ydot[i] = -(i + 1.0) * y[i];
}

// y_i' = y_{i-1} - 2 y_i + y_{i+1} (zero at the ends): a tridiagonal Jacobian.
void tridiagonal_rhs(int* neq, double* /*t*/, double* y, double* ydot) {
  const int n = neq[0];
  for (int i = 0; i < n; ++i)
    ydot[i] = (i > 0 ? y[i - 1] : 0.0) - 2.0 * y[i] + (i + 1 < n ? y[i + 1] : 0.0);
}

TEST(Dlsodes, TridiagonalJacobianMakesThreeGroups) {
  Lsodes p(std::vector<double>(30, 1.0), 222, 20 + 100 * 30, 30);
  p.f = tridiagonal_rhs;
  p.tout = 1.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.iw(19), 3 * 30 - 2);
  EXPECT_EQ(p.iw(20), 3);
  // Every Jacobian costs three evaluations besides those of the steps.
  EXPECT_GT(p.iw(13), 0);
}

// The matrix routine between Jacobians: P is rescaled to the new h*l0; a rescaling that wipes
// out a diagonal of P - I forces a new Jacobian once |h*l0| has grown far enough.
TEST(Dlsodes, RescalingAndLostDiagonal) {
  const int n = 4;
  Lsodes p(std::vector<double>(n, 1.0), 222, 20 + 100 * n, 30);
  p.f = diagonal_rhs;
  p.itask = 2;  // one step: the structure and a first P are in place
  p.call();
  ASSERT_EQ(p.istate, 2);
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  double* wk = p.rwork.data() + (R.locmat - 1);
  int* iwk = reinterpret_cast<int*>(wk);
  std::vector<double> y = p.y, ftem(n), savf(n), ewt(n, 1.0);
  const double* yh = p.rwork.data() + (R.lochist - 1);
  diagonal_rhs(p.neq.data(), &p.t, y.data(), savf.data());
  auto form = [&] {
    dprjs_(p.neq.data(), y.data(), yh, &R.nyhist, ewt.data(), ftem.data(), savf.data(), wk, iwk,
           diagonal_rhs, nullptr);
  };
  R.nst = S.nstjac + 1;
  R.icvfail = 0;
  S.diaglost = 0;
  const int njeval = R.njeval;
  R.h *= 2.0;
  form();
  EXPECT_EQ(R.jaccur, 0);  // rescaled
  EXPECT_EQ(R.njeval, njeval);
  EXPECT_EQ(S.diaglost, 0);
  // A tiny h*l0: the diagonal of P - I falls below DIAGTINY.
  const double h = R.h;
  R.h = h * 1e-20;
  form();
  EXPECT_EQ(R.jaccur, 0);
  EXPECT_EQ(S.diaglost, 1);
  // Back to a size far beyond CONRATMAX times the smallest |h*l0| of the lost diagonal:
  // a new Jacobian although the step count does not ask for one.
  R.h = std::fabs(S.pconlow) * S.conratmax * 10.0 / R.l0mat;
  form();
  EXPECT_EQ(R.jaccur, 1);
  EXPECT_EQ(R.njeval, njeval + 1);
  EXPECT_EQ(S.diaglost, 0);
}

TEST(Dlsodes, DiagonalJacobianMakesOneGroup) {
  for (int mf : {222, 10, 13, 20, 23}) {
    SCOPED_TRACE(::testing::Message() << "MF " << mf);
    Lsodes p(std::vector<double>(20, 1.0), mf, 20 + 100 * 20, 30);
    p.f = diagonal_rhs;
    p.tout = 1.0;
    p.rtol = 1e-9;
    p.atol = 1e-12;
    p.call();
    ASSERT_EQ(p.istate, 2);
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(p.y[i], std::exp(-(i + 1.0)), 1e-7);
    EXPECT_EQ(p.iw(20), mf % 10 == 2 ? 1 : 0);
    EXPECT_EQ(p.iw(19), mf % 10 == 2 ? 20 : 0);
  }
}

}  // namespace
