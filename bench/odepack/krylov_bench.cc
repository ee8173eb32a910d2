// DLSODPK and DLSODKR (BDF with GMRES, MF 22, left block-diagonal preconditioner) against
// SUNDIALS CVODE (BDF, SPGMR, the same preconditioner on the left, the same Krylov
// dimension) on the 1-D Brusselator with 250 cells (n = 500) from t = 0 to 10. The
// preconditioner is I - gamma*B_i on each cell, B_i the 2 x 2 reaction block with the
// diagonal of the diffusion; both codes get it through their set-up and solve routines.
// The counter "error" is the largest deviation over the outputs t = 1 ... 10 from a CVODE
// solution at rtol 1e-10 (dense, analytic Jacobian), relative to |y| + 1e-2, so that the
// times can be compared at equal accuracy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_spgmr.h>

#include "kernel/integrators/published/odepack/krylov.h"
#include "testsupport/cvode_reference.h"
#include "testsupport/reference_problems.h"

namespace {

// Not constexpr because its address is handed to the Brusselator routines as their user data. The
// system has two unknowns per cell.
int cells = 250;
constexpr int kOutputs = 10;
constexpr int kMaxl = 20;

// Per cell: the Jacobian block (4 reals, by columns) and the inverse of I - gamma*block.
struct Blocks {
  // Eight reals per cell i, starting at 8 * i: the Jacobian block in 0 to 3, the inverse in 4 to
  // 7. The ODEPACK routines use the same layout in their wp area.
  std::vector<double> data;
  explicit Blocks(int n) : data(8 * static_cast<size_t>(n)) {}
};

void evaluate_blocks(const double* y, double* wp) {
  for (int i = 0; i < cells; ++i) jorvak_test::brusselatorBlock(cells, i, y, wp + 8 * i);
}

// Reads the block half and writes the inverse half, so it can be repeated for a new gamma without
// evaluating the Jacobian again. With gamma = 0.5 and the block (-2, 2, 4, -6) by columns: a = 2,
// b = -1, c = -2, d = 4, det = 6, and the inverse by columns is (4, 1, 2, 2) / 6.
void invert_blocks(double gamma, double* wp) {
  for (int i = 0; i < cells; ++i) {
    const double* j = wp + 8 * i;
    double* p = wp + 8 * i + 4;
    const double a = 1.0 - gamma * j[0], b = -gamma * j[1], c = -gamma * j[2];
    const double d = 1.0 - gamma * j[3];
    const double det = a * d - b * c;
    p[0] = d / det;
    p[1] = -b / det;
    p[2] = -c / det;
    p[3] = a / det;
  }
}

void apply_blocks(const double* wp, const double* r, double* z) {
  for (int i = 0; i < cells; ++i) {
    const double* p = wp + 8 * i + 4;
    // Both values are copied before z is written, because psol passes the same array as r and z.
    const double u = r[2 * i], v = r[2 * i + 1];
    // Storage by columns puts the first row of the inverse in p[0] and p[2].
    z[2 * i] = p[0] * u + p[2] * v;
    z[2 * i + 1] = p[1] * u + p[3] * v;
  }
}

// ---- ODEPACK side ---------------------------------------------------------------------

void rhs(int*, double* t, double* y, double* ydot) { jorvak_test::brusselator(*t, y, ydot, &cells); }

void setup_pk(odepack_rhs_t, int*, double*, double* y, double*, double*, double*, double*,
              double* hl0, double* wp, int*, int* ier) {
  // This interface has no reuse flag, so the blocks are evaluated at each call; *hl0 takes the
  // part of gamma.
  evaluate_blocks(y, wp);
  invert_blocks(*hl0, wp);
  *ier = 0;
}

void setup_kr(odepack_rhs_t, int*, double*, double* y, double*, double*, double*, double*,
              double* hl0, int* jok, double* wp, int*, int* ier) {
  // For other values of jok the blocks left in wp by an earlier call are kept and just inverted
  // with the current *hl0. This works because invert_blocks does not overwrite them.
  if (*jok == -1) evaluate_blocks(y, wp);
  invert_blocks(*hl0, wp);
  *ier = 0;
}

void psol(int*, double*, double*, double*, double*, double*, double* wp, int*, double* b, int*,
          int* ier) {
  // The right-hand side arrives in b and the solution must be returned there.
  apply_blocks(wp, b, b);
  *ier = 0;
}

// ---- CVODE side -----------------------------------------------------------------------

struct CvodeData {
  Blocks blocks;
};

int cv_rhs(sunrealtype t, N_Vector y, N_Vector ydot, void*) {
  jorvak_test::brusselator(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), &cells);
  return 0;
}

int cv_psetup(sunrealtype, N_Vector y, N_Vector, sunbooleantype jok, sunbooleantype* jcur,
              sunrealtype gamma, void* user) {
  double* wp = static_cast<CvodeData*>(user)->blocks.data.data();
  // CVODE's flag is a truth value: nonzero means that the saved blocks may be reused. *jcur
  // reports back whether they were evaluated anew. The inverse is renewed in both cases, since
  // gamma may have changed.
  if (!jok) evaluate_blocks(N_VGetArrayPointer(y), wp);
  *jcur = jok ? SUNFALSE : SUNTRUE;
  invert_blocks(gamma, wp);
  return 0;
}

int cv_psolve(sunrealtype, N_Vector, N_Vector, N_Vector r, N_Vector z, sunrealtype, sunrealtype,
              int, void* user) {
  apply_blocks(static_cast<CvodeData*>(user)->blocks.data.data(), N_VGetArrayPointer(r),
               N_VGetArrayPointer(z));
  return 0;
}

// ---- Reference and error ------------------------------------------------------------------

std::vector<double> start() {
  std::vector<double> y(2 * static_cast<size_t>(cells));
  jorvak_test::brusselatorStart(cells, y.data());
  return y;
}

const std::vector<double>& reference() {
  static std::vector<double> ref;
  // Solved at the first call and kept, so callers call it once before their timing loop. The n
  // values for output k start at (k - 1) * n, the layout that error expects of out.
  if (ref.empty()) {
    const int n = 2 * cells;
    jorvak_test::CvodeOptions o;
    o.rtol = 1e-10;
    o.atol = {1e-10};
    o.jac = jorvak_test::brusselatorJacobian;
    jorvak_test::CvodeReference cv(n, jorvak_test::brusselator, &cells, o);
    std::vector<double> touts, y0 = start();
    for (int k = 1; k <= kOutputs; ++k) touts.push_back(k);
    ref.resize(static_cast<size_t>(n) * kOutputs);
    cv.solve(0.0, y0.data(), touts.data(), kOutputs, ref.data());
  }
  return ref;
}

double error(const std::vector<double>& out) {
  const std::vector<double>& ref = reference();
  double e = 0.0;
  // The 1e-2 keeps the divisor away from zero for small components: a reference of 3 and a result
  // of 3.003 give 0.003 / 3.01, about 0.001.
  for (size_t i = 0; i < ref.size(); ++i) e = std::max(e, std::fabs(out[i] - ref[i]) / (std::fabs(ref[i]) + 1e-2));
  return e;
}

// state.range(0): -log10(rtol); atol = rtol/100.
template <bool kSwitching>
void BM_Odepack(benchmark::State& state) {
  // An argument of 6 gives rtol = 1e-6 and atol = 1e-8.
  const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
  const double atol = rtol * 1e-2;
  const int n = 2 * cells;
  int neq[1] = {n};
  // For n = 500 and kMaxl = 20 this is 11000 + 1 + 460 = 11461. It grows with kMaxl, which is also
  // passed in iwork[7], so the two must stay in step.
  const int lenwm = (kMaxl + 2) * n + 1 + kMaxl * (kMaxl + 3);
  // In total 18481 reals for 250 cells. The term 8 * cells is the preconditioner's area and must
  // match iwork[0].
  int lrw = 20 + 6 * n + lenwm + 8 * cells + 4 * n, liw = 30;
  std::vector<double> rwork(lrw), y, out(static_cast<size_t>(n) * kOutputs);
  std::vector<int> iwork(liw);
  // iopt = 1 makes the solver read the optional inputs set in iwork below; those left at zero take
  // their defaults.
  const int itol = 1, itask = 1, iopt = 1, mf = 22, ng = 0;
  int steps = 0, evaluations = 0, failures = 0;
  reference();
  const int quiet = 0;  // the performance warnings would fill the output
  jorvak_xsetf_(&quiet);
  for (auto _ : state) {
    // Each iteration starts a new integration, so the work arrays are cleared and the inputs after
    // this must be set again.
    std::fill(rwork.begin(), rwork.end(), 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    iwork[0] = 8 * cells;  // preconditioner area
    iwork[2] = 1;          // left
    iwork[3] = 1;          // set-up allowed
    iwork[5] = 100000;     // MXSTEP
    iwork[7] = kMaxl;
    y = start();
    double t = 0.0;
    // 1 marks the first call of a problem. A successful call returns 2, which makes the next one
    // continue from t to the following output.
    int istate = 1;
    for (int k = 1; k <= kOutputs; ++k) {
      const double tout = k;
      if (kSwitching) {
        // ng = 0 and the null pointers switch the root finding off.
        dlsodkr_(rhs, neq, y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt,
                 rwork.data(), &lrw, iwork.data(), &liw, setup_kr, psol, &mf, nullptr, &ng, nullptr);
      } else {
        dlsodpk_(rhs, neq, y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt,
                 rwork.data(), &lrw, iwork.data(), &liw, setup_pk, psol, &mf);
      }
      if (istate != 2) ++failures;
      std::copy(y.begin(), y.end(), out.begin() + static_cast<size_t>(k - 1) * n);
    }
    // Steps and evaluations of the last iteration, whereas failures adds up over all of them.
    steps = iwork[10];
    evaluations = iwork[11];
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = error(out);
  state.counters["steps"] = steps;
  state.counters["f"] = evaluations;
  state.counters["failures"] = failures;
}

void BM_CvodeSpgmr(benchmark::State& state) {
  const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
  const double atol = rtol * 1e-2;
  const int n = 2 * cells;
  SUNContext ctx = nullptr;
  SUNContext_Create(nullptr, &ctx);
  N_Vector y = N_VNew_Serial(n, ctx);
  void* mem = CVodeCreate(CV_BDF, ctx);
  std::vector<double> y0 = start(), out(static_cast<size_t>(n) * kOutputs);
  std::copy(y0.begin(), y0.end(), N_VGetArrayPointer(y));
  CVodeInit(mem, cv_rhs, 0.0, y);
  // Before the linear solver: CVODE hands the preconditioner the user data it has then.
  CvodeData data{Blocks(cells)};
  // CVODE keeps this pointer, so data must live until CVodeFree.
  CVodeSetUserData(mem, &data);
  CVodeSStolerances(mem, rtol, atol);
  CVodeSetMaxNumSteps(mem, 100000);
  SUNLinearSolver ls = SUNLinSol_SPGMR(y, SUN_PREC_LEFT, kMaxl, ctx);
  // No matrix is given: the products of Jacobian and vector come from difference quotients of
  // cv_rhs.
  CVodeSetLinearSolver(mem, ls, nullptr);
  // Needs the linear solver to be attached already.
  CVodeSetPreconditioner(mem, cv_psetup, cv_psolve);
  long steps = 0, evaluations = 0;
  int failures = 0;
  reference();
  for (auto _ : state) {
    std::copy(y0.begin(), y0.end(), N_VGetArrayPointer(y));
    // Restarts at t = 0 and resets the counters but keeps the memory, so creation is not timed.
    CVodeReInit(mem, 0.0, y);
    for (int k = 1; k <= kOutputs; ++k) {
      double t = 0.0;
      // CV_NORMAL integrates past k and interpolates back to it. Negative returns are errors;
      // positive ones are not counted.
      if (CVode(mem, k, y, &t, CV_NORMAL) < 0) ++failures;
      std::copy(N_VGetArrayPointer(y), N_VGetArrayPointer(y) + n, out.begin() + static_cast<size_t>(k - 1) * n);
    }
    CVodeGetNumSteps(mem, &steps);
    CVodeGetNumRhsEvals(mem, &evaluations);
    long lin = 0;
    CVodeGetNumLinRhsEvals(mem, &lin);
    // CVODE counts the evaluations for the difference quotients separately from those of the
    // integrator.
    evaluations += lin;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = error(out);
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["f"] = static_cast<double>(evaluations);
  state.counters["failures"] = failures;
  SUNLinSolFree(ls);
  CVodeFree(&mem);
  N_VDestroy(y);
  // The context goes last, since the solver, the memory and the vector were created with it.
  SUNContext_Free(&ctx);
}

// Shared by the three registrations so that the codes run at the same tolerances.
void arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"digits"});
  for (int digits : {4, 6, 8}) b->Args({digits});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Odepack<false>)->Name("BM_Dlsodpk")->Apply(arguments);
BENCHMARK(BM_Odepack<true>)->Name("BM_Dlsodkr")->Apply(arguments);
BENCHMARK(BM_CvodeSpgmr)->Apply(arguments);

}  // namespace
