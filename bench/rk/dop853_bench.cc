// DOP853 on Arenstorf's orbit (one period; the closed orbit is its own reference) against
// SUNDIALS ARKODE's explicit Runge-Kutta method of order 8 (the Fehlberg 13(7)8 table, the
// order-8 table of ARKODE's ERKStep) at equal accuracy: for each tolerance of DOP853 the
// loosest tolerance of a fine ladder at which ARKODE is at least as accurate is chosen.
// Both codes keep their storage across iterations (work arrays, ARKODE's memory), so an
// iteration times one integration.
//
// Counters: "error" the largest error of a component after one period, "f_evals" the
// evaluations of the right-hand side, "arkode_rtol" ARKODE's tolerance.
#include <benchmark/benchmark.h>

#include <arkode/arkode_erkstep.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/rk/arenstorf_runs.h"
#include "kernel/integrators/published/rk/dop853.h"
#include "testsupport/reference_problems.h"

namespace {

using arenstorf_bench::ArkodeRun;
using arenstorf_bench::evaluations;
using arenstorf_bench::noOutput;
using arenstorf_bench::orbitError;
using arenstorf_bench::rhs;

// DOP853 with its work arrays made once.
class Dop853Run {
 public:
  Dop853Run() : work_(11 * 4 + 20), iwork_(20) {}
  double run(double tol) {
    std::fill(work_.begin(), work_.end(), 0.0);
    std::fill(iwork_.begin(), iwork_.end(), 0);
    std::copy(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4, y_);
    int n = 4, itol = 0, iout = 0, idid = 0, idata = 0;
    int lwork = static_cast<int>(work_.size()), liwork = static_cast<int>(iwork_.size());
    double x = 0.0, xend = jorvak_test::arenstorfPeriod, rdata = 0.0;
    dop853_(&n, rhs, &x, y_, &xend, &tol, &tol, &itol, noOutput, &iout, work_.data(), &lwork,
            iwork_.data(), &liwork, &rdata, &idata, &idid);
    if (idid != 1) std::fprintf(stderr, "DOP853 failed: IDID = %d\n", idid);
    return orbitError(y_);
  }

 private:
  std::vector<double> work_;
  std::vector<int> iwork_;
  double y_[4];
};

// The DOP853 tolerances of the comparison: 10^-arg.
void tolerances(benchmark::internal::Benchmark* b) {
  for (int k : {6, 8, 10, 12}) b->Arg(k);
}

void BM_Dop853_Arenstorf(benchmark::State& state) {
  const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
  Dop853Run code;
  double error = 0.0;
  for (auto _ : state) {
    evaluations = 0;
    error = code.run(tol);
    benchmark::DoNotOptimize(error);
  }
  state.counters["error"] = error;
  state.counters["f_evals"] = static_cast<double>(evaluations);
}

void BM_ArkodeOrder8_Arenstorf(benchmark::State& state) {
  const double target = Dop853Run().run(std::pow(10.0, -static_cast<double>(state.range(0))));
  ArkodeRun peer([](void* m) { ERKStepSetTableNum(m, ARKODE_FEHLBERG_13_7_8); });
  // Loosest tolerance of the ladder (factor 10^(1/8)) at which ARKODE is as accurate.
  double tol = 1e-15;
  for (int k = 0; k <= 100; ++k) {
    const double t = std::pow(10.0, -3.0 - k / 8.0);
    if (peer.run(t) <= target) {
      tol = t;
      break;
    }
  }
  double error = 0.0;
  for (auto _ : state) {
    evaluations = 0;
    error = peer.run(tol);
    benchmark::DoNotOptimize(error);
  }
  state.counters["error"] = error;
  state.counters["f_evals"] = static_cast<double>(evaluations);
  state.counters["arkode_rtol"] = tol;
}

BENCHMARK(BM_Dop853_Arenstorf)->Apply(tolerances)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArkodeOrder8_Arenstorf)->Apply(tolerances)->Unit(benchmark::kMicrosecond);

}  // namespace
