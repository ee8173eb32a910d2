// The element tree of a project of 5000 free bodies with a spring each (10^4 element rows):
// building its rows, unfolding them all and drawing a 1280 x 1024 view, beside a
// QStandardItemModel of the same rows and texts in the same kind of view; and a complete
// rebuild of the window's tree inside ElementView::save and restore beside the bare rebuild.
#include "bench/editor/editor_bench.h"
#include "editor/core/project.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/views.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QStandardItemModel>

namespace editor_bench {

namespace {

JorvakGUI::Project *openFreeBodies(benchmark::State &state) {
  if (!editor_bench::openFreeBodies("trees_free_bodies.jvkx")) {
    state.SkipWithError("the project did not open");
    return nullptr;
  }
  return window().getProject();
}

// The same rows and the five texts of each, copied from the element tree.
void copyRows(const QAbstractItemModel &from, const QModelIndex &parent, QStandardItem *to) {
  for (int r = 0; r < from.rowCount(parent); ++r) {
    QList<QStandardItem *> row;
    for (int c = 0; c < 5; ++c)
      row << new QStandardItem(from.index(r, c, parent).data().toString());
    to->appendRow(row);
    copyRows(from, from.index(r, 0, parent), row[0]);
  }
}

template<class View>
void expandAndDraw(View &view, QAbstractItemModel *model) {
  view.setModel(model);
  view.expandAll();
  benchmark::DoNotOptimize(view.grab());
}

void BM_ElementTreeBuildExpandDraw(benchmark::State &state) {
  JorvakGUI::Project *project = openFreeBodies(state);
  if (!project)
    return;
  for (auto _ : state) {
    JorvakGUI::ElementTreeModel model;
    model.createProjectItem(project);
    JorvakGUI::ElementView view;
    view.resize(1280, 1024);
    expandAndDraw(view, &model);
  }
  // The window's own rows again (the benchmark's model took the items' indices).
  window().loadProject(QString::fromStdString(scratch() + "/trees_free_bodies.jvkx"), false);
}

void BM_StandardItemModelBuildExpandDraw(benchmark::State &state) {
  JorvakGUI::Project *project = openFreeBodies(state);
  if (!project)
    return;
  const QAbstractItemModel &tree = *window().getElementModel();
  for (auto _ : state) {
    QStandardItemModel model(0, 5);
    copyRows(tree, QModelIndex(), model.invisibleRootItem());
    QTreeView view;
    view.resize(1280, 1024);
    expandAndDraw(view, &model);
  }
}

// A rebuild of every row of the window's shown element tree, all of them unfolded, with the
// layout that follows.
template<bool keepState>
void rebuild(benchmark::State &state) {
  if (!openFreeBodies(state))
    return;
  JorvakGUI::MainWindow &w = window();
  auto *view = static_cast<JorvakGUI::ElementView *>(w.getElementView());
  JorvakGUI::ElementTreeModel *model = w.getElementModel();
  w.resize(1280, 1024);
  w.show();
  view->expandAll();
  QApplication::processEvents();
  for (auto _ : state) {
    JorvakGUI::ElementView::Node root{"Root", false, false, {}};
    if (keepState)
      view->save(model->index(0, 0), root);
    model->removeRows(0, model->rowCount());
    model->createProjectItem(w.getProject());
    if (keepState)
      view->restore(model->index(0, 0), root);
    QApplication::processEvents();
  }
}

void BM_RebuildInSaveRestore(benchmark::State &state) { rebuild<true>(state); }
void BM_BareRebuild(benchmark::State &state) { rebuild<false>(state); }

}

BENCHMARK(BM_ElementTreeBuildExpandDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StandardItemModelBuildExpandDraw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildInSaveRestore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

}
