// RKSUITE's (4,5) pair on Arenstorf's orbit (one period; the closed orbit is its own
// reference) against DOPRI5 and SUNDIALS ARKODE's explicit method of order 5 (ERKStep's
// default order-5 table) at equal accuracy: for each RKSUITE tolerance the loosest
// tolerance of a fine ladder at which the peer is at least as accurate is chosen. Every
// code keeps its storage across iterations, so an iteration times one integration.
//
// Counters: "error" the largest error of a component after one period, "f_evals" the
// evaluations of the right-hand side, "peer_tol" the peer's tolerance.
#include <benchmark/benchmark.h>

#include <arkode/arkode_erkstep.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench/rk/arenstorf_runs.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/rksuite.h"
#include "testsupport/reference_problems.h"

namespace {

using arenstorf_bench::ArkodeRun;
using arenstorf_bench::evaluations;
using arenstorf_bench::noOutput;
using arenstorf_bench::orbitError;

void rksuiteRhs(const double* t, const double* y, double* yp) {
  ++evaluations;
  jorvak_test::arenstorf(*t, y, yp, nullptr);
}

// RKSUITE, METHOD 2, one CT call per step up to the period; thresholds at the tolerance.
class RksuiteRun {
 public:
  RksuiteRun() : work_(14 * 4) {}
  double run(double tol) {
    int neq = 4, method = 2, errass = 0, mesage = 0, lenwrk = static_cast<int>(work_.size()), flag = 0;
    double t0 = 0.0, tend = jorvak_test::arenstorfPeriod, h0 = 0.0, t = 0.0, taken = 0.0;
    const double thres[4] = {tol, tol, tol, tol};
    setup_(&neq, &t0, jorvak_test::arenstorfStart, &tend, &tol, thres, &method, "C", &errass, &h0, work_.data(),
           &lenwrk, &mesage, 1);
    while (t < tend) {
      ct_(rksuiteRhs, &t, y_, yp_, work_.data(), &flag, &taken);
      if (flag != 1 && flag != 3) {
        std::fprintf(stderr, "RKSUITE failed: flag %d\n", flag);
        break;
      }
    }
    return orbitError(y_);
  }

 private:
  std::vector<double> work_;
  double y_[4], yp_[4];
};

class Dopri5Run {
 public:
  Dopri5Run() : work_(8 * 4 + 20), iwork_(20) {}
  double run(double tol) {
    std::fill(work_.begin(), work_.end(), 0.0);
    std::fill(iwork_.begin(), iwork_.end(), 0);
    iwork_[0] = 10000000;
    std::copy(jorvak_test::arenstorfStart, jorvak_test::arenstorfStart + 4, y_);
    int n = 4, itol = 0, iout = 0, idid = 0, idata = 0;
    int lwork = static_cast<int>(work_.size()), liwork = static_cast<int>(iwork_.size());
    double x = 0.0, xend = jorvak_test::arenstorfPeriod, rdata = 0.0;
    dopri5_(&n, arenstorf_bench::rhs, &x, y_, &xend, &tol, &tol, &itol, noOutput, &iout, work_.data(), &lwork, iwork_.data(),
            &liwork, &rdata, &idata, &idid);
    if (idid != 1) std::fprintf(stderr, "DOPRI5 failed: IDID = %d\n", idid);
    return orbitError(y_);
  }

 private:
  std::vector<double> work_;
  std::vector<int> iwork_;
  double y_[4];
};

// The RKSUITE tolerances of the comparison: 10^-arg.
void tolerances(benchmark::internal::Benchmark* b) {
  for (int k : {6, 8, 10}) b->Arg(k);
}

double rksuiteTarget(const benchmark::State& state) {
  return RksuiteRun().run(std::pow(10.0, -static_cast<double>(state.range(0))));
}

// Loosest tolerance of the ladder (factor 10^(1/8)) at which run is as accurate as target.
double matchedTolerance(const std::function<double(double)>& run, double target) {
  for (int k = 0; k <= 100; ++k) {
    const double t = std::pow(10.0, -2.0 - k / 8.0);
    if (run(t) <= target) return t;
  }
  return 1e-15;
}

template <class Run>
void timed(benchmark::State& state, Run& code, double tol) {
  double error = 0.0;
  for (auto _ : state) {
    evaluations = 0;
    error = code.run(tol);
    benchmark::DoNotOptimize(error);
  }
  state.counters["error"] = error;
  state.counters["f_evals"] = static_cast<double>(evaluations);
  state.counters["peer_tol"] = tol;
}

void BM_RksuiteRK45_Arenstorf(benchmark::State& state) {
  RksuiteRun code;
  timed(state, code, std::pow(10.0, -static_cast<double>(state.range(0))));
}

void BM_Dopri5_MatchedToRksuite(benchmark::State& state) {
  Dopri5Run peer;
  const double tol = matchedTolerance([&](double t) { return peer.run(t); }, rksuiteTarget(state));
  timed(state, peer, tol);
}

void BM_ArkodeOrder5_MatchedToRksuite(benchmark::State& state) {
  ArkodeRun peer([](void* m) { ERKStepSetOrder(m, 5); });
  const double tol = matchedTolerance([&](double t) { return peer.run(t); }, rksuiteTarget(state));
  timed(state, peer, tol);
}

BENCHMARK(BM_RksuiteRK45_Arenstorf)->Apply(tolerances)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dopri5_MatchedToRksuite)->Apply(tolerances)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArkodeOrder5_MatchedToRksuite)->Apply(tolerances)->Unit(benchmark::kMicrosecond);

}  // namespace
