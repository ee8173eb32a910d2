// Right-hand sides of FFR bodies against their peers (per evaluation of the state
// derivative; allocs_per_eval counts what one evaluation allocates):
// - FfrWithoutModes vs RigidBodyOfEqualInertia: a free body, three translations and Cardan
//   angles whose velocities are the angular velocity in body axes (I = diag(1, 2, 3)).
// - FfrOnlyDeforming vs HandWrittenModalOde: 20 modes, constant mass matrix, q'' = M⁻¹(−K·q).
// - FfrNonlinearStiffness/10 and /20: a turned body with first- and second-order stiffness.
// - FlexibleBodyOf100Elements vs HandWrittenSpringMassLoop: the assembly of M and h over 100
//   spring–mass elements (virtual element calls, element views) against a plain loop.
// - FlexibleBodyStateDerivative/0 and /1 vs HandWrittenSpringMassOde: the whole zd of that
//   body (q̇ = u, M and h, ud = M⁻¹h) on the element path (/0) and the flat form (/1), against
//   the same equations by hand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/state_derivative_loop.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"
#include "modules/flexiblebody/ffr/tests/free_bodies.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "testsupport/kernel_test_objects.h"

using JorvakFlexibleBody::FlexibleFfrBody;
using namespace talvix;

namespace {

std::unique_ptr<jorvak_test::EventSystem> system(Jorvak::Object *body) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->getJorvakEnvironment()->setAccelerationOfGravity(Vec3({0, 0, -9.81}));
  sys->addObject(body);
  sys->initialize();
  const double z[12] = {0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 1, 0, 0, 1, 2, 3};
  for (int i = 0; i < 12 && i < sys->getState().size(); ++i) sys->getState()(i) = z[i];
  return sys;
}

void FfrWithoutModes(benchmark::State &state) {
  auto sys = system(ffr_test::ffrWithoutModes());
  jorvak_bench::timeStateDerivative(state, *sys, 11);
}
BENCHMARK(FfrWithoutModes);

void RigidBodyOfEqualInertia(benchmark::State &state) {
  auto *b = ffr_test::rigidBodyOfEqualInertia();
  auto sys = system(b);
  jorvak_bench::timeStateDerivative(state, *sys, 11);
}
BENCHMARK(RigidBodyOfEqualInertia);

// n modes along x with Me = E and K = tridiag(−1, 2 + i, −1).
FlexibleFfrBody *deformingBody(int n) {
  auto *b = new FlexibleFfrBody("B");
  b->setMass(1);
  b->setShapeFunctionIntegral(Mat3xV(n));
  b->setPositionShapeFunctionIntegralArray(std::vector<Mat3xV>(3, Mat3xV(n)));
  std::vector<std::vector<SqrMatV>> S(3, std::vector<SqrMatV>(3, SqrMatV(n)));
  for (int i = 0; i < n; ++i) S[0][0](i, i) = 1;
  b->setShapeFunctionShapeFunctionIntegralArray(S);
  SymMatV K(n);
  for (int i = 0; i < n; ++i) {
    K(i, i) = 2 + i;
    if (i) K(i, i - 1) = -1;
  }
  b->setStiffnessMatrix(K);
  return b;
}

void FfrOnlyDeforming(benchmark::State &state) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(deformingBody(20));
  sys->initialize();
  for (int i = 0; i < 20; ++i) sys->getState()(i) = 0.01 * (i + 1);
  jorvak_bench::timeStateDerivative(state, *sys, 39);
}
BENCHMARK(FfrOnlyDeforming);

// The same ODE by hand on plain arrays: zd = (u, L⁻ᵀL⁻¹(−K·q)) with the factor L of M formed
// once (M = E here, but the substitutions run as for any M).
void HandWrittenModalOde(benchmark::State &state) {
  const int n = 20;
  std::vector<double> K(n * n), L(n * n), z(2 * n), zd(2 * n), f(n);
  for (int i = 0; i < n; ++i) {
    L[i * n + i] = 1;
    K[i * n + i] = 2 + i;
    if (i) K[i * n + i - 1] = K[(i - 1) * n + i] = -1;
    z[i] = 0.01 * (i + 1);
  }
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s -= K[i * n + j] * z[j];
      f[i] = s;
      zd[i] = z[n + i];
    }
    for (int i = 0; i < n; ++i) {
      double s = f[i];
      for (int k = 0; k < i; ++k) s -= L[i * n + k] * f[k];
      f[i] = s / L[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
      double s = f[i];
      for (int k = i + 1; k < n; ++k) s -= L[k * n + i] * f[k];
      f[i] = s / L[i * n + i];
    }
    for (int i = 0; i < n; ++i) zd[n + i] = f[i];
    benchmark::DoNotOptimize(zd.data());
    z[0] += 1e-12;
    sum += zd[2 * n - 1];
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(HandWrittenModalOde);

// A body turned about z by its one rotational coordinate, n modes with first-order stiffness
// matrices K1_l and second-order ones K2_lm (all n × n).
void FfrNonlinearStiffness(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto *b = deformingBody(n);
  std::vector<SqrMatV> K1(n, SqrMatV(n));
  std::vector<std::vector<SqrMatV>> K2(n, std::vector<SqrMatV>(n, SqrMatV(n)));
  for (int l = 0; l < n; ++l)
    for (int i = 0; i < n; ++i) {
      K1[l](i, (i + l) % n) = 0.1;
      for (int m = 0; m < n; ++m) K2[l][m](i, (i + l + m) % n) = 0.01;
    }
  b->setNonlinearStiffnessMatrixOfFirstOrderArray(K1);
  b->setNonlinearStiffnessMatrixOfSecondOrderArray(K2);
  b->setPositionPositionIntegral(SymMat3(EYE));  // J₀ = 2·E: a regular mass matrix
  b->setStateDependentRotation(new Jorvak::RotationAboutAxesXYZ<VecV>);
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  sys->initialize();
  for (int i = 0; i < 3 + n; ++i) sys->getState()(i) = 0.01 * (i + 1);
  jorvak_bench::timeStateDerivative(state, *sys, 2 * (3 + n) - 1);
}
BENCHMARK(FfrNonlinearStiffness)->Arg(10)->Arg(20);

// The chain body with its assembly exposed: M and h cleared as the system clears them, then
// the body's updateM and updateh over its 100 elements.
class AssembledChain : public flexiblebody_test::ChainBody {
 public:
  AssembledChain() : ChainBody("B", 100, 2, 8) {}
  double assemble() {
    resetUpToDate();
    for (int i = 0; i < n; ++i) {
      M(i, i) = 0;
      h[0](i) = 0;
    }
    updateM();
    updateh(0);
    return h[0](n - 1) + M(n - 1, n - 1);
  }
};

void FlexibleBodyOf100Elements(benchmark::State &state) {
  auto *b = new AssembledChain;
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->addObject(b);
  sys->initialize();
  for (int i = 0; i < 100; ++i) sys->getState()(i) = 0.01 * i;
  double sum = 0;
  long allocs = 0, evals = 0;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    sum += b->assemble();
    allocs += jorvak_test::allocations() - before;
    ++evals;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["allocs_per_eval"] = evals ? static_cast<double>(allocs) / evals : 0;
}
BENCHMARK(FlexibleBodyOf100Elements);

// The same assembly by hand: element i's mass and spring force into entry i.
void HandWrittenSpringMassLoop(benchmark::State &state) {
  const int n = 100;
  std::vector<double> q(n), M(n), h(n);
  for (int i = 0; i < n; ++i) q[i] = 0.01 * i;
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) M[i] = h[i] = 0;
    for (int i = 0; i < n; ++i) {
      const double m = 2, k = 8;
      M[i] += m;
      h[i] += -k * q[i];
    }
    benchmark::DoNotOptimize(h.data());
    benchmark::DoNotOptimize(M.data());
    q[0] += 1e-12;
    sum += h[n - 1] + M[n - 1];
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(HandWrittenSpringMassLoop);

} // namespace

namespace {

void FlexibleBodyStateDerivative(benchmark::State &state) {
  auto sys = std::make_unique<jorvak_test::EventSystem>("S");
  sys->setMessageStreamActive(talvix::Atom::Info, false);
  sys->setLeanEvaluation(state.range(0) != 0);
  sys->addObject(new flexiblebody_test::ChainBody("B", 100, 2, 8));
  sys->initialize();
  if (sys->hasLeanEvaluation() != (state.range(0) != 0)) state.SkipWithError(sys->getFlatFormRefusal().c_str());
  for (int i = 0; i < 100; ++i) sys->getState()(i) = 0.01 * i;
  jorvak_bench::timeStateDerivative(state, *sys, 199);
}
BENCHMARK(FlexibleBodyStateDerivative)->Arg(0)->Arg(1);

// The same zd by hand: q̇ = u, element i's mass and spring force into entry i, ud = h / M.
void HandWrittenSpringMassOde(benchmark::State &state) {
  const int n = 100;
  std::vector<double> z(2 * n), zd(2 * n), M(n);
  for (int i = 0; i < n; ++i) z[i] = 0.01 * i;
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) zd[i] = z[n + i];
    for (int i = 0; i < n; ++i) M[i] = zd[n + i] = 0;
    for (int i = 0; i < n; ++i) {
      const double m = 2, k = 8;
      M[i] += m;
      zd[n + i] += -k * z[i];
    }
    for (int i = 0; i < n; ++i) zd[n + i] /= M[i];
    benchmark::DoNotOptimize(zd.data());
    z[0] += 1e-12;
    sum += zd[2 * n - 1];
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(HandWrittenSpringMassOde);

} // namespace
