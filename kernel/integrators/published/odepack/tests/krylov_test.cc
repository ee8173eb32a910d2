// The Krylov solvers of DLSODPK/DLSODKR on linear right-hand sides f(y) = A y, so
// that the difference-quotient products are exact up to rounding: each solver must
// reach its tolerance on symmetric positive definite and non-symmetric systems
// (I - hl0 A) x = b, with and without a Jacobi preconditioner on either side.

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/krylov_internal.h"

namespace {

// The matrix A of f(y) = A y, by columns, and what the callbacks saw.
struct Linear {
  int n = 0;
  std::vector<double> a;
  double hl0 = 1.0;
  int f_calls = 0;
  // Indexed by the lr argument of the preconditioner call, 0 to 3, so that a test can tell left
  // solves (1) from right solves (2).
  int psol_calls[4] = {0, 0, 0, 0};
  int psol_ier = 0;
  // Row i, column j, stored by columns. The cast comes before the product, so the index is formed
  // in size_t rather than int.
  double& at(int i, int j) { return a[static_cast<size_t>(j) * n + i]; }
  // M = I - hl0 A
  double m(int i, int j) { return (i == j ? 1.0 : 0.0) - hl0 * at(i, j); }
};
// Global because the callback signatures carry no user pointer. linear_f and jacobi_psol both read
// it, so it must describe the current system before a solver runs.
Linear g_lin;

void linear_f(int* /*neq*/, double* /*t*/, double* y, double* ydot) {
  ++g_lin.f_calls;
  const int n = g_lin.n;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += g_lin.at(i, j) * y[j];
    ydot[i] = s;
  }
}

// Jacobi preconditioner of M; the left and right factors are its square roots, so
// that both sides together give the whole preconditioner.
void jacobi_psol(int* /*neq*/, double* /*t*/, double* /*y*/, double* /*fty*/, double* /*wk*/,
                 double* hl0, double* /*wp*/, int* /*iwp*/, double* b, int* lr, int* ier) {
  // Counted before the failure check, so a call that reports an error is counted too, while b is
  // left as it came.
  ++g_lin.psol_calls[*lr];
  *ier = g_lin.psol_ier;
  if (*ier != 0) return;
  // For hl0 = 0.8 and a diagonal entry of -2, d is 1 + 1.6 = 2.6. A call with lr 1 or 2 divides by
  // sqrt(2.6), about 1.61, and any other lr divides by the whole 2.6. The square root needs d > 0,
  // which holds for the negative diagonals of make_matrix with hl0 > 0.
  for (int i = 0; i < g_lin.n; ++i) {
    const double d = 1.0 - *hl0 * g_lin.at(i, i);
    b[i] /= (*lr == 1 || *lr == 2) ? std::sqrt(d) : d;
  }
}

// SPD: the 1-D Laplacian (A negative definite), scaled; non-symmetric: with an
// upwind convection term of the given strength.
void make_matrix(int n, double convection, double hl0) {
  // Replacing the whole struct also clears the call counters and psol_ier, so a test that wants a
  // failing preconditioner has to set psol_ier after this call.
  g_lin = Linear();
  g_lin.n = n;
  g_lin.hl0 = hl0;
  g_lin.a.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    // Row i of M has the diagonal 1 + hl0 (2 + convection + 0.1 i). With hl0 = 0.8 and convection
    // 3, row 1 has 5.08 against off-diagonals of -3.2 and -0.8, so M is strictly diagonally
    // dominant and the Jacobi factors are real.
    g_lin.at(i, i) = -2.0 - convection - 0.1 * i;
    if (i > 0) g_lin.at(i, i - 1) = 1.0 + convection;
    if (i + 1 < n) g_lin.at(i, i + 1) = 1.0;
  }
  // The solvers share this common record with the integrator. nfeval starts at zero here so that
  // it can be compared with the iteration count after one solver call.
  dls001_.neqn = n;
  dls001_.tcur = 0.0;
  dls001_.nfeval = 0;
}

// Forms b - M x from the matrix entries, not from a difference quotient, so it checks the solver
// independently. b must be the right-hand side saved before the call.
std::vector<double> residual(const std::vector<double>& b, const std::vector<double>& x) {
  const int n = g_lin.n;
  std::vector<double> r(b);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) r[i] -= g_lin.m(i, j) * x[j];
  }
  return r;
}

double weighted_nrm2(const std::vector<double>& v, const std::vector<double>& w) {
  double s = 0.0;
  for (size_t i = 0; i < v.size(); ++i) s += v[i] * w[i] * v[i] * w[i];
  return std::sqrt(s);
}

// Smaller than the Euclidean norm by sqrt(n), a factor of about 6.3 for n = 40. The conjugate
// gradient solvers are held to this norm, SPIOM and GMRES to the other.
double weighted_rms(const std::vector<double>& v, const std::vector<double>& w) {
  return weighted_nrm2(v, w) / std::sqrt(static_cast<double>(v.size()));
}

// The left factor P_left^-1 applied to v (Jacobi square root) for jpre 1 and 3.
std::vector<double> left_applied(std::vector<double> v, int jpre) {
  // A right factor changes the unknown but not the residual, so jpre 0 and 2 return v unchanged.
  if (jpre == 1 || jpre == 3) {
    for (int i = 0; i < g_lin.n; ++i) v[i] /= std::sqrt(g_lin.m(i, i));
  }
  return v;
}

enum class Solver { Spiom, Gmres, Pcg, Pcgs };

// The solver's work space and a call of it.
struct SolverRun {
  Solver solver;
  int n, maxl, kmp, jpre, mnewt = 0;
  double delta;
  std::vector<double> y, savf, b, w, x, v, hes, q, wk, dl, p, z, mp;
  std::vector<int> ipvt;
  // iflag starts at a value that no test expects, so a solver that forgot to set it would be
  // noticed.
  int neq = 0, npsl = 0, iters = 0, iflag = -99;

  // make_matrix must have run with the same n, because the constructor evaluates linear_f, which
  // loops over g_lin.n and writes into savf.
  SolverRun(Solver s, int n_, int maxl_, int kmp_, int jpre_, double delta_)
      : solver(s), n(n_), maxl(maxl_), kmp(kmp_), jpre(jpre_), delta(delta_), y(n_, 0.5),
        savf(n_), b(n_ + 1), w(n_), x(n_), v(static_cast<size_t>(n_) * (maxl_ + 1)),
        hes(static_cast<size_t>(maxl_ + 1) * maxl_), q(2 * maxl_), wk(n_), dl(n_), p(n_), z(n_),
        mp(n_), ipvt(maxl_), neq(n_) {
    // The fixed seed gives runs of equal size the same right-hand side, whichever solver they use.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < n; ++i) {
      b[i] = u(gen);
      w[i] = 1.0 / (0.5 + 0.1 * i);  // reciprocal error weights
    }
    // savf holds f at the base point y, the value the difference quotients start from. This direct
    // call raises g_lin.f_calls but not dls001_.nfeval.
    double t = 0.0;
    linear_f(&neq, &t, y.data(), savf.data());
  }

  // Copies the first n entries; the spare last element of b is left out. It has to be taken before
  // call(), since the solvers work in b.
  std::vector<double> rhs() const { return std::vector<double>(b.begin(), b.begin() + n); }

  void call() {
    double t = 0.0, hl0 = g_lin.hl0;
    const int maxlp1 = maxl + 1;
    switch (solver) {
      case Solver::Spiom:
        dspiom_(&neq, &t, y.data(), savf.data(), b.data(), w.data(), &n, &maxl, &kmp, &delta,
                &hl0, &jpre, &mnewt, linear_f, jacobi_psol, &npsl, x.data(), v.data(), hes.data(),
                ipvt.data(), &iters, nullptr, nullptr, wk.data(), &iflag);
        break;
      case Solver::Gmres:
        dspigmr_(&neq, &t, y.data(), savf.data(), b.data(), w.data(), &n, &maxl, &maxlp1, &kmp,
                 &delta, &hl0, &jpre, &mnewt, linear_f, jacobi_psol, &npsl, x.data(), v.data(),
                 hes.data(), q.data(), &iters, nullptr, nullptr, wk.data(), dl.data(), &iflag);
        break;
      // Both conjugate gradient routines have the same argument list, so only the function is
      // chosen. They keep no Krylov basis, hence kmp, v, hes and q stay unused.
      case Solver::Pcg:
      case Solver::Pcgs:
        (solver == Solver::Pcg ? dpcg_ : dpcgs_)(
            &neq, &t, y.data(), savf.data(), b.data(), w.data(), &n, &maxl, &delta, &hl0, &jpre,
            &mnewt, linear_f, jacobi_psol, &npsl, x.data(), p.data(), mp.data(), z.data(), &iters,
            nullptr, nullptr, wk.data(), &iflag);
        break;
    }
  }
};

struct SolverCase {
  const char* name;
  Solver solver;
  double convection;  // 0: symmetric positive definite M
  // 0 is no preconditioner, 1 left, 2 right, 3 both sides.
  int jpre;
  // kmp is the number of previous basis vectors each new one is orthogonalised against; kmp = maxl
  // means complete orthogonalisation.
  int maxl, kmp;
};

class SolversReachTheirTolerance : public testing::TestWithParam<SolverCase> {};

TEST_P(SolversReachTheirTolerance, OnLinearSystems) {
  const SolverCase& c = GetParam();
  const int n = 40;
  make_matrix(n, c.convection, 0.8);
  SolverRun run(c.solver, n, c.maxl, c.kmp, c.jpre, 1e-8);
  const std::vector<double> b = run.rhs();
  const std::vector<double> y0 = run.y;
  run.call();
  ASSERT_EQ(run.iflag, 0) << c.name;
  EXPECT_GT(run.iters, 0);
  EXPECT_LE(run.iters, c.maxl);
  EXPECT_EQ(run.y, y0) << "the base point is restored";
  const std::vector<double> r = residual(b, run.x);
  if (c.solver == Solver::Spiom || c.solver == Solver::Gmres) {
    // Euclidean norm of the weighted (left-preconditioned) residual; delta comes
    // back scaled by the left preconditioner.
    EXPECT_LE(weighted_nrm2(left_applied(r, c.jpre), run.w), run.delta * (1.0 + 1e-6)) << c.name;
    // nfeval leaves out the evaluation made by the SolverRun constructor, so it counts only the
    // matrix-vector products of the solve.
    EXPECT_EQ(dls001_.nfeval, run.iters) << "one f per basis vector";
  } else {
    // With delta at 1e-8 this allows a Euclidean norm of 1e-8 sqrt(40), about 6.3e-8, which is
    // still below the 1e-6 demanded of every solver at the end.
    EXPECT_LE(weighted_rms(r, run.w), run.delta * (1.0 + 1e-6)) << c.name;
    // r comes back as the residual of x.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(run.b[i], r[i], 1e-10);
  }
  // And the solution is accurate where the tolerance is tight.
  EXPECT_LE(weighted_nrm2(r, run.w), 1e-6) << c.name;
}

// maxl equals n, so the Krylov space may grow to the full dimension. The conjugate gradient cases
// all keep convection at 0, since the method relies on a symmetric positive definite M.
INSTANTIATE_TEST_SUITE_P(
    Krylov, SolversReachTheirTolerance,
    testing::Values(SolverCase{"spiom spd", Solver::Spiom, 0.0, 0, 40, 40},
                    SolverCase{"spiom nonsym left", Solver::Spiom, 3.0, 1, 40, 40},
                    SolverCase{"spiom nonsym right", Solver::Spiom, 3.0, 2, 40, 40},
                    SolverCase{"spiom nonsym both", Solver::Spiom, 3.0, 3, 40, 40},
                    SolverCase{"spiom spd kmp 2", Solver::Spiom, 0.0, 0, 40, 2},
                    SolverCase{"gmres spd", Solver::Gmres, 0.0, 0, 40, 40},
                    SolverCase{"gmres nonsym", Solver::Gmres, 3.0, 0, 40, 40},
                    SolverCase{"gmres nonsym left", Solver::Gmres, 3.0, 1, 40, 40},
                    SolverCase{"gmres nonsym right", Solver::Gmres, 3.0, 2, 40, 40},
                    SolverCase{"gmres nonsym both", Solver::Gmres, 3.0, 3, 40, 40},
                    SolverCase{"pcg spd", Solver::Pcg, 0.0, 0, 40, 40},
                    SolverCase{"pcg spd jacobi", Solver::Pcg, 0.0, 3, 40, 40},
                    SolverCase{"pcgs spd", Solver::Pcgs, 0.0, 0, 40, 40},
                    SolverCase{"pcgs spd jacobi", Solver::Pcgs, 0.0, 3, 40, 40}),
    [](const testing::TestParamInfo<SolverCase>& info) {
      // googletest accepts only letters, digits and underscores in a parameter name, so "spiom spd
      // kmp 2" becomes "spiom_spd_kmp_2". The names must also stay distinct.
      std::string s = info.param.name;
      for (char& ch : s) {
        if (ch == ' ') ch = '_';
      }
      return s;
    });

TEST(KrylovSolvers, GmresWithIncompleteOrthogonalisationStillConverges) {
  make_matrix(40, 3.0, 0.8);
  // kmp = 3 with maxl = 40: each new vector is made orthogonal to the last three only, so the
  // basis loses its global orthogonality.
  SolverRun run(Solver::Gmres, 40, 40, 3, 0, 1e-6);
  const std::vector<double> b = run.rhs();
  run.call();
  ASSERT_EQ(run.iflag, 0);
  // The estimate is no longer exact; the true residual stays near it.
  EXPECT_LE(weighted_nrm2(residual(b, run.x), run.w), 10.0 * run.delta);
}

TEST(KrylovSolvers, SmallRightHandSideReturnsAtOnce) {
  for (Solver s : {Solver::Spiom, Solver::Gmres, Solver::Pcg, Solver::Pcgs}) {
    for (int mnewt : {0, 1}) {
      // Scaled by 1e-12, b has a weighted norm of at most 2e-12 sqrt(10), far below delta = 1e-3.
      // A NaN right-hand side must take the same early return instead of iterating.
      for (double scale : {1e-12, std::nan("")}) {
        make_matrix(10, 0.0, 0.5);
        SolverRun run(s, 10, 5, 5, 3, 1e-3);
        for (int i = 0; i < 10; ++i) run.b[i] *= scale;
        const std::vector<double> b = run.rhs();
        run.mnewt = mnewt;
        // The constructor has already evaluated f once, so the counter is cleared to see the
        // solver's calls alone.
        g_lin.f_calls = 0;
        run.call();
        EXPECT_EQ(run.iflag, 0);
        EXPECT_EQ(g_lin.f_calls, 0);
        EXPECT_EQ(run.npsl, 0);
        for (int i = 0; i < 10; ++i) {
          // On the first Newton iteration (mnewt 0) the early return hands back x = b, NaN
          // included. On later ones it hands back x = 0, even when b is NaN.
          if (mnewt > 0) {
            EXPECT_EQ(run.x[i], 0.0);
          } else if (scale == scale) {
            EXPECT_EQ(run.x[i], b[i]);
          } else {
            EXPECT_TRUE(std::isnan(run.x[i]));
          }
        }
      }
    }
  }
}

TEST(KrylovSolvers, RightPreconditionedSpiomSolvesOncePerBasisVectorAndOnceAtTheEnd) {
  make_matrix(20, 1.0, 0.5);
  SolverRun run(Solver::Spiom, 20, 20, 20, 2, 1e-8);
  run.call();
  ASSERT_EQ(run.iflag, 0);
  EXPECT_EQ(g_lin.psol_calls[1], 0);
  // Each basis vector needs one right solve before its matrix product, and one more turns the
  // final combination back into x.
  EXPECT_EQ(g_lin.psol_calls[2], run.iters + 1);
  EXPECT_EQ(run.npsl, run.iters + 1);
}

TEST(KrylovSolvers, UnconvergedOutcomesFollowTheResidual) {
  // Two iterations on a 40 x 40 system with a tight tolerance: the residual stays
  // above it; with a loose one below 1 the outcome is 1, else 2.
  for (Solver s : {Solver::Spiom, Solver::Gmres, Solver::Pcg}) {
    make_matrix(40, 0.0, 5.0);
    SolverRun tight(s, 40, 2, 2, 0, 1e-12);
    // Entries of at most 1e-3 and weights of at most 2 keep the weighted norm of b below 0.013, so
    // the solve already starts under 1. The factor 1e3 further down puts the second run far above
    // it.
    for (double& bi : tight.b) bi *= 1e-3;
    tight.call();
    EXPECT_EQ(tight.iflag, 1) << "small residual, first Newton iteration";
    make_matrix(40, 0.0, 5.0);
    SolverRun large(s, 40, 2, 2, 0, 1e-12);
    for (double& bi : large.b) bi *= 1e3;
    large.mnewt = 1;
    large.call();
    EXPECT_EQ(large.iflag, 2);
  }
}

TEST(KrylovSolvers, PreconditionerFailuresAreReported) {
  for (Solver s : {Solver::Spiom, Solver::Gmres, Solver::Pcg}) {
    for (int ier : {1, -1}) {
      make_matrix(10, 0.0, 0.5);
      // Set after make_matrix, which clears it. A positive code is expected back as 3 and a
      // negative one as -1, with y restored in both cases.
      g_lin.psol_ier = ier;
      SolverRun run(s, 10, 5, 5, 3, 1e-8);
      const std::vector<double> y0 = run.y;
      run.call();
      EXPECT_EQ(run.iflag, ier > 0 ? 3 : -1);
      EXPECT_EQ(run.y, y0);
    }
  }
}

TEST(KrylovSolvers, ConjugateGradientsBreakDownOnASkewMatrix) {
  // M = I - A = S skew-symmetric: p^T M p = 0 at the first iteration.
  make_matrix(4, 0.0, 1.0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) g_lin.at(i, j) = i == j ? 1.0 : 0.0;
  }
  // With these entries M has 1 and -1 in its first block, 2 and -2 in its second, and a zero
  // diagonal. In p^T M p the terms p0 p1 - p1 p0 and 2 p2 p3 - 2 p3 p2 cancel, which leaves no
  // step length and gives outcome 4.
  g_lin.at(0, 1) = -1.0;
  g_lin.at(1, 0) = 1.0;
  g_lin.at(2, 3) = -2.0;
  g_lin.at(3, 2) = 2.0;
  SolverRun run(Solver::Pcg, 4, 4, 4, 0, 1e-8);
  run.call();
  EXPECT_EQ(run.iflag, 4);
}

TEST(KrylovSolvers, UsolAppliesThePreconditionerOnce) {
  make_matrix(8, 0.0, 0.5);
  std::vector<double> y(8, 1.0), savf(8), b(8, 1.0), w(8, 1.0), x(8), wk(8);
  int neq = 8, n = 8, mnewt = 0, npsl = 0, iflag = -9;
  double t = 0.0, delta = 1e-3, hl0 = 0.5;
  dusol_(&neq, &t, y.data(), savf.data(), b.data(), w.data(), &n, &delta, &hl0, &mnewt,
         jacobi_psol, &npsl, x.data(), nullptr, nullptr, wk.data(), &iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(npsl, 1);
  EXPECT_EQ(g_lin.psol_calls[0], 1);
  // The call arrives with lr = 0, so the whole diagonal is divided out: m(0, 0) = 1 + 0.5 * 2 = 2
  // gives x[0] = 0.5.
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(x[i], 1.0 / g_lin.m(i, i));
  g_lin.psol_ier = 2;
  dusol_(&neq, &t, y.data(), savf.data(), b.data(), w.data(), &n, &delta, &hl0, &mnewt,
         jacobi_psol, &npsl, x.data(), nullptr, nullptr, wk.data(), &iflag);
  EXPECT_EQ(iflag, 3);
}

// ---- Hessenberg factorisations -------------------------------------------------------

std::vector<double> random_hessenberg(int rows, int cols, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> h(static_cast<size_t>(rows) * cols, 0.0);
  for (int j = 0; j < cols; ++j) {
    // Column j is filled down to its subdiagonal, row j + 1. The bound by rows - 1 matters for a
    // square matrix, whose last column has no subdiagonal.
    for (int i = 0; i <= std::min(j + 1, rows - 1); ++i) h[static_cast<size_t>(j) * rows + i] = u(gen);
  }
  return h;
}

TEST(HessenbergFactorisations, LuAnewAndColumnByColumnSolveAlike) {
  const int m = 7;
  const std::vector<double> h = random_hessenberg(m, m, 3);
  std::vector<double> full(h), inc(h);
  std::vector<int> p1(m), p2(m);
  int info = -1;
  const int job1 = 1;
  dhefa_(full.data(), &m, &m, p1.data(), &info, &job1);
  EXPECT_EQ(info, 0);
  for (int k = 1; k <= m; ++k) {
    // k is both the order and the job: 1 starts afresh, and a larger value adds column k to the
    // factors of the first k - 1. The columns must therefore be taken in ascending order.
    dhefa_(inc.data(), &m, &k, p2.data(), &info, &k);
    EXPECT_EQ(info, 0);
  }
  EXPECT_EQ(p1, p2);
  std::vector<double> b(m);
  for (int i = 0; i < m; ++i) b[i] = 1.0 + i;
  std::vector<double> x1(b), x2(b);
  dhesl_(full.data(), &m, &m, p1.data(), x1.data());
  dhesl_(inc.data(), &m, &m, p2.data(), x2.data());
  for (int i = 0; i < m; ++i) {
    double s = 0.0;
    // Multiplied with the untouched h, because full now holds the factors.
    for (int j = 0; j < m; ++j) s += h[static_cast<size_t>(j) * m + i] * x1[j];
    EXPECT_NEAR(s, b[i], 1e-12);
    EXPECT_NEAR(x1[i], x2[i], 1e-12);
  }
}

TEST(HessenbergFactorisations, SingularColumnIsIndexed) {
  const int m = 3;
  // Eliminating the first column also turns the second pivot into 2 - 2 = 0, so the expected 3
  // shows that the last zero pivot is the one reported, counted from 1.
  std::vector<double> h = {1, 1, 0, 2, 2, 0, 0, 0, 0};  // last column zero
  std::vector<int> p(m);
  int info = 0;
  const int job = 1;
  dhefa_(h.data(), &m, &m, p.data(), &info, &job);
  EXPECT_EQ(info, 3);
}

TEST(HessenbergFactorisations, GivensLeastSquaresMatchesTheNormalEquations) {
  const int m = 5, ld = m + 1;
  const std::vector<double> h = random_hessenberg(ld, m, 5);
  // q takes two numbers, a cosine and a sine, for each of the m rotations.
  std::vector<double> a(h), aj(h), q(2 * m), qj(2 * m);
  int info = -1;
  const int job1 = 1;
  jorvak_dheqr_(a.data(), &ld, &m, q.data(), &info, &job1);
  EXPECT_EQ(info, 0);
  for (int k = 1; k <= m; ++k) jorvak_dheqr_(aj.data(), &ld, &k, qj.data(), &info, &k);
  for (int i = 0; i < 2 * m; ++i) EXPECT_NEAR(q[i], qj[i], 1e-14);
  std::vector<double> b(ld);
  for (int i = 0; i < ld; ++i) b[i] = std::cos(i + 1.0);
  std::vector<double> x(b);
  // x enters as the right-hand side of length m + 1 and returns the solution in its first m
  // entries.
  jorvak_dhels_(a.data(), &ld, &m, q.data(), x.data());
  // The residual of the least-squares solution is orthogonal to the columns.
  std::vector<double> r(b);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < ld; ++i) r[i] -= h[static_cast<size_t>(j) * ld + i] * x[j];
  }
  for (int j = 0; j < m; ++j) {
    double s = 0.0;
    for (int i = 0; i < ld; ++i) s += h[static_cast<size_t>(j) * ld + i] * r[i];
    EXPECT_NEAR(s, 0.0, 1e-12);
  }
}

TEST(HessenbergFactorisations, OrthogonalisationDepth) {
  // Three orthonormal columns; a vector with components along all of them.
  const int n = 4, ld = 4;
  std::vector<double> v = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int kmp : {3, 1}) {
    std::vector<double> vnew = {1, 2, 3, 4};
    std::vector<double> hes(ld * 3, 0.0);
    const int ll = 3;
    double s = 0.0;
    dorthog_(vnew.data(), v.data(), hes.data(), &n, &ll, &ld, &kmp, &s);
    const double* h = hes.data() + 2 * ld;
    if (kmp == 3) {
      EXPECT_EQ(std::vector<double>(h, h + 3), (std::vector<double>{1, 2, 3}));
      EXPECT_EQ(vnew, (std::vector<double>{0, 0, 0, 4}));
      EXPECT_DOUBLE_EQ(s, 4.0);
    } else {
      // With kmp = 1 only the third column is projected out: its coefficient 3 is stored, the
      // first two stay 0, and the components 1 and 2 remain in vnew.
      EXPECT_EQ(std::vector<double>(h, h + 3), (std::vector<double>{0, 0, 3}));
      EXPECT_EQ(vnew, (std::vector<double>{1, 2, 0, 4}));
    }
  }
}

}  // namespace
