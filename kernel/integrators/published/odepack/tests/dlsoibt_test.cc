// DLSOIBT and its block-tridiagonal linear algebra: the block LU with corner blocks
// against a dense solve, the iteration matrix by blocks and its cost, a heat equation
// in blocks against DLSODI, and the driver's own messages.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"
#include "testsupport/allocation_counter.h"

namespace {

using odepack_test::captured;
using odepack_test::int_line;
using odepack_test::line60;
using odepack_test::Lsodi;

// The position of the global element (i, j) (0-based) in the three block arrays; false
// when it lies outside the block-tridiagonal pattern with its two corners.
struct BlockArrays {
  // Each array holds nb column-major blocks of mb*mb values, one per block row. The struct only
  // points into storage owned by the caller.
  int mb, nb;
  double *bdiag, *bsup, *bsub;
  double* at(int i, int j) const {
    const int bi = i / mb + 1, bj = j / mb + 1;  // 1-based block row and column
    // Worked case with mb = 3: element (4, 2) is in block row 2 and block column 1, off = 1 + 2*3
    // = 7 and blk = 9, so it is found at bsub[9 + 7].
    const long off = (i % mb) + static_cast<long>(j % mb) * mb;
    const long blk = static_cast<long>(mb) * mb;
    if (bj == bi) return bdiag + (bi - 1) * blk + off;
    if (bj == bi + 1) return bsup + (bi - 1) * blk + off;
    if (bj == bi - 1) return bsub + (bi - 1) * blk + off;
    // The first block row has nothing left of its diagonal and the last has nothing right of it.
    // Their unused slots in bsub and bsup therefore carry the two corner blocks, (1, 3) and (nb,
    // nb - 2).
    if (bi == 1 && bj == 3) return bsub + off;
    if (bi == nb && bj == nb - 2) return bsup + (nb - 1) * blk + off;
    return nullptr;
  }
};

// ---- Block LU ---------------------------------------------------------------------------

TEST(Ddecbt, SolvesTheFullSystemWithCornerBlocks) {
  const int mb = 3, nb = 5, n = mb * nb;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(mb * mb * nb), b(mb * mb * nb), c(mb * mb * nb);
  BlockArrays blocks{mb, nb, a.data(), b.data(), c.data()};
  std::vector<double> dense(n * n, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double* p = blocks.at(i, j);
      // Elements outside the pattern have no storage and stay zero in dense, so both forms
      // describe the same matrix. The shift of 6 on the diagonal puts every diagonal entry at 5 or
      // more, while the others stay within 1 in size.
      if (!p) continue;
      *p = u(gen) + (i == j ? 6.0 : 0.0);
      dense[i + j * n] = *p;
    }
  }
  std::vector<double> x(n), rhs(n, 0.0);
  for (int i = 0; i < n; ++i) x[i] = std::cos(0.3 * i);
  // The right-hand side comes from the dense copy, because ddecbt_ overwrites the block arrays
  // with their factors.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rhs[i] += dense[i + j * n] * x[j];
  std::vector<int> ip(n);
  // A start value other than 0 makes the check fail if the routine never sets the flag.
  int ier = 9;
  ddecbt_(&mb, &nb, a.data(), b.data(), c.data(), ip.data(), &ier);
  ASSERT_EQ(ier, 0);
  // The solution replaces the right-hand side, so rhs is compared with x below.
  dsolbt_(&mb, &nb, a.data(), b.data(), c.data(), rhs.data(), ip.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(rhs[i], x[i], 1e-12) << i;
}

TEST(Ddecbt, ReportsTheFirstSingularBlockAndStopsThere) {
  const int mb = 2, nb = 4;
  std::vector<double> a(mb * mb * nb, 0.0), b(mb * mb * nb, 0.0), c(mb * mb * nb, 0.0);
  std::vector<int> ip(mb * nb);
  for (int k = 0; k < nb; ++k) {
    if (k == 1) continue;  // the second diagonal block stays zero
    // A step of mb + 1 walks down the diagonal of a column-major block. For k = 2 this sets a[8]
    // and a[11] to 4.
    for (int i = 0; i < mb; ++i) a[k * mb * mb + i * (mb + 1)] = 2.0 + k;
  }
  // Copied before the call: elimination has to stop at the singular second block, so the third
  // must come back bit for bit unchanged. The block number in ier counts from 1, hence 2 for k =
  // 1.
  const std::vector<double> third(a.begin() + 2 * mb * mb, a.begin() + 3 * mb * mb);
  int ier = 0;
  ddecbt_(&mb, &nb, a.data(), b.data(), c.data(), ip.data(), &ier);
  EXPECT_EQ(ier, 2);
  EXPECT_EQ(std::vector<double>(a.begin() + 2 * mb * mb, a.begin() + 3 * mb * mb), third);
  // Two shapes are refused with -1 before any block is blamed: three block rows, then a block
  // order of 0.
  const int three = 3, one = 0;
  ddecbt_(&mb, &three, a.data(), b.data(), c.data(), ip.data(), &ier);
  EXPECT_EQ(ier, -1);
  ddecbt_(&one, &nb, a.data(), b.data(), c.data(), ip.data(), &ier);
  EXPECT_EQ(ier, -1);
}

// ---- A heat equation in blocks ----------------------------------------------------------
// u_t = u_xx on (0, 1), u = 0 at both ends, linear finite elements on n interior nodes:
// M u' = -K u, M = h/6 tridiag(1, 4, 1), K = 1/h tridiag(-1, 2, -1).

struct Heat {
  // The state is static because the solver takes plain function pointers, which cannot carry an
  // object. Set n before calling start() or handing over the callbacks, since all of them read it
  // at the time of the call.
  static int n;
  static long calls;
  static bool singular_first_block;  // A with a zero first diagonal block
  static double h() { return 1.0 / (n + 1); }
  static double mass(int i, int j) {
    // Zeroes the first two rows of the matrix, which is exactly the first block row when the
    // blocks are of order 2, as in the test that sets the flag.
    if (singular_first_block && i < 2) return 0.0;
    return i == j ? 4.0 * h() / 6.0 : (std::abs(i - j) == 1 ? h() / 6.0 : 0.0);
  }
  static double stiff(int i, int j) {
    return i == j ? 2.0 / h() : (std::abs(i - j) == 1 ? -1.0 / h() : 0.0);
  }
  // Computes r = -K y - M s, where s stands for the derivative, so r vanishes when s solves the
  // equation. The count in calls lets a test compare the solver's own statistics with the real
  // number of calls.
  static void res(int* /*neq*/, double* /*t*/, double* y, double* s, double* r, int* /*ires*/) {
    ++calls;
    for (int i = 0; i < n; ++i) {
      r[i] = 0.0;
      for (int j = std::max(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
        r[i] -= stiff(i, j) * y[j] + mass(i, j) * s[j];
    }
  }
  // Visits the tridiagonal entries (i, j) with the value of f there.
  template <class Visit>
  static void tridiagonal(double (*f)(int, int), double sign, Visit visit) {
    // Clamping the column range drops the neighbours beyond the two ends, giving 3n - 2 visits,
    // for example 34 for n = 12.
    for (int i = 0; i < n; ++i)
      for (int j = std::max(0, i - 1); j <= std::min(n - 1, i + 1); ++j) visit(i, j, sign * f(i, j));
  }
  static void adda(int* neq, double*, double*, const int* ml, const int* mu, double* p,
                   const int* nrowp) {
    tridiagonal(mass, 1.0, [&](int i, int j, double v) {
      // Adds to what is already there: the solver passes a matrix that may hold other terms, and
      // assigning would wipe them out.
      odepack_test::element(p, i, j, ml, mu, nrowp, neq[0]) += v;
    });
  }
  // The residual contains -K y, so its derivative with respect to y is -K, hence the sign of -1.
  // Unlike the mass matrix this one is assigned.
  static void jac(int* neq, double*, double*, double*, const int* ml, const int* mu, double* p,
                  const int* nrowp) {
    tridiagonal(stiff, -1.0, [&](int i, int j, double v) {
      odepack_test::element(p, i, j, ml, mu, nrowp, neq[0]) = v;
    });
  }
  static void adda_bt(int*, double*, double*, const int* mb, const int* nb, double* bdiag,
                      double* bsup, double* bsub) {
    const BlockArrays blocks{*mb, *nb, bdiag, bsup, bsub};
    // The pointer from at() cannot be null here: neighbours with |i - j| <= 1 lie in the same
    // block or in adjacent ones, whatever the block size.
    tridiagonal(mass, 1.0, [&](int i, int j, double v) { *blocks.at(i, j) += v; });
  }
  static void jac_bt(int*, double*, double*, double*, const int* mb, const int* nb,
                     double* bdiag, double* bsup, double* bsub) {
    const BlockArrays blocks{*mb, *nb, bdiag, bsup, bsub};
    tridiagonal(stiff, -1.0, [&](int i, int j, double v) { *blocks.at(i, j) = v; });
  }
  // Every term vanishes at x = 0 and x = 1, in line with the boundary values. The mix of modes
  // gives the solver fast and slow decay together.
  static std::vector<double> start() {
    std::vector<double> u(n);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i) {
      const double x = (i + 1) * h();
      u[i] = std::sin(pi * x) + 0.5 * std::sin(3 * pi * x) + x * (1.0 - x);
    }
    return u;
  }
};
int Heat::n = 0;
long Heat::calls = 0;
bool Heat::singular_first_block = false;

Lsodi heat_blocks(int mb, int nb, int mf) {
  // Must come before the constructor call, whose start vector takes its length from Heat::n. The
  // last constructor argument counts three block arrays plus two extra words, 482 for mb = 4 and
  // nb = 10.
  Heat::n = mb * nb;
  Lsodi p(Heat::res, reinterpret_cast<odepack_routine_t>(Heat::adda_bt), Heat::start(), mf,
          3 * mb * mb * nb + 2);
  p.blocks = true;
  p.jac = reinterpret_cast<odepack_routine_t>(Heat::jac_bt);
  p.iw(1) = mb;
  p.iw(2) = nb;
  return p;
}

TEST(DlsoibtHeat, AgreesWithDlsodiToTheTolerance) {
  const int mb = 4, nb = 10, n = mb * nb;
  struct Run {
    int mf;
    bool blocks;
  };
  const Run runs[] = {{21, true}, {22, true}, {21, false}, {25, false}};
  std::vector<std::vector<double>> results;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.mf);
    // The matrix storage differs by run: n*n + 2 = 1602 words for the full matrix, 4n + 2 = 162
    // for the band one, where 4 = 2*1 + 1 + 1 for one diagonal on each side.
    Lsodi p = r.blocks ? heat_blocks(mb, nb, r.mf)
                       : Lsodi(Heat::res, reinterpret_cast<odepack_routine_t>(Heat::adda),
                               Heat::start(), r.mf, r.mf == 21 ? n * n + 2 : 4 * n + 2);
    // The same two integers that give the block structure in heat_blocks give the lower and upper
    // half-bandwidths here.
    if (!r.blocks) {
      p.jac = reinterpret_cast<odepack_routine_t>(Heat::jac);
      p.iw(1) = 1;
      p.iw(2) = 1;
    }
    // Set well below the 1e-8 allowed between runs, since errors accumulate over the integration.
    p.rtol = {1e-10};
    p.atol = {1e-12};
    std::vector<double> all;
    for (int k = 1; k <= 10; ++k) {
      p.tout = 0.01 * k;
      p.call();
      ASSERT_EQ(p.istate, 2) << "at " << p.tout;
      all.insert(all.end(), p.y.begin(), p.y.end());
    }
    results.push_back(all);
  }
  // Run 0 is the reference, and all ten output times are compared, not just the last.
  for (size_t r = 1; r < results.size(); ++r) {
    double diff = 0.0;
    for (size_t i = 0; i < results[0].size(); ++i)
      diff = std::max(diff, std::fabs(results[r][i] - results[0][i]));
    EXPECT_LE(diff, 1e-8) << "run " << r;
  }
  // The slowest mode, sin(pi x) with 8/pi^3 from x(1 - x), decays as exp(-pi^2 t); the
  // others have died out by t = 0.1 (to the discretisation error).
  const double pi = std::acos(-1.0);
  // Picks a node near the middle at the last output: with n = 40 there are 400 values, and index
  // 400 - 40 + 20 - 1 = 379 is node 20, at x = 20/41.
  const double mid = results[0][results[0].size() - n + n / 2 - 1];
  const double x = (n / 2) * (1.0 / (n + 1));
  const double amplitude = 1.0 + 8.0 / (pi * pi * pi);
  EXPECT_NEAR(mid / (amplitude * std::exp(-pi * pi * 0.1) * std::sin(pi * x)), 1.0, 0.01);
}

TEST(Dpjibt, TwelveUnknownsInFourBlocksCostElevenEvaluations) {
  const int mb = 3, nb = 4, n = 12;
  Heat::n = n;
  Heat::calls = 0;
  // The non-zero fill would spoil the solve below if some block entry were added to without being
  // cleared first.
  std::vector<double> wm(3 * mb * mb * nb + 2, -5.0);
  std::vector<int> iwm(20 + n, 0);
  iwm[0] = mb;
  iwm[1] = nb;
  std::vector<double> y = Heat::start(), yh(2 * n), ewt(n, 1e6), rtem(n), savr(n), s(n, 0.0);
  // The first column of the history array is the solution itself, so it has to agree with y.
  std::copy(y.begin(), y.end(), yh.begin());
  // The record is global, so it is reset to keep settings of earlier tests out. The fields set
  // next are the ones a driver would otherwise have filled in.
  dls001_ = Dls001Record();
  dls001_.neqn = n;
  dls001_.icorr = 2;
  dls001_.h = 1e-3;
  dls001_.l0mat = 1.0;
  dls001_.uround = dumach_();
  wm[0] = std::sqrt(dls001_.uround);
  int neq = n;
  dpjibt_(&neq, y.data(), yh.data(), &neq, ewt.data(), rtem.data(), savr.data(), s.data(),
          wm.data(), iwm.data(), Heat::res, nullptr,
          reinterpret_cast<odepack_routine_t>(Heat::adda_bt));
  // Block columns three apart are perturbed together, so the mb columns of three groups take 3*3 =
  // 9 evaluations, and two more residuals make 11. The number of blocks does not enter the
  // formula.
  EXPECT_EQ(Heat::calls, 3 * mb + 2);
  EXPECT_EQ(dls001_.nfeval, 11);
  EXPECT_EQ(dls001_.njeval, 1);
  EXPECT_EQ(dls001_.iermat, 0);
  // P = M + h K: the factors solve P x = b.
  std::vector<double> x(n), b(n, 0.0);
  for (int i = 0; i < n; ++i) x[i] = 1.0 + 0.1 * i;
  // Builds b from the exact matrix with h*l0 = 1e-3, whereas the factors come from difference
  // quotients, which is why the tolerance is only 1e-6.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i] += (Heat::mass(i, j) + 1e-3 * Heat::stiff(i, j)) * x[j];
  dslsbt_(wm.data(), iwm.data(), b.data(), rtem.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-6) << i;
}

struct BlockInputCase {
  const char* name;
  int n, mb, nb, mf;
  std::string expected;
};

TEST(DlsoibtInput, IllegalStructureOrMethodIsRefused) {
  // Each case breaks one rule and keeps the rest valid where possible: 2*3 = 6 matches n, so only
  // the block count is at fault there, and 3*4 = 12 matches n in the last case, leaving only the
  // method.
  const BlockInputCase cases[] = {
      {"NB below 4", 6, 2, 3, 22, line60("DLSOIBT- NB (=I1) .lt. 4 illegal.") + int_line(3)},
      {"MB*NB not n", 11, 3, 4, 22, line60("DLSOIBT- MB (=I1) or NB (=I2) illegal.") + int_line(3, 4)},
      {"MB above n", 12, 13, 4, 22, line60("DLSOIBT- MB (=I1) or NB (=I2) illegal.") + int_line(13, 4)},
      {"MB zero", 12, 0, 4, 22, line60("DLSOIBT- MB (=I1) or NB (=I2) illegal.") + int_line(0, 4)},
      {"band MF", 12, 3, 4, 25, line60("DLSOIBT- MF (=I1) illegal.") + int_line(25)},
  };
  for (const BlockInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Heat::n = c.n;
    // Built with a valid method and a work array large enough for the biggest block order, 13, so
    // that the size cannot be the cause of a refusal. The values under test are put in afterwards.
    Lsodi p(Heat::res, reinterpret_cast<odepack_routine_t>(Heat::adda_bt), Heat::start(), 22,
            3 * 13 * 13 * 4 + 2);
    p.blocks = true;
    p.mf = c.mf;
    p.iw(1) = c.mb;
    p.iw(2) = c.nb;
    const std::string out = captured([&] { p.call(); });
    EXPECT_EQ(p.istate, -3);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(DlsoibtStart, SingularFirstDiagonalBlockOfAIsNamed) {
  // The flag is shared by all tests, so it is cleared right after the call, before any check.
  Heat::singular_first_block = true;
  Lsodi p = heat_blocks(2, 4, 22);
  // State 0 asks the solver to compute the initial derivative itself, which means solving with A,
  // and this is where the zero block shows.
  p.istate = 0;
  const std::string out = captured([&] { p.call(); });
  Heat::singular_first_block = false;
  EXPECT_EQ(p.istate, -8);
  EXPECT_EQ(out, line60("DLSOIBT- Attempt to initialize dy/dt failed:  Matrix A has a") +
                     line60("      singular diagonal block, block no. = (I1)") + int_line(1));
}

TEST(DlsoibtStart, ComputesTheInitialDerivativeAndRefusesAnUninitialisedContinuation) {
  Lsodi p = heat_blocks(3, 4, 22);
  p.istate = 0;
  p.itask = 2;
  const std::string out = captured([&] { p.call(); });
  EXPECT_EQ(out, "");
  ASSERT_EQ(p.istate, 2);
  // Not initialised before: a continuation of a fresh problem is refused under its name.
  Lsodi q = heat_blocks(3, 4, 22);
  q.istate = 2;
  // The run of p left its state in the same global record, so the mark is cleared by hand to make
  // q a continuation without a start.
  dls001_.initdone = 0;
  const std::string refused = captured([&] { q.call(); });
  EXPECT_EQ(q.istate, -3);
  EXPECT_EQ(refused, line60("DLSOIBT- ISTATE.gt.1 but DLSOIBT not initialized."));
}

}  // namespace

namespace {

TEST(DlsoibtAllocation, NoAllocationWhileIntegrating) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  for (int mf : {21, 22}) {
    Lsodi p = heat_blocks(4, 5, mf);
    // Read after the problem is built, because its vectors allocate. From here on the three calls
    // have to manage with the work arrays they were given.
    const long before = jorvak_test::allocations();
    for (double tout : {0.01, 0.02, 0.05}) {
      p.tout = tout;
      p.call();
    }
    EXPECT_EQ(p.istate, 2);
    EXPECT_EQ(jorvak_test::allocations() - before, 0) << "MF " << mf;
  }
}

}  // namespace
