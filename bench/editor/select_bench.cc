// Selecting an embedded element's row in the element tree while the inline 3D view shows the
// preview: the view highlights every instance's object (the pendulum chain's Embed: n rods,
// 3n elements, n objects), and selecting another row takes the highlights away. Compare the
// times across n: one walk of the scene for all n objects grows with n, a search per object
// with n².
#include "bench/editor/editor_bench.h"
#include "editor/mainwindow/mainwindow.h"
#include "viewer/objects/group.h"
#include "viewer/window/mainwindow.h"
#include <benchmark/benchmark.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

namespace editor_bench {

namespace {

void BM_SelectEmbedRowPendulumChain(benchmark::State &state) {
  const int rods = static_cast<int>(state.range(0));
  JorvakGUI::MainWindow &w = window();
  int reloads = 0;
  const QMetaObject::Connection counted =
    QObject::connect(w.getInlineViewer(), &GlimraGUI::MainWindow::fileReloaded, [&reloads] { ++reloads; });
  struct Disconnect {
      QMetaObject::Connection c;
      ~Disconnect() { QObject::disconnect(c); }
  } disconnect{counted};
  const std::string file = pendulumChainFile(rods);
  if (file.empty() || !w.loadProject(QString::fromStdString(file), false) ||
      // The preview of 10^4 rods takes longer than a minute on a busy machine.
      !waitFor([&] { return reloads > 0 && !w.isRunning(); }, 600000)) {
    state.SkipWithError("the chain's preview did not show");
    return;
  }
  QTreeView *view = w.getElementView();
  QAbstractItemModel *model = view->model();
  view->expandAll();
  const QModelIndexList embed =
    model->match(model->index(0, 0), Qt::DisplayRole, "Link", 1, Qt::MatchStartsWith | Qt::MatchRecursive);
  const QModelIndex project = model->index(0, 0);
  if (embed.isEmpty()) {
    state.SkipWithError("no row of the chain's rods");
    return;
  }
  QElapsedTimer clock;
  double back = 0;
  for (auto _ : state) {
    clock.start();
    view->setCurrentIndex(embed.front());
    state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    clock.start();
    view->setCurrentIndex(project);
    back += clock.nsecsElapsed() * 1e-9;
  }
  state.counters["objects"] = rods;
  state.counters["ms_back"] = benchmark::Counter(back * 1e3, benchmark::Counter::kAvgIterations);
}

}

BENCHMARK(BM_SelectEmbedRowPendulumChain)->Arg(334)->Arg(3334)->Arg(10000)->ArgName("rods")->Unit(benchmark::kMillisecond)->UseManualTime();

}
