// RADAU, RODAS and SEULEX against SUNDIALS CVODE (BDF with its dense direct solver and the
// problem's Jacobian) at matched error, on Van der Pol (eps = 1e-6, x in [0, 2]), Robertson
// (to 4e10) and HIRES (to 321.8122), at the code tolerances 1e-6 and 1e-10 (the benchmark
// argument is -log10 of it).
//
// Each code runs with the analytic Jacobian and atol_i = rtol * shape_i. Its largest relative
// error at the end point against a tight CVODE reference (rtol 1e-12) is the target; CVODE
// runs at the loosest tolerance of a ladder of factor 10^(1/8) that reaches that error.
// Counters: "error" (the achieved error), "cvode_rtol" (CVODE's tolerance), and for the codes
// "steps" and "f_evals".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/rk/stiff_problems.h"
#include "kernel/integrators/published/rk/radau.h"
#include "kernel/integrators/published/rk/rodas.h"
#include "kernel/integrators/published/rk/seulex.h"

namespace {

using rk_bench::relativeError;
using rk_bench::runCvode;
using rk_bench::StiffProblem;

void noMass(const int*, double*, const int*, double*, int*) {}
void noOutput(int*, double*, double*, double*, double*, int*, int*, double*, int*, int*) {}
void noSeulexOutput(int*, double*, double*, double*, double*, int*, int*, int*, int*, double*, int*,
                    int*) {}
void noDfx(const int*, const double*, const double*, double*, double*, int*) {}

// Steps and f evaluations of the last run of a code.
int codeStats[2] = {0, 0};

// One code on a problem: the work arrays are made per run, as a caller would.
using CodeRun = std::vector<double> (*)(StiffProblem&, double tol);

struct Arguments {
  int n, itol = 1, ijac = 1, mljac, mujac, imas = 0, mlmas = 0, mumas = 0, iout = 0, idid = 0;
  int idata = 0, ifcn = 0, idfx = 0;
  double x = 0.0, h = 1e-6;
  std::vector<double> y, rtol, atol, work;
  std::vector<int> iwork;
  Arguments(StiffProblem& p, double tol, int lwork, int liwork)
      : n(static_cast<int>(p.y0.size())),
        mljac(n),
        mujac(n),
        y(p.y0),
        rtol(n, tol),
        atol(n),
        work(lwork, 0.0),
        iwork(liwork, 0) {
    for (int i = 0; i < n; ++i) atol[i] = tol * p.atolShape[i];
  }
  int lwork() const { return static_cast<int>(work.size()); }
  int liwork() const { return static_cast<int>(iwork.size()); }
  void finish(const char* code) {
    if (idid != 1) std::fprintf(stderr, "%s failed: IDID = %d\n", code, idid);
    codeStats[0] = iwork[15];
    codeStats[1] = iwork[13];
  }
};

std::vector<double> runRadau(StiffProblem& p, double tol) {
  const int n = static_cast<int>(p.y0.size());
  Arguments a(p, tol, 20 + n * (n + 24) + 7 * n * n, 20 + 5 * n);
  int lw = a.lwork(), liw = a.liwork();
  radau_(&a.n, p.f, &a.x, a.y.data(), &p.xend, &a.h, a.rtol.data(), a.atol.data(), &a.itol, p.jac,
         &a.ijac, &a.mljac, &a.mujac, noMass, &a.imas, &a.mlmas, &a.mumas, noOutput, &a.iout,
         a.work.data(), &lw, a.iwork.data(), &liw, &p.rdata, &a.idata, &a.idid);
  a.finish("RADAU");
  return a.y;
}

std::vector<double> runRodas(StiffProblem& p, double tol) {
  const int n = static_cast<int>(p.y0.size());
  Arguments a(p, tol, 20 + n * (n + 14) + n * n, n + 20);
  int lw = a.lwork(), liw = a.liwork();
  rodas_(&a.n, p.f, &a.ifcn, &a.x, a.y.data(), &p.xend, &a.h, a.rtol.data(), a.atol.data(), &a.itol,
         p.jac, &a.ijac, &a.mljac, &a.mujac, noDfx, &a.idfx, noMass, &a.imas, &a.mlmas, &a.mumas,
         noOutput, &a.iout, a.work.data(), &lw, a.iwork.data(), &liw, &p.rdata, &a.idata, &a.idid);
  a.finish("RODAS");
  return a.y;
}

std::vector<double> runSeulex(StiffProblem& p, double tol) {
  const int n = static_cast<int>(p.y0.size()), km = 12;
  Arguments a(p, tol, 20 + 8 * n + 3 * km + 2 * n * n + km * n + km, 2 * n + km + 20);
  int lw = a.lwork(), liw = a.liwork();
  seulex_(&a.n, p.f, &a.ifcn, &a.x, a.y.data(), &p.xend, &a.h, a.rtol.data(), a.atol.data(),
          &a.itol, p.jac, &a.ijac, &a.mljac, &a.mujac, noMass, &a.imas, &a.mlmas, &a.mumas,
          noSeulexOutput, &a.iout, a.work.data(), &lw, a.iwork.data(), &liw, &p.rdata, &a.idata,
          &a.idid);
  a.finish("SEULEX");
  return a.y;
}

void codeBench(benchmark::State& state, StiffProblem& p, CodeRun run) {
  const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
  std::vector<double> y;
  for (auto _ : state) {
    y = run(p, tol);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = relativeError(y, p.reference);
  state.counters["steps"] = codeStats[0];
  state.counters["f_evals"] = codeStats[1];
}

void cvodeBench(benchmark::State& state, StiffProblem& p, CodeRun matched) {
  const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
  const double cvodeTol = rk_bench::calibrateCvode(p, relativeError(matched(p, tol), p.reference));
  std::vector<double> y;
  for (auto _ : state) {
    y = runCvode(p, cvodeTol);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = relativeError(y, p.reference);
  state.counters["cvode_rtol"] = cvodeTol;
}

#define STIFF_PAIR(Code, run, Problem, problem)                                                  \
  void BM_##Code##_##Problem(benchmark::State& s) { codeBench(s, problem(), run); }              \
  void BM_CvodeBdf_##Problem##_at_##Code(benchmark::State& s) { cvodeBench(s, problem(), run); } \
  BENCHMARK(BM_##Code##_##Problem)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond);              \
  BENCHMARK(BM_CvodeBdf_##Problem##_at_##Code)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond)

STIFF_PAIR(Radau, runRadau, VanDerPol, rk_bench::vanDerPol);
STIFF_PAIR(Rodas, runRodas, VanDerPol, rk_bench::vanDerPol);
STIFF_PAIR(Seulex, runSeulex, VanDerPol, rk_bench::vanDerPol);
STIFF_PAIR(Radau, runRadau, Robertson, rk_bench::robertson);
STIFF_PAIR(Rodas, runRodas, Robertson, rk_bench::robertson);
STIFF_PAIR(Seulex, runSeulex, Robertson, rk_bench::robertson);
STIFF_PAIR(Radau, runRadau, Hires, rk_bench::hires);
STIFF_PAIR(Rodas, runRodas, Hires, rk_bench::hires);
STIFF_PAIR(Seulex, runSeulex, Hires, rk_bench::hires);

}  // namespace
