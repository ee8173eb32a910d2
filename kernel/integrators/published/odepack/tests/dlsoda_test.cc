// DLSODA and DLSODAR through their exported entry points: the switch to BDF on a stiff
// problem against CVODE, the work lengths of the two methods, the input checks and
// their messages, a Jacobian type changed in a BDF stretch, root finding, and the
// save/restore of the records.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"

namespace {

using odepack_test::captured;
using odepack_test::g_counters;
using odepack_test::int_line;
using odepack_test::line60;
using odepack_test::Lsoda;
using odepack_test::robertson_jac;
using odepack_test::robertson_reference;
using odepack_test::robertson_rhs;
using odepack_test::robertson_touts;

Lsoda robertson(int jt) {
  Lsoda p(robertson_rhs, {1.0, 0.0, 0.0}, jt);
  p.itol = 2;
  p.rtol = {1e-4};
  p.atol = {1e-8, 1e-14, 1e-6};
  return p;
}

// ---- Robertson: switch to BDF, mass, CVODE ---------------------------------------------

TEST(DlsodaRobertson, SwitchesToBdfConservesMassAndAgreesWithCvode) {
  const std::vector<double> touts = robertson_touts();
  const std::vector<double> ref = robertson_reference();
  Lsoda p = robertson(2);
  for (size_t k = 0; k < touts.size(); ++k) {
    p.tout = touts[k];
    p.call();
    ASSERT_EQ(p.istate, 2) << "at " << p.tout;
    EXPECT_EQ(p.t, p.tout);
    EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-9) << "mass at " << p.t;
    for (int i = 0; i < 3; ++i) {
      const double r = ref[3 * k + i];
      // 1e-3 relative, down to the absolute tolerance of the component.
      EXPECT_NEAR(p.y[i], r, 1e-3 * std::fabs(r) + p.atol[i]) << "y" << i + 1 << " at " << p.t;
    }
  }
  EXPECT_EQ(p.iw(20), 2);    // BDF at the end
  EXPECT_EQ(p.iw(19), 2);
  EXPECT_GT(p.rw(15), 0.0);  // the time of the switch
  EXPECT_LT(p.rw(15), 1.0);
  EXPECT_GT(p.iw(13), 0);    // the stiff method formed matrices
  EXPECT_LT(p.iw(11), 1000);
  EXPECT_EQ(p.iw(17), 20 + 16 * 3);  // the Adams need is the larger for n = 3
  EXPECT_EQ(p.iw(18), 23);
}

TEST(DlsodaRobertson, ReportsEverySwitchWhenAsked) {
  Lsoda p = robertson(2);
  p.iopt = 1;
  p.iw(5) = 1;  // IXPR
  p.tout = 40.0;
  const std::string out = captured([&] { p.call(); });
  ASSERT_EQ(p.istate, 2);
  const std::string head = line60("DLSODA- A switch to the BDF (stiff) method has occurred") +
                           line60("     at T = R1,  tentative step size H = R2,  step NST = I1");
  ASSERT_GE(out.size(), head.size());
  EXPECT_EQ(out.substr(0, head.size()), head);
}

TEST(DlsodaRobertson, AJacobianFromTheCallerGivesTheSameSolution) {
  // One problem after the other: the family's records hold one at a time.
  const double touts[] = {0.4, 40.0, 4e4};
  std::vector<double> quotients;
  Lsoda dq = robertson(2);
  for (double tout : touts) {
    dq.tout = tout;
    dq.call();
    ASSERT_EQ(dq.istate, 2);
    quotients.insert(quotients.end(), dq.y.begin(), dq.y.end());
  }
  Lsoda an = robertson(1);
  an.jac = robertson_jac;
  g_counters = {};
  for (int k = 0; k < 3; ++k) {
    an.tout = touts[k];
    an.call();
    ASSERT_EQ(an.istate, 2);
    for (int i = 0; i < 3; ++i) {
      const double r = quotients[3 * k + i];
      EXPECT_NEAR(an.y[i], r, 1e-3 * std::fabs(r) + an.atol[i]);
    }
  }
  EXPECT_GT(an.iw(13), 0);
  EXPECT_EQ(g_counters.jac_calls, an.iw(13));
}

TEST(DlsodaRobertson, ShortRworkStartsWithAWarningAndStopsAtTheSwitch) {
  Lsoda p = robertson(2);
  // Adams of order 2 at most: its 3 history columns and 3n need fewer reals than BDF.
  const int lrn = 20 + 3 * 3 + 9;
  const int lrs = 20 + 3 * 6 + 11 + 9;
  p.resize(lrn, 20);
  p.iopt = 1;
  p.iw(8) = 2;
  p.tout = 4e10;
  const std::string out = captured([&] { p.call(); });
  ASSERT_EQ(p.istate, -7);
  const std::string warning =
      line60("DLSODA-  Warning.. RWORK length is sufficient for now, but") +
      line60("      may not be later.  Integration will proceed anyway.") +
      line60("      Length needed is LENRW = I1, while LRW = I2.") + int_line(lrs, lrn) +
      line60("DLSODA-  Warning.. IWORK length is sufficient for now, but") +
      line60("      may not be later.  Integration will proceed anyway.") +
      line60("      Length needed is LENIW = I1, while LIW = I2.") + int_line(23, 20);
  ASSERT_GE(out.size(), warning.size());
  EXPECT_EQ(out.substr(0, warning.size()), warning);
  const std::string stop = line60("DLSODA-  At current T(=R1), RWORK length too small") +
                           line60("      to proceed.  The integration was otherwise successful.");
  EXPECT_NE(out.find(stop, warning.size()), std::string::npos) << out;
  // The state reached before the switch is returned, and the switch is recorded.
  EXPECT_EQ(p.t, p.rw(13));
  EXPECT_GT(p.t, 0.0);
  EXPECT_EQ(p.rw(15), p.t);
  EXPECT_EQ(p.iw(19), 1);
  EXPECT_EQ(p.iw(20), 2);
  EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-9);
}

// A changed JT on an ISTATE = 3 call in a BDF stretch takes effect at once.
TEST(DlsodaRobertson, ChangedJacobianTypeAppliesAtOnceInABdfStretch) {
  Lsoda p = robertson(2);
  p.jac = robertson_jac;
  p.tout = 40.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  ASSERT_EQ(p.iw(20), 2);
  g_counters = {};
  p.jt = 1;
  p.istate = 3;
  p.tout = 4e5;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_GT(g_counters.jac_calls, 0);
  // Band by difference quotients from here: the caller's Jacobian is not called any more.
  g_counters = {};
  p.jt = 5;
  p.iw(1) = 2;
  p.iw(2) = 2;
  p.istate = 3;
  p.tout = 4e7;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(g_counters.jac_calls, 0);
  EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-9);
}

// ---- Weighted max-norms -------------------------------------------------------------------

TEST(DlsodaNorms, MatrixNormsAreConsistentWithTheVectorNorm) {
  const int n = 3;
  const double w[3] = {1.0, 10.0, 0.5};
  const double v[3] = {-2.0, 0.3, 4.0};
  EXPECT_EQ(dmnorm_(&n, v, w), 3.0);
  const int zero = 0;
  EXPECT_EQ(dmnorm_(&zero, v, w), 0.0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_DOUBLE_EQ(dfnorm_(&n, identity, w), 1.0);
  // A = [1 2 0; 0 3 4; 5 0 6] by columns: row sums w_i * sum_j |a_ij| / w_j.
  const double a[9] = {1, 0, 5, 2, 3, 0, 0, 4, 6};
  const double expected = std::max({1.0 * (1 + 2 / 10.0), 10.0 * (3 / 10.0 + 4 / 0.5),
                                    0.5 * (5 + 6 / 0.5)});
  EXPECT_DOUBLE_EQ(dfnorm_(&n, a, w), expected);
  // The same matrix in band storage (ML = 2, MU = 1: entry (i, j) in row i - j + 2).
  const int ml = 2, mu = 1, nra = 4;
  double band[12] = {};
  for (int j = 1; j <= 3; ++j) {
    for (int i = std::max(1, j - mu); i <= std::min(3, j + ml); ++i) {
      band[(i - j + mu) + (j - 1) * nra] = a[(i - 1) + (j - 1) * 3];
    }
  }
  EXPECT_DOUBLE_EQ(dbnorm_(&n, band, &nra, &ml, &mu, w), expected);
  // ML = MU = 0: the largest absolute diagonal entry.
  const int none = 0, one = 1;
  const double diagonal[3] = {2.0, -7.0, 3.0};
  EXPECT_EQ(dbnorm_(&n, diagonal, &one, &none, &none, w), 7.0);
}

// Robertson's Jacobian in band storage: entry (i, j) in row i - j + MU + 1.
void robertson_band_jac(int* neq, double* t, double* y, const int* ml, const int* mu, double* pd,
                        const int* nrowpd) {
  double full[9] = {};
  const int three = 3;
  robertson_jac(neq, t, y, ml, mu, full, &three);
  for (int j = 0; j < 3; ++j) {
    for (int i = std::max(0, j - *mu); i <= std::min(2, j + *ml); ++i) {
      pd[(i - j + *mu) + j * *nrowpd] = full[i + 3 * j];
    }
  }
}

TEST(DlsodaRobertson, BandJacobianTypesGiveTheFullSolution) {
  // ML = MU = 2 covers the whole 3 x 3 matrix: bands by quotients and from JAC.
  const std::vector<double> ref = robertson_reference();  // at 0.4, 4, ... 4e5 (k = 6)
  for (int jt : {4, 5}) {
    Lsoda p = robertson(jt);
    p.jac = robertson_band_jac;
    p.iw(1) = 2;
    p.iw(2) = 2;
    p.tout = 4e5;
    p.call();
    ASSERT_EQ(p.istate, 2) << "JT " << jt;
    EXPECT_EQ(p.iw(20), 2);
    EXPECT_NEAR(p.y[0] + p.y[1] + p.y[2], 1.0, 1e-9);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(p.y[i], ref[18 + i], 1e-3 * std::fabs(ref[18 + i]) + p.atol[i]) << "JT " << jt;
    }
  }
}

// ---- Non-stiff problems stay with Adams -------------------------------------------------

TEST(DlsodaNonStiff, StaysWithAdamsAndMeetsTheSolution) {
  Lsoda p(odepack_test::decay_rhs, {1.0, 1.0, 1.0}, 2);
  p.rtol = {1e-8};
  p.atol = {1e-12};
  p.tout = 2.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.y[i], std::exp(-(i + 1.0) * 2.0), 1e-6);
  EXPECT_EQ(p.iw(19), 1);
  EXPECT_EQ(p.iw(20), 1);
  EXPECT_EQ(p.iw(13), 0);
  EXPECT_EQ(p.rw(15), 0.0);
}

TEST(DlsodaAllocation, NoAllocationWhileIntegrating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  Lsoda p = robertson(2);
  const std::vector<double> touts = robertson_touts();
  const long before = jorvak_test::allocations();
  for (double tout : touts) {
    p.tout = tout;
    p.call();
  }
  EXPECT_EQ(p.istate, 2);
  EXPECT_EQ(jorvak_test::allocations() - before, 0);
}

// ---- Input checks -------------------------------------------------------------------------

struct InputCase {
  const char* name;
  void (*setup)(Lsoda&);
  std::string message;
};

std::string ints(int i1) { return int_line(i1); }

const InputCase kInputCases[] = {
    {"JT 3", [](Lsoda& p) { p.jt = 3; }, line60("DLSODA-  JT (=I1) illegal.") + ints(3)},
    {"IXPR 2",
     [](Lsoda& p) {
       p.iopt = 1;
       p.iw(5) = 2;
     },
     line60("DLSODA-  IXPR (=I1) illegal.") + ints(2)},
    {"MXORDN negative",
     [](Lsoda& p) {
       p.iopt = 1;
       p.iw(8) = -1;
     },
     line60("DLSODA-  MXORDN (=I1) .lt. 0") + ints(-1)},
    {"MXORDS negative",
     [](Lsoda& p) {
       p.iopt = 1;
       p.iw(9) = -2;
     },
     line60("DLSODA-  MXORDS (=I1) .lt. 0") + ints(-2)},
    {"ML too large",
     [](Lsoda& p) {
       p.jt = 5;
       p.iw(1) = 3;
     },
     line60("DLSODA-  ML (=I1) illegal: .lt.0 or .ge.NEQ (=I2)") + int_line(3, 3)},
    {"RWORK below the Adams need reports LENRW",
     [](Lsoda& p) { p.resize(60, 23); },
     line60("DLSODA-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)") + int_line(68, 60)},
    {"IWORK below 20", [](Lsoda& p) { p.resize(79, 19); },
     line60("DLSODA-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)") + int_line(23, 19)},
    {"not initialized", [](Lsoda& p) { p.istate = 2; },
     line60("DLSODA-  ISTATE .gt. 1 but DLSODA not initialized.")},
};

class DlsodaInput : public testing::TestWithParam<InputCase> {};

TEST_P(DlsodaInput, IsRefusedWithItsMessage) {
  dls001_.initdone = 0;
  Lsoda p = robertson(2);
  GetParam().setup(p);
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(out, GetParam().message);
  EXPECT_EQ(p.y[0], 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, DlsodaInput, testing::ValuesIn(kInputCases),
                         [](const testing::TestParamInfo<InputCase>& info) {
                           std::string s = info.param.name;
                           for (char& c : s) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return s;
                         });

TEST(DlsodaOptions, MaximumOrdersTakeTheirLimits) {
  Lsoda p = robertson(2);
  p.iopt = 1;
  p.iw(8) = 0;  // 0 means 100, then at most 12
  p.iw(9) = 7;  // at most 5
  p.tout = 0.4;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(dlsa01_.mxordn, 12);
  EXPECT_EQ(dlsa01_.mxords, 5);
  EXPECT_EQ(p.iw(17), 20 + 16 * 3);
}

// ---- Save and restore -------------------------------------------------------------------------

TEST(DlsodaSaveRestore, RestoresBothRecordsExactly) {
  Lsoda p = robertson(2);
  p.tout = 40.0;
  p.call();
  ASSERT_EQ(p.istate, 2);
  std::vector<double> rsav(245, -1.0);
  std::vector<int> isav(55, -1);
  const int save = 1, restore = 2;
  dsrcma_(rsav.data(), isav.data(), &save);
  EXPECT_EQ(rsav[240], -1.0);  // DLSODA's areas end at 240 reals and 46 integers
  EXPECT_EQ(isav[46], -1);
  const Dls001Record common = dls001_;
  const Dlsa01Record switching = dlsa01_;
  std::memset(&dls001_, 0, sizeof dls001_);
  std::memset(&dlsa01_, 0, sizeof dlsa01_);
  dsrcma_(rsav.data(), isav.data(), &restore);
  EXPECT_EQ(std::memcmp(&common, &dls001_, sizeof common), 0);
  EXPECT_EQ(std::memcmp(&switching, &dlsa01_, sizeof switching), 0);
  // The integration goes on as if nothing happened.
  p.istate = 2;
  p.tout = 4e10;
  p.call();
  EXPECT_EQ(p.istate, 2);

  const Dlsr01Record roots = dlsr01_;
  dsrcar_(rsav.data(), isav.data(), &save);
  std::memset(&dlsr01_, 0, sizeof dlsr01_);
  dsrcar_(rsav.data(), isav.data(), &restore);
  EXPECT_EQ(std::memcmp(&roots, &dlsr01_, sizeof roots), 0);
  EXPECT_EQ(rsav[242], roots.tleft);
  EXPECT_EQ(isav[53], roots.ngused);
}

// ---- DLSODAR: root finding ------------------------------------------------------------------

double g_level[2] = {0.5, 0.5};

void minus_y(int*, double*, double* y, double* ydot) { ydot[0] = -y[0]; }
void levels(int*, double*, double* y, int* ng, double* gout) {
  for (int k = 0; k < *ng; ++k) gout[k] = y[0] - g_level[k];
}

Lsoda decay_with_roots(int ng) {
  Lsoda p(minus_y, {1.0}, 2, levels, ng);
  p.tout = 2.0;
  return p;
}

TEST(DlsodarRoots, FindsLn2ToTightTolerance) {
  g_level[0] = 0.5;
  Lsoda p = decay_with_roots(1);
  p.rtol = {1e-12};
  p.atol = {1e-14};
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_NEAR(p.t, std::log(2.0), 1e-10);
  EXPECT_NEAR(p.y[0], 0.5, 1e-10);
  EXPECT_EQ(p.jroot[0], 1);
  EXPECT_GT(p.iw(10), 2);
  // The next call goes on to TOUT without reporting the same root again.
  p.istate = 2;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.t, 2.0);
  EXPECT_NEAR(p.y[0], std::exp(-2.0), 1e-10);
}

TEST(DlsodarRoots, TwoRootsInOneStepAreBothReported) {
  g_level[0] = 0.55;
  g_level[1] = 0.5;
  Lsoda p = decay_with_roots(2);
  p.rtol = {1e-3};
  p.atol = {1e-6};
  p.itask = 2;
  // Steps until one covers both crossings.
  do {
    p.call();
    ASSERT_GE(p.istate, 2);
  } while (p.istate == 2);
  const int nst = p.iw(11);
  EXPECT_NEAR(p.t, std::log(1.0 / 0.55), 1e-3);
  EXPECT_EQ(p.jroot[0], 1);
  EXPECT_EQ(p.jroot[1], 0);
  p.istate = 2;
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_NEAR(p.t, std::log(2.0), 1e-3);
  EXPECT_EQ(p.jroot[0], 0);
  EXPECT_EQ(p.jroot[1], 1);
  EXPECT_EQ(p.iw(11), nst) << "the second root lies in the same step";
  // ITASK 2 then returns that step's end without a new step.
  p.istate = 2;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.iw(11), nst);
  EXPECT_EQ(p.t, p.rw(13));
}

TEST(DlsodarRoots, WithoutRootFunctionsItIsDlsoda) {
  // One problem after the other: the family's records hold one at a time.
  Lsoda a = robertson(2);
  std::vector<double> ya;
  std::vector<int> nst;
  for (double tout : robertson_touts()) {
    a.tout = tout;
    a.call();
    ya.insert(ya.end(), a.y.begin(), a.y.end());
    nst.push_back(a.iw(11));
  }
  Lsoda r(robertson_rhs, {1.0, 0.0, 0.0}, 2, levels, 0);
  r.itol = a.itol;
  r.rtol = a.rtol;
  r.atol = a.atol;
  r.iw(10) = -1;
  size_t k = 0;
  for (double tout : robertson_touts()) {
    r.tout = tout;
    r.call();
    ASSERT_EQ(r.istate, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.y[i], ya[3 * k + i]);
    EXPECT_EQ(r.iw(11), nst[k]);
    ++k;
  }
  EXPECT_EQ(r.iw(10), 0);
}

TEST(DlsodarRoots, ChangingNgAfterARootMovesTheHistory) {
  g_level[0] = 0.5;
  g_level[1] = 0.2;
  Lsoda p = decay_with_roots(1);
  p.rtol = {1e-10};
  p.atol = {1e-12};
  p.resize(p.lrw + 3, p.liw);  // room for a second function
  p.jroot.resize(2);
  p.call();
  ASSERT_EQ(p.istate, 3);
  p.ng = 2;
  p.istate = 3;
  p.call();
  ASSERT_EQ(p.istate, 3);
  EXPECT_NEAR(p.t, std::log(5.0), 1e-8);
  EXPECT_EQ(p.jroot[1], 1);
  p.istate = 2;
  p.call();
  ASSERT_EQ(p.istate, 2);
  EXPECT_NEAR(p.y[0], std::exp(-2.0), 1e-8);
}

TEST(DlsodarInput, RefusalsWithTheirMessages) {
  g_level[0] = 0.5;
  {
    Lsoda p = decay_with_roots(1);
    p.ng = -1;
    EXPECT_EQ(captured([&] { p.call(); }), line60("DLSODAR-  NG (=I1) .lt. 0") + int_line(-1));
    EXPECT_EQ(p.istate, -3);
  }
  {
    // NG changed when the last return was no root.
    Lsoda p = decay_with_roots(1);
    p.tout = 0.1;
    p.call();
    ASSERT_EQ(p.istate, 2);
    p.ng = 2;
    p.jroot.resize(2);
    p.istate = 3;
    EXPECT_EQ(captured([&] { p.call(); }),
              line60("DLSODAR-  NG changed (from I1 to I2) illegally,") +
                  line60("      i.e. not immediately after a root was found.") + int_line(1, 2));
    EXPECT_EQ(p.istate, -3);
  }
  {
    // A root function that stays zero at the initial point.
    g_level[0] = 1.0;
    Lsoda p(minus_y, {1.0}, 2, [](int*, double*, double*, int*, double* g) { g[0] = 0.0; }, 1);
    EXPECT_EQ(captured([&] { p.call(); }),
              line60("DLSODAR-  One or more components of g has a root") +
                  line60("      too near to the initial point."));
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(p.y[0], 1.0);
  }
  {
    // One that is zero only at the initial point is accepted.
    g_level[0] = 1.0;
    Lsoda p = decay_with_roots(1);
    p.call();
    EXPECT_EQ(p.istate, 2);
  }
}

}  // namespace
