// DLSODE (BDF, full Jacobian by difference quotients, MF 22), DLSODI (the same
// problem as A y' = g with A = I, MF 22, initial derivative computed by the code) and
// DLSODA (switching, the same Jacobian once stiff, JT 2) against SUNDIALS CVODE (BDF,
// dense direct solver, difference-quotient Jacobian) on Robertson's kinetics to t = 4e10,
// on Van der Pol with eps = 1e-6 and on HIRES (eight stiff reactions, to t = 421.8122).
// All run at the same tolerances; the counter "error" is the largest scaled deviation from a CVODE
// solution at rtol 1e-12 over all output times, so that the times can be
// compared at equal accuracy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "testsupport/cvode_reference.h"

namespace {

double stiffEps = jorvak_test::vanDerPolStiffEps;

void robertson_f(int* /*neq*/, double* t, double* y, double* ydot) {
  jorvak_test::robertson(*t, y, ydot, nullptr);
}
void van_der_pol_f(int* /*neq*/, double* t, double* y, double* ydot) {
  jorvak_test::vanDerPol(*t, y, ydot, &stiffEps);
}

// The right-hand side of the problem under way, for DLSODI's residual r = f - s.
odepack_rhs_t current_rhs = nullptr;

void residual_identity(int* neq, double* t, double* y, double* s, double* r, int* /*ires*/) {
  current_rhs(neq, t, y, r);
  for (int i = 0; i < neq[0]; ++i) r[i] -= s[i];
}

void add_identity(int* neq, double* /*t*/, double* /*y*/, const int* /*ml*/, const int* /*mu*/,
                  double* p, const int* nrowp) {
  for (int i = 0; i < neq[0]; ++i) p[i + static_cast<long>(i) * *nrowp] += 1.0;
}

// HIRES, the test-set problem of eight stiff reactions.
void hires(double, const double* y, double* f, void*) {
  f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
  f[1] = 1.71 * y[0] - 8.75 * y[1];
  f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
  f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
  f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
  f[5] = -280.0 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
  f[6] = 280.0 * y[5] * y[7] - 1.81 * y[6];
  f[7] = -f[6];
}
void hires_f(int* /*neq*/, double* t, double* y, double* ydot) { hires(*t, y, ydot, nullptr); }

struct Problem {
  int n;
  jorvak_test::PlainRhs plain;
  void* data;
  odepack_rhs_t rhs;
  std::vector<double> y0;
  std::vector<double> touts;
  std::vector<double> atol_scale;  // atol_i = rtol * atol_scale_i
  std::vector<double> floor;       // error_i = |y_i - ref_i| / (|ref_i| + floor_i)
  std::vector<double> reference;
};

Problem make_robertson() {
  Problem p{3, jorvak_test::robertson, nullptr, robertson_f, {1.0, 0.0, 0.0}, {}, {1e-4, 1e-10, 1e-2}, {1e-6, 1e-12, 1e-6}, {}};
  for (int k = 0; k < jorvak_test::robertsonOutputs; ++k) p.touts.push_back(jorvak_test::robertsonOutputTime(k));
  return p;
}

Problem make_van_der_pol() {
  Problem p{2, jorvak_test::vanDerPol, &stiffEps, van_der_pol_f, {2.0, -0.66}, {}, {1.0, 1.0}, {1e-3, 1e-3}, {}};
  for (int k = 1; k <= 10; ++k) p.touts.push_back(0.2 * k);
  return p;
}

std::vector<double> atol_for(const Problem& p, double rtol) {
  std::vector<double> a(p.n);
  for (int i = 0; i < p.n; ++i) a[i] = rtol * p.atol_scale[i];
  return a;
}

jorvak_test::CvodeOptions cvode_options(const Problem& p, double rtol, long max_steps) {
  jorvak_test::CvodeOptions o;
  o.rtol = rtol;
  o.atol = atol_for(p, rtol);
  o.maxSteps = max_steps;
  return o;
}

Problem make_hires() {
  Problem p{8, hires, nullptr, hires_f, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0057}, {321.8122, 421.8122},
            std::vector<double>(8, 1e-4), std::vector<double>(8, 1e-6), {}};
  return p;
}

const Problem& problem(int which) {
  static Problem problems[3] = {make_robertson(), make_van_der_pol(), make_hires()};
  Problem& p = problems[which];
  if (p.reference.empty()) {
    jorvak_test::CvodeReference ref(p.n, p.plain, p.data, cvode_options(p, 1e-12, 100000000));
    p.reference.resize(p.n * p.touts.size());
    ref.solve(0.0, p.y0.data(), p.touts.data(), static_cast<int>(p.touts.size()), p.reference.data());
  }
  return p;
}

double scaled_error(const Problem& p, const std::vector<double>& out) {
  double e = 0.0;
  for (size_t k = 0; k < p.touts.size(); ++k)
    for (int i = 0; i < p.n; ++i) {
      const double r = p.reference[k * p.n + i];
      e = std::max(e, std::fabs(out[k * p.n + i] - r) / (std::fabs(r) + p.floor[i]));
    }
  return e;
}

// One ODEPACK driver over the output times: call(neq, y, ydot, t, tout, rtol, atol, istate,
// rwork, lrw, iwork, liw) makes one call with ITOL 2, ITASK 1, IOPT 1, MF 22.
// state.range(0): problem (0 Robertson, 1 Van der Pol, 2 HIRES); state.range(1):
// -log10(rtol). Work arrays hold what every driver needs (DLSODA: both methods).
template <class Call>
void run_driver(benchmark::State& state, int first_istate, Call call) {
  const Problem& p = problem(static_cast<int>(state.range(0)));
  const double rtol = std::pow(10.0, -static_cast<double>(state.range(1)));
  const std::vector<double> atol = atol_for(p, rtol);
  const int n = p.n;
  int neq[1] = {n};
  int lrw = 22 + 16 * n + n * n, liw = 20 + n;
  std::vector<double> rwork(lrw), y(n), ydot(n), out(n * p.touts.size());
  std::vector<int> iwork(liw);
  int steps = 0, failures = 0;
  current_rhs = p.rhs;
  for (auto _ : state) {
    std::fill(rwork.begin(), rwork.end(), 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    iwork[5] = 1000000;  // MXSTEP
    y = p.y0;
    double t = 0.0;
    int istate = first_istate;
    for (size_t k = 0; k < p.touts.size(); ++k) {
      const double tout = p.touts[k];
      call(neq, y.data(), ydot.data(), &t, &tout, &rtol, atol.data(), &istate, rwork.data(), &lrw,
           iwork.data(), &liw);
      if (istate != 2) ++failures;
      std::copy(y.begin(), y.end(), out.begin() + k * n);
    }
    steps = iwork[10];
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = scaled_error(p, out);
  state.counters["steps"] = steps;
  state.counters["failures"] = failures;
}

constexpr int kItol = 2, kItask = 1, kIopt = 1, kMf = 22;

void BM_Dlsode(benchmark::State& state) {
  run_driver(state, 1,
             [](int* neq, double* y, double*, double* t, const double* tout, const double* rtol,
                const double* atol, int* istate, double* rwork, int* lrw, int* iwork, int* liw) {
               jorvak_dlsode_(current_rhs, neq, y, t, tout, &kItol, rtol, atol, &kItask, istate,
                              &kIopt, rwork, lrw, iwork, liw, nullptr, &kMf);
             });
}

// JT 2: the full Jacobian by difference quotients while the method is BDF.
void BM_Dlsoda(benchmark::State& state) {
  run_driver(state, 1,
             [](int* neq, double* y, double*, double* t, const double* tout, const double* rtol,
                const double* atol, int* istate, double* rwork, int* lrw, int* iwork, int* liw) {
               const int jt = 2;
               dlsoda_(current_rhs, neq, y, t, tout, &kItol, rtol, atol, &kItask, istate, &kIopt,
                       rwork, lrw, iwork, liw, nullptr, &jt);
             });
}

// ISTATE 0: the initial derivative from A y' = g.
void BM_Dlsodi(benchmark::State& state) {
  run_driver(state, 0,
             [](int* neq, double* y, double* ydot, double* t, const double* tout, const double* rtol,
                const double* atol, int* istate, double* rwork, int* lrw, int* iwork, int* liw) {
               dlsodi_(residual_identity, add_identity, nullptr, neq, y, ydot, t, tout, &kItol,
                       rtol, atol, &kItask, istate, &kIopt, rwork, lrw, iwork, liw, &kMf);
             });
}

void BM_Cvode(benchmark::State& state) {
  const Problem& p = problem(static_cast<int>(state.range(0)));
  const double rtol = std::pow(10.0, -static_cast<double>(state.range(1)));
  jorvak_test::CvodeReference cv(p.n, p.plain, p.data, cvode_options(p, rtol, 1000000));
  std::vector<double> out(p.n * p.touts.size());
  int failures = 0;
  for (auto _ : state) {
    if (cv.solve(0.0, p.y0.data(), p.touts.data(), static_cast<int>(p.touts.size()), out.data()) != 0)
      ++failures;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = scaled_error(p, out);
  state.counters["steps"] = static_cast<double>(cv.steps());
  state.counters["failures"] = failures;
}

void arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"problem", "digits"});
  for (int problem : {0, 1, 2})
    for (int digits : {4, 6, 8}) b->Args({problem, digits});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Dlsode)->Apply(arguments);
BENCHMARK(BM_Dlsodi)->Apply(arguments);
BENCHMARK(BM_Dlsoda)->Apply(arguments);
BENCHMARK(BM_Cvode)->Apply(arguments);

}  // namespace
