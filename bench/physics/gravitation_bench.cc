// N = 50 free point bodies (translation along x, y, z; mass 1e10 kg) on a ring, each pair
// joined by a gravitation link (1225 links). BM_GravitationEvalzd evaluates the system's
// state derivative at a new time each iteration (resetUpToDate, evalzd);
// BM_GravitationHandWritten forms the same accelerations with a plain pairwise loop over the
// same positions; BM_GravitationElementPath the system with its flat form switched off.
// Counter "allocs_per_eval": allocations of the timing thread per evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "modules/physics/universal_gravitation.h"
#include "bench/state_derivative_loop.h"
#include "testsupport/kernel_test_objects.h"

namespace {

constexpr int n = 50;
constexpr double mass = 1e10, G = 6.67408e-11;

struct Cloud {
  explicit Cloud(bool flat = true) : sys(std::make_unique<jorvak_test::EventSystem>("Cloud")) {
    sys->setMessageStreamActive(talvix::Atom::Info, false);
    sys->setLeanEvaluation(flat);
    std::vector<Jorvak::RigidBody *> bodies;
    for (int i = 0; i < n; ++i) {
      auto *b = new Jorvak::RigidBody("B" + std::to_string(i));
      b->setMass(mass);
      talvix::SymMat3 I;
      I(0, 0) = I(1, 1) = I(2, 2) = 1;
      b->setInertiaTensor(I);
      b->setTranslation(
          static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>));
      const double a = 2 * M_PI * i / n;
      b->setGeneralizedInitialPosition(talvix::Vec({10 * std::cos(a), 10 * std::sin(a), 0.1 * i}));
      sys->addObject(b);
      bodies.push_back(b);
    }
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        auto *g = new JorvakPhysics::UniversalGravitation("G" + std::to_string(i) + "_" + std::to_string(j));
        g->connect(bodies[i], bodies[j]);
        sys->addLink(g);
      }
    sys->initialize();
    sys->setState(sys->evalz0());
    for (int i = 0; i < 3 * n; ++i) x.push_back(sys->getState()(i));
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  std::vector<double> x;
};

void BM_GravitationEvalzd(benchmark::State &state) {
  Cloud cloud;
  jorvak_bench::timeStateDerivative(state, *cloud.sys, 3 * n);
}

void BM_GravitationElementPath(benchmark::State &state) {
  Cloud cloud(false);
  jorvak_bench::timeStateDerivative(state, *cloud.sys, 3 * n);
}

void BM_GravitationHandWritten(benchmark::State &state) {
  Cloud cloud;
  const std::vector<double> &x = cloud.x;
  std::vector<double> a(3 * n);
  for (auto _ : state) {
    for (double &v : a) v = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        const double d0 = x[3 * j] - x[3 * i], d1 = x[3 * j + 1] - x[3 * i + 1], d2 = x[3 * j + 2] - x[3 * i + 2];
        const double d = std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
        const double f = G * mass * mass / (d * d * d);
        a[3 * i] += f * d0 / mass;
        a[3 * i + 1] += f * d1 / mass;
        a[3 * i + 2] += f * d2 / mass;
        a[3 * j] -= f * d0 / mass;
        a[3 * j + 1] -= f * d1 / mass;
        a[3 * j + 2] -= f * d2 / mass;
      }
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
}

} // namespace

BENCHMARK(BM_GravitationEvalzd);
BENCHMARK(BM_GravitationElementPath);
BENCHMARK(BM_GravitationHandWritten);
