// N masses (m 1) on the x-axis, each joined to the one before (the first to I) by a
// SpringDamper (c 100, d 0.5, l0 1), integrated by DOPRI5 at 1e-8 over 10 s: the system
// solver's state derivative against a hand-written right-hand side of the same ODE, both
// called from the same DOPRI5 code. Counters: "evaluations" of the right-hand side and
// "allocations_per_evaluation" of the system solver's evaluation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/links/spring_damper.h"
#include "testsupport/allocation_counter.h"
#include "dopri5_run.h"

namespace {

using namespace bench_links;

constexpr double c = 100, d = 0.5, l0 = 1, endTime = 10, tol = 1e-8;

std::unique_ptr<Jorvak::DynamicSystemSolver> chain(int n) {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  auto s = std::make_unique<Jorvak::DynamicSystemSolver>("Chain");
  s->setPlotFeature(Jorvak::plotRecursive, false);
  s->setPlotFeature(Jorvak::glimra, false);
  Jorvak::Frame *previous = s->getFrameI();
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1;
  for (int i = 0; i < n; ++i) {
    auto *b = new Jorvak::RigidBody("M" + std::to_string(i));
    b->setMass(1);
    b->setInertiaTensor(I);
    b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
        new Jorvak::TranslationAlongXAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(i + 1 + (i == n - 1 ? 0.1 : 0));
    s->addObject(b);
    auto *l = new Jorvak::SpringDamper("S" + std::to_string(i));
    l->setForceFunction(new Jorvak::LinearSpringDamperForce(c, d));
    l->setUnloadedLength(l0);
    l->connect(previous, b->getFrameC());
    s->addLink(l);
    previous = b->getFrameC();
  }
  s->initialize();
  return s;
}

// The same ODE by hand: x = positions, v = velocities.
void handRhs(const int *, const double *, const double *z, double *zd, double *, int *ipar) {
  Run *r = runOf(ipar);
  ++r->evaluations;
  const int n = r->n;
  const double *x = z, *v = z + n;
  for (int i = 0; i < n; ++i) {
    zd[i] = v[i];
    zd[n + i] = 0;
  }
  for (int i = 0; i < n; ++i) {
    const double xp = i ? x[i - 1] : 0, vp = i ? v[i - 1] : 0;
    const double f = c * (x[i] - xp - l0) + d * (v[i] - vp);  // tension of spring i
    zd[n + i] -= f;
    if (i) zd[n + i - 1] += f;
  }
}

void systemChain(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto s = chain(n);
  Run r{s.get(), n};
  const talvix::Vec &z0 = s->evalz0();
  std::vector<double> z(z0.begin(), z0.end());
  long evaluations = 0;
  for (auto _ : state) evaluations = integrate(systemRhs, r, z, endTime, tol);
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["allocations_per_evaluation"] = static_cast<double>(allocationsPerEvaluation(r, z));
}

void handChain(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto s = chain(n);  // the same initial state
  Run r{nullptr, n};
  const talvix::Vec &z0 = s->evalz0();
  std::vector<double> z(z0.begin(), z0.end());
  long evaluations = 0;
  for (auto _ : state) evaluations = integrate(handRhs, r, z, endTime, tol);
  state.counters["evaluations"] = static_cast<double>(evaluations);
}

} // namespace

BENCHMARK(systemChain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(handChain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
