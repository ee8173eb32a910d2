// DLSODES (BDF; MF 121: structure and Jacobian from the column routine, MF 222: structure
// from perturbed right-hand sides and grouped difference quotients) against SUNDIALS CVODE
// (BDF, sparse direct solver KLU, the same Jacobian columns) on the 1-D Brusselator with
// n = 500 to t = 10. Both run at the same tolerances (atol = rtol/100); the counter "error"
// is the largest deviation from a CVODE/KLU solution at rtol 1e-11, so that the times can
// be compared at equal accuracy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "testsupport/brusselator.h"
#include "testsupport/reference_problems.h"
#include "testsupport/cvode_klu_reference.h"

namespace {

int cells = 250;  // n = 500

std::vector<double> start() {
  std::vector<double> y(2 * cells);
  jorvak_test::brusselatorStart(cells, y.data());
  return y;
}
constexpr double kTend = 10.0;

void rhs(int* /*neq*/, double* t, double* y, double* ydot) { jorvak_test::brusselator(*t, y, ydot, &cells); }

void jac(int* /*neq*/, double* t, double* y, const int* j, const int* /*ian*/, const int* /*jan*/, double* pdj) {
  jorvak_test::brusselatorJacobianColumn(*t, y, *j - 1, pdj, &cells);
}

struct Pattern {
  std::vector<int> colptr, rowind;
  Pattern() { jorvak_test::brusselatorPattern(cells, colptr, rowind); }
};
const Pattern& pattern() {
  static Pattern p;
  return p;
}

const std::vector<double>& reference() {
  static std::vector<double> ref;
  if (ref.empty()) {
    const int n = 2 * cells;
    jorvak_test::CvodeKluReference cvode(n, jorvak_test::brusselator, jorvak_test::brusselatorJacobianColumn, &cells,
                                         pattern().colptr, pattern().rowind, 1e-11, 1e-13);
    const std::vector<double> y0 = start();
    ref.assign(n, 0.0);
    cvode.solve(0.0, y0.data(), kTend, ref.data());
  }
  return ref;
}

double error_of(const std::vector<double>& y) {
  const std::vector<double>& ref = reference();
  double e = 0.0;
  for (size_t i = 0; i < y.size(); ++i)
    e = std::max(e, std::fabs(y[i] - ref[i]));
  return e;
}

double rtol_of(const benchmark::State& state) { return std::pow(10.0, -static_cast<double>(state.range(0))); }

void BM_Dlsodes(benchmark::State& state, int mf) {
  const int n = 2 * cells;
  const double rtol = rtol_of(state), atol = rtol * 1e-2;
  const std::vector<double> y0 = start();
  int lrw = 20 + 80 * n, liw = 30;
  std::vector<double> rwork(lrw);
  std::vector<int> iwork(liw);
  std::vector<double> y;
  int neq = n, itol = 1, itask = 1, istate = 1, iopt = 1;
  for (auto _ : state) {
    y = y0;
    std::fill(rwork.begin(), rwork.end(), 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    iwork[5] = 1000000;  // MXSTEP
    double t = 0.0, tout = kTend;
    istate = 1;
    dlsodes_(rhs, &neq, y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt, rwork.data(), &lrw,
             iwork.data(), &liw, jac, &mf);
    if (istate != 2)
      state.SkipWithError("DLSODES failed");
  }
  state.counters["error"] = error_of(y);
  state.counters["steps"] = iwork[10];
  state.counters["f_evals"] = iwork[11];
  state.counters["jacobians"] = iwork[12];
}

void BM_CvodeKlu(benchmark::State& state) {
  const int n = 2 * cells;
  const double rtol = rtol_of(state), atol = rtol * 1e-2;
  const std::vector<double> y0 = start();
  jorvak_test::CvodeKluReference cvode(n, jorvak_test::brusselator, jorvak_test::brusselatorJacobianColumn, &cells,
                                       pattern().colptr, pattern().rowind, rtol, atol);
  std::vector<double> y(n);
  for (auto _ : state) {
    if (cvode.solve(0.0, y0.data(), kTend, y.data()) != 0)
      state.SkipWithError("CVODE failed");
  }
  state.counters["error"] = error_of(y);
  state.counters["steps"] = cvode.steps();
  state.counters["f_evals"] = cvode.evaluations();
}

BENCHMARK_CAPTURE(BM_Dlsodes, mf121, 121)->DenseRange(4, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Dlsodes, mf222, 222)->DenseRange(4, 8, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvodeKlu)->DenseRange(4, 8, 2)->Unit(benchmark::kMillisecond);

} // namespace
