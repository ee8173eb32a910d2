// Unfolding the element tree of a project of 5000 free bodies with a spring each (10^4 rows
// below the system's containers): the view menu's "Expand all" (the window's walk from the
// focused view's current item that every depth action takes) beside QTreeView::expandAll on
// the same shown view, the layout of the rows included; and the bare walk without the window's
// single layout. Folding back between the runs is not timed.
#include "bench/editor/editor_bench.h"
#include "editor/core/utils.h"
#include "editor/mainwindow/mainwindow.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTreeView>

namespace editor_bench {

namespace {

QTreeView *openFreeBodies(benchmark::State &state) {
  JorvakGUI::MainWindow &w = window();
  if (!editor_bench::openFreeBodies("expand_free_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return nullptr;
  }
  w.resize(800, 600);
  w.show();
  w.activateWindow();
  w.getElementView()->setFocus();
  QApplication::processEvents();
  if (!w.getElementView()->hasFocus()) {
    state.SkipWithError("the element view has no focus");
    return nullptr;
  }
  return w.getElementView();
}

int rows(const QAbstractItemModel *m, const QModelIndex &parent) {
  int n = m->rowCount(parent);
  for (int r = 0, c = n; r < c; ++r)
    n += rows(m, m->index(r, 0, parent));
  return n;
}

template<class Expand>
void expandEachIteration(benchmark::State &state, Expand expand) {
  QTreeView *view = openFreeBodies(state);
  if (!view)
    return;
  const QModelIndex top = view->model()->index(0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    view->collapseAll();
    view->setCurrentIndex(top);
    QApplication::processEvents();
    state.ResumeTiming();
    expand(view, top);
    QApplication::processEvents();
  }
  state.counters["rows"] = rows(view->model(), QModelIndex());
}

void BM_ViewMenuExpandAll(benchmark::State &state) {
  expandEachIteration(state, [](QTreeView *, const QModelIndex &) { window().expandToDepth(1000); });
}

void BM_BareWalkExpandAll(benchmark::State &state) {
  expandEachIteration(state, [](QTreeView *view, const QModelIndex &top) { JorvakGUI::expandToDepth(view, top, 1000); });
}

void BM_QTreeViewExpandAll(benchmark::State &state) {
  expandEachIteration(state, [](QTreeView *view, const QModelIndex &) { view->expandAll(); });
}

}

BENCHMARK(BM_ViewMenuExpandAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWalkExpandAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QTreeViewExpandAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}
