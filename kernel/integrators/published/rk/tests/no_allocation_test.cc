// The codes allocate nothing: all their storage lies in the caller's work arrays. Every
// operator new of this test program is counted while a code runs.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/odex.h"
#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"
#include "kernel/integrators/published/rk/tests/rk_problems.h"
#include "testsupport/allocation_counter.h"

namespace {

// Runs inside the counted call, so the allocations of contd5_ count too. The value itself is
// discarded; component numbers start at 1.
void dopriOutput(int*, double*, double*, double*, int*, double* coef, int* clist, int* ndc,
                 double*, int*, int*) {
  int comp = 1;
  double x = 0.0;
  (void)contd5_(&comp, &x, coef, clist, ndc);
}

// Unlike the function above, this one evaluates at the x handed over by the code.
void radauOutput(int*, double*, double* x, double*, double* cont, int* lrc, int*, double*, int*,
                 int*) {
  int comp = 1;
  (void)contr5_(&comp, x, cont, lrc);
}

// Never needed for values: the runs below pass ijac = 0, which has the code form the Jacobian by
// differences. noMass likewise goes with imas = 0, the identity.
void noJacobian(const int*, const double*, const double*, double*, const int*, double*, int*) {}
void noMass(const int*, double*, const int*, double*, int*) {}

// One run of a code on a problem of its kind, with dense output read at every step: the work
// arrays are made first, the call of the code is handed to `counted`; returns IDID.
int runDopri5(const std::function<void(const std::function<void()>&)>& counted) {
  int n = 4, itol = 0, iout = 2, idid = 0, idata = 0;
  std::vector<double> y(rk_test::arenstorfStart, rk_test::arenstorfStart + 4);
  // 32 entries for the stages, 20 for dense output of four components and 20 reserved at the
  // front, 72 in all.
  std::vector<double> work(8 * 4 + 5 * 4 + 20, 0.0);
  std::vector<int> iwork(4 + 20, 0);
  // Asks for dense output of all four components, which iout = 2 relies on; the 5 * 4 term in work
  // must grow with this number.
  iwork[4] = 4;
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = rk_test::arenstorfPeriod, rtol = 1e-8, atol = 1e-8, rdata = 0.0;
  // The std::function made from this lambda may itself allocate, but it is built before `counted`
  // starts and so stays out of the count.
  counted([&] {
    dopri5_(&n, rk_test::arenstorf, &x, y.data(), &xend, &rtol, &atol, &itol, dopriOutput, &iout,
            work.data(), &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
  });
  return idid;
}

void dop853Output(int*, double*, double*, double*, int*, double* coef, int* clist, int* ndc,
                  double*, int*, int*) {
  int comp = 1;
  double x = 0.0;
  (void)contd8_(&comp, &x, coef, clist, ndc);
}

int runDop853(const std::function<void(const std::function<void()>&)>& counted) {
  int n = 4, itol = 0, iout = 2, idid = 0, idata = 0;
  std::vector<double> y(rk_test::arenstorfStart, rk_test::arenstorfStart + 4);
  // The same layout as for DOPRI5 with larger factors, 11 per component and 8 per dense one: 96
  // entries.
  std::vector<double> work(11 * 4 + 8 * 4 + 20, 0.0);
  std::vector<int> iwork(4 + 20, 0);
  iwork[4] = 4;
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = rk_test::arenstorfPeriod, rtol = 1e-8, atol = 1e-8, rdata = 0.0;
  counted([&] {
    dop853_(&n, rk_test::arenstorf, &x, y.data(), &xend, &rtol, &atol, &itol, dop853Output,
            &iout, work.data(), &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
  });
  return idid;
}

void odexOutput(int*, double*, double* x, double*, int*, double* coef, int* ncoef, int* clist,
                int* ndc, double*, int*, int*) {
  int comp = 1;
  (void)contex_(&comp, x, coef, ncoef, clist, ndc);
}

int runOdex(const std::function<void(const std::function<void()>&)>& counted) {
  int n = 4, itol = 0, iout = 2, idid = 0, idata = 0;
  // Both array sizes below follow from this number of extrapolation columns: work gets 56 + 45 +
  // 20 + 812 = 933 entries and iwork 43.
  const int kmax = 9;
  std::vector<double> y(rk_test::arenstorfStart, rk_test::arenstorfStart + 4);
  std::vector<double> work(n * (kmax + 5) + 5 * kmax + 20 + (2 * kmax * (kmax + 2) + 5) * n, 0.0);
  std::vector<int> iwork(2 * kmax + 21 + n, 0);
  // The count of dense components sits at index 7 here, not at index 4 as in the two codes above.
  iwork[7] = n;
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = rk_test::arenstorfPeriod, h = 0.0, rtol = 1e-8, atol = 1e-8, rdata = 0.0;
  counted([&] {
    odex_(&n, rk_test::arenstorf, &x, y.data(), &xend, &h, &rtol, &atol, &itol, odexOutput, &iout,
          work.data(), &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
  });
  return idid;
}

int runRadau5(const std::function<void(const std::function<void()>&)>& counted) {
  // mljac equal to n selects a full Jacobian, so mujac has no effect.
  int n = 2, itol = 0, iout = 1, idid = 0, ijac = 0, mljac = 2, mujac = 0, imas = 0;
  int mlmas = 0, mumas = 0, idata = 0;
  std::vector<double> y = {2.0, -0.66};
  // 60 entries: 20 reserved, 14 vectors of length 2 and three 2 x 2 matrices, one for the real
  // factors and two for the complex ones.
  std::vector<double> work(20 + 2 * 14 + 3 * 4, 0.0);
  std::vector<int> iwork(3 * 2 + 20, 0);
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  // h = 0 leaves the first step size to the code. eps is passed in the place where the calls above
  // pass rdata, the real parameter handed on to the right-hand side.
  double x = 0.0, xend = 2.0, h = 0.0, rtol = 1e-6, atol = 1e-6, eps = 1e-6;
  counted([&] {
    radau5_(&n, rk_test::vanDerPol, &x, y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian,
            &ijac, &mljac, &mujac, noMass, &imas, &mlmas, &mumas, radauOutput, &iout,
            work.data(), &lwork, iwork.data(), &liwork, &eps, &idata, &idid);
  });
  return idid;
}

void variableRadauOutput(int*, double*, double* x, double*, double* cont, int* lrc, int*, double*,
                         int*, int*) {
  int comp = 1;
  (void)contra_(&comp, x, cont, lrc);
}

// At 1e-10 the stage number passes through 3, 5 and 7.
int runRadau(const std::function<void(const std::function<void()>&)>& counted) {
  int n = 2, itol = 0, iout = 1, idid = 0, ijac = 0, mljac = 2, mujac = 0, imas = 0;
  int mlmas = 0, mumas = 0, idata = 0;
  std::vector<double> y = {2.0, -0.66};
  // Sized for the largest stage number, 7: 24 is 3 * 7 + 3 and the last term holds seven 2 x 2
  // matrices, 100 entries together. Room for fewer stages would not cover the tight tolerance
  // below.
  std::vector<double> work(20 + 2 * (2 + 24) + 7 * 4, 0.0);
  std::vector<int> iwork(20 + 5 * 2, 0);
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = 2.0, h = 0.0, rtol = 1e-10, atol = 1e-10, eps = 1e-6;
  counted([&] {
    radau_(&n, rk_test::vanDerPol, &x, y.data(), &xend, &h, &rtol, &atol, &itol, noJacobian,
           &ijac, &mljac, &mujac, noMass, &imas, &mlmas, &mumas, variableRadauOutput, &iout,
           work.data(), &lwork, iwork.data(), &liwork, &eps, &idata, &idid);
  });
  return idid;
}

void rodasOutput(int*, double*, double* x, double*, double* cont, int* lrc, int*, double*, int*,
                 int*) {
  int comp = 1;
  (void)contro_(&comp, x, cont, lrc);
}
void noDfx(const int*, const double*, const double*, double*, double*, int*) {}

int runRodas(const std::function<void(const std::function<void()>&)>& counted) {
  // ifcn = 1 declares that the right-hand side may depend on x. With idfx = 0 the code differences
  // for that derivative itself, so noDfx just fills the argument.
  int n = 2, ifcn = 1, itol = 0, iout = 1, idid = 0, ijac = 0, mljac = 2, mujac = 0, imas = 0;
  int idfx = 0, mlmas = 0, mumas = 0, idata = 0;
  std::vector<double> y = {2.0, -0.66};
  std::vector<double> work(20 + 2 * (2 + 14) + 4, 0.0);
  std::vector<int> iwork(2 + 20, 0);
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = 2.0, h = 0.0, rtol = 1e-6, atol = 1e-6, eps = 1e-6;
  counted([&] {
    rodas_(&n, rk_test::vanDerPol, &ifcn, &x, y.data(), &xend, &h, &rtol, &atol, &itol,
           noJacobian, &ijac, &mljac, &mujac, noDfx, &idfx, noMass, &imas, &mlmas, &mumas,
           rodasOutput, &iout, work.data(), &lwork, iwork.data(), &liwork, &eps, &idata, &idid);
  });
  return idid;
}

void seulexOutput(int*, double*, double* x, double*, double* dout, int* ldout, int* clist,
                  int* ndc1, int*, double*, int*, int*) {
  int comp = 1;
  (void)contsx_(&comp, x, dout, ldout, clist, ndc1);
}

int runSeulex(const std::function<void(const std::function<void()>&)>& counted) {
  int n = 2, ifcn = 0, itol = 0, iout = 2, idid = 0, ijac = 0, mljac = 2, mujac = 0, imas = 0;
  int mlmas = 0, mumas = 0, idata = 0;
  // kmax2 is 12 * 13 / 2 = 78, the size of the triangular table kept for each dense component; it
  // makes up 156 of the 300 entries of work.
  const int km = 12, kmax2 = km * (km + 1) / 2;
  std::vector<double> y = {2.0, -0.66};
  std::vector<double> work(20 + 8 * 2 + 3 * km + 4 + 4 + km * 2 + km + (km + 2) * 2 + kmax2 * 2,
                           0.0);
  std::vector<int> iwork(2 * 2 + km + 2 + 20, 0);
  // Two dense components are requested, and the entries from index 20 on name them, counting from
  // 1.
  iwork[5] = 2;
  iwork[20] = 1;
  iwork[21] = 2;
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = 2.0, h = 0.0, rtol = 1e-6, atol = 1e-6, eps = 1e-6;
  counted([&] {
    seulex_(&n, rk_test::vanDerPol, &ifcn, &x, y.data(), &xend, &h, &rtol, &atol, &itol,
            noJacobian, &ijac, &mljac, &mujac, noMass, &imas, &mlmas, &mumas, seulexOutput, &iout,
            work.data(), &lwork, iwork.data(), &liwork, &eps, &idata, &idid);
  });
  return idid;
}

TEST(NoAllocation, TheCodesAllocateNothing) {
  // Without a working counter a count of zero would say nothing, so the test is skipped instead of
  // passing.
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  using Code = int (*)(const std::function<void(const std::function<void()>&)>&);
  const struct {
    const char* name;
    Code run;
  } codes[] = {{"DOPRI5 on Arenstorf's orbit", runDopri5},
                {"DOP853 on Arenstorf's orbit", runDop853},
                {"ODEX on Arenstorf's orbit", runOdex},
                {"RADAU5 on Van der Pol", runRadau5},
                {"RADAU on Van der Pol", runRadau},
                {"RODAS on Van der Pol", runRodas},
                {"SEULEX on Van der Pol", runSeulex}};
  for (const auto& code : codes) {
    // Starts at -1 so that a run that never hands over its call fails the check for zero.
    long allocations = -1;
    // The runner makes its work arrays first and passes back just the call of the code, so the
    // vectors are not counted.
    const int idid = code.run([&](const std::function<void()>& call) {
      allocations = jorvak_test::allocationsOf(call);
    });
    // A code that refused its input would also allocate nothing; requiring the success value 1
    // shows that the integration really ran.
    EXPECT_EQ(idid, 1) << code.name;
    EXPECT_EQ(allocations, 0) << code.name;
  }
}

}  // namespace
