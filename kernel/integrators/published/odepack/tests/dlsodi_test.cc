// DLSODI and its step core on linearly implicit systems: Robertson's kinetics with an
// algebraic mass balance against CVODE, the iteration matrix and its costs, the initial
// derivative, the returns for the residual flags and the driver's messages.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/cvode_reference.h"
#include "testsupport/reference_problems.h"

namespace {

using odepack_test::captured;
using odepack_test::element;
using odepack_test::g_counters;
using odepack_test::int_line;
using odepack_test::line60;
using odepack_test::Lsodi;

odepack_routine_t routine(odepack_adda_t f) { return reinterpret_cast<odepack_routine_t>(f); }
odepack_routine_t routine(odepack_jaci_t f) { return reinterpret_cast<odepack_routine_t>(f); }

constexpr int kFullLenwm3 = 3 * 3 + 2;

// dr/dy of Robertson's residual: the kinetics rows and the mass balance (1, 1, 1).
void robertson_jac(int* neq, double* t, double* y, double* /*s*/, const int* ml,
                   const int* mu, double* p, const int* nrowp) {
  double j[9];
  jorvak_test::robertsonJacobian(*t, y, j, 3, nullptr);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) element(p, r, c, ml, mu, nrowp, neq[0]) = r == 2 ? 1.0 : j[r + 3 * c];
  }
}

// The mass balance differentiated: A = [1 0 0; 0 1 0; 1 1 1], g3 = 0. A is regular, so
// the code can compute the initial derivative itself.
void robertson_index0_res(int* /*neq*/, double* t, double* y, double* s, double* r,
                          int* /*ires*/) {
  ++g_counters.f_calls;
  jorvak_test::robertson(*t, y, r, nullptr);
  r[0] -= s[0];
  r[1] -= s[1];
  r[2] = -(s[0] + s[1] + s[2]);
}

void robertson_index0_adda(int* neq, double* /*t*/, double* /*y*/, const int* ml, const int* mu,
                           double* p, const int* nrowp) {
  element(p, 0, 0, ml, mu, nrowp, neq[0]) += 1.0;
  element(p, 1, 1, ml, mu, nrowp, neq[0]) += 1.0;
  for (int c = 0; c < 3; ++c) element(p, 2, c, ml, mu, nrowp, neq[0]) += 1.0;
}

// CVODE's solution at the twelve output times, three values each.
std::vector<std::vector<double>> robertson_reference() {
  const std::vector<double> flat = odepack_test::robertson_reference();
  std::vector<std::vector<double>> ref;
  for (size_t k = 0; k + 3 <= flat.size(); k += 3) ref.emplace_back(flat.begin() + k, flat.begin() + k + 3);
  return ref;
}

struct RobertsonCase {
  const char* name;
  int mf;
  bool given_derivative;  // ISTATE 1 with y'(0) given, else ISTATE 0 on the regular form
  bool analytic_jacobian;
  double rtol;
  std::vector<double> atol;
  double bound;  // difference from the reference in units of rtol*|y| + atol
};

const std::vector<double> kTightAtol{1e-12, 1e-18, 1e-10};
const std::vector<double> kUsualAtol{1e-8, 1e-14, 1e-6};

const RobertsonCase kRobertsonCases[] = {
    {"full by differences, y'(0) given", 22, true, false, 1e-8, kTightAtol, 30.0},
    {"full from JAC, y'(0) given", 21, true, true, 1e-8, kTightAtol, 30.0},
    {"band by differences, y'(0) given", 25, true, false, 1e-8, kTightAtol, 30.0},
    {"band from JAC, y'(0) given", 24, true, true, 1e-8, kTightAtol, 30.0},
    {"full by differences, y'(0) computed", 22, false, false, 1e-8, kTightAtol, 30.0},
    {"band by differences, y'(0) computed", 25, false, false, 1e-8, kTightAtol, 30.0},
    {"usual tolerances, y'(0) given", 22, true, false, 1e-4, kUsualAtol, 10.0},
    {"usual tolerances, y'(0) computed", 22, false, false, 1e-4, kUsualAtol, 10.0},
};

TEST(DlsodiRobertson, AgreesWithCvodeAndConservesMass) {
  const auto ref = robertson_reference();
  for (const RobertsonCase& c : kRobertsonCases) {
    SCOPED_TRACE(c.name);
    g_counters = odepack_test::Counters();
    const bool band = c.mf % 10 >= 4;
    Lsodi p(c.given_derivative ? odepack_test::robertson_res : robertson_index0_res,
            c.given_derivative ? routine(odepack_test::robertson_adda)
                               : routine(robertson_index0_adda),
            {1.0, 0.0, 0.0}, c.mf, band ? 7 * 3 + 2 : kFullLenwm3);
    if (c.analytic_jacobian) p.jac = routine(robertson_jac);
    p.iw(1) = 2;
    p.iw(2) = 2;
    p.itol = 2;
    p.rtol = {c.rtol};
    p.atol = c.atol;
    if (c.given_derivative) {
      p.istate = 1;
      p.ydot = {-0.04, 0.04, 0.0};
    }
    for (int k = 0; k < jorvak_test::robertsonOutputs; ++k) {
      p.tout = jorvak_test::robertsonOutputTime(k);
      p.call();
      ASSERT_EQ(p.istate, 2) << "at " << p.tout;
      ASSERT_EQ(p.t, p.tout);
      if (!c.given_derivative && k == 0) {
        // The derivative the code computed at the start is f(0, y0).
        EXPECT_GT(p.iw(12), 0);
      }
      for (int i = 0; i < 3; ++i) {
        const double scale = c.rtol * std::fabs(ref[k][i]) + c.atol[i];
        EXPECT_LE(std::fabs(p.y[i] - ref[k][i]) / scale, c.bound)
            << "y" << i + 1 << " at " << p.tout << ": " << p.y[i] << " vs " << ref[k][i];
      }
      // The algebraic equation holds at every output where the mass balance is an
      // equation (y'(0) given); the differentiated form keeps it within its tolerance.
      const double mass = p.y[0] + p.y[1] + p.y[2] - 1.0;
      EXPECT_LE(std::fabs(mass), c.given_derivative ? 1e-12 : 1e-7) << "at " << p.tout;
    }
    // Every call of the residual routine is counted in NFEVAL.
    EXPECT_EQ(p.iw(12), g_counters.f_calls);
  }
}

// DLSODI with the initial derivative computed by the code (the regular form) and with the
// mass balance as an algebraic equation gives DLSODA's values at every output time, both
// within their tolerance of each other.
TEST(DlsodiRobertson, SameValuesAsDlsoda) {
  // One problem of the family at a time (the codes share their records): DLSODA first.
  odepack_test::Lsoda a(odepack_test::robertson_rhs, {1.0, 0.0, 0.0}, 2);
  a.itol = 2;
  a.rtol = {1e-8};
  a.atol = kTightAtol;
  a.iopt = 1;
  a.iw(6) = 100000;
  std::vector<std::vector<double>> lsoda;
  for (int k = 0; k < jorvak_test::robertsonOutputs; ++k) {
    a.tout = jorvak_test::robertsonOutputTime(k);
    a.call();
    ASSERT_EQ(a.istate, 2);
    lsoda.push_back(a.y);
  }
  for (bool computed : {true, false}) {
    SCOPED_TRACE(computed ? "y'(0) computed" : "y'(0) given");
    Lsodi p(computed ? robertson_index0_res : odepack_test::robertson_res,
            computed ? routine(robertson_index0_adda) : routine(odepack_test::robertson_adda),
            {1.0, 0.0, 0.0}, 22, kFullLenwm3);
    p.istate = computed ? 0 : 1;
    if (!computed) p.ydot = {-0.04, 0.04, 0.0};
    p.itol = 2;
    p.rtol = {1e-8};
    p.atol = kTightAtol;
    for (int k = 0; k < jorvak_test::robertsonOutputs; ++k) {
      p.tout = jorvak_test::robertsonOutputTime(k);
      p.call();
      ASSERT_EQ(p.istate, 2);
      for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::fabs(p.y[i] - lsoda[k][i]), 30.0 * (1e-8 * std::fabs(lsoda[k][i]) + kTightAtol[i]))
            << "y" << i + 1 << " at " << p.tout;
    }
  }
}

TEST(DlsodiInitialDerivative, ComputedFromTheRegularForm) {
  Lsodi p(robertson_index0_res, routine(robertson_index0_adda), {1.0, 0.0, 0.0}, 22,
          kFullLenwm3);
  p.istate = 0;
  p.itask = 2;
  p.call();
  ASSERT_EQ(p.istate, 2);
  // After one step of order 1 the history holds h*y'(0) in its second column.
  const double h0 = p.rw(11);
  double y0dot[3];
  jorvak_test::robertson(0.0, jorvak_test::robertsonStart, y0dot, nullptr);
  EXPECT_GT(h0, 0.0);
  EXPECT_EQ(p.iw(14), 1);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.y[i], jorvak_test::robertsonStart[i] + h0 * y0dot[i], 1e-6);
}

// ---- Failures of the start and of the residual routine -------------------------------

// Robertson's residual that returns the flag `mode` at times from `from` on, or after
// `after` calls.
struct Flagged {
  static int mode;  // 0: never
  static double from;
  static long after;
  static long calls;
  static void res(int* neq, double* t, double* y, double* s, double* r, int* ires) {
    ++calls;
    odepack_test::robertson_res(neq, t, y, s, r, ires);
    if (mode != 0 && (*t >= from || calls > after)) *ires = mode;
  }
  static void set(int flag, double t, long calls_before = 1L << 40) {
    mode = flag;
    from = t;
    after = calls_before;
    calls = 0;
  }
};
int Flagged::mode = 0;
double Flagged::from = 0.0;
long Flagged::after = 0;
long Flagged::calls = 0;

TEST(DlsodiStart, SingularAOrAFlaggedResidualEndsWithMinus8) {
  {
    Lsodi p(odepack_test::robertson_res, routine(odepack_test::robertson_adda),
            {1.0, 0.0, 0.0}, 22, kFullLenwm3);
    p.istate = 0;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -8);
    EXPECT_EQ(out, line60("DLSODI- Attempt to initialize dy/dt failed:  Matrix A is") +
                       line60("      singular.  DGEFA or DGBFA returned INFO = I1") +
                       int_line(3));
    EXPECT_EQ(p.t, 0.0);
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(dls001_.nfeval, 1);
    EXPECT_EQ(p.iw(12), 0);  // no outputs written
  }
  {
    Flagged::set(3, 0.0);
    Lsodi p(Flagged::res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0}, 22,
            kFullLenwm3);
    p.istate = 0;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -8);
    EXPECT_EQ(out, line60("DLSODI-  Attempt to initialize dy/dt failed") +
                       line60("      because residual routine set its error flag") +
                       line60("      to IRES = (I1)") + int_line(3));
    Flagged::mode = 0;
  }
}

TEST(DlsodiResidualFlags, TwoReturnsToTheCallerAndThreeRepeatedlyFails) {
  // IRES = 2 before the first step succeeded: ISTATE 3, but the problem is not yet
  // initialised, so a continuation is refused.
  {
    Flagged::set(2, 0.0);
    Lsodi p(Flagged::res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0}, 22,
            kFullLenwm3);
    p.istate = 1;
    p.ydot = {-0.04, 0.04, 0.0};
    p.call();
    EXPECT_EQ(p.istate, 3);
    EXPECT_EQ(p.t, 0.0);
    EXPECT_EQ(p.y, (std::vector<double>{1.0, 0.0, 0.0}));
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, line60("DLSODI-  ISTATE .gt. 1 but DLSODI not initialized."));
  }
  // IRES = 2 in the middle: the last accepted step is returned; ISTATE 3 continues.
  {
    Flagged::set(2, 1.0);
    Lsodi p(Flagged::res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0}, 22,
            kFullLenwm3);
    p.istate = 1;
    p.ydot = {-0.04, 0.04, 0.0};
    p.tout = 10.0;
    p.call();
    ASSERT_EQ(p.istate, 3);
    EXPECT_LT(p.t, 1.0 + 1e-12);
    EXPECT_GT(p.t, 0.0);
    EXPECT_EQ(p.t, p.rw(13));
    Flagged::mode = 0;
    p.call();
    EXPECT_EQ(p.istate, 2);
    EXPECT_EQ(p.t, 10.0);
  }
  // IRES = 3 from the 40th call on, with a current matrix every time: after ten
  // counted failures of one step -7 and message 206.
  {
    Flagged::set(3, 1e300, 40);
    Lsodi p(Flagged::res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0}, 22,
            kFullLenwm3);
    p.istate = 1;
    p.ydot = {-0.04, 0.04, 0.0};
    p.tout = 10.0;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -7);
    EXPECT_EQ(out.substr(0, 2 * 62), line60("DLSODI-  At T (=R1) residual routine returned") +
                                         line60("      error IRES = 3 repeatedly."));
    EXPECT_GT(p.t, 0.0);
    EXPECT_EQ(p.t, p.rw(13));
    Flagged::mode = 0;
  }
}

TEST(DlsodiFailureReturn, MxstepLeavesTheResidualAtTheReturnedPointInDydt) {
  Flagged::set(0, 0.0);
  Lsodi p(Flagged::res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0}, 22,
          kFullLenwm3);
  p.istate = 1;
  p.ydot = {-0.04, 0.04, 0.0};
  p.iopt = 1;
  p.iw(6) = 5;
  p.tout = 1e5;
  const std::string out = captured([&] { p.call(); });
  ASSERT_EQ(p.istate, -1);
  EXPECT_EQ(out.substr(0, 62), line60("DLSODI-  At current T (=R1), MXSTEP (=I1) steps"));
  EXPECT_EQ(p.iw(11), 5);
  EXPECT_EQ(p.iw(12), Flagged::calls);
  // The final residual: g(y) - A s with s = (column 2)/H at the returned point.
  const int nyh = 3;
  const double h = p.rw(12);
  double s[3], r[3];
  for (int i = 0; i < 3; ++i) s[i] = p.rw(21 + nyh + i) / h;
  jorvak_test::robertsonDae(p.t, p.y.data(), r, nullptr);
  r[0] -= s[0];
  r[1] -= s[1];
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p.ydot[i], r[i]) << i;
}

struct InputCase {
  const char* name;
  int mf;
  int istate;
  int ml, mu;
  std::string expected;
};

TEST(DlsodiInput, IllegalCallsAreRefusedWithTheirMessage) {
  const InputCase cases[] = {
      {"MF 23", 23, 1, 0, 0, line60("DLSODI-  MF (=I1) illegal.") + int_line(23)},
      {"MF 20", 20, 1, 0, 0, line60("DLSODI-  MF (=I1) illegal.") + int_line(20)},
      {"MF 32", 32, 1, 0, 0, line60("DLSODI-  MF (=I1) illegal.") + int_line(32)},
      {"ISTATE 4", 22, 4, 0, 0, line60("DLSODI-  ISTATE (=I1) illegal.") + int_line(4)},
      {"ML too large", 25, 1, 3, 0,
       line60("DLSODI-  ML(=I1) illegal: .lt. 0 or .ge. NEQ(=I2)") + int_line(3, 3)},
      {"MU negative", 24, 1, 0, -1,
       line60("DLSODI-  MU(=I1) illegal: .lt. 0 or .ge. NEQ(=I2)") + int_line(-1, 3)},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lsodi p(odepack_test::robertson_res, routine(odepack_test::robertson_adda),
            {1.0, 0.0, 0.0}, 22, 7 * 3 + 2);
    p.mf = c.mf;
    p.istate = c.istate;
    p.iw(1) = c.ml;
    p.iw(2) = c.mu;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, c.expected);
  }
  // Every legal MF needs LENIW = 20 + n; MF 21 needs 22 + 9n + n^2 reals.
  Lsodi p(odepack_test::robertson_res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0},
          21, kFullLenwm3);
  p.liw = 22;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(p.iw(17), 22 + 9 * 3 + 9);
  EXPECT_EQ(p.iw(18), 23);
  EXPECT_EQ(out, line60("DLSODI-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)") +
                     int_line(23, 22));
}

TEST(DlsodiInput, TouTEqualToTReturnsAtOnce) {
  for (int istate : {0, 1}) {
    Lsodi p(odepack_test::robertson_res, routine(odepack_test::robertson_adda),
            {1.0, 0.0, 0.0}, 22, kFullLenwm3);
    p.istate = istate;
    p.tout = 0.0;
    p.call();
    EXPECT_EQ(p.istate, istate);
  }
}

// ---- The iteration matrix --------------------------------------------------------------

// r = g - A s with g = G y (constant G) and A = diag(a): dr/dy = G.
struct Linear {
  static int n;
  static long calls;
  static double g(int i, int j) { return std::abs(i - j) <= 1 ? 1.0 + i + 2.0 * j : 0.0; }
  static double a(int i) { return 2.0 + i; }
  static void res(int* /*neq*/, double* /*t*/, double* y, double* s, double* r, int* /*ires*/) {
    ++calls;
    for (int i = 0; i < n; ++i) {
      r[i] = -a(i) * s[i];
      for (int j = 0; j < n; ++j) r[i] += g(i, j) * y[j];
    }
  }
  static void adda(int* /*neq*/, double* /*t*/, double* /*y*/, const int* ml, const int* mu,
                   double* p, const int* nrowp) {
    for (int i = 0; i < n; ++i) odepack_test::element(p, i, i, ml, mu, nrowp, n) += a(i);
  }
};
int Linear::n = 0;
long Linear::calls = 0;

struct MatrixCase {
  int icorr;
  int n, ml, mu;
  long evaluations;
};

TEST(Dprepji, FormsAMinusCTimesTheJacobianAtItsCost) {
  const MatrixCase cases[] = {{2, 3, 0, 0, 5}, {5, 10, 1, 1, 5}, {3, 4, 0, 0, 0}};
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.icorr);
    Linear::n = c.n;
    Linear::calls = 0;
    const int n = c.n;
    const bool band = c.icorr >= 4;
    const int meband = 2 * c.ml + c.mu + 1;
    std::vector<double> wm(2 + static_cast<size_t>(band ? meband * n : n * n), -99.0);
    std::vector<int> iwm(20 + n, 0);
    iwm[0] = c.ml;
    iwm[1] = c.mu;
    std::vector<double> y(n), yh(2 * n), ewt(n, 1e4), rtem(n), savr(n), s(n, 0.0);
    for (int i = 0; i < n; ++i) yh[i] = y[i] = 1.0 + 0.1 * i;
    dls001_ = Dls001Record();
    dls001_.neqn = n;
    dls001_.icorr = c.icorr;
    dls001_.h = 0.01;
    dls001_.l0mat = 1.0;
    dls001_.uround = dumach_();
    wm[0] = std::sqrt(dls001_.uround);
    int neq = n;
    dprepji_(&neq, y.data(), yh.data(), &neq, ewt.data(), rtem.data(), savr.data(), s.data(),
             wm.data(), iwm.data(), Linear::res, nullptr, routine(Linear::adda));
    EXPECT_EQ(dls001_.njeval, 1);
    EXPECT_EQ(dls001_.jaccur, 1);
    EXPECT_EQ(dls001_.iermat, 0);
    EXPECT_EQ(Linear::calls, c.evaluations);
    EXPECT_EQ(dls001_.nfeval, c.evaluations);
    if (c.icorr == 3) {
      EXPECT_EQ(wm[2], -99.0);  // nothing formed
      continue;
    }
    // Solving with the factors reproduces P x for a known x.
    std::vector<double> x(n), b(n, 0.0);
    for (int i = 0; i < n; ++i) x[i] = std::sin(1.0 + i);
    for (int i = 0; i < n; ++i) {
      b[i] = Linear::a(i) * x[i];
      for (int j = 0; j < n; ++j) b[i] -= 0.01 * Linear::g(i, j) * x[j];
    }
    dsolsy_(wm.data(), iwm.data(), b.data(), rtem.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-6) << i;
  }
}

TEST(Dainvg, SolvesAYdotEqualsGOrReportsTheSingularPivot) {
  Linear::n = 3;
  int neq = 3, miter = 2, ml = 0, mu = 0, ier = 7;
  std::vector<double> y{1.0, 2.0, 3.0}, ydot(3), pw(9);
  std::vector<int> ipvt(3);
  double t = 0.0;
  dainvg_(Linear::res, Linear::adda, &neq, &t, y.data(), ydot.data(), &miter, &ml, &mu,
          pw.data(), ipvt.data(), &ier);
  EXPECT_EQ(ier, 0);
  for (int i = 0; i < 3; ++i) {
    double g = 0.0;
    for (int j = 0; j < 3; ++j) g += Linear::g(i, j) * y[j];
    EXPECT_NEAR(ydot[i], g / Linear::a(i), 1e-14);
  }
  // Robertson's A = diag(1, 1, 0): the third pivot is zero, ydot keeps g.
  double yr[3] = {1.0, 0.0, 0.0};
  dainvg_(odepack_test::robertson_res, odepack_test::robertson_adda, &neq, &t, yr, ydot.data(),
          &miter, &ml, &mu, pw.data(), ipvt.data(), &ier);
  EXPECT_EQ(ier, -3);
  EXPECT_DOUBLE_EQ(ydot[0], -0.04);
  EXPECT_DOUBLE_EQ(ydot[2], 0.0);
}

}  // namespace

namespace {

TEST(DlsodiAllocation, NoAllocationWhileIntegrating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  for (int mf : {21, 22, 25}) {
    Lsodi p(odepack_test::robertson_res, routine(odepack_test::robertson_adda), {1.0, 0.0, 0.0},
            mf, 7 * 3 + 2);
    p.jac = routine(robertson_jac);
    p.istate = 1;
    p.ydot = {-0.04, 0.04, 0.0};
    p.iw(1) = 2;
    p.iw(2) = 2;
    const long before = jorvak_test::allocations();
    for (double tout : {0.4, 4.0, 40.0, 400.0}) {
      p.tout = tout;
      p.call();
    }
    EXPECT_EQ(p.istate, 2);
    EXPECT_EQ(jorvak_test::allocations() - before, 0) << "MF " << mf;
  }
}

}  // namespace
