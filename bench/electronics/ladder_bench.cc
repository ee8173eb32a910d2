// A ladder of M R–L meshes fed by a 10 V source: rungs k = 1 … M (R 1, L 0.1) from node k to
// ground, rails (R 0.5, L 0.05) from node k to node k + 1. BM_LadderEvalzd evaluates the
// system's state derivative at a new time each iteration (BM_LadderElementPath with its flat
// form switched off, element by element); BM_LadderHandWritten forms the
// same mesh equations (tridiagonal inductance, mesh voltages) and solves them by the Thomas
// algorithm. BM_LadderAnalysis initialises the solver of a ladder of 1000 components (the
// analysis runs once per initialisation). Counter "allocs_per_eval" as in the other benches.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/functions/constant_function.h"
#include "modules/electronics/electronic_links.h"
#include "modules/electronics/inductor.h"
#include "bench/state_derivative_loop.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakElectronics;

namespace {

struct Ladder {
  explicit Ladder(int meshes, bool flat = true) : sys(std::make_unique<jorvak_test::EventSystem>("Ladder")) {
    sys->setMessageStreamActive(talvix::Atom::Info, false);
    sys->setLeanEvaluation(flat);
    auto *V = add(new VoltageSource("V"));
    V->setVoltageSignal(new Jorvak::ConstantFunction<talvix::VecV(double)>(10));
    Terminal *ground = V->getTerminal("A"), *node = V->getTerminal("B");
    for (int k = 0; k < meshes; ++k) {
      auto rail = pair("rail" + std::to_string(k), 0.5, 0.05);
      connectTerminal(node, rail.first);
      auto rung = pair("rung" + std::to_string(k), 1, 0.1);
      connectTerminal(rail.second, rung.first);
      connectTerminal(rung.second, ground);
      node = rail.second;
    }
    sys->initialize();
  }
  template <class T>
  T *add(T *c) {
    sys->addModel(c);
    return c;
  }
  // A resistor and an inductor in series: their outer terminals.
  std::pair<Terminal *, Terminal *> pair(const std::string &name, double R, double L) {
    auto *r = add(new Resistor("R" + name));
    auto *l = add(new Inductor("L" + name));
    r->setResistance(R);
    l->setInductance(L);
    connectTerminal(r->getTerminal("B"), l->getTerminal("A"));
    return {r->getTerminal("A"), l->getTerminal("B")};
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

void timeLadder(benchmark::State &state, bool flat) {
  Ladder ladder(100, flat);
  if (ladder.sys->hasLeanEvaluation() != flat) state.SkipWithError(ladder.sys->getFlatFormRefusal().c_str());
  jorvak_bench::timeStateDerivative(state, *ladder.sys, 0);
}
void BM_LadderEvalzd(benchmark::State &state) { timeLadder(state, true); }
void BM_LadderElementPath(benchmark::State &state) { timeLadder(state, false); }

// Mesh k runs through rail k, rung k and back through rung k − 1 (mesh 0: the source).
void BM_LadderHandWritten(benchmark::State &state) {
  const int m = 100;
  std::vector<double> i(m, 0.1), q(m, 0.0), a(m), b(m), c(m), rhs(m), cp(m), dp(m);
  for (auto _ : state) {
    for (int k = 0; k < m; ++k) {
      const double Lr = 0.05, Lg = 0.1;
      b[k] = Lr + Lg + (k > 0 ? Lg : 0);
      a[k] = k > 0 ? -Lg : 0;
      c[k] = k + 1 < m ? -Lg : 0;
      rhs[k] = (k == 0 ? 10 : 0) - 0.5 * i[k] - 1 * (i[k] - (k + 1 < m ? i[k + 1] : 0)) -
               (k > 0 ? 1 * (i[k] - i[k - 1]) : 0);
    }
    cp[0] = c[0] / b[0];
    dp[0] = rhs[0] / b[0];
    for (int k = 1; k < m; ++k) {
      const double den = b[k] - a[k] * cp[k - 1];
      cp[k] = c[k] / den;
      dp[k] = (rhs[k] - a[k] * dp[k - 1]) / den;
    }
    for (int k = m - 2; k >= 0; --k) dp[k] -= cp[k] * dp[k + 1];
    for (int k = 0; k < m; ++k) q[k] = i[k];
    benchmark::DoNotOptimize(dp.data());
    benchmark::DoNotOptimize(q.data());
  }
}

void BM_LadderAnalysis(benchmark::State &state) {
  for (auto _ : state) {
    Ladder ladder(250);  // 1 + 4·250 = 1001 components
    benchmark::DoNotOptimize(ladder.sys.get());
  }
}

} // namespace

BENCHMARK(BM_LadderEvalzd);
BENCHMARK(BM_LadderElementPath);
BENCHMARK(BM_LadderHandWritten);
BENCHMARK(BM_LadderAnalysis)->Unit(benchmark::kMillisecond);
