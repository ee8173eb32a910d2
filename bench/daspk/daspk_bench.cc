// DDASPK against SUNDIALS IDA at the same tolerances, residuals in plain C++:
// - Robertson's kinetics as an index-1 DAE to t = 4e10, dense direct solvers with
//   difference-quotient matrices on both sides;
// - the 1-D heat equation on 200 points with the boundary values as algebraic components,
//   GMRES (DDASPK's Krylov method, IDA's SPGMR) with the same exact tridiagonal
//   preconditioner on both sides.
// The counter "error" is the largest scaled deviation from an IDA solution at rtol 1e-11
// over all output times, so that the times can be compared at equal accuracy.

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "kernel/integrators/published/daspk/daspk.h"
#include "testsupport/ida_reference.h"

namespace {

// ---- Robertson -------------------------------------------------------------------------

void robertson(double, const double* y, const double* yp, double* r, void*) {
  r[0] = -0.04 * y[0] + 1e4 * y[1] * y[2] - yp[0];
  r[1] = 0.04 * y[0] - 1e4 * y[1] * y[2] - 3e7 * y[1] * y[1] - yp[1];
  r[2] = y[0] + y[1] + y[2] - 1.0;
}

void robertson_res(const double* t, double* y, double* yp, const double*, double* delta, int*, double*, int*) {
  robertson(*t, y, yp, delta, nullptr);
}

// ---- Heat equation -----------------------------------------------------------------------

constexpr int kHeatN = 200;
constexpr double kDx = 1.0 / (kHeatN - 1);

void heat(double, const double* y, const double* yp, double* r, void*) {
  r[0] = y[0];
  r[kHeatN - 1] = y[kHeatN - 1];
  const double d = 1.0 / (kDx * kDx);
  for (int i = 1; i < kHeatN - 1; ++i) r[i] = yp[i] - d * (y[i - 1] - 2.0 * y[i] + y[i + 1]);
}

void heat_res(const double* t, double* y, double* yp, const double*, double* delta, int*, double*, int*) {
  heat(*t, y, yp, delta, nullptr);
}

// The iteration matrix dG/dy + cj dG/dy' is tridiagonal: its solve by the Thomas algorithm
// is the preconditioner of both codes.
double g_cj = 1.0;
void heat_tridiagonal_solve(const double* r, double* z) {
  const double d = 1.0 / (kDx * kDx);
  static double cp[kHeatN], dp[kHeatN];
  // Rows 0 and n-1 are the identity.
  auto diag = [&](int i) { return (i == 0 || i == kHeatN - 1) ? 1.0 : g_cj + 2.0 * d; };
  auto lower = [&](int i) { return (i == kHeatN - 1) ? 0.0 : -d; };  // a(i, i-1)
  auto upper = [&](int i) { return (i == 0) ? 0.0 : -d; };           // a(i, i+1)
  cp[0] = upper(0) / diag(0);
  dp[0] = r[0] / diag(0);
  for (int i = 1; i < kHeatN; ++i) {
    const double m = diag(i) - lower(i) * cp[i - 1];
    cp[i] = i < kHeatN - 1 ? upper(i) / m : 0.0;
    dp[i] = (r[i] - lower(i) * dp[i - 1]) / m;
  }
  z[kHeatN - 1] = dp[kHeatN - 1];
  for (int i = kHeatN - 2; i >= 0; --i) z[i] = dp[i] - cp[i] * z[i + 1];
}

void ida_setup(double, const double*, const double*, double cj, void*) { g_cj = cj; }

void daspk_setup(daspk_res_t, int*, const int*, const double*, double*, double*, double*, double*, double*,
                 const double*, const double* cj, double*, int*, int* ier, double*, int*) {
  g_cj = *cj;
  *ier = 0;
}

void daspk_psol(const int*, const double*, double*, double*, double*, double*, const double*, double*, double*,
                int*, double* b, const double*, int* ier, double*, int*) {
  static double z[kHeatN];
  heat_tridiagonal_solve(b, z);
  std::copy(z, z + kHeatN, b);
  *ier = 0;
}

void ida_psol(const double* r, double* z, void*) { heat_tridiagonal_solve(r, z); }

// ---- Problems ----------------------------------------------------------------------------

struct Problem {
  int n;
  jorvak_test::PlainResidual plain;
  daspk_res_t res;
  bool krylov;
  std::vector<double> y0, yp0, touts;
  std::vector<double> atol_scale;  // atol_i = rtol * atol_scale_i
  std::vector<double> floor;       // error_i = |y_i - ref_i| / (|ref_i| + floor_i)
  std::vector<double> reference;
};

Problem make_robertson() {
  // atol(3) = rtol: DDASPK's difference-quotient increment of y3 is sqrt(u)·atol(3) at the
  // start, and it must survive the sum y1 + y2 + y3 with y1 = 1.
  Problem p{3, robertson, robertson_res, false, {1.0, 0.0, 0.0}, {-0.04, 0.04, 0.0}, {}, {1e-2, 1e-8, 1.0},
            {1e-6, 1e-12, 1e-6}, {}};
  double t = 0.4;
  for (int k = 0; k <= 11; ++k, t *= 10) p.touts.push_back(t);
  return p;
}

Problem make_heat() {
  Problem p{kHeatN, heat, heat_res, true, {}, {}, {}, {}, {}, {}};
  const double pi = std::acos(-1.0);
  const double lambda = 4.0 / (kDx * kDx) * std::pow(std::sin(pi * kDx / 2.0), 2);
  for (int i = 0; i < kHeatN; ++i) {
    const double v = (i == 0 || i == kHeatN - 1) ? 0.0 : std::sin(pi * i * kDx);
    p.y0.push_back(v);
    p.yp0.push_back(-lambda * v);
  }
  p.atol_scale.assign(kHeatN, 1.0);
  p.floor.assign(kHeatN, 1e-3);
  for (int k = 1; k <= 10; ++k) p.touts.push_back(0.05 * k);
  return p;
}

jorvak_test::IdaOptions ida_options(const Problem& p, double rtol) {
  jorvak_test::IdaOptions o;
  o.rtol = rtol;
  o.atol.resize(p.n);
  for (int i = 0; i < p.n; ++i) o.atol[i] = rtol * p.atol_scale[i];
  if (p.krylov) {
    o.krylov = true;
    o.precSetup = ida_setup;
    o.precSolve = ida_psol;
  }
  return o;
}

const Problem& problem(int which) {
  static Problem problems[2] = {make_robertson(), make_heat()};
  Problem& p = problems[which];
  if (p.reference.empty()) {
    jorvak_test::IdaOptions o = ida_options(p, 1e-11);
    o.krylov = false;  // the reference with the direct solver
    jorvak_test::IdaReference ref(p.n, p.plain, nullptr, o);
    p.reference.resize(p.n * p.touts.size());
    ref.solve(0.0, p.y0.data(), p.yp0.data(), p.touts.data(), static_cast<int>(p.touts.size()), p.reference.data());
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

// state.range(0): problem (0 Robertson, dense; 1 heat, Krylov); state.range(1): -log10(rtol).
void BM_Ddaspk(benchmark::State& state) {
  const Problem& p = problem(static_cast<int>(state.range(0)));
  const double rtol0 = std::pow(10.0, -static_cast<double>(state.range(1)));
  const int n = p.n;
  const int lrw = 50 + 10 * n + n * n + (p.krylov ? 20 * n + 64 : 0), liw = 40 + n;
  std::vector<double> rwork(lrw), y(n), yp(n), out(n * p.touts.size()), rtol(n), atol(n);
  std::vector<int> iwork(liw), info(20);
  double rpar = 0;
  int ipar = 0, failures = 0, steps = 0;
  for (auto _ : state) {
    std::fill(rwork.begin(), rwork.end(), 0.0);
    std::fill(iwork.begin(), iwork.end(), 0);
    std::fill(info.begin(), info.end(), 0);
    info[1] = 1;  // vector tolerances
    if (p.krylov) {
      info[11] = 1;
      info[14] = 1;
    }
    for (int i = 0; i < n; ++i) {
      rtol[i] = rtol0;
      atol[i] = rtol0 * p.atol_scale[i];
    }
    y = p.y0;
    yp = p.yp0;
    double t = 0.0;
    for (size_t k = 0; k < p.touts.size(); ++k) {
      const double tout = p.touts[k];
      int idid = 0;
      do {
        ddaspk_(p.res, &n, &t, y.data(), yp.data(), &tout, info.data(), rtol.data(), atol.data(), &idid,
                rwork.data(), &lrw, iwork.data(), &liw, &rpar, &ipar, reinterpret_cast<daspk_jac_t>(daspk_setup),
                daspk_psol);
        if (idid == -1) info[0] = 1;
      } while (idid == -1);
      if (idid != 3) ++failures;
      std::copy(y.begin(), y.end(), out.begin() + k * n);
    }
    steps = iwork[10];
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = scaled_error(p, out);
  state.counters["steps"] = steps;
  state.counters["failures"] = failures;
}

void BM_Ida(benchmark::State& state) {
  const Problem& p = problem(static_cast<int>(state.range(0)));
  const double rtol = std::pow(10.0, -static_cast<double>(state.range(1)));
  jorvak_test::IdaReference ida(p.n, p.plain, nullptr, ida_options(p, rtol));
  std::vector<double> out(p.n * p.touts.size());
  int failures = 0;
  for (auto _ : state) {
    if (ida.solve(0.0, p.y0.data(), p.yp0.data(), p.touts.data(), static_cast<int>(p.touts.size()), out.data()) != 0)
      ++failures;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["error"] = scaled_error(p, out);
  state.counters["steps"] = static_cast<double>(ida.steps());
  state.counters["failures"] = failures;
}

// Robertson stops at 6 digits: below atol(3) = 1e-6 the increment sqrt(u)·atol(3) of
// DDASPK's difference quotient is lost in y1 + y2 + y3 ~ 1 and the matrix turns singular
// (IDA's increment is never below atol).
void arguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"problem", "digits"});
  for (int digits : {4, 5, 6}) b->Args({0, digits});
  for (int digits : {4, 6, 8}) b->Args({1, digits});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Ddaspk)->Apply(arguments);
BENCHMARK(BM_Ida)->Apply(arguments);

}  // namespace
