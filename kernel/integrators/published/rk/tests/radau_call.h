// RADAU5, RADAU, RODAS and SEULEX called through their exported entry points with work arrays of
// the needed lengths, and what their tests share: problems in the codes' convention, a
// solution-output routine that checks the dense output at the ends of every step, and the
// CVODE reference.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_RADAU_CALL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_RADAU_CALL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"
#include "kernel/integrators/published/rk/tests/rk_problems.h"
#include "testsupport/cvode_reference.h"

namespace radau_test {

// radau_ with the argument types of radau5_ (its tolerances are only read).
inline void radauReadingTolerances(const int* n, JorvakRkRhs fcn, double* x, double* y,
                                   const double* xend, double* h, double* rtol, double* atol,
                                   const int* itol, JorvakRadau5Jacobian jac, const int* ijac,
                                   int* mljac, int* mujac, JorvakRadau5Mass mas, const int* imas,
                                   const int* mlmas, int* mumas, JorvakRadau5Output solout,
                                   const int* iout, double* work, const int* lwork, int* iwork,
                                   const int* liwork, double* rdata, int* idata, int* idid) {
  radau_(n, fcn, x, y, xend, h, rtol, atol, itol, jac, ijac, mljac, mujac, mas, imas, mlmas, mumas,
         solout, iout, work, lwork, iwork, liwork, rdata, idata, idid);
}

struct Observed {
  int outputCalls = 0;
  double maxDenseMismatch = 0.0;
  std::vector<double> previousY;
  std::function<void(int, double, double, double*, int*)> onOutput;
};
inline Observed observed;

template <double (*Dense)(const int*, const double*, const double*, const int*)>
void checkingOutput(int* nr, double* xold, double* x, double* y, double* cont, int* lrc, int* n,
                    double*, int*, int* oflag) {
  ++observed.outputCalls;
  if (*nr > 1) {
    for (int i = 1; i <= *n; ++i) {
      const double scale = std::max(1.0, std::fabs(y[i - 1]));
      observed.maxDenseMismatch = std::max(observed.maxDenseMismatch,
                                           std::fabs(Dense(&i, x, cont, lrc) - y[i - 1]) / scale);
      observed.maxDenseMismatch =
          std::max(observed.maxDenseMismatch,
                   std::fabs(Dense(&i, xold, cont, lrc) - observed.previousY[i - 1]) / scale);
    }
  }
  observed.previousY.assign(y, y + *n);
  if (observed.onOutput) observed.onOutput(*nr, *xold, *x, y, oflag);
}

inline void noJacobian(const int*, const double*, const double*, double*, const int*, double*,
                       int*) {}
inline void noMass(const int*, double*, const int*, double*, int*) {}

inline void decay(const int* n, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < *n; ++i) f[i] = -y[i];
}

// Mass matrix of Robertson's DAE, diag(1, 1, 0): banded storage with no off-diagonals (one
// row holding the diagonal), and full.
inline void robertsonMass(const int* n, double* fmas, const int*, double*, int*) {
  for (int i = 0; i < *n; ++i) fmas[i] = 1.0;
  fmas[2] = 0.0;
}
inline void robertsonFullMass(const int* n, double* fmas, const int* ldmas, double*, int*) {
  for (int j = 0; j < *n; ++j)
    for (int i = 0; i < *n; ++i) fmas[i + j * *ldmas] = (i == j && i < 2) ? 1.0 : 0.0;
}

// Heat equation on n interior points (tridiagonal Jacobian), u(0) = 1 at the left end.
inline void heat(const int* n, const double*, const double* y, double* f, double*, int*) {
  const int m = *n;
  const double k = (m + 1) * (m + 1);
  for (int i = 0; i < m; ++i) {
    const double left = i == 0 ? 1.0 : y[i - 1];
    const double right = i == m - 1 ? 0.0 : y[i + 1];
    f[i] = k * (left - 2.0 * y[i] + right) - y[i] * y[i] * y[i];
  }
}

inline void noDfx(const int*, const double*, const double*, double*, double*, int*) {}

enum class ImplicitCode { Radau5, Radau, Rodas, Seulex };

// SEULEX's output routine with the checks of checkingOutput: the dense output (contsx_) at the
// ends of every accepted step against y there.
inline void checkingSeulexOutput(int* nr, double* xold, double* x, double* y, double* dout,
                                 int* ldout, int* clist, int* ndc1, int* n, double*, int*,
                                 int* oflag) {
  ++observed.outputCalls;
  if (*nr > 1) {
    for (int c = 0; c < *ndc1; ++c) {
      const int i = clist[c];
      if (i < 1) continue;
      const double scale = std::max(1.0, std::fabs(y[i - 1]));
      observed.maxDenseMismatch =
          std::max(observed.maxDenseMismatch,
                   std::fabs(contsx_(&i, x, dout, ldout, clist, ndc1) - y[i - 1]) / scale);
      observed.maxDenseMismatch = std::max(
          observed.maxDenseMismatch,
          std::fabs(contsx_(&i, xold, dout, ldout, clist, ndc1) - observed.previousY[i - 1]) /
              scale);
    }
  }
  observed.previousY.assign(y, y + *n);
  if (observed.onOutput) observed.onOutput(*nr, *xold, *x, y, oflag);
}

// One call of RADAU5, RADAU, RODAS or SEULEX (the same arguments, RODAS's three more: ifcn,
// dfx and idfx, SEULEX's ifcn; RADAU, RODAS and SEULEX only read the tolerances).
struct Radau5Call {
  ImplicitCode code = ImplicitCode::Radau5;
  int largestStages = 7;  // RADAU: the work arrays are sized for this s_max
  int ifcn = 1;           // RODAS: f depends on x
  JorvakRodasDfx dfx = noDfx;
  int idfx = 0;
  JorvakSeulexOutput seulexOutput = checkingSeulexOutput;
  int columns = 12;          // SEULEX: kmax the work arrays are sized for
  int denseComponents = -1;  // SEULEX with IOUT = 2: all components when -1
  int n;
  JorvakRkRhs f;
  double x = 0.0;
  double xend = 1.0;
  double h = 0.0;
  std::vector<double> y;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-6};
  int itol = 0;
  JorvakRadau5Jacobian jac = noJacobian;
  int ijac = 0;
  int mljac;
  int mujac = 0;
  JorvakRadau5Mass mas = noMass;
  int imas = 0;
  int mlmas = 0;
  int mumas = 0;
  JorvakRadau5Output output = checkingOutput<contr5_>;
  int iout = 0;
  std::vector<double> work;
  std::vector<int> iwork;
  std::vector<double> rdata{0.0};
  std::vector<int> idata{0};
  int idid = 0;
  std::string printed;

  Radau5Call(int n_, JorvakRkRhs f_, std::vector<double> y0)
      : n(n_), f(f_), y(std::move(y0)), mljac(n_) {
    work.assign(20, 0.0);
    iwork.assign(20, 0);
  }
  // A call of another of the four codes.
  Radau5Call(ImplicitCode code_, int n_, JorvakRkRhs f_, std::vector<double> y0)
      : Radau5Call(n_, f_, std::move(y0)) {
    code = code_;
  }
  // Work arrays of the exact needed lengths (full matrices unless banded bandwidths given).
  void size(int m1 = 0) {
    const int nm1 = n - m1;
    const bool band = mljac < nm1;
    const int ldjac = band ? mljac + mujac + 1 : nm1;
    const int lde = band ? 2 * mljac + mujac + 1 : nm1;
    const int ldmas = imas == 0 ? 0 : (mlmas == nm1 ? nm1 : mlmas + mumas + 1);
    if (code == ImplicitCode::Seulex) {
      const int km = columns;
      const int nd = iout == 2 ? std::max(1, denseComponents < 0 ? n : denseComponents)
                               : std::max(0, denseComponents);
      work.resize(20 + 8 * n + 3 * km + ldjac * n + lde * nm1 + ldmas * nm1 + km * n + km +
                      (km + 2) * nd + km * (km + 1) / 2 * nd,
                  0.0);
      iwork.resize(2 * n + km + nd + 20, 0);
      if (iout == 2 && denseComponents != 0) {
        const int count = denseComponents < 0 ? n : denseComponents;
        iwork[5] = count;
        for (int c = 0; c < count; ++c) iwork[20 + c] = c + 1;
      }
    } else if (code == ImplicitCode::Rodas) {
      work.resize(20 + n * (ldjac + 14) + nm1 * ldmas + nm1 * lde, 0.0);
      iwork.resize(nm1 + 20, 0);
    } else if (code == ImplicitCode::Radau) {
      const int smax = largestStages;
      work.resize(20 + n * (ldjac + 3 * smax + 3) + nm1 * ldmas + nm1 * lde * smax, 0.0);
      iwork.resize(20 + 2 * nm1 + nm1 * (smax - 1) / 2, 0);
    } else {
      work.resize(20 + n * (ldjac + 12) + nm1 * ldmas + 3 * nm1 * lde, 0.0);
      iwork.resize(3 * nm1 + 20, 0);
    }
  }
  void run(bool capture = true) {
    int lwork = static_cast<int>(work.size());
    int liwork = static_cast<int>(iwork.size());
    JorvakRadau5Output out = output;
    if (out == checkingOutput<contr5_>) {
      if (code == ImplicitCode::Radau) out = checkingOutput<contra_>;
      if (code == ImplicitCode::Rodas) out = checkingOutput<contro_>;
    }
    if (capture) testing::internal::CaptureStdout();
    if (code == ImplicitCode::Seulex)
      seulex_(&n, f, &ifcn, &x, y.data(), &xend, &h, rtol.data(), atol.data(), &itol, jac, &ijac,
              &mljac, &mujac, mas, &imas, &mlmas, &mumas, seulexOutput, &iout, work.data(), &lwork,
              iwork.data(), &liwork, rdata.data(), idata.data(), &idid);
    else if (code == ImplicitCode::Rodas)
      rodas_(&n, f, &ifcn, &x, y.data(), &xend, &h, rtol.data(), atol.data(), &itol, jac, &ijac,
             &mljac, &mujac, dfx, &idfx, mas, &imas, &mlmas, &mumas, out, &iout, work.data(),
             &lwork, iwork.data(), &liwork, rdata.data(), idata.data(), &idid);
    else
      (code == ImplicitCode::Radau ? radauReadingTolerances : radau5_)(
          &n, f, &x, y.data(), &xend, &h, rtol.data(), atol.data(), &itol, jac, &ijac, &mljac,
          &mujac, mas, &imas, &mlmas, &mumas, out, &iout, work.data(), &lwork, iwork.data(),
          &liwork, rdata.data(), idata.data(), &idid);
    if (capture) printed = testing::internal::GetCapturedStdout();
  }
  int stages() const { return iwork[12]; }
  int evaluations() const { return iwork[13]; }
  int jacobians() const { return iwork[14]; }
  int steps() const { return iwork[15]; }
  int accepted() const { return iwork[16]; }
  int rejected() const { return iwork[17]; }
  int decompositions() const { return iwork[18]; }
  int solves() const { return iwork[19]; }
};

// CVODE's solution at tend (BDF with the analytic Jacobian, rtol 1e-12).
inline std::vector<double> cvodeReference(jorvak_test::PlainRhs f, jorvak_test::PlainJacobian jac,
                                          void* data, const std::vector<double>& y0, double tend,
                                          double atol) {
  jorvak_test::CvodeOptions options;
  options.atol = {atol};
  options.jac = jac;
  options.stopAtOutputs = true;
  return jorvak_test::cvodeSolution(f, data, y0, 0.0, tend, options);
}

inline double relativeError(const std::vector<double>& y, const std::vector<double>& ref,
                            double floor) {
  double e = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i)
    e = std::max(e, std::fabs(y[i] - ref[i]) / std::max(std::fabs(ref[i]), floor));
  return e;
}

// Largest error in units of the requested accuracy rtol*|ref| + atol.
inline double scaledError(const std::vector<double>& y, const std::vector<double>& ref, double rtol,
                          const std::vector<double>& atol) {
  double e = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i)
    e = std::max(e, std::fabs(y[i] - ref[i]) / (rtol * std::fabs(ref[i]) + atol[i]));
  return e;
}

// A call refused by the input checks: runs it with work arrays of exactly their lengths (so
// that the address sanitizer sees any access past the ends) and expects the messages, IDID -1
// and the work arrays, X and y untouched.
inline void expectRefused(Radau5Call& call, const std::string& expected) {
  call.work.shrink_to_fit();
  call.iwork.shrink_to_fit();
  const auto work = call.work;
  const auto iwork = call.iwork;
  const auto y = call.y;
  const double x = call.x;
  call.run();
  EXPECT_EQ(call.printed, expected);
  EXPECT_EQ(call.idid, -1);
  EXPECT_EQ(call.work, work);
  EXPECT_EQ(call.iwork, iwork);
  EXPECT_EQ(call.x, x);
  EXPECT_EQ(call.y, y);
}

// Van der Pol eps = 1e-6 from (2, -0.66) to 2 at 1e-6 with the output routine that checks the
// dense output, and the CVODE reference at 1e-12.
inline Radau5Call vanDerPolCall(ImplicitCode code) {
  Radau5Call call(code, 2, rk_test::vanDerPol, {2.0, -0.66});
  call.xend = 2.0;
  call.rdata = {1e-6};
  call.jac = rk_test::vanDerPolJacobian;
  call.iout = code == ImplicitCode::Seulex ? 2 : 1;
  return call;
}
inline std::vector<double> vanDerPolReference() {
  double eps = 1e-6;
  return cvodeReference(jorvak_test::vanDerPol, jorvak_test::vanDerPolJacobian, &eps,
                        {2.0, -0.66}, 2.0, 1e-12);
}

// The run reached 2 with y(2) = (1.70617, -0.89281) to 1e-4, within `bound` tolerance units of
// the reference, quietly, with consistent counters and the dense output at the step ends
// equal to y within denseBound.
inline void expectVanDerPolSolved(const Radau5Call& call, const std::vector<double>& ref,
                                  double bound, double denseBound) {
  ASSERT_EQ(call.idid, 1) << call.printed;
  EXPECT_EQ(call.printed, "");
  EXPECT_DOUBLE_EQ(call.x, 2.0);
  EXPECT_NEAR(call.y[0], 1.70617, 1e-4);
  EXPECT_NEAR(call.y[1], -0.89281, 1e-4);
  EXPECT_LT(scaledError(call.y, ref, 1e-6, {1e-6, 1e-6}), bound);
  EXPECT_EQ(observed.outputCalls, call.accepted() + 1);
  // Rejections before the first acceptance are not counted as rejected steps.
  EXPECT_LE(call.accepted() + call.rejected(), call.steps());
  EXPECT_GE(call.decompositions(), call.jacobians());
  EXPECT_GE(call.solves(), call.steps());
  EXPECT_LT(observed.maxDenseMismatch, denseBound);
  EXPECT_EQ(call.rtol[0], 1e-6);
}

}  // namespace radau_test

#endif
