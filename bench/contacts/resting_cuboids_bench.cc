// n cuboids (0.4 x 0.1 x 0.2, 1 kg) resting side by side on one plane, each in a contact with
// a unilateral constraint and Coulomb friction (mu = 0.2) and their impact laws, integrated
// event-driven by DOPRI5 with steps of at most 1e-3 over 1 s: nothing moves and no stop
// value changes sign, so the run's time is that of the steps and of the look inside them at
// the resting contacts' stop values, which should grow linearly with n. Counters:
// "stop_vector_evaluations_per_ms" (per 1e-3 s simulated, the longest step) and "events".
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "kernel/bodies/rigid_body.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "kernel/functions/kinematic/translation_along_axes.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/links/contact.h"
#include "ground_plane.h"

namespace {

long stopVectorEvaluations = 0, shifts = 0;

class Cuboids : public Jorvak::DynamicSystemSolver {
 public:
  Cuboids() : DynamicSystemSolver("Cuboids") {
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
};

std::unique_ptr<Cuboids> restingCuboids(int n) {
  auto s = std::make_unique<Cuboids>();
  Jorvak::Plane *plane = jorvak_bench::addGroundPlane(*s);
  talvix::SymMat3 I;
  I(0, 0) = (0.1 * 0.1 + 0.2 * 0.2) / 12;
  I(1, 1) = (0.4 * 0.4 + 0.2 * 0.2) / 12;
  I(2, 2) = (0.4 * 0.4 + 0.1 * 0.1) / 12;
  for (int i = 0; i < n; ++i) {
    auto *b = new Jorvak::RigidBody("B" + std::to_string(i));
    b->setMass(1);
    b->setInertiaTensor(I);
    b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
        new Jorvak::TranslationAlongAxesXYZ<talvix::VecV>));
    b->setRotation(static_cast<Jorvak::Function<talvix::RotMat3(talvix::VecV)> *>(
        new Jorvak::RotationAboutAxesXYZ<talvix::VecV>));
    b->setGeneralizedVelocityOfRotation(Jorvak::RigidBody::coordinatesOfAngularVelocityWrtFrameForKinematics);
    talvix::Vec q0(6);
    q0(0) = 0.5 * i;
    q0(1) = 0.05;
    b->setGeneralizedInitialPosition(q0);
    auto *block = new Jorvak::Cuboid("Block", talvix::Vec3({0.4, 0.1, 0.2}), b->getFrameC());
    b->addContour(block);
    s->addObject(b);
    auto *c = new Jorvak::Contact("C" + std::to_string(i));
    c->connect(plane, block);
    c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
    c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0.5));
    c->setTangentialForceLaw(new Jorvak::SpatialCoulombFriction(0.2));
    c->setTangentialImpactLaw(new Jorvak::SpatialCoulombImpact(0.2));
    s->addLink(c);
  }
  s->initialize();
  return s;
}

void BM_RestingCuboidsDOPRI5(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto s = restingCuboids(n);
    Jorvak::DOPRI5Integrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1);
    integ.setPlotStepSize(1e-2);
    integ.setMaximumStepSize(1e-3);
    stopVectorEvaluations = shifts = 0;
    state.ResumeTiming();
    integ.integrate();
  }
  state.counters["stop_vector_evaluations_per_ms"] = static_cast<double>(stopVectorEvaluations) / 1000;
  state.counters["events"] = static_cast<double>(shifts);
}
BENCHMARK(BM_RestingCuboidsDOPRI5)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
