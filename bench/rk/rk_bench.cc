// RADAU5 on Van der Pol (eps = 1e-6, x in [0, 2]) and Robertson (to 4e10), and DOPRI5 on
// Arenstorf's orbit, each against SUNDIALS CVODE (BDF with a dense direct solver for the
// stiff problems, Adams for the orbit) at equal accuracy: the error of each code at the end
// point is measured against a tight CVODE reference (rtol 1e-12), and CVODE's tolerance is
// the loosest of a fine ladder that reaches the accuracy of the one-step code.
//
// Counters: "error" is the largest relative error of a component at the end point,
// "cvode_rtol" the tolerance chosen for CVODE.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/radau5.h"
#include "kernel/integrators/published/rk/tests/rk_problems.h"
#include "bench/rk/stiff_problems.h"
#include "testsupport/cvode_reference.h"

namespace {

using rk_bench::relativeError;
using rk_bench::runCvode;
using rk_bench::StiffProblem;
using rk_bench::robertson;
using rk_bench::vanDerPol;

void noMass(const int*, double*, const int*, double*, int*) {}
void noOutput(int*, double*, double*, double*, double*, int*, int*, double*, int*, int*) {}
void noDopriOutput(int*, double*, double*, double*, int*, double*, int*, int*, double*, int*,
                   int*) {}

// Counters of the last RADAU5 run: steps, f evaluations, Jacobians, decompositions.
int radauStats[4] = {0, 0, 0, 0};

std::vector<double> runRadau5(StiffProblem& p, double tol) {
  int n = static_cast<int>(p.y0.size());
  std::vector<double> y = p.y0;
  std::vector<double> rtol(n, tol), atol(n);
  for (int i = 0; i < n; ++i) atol[i] = tol * p.atolShape[i];
  std::vector<double> work(20 + n * (n + 12) + 3 * n * n, 0.0);
  std::vector<int> iwork(3 * n + 20, 0);
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  int itol = 1, ijac = 1, mljac = n, mujac = n, imas = 0, mlmas = 0, mumas = 0, iout = 0;
  int idid = 0, idata = 0;
  double x = 0.0, h = 1e-6;
  radau5_(&n, p.f, &x, y.data(), &p.xend, &h, rtol.data(), atol.data(), &itol, p.jac, &ijac,
          &mljac, &mujac, noMass, &imas, &mlmas, &mumas, noOutput, &iout, work.data(), &lwork,
          iwork.data(), &liwork, &p.rdata, &idata, &idid);
  if (idid != 1) std::fprintf(stderr, "RADAU5 failed: IDID = %d\n", idid);
  radauStats[0] = iwork[15];
  radauStats[1] = iwork[13];
  radauStats[2] = iwork[14];
  radauStats[3] = iwork[18];
  return y;
}

constexpr double radauTolerance = 1e-6;

// Loosest CVODE tolerance (ladder of factor 10^(1/8)) whose error is at most `target`.
template <class Run>
double calibrate(Run run, double target) {
  for (int k = 0; k <= 80; ++k) {
    const double tol = std::pow(10.0, -3.0 - k / 8.0);
    if (run(tol) <= target) return tol;
  }
  return 1e-13;
}

void radau5Bench(benchmark::State& state, StiffProblem& p) {
  std::vector<double> y;
  for (auto _ : state) {
    y = runRadau5(p, radauTolerance);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = relativeError(y, p.reference);
  state.counters["steps"] = radauStats[0];
  state.counters["f_evals"] = radauStats[1];
  state.counters["jacobians"] = radauStats[2];
  state.counters["decompositions"] = radauStats[3];
}

void cvodeBench(benchmark::State& state, StiffProblem& p) {
  const double target = relativeError(runRadau5(p, radauTolerance), p.reference);
  const double tol =
      calibrate([&](double t) { return relativeError(runCvode(p, t), p.reference); }, target);
  std::vector<double> y;
  for (auto _ : state) {
    y = runCvode(p, tol);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = relativeError(y, p.reference);
  state.counters["cvode_rtol"] = tol;
}

void BM_Radau5_VanDerPol(benchmark::State& s) { radau5Bench(s, vanDerPol()); }
void BM_CvodeBdf_VanDerPol(benchmark::State& s) { cvodeBench(s, vanDerPol()); }
void BM_Radau5_Robertson(benchmark::State& s) { radau5Bench(s, robertson()); }
void BM_CvodeBdf_Robertson(benchmark::State& s) { cvodeBench(s, robertson()); }

// Arenstorf's orbit over one period: the closed orbit is its own reference.
constexpr double dopriTolerance = 1e-8;

std::vector<double> runDopri5(double tol) {
  int n = 4, itol = 0, iout = 0, idid = 0, idata = 0;
  std::vector<double> y(rk_test::arenstorfStart, rk_test::arenstorfStart + 4);
  std::vector<double> work(8 * 4 + 20, 0.0);
  std::vector<int> iwork(20, 0);
  int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
  double x = 0.0, xend = rk_test::arenstorfPeriod, rdata = 0.0;
  dopri5_(&n, rk_test::arenstorf, &x, y.data(), &xend, &tol, &tol, &itol, noDopriOutput, &iout,
          work.data(), &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
  if (idid != 1) std::fprintf(stderr, "DOPRI5 failed: IDID = %d\n", idid);
  return y;
}

double orbitError(const std::vector<double>& y) {
  double e = 0.0;
  for (int i = 0; i < 4; ++i) e = std::max(e, std::fabs(y[i] - rk_test::arenstorfStart[i]));
  return e;
}

std::vector<double> runAdams(double tol) {
  jorvak_test::CvodeOptions o;
  o.bdf = false;
  o.rtol = tol;
  o.atol = {tol};
  o.stopAtOutputs = true;
  return jorvak_test::cvodeSolution(
      jorvak_test::arenstorf, nullptr,
      std::vector<double>(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4), 0.0,
      jorvak_test::arenstorfPeriod, o);
}

void BM_Dopri5_Arenstorf(benchmark::State& state) {
  std::vector<double> y;
  for (auto _ : state) {
    y = runDopri5(dopriTolerance);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = orbitError(y);
}

void BM_CvodeAdams_Arenstorf(benchmark::State& state) {
  const double target = orbitError(runDopri5(dopriTolerance));
  const double tol = calibrate([](double t) { return orbitError(runAdams(t)); }, target);
  std::vector<double> y;
  for (auto _ : state) {
    y = runAdams(tol);
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["error"] = orbitError(y);
  state.counters["cvode_rtol"] = tol;
}

BENCHMARK(BM_Radau5_VanDerPol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CvodeBdf_VanDerPol)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Radau5_Robertson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CvodeBdf_Robertson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dopri5_Arenstorf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CvodeAdams_Arenstorf)->Unit(benchmark::kMicrosecond);

}  // namespace
