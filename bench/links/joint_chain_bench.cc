// A planar chain of N rods (m 1, L 1, inertia 1/12 about the centre) hanging from the
// origin, released straight at 30° from the vertical, integrated over 10 s at 1e-6:
//  - jointChain: every rod in x, y and φ, held by Joints with bilateral laws, the constraint
//    forces solved by the "direct" strategy at every evaluation (DOPRI5);
//  - minimalChain: the same chain in its relative angles, each rod's kinematics given
//    relative to the end of the rod before it (DOPRI5);
//  - simbodyChain: the same chain of pin joints in Simbody (Runge-Kutta-Merson).
// Counters: "evaluations" (right-hand sides, or Simbody's realizations of accelerations),
// "us_per_evaluation" (processor time of one run over the evaluations), and the system
// solver's "allocations_per_evaluation".
//  - mujocoRk4Chain: the same chain in MuJoCo with its fixed-step RK4: processor time per step
//    at 0.5 ms, and the largest step whose tip error at 10 s is no larger than that of the
//    minimal chain's DOPRI5 run at 1e-6, both errors against DOPRI5 at 1e-12.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cmath>
#include <memory>
#include <sstream>

#include <Simbody.h>

#include "bench/bodies/mujoco_chain.h"
#include "dopri5_run.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/rotation_about_axis.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"
#include "testsupport/allocation_counter.h"

namespace {

using namespace bench_links;
using talvix::Vec;
using talvix::Vec3;

constexpr double endTime = 10, tol = 1e-6, gravity = 9.81;
const double startAngle = -M_PI / 2 + M_PI / 6;  // the rods' x-axis, 30° off the downward vertical

std::unique_ptr<Jorvak::DynamicSystemSolver> newSystem() {
  for (auto type : {talvix::Atom::Info, talvix::Atom::Status})
    talvix::Atom::setCurrentMessageStream(type, std::make_shared<bool>(false), std::make_shared<std::ostringstream>());
  auto s = std::make_unique<Jorvak::DynamicSystemSolver>("Chain");
  s->setPlotFeature(Jorvak::plotRecursive, false);
  s->setPlotFeature(Jorvak::glimra, false);
  Vec3 g;
  g(1) = -gravity;
  s->getJorvakEnvironment()->setAccelerationOfGravity(g);
  return s;
}

// A rod with the frames Top and Bottom at its ends, along its x-axis.
Jorvak::RigidBody *rod(int i, Jorvak::FixedRelativeFrame *&top, Jorvak::FixedRelativeFrame *&bottom) {
  auto *b = new Jorvak::RigidBody("Rod" + std::to_string(i));
  b->setMass(1);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1.0 / 12;
  b->setInertiaTensor(I);
  top = new Jorvak::FixedRelativeFrame("Top", Vec3({-0.5, 0, 0}));
  bottom = new Jorvak::FixedRelativeFrame("Bottom", Vec3({0.5, 0, 0}));
  b->addFrame(top);
  b->addFrame(bottom);
  return b;
}

std::unique_ptr<Jorvak::DynamicSystemSolver> jointChain(int n) {
  auto s = newSystem();
  Jorvak::Frame *previous = s->getFrameI();
  talvix::Mat3xV D(2);
  D(0, 0) = D(1, 1) = 1;
  for (int i = 0; i < n; ++i) {
    Jorvak::FixedRelativeFrame *top, *bottom;
    auto *b = rod(i, top, bottom);
    b->setTranslation(static_cast<Jorvak::Function<Vec3(talvix::VecV)> *>(new Jorvak::TranslationAlongAxesXY<talvix::VecV>));
    b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(new Jorvak::RotationAboutZAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(
        Vec({(i + 0.5) * std::cos(startAngle), (i + 0.5) * std::sin(startAngle), startAngle}));
    s->addObject(b);
    auto *j = new Jorvak::Joint("J" + std::to_string(i));
    j->connect(previous, top);
    j->setForceDirection(D);
    j->setForceLaw(new Jorvak::BilateralConstraint);
    s->addLink(j);
    previous = bottom;
  }
  s->setSmoothSolver(Jorvak::DynamicSystemSolver::direct);
  s->initialize();
  return s;
}

std::unique_ptr<Jorvak::DynamicSystemSolver> minimalChain(int n) {
  auto s = newSystem();
  Jorvak::Frame *previous = s->getFrameI();
  for (int i = 0; i < n; ++i) {
    Jorvak::FixedRelativeFrame *top, *bottom;
    auto *b = rod(i, top, bottom);
    b->setFrameForKinematics(top);
    b->setFrameOfReference(previous);
    b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(new Jorvak::RotationAboutZAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(i == 0 ? startAngle : 0.);
    s->addObject(b);
    previous = bottom;
  }
  s->initialize();
  return s;
}

void runSystem(benchmark::State &state, std::unique_ptr<Jorvak::DynamicSystemSolver> s) {
  Run r{s.get(), static_cast<int>(state.range(0))};
  const talvix::Vec &z0 = s->evalz0();
  std::vector<double> z(z0.begin(), z0.end());
  long evaluations = 0;
  double seconds = 0;
  for (auto _ : state) {
    const std::clock_t t0 = std::clock();
    evaluations = integrate(systemRhs, r, z, endTime, tol);
    seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["us_per_evaluation"] = 1e6 * seconds / static_cast<double>(evaluations);
  state.counters["allocations_per_evaluation"] = static_cast<double>(allocationsPerEvaluation(r, z));
}

void jointChainBench(benchmark::State &state) { runSystem(state, jointChain(static_cast<int>(state.range(0)))); }
void minimalChainBench(benchmark::State &state) { runSystem(state, minimalChain(static_cast<int>(state.range(0)))); }

void simbodyChainBench(benchmark::State &state) {
  using namespace SimTK;
  const int n = static_cast<int>(state.range(0));
  MultibodySystem system;
  SimbodyMatterSubsystem matter(system);
  GeneralForceSubsystem forces(system);
  Force::UniformGravity(forces, matter, SimTK::Vec3(0, -gravity, 0));
  // Body frame at the rod's top end, the rod along x: inertia about the end.
  const Body::Rigid body(MassProperties(1, SimTK::Vec3(0.5, 0, 0), Inertia(SimTK::Vec3(1.0 / 12, 1.0 / 3, 1.0 / 3))));
  MobilizedBody parent = matter.Ground();
  std::vector<MobilizedBody::Pin> pins;
  for (int i = 0; i < n; ++i) {
    MobilizedBody::Pin pin(parent, Transform(SimTK::Vec3(i == 0 ? 0 : 1, 0, 0)), body, Transform());
    pins.push_back(pin);
    parent = pin;
  }
  system.realizeTopology();
  long evaluations = 0;
  double seconds = 0;
  for (auto _ : state) {
    State s = system.getDefaultState();
    pins[0].setAngle(s, startAngle);
    RungeKuttaMersonIntegrator integ(system);
    integ.setAccuracy(tol);
    const std::clock_t t0 = std::clock();
    TimeStepper ts(system, integ);
    ts.initialize(s);
    ts.stepTo(endTime);
    seconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    evaluations = integ.getNumRealizations();
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["us_per_evaluation"] = 1e6 * seconds / static_cast<double>(evaluations);
}

} // namespace

// The chain's lower end from its relative angles: rods of length 1 along their x-axes.
double tipError(const double *q, const double *reference, int n) {
  double phi = 0, phiRef = 0, x = 0, y = 0;
  for (int i = 0; i < n; ++i) {
    phi += q[i];
    phiRef += reference[i];
    x += std::cos(phi) - std::cos(phiRef);
    y += std::sin(phi) - std::sin(phiRef);
  }
  return std::hypot(x, y);
}

// MuJoCo's RK4 over [0, endTime] in the given number of steps; returns the tip error against
// reference and the processor time per step.
double mujocoRun(int n, int steps, const double *reference, double *secondsPerStep) {
  bench_mujoco::ChainGeometry c{};
  c.n = n;
  c.mass = 1;
  c.inertia[0] = c.inertia[1] = c.inertia[2] = 1.0 / 12;
  c.centre[0] = 0.5;
  c.next[0] = 1;
  c.gravity[1] = -gravity;
  c.timestep = endTime / steps;
  c.rk4 = true;
  bench_mujoco::Chain mj(c);
  mj.d->qpos[0] = startAngle;
  const std::clock_t t0 = std::clock();
  for (int k = 0; k < steps; ++k) mj_step(mj.m, mj.d);
  if (secondsPerStep) *secondsPerStep = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC / steps;
  return tipError(mj.d->qpos, reference, n);
}

void mujocoRk4ChainBench(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  auto s = minimalChain(n);
  Run r{s.get(), n};
  const talvix::Vec &z0 = s->evalz0();
  const std::vector<double> z(z0.begin(), z0.end());
  std::vector<double> reference, kernelEnd;
  integrate(systemRhs, r, z, endTime, 1e-12, &reference);
  const std::clock_t t0 = std::clock();
  integrate(systemRhs, r, z, endTime, tol, &kernelEnd);
  const double kernelSeconds = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
  const double kernelError = tipError(kernelEnd.data(), reference.data(), n);
  // A fine MuJoCo run far below the kernel's error shows that both build the same chain.
  if (mujocoRun(n, 200000, reference.data(), nullptr) > 0.01 * kernelError) {
    state.SkipWithError("MuJoCo's chain does not converge to the kernel's reference");
    return;
  }
  double perStep = 0, errorAtHalfMs = 0;
  for (auto _ : state) errorAtHalfMs = mujocoRun(n, static_cast<int>(endTime / 5e-4 + 0.5), reference.data(), &perStep);
  // The fewest steps meeting the kernel's error, by bisection between a failing and a passing count.
  int fail = 1, pass = 1000;
  while (mujocoRun(n, pass, reference.data(), nullptr) > kernelError) fail = pass, pass *= 2;
  while (pass - fail > 1) {
    const int mid = (fail + pass) / 2;
    (mujocoRun(n, mid, reference.data(), nullptr) > kernelError ? fail : pass) = mid;
  }
  double perStepThere = 0;
  mujocoRun(n, pass, reference.data(), &perStepThere);
  state.counters["us_per_step_at_0.5ms"] = 1e6 * perStep;
  state.counters["tip_error_at_0.5ms"] = errorAtHalfMs;
  state.counters["kernel_tip_error"] = kernelError;
  state.counters["kernel_dopri5_ms"] = 1e3 * kernelSeconds;
  state.counters["ms_step_for_kernel_error"] = 1e3 * endTime / pass;
  state.counters["ms_run_at_that_step"] = 1e3 * perStepThere * pass;
}

BENCHMARK(jointChainBench)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(minimalChainBench)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(simbodyChainBench)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(mujocoRk4ChainBench)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);
