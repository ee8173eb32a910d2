// The object tree of 10^4 items: a selection change (which, in the standalone viewer,
// walks the whole tree to set the highlights) and a filter over every item; and closing a
// file of many bodies (each leaves the scene as it goes).
#include <benchmark/benchmark.h>
#include <QTreeWidget>
#include "bench/viewer/viewer_bench.h"
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/window/mainwindow.h"
#include "viewer/widgets/touch_tree_widget.h"

namespace {

constexpr int treeBodies = 9999; // with the file's item, 10^4 items

QTreeWidgetItem *fileItem(GlimraGUI::MainWindow &w) {
  glimra_bench::showOnly(glimra_bench::cubesFile(treeBodies, 2));
  return w.objectTree->topLevelItem(0);
}

// Alternates between two single selections far apart in the tree.
void BM_TreeSelection(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  QTreeWidgetItem *file = fileItem(w);
  QTreeWidgetItem *items[2] = {file->child(0), file->child(file->childCount() - 1)};
  int i = 0;
  for (auto _ : state) {
    w.objectTree->setCurrentItem(items[i]);
    i ^= 1;
  }
  state.counters["items"] = double(file->childCount() + 1);
  glimra_bench::unloadAll();
}

// Alternates between a filter that matches every name with a 7 and none.
void BM_TreeFilter(benchmark::State &state) {
  GlimraGUI::MainWindow &w = glimra_bench::window();
  QTreeWidgetItem *file = fileItem(w);
  const QString filters[2] = {"7", ""};
  int i = 0;
  for (auto _ : state) {
    w.objectTreeFilter->setFilter(filters[i]);
    i ^= 1;
  }
  w.objectTreeFilter->setFilter("");
  state.counters["items"] = double(file->childCount() + 1);
  glimra_bench::unloadAll();
}

// Unloads a file of `bodies` cubes; opening it again is not timed.
void BM_UnloadBodies(benchmark::State &state) {
  const std::string file = glimra_bench::cubesFile(int(state.range(0)), 2);
  for (auto _ : state) {
    state.PauseTiming();
    glimra_bench::showOnly(file);
    state.ResumeTiming();
    glimra_bench::unloadAll();
  }
}

}

BENCHMARK(BM_TreeSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnloadBodies)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
