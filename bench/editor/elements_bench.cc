// Contours in bulk: reading a system of many contours into items and element-tree rows against
// a QStandardItemModel of the same rows sharing one icon, and marking their visualisation
// switches in the runner's copy against a bare walk inserting the same instructions.
#include "bench/editor/bench_window.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/embed.h"
#include "editor/core/project.h"
#include "editor/core/utils.h"
#include "editor/trees/element_tree_model.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <QStandardItemModel>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using editor_bench::BenchWindow;

namespace {

// Builds the project text in memory, with n points named p0 to p(n-1) in one system. The root
// element binds the default namespace to jorvakURI, so only the root itself needs the x: prefix
// and the elements below it are written bare. With n = 0 the contours element is simply empty.
std::string contoursProject(int n) {
  std::string text = "<x:JorvakProject xmlns:x='" + std::string(Plexary::jorvakXMLURI) + "' xmlns:pv='" +
                     Plexary::plexaryURI + "' xmlns='" + Plexary::jorvakURI +
                     "'><pv:evaluator>xmlflat</pv:evaluator><DynamicSystemSolver name='S'><frames/><contours>";
  // Every point carries enableGlimra, the child under which BM_BareWalkInsertingIDs puts its
  // instruction; without it that walk would have nothing to mark.
  for (int i = 0; i < n; ++i)
    text += "<Point name='p" + std::to_string(i) + "'><enableGlimra/></Point>";
  return text + "</contours><groups/><objects/><links/><constraints/><observers/><enableGlimraFrameI/>"
                "</DynamicSystemSolver><DOPRI5Integrator/></x:JorvakProject>";
}

// Parses the text once and keeps the document, so the benchmarks time no XML parsing. Each read()
// builds a new project from the same document and hands its ownership to the caller, who clears
// window.project before that project is destroyed.
struct Contours {
    explicit Contours(int n) { doc = window.parser.parseString(contoursProject(n), "/tmp/contours.jvkx"); }
    std::unique_ptr<Project> read() { return window.read(doc); }
    BenchWindow window;
    xercesc::DOMDocument *doc;
};

void BM_ContourItemsAndRows(benchmark::State &state) {
  Contours model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<Project> project = model.read();
    ElementTreeModel rows;
    rows.createProjectItem(project.get());
    benchmark::DoNotOptimize(rows.rowCount());
    state.PauseTiming();
    // The rows go first, while the project they were made from is still alive. Emptying the model
    // here also keeps that work out of the figure, because the destructor of rows runs at the end
    // of the iteration, after timing has resumed.
    rows.removeRows(0, rows.rowCount());
    model.window.project = nullptr;
    project.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContourItemsAndRows)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the same rows (name, type and three empty columns) in a standard model.
void BM_StandardItemRows(benchmark::State &state) {
  const QIcon icon = Utils::editorIcon("contour.svg");
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    QStandardItemModel model;
    model.setColumnCount(5);
    // The model takes ownership of this item, and the item of the rows appended to it, so nothing
    // is deleted by hand.
    QStandardItem *parent = new QStandardItem("contours");
    model.appendRow(parent);
    for (int i = 0; i < n; ++i) {
      auto *name = new QStandardItem(icon, "p" + QString::number(i));
      parent->appendRow({name, new QStandardItem("Point"), new QStandardItem, new QStandardItem, new QStandardItem});
    }
    benchmark::DoNotOptimize(model.rowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StandardItemRows)->Arg(10000)->Unit(benchmark::kMillisecond);

// Walks from the root to the system and on to its contours, both of which contoursProject writes.
// The result points into the copy and is valid only until the copy is released.
xercesc::DOMElement *contoursOf(xercesc::DOMDocument *copy) {
  auto system = Plexary::wrapElement(copy->getDocumentElement())->getFirstElementChildNamed(JORVAK % "DynamicSystemSolver");
  return Plexary::wrapElement(system)->getFirstElementChildNamed(JORVAK % "contours");
}

void BM_ContoursProcessIDAndHref(benchmark::State &state) {
  Contours model(static_cast<int>(state.range(0)));
  std::unique_ptr<Project> project = model.read();
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh deep copy for each iteration, since the marking adds to the tree: a reused copy
    // would collect instructions from run to run, and model.doc has to stay as parsed.
    auto *copy = static_cast<xercesc::DOMDocument *>(model.doc->cloneNode(true));
    xercesc::DOMElement *contours = contoursOf(copy);
    state.ResumeTiming();
    int i = 0;
    // Pairs contours and elements by position: the i-th item was read from the i-th child element,
    // so both sequences must keep the same length and order.
    for (xercesc::DOMElement *c = contours->getFirstElementChild(); c; c = c->getNextElementSibling())
      benchmark::DoNotOptimize(system->getContour(i++)->processIDAndHref(c));
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  // Locals die in reverse order, so the project goes before model; clearing the pointer keeps the
  // window from holding a destroyed project.
  model.window.project = nullptr;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContoursProcessIDAndHref)->Arg(10000)->Unit(benchmark::kMillisecond);

// The reference: the same walk with the IDs ready and no item in between.
void BM_BareWalkInsertingIDs(benchmark::State &state) {
  Contours model(static_cast<int>(state.range(0)));
  // Made before the loop so that number formatting is not timed; 10000 contours give "2" to
  // "10001".
  std::vector<std::string> ids;
  for (int i = 0; i < state.range(0); ++i)
    ids.push_back(std::to_string(i + 2));
  for (auto _ : state) {
    state.PauseTiming();
    auto *copy = static_cast<xercesc::DOMDocument *>(model.doc->cloneNode(true));
    xercesc::DOMElement *contours = contoursOf(copy);
    state.ResumeTiming();
    // Advances only when an enableGlimra is found, so it cannot run past ids, which has one entry
    // per point.
    std::size_t i = 0;
    for (xercesc::DOMElement *c = contours->getFirstElementChild(); c; c = c->getNextElementSibling())
      if (xercesc::DOMElement *e = Plexary::wrapElement(c)->getFirstElementChildNamed(JORVAK % "enableGlimra"))
        Plexary::wrapElement(e)->addProcessingInstructionChildNamed("GLIMRA_ID", ids[i++]);
    state.PauseTiming();
    copy->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareWalkInsertingIDs)->Arg(10000)->Unit(benchmark::kMillisecond);

}
