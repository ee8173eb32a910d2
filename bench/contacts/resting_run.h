#ifndef JORVAK_BENCH_CONTACTS_RESTING_RUN_H
#define JORVAK_BENCH_CONTACTS_RESTING_RUN_H

// What the resting-contact benchmarks share: a system that counts its stop-vector evaluations
// and shifts, and a timed DOPRI5 run over 1 s with steps of at most 1e-3. Counters:
// "stop_vector_evaluations_per_ms" (per 1e-3 s simulated, the longest step) and "events".

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/links/contact.h"

namespace jorvak_bench {

class CountingSystem : public Jorvak::DynamicSystemSolver {
 public:
  explicit CountingSystem(const std::string &name) : DynamicSystemSolver(name) {
    setPlotFeature(Jorvak::plotRecursive, false);
    setPlotFeature(Jorvak::glimra, false);
  }
  void updateStopVector() override {
    ++stopVectorEvaluations;
    DynamicSystemSolver::updateStopVector();
  }
  void shift() override {
    ++shifts;
    DynamicSystemSolver::shift();
  }
  long stopVectorEvaluations = 0, shifts = 0;
};

// A free body of 1 kg (translations along x, y, z and rotations about them, at rest at
// (x, y, 0)), added to s.
inline Jorvak::RigidBody *addFreeBody(Jorvak::DynamicSystemSolver &s, const std::string &name,
                                      const talvix::SymMat3 &inertia, double x, double y) {
  auto *b = new Jorvak::RigidBody(name);
  b->setMass(1);
  b->setInertiaTensor(inertia);
  b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
      new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>));
  b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(
      new Jorvak::RotationAboutAxesXYZ<talvix::VecV>));
  b->setGeneralizedVelocityOfRotation(Jorvak::RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
  talvix::Vec q0(6);
  q0(0) = x;
  q0(1) = y;
  b->setGeneralizedInitialPosition(q0);
  s.addObject(b);
  return b;
}

// A contact between c0 and c1 with a unilateral constraint, Coulomb friction (mu = 0.2) and
// their impact laws (restitution 0.5), added to s.
inline void addRestingContact(Jorvak::DynamicSystemSolver &s, const std::string &name, Jorvak::Contour *c0,
                              Jorvak::Contour *c1) {
  auto *c = new Jorvak::Contact(name);
  c->connect(c0, c1);
  c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
  c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0.5));
  c->setTangentialForceLaw(new Jorvak::SpatialCoulombFriction(0.2));
  c->setTangentialImpactLaw(new Jorvak::SpatialCoulombImpact(0.2));
  s.addLink(c);
}

// Builds the system of n bodies outside the timing and integrates it inside.
inline void runResting(benchmark::State &state, const std::function<std::unique_ptr<CountingSystem>(int)> &build) {
  const int n = static_cast<int>(state.range(0));
  long evaluations = 0, shifts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = build(n);
    Jorvak::DOPRI5Integrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1);
    integ.setPlotStepSize(1e-2);
    integ.setMaximumStepSize(1e-3);
    state.ResumeTiming();
    integ.integrate();
    evaluations = s->stopVectorEvaluations;
    shifts = s->shifts;
  }
  state.counters["stop_vector_evaluations_per_ms"] = static_cast<double>(evaluations) / 1000;
  state.counters["events"] = static_cast<double>(shifts);
}

} // namespace jorvak_bench

#endif
