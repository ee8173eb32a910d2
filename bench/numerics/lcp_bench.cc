// LinearComplementarityProblem with the strategy LemkeOnly on M = A·Aᵀ/n + I, q normally
// distributed (fixed seed), n = 10 ... 200, against Siconos' lcp_lexicolemke on the same
// problems. Counters: the pivots, the allocations per solve after the first (LemkeOnly), the
// largest difference of the two solutions z (siconos).

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/numerics/linear_complementarity_problem.h"
#include "testsupport/allocation_counter.h"

#include <LCP_Solvers.h>
#include <LinearComplementarityProblem.h>
#include <NumericsMatrix.h>
#include <SolverOptions.h>
#include <lcp_cst.h>

using talvix::SymMat;
using talvix::Vec;

namespace {

// The data of the problem w = M z + q with w >= 0, z >= 0 and w^T z = 0.
struct Problem {
  SymMat M;
  Vec q;
};

Problem randomSpd(int n) {
  // The seed depends on n alone, so both benchmarks get the same problem for the same size.
  std::mt19937 gen(20261218u + n);
  std::normal_distribution<double> normal;
  talvix::SqrMat A(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      A(i, j) = normal(gen);
  Problem p{SymMat(n), Vec(n)};
  for (int i = 0; i < n; ++i) {
    // Sets the lower triangle only; SiconosLexicoLemke later reads p.M(i, j) for j > i too and
    // relies on the symmetric type for it.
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
  // One more solve outside the timing, on the object the loop has already used, so first-time
  // allocations do not count.
  state.counters["allocations_per_solve"] = static_cast<double>(jorvak_test::allocationsOf([&] { lcp.solve(); }));
}

void SiconosLexicoLemke(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const Problem p = randomSpd(n);
  std::vector<double> Mdata(static_cast<size_t>(n) * n), q(n), z(n), w(n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      Mdata[static_cast<size_t>(j) * n + i] = p.M(i, j);  // column-major
  for (int i = 0; i < n; ++i)
    q[i] = p.q(i);
  ::LinearComplementarityProblem problem;
  problem.size = n;
  // Wraps Mdata without copying it, as q.data() is for q; both vectors must outlive the problem.
  problem.M = NM_create_from_data(NM_DENSE, n, n, Mdata.data());
  problem.q = q.data();
  SolverOptions *options = solver_options_create(SICONOS_LCP_LEMKE);
  int info = 0;
  for (auto _ : state) {
    lcp_lexicolemke(&problem, z.data(), w.data(), &info, options);
    benchmark::DoNotOptimize(z.data());
  }
  Jorvak::LinearComplementarityProblem lcp(p.M, p.q, Jorvak::LemkeOnly);
  const talvix::Vec &x = lcp.solve();
  double diff = 0;
  for (int i = 0; i < n; ++i)
    diff = std::max(diff, std::fabs(x(n + i) - z[i]));
  state.counters["info"] = info;
  state.counters["max_z_difference"] = diff;
  solver_options_delete(options);
  // NM_free would also free matrix0, and the destructor of Mdata would then free the same memory
  // again.
  problem.M->matrix0 = nullptr;  // the data is ours
  NM_free(problem.M);
}
BENCHMARK(SiconosLexicoLemke)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(LemkeOnly)->Arg(10)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}
