// N = 10, 100, 1000, 3000 elastic nodes (V 1e-3 m³, E0 2e9 Pa, no air) joined by N − 1 rigid lines
// (L 1 m, d 10 mm, ρ 850 kg/m³), the first node fed with 1e-4 m³/s by a constrained line.
// BM_NodeChainEvalzd evaluates the system's state derivative at a new time each iteration
// (resetUpToDate, evalzd); BM_NodeChainHandWritten computes m·Q̇_i = p_i − p_{i+1} and
// ṗ_i = E(p_i)/V·(Q_{i−1} − Q_i) over the same state in plain loops, E through the same
// bulk modulus law; BM_NodeChainElementPath the system with its flat form switched off.
// Counter "allocs_per_eval": allocations of the timing thread per
// evaluation.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "kernel/functions/constant_function.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_lines.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/kernel_test_objects.h"

namespace {

using namespace JorvakHydraulics;

constexpr double Q0 = 1e-4, V = 1e-3, E0 = 2e9, rho = 850, length = 1, d = 0.01;

struct Network {
  explicit Network(int n, bool flat = true) : sys(std::make_unique<jorvak_test::EventSystem>("Network")) {
    sys->setMessageStreamActive(talvix::Atom::Info, false);
    sys->setLeanEvaluation(flat);
    auto *env = new HydraulicEnvironment;
    env->setConstantSpecificMass(rho);
    env->setConstantKinematicViscosity(4e-5);
    env->setBasicBulkModulus(E0);
    env->setKappa(1.4);
    env->setEnvironmentPressure(1e5);
    env->setFluidTemperature(313.16);
    env->setMessageStreamActive(talvix::Atom::Info, false);
    env->initializeFluidData();
    sys->addEnvironment(env);
    auto *feed = new ConstrainedLine("feed");
    feed->setQFunction(new Jorvak::ConstantFunction<double(double)>(Q0));
    sys->addObject(feed);
    std::vector<ElasticNode *> nodes;
    for (int i = 0; i < n; ++i) {
      auto *node = new ElasticNode("node" + std::to_string(i));
      node->setVolume(V);
      node->setp0(1e5 + 1e3 * i);
      sys->addLink(node);
      nodes.push_back(node);
    }
    nodes[0]->addInFlow(feed);
    for (int i = 0; i + 1 < n; ++i) {
      auto *line = new RigidLine("line" + std::to_string(i));
      line->setLength(length);
      line->setDiameter(d);
      sys->addObject(line);
      nodes[i]->addOutFlow(line);
      nodes[i + 1]->addInFlow(line);
    }
    sys->initialize();
    auto &z = sys->getState();
    for (int i = 0; i < z.size(); ++i) z(i) = i < n - 1 ? 1e-5 * (i % 7) : 1e5 + 1e3 * (i % 11);
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
};

void timeNetwork(benchmark::State &state, bool flat) {
  const int n = static_cast<int>(state.range(0));
  Network net(n, flat);
  double t = 0, sum = 0;
  long allocs = 0, evals = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    net.sys->setTime(t += 1e-6);
    net.sys->resetUpToDate();
    sum += net.sys->evalzd()(n - 1);
    allocs += jorvak_test::allocations() - before;
    ++evals;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_eval"] = evals ? static_cast<double>(allocs) / evals : 0;
  state.SetComplexityN(n);
}

void BM_NodeChainEvalzd(benchmark::State &state) { timeNetwork(state, true); }
void BM_NodeChainElementPath(benchmark::State &state) { timeNetwork(state, false); }

void BM_NodeChainHandWritten(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const double m = rho * length / (3.141592653589793 * d * d * 0.25);
  OilBulkModulus E("E", E0, 1e5, 1.4, 0);
  std::vector<double> Q(n - 1), p(n), Qd(n - 1), pd(n);
  for (int i = 0; i < n - 1; ++i) Q[i] = 1e-5 * (i % 7);
  for (int i = 0; i < n; ++i) p[i] = 1e5 + 1e3 * ((n - 1 + i) % 11);
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i + 1 < n; ++i) Qd[i] = (p[i] - p[i + 1]) / m;
    for (int i = 0; i < n; ++i) {
      const double in = i == 0 ? Q0 : Q[i - 1], out = i + 1 < n ? Q[i] : 0;
      pd[i] = E(p[i]) / V * (in - out);
    }
    benchmark::DoNotOptimize(Qd.data());
    benchmark::DoNotOptimize(pd.data());
    benchmark::ClobberMemory();
    sum += pd[n - 1];
  }
  benchmark::DoNotOptimize(sum);
  state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_NodeChainEvalzd)->RangeMultiplier(10)->Range(10, 1000)->Arg(3000)->Complexity(benchmark::oN);
BENCHMARK(BM_NodeChainElementPath)->RangeMultiplier(10)->Range(10, 1000)->Arg(3000)->Complexity(benchmark::oN);
BENCHMARK(BM_NodeChainHandWritten)->RangeMultiplier(10)->Range(10, 1000)->Arg(3000)->Complexity(benchmark::oN);
