// N balls (points on bodies moving along y, mass 1) dropped from heights 0.5 … 1.5 m onto
// one plane, each through its own set-valued contact with Newton's impact law (e = 0.5),
// integrated event-driven by DOPRI5 at 1e-10 over 1 s: the impacts, releases and contact
// phases of all balls. Counters: "kinematics_share", the part of the run spent in the
// contact kinematics (positions, frames and acceleration terms of every contact point,
// timed around each call, less the cost of reading the clock), and "events", the number of
// system shifts. The kinematics asks the contours' frames for their positions, so the
// share includes the bodies' position updates it triggers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "kernel/bodies/rigid_body.h"
#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/functions/kinematic/translation_along_axis.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/contact.h"
#include "ground_plane.h"

namespace {

using Clock = std::chrono::steady_clock;

double kinematicsSeconds = 0;
long kinematicsCalls = 0;
long shifts = 0;

// The cost of reading the clock twice, taken off the timed calls.
double clockPairSeconds() {
  const int n = 1000000;
  double s = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    const auto a = Clock::now();
    s += std::chrono::duration<double>(Clock::now() - a).count();
  }
  benchmark::DoNotOptimize(s);
  return std::chrono::duration<double>(Clock::now() - t0).count() / n;
}

// The point–plane kinematics, timed.
class TimedPointPlane : public Jorvak::ContactKinematicsPointPlane {
 public:
  using Jorvak::ContactKinematicsPointPlane::updateg;
  using Jorvak::ContactKinematicsPointPlane::updatewb;
  void updateg(Jorvak::ContactPoint &contact, int i) override {
    const auto t0 = Clock::now();
    ContactKinematicsPointPlane::updateg(contact, i);
    kinematicsSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++kinematicsCalls;
  }
  void updatewb(Jorvak::ContactPoint &contact, int i) override {
    const auto t0 = Clock::now();
    ContactKinematicsPointPlane::updatewb(contact, i);
    kinematicsSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++kinematicsCalls;
  }
};

class Balls : public Jorvak::DynamicSystemSolver {
 public:
  Balls() : DynamicSystemSolver("Balls") {
    setPlotFeature(Jorvak::plotRecursive, false);
    setPlotFeature(Jorvak::glimra, false);
  }
  void shift() override {
    ++shifts;
    DynamicSystemSolver::shift();
  }
};

std::unique_ptr<Balls> balls(int n) {
  auto s = std::make_unique<Balls>();
  Jorvak::Plane *plane = jorvak_bench::addGroundPlane(*s);
  talvix::SymMat3 I;
  I(0, 0) = I(1, 1) = I(2, 2) = 1;
  for (int i = 0; i < n; ++i) {
    auto *b = new Jorvak::RigidBody("B" + std::to_string(i));
    b->setMass(1);
    b->setInertiaTensor(I);
    b->setTranslation(static_cast<Jorvak::Function<talvix::Vec3(talvix::VecV)> *>(
        new Jorvak::TranslationAlongYAxis<talvix::VecV>));
    b->setGeneralizedInitialPosition(0.5 + static_cast<double>(i) / n);
    auto *p = new Jorvak::Point("P", b->getFrameC());
    b->addContour(p);
    s->addObject(b);
    auto *c = new Jorvak::Contact("C" + std::to_string(i));
    c->connect(plane, p);
    c->setNormalForceLaw(new Jorvak::UnilateralConstraint);
    c->setNormalImpactLaw(new Jorvak::UnilateralNewtonImpact(0.5));
    c->setContactKinematics(new TimedPointPlane);
    s->addLink(c);
  }
  s->initialize();
  return s;
}

void BM_HundredContactsEventDriven(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  double total = 0, kinematics = 0;
  const double clockPair = clockPairSeconds();
  for (auto _ : state) {
    state.PauseTiming();
    auto s = balls(n);
    Jorvak::DOPRI5Integrator integ;
    integ.setSystem(s.get());
    integ.setEndTime(1);
    integ.setPlotStepSize(1e-2);
    integ.setAbsoluteTolerance(1e-10);
    integ.setRelativeTolerance(1e-10);
    kinematicsSeconds = 0;
    kinematicsCalls = 0;
    shifts = 0;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    integ.integrate();
    total += std::chrono::duration<double>(Clock::now() - t0).count();
    kinematics += kinematicsSeconds - kinematicsCalls * clockPair;
  }
  state.counters["kinematics_share"] = kinematics / total;
  state.counters["events"] = static_cast<double>(shifts);
  state.counters["kinematics_calls"] = static_cast<double>(kinematicsCalls);
}
BENCHMARK(BM_HundredContactsEventDriven)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
