// Chains of N = 10, 100, 1000 first-order lags (x_i' = -x_i + x_{i-1}, x_0' = -x_0 + u) fed by
// a function sensor of the constant 1. BM_LagChainEvalzd evaluates the system's state
// derivative at a new time each iteration (resetUpToDate, evalzd): every lag reads its
// input once through evalSignal. BM_LagChainHandWritten runs the same arithmetic over the
// same state values as a plain loop; BM_LagChainElementPath the system with its flat form
// switched off (element by element). Counter "allocs_per_eval": allocations of the timing
// thread per evaluation (the function sensor's result is the only one).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/functions/constant_function.h"
#include "modules/control/object_sensors.h"
#include "modules/control/transfer_systems.h"
#include "bench/state_derivative_loop.h"
#include "testsupport/kernel_test_objects.h"

namespace {

using talvix::MatV;
using talvix::VecV;

struct Chain {
  explicit Chain(int n, bool flat = true) : sys(std::make_unique<jorvak_test::EventSystem>("Chain")) {
    sys->setMessageStreamActive(talvix::Atom::Info, false);
    sys->setLeanEvaluation(flat);
    auto *u = new JorvakControl::FunctionSensor("u", new Jorvak::ConstantFunction<VecV(double)>(1));
    sys->addLink(u);
    JorvakControl::Signal *in = u;
    for (int i = 0; i < n; ++i) {
      auto *lag = new JorvakControl::LinearTransferSystem("lag" + std::to_string(i));
      lag->setInputSignal(in);
      lag->setSystemMatrix(MatV(1, 1, talvix::INIT, -1.));
      lag->setInputMatrix(MatV(1, 1, talvix::INIT, 1.));
      sys->addLink(lag);
      in = lag;
    }
    sys->initialize();
    for (int i = 0; i < n; ++i) sys->getState()(i) = 1.0 / (i + 1);
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

void BM_LagChainEvalzd(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Chain chain(n);
  jorvak_bench::timeStateDerivative(state, *chain.sys, n - 1);
  state.SetComplexityN(n);
}

void BM_LagChainElementPath(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  Chain chain(n, false);
  jorvak_bench::timeStateDerivative(state, *chain.sys, n - 1);
}

void BM_LagChainHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> x(n), xd(n);
  for (int i = 0; i < n; ++i) x[i] = 1.0 / (i + 1);
  double sum = 0;
  for (auto _ : state) {
    double u = 1;
    for (int i = 0; i < n; ++i) {
      xd[i] = -1. * x[i] + 1. * u;
      u = x[i];
    }
    benchmark::DoNotOptimize(xd.data());
    benchmark::ClobberMemory();
    sum += xd[n - 1];
  }
  benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_LagChainEvalzd)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
BENCHMARK(BM_LagChainElementPath)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_LagChainHandWritten)->Arg(10)->Arg(100)->Arg(1000);
