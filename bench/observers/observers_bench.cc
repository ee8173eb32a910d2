// 100 frame observers of one free rigid body, every column on (19 per row), 10^4 plot steps
// per iteration: BM_FrameObservers runs the observers' plot steps (the body's kinematics
// evaluated once per step, the rows appended to their "data" series);
// BM_SerieAppendReference appends the same rows, computed beforehand, to 100 series of a
// plain series file. Counter "allocs_per_step": allocations of the timing thread per plot
// step after the first iteration (the series' own, in both).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/object_factory.h"
#include "kernel/observers/frame_observer.h"
#include "kernel/utils/rotation.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/temp_directory.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"
#include "xmlhelper/dom.h"

namespace {

constexpr int observers = 100, steps = 10000, columns = 19;

const Jorvak::PlotFeatureEnum *const features[] = {&Jorvak::position, &Jorvak::angle, &Jorvak::velocity,
                                                   &Jorvak::angularVelocity, &Jorvak::acceleration,
                                                   &Jorvak::angularAcceleration};

Jorvak::RigidBody *freeBody() {
  std::ofstream("body.xml") << "<RigidBody xmlns=\"" << Plexary::jorvakURI << "\" name=\"B\">"
                            << "<generalizedInitialVelocity>[1;2;3;0.5;-1;2]</generalizedInitialVelocity>"
                               "<mass>2</mass><inertiaTensor>[0.1,0,0;0,0.2,0;0,0,0.3]</inertiaTensor>"
                               "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>"
                               "<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation></RigidBody>";
  static auto parser = Plexary::DOMParser::create();
  static std::vector<std::shared_ptr<xercesc::DOMDocument>> docs;
  docs.push_back(parser->parse("body.xml", nullptr, false));
  return Jorvak::ObjectFactory::createAndInit<Jorvak::RigidBody>(docs.back()->getDocumentElement());
}

// The body and the system of both benchmarks (the rows of the reference are the frame's).
struct Model {
  Model() : sys("Bench") {
    sys.setPlotFeature(Jorvak::glimra, false);
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    sys.getJorvakEnvironment()->setAccelerationOfGravity(talvix::Vec3({0, -9.81, 0}));
    body = freeBody();
    sys.addObject(body);
  }
  void start() {
    sys.initialize();
    sys.setState(sys.evalz0());
  }
  void at(double t) {
    sys.setTime(t);
    sys.resetUpToDate();
  }
  Jorvak::DynamicSystemSolver sys;
  Jorvak::RigidBody *body;
};

// Runs `steps` plot steps per iteration and counts the allocations of the iterations after
// the first (which makes the series' buffers).
template <class Step> void runSteps(benchmark::State &state, Step step) {
  long allocations = 0, counted = 0;
  bool first = true;
  for (auto _ : state) {
    const long before = jorvak_test::allocations();
    for (int s = 0; s < steps; ++s) step(s);
    if (!first) {
      allocations += jorvak_test::allocations() - before;
      counted += steps;
    }
    first = false;
  }
  state.counters["allocs_per_step"] = counted ? static_cast<double>(allocations) / counted : 0;
  state.SetItemsProcessed(state.iterations() * steps * observers);
}

void BM_FrameObservers(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  {
    Model m;
    std::vector<Jorvak::Observer *> list;
    for (int i = 0; i < observers; ++i) {
      auto *o = new Jorvak::FrameObserver("F" + std::to_string(i));
      o->setFrame(m.body->getFrameC());
      for (const Jorvak::PlotFeatureEnum *f : features) o->setPlotFeature(*f, true);
      m.sys.addObserver(o);
      list.push_back(o);
    }
    m.start();
    runSteps(state, [&](int s) {
      m.at(1e-3 * s);
      for (Jorvak::Observer *o : list) o->plot();
    });
  }
}
BENCHMARK(BM_FrameObservers)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same rows, computed before the timing, appended to 100 series of the same file
// settings (no observer, no kinematics, no body in the file).
void BM_SerieAppendReference(benchmark::State &state) {
  jorvak_test::WorkingDirectory dir;
  std::vector<double> rows(static_cast<std::size_t>(steps) * columns);
  {
    Model m;
    m.sys.setPlotFeature(Jorvak::plotRecursive, false);
    m.start();
    Jorvak::Frame *C = m.body->getFrameC();
    for (int s = 0; s < steps; ++s) {
      m.at(1e-3 * s);
      double *row = &rows[static_cast<std::size_t>(s) * columns];
      *row++ = 1e-3 * s;
      auto put = [&row](const talvix::Vec3 &v) {
        for (int i = 0; i < 3; ++i) *row++ = v(i);
      };
      put(C->evalPosition());
      put(Jorvak::AIK2Cardan(C->evalOrientation()));
      put(C->evalVelocity());
      put(C->evalAngularVelocity());
      put(C->evalAcceleration());
      put(C->evalAngularAcceleration());
    }
  }
  {
    H5::File file("reference.h5", H5::File::write);
    std::vector<H5::VectorSerie<double> *> series;
    for (int i = 0; i < observers; ++i)
      series.push_back(file.createChildObject<H5::Group>("F" + std::to_string(i))()
                           ->createChildObject<H5::VectorSerie<double>>("data")(columns));
    runSteps(state, [&](int s) {
      for (H5::VectorSerie<double> *serie : series) serie->append(&rows[static_cast<std::size_t>(s) * columns], columns);
    });
  }
}
BENCHMARK(BM_SerieAppendReference)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
