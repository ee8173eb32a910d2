// Rigid bodies (a frame and a cuboid each) with a spring-damper each: building their items
// from a parsed project (no view) against a validating parse of the same file, and preparing
// the runner's copy (deep import and processIDAndHref) against the plain deep import.
#include "bench/editor/bench_window.h"
#include "editor/core/embed.h"
#include "editor/core/project.h"
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>

using namespace JorvakGUI;
using editor_bench::BenchWindow;

namespace {

// Builds the text of a project with n bodies and n springs. Body i is b<i> with a frame P, and
// spring s<i> names it through the relative path ../Object[b<i>]/Frame[P], so the names in both
// strings must change together. For n = 2 that is b0, b1, s0 and s1, each spring tied to its own
// body.
std::string bodiesProject(int n) {
  std::string bodies, links;
  for (int i = 0; i < n; ++i) {
    const std::string b = "b" + std::to_string(i);
    bodies += "<RigidBody name='" + b + "'><frames><FixedRelativeFrame name='P'><relativePosition>[0;0.1;0]"
              "</relativePosition></FixedRelativeFrame></frames><contours><Cuboid name='K'><length>[0.1;0.1;0.1]"
              "</length><enableGlimra/></Cuboid></contours><mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]"
              "</inertiaTensor><enableGlimraFrameC/></RigidBody>";
    links += "<SpringDamper name='s" + std::to_string(i) + "'><connect ref2='../Object[" + b +
             "]/Frame[P]'/><forceFunction><LinearSpringDamperForce><stiffnessCoefficient>10</stiffnessCoefficient>"
             "<dampingCoefficient>1</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
             "<unloadedLength>0.5</unloadedLength><enableGlimra/></SpringDamper>";
  }
  // A default xmlns holds only for its element and the descendants. The integrator is a sibling of
  // the solver, so it has to declare jorvakURI again or it would fall into the root's namespace.
  return "<JorvakProject xmlns='" + std::string(Plexary::jorvakXMLURI) + "' xmlns:pv='" + Plexary::plexaryURI +
         "' name='Project'><pv:evaluator>xmlflat</pv:evaluator><DynamicSystemSolver xmlns='" + Plexary::jorvakURI +
         "' name='S'><frames/><contours/><groups/><objects>" + bodies + "</objects><links>" + links +
         "</links><constraints/><observers/><enableGlimraFrameI/><environments><JorvakEnvironment><accelerationOfGravity>[0;-9.81;0]"
         "</accelerationOfGravity></JorvakEnvironment></environments>"
         "</DynamicSystemSolver><DOPRI5Integrator xmlns='" +
         Plexary::jorvakURI + "'><startTime>0</startTime><endTime>1</endTime><plotStepSize>0.01</plotStepSize>"
         "</DOPRI5Integrator></JorvakProject>";
}

// Keeps the generated project both as a file, for the parsing benchmark, and as one parsed
// document from which items are built or copies imported.
struct Bodies {
    explicit Bodies(int n) : file("/tmp/bench_bodies_" + std::to_string(n) + ".jvkx") {
      // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
      // file before parseFile reads it.
      std::ofstream(file) << "<?xml version='1.0' encoding='UTF-8'?>\n" << bodiesProject(n);
      doc = window.parser.parseFile(file);
    }
    // The caller owns the project, while the window keeps a plain pointer to it that has to be
    // cleared when the project is deleted first.
    std::unique_ptr<Project> read() { return window.read(doc); }
    ~Bodies() { window.project = nullptr; }
    std::string file;
    BenchWindow window;
    xercesc::DOMDocument *doc;
};

void BM_BodiesValidatingParse(benchmark::State &state) {
  Bodies model(static_cast<int>(state.range(0)));
  // Made (its schemas compiled) before the timing.
  auto parser = Plexary::DOMParser::create(boost::filesystem::path(JORVAK_SCHEMA_CATALOG));
  for (auto _ : state)
    benchmark::DoNotOptimize(parser->parse(model.file, nullptr, false));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BodiesValidatingParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BodiesItems(benchmark::State &state) {
  Bodies model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<Project> project = model.read();
    benchmark::DoNotOptimize(project.get());
    // Deleting the items is kept out of the timing. The window's pointer is cleared first, so
    // getProject() returns null rather than a half-destroyed project.
    state.PauseTiming();
    model.window.project = nullptr;
    project.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BodiesItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Returns a document without a root element; the caller has to release() it.
xercesc::DOMDocument *emptyDocument() {
  Plexary::X x;
  return xercesc::DOMImplementationRegistry::getDOMImplementation(x % "")->createDocument();
}

// Document creation and import are timed here as in BM_BodiesPlainImport, so the difference
// between the two is the cost of processIDAndHref.
void BM_BodiesCopyAndProcessIDAndHref(benchmark::State &state) {
  Bodies model(static_cast<int>(state.range(0)));
  // Declared after the model, so it is destroyed before the window and parser it was built with.
  std::unique_ptr<Project> project = model.read();
  for (auto _ : state) {
    xercesc::DOMDocument *copy = emptyDocument();
    // A node belongs to its document, and appendChild refuses one from another document, hence the
    // import. It copies, so model.doc stays the same for every iteration.
    copy->appendChild(copy->importNode(model.doc->getDocumentElement(), true));
    benchmark::DoNotOptimize(project->processIDAndHref(copy->getDocumentElement()));
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BodiesCopyAndProcessIDAndHref)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the deep import alone.
void BM_BodiesPlainImport(benchmark::State &state) {
  // Only the parsed document is used; no project items are built.
  Bodies model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xercesc::DOMDocument *copy = emptyDocument();
    benchmark::DoNotOptimize(copy->appendChild(copy->importNode(model.doc->getDocumentElement(), true)));
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BodiesPlainImport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}
