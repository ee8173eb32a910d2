// The iteration matrix P = I - h*l0*J of every type, formed on a linear system
// f(y) = A y with a tridiagonal A, checked through the solve: P x = b.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

constexpr int kN = 5;

// A(i, i) = -(i+1), A(i, i+1) = 0.5, A(i+1, i) = 0.25 (tridiagonal).
double a_entry(int i, int j) {
  if (i == j) return -(i + 1.0);
  if (j == i + 1) return 0.5;
  if (i == j + 1) return 0.25;
  return 0.0;
}

void linear_rhs(int* neq, double* /*t*/, double* y, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) {
    ydot[i] = 0.0;
    for (int j = 0; j < neq[0]; ++j) ydot[i] += a_entry(i, j) * y[j];
  }
}

void linear_jac(int* neq, double* /*t*/, double* /*y*/, const int* ml, const int* mu, double* pd,
                const int* nrowpd) {
  const bool band = *nrowpd != neq[0] || *ml != 0 || *mu != 0;
  for (int j = 0; j < neq[0]; ++j)
    for (int i = 0; i < neq[0]; ++i) {
      const double v = a_entry(i, j);
      if (v == 0.0) continue;
      const int row = band ? i - j + *mu : i;
      pd[row + j * *nrowpd] = v;
    }
}

class DprepjTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = dls001_;
    dls001_.neqn = kN;
    dls001_.h = 0.1;
    dls001_.l0mat = 0.75;
    dls001_.tcur = 0.0;
    dls001_.uround = std::ldexp(1.0, -52);
    dls001_.nfeval = 0;
    dls001_.njeval = 0;
  }
  void TearDown() override { dls001_ = saved_; }
  Dls001Record saved_;
};

struct TypeCase {
  int icorr, ml, mu, f_evaluations;
};

TEST_F(DprepjTest, MatrixSolvesTheLinearSystemForEveryType) {
  const TypeCase cases[] = {{1, 0, 0, 0}, {2, 0, 0, kN}, {4, 1, 1, 0}, {5, 1, 1, 3},
                            {5, 2, 3, 5},  {4, 4, 4, 0},  {5, 4, 0, 5}};
  int neq[1] = {kN};
  for (const TypeCase& c : cases) {
    dls001_.icorr = c.icorr;
    dls001_.nfeval = 0;
    dls001_.njeval = 0;
    std::vector<double> y(kN), yh(2 * kN), ewt(kN, 1e6), ftem(kN), savf(kN), wm(2 + (2 * 4 + 4 + 1) * kN + kN * kN);
    std::vector<int> iwm(20 + kN);
    for (int i = 0; i < kN; ++i) y[i] = yh[i] = 1.0 + 0.1 * i;
    linear_rhs(neq, &dls001_.tcur, y.data(), savf.data());
    wm[0] = std::sqrt(dls001_.uround);
    iwm[0] = c.ml;
    iwm[1] = c.mu;
    dprepj_(neq, y.data(), yh.data(), &kN, ewt.data(), ftem.data(), savf.data(), wm.data(),
            iwm.data(), linear_rhs, linear_jac);
    EXPECT_EQ(dls001_.iermat, 0);
    EXPECT_EQ(dls001_.jaccur, 1);
    EXPECT_EQ(dls001_.njeval, 1);
    EXPECT_EQ(dls001_.nfeval, c.f_evaluations) << "type " << c.icorr;
    for (int i = 0; i < kN; ++i) EXPECT_EQ(y[i], yh[i]) << "Y restored, type " << c.icorr;
    // Solve P x = b; P uses only the band of A for the band types.
    const double hl0 = dls001_.h * dls001_.l0mat;
    std::vector<double> x = {1.0, -2.0, 0.5, 3.0, -1.0}, b(kN, 0.0);
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j) {
        const bool in_band = c.icorr < 4 || (i - j <= c.ml && j - i <= c.mu);
        const double pij = (i == j ? 1.0 : 0.0) - (in_band ? hl0 * a_entry(i, j) : 0.0);
        b[i] += pij * x[j];
      }
    dsolsy_(wm.data(), iwm.data(), b.data(), ftem.data());
    EXPECT_EQ(dls001_.iersol, 0);
    for (int i = 0; i < kN; ++i) EXPECT_NEAR(b[i], x[i], 1e-7) << "type " << c.icorr << " i " << i;
  }
}

TEST_F(DprepjTest, DiagonalApproximationInvertsTheDiagonal) {
  dls001_.icorr = 3;
  const int n = 3;
  dls001_.neqn = n;
  int neq[1] = {n};
  // f_i = a_i y_i; predicted change r0_i = h f_i - yh(i, 2) set to 1, except the
  // last, which is below UROUND times its weight and keeps the entry 1.
  auto diag_rhs = [](int* /*neq*/, double* /*t*/, double* y, double* ydot) {
    ydot[0] = -2.0 * y[0];
    ydot[1] = -50.0 * y[1];
    ydot[2] = -7.0 * y[2];
  };
  std::vector<double> y = {1.0, 2.0, 3.0}, savf(n), ftem(n), wm(2 + n), ewt(n, 1.0);
  diag_rhs(neq, &dls001_.tcur, y.data(), savf.data());
  std::vector<double> yh(2 * n);
  for (int i = 0; i < n; ++i) {
    yh[i] = y[i];
    yh[n + i] = dls001_.h * savf[i] - (i < 2 ? 1.0 : 0.0);
  }
  dprepj_(neq, y.data(), yh.data(), &n, ewt.data(), ftem.data(), savf.data(), wm.data(), nullptr,
          diag_rhs, nullptr);
  EXPECT_EQ(dls001_.iermat, 0);
  EXPECT_EQ(dls001_.nfeval, 1);
  const double hl0 = dls001_.h * dls001_.l0mat;
  EXPECT_EQ(wm[1], hl0);
  EXPECT_NEAR(wm[2], 1.0 / (1.0 + hl0 * 2.0), 1e-12);
  EXPECT_NEAR(wm[3], 1.0 / (1.0 + hl0 * 50.0), 1e-12);
  EXPECT_EQ(wm[4], 1.0);
  // A changed h*l0 rescales the stored inverses in the solve.
  dls001_.h = 0.2;
  const double hl0_new = dls001_.h * dls001_.l0mat;
  std::vector<double> x = {1.0, 1.0, 1.0};
  dsolsy_(wm.data(), nullptr, x.data(), ftem.data());
  EXPECT_EQ(dls001_.iersol, 0);
  EXPECT_NEAR(x[0], 1.0 / (1.0 + hl0_new * 2.0), 1e-12);
  EXPECT_NEAR(x[1], 1.0 / (1.0 + hl0_new * 50.0), 1e-12);
  EXPECT_NEAR(x[2], 1.0, 1e-15);
}

TEST_F(DprepjTest, SingularMatrixIsReported) {
  dls001_.icorr = 1;
  const int n = 2;
  dls001_.neqn = n;
  dls001_.h = 1.0;
  dls001_.l0mat = 1.0;
  int neq[1] = {n};
  // J = I makes P = I - J = 0.
  auto identity_jac = [](int* /*neq*/, double* /*t*/, double* /*y*/, const int* /*ml*/,
                         const int* /*mu*/, double* pd, const int* nrowpd) {
    pd[0] = 1.0;
    pd[1 + *nrowpd] = 1.0;
  };
  std::vector<double> y = {1.0, 1.0}, savf(n), ftem(n), wm(2 + n * n), ewt(n, 1.0);
  std::vector<int> iwm(20 + n);
  dprepj_(neq, y.data(), y.data(), &n, ewt.data(), ftem.data(), savf.data(), wm.data(),
          iwm.data(), nullptr, identity_jac);
  EXPECT_EQ(dls001_.iermat, 1);
}

}  // namespace
