// The inner routines where their contract has corners: the weighted norm, the weights,
// the sign constraints, the interpolation and the Givens least-squares solve of GMRES.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/daspk/daspk_internal.h"

namespace {

TEST(DaspkParts, NormOfEmptyAndZeroVectorsIsZero) {
  const double v[3] = {0.0, 0.0, 0.0}, w[3] = {1.0, 2.0, 3.0};
  int n = 0;
  EXPECT_EQ(ddwnrm_(&n, v, w, nullptr, nullptr), 0.0);
  n = 3;
  EXPECT_EQ(ddwnrm_(&n, v, w, nullptr, nullptr), 0.0);
  // Scaled by the largest element: no overflow for huge entries.
  const double big[2] = {1e300, 1e300}, one[2] = {1e5, 1e5};
  n = 2;
  EXPECT_DOUBLE_EQ(ddwnrm_(&n, big, one, nullptr, nullptr), 1e305);
}

TEST(DaspkParts, InvertedWeightsAreCheckedBeforeAnyInversion) {
  std::vector<double> wt{2.0, 4.0, 0.0, -1.0};
  int n = 4, ier = 0;
  dinvwt_(&n, wt.data(), &ier);
  EXPECT_EQ(ier, 3);
  EXPECT_EQ(wt, (std::vector<double>{2.0, 4.0, 0.0, -1.0}));
  n = 2;
  dinvwt_(&n, wt.data(), &ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(wt[0], 0.5);
  n = 0;
  dinvwt_(&n, wt.data(), &ier);
  EXPECT_EQ(ier, 0);
}

TEST(DaspkParts, ConstraintCodes) {
  struct Case {
    int code;
    double y, ynew;
    int iret;
  };
  for (const Case& c : {Case{2, 1.0, 0.0, 1}, Case{1, 1.0, 0.0, 0}, Case{-1, -1.0, 0.1, 1},
                        Case{-2, -1.0, -0.9, 0}, Case{2, 1.0, 0.5, 1}, Case{0, 1.0, -5.0, 0}}) {
    int n = 1, iret = -1, ivar = -1;
    double tau = 1.0, rlx = 0.4;
    dcnstr_(&n, &c.y, &c.ynew, &c.code, &tau, &rlx, &iret, &ivar);
    EXPECT_EQ(iret, c.iret) << "code " << c.code << ", " << c.y << " -> " << c.ynew;
  }
  // A sign violation shrinks tau to 0.6 tau; a relative change r >= 0.4 to 0.9*0.4/r.
  int n = 2, code[2] = {2, 2}, iret = 0, ivar = 0;
  double y[2] = {1.0, 1.0}, ynew[2] = {0.5, -1.0}, tau = 1.0, rlx = 0.4;
  dcnstr_(&n, y, ynew, code, &tau, &rlx, &iret, &ivar);
  EXPECT_EQ(ivar, 2);
  EXPECT_DOUBLE_EQ(tau, 0.6);
  ynew[1] = 0.9;
  tau = 1.0;
  dcnstr_(&n, y, ynew, code, &tau, &rlx, &iret, &ivar);
  EXPECT_EQ(iret, 1);
  EXPECT_EQ(ivar, 1);
  EXPECT_DOUBLE_EQ(tau, 0.9 * 0.4 / 0.5);
  int first = 0;
  const int codes0[3] = {1, 2, -2};
  const double y0[3] = {0.0, 1.0, 0.0};
  n = 3;
  dcnst0_(&n, y0, codes0, &first);
  EXPECT_EQ(first, 3);
}

TEST(DaspkParts, InterpolationAtTheStepEndReturnsTheFirstColumn) {
  const int n = 2, kold = 2;
  const double phi[6] = {1.0, 2.0, 0.1, 0.2, 0.01, 0.02}, psi[3] = {0.1, 0.2, 0.3};
  double t = 1.0, y[2], yp[2];
  ddatrp_(&t, &t, y, yp, &n, &kold, phi, psi);
  EXPECT_EQ(y[0], 1.0);
  EXPECT_EQ(y[1], 2.0);
  // Derivative: phi2/psi1 + phi3/psi2 at the end point.
  EXPECT_DOUBLE_EQ(yp[0], 0.1 / 0.1 + 0.01 / 0.2);
}

TEST(DaspkParts, GivensQrSolvesAHessenbergLeastSquaresProblem) {
  // H is 4 x 3 upper Hessenberg; min |beta e1 - H x| by columns added one at a time equals
  // the factorisation from scratch.
  const int ld = 4, n = 3;
  const double h0[12] = {2.0, 1.0, 0.0, 0.0, 1.0, 3.0, 0.5, 0.0, -1.0, 0.5, 2.0, 0.25};
  std::vector<double> a(h0, h0 + 12), b(h0, h0 + 12), q1(6), q2(6);
  int info = 0;
  const int job0 = 0;
  daspk_dheqr_(a.data(), &ld, &n, q1.data(), &info, &job0);
  EXPECT_EQ(info, 0);
  for (int k = 1; k <= n; ++k) daspk_dheqr_(b.data(), &ld, &k, q2.data(), &info, &k);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a[i], b[i], 1e-14);
  std::vector<double> g{1.0, 0.0, 0.0, 0.0};
  daspk_dhels_(a.data(), &ld, &n, q1.data(), g.data());
  // Normal equations H^T (e1 - H x) = 0.
  double r[4] = {1.0, 0.0, 0.0, 0.0};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) r[i] -= h0[j * 4 + i] * g[j];
  for (int j = 0; j < 3; ++j) {
    double s = 0.0;
    for (int i = 0; i < 4; ++i) s += h0[j * 4 + i] * r[i];
    EXPECT_NEAR(s, 0.0, 1e-14);
  }
}

}  // namespace
