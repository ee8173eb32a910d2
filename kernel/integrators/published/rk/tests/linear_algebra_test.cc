/*
 * Checks the matrix factorizations, linear solves and error estimates of the implicit codes on
 * small systems of at most nine unknowns. Problem draws random matrices in the storage the
 * routines read and expands the same numbers to full n x n matrices, so a solution can be put back
 * into its equation independently of the routines under test. A factorization has to run before
 * the solves and estimates, which reuse its factors and pivots. Building a Problem also overwrites
 * the shared record linal_, so the band settings there belong to the Problem built last.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include "testsupport/test_seed.h"

namespace {

using Complex = std::complex<double>;

using jorvak_test::testSeed;

// A problem structure of the table below: job, dimensions and bandwidths.
struct Structure {
  int job;
  // The first m1 equations are plain shifts, which leaves a system of order n - m1 to factor. Rows
  // of the table with m1 = 0 also have m2 = 0; the constructor and the solve test replace that by
  // n.
  int n, m1, m2;
  int mljac, mujac;  // bandwidths when the Jacobian is banded
  int mlmas, mumas;  // bandwidths when the mass matrix is banded
};

bool bandedJacobian(int job) { return job % 10 == 2 || job % 10 == 4; }
int massKind(int job) {  // 0 identity, 1 banded, 2 full
  // Jobs 11 to 15 repeat the mass kinds of 1 to 5: 14 becomes 4, banded, and 15 becomes 5, full.
  // Job 10 is not above 10, so it stays 10 and counts as identity.
  const int b = job > 10 ? job - 10 : job;
  return b == 3 || b == 4 ? 1 : (b == 5 ? 2 : 0);
}

// Random Jacobian and mass matrix in the codes' storage, with their full n x n equivalents
// including the second-order rows y_i' = y_(i+m2).
struct Problem {
  Structure s;
  int nm1, ldjac, lde, ldmas;
  std::vector<double> fjac, fmas;
  std::vector<double> fullJ, fullM;  // n x n, column-major

  Problem(const Structure& st, std::mt19937& rng) : s(st) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = s.n;
    nm1 = n - s.m1;
    const bool band = bandedJacobian(s.job);
    ldjac = band ? s.mljac + s.mujac + 1 : nm1;
    // The factors of a band matrix need mljac rows more than the matrix, for the fill-in that row
    // exchanges cause. Job 2 with widths 2 and 1 has ldjac = 4 and lde = 6.
    lde = band ? 2 * s.mljac + s.mujac + 1 : nm1;
    const int mk = massKind(s.job);
    ldmas = mk == 0 ? 1 : (mk == 1 ? s.mlmas + s.mumas + 1 : nm1);
    // The Jacobian has nm1 rows but n columns, because the remaining equations may depend on every
    // unknown. The mass matrix couples just the last nm1 components, so fmas has nm1 columns.
    fjac.assign(static_cast<std::size_t>(ldjac) * n, 0.0);
    for (double& v : fjac) v = u(rng);
    fmas.assign(static_cast<std::size_t>(ldmas) * nm1, 0.0);
    for (double& v : fmas) v = u(rng);
    // Row mumas of the band array holds the diagonal. Here and in the full case below, the
    // diagonal entries end up between 0.5 and 1.5.
    if (mk == 1)  // keep the mass diagonal away from zero
      for (int j = 0; j < nm1; ++j) fmas[s.mumas + j * ldmas] = 1.0 + 0.5 * u(rng);
    if (mk == 2)
      for (int j = 0; j < nm1; ++j) fmas[j + j * ldmas] = 1.0 + 0.5 * u(rng);

    fullJ.assign(static_cast<std::size_t>(n) * n, 0.0);
    fullM.assign(static_cast<std::size_t>(n) * n, 0.0);
    // With m1 = 6 and m2 = 3, row 0 of fullJ gets its one in column 3 and row 5 in column 8.
    for (int i = 0; i < s.m1; ++i) {
      fullJ[i + (i + s.m2) * n] = 1.0;
      fullM[i + i * n] = 1.0;
    }
    // Without second-order rows the whole matrix is one block. Taking n here also keeps the
    // remainder below from dividing by the zero in the table.
    const int m2 = s.m1 > 0 ? s.m2 : n;
    for (int j = 0; j < n; ++j) {
      if (band) {
        // With m1 > 0 the band storage is a row of m2-wide blocks, each with its own diagonal. For
        // job 12, column 7 has j1 = 1, so r = 0 lands on i = 1, the diagonal of the third block,
        // and r = 1 on i = 2.
        const int j1 = j % m2;  // position of the column inside its block
        for (int r = 0; r < ldjac; ++r) {
          const int i = r + j1 - s.mujac;
          // Corners of the band array that fall outside the block are skipped, such as r = 0 in
          // column 0 of job 2, where i = -1. They still hold random numbers in fjac, not zeros.
          if (i >= 0 && i < nm1) fullJ[(s.m1 + i) + j * n] = fjac[r + j * ldjac];
        }
      } else {
        for (int i = 0; i < nm1; ++i) fullJ[(s.m1 + i) + j * n] = fjac[i + j * ldjac];
      }
    }
    for (int j = 0; j < nm1; ++j)
      for (int i = 0; i < nm1; ++i) {
        double m = 0.0;
        if (mk == 0)
          m = i == j ? 1.0 : 0.0;
        else if (mk == 2)
          m = fmas[i + j * ldmas];
        else if (i - j <= s.mlmas && j - i <= s.mumas)
          m = fmas[(i - j + s.mumas) + j * ldmas];
        fullM[(s.m1 + i) + (s.m1 + j) * n] = m;
      }
    // decomr_ and decomc_ get no Jacobian bandwidths as arguments, so this record has to match the
    // matrices before they run. Its row numbers count from 1: for job 4, diagonalRow is 4, and
    // massOffset 3 plus massDiagonalRow 1 gives the same row, which lines up both diagonals.
    linal_.lowerBandwidth = s.mljac;
    linal_.upperBandwidth = s.mujac;
    linal_.jacobianRows = s.mljac + s.mujac + 1;
    linal_.massRows = s.mlmas + s.mumas + 1;
    linal_.diagonalRow = s.mljac + s.mujac + 1;
    linal_.massOffset = s.mljac + s.mujac - s.mumas;
    linal_.massDiagonalRow = s.mumas + 1;
  }

  // Backward error of (fac*M - J) x = z - fac*M*f with the full matrices (complex fac): the
  // largest residual relative to |fac*M - J| |x| + |rhs|, so that random systems of poor
  // condition need no looser bound than well-conditioned ones.
  double residual(Complex fac, const std::vector<Complex>& x, const std::vector<Complex>& z,
                  const std::vector<Complex>& f) const {
    const int n = s.n;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
      Complex lhs = 0.0, mf = 0.0;
      double scale = 0.0;
      for (int j = 0; j < n; ++j) {
        const Complex aij = fac * fullM[i + j * n] - fullJ[i + j * n];
        lhs += aij * x[j];
        scale += std::abs(aij) * std::abs(x[j]);
        mf += fullM[i + j * n] * f[j];
      }
      const Complex rhs = z[i] - fac * mf;
      scale += std::abs(rhs);
      // A row whose terms are all zero has no error to measure, and dividing by its scale would
      // give 0/0.
      if (scale > 0) worst = std::max(worst, std::abs(lhs - rhs) / scale);
    }
    return worst;
  }
};

// Jobs 11 to 15 use n = 9, m1 = 6, m2 = 3, so nm1 is 3 and the Jacobian columns form three blocks
// of three. In jobs 4 and 14 the mass band lies inside the Jacobian band.
const std::vector<Structure> structures = {
    {1, 7, 0, 0, 0, 0, 0, 0},   {2, 7, 0, 0, 2, 1, 0, 0},  {3, 7, 0, 0, 0, 0, 1, 1},
    {4, 7, 0, 0, 2, 1, 1, 0},   {5, 7, 0, 0, 0, 0, 0, 0},  {11, 9, 6, 3, 0, 0, 0, 0},
    {12, 9, 6, 3, 1, 0, 0, 0},  {13, 9, 6, 3, 0, 0, 1, 0}, {14, 9, 6, 3, 1, 1, 0, 1},
    {15, 9, 6, 3, 0, 0, 0, 0},
};

std::vector<double> randomVector(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// Each job is factored once with a real and once with a complex factor; the three solvers then
// work from those factors, and each result is judged by Problem::residual.
TEST(ImplicitLinearAlgebra, RealAndComplexSolvesForEveryJob) {
  std::mt19937 rng(testSeed());
  for (const Structure& st : structures) {
    SCOPED_TRACE("job " + std::to_string(st.job));
    Problem p(st, rng);
    const int n = st.n;
    int ldjac = p.ldjac, ldmas = p.ldmas, lde = p.lde, nm1 = p.nm1;
    int m1 = st.m1, m2 = st.m1 > 0 ? st.m2 : n;
    int mljac = st.mljac, mujac = st.mujac, mlmas = st.mlmas, mumas = st.mumas, job = st.job;
    double fac1 = 3.7, alphn = 2.7, betan = 3.1;
    std::vector<double> e1(static_cast<std::size_t>(lde) * nm1);
    // Real parts fill the first lde * nm1 entries and imaginary parts the second half; for job 2
    // that is 42 entries each.
    std::vector<double> e2(2 * static_cast<std::size_t>(lde) * nm1);
    std::vector<int> ip1(nm1), ip2(nm1), iphes(n);
    // Preset to a nonzero value, so the zero expected below must have been written by the routine.
    int ier = 99;
    decomr_(&n, p.fjac.data(), &ldjac, p.fmas.data(), &ldmas, &mlmas, &mumas, &m1, &m2, &nm1,
            &fac1, e1.data(), &lde, ip1.data(), &ier, &job);
    ASSERT_EQ(ier, 0);
    ier = 99;
    decomc_(&n, p.fjac.data(), &ldjac, p.fmas.data(), &ldmas, &mlmas, &mumas, &m1, &m2, &nm1,
            &alphn, &betan, e2.data(), e2.data() + lde * nm1, &lde, ip2.data(), &ier, &job);
    ASSERT_EQ(ier, 0);

    // slvrad_: z1 real, (z2, z3) complex; z2 and z3 adjacent.
    std::vector<double> z(3 * n);
    for (double& v : z) v = std::uniform_real_distribution<double>(-1, 1)(rng);
    const auto f1 = randomVector(n, rng), f2 = randomVector(n, rng), f3 = randomVector(n, rng);
    // slvrad_ overwrites z with the solutions, so the right-hand sides are kept here for the
    // residual.
    const std::vector<double> z0 = z;
    std::vector<double> cont(n);
    slvrad_(&n, p.fjac.data(), &ldjac, &mljac, &mujac, p.fmas.data(), &ldmas, &mlmas, &mumas,
            &m1, &m2, &nm1, &fac1, &alphn, &betan, e1.data(), e2.data(), e2.data() + lde * nm1,
            &lde, z.data(), z.data() + n, z.data() + 2 * n, f1.data(), f2.data(), f3.data(),
            cont.data(), ip1.data(), ip2.data(), iphes.data(), &ier, &job);
    EXPECT_EQ(ier, 0);
    std::vector<Complex> x1(n), b1(n), g1(n), x2(n), b2(n), g2(n);
    for (int i = 0; i < n; ++i) {
      x1[i] = z[i];
      b1[i] = z0[i];
      g1[i] = f1[i];
      x2[i] = Complex(z[n + i], z[2 * n + i]);
      b2[i] = Complex(z0[n + i], z0[2 * n + i]);
      g2[i] = Complex(f2[i], f3[i]);
      EXPECT_EQ(cont[i], z[2 * n + i]);  // the imaginary part is left in cont as well
    }
    // The bound is relative to the size of the terms, about 450 times the double rounding unit of
    // 2.2e-16.
    EXPECT_LT(p.residual(fac1, x1, b1, g1), 1e-13);
    EXPECT_LT(p.residual(Complex(alphn, betan), x2, b2, g2), 1e-13);

    // slvrod_: ak = e1^-1 (dy + hd fx + M ynew), with and without the mass term.
    for (int stage1 : {0, 1}) {
      const auto dy = randomVector(n, rng), fx = randomVector(n, rng), ynew = randomVector(n, rng);
      std::vector<double> ak(n);
      double hd = 0.3;
      slvrod_(&n, p.fjac.data(), &ldjac, &mljac, &mujac, p.fmas.data(), &ldmas, &mlmas, &mumas,
              &m1, &m2, &nm1, &fac1, e1.data(), &lde, ip1.data(), dy.data(), ak.data(),
              fx.data(), ynew.data(), &hd, &job, &stage1);
      // (fac M - J) ak = dy + hd fx + [M ynew] = rhs; write as z - fac*M*f with f = -ynew/fac.
      std::vector<Complex> xa(n), za(n), fa(n);
      for (int i = 0; i < n; ++i) {
        xa[i] = ak[i];
        za[i] = dy[i] + hd * fx[i];
        // Substituting this f turns z - fac*M*f into z + M*ynew. With stage1 = 0 it is zero and
        // the mass term drops out.
        fa[i] = stage1 ? -ynew[i] / fac1 : 0.0;
      }
      EXPECT_LT(p.residual(fac1, xa, za, fa), 1e-13) << "stage1 " << stage1;
    }

    // slvseu_: del = e1^-1 del.
    auto del = randomVector(n, rng);
    const auto del0 = del;
    slvseu_(&n, p.fjac.data(), &ldjac, &mljac, &mujac, p.fmas.data(), &ldmas, &mlmas, &mumas,
            &m1, &m2, &nm1, &fac1, e1.data(), &lde, ip1.data(), iphes.data(), del.data(), &job);
    // slvseu_ solves with no mass term on the right, so f is zero and the residual compares
    // against del0 alone.
    std::vector<Complex> xs(n), zs(n), zero(n, 0.0);
    for (int i = 0; i < n; ++i) {
      xs[i] = del[i];
      zs[i] = del0[i];
    }
    EXPECT_LT(p.residual(fac1, xs, zs, zero), 1e-13);
  }
}

TEST(ImplicitLinearAlgebra, JobNumbersOutsideTheTable) {
  std::mt19937 rng(testSeed());
  Problem p(structures[0], rng);
  int n = 7, ldjac = p.ldjac, ldmas = 1, lde = p.lde, nm1 = 7, m1 = 0, m2 = 7, ml = 0, mu = 0;
  double fac1 = 4.0;
  // Refills the outputs with marker values before each call, so that an untouched array or ier can
  // be told from a computed one. The 49 entries are lde * nm1 = 7 * 7.
  auto factor = [&](int job, std::vector<double>& e1, std::vector<int>& ip, int& ier) {
    e1.assign(49, -7.0);
    ip.assign(7, -1);
    ier = 12345;
    decomr_(&n, p.fjac.data(), &ldjac, p.fmas.data(), &ldmas, &ml, &mu, &m1, &m2, &nm1, &fac1,
            e1.data(), &lde, ip.data(), &ier, &job);
  };
  std::vector<double> e1Ref, e1;
  std::vector<int> ipRef, ip;
  int ier;
  factor(1, e1Ref, ipRef, ier);
  ASSERT_EQ(ier, 0);
  for (int job : {0, -3, 16, 99}) {  // handled as job 1
    SCOPED_TRACE(job);
    factor(job, e1, ip, ier);
    EXPECT_EQ(ier, 0);
    // Exact equality is meant: the same operations on the same input must give the same bits.
    EXPECT_EQ(e1, e1Ref);
    EXPECT_EQ(ip, ipRef);
  }
  for (int job : {6, 8, 9, 10}) {  // not provided: nothing changes
    SCOPED_TRACE(job);
    factor(job, e1, ip, ier);
    EXPECT_EQ(ier, 12345);
    EXPECT_EQ(e1, std::vector<double>(49, -7.0));
    std::vector<double> z(3 * n, 1.0), cont(n, 0.0);
    double err = -1.0;
    int nfcn = 0, first = 1, reject = 0, ipdummy[7] = {};
    double h = 0.1, d = 1.0;
    std::vector<double> scal(n, 1.0), f1(n), f2(n), y(n, 0.0);
    // The right-hand side pointer is null, so this call relies on the job being turned away before
    // any evaluation. The err of -1 and the zero nfcn must survive.
    estrad_(&n, p.fjac.data(), &ldjac, &ml, &mu, p.fmas.data(), &ldmas, &ml, &mu, &h, &d, &d, &d,
            nullptr, &nfcn, y.data(), y.data(), &job, &h, &m1, &m2, &nm1, e1.data(), &lde,
            z.data(), z.data() + n, z.data() + 2 * n, cont.data(), f1.data(), f2.data(), ipdummy,
            ipdummy, scal.data(), &err, &first, &reject, &fac1, nullptr, nullptr);
    EXPECT_EQ(err, -1.0);
    EXPECT_EQ(nfcn, 0);
  }
  // The Hessenberg job is refused with two lines; decomc_ leaves ier as it was.
  int job = 7;
  // Capture spans both refused calls, decomr_ inside factor and then decomc_, which is why the
  // text is expected twice at the end.
  testing::internal::CaptureStdout();
  factor(job, e1, ip, ier);
  EXPECT_EQ(ier, -10);
  EXPECT_EQ(e1, std::vector<double>(49, -7.0));
  std::vector<double> e2(98, 0.0);
  double a = 1.0, b = 1.0;
  int ier2 = 77;
  decomc_(&n, p.fjac.data(), &ldjac, p.fmas.data(), &ldmas, &ml, &mu, &m1, &m2, &nm1, &a, &b,
          e2.data(), e2.data() + 49, &lde, ip.data(), &ier2, &job);
  EXPECT_EQ(ier2, 77);
  const std::string refusal =
      " HESSENBERG-OPTION IS NOT PROVIDED WITH LAPACK\n"
      " USE THE VARIANT OF THESE ROUTINES THAT CARRIES ITS OWN LU DECOMPOSITION\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), refusal + refusal);
}

TEST(ImplicitLinearAlgebra, ExactlySingularMatrixIsReported) {
  // J = fac1 * I makes fac1*I - J the zero matrix.
  int n = 2, ld = 2, ldmas = 1, ml = 0, mu = 0, m1 = 0, m2 = 2, nm1 = 2, job = 1, ier = 0;
  // The values 2.0 - 2.0 cancel without rounding, so the pivots are exactly zero and not merely
  // small.
  double fac1 = 2.0;
  std::vector<double> fjac = {2.0, 0.0, 0.0, 2.0}, e1(4), fmas(1);
  std::vector<int> ip(2);
  decomr_(&n, fjac.data(), &ld, fmas.data(), &ldmas, &ml, &mu, &m1, &m2, &nm1, &fac1, e1.data(),
          &ld, ip.data(), &ier, &job);
  EXPECT_GT(ier, 0);
}

// Error estimate of the three-stage method.
int estimateCalls = 0;
double estimateValue = 0.0;
// The codes take a plain function pointer, which cannot capture, so the call count and the
// returned value live at namespace scope. ErrorEstimate sets both anew for each case.
void constantRhs(const int* n, const double*, const double*, double* f, double*, int*) {
  ++estimateCalls;
  for (int i = 0; i < *n; ++i) f[i] = estimateValue;
}

struct EstimateCase {
  const char* name;
  double zscale;        // size of the stage increments
  double rhsValue;      // what f returns in the refinement
  int first, reject;
  double y0Value;       // f at the step start
  int expectedCalls;
  // Equal bounds pin the result to one value, as for the floor of 1e-10 and for infinity.
  double minErr, maxErr;  // expected range of the result
};

TEST(ImplicitLinearAlgebra, ErrorEstimate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The not-a-number cases expect infinity, because a NaN would make every later comparison with a
  // limit false.
  const std::vector<EstimateCase> cases = {
      {"small estimate, no refinement", 1e-9, 0.0, 1, 0, 0.0, 0, 1e-10, 1.0},
      {"zero vector gives the floor", 0.0, 0.0, 1, 1, 0.0, 0, 1e-10, 1e-10},
      {"large estimate, first step: refined once", 1e3, 0.0, 1, 0, 0.0, 1, 1e-10, inf},
      {"large estimate after a rejection: refined once", 1e3, 0.0, 0, 1, 0.0, 1, 1e-10, inf},
      {"large estimate otherwise: kept", 1e3, 0.0, 0, 0, 0.0, 0, 1.0, inf},
      {"refinement that is not a number rejects", 1e3, nan, 1, 0, 0.0, 1, inf, inf},
      {"estimate that is not a number rejects", 0.0, 0.0, 1, 0, nan, 0, inf, inf},
  };
  for (const EstimateCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    int n = 3, ld = 3, ldmas = 1, ml = 0, mu = 0, m1 = 0, m2 = 3, nm1 = 3, job = 1, ier = 0;
    // fac1 is 360, so fac1*I - J has diagonal entries 361, 362 and 363 beside off-diagonal ones
    // below 0.5 and is far from singular.
    double h = 0.01, fac1 = 3.6 / h;
    // The three weights are about -10.05, 1.382 and -0.333, one for each stage increment.
    const double dd1 = -(13.0 + 7.0 * std::sqrt(6.0)) / 3.0,
                 dd2 = (-13.0 + 7.0 * std::sqrt(6.0)) / 3.0, dd3 = -1.0 / 3.0;
    std::vector<double> fjac = {-1.0, 0.2, 0.0, 0.1, -2.0, 0.3, 0.0, 0.4, -3.0}, e1(9), fmas(1);
    std::vector<int> ip(3), iphes(3);
    decomr_(&n, fjac.data(), &ld, fmas.data(), &ldmas, &ml, &mu, &m1, &m2, &nm1, &fac1,
            e1.data(), &ld, ip.data(), &ier, &job);
    ASSERT_EQ(ier, 0);
    // Three increments of three components lie one after another, which is why the call below
    // passes z at offsets 0, 3 and 6.
    std::vector<double> z = {1, -2, 3, 0.5, 0.25, -1, 2, 1, -0.5};
    for (double& v : z) v *= tc.zscale;
    std::vector<double> y0(3, tc.y0Value), y = {1.0, 2.0, 3.0}, scal(3, 1e-6), cont(3), f1(3),
        f2(3);
    // No case allows a negative result, so an err left unwritten fails the range check.
    double x = 0.0, err = -1.0;
    int nfcn = 0;
    estimateCalls = 0;
    estimateValue = tc.rhsValue;
    estrad_(&n, fjac.data(), &ld, &ml, &mu, fmas.data(), &ldmas, &ml, &mu, &h, &dd1, &dd2, &dd3,
            constantRhs, &nfcn, y0.data(), y.data(), &job, &x, &m1, &m2, &nm1, e1.data(), &ld,
            z.data(), z.data() + 3, z.data() + 6, cont.data(), f1.data(), f2.data(), ip.data(),
            iphes.data(), scal.data(), &err, &tc.first, &tc.reject, &fac1, nullptr, nullptr);
    // The callback's own count and the counter kept by estrad_ must agree, so an evaluation cannot
    // go unreported.
    EXPECT_EQ(estimateCalls, tc.expectedCalls);
    EXPECT_EQ(nfcn, tc.expectedCalls);
    EXPECT_FALSE(std::isnan(err));
    EXPECT_GE(err, tc.minErr);
    EXPECT_LE(err, tc.maxErr);
  }
}

// The s-stage estimate with three stages and the three-stage one agree.
TEST(ImplicitLinearAlgebra, StageCountEstimateMatchesThreeStageEstimate) {
  int n = 3, ld = 3, ldmas = 1, ml = 0, mu = 0, m1 = 0, m2 = 3, nm1 = 3, job = 1, ier = 0;
  // nns is n * ns = 9, the length of z. With first and reject both zero neither estimate is
  // refined, so the value left in estimateValue plays no part.
  int ns = 3, nns = 9, first = 0, reject = 0, nfcn = 0;
  double h = 0.01, fac1 = 3.6 / h;
  const double dd[3] = {-(13.0 + 7.0 * std::sqrt(6.0)) / 3.0,
                        (-13.0 + 7.0 * std::sqrt(6.0)) / 3.0, -1.0 / 3.0};
  std::vector<double> fjac = {-1.0, 0.2, 0.0, 0.1, -2.0, 0.3, 0.0, 0.4, -3.0}, e1(9), fmas(1);
  std::vector<int> ip(3), iphes(3);
  decomr_(&n, fjac.data(), &ld, fmas.data(), &ldmas, &ml, &mu, &m1, &m2, &nm1, &fac1, e1.data(),
          &ld, ip.data(), &ier, &job);
  std::vector<double> z = {1e-7, -2e-7, 3e-7, 5e-8, 2.5e-8, -1e-7, 2e-7, 1e-7, -5e-8};
  std::vector<double> y0 = {1e-4, 0.0, -1e-4}, y = {1, 2, 3}, scal(3, 1e-6), cont(3), f1(3),
      f2(3), ff(6);
  double x = 0.0, err3 = 0.0, errs = 0.0;
  estrad_(&n, fjac.data(), &ld, &ml, &mu, fmas.data(), &ldmas, &ml, &mu, &h, &dd[0], &dd[1],
          &dd[2], constantRhs, &nfcn, y0.data(), y.data(), &job, &x, &m1, &m2, &nm1, e1.data(),
          &ld, z.data(), z.data() + 3, z.data() + 6, cont.data(), f1.data(), f2.data(), ip.data(),
          iphes.data(), scal.data(), &err3, &first, &reject, &fac1, nullptr, nullptr);
  // Takes the weights and increments as whole arrays, and ff with 2n entries in place of f1 and
  // f2. The comparison needs e1, ip, z and y0 to be as they were for the call above.
  estrav_(&n, fjac.data(), &ld, &ml, &mu, fmas.data(), &ldmas, &ml, &mu, &h, dd, constantRhs,
          &nfcn, y0.data(), y.data(), &job, &x, &m1, &m2, &nm1, &ns, &nns, e1.data(), &ld,
          z.data(), cont.data(), ff.data(), ip.data(), iphes.data(), scal.data(), &errs, &first,
          &reject, &fac1, nullptr, nullptr);
  EXPECT_NEAR(errs, err3, 1e-12 * err3);
  // Above the floor of 1e-10; two results resting on the floor would agree without proving
  // anything.
  EXPECT_GT(err3, 1e-10);
}

}  // namespace
