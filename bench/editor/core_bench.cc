// The runner's copy: processIDAndHref over a copy of a project of many elements, against the
// deep copy (cloneNode(true)) that precedes it; and a hit of the icon cache. The script
// icon_reads.sh checks with strace that the cache opens each icon file once.
#include "bench/editor/bench_window.h"
#include "editor/core/embed.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/plain_parser.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include "testsupport/temp_directory.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>
#include <QDir>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using editor_bench::BenchWindow;

namespace {

// A system of `groups` groups with `bodies` bodies each, some wrapped with parameters.
std::string projectText(int groups, int bodies) {
  // The default namespace of the whole text: the root carries the prefix x, so the elements
  // without a prefix below it fall into this one.
  const std::string J = Plexary::jorvakURI;
  std::string body = "<RigidBody name='b'><mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>"
                     "<frames><FixedRelativeFrame name='P'/></frames></RigidBody>";
  std::string wrapped = "<pv:Embed><pv:Parameter><pv:scalarParameter name='m'>1</pv:scalarParameter></pv:Parameter>" +
                        body + "</pv:Embed>";
  std::string text = "<x:JorvakProject xmlns:x='" + std::string(Plexary::jorvakXMLURI) + "' xmlns:pv='" +
                     Plexary::plexaryURI + "' xmlns='" + J + "'><pv:evaluator>xmlflat</pv:evaluator>"
                     "<DynamicSystemSolver name='S'><frames/><contours/><groups>";
  // Every fourth body, starting with b = 0, is the wrapped one: with 10 bodies per group these are
  // 0, 4 and 8, so 3 of 10 carry a parameter.
  for (int g = 0; g < groups; ++g) {
    text += "<Group name='g" + std::to_string(g) + "'><frames/><contours/><groups/><objects>";
    for (int b = 0; b < bodies; ++b)
      text += b % 4 ? body : wrapped;
    text += "</objects><links/><constraints/><observers/><enableGlimraFrameI/></Group>";
  }
  return text + "</groups><objects/><links/><constraints/><observers/><enableGlimraFrameI/></DynamicSystemSolver>"
                "<DOPRI5Integrator/></x:JorvakProject>";
}

// Parses the generated text and builds its items once. The members are destroyed in reverse order,
// so the project goes before the window whose parser made its document.
struct Model {
    Model(int groups, int bodies) {
      doc = window.parser.parseString(projectText(groups, bodies), "/tmp/bench.jvkx");
      project.reset(Embed<Project>::create(doc->getDocumentElement(), nullptr));
      // Set before create(), so that code asking the window for its project while the items are
      // built gets this one and not null.
      window.project = project.get();
      project->create();
    }
    // Runs before the members are destroyed, so the window no longer points to the project while
    // that is being deleted.
    ~Model() { window.project = nullptr; }
    BenchWindow window;
    xercesc::DOMDocument *doc;
    std::unique_ptr<Project> project;
};

// Cloning a document yields a new, independent document that has to be released; the release is
// not timed.
void BM_CloneDocument(benchmark::State &state) {
  Model model(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) {
    xercesc::DOMNode *copy = model.doc->cloneNode(true);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  // Items are bodies: the argument counts groups of 10, so 100 groups give 1000 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_CloneDocument)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Here the copy is made with the timer paused, so only processIDAndHref is measured. Each
// iteration gets a fresh copy, so nothing a call does to the tree reaches the next one.
void BM_ProcessIDAndHref(benchmark::State &state) {
  Model model(static_cast<int>(state.range(0)), 10);
  for (auto _ : state) {
    state.PauseTiming();
    // cloneNode is declared to return a DOMNode, but the clone of a document is itself a document,
    // which makes the cast valid.
    auto *copy = static_cast<xercesc::DOMDocument *>(model.doc->cloneNode(true));
    state.ResumeTiming();
    benchmark::DoNotOptimize(model.project->processIDAndHref(copy->getDocumentElement()));
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
}
BENCHMARK(BM_ProcessIDAndHref)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The loop takes the address of the returned reference, so the lookup is timed without copying a
// QIcon.
void BM_QIconCachedHit(benchmark::State &state) {
  jorvak_test::TestDirectory dir("jorvakgui-bench-icons-", jorvak_test::TestDirectory::Home::keep);
  const QString file = QString::fromStdString(dir / "dot.svg");
  jorvak_test::writeFile(file.toStdString(), "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>");
  for (auto _ : state)
    benchmark::DoNotOptimize(&Utils::QIconCached(file));
  // Drawn at many sizes: the file is not read again (icon_reads.sh counts its opens).
  for (int size = 8; size < 64; ++size)
    Utils::QIconCached(file).pixmap(size, size);
}
BENCHMARK(BM_QIconCachedHit);

}

// Written by hand because the icon benchmark draws pixmaps, which need a running QApplication.
int main(int argc, char **argv) {
  // Has to precede the QApplication, which picks its platform plugin on construction. The final 0
  // keeps a value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
