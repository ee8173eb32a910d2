// DLSODIS: the 1-D Brusselator (n = 500) written as D y' = D f(y) with a diagonal D, against
// CVODE with KLU, for every way of getting the structure of P, with the initial derivative
// given or computed; the failures of the initial derivative.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "kernel/integrators/published/odepack/sparse_internal.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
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
double g_d0 = 1.0;  // D(1, 1); the other diagonal entries are 1 + (i mod 3)

double d(int i) { return i == 0 ? g_d0 : 1.0 + i % 3; }

// The residual returns g_refusal on its g_refuse_at-th call (counting from 1; 0 never).
long g_calls = 0, g_refuse_at = 0;
int g_refusal = 2;

void res(int* neq, double* t, double* y, double* s, double* r, int* ires) {
  if (++g_calls == g_refuse_at) {
    *ires = g_refusal;
    return;
  }
  jorvak_test::brusselator(*t, y, r, &g_cells);
  for (int i = 0; i < neq[0]; ++i) r[i] = d(i) * (r[i] - s[i]);
}

void adda(int* /*neq*/, double* /*t*/, double* /*y*/, const int* j, const int* /*ian*/,
          const int* /*jan*/, double* p) {
  p[*j - 1] += d(*j - 1);
}

void jac(int* neq, double* t, double* y, double* /*s*/, const int* j, const int* /*ian*/,
         const int* /*jan*/, double* pdj) {
  jorvak_test::brusselatorJacobianColumn(*t, y, *j - 1, pdj, &g_cells);
  for (int i = 0; i < neq[0]; ++i) pdj[i] *= d(i);
}

std::string line60(const std::string& text) {
  std::string s = " " + text;
  s.resize(61, ' ');
  return s + "\n";
}

struct Lsodis {
  std::vector<int> neq;
  std::vector<double> y, ydot;
  double t = 0.0, tout = 10.0;
  int itol = 1;
  double rtol = 1e-8, atol = 1e-10;
  int itask = 1, istate = 0, iopt = 1, mf = 222, lrw = 0, liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;

  Lsodis(int method, int lrw_, int liw_)
      : neq{2 * g_cells}, y(start()), ydot(y.size(), 0.0),
        mf(method), lrw(lrw_), liw(liw_), rwork(static_cast<size_t>(lrw_), 0.0),
        iwork(static_cast<size_t>(liw_), 0) {
    iw(6) = 100000;  // MXSTEP
  }
  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }
  void call() {
    dlsodis_(res, adda, jac, neq.data(), y.data(), ydot.data(), &t, &tout, &itol, &rtol, &atol,
             &itask, &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, &mf);
  }
  // A's structure (the diagonal) into IWORK(31 ...), and for ISTRUCT 0 the Brusselator's
  // Jacobian structure behind it.
  void user_structures(bool with_jacobian) {
    const int n = neq[0];
    for (int j = 0; j <= n; ++j) iw(31 + j) = j + 1;
    for (int j = 0; j < n; ++j) iw(32 + n + j) = j + 1;
    if (!with_jacobian) return;
    std::vector<int> cp, ri;
    jorvak_test::brusselatorPattern(g_cells, cp, ri);
    const int c = 32 + 2 * n;
    for (int j = 0; j <= n; ++j) iw(c + j) = cp[j] + 1;
    for (size_t k = 0; k < ri.size(); ++k) iw(c + n + 1 + static_cast<int>(k)) = ri[k] + 1;
  }
};

std::vector<double> reference_at(double tend) {
  std::vector<int> cp, ri;
  jorvak_test::brusselatorPattern(g_cells, cp, ri);
  const int n = 2 * g_cells;
  jorvak_test::CvodeKluReference cvode(n, jorvak_test::brusselator,
                                       jorvak_test::brusselatorJacobianColumn, &g_cells, cp, ri,
                                       1e-11, 1e-13);
  const std::vector<double> y0 = start();
  std::vector<double> out(n, 0.0);
  EXPECT_EQ(cvode.solve(0.0, y0.data(), tend, out.data()), 0);
  return out;
}

double max_difference(const std::vector<double>& a, const std::vector<double>& b) {
  double m = 0.0;
  for (size_t i = 0; i < a.size(); ++i) m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

TEST(Dlsodis, BrusselatorAgreesWithCvodeKlu) {
  g_d0 = 1.0;
  const int n = 2 * g_cells;
  const std::vector<double> ref = reference_at(10.0);
  std::vector<int> cp, ri;
  jorvak_test::brusselatorPattern(g_cells, cp, ri);
  const int nnz = cp[n];
  const int liw = 32 + 3 * n + 2 + nnz;
  struct Case {
    int mf;
    int istate;
  };
  for (const Case c : {Case{21, 0}, Case{22, 1}, Case{121, 0}, Case{122, 0}, Case{221, 1},
                       Case{222, 0}, Case{321, 0}, Case{322, 1}, Case{421, 0}, Case{422, 0}}) {
    SCOPED_TRACE(::testing::Message() << "MF " << c.mf << ", ISTATE " << c.istate);
    Lsodis p(c.mf, 20 + 80 * n, liw);
    const int istruct = c.mf / 100;
    if (istruct == 0 || istruct >= 3) p.user_structures(istruct == 0);
    p.istate = c.istate;
    if (c.istate == 1) jorvak_test::brusselator(0.0, p.y.data(), p.ydot.data(), &g_cells);
    p.call();
    ASSERT_EQ(p.istate, 2);
    EXPECT_EQ(p.t, 10.0);
    EXPECT_LE(max_difference(p.y, ref), 2e-5);
    // The structure of P is the union of A's (the diagonal) and the Jacobian's; perturbed
    // residuals may miss an element that is nearly zero at the start.
    EXPECT_LE(p.iw(19), nnz);
    EXPECT_GE(p.iw(19), nnz - 4);
    EXPECT_EQ(p.iw(20) > 0, c.mf % 10 == 2);
    EXPECT_GE(p.iw(21), p.iw(13));
  }
}

TEST(Dlsodis, InitialDerivativeFailures) {
  const int n = 2 * g_cells;
  // A singular matrix A (its first diagonal entry 0, present in the structure the caller
  // gives): ISTATE -8 with message 208.
  g_d0 = 0.0;
  {
    Lsodis p(321, 20 + 80 * n, 32 + 2 * n);
    p.user_structures(false);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -8);
    EXPECT_EQ(out, line60("DLSODIS- Attempt to initialize dy/dt failed because matrix A") +
                       line60("     was singular.  CDRV returned zero pivot error flag.") +
                       line60("DAINVGS set its error flag to IER = (I1)") + int_line(1));
  }
  g_d0 = 1.0;
  // The kernel failing on A for want of storage: code 4, which the driver ends with -8.
  {
    Lsodis p(122, 20 + 80 * n, 30);
    p.tout = 0.01;
    p.call();
    ASSERT_EQ(p.istate, 2);
    Dlss01Record saved = dlss01_;
    Dls001Record& R = dls001_;
    double* wk = p.rwork.data() + (R.locmat - 1);
    std::vector<double> tem(n), ydot(n);
    double t = p.t;
    int ier = -1;
    dlss01_.lenspws = 3 * n;  // too short for the factors
    dainvgs_(p.neq.data(), &t, p.y.data(), wk, reinterpret_cast<int*>(wk), tem.data(),
             ydot.data(), &ier, res, adda);
    EXPECT_EQ(ier, 4);
    dlss01_ = saved;
  }
}

TEST(Dlsodis, ResidualRefusals) {
  g_d0 = 1.0;
  const int n = 2 * g_cells;
  // Flag 3 at the first residual of the structure search: -3 and message 34.
  {
    Lsodis p(122, 20 + 80 * n, 30);
    g_calls = 0;
    g_refuse_at = 1;
    g_refusal = 3;
    const std::string out = captured([&] { p.call(); });
    g_refuse_at = 0;
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out.substr(0, 124),
              line60("DLSODIS- At T (=R1) residual routine (called by DPREPI)") +
                  line60("     returned error IRES (=I1)"));
    EXPECT_NE(out.find(int_line(3)), std::string::npos) << out;
  }
  // Flag 2 during the integration: ISTATE 3 at the last accepted point, which goes on.
  {
    Lsodis p(122, 20 + 80 * n, 30);
    p.tout = 1.0;
    g_calls = 0;
    g_refuse_at = n + 100;  // beyond the n + 1 residuals of the structure search
    g_refusal = 2;
    p.call();
    g_refuse_at = 0;
    ASSERT_EQ(p.istate, 3);
    EXPECT_LT(p.t, 1.0);
    EXPECT_EQ(p.t, p.rw(13));
    p.istate = 2;
    p.call();
    EXPECT_EQ(p.istate, 2);
    EXPECT_EQ(p.t, 1.0);
  }
}

TEST(Dlsodis, IllegalMethodFlags) {
  const int n = 2 * g_cells;
  for (int mf : {520, 123, 131, 20}) {
    Lsodis p(mf, 20 + 80 * n, 30);
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, line60("DLSODIS- MF (=I1) illegal.") + int_line(mf));
  }
}

}  // namespace
