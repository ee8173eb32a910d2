#ifndef JORVAK_BENCH_STATE_DERIVATIVE_LOOP_H
#define JORVAK_BENCH_STATE_DERIVATIVE_LOOP_H

// The timing loop of a system's state derivative: each iteration advances the time by 1 ms,
// marks the system out of date and evaluates zd, reading its entry `component` so that the
// evaluation stays. The counter allocs_per_eval shows what an evaluation allocates (0 on a
// sound hot path); the program must link jorvak_allocation_counter.

#include <benchmark/benchmark.h>

#include "kernel/core/dynamic_system_solver.h"
#include "testsupport/allocation_counter.h"

namespace jorvak_bench {

inline void timeStateDerivative(benchmark::State &state, Jorvak::DynamicSystemSolver &sys, int component) {
  double t = 0, sum = 0;
  long allocs = 0, evals = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    sys.setTime(t += 1e-3);
    sys.resetUpToDate();
    sum += sys.evalzd()(component);
    allocs += jorvak_test::allocations() - before;
    ++evals;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_eval"] = evals ? static_cast<double>(allocs) / evals : 0;
}

} // namespace jorvak_bench

#endif
