// LinearComplementarityProblem with the strategy LemkeOnly on M = A·Aᵀ/n + I, q normally
// distributed (fixed seed), n = 10 ... 200; the Lemke algorithm alone beside it.

#include <benchmark/benchmark.h>
#include <random>
#include "kernel/numerics/linear_complementarity_problem.h"

using talvix::SymMat;
using talvix::Vec;

namespace {

struct Problem {
  SymMat M;
  Vec q;
};

Problem randomSpd(int n) {
  std::mt19937 gen(20261218u + n);
  std::normal_distribution<double> normal;
  talvix::SqrMat A(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      A(i, j) = normal(gen);
  Problem p{SymMat(n), Vec(n)};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k)
        s += A(i, k) * A(j, k);
      p.M(i, j) = s / n + (i == j ? 1 : 0);
    }
    p.q(i) = normal(gen);
  }
  return p;
}

void LemkeOnly(benchmark::State &state) {
  const Problem p = randomSpd(static_cast<int>(state.range(0)));
  Jorvak::LinearComplementarityProblem lcp(p.M, p.q, Jorvak::LemkeOnly);
  for (auto _ : state)
    benchmark::DoNotOptimize(lcp.solve());
  state.counters["pivots"] = lcp.getLemkeSolver().getSteps();
}
BENCHMARK(LemkeOnly)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}
