// evalzd after resetUpToDate for N independent test objects and for an N-link chain in
// one graph, the same chain written by hand over dpotrf/dpotrs, and the initialisation of
// large systems.
//
// Counters: "per_object" is the time of one evaluation divided by N; "dense_MB" the
// memory of the dense M, LLM and T that the system solver fills with zeros at sizing
// (BM_DenseZeroFill times that filling alone).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "matrix/linear_algebra_lapack.h"
#include "testsupport/kernel_test_objects.h"

namespace {

using Jorvak::DynamicSystemSolver;

// A system that writes no files and prints nothing.
std::unique_ptr<DynamicSystemSolver> quietSystem() {
  auto sys = std::make_unique<DynamicSystemSolver>("Bench");
  sys->setPlotFeature(Jorvak::plotRecursive, false);
  sys->setPlotFeature(Jorvak::glimra, false);
  sys->setMessageStreamActive(talvix::Atom::Info, false);
  talvix::Vec3 g;
  g(1) = -9.81;
  sys->getJorvakEnvironment()->setAccelerationOfGravity(g);
  return sys;
}

std::unique_ptr<DynamicSystemSolver> independentObjects(int n) {
  auto sys = quietSystem();
  for (int i = 0; i < n; ++i) sys->addObject(new jorvak_test::FallingPoint("P" + std::to_string(i)));
  return sys;
}

std::unique_ptr<DynamicSystemSolver> chain(int n) {
  auto sys = quietSystem();
  jorvak_test::ChainLink *prev = nullptr;
  for (int i = 0; i < n; ++i) {
    auto *link = new jorvak_test::ChainLink("L" + std::to_string(i), prev);
    sys->addObject(link);
    prev = link;
  }
  return sys;
}

void evaluate(benchmark::State &state, std::unique_ptr<DynamicSystemSolver> sys) {
  sys->initialize();
  talvix::Vec &z = sys->getState();
  sys->evalz0();
  for (int i = 0; i < z.size(); ++i) z(i) = 0.01 * i;
  for (auto _ : state) {
    sys->resetUpToDate();
    benchmark::DoNotOptimize(sys->evalzd()(0));
  }
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

void BM_EvalzdIndependent(benchmark::State &state) { evaluate(state, independentObjects(state.range(0))); }
BENCHMARK(BM_EvalzdIndependent)->Arg(10)->Arg(50)->Arg(500);

void BM_EvalzdChain(benchmark::State &state) { evaluate(state, chain(state.range(0))); }
BENCHMARK(BM_EvalzdChain)->Arg(10)->Arg(50)->Arg(200);

// The chain by hand: the same mass matrix (2 on the diagonal, −0.5 beside it) and forces
// assembled in one dense column-major block, factorised with dpotrf and solved with dpotrs.
void BM_ChainHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<double> q(n), u(n), M(static_cast<size_t>(n) * n), rhs(n), qd(n);
  for (int i = 0; i < n; ++i) {
    q[i] = 0.01 * i;
    u[i] = 0.01 * (n + i);
  }
  const char uplo = 'L';
  const int nrhs = 1;
  int info = 0;
  for (auto _ : state) {
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) M[i + static_cast<size_t>(j) * n] = 0;
    for (int i = 0; i < n; ++i) rhs[i] = 0;
    for (int i = 0; i < n; ++i) {
      M[i + static_cast<size_t>(i) * n] += 2;
      if (i > 0) M[i + static_cast<size_t>(i - 1) * n] += -0.5;
      const double dq = q[i] - (i > 0 ? q[i - 1] : 0.0);
      rhs[i] += -dq - 0.1 * u[i];
      if (i > 0) rhs[i - 1] += dq;
      qd[i] = u[i];
    }
    dpotrf_(&uplo, &n, M.data(), &n, &info, 1);
    dpotrs_(&uplo, &n, &nrhs, M.data(), &n, rhs.data(), &n, &info, 1);
    benchmark::DoNotOptimize(rhs[0]);
    benchmark::DoNotOptimize(qd[0]);
  }
}
BENCHMARK(BM_ChainHandWritten)->Arg(10)->Arg(50)->Arg(200);

// Building and initialising whole systems; the dense M, LLM (uSize²) and T (qSize·uSize)
// are filled with zeros at sizing, which grows with N².
void initialise(benchmark::State &state, std::unique_ptr<DynamicSystemSolver> (*build)(int)) {
  const int n = static_cast<int>(state.range(0));
  double denseMB = 0;
  for (auto _ : state) {
    auto sys = build(n);
    sys->initialize();
    const double u = sys->getuSize(0), q = sys->getqSize();
    denseMB = (2 * u * u + q * u) * sizeof(double) / 1e6;
    state.PauseTiming();
    sys.reset();
    state.ResumeTiming();
  }
  state.counters["dense_MB"] = denseMB;
}

void BM_InitIndependent(benchmark::State &state) { initialise(state, independentObjects); }
BENCHMARK(BM_InitIndependent)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_InitChain(benchmark::State &state) { initialise(state, chain); }
BENCHMARK(BM_InitChain)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The dense M, LLM and T of the systems above alone, made and zero-filled as the system
// solver makes them at sizing (u = q = 3 per independent object, 1 per chain link): what
// initialisation spends on them, so that the rest of it can be told apart. Each round gets
// fresh pages, as a new system does: glibc would otherwise keep the freed blocks for the
// next round (its mmap threshold grows with what was freed), which a fixed threshold stops.
void BM_DenseZeroFill(benchmark::State &state) {
  const int u = static_cast<int>(state.range(0));
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  for (auto _ : state) {
    talvix::SymMat M, LLM;
    talvix::Mat T;
    M.resize(u, talvix::INIT, 0.);
    T.resize(u, u, talvix::INIT, 0.);
    LLM.resize(u, talvix::INIT, 0.);
    benchmark::DoNotOptimize(M());
    benchmark::DoNotOptimize(T());
    benchmark::DoNotOptimize(LLM());
  }
  state.counters["dense_MB"] = 3.0 * u * u * sizeof(double) / 1e6;
}
BENCHMARK(BM_DenseZeroFill)->Arg(375)->Arg(750)->Arg(1500)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
